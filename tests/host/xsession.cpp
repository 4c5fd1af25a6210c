// Xvfb and the test's X client.
#include "tests/host/xsession.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <functional>

#include "tests/host/childprocess.h"

// Starts a private Xvfb and drives it over Xlib for the window tests. XSERVER spawns the server
// and reads its display name from a pipe; XCONNECTION and FULLSCREENSERVICE each open a Display of
// their own by name. XCONNECTION works in the caller's thread and syncs with the server, so that
// earlier requests have been handled before a result is read; apart from IsOpen its methods need
// an open display. FULLSCREENSERVICE answers requests in a worker thread, which has its Display to
// itself until the destructor has joined it.
extern char** environ;

namespace {

// posix_spawn does not search PATH, so it is done here, and the first executable match wins. An
// empty element means the current directory: "a::b" tries a, then ".", then b. The result is empty
// when nothing matches.
std::string FindOnPath(const std::string& name) {
  const char* path = std::getenv("PATH");
  std::string all = path != nullptr ? path : "/usr/bin:/bin";
  size_t start = 0;
  while (start <= all.size()) {
    size_t end = all.find(':', start);
    std::string dir = all.substr(start, end == std::string::npos ? std::string::npos : end - start);
    std::string candidate = (dir.empty() ? "." : dir) + "/" + name;
    if (access(candidate.c_str(), X_OK) == 0)
      return candidate;
    if (end == std::string::npos)
      break;
    start = end + 1;
  }
  return "";
}

// The test's own client ignores errors about windows that went away.
int IgnoreXError(Display*, XErrorEvent*) {
  // Xlib ignores the value. Returning at all is what counts, since its default handler ends the
  // process; a failed query then shows as a 0 or null result.
  return 0;
}

} // namespace

// ---- XSERVER ----------------------------------------------------------------

XSERVER::~XSERVER() {
  // pid stays -1 until a spawn has succeeded, and kill(-1) would signal every process the user may
  // signal. The wait reaps the child, so no zombie is left.
  if (pid > 0) {
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
  }
}

XSERVER* XSERVER::Shared(std::string& why) {
  static std::unique_ptr<XSERVER> server;
  static std::string failure;
  // One attempt per program: a failure leaves its text in failure, so later callers get null and
  // the same reason at once instead of another long wait.
  if (server == nullptr && failure.empty()) {
    auto s = std::make_unique<XSERVER>();
    if (s->Start(1920, 1440, failure))
      server = std::move(s);
  }
  why = failure;
  return server.get();
}

