// The Direct3D object and the device's window side on the offscreen back-end.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <vector>

#include "platform/d3d8.h"
#include "platform/d3d8/device.h"
#include "platform/sdl/window.h"
#include "platform/testing.h"
#include "platform/win32.h"
#include "tests/support/png.h"
#include "tests/support/platform.h"

namespace {

class DeviceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testctl::Enable();
    window_ = testsupport::OpenWindow("DeviceTest", DefWindowProcA, "device");
    ASSERT_NE(window_, nullptr);
    d3d_ = Direct3DCreate8(D3D_SDK_VERSION);
    ASSERT_NE(d3d_, nullptr);
  }
  void TearDown() override {
    if (device_) device_->Release();
    if (d3d_) d3d_->Release();
    DestroyWindow(window_);
  }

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
  EXPECT_EQ(d3d_->GetAdapterDisplayMode(1, &mode), D3DERR_INVALIDCALL);
}

TEST_F(DeviceTest, ClearPresentAndReadThePictureBack) {
  // SDL's own software renderer: offscreen GL keeps its first surface size
  // and so would not show the full-screen scaling.
  setenv("SDL_RENDER_DRIVER", "software", 1);
  ASSERT_EQ(Create(D3DDEVTYPE_REF, D3DCREATE_SOFTWARE_VERTEXPROCESSING, testsupport::DeviceParams()), D3D_OK);
  ASSERT_NE(device_, nullptr);
  const D3DCOLOR colour = D3DCOLOR_XRGB(0x20, 0x90, 0xE0);
  const D3DCOLOR left = D3DCOLOR_XRGB(0xF0, 0x40, 0x10);
  device_->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, colour, 1.0f, 0);
  // The left quarter in another colour, to see where the picture lands.
  uint32_t* back = static_cast<d3d8::Device*>(device_)->back_buffer();
  for (int y = 0; y < 480; ++y)
    for (int x = 0; x < 160; ++x) back[y * 640 + x] = left;
  ASSERT_EQ(device_->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);

  const testctl::Picture& shown = testctl::LastPresented();
  ASSERT_EQ(shown.width, 640);
  ASSERT_EQ(shown.height, 480);
  EXPECT_EQ(shown.at(0, 0) & 0xFFFFFF, left & 0xFFFFFF);
  EXPECT_EQ(shown.at(639, 479) & 0xFFFFFF, colour & 0xFFFFFF);

  // What went to the screen: draw the streaming texture again and read the
  // renderer's pixels. The window fills the desktop, the picture scaled up.
  sdl::Screen* screen = sdl::ScreenOf(window_, 640, 480);
  ASSERT_NE(screen, nullptr);
  SDL_RenderClear(screen->renderer);
  SDL_RenderCopy(screen->renderer, screen->texture, nullptr, nullptr);
  int w = 0, h = 0;
  ASSERT_EQ(SDL_GetRendererOutputSize(screen->renderer, &w, &h), 0);
  SDL_DisplayMode desktop;
  ASSERT_EQ(SDL_GetDesktopDisplayMode(0, &desktop), 0);
  EXPECT_EQ(w, desktop.w);
  EXPECT_EQ(h, desktop.h);
  std::vector<uint32_t> pixels(static_cast<size_t>(w) * h);
  SDL_Rect all = {0, 0, w, h};
  ASSERT_EQ(SDL_RenderReadPixels(screen->renderer, &all, SDL_PIXELFORMAT_ARGB8888, pixels.data(), w * 4), 0)
      << SDL_GetError();
  auto at = [&](int x, int y) { return pixels[static_cast<size_t>(y) * w + x] & 0xFFFFFF; };
  EXPECT_EQ(at(w / 2, h / 2), colour & 0xFFFFFF);
  EXPECT_EQ(at(w - 1, h - 1), colour & 0xFFFFFF);
  EXPECT_EQ(at(w / 8, h / 2), left & 0xFFFFFF);
  EXPECT_EQ(at(0, 0), left & 0xFFFFFF);
  testsupport::WritePng("platform_presented.png", pixels.data(), w, h);
}

TEST_F(DeviceTest, PresentIsLostWhileMinimisedUntilAReset) {
  ASSERT_EQ(Create(D3DDEVTYPE_REF, D3DCREATE_SOFTWARE_VERTEXPROCESSING, testsupport::DeviceParams()), D3D_OK);
  auto* device = static_cast<d3d8::Device*>(device_);
  device_->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
  ASSERT_EQ(device_->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);

  ShowWindow(window_, SW_MINIMIZE);
  EXPECT_EQ(device_->Present(nullptr, nullptr, nullptr, nullptr), D3DERR_DEVICELOST);
  D3DPRESENT_PARAMETERS params = testsupport::DeviceParams();
  EXPECT_EQ(device_->Reset(&params), D3DERR_DEVICELOST);  // still minimised
  EXPECT_EQ(device->render_state(D3DRS_ALPHABLENDENABLE), static_cast<DWORD>(TRUE));

  ShowWindow(window_, SW_RESTORE);
  EXPECT_EQ(device_->Present(nullptr, nullptr, nullptr, nullptr), D3DERR_DEVICELOST);  // lost until reset
  EXPECT_EQ(device_->Reset(&params), D3D_OK);
  EXPECT_EQ(device->render_state(D3DRS_ALPHABLENDENABLE), static_cast<DWORD>(FALSE));
  EXPECT_EQ(device_->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);

  ShowWindow(window_, SW_HIDE);
  EXPECT_EQ(device_->Present(nullptr, nullptr, nullptr, nullptr), D3DERR_DEVICELOST);
}

