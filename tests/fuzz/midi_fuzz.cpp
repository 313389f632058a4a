// The MIDI reader on any bytes: it accepts or refuses, and never reads past
// them. What it accepts has a length that plays.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/dmusic/objects.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  MUSIC_TIME length = -1;
  std::string reason;
  if (dmusic::ReadMidi(data, size, &length, &reason)) {
    if (length <= 0) abort();
  } else if (reason.empty()) {
    abort();  // a refusal always says why
  }
  return 0;
}
