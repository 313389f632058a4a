// Windows, the message queue and the keyboard, on their own.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/sdl/sdl.h"
#include "platform/testing.h"
#include "platform/win32.h"
#include "tests/support/platform.h"

namespace {

// The fixture opens a window whose procedure logs what reaches it here, and the tests feed that
// window through the posted-message queue or through SDL events, then compare the whole log. The
// order of entries is therefore part of what is checked. Nothing in these tests empties the list,
// so an exact comparison covers everything logged since the process began.
std::vector<std::string> g_events;
HWND g_window = nullptr;

// WM_CLOSE is logged and then falls through to DefWindowProcA, which destroys the window and so
// re-enters this procedure with WM_DESTROY before the first call returns. Logging ahead of the
// break is what puts WM_CLOSE first. The PostQuitMessage in WM_DESTROY is what lets RunQueue
// return true.
LRESULT CALLBACK TestProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_DESTROY:
      g_events.push_back(IsWindow(hwnd) ? "WM_DESTROY (window alive)" : "WM_DESTROY (window gone)");
      PostQuitMessage(0);
      return 0;
    case WM_CLOSE:
      g_events.push_back("WM_CLOSE");
      break;
    case WM_KEYDOWN:
      g_events.push_back("WM_KEYDOWN " + std::to_string(wParam));
      return 0;
  }
  return DefWindowProcA(hwnd, msg, wParam, lParam);
}

class WindowTest : public ::testing::Test {
 protected:
  // The test controls go on before the window is opened. A failed assertion here keeps the test
  // body from running with a null g_window.
  void SetUp() override {
    testctl::Enable();
    g_window = testsupport::OpenWindow("TestWindow", TestProc, "test");
    ASSERT_NE(g_window, nullptr);
  }

  // Handles every waiting message as the game's loop does; true once the quit
  // message came.
  bool RunQueue() {
    MSG msg;
    // Peeking first matters because GetMessageA waits when the queue is empty; this way an empty
    // queue ends the loop with false.
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE)) {
      if (!GetMessageA(&msg, nullptr, 0, 0)) return true;
      TranslateMessage(&msg);
      DispatchMessageA(&msg);
    }
    return false;
  }

  // The event must carry the window's SDL id, since the tests expect the resulting message to name
  // g_window. It returns void because ASSERT_EQ can only be used in such a function.
  static void PushKey(Uint32 type, SDL_Scancode code) {
    SDL_Event e = {};
    e.type = type;
    e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
    e.key.windowID = SDL_GetWindowID(sdl::WindowOf(g_window));
    e.key.keysym.scancode = code;
    e.key.keysym.sym = SDL_GetKeyFromScancode(code);
    ASSERT_EQ(SDL_PushEvent(&e), 1);
  }
};

TEST_F(WindowTest, CloseThroughTheDefaultProcedureDestroysTheWindowAndQuits) {
  ASSERT_TRUE(PostMessageA(g_window, WM_CLOSE, 0, 0));
  MSG msg;
  ASSERT_EQ(GetMessageA(&msg, nullptr, 0, 0), TRUE);
  EXPECT_EQ(msg.hwnd, g_window);
  EXPECT_EQ(msg.message, static_cast<UINT>(WM_CLOSE));
  DispatchMessageA(&msg);
  // WM_DESTROY came while the window still existed, inside DestroyWindow.
  EXPECT_EQ(g_events, (std::vector<std::string>{"WM_CLOSE", "WM_DESTROY (window alive)"}));
  EXPECT_FALSE(IsWindow(g_window));
  // The quit message makes GetMessageA return FALSE, and its wParam is the 0 that TestProc gave to
  // PostQuitMessage.
  EXPECT_EQ(GetMessageA(&msg, nullptr, 0, 0), FALSE);
  EXPECT_EQ(msg.message, static_cast<UINT>(WM_QUIT));
  EXPECT_EQ(msg.wParam, 0u);

  // A second destroy finds nothing and sends nothing.
  EXPECT_FALSE(DestroyWindow(g_window));
  EXPECT_EQ(g_events.size(), 2u);
  // The quit message is delivered once: after GetMessageA took it, the queue is empty again.
  EXPECT_FALSE(PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE));
  EXPECT_FALSE(PostMessageA(g_window, WM_CLOSE, 0, 0));
}

