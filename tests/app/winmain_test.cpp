// The entry point: start-up and shut-down order, the main window, the window
// procedure and the message loop.
#include "app/winmain.h"

#include <SDL.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/frame.h"
#include "graphics/dx8.h"
#include "platform/exit.h"
#include "platform/sdl/sdl.h"
#include "platform/testing.h"
#include "platform/win32/queue.h"
#include "sound/dmusic.h"
#include "tests/app/rows.h"

namespace {

using Lines = std::vector<std::string>;

const Lines kWindow = {"RegisterClassExA", "CreateWindowExA", "ShowWindow(10)", "UpdateWindow"};
const Lines kDevice = {"Direct3DCreate8(220)", "GetAdapterDisplayMode", "ShowCursor(0)", "CreateDevice(1, 0x40)"};
const Lines kBox = {"MessageBoxA", "DestroyWindow", "PostQuitMessage(0)"};
const Lines kReleaseDX8 = {"Release(IDirect3DDevice8)", "Release(IDirect3D8)"};
// The font holds the device until it goes too, last.
const Lines kReleaseDX8WithFont = {"Release(IDirect3D8)", "Release(IDirect3DDevice8)"};
// The first calls of ReleaseSegments and of ReleaseDMusic.
const Lines kReleaseSound = {"Stop(all)", "CloseDown"};
const Lines kStartLines = {"InitApp OK!\n", "高性能ハード\n", "InitDX8 OK!\n", "InitVertex OK!\n"};

Lines Join(std::initializer_list<Lines> parts) {
  Lines all;
  for (const Lines& p : parts) all.insert(all.end(), p.begin(), p.end());
  return all;
}

// The platform calls of the window, the device, the loop and the start of
// each sound shut-down step; the rest of the sound layer's calls are its
// tests' business.
Lines ShellCalls() {
  static const Lines shell = Join(
      {kWindow,
       kDevice,
       kBox,
       kReleaseDX8,
       kReleaseSound,
       {"CreateDevice(1, 0x20)", "CreateDevice(2, 0x20)", "D3DXCreateFontIndirect", "PostMessageA(0x10)", "Present"}});
  Lines kept;
  for (const std::string& call : testctl::Calls())
    if (std::find(shell.begin(), shell.end(), call) != shell.end()) kept.push_back(call);
  return kept;
}

std::vector<UINT> Queue() {
  std::vector<UINT> messages;
  MSG msg;
  while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) messages.push_back(msg.message);
  return messages;
}

class WinMainTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(chdir(BALLGAME_SOURCE_DIR), 0);
    testctl::Enable();
  }
  // The first kind of device is there, as on a machine with a card, so the
  // log names it whatever renderer this machine has.
  static void WithHardware() { testctl::FailCall("CreateDevice", 1, S_OK); }
  static int Run() { return WinMain(nullptr, nullptr, const_cast<char*>(""), SW_SHOWDEFAULT); }
};

TEST_F(WinMainTest, InitAppOpensTheGameWindow) {
  ASSERT_TRUE(InitApp(nullptr, SW_SHOWDEFAULT));
  EXPECT_EQ(testctl::Calls(), kWindow);
  ASSERT_TRUE(IsWindow(g_hWnd));
  EXPECT_EQ(win32::ProcOf(g_hWnd), &WndProc);
  SDL_Window* w = sdl::WindowOf(g_hWnd);
  ASSERT_NE(w, nullptr);
  EXPECT_STREQ(SDL_GetWindowTitle(w), u8"ゲームタイトル");
  int width = 0, height = 0;
  SDL_GetWindowSize(w, &width, &height);
  EXPECT_EQ(width, 640);
  EXPECT_EQ(height, 480);
  EXPECT_TRUE(SDL_GetWindowFlags(w) & SDL_WINDOW_SHOWN);
  // The class is the game's: a second registration is refused.
  WNDCLASSEXA again = {};
  again.cbSize = sizeof(again);
  again.lpfnWndProc = WndProc;
  again.lpszClassName = "DirectX8Init";
  EXPECT_EQ(RegisterClassExA(&again), 0);
  DestroyWindow(g_hWnd);
}

