/*
 * Holds each present back until its time: on a clock schedule or, while the retrace is trusted,
 * only to a floor after the last present. Both branches of Wait leave last_, base_ and frames_
 * set, so either can follow the other.
 */
#include "platform/d3d8/pace.h"

#include <algorithm>
#include <chrono>
#include <thread>

#include "platform/testing.h"

namespace d3d8 {
namespace {

void WaitUntil(int64_t time) {
  if (testctl::hook::WaitUntil(time)) return;
  std::this_thread::sleep_until(std::chrono::steady_clock::time_point(std::chrono::nanoseconds(time)));
}

}  // namespace

bool KeepRetraceWait(int displayHertz) { return displayHertz == Pacer::kRate; }

int64_t Pacer::Now() {
  uint32_t ms;
  if (testctl::hook::Clock(&ms)) return static_cast<int64_t>(ms) * 1000000;
  return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

void Pacer::Wait(bool retraceWaited) {
  int64_t now = Now();
  if (retraceWaited && trustRetrace_ && started_) {
    int64_t floor = last_ + kPeriod * 9 / 10;
    if (now < floor) {
      // One present at or past the floor resets the count, but trust once dropped never returns.
      if (++earlyInARow_ >= 30) trustRetrace_ = false;
      WaitUntil(floor);
    } else {
      earlyInARow_ = 0;
    }
    last_ = Now();
    base_ = last_;  // the schedule the clock takes over from, this present its first
    frames_ = 1;
    return;
  }
  // The whole-number period, 16,666,666 ns, loses 40/60 ns a frame; the last term puts it back, so
  // frame 60 is due exactly 1,000,000,000 ns after base_.
  int64_t due = base_ + frames_ * kPeriod + (frames_ * (1000000000LL % kRate)) / kRate;
  int64_t at = std::max(due, last_ + kPeriod / 2);
  if (!started_ || now - due > kPeriod) {
    at = started_ ? std::max(now, last_ + kPeriod / 2) : now;
    started_ = true;
    base_ = at;
    frames_ = 0;
  }
  WaitUntil(at);
  last_ = Now();
  if (last_ - at > kPeriod) {
    base_ = last_;
    frames_ = 0;
  }
  ++frames_;
}

}  // namespace d3d8
