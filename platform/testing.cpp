/*
 * Keeps one shared state that tests arm and read and that the platform's calls consult through the
 * hook functions. While the controls are off, the hooks record nothing and report that no override
 * applies, so callers do their normal work. Enabling and disabling both replace the whole state,
 * so a test must enable first and arm its failures, keys or clock afterwards. The state has no
 * lock, so its users must not run concurrently.
 */
#include "platform/testing.h"

#include <map>

namespace testctl {

namespace detail {
bool g_enabled = false;
}

namespace {

struct Failure {
  int64_t calls = 0;                // calls of the operation seen so far
  // Keys are absolute call numbers on the scale of the counter above, not distances from now.
  std::map<int64_t, int64_t> at;    // call number -> result
  bool always = false;
  int64_t always_result = 0;
};

struct State {
  std::map<std::string, Failure> failures;
  std::vector<std::string> calls;
  bool keys_set = false;
  BYTE keys[256] = {};
  bool clock_set = false;
  uint32_t clock = 0;
  int display_rate = 0;
  Picture presented;
  std::vector<std::string> debug_lines;
  std::vector<Box> boxes;
};

State& state() {
  // Built on first use, so it is ready even for a caller that runs during static initialisation.
  static State s;
  return s;
}

}  // namespace

void Enable() {
  // Assigns into the same object, so references from Calls() and the other readers stay bound to
  // it and see the emptied contents.
  state() = State();
  detail::g_enabled = true;
}

void Disable() {
  state() = State();
  detail::g_enabled = false;
}

void FailCall(const std::string& operation, int nth, int64_t result) {
  Failure& f = state().failures[operation];
  // With 3 calls counted, nth = 1 stores key 4, which the next Fail matches. Counting begins only
  // once the operation has an entry here.
  f.at[f.calls + nth] = result;
}

void FailAlways(const std::string& operation, int64_t result) {
  Failure& f = state().failures[operation];
  f.always = true;
  f.always_result = result;
}

const std::vector<std::string>& Calls() { return state().calls; }
void ClearCalls() { state().calls.clear(); }

void SetKey(int virtualKey, bool down) {
  State& s = state();
  s.keys_set = true;
  // 0x80 is the high bit that marks a held key in a keyboard snapshot; the mask keeps the index
  // inside the 256 entries.
  s.keys[virtualKey & 0xFF] = down ? 0x80 : 0;
}

void ReleaseAllKeys() {
  State& s = state();
  s.keys_set = true;
  for (BYTE& k : s.keys) k = 0;
}

void SetClock(uint32_t milliseconds) {
  state().clock_set = true;
  state().clock = milliseconds;
}

void SetDisplayRate(int hertz) { state().display_rate = hertz; }

const Picture& LastPresented() { return state().presented; }
const std::vector<std::string>& DebugLines() { return state().debug_lines; }
const std::vector<Box>& MessageBoxes() { return state().boxes; }

namespace hook {

bool Fail(const char* operation, int64_t* result) {
  if (!Enabled()) return false;
  State& s = state();
  auto it = s.failures.find(operation);
  if (it == s.failures.end()) return false;
  Failure& f = it->second;
  // The count rises before the lookup, so the first counted call is number 1. A result set for
  // that number wins over the standing failure below.
  auto hit = f.at.find(++f.calls);
  if (hit != f.at.end()) {
    *result = hit->second;
    return true;
  }
  if (f.always) {
    *result = f.always_result;
    return true;
  }
  return false;
}

void Record(std::string call) {
  if (Enabled()) state().calls.push_back(std::move(call));
}

bool Keys(BYTE* keys) {
  if (!Enabled() || !state().keys_set) return false;
  for (int i = 0; i < 256; ++i) keys[i] = state().keys[i];
  return true;
}

bool Clock(uint32_t* milliseconds) {
  if (!Enabled() || !state().clock_set) return false;
  *milliseconds = state().clock;
  return true;
}

bool WaitUntil(int64_t nanoseconds) {
  if (!Enabled() || !state().clock_set) return false;
  // Rounds up so the clock never reads earlier than the wait's end: 1000001 ns gives 2 ms, while
  // 1000000 ns gives 1.
  int64_t ms = (nanoseconds + 999999) / 1000000;
  // A wait that ends in the past leaves the clock alone; it must not run backwards.
  if (ms > static_cast<int64_t>(state().clock)) state().clock = static_cast<uint32_t>(ms);
  return true;
}

bool DisplayRate(int* hertz) {
  if (!Enabled() || state().display_rate <= 0) return false;
  *hertz = state().display_rate;
  return true;
}

void Presented(const uint32_t* pixels, int width, int height) {
  if (!Enabled()) return;
  Picture& p = state().presented;
  p.width = width;
  p.height = height;
  // Copies the pixels, so the caller may reuse its buffer. Rows must follow each other without
  // padding; the cast makes the product a size_t rather than an int.
  p.pixels.assign(pixels, pixels + static_cast<size_t>(width) * height);
}

void DebugLine(const char* text) {
  if (Enabled()) state().debug_lines.emplace_back(text ? text : "");
}

void MessageBox(HWND owner, const char* text, const char* caption, UINT type) {
  if (Enabled()) state().boxes.push_back(Box{owner, text ? text : "", caption ? caption : "", type});
}

}  // namespace hook
}  // namespace testctl
