// The pictures as the game uses them: their sizes, where they are
// transparent, and room for the black texts drawn over them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <string>

#include "tests/assets/asset_files.h"
#include "tests/support/png.h"

namespace {

using assets::Bitmap;

Bitmap Load(const std::string& name) {
  Bitmap bitmap;
  const std::string error = assets::DecodeBmp(assets::ReadFile(assets::SourcePath("img/" + name)), &bitmap);
  EXPECT_EQ(error, "") << name;
  return bitmap;
}

int Luma(uint32_t c) { return (299 * int(c >> 16) + 587 * int((c >> 8) & 0xFF) + 114 * int(c & 0xFF)) / 1000; }

struct Area {
  int x0, y0, x1, y1;
};

int CountTransparent(const Bitmap& b, Area a) {
  int n = 0;
  for (int y = a.y0; y < a.y1; ++y) {
    for (int x = a.x0; x < a.x1; ++x) n += b.Transparent(x, y);
  }
  return n;
}

TEST(Pictures, AreUncompressed24BitBmpsOfTheGamesSizes) {
  for (const auto& p : assets::kPictures) {
    const Bitmap b = Load(p.name);
    EXPECT_EQ(b.width, p.width) << p.name;
    EXPECT_EQ(b.height, p.height) << p.name;
  }
}

// Magenta is the key; a drawn colour close to it would show as a fringe
// or, after the loader's 5-bit rounding, as a hole.
TEST(Pictures, HaveNoColourNearTheTransparentKey) {
  for (const auto& p : assets::kPictures) {
    const Bitmap b = Load(p.name);
    int near = 0;
    for (uint32_t c : b.pixels) {
      const int r = c >> 16, g = (c >> 8) & 0xFF, bl = c & 0xFF;
      if (c != 0xFF00FF && (255 - r) + g + (255 - bl) < 160) ++near;
    }
    EXPECT_EQ(near, 0) << p.name;
  }
}

TEST(Pictures, FullScreenPicturesAndTheWallCellAreSolid) {
  for (const char* name : {"Start.bmp", "Start2.bmp", "Back.bmp", "Back2.bmp"}) {
    EXPECT_EQ(CountTransparent(Load(name), {0, 0, 640, 480}), 0) << name;
  }
  EXPECT_EQ(CountTransparent(Load("MapChip.bmp"), {0, 0, 32, 32}), 0);
}

TEST(Pictures, BallIsRoundAndFillsItsCell) {
  const Bitmap b = Load("boll.bmp");
  for (int y = 0; y < 32; ++y) {
    for (int x = 0; x < 32; ++x) {
      const double dx = x + 0.5 - 16, dy = y + 0.5 - 16, r = std::sqrt(dx * dx + dy * dy);
      if (r < 15) {
        EXPECT_FALSE(b.Transparent(x, y)) << x << "," << y;
      }
      if (r > 16.5) {
        EXPECT_TRUE(b.Transparent(x, y)) << x << "," << y;
      }
    }
  }
  // It reaches every edge of the cell.
  EXPECT_LT(CountTransparent(b, {0, 15, 32, 17}), 4);
  EXPECT_LT(CountTransparent(b, {15, 0, 17, 32}), 4);
}

TEST(Pictures, PlayersStandInTheirHalvesWithMagentaAround) {
  const Bitmap b = Load("MyChar.bmp");
  for (int half = 0; half < 2; ++half) {
    const int x0 = half * 64;
    SCOPED_TRACE(half == 0 ? "left player" : "right player");
    EXPECT_TRUE(b.Transparent(x0, 0));
    EXPECT_TRUE(b.Transparent(x0 + 63, 0));
    EXPECT_EQ(CountTransparent(b, {x0 + 8, 16, x0 + 56, 32}), 0);  // a solid body down to its feet
    EXPECT_LT(CountTransparent(b, {x0, 31, x0 + 64, 32}), 6);      // standing across the cell's width
    EXPECT_GT(CountTransparent(b, {x0, 0, x0 + 64, 32}), 100);
  }
  // Two clearly different colours: compare the mean of each body.
  long sum[2][3] = {};
  for (int half = 0; half < 2; ++half) {
    for (int y = 16; y < 32; ++y) {
      for (int x = half * 64 + 8; x < half * 64 + 56; ++x) {
        const uint32_t c = b.At(x, y);
        sum[half][0] += c >> 16;
        sum[half][1] += (c >> 8) & 0xFF;
        sum[half][2] += c & 0xFF;
      }
    }
  }
  long distance = 0;
  for (int k = 0; k < 3; ++k) distance += std::labs(sum[0][k] - sum[1][k]) / (48 * 16);
  EXPECT_GT(distance, 150);
}

// The game draws black text over these places; they must stay light and calm.
TEST(Pictures, TextPlacesAreLightEnoughForBlackText) {
  struct Place {
    const char* picture;
    Area area;
    const char* what;
  };
  const Place places[] = {
      {"Start2.bmp", {200, 370, 460, 430}, "mode and start texts"},
      {"Back.bmp", {256, 0, 352, 32}, "score"},
      {"Back2.bmp", {256, 0, 352, 32}, "score"},
      {"Back.bmp", {280, 120, 340, 140}, "countdown"},
      {"Back2.bmp", {280, 120, 340, 140}, "countdown"},
  };
  for (const Place& p : places) {
    const Bitmap b = Load(p.picture);
    int lowest = 255, highest = 0;
    for (int y = p.area.y0; y < p.area.y1; ++y) {
      for (int x = p.area.x0; x < p.area.x1; ++x) {
        lowest = std::min(lowest, Luma(b.At(x, y)));
        highest = std::max(highest, Luma(b.At(x, y)));
      }
    }
    EXPECT_GE(lowest, 150) << p.picture << " under the " << p.what;
    EXPECT_LE(highest - lowest, 60) << p.picture << " under the " << p.what << " is busy";
  }
}

// The second background is the same court in the other side's light: most
// of the picture is alike, and each side is brighter in its own picture.
TEST(Pictures, TheTwoCourtsDifferOnlyInTheirLight) {
  const Bitmap back = Load("Back.bmp"), back2 = Load("Back2.bmp");
  long difference = 0;
  long side[2][2] = {};  // [picture][left court, right court] luma sums
  for (int y = 0; y < 480; ++y) {
    for (int x = 0; x < 640; ++x) {
      difference += std::abs(Luma(back.At(x, y)) - Luma(back2.At(x, y)));
      if (y >= 300 && x >= 32 && x < 576 && (x < 288 || x >= 320)) {
        side[0][x >= 320] += Luma(back.At(x, y));
        side[1][x >= 320] += Luma(back2.At(x, y));
      }
    }
  }
  const double mean = difference / (640.0 * 480.0);
  EXPECT_GT(mean, 2.0);
  EXPECT_LT(mean, 25.0);
  EXPECT_GT(side[0][0], side[1][0]);
  EXPECT_GT(side[1][1], side[0][1]);
}

// The wall cell tiles the walls, the ceiling and the net: across its own
// edges it changes hardly more than between its neighbouring rows and
// columns, where its bricks meet.
TEST(Pictures, WallCellTilesSeamlessly) {
  const Bitmap b = Load("MapChip.bmp");
  auto column_step = [&](int x0, int x1) {
    long d = 0;
    for (int y = 0; y < 32; ++y) d += std::abs(Luma(b.At(x0, y)) - Luma(b.At(x1, y)));
    return d;
  };
  auto row_step = [&](int y0, int y1) {
    long d = 0;
    for (int x = 0; x < 32; ++x) d += std::abs(Luma(b.At(x, y0)) - Luma(b.At(x, y1)));
    return d;
  };
  long inner_column = 0, inner_row = 0;
  for (int i = 0; i + 1 < 32; ++i) {
    inner_column = std::max(inner_column, column_step(i, i + 1));
    inner_row = std::max(inner_row, row_step(i, i + 1));
  }
  EXPECT_LE(column_step(31, 0), inner_column * 5 / 4);
  EXPECT_LE(row_step(31, 0), inner_row * 5 / 4);
}

// A sheet of all seven pictures for people to look at, transparent pixels
// over a checkerboard, the small ones enlarged.
TEST(Pictures, ContactSheet) {
  struct Slot {
    const char* name;
    int x, y, scale;
  };
  const Slot slots[] = {{"Start.bmp", 16, 16, 1},    {"Start2.bmp", 672, 16, 1},   {"Back.bmp", 16, 512, 1},
                        {"Back2.bmp", 672, 512, 1},  {"MapChip.bmp", 16, 1008, 4}, {"boll.bmp", 304, 1008, 4},
                        {"MyChar.bmp", 464, 1008, 4}};
  const int width = 1328, height = 1152;
  std::vector<uint32_t> sheet(width * height, 0xFF303030);
  for (const Slot& s : slots) {
    const Bitmap b = Load(s.name);
    for (int y = 0; y < b.height * s.scale; ++y) {
      for (int x = 0; x < b.width * s.scale; ++x) {
        uint32_t c = b.At(x / s.scale, y / s.scale);
        if (c == 0xFF00FF) c = ((x / 8 + y / 8) % 2) ? 0xC8C8C8 : 0xFFFFFF;
        sheet[(s.y + y) * width + s.x + x] = 0xFF000000 | c;
      }
    }
  }
  const std::string path = std::string(BALLGAME_BINARY_DIR) + "/assets_contact_sheet.png";
  ASSERT_TRUE(testsupport::WritePng(path, sheet.data(), width, height));
  std::printf("contact sheet: %s\n", path.c_str());
}

// Two match frames put together from the pictures as the game draws them
// (ball on the left over the first court, on the right over the second), to
// look at the pictures together.
TEST(Pictures, MatchPreview) {
  const Bitmap backs[2] = {Load("Back.bmp"), Load("Back2.bmp")};
  const Bitmap chip = Load("MapChip.bmp"), ball = Load("boll.bmp"), chars = Load("MyChar.bmp");
  const int width = 640 * 2 + 16, height = 480;
  std::vector<uint32_t> sheet(width * height, 0xFF303030);
  auto put = [&](int frame, int x, int y, const Bitmap& b, int sx, int sy, int w, int h) {
    for (int j = 0; j < h; ++j) {
      for (int i = 0; i < w; ++i) {
        const uint32_t c = b.At(sx + i, sy + j);
        if (c != 0xFF00FF && x + i >= 0 && x + i < 640 && y + j < 480) {
          sheet[(y + j) * width + frame * 656 + x + i] = 0xFF000000 | c;
        }
      }
    }
  };
  for (int frame = 0; frame < 2; ++frame) {
    put(frame, 0, 0, backs[frame], 0, 0, 640, 480);
    for (int row = 0; row < 15; ++row) {
      for (int col = 0; col < 20; ++col) {
        const bool wall = col == 0 || col >= 18 || (row == 0 && (col < 8 || col > 10)) || (col == 9 && row >= 5);
        if (wall) put(frame, col * 32, row * 32, chip, 0, 0, 32, 32);
      }
    }
    put(frame, frame == 0 ? 96 : 420, frame == 0 ? 96 : 200, ball, 0, 0, 32, 32);
    put(frame, 112, 416, chars, 0, 0, 64, 32);
    put(frame, 400, 416, chars, 64, 0, 64, 32);
  }
  const std::string path = std::string(BALLGAME_BINARY_DIR) + "/assets_match_preview.png";
  ASSERT_TRUE(testsupport::WritePng(path, sheet.data(), width, height));
}

}  // namespace
