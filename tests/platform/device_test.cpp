// The Direct3D object and the device's window side on the offscreen back-end.
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "platform/d3d8.h"
#include "platform/d3d8/device.h"
#include "platform/d3d8/pace.h"
#include "platform/d3d8/raster.h"
#include "platform/d3d8/scale.h"
#include "platform/mmsystem.h"
#include "platform/sdl/window.h"
#include "platform/testing.h"
#include "platform/win32.h"
#include "tests/support/png.h"
#include "tests/support/platform.h"

namespace {

// The tests call the Direct3D 8 interfaces as a game would and judge them by result codes, back
// buffer pixels, the picture kept by testctl and the time that passes on the test clock.
// DeviceTest gives a test its own window and Direct3D object, and the test makes the device
// through Create with the arguments it wants to try. PaceTest adds a ready device and a fixed
// clock, so waits can be measured to the millisecond with timeGetTime. The tests without a fixture
// use a bare Pacer, a device with no window, or a window of their own.
class DeviceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testctl::Enable();
    window_ = testsupport::OpenWindow("DeviceTest", DefWindowProcA, "device");
    ASSERT_NE(window_, nullptr);
    d3d_ = Direct3DCreate8(D3D_SDK_VERSION);
    ASSERT_NE(d3d_, nullptr);
  }
  // Runs even when an ASSERT in SetUp failed, hence the null checks. The device goes before the
  // object that made it, and the window last. A test that releases device_ itself must set it back
  // to null, or it is released twice here.
  void TearDown() override {
    if (device_) device_->Release();
    if (d3d_) d3d_->Release();
    DestroyWindow(window_);
  }

  // The parameters come by value because CreateDevice wants a pointer it may write through; the
  // caller can then pass a temporary. device_ is overwritten without a release, so a second call
  // in one test needs the first device released beforehand.
  HRESULT Create(D3DDEVTYPE type, DWORD flags, D3DPRESENT_PARAMETERS params) {
    return d3d_->CreateDevice(D3DADAPTER_DEFAULT, type, window_, flags, &params, &device_);
  }

  HWND window_ = nullptr;
  IDirect3D8* d3d_ = nullptr;
  IDirect3DDevice8* device_ = nullptr;
};

TEST_F(DeviceTest, DisplayModeIsTheDesktops) {
  D3DDISPLAYMODE mode = {};
  ASSERT_EQ(d3d_->GetAdapterDisplayMode(D3DADAPTER_DEFAULT, &mode), D3D_OK);
  SDL_DisplayMode desktop;
  ASSERT_EQ(SDL_GetDesktopDisplayMode(0, &desktop), 0);
  EXPECT_EQ(mode.Width, static_cast<UINT>(desktop.w));
  EXPECT_EQ(mode.Height, static_cast<UINT>(desktop.h));
  EXPECT_EQ(mode.Format, D3DFMT_X8R8G8B8);
  // D3DADAPTER_DEFAULT is 0 and the sole adapter number accepted here; 1 is already out of range.
  EXPECT_EQ(d3d_->GetAdapterDisplayMode(1, &mode), D3DERR_INVALIDCALL);
}

