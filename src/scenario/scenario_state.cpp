/*
 * Holds the one shared scenario record, built on first use, and turns a text speed into its typing
 * delay.
 */
#include "scenario/scenario_state.h"

ScenarioState& Scenario() {
  static ScenarioState state;
  return state;
}

double TextSpeedDelay(int speed) {
  static constexpr double kDelay[12] = {0.115, 0.095, 0.08, 0.065, 0.05, 0.04,
                                        0.03,  0.02,  0.015, 0.01, 0.005, 0.0025};
  return speed >= 0 && speed < 12 ? kDelay[speed] : 0.0;
}
