/*
 * Returns the test's clock value while one is set, else the steady clock's count in milliseconds.
 */
#include <chrono>

#include "platform/mmsystem.h"
#include "platform/testing.h"

DWORD timeGetTime() {
  uint32_t set;
  if (testctl::hook::Clock(&set)) return set;
  auto since = std::chrono::steady_clock::now().time_since_epoch();
  // The cast keeps the low 32 bits: 4294967297 ms reads as 1.
  return static_cast<DWORD>(std::chrono::duration_cast<std::chrono::milliseconds>(since).count());
}
