// The picture loader on any file: a texture or a failure result, never a
// crash, a read past the file or a huge allocation.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/d3d8/device.h"
#include "platform/d3dx8.h"
#include "tests/support/platform.h"

namespace {

// The loader reads files: every input goes to the same one.
std::string g_file;

void RemoveFile() { unlink(g_file.c_str()); }

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  const char* dir = getenv("TMPDIR");
  g_file = std::string(dir && *dir ? dir : "/tmp") + "/ballgame_fuzz_picture_" + std::to_string(getpid()) + ".bmp";
  atexit(RemoveFile);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static d3d8::Device* device = new d3d8::Device(nullptr, testsupport::DeviceParams());
  FILE* f = fopen(g_file.c_str(), "wb");
  if (!f) abort();
  if (size && fwrite(data, 1, size, f) != size) abort();
  fclose(f);
  // As the game loads its pictures: magenta keyed out, the full mip chain.
  IDirect3DTexture8* texture = nullptr;
  HRESULT hr = D3DXCreateTextureFromFileExA(device, g_file.c_str(), 0, 0, 0, 0, D3DFMT_A1R5G5B5, D3DPOOL_MANAGED,
                                            D3DX_FILTER_LINEAR, D3DX_FILTER_LINEAR, 0xFFFF00FF, nullptr, nullptr,
                                            &texture);
  if (SUCCEEDED(hr) != (texture != nullptr)) abort();
  if (texture) texture->Release();
  return 0;
}
