// Every test program runs headless: no display and no sound device needed.
// A test may still choose other drivers before it starts SDL.
#include <cstdlib>

#include <gtest/gtest.h>

int main(int argc, char** argv) {
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  // Mesa's shader cache thread ends only while the process exits, racing the
  // sanitizer's leak check, whose tracer then crashes; tests need no cache.
  setenv("MESA_SHADER_CACHE_DISABLE", "true", 0);
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
