// What the software device draws: keyed pixels, stacking, texel mapping,
// tinting, and the rasterisation rules behind them.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "graphics/texture.h"
#include "tests/support/png.h"
#include "tests/texture/fixture.h"

namespace {

using fixture::Bmp;
using fixture::MakeQuad;
using fixture::Rgb;
using fixture::Screen;
using fixture::Shown;

constexpr uint32_t kMagenta = 0xFF00FF;

Bmp Solid(int w, int h, uint32_t rgb) {
  return Rgb(w, h, [rgb](int, int) { return rgb; });
}

// The 4x4 picture lies one texel to a pixel, so its keyed texel falls on pixel (11, 12). There the
// source is zero with zero alpha, and blending with ONE and INVSRCALPHA keeps the picture below.
TEST(Raster, MagentaPixelShowsWhatIsUnderIt) {
  Screen s;
  IDirect3DTexture8* under = s.Load(Solid(2, 2, 0x2040F8));
  IDirect3DTexture8* over = s.Load(Rgb(4, 4, [](int x, int y) { return x == 1 && y == 2 ? kMagenta : 0xF8C010; }));
  s.Draw(under, MakeQuad(10, 10, 14, 14));
  s.Draw(over, MakeQuad(10, 10, 14, 14));
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x)
      EXPECT_EQ(s.At(10 + x, 10 + y), x == 1 && y == 2 ? Shown(0x2040F8) : Shown(0xF8C010)) << x << "," << y;
  // The quad takes pixels 10 to 13; its neighbours on either side keep the black the screen was
  // cleared to.
  EXPECT_EQ(s.At(9, 10), 0u);
  EXPECT_EQ(s.At(14, 10), 0u);
}

TEST(Raster, PixelDifferingFromMagentaInOneChannelIsOpaque) {
  // The first three reduce to the same five bits as magenta and so show as 0xFF00FF, though
  // opaque; the last two sit on either side of a five-bit step, with red 7 giving 0 and green 8
  // giving 1.
  const uint32_t near[] = {0xFE00FF, 0xFF01FF, 0xFF00FE, 0x0700FF, 0xFF08FF};
  for (uint32_t colour : near) {
    Screen s;
    IDirect3DTexture8* under = s.Load(Solid(1, 1, 0x00F800));
    IDirect3DTexture8* over = s.Load(Solid(1, 1, colour));
    s.Draw(under, MakeQuad(0, 0, 1, 1));
    s.Draw(over, MakeQuad(0, 0, 1, 1));
    EXPECT_EQ(s.At(0, 0), Shown(colour)) << std::hex << colour;
  }
}

// The quads share depth 0 and equal depth passes the test, so the later call wins. Both orders are
// drawn to show that neither the colour nor the order of loading decides it.
TEST(Raster, QuadsAtOnePlaceStackInCallOrder) {
  Screen s;
  IDirect3DTexture8* red = s.Load(Solid(2, 2, 0xF80000));
  IDirect3DTexture8* green = s.Load(Solid(2, 2, 0x00F800));
  s.Draw(red, MakeQuad(0, 0, 8, 8));
  s.Draw(green, MakeQuad(0, 0, 8, 8));
  s.Draw(green, MakeQuad(20, 0, 28, 8));
  s.Draw(red, MakeQuad(20, 0, 28, 8));
  EXPECT_EQ(s.At(4, 4), Shown(0x00F800));
  EXPECT_EQ(s.At(24, 4), Shown(0xF80000));
}

