// With no display SDL would fall back to a driver that shows nothing; the
// game must not run on unseen. Only a run that names such a driver (every
// other test here) gets one.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "platform/sdl/sdl.h"
#include "platform/win32.h"
#include "tests/support/temp.h"

namespace {

size_t Count(const std::string& text, const std::string& part) {
  size_t n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

TEST(NoDisplay, NoWindowOpensAndTheReasonIsSaidOnce) {
  unsetenv("SDL_VIDEODRIVER");
  unsetenv("DISPLAY");
  unsetenv("WAYLAND_DISPLAY");
  // An empty runtime folder: no Wayland display to find there either.
  const std::string runtime = testsupport::TempDir("ballgame_runtime_");
  ASSERT_FALSE(runtime.empty());
  setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);

  WNDCLASSEXA wc = {};
  wc.cbSize = sizeof(wc);
  wc.lpfnWndProc = DefWindowProcA;
  wc.lpszClassName = "Unseen";
  ASSERT_NE(RegisterClassExA(&wc), 0);
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(CreateWindowExA(0, "Unseen", "unseen", WS_VISIBLE, 0, 0, 640, 480, nullptr, nullptr, nullptr, nullptr),
            nullptr);
  EXPECT_EQ(CreateWindowExA(0, "Unseen", "unseen", WS_VISIBLE, 0, 0, 640, 480, nullptr, nullptr, nullptr, nullptr),
            nullptr);
  EXPECT_FALSE(sdl::CanShowBoxes());
  std::string said = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(Count(said, "video: no display"), 1u) << said;
  EXPECT_FALSE(sdl::VideoRunning());
}

}  // namespace
