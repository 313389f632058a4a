// Window, message and system services the game calls, over SDL2.
// No non-ASCII string literal here: this header is compiled both as UTF-8
// and as CP932.
#pragma once

#include <cstddef>
#include <cstdint>

#define WINAPI
#define CALLBACK
#define APIENTRY

// Unsigned, so the high bytes of CP932 text stay positive; CHAR below is plain char, whose sign
// depends on the platform.
typedef uint8_t BYTE;
typedef uint16_t WORD;
// Fixed at 32 bits, as are LONG and ULONG: a native long has 64 bits on many 64-bit systems and
// would change structure layouts and wrapping.
typedef uint32_t DWORD;
typedef int32_t LONG;
typedef uint32_t ULONG;
typedef int INT;
typedef unsigned int UINT;
// An int, not a bool: any non-zero value counts as true, so test against 0 rather than compare
// with TRUE.
typedef int BOOL;
typedef char CHAR;
// 16 bits wide for UTF-16 units; wchar_t has 32 bits on Linux and would not match them.
typedef char16_t WCHAR;
typedef const char* LPCSTR;
typedef char* LPSTR;
typedef WCHAR* LPWSTR;
typedef const WCHAR* LPCWSTR;
typedef void* LPVOID;
typedef WORD ATOM;
// The message parameters are as wide as a pointer, so one can carry an address through a cast.
// Storing one in a DWORD would cut it on a 64-bit system.
typedef uintptr_t WPARAM;
typedef intptr_t LPARAM;
typedef intptr_t LRESULT;

#ifndef FALSE
#define FALSE 0
#endif
#ifndef TRUE
#define TRUE 1
#endif

// The handle structures are declared but not defined here. Each gives its handle a distinct
// pointer type, so passing an HINSTANCE where an HWND is expected does not compile.
struct HWND__;
typedef HWND__* HWND;
struct HINSTANCE__;
typedef HINSTANCE__* HINSTANCE;
struct HICON__;
typedef HICON__* HICON;
// The same type as HICON, so the compiler cannot catch an icon passed as a cursor.
typedef HICON HCURSOR;
struct HBRUSH__;
typedef HBRUSH__* HBRUSH;
struct HMENU__;
typedef HMENU__* HMENU;
// An untyped pointer: C++ needs a cast to turn a stock object into an HBRUSH.
typedef void* HGDIOBJ;

struct POINT {
  LONG x;
  LONG y;
};

// By the Windows convention right and bottom lie just outside the area, so the width is right -
// left: 0 to 640 covers 640 columns.
struct RECT {
  LONG left;
  LONG top;
  LONG right;
  LONG bottom;
};
typedef RECT* LPRECT;

struct MSG {
  HWND hwnd;
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
  DWORD time;
  POINT pt;
};

// A window procedure must match this signature exactly; the class structure below carries it in
// lpfnWndProc.
typedef LRESULT(CALLBACK* WNDPROC)(HWND, UINT, WPARAM, LPARAM);

struct WNDCLASSEXA {
  UINT cbSize;
  UINT style;
  WNDPROC lpfnWndProc;
  int cbClsExtra;
  int cbWndExtra;
  HINSTANCE hInstance;
  HICON hIcon;
  HCURSOR hCursor;
  HBRUSH hbrBackground;
  LPCSTR lpszMenuName;
  LPCSTR lpszClassName;
  HICON hIconSm;
};

// Font description, as the text layer hands it to the font maker.
#define LF_FACESIZE 32
struct LOGFONTA {
  LONG lfHeight;
  LONG lfWidth;
  LONG lfEscapement;
  LONG lfOrientation;
  LONG lfWeight;
  BYTE lfItalic;
  BYTE lfUnderline;
  BYTE lfStrikeOut;
  BYTE lfCharSet;
  BYTE lfOutPrecision;
  BYTE lfClipPrecision;
  BYTE lfQuality;
  BYTE lfPitchAndFamily;
  // Holds the terminator too, leaving 31 bytes for the name, or 15 double-byte CP932 characters.
  CHAR lfFaceName[LF_FACESIZE];
};
// Fits lfCharSet because BYTE is unsigned; a signed 8-bit field could not hold 128.
#define SHIFTJIS_CHARSET 128
#define FW_DONTCARE 0

// Messages.
#define WM_NULL 0x0000
#define WM_CREATE 0x0001
#define WM_DESTROY 0x0002
#define WM_CLOSE 0x0010
#define WM_QUIT 0x0012
#define WM_KEYDOWN 0x0100
#define WM_KEYUP 0x0101
#define WM_CHAR 0x0102

#define PM_NOREMOVE 0x0000
#define PM_REMOVE 0x0001

