// The component's entry in the list of installed programs and the setup program's copy (entry_scenario.cpp).
#pragma once

namespace e2e {

int scenarioEntry();

}  // namespace e2e
