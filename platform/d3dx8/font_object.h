// The text font: FreeType glyphs blended straight into the software
// device's frame.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/com/object.h"
#include "platform/d3d8/device.h"
#include "platform/d3dx8.h"
#include "platform/d3dx8/font_text.h"

namespace d3dx8 {

class Font final : public com::RefCounted<ID3DXFont> {
 public:
  // Null with *result set when no face can be used at the asked size.
  static Font* Create(d3d8::Device* device, const LOGFONTA& description, HRESULT* result);

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override;
  INT STDMETHODCALLTYPE DrawTextA(LPCSTR text, INT count, LPRECT rect, DWORD format, D3DCOLOR color) override;

  // For tests.
  const LOGFONTA& description() const { return description_; }
  const std::string& family() const { return family_; }
  int cell_height() const { return cell_height_; }
  int ascent() const { return ascent_; }

 private:
  struct Glyph {
    int left = 0;    // from the pen to the bitmap's first column
    int top = 0;     // from the baseline up to the bitmap's first row
    int width = 0;
    int rows = 0;
    long advance = 0;  // 26.6 pixels
    std::vector<uint8_t> coverage;
  };
  struct FreeType;  // library and face

  explicit Font(d3d8::Device* device);
  ~Font() override;

  const Glyph& GlyphFor(char32_t c);
  void Blend(const Glyph& glyph, int64_t x, int64_t y, D3DCOLOR color);

  d3d8::Device* device_;  // holds a reference
  LOGFONTA description_ = {};
  std::string family_;
  std::unique_ptr<FreeType> ft_;
  Cp932Decoder decoder_;
  int cell_height_ = 0;  // line height in pixels
  int ascent_ = 0;       // from a line's top to its baseline
  std::unordered_map<char32_t, Glyph> glyphs_;
};

}  // namespace d3dx8