// A picture twice as wide as the quad, as the wall cell and the players use.
TEST(Raster, HalfOfTheTextureShowsExactlyThatHalf) {
  // Red and green follow the column and row, and blue jumps at column 32, so a texel taken from
  // the wrong half is off by a full channel. Red steps by 4, which five bits cannot tell apart
  // within a pair: columns 2 and 3 both reduce to 1.
  auto colour = [](int x, int y) { return static_cast<uint32_t>((x * 4) << 16 | (y * 8) << 8 | (x < 32 ? 0x00 : 0xF8)); };
  struct Case {
    float u0, u1;
    int first_texel;
  } cases[] = {{0.0f, 0.5f, 0}, {0.5f, 1.0f, 32}};
  // On a texture 64 wide, u from 0.5 to 1 spans texels 32 to 63, which is one texel for each of
  // the quad's 32 pixels.
  for (const Case& c : cases) {
    Screen s;
    IDirect3DTexture8* t = s.Load(Rgb(64, 32, colour));
    s.Draw(t, MakeQuad(100, 50, 132, 82, c.u0, 0, c.u1, 1));
    for (int y = 0; y < 32; ++y)
      for (int x = 0; x < 32; ++x)
        ASSERT_EQ(s.At(100 + x, 50 + y), Shown(colour(c.first_texel + x, y))) << c.u0 << " at " << x << "," << y;
    EXPECT_EQ(s.At(132, 50), 0u);
    EXPECT_EQ(s.At(100, 82), 0u);
  }
}

TEST(Raster, FullScreenQuadMapsTexelsToPixelsOneToOne) {
  // Neighbouring texels always differ, so a shift or a seam shows.
  auto colour = [](int x, int y) {
    // Each value sits in the five bits that survive the texture format. Red and green repeat every
    // 32 texels, and blue counts the blocks, so a shift by a whole block shows too: column 33 of
    // row 0 has red 1 like column 1, but blue 1 instead of 0.
    return static_cast<uint32_t>((x % 32) << 19 | (y % 32) << 11 | ((x / 32 + y / 32) % 32) << 3);
  };
  Screen s;
  IDirect3DTexture8* t = s.Load(Rgb(640, 480, colour));
  // Fills g_TitleVertex, so it has to run before the quad is drawn.
  InitVertex();
  s.Draw(t, g_TitleVertex);
  // Mismatches are counted, so a shifted picture gives one failure and not one for each of 307200
  // pixels; the target is then saved as a PNG to look at.
  int wrong = 0;
  for (int y = 0; y < 480; ++y)
    for (int x = 0; x < 640; ++x) wrong += s.At(x, y) != Shown(colour(x, y));
  EXPECT_EQ(wrong, 0);
  EXPECT_EQ(s.At(639, 479), Shown(colour(639, 479)));
  if (wrong) testsupport::WritePng(BALLGAME_BINARY_DIR "/raster_full_screen.png", s.device->back_buffer(), 640, 480);
}

// The opening fade: level c shows c/255 of the picture's brightness.
TEST(Raster, VertexColourDarkensThePicture) {
  const uint32_t picture = 0xF88040;
  for (uint32_t c : {0u, 1u, 0x33u, 0x80u, 0xCCu, 0xFEu, 0xFFu}) {
    Screen s;
    IDirect3DTexture8* t = s.Load(Solid(4, 4, picture));
    s.Draw(t, MakeQuad(0, 0, 4, 4, 0, 0, 1, 1, 0xFF000000 | c << 16 | c << 8 | c));
    // The tint applies to the channel after its widening to eight bits, rounded to nearest. At
    // level 0x80 the picture's 0xF8, 0x80 and 0x40 are first 255, 132 and 66, then 128, 66 and 33.
    uint32_t expected = 0;
    for (int shift = 0; shift < 24; shift += 8)
      expected |= static_cast<uint32_t>(std::lround((Shown(picture) >> shift & 255) * c / 255.0)) << shift;
    EXPECT_EQ(s.At(2, 2), expected) << "level " << c;
  }
}

// The first pass, with alpha 0xFF, sets the row that the others must equal. It holds a keyed pixel
// and two opaque ones, so vertex alpha may neither thin the picture nor fill in the key.
TEST(Raster, VertexAlphaHasNoEffect) {
  std::vector<uint32_t> first;
  for (DWORD alpha : {0xFFu, 0x80u, 0x00u}) {
    Screen s;
    IDirect3DTexture8* under = s.Load(Solid(1, 1, 0x0000F8));
    IDirect3DTexture8* t = s.Load(Rgb(4, 4, [](int x, int) { return x == 0 ? kMagenta : 0xF8F8F8; }));
    s.Draw(under, MakeQuad(0, 0, 4, 4));
    s.Draw(t, MakeQuad(0, 0, 4, 4, 0, 0, 1, 1, alpha << 24 | 0xC0C0C0));
    std::vector<uint32_t> row = {s.At(0, 0), s.At(1, 0), s.At(3, 3)};
    if (first.empty()) first = row;
    EXPECT_EQ(row, first) << "alpha " << alpha;
  }
  EXPECT_EQ(first[0], Shown(0x0000F8));
  // The texel 0xF8 widens to 255, so the tint 0xC0 comes through unchanged.
  EXPECT_EQ(first[1], 0xC0C0C0u);
}