TEST_F(DeviceTest, ClearPresentAndReadThePictureBack) {
  ASSERT_EQ(Create(D3DDEVTYPE_REF, D3DCREATE_SOFTWARE_VERTEXPROCESSING, testsupport::DeviceParams()), D3D_OK);
  ASSERT_NE(device_, nullptr);
  const D3DCOLOR colour = D3DCOLOR_XRGB(0x20, 0x90, 0xE0);
  const D3DCOLOR left = D3DCOLOR_XRGB(0xF0, 0x40, 0x10);
  device_->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, colour, 1.0f, 0);
  // The left quarter in another colour, to see where the picture lands.
  uint32_t* back = static_cast<d3d8::Device*>(device_)->back_buffer();
  // Written straight into the buffer after the Clear, which would wipe it, and before the Present
  // that shows it. A row is 640 pixels, so columns 0 to 159 are the left quarter.
  for (int y = 0; y < 480; ++y)
    for (int x = 0; x < 160; ++x) back[y * 640 + x] = left;
  ASSERT_EQ(device_->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);

  const testctl::Picture& shown = testctl::LastPresented();
  ASSERT_EQ(shown.width, 640);
  ASSERT_EQ(shown.height, 480);
  // The mask drops the top byte, so the comparison is of red, green and blue alone.
  EXPECT_EQ(shown.at(0, 0) & 0xFFFFFF, left & 0xFFFFFF);
  EXPECT_EQ(shown.at(639, 479) & 0xFFFFFF, colour & 0xFFFFFF);

  // What went to the screen: the window's own surface, as large as the
  // desktop, the picture scaled up into it.
  SDL_Surface* surface = SDL_GetWindowSurface(sdl::WindowOf(window_));
  ASSERT_NE(surface, nullptr);
  SDL_DisplayMode desktop;
  ASSERT_EQ(SDL_GetDesktopDisplayMode(0, &desktop), 0);
  EXPECT_EQ(surface->w, desktop.w);
  EXPECT_EQ(surface->h, desktop.h);
  ASSERT_EQ(surface->format->format, static_cast<Uint32>(SDL_PIXELFORMAT_RGB888));
  const int w = surface->w, h = surface->h;
  auto at = [&](int x, int y) {
    // The pitch counts bytes and may exceed the visible width, so it is divided by 4 to step in
    // pixels. With a pitch of 4096, pixel (3, 2) is at 2 * 4096 / 4 + 3 = 2051.
    return static_cast<const uint32_t*>(surface->pixels)[static_cast<size_t>(y) * surface->pitch / 4 + x] & 0xFFFFFF;
  };
  // The probes are relative to the fitted rectangle, so they hold for whatever size the desktop
  // has. An eighth of the width lies in the middle of the left quarter: in a picture 1024 wide
  // that is column 128 of 256.
  d3d8::Fit fit = d3d8::FitInto(640, 480, w, h);
  EXPECT_EQ(at(fit.x + fit.width / 2, fit.y + fit.height / 2), colour & 0xFFFFFF);
  EXPECT_EQ(at(fit.x + fit.width - 1, fit.y + fit.height - 1), colour & 0xFFFFFF);
  EXPECT_EQ(at(fit.x + fit.width / 8, fit.y + fit.height / 2), left & 0xFFFFFF);
  EXPECT_EQ(at(fit.x, fit.y), left & 0xFFFFFF);
  // Bars exist only where the desktop is not 4:3, at the sides or above and below, and they must
  // be black.
  if (fit.x > 0) {
    EXPECT_EQ(at(0, h / 2), 0u);
  }
  if (fit.y > 0) {
    EXPECT_EQ(at(w / 2, 0), 0u);
  }
  // WritePng is told the width and height but no pitch, so the picture is written only when the
  // rows follow each other without padding.
  if (surface->pitch == w * 4)
    testsupport::WritePng("platform_presented.png", static_cast<const uint32_t*>(surface->pixels), w, h);
}

TEST_F(DeviceTest, PresentIsLostWhileMinimisedUntilAReset) {
  ASSERT_EQ(Create(D3DDEVTYPE_REF, D3DCREATE_SOFTWARE_VERTEXPROCESSING, testsupport::DeviceParams()), D3D_OK);
  auto* device = static_cast<d3d8::Device*>(device_);
  // A marker for the resets below: a refused Reset must leave this state TRUE, an accepted one
  // must put it back to FALSE.
  device_->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
  ASSERT_EQ(device_->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);

  ShowWindow(window_, SW_MINIMIZE);
  EXPECT_EQ(device_->Present(nullptr, nullptr, nullptr, nullptr), D3DERR_DEVICELOST);
  // Lost, it draws nothing (no frame of it could be shown) and says it did.
  EXPECT_EQ(device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF405060, 1.0f, 0), D3D_OK);
  EXPECT_NE(device->back_buffer()[0], 0xFF405060u);
  const uint32_t before = device->back_buffer()[0];
  // The fan covers the whole 640 by 480 target with a pixel to spare on each side, so had it been
  // drawn, both the corner and the centre pixel would have changed.
  const d3d8::raster::FanVertex quad[4] = {{-1, -1, 0, 1, 0xFF405060, 0, 0},
                                           {641, -1, 0, 1, 0xFF405060, 1, 0},
                                           {641, 481, 0, 1, 0xFF405060, 1, 1},
                                           {-1, 481, 0, 1, 0xFF405060, 0, 1}};
  device_->SetVertexShader(D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1);
  // With culling off, the winding of the fan cannot be the reason that nothing appears.
  device_->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
  EXPECT_EQ(device_->DrawPrimitiveUP(D3DPT_TRIANGLEFAN, 2, quad, sizeof(quad[0])), D3D_OK);
  EXPECT_EQ(device->back_buffer()[0], before);
  EXPECT_EQ(device->back_buffer()[240 * 640 + 320], before);
  device_->SetRenderState(D3DRS_CULLMODE, D3DCULL_CCW);
  D3DPRESENT_PARAMETERS params = testsupport::DeviceParams();
  EXPECT_EQ(device_->Reset(&params), D3DERR_DEVICELOST);  // still minimised
  EXPECT_EQ(device->render_state(D3DRS_ALPHABLENDENABLE), static_cast<DWORD>(TRUE));

  ShowWindow(window_, SW_RESTORE);
  EXPECT_EQ(device_->Present(nullptr, nullptr, nullptr, nullptr), D3DERR_DEVICELOST);  // lost until reset
  EXPECT_EQ(device_->Reset(&params), D3D_OK);
  EXPECT_EQ(device->render_state(D3DRS_ALPHABLENDENABLE), static_cast<DWORD>(FALSE));
  device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF405060, 1.0f, 0);
  EXPECT_EQ(device->back_buffer()[0], 0xFF405060u);
  EXPECT_EQ(device_->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);

  // A hidden window loses the device just as a minimised one does.
  ShowWindow(window_, SW_HIDE);
  EXPECT_EQ(device_->Present(nullptr, nullptr, nullptr, nullptr), D3DERR_DEVICELOST);
}

