#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstdio>
#include <cstring>

#include "platform/d3dx8.h"
#include "platform/d3dx8/font_face.h"
#include "platform/d3dx8/font_object.h"
#include "platform/testing.h"

const IID IID_ID3DXFont = {0x6b0c1d02, 0x0001, 0x4d38, {0x8a, 0x02, 0, 0, 0, 0, 0, 0x01}};

namespace d3dx8 {

namespace {

// Larger asks are refused rather than rendered into huge bitmaps.
const int kMaxPixels = 1024;
// The cell height when the description leaves it to the font.
const int kDefaultCell = 16;

// Rounds a 26.6 value to whole pixels, also for negative positions.
int64_t RoundPixels(int64_t v) { return (v + 32) >> 6; }

}  // namespace

// Owns both FreeType handles. The face goes first, because FT_Done_FreeType also destroys the
// faces still belonging to the library.
struct Font::FreeType {
  FT_Library library = nullptr;
  FT_Face face = nullptr;
  ~FreeType() {
    if (face) FT_Done_Face(face);
    if (library) FT_Done_FreeType(library);
  }
};

// The reference taken here keeps the device, and with it the frame Blend writes to, alive until
// the destructor gives it back.
Font::Font(d3d8::Device* device) : device_(device), ft_(new FreeType) { device_->AddRef(); }

Font::~Font() { device_->Release(); }

HRESULT Font::QueryInterface(REFIID iid, void** object) { return Answer(iid, IID_ID3DXFont, object); }

Font* Font::Create(d3d8::Device* device, const LOGFONTA& description, HRESULT* result) {
  Font* font = new Font(device);
  font->description_ = description;
  *result = E_FAIL;
  if (!font->decoder_.ok() || FT_Init_FreeType(&font->ft_->library) != 0) {
    font->Release();
    return nullptr;
  }
  const char* name = description.lfFaceName;
  std::string family = ToUtf8(font->decoder_.Decode(name, strnlen(name, LF_FACESIZE)));

  // lfHeight > 0 is the cell (ascent plus descent), < 0 the character height;
  // lfWidth is the average width of the narrow (half-width) characters, half
  // an em.
  int64_t height = description.lfHeight;
  int64_t width = description.lfWidth;
  if (height == 0) height = kDefaultCell;
  if (height > kMaxPixels || height < -kMaxPixels || width < 0 || width > kMaxPixels / 2) {
    *result = D3DERR_INVALIDCALL;
    font->Release();
    return nullptr;
  }

  for (const FaceFile& file : FaceCandidates(family)) {
    FT_Face face = nullptr;
    if (FT_New_Face(font->ft_->library, file.path.c_str(), file.index, &face) != 0) continue;
    int64_t em = face->units_per_EM;
    int64_t cellUnits = static_cast<int64_t>(face->ascender) - face->descender;
    if (!FT_IS_SCALABLE(face) || em <= 0 || cellUnits <= 0) {
      FT_Done_Face(face);
      continue;
    }
    // Sizes in 26.6 pixels.
    int64_t yEm = height > 0 ? (height * 64 * em + cellUnits / 2) / cellUnits : -height * 64;
    int64_t xEm = width > 0 ? width * 2 * 64 : yEm;
    if (FT_Set_Char_Size(face, xEm, yEm, 72, 72) != 0) {
      FT_Done_Face(face);
      continue;
    }
    font->ft_->face = face;
    font->family_ = file.family;
    font->cell_height_ = static_cast<int>(height > 0 ? height : RoundPixels(yEm * cellUnits / em));
    font->ascent_ = static_cast<int>(RoundPixels(yEm * face->ascender / em));
    *result = S_OK;
    return font;
  }
  // The game runs on without its texts; the log says why they are missing.
  fprintf(stderr, "D3DXCreateFontIndirect: no font found for \"%s\" nor any other face; no text will show\n",
          family.c_str());
  font->Release();
  return nullptr;
}

// Finds the glyph in the cache or renders it. The entry is made before loading, so a character
// that fails stays cached as an empty glyph and is not tried again. The reference returned stays
// good when later glyphs are added, since unordered_map does not move its elements.
const Font::Glyph& Font::GlyphFor(char32_t c) {
  auto found = glyphs_.find(c);
  if (found != glyphs_.end()) return found->second;
  Glyph& glyph = glyphs_[c];
  FT_Face face = ft_->face;
  // Outlines only: embedded bitmaps are one bit deep and would lose the smoothing.
  if (FT_Load_Char(face, c, FT_LOAD_NO_BITMAP | FT_LOAD_TARGET_LIGHT) != 0) return glyph;
  // Taken before rendering, so that a glyph whose bitmap fails still moves the pen.
  glyph.advance = face->glyph->advance.x;
  if (FT_Render_Glyph(face->glyph, FT_RENDER_MODE_NORMAL) != 0) return glyph;
  const FT_Bitmap& bitmap = face->glyph->bitmap;
  if (bitmap.pixel_mode != FT_PIXEL_MODE_GRAY || bitmap.num_grays != 256) return glyph;
  glyph.left = face->glyph->bitmap_left;
  glyph.top = face->glyph->bitmap_top;
  glyph.width = static_cast<int>(bitmap.width);
  glyph.rows = static_cast<int>(bitmap.rows);
  glyph.coverage.resize(static_cast<size_t>(glyph.width) * glyph.rows);
  int pitch = bitmap.pitch < 0 ? -bitmap.pitch : bitmap.pitch;
  for (int row = 0; row < glyph.rows; ++row) {
    // A negative pitch stores the rows bottom first.
    int from = bitmap.pitch < 0 ? glyph.rows - 1 - row : row;
    // Copies the width without the row padding, so coverage is packed at glyph.width bytes a row.
    memcpy(&glyph.coverage[static_cast<size_t>(row) * glyph.width], bitmap.buffer + static_cast<size_t>(from) * pitch,
           glyph.width);
  }
  return glyph;
}

// Takes the bitmap's top-left corner in frame pixels and clips to the frame pixel by pixel. The
// 64-bit coordinates let a far-off rectangle be added to without overflow.
void Font::Blend(const Glyph& glyph, int64_t x, int64_t y, D3DCOLOR color) {
  const int64_t w = d3d8::Device::kWidth;
  const int64_t h = d3d8::Device::kHeight;
  if (x >= w || y >= h || x + glyph.width <= 0 || y + glyph.rows <= 0) return;
  uint32_t alpha = color >> 24;
  uint32_t* frame = device_->back_buffer();
  for (int row = 0; row < glyph.rows; ++row) {
    int64_t py = y + row;
    if (py < 0 || py >= h) continue;
    for (int col = 0; col < glyph.width; ++col) {
      int64_t px = x + col;
      if (px < 0 || px >= w) continue;
      // Scales the coverage by the colour's alpha, rounded: 128 at alpha 128 gives (16384 + 127) /
      // 255 = 64.
      uint32_t a = (glyph.coverage[static_cast<size_t>(row) * glyph.width + col] * alpha + 127) / 255;
      if (a == 0) continue;
      uint32_t& dst = frame[py * w + px];
      // The frame's top byte is kept; only the three colour bytes are mixed.
      uint32_t out = dst & 0xFF000000u;
      for (int shift = 0; shift < 24; shift += 8) {
        uint32_t s = color >> shift & 0xFF;
        uint32_t d = dst >> shift & 0xFF;
        out |= ((s * a + d * (255 - a) + 127) / 255) << shift;
      }
      dst = out;
    }
  }
}

// Every format is drawn as DT_LEFT | DT_TOP | DT_NOCLIP, the one the game uses.
INT Font::DrawTextA(LPCSTR text, INT count, LPRECT rect, DWORD, D3DCOLOR color) {
  if (!text || !rect) return 0;
  // A count is an upper limit: a zero byte before it still ends the text.
  size_t size = count < 0 ? strlen(text) : strnlen(text, static_cast<size_t>(count));
  if (size == 0) return 0;
  std::u32string chars = decoder_.Decode(text, size);
  int lines = 1;
  int64_t top = rect->top;
  int64_t pen = static_cast<int64_t>(rect->left) * 64;
  for (char32_t c : chars) {
    if (c == '\n') {
      ++lines;
      top += cell_height_;
      pen = static_cast<int64_t>(rect->left) * 64;
      continue;
    }
    if (c < 0x20 || c == 0x7F) continue;  // carriage returns and other controls show nothing
    const Glyph& glyph = GlyphFor(c);
    // The pen is rounded for each glyph but never stored rounded, so fractions of advances add up
    // correctly along the line. glyph.top counts upwards from the baseline, hence the minus.
    Blend(glyph, RoundPixels(pen) + glyph.left, top + ascent_ - glyph.top, color);
    pen += glyph.advance;
  }
  // Counts lines by their breaks, blank ones too: "A\nB" and "A\n" both give 32 at a cell height
  // of 16.
  return lines * cell_height_;
}

}  // namespace d3dx8

HRESULT D3DXCreateFontIndirect(LPDIRECT3DDEVICE8 device, const LOGFONTA* logFont, LPD3DXFONT* font) {
  testctl::hook::Record("D3DXCreateFontIndirect");
  int64_t failure = 0;
  // An injected failure is returned before the arguments are looked at.
  if (testctl::hook::Fail("D3DXCreateFontIndirect", &failure)) return static_cast<HRESULT>(failure);
  if (!device || !logFont || !font) return D3DERR_INVALIDCALL;
  // Every device in this program is the software one.
  HRESULT result = E_FAIL;
  d3dx8::Font* made = d3dx8::Font::Create(static_cast<d3d8::Device*>(device), *logFont, &result);
  if (!made) return result;
  *font = made;
  return S_OK;
}
