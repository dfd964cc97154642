// The command line's verify and repair of an installed machine (verify_scenario.cpp).
#pragma once

namespace e2e {

int scenarioVerify();

}  // namespace e2e
