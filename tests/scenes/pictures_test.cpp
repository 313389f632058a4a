// What the match loads and how it draws the field, the ball and the players.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/field.h"
#include "game/pictures.h"
#include "graphics/dx8.h"
#include "platform/d3d8/texture.h"
#include "platform/testing.h"
#include "sound/segment.h"
#include "tests/scenes/scene_fixture.h"

namespace {

using scenetest::QuadEntry;
using Entries = std::vector<std::string>;

// Adds nothing to the fixture; it gives these tests a suite name of their own.
class MatchPictures : public scenetest::Scene {};

// Moves the ball sideways only: the two left vertices, 0 and 3, take the given x and the right
// ones lie 32 further on. The y values stay as they were.
void PutBall(float left) {
  g_BallVertex.v[0].x = g_BallVertex.v[3].x = left;
  g_BallVertex.v[1].x = g_BallVertex.v[2].x = left + 32.0f;
}

// Works out a cell's place without SetChipPos, so the two can be checked against each other. It
// starts from a copy of g_ChipVertex, so colour and texture coordinates follow the live chip.
// Cell(9, 5) spans 288,160 to 320,192.
Quad Cell(int column, int row) {
  Quad quad = g_ChipVertex;
  const float l = column * 32.0f, t = row * 32.0f;
  quad.v[0].x = quad.v[3].x = l;
  quad.v[1].x = quad.v[2].x = l + 32.0f;
  quad.v[0].y = quad.v[1].y = t;
  quad.v[2].y = quad.v[3].y = t + 32.0f;
  return quad;
}

TEST_F(MatchPictures, LoadsInOrderAndGoesOnPastAFailedPicture) {
  // LoadMap makes three textures, chip, back and back2, so the fourth call is the first one made
  // by LoadBall.
  testctl::FailCall("D3DXCreateTextureFromFileExA", 4, E_FAIL);  // the ball's picture
  LoadMap(nullptr);
  LoadBall(nullptr);
  LoadChar(nullptr);
  // The box released the device: the players' pictures are not tried, the sounds still load.
  EXPECT_EQ(log.entries(), (Entries{"texture chip", "texture back", "texture back2", "box img/boll.bmp",
                                    "load BGM/button_04.wav", "load BGM/button_02.wav"}));
  // The effects went into their slots, to play once each time.
  for (int slot : {1, 2}) {
    // An assertion, not an expectation, because the next line reads through the pointer.
    ASSERT_NE(g_pSegment[slot], nullptr) << slot;
    // A FakeSegment starts with 0 repeats, so this fails if loading an effect sets another count.
    EXPECT_EQ(static_cast<scenetest::FakeSegment*>(g_pSegment[slot])->repeats, 0u) << slot;
  }
}

TEST_F(MatchPictures, EachPictureGetsATextureOfItsOwn) {
  LoadMap(nullptr);
  LoadBall(nullptr);
  LoadChar(nullptr);
  EXPECT_EQ(log.entries(), (Entries{"texture chip", "texture back", "texture back2", "texture ball",
                                    "load BGM/button_04.wav", "load BGM/button_02.wav", "texture char1",
                                    "texture char2"}));
  EXPECT_TRUE(testctl::MessageBoxes().empty());
  struct Expected {
    IDirect3DTexture8* texture;
    UINT width, height;
  } table[] = {{g_pChipTex, 64, 32},  {g_pBackTex, 640, 480}, {g_pBack2Tex, 640, 480},
               {g_pBallTex, 32, 32},  {g_pChar1Tex, 128, 32}, {g_pChar2Tex, 128, 32}};
  // The sizes tell the slots apart where the log gives only names: a chip picture put into the
  // ball's slot would measure 64 by 32 instead of 32 by 32.
  for (const Expected& e : table) {
    ASSERT_NE(e.texture, nullptr);
    D3DSURFACE_DESC desc;
    ASSERT_EQ(e.texture->GetLevelDesc(0, &desc), D3D_OK);
    EXPECT_EQ(desc.Width, e.width);
    EXPECT_EQ(desc.Height, e.height);
  }
  EXPECT_NE(g_pChar1Tex, g_pChar2Tex);  // one file, loaded twice
  EXPECT_NE(g_pBackTex, g_pBack2Tex);
}

// The background follows the ball's left edge against 300, then every wall
// cell of the map is drawn, column by column.
TEST_F(MatchPictures, DrawMapDrawsTheBackgroundThenSixtyNineWallCells) {
  LoadMap(nullptr);
  struct Case {
    float ballLeft;
    const char* background;
  } cases[] = {{96.0f, "back"},   {299.9f, "back"}, {300.0f, "back2"},
               {32.0f, "back"},   {320.0f, "back2"}, {288.0f, "back"}};
  // The cases cross 300 in both directions: 288 comes after 320 and must bring "back" again, so
  // the choice has to be made afresh in each call. 300 itself already belongs to "back2".
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ballLeft);
    PutBall(c.ballLeft);
    // Drops what came before, in the first case the texture loads, so that only this DrawMap call
    // is compared.
    log.TakeNew();
    DrawMap(nullptr);
    std::vector<scenetest::Draw> draws = TakeDraws();
    Entries expected = {QuadEntry(c.background, g_BackVertex)};
    for (int column = 0; column < 20; ++column)
      for (int row = 0; row < 15; ++row)
        if (g_Map[row][column] == 1) expected.push_back(QuadEntry("chip", Cell(column, row)));
    EXPECT_EQ(log.TakeNew(), expected);

