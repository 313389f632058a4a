// The software device's texture: A1R5G5B5 levels in memory.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/com/object.h"
#include "platform/d3d8.h"

namespace d3d8 {

class Texture final : public com::RefCounted<IDirect3DTexture8> {
 public:
  struct Level {
    int width = 0;
    int height = 0;
    std::vector<uint16_t> texels;  // A1R5G5B5, row by row, width a row
  };

  explicit Texture(std::vector<Level> levels) : levels_(std::move(levels)) {}

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override;
  DWORD STDMETHODCALLTYPE GetLevelCount() override { return static_cast<DWORD>(levels_.size()); }
  HRESULT STDMETHODCALLTYPE GetLevelDesc(UINT level, D3DSURFACE_DESC* desc) override;
  HRESULT STDMETHODCALLTYPE LockRect(UINT level, D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags) override;
  HRESULT STDMETHODCALLTYPE UnlockRect(UINT level) override;

  const std::vector<Level>& levels() const { return levels_; }

  // Level 0 as 0xAARRGGBB (alpha 0x00 or 0xFF), which the rasteriser samples.
  // Made again after level 0 has been locked, since the caller may have
  // written it.
  struct Sampled {
    const uint32_t* texels = nullptr;  // null when the texture has no level
    int width = 0;
    int height = 0;
    bool clear_is_black = true;  // every texel with alpha 0 has colour 0
  };
  Sampled sampled();

 private:
  void Convert();

  std::vector<Level> levels_;
  std::vector<uint32_t> argb_;
  bool clear_is_black_ = true;
  bool stale_ = true;
};

}  // namespace d3d8
