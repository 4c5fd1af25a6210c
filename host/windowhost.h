// WINDOWHOST: the emulated PC's screen in a real window, keys from the real
// keyboard. The program runs on a thread of its own; the window lives on the
// calling (main) thread. A window opens when the program sets a graphics mode
// and closes when it goes back to text; it shows the monitor's picture
// through the DAC at the display's refresh, scaled as windowlayout.h says.
// Host keys stay here (Alt+Enter fullscreen, F12 or PrintScreen screenshot,
// F11 recording, the window's close, which types Escape: closingkeys.h).
// Keys reach the program right after the next frame it shows (or as it takes
// the keyboard), never while it draws one, so that every run can be written
// down as a key script that replays it frame for frame; a program that shows
// no frames gets them after a moment, by the clock. Frames the program
// shows faster than the emulated display refreshes are held back to one per
// refresh unless pacing is off. Without a usable display the program runs
// on without a window, after one line saying so.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "host/closingkeys.h"
#include "host/framepacer.h"
#include "host/hostrun.h"
#include "host/keyboardfeed.h"
#include "host/keyrecorder.h"
#include "host/videocapture.h"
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
  std::string videoFile; // --capture-video: the whole run; empty: none
  int videoStep = 1;
  int recordingStep = 2;      // of F11's GIF
  std::string recordKeysFile; // --record-keys: empty: none
  std::string recordHeader;   // the key recordings' comment lines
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
  void OnVectorSet(uint8_t vector) override;

  // Keys held back from the program longer than this without a frame
  // shown go by the clock: once it has the keyboard, and before.
  static constexpr int64_t KEY_WAIT_US = 100000;
  static constexpr int64_t KEY_WAIT_BEFORE_US = 1000000;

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
  void Queue(uint8_t byte);
  void Deliver(KEYWHEN when, uint64_t at);
  void DeliverFirst(size_t count, KEYWHEN when, uint64_t at);
  void DeliverLateKeys();
  void StartRecording(uint64_t frame);
  void FinishRecording(uint64_t frame);
  void FinishRun();
  std::string Title() const;

  PCMACHINE& pc;
  WINDOWSETTINGS settings;
  std::unique_ptr<SCREEN> screen;
  KEYBOARDFEED feed;
  CLOSINGKEYS closing;
  FRAMEPACER pacer;                        // the program's thread only
  std::atomic<bool> withoutDisplay{false}; // no window can open: no pacing either
  std::atomic<bool> wakePending{false};
  std::atomic<uint32_t> wakeEvent{0}; // SDL event type, 0 until video starts

  // Keys on their way to the program, and every delivery, recorded.
  std::mutex keyLock;
  struct PENDINGKEY {
    uint8_t byte;
    int64_t sinceUs; // when it was typed
  };
  std::vector<PENDINGKEY> pendingKeys;
  std::atomic<bool> keyboardTaken{false};
  KEYRECORDER recorder;
  // The program's thread: the run's video, F11's recording.
  uint64_t lastFrame = 0;
  std::unique_ptr<VIDEOCAPTURE> video;
  std::unique_ptr<VIDEOCAPTURE> recording;
  std::string recordingStem; // NAME-0001 of .gif and .keys
  uint64_t recordingFrom = 0;
  std::atomic<bool> recordRequested{false};
  std::atomic<bool> recordingOn{false};
  bool titleRecording = false; // the window's thread: what the title says
  bool writeFailed = false;    // a video or key recording of the options
};