// Presents against the test clock, which the device's waits move on.
class PaceTest : public DeviceTest {
 protected:
  // The base set-up comes first, as it enables the test controls and opens the window that Create
  // needs. The clock is set last, so every test starts from a known time with no present made yet.
  void SetUp() override {
    DeviceTest::SetUp();
    ASSERT_EQ(Create(D3DDEVTYPE_REF, D3DCREATE_SOFTWARE_VERTEXPROCESSING, testsupport::DeviceParams()), D3D_OK);
    testctl::SetClock(5000);
  }

  // Runs frames of the given calls and gives the test clock's steps.
  std::vector<DWORD> Frames(int count, bool present, bool reset) {
    std::vector<DWORD> steps;
    D3DPRESENT_PARAMETERS params = testsupport::DeviceParams();
    DWORD before = timeGetTime();
    for (int i = 0; i < count; ++i) {
      // The results are dropped on purpose: on a lost screen failure is expected, and what counts
      // is the time the calls take.
      if (present) device_->Present(nullptr, nullptr, nullptr, nullptr);
      if (reset) device_->Reset(&params);
      DWORD now = timeGetTime();
      steps.push_back(now - before);
      before = now;
    }
    return steps;
  }

  // A period is 1000 / 60 = 16.67 ms, so on a clock of whole milliseconds a step is 16 or 17.
  // Sixty of them make 1000 only as 40 steps of 17 and 20 of 16 (680 + 320); always rounding up
  // would give 1020. The first step must be 0, so callers with a schedule already running have to
  // break it with a stall first.
  static void ExpectSixtyASecond(const std::vector<DWORD>& steps) {
    // The first present starts the schedule; then 60 take one second.
    ASSERT_EQ(steps.size(), 61u);
    EXPECT_EQ(steps[0], 0u);
    DWORD total = 0;
    for (size_t i = 1; i < steps.size(); ++i) {
      EXPECT_TRUE(steps[i] == 16 || steps[i] == 17) << "frame " << i << ": " << steps[i] << " ms";
      total += steps[i];
    }
    EXPECT_EQ(total, 1000u);
  }
};

// The game counts its movement per frame, so presents come 60 a second by
// the clock wherever no retrace wait paces them.
TEST_F(PaceTest, SixtyPresentsASecondByTheClock) { ExpectSixtyASecond(Frames(61, true, false)); }

// Only a 60 Hz display's retrace is the game's pace.
TEST(PacerTest, TheRetraceWaitIsKeptOnlyOnA60HzDisplay) {
  // The match is exact: even 59 is refused. SDL gives 0 for a display whose rate it does not know,
  // and that falls back to the clock too.
  const struct {
    int hertz;
    bool kept;
  } cases[] = {{0, false}, {59, false}, {60, true}, {75, false}, {144, false}};
  for (const auto& c : cases) EXPECT_EQ(d3d8::KeepRetraceWait(c.hertz), c.kept) << c.hertz << " Hz";
}

