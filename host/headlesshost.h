// HEADLESSHOST: runs the program without a window. It types the key script
// into the emulated PC (frame events on the program's thread right after the
// frame they name, so a run is exact and repeatable; time events from a
// thread of their own), presses Escape after a given number of frames, and
// writes captures of what the monitor shows. A stop signal presses Escape
// as closing a window does (host/closingkeys.h).
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "host/closingkeys.h"
#include "host/framelist.h"
#include "host/keyrecorder.h"
#include "host/keyscript.h"
#include "host/videocapture.h"
#include "platform/pc/pcmachine.h"

struct HEADLESSSETTINGS {
  std::vector<KEYEVENT> events;
  int64_t escapeAfterFrames = -1; // -1: never
  // A run that shows no frames: Escape goes down each time the program has
  // waited the time escapeAfterFrames frames take at 70 Hz (from when it
  // takes the keyboard, then from each release), and is let go once the
  // program has seen it.
  bool framesAsTime = false;
  std::string capturePattern; // empty: no captures
  FRAMELIST captureFrames;
  bool squarePixels = false;
  std::string videoFile; // empty: no video
  int videoStep = 1;
  std::string recordKeysFile;            // empty: no recording
  std::string recordHeader;              // its comment lines
  std::string programName = "corvandel"; // in the line saying where captures went
};

class HEADLESSHOST : public PCHOSTLISTENER {
public:
  HEADLESSHOST(PCMACHINE& pc, HEADLESSSETTINGS settings);
  HEADLESSHOST(const HEADLESSHOST&) = delete;
  HEADLESSHOST& operator=(const HEADLESSHOST&) = delete;
  ~HEADLESSHOST() override;

  // Listens to the machine and starts the clock of the time events.
  void Start();
  // Stops, writes the last-frame capture and says on standard error where
  // the captures went; 0, or 1 when a capture failed or a listed frame was
  // never shown (with a message on standard error).
  int Finish();

  void OnFrameShown(uint64_t frameNumber) override;
  void OnVectorSet(uint8_t vector) override;

private:
  void Stop();
  void Deliver(const KEYEVENT& e, KEYWHEN when, uint64_t at);
  void Capture(uint64_t frame, const MONITORPICTURE& picture);
  void RunTimeEvents();
  void Watch();
  void TimedEscape(int64_t nowUs);

  PCMACHINE& pc;
  HEADLESSSETTINGS settings;
  std::vector<KEYEVENT> frameZeroEvents; // when the program takes the keyboard
  std::vector<KEYEVENT> frameEvents;     // by frame, in script order
  std::vector<KEYEVENT> timeEvents;      // by time, in script order
  size_t nextFrameEvent = 0;
  bool keyboardTaken = false;
  std::atomic<int64_t> keyboardTakenUs{-1}; // on the machine's clock
  uint64_t lastFrame = 0;
  MONITORPICTURE lastPicture;
  bool captureFailed = false;
  std::unique_ptr<VIDEOCAPTURE> video;
  KEYRECORDER recorder;
  int capturesWritten = 0;
  std::string firstCapture, lastCapture;

  CLOSINGKEYS closing;
  // The timed Escape (the watcher's thread only).
  bool timedDown = false;
  uint64_t timedPressBytes = 0; // KeyBytesRaised() after the press
  int64_t timedPhaseUs = -1;    // when the current wait began

  std::thread timer;
  std::thread watcher; // stop signals, the timed Escape
  std::mutex timerLock;
  std::condition_variable timerWake;
  bool stopping = false;
};
