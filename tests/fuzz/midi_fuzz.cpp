// The MIDI reader on any bytes: it accepts or refuses, and never reads past
// them. What it accepts has a length that plays, and the sequencer walks it
// to its end.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/dmusic/objects.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  dmusic::Content content;
  content.bytes.assign(data, data + size);
  std::string reason;
  if (dmusic::ReadMidi(content.bytes.data(), size, &content.length, &reason, &content.layout)) {
    if (content.length <= 0) abort();
    if (dmusic::MakePiece(content, dmusic::kAudioRate)->frames == 0) abort();
  } else if (reason.empty()) {
    abort();  // a refusal always says why
  }
  return 0;
}