// Upright rectangles take a path of their own; it must draw exactly what the
// two triangles would, drawn one by one.
TEST(Raster, RectanglesMatchTheirTwoTriangles) {
  struct Case {
    Quad quad;
    bool blend;
  } cases[] = {
      {MakeQuad(10.5f, 20.25f, 42.5f, 52.75f), true},                           // fractional edges
      {MakeQuad(-7.3f, -3.5f, 30.2f, 20.0f, 0, 0, 1, 1, 0xFF808080), true},      // off the top-left, tinted
      {MakeQuad(600.4f, 460.6f, 700.0f, 500.0f, 0.25f, 0, 0.75f, 1), true},      // off the bottom-right
      {MakeQuad(100, 100, 116, 108, -1.0f, 0.5f, 2.0f, 3.0f), true},             // wrapping both ways
      {MakeQuad(200, 200, 233, 221, 0.1f, 0.2f, 0.7f, 0.9f, 0xFF20C0FF), false},  // minified, blending off
      {MakeQuad(300, 100, 264, 140, 1, 0, 0, 1), true},                          // mirrored (culled)
      {MakeQuad(50.5f, 60.5f, 63.5f, 67.5f), true},                              // one to one, keyed
      {MakeQuad(50, 60, 63, 67), false},                                         // one to one, opaque
      {MakeQuad(50, 60, 63, 67, 0, 0, 1, 1, 0xFF7F3F1F), true},                  // one to one, tinted
  };
  // The 13x7 size matches the quads from 50 to 63 and 60 to 67 texel for pixel. Magenta runs along
  // diagonals, so keyed pixels meet both triangles and many edges; the largest channels, 12 * 19 =
  // 228 and 6 * 36 = 216, still fit a byte.
  Bmp picture = Rgb(13, 7, [](int x, int y) { return (x + y) % 5 == 0 ? kMagenta : uint32_t(x * 19) << 16 | uint32_t(y * 36) << 8 | 0x48; });
  for (const Case& c : cases) {
    Screen one, two;
    for (Screen* s : {&one, &two}) {
      s->device->SetRenderState(D3DRS_ALPHABLENDENABLE, c.blend);
      // The colour is neither black nor in the picture, so a keyed or missed pixel differs from a
      // drawn one. Depth keeps the 1.0 from the constructor's clear.
      s->device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF3366CC, 1.0f, 0);
      s->device->SetTexture(0, s->Load(picture));
    }
    one.device->DrawPrimitiveUP(D3DPT_TRIANGLEFAN, 2, c.quad.v, sizeof(Vertex));
    // A fan of two is corners 0, 1, 2 and then 0, 2, 3; the second triangle is given as a fan of
    // its own.
    Vertex second[3] = {c.quad.v[0], c.quad.v[2], c.quad.v[3]};
    two.device->DrawPrimitiveUP(D3DPT_TRIANGLEFAN, 1, c.quad.v, sizeof(Vertex));
    two.device->DrawPrimitiveUP(D3DPT_TRIANGLEFAN, 1, second, sizeof(Vertex));
    const size_t n = size_t(640) * 480;
    EXPECT_TRUE(std::equal(one.device->back_buffer(), one.device->back_buffer() + n, two.device->back_buffer()))
        << "quad at " << c.quad.v[0].x << "," << c.quad.v[0].y;
    // Depth is compared as well, because two ways of drawing can agree in colour and still differ
    // in which pixels write depth.
    EXPECT_TRUE(std::equal(one.device->depth_buffer(), one.device->depth_buffer() + n, two.device->depth_buffer()));
  }
}

