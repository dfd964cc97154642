// The command line's verify and repair of an installed machine (verify_scenario.cpp).
#pragma once

namespace e2e {

int scenarioVerify();
// The README's example batches under the system's cmd.exe.
int scenarioExamples();

}  // namespace e2e