TEST_F(DeviceTest, PresentsKeepTheDisplaysPace) {
  ASSERT_EQ(Create(D3DDEVTYPE_REF, D3DCREATE_SOFTWARE_VERTEXPROCESSING, testsupport::DeviceParams()), D3D_OK);
  device_->Present(nullptr, nullptr, nullptr, nullptr);
  auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < 6; ++i) device_->Present(nullptr, nullptr, nullptr, nullptr);
  // The offscreen display has no rate: 60 Hz, so six presents take at least
  // six periods less the first's slack. Only the lower bound is certain.
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(5 * 1000 / 60));
}

TEST_F(DeviceTest, CreateDeviceJudgesItsArguments) {
  D3DPRESENT_PARAMETERS params = testsupport::DeviceParams();
  IDirect3DDevice8* device = reinterpret_cast<IDirect3DDevice8*>(1);
  EXPECT_EQ(d3d_->CreateDevice(0, D3DDEVTYPE_REF, nullptr, D3DCREATE_SOFTWARE_VERTEXPROCESSING, &params, &device),
            D3DERR_INVALIDCALL);
  EXPECT_EQ(device, nullptr);
  EXPECT_EQ(d3d_->CreateDevice(0, D3DDEVTYPE_REF, window_, D3DCREATE_SOFTWARE_VERTEXPROCESSING, &params, nullptr),
            D3DERR_INVALIDCALL);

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
    SCOPED_TRACE(c.width * 1000 + c.format);
    params = testsupport::DeviceParams();
    params.BackBufferWidth = c.width;
    params.BackBufferFormat = c.format;
    params.AutoDepthStencilFormat = c.depth;
    EXPECT_EQ(Create(D3DDEVTYPE_REF, c.flags, params), c.expected);
    EXPECT_EQ(device_ != nullptr, c.expected == D3D_OK);
    if (device_) device_->Release();
    device_ = nullptr;
  }
}

TEST_F(DeviceTest, HardwareOnlyWithAnAcceleratedRendererOrWhenATestSaysSo) {
  sdl::Screen* screen = sdl::ScreenOf(window_, 640, 480);
  ASSERT_NE(screen, nullptr);
  HRESULT hal = Create(D3DDEVTYPE_HAL, D3DCREATE_HARDWARE_VERTEXPROCESSING, testsupport::DeviceParams());
  EXPECT_EQ(hal == D3D_OK, screen->accelerated);
  if (device_) device_->Release();
  device_ = nullptr;

  testctl::FailCall("CreateDevice", 1, S_OK);
  EXPECT_EQ(Create(D3DDEVTYPE_HAL, D3DCREATE_HARDWARE_VERTEXPROCESSING, testsupport::DeviceParams()), D3D_OK);
  EXPECT_NE(device_, nullptr);
  EXPECT_EQ(testctl::Calls().back(), "CreateDevice(1, 0x40)");
}

TEST(SoftwareRendererTest, HardwareKindsAreNotAvailable) {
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
  d3d8::Device* device = new d3d8::Device(nullptr, testsupport::DeviceParams());
  device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF123456, 1.0f, 0);
  EXPECT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
  EXPECT_EQ(testctl::LastPresented().at(320, 240), 0xFF123456u);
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
  HWND window = CreateWindowExA(0, "Gone", "gone", WS_VISIBLE, 0, 0, 640, 480, nullptr, nullptr, nullptr, nullptr);
  IDirect3D8* d3d = Direct3DCreate8(D3D_SDK_VERSION);
  D3DPRESENT_PARAMETERS params = testsupport::DeviceParams();
  IDirect3DDevice8* device = nullptr;
  ASSERT_EQ(d3d->CreateDevice(0, D3DDEVTYPE_REF, window, D3DCREATE_SOFTWARE_VERTEXPROCESSING, &params, &device),
            D3D_OK);
  EXPECT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
  DestroyWindow(window);
  EXPECT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3DERR_DEVICELOST);
  EXPECT_EQ(device->Reset(&params), D3DERR_DEVICELOST);
  device->Release();
  d3d->Release();
}

}  // namespace