TEST_F(WinMainTest, InitAppFailsWithoutClassOrWindow) {
  testctl::FailCall("RegisterClassExA", 1, 0);
  EXPECT_FALSE(InitApp(nullptr, SW_SHOWDEFAULT));
  EXPECT_EQ(testctl::Calls(), (Lines{"RegisterClassExA"}));
  EXPECT_EQ(g_hWnd, nullptr);

  testctl::ClearCalls();
  testctl::FailCall("CreateWindowExA", 1, 0);
  EXPECT_FALSE(InitApp(nullptr, SW_SHOWDEFAULT));
  EXPECT_EQ(testctl::Calls(), (Lines{"RegisterClassExA", "CreateWindowExA"}));
  EXPECT_EQ(g_hWnd, nullptr);
}

struct ProcRow {
  const char* name;
  UINT msg;
  WPARAM wParam;
  bool failPost;
  Lines calls;
  std::vector<UINT> queued;
  bool windowStays;
};

void PrintTo(const ProcRow& row, std::ostream* os) { *os << row.name; }

class WindowProcedure : public WinMainTest, public ::testing::WithParamInterface<ProcRow> {};

TEST_P(WindowProcedure, AnswersEachMessage) {
  const ProcRow& row = GetParam();
  ASSERT_TRUE(InitApp(nullptr, SW_SHOWDEFAULT));
  Queue();
  testctl::ClearCalls();
  if (row.failPost) testctl::FailCall("PostMessageA", 1, 0);

  EXPECT_EQ(WndProc(g_hWnd, row.msg, row.wParam, 0), 0);
  EXPECT_EQ(testctl::Calls(), row.calls);
  EXPECT_EQ(Queue(), row.queued);
  EXPECT_EQ(IsWindow(g_hWnd) != FALSE, row.windowStays);
}

INSTANTIATE_TEST_SUITE_P(
    Messages, WindowProcedure,
    ::testing::Values(ProcRow{"Escape", WM_KEYDOWN, VK_ESCAPE, false, {"PostMessageA(0x10)"}, {WM_CLOSE}, true},
                      ProcRow{"EscapePostFails", WM_KEYDOWN, VK_ESCAPE, true, {"PostMessageA(0x10)"}, {}, true},
                      // Other keys never reach the default procedure.
                      ProcRow{"Space", WM_KEYDOWN, VK_SPACE, false, {}, {}, true},
                      ProcRow{"LetterZ", WM_KEYDOWN, 'Z', false, {}, {}, true},
                      ProcRow{"EscapeUp", WM_KEYUP, VK_ESCAPE, false, {}, {}, true},
                      ProcRow{"Destroy", WM_DESTROY, 0, false, {"PostQuitMessage(0)"}, {WM_QUIT}, true},
                      // The default procedure destroys the window, whose end posts the quit.
                      ProcRow{"Close", WM_CLOSE, 0, false, {"DestroyWindow", "PostQuitMessage(0)"}, {WM_QUIT}, false}),
    rows::Name<ProcRow>);

struct QuitRow {
  const char* name;
  int exitCode;
};

void PrintTo(const QuitRow& row, std::ostream* os) { *os << row.name; }

class QuitBeforeTheFirstFrame : public WinMainTest, public ::testing::WithParamInterface<QuitRow> {};

// A quit already waiting: the loop takes it before any frame, and the
// shut-down follows in its order.
TEST_P(QuitBeforeTheFirstFrame, StartsUpInOrderAndReturnsTheQuitCode) {
  WithHardware();
  PostQuitMessage(GetParam().exitCode);
  testctl::ClearCalls();

  EXPECT_EQ(Run(), GetParam().exitCode);
  EXPECT_EQ(platform::ExitStatus(GetParam().exitCode), GetParam().exitCode);
  EXPECT_EQ(ShellCalls(), Join({kWindow, kDevice, {"D3DXCreateFontIndirect"}, kReleaseDX8WithFont, kReleaseSound}));
  EXPECT_EQ(testctl::DebugLines(), kStartLines);
  EXPECT_TRUE(testctl::MessageBoxes().empty());
  EXPECT_EQ(g_pDevice, nullptr);
  EXPECT_EQ(g_pD3D, nullptr);
  EXPECT_EQ(g_pFont, nullptr);
  EXPECT_EQ(g_FrameNo, 20);
}