TEST_F(PaceTest, ALostScreenKeepsThePace) {
  ShowWindow(window_, SW_HIDE);
  EXPECT_EQ(device_->Present(nullptr, nullptr, nullptr, nullptr), D3DERR_DEVICELOST);
  // The present above has started a schedule. Moving the clock a full second past it makes the
  // next call start afresh without a wait, as the zero first step requires.
  testctl::SetClock(timeGetTime() + 1000);
  // The frame driver's present and reset, one frame's worth together.
  ExpectSixtyASecond(Frames(61, true, true));
  testctl::SetClock(timeGetTime() + 1000);
  // Reset alone must hold the pace as well while the screen is lost; otherwise a caller that only
  // retries the reset would spin.
  ExpectSixtyASecond(Frames(61, false, true));
  // A width of 0 shows that no picture was handed over in all these frames.
  EXPECT_EQ(testctl::LastPresented().width, 0);
}

// The game moves one step a frame: frames back to back would be a jump.
// A stall starts the schedule afresh from the present that ends it.
TEST_F(PaceTest, AStallIsNotMadeUpByFramesBackToBack) {
  for (int stall : {50, 200, 500, 2000}) {
    SCOPED_TRACE(stall);
    // Ten presents get a schedule running for the stall to break. The shortest stall, 50 ms, is
    // three periods; if it were made up, the frames after it would show steps near 0 instead of 16
    // or 17.
    for (int i = 0; i < 10; ++i) device_->Present(nullptr, nullptr, nullptr, nullptr);
    testctl::SetClock(timeGetTime() + stall);
    ExpectSixtyASecond(Frames(61, true, false));
  }
}

// A present a little late (under a period) is made up by the next ones, so
// the average stays 60, but never by two within half a period.
TEST_F(PaceTest, ALittleLatenessIsMadeUpHalfAPeriodApartAtLeast) {
  // At frame 30 the clock moves 16 + late ms, so the frame comes up to a period late. With 16 it
  // leaves about 515 ms after the start instead of 500. Frame 31 is due at 517, but is held until
  // half a period (8.3 ms) has gone by, near 523; frame 32 can then leave on time at 533. The
  // total stays at 1000.
  for (int late : {5, 10, 16}) {
    SCOPED_TRACE(late);
    device_->Present(nullptr, nullptr, nullptr, nullptr);
    DWORD start = timeGetTime(), last = start;
    for (int i = 1; i <= 60; ++i) {
      // One frame's work takes a period and more.
      if (i == 30) testctl::SetClock(timeGetTime() + 16 + late);
      device_->Present(nullptr, nullptr, nullptr, nullptr);
      EXPECT_GE(timeGetTime() - last, 8u) << "frame " << i;
      last = timeGetTime();
    }
    EXPECT_EQ(last - start, 1000u);
  }
}

TEST_F(PaceTest, SlowFramesAreNotHeldBackFurther) {
  std::vector<DWORD> steps;
  for (int i = 0; i < 5; ++i) {
    DWORD before = timeGetTime();
    testctl::SetClock(before + 20);  // each frame takes longer than a period
    device_->Present(nullptr, nullptr, nullptr, nullptr);
    steps.push_back(timeGetTime() - before);
  }
  // The 20 ms are the frame's own work, already more than a period, so the present must add
  // nothing.
  for (DWORD step : steps) EXPECT_EQ(step, 20u);
}

// Where a retrace wait paces presents, the clock holds back only those that
// come too early, and stops trusting a wait that keeps not happening.
TEST(PacerTest, ARetraceWaitPacesUntilItKeepsComingEarly) {
  testctl::Enable();
  testctl::SetClock(1000);
  d3d8::Pacer pacer;
  pacer.Wait(true);
  for (int i = 0; i < 20; ++i) {
    // 17 ms is just over a period, so the retrace itself has done the waiting and Wait must leave
    // the clock where it is.
    DWORD due = timeGetTime() + 17;
    testctl::SetClock(due);  // the present waited for the retrace
    pacer.Wait(true);
    EXPECT_EQ(timeGetTime(), due);
  }
  std::vector<DWORD> steps;
  for (int i = 0; i < 40; ++i) {
    DWORD before = timeGetTime();
    pacer.Wait(true);  // no wait at all
    steps.push_back(timeGetTime() - before);
  }
  // While the retrace is still trusted, an early present is held to 0.9 * 16.67 = 15 ms. After
  // about thirty early ones in a row the plain clock schedule takes over, with steps of 16 or 17;
  // index 29, between the two, is left unchecked.
  for (int i = 0; i < 29; ++i) EXPECT_EQ(steps[i], 15u) << i;  // 0.9 of a period
  for (int i = 30; i < 40; ++i) EXPECT_TRUE(steps[i] == 16 || steps[i] == 17) << i << ": " << steps[i];
}

