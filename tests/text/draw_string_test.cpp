// The game's text: the font it asks for, DrawString on the software device,
// and the frame-rate counter.
#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "graphics/dx8.h"
#include "graphics/font.h"
#include "platform/d3d8/texture.h"
#include "platform/d3dx8/font_object.h"
#include "platform/testing.h"
#include "tests/support/png.h"
#include "tests/text/text_fixture.h"

namespace {

using texttest::Ink;
using texttest::kH;
using texttest::kW;
using texttest::kWhite;

const char kStart[] = "スペースでスタート！";
const char kTwoPlayers[] = "←　二人プレイモード";
const char kOnePlayer[] = "一人プレイモード　→";

// The other cases pass Japanese literals straight to DrawString, so they hold only if the build
// stores literals in Shift-JIS. There the face name takes five characters of two bytes, a blank
// and the terminator, 12 bytes in all; in UTF-8 it would take 17.
TEST(TextLiterals, AreShiftJis) {
  const unsigned char face[] = {0x82, 0x6C, 0x82, 0x72, 0x20, 0x82, 0x6F, 0x96, 0xBE, 0x92, 0xA9, 0};
  EXPECT_EQ(sizeof("ＭＳ Ｐ明朝"), sizeof(face));
  EXPECT_EQ(memcmp("ＭＳ Ｐ明朝", face, sizeof(face)), 0);
}

class InitFontTest : public texttest::Screen {};

TEST_F(InitFontTest, AsksForMsPMinchoEighteenPixelsHigh) {
  ASSERT_EQ(InitFont(), S_OK);
  ASSERT_NE(g_pFont, nullptr);
  LOGFONTA expected;
  // The descriptions are compared byte for byte below, so unused fields and the tail of the face
  // name must be zero on both sides. The copied name brings no terminator of its own; this memset
  // supplies it.
  memset(&expected, 0, sizeof(expected));
  expected.lfHeight = 18;
  expected.lfWidth = 10;
  expected.lfCharSet = 128;
  const unsigned char face[] = {0x82, 0x6C, 0x82, 0x72, 0x20, 0x82, 0x6F, 0x96, 0xBE, 0x92, 0xA9};
  memcpy(expected.lfFaceName, face, sizeof(face));
  const LOGFONTA& asked = static_cast<d3dx8::Font*>(g_pFont)->description();
  EXPECT_EQ(memcmp(&asked, &expected, sizeof(expected)), 0);
  // This machine has no face of that name; the proportional Mincho stands in.
  EXPECT_EQ(static_cast<d3dx8::Font*>(g_pFont)->family(), "IPAPMincho");
}

TEST_F(InitFontTest, FailsWithoutADeviceAndLeavesNoFont) {
  g_pDevice = nullptr;  // an error box released it during start-up
  EXPECT_EQ(InitFont(), E_FAIL);
  EXPECT_EQ(g_pFont, nullptr);

  // With the device back in place, the second failure can only come from the font creation call
  // that is told to fail.
  g_pDevice = dev;
  testctl::Enable();
  testctl::FailCall("D3DXCreateFontIndirect", 1, D3DERR_INVALIDCALL);
  EXPECT_EQ(InitFont(), E_FAIL);
  EXPECT_EQ(g_pFont, nullptr);
  testctl::Disable();

  // Drawing with no font draws nothing.
  DrawString(kStart, 200, 380, 0xFF000000);
  DrawFps();
  EXPECT_EQ(InkNow().count, 0);
}

// Creates the font before each case, which InitFontTest leaves to the case itself. Screen's
// TearDown releases it.
class DrawStringTest : public texttest::Screen {
 protected:
  void SetUp() override {
    Screen::SetUp();
    ASSERT_EQ(InitFont(), S_OK);
  }
  // Starts from a cleared frame, so the results of two calls can be compared pixel by pixel.
  std::vector<uint32_t> Drawn(const char* text, int x, int y) {
    Clear();
    DrawString(text, x, y, 0xFF000000);
    return Snapshot();
  }
};

TEST_F(DrawStringTest, StartTextFillsItsBoxAndNothingElse) {
  DrawString(kStart, 200, 380, 0xFF000000);
  Ink ink = InkNow();
  // From its top-left corner, about one 18-pixel cell high, no wider than
  // ten full-width characters of 20 pixels.
  EXPECT_GE(ink.left, 200);
  EXPECT_LE(ink.left, 204);
  EXPECT_GE(ink.top, 380);
  EXPECT_LE(ink.top, 384);
  EXPECT_LE(ink.bottom, 398);
  EXPECT_GE(ink.height(), 13);
  EXPECT_LE(ink.right, 400);
  EXPECT_GE(ink.width(), 150);
  uint32_t darkest = kWhite;
  // Ends at the smallest RGB value in the frame; 0 means that at least one pixel took the full
  // black text colour.
  for (uint32_t p : Snapshot()) darkest = std::min(darkest, p & 0xFFFFFF);
  EXPECT_EQ(darkest, 0u);
}

TEST_F(DrawStringTest, LineFeedStartsTheNextLineOneCellLower) {
  std::vector<uint32_t> two = Drawn("AB\nCD", 100, 100);
  Clear();
  DrawString("AB", 100, 100, 0xFF000000);
  // 118 is 100 plus the 18-pixel cell. The same x as above shows that a line feed also goes back
  // to the left edge.
  DrawString("CD", 100, 118, 0xFF000000);
  EXPECT_EQ(Snapshot(), two);
  Ink ink = texttest::InkOf(two.data());
  EXPECT_GE(ink.bottom, 118 + 8) << "second line not below the first";

  // The counter's text ends in a line feed: its empty second line shows nothing.
  EXPECT_EQ(Drawn("0050\n", 0, 0), Drawn("0050", 0, 0));
}

TEST_F(DrawStringTest, EmptyTextDrawsNothing) {
  DrawString("", 200, 380, 0xFF000000);
  EXPECT_EQ(InkNow().count, 0);
}

// Where the text lies partly off the screen, what lies on it is exactly what
// the text drawn whole shows there.
TEST_F(DrawStringTest, PartlyOffScreenDrawsWhatLiesOnIt) {
  const int kX = 100, kY = 200;
  // The reference is drawn where the whole text fits on the screen; each shifted drawing is
  // checked against it.
  std::vector<uint32_t> whole = Drawn(kStart, kX, kY);
  struct At {
    int x, y;
  };
  // One place across each edge (left, right, top, bottom), then the top-left and bottom-right
  // corners.
  for (At at : {At{-30, 380}, At{560, 100}, At{200, -9}, At{200, 470}, At{-5, -5}, At{630, 475}}) {
    SCOPED_TRACE(testing::Message() << "at " << at.x << "," << at.y);
    std::vector<uint32_t> part = Drawn(kStart, at.x, at.y);
    int shown = 0, wrong = 0;
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x) {
        // Maps a screen pixel to the same spot of the text in the reference. With the text at
        // (-30, 380), pixel (0, 385) maps to (130, 205). Spots that fall outside the reference
        // frame must be white.
        int wx = x - at.x + kX, wy = y - at.y + kY;
        uint32_t want = (wx >= 0 && wx < kW && wy >= 0 && wy < kH) ? whole[wy * kW + wx] : kWhite;
        wrong += part[y * kW + x] != want;
        shown += part[y * kW + x] != kWhite;
      }
    EXPECT_EQ(wrong, 0);
    EXPECT_GT(shown, 0);
  }
  // Wholly off the screen: at y = -18 the line's last row is -1, just above the top. The INT_MAX
  // and INT_MIN places check that a position near the limits of int, where adding the text's size
  // could overflow, still draws nothing.
  for (At at : {At{-400, 0}, At{640, 0}, At{0, 480}, At{0, -18}, At{INT_MAX - 5, INT_MAX - 5}, At{INT_MIN, INT_MIN},
                At{INT_MAX, 100}, At{100, INT_MIN}}) {
    SCOPED_TRACE(testing::Message() << "at " << at.x << "," << at.y);
    EXPECT_EQ(texttest::InkOf(Drawn(kStart, at.x, at.y).data()).count, 0);
  }
}

