// One match frame's quads (the court, 69 wall cells, the ball and the two
// players, all textured with blending on), drawn by the software device and,
// for comparison, by SDL's software renderer into an ARGB8888 surface.
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <vector>

#include "graphics/dx8.h"
#include "graphics/texture.h"
#include "platform/d3d8/device.h"
#include "platform/d3d8/texture.h"

namespace {

// A picture as the loader leaves it: A1R5G5B5, magenta keyed to 0.
struct Picture {
  int width, height;
  std::vector<uint16_t> texels;
};

// With keyed_border each cell of h by h texels gets a clear edge 4 texels wide: the 128 by 32
// picture holds four cells, each opaque in its middle 24 by 24.
Picture Make(int w, int h, bool keyed_border) {
  Picture p{w, h, std::vector<uint16_t>(static_cast<size_t>(w) * h)};
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      bool clear = keyed_border && (x % (h) < 4 || x % h >= h - 4 || y < 4 || y >= h - 4);
      // The top bit makes the texel opaque. Red rises with x, green with y, and blue follows x ^
      // y, so the texels vary; red at x = 320 of 640 is 15.
      p.texels[static_cast<size_t>(y) * w + x] =
          clear ? 0 : static_cast<uint16_t>(0x8000 | (x * 31 / w) << 10 | (y * 31 / h) << 5 | ((x ^ y) & 31));
    }
  return p;
}

struct Sprite {
  int picture;  // index into Pictures()
  // Corners in pixels. v runs from 0 to 1 in every quad, so only u is kept.
  float x0, y0, x1, y1, u0, u1;
};

// Built once and shared by the benchmarks. Frame refers to the pictures by position: 0 court, 1
// wall, 2 ball, 3 players.
const std::vector<Picture>& Pictures() {
  static const std::vector<Picture> pictures = {Make(640, 480, false), Make(64, 32, false), Make(32, 32, true),
                                                Make(128, 32, true)};
  return pictures;
}

// The frame: court, wall cells round the edge and three in the middle,
// the ball and the players at positions off the pixel grid.
std::vector<Sprite> Frame() {
  std::vector<Sprite> s = {{0, 0, 0, 640, 480, 0, 1}};
  auto wall = [&s](int cx, int cy) {
    s.push_back({1, cx * 32.0f, cy * 32.0f, cx * 32.0f + 32, cy * 32.0f + 32, 0, 0.5f});
  };
  // Two rows of 20, two columns of 13 that leave out the corners, and three in the middle make 69
  // cells; with court, ball and players that is 73 quads.
  for (int cx = 0; cx < 20; ++cx) wall(cx, 0), wall(cx, 14);
  for (int cy = 1; cy < 14; ++cy) wall(0, cy), wall(19, cy);
  for (int cy = 11; cy < 14; ++cy) wall(10, cy);
  s.push_back({2, 301.5f, 121.25f, 333.5f, 153.25f, 0, 1});
  s.push_back({3, 100.0f, 416.0f, 164.0f, 448.0f, 0, 0.5f});
  s.push_back({3, 450.75f, 416.0f, 514.75f, 448.0f, 0.5f, 1});
  return s;
}

Quad ToQuad(const Sprite& s) {
  return Quad{{{s.x0, s.y0, 0, 1, 0xFFFFFFFF, s.u0, 0},
               {s.x1, s.y0, 0, 1, 0xFFFFFFFF, s.u1, 0},
               {s.x1, s.y1, 0, 1, 0xFFFFFFFF, s.u1, 1},
               {s.x0, s.y1, 0, 1, 0xFFFFFFFF, s.u0, 1}}};
}

d3d8::Device* NewDevice() {
  D3DPRESENT_PARAMETERS params = {};
  params.BackBufferWidth = 640;
  params.BackBufferHeight = 480;
  params.BackBufferFormat = D3DFMT_X8R8G8B8;
  params.EnableAutoDepthStencil = TRUE;
  params.AutoDepthStencilFormat = D3DFMT_D16;
  d3d8::Device* device = new d3d8::Device(nullptr, params);
  device->SetVertexShader(D3DFVF_CUSTOMVERTEX);
  device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
  // The source factor stays at Direct3D's default of one: a keyed texel, all zero, then leaves the
  // background as it is, and an opaque one replaces it.
  device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
  return device;
}

