// The X side of a window that SDL does not tell: whether a window manager
// runs, full screen asked of it, the screen's real size, and a window that
// another program destroyed.
#include <SDL_syswm.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <vector>

#include "platform/sdl/window.h"

namespace sdl {
namespace {

struct Watched {
  ::Window id;
  bool destroyed;
};
std::vector<Watched>& watched() {
  static std::vector<Watched> w;
  return w;
}
Watched* FindWatched(::Window id) {
  for (Watched& w : watched())
    if (w.id == id) return &w;
  return nullptr;
}

XErrorHandler g_previous = nullptr;
bool g_catching = false;  // every error is expected: noted, not reported
bool g_caught = false;

// Xlib's own handler prints the error and ends the process. A request on
// one of our windows that another program destroyed is no fault of ours;
// its DestroyNotify follows.
int OnXError(Display* display, XErrorEvent* error) {
  if (g_catching) {
    g_caught = true;
    return 0;
  }
  if (error->error_code == BadWindow || error->error_code == BadDrawable) {
    if (Watched* w = FindWatched(error->resourceid)) {
      w->destroyed = true;
      return 0;
    }
  }
  return g_previous ? g_previous(display, error) : 0;
}

void InstallHandler() {
  static bool installed = false;
  if (installed) return;
  installed = true;
  g_previous = XSetErrorHandler(OnXError);
}

// Requests whose errors are expected (a window that may be gone), answered
// before the handler goes back to reporting.
class CaughtErrors {
 public:
  explicit CaughtErrors(Display* display) : display_(display) {
    InstallHandler();
    XSync(display_, False);
    g_catching = true;
    g_caught = false;
  }
  ~CaughtErrors() {
    XSync(display_, False);
    g_catching = false;
  }
  bool any() {
    XSync(display_, False);
    return g_caught;
  }

 private:
  Display* display_;
};

bool X11Of(SDL_Window* window, Display** display, ::Window* id) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!window || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return false;
  *display = info.info.x11.display;
  *id = info.info.x11.window;
  return true;
}

// The window a _NET_SUPPORTING_WM_CHECK property names, or None.
::Window SupportingWindow(Display* display, ::Window on, Atom check) {
  Atom type = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  ::Window named = None;
  if (XGetWindowProperty(display, on, check, 0, 1, False, XA_WINDOW, &type, &format, &count, &after, &data) ==
          Success &&
      type == XA_WINDOW && format == 32 && count == 1)
    named = static_cast<::Window>(*reinterpret_cast<unsigned long*>(data));
  if (data) XFree(data);
  return named;
}

}  // namespace

// EWMH window managers name a window of theirs on the root window, and that
// window names itself. A manager that has ended leaves the root's property
// behind, naming a window that is gone (or one of another client).
bool HasWindowManager(SDL_Window* window) {
  Display* display;
  ::Window id;
  if (!X11Of(window, &display, &id)) return true;
  Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", True);
  if (check == None) return false;
  ::Window named = SupportingWindow(display, DefaultRootWindow(display), check);
  if (named == None) return false;
  CaughtErrors errors(display);
  ::Window self = SupportingWindow(display, named, check);
  return !errors.any() && self == named;
}

void AskFullScreen(SDL_Window* window, bool fullScreen) {
  Display* display;
  ::Window id;
  if (!X11Of(window, &display, &id)) {
    SDL_SetWindowFullscreen(window, fullScreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
    return;
  }
  // Managers refuse full screen to a window whose size hints pin its size,
  // as SDL's do for a window made without a resizable frame.
  SDL_SetWindowResizable(window, fullScreen ? SDL_TRUE : SDL_FALSE);
  Atom state = XInternAtom(display, "_NET_WM_STATE", False);
  Atom full = XInternAtom(display, "_NET_WM_STATE_FULLSCREEN", False);
  if (SDL_GetWindowFlags(window) & SDL_WINDOW_HIDDEN) {
    // Not managed now: the manager reads the state when the window maps.
    if (fullScreen)
      XChangeProperty(display, id, state, XA_ATOM, 32, PropModeReplace, reinterpret_cast<unsigned char*>(&full), 1);
    else
      XDeleteProperty(display, id, state);
  } else {
    XEvent e = {};
    e.xclient.type = ClientMessage;
    e.xclient.window = id;
    e.xclient.message_type = state;
    e.xclient.format = 32;
    e.xclient.data.l[0] = fullScreen ? 1 : 0;  // add or remove
    e.xclient.data.l[1] = static_cast<long>(full);
    e.xclient.data.l[3] = 1;  // asked by an application
    XSendEvent(display, DefaultRootWindow(display), False, SubstructureRedirectMask | SubstructureNotifyMask, &e);
  }
  XFlush(display);
}

bool ScreenSize(SDL_Window* window, int* width, int* height) {
  Display* display;
  ::Window id;
  XWindowAttributes root;
  if (!X11Of(window, &display, &id) || !XGetWindowAttributes(display, DefaultRootWindow(display), &root))
    return false;
  *width = root.width;
  *height = root.height;
  return true;
}

void WatchWindow(SDL_Window* window) {
  Display* display;
  ::Window id;
  if (!X11Of(window, &display, &id)) return;
  InstallHandler();
  if (!FindWatched(id)) watched().push_back({id, false});
  // The window's DestroyNotify and the root's ConfigureNotify then come as
  // SDL's window-system events.
  SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
  XWindowAttributes root;
  if (XGetWindowAttributes(display, DefaultRootWindow(display), &root))
    XSelectInput(display, DefaultRootWindow(display), root.your_event_mask | StructureNotifyMask);
}

bool DestroyedByOthers(SDL_Window* window) {
  Display* display;
  ::Window id;
  if (watched().empty() || !X11Of(window, &display, &id)) return false;
  Watched* w = FindWatched(id);
  return w && w->destroyed;
}

bool NoteXEvent(const SDL_Event& event) {
  if (event.type != SDL_SYSWMEVENT || !event.syswm.msg || event.syswm.msg->subsystem != SDL_SYSWM_X11) return false;
  const XEvent& x = event.syswm.msg->msg.x11.event;
  if (x.type == DestroyNotify) {
    if (Watched* w = FindWatched(x.xdestroywindow.window)) w->destroyed = true;
    return false;
  }
  return x.type == ConfigureNotify && x.xconfigure.window == DefaultRootWindow(x.xany.display);
}

}  // namespace sdl