TEST_F(DrawStringTest, LeavesTheDeviceStateAsItWas) {
  d3d8::Texture::Level level;
  level.width = level.height = 1;
  level.texels = {0xFFFF};
  d3d8::Texture* texture = new d3d8::Texture({level});
  // Texture, vertex format, depth and blend states are set first, so that DrawString has something
  // to disturb.
  dev->SetTexture(0, texture);
  dev->SetVertexShader(D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1);
  dev->SetRenderState(D3DRS_ZENABLE, 1);
  dev->SetRenderState(D3DRS_ALPHABLENDENABLE, 1);
  dev->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
  dev->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
  std::vector<DWORD> states;
  // Saves every index below D3DRS_MAX, not just the states set above, so a change to any of them
  // is caught.
  for (int s = 0; s < D3DRS_MAX; ++s) states.push_back(dev->render_state(static_cast<D3DRENDERSTATETYPE>(s)));
  std::vector<uint16_t> depth(dev->depth_buffer(), dev->depth_buffer() + kW * kH);
  // Read after SetTexture, so a reference that DrawString fails to give back, or releases once too
  // often, shows as a different count.
  ULONG refs = texture->refs();

  dev->BeginScene();
  DrawString(kStart, 200, 380, 0xFF000000);
  // DrawString is called inside the caller's scene and must leave it open.
  EXPECT_TRUE(dev->in_scene());
  dev->EndScene();

  for (int s = 0; s < D3DRS_MAX; ++s)
    EXPECT_EQ(dev->render_state(static_cast<D3DRENDERSTATETYPE>(s)), states[s]) << "render state " << s;
  EXPECT_EQ(dev->vertex_shader(), static_cast<DWORD>(D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1));
  EXPECT_EQ(dev->texture(), texture);
  EXPECT_EQ(texture->refs(), refs);
  EXPECT_EQ(std::vector<uint16_t>(dev->depth_buffer(), dev->depth_buffer() + kW * kH), depth);
  // Unbinds the texture before the test gives up its own reference.
  dev->SetTexture(0, nullptr);
  texture->Release();
}

