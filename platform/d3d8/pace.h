// The pace of presents: 60 a second, the rate of the device's full-screen
// mode, since the game counts its movement per frame.
#pragma once

#include <cstdint>

namespace d3d8 {

class Pacer {
 public:
  static constexpr int kRate = 60;
  static constexpr int64_t kPeriod = 1000000000LL / kRate;  // nanoseconds

  // Called once a present is done (or refused while the screen is lost).
  // retraceWaited: the present waited for the display's retrace, which on a
  // 60 Hz display is the pace itself; only a floor then holds back presents
  // that come too early, and once they keep coming early the wait is taken
  // to be missing and the clock paces from then on. Elsewhere the clock
  // spaces presents 1/60 s apart, on a fixed schedule so they average 60 a
  // second exactly: a present a little late is made up by the next ones,
  // but one that comes more than kCatchUp periods late (a long stall, a
  // slow machine) starts the schedule afresh instead of rushing.
  void Wait(bool retraceWaited);

  // The clock in nanoseconds: the test clock when a test has set it.
  static int64_t Now();

 private:
  static constexpr int kCatchUp = 15;  // a quarter of a second
  bool started_ = false;
  int64_t base_ = 0;    // the schedule's start
  int64_t frames_ = 0;  // presents on it so far
  int64_t last_ = 0;    // the last present, for the floor
  bool trustRetrace_ = true;
  int earlyInARow_ = 0;
};

}  // namespace d3d8