INSTANTIATE_TEST_SUITE_P(Loop, QuitBeforeTheFirstFrame, ::testing::Values(QuitRow{"Zero", 0}, QuitRow{"Seven", 7}),
                         rows::Name<QuitRow>);

struct StartRow {
  const char* name;
  const char* operation;
  int nth;  // 0: every call
  int64_t result;
  bool hardware;
  Lines calls;
  Lines lines;
  size_t boxes;
  bool deviceStays;
};

void PrintTo(const StartRow& row, std::ostream* os) { *os << row.name; }

class StartUpFailure : public WinMainTest, public ::testing::WithParamInterface<StartRow> {};

// Each failed step ends WinMain at once with 0; nothing is shut down. The
// process tells its caller it failed.
TEST_P(StartUpFailure, EndsWinMainWithoutShutDown) {
  const StartRow& row = GetParam();
  if (row.hardware) WithHardware();
  if (row.nth == 0) {
    testctl::FailAlways(row.operation, row.result);
  } else {
    testctl::FailCall(row.operation, row.nth, row.result);
  }

  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(platform::ExitStatus(0), 1);
  EXPECT_EQ(ShellCalls(), row.calls);
  EXPECT_EQ(testctl::DebugLines(), row.lines);
  EXPECT_EQ(testctl::MessageBoxes().size(), row.boxes);
  EXPECT_EQ(g_pDevice != nullptr, row.deviceStays);
  EXPECT_EQ(g_FrameNo, 20);
}

INSTANTIATE_TEST_SUITE_P(
    Steps, StartUpFailure,
    ::testing::Values(
        StartRow{"RegisterClass", "RegisterClassExA", 1, 0, true, {"RegisterClassExA"}, {}, 0, false},
        StartRow{"CreateWindow", "CreateWindowExA", 1, 0, true, {"RegisterClassExA", "CreateWindowExA"}, {}, 0, false},
        StartRow{"Direct3D",
                 "Direct3DCreate8",
                 1,
                 0,
                 true,
                 Join({kWindow, {"Direct3DCreate8(220)"}, kBox}),
                 {"InitApp OK!\n"},
                 1,
                 false},
        StartRow{"NoDevice",
                 "CreateDevice",
                 0,
                 E_FAIL,
                 false,
                 Join({kWindow,
                       {"Direct3DCreate8(220)", "GetAdapterDisplayMode", "ShowCursor(0)", "CreateDevice(1, 0x40)",
                        "CreateDevice(1, 0x20)", "CreateDevice(2, 0x20)", "Release(IDirect3D8)"},
                       kBox}),
                 {"InitApp OK!\n"},
                 1,
                 false},
        // No message, and the device and the window stay until the process ends.
        StartRow{"CoInitialize",
                 "CoInitialize",
                 1,
                 E_FAIL,
                 true,
                 Join({kWindow, kDevice}),
                 {"InitApp OK!\n", "高性能ハード\n"},
                 0,
                 true},
        // The sound layer's box takes the Direct3D objects with it.
        StartRow{"NoPerformance",
                 "CoCreateInstance",
                 1,
                 E_FAIL,
                 true,
                 Join({kWindow, kDevice, kReleaseDX8, kBox}),
                 {"InitApp OK!\n", "高性能ハード\n"},
                 1,
                 false},
        StartRow{"NoLoader",
                 "CoCreateInstance",
                 2,
                 E_FAIL,
                 true,
                 Join({kWindow, kDevice, kReleaseDX8, kBox}),
                 {"InitApp OK!\n", "高性能ハード\n"},
                 1,
                 false}),
    rows::Name<StartRow>);

TEST_F(WinMainTest, CoInitializeFailureLeavesTheWindowOpen) {
  WithHardware();
  testctl::FailCall("CoInitialize", 1, E_FAIL);
  EXPECT_EQ(Run(), 0);
  EXPECT_TRUE(IsWindow(g_hWnd));
  EXPECT_TRUE(Queue().empty());
  ReleaseDX8();
}

