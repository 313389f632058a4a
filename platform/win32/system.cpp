// System services: debug output, message boxes, text and small helpers.
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <thread>

#include "platform/exit.h"
#include "platform/sdl/sdl.h"
#include "platform/testing.h"
#include "platform/win32.h"

void WINAPI OutputDebugStringA(LPCSTR text) {
  if (!text) return;
  testctl::hook::DebugLine(text);
  // Lines for a developer, many a second: on stderr only when asked for.
  if (!sdl::DebugLinesWanted()) return;
  std::string line = sdl::Utf8FromCp932(text);
  fputs(line.c_str(), stderr);
  fflush(stderr);
}

namespace {

// While a box waits, SDL's own handlers only note a quit that nobody reads
// until the box is closed. The run has failed already: a request to end it
// ends it at once, and the box's process goes with the game.
extern "C" void EndDuringBox(int signal) {
  static const char kTerm[] = "ended by SIGTERM while an error box showed\n";
  static const char kInt[] = "ended by SIGINT while an error box showed\n";
  if (signal == SIGTERM)
    (void)!write(STDERR_FILENO, kTerm, sizeof(kTerm) - 1);
  else
    (void)!write(STDERR_FILENO, kInt, sizeof(kInt) - 1);
  _exit(1);
}

// For as long as it lives, SIGTERM and SIGINT end the game.
class EndOnSignals {
 public:
  EndOnSignals() {
    struct sigaction end = {};
    end.sa_handler = EndDuringBox;
    sigemptyset(&end.sa_mask);
    sigaction(SIGTERM, &end, &term_);
    sigaction(SIGINT, &end, &int_);
  }
  ~EndOnSignals() {
    sigaction(SIGTERM, &term_, nullptr);
    sigaction(SIGINT, &int_, nullptr);
  }
  EndOnSignals(const EndOnSignals&) = delete;
  EndOnSignals& operator=(const EndOnSignals&) = delete;

 private:
  struct sigaction term_ = {}, int_ = {};
};

}  // namespace

int WINAPI MessageBoxA(HWND hwnd, LPCSTR text, LPCSTR caption, UINT type) {
  testctl::hook::Record("MessageBoxA");
  testctl::hook::MessageBox(hwnd, text, caption, type);
  platform::NoteBox();
  std::string body = sdl::Utf8FromCp932(text ? text : "");
  std::string title = sdl::Utf8FromCp932(caption ? caption : "");
  // On stderr too, so a log says why the run ended, and where nobody can
  // see a box the text still reaches someone.
  fprintf(stderr, "%s: %s\n", title.c_str(), body.c_str());
  fflush(stderr);
  // Under the test controls a box is only recorded: no test waits for a user.
  if (testctl::Enabled() || !sdl::CanShowBoxes()) return IDOK;
  // One OK button, pressed with Return (or Esc), as the system's box is.
  SDL_MessageBoxButtonData ok = {};
  ok.flags = SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT | SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT;
  ok.buttonid = IDOK;
  ok.text = "OK";
  SDL_MessageBoxData box = {};
  box.flags = SDL_MESSAGEBOX_ERROR;
  box.window = sdl::WindowOf(hwnd);
  box.title = title.c_str();
  box.message = body.c_str();
  box.numbuttons = 1;
  box.buttons = &ok;
  int pressed = 0;
  EndOnSignals endOnSignals;
  if (SDL_ShowMessageBox(&box, &pressed) != 0) fprintf(stderr, "message box: %s\n", SDL_GetError());
  return IDOK;
}

int WINAPI ShowCursor(BOOL show) {
  // A display count, as the system keeps it: the cursor shows at 0 and above.
  static int count = 0;
  count += show ? 1 : -1;
  testctl::hook::Record(show ? "ShowCursor(1)" : "ShowCursor(0)");
  if (sdl::VideoRunning()) SDL_ShowCursor(count >= 0 ? SDL_ENABLE : SDL_DISABLE);
  return count;
}

BOOL WINAPI SetRect(RECT* rect, int left, int top, int right, int bottom) {
  if (!rect) return FALSE;
  rect->left = left;
  rect->top = top;
  rect->right = right;
  rect->bottom = bottom;
  return TRUE;
}

LPSTR WINAPI lstrcpyA(LPSTR dest, LPCSTR src) {
  if (!dest || !src) return nullptr;
  memmove(dest, src, strlen(src) + 1);
  return dest;
}

int WINAPI wsprintfA(LPSTR dest, LPCSTR format, ...) {
  if (!dest || !format) return 0;
  constexpr int kLimit = 1024;
  va_list args;
  va_start(args, format);
  int n = vsnprintf(dest, kLimit, format, args);
  va_end(args);
  if (n < 0) {
    dest[0] = '\0';
    return 0;
  }
  return std::min(n, kLimit - 1);
}

void WINAPI Sleep(DWORD milliseconds) {
  if (milliseconds == 0)
    std::this_thread::yield();
  else
    SDL_Delay(milliseconds);
}

DWORD WINAPI GetCurrentDirectoryA(DWORD bufferLength, LPSTR buffer) {
  std::unique_ptr<char, void (*)(void*)> cwd(getcwd(nullptr, 0), free);
  if (!cwd) {
    // A deleted working folder reads as "No such file or directory".
    fprintf(stderr, "GetCurrentDirectoryA: the working folder cannot be read: %s\n", strerror(errno));
    return 0;
  }
  // The caller reads the path in code page 932, as it reads every text.
  std::string path;
  if (!sdl::Cp932FromUtf8(cwd.get(), &path)) {
    fprintf(stderr, "GetCurrentDirectoryA: %s: the folder's name has characters outside code page 932\n", cwd.get());
    return 0;
  }
  DWORD length = static_cast<DWORD>(path.size());
  // Too small a buffer: the size it needs, with the terminating zero. Asked
  // with no buffer, that is the answer; with one, the caller meant to read it.
  if (!buffer || bufferLength <= length) {
    if (buffer && bufferLength > 0)
      fprintf(stderr, "GetCurrentDirectoryA: %s: the path needs %u bytes with its terminating zero; the buffer holds %u\n",
              cwd.get(), static_cast<unsigned>(length + 1), static_cast<unsigned>(bufferLength));
    return length + 1;
  }
  memcpy(buffer, path.c_str(), length + 1);
  return length;
}

int WINAPI MultiByteToWideChar(UINT codePage, DWORD, LPCSTR multiByte, int multiByteLength, LPWSTR wide,
                               int wideLength) {
  if (!multiByte || multiByteLength == 0 || wideLength < 0 || (wideLength > 0 && !wide)) return 0;
  if (codePage != CP_ACP && codePage != 932) return 0;
  // -1: the text up to and with its terminating zero.
  size_t length = multiByteLength < 0 ? strlen(multiByte) + 1 : static_cast<size_t>(multiByteLength);
  std::u16string converted = sdl::Utf16FromCp932(multiByte, length);
  int needed = static_cast<int>(converted.size());
  if (wideLength == 0) return needed;
  if (needed > wideLength) return 0;
  std::copy(converted.begin(), converted.end(), wide);
  return needed;
}
