// assetgen OUTDIR: writes the game's pictures to OUTDIR/img and its music and
// sounds to OUTDIR/BGM. The same bytes come out on every machine.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "tools/assetgen/pictures.h"
#include "tools/assetgen/sounds.h"

namespace {

bool Write(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  out.close();
  // Checked only after close, since buffered bytes may not be written until then; a file that
  // couldn't be opened is reported here too.
  if (!out) std::fprintf(stderr, "assetgen: cannot write %s\n", path.string().c_str());
  return static_cast<bool>(out);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: assetgen OUTDIR\n");
    return 2;
  }
  using assetgen::Team;
  const std::filesystem::path root = argv[1];
  std::error_code error;
  // The error codes go unread: a folder that can't be made shows up as failed writes below.
  std::filesystem::create_directories(root / "img", error);
  std::filesystem::create_directories(root / "BGM", error);
  const std::filesystem::path img = root / "img", bgm = root / "BGM";
  bool ok = true;
  // Each picture is built in full before Write opens its file, so an abort in ToBmp leaves that
  // file as it was. With &= rather than &&, the remaining files are still tried after a failure,
  // and ok stays false once one fails.
  ok &= Write(img / "Start.bmp", assetgen::OpeningPicture().ToBmp());
  ok &= Write(img / "Start2.bmp", assetgen::TitlePicture().ToBmp());
  ok &= Write(img / "Back.bmp", assetgen::CourtPicture(Team::kLeft).ToBmp());
  ok &= Write(img / "Back2.bmp", assetgen::CourtPicture(Team::kRight).ToBmp());
  ok &= Write(img / "MapChip.bmp", assetgen::WallChipPicture().ToBmp());
  ok &= Write(img / "boll.bmp", assetgen::BallPicture().ToBmp());
  ok &= Write(img / "MyChar.bmp", assetgen::PlayersPicture().ToBmp());
  ok &= Write(bgm / "miyabi.mid", assetgen::TitleMusic());
  ok &= Write(bgm / "chageki_gm.mid", assetgen::MatchMusic());
  ok &= Write(bgm / "button_04.wav", assetgen::TouchSound());
  ok &= Write(bgm / "button_02.wav", assetgen::WallSound());
  return ok ? 0 : 1;
}
