// Pictures into textures: every BMP depth with its colour key, the mip
// chain, and files that must fail without harm.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "platform/d3dx8.h"
#include "platform/testing.h"
#include "tests/support/temp.h"
#include "tests/texture/fixture.h"

namespace {

using fixture::Bmp;

// Being neither null nor a real object, it lets a test tell a slot left alone from one that the
// loader cleared or filled.
IDirect3DTexture8* const kHeld = reinterpret_cast<IDirect3DTexture8*>(0x1234);  // never used, only compared

// Owns one device and one texture slot. Load overwrites the slot without releasing it, so a test
// that loads again must first release what it holds.
struct Loader : ::testing::Test {
  Loader() : device(new d3d8::Device(nullptr, testsupport::DeviceParams())) {}
  ~Loader() override {
    // The sentinel points at no object, so calling Release through it would crash. A real texture
    // goes before the device that made it.
    if (texture && texture != kHeld) texture->Release();
    device->Release();
  }
  HRESULT Load(const std::string& path) {
    // Zero width, height and level count leave these to the file: the tests expect the picture's
    // own size and a full mip chain. The key is opaque magenta, as 0xAARRGGBB.
    return D3DXCreateTextureFromFileExA(device, path.c_str(), 0, 0, 0, 0, D3DFMT_A1R5G5B5, D3DPOOL_MANAGED,
                                        D3DX_FILTER_LINEAR, D3DX_FILTER_LINEAR, 0xFFFF00FF, nullptr, nullptr,
                                        &texture);
  }
  std::vector<uint16_t> Level(UINT level) {
    D3DSURFACE_DESC desc;
    D3DLOCKED_RECT locked;
    // EXPECT rather than ASSERT, since a fatal assertion can only return from a void function.
    EXPECT_EQ(texture->GetLevelDesc(level, &desc), S_OK);
    EXPECT_EQ(texture->LockRect(level, &locked, nullptr, 0), S_OK);
    const uint16_t* p = static_cast<const uint16_t*>(locked.pBits);
    // Copied before the unlock, because pBits is valid only while the level is locked.
    std::vector<uint16_t> texels(p, p + desc.Width * desc.Height);
    texture->UnlockRect(level);
    return texels;
  }
  d3d8::Device* device;
  IDirect3DTexture8* texture = nullptr;
};

// A keyed texel loses its colour as well as its alpha bit: 0x0000, not magenta with alpha off,
// 0x7C1F.
constexpr uint16_t kClear = 0x0000;
constexpr uint16_t kWhite = 0xFFFF;

// One picture and the level 0 texels expected from it, top row first. In the 565 case 0xF83F has
// green 1, so it escapes the key, yet drops that low bit and becomes 0xFC1F.
struct Depth {
  const char* name;
  Bmp bmp;
  std::vector<uint16_t> texels;
};

// Makes a picture one row high, with a pixel for each index. The width must be taken before the
// indices are moved away.
Bmp Paletted(int bits, std::vector<uint32_t> palette, std::vector<uint32_t> indices) {
  Bmp b;
  b.bits = bits;
  b.width = static_cast<int>(indices.size());
  b.height = 1;
  b.palette = std::move(palette);
  b.pixels = std::move(indices);
  return b;
}

// Takes at most three masks, the size of Bmp::masks; with none given they stay zero.
Bmp Direct(int bits, std::vector<uint32_t> pixels, std::vector<uint32_t> masks = {}) {
  Bmp b = Paletted(bits, {}, std::move(pixels));
  for (size_t i = 0; i < masks.size(); ++i) b.masks[i] = masks[i];
  return b;
}

// Magenta in each file's own depth, and its nearest neighbours, which stay.
std::vector<Depth> Depths() {
  // 0xFE00FF reduces to 31, 0, 31, which is opaque 0xFC1F, just as magenta itself would. Only a
  // key compared before the reduction tells them apart. 0x0842F8 gives 1, 8, 31, or 0x851F.
  const std::vector<uint32_t> rgb = {0xFF00FF, 0xFE00FF, 0xFF01FF, 0xFF00FE, 0xFFFFFF, 0x0842F8};
  const std::vector<uint16_t> rgb_texels = {kClear, 0xFC1F, 0xFC1F, 0xFC1F, kWhite, 0x851F};
  Bmp top_down = Direct(24, {0xFF00FF, 0xFFFFFF});
  // Direct makes a single row, where row order cannot show, so the picture is turned into one
  // column of two rows.
  top_down.width = 1, top_down.height = 2, top_down.top_down = true;
  return {
      {"1 bit", Paletted(1, {0xFFFFFF, 0xFF00FF}, {0, 1, 1, 0}), {kWhite, kClear, kClear, kWhite}},
      {"4 bits", Paletted(4, {0xFF00FF, 0xFE00FF, 0xFF01FF, 0xFF00FE}, {3, 2, 1, 0}), {0xFC1F, 0xFC1F, 0xFC1F, kClear}},
      {"8 bits", Paletted(8, {0x00F800, 0xFF00FF, 0xFF00FF}, {0, 1, 2}), {0x83E0, kClear, kClear}},
      {"16 bits", Direct(16, {0x7C1F, 0xFC1F, 0x7C3F, 0x7C1E, 0x781F, 0x7FFF}),
       {kClear, kClear, 0xFC3F, 0xFC1E, 0xF81F, kWhite}},
      {"16 bits 565", Direct(16, {0xF81F, 0xF83F, 0xF01F, 0xFFFF}, {0xF800, 0x07E0, 0x001F}),
       {kClear, 0xFC1F, 0xF81F, kWhite}},
      {"24 bits", Direct(24, rgb), rgb_texels},
      {"32 bits", Direct(32, rgb), rgb_texels},
      {"top-down rows", top_down, {kClear, kWhite}},
  };
}

TEST_F(Loader, EachDepthKeysMagentaInItsOwnDepth) {
  for (const Depth& d : Depths()) {
    SCOPED_TRACE(d.name);
    ASSERT_EQ(Load(fixture::WriteBmp("depth.bmp", d.bmp)), S_OK);
    D3DSURFACE_DESC desc;
    ASSERT_EQ(texture->GetLevelDesc(0, &desc), S_OK);
    EXPECT_EQ(desc.Format, D3DFMT_A1R5G5B5);
    EXPECT_EQ(desc.Width, static_cast<UINT>(d.bmp.width));
    EXPECT_EQ(desc.Height, static_cast<UINT>(d.bmp.height));
    EXPECT_EQ(Level(0), d.texels);
    texture->Release();
    // Cleared so that the destructor does not release it twice if the next load fails and ends the
    // test.
    texture = nullptr;
  }
}

TEST_F(Loader, MakesTheFullMipChainByBoxFilter) {
  // The top left 2x2 block is a checkerboard of red and blue, so picking one texel instead of
  // averaging would give a pure colour.
  Bmp b = fixture::Rgb(6, 3, [](int x, int y) { return x < 2 && y < 2 ? (x + y == 1 ? 0xF80000u : 0x0000F8u) : 0xF8F8F8u; });
  ASSERT_EQ(Load(fixture::WriteBmp("mips.bmp", b)), S_OK);
  ASSERT_EQ(texture->GetLevelCount(), 3u);  // 6x3, 3x1, 1x1
  const UINT sizes[3][2] = {{6, 3}, {3, 1}, {1, 1}};
  for (UINT i = 0; i < 3; ++i) {
    D3DSURFACE_DESC desc;
    ASSERT_EQ(texture->GetLevelDesc(i, &desc), S_OK);
    EXPECT_EQ(desc.Width, sizes[i][0]);
    EXPECT_EQ(desc.Height, sizes[i][1]);
  }
  // Two red, two blue texels: half of each (5-bit 31 -> 16, rounded).
  EXPECT_EQ(Level(1)[0], 0x8000 | 16 << 10 | 16);
  // Covers columns 2 and 3, so a wider filter that reached into the coloured block would tint it.
  EXPECT_EQ(Level(1)[1], kWhite);
}

// The file's bytes, changed by the case.
struct Broken {
  const char* name;
  std::vector<unsigned char> bytes;
};

// Stores v low byte first, as BMP fields are: 4097 becomes 01 10 00 00. The four bytes from `at`
// must already exist.
void Set32(std::vector<unsigned char>* b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) (*b)[at + i] = (v >> (8 * i)) & 255;
}

