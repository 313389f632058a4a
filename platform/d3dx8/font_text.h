// Shift-JIS (code page 932) text as characters, for the font.
#pragma once

#include <cstddef>
#include <string>

namespace d3dx8 {

// Characters that are no CP932 come out as this mark.
constexpr char32_t kReplacement = 0xFFFD;

class Cp932Decoder {
 public:
  Cp932Decoder();
  ~Cp932Decoder();
  Cp932Decoder(const Cp932Decoder&) = delete;
  Cp932Decoder& operator=(const Cp932Decoder&) = delete;

  // False when the system's iconv has no CP932.
  bool ok() const;
  // Reads exactly `size` bytes; a byte that starts no CP932 character, or a
  // character cut off by the end, becomes one kReplacement.
  std::u32string Decode(const char* bytes, size_t size);

 private:
  void* cd_;  // iconv_t
};

std::string ToUtf8(const std::u32string& text);

}  // namespace d3dx8
