// Test controls for the stand-ins: fault injection, call recording, keys,
// clock, and what the program showed. Off unless a test turns them on; the
// program never does.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/win32.h"

namespace testctl {

namespace detail {
extern bool g_enabled;
}

// Turns the controls on and forgets everything set or seen before.
void Enable();
// Turns them off and forgets everything.
void Disable();
inline bool Enabled() { return detail::g_enabled; }

// The nth call (1 = the next one) of the named operation, counted from now,
// fails with the given result. Names are the platform calls' own, such as
// "Direct3DCreate8", "CreateDevice", "Present", "Reset", "GetKeyboardState",
// "CreateWindowExA", "RegisterClassExA", "PostMessageA",
// "GetAdapterDisplayMode", "D3DXCreateTextureFromFileExA".
// A failed call does none of its work and returns the result where its
// result type can carry it; calls that return a handle, a pointer or a truth
// value return null or FALSE instead.
// One exception: "CreateDevice" given a non-negative result succeeds, making
// the device as if the hardware were there, so a test can make a hardware
// attempt succeed on a machine without an accelerated renderer.
void FailCall(const std::string& operation, int nth, int64_t result);
// Every nth call from now on fails, for the rest of the test.
void FailAlways(const std::string& operation, int64_t result);

// Platform calls in order, each as its name and key arguments, such as
// "CreateDevice(1, 0x40)", "ShowCursor(0)", "ShowWindow(5)", "DestroyWindow",
// "MessageBoxA", "PostMessageA(0x10)", "PostQuitMessage(0)", "Present",
// "Reset", "Direct3DCreate8(220)". The end of the Direct3D objects shows as
// "Release(IDirect3DDevice8)" and "Release(IDirect3D8)" when their last
// reference goes. Recorded while the controls are on.
const std::vector<std::string>& Calls();
void ClearCalls();

// Keys by virtual-key code. Once a test sets a key, the keyboard snapshot is
// the test's table alone.
void SetKey(int virtualKey, bool down);
void ReleaseAllKeys();

// The millisecond clock reads this value until set again. While it is set,
// the device's waits for its pace move it on instead of sleeping.
void SetClock(uint32_t milliseconds);
// The display reports this refresh rate (0: its own).
void SetDisplayRate(int hertz);

struct Picture {
  int width = 0;
  int height = 0;
  std::vector<uint32_t> pixels;  // 0xAARRGGBB, row by row
  uint32_t at(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};
// The back buffer as the last successful Present showed it.
const Picture& LastPresented();

// Debug output and message boxes, as the bytes the program passed (CP932).
// While the controls are on, a message box is recorded and written to
// stderr but never shown, so no test waits for a user.
const std::vector<std::string>& DebugLines();
struct Box {
  HWND owner;
  std::string text;
  std::string caption;
  UINT type;
};
const std::vector<Box>& MessageBoxes();

// For the stand-ins themselves.
namespace hook {
// Counts a call of the operation; true when the test wants it to fail, with
// the result in *result.
bool Fail(const char* operation, int64_t* result);
void Record(std::string call);
// True when a test has set keys; fills the 256-byte snapshot.
bool Keys(BYTE* state);
// True when a test has set the clock.
bool Clock(uint32_t* milliseconds);
// True when a test has set the clock, which now reads at least the given
// time (a wait until then).
bool WaitUntil(int64_t nanoseconds);
// True when a test has set the display's rate.
bool DisplayRate(int* hertz);
void Presented(const uint32_t* pixels, int width, int height);
void DebugLine(const char* text);
void MessageBox(HWND owner, const char* text, const char* caption, UINT type);
}  // namespace hook

}  // namespace testctl
