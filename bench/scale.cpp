// The back buffer scaled onto common screens (the picture's part of them),
// as the device does once a frame.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "platform/d3d8/scale.h"

namespace {

void Scale(benchmark::State& state) {
  const int width = static_cast<int>(state.range(0)), height = static_cast<int>(state.range(1));
  std::vector<uint32_t> source(640 * 480);
  for (size_t i = 0; i < source.size(); ++i) source[i] = static_cast<uint32_t>(i * 2654435761u);
  std::vector<uint32_t> out(static_cast<size_t>(width) * height);
  d3d8::Scaler scaler;
  scaler.Prepare(640, 480, width, height);
  for (auto _ : state) {
    scaler.Run(source.data(), out.data(), width);
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * width * height);
}
// 640x480, 1920x1080 (2.25), 1280x1024 and 1024x768 (2 and 1.6), 2560x1440 (3).
BENCHMARK(Scale)->Args({640, 480})->Args({1440, 1080})->Args({1280, 960})->Args({1024, 768})->Args({1920, 1440})
    ->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