// Virtual keys.
#define VK_BACK 0x08
#define VK_TAB 0x09
#define VK_RETURN 0x0D
#define VK_SHIFT 0x10
#define VK_CONTROL 0x11
#define VK_MENU 0x12
#define VK_ESCAPE 0x1B
#define VK_SPACE 0x20
#define VK_LEFT 0x25
#define VK_UP 0x26
#define VK_RIGHT 0x27
#define VK_DOWN 0x28
#define VK_F1 0x70

// Window styles and show commands.
#define WS_OVERLAPPED 0x00000000L
#define WS_POPUP 0x80000000L
#define WS_VISIBLE 0x10000000L
#define WS_CAPTION 0x00C00000L
#define WS_SYSMENU 0x00080000L
#define WS_THICKFRAME 0x00040000L
#define WS_MINIMIZEBOX 0x00020000L
#define WS_MAXIMIZEBOX 0x00010000L
// The caption, system menu, thick frame and both box bits combined: 0xC00000 + 0x80000 + 0x40000 +
// 0x20000 + 0x10000 = 0xCF0000.
#define WS_OVERLAPPEDWINDOW 0x00CF0000L
#define CS_VREDRAW 0x0001
#define CS_HREDRAW 0x0002
#define SW_HIDE 0
#define SW_SHOWNORMAL 1
#define SW_SHOW 5
#define SW_MINIMIZE 6
#define SW_RESTORE 9
#define SW_SHOWDEFAULT 10

// Message boxes.
#define MB_OK 0x00000000L
#define IDOK 1

// Resources and stock objects.
#define MAKEINTRESOURCEA(i) ((LPCSTR)(uintptr_t)(WORD)(i))
// A number packed into a pointer, not a string: reading through it would access address 32512.
#define IDI_APPLICATION MAKEINTRESOURCEA(32512)
#define IDI_WINLOGO MAKEINTRESOURCEA(32517)
// Has the same value as IDI_APPLICATION; only the function it is passed to, LoadCursorA or
// LoadIconA, tells them apart.
#define IDC_ARROW MAKEINTRESOURCEA(32512)
// Zero is a real stock object here, so it cannot serve as a mark for no brush.
#define WHITE_BRUSH 0
#define BLACK_BRUSH 4

// Code pages: the ANSI code page is 932 here.
#define CP_ACP 0
// Counts the terminator, so a buffer of this size holds a path of at most 259 bytes.
#define MAX_PATH 260

ATOM WINAPI RegisterClassExA(const WNDCLASSEXA* wc);
HWND WINAPI CreateWindowExA(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style, int x, int y,
                            int width, int height, HWND parent, HMENU menu, HINSTANCE instance, LPVOID param);
BOOL WINAPI ShowWindow(HWND hwnd, int cmdShow);
BOOL WINAPI UpdateWindow(HWND hwnd);
BOOL WINAPI DestroyWindow(HWND hwnd);
BOOL WINAPI IsWindow(HWND hwnd);
LRESULT WINAPI DefWindowProcA(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

BOOL WINAPI PeekMessageA(MSG* msg, HWND hwnd, UINT filterMin, UINT filterMax, UINT removeMsg);
BOOL WINAPI GetMessageA(MSG* msg, HWND hwnd, UINT filterMin, UINT filterMax);
BOOL WINAPI TranslateMessage(const MSG* msg);
LRESULT WINAPI DispatchMessageA(const MSG* msg);
BOOL WINAPI PostMessageA(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
void WINAPI PostQuitMessage(int exitCode);

BOOL WINAPI GetKeyboardState(BYTE* keyState);
int WINAPI MessageBoxA(HWND hwnd, LPCSTR text, LPCSTR caption, UINT type);
int WINAPI ShowCursor(BOOL show);
HICON WINAPI LoadIconA(HINSTANCE instance, LPCSTR name);
HCURSOR WINAPI LoadCursorA(HINSTANCE instance, LPCSTR name);
HGDIOBJ WINAPI GetStockObject(int object);
BOOL WINAPI SetRect(RECT* rect, int left, int top, int right, int bottom);

void WINAPI OutputDebugStringA(LPCSTR text);
void WINAPI Sleep(DWORD milliseconds);
DWORD WINAPI GetCurrentDirectoryA(DWORD bufferLength, LPSTR buffer);
int WINAPI MultiByteToWideChar(UINT codePage, DWORD flags, LPCSTR multiByte, int multiByteLength, LPWSTR wide,
                               int wideLength);
// Takes no size for dest, so the caller must provide room for src and its terminator.
LPSTR WINAPI lstrcpyA(LPSTR dest, LPCSTR src);
// Formats into at most 1024 bytes, like the system call it stands for.
int WINAPI wsprintfA(LPSTR dest, LPCSTR format, ...);