    // One background and 69 wall cells. The loops below start at index 1 to skip the background.
    ASSERT_EQ(draws.size(), 70u);
    // Counts cells by the row of their top edge: y 160 gives 160 / 32 = 5. The map has 15 rows;
    // the sixteenth counter catches a cell drawn just below them.
    int perRow[16] = {};
    for (size_t i = 1; i < draws.size(); ++i) ++perRow[static_cast<int>(draws[i].quad.v[0].y) / 32];
    // 17 + 4 * 3 + 10 * 4 = 69. The top row has 20 columns less the three open ones at x 256, 288
    // and 320.
    const int wanted[16] = {17, 3, 3, 3, 3, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 0};
    for (int row = 0; row < 16; ++row) EXPECT_EQ(perRow[row], wanted[row]) << "row " << row;
    // Under the score (row 0, x 256 to 352) the background shows.
    for (size_t i = 1; i < draws.size(); ++i)
      EXPECT_FALSE(draws[i].quad.v[0].y == 0.0f && draws[i].quad.v[0].x >= 256.0f && draws[i].quad.v[0].x < 352.0f)
          << draws[i].quad.v[0].x;
    // The chip is left on the last cell visited.
    EXPECT_EQ(QuadEntry("chip", g_ChipVertex), QuadEntry("chip", Cell(19, 14)));
  }
}

TEST_F(MatchPictures, SetChipPosMovesOnlyTheCorners) {
  struct Case {
    int column, row;
    float left, top;
  } cases[] = {{9, 5, 288, 160}, {0, 0, 0, 0}, {19, 14, 608, 448}, {8, 0, 256, 0}};
  for (const Case& c : cases) {
    Quad before = g_ChipVertex;
    // Gives each vertex its own colour, texture coordinates, z and rhw, so a value that is
    // overwritten, or copied from one vertex to another, shows up below.
    for (int i = 0; i < 4; ++i) {
      before.v[i].color = 0x12345670 + i;
      before.v[i].u = 0.25f * i;
      before.v[i].v = 0.5f + i;
      before.v[i].z = 0.125f * i;
      before.v[i].rhw = 2.0f + i;
    }
    g_ChipVertex = before;
    SetChipPos(c.column, c.row);
    // Clockwise from the top left, the order of the vertices in a quad. For column 9, row 5 they
    // are 288,160, then 320,160, then 320,192, then 288,192. Multiples of 32 are exact in a float,
    // so plain equality works.
    const float corners[4][2] = {
        {c.left, c.top}, {c.left + 32, c.top}, {c.left + 32, c.top + 32}, {c.left, c.top + 32}};
    for (int i = 0; i < 4; ++i) {
      SCOPED_TRACE(testing::Message() << c.column << "," << c.row << " vertex " << i);
      EXPECT_EQ(g_ChipVertex.v[i].x, corners[i][0]);
      EXPECT_EQ(g_ChipVertex.v[i].y, corners[i][1]);
      EXPECT_EQ(g_ChipVertex.v[i].color, before.v[i].color);
      EXPECT_EQ(g_ChipVertex.v[i].u, before.v[i].u);
      EXPECT_EQ(g_ChipVertex.v[i].v, before.v[i].v);
      EXPECT_EQ(g_ChipVertex.v[i].z, before.v[i].z);
      EXPECT_EQ(g_ChipVertex.v[i].rhw, before.v[i].rhw);
    }
  }
}

// The ball, then the left player over it, then the right one; each player
// shows its own half of the one picture.
TEST_F(MatchPictures, BallThenPlayersEachWithItsHalfOfThePicture) {
  LoadBall(nullptr);
  LoadChar(nullptr);
  log.TakeNew();
  DrawBall(nullptr);
  DrawChar(nullptr);
  EXPECT_EQ(log.TakeNew(), (Entries{"quad ball 96,96,128,128 ffffffff", "quad char1 32,416,96,448 ffffffff",
                                    "quad char2 320,416,384,448 ffffffff"}));

  // The left player's texture serves for both players, since both slots are loaded from the same
  // file.
  d3d8::Texture::Sampled picture = static_cast<d3d8::Texture*>(g_pChar1Tex)->sampled();
  ASSERT_EQ(picture.width, 128);
  ASSERT_EQ(picture.height, 32);
  // The left player shows picture columns 0 to 63 from screen x 32, the right one columns 64 to
  // 127 from screen x 320.
  struct Player {
    int screenLeft, pictureLeft;
  } players[] = {{32, 0}, {320, 64}};
  for (const Player& p : players) {
    int seen = 0;
    for (int y = 0; y < 32; ++y) {
      for (int x = 0; x < 64; ++x) {
        // For the right player, x 5 and y 2 read texel 2 * 128 + 64 + 5 = 325, which must appear
        // on the screen at x 325, y 418.
        uint32_t texel = picture.texels[y * 128 + p.pictureLeft + x];
        if ((texel >> 24) == 0) continue;  // magenta around the player
        ++seen;
        // The top byte is masked off on both sides, as only the colour counts. Equality needs the
        // picture drawn one texel to one pixel and untinted.
        ASSERT_EQ(frame()[(416 + y) * 640 + p.screenLeft + x] & 0xFFFFFF, texel & 0xFFFFFF)
            << "player at " << p.screenLeft << ": " << x << "," << y;
      }
    }
    // More than 512 of the 2048 texels must have been compared; otherwise an empty picture would
    // pass by skipping them all.
    EXPECT_GT(seen, 64 * 32 / 4) << "player at " << p.screenLeft;
  }
}

}  // namespace