TEST_F(DeviceTest, CreateDeviceJudgesItsArguments) {
  D3DPRESENT_PARAMETERS params = testsupport::DeviceParams();
  // Starts as a non-null value that is never dereferenced, so the null found afterwards must have
  // been written by the failing call.
  IDirect3DDevice8* device = reinterpret_cast<IDirect3DDevice8*>(1);
  EXPECT_EQ(d3d_->CreateDevice(0, D3DDEVTYPE_REF, nullptr, D3DCREATE_SOFTWARE_VERTEXPROCESSING, &params, &device),
            D3DERR_INVALIDCALL);
  EXPECT_EQ(device, nullptr);
  EXPECT_EQ(d3d_->CreateDevice(0, D3DDEVTYPE_REF, window_, D3DCREATE_SOFTWARE_VERTEXPROCESSING, &params, nullptr),
            D3DERR_INVALIDCALL);

  // Each refused row differs from the first in one field, so its failure can be put down to that
  // field: the width, the back buffer format, a colour format used for depth, or no vertex
  // processing flag.
  const struct {
    UINT width;
    D3DFORMAT format;
    D3DFORMAT depth;
    DWORD flags;
    HRESULT expected;
  } cases[] = {
      {640, D3DFMT_X8R8G8B8, D3DFMT_D16, D3DCREATE_SOFTWARE_VERTEXPROCESSING, D3D_OK},
      {640, D3DFMT_R5G6B5, D3DFMT_D16, D3DCREATE_SOFTWARE_VERTEXPROCESSING, D3D_OK},
      {800, D3DFMT_X8R8G8B8, D3DFMT_D16, D3DCREATE_SOFTWARE_VERTEXPROCESSING, D3DERR_INVALIDCALL},
      {640, D3DFMT_UNKNOWN, D3DFMT_D16, D3DCREATE_SOFTWARE_VERTEXPROCESSING, D3DERR_INVALIDCALL},
      {640, D3DFMT_X8R8G8B8, D3DFMT_X8R8G8B8, D3DCREATE_SOFTWARE_VERTEXPROCESSING, D3DERR_INVALIDCALL},
      {640, D3DFMT_X8R8G8B8, D3DFMT_D16, 0, D3DERR_INVALIDCALL},
  };
  for (const auto& c : cases) {
    // The trace joins width and format in one number, 640022 for the first row. Rows that differ
    // only in depth or flags share it.
    SCOPED_TRACE(c.width * 1000 + c.format);
    params = testsupport::DeviceParams();
    params.BackBufferWidth = c.width;
    params.BackBufferFormat = c.format;
    params.AutoDepthStencilFormat = c.depth;
    EXPECT_EQ(Create(D3DDEVTYPE_REF, c.flags, params), c.expected);
    EXPECT_EQ(device_ != nullptr, c.expected == D3D_OK);
    // Create overwrites device_, and the check above relies on it being null before the next row.
    if (device_) device_->Release();
    device_ = nullptr;
  }
}

TEST_F(DeviceTest, HardwareOnlyWithAnAcceleratedRendererOrWhenATestSaysSo) {
  sdl::Screen* screen = sdl::ScreenOf(window_, 640, 480);
  ASSERT_NE(screen, nullptr);
  HRESULT hal = Create(D3DDEVTYPE_HAL, D3DCREATE_HARDWARE_VERTEXPROCESSING, testsupport::DeviceParams());
  // Holds on machines with and without an accelerated renderer: the hardware device is granted
  // exactly when the screen has one.
  EXPECT_EQ(hal == D3D_OK, screen->renderer != nullptr);
  if (device_) device_->Release();
  device_ = nullptr;

  // Scripting the call with S_OK makes the hardware request succeed whatever renderer the machine
  // has.
  testctl::FailCall("CreateDevice", 1, S_OK);
  EXPECT_EQ(Create(D3DDEVTYPE_HAL, D3DCREATE_HARDWARE_VERTEXPROCESSING, testsupport::DeviceParams()), D3D_OK);
  EXPECT_NE(device_, nullptr);
  // The log shows the arguments as numbers: 1 is D3DDEVTYPE_HAL and 0x40 is
  // D3DCREATE_HARDWARE_VERTEXPROCESSING.
  EXPECT_EQ(testctl::Calls().back(), "CreateDevice(1, 0x40)");
}