TEST_F(DrawStringTest, ScoreTextGrowsWithTheScore) {
  char low[32], high[32];
  // %3d pads to three characters but never cuts: 0 becomes two blanks and a digit, while 1000
  // keeps all four digits. With two bytes for each full-width letter, the texts are 10 and 11
  // bytes long.
  snprintf(low, sizeof(low), "%3dＶＳ%3d", 0, 0);
  snprintf(high, sizeof(high), "%3dＶＳ%3d", 1000, 7);
  EXPECT_EQ(std::string(low), std::string("\x20\x20\x30\x82\x75\x82\x72\x20\x20\x30"));
  EXPECT_EQ(std::string(high), std::string("\x31\x30\x30\x30\x82\x75\x82\x72\x20\x20\x37"));

  Ink lowInk = texttest::InkOf(Drawn(low, 260, 7).data());
  Ink highInk = texttest::InkOf(Drawn(high, 260, 7).data());
  EXPECT_GT(lowInk.left, 260 + 5) << "the blanks before the 0 take room";
  EXPECT_LE(highInk.left, 262);
  EXPECT_GT(highInk.right, lowInk.right);
  EXPECT_GT(highInk.width(), lowInk.width());
}

TEST_F(DrawStringTest, TitleTextsScreenshot) {
  Clear(0xFFE8F0F8);
  DrawString(kStart, 200, 380, 0xFF000000);
  DrawString(kTwoPlayers, 250, 400, 0xFF000000);
  DrawString(kOnePlayer, 250, 440, 0xFF000000);
  Ink ink = texttest::InkOf(frame(), 0xFFE8F0F8);
  EXPECT_GE(ink.top, 380);
  // The lowest text starts at 440 and is one 18-pixel cell high, which gives 458.
  EXPECT_LE(ink.bottom, 458);
  std::string path = std::string(BALLGAME_BINARY_DIR) + "/text_title.png";
  ASSERT_TRUE(testsupport::WritePng(path, frame(), kW, kH)) << path;
  // The texts' corner three times as large, to judge the glyphs.
  const int kZoom = 3, kLeft = 190, kTop = 370, kZw = 260 * kZoom, kZh = 95 * kZoom;
  std::vector<uint32_t> zoomed(kZw * kZh);
  // Repeats each pixel of the 260x95 area at (190, 370) three times each way. Zoomed pixel (7, 4)
  // comes from (190 + 2, 370 + 1) = (192, 371).
  for (int y = 0; y < kZh; ++y)
    for (int x = 0; x < kZw; ++x) zoomed[y * kZw + x] = frame()[(kTop + y / kZoom) * kW + kLeft + x / kZoom];
  path = std::string(BALLGAME_BINARY_DIR) + "/text_title_zoom.png";
  ASSERT_TRUE(testsupport::WritePng(path, zoomed.data(), kZw, kZh)) << path;
}

// The counter, with the clock in the test's hand.
class DrawFpsTest : public DrawStringTest {
 protected:
  void SetUp() override {
    DrawStringTest::SetUp();
    testctl::Enable();
    // The start values, also when the cases share one process.
    g_FpsText[0] = 0;
    g_FpsTime = 0;
    g_FpsCount = 0;
  }
  void TearDown() override {
    testctl::Disable();
    DrawStringTest::TearDown();
  }
  void CallAt(uint32_t now) {
    testctl::SetClock(now);
    DrawFps();
  }
};

