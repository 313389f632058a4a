// The game's device set-up, release and error box, through the test controls.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/errorbox.h"
#include "graphics/dx8.h"
#include "platform/testing.h"
#include "platform/win32.h"
#include "tests/support/platform.h"

namespace {

using Calls = std::vector<std::string>;

// Stands in for the game's window procedure: the window's end posts the quit.
LRESULT CALLBACK MainProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  // DestroyWindow sends WM_DESTROY before it returns, so the quit is recorded right after
  // DestroyWindow in the call lists below.
  if (msg == WM_DESTROY) {
    PostQuitMessage(0);
    return 0;
  }
  return DefWindowProcA(hwnd, msg, wParam, lParam);
}

// Opens a window with the test controls on before each test and then clears the log, so a test can
// compare the whole call list with its own steps.
class ShellTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testctl::Enable();
    window_ = testsupport::OpenWindow("DirectX8Init", MainProc, "ゲームタイトル");
    ASSERT_NE(window_, nullptr);
    testctl::ClearCalls();
  }

  // The messages waiting in the queue, taken out.
  static std::vector<UINT> Queue() {
    // PM_REMOVE empties the queue as it is read, so a second call returns only what was posted
    // since. WM_QUIT comes out like any other message and ends up in the list.
    std::vector<UINT> messages;
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) messages.push_back(msg.message);
    return messages;
  }

  // The calls after the first of the given one.
  static Calls From(const std::string& first) {
    // The whole text must match, arguments included. The result begins with the matching call
    // itself and is empty if there is none, so a comparison also fails when the call was never
    // made.
    const Calls& all = testctl::Calls();
    for (size_t i = 0; i < all.size(); ++i)
      if (all[i] == first) return Calls(all.begin() + i, all.end());
    return {};
  }

  HWND window_ = nullptr;
};

// One row of the attempts table. The device list is one longer than the number of failures,
// because the last attempt succeeds, and the line is the debug text expected for that last kind.
struct Attempt {
  int failing;  // attempts that fail before the one that succeeds
  const char* line;
  Calls devices;
};

class InitDX8Attempts : public ShellTest, public ::testing::WithParamInterface<Attempt> {};

TEST_P(InitDX8Attempts, TheFirstThatSucceedsIsNamedOnce) {
  const Attempt& a = GetParam();
  // Calls are counted from 1. With one failure, call 1 fails and call 2 is forced to S_OK below;
  // with two, calls 1 and 2 fail and the third runs unforced.
  for (int i = 1; i <= a.failing; ++i) testctl::FailCall("CreateDevice", i, E_FAIL);
  // The hardware kinds succeed as if the card were there.
  if (a.failing < 2) testctl::FailCall("CreateDevice", a.failing + 1, S_OK);

  EXPECT_EQ(InitDX8(window_), S_OK);
  ASSERT_NE(g_pD3D, nullptr);
  ASSERT_NE(g_pDevice, nullptr);
  // The whole list is compared, so a failed attempt must leave no debug line of its own.
  EXPECT_EQ(testctl::DebugLines(), std::vector<std::string>{a.line});
  EXPECT_TRUE(testctl::MessageBoxes().empty());
  // Order counts here: the cursor is hidden before the first attempt, and once only, however many
  // attempts follow.
  Calls expected = {"Direct3DCreate8(220)", "GetAdapterDisplayMode", "ShowCursor(0)"};
  expected.insert(expected.end(), a.devices.begin(), a.devices.end());
  EXPECT_EQ(testctl::Calls(), expected);

  EXPECT_EQ(g_d3dpp.BackBufferWidth, 640u);
  EXPECT_EQ(g_d3dpp.BackBufferHeight, 480u);
  EXPECT_EQ(g_d3dpp.BackBufferFormat, g_DisplayMode.Format);
  EXPECT_EQ(g_DisplayMode.Format, D3DFMT_X8R8G8B8);
  EXPECT_EQ(g_d3dpp.BackBufferCount, 1u);
  EXPECT_EQ(g_d3dpp.SwapEffect, D3DSWAPEFFECT_DISCARD);
  // Direct3D 8 uses the focus window when this is null.
  EXPECT_EQ(g_d3dpp.hDeviceWindow, nullptr);
  EXPECT_EQ(g_d3dpp.Windowed, FALSE);
  EXPECT_EQ(g_d3dpp.EnableAutoDepthStencil, TRUE);
  EXPECT_EQ(g_d3dpp.AutoDepthStencilFormat, D3DFMT_D16);
  EXPECT_TRUE(IsWindow(window_));
  EXPECT_TRUE(Queue().empty());

  // The device works: a frame presents.
  g_pDevice->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFFFFFFFF, 1.0f, 0);
  EXPECT_EQ(g_pDevice->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
  // The centre of the 640 by 480 picture holds the white of the Clear, so the frame really was
  // presented.
  EXPECT_EQ(testctl::LastPresented().at(320, 240), 0xFFFFFFFFu);
  ReleaseDX8();
}