std::vector<Broken> BrokenFiles() {
  // Four 24-bit pixels fill 12 bytes, a multiple of four, so rows have no padding and cutting the
  // last byte cuts into a pixel.
  const std::vector<unsigned char> good = fixture::Encode(fixture::Rgb(4, 4, [](int, int) { return 0x808080u; }));
  // Index 5 is already outside the two-colour palette, so that case needs no patch below.
  const std::vector<unsigned char> paletted = fixture::Encode(Paletted(8, {0, 0xFFFFFF}, {0, 1, 5, 1}));
  std::vector<Broken> cases = {
      {"empty", {}},
      {"truncated header", {good.begin(), good.begin() + 20}},
      {"truncated pixels", {good.begin(), good.end() - 1}},
      {"wrong magic", good},
      {"100000 x 100000 claimed", {good.begin(), good.begin() + 54}},
      {"4097 wide", good},
      {"no width", good},
      {"palette larger than 8 bits", paletted},
      {"index outside the palette", paletted},
      {"run-length compressed", paletted},
      {"unknown depth", good},
  };
  // Cases are patched by position, so a new row must go at the end or these indices must move with
  // it.
  cases[3].bytes[1] = 'X';
  // Width is at offset 18 and height at 22. At three bytes a pixel this claims 30,000,000,000
  // bytes, more than 32 bits can count.
  Set32(&cases[4].bytes, 18, 100000), Set32(&cases[4].bytes, 22, 100000);
  Set32(&cases[5].bytes, 18, 4097);
  Set32(&cases[6].bytes, 18, 0);
  // The count of palette colours; eight bits can index only 256.
  Set32(&cases[7].bytes, 46, 300);
  Set32(&cases[9].bytes, 30, 1);
  // The low byte of the bit count, 24 in the good file.
  cases[10].bytes[28] = 7;
  return cases;
}