TEST_F(DrawFpsTest, TwentyMillisecondsACallShowsFiftyAtEveryFiftiethCall) {
  // The last update time is 0, so 1000 ms have passed and this call updates at once: it counts
  // itself, shows 1, and restarts the count from time 1000.
  CallAt(1000);
  ASSERT_STREQ(g_FpsText, "0001\n");
  uint32_t now = 1000;
  for (int round = 0; round < 3; ++round) {
    // Calls 1 to 49 reach at most 980 ms and only count. The 50th reaches 1000 ms, shows 50 and
    // starts the next round.
    for (int call = 1; call < 50; ++call) {
      now += 20;
      CallAt(now);
      ASSERT_EQ(g_FpsCount, call);
      // Taking off 20 ms for each call of this round gives the time of the last update, which must
      // not have moved.
      ASSERT_EQ(g_FpsTime, now - 20u * call);
    }
    now += 20;
    CallAt(now);
    EXPECT_STREQ(g_FpsText, "0050\n");
    EXPECT_EQ(g_FpsCount, 0);
    EXPECT_EQ(g_FpsTime, now);
  }
  // Drawn at the top-left, one line high.
  Ink ink = InkNow();
  EXPECT_GT(ink.count, 0);
  EXPECT_LE(ink.bottom, 18);
  EXPECT_LE(ink.right, 80);
}

TEST_F(DrawFpsTest, CallsWithinASecondOnlyCount) {
  snprintf(g_FpsText, sizeof(g_FpsText), "0042\n");
  g_FpsTime = 5000;
  CallAt(5100);
  // 999 ms after the last update, one short of the second that would replace the text.
  CallAt(5999);
  EXPECT_STREQ(g_FpsText, "0042\n");
  EXPECT_EQ(g_FpsCount, 2);
  EXPECT_EQ(g_FpsTime, 5000u);
}

// One DrawFps call: the counter's state before it, the clock it sees, and the text and state
// expected after it. The first field also becomes the test's name.
struct FpsCase {
  const char* what;
  uint32_t lastUpdate;
  INT count;
  uint32_t now;
  const char* text;  // after the call
  INT countAfter;
  uint32_t timeAfter;
};

class FpsUpdateTest : public DrawFpsTest, public ::testing::WithParamInterface<FpsCase> {};

TEST_P(FpsUpdateTest, UpdatesOnceASecondHasPassed) {
  const FpsCase& c = GetParam();
  g_FpsTime = c.lastUpdate;
  g_FpsCount = c.count;
  CallAt(c.now);
  // SetUp empties g_FpsText, so an expected "" means that the call left the text alone.
  EXPECT_STREQ(g_FpsText, c.text);
  EXPECT_EQ(g_FpsCount, c.countAfter);
  EXPECT_EQ(g_FpsTime, c.timeAfter);
}

// The wrap cases rely on unsigned subtraction: 0xFFFFFF00 lies 256 ms before the clock returns to
// 0, so 743 is 999 ms later and 744 is 1000 ms later. An update shows the calls counted, this one
// included, not a rate over the time passed: 41 becomes 0042, and one call after 123456789 ms
// still shows 0001. Four digits are the least width, so 10000 is not cut.
INSTANTIATE_TEST_SUITE_P(
    Clock, FpsUpdateTest,
    ::testing::Values(FpsCase{"first call before a second", 0, 0, 999, "", 1, 0},
                      FpsCase{"first call at a second", 0, 0, 1000, "0001\n", 0, 1000},
                      FpsCase{"first call much later", 0, 0, 123456789, "0001\n", 0, 123456789},
                      FpsCase{"wrap, 999 ms on", 0xFFFFFF00u, 0, 743, "", 1, 0xFFFFFF00u},
                      FpsCase{"wrap, 1000 ms on", 0xFFFFFF00u, 41, 744, "0042\n", 0, 744},
                      FpsCase{"five digits", 0, 9999, 1000, "10000\n", 0, 1000}),
    [](const ::testing::TestParamInfo<FpsCase>& info) {
      std::string name;
      // Test names may hold only letters, digits and underscores, so "wrap, 999 ms on" becomes
      // "wrap__999_ms_on". The cast matters because isalnum is undefined for negative char values.
      for (const char* p = info.param.what; *p; ++p) name += isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
      return name;
    });

}  // namespace