// Draws the sprites in the given vertex colour, frame after frame, as DrawQuad does.
void DrawFrames(benchmark::State& state, const std::vector<Sprite>& frame, DWORD color) {
  d3d8::Device* device = NewDevice();
  // DrawQuad is passed no device, so the global must point at this one while the loop runs.
  g_pDevice = device;
  std::vector<IDirect3DTexture8*> textures;
  for (const Picture& p : Pictures())
    textures.push_back(new d3d8::Texture({d3d8::Texture::Level{p.width, p.height, p.texels}}));
  std::vector<Quad> quads;
  // Holds the addresses of elements of textures, which must not grow from here on: a reallocation
  // would leave them dangling.
  std::vector<IDirect3DTexture8**> slots;
  for (const Sprite& s : frame) {
    quads.push_back(ToQuad(s));
    for (Vertex& v : quads.back().v) v.color = color;
    slots.push_back(&textures[s.picture]);
  }
  for (auto _ : state) {
    device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, D3DCOLOR_XRGB(0, 0, 0), 1.0f, 0);
    device->BeginScene();
    for (size_t i = 0; i < quads.size(); ++i) DrawQuad(nullptr, slots[i], &quads[i]);
    device->EndScene();
    // Using one pixel as a result keeps the compiler from dropping the drawing as unused.
    benchmark::DoNotOptimize(device->back_buffer()[320 * 640 + 320]);
  }
  state.counters["quads"] = static_cast<double>(quads.size());
  // A device holds a reference to its bound texture, so the last one drawn is unbound before the
  // textures are released.
  device->SetTexture(0, nullptr);
  for (IDirect3DTexture8* t : textures) t->Release();
  device->Release();
  g_pDevice = nullptr;
}

void SoftwareDevice(benchmark::State& state) { DrawFrames(state, Frame(), 0xFFFFFFFF); }
BENCHMARK(SoftwareDevice)->Unit(benchmark::kMicrosecond);

// The opening fade: one full-screen picture darkened by its vertex colour.
void SoftwareDeviceFade(benchmark::State& state) { DrawFrames(state, {Frame()[0]}, 0xFF808080); }
BENCHMARK(SoftwareDeviceFade)->Unit(benchmark::kMicrosecond);

void SdlSoftwareRenderer(benchmark::State& state) {
  SDL_Surface* target = SDL_CreateRGBSurfaceWithFormat(0, 640, 480, 32, SDL_PIXELFORMAT_ARGB8888);
  SDL_Renderer* renderer = target ? SDL_CreateSoftwareRenderer(target) : nullptr;
  if (!renderer) {
    state.SkipWithError(SDL_GetError());
    return;
  }
  std::vector<SDL_Texture*> textures;
  for (const Picture& p : Pictures()) {
    std::vector<uint32_t> argb(p.texels.size());
    for (size_t i = 0; i < argb.size(); ++i) {
      uint32_t t = p.texels[i], r = (t >> 10) & 31, g = (t >> 5) & 31, b = t & 31;
      // Widens 5 bits to 8 by repeating the top bits, so 31 becomes 255 rather than 248, and 16
      // becomes 132; the alpha bit becomes 0 or 255.
      argb[i] = (t & 0x8000 ? 0xFF000000u : 0) | (r << 3 | r >> 2) << 16 | (g << 3 | g >> 2) << 8 | (b << 3 | b >> 2);
    }
    SDL_Texture* tex =
        SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, p.width, p.height);
    SDL_UpdateTexture(tex, nullptr, argb.data(), p.width * 4);
    SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_BLEND);
    textures.push_back(tex);
  }
  const std::vector<Sprite> frame = Frame();
  // The corners run round the quad, so the triangles 0-1-2 and 0-2-3 share its diagonal.
  const int indices[6] = {0, 1, 2, 0, 2, 3};
  const SDL_Color white = {255, 255, 255, 255};
  for (auto _ : state) {
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
    SDL_RenderClear(renderer);
    for (const Sprite& s : frame) {
      SDL_Vertex v[4] = {{{s.x0, s.y0}, white, {s.u0, 0}},
                         {{s.x1, s.y0}, white, {s.u1, 0}},
                         {{s.x1, s.y1}, white, {s.u1, 1}},
                         {{s.x0, s.y1}, white, {s.u0, 1}}};
      SDL_RenderGeometry(renderer, textures[s.picture], v, 4, indices, 6);
    }
    // SDL queues geometry; without the flush the loop would time little more than the queueing,
    // and the pixel read next could be stale.
    SDL_RenderFlush(renderer);
    benchmark::DoNotOptimize(static_cast<uint32_t*>(target->pixels)[320 * 640 + 320]);
  }
  state.counters["quads"] = static_cast<double>(frame.size());
  // The textures go before the renderer that made them, and the renderer before the surface it
  // draws into.
  for (SDL_Texture* t : textures) SDL_DestroyTexture(t);
  SDL_DestroyRenderer(renderer);
  SDL_FreeSurface(target);
}
BENCHMARK(SdlSoftwareRenderer)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
