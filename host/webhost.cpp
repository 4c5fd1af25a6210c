// The web host: the picture to the page's canvas, the page's keys to the PC,
// the thread back to the page at every shown frame.
#include "host/webhost.h"

#include <emscripten.h>

#include <algorithm>
#include <cstdio>

#include "host/hostkeymap.h"
#include "host/pagekeymap.h"

namespace {

// The page's side lives in the page's script (web/page.js) as Module.corv*;
// these are the calls into it.

EM_JS(void, PageShowPicture, (const uint8_t* rgba, int width, int height, int across, int down), {
  Module.corvShowPicture(HEAPU8.subarray(rgba, rgba + width * height * 4), width, height, across, down);
});

EM_JS(void, PageFrameShown, (double frameNumber), { Module.corvFrameShown(frameNumber); });

// Waits for the page's next animation frame; the page runs meanwhile.
EM_ASYNC_JS(void, PageWaitForFrame, (), { await Module.corvNextFrame(); });

// The next key event the page took: its KeyboardEvent.code into code, and
// 1 pressed, 2 Alt held, 4 the browser's auto-repeat; 8 the page lost the
// focus (no code); -1 when there is none.
EM_JS(int, PageTakeKey, (char* code, int size), {
  const e = Module.corvTakeKey();
  if (!e)
    return -1;
  stringToUTF8(e.code || "", code, size);
  return (e.down ? 1 : 0) | (e.alt ? 2 : 0) | (e.repeat ? 4 : 0) | (e.blur ? 8 : 0);
});

EM_JS(void, PageHostKey, (int action), { Module.corvHostKey(action); });

// A key the page passed on to the program, as a key script line would say it.
EM_JS(void, PageKeyPassed, (double frameNumber, int down, const char* name),
      { Module.corvKeyPassed(frameNumber, down != 0, UTF8ToString(name)); });

} // namespace

WEBHOST::WEBHOST(PCMACHINE& machine, WEBSETTINGS settings)
    : pc(machine), feed([this](uint8_t b) { pc.RaiseKeyboardInterrupt(b); }) {
  // A tap shorter than a frame is held until the program has read the key.
  feed.WatchReads([this] { return pc.KeyBytesRaised(); },
                  [this](int entry, uint64_t mark) { return pc.KeyReadSince(entry, mark); });
  KEYSCHEDULE schedule = ScheduleKeyEvents(std::move(settings.events), settings.escapeAfterFrames);
  frameZeroEvents = std::move(schedule.frameZero);
  frameEvents = std::move(schedule.frames);
  timeEvents = std::move(schedule.times);
}

int WEBHOST::Run(HOSTPROGRAM program, int argc, const char* const argv[]) {
  pc.SetListener(this);
  const int status = program(argc, argv);
  pc.SetListener(nullptr);
  return status;
}

void WEBHOST::Deliver(const KEYEVENT& e) {
  for (uint8_t b : e.bytes)
    pc.RaiseKeyboardInterrupt(b);
}

void WEBHOST::OnVectorSet(uint8_t vector) {
  // Frame 0 is the moment the program takes the keyboard, as headless.
  if (vector != 9 || keyboardTaken || pc.Vector(9).offset == pc.BiosKeyboardVector().offset)
    return;
  keyboardTaken = true;
  for (const KEYEVENT& e : frameZeroEvents)
    Deliver(e);
}

void WEBHOST::OnFrameShown(uint64_t frameNumber) {
  pc.Monitor().Read(picture);
  Draw();
  PageFrameShown(static_cast<double>(frameNumber));
  // The script's keys after their frame, exactly as the headless host types
  // them; then the page's own, taken while it had the thread.
  while (nextFrameEvent < frameEvents.size() && frameEvents[nextFrameEvent].at <= frameNumber)
    Deliver(frameEvents[nextFrameEvent++]);
  DeliverTimeEvents();
  PageWaitForFrame();
  TakePageKeys(frameNumber);
}

void WEBHOST::DeliverTimeEvents() {
  // No timer thread here: a timed event goes at the first frame after its time.
  const int64_t nowMs = pc.ClockMicroseconds() / 1000;
  while (nextTimeEvent < timeEvents.size() && static_cast<int64_t>(timeEvents[nextTimeEvent].at) <= nowMs)
    Deliver(timeEvents[nextTimeEvent++]);
}

void WEBHOST::Draw() {
  if (picture.kind != PCDISPLAYKIND::GRAPHICS)
    return; // the page keeps the last picture
  const size_t count = static_cast<size_t>(picture.width) * picture.height;
  if (picture.pixels.size() < count)
    return;
  uint8_t colours[256][4];
  for (int i = 0; i < 256; ++i) {
    picture.ColorOf(static_cast<uint8_t>(i), colours[i]);
    colours[i][3] = 0xFF;
  }
  rgba.resize(count * 4);
  uint8_t* to = rgba.data();
  for (size_t i = 0; i < count; ++i, to += 4)
    std::copy_n(colours[picture.pixels[i]], 4, to);
  int across = 1, down = 1;
  picture.PixelAspect(across, down);
  PageShowPicture(rgba.data(), picture.width, picture.height, across, down);
}

void WEBHOST::TakePageKeys(uint64_t frameNumber) {
  // Which keys the program holds before and after each step, for the
  // page's record of what was passed on.
  auto heldKeys = [this] {
    std::vector<PCKEY> keys;
    for (const PCKEYINFO& info : PcKeyTable())
      if (feed.IsHeld(info.key))
        keys.push_back(info.key);
    return keys;
  };
  auto record = [&](const std::vector<PCKEY>& before) {
    for (const PCKEYINFO& info : PcKeyTable()) {
      const bool was = std::find(before.begin(), before.end(), info.key) != before.end();
      if (was != feed.IsHeld(info.key))
        PageKeyPassed(static_cast<double>(frameNumber), was ? 0 : 1, info.name);
    }
  };
  const int64_t nowUs = pc.ClockMicroseconds();
  std::vector<PCKEY> before = heldKeys();
  feed.Tick(nowUs);
  record(before);
  char code[64];
  for (int flags; (flags = PageTakeKey(code, sizeof code)) >= 0;) {
    before = heldKeys();
    const int usage = ScancodeOfKeyCode(code);
    if ((flags & 8) != 0) {
      feed.ReleaseAll();
    } else if ((flags & 1) != 0) {
      switch (feed.KeyDown(usage, (flags & 2) != 0, (flags & 4) != 0)) {
      case HOSTKEY::SCREENSHOT:
        PageHostKey(1);
        break;
      case HOSTKEY::FULLSCREEN:
        PageHostKey(2);
        break;
      case HOSTKEY::RECORD: // the window's recordings; the page has none
      case HOSTKEY::NONE:
        break;
      }
    } else {
      feed.KeyUp(usage, nowUs);
    }
    record(before);
  }
}
