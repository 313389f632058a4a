// The SDL back-end the stand-ins share: video started once on first need,
// the window handles, and the code page 932 conversions at the platform's
// edges.
#pragma once

#include <SDL.h>

#include <string>

#include "platform/win32.h"

namespace sdl {

// Starts SDL's video once; false (with SDL's reason on stderr) where it can't.
bool InitVideo();
// True once video runs.
bool VideoRunning();
// True where a message box can be shown and closed by a user: a real
// display, not a headless driver.
bool CanShowBoxes();
// True when BALLGAME_DEBUG=1 asks for the lines meant for a developer on
// stderr: the game's debug lines and the synthesiser's warnings.
bool DebugLinesWanted();

// Code page 932 bytes to UTF-8; bytes that don't convert become '?'.
std::string Utf8FromCp932(const char* text);
std::string Utf8FromCp932(const char* text, size_t length);
// Code page 932 bytes to UTF-16, same rule.
std::u16string Utf16FromCp932(const char* text, size_t length);
// UTF-8 to code page 932; false when some character has no CP932 form.
bool Cp932FromUtf8(const std::string& text, std::string* out);

// The window behind a handle, or null when the handle is not a live window.
SDL_Window* WindowOf(HWND hwnd);
// The handle of an SDL window, or null.
HWND HandleOf(Uint32 sdlWindowId);

}  // namespace sdl
