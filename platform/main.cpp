// The process's entry: hands over to the game's WinMain, as the system's
// start-up code does, and makes its result the exit code.
#include <string>

#include "app/winmain.h"

namespace {
// The instance handle names this program; nothing reads through it.
char g_instance;
}  // namespace

int main(int argc, char** argv) {
  // The command line without the program's name, words separated by spaces.
  std::string commandLine;
  for (int i = 1; i < argc; ++i) {
    if (i > 1) commandLine += ' ';
    commandLine += argv[i];
  }
  return WinMain(reinterpret_cast<HINSTANCE>(&g_instance), nullptr, &commandLine[0], SW_SHOWDEFAULT);
}
