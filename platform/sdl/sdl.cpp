#include "platform/sdl/sdl.h"

#include <iconv.h>
#include <strings.h>

#include <cerrno>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <string>

namespace sdl {

namespace {

bool Headless(const char* driver) {
  return driver && (strcmp(driver, "offscreen") == 0 || strcmp(driver, "dummy") == 0 || strcmp(driver, "evdev") == 0);
}

// True when SDL_VIDEODRIVER (a name or a comma-separated list) names the driver.
bool Named(const char* driver) {
  const char* wanted = SDL_GetHint(SDL_HINT_VIDEODRIVER);
  if (!wanted || !driver) return false;
  std::string list = wanted;
  size_t start = 0;
  while (start <= list.size()) {
    size_t end = list.find(',', start);
    if (end == std::string::npos) end = list.size();
    if (strcasecmp(list.substr(start, end - start).c_str(), driver) == 0) return true;
    start = end + 1;
  }
  return false;
}

}  // namespace

bool InitVideo() {
  // Refused once, refused for the run: the reason is said once.
  static bool refused = false;
  if (refused) return false;
  if (SDL_WasInit(SDL_INIT_VIDEO)) return true;
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    fprintf(stderr, "video: no display: %s\n", SDL_GetError());
    refused = true;
    return false;
  }
  // SDL falls back to a driver that shows nothing where no display opens;
  // a game nobody can see would run on unseen. Only a run that names such a
  // driver (the tests) gets one.
  const char* driver = SDL_GetCurrentVideoDriver();
  if (Headless(driver) && !Named(driver)) {
    fprintf(stderr, "video: no display could be opened (is DISPLAY or WAYLAND_DISPLAY set?); the game needs one\n");
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    refused = true;
    return false;
  }
  return true;
}

bool VideoRunning() { return SDL_WasInit(SDL_INIT_VIDEO) != 0; }

bool CanShowBoxes() {
  // SDL would fall back to an X11 box even under a headless driver; that box
  // nobody can close would hang a test run.
  return InitVideo() && !Headless(SDL_GetCurrentVideoDriver());
}

bool DebugLinesWanted() {
  const char* wanted = getenv("BALLGAME_DEBUG");
  return wanted && strcmp(wanted, "1") == 0;
}

namespace {

// Converts with iconv, one unconvertible byte at a time replaced by '?'
// (encoded in the target).
template <typename Out>
Out Convert(const char* to, const char* text, size_t length, const char* question, size_t questionSize) {
  Out out;
  if (!text || length == 0) return out;
  iconv_t cd = iconv_open(to, "CP932");
  if (cd == reinterpret_cast<iconv_t>(-1)) {
    // No converter: keep the ASCII part.
    for (size_t i = 0; i < length; ++i) out.push_back(static_cast<unsigned char>(text[i]) < 0x80 ? text[i] : '?');
    return out;
  }
  char* in = const_cast<char*>(text);
  size_t inLeft = length;
  char buffer[256];
  while (inLeft > 0) {
    char* o = buffer;
    size_t oLeft = sizeof(buffer);
    size_t r = iconv(cd, &in, &inLeft, &o, &oLeft);
    out.append(reinterpret_cast<const typename Out::value_type*>(buffer),
               (sizeof(buffer) - oLeft) / sizeof(typename Out::value_type));
    if (r == static_cast<size_t>(-1) && errno != E2BIG) {
      // A bad or cut-off byte: mark it and go on after it.
      out.append(reinterpret_cast<const typename Out::value_type*>(question),
                 questionSize / sizeof(typename Out::value_type));
      ++in;
      --inLeft;
      iconv(cd, nullptr, nullptr, nullptr, nullptr);
    }
  }
  iconv_close(cd);
  return out;
}

}  // namespace

std::string Utf8FromCp932(const char* text) { return Utf8FromCp932(text, text ? strlen(text) : 0); }

std::string Utf8FromCp932(const char* text, size_t length) {
  return Convert<std::string>("UTF-8", text, length, "?", 1);
}

std::u16string Utf16FromCp932(const char* text, size_t length) {
  static const char16_t question[] = u"?";
  // Explicit byte order: plain "UTF-16" would put a byte-order mark first.
  const char* to = SDL_BYTEORDER == SDL_LIL_ENDIAN ? "UTF-16LE" : "UTF-16BE";
  return Convert<std::u16string>(to, text, length, reinterpret_cast<const char*>(question), sizeof(char16_t));
}

bool Cp932FromUtf8(const std::string& text, std::string* out) {
  out->clear();
  iconv_t cd = iconv_open("CP932", "UTF-8");
  if (cd == reinterpret_cast<iconv_t>(-1)) return false;
  char* in = const_cast<char*>(text.data());
  size_t inLeft = text.size();
  bool ok = true;
  char buffer[256];
  while (ok && inLeft > 0) {
    char* o = buffer;
    size_t oLeft = sizeof(buffer);
    size_t r = iconv(cd, &in, &inLeft, &o, &oLeft);
    out->append(buffer, sizeof(buffer) - oLeft);
    if (r == static_cast<size_t>(-1) && errno != E2BIG) ok = false;
  }
  iconv_close(cd);
  return ok;
}

}  // namespace sdl
