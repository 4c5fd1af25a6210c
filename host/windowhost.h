// WINDOWHOST: the emulated PC's screen in a real window, keys from the real
// keyboard. The program runs on a thread of its own; the window lives on the
// calling (main) thread. A window opens when the program sets a graphics mode
// and closes when it goes back to text; it shows the monitor's picture
// through the DAC at the display's refresh, scaled as windowlayout.h says.
// Host keys stay here (Alt+Enter fullscreen, F12 or PrintScreen screenshot,
// the window's close, which types Escape: closingkeys.h). Frames the program
// shows faster than the emulated display refreshes are held back to one per
// refresh unless pacing is off. Without a usable display the program runs
// on without a window, after one line saying so.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

#include "host/closingkeys.h"
#include "host/framepacer.h"
#include "host/hostrun.h"
#include "host/keyboardfeed.h"
#include "host/windowlayout.h"
#include "platform/pc/pcmachine.h"

union SDL_Event;

struct WINDOWSETTINGS {
  std::string programName = "corvandel"; // in the title, the messages and screenshot names
  int scale = 0;                         // initial window scale; 0: as large as fits the desktop
  bool fullscreen = false;
  bool pace = true;
  WINDOWLAYOUTOPTIONS layout;
  std::string screenshotFolder = ".";
};

class WINDOWHOST : public PCHOSTLISTENER {
public:
  WINDOWHOST(PCMACHINE& pc, WINDOWSETTINGS settings);
  WINDOWHOST(const WINDOWHOST&) = delete;
  WINDOWHOST& operator=(const WINDOWHOST&) = delete;
  ~WINDOWHOST() override;

  // Runs the program on its own thread until it returns; its exit status.
  int Run(HOSTPROGRAM program, int argc, const char* const argv[]);

  void OnFrameShown(uint64_t frameNumber) override;

private:
  struct SCREEN; // the SDL side, kept out of this header

  void Step();
  void TakePicture();
  bool OpenWindow();
  void CloseWindow();
  void Present();
  void HandleEvent(const SDL_Event& event);
  void RequestClose();
  void ToggleFullscreen();
  void SaveScreen();
  void WakeWindow();
  void Pace();

  PCMACHINE& pc;
  WINDOWSETTINGS settings;
  std::unique_ptr<SCREEN> screen;
  KEYBOARDFEED feed;
  CLOSINGKEYS closing;
  FRAMEPACER pacer; // the program's thread only
  std::atomic<bool> withoutDisplay{false}; // no window can open: no pacing either
  std::atomic<bool> wakePending{false};
  std::atomic<uint32_t> wakeEvent{0}; // SDL event type, 0 until video starts
};
