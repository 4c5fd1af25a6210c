// WEBHOST: the emulated PC's monitor on the web page's canvas, the page's
// keys on its keyboard. The web build has one thread: the program runs on
// the page's own, and at every frame it shows the host draws the picture,
// types the scripted keys due after that frame, then hands the thread back
// to the page until its next animation frame (the build's stack unwinding
// makes that a plain call), and passes on the keys the page took meanwhile.
// Host keys stay on the page: Alt+Enter full screen, F12 or PrintScreen a
// screenshot; the page losing the focus lets every held key go.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "host/hostrun.h"
#include "host/keyboardfeed.h"
#include "host/keyscript.h"
#include "platform/pc/pcmachine.h"

struct WEBSETTINGS {
  std::vector<KEYEVENT> events;   // a key script, as the headless host plays it
  int64_t escapeAfterFrames = -1; // -1: never
};

class WEBHOST : public PCHOSTLISTENER {
public:
  WEBHOST(PCMACHINE& pc, WEBSETTINGS settings);
  WEBHOST(const WEBHOST&) = delete;
  WEBHOST& operator=(const WEBHOST&) = delete;

  // Runs the program to its end; its exit status.
  int Run(HOSTPROGRAM program, int argc, const char* const argv[]);

  void OnFrameShown(uint64_t frameNumber) override;
  void OnVectorSet(uint8_t vector) override;

private:
  void Deliver(const KEYEVENT& e);
  void Draw();
  void TakePageKeys(uint64_t frameNumber);
  void DeliverTimeEvents();

  PCMACHINE& pc;
  KEYBOARDFEED feed;
  std::vector<KEYEVENT> frameZeroEvents; // when the program takes the keyboard
  std::vector<KEYEVENT> frameEvents;     // by frame, in script order
  std::vector<KEYEVENT> timeEvents;      // by time, in script order
  size_t nextFrameEvent = 0;
  size_t nextTimeEvent = 0;
  bool keyboardTaken = false;
  MONITORPICTURE picture;
  std::vector<uint8_t> rgba;
};
