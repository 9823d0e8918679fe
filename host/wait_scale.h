// One scale for every wait of the kit and the tests. A wait is written with
// the time a quiet machine needs, with margin (its nominal time); it lasts
// that times PRADELIN_WAIT_SCALE, so that a small or busy machine is given
// room by one setting and a hang still ends in a failure.
#pragma once

#include <string>

// The default holds on two cores busy with other work.
constexpr double kDefaultWaitScale = 3.0;

// PRADELIN_WAIT_SCALE when it is a number from 0.01 to 1000, else the default.
double WaitScale();

// `ms` (nominal) times the scale, rounded up; 0 for 0 or less, at most a day.
int ScaledMs(int ms);

// "15000 ms (5000 ms x wait scale 3)", for failure reports.
std::string ScaledText(int ms);