TEST_F(Loader, BrokenFilesFailAndTheSlotKeepsWhatItHeld) {
  for (const Broken& b : BrokenFiles()) {
    // Set again for each case, so that one failure does not carry over into the next.
    texture = kHeld;
    HRESULT hr = Load(fixture::WriteFile("broken.bmp", b.bytes));
    EXPECT_LT(hr, 0) << b.name;
    EXPECT_EQ(texture, kHeld) << b.name;
  }
  texture = kHeld;
  EXPECT_LT(Load(::testing::TempDir() + "no such picture.bmp"), 0);
  // The process id keeps test runs side by side from sharing the folder.
  std::string folder = ::testing::TempDir() + "texture_folder_" + std::to_string(getpid());
  mkdir(folder.c_str(), 0700);
  EXPECT_LT(Load(folder), 0);
  rmdir(folder.c_str());
  EXPECT_EQ(texture, kHeld);
}

// Nothing in a picture's place that is no file is waited on or read.
class NotAFileInPlace : public Loader, public ::testing::WithParamInterface<testsupport::NotAFile> {};

TEST_P(NotAFileInPlace, IsRefusedAtOnceWithItsReason) {
  const std::string path = testsupport::TempDir("texture_") + "/Start.bmp";
  ASSERT_TRUE(testsupport::MakeNotAFile(path, GetParam()));
  texture = kHeld;
  ::testing::internal::CaptureStderr();
  alarm(10);  // a loader that waits on the pipe ends the test here, not at its time-out
  HRESULT hr = Load(path);
  // Cancels the pending signal, which would otherwise kill a later test in this process.
  alarm(0);
  // Compares all of the captured output, so any extra message fails too.
  EXPECT_EQ(::testing::internal::GetCapturedStderr(),
            "D3DXCreateTextureFromFileExA: " + path + ": not a regular file\n");
  EXPECT_LT(hr, 0);
  EXPECT_EQ(texture, kHeld);
}

INSTANTIATE_TEST_SUITE_P(Kinds, NotAFileInPlace,
                         ::testing::Values(testsupport::NotAFile::kFifo, testsupport::NotAFile::kFolder,
                                           testsupport::NotAFile::kDevice, testsupport::NotAFile::kSocket),
                         [](const ::testing::TestParamInfo<testsupport::NotAFile>& info) {
                           // Test names may hold only letters, digits and underscores, and must
                           // differ within the suite.
                           return std::string(testsupport::Name(info.param));
                         });

TEST_F(Loader, NoDeviceIsAnInvalidCall) {
  std::string path = fixture::WriteBmp("any.bmp", fixture::Rgb(1, 1, [](int, int) { return 0u; }));
  texture = kHeld;
  // Called directly because Load passes the fixture's device. The file is a good one, leaving the
  // null device as the reason to fail.
  EXPECT_EQ(D3DXCreateTextureFromFileExA(nullptr, path.c_str(), 0, 0, 0, 0, D3DFMT_A1R5G5B5, D3DPOOL_MANAGED,
                                         D3DX_FILTER_LINEAR, D3DX_FILTER_LINEAR, 0xFFFF00FF, nullptr, nullptr,
                                         &texture),
            D3DERR_INVALIDCALL);
  EXPECT_EQ(texture, kHeld);
}

TEST_F(Loader, InjectedFailureLeavesTheSlot) {
  std::string path = fixture::WriteBmp("any.bmp", fixture::Rgb(1, 1, [](int, int) { return 0u; }));
  testctl::Enable();
  // The count takes in the successful load: the first call passes and the second fails, with the
  // same path.
  testctl::FailCall("D3DXCreateTextureFromFileExA", 2, E_OUTOFMEMORY);
  ASSERT_EQ(Load(path), S_OK);
  // The real texture must go before the sentinel overwrites the only pointer to it.
  texture->Release();
  texture = kHeld;
  EXPECT_EQ(Load(path), E_OUTOFMEMORY);
  EXPECT_EQ(texture, kHeld);
  testctl::Disable();
}

}  // namespace