// Pixel centres sit on integer coordinates; left and top edges take the
// centres on them, right and bottom ones don't.
TEST(Raster, EdgesFollowTheTopLeftRule) {
  // The edge cases sit just either side of a centre: 0.99 to 3.01 takes pixels 1, 2 and 3, while
  // 1.01 to 2.99 takes 2 alone. From 1 to 3 both edges lie on centres, and the left one counts but
  // the right one doesn't.
  struct Case {
    float x0, y0, x1, y1;
    int first, last;  // the pixels covered, in x and in y
  } cases[] = {{1, 1, 3, 3, 1, 2}, {0.5f, 0.5f, 2.5f, 2.5f, 1, 2}, {0.99f, 0.99f, 3.01f, 3.01f, 1, 3},
               {1.01f, 1.01f, 2.99f, 2.99f, 2, 2}};
  for (const Case& c : cases) {
    Screen s;
    IDirect3DTexture8* t = s.Load(Solid(1, 1, 0xF8F8F8));
    s.Draw(t, MakeQuad(c.x0, c.y0, c.x1, c.y1));
    for (int y = 0; y < 5; ++y)
      for (int x = 0; x < 5; ++x) {
        bool in = x >= c.first && x <= c.last && y >= c.first && y <= c.last;
        EXPECT_EQ(s.At(x, y), in ? 0xFFFFFFu : 0u) << c.x0 << ": " << x << "," << y;
      }
  }
}

// Triangles sharing an edge cover every pixel once: drawn adding up, no
// pixel gets the colour twice and none inside is missed.
TEST(Raster, SharedEdgesCoverEachPixelOnce) {
  Screen s;
  // With both factors ONE the target adds up, so a pixel covered twice reads 0x808080. The
  // vertices share depth 0 and equal depth passes, so the depth test cannot hide the second write.
  s.device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_ONE);
  s.device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
  const DWORD grey = 0xFF404040;
  // A turned square around (100, 100) and a fan of five triangles around (300, 200).
  Vertex diamond[4] = {{100, 37.3f, 0, 1, grey, 0, 0}, {163.1f, 100.4f, 0, 1, grey, 0, 0},
                       {100, 162.9f, 0, 1, grey, 0, 0}, {36.7f, 99.6f, 0, 1, grey, 0, 0}};
  Vertex fan[7] = {{300, 200, 0, 1, grey, 0, 0}};
  // Five triangles need a hub and six rim points; the sixth is a full turn on from the first and
  // closes the fan. The 0.3 turns it so that no spoke lies along a pixel row.
  for (int i = 0; i < 6; ++i) {
    float a = static_cast<float>(i * 2 * M_PI / 5 + 0.3);
    fan[i + 1] = {300 + 80.5f * std::cos(a), 200 + 80.5f * std::sin(a), 0, 1, grey, 0, 0};
  }
  s.device->DrawPrimitiveUP(D3DPT_TRIANGLEFAN, 2, diamond, sizeof(Vertex));
  s.device->DrawPrimitiveUP(D3DPT_TRIANGLEFAN, 5, fan, sizeof(Vertex));
  int twice = 0;
  for (int y = 0; y < 480; ++y)
    for (int x = 0; x < 640; ++x) twice += s.At(x, y) != 0 && s.At(x, y) != 0x404040;
  EXPECT_EQ(twice, 0);
  // Three points where a gap would show: on the square's diagonal x = 100, which its triangles
  // share, at the hub of the fan, and 60 pixels above it, within the 80.5 * cos 36° = 65 that the
  // rim's edges keep from the hub.
  EXPECT_EQ(s.At(100, 100), 0x404040u);
  EXPECT_EQ(s.At(300, 200), 0x404040u);
  EXPECT_EQ(s.At(300, 140), 0x404040u);
}