TEST(SoftwareRendererTest, HardwareKindsAreNotAvailable) {
  // SDL reads this variable when it creates a renderer, so it has to be set before the window and
  // device come into being.
  setenv("SDL_RENDER_DRIVER", "software", 1);
  WNDCLASSEXA wc = {};
  wc.lpfnWndProc = DefWindowProcA;
  wc.lpszClassName = "Soft";
  RegisterClassExA(&wc);
  HWND window = CreateWindowExA(0, "Soft", "soft", 0, 0, 0, 640, 480, nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(window, nullptr);
  IDirect3D8* d3d = Direct3DCreate8(D3D_SDK_VERSION);
  D3DPRESENT_PARAMETERS params = testsupport::DeviceParams();
  IDirect3DDevice8* device = nullptr;
  // This call and the next differ only in the device type, so the refusal is due to asking for
  // hardware.
  EXPECT_EQ(d3d->CreateDevice(0, D3DDEVTYPE_HAL, window, D3DCREATE_SOFTWARE_VERTEXPROCESSING, &params, &device),
            D3DERR_NOTAVAILABLE);
  EXPECT_EQ(d3d->CreateDevice(0, D3DDEVTYPE_REF, window, D3DCREATE_SOFTWARE_VERTEXPROCESSING, &params, &device),
            D3D_OK);
  ASSERT_NE(device, nullptr);
  device->Release();
  d3d->Release();
  DestroyWindow(window);
}

TEST(WindowlessDeviceTest, PresentHandsTheBackBufferToTheTests) {
  testctl::Enable();
  // Built directly, with neither a window nor a Direct3D object, so the picture can be seen
  // through testctl alone.
  d3d8::Device* device = new d3d8::Device(nullptr, testsupport::DeviceParams());
  device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF123456, 1.0f, 0);
  EXPECT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
  EXPECT_EQ(testctl::LastPresented().at(320, 240), 0xFF123456u);
  // With no window to minimise, the loss has to be scripted.
  testctl::FailCall("Present", 1, D3DERR_DEVICELOST);
  EXPECT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3DERR_DEVICELOST);
  D3DPRESENT_PARAMETERS params = testsupport::DeviceParams();
  EXPECT_EQ(device->Reset(&params), D3D_OK);
  EXPECT_EQ(device->Reset(nullptr), D3DERR_INVALIDCALL);
  device->Release();
}

TEST(WindowlessDeviceTest, DestroyingTheWindowUnderADeviceLeavesItSafe) {
  WNDCLASSEXA wc = {};
  wc.lpfnWndProc = DefWindowProcA;
  wc.lpszClassName = "Gone";
  RegisterClassExA(&wc);
  // WS_VISIBLE matters: a hidden window counts as lost, and the first Present below has to
  // succeed.
  HWND window = CreateWindowExA(0, "Gone", "gone", WS_VISIBLE, 0, 0, 640, 480, nullptr, nullptr, nullptr, nullptr);
  IDirect3D8* d3d = Direct3DCreate8(D3D_SDK_VERSION);
  D3DPRESENT_PARAMETERS params = testsupport::DeviceParams();
  IDirect3DDevice8* device = nullptr;
  ASSERT_EQ(d3d->CreateDevice(0, D3DDEVTYPE_REF, window, D3DCREATE_SOFTWARE_VERTEXPROCESSING, &params, &device),
            D3D_OK);
  EXPECT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
  // The device still refers to this window. From here on its calls must report a lost device, and
  // Reset cannot bring it back; the device still has to be released as usual.
  DestroyWindow(window);
  EXPECT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3DERR_DEVICELOST);
  EXPECT_EQ(device->Reset(&params), D3DERR_DEVICELOST);
  device->Release();
  d3d->Release();
}

}  // namespace