// Each row fails one attempt more than the row before, so its expected list is one CreateDevice
// longer.
INSTANTIATE_TEST_SUITE_P(
    ThreeKinds, InitDX8Attempts,
    ::testing::Values(Attempt{0, "高性能ハード\n", {"CreateDevice(1, 0x40)"}},
                      Attempt{1, "ハードウェアデバイス\n", {"CreateDevice(1, 0x40)", "CreateDevice(1, 0x20)"}},
                      Attempt{2, "ソフトウェアデバイス\n",
                              {"CreateDevice(1, 0x40)", "CreateDevice(1, 0x20)", "CreateDevice(2, 0x20)"}}));

TEST_F(ShellTest, NoDeviceOfAnyKindShowsOneBox) {
  // Failing by name rather than by number covers each attempt, however many kinds are tried.
  testctl::FailAlways("CreateDevice", E_FAIL);
  EXPECT_EQ(InitDX8(window_), E_FAIL);
  EXPECT_EQ(g_pDevice, nullptr);
  EXPECT_EQ(g_pD3D, nullptr);
  EXPECT_TRUE(testctl::DebugLines().empty());
  ASSERT_EQ(testctl::MessageBoxes().size(), 1u);
  EXPECT_EQ(testctl::MessageBoxes()[0].text, "DirectXデバイス生成失敗");
  EXPECT_EQ(testctl::MessageBoxes()[0].caption, "ERROR");
  EXPECT_EQ(testctl::MessageBoxes()[0].type, static_cast<UINT>(MB_OK));
  EXPECT_EQ(testctl::MessageBoxes()[0].owner, window_);
  // Released before the box, the window destroyed after it.
  EXPECT_EQ(From("CreateDevice(2, 0x20)"), (Calls{"CreateDevice(2, 0x20)", "Release(IDirect3D8)", "MessageBoxA",
                                                   "DestroyWindow", "PostQuitMessage(0)"}));
  EXPECT_FALSE(IsWindow(window_));
  EXPECT_EQ(Queue(), std::vector<UINT>{WM_QUIT});
}

TEST_F(ShellTest, NoDirect3DObjectShowsItsBoxAndTouchesNothingElse) {
  // Direct3DCreate8 returns a pointer, not an HRESULT, so its failure value is 0.
  testctl::FailCall("Direct3DCreate8", 1, 0);
  EXPECT_EQ(InitDX8(window_), E_FAIL);
  EXPECT_EQ(g_pD3D, nullptr);
  ASSERT_EQ(testctl::MessageBoxes().size(), 1u);
  EXPECT_EQ(testctl::MessageBoxes()[0].text, "DirectXD3D8オブジェクト生成失敗");
  // There is no Release in the list because no object was created.
  EXPECT_EQ(testctl::Calls(),
            (Calls{"Direct3DCreate8(220)", "MessageBoxA", "DestroyWindow", "PostQuitMessage(0)"}));
  // The parameters are still zero and the display mode unset: InitDX8 returned before filling
  // either.
  EXPECT_EQ(g_d3dpp.BackBufferWidth, 0u);
  EXPECT_EQ(g_DisplayMode.Format, D3DFMT_UNKNOWN);
  EXPECT_TRUE(testctl::DebugLines().empty());
}