bool XSERVER::Start(int w, int h, std::string& error) {
  std::string xvfb = FindOnPath("Xvfb");
  if (xvfb.empty()) {
    error = "Xvfb is not installed";
    return false;
  }
  int fds[2];
  // Made without close-on-exec, so that Xvfb inherits the write end under the same number that
  // -displayfd names.
  if (pipe(fds) != 0) {
    error = "no pipe";
    return false;
  }
  // -displayfd: the server takes the first free display number and writes
  // it to the pipe once it accepts connections.
  std::string fd = std::to_string(fds[1]);
  std::string screen = std::to_string(w) + "x" + std::to_string(h) + "x24";
  std::vector<std::string> args = {xvfb,   "-displayfd", fd,    "-screen", "0",
                                   screen, "-nolisten",  "tcp", "-noreset"};
  std::vector<char*> argv;
  // argv points into the strings of args, so args must stay unchanged until the spawn is done.
  for (std::string& a : args)
    argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addclose(&actions, fds[0]);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  pid_t child = -1;
  int rc = posix_spawn(&child, xvfb.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // The parent must give up its write end, or the read below would not see end of file when Xvfb
  // dies and the full timeout would pass.
  close(fds[1]);
  if (rc != 0) {
    close(fds[0]);
    error = "cannot start Xvfb";
    return false;
  }
  // Set before the wait, so that the destructor also stops a server that fails to report.
  pid = child;
  // The number may arrive in pieces, so a newline marks its end, not a single read. The 30 seconds
  // limit each wait, not the whole loop.
  std::string number;
  pollfd p{fds[0], POLLIN, 0};
  // Generous: a loaded machine may take a while to start a server.
  while (number.find('\n') == std::string::npos && poll(&p, 1, 30000) > 0) {
    char buffer[32];
    ssize_t n = read(fds[0], buffer, sizeof buffer);
    if (n <= 0)
      break;
    number.append(buffer, static_cast<size_t>(n));
  }
  close(fds[0]);
  if (number.find('\n') == std::string::npos) {
    error = "Xvfb did not start";
    return false;
  }
  display = ":" + number.substr(0, number.find('\n'));
  width = w;
  height = h;
  return true;
}

// ---- XCONNECTION ------------------------------------------------------------

struct XCONNECTION::STATE {
  Display* display = nullptr;
  Window root = 0;

  // Looks at the direct children of under, which is enough while no window manager puts windows
  // into frames. The title must match byte for byte, and the first match wins. With mappedOnly a
  // match that is not viewable is passed over and the search goes on.
  Window FindTitled(Window under, const std::string& title, bool mappedOnly) {
    Window rootReturn = 0, parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    if (XQueryTree(display, under, &rootReturn, &parent, &children, &count) == 0)
      return 0;
    Window found = 0;
    for (unsigned int i = 0; i < count && found == 0; ++i) {
      // The title as bytes, whatever its encoding says (ASCII here).
      XTextProperty name;
      if (XGetWMName(display, children[i], &name) != 0 && name.value != nullptr) {
        if (title == std::string(reinterpret_cast<const char*>(name.value), name.nitems)) {
          XWindowAttributes a;
          if (!mappedOnly ||
              (XGetWindowAttributes(display, children[i], &a) != 0 && a.map_state == IsViewable))
            found = children[i];
        }
        XFree(name.value);
      }
    }
    if (children != nullptr)
      XFree(children);
    return found;
  }
};

XCONNECTION::XCONNECTION(const std::string& name) : state(std::make_unique<STATE>()) {
  state->display = XOpenDisplay(name.c_str());
  if (state->display != nullptr) {
    XSetErrorHandler(IgnoreXError);
    state->root = DefaultRootWindow(state->display);
  }
}

XCONNECTION::~XCONNECTION() {
  if (state->display != nullptr)
    XCloseDisplay(state->display);
}

bool XCONNECTION::IsOpen() const {
  return state->display != nullptr;
}

unsigned long XCONNECTION::WaitForWindow(const std::string& title, int timeoutMs) {
  Window found = 0;
  WaitUntil(
      [&] {
        XSync(state->display, False);
        found = state->FindTitled(state->root, title, true);
        return found != 0;
      },
      timeoutMs);
  return found;
}

bool XCONNECTION::HasWindow(const std::string& title) {
  XSync(state->display, False);
  // Unmapped windows count too, so false means that no window has the title, not that it is just
  // hidden.
  return state->FindTitled(state->root, title, false) != 0;
}

bool XCONNECTION::Size(unsigned long window, int& width, int& height) {
  XWindowAttributes a;
  XSync(state->display, False);
  if (XGetWindowAttributes(state->display, window, &a) == 0)
    return false;
  width = a.width;
  height = a.height;
  return true;
}

std::string XCONNECTION::Describe(unsigned long window) {
  XWindowAttributes a;
  XSync(state->display, False);
  if (XGetWindowAttributes(state->display, window, &a) == 0)
    return "no window";
  int rx = 0, ry = 0;
  Window child = 0;
  XTranslateCoordinates(state->display, window, state->root, 0, 0, &rx, &ry, &child);
  return std::to_string(a.width) + "x" + std::to_string(a.height) + " at " + std::to_string(rx) + "," +
         std::to_string(ry) + (a.map_state == IsViewable ? "" : ", not viewable");
}

RGBIMAGE XCONNECTION::Capture(unsigned long window) {
  RGBIMAGE image;
  int w = 0, h = 0;
  if (!Size(window, w, h))
    return image;
  // The server refuses to read a window that is unmapped or partly off the screen; the error is
  // ignored and gives null, hence an empty image.
  XImage* x = XGetImage(state->display, window, 0, 0, static_cast<unsigned>(w), static_cast<unsigned>(h),
                        AllPlanes, ZPixmap);
  if (x == nullptr)
    return image;
  // Counts the zero bits below a channel's mask: 0xFF00 gives 8, 0xFF0000 gives 16. A zero mask
  // ends at once with 0 instead of looping for ever.
  auto shiftOf = [](unsigned long mask) {
    int s = 0;
    while (mask != 0 && (mask & 1) == 0) {
      mask >>= 1;
      ++s;
    }
    return s;
  };
  const int rs = shiftOf(x->red_mask), gs = shiftOf(x->green_mask), bs = shiftOf(x->blue_mask);
  image.width = w;
  image.height = h;
  image.pixels.resize(static_cast<size_t>(w) * h);
  for (int y = 0; y < h; ++y)
    for (int px = 0; px < w; ++px) {
      unsigned long v = XGetPixel(x, px, y);
      image.pixels[static_cast<size_t>(y) * w + px] = {static_cast<uint8_t>((v & x->red_mask) >> rs),
                                                       static_cast<uint8_t>((v & x->green_mask) >> gs),
                                                       static_cast<uint8_t>((v & x->blue_mask) >> bs)};
    }
  XDestroyImage(x);
  return image;
}

void XCONNECTION::Focus(unsigned long window) {
  XSetInputFocus(state->display, window, RevertToParent, CurrentTime);
  XSync(state->display, False);
}

void XCONNECTION::FocusRoot() {
  XSetInputFocus(state->display, state->root, RevertToPointerRoot, CurrentTime);
  XSync(state->display, False);
}

bool XCONNECTION::Key(const std::string& keysym, bool press) {
  KeySym sym = XStringToKeysym(keysym.c_str());
  // A key code names a key without its modifiers: "A" finds the same key as "a", and Shift needs a
  // call of its own. 0 means that no key has this keysym.
  KeyCode code = sym != NoSymbol ? XKeysymToKeycode(state->display, sym) : 0;
  if (code == 0)
    return false;
  XTestFakeKeyEvent(state->display, code, press ? True : False, CurrentTime);
  XSync(state->display, False);
  return true;
}

void XCONNECTION::Resize(unsigned long window, int width, int height) {
  // To the top left corner too, so that the whole window stays on the screen
  // (only then can its contents be read). Two requests: SDL misses the move
  // in a combined one.
  XResizeWindow(state->display, window, static_cast<unsigned>(width), static_cast<unsigned>(height));
  XSync(state->display, False);
  XMoveWindow(state->display, window, 0, 0);
  XSync(state->display, False);
}

void XCONNECTION::Close(unsigned long window) {
  XEvent e;
  std::memset(&e, 0, sizeof e);
  e.xclient.type = ClientMessage;
  e.xclient.window = window;
  e.xclient.message_type = XInternAtom(state->display, "WM_PROTOCOLS", False);
  e.xclient.format = 32;
  e.xclient.data.l[0] = static_cast<long>(XInternAtom(state->display, "WM_DELETE_WINDOW", False));
  e.xclient.data.l[1] = CurrentTime;
  // With no event mask the message goes to the client that created the window. It is a request, so
  // the window may still exist when this returns.
  XSendEvent(state->display, window, False, NoEventMask, &e);
  XSync(state->display, False);
}

// ---- FULLSCREENSERVICE --------------------------------------------------------

struct FULLSCREENSERVICE::STATE {
  Display* display = nullptr;
  Atom wmState = 0, fullscreen = 0;
  struct PLACE {
    Window window;
    int x, y;
    unsigned width, height;
  };
  // An entry means that this service has made the window full screen, and holds its geometry from
  // before.
  std::vector<PLACE> saved;
};

FULLSCREENSERVICE::FULLSCREENSERVICE(const std::string& name) : state(std::make_unique<STATE>()) {
  state->display = XOpenDisplay(name.c_str());
  if (state->display == nullptr)
    return;
  state->wmState = XInternAtom(state->display, "_NET_WM_STATE", False);
  state->fullscreen = XInternAtom(state->display, "_NET_WM_STATE_FULLSCREEN", False);
  // Messages to the root window reach every client that listens there.
  XSelectInput(state->display, DefaultRootWindow(state->display), SubstructureNotifyMask);
  // The selection must have reached the server before the constructor returns, or a program
  // started next could send a request that nobody hears.
  XSync(state->display, False);
  worker = std::thread([this] { Serve(); });
}

FULLSCREENSERVICE::~FULLSCREENSERVICE() {
  // Flag, join, close, in this order: the worker uses the display until it has ended. While idle
  // it looks at the flag about every 20 ms.
  stopping = true;
  if (worker.joinable())
    worker.join();
  if (state->display != nullptr)
    XCloseDisplay(state->display);
}

void FULLSCREENSERVICE::Serve() {
  Display* d = state->display;
  while (!stopping) {
    // XPending comes first because events may already lie in Xlib's queue, where poll on the
    // socket cannot see them.
    if (XPending(d) == 0) {
      pollfd p{ConnectionNumber(d), POLLIN, 0};
      poll(&p, 1, 20);
      continue;
    }
    XEvent e;
    XNextEvent(d, &e);
    // Other events about the root's children arrive here too. One message can name two states, so
    // full screen may be in l[1] or l[2].
    if (e.type != ClientMessage || e.xclient.message_type != state->wmState ||
        (static_cast<Atom>(e.xclient.data.l[1]) != state->fullscreen &&
         static_cast<Atom>(e.xclient.data.l[2]) != state->fullscreen))
      continue;
    Window w = e.xclient.window;
    auto place = std::find_if(state->saved.begin(), state->saved.end(),
                              [&](const STATE::PLACE& p) { return p.window == w; });
    const long action = e.xclient.data.l[0]; // 0 remove, 1 add, 2 toggle
    // A toggle is decided by saved: it adds for a window without an entry and removes for one that
    // has an entry.
    const bool add = action == 1 || (action == 2 && place == state->saved.end());
    // A second add changes nothing; saving again would record the full-screen size as the place to
    // return to.
    if (add && place == state->saved.end()) {
      Window root = 0;
      int x = 0, y = 0;
      unsigned width = 0, height = 0, border = 0, depth = 0;
      if (XGetGeometry(d, w, &root, &x, &y, &width, &height, &border, &depth) == 0)
        continue;
      state->saved.push_back({w, x, y, width, height});
      XChangeProperty(d, w, state->wmState, XA_ATOM, 32, PropModeReplace,
                      reinterpret_cast<unsigned char*>(&state->fullscreen), 1);
      Screen* screen = DefaultScreenOfDisplay(d);
      XResizeWindow(d, w, static_cast<unsigned>(WidthOfScreen(screen)),
                    static_cast<unsigned>(HeightOfScreen(screen)));
      XMoveWindow(d, w, 0, 0);
    } else if (!add && place != state->saved.end()) {
      XChangeProperty(d, w, state->wmState, XA_ATOM, 32, PropModeReplace, nullptr, 0);
      XResizeWindow(d, w, place->width, place->height);
      XMoveWindow(d, w, place->x, place->y);
      // Erased last, since place is read above and is invalid afterwards.
      state->saved.erase(place);
    }
    XFlush(d);
  }
}

std::vector<std::string> WindowProgramEnvironment(const std::string& display) {
  std::vector<std::string> env = {"DISPLAY=" + display, "SDL_VIDEODRIVER=x11"};
#ifdef CORV_ADDRESS_SANITIZER
  env.push_back("SDL_RENDER_DRIVER=software");
  env.push_back("SDL_FRAMEBUFFER_ACCELERATION=0");
  // Options already set are kept behind a colon, so "a=1" ends the new value as ":a=1". Unset or
  // empty adds nothing, not even the colon.
  const char* lsan = std::getenv("LSAN_OPTIONS");
  env.push_back("LSAN_OPTIONS=suppressions=" CORV_SOURCE_DIR "/tests/host/sdl-leaks.supp" +
                std::string(lsan != nullptr && *lsan != '\0' ? std::string(":") + lsan : ""));
#endif
  return env;
}
