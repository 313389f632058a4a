// Every picture through the game's own texture loader, called as the game
// calls it: the whole picture in level 0, transparent exactly where the file
// holds magenta, and every other texel drawn in exactly the file's colour
// (the pictures are made at the texture's five bits a channel).
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "platform/d3d8/device.h"
#include "platform/d3d8/texture.h"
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
    // The texels as the device draws them, 0xAARRGGBB.
    auto* texture = dynamic_cast<d3d8::Texture*>(tex);
    ASSERT_NE(texture, nullptr);
    const d3d8::Texture::Sampled drawn = texture->sampled();
    ASSERT_NE(drawn.texels, nullptr);
    int wrong_alpha = 0, wrong_colour = 0, transparent = 0;
    for (int y = 0; y < p.height; ++y) {
      for (int x = 0; x < p.width; ++x) {
        const uint32_t t = drawn.texels[y * drawn.width + x];
        const bool clear = (t >> 24) == 0;
        transparent += clear;
        if (clear != bmp.Transparent(x, y)) ++wrong_alpha;
        if (clear) {
          wrong_colour += t != 0;  // transparent black
        } else if ((t & 0xFFFFFF) != bmp.At(x, y)) {
          if (wrong_colour++ == 0) ADD_FAILURE() << "first at (" << x << ", " << y << ")";
        }
      }
    }
    EXPECT_EQ(wrong_alpha, 0) << "texels whose transparency differs from the file's magenta";
    EXPECT_EQ(wrong_colour, 0) << "texels drawn in another colour than the file's";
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
