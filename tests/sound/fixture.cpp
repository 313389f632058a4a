/*
 * Gives the sound tests a window to own the game's error boxes and turns the recorded calls and
 * boxes into plain lists to compare. SetUp switches the test controls on first, opens the window
 * into the game's g_hWnd and clears the log last, so SoundCalls starts with the test's own
 * actions. The file helpers share no state with the rest.
 */
#include "tests/sound/fixture.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "app/winmain.h"
#include "platform/testing.h"
#include "tests/support/platform.h"
#include "tests/support/temp.h"

namespace soundtest {
namespace {

// The game's window procedure, as far as a box needs it.
LRESULT CALLBACK MainProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_DESTROY) {
    PostQuitMessage(0);
    return 0;
  }
  return DefWindowProcA(hwnd, msg, wParam, lParam);
}

}  // namespace

void SoundTest::SetUp() {
  testctl::Enable();
  g_hWnd = testsupport::OpenWindow("DirectX8Init", MainProc, "ゲームタイトル");
  ASSERT_NE(g_hWnd, nullptr);
  testctl::ClearCalls();
}

Calls SoundCalls() {
  static const char* const kWindow[] = {"DestroyWindow", "PostQuitMessage", "ShowWindow", "UpdateWindow",
                                        "CreateWindowExA", "RegisterClassExA", "PostMessageA"};
  Calls calls;
  for (const std::string& call : testctl::Calls()) {
    bool window = false;
    // Compares beginnings, because entries carry arguments, as in "PostQuitMessage(0)".
    // MessageBoxA is not in the table, so boxes keep their place among the sound calls.
    for (const char* name : kWindow) window = window || call.rfind(name, 0) == 0;
    if (!window) calls.push_back(call);
  }
  return calls;
}

std::vector<std::string> BoxTexts() {
  std::vector<std::string> texts;
  for (const testctl::Box& box : testctl::MessageBoxes()) texts.push_back(box.text);
  return texts;
}

std::string TempDir() { return testsupport::TempDir("ballgame_sound_"); }

bool WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary);
  out << bytes;
  return static_cast<bool>(out);
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

}  // namespace soundtest