// What SDL sends when the window's close button is pressed.
void PushCloseButton() {
  SDL_Event e = {};
  e.type = SDL_WINDOWEVENT;
  e.window.event = SDL_WINDOWEVENT_CLOSE;
  e.window.windowID = SDL_GetWindowID(sdl::WindowOf(g_window));
  ASSERT_EQ(SDL_PushEvent(&e), 1);
}

// Destroying directly skips WM_CLOSE, so the log holds one entry, already there before any message
// is fetched.
TEST_F(WindowTest, DestroyWindowSendsDestroyBeforeItReturns) {
  EXPECT_TRUE(DestroyWindow(g_window));
  EXPECT_EQ(g_events, (std::vector<std::string>{"WM_DESTROY (window alive)"}));
  EXPECT_TRUE(RunQueue());
}

TEST_F(WindowTest, CloseButtonBecomesWmClose) {
  PushCloseButton();
  EXPECT_TRUE(RunQueue());
  EXPECT_EQ(g_events, (std::vector<std::string>{"WM_CLOSE", "WM_DESTROY (window alive)"}));
}

TEST_F(WindowTest, EndOfSessionClosesTheWindowOnce) {
  // Ctrl+C or logging out arrives as SDL's quit, often beside the close button.
  PushCloseButton();
  SDL_Event quit = {};
  quit.type = SDL_QUIT;
  ASSERT_EQ(SDL_PushEvent(&quit), 1);
  EXPECT_TRUE(RunQueue());
  EXPECT_EQ(g_events, (std::vector<std::string>{"WM_CLOSE", "WM_DESTROY (window alive)"}));
}

TEST_F(WindowTest, TitleIsShownInUtf8) {
  HWND titled = CreateWindowExA(0, "TestWindow", "\x83\x51\x81\x5B\x83\x80", 0, 0, 0, 640, 480, nullptr, nullptr,
                                nullptr, nullptr);
  ASSERT_NE(titled, nullptr);
  EXPECT_STREQ(SDL_GetWindowTitle(sdl::WindowOf(titled)), "ゲーム");
}

// Left shift and right control arrive as the side-neutral VK_SHIFT and VK_CONTROL, while letters
// and digits use their ASCII codes, so SDL_SCANCODE_A gives 65. Each round removes both its
// messages, leaving the queue empty for the next key.
TEST_F(WindowTest, KeyEventsReachTheQueueWithVirtualKeys) {
  const struct {
    SDL_Scancode code;
    int vk;
  } keys[] = {{SDL_SCANCODE_ESCAPE, VK_ESCAPE}, {SDL_SCANCODE_SPACE, VK_SPACE}, {SDL_SCANCODE_LEFT, VK_LEFT},
              {SDL_SCANCODE_RIGHT, VK_RIGHT},   {SDL_SCANCODE_UP, VK_UP},       {SDL_SCANCODE_DOWN, VK_DOWN},
              {SDL_SCANCODE_RETURN, VK_RETURN}, {SDL_SCANCODE_A, 'A'},          {SDL_SCANCODE_Z, 'Z'},
              {SDL_SCANCODE_0, '0'},            {SDL_SCANCODE_9, '9'},          {SDL_SCANCODE_F1, VK_F1},
              {SDL_SCANCODE_LSHIFT, VK_SHIFT},  {SDL_SCANCODE_RCTRL, VK_CONTROL}};
  for (const auto& k : keys) {
    SCOPED_TRACE(k.vk);
    PushKey(SDL_KEYDOWN, k.code);
    MSG msg;
    ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.hwnd, g_window);
    EXPECT_EQ(msg.message, static_cast<UINT>(WM_KEYDOWN));
    EXPECT_EQ(msg.wParam, static_cast<WPARAM>(k.vk));
    PushKey(SDL_KEYUP, k.code);
    ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.message, static_cast<UINT>(WM_KEYUP));
  }
}

