// An X server of the tests' own (Xvfb on a free display number) and a
// client connection that finds windows by title, reads what they show,
// types real key events (XTEST), moves the focus, resizes and closes
// windows the way a window manager asks a program to. Xlib stays inside
// xsession.cpp.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>
#include <vector>

struct RGBIMAGE {
  int width = 0;
  int height = 0;
  std::vector<std::array<uint8_t, 3>> pixels; // row by row
  const std::array<uint8_t, 3>& At(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};

class XSERVER {
public:
  XSERVER() = default;
  XSERVER(const XSERVER&) = delete;
  XSERVER& operator=(const XSERVER&) = delete;
  ~XSERVER();

  // The server of this test program, started on first use with a screen
  // of 1920x1440 at 24 bits; null with a reason when it cannot start.
  static XSERVER* Shared(std::string& why);

  bool Start(int width, int height, std::string& error);
  const std::string& Display() const { return display; } // ":N"
  int Width() const { return width; }
  int Height() const { return height; }

private:
  int pid = -1;
  std::string display;
  int width = 0, height = 0;
};

class XCONNECTION {
public:
  explicit XCONNECTION(const std::string& display);
  XCONNECTION(const XCONNECTION&) = delete;
  XCONNECTION& operator=(const XCONNECTION&) = delete;
  ~XCONNECTION();

  bool IsOpen() const;
  // A top-level window whose title is title, once it is mapped; 0 when
  // none appears within timeoutMs.
  unsigned long WaitForWindow(const std::string& title, int timeoutMs);
  // True while a window with that title exists.
  bool HasWindow(const std::string& title);
  bool Size(unsigned long window, int& width, int& height);
  // Where the window is on the screen and how large, as text (for messages).
  std::string Describe(unsigned long window);
  RGBIMAGE Capture(unsigned long window);

  void Focus(unsigned long window);
  void FocusRoot();
  // A key going down or up, by keysym name ("a", "Up", "KP_Enter").
  bool Key(const std::string& keysym, bool press);
  // Resizes the window and moves it to the top left corner of the screen.
  void Resize(unsigned long window, int width, int height);
  // What a window manager sends when the close button is clicked.
  void Close(unsigned long window);

private:
  struct STATE;
  std::unique_ptr<STATE> state;
};

// The tests' server runs no window manager. This answers the one request
// the window host leaves to it, full screen (the _NET_WM_STATE message), as
// a window manager does: the window is laid over the whole screen, and put
// back where it was when it leaves full screen.
class FULLSCREENSERVICE {
public:
  explicit FULLSCREENSERVICE(const std::string& display);
  FULLSCREENSERVICE(const FULLSCREENSERVICE&) = delete;
  FULLSCREENSERVICE& operator=(const FULLSCREENSERVICE&) = delete;
  ~FULLSCREENSERVICE();

  bool IsRunning() const { return worker.joinable(); }

private:
  struct STATE;
  void Serve();

  std::unique_ptr<STATE> state;
  std::atomic<bool> stopping{false};
  std::thread worker;
};

// The environment of a program run in a window on display: SDL on X11 and,
// under AddressSanitizer, SDL's own drawing with the suppressions of
// tests/host/sdl-leaks.supp (the OpenGL driver is unloaded before the leak
// check, so its one-time allocations could be neither named nor suppressed).
std::vector<std::string> WindowProgramEnvironment(const std::string& display);
