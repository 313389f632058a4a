// The map test and the rectangle test at the field's edges.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "game/field.h"

namespace {

// Checks the two collision tests, HitMap against the wall cells and HitRect between two quads,
// with named tables of edge positions. Rect builds the quads with corners running clockwise from
// the top left, the order both tests are given. The tables fix opposite rules for contact: lying
// exactly on a wall face is no hit, while two rectangles sharing an edge do hit.
Quad Rect(float left, float top, float right, float bottom) {
  Quad q = {};
  q.v[0].x = q.v[3].x = left;
  q.v[1].x = q.v[2].x = right;
  q.v[0].y = q.v[1].y = top;
  q.v[2].y = q.v[3].y = bottom;
  return q;
}

// The result is compared exactly, so a hit must be 1 and not just any non-zero value.
struct MapCase {
  const char* name;
  float left, top, right, bottom;
  int hit;
};

void PrintTo(const MapCase& c, std::ostream* os) { *os << c.name; }

class HitMapCase : public ::testing::TestWithParam<MapCase> {};

// Cases come in pairs around a 32-pixel cell border. A right edge at 288 still counts as the
// column before the net, and 289 is in it; a left edge at 32 is clear, and 31.9 is in the wall.
// The 1e30 cases lie outside the range of int, where a plain conversion is undefined, so they need
// an answer that does not depend on one.
TEST_P(HitMapCase, ReportsWallCells) {
  const MapCase& c = GetParam();
  EXPECT_EQ(HitMap(Rect(c.left, c.top, c.right, c.bottom)), c.hit);
}

// A court cell at net height is x 64..96, y 192..224.
INSTANTIATE_TEST_SUITE_P(
    , HitMapCase,
    ::testing::Values(MapCase{"BallAtStart", 96, 96, 128, 128, 0},
                      MapCase{"RightPlayerAtStart", 320, 416, 384, 448, 0},
                      MapCase{"LeftEdgeOnLeftWallFace", 32, 192, 64, 224, 0},
                      MapCase{"LeftEdgeIntoLeftWall", 31.9f, 192, 63.9f, 224, 1},
                      MapCase{"TopOnCeilingFace", 64, 32, 96, 64, 0},
                      MapCase{"TopIntoCeiling", 64, 31.5f, 96, 63.5f, 1},
                      MapCase{"RightEdgeOnNetFace", 256, 192, 288, 224, 0},
                      MapCase{"RightEdgeIntoNet", 257, 192, 289, 224, 1},
                      MapCase{"OverTheNet", 272, 64, 304, 96, 0},
                      MapCase{"BottomOnNetTop", 272, 128, 304, 160, 0},
                      MapCase{"BottomIntoNetTop", 272, 129, 304, 161, 1},
                      MapCase{"RightEdgeOnRightWallFace", 544, 192, 576, 224, 0},
                      MapCase{"RightEdgeIntoRightWall", 545, 192, 577, 224, 1},
                      MapCase{"HiddenCeilingCell", 272, 20, 304, 52, 1},
                      MapCase{"BottomAt480ProbesScreenRow", 64, 448, 96, 480, 0},
                      MapCase{"BottomAt481ProbesRowBelowScreen", 64, 449, 96, 481, 0},
                      MapCase{"RowBelowScreenKeepsTheNet", 272, 449, 304, 481, 1},
                      MapCase{"LeftJustAboveMinus32CountsAsColumn0", -31.5f, 192, 0.5f, 224, 1},
                      // Beyond the table: the walls and ceiling go on, the courts stay open.
                      MapCase{"FarLeftOfTheMap", -100, 192, -68, 224, 1},
                      MapCase{"FarRightOfTheMap", 700, 192, 732, 224, 1},
                      MapCase{"FarAboveTheMap", 64, -100, 96, -68, 1},
                      MapCase{"FarAboveOverTheNet", 272, -1e30f, 304, -1e30f, 1},
                      MapCase{"FarBelowLeftCourt", 64, 600, 96, 632, 0},
                      MapCase{"FarBelowRightCourt", 400, 1e30f, 432, 1e30f, 0},
                      MapCase{"FarBelowTheNet", 272, 600, 304, 632, 1},
                      MapCase{"FarBelowBeyondTheRightWall", 1e30f, 600, 1e30f, 632, 1}),
    [](const ::testing::TestParamInfo<MapCase>& info) { return std::string(info.param.name); });

// Bends one corner at a time, so a test that took its probes from two opposite corners would miss
// the hit.
TEST(HitMap, ReadsEachProbeAtItsOwnVertex) {
  // Only the second vertex reaches the right wall.
  Quad q = Rect(500, 192, 540, 224);
  // The other right corner stays at 540, short of the wall at 576, so only this vertex can give
  // the hit.
  q.v[1].x = 600;
  EXPECT_EQ(HitMap(q), 1);
  // Only the fourth vertex reaches the left wall.
  q = Rect(100, 192, 132, 224);
  // The top left corner stays at 100, well inside the court, and only the bottom left is in the
  // wall.
  q.v[3].x = 10;
  EXPECT_EQ(HitMap(q), 1);
}

struct RectCase {
  const char* name;
  Quad a, b;
  int hit;
};

// Without this GoogleTest would show a failing case as a dump of both quads' bytes.
void PrintTo(const RectCase& c, std::ostream* os) { *os << c.name; }

class HitRectCase : public ::testing::TestWithParam<RectCase> {};

// Swapping the arguments must not change the answer, so callers may pass ball and player in either
// order.
TEST_P(HitRectCase, GivesTheSameEitherWayRound) {
  const RectCase& c = GetParam();
  EXPECT_EQ(HitRect(c.a, c.b), c.hit);
  EXPECT_EQ(HitRect(c.b, c.a), c.hit);
}

// Contact counts as a hit: a right edge at 96 meets a left edge at 96, while 95 against 96 is
// apart. The corner case shares just the point 96, 416 and still hits.
INSTANTIATE_TEST_SUITE_P(
    , HitRectCase,
    ::testing::Values(RectCase{"Overlapping", Rect(50, 400, 82, 432), Rect(32, 416, 96, 448), 1},
                      RectCase{"EdgesTouchSideways", Rect(64, 416, 96, 448), Rect(96, 416, 160, 448), 1},
                      RectCase{"OnePixelApartSideways", Rect(63, 416, 95, 448), Rect(96, 416, 160, 448), 0},
                      RectCase{"EdgesTouchVertically", Rect(40, 384, 72, 416), Rect(32, 416, 96, 448), 1},
                      RectCase{"OnePixelApartVertically", Rect(40, 383, 72, 415), Rect(32, 416, 96, 448), 0},
                      RectCase{"BallTouchesPlayerAtCorner", Rect(96, 384, 128, 416), Rect(32, 416, 96, 448), 1},
                      RectCase{"FarApart", Rect(400, 100, 432, 132), Rect(32, 416, 96, 448), 0}),
    [](const ::testing::TestParamInfo<RectCase>& info) { return std::string(info.param.name); });

}  // namespace
