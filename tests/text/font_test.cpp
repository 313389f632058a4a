// The font stand-in: face lookup, sizes, decoding and blending.
#include <gtest/gtest.h>

#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "platform/d3dx8.h"
#include "platform/d3dx8/font_object.h"
#include "platform/d3dx8/font_text.h"
#include "platform/testing.h"
#include "tests/text/text_fixture.h"

namespace {

using texttest::kH;
using texttest::kW;
using texttest::kWhite;

const char kIpaMincho[] = "/usr/share/fonts/opentype/ipafont-mincho/ipam.ttf";
const char kDejaVuSerif[] = "/usr/share/fonts/truetype/dejavu/DejaVuSerif.ttf";

LOGFONTA Description(const char* face) {
  LOGFONTA lf = {};
  lf.lfHeight = 18;
  lf.lfWidth = 10;
  lf.lfCharSet = SHIFTJIS_CHARSET;
  snprintf(lf.lfFaceName, sizeof(lf.lfFaceName), "%s", face);
  return lf;
}

class FontTest : public texttest::Screen {
 protected:
  void Make(const char* face = "ＭＳ Ｐ明朝") {
    LOGFONTA lf = Description(face);
    ASSERT_EQ(D3DXCreateFontIndirect(dev, &lf, &font), S_OK);
    ASSERT_NE(font, nullptr);
  }
  void TearDown() override {
    if (font) font->Release();
    Screen::TearDown();
  }
  void Draw(const char* text, int x, int y, D3DCOLOR color = 0xFF000000, int count = -1) {
    RECT rect = {x, y, INT_MIN, INT_MIN};
    font->DrawTextA(text, count, &rect, DT_NOCLIP, color);
  }
  d3dx8::Font* own() { return static_cast<d3dx8::Font*>(font); }

