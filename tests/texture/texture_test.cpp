// The game's texture functions: LoadTexture with its error box and render
// states, DrawQuad, and the title quad.
#include "graphics/texture.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <string>

#include "graphics/dx8.h"
#include "platform/testing.h"
#include "tests/texture/fixture.h"

namespace {

// Gives the game a device through g_pDevice and records message boxes and debug lines. The device
// has two owners, the game and the fixture, so tests can read its pixels and states after the game
// has let go of it.
struct GameTexture : ::testing::Test {
  GameTexture() {
    testctl::Enable();
    device = new d3d8::Device(nullptr, testsupport::DeviceParams());
    device->AddRef();  // kept for looking at after an error box released the game's reference
    g_pDevice = device;
  }
  ~GameTexture() override {
    // The texture goes before the device that made it. ReleaseDX8 then drops the game's share,
    // which an error box or the test may already have done, and the last Release is the fixture's
    // own.
    if (slot) slot->Release();
    ReleaseDX8();
    device->Release();
    testctl::Disable();
  }
  // The left column is red and the right one magenta, so one picture shows both a drawn and a
  // keyed pixel.
  std::string Picture() {
    return fixture::WriteBmp("picture.bmp", fixture::Rgb(2, 2, [](int x, int) { return x ? 0xFF00FFu : 0xF80000u; }));
  }
  d3d8::Device* device;
  IDirect3DTexture8* slot = nullptr;
};

TEST_F(GameTexture, LoadSetsTheSlotTheFormatAndBlending) {
  LoadTexture(nullptr, &slot, Picture().c_str());
  ASSERT_NE(slot, nullptr);
  EXPECT_TRUE(testctl::MessageBoxes().empty());
  EXPECT_EQ(device->vertex_shader(), static_cast<DWORD>(D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1));
  EXPECT_EQ(device->render_state(D3DRS_ALPHABLENDENABLE), static_cast<DWORD>(TRUE));
  EXPECT_EQ(device->render_state(D3DRS_DESTBLEND), static_cast<DWORD>(D3DBLEND_INVSRCALPHA));
  // The source factor is the device's default, ONE, which suits keyed texels since they are zero
  // in colour too.
  EXPECT_EQ(device->render_state(D3DRS_SRCBLEND), static_cast<DWORD>(D3DBLEND_ONE));
}

TEST_F(GameTexture, MissingPictureShowsItsNameInTheBox) {
  std::string empty_dir = ::testing::TempDir() + "texture_cwd_" + std::to_string(getpid());
  ASSERT_EQ(mkdir(empty_dir.c_str(), 0700), 0);
  // The name is relative, so from an empty folder it cannot be found, wherever the tests were
  // started.
  ASSERT_EQ(chdir(empty_dir.c_str()), 0);
  LoadTexture(nullptr, &slot, "img/boll.bmp");
  rmdir(empty_dir.c_str());
  ASSERT_EQ(testctl::MessageBoxes().size(), 1u);
  EXPECT_EQ(testctl::MessageBoxes()[0].text, "img/boll.bmpが読み込めませんでした");
  EXPECT_EQ(testctl::MessageBoxes()[0].caption, "ERROR");
  EXPECT_EQ(slot, nullptr);
  EXPECT_EQ(g_pDevice, nullptr);  // released by the error box, and not used after
}

TEST_F(GameTexture, LongNameIsCutToTheTextBuffer) {
  std::string name = "img/" + std::string(150, 'a') + ".bmp";
  LoadTexture(nullptr, &slot, name.c_str());
  ASSERT_EQ(testctl::MessageBoxes().size(), 1u);
  // The name has 4 + 150 + 4 = 158 characters; 99 of them and the closing zero fill 100, so
  // nothing of the message after the name is left.
  EXPECT_EQ(testctl::MessageBoxes()[0].text, name.substr(0, 99));
}

// After a box the program is closing: a readable picture is not called unreadable.
TEST_F(GameTexture, NothingLoadsAfterTheDeviceIsGone) {
  ReleaseDX8();
  // The picture exists, so the missing device alone stops the load.
  LoadTexture(nullptr, &slot, Picture().c_str());
  EXPECT_EQ(slot, nullptr);
  EXPECT_TRUE(testctl::MessageBoxes().empty());
}

TEST_F(GameTexture, DrawQuadUsesTheTextureNowInTheSlot) {
  IDirect3DTexture8* first = nullptr;
  std::string red = Picture();
  std::string blue = fixture::WriteBmp("blue.bmp", fixture::Rgb(1, 1, [](int, int) { return 0x0000F8u; }));
  LoadTexture(nullptr, &first, red.c_str());
  LoadTexture(nullptr, &slot, blue.c_str());
  Quad quad = fixture::MakeQuad(0, 0, 2, 2);
  // DrawQuad gets the address of the slot, not the texture. The swap changes what lies there while
  // where stays the same, so the second draw must show blue.
  IDirect3DTexture8** where = &first;
  DrawQuad(nullptr, where, &quad);
  EXPECT_EQ(device->back_buffer()[0] & 0xFFFFFF, 0xFF0000u);
  EXPECT_EQ(device->back_buffer()[1] & 0xFFFFFF, 0u);  // magenta: the cleared screen shows
  std::swap(first, slot);
  DrawQuad(nullptr, where, &quad);
  EXPECT_EQ(device->back_buffer()[1] & 0xFFFFFF, 0x0000FFu);
  // After the swap this is the blue texture; the red one is now in slot, which the destructor
  // releases.
  first->Release();

  ReleaseDX8();
  DrawQuad(nullptr, &slot, &quad);  // no device: nothing to draw on, and no crash
}

TEST(TitleQuad, InitVertexFillsTheFullScreenQuadAndSaysSo) {
  testctl::Enable();
  InitVertex();
  const Vertex expected[4] = {{0, 0, 0, 1, 0xFFFFFFFF, 0, 0},
                              {640, 0, 0, 1, 0xFFFFFFFF, 1, 0},
                              {640, 480, 0, 1, 0xFFFFFFFF, 1, 1},
                              {0, 480, 0, 1, 0xFFFFFFFF, 0, 1}};
  // Compares bytes, so each float has to match exactly and not just nearly.
  EXPECT_EQ(std::memcmp(g_TitleVertex.v, expected, sizeof(expected)), 0);
  // Comparing the whole list also checks that nothing else was logged.
  EXPECT_EQ(testctl::DebugLines(), std::vector<std::string>{"InitVertex OK!\n"});
  testctl::Disable();
}

}  // namespace