TEST(Raster, CounterClockwiseQuadsAreCulledByDefault) {
  struct Case {
    DWORD cull;
    bool clockwise_drawn, counter_drawn;
  } cases[] = {{D3DCULL_CCW, true, false}, {D3DCULL_CW, false, true}, {D3DCULL_NONE, true, true}};
  for (const Case& c : cases) {
    Screen s;
    IDirect3DTexture8* t = s.Load(Solid(1, 1, 0xF8F8F8));
    // The first case leaves the state alone, so it tests the device's own default.
    if (c.cull != D3DCULL_CCW) s.device->SetRenderState(D3DRS_CULLMODE, c.cull);
    s.Draw(t, MakeQuad(0, 0, 4, 4));
    s.Draw(t, MakeQuad(14, 0, 10, 4));  // mirrored: counter-clockwise
    EXPECT_EQ(s.At(1, 1) != 0, c.clockwise_drawn) << c.cull;
    EXPECT_EQ(s.At(11, 1) != 0, c.counter_drawn) << c.cull;
  }
}

TEST(Raster, DepthTestIsLessOrEqualWithWrites) {
  Screen s;
  IDirect3DTexture8* red = s.Load(Solid(1, 1, 0xF80000));
  IDirect3DTexture8* green = s.Load(Solid(1, 1, 0x00F800));
  EXPECT_EQ(s.device->depth_buffer()[0], 0xFFFF);
  // Moves a 4x4 quad to depth z and column x, so each pair of draws has its own place and can be
  // read back after all of them.
  auto at_depth = [](float z, float x) {
    Quad q = MakeQuad(x, 0, x + 4, 4);
    for (Vertex& v : q.v) v.z = z;
    return q;
  };
  s.Draw(red, at_depth(0.5f, 0));
  s.Draw(green, at_depth(0.75f, 0));  // behind: hidden
  s.Draw(red, at_depth(0.5f, 10));
  s.Draw(green, at_depth(0.5f, 10));  // equal: drawn
  s.Draw(red, at_depth(0.0f, 20));
  EXPECT_EQ(s.At(1, 1), Shown(0xF80000));
  EXPECT_EQ(s.At(11, 1), Shown(0x00F800));
  // Depth is kept in 16 bits, rounded: 0.5 * 65535 = 32767.5 gives 32768. That it is still there
  // shows that the hidden green quad at 0.75 wrote no depth either.
  EXPECT_EQ(s.device->depth_buffer()[1], 32768);
  EXPECT_EQ(s.device->depth_buffer()[21], 0);
}

TEST(Raster, WrapAddressingRepeatsThePicture) {
  Screen s;
  IDirect3DTexture8* t = s.Load(Rgb(4, 1, [](int x, int) { return uint32_t(x * 0x40) << 16; }));
  s.Draw(t, MakeQuad(0, 0, 8, 1, 0, 0, 2, 1));
  // u runs to 2 over 8 pixels, so the 4 texels appear twice: pixel 5 shows texel 1, whose red 0x40
  // comes out as 0x42.
  for (int x = 0; x < 8; ++x) EXPECT_EQ(s.At(x, 0), Shown(uint32_t(x % 4 * 0x40) << 16)) << x;
}

TEST(Raster, NoTextureDrawsTheDiffuseColour) {
  Screen s;
  // With blending off the vertex colour is written as it is; its alpha of 0x80 would otherwise let
  // part of the target through.
  s.device->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
  s.Draw(nullptr, MakeQuad(0, 0, 4, 4, 0, 0, 1, 1, 0x80336699));
  EXPECT_EQ(s.At(2, 2), 0x336699u);
}