  ID3DXFont* font = nullptr;
};

TEST_F(FontTest, CreationFailsWithoutTouchingAnything) {
  ID3DXFont* const kUntouched = reinterpret_cast<ID3DXFont*>(0x1234);
  LOGFONTA lf = Description("ＭＳ Ｐ明朝");
  ID3DXFont* out = kUntouched;
  EXPECT_EQ(D3DXCreateFontIndirect(nullptr, &lf, &out), D3DERR_INVALIDCALL);
  EXPECT_EQ(D3DXCreateFontIndirect(dev, nullptr, &out), D3DERR_INVALIDCALL);
  EXPECT_EQ(out, kUntouched);

  testctl::Enable();
  testctl::FailCall("D3DXCreateFontIndirect", 1, E_OUTOFMEMORY);
  EXPECT_EQ(D3DXCreateFontIndirect(dev, &lf, &out), E_OUTOFMEMORY);
  EXPECT_EQ(out, kUntouched);
  EXPECT_EQ(dev->refs(), 1u);
  testctl::Disable();
}

TEST_F(FontTest, HoldsTheDeviceForItsLife) {
  Make();
  EXPECT_EQ(dev->refs(), 2u);
  void* asked = nullptr;
  ASSERT_EQ(font->QueryInterface(IID_ID3DXFont, &asked), S_OK);
  EXPECT_EQ(asked, font);
  font->Release();
  font->Release();
  font = nullptr;
  EXPECT_EQ(dev->refs(), 1u);
}

// Byte names in CP932, as the game passes them.
struct FaceCase {
  const char* asked;
  const char* found;
};

class FaceTest : public FontTest, public ::testing::WithParamInterface<FaceCase> {};

TEST_P(FaceTest, FindsTheNamedFaceOrTheProportionalMincho) {
  Make(GetParam().asked);
  EXPECT_EQ(own()->family(), GetParam().found);
  // The asked cell: 18 pixels a line, the baseline 16 below the top.
  EXPECT_EQ(own()->cell_height(), 18);
  EXPECT_EQ(own()->ascent(), 16);
}

INSTANTIATE_TEST_SUITE_P(Faces, FaceTest,
                         ::testing::Values(FaceCase{"ＭＳ Ｐ明朝", "IPAPMincho"}, FaceCase{"IPAMincho", "IPAMincho"},
                                           FaceCase{"IPA明朝", "IPAMincho"},  // a name in CP932
                                           FaceCase{"ＩＰＡ明朝", "IPAPMincho"},  // no face of that name
                                           FaceCase{"", "IPAPMincho"}, FaceCase{"\x82", "IPAPMincho"}));

// The pen moves on by each character's advance: drawing a text equals
// drawing its pieces where the pen would be.
struct AdvanceCase {
  const char* whole;
  const char* first;
  const char* second;
  int dx, dy;
};

class AdvanceTest : public FontTest, public ::testing::WithParamInterface<AdvanceCase> {};

TEST_P(AdvanceTest, PlacesCharactersByTheirWidthAndLinesByTheCell) {
  Make();
  const AdvanceCase& c = GetParam();
  Draw(c.whole, 100, 200);
  std::vector<uint32_t> whole = Snapshot();
  Clear();
  Draw(c.first, 100, 200);
  Draw(c.second, 100 + c.dx, 200 + c.dy);
  EXPECT_EQ(Snapshot(), whole);
}

INSTANTIATE_TEST_SUITE_P(
    Pieces, AdvanceTest,
    ::testing::Values(AdvanceCase{"ｱｲ", "ｱ", "ｲ", 10, 0},       // half-width: 10 pixels
                      AdvanceCase{"　ｱ", "　", "ｱ", 20, 0},      // full-width space: 20 pixels
                      AdvanceCase{"ｱ\nｲ", "ｱ", "ｲ", 0, 18},      // a line is the cell's 18 pixels
                      AdvanceCase{"ｱ\r\nｲ", "ｱ", "ｲ", 0, 18},    // a carriage return shows nothing
                      AdvanceCase{"ｱ\n\nｲ", "ｱ", "ｲ", 0, 36}));

TEST_F(FontTest, GlyphsStayInsideTheirCell) {
  Make();
  Draw("ｱ", 100, 200);
  texttest::Ink ink = InkNow();
  EXPECT_GT(ink.count, 0);
  EXPECT_GE(ink.left, 100);
  EXPECT_LE(ink.right, 110);
  EXPECT_GE(ink.top, 200);
  EXPECT_LE(ink.bottom, 218);
}

TEST_F(FontTest, BlendsCoverageInTheGivenColour) {
  Make();
  // The square's middle is fully covered; a ring's edges only partly.
  Draw("■", 100, 100, 0xFF0000FF);
  Draw("■", 200, 100, 0x80000000);
  Draw("○", 300, 100, 0xFF000000);
  EXPECT_EQ(frame()[109 * kW + 110] & 0xFFFFFF, 0x0000FFu);
  uint32_t half = frame()[109 * kW + 210];
  EXPECT_EQ(half & 0xFF, half >> 8 & 0xFF);
  EXPECT_NEAR(static_cast<int>(half & 0xFF), 0x7F, 1);
  int partial = 0;
  for (int y = 100; y < 118; ++y)
    for (int x = 300; x < 320; ++x) {
      uint32_t v = frame()[y * kW + x] & 0xFF;
      partial += v > 0 && v < 0xFF;
    }
  EXPECT_GT(partial, 10) << "no smoothed edges";
  // A transparent colour draws nothing.
  std::vector<uint32_t> before = Snapshot();
  Draw("■", 400, 100, 0x00000000);
  EXPECT_EQ(Snapshot(), before);
}

// Bytes that are no CP932 become one mark each; nothing past the end is read.
struct DecodeCase {
  std::string bytes;
  std::u32string chars;
};

class DecodeTest : public ::testing::TestWithParam<DecodeCase> {};

TEST_P(DecodeTest, DecodesShiftJis) {
  d3dx8::Cp932Decoder decoder;
  ASSERT_TRUE(decoder.ok());
  const std::string& bytes = GetParam().bytes;
  std::unique_ptr<char[]> exact(new char[bytes.size() + 1]);  // no terminator inside the count
  memcpy(exact.get(), bytes.data(), bytes.size());
  EXPECT_EQ(decoder.Decode(exact.get(), bytes.size()), GetParam().chars);
}

INSTANTIATE_TEST_SUITE_P(
    Bytes, DecodeTest,
    ::testing::Values(DecodeCase{"ＶＳ", U"\uFF36\uFF33"}, DecodeCase{"ｱ1", U"\uFF71" U"1"},
                      DecodeCase{"スペース", U"スペース"}, DecodeCase{"a\x82", U"a\uFFFD"},
                      DecodeCase{"\x82\n", U"\uFFFD\n"}, DecodeCase{"\xFF" "A", U"\uFFFD" "A"},
                      DecodeCase{"", U""}));

TEST_F(FontTest, ReadsNoFurtherThanTheCount) {
  Make();
  // "ＶＳ" cut inside its second character, with no terminator after it.
  std::unique_ptr<char[]> cut(new char[3]{'\x82', '\x75', '\x82'});
  Draw(cut.get(), 100, 100, 0xFF000000, 3);
  std::vector<uint32_t> drawn = Snapshot();
  EXPECT_GT(InkNow().count, 0);
  // The same as Ｖ and a byte that is no character: both end in the mark.
  Clear();
  Draw("Ｖ\xFF", 100, 100);
  EXPECT_EQ(Snapshot(), drawn);
  // A count shorter than the text draws only its start.
  Clear();
  Draw("ｱｲｳ", 100, 100, 0xFF000000, 1);
  std::vector<uint32_t> one = Snapshot();
  Clear();
  Draw("ｱ", 100, 100);
  EXPECT_EQ(Snapshot(), one);
}

// A machine with other fonts: fontconfig told to see only the given files.
// Runs in a fresh process, since fontconfig reads its set-up only once.
struct MachineCase {
  const char* name;
  std::vector<const char*> files;
  const char* outcome;  // the family found, or "failed"
  const char* said = "";  // on stderr before the outcome
};

// Found no face: a line says which face was asked for ("ＭＳ Ｐ明朝" in UTF-8).
const char kNoFontLine[] =
    "D3DXCreateFontIndirect: no font found for \"\xEF\xBC\xAD\xEF\xBC\xB3 \xEF\xBC\xB0\xE6\x98\x8E\xE6\x9C\x9D\" "
    "nor any other face; no text will show\n";

// Makes a font with fontconfig reading the given set-up, says what came of
// it and ends the process.
void CreateWithFontsOf(const std::string& config, d3d8::Device* dev) {
  setenv("FONTCONFIG_FILE", config.c_str(), 1);
  LOGFONTA lf = Description("ＭＳ Ｐ明朝");
  ID3DXFont* made = nullptr;
  HRESULT hr = D3DXCreateFontIndirect(dev, &lf, &made);
  if (FAILED(hr)) {
    fprintf(stderr, "outcome=failed\n");
    std::exit(made == nullptr ? 0 : 1);
  }
  fprintf(stderr, "outcome=%s\n", static_cast<d3dx8::Font*>(made)->family().c_str());
  RECT rect = {10, 10, 0, 0};
  made->DrawTextA("A ｱ", -1, &rect, DT_NOCLIP, 0xFF000000);
  made->Release();
  std::exit(0);
}

class MachineTest : public FontTest, public ::testing::WithParamInterface<MachineCase> {};

TEST_P(MachineTest, FallsBackToWhatTheMachineHas) {
  const MachineCase& c = GetParam();
  for (const char* file : c.files)
    if (!std::filesystem::exists(file)) GTEST_SKIP() << file << " is not installed";
  namespace fs = std::filesystem;
  fs::path root = fs::path(BALLGAME_BINARY_DIR) / "text_fonts" / c.name;
  fs::create_directories(root / "fonts");
  fs::create_directories(root / "cache");
  for (const char* file : c.files) {
    fs::path link = root / "fonts" / fs::path(file).filename();
    std::error_code ignored;
    if (!fs::exists(link)) fs::create_symlink(file, link, ignored);
  }
  std::string config = (root / "fonts.conf").string();
  std::ofstream(config) << "<?xml version=\"1.0\"?>\n<fontconfig><dir>" << (root / "fonts").string()
                        << "</dir><cachedir>" << (root / "cache").string() << "</cachedir></fontconfig>\n";

  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(CreateWithFontsOf(config, dev), ::testing::ExitedWithCode(0),
              std::string(c.said) + "outcome=" + c.outcome + "\n");
}

INSTANTIATE_TEST_SUITE_P(Machines, MachineTest,
                         ::testing::Values(MachineCase{"none", {}, "failed", kNoFontLine},
                                           MachineCase{"mincho", {kIpaMincho}, "IPAMincho"},
                                           MachineCase{"latin", {kDejaVuSerif}, "DejaVu Serif"}),
                         [](const ::testing::TestParamInfo<MachineCase>& info) { return info.param.name; });

}  // namespace
