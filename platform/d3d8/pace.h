// The pace of presents: 60 a second, the rate of the device's full-screen
// mode, since the game counts its movement per frame.
#pragma once

#include <cstdint>

namespace d3d8 {

// Whether a present's wait for the display's retrace is kept as the pace:
// only on a 60 Hz display (0: the rate is not known). Elsewhere the clock
// paces and a wait would only hold presents back further.
bool KeepRetraceWait(int displayHertz);

class Pacer {
 public:
  static constexpr int kRate = 60;
  static constexpr int64_t kPeriod = 1000000000LL / kRate;  // nanoseconds

  // True when the display's retrace paces presents: a present that waits
  // for it (retraceWaits) where that wait has not kept coming early.
  bool ByRetrace(bool retraceWaits) const { return retraceWaits && trustRetrace_; }

  // By the retrace (retraceWaited), called once the present is done: the
  // retrace is the pace itself, and only a floor holds back presents that
  // come too early; once they keep coming early the wait is taken to be
  // missing and the clock paces from then on.
  // By the clock, called before the frame is shown (or refused while the
  // screen is lost), so the show keeps the time: presents 1/60 s apart on a
  // fixed schedule, so they average 60 a second exactly. The game moves one
  // step a frame, so lateness is never made up by frames back to back: a
  // present a little late is made up by the next ones only as far as keeps
  // them half a period apart, and one more than a period late (a stall, a
  // slow machine, or a stall in the wait itself) starts the schedule afresh
  // from itself.
  void Wait(bool retraceWaited);

  // The clock in nanoseconds: the test clock when a test has set it.
  static int64_t Now();

 private:
  bool started_ = false;
  int64_t base_ = 0;    // the schedule's start
  int64_t frames_ = 0;  // presents on it so far
  int64_t last_ = 0;    // the last present, for the floor
  bool trustRetrace_ = true;
  int earlyInARow_ = 0;
};

}  // namespace d3d8
