// The game's music (standard MIDI files) and effects (WAV files).
#pragma once

#include <cstdint>
#include <vector>

namespace assetgen {

std::vector<uint8_t> TitleMusic();  // miyabi.mid
std::vector<uint8_t> MatchMusic();  // chageki_gm.mid
std::vector<uint8_t> TouchSound();  // button_04.wav
std::vector<uint8_t> WallSound();   // button_02.wav

}  // namespace assetgen
