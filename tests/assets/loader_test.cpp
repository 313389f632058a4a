// Every picture through the game's own texture loader, called as the game
// calls it: the whole picture in level 0, transparent exactly where the file
// holds magenta, and the colours kept.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "platform/d3d8/device.h"
#include "platform/d3dx8.h"
#include "tests/assets/asset_files.h"

namespace {

TEST(Loader, LoadsEveryPictureWithItsTransparency) {
  D3DPRESENT_PARAMETERS params = {};
  d3d8::Device* device = new d3d8::Device(nullptr, params);
  for (const auto& p : assets::kPictures) {
    SCOPED_TRACE(p.name);
    const std::string path = assets::SourcePath(std::string("img/") + p.name);
    IDirect3DTexture8* tex = nullptr;
    const HRESULT hr =
        D3DXCreateTextureFromFileExA(device, path.c_str(), 0, 0, 0, 0, D3DFMT_A1R5G5B5, D3DPOOL_MANAGED,
                                     D3DX_FILTER_LINEAR, D3DX_FILTER_LINEAR, 0xFFFF00FF, nullptr, nullptr, &tex);
    if (hr == E_NOTIMPL) {
      device->Release();
      GTEST_SKIP() << "the texture loader is not written yet";
    }
    ASSERT_EQ(hr, 0);
    ASSERT_NE(tex, nullptr);

    D3DSURFACE_DESC desc = {};
    ASSERT_EQ(tex->GetLevelDesc(0, &desc), 0);
    EXPECT_EQ(desc.Width, static_cast<UINT>(p.width));
    EXPECT_EQ(desc.Height, static_cast<UINT>(p.height));
    EXPECT_EQ(desc.Format, D3DFMT_A1R5G5B5);

    assets::Bitmap bmp;
    ASSERT_EQ(assets::DecodeBmp(assets::ReadFile(path), &bmp), "");
    D3DLOCKED_RECT locked = {};
    ASSERT_EQ(tex->LockRect(0, &locked, nullptr, 0), 0);
    int wrong_alpha = 0, wrong_colour = 0, transparent = 0;
    for (int y = 0; y < p.height; ++y) {
      const uint16_t* row =
          reinterpret_cast<const uint16_t*>(static_cast<const char*>(locked.pBits) + y * locked.Pitch);
      for (int x = 0; x < p.width; ++x) {
        const uint16_t t = row[x];
        const bool clear = (t & 0x8000) == 0;
        transparent += clear;
        if (clear != bmp.Transparent(x, y)) ++wrong_alpha;
        if (clear) continue;
        const uint32_t c = bmp.At(x, y);
        const int channels[3][2] = {
            {(t >> 10) & 31, int(c >> 19) & 31}, {(t >> 5) & 31, int(c >> 11) & 31}, {t & 31, int(c >> 3) & 31}};
        for (const auto& ch : channels) wrong_colour += std::abs(ch[0] - ch[1]) > 1;
      }
    }
    tex->UnlockRect(0);
    EXPECT_EQ(wrong_alpha, 0) << "texels whose transparency differs from the file's magenta";
    EXPECT_EQ(wrong_colour, 0);
    const std::string name = p.name;
    if (name == "boll.bmp" || name == "MyChar.bmp") {
      EXPECT_GT(transparent, 0) << "magenta around the sprite";
    } else if (name != "MapChip.bmp") {
      EXPECT_EQ(transparent, 0);
    }
    tex->Release();
  }
  device->Release();
}

}  // namespace