TEST_F(ShellTest, ReleaseTwiceAndWithoutAFont) {
  ASSERT_EQ(InitDX8(window_), S_OK);
  ASSERT_EQ(g_pFont, nullptr);
  testctl::ClearCalls();
  ReleaseDX8();
  EXPECT_EQ(g_pDevice, nullptr);
  EXPECT_EQ(g_pD3D, nullptr);
  EXPECT_EQ(testctl::Calls(), (Calls{"Release(IDirect3DDevice8)", "Release(IDirect3D8)"}));
  ReleaseDX8();
  // Still the two releases of the first call: the pointers are null by now, so the second call
  // records nothing.
  EXPECT_EQ(testctl::Calls().size(), 2u);
}

// A font that says when it goes, to see the release order.
class FakeFont : public ID3DXFont {
 public:
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID, void** object) override {
    *object = nullptr;
    return E_NOINTERFACE;
  }
  // The counts are fixed answers and nothing deletes the object, so a test can keep it on the
  // stack.
  ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
  ULONG STDMETHODCALLTYPE Release() override {
    // Goes into the same log as the releases of the device and the Direct3D object, which makes
    // their order comparable.
    testctl::hook::Record("Release(font)");
    return 0;
  }
  INT STDMETHODCALLTYPE DrawTextA(LPCSTR, INT, LPRECT, DWORD, D3DCOLOR) override { return 0; }
};

TEST_F(ShellTest, ReleaseOrderIsDeviceObjectFont) {
  ASSERT_EQ(InitDX8(window_), S_OK);
  FakeFont font;
  g_pFont = &font;
  testctl::ClearCalls();
  ReleaseDX8();
  EXPECT_EQ(g_pFont, nullptr);
  EXPECT_EQ(testctl::Calls(), (Calls{"Release(IDirect3DDevice8)", "Release(IDirect3D8)", "Release(font)"}));
}

// The first box releases the device and the object, so the later ones find nothing to release.
// Each box calls DestroyWindow, but only the first still has a window to destroy, hence one quit.
TEST_F(ShellTest, SeveralBoxesInARowDestroyAndQuitOnce) {
  ASSERT_EQ(InitDX8(window_), S_OK);
  testctl::ClearCalls();
  ErrorBox(window_, "一つ目");
  ErrorBox(window_, "二つ目");
  ErrorBox(window_, "三つ目");
  ASSERT_EQ(testctl::MessageBoxes().size(), 3u);
  EXPECT_EQ(testctl::MessageBoxes()[0].text, "一つ目");
  EXPECT_EQ(testctl::MessageBoxes()[2].text, "三つ目");
  EXPECT_EQ(testctl::Calls(),
            (Calls{"Release(IDirect3DDevice8)", "Release(IDirect3D8)", "MessageBoxA", "DestroyWindow",
                   "PostQuitMessage(0)", "MessageBoxA", "DestroyWindow", "MessageBoxA", "DestroyWindow"}));
  EXPECT_EQ(Queue(), std::vector<UINT>{WM_QUIT});
}

TEST_F(ShellTest, BoxAfterTheWindowIsGone) {
  DestroyWindow(window_);
  // Takes out the WM_QUIT that destroying the window posted, so the empty queue at the end speaks
  // for ErrorBox alone.
  Queue();
  testctl::ClearCalls();
  ErrorBox(window_, "停止失敗");
  ASSERT_EQ(testctl::MessageBoxes().size(), 1u);
  EXPECT_EQ(testctl::MessageBoxes()[0].owner, window_);
  EXPECT_EQ(testctl::Calls(), (Calls{"MessageBoxA", "DestroyWindow"}));
  EXPECT_TRUE(Queue().empty());
}

TEST_F(ShellTest, BoxTextStaysWithin127Bytes) {
  std::string longName(300, 'a');
  // The formatted text would be 300 letters and the Japanese ending; the cut at 127 leaves letters
  // only.
  ErrorBox(window_, "%sの読み込み失敗", longName.c_str());
  ASSERT_EQ(testctl::MessageBoxes().size(), 1u);
  EXPECT_EQ(testctl::MessageBoxes()[0].text, longName.substr(0, 127));
}

}  // namespace