// A picture that fails to load in the first frame: its box ends the run at
// the loop's next pass, with no picture presented, and the shut-down finds
// the Direct3D objects already gone.
TEST_F(WinMainTest, ErrorBoxInTheFirstFrameEndsTheRun) {
  WithHardware();
  testctl::FailCall("D3DXCreateTextureFromFileExA", 1, E_FAIL);
  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(platform::ExitStatus(0), 1);
  EXPECT_EQ(ShellCalls(),
            Join({kWindow, kDevice, {"D3DXCreateFontIndirect"}, kReleaseDX8WithFont, kBox, kReleaseSound}));
  ASSERT_EQ(testctl::MessageBoxes().size(), 1u);
  EXPECT_EQ(g_FrameNo, 21);
  EXPECT_EQ(g_pDevice, nullptr);
}

// An audio path that cannot be made: its box ends the run before the first
// frame, yet start-up goes on to the font (which finds no device to be made
// on) and the title quad, and the shut-down runs.
TEST_F(WinMainTest, AudioPathFailureEndsTheRunBeforeAnyFrame) {
  WithHardware();
  testctl::FailCall("CreateStandardAudioPath", 1, E_FAIL);
  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(platform::ExitStatus(0), 1);
  EXPECT_EQ(ShellCalls(), Join({kWindow, kDevice, kReleaseDX8, kBox, {"D3DXCreateFontIndirect"}, kReleaseSound}));
  EXPECT_EQ(g_pFont, nullptr);
  EXPECT_EQ(testctl::DebugLines(), kStartLines);
  EXPECT_EQ(testctl::MessageBoxes().size(), 1u);
  EXPECT_EQ(g_FrameNo, 20);
  EXPECT_EQ(g_pPerformance, nullptr);
}

// What the user does arrives as SDL events; one is pushed as soon as the
// window shows, so it waits for the loop's first look.
SDL_Event g_userAction;
bool g_pushed = false;

int PushWhenShown(void*, SDL_Event* e) {
  if (!g_pushed && e->type == SDL_WINDOWEVENT && e->window.event == SDL_WINDOWEVENT_SHOWN) {
    g_pushed = true;
    SDL_Event action = g_userAction;
    if (action.type == SDL_KEYDOWN) {
      action.key.windowID = e->window.windowID;
    } else {
      action.window.windowID = e->window.windowID;
    }
    SDL_PushEvent(&action);
  }
  return 0;
}

struct CloseRow {
  const char* name;
  bool escape;
  Lines calls;  // from the font on
};

void PrintTo(const CloseRow& row, std::ostream* os) { *os << row.name; }

class UserEndsTheRun : public WinMainTest, public ::testing::WithParamInterface<CloseRow> {};

TEST_P(UserEndsTheRun, NoFrameAfterItAndTheShutDownFollows) {
  const CloseRow& row = GetParam();
  ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0);
  g_userAction = {};
  if (row.escape) {
    g_userAction.type = SDL_KEYDOWN;
    g_userAction.key.state = SDL_PRESSED;
    g_userAction.key.keysym.scancode = SDL_SCANCODE_ESCAPE;
    g_userAction.key.keysym.sym = SDLK_ESCAPE;
  } else {
    g_userAction.type = SDL_WINDOWEVENT;
    g_userAction.window.event = SDL_WINDOWEVENT_CLOSE;
  }
  SDL_AddEventWatch(PushWhenShown, nullptr);
  WithHardware();

  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(platform::ExitStatus(0), 0);
  EXPECT_TRUE(g_pushed);
  EXPECT_EQ(ShellCalls(), Join({kWindow, kDevice, row.calls}));
  EXPECT_TRUE(testctl::MessageBoxes().empty());
  EXPECT_EQ(g_FrameNo, 20);
  SDL_DelEventWatch(PushWhenShown, nullptr);
}

INSTANTIATE_TEST_SUITE_P(
    Loop, UserEndsTheRun,
    ::testing::Values(CloseRow{"Escape", true,
                               Join({{"D3DXCreateFontIndirect", "PostMessageA(0x10)", "DestroyWindow"},
                                     {"PostQuitMessage(0)"},
                                     kReleaseDX8WithFont,
                                     kReleaseSound})},
                      CloseRow{"CloseButton", false,
                               Join({{"D3DXCreateFontIndirect", "DestroyWindow", "PostQuitMessage(0)"},
                                     kReleaseDX8WithFont,
                                     kReleaseSound})}),
    rows::Name<CloseRow>);

}  // namespace
