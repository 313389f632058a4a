// The process's entry: hands over to the game's WinMain, as the system's
// start-up code does. WinMain returns 0 however the run ended; the exit
// status tells the caller whether it started and ended without an error.
#include <string>

#include "app/winmain.h"
#include "platform/exit.h"

namespace {
// The instance handle names this program; nothing reads through it.
char g_instance;
}  // namespace

int main(int argc, char** argv) {
  platform::EndChildrenWithTheGame();
  // The command line without the program's name, words separated by spaces.
  std::string commandLine;
  for (int i = 1; i < argc; ++i) {
    if (i > 1) commandLine += ' ';
    commandLine += argv[i];
  }
  int result = WinMain(reinterpret_cast<HINSTANCE>(&g_instance), nullptr, &commandLine[0], SW_SHOWDEFAULT);
  return platform::ExitStatus(result);
}
