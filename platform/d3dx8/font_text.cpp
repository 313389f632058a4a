/*
 * Turns CP932 bytes into UTF-32 through iconv, and UTF-32 into UTF-8 by hand. One converter is
 * opened per decoder and put back to its initial state at each Decode, so calls do not affect one
 * another. Bad input never stops the caller: it leaves a mark in the text, while a decoder without
 * a converter returns empty text.
 */
#include "platform/d3dx8/font_text.h"

#include <errno.h>
#include <iconv.h>

namespace d3dx8 {

namespace {

const iconv_t kNoConverter = reinterpret_cast<iconv_t>(-1);

}  // namespace

Cp932Decoder::Cp932Decoder() : cd_(iconv_open("UTF-32LE", "CP932")) {}

Cp932Decoder::~Cp932Decoder() {
  if (ok()) iconv_close(static_cast<iconv_t>(cd_));
}

bool Cp932Decoder::ok() const { return static_cast<iconv_t>(cd_) != kNoConverter; }

std::u32string Cp932Decoder::Decode(const char* bytes, size_t size) {
  std::u32string text;
  if (!ok()) return text;
  iconv_t cd = static_cast<iconv_t>(cd_);
  iconv(cd, nullptr, nullptr, nullptr, nullptr);  // start from the initial state

  char* in = const_cast<char*>(bytes);  // iconv's signature; it only reads
  size_t inLeft = size;
  unsigned char out[1024];
  while (inLeft > 0) {
    char* outPtr = reinterpret_cast<char*>(out);
    size_t outLeft = sizeof(out);
    size_t r = iconv(cd, &in, &inLeft, &outPtr, &outLeft);
    // Saved at once, because push_back may allocate and change errno.
    int error = errno;
    size_t produced = sizeof(out) - outLeft;
    for (size_t i = 0; i + 4 <= produced; i += 4)
      text.push_back(static_cast<char32_t>(out[i] | out[i + 1] << 8 | out[i + 2] << 16 |
                                           static_cast<uint32_t>(out[i + 3]) << 24));
    if (r != static_cast<size_t>(-1)) break;
    // The output buffer, 256 characters long, is full; iconv has moved in and inLeft, so the next
    // pass carries on from there.
    if (error == E2BIG) continue;
    // EILSEQ: a byte that is no character; EINVAL: a character cut off at the end.
    text.push_back(kReplacement);
    // Skips one byte, so decoding resumes right after it; a character cut off at the end leaves
    // the loop instead.
    ++in;
    --inLeft;
    if (error != EILSEQ) break;
  }
  return text;
}

// Splits the value into six-bit groups behind a lead byte: U+3042 becomes E3 81 82.
std::string ToUtf8(const std::u32string& text) {
  std::string out;
  for (char32_t c : text) {
    if (c < 0x80) {
      out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
      out.push_back(static_cast<char>(0xC0 | c >> 6));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
      out.push_back(static_cast<char>(0xE0 | c >> 12));
      out.push_back(static_cast<char>(0x80 | (c >> 6 & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
      out.push_back(static_cast<char>(0xF0 | c >> 18));
      out.push_back(static_cast<char>(0x80 | (c >> 12 & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (c >> 6 & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
  }
  return out;
}

}  // namespace d3dx8