// Corners far past the screen are cut to it, not wrapped round an int.
TEST(Raster, HugeCoordinatesAreClippedToTheScreen) {
  Screen s;
  s.device->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
  s.device->SetTexture(0, nullptr);
  Quad wide = MakeQuad(0, 0, 1, 1, 0, 0, 1, 1, 0xFF00FF00);
  // One triangle is drawn, with its top edge along y = 0 and its tip at (320, 100). At 1e12 the
  // corners are far beyond the 2147483647 a 32-bit int holds, so (320, 50) must be filled and
  // (320, 200) must not.
  wide.v[0].x = -1e12f;
  wide.v[1].x = 1e12f;
  wide.v[2].x = 320.0f;
  wide.v[2].y = 100.0f;
  ASSERT_EQ(s.device->DrawPrimitiveUP(D3DPT_TRIANGLEFAN, 1, wide.v, sizeof(Vertex)), D3D_OK);
  EXPECT_EQ(s.At(320, 50), 0x00FF00u);
  EXPECT_EQ(s.At(320, 200), 0u);

  // Wholly off to the right: nothing to draw, and done at once.
  Quad far = wide;
  far.v[0].x = 1e12f;
  far.v[1].x = 2e12f;
  far.v[2].x = 1.5e12f;
  // The tip at 300 puts row 100 within the triangle's height, so being off to the right is what
  // keeps (639, 100) black.
  far.v[2].y = 300.0f;
  ASSERT_EQ(s.device->DrawPrimitiveUP(D3DPT_TRIANGLEFAN, 1, far.v, sizeof(Vertex)), D3D_OK);
  EXPECT_EQ(s.At(639, 100), 0u);
}

TEST(Raster, OtherVertexFormatsDrawNothing) {
  Screen s;
  IDirect3DTexture8* t = s.Load(Solid(1, 1, 0xF8F8F8));
  // XYZ in place of XYZRHW declares positions that are not yet in screen coordinates; the same
  // vertices drawn under it must leave the target alone.
  s.device->SetVertexShader(D3DFVF_XYZ | D3DFVF_DIFFUSE | D3DFVF_TEX1);
  s.Draw(t, MakeQuad(0, 0, 4, 4));
  EXPECT_EQ(s.At(1, 1), 0u);
}

TEST(Raster, LockedTextureIsSampledAsWritten) {
  Screen s;
  IDirect3DTexture8* t = s.Load(Solid(2, 1, 0xF8F8F8));
  D3DLOCKED_RECT locked;
  ASSERT_EQ(t->LockRect(0, &locked, nullptr, 0), S_OK);
  // Changes the second texel only, so the first proves that the rest of the level kept what was
  // loaded.
  static_cast<uint16_t*>(locked.pBits)[1] = 0x801F;  // opaque blue
  t->UnlockRect(0);
  s.Draw(t, MakeQuad(0, 0, 2, 1));
  EXPECT_EQ(s.At(0, 0), 0xFFFFFFu);
  EXPECT_EQ(s.At(1, 0), 0x0000FFu);
}

TEST(Raster, ResetReturnsEveryStateToItsDefault) {
  Screen s;
  IDirect3DTexture8* t = s.Load(Solid(1, 1, 0xF8F8F8));
  s.device->SetTexture(0, t);
  // These differ from the defaults, as do the blending, destination factor and vertex format the
  // constructor set; the two depth switches below are checked without having been changed.
  s.device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
  s.device->SetRenderState(D3DRS_ZFUNC, D3DCMP_NEVER);
  s.device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_ZERO);
  // Closes the scene the constructor opened before the device is reset.
  s.device->EndScene();
  D3DPRESENT_PARAMETERS params = testsupport::DeviceParams();
  ASSERT_EQ(s.device->Reset(&params), S_OK);
  EXPECT_EQ(s.device->render_state(D3DRS_ALPHABLENDENABLE), static_cast<DWORD>(FALSE));
  EXPECT_EQ(s.device->render_state(D3DRS_SRCBLEND), static_cast<DWORD>(D3DBLEND_ONE));
  EXPECT_EQ(s.device->render_state(D3DRS_DESTBLEND), static_cast<DWORD>(D3DBLEND_ZERO));
  EXPECT_EQ(s.device->render_state(D3DRS_CULLMODE), static_cast<DWORD>(D3DCULL_CCW));
  EXPECT_EQ(s.device->render_state(D3DRS_ZFUNC), static_cast<DWORD>(D3DCMP_LESSEQUAL));
  EXPECT_EQ(s.device->render_state(D3DRS_ZENABLE), static_cast<DWORD>(D3DZB_TRUE));
  EXPECT_EQ(s.device->render_state(D3DRS_ZWRITEENABLE), static_cast<DWORD>(TRUE));
  EXPECT_EQ(s.device->texture(), nullptr);
  EXPECT_EQ(s.device->vertex_shader(), 0u);
}

}  // namespace