TEST_F(WindowTest, KeyboardStateHoldsTheHighBitWhileAKeyIsDown) {
  BYTE keys[256];
  MSG msg;
  PushKey(SDL_KEYDOWN, SDL_SCANCODE_SPACE);
  PushKey(SDL_KEYDOWN, SDL_SCANCODE_LEFT);
  // Peeking takes in the pushed SDL events before the state is read; the message itself is not
  // looked at.
  PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE);
  ASSERT_TRUE(GetKeyboardState(keys));
  EXPECT_EQ(keys[VK_SPACE], 0x80);
  EXPECT_EQ(keys[VK_LEFT], 0x80);
  EXPECT_EQ(keys[VK_RIGHT], 0);
  EXPECT_EQ(keys[VK_ESCAPE], 0);

  PushKey(SDL_KEYUP, SDL_SCANCODE_SPACE);
  // Nothing has been removed, so the earlier key-downs still wait, yet the release must already
  // show in the state.
  PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE);
  ASSERT_TRUE(GetKeyboardState(keys));
  EXPECT_EQ(keys[VK_SPACE], 0);
  EXPECT_EQ(keys[VK_LEFT], 0x80);
}

TEST_F(WindowTest, KeyDownsGoToTheProcedureAndEscapeIsJustAKey) {
  PushKey(SDL_KEYDOWN, SDL_SCANCODE_ESCAPE);
  EXPECT_FALSE(RunQueue());
  // VK_ESCAPE is 27; no quit follows, so RunQueue ends with false.
  EXPECT_EQ(g_events, (std::vector<std::string>{"WM_KEYDOWN 27"}));
  EXPECT_TRUE(IsWindow(g_window));
}

TEST_F(WindowTest, PeekWithoutRemovingLeavesTheMessage) {
  PostMessageA(g_window, WM_CLOSE, 0, 0);
  MSG msg;
  ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE));
  ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE));
  ASSERT_EQ(GetMessageA(&msg, nullptr, 0, 0), TRUE);
  EXPECT_EQ(msg.message, static_cast<UINT>(WM_CLOSE));
  EXPECT_FALSE(PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE));
}

TEST_F(WindowTest, TestControlsOverrideTheKeyboardAndCanFailIt) {
  BYTE keys[256];
  testctl::SetKey(VK_RIGHT, true);
  ASSERT_TRUE(GetKeyboardState(keys));
  EXPECT_EQ(keys[VK_RIGHT], 0x80);
  EXPECT_EQ(keys[VK_LEFT], 0);
  // The forced failure hits just the next call; the one after it succeeds again.
  testctl::FailCall("GetKeyboardState", 1, 0);
  // 0x55 is neither 0 nor 0x80, so any write by the failing call would show.
  keys[VK_RIGHT] = 0x55;
  EXPECT_FALSE(GetKeyboardState(keys));
  EXPECT_EQ(keys[VK_RIGHT], 0x55);  // untouched
  EXPECT_TRUE(GetKeyboardState(keys));
}

// Uses no fixture, so it registers its own class, with DefWindowProcA as procedure; destroying
// that window logs nothing in g_events.
TEST(WindowClassTest, WindowNeedsARegisteredClassAndCreationCanFail) {
  testctl::Enable();
  EXPECT_EQ(CreateWindowExA(0, "Nothing", "t", 0, 0, 0, 640, 480, nullptr, nullptr, nullptr, nullptr), nullptr);
  WNDCLASSEXA wc = {};
  wc.lpfnWndProc = DefWindowProcA;
  wc.lpszClassName = "Once";
  EXPECT_NE(RegisterClassExA(&wc), 0);
  EXPECT_EQ(RegisterClassExA(&wc), 0);  // already there
  testctl::FailCall("CreateWindowExA", 1, 0);
  EXPECT_EQ(CreateWindowExA(0, "Once", "t", 0, 0, 0, 640, 480, nullptr, nullptr, nullptr, nullptr), nullptr);
  HWND w = CreateWindowExA(0, "Once", "t", 0, 0, 0, 640, 480, nullptr, nullptr, nullptr, nullptr);
  EXPECT_NE(w, nullptr);
  EXPECT_TRUE(DestroyWindow(w));
}

}  // namespace
