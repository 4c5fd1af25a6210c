// The window host: SDL on the main thread, the program on its own.
#include "host/windowhost.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <thread>
#include <vector>

#include "host/screenshotfile.h"
#include "host/stopsignals.h"
#include "host/windowpicture.h"
#include "platform/pc/vgastatus.h"
#include "platform/stoprequest.h"

namespace {

// The steady clock never jumps when the system time is changed, so key ages, frame pacing and
// drawing times can be compared. It is separate from the machine's own pc.ClockMicroseconds, and
// values of the two must not be mixed.
int64_t SteadyMicroseconds() {
  return std::chrono::duration_cast<std::chrono::microseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// For a 320x200 picture with mode number 0x13 this gives "NAME - 320x200, mode 13h".
std::string ModeTitle(const std::string& program, const MONITORPICTURE& p) {
  char text[96];
  std::snprintf(text, sizeof text, " - %dx%d, mode %Xh", p.width, p.height, p.modeNumber);
  return program + text;
}

} // namespace

// The window and everything drawn in it. Only the window's thread touches this, so it has no lock;
// the program's thread speaks to it through atomics and WakeWindow.
struct WINDOWHOST::SCREEN {
  bool videoStarted = false;
  bool videoFailed = false;
  SDL_Window* window = nullptr;
  SDL_Renderer* renderer = nullptr;
  SDL_Texture* texture = nullptr;
  int textureWidth = 0, textureHeight = 0;
  int maxTextureWidth = 0, maxTextureHeight = 0;
  int xFactor = 0, yFactor = 0; // of what the texture holds
  bool textureStale = true;     // the picture changed since it was filled
  bool dirty = true;            // the window needs drawing
  std::vector<uint32_t> pixels;

  // The window's own copy of the last picture read from the monitor, and the generation it had;
  // Step compares that number to see whether a newer one is there.
  MONITORPICTURE picture;
  uint64_t seen = 0;
  int shownWidth = 0, shownHeight = 0;
  // No picture has a width of 0, so these starting values make the first picture count as a new
  // mode.
  uint16_t shownMode = 0xFFFF;

  bool fullscreen = false;
  // The size and place to go back to when full screen ends.
  int windowedWidth = 0, windowedHeight = 0;
  int windowedX = SDL_WINDOWPOS_CENTERED, windowedY = SDL_WINDOWPOS_CENTERED;
  // The earliest steady time for the next drawing; 0 lets the first one happen at once.
  int64_t nextPresentUs = 0;
  // Used until OpenWindow learns the display's real rate.
  int64_t refreshUs = 1000000 / 60;
};

// The typed keys and the closing sequence put their bytes into one queue, so the two reach the
// program in a single order.
WINDOWHOST::WINDOWHOST(PCMACHINE& machine, WINDOWSETTINGS s)
    : pc(machine), settings(std::move(s)), screen(std::make_unique<SCREEN>()),
      feed([this](uint8_t b) { Queue(b); }), closing([this](uint8_t b) { Queue(b); }) {
  screen->fullscreen = settings.fullscreen;
  // A press counts from when it reaches the program: after the keys still
  // waiting before it.
  feed.WatchReads(
      [this] {
        // DeliverFirst raises bytes and removes them from the queue under this same lock, so none
        // is counted twice or missed here. With 10 bytes raised and 3 waiting, the mark is 13.
        std::lock_guard<std::mutex> guard(keyLock);
        return pc.KeyBytesRaised() + pendingKeys.size();
      },
      [this](int entry, uint64_t mark) { return pc.KeyReadSince(entry, mark); });
  if (!settings.videoFile.empty())
    video = std::make_unique<VIDEOCAPTURE>(settings.videoFile, settings.videoStep);
}

// The window has to go before SDL_Quit shuts down the video system it belongs to.
WINDOWHOST::~WINDOWHOST() {
  CloseWindow();
  if (screen->videoStarted)
    SDL_Quit();
}

// Runs the program on a worker thread while the calling thread serves the window until the program
// returns. The program's own status wins; only a status of 0 becomes 1 when a file could not be
// written.
int WINDOWHOST::Run(HOSTPROGRAM program, int argc, const char* const argv[]) {
  pc.SetListener(this);
  std::atomic<bool> finished{false};
  int status = 0;
  std::thread worker([&] {
    status = program(argc, argv);
    // Set before the wake, so that the loop below finds it true once its wait is cut short.
    finished = true;
    WakeWindow();
  });
  while (!finished.load())
    Step();
  // After the join nothing else touches status, the recorder or the recordings, so FinishRun can
  // use them from this thread.
  worker.join();
  pc.SetListener(nullptr);
  CloseWindow();
  FinishRun();
  return status != 0 ? status : (writeFailed ? 1 : 0);
}

// After the run: F11's recording if one is on, the run's video and its key
// recording.
void WINDOWHOST::FinishRun() {
  // A recording still on ends with the last frame the program showed.
  if (recording != nullptr)
    FinishRecording(lastFrame);
  std::string error;
  if (video != nullptr && !video->Finish(error)) {
    std::fprintf(stderr, "%s: video: %s\n", settings.programName.c_str(), error.c_str());
    writeFailed = true;
  }
  // The recorder takes down keys in every run, since F11 needs them too; the whole run is written
  // only when a file was asked for.
  if (!settings.recordKeysFile.empty() &&
      !recorder.Write(settings.recordKeysFile, settings.recordHeader, error)) {
    std::fprintf(stderr, "%s: key recording: %s\n", settings.programName.c_str(), error.c_str());
    writeFailed = true;
  }
}

// ---- Keys on their way to the program --------------------------------------

void WINDOWHOST::Queue(uint8_t byte) {
  // The time stamp lets DeliverLateKeys tell how long each byte has waited for a frame.
  std::lock_guard<std::mutex> guard(keyLock);
  pendingKeys.push_back(PENDINGKEY{byte, SteadyMicroseconds()});
}

// The queue's size is read under the lock, so this takes exactly the bytes waiting at that moment.
void WINDOWHOST::Deliver(KEYWHEN when, uint64_t at) {
  std::lock_guard<std::mutex> guard(keyLock);
  DeliverFirst(pendingKeys.size(), when, at);
}

// Under the lock, so that keys reach the program in the order typed, whichever
// thread delivers them.
void WINDOWHOST::DeliverFirst(size_t count, KEYWHEN when, uint64_t at) {
  if (count == 0)
    return;
  std::vector<uint8_t> bytes;
  for (size_t i = 0; i < count; ++i)
    bytes.push_back(pendingKeys[i].byte);
  // Recorded and raised under one lock, so the key script has the bytes in the order the program
  // got them, as one event at this frame or time.
  recorder.Add(when, at, bytes);
  for (uint8_t b : bytes)
    pc.RaiseKeyboardInterrupt(b);
  // Only the front goes; younger bytes keep their place and their time stamps.
  pendingKeys.erase(pendingKeys.begin(), pendingKeys.begin() + static_cast<std::ptrdiff_t>(count));
}

// Only the keys that have waited long enough, so that a release and the
// next press keep the time between them (the benchmark waits for Escape to
// be let go before it waits for the next press).
void WINDOWHOST::DeliverLateKeys() {
  // This serves a program that shows no frames for a while, such as one waiting for a key;
  // otherwise OnFrameShown empties the queue first.
  std::lock_guard<std::mutex> guard(keyLock);
  // A different wait applies until the program has taken the keyboard, when OnVectorSet is still
  // to deliver the queue as frame 0.
  const int64_t wait = keyboardTaken.load() ? KEY_WAIT_US : KEY_WAIT_BEFORE_US;
  const int64_t now = SteadyMicroseconds();
  size_t late = 0;
  // Stops at the first byte that is too young, so no later byte overtakes it. With a wait of 100
  // ms and ages of 150, 120 and 30 ms, two bytes go.
  while (late < pendingKeys.size() && now - pendingKeys[late].sinceUs >= wait)
    ++late;
  // The time is the machine's clock in milliseconds, the unit in which a key script's timed events
  // are played.
  DeliverFirst(late, KEYWHEN::TIME, static_cast<uint64_t>(pc.ClockMicroseconds() / 1000));
}

// Vector 9 is the keyboard interrupt. Setting it to the BIOS handler does not count as taking the
// keyboard, and only the first real handler does; later changes are ignored.
void WINDOWHOST::OnVectorSet(uint8_t vector) {
  // Frame 0 is the moment the program takes the keyboard.
  if (vector != 9 || keyboardTaken.load() || pc.Vector(9).offset == pc.BiosKeyboardVector().offset)
    return;
  keyboardTaken = true;
  Deliver(KEYWHEN::FRAME, 0);
}

// ---- Recording with F11 (the program's thread) -------------------------------

void WINDOWHOST::StartRecording(uint64_t frame) {
  const std::string& name = settings.programName;
  std::string error;
  // An empty stem means that no name could be had; recording then stays null and the program runs
  // on.
  recordingStem = ClaimNumberedName(settings.screenshotFolder, name, ".gif", ".keys", error);
  if (recordingStem.empty()) {
    std::fprintf(stderr, "%s: no recording: %s\n", name.c_str(), error.c_str());
    return;
  }
  recording = std::make_unique<VIDEOCAPTURE>(recordingStem + ".gif", settings.recordingStep, frame);
  recordingFrom = frame;
  // The recording pointer belongs to the program's thread; this flag is what the window's thread
  // reads to change its title.
  recordingOn = true;
  WakeWindow();
  std::fprintf(stderr, "%s: recording to %s.gif (F11 stops)\n", name.c_str(), recordingStem.c_str());
}

// The video ends with this frame; the key script replays the run from its
// start to this frame, then presses Escape.
void WINDOWHOST::FinishRecording(uint64_t frame) {
  const std::string& name = settings.programName;
  std::string error;
  // Video and key script are finished independently: a failed video is deleted, yet the keys are
  // still written.
  const bool videoOk = recording->Finish(error);
  if (!videoOk) {
    std::fprintf(stderr, "%s: recording: %s\n", name.c_str(), error.c_str());
    std::remove((recordingStem + ".gif").c_str());
  }
  // With a start at frame 120 and a stop at 300, the header ends with "shows frames 120 to 300."
  const std::string header = settings.recordHeader + "\nThe video " + recordingStem + ".gif shows frames " +
                             std::to_string(recordingFrom) + " to " + std::to_string(frame) + ".";
  const bool keysOk = recorder.Write(recordingStem + ".keys", header, error, frame, frame);
  if (!keysOk)
    std::fprintf(stderr, "%s: recording: %s\n", name.c_str(), error.c_str());
  if (videoOk && keysOk)
    std::fprintf(stderr, "%s: recording saved to %s.gif and %s.keys\n", name.c_str(), recordingStem.c_str(),
                 recordingStem.c_str());
  // OnFrameShown takes a null pointer to mean that no recording is on, so the next F11 starts a
  // new one.
  recording.reset();
  recordingOn = false;
  WakeWindow();
}

// ---- The program's thread --------------------------------------------------

void WINDOWHOST::OnFrameShown(uint64_t frameNumber) {
  // Kept for FinishRun, which has to end an open recording after the program is gone.
  lastFrame = frameNumber;
  closing.OnFrameShown();
  WakeWindow();
  // Also before the window has opened: the first frames must not rush.
  if (settings.pace && !withoutDisplay.load() && !closing.Started())
    Pace();
  if (video != nullptr)
    video->OnFrameShown(frameNumber, pc.Monitor());
  // F11's recording starts with this frame, or ends with it.
  const bool toggle = recordRequested.exchange(false);
  // Decided before StartRecording can set the pointer; tested afterwards, a recording just begun
  // would be stopped on its first frame.
  const bool stop = toggle && recording != nullptr;
  if (toggle && !stop)
    StartRecording(frameNumber);
  // Placed between start and stop so that both end frames are offered to the video: F11 at frames
  // 10 and 20 covers 10 to 20 inclusive.
  if (recording != nullptr)
    recording->OnFrameShown(frameNumber, pc.Monitor());
  if (stop)
    FinishRecording(frameNumber);
  // After their frame, as a key script's frame events.
  Deliver(KEYWHEN::FRAME, frameNumber);
}

// Holds the program back until this frame is due by the machine's clock. Keys typed during the
// wait still go out with this frame, because OnFrameShown delivers them last.
void WINDOWHOST::Pace() {
  // The give-up time below is three frame times; at 60 frames a second that would be 50 ms.
  const int64_t due = pacer.DueAt(pc.ClockMicroseconds());
  // Bounded in real time too, in case the machine's clock stands still.
  const int64_t giveUp = SteadyMicroseconds() + 3 * 1000000 / VGASTATUS::FRAMES_PER_SECOND;
  for (;;) {
    int64_t left = due - pc.ClockMicroseconds();
    if (left <= 0 || closing.Started() || SteadyMicroseconds() >= giveUp)
      return;
    // Sleeps at most 5 ms at a time, so a request to close ends the wait soon.
    std::this_thread::sleep_for(std::chrono::microseconds(std::min<int64_t>(left, 5000)));
  }
}

// Can be called from either thread. Until OpenWindow has registered the event type there is
// nothing to push, and Step's short waits do the job. wakePending keeps at most one wake in SDL's
// queue however fast frames come; HandleEvent clears it.
void WINDOWHOST::WakeWindow() {
  uint32_t type = wakeEvent.load();
  if (type == 0 || wakePending.exchange(true))
    return;
  SDL_Event e{};
  e.type = type;
  SDL_PushEvent(&e);
}

// ---- The window's thread ---------------------------------------------------

void WINDOWHOST::Step() {
  // One pass of the window's thread: wait briefly, handle events, move the keys along, take a new
  // picture, draw. Every wait is short because key timing and closing depend on regular passes.
  SCREEN& s = *screen;
  if (s.window != nullptr) {
    int64_t waitUs = 4000;
    // With a drawing due, waits no longer than until its time, and not at all if that has passed.
    if (s.dirty)
      waitUs = std::clamp<int64_t>(s.nextPresentUs - SteadyMicroseconds(), 0, waitUs);
    SDL_Event e;
    // Rounded up to whole milliseconds: 1200 us waits 2 ms. Rounding down would turn the last part
    // of a millisecond into a busy loop.
    if (SDL_WaitEventTimeout(&e, static_cast<int>((waitUs + 999) / 1000)) != 0) {
      HandleEvent(e);
      while (SDL_PollEvent(&e) != 0)
        HandleEvent(e);
    }
  } else {
    // Without a window there are no events to wait for, so the monitor's next picture ends the
    // wait, or 20 ms.
    pc.Monitor().WaitForNew(s.seen, std::chrono::milliseconds(20));
  }
  if (STOPSIGNALS::Requested())
    RequestClose();
  // Both ticks can queue bytes, so they come before the delivery of late keys.
  closing.Tick(SteadyMicroseconds());
  feed.Tick(SteadyMicroseconds());
  DeliverLateKeys();
  // The title is changed here because the window belongs to this thread, while recordings start
  // and stop on the program's.
  if (s.window != nullptr && recordingOn.load() != titleRecording) {
    titleRecording = recordingOn.load();
    SDL_SetWindowTitle(s.window, Title().c_str());
  }
  if (pc.Monitor().Generation() != s.seen) {
    // Read returns the generation of the picture it copied, so a frame shown since the comparison
    // is not taken a second time.
    s.seen = pc.Monitor().Read(s.picture);
    TakePicture();
  }
  if (s.window != nullptr && s.dirty && SteadyMicroseconds() >= s.nextPresentUs)
    Present();
}

// Opens, sizes or closes the window to suit the picture just read; the drawing itself is left to
// Present.
void WINDOWHOST::TakePicture() {
  SCREEN& s = *screen;
  // Outside graphics modes there is no window; the next graphics picture opens a new one.
  if (s.picture.kind != PCDISPLAYKIND::GRAPHICS) {
    CloseWindow();
    return;
  }
  if (s.window == nullptr && !OpenWindow())
    return;
  s.textureStale = true;
  s.dirty = true;
  // Within the same mode the window is left alone, so a size the user has given it stays.
  if (s.picture.width == s.shownWidth && s.picture.height == s.shownHeight &&
      s.picture.modeNumber == s.shownMode)
    return;
  // Another mode: its title, and the window of its size unless full screen.
  s.shownWidth = s.picture.width;
  s.shownHeight = s.picture.height;
  s.shownMode = s.picture.modeNumber;
  SDL_SetWindowTitle(s.window, Title().c_str());
  int across = 1, down = 1;
  s.picture.PixelAspect(across, down);
  int scale = settings.scale;
  // This area stands if SDL cannot tell the desktop's bounds.
  SDL_Rect area{0, 0, 1024, 768};
  if (scale <= 0) {
    SDL_GetDisplayUsableBounds(std::max(0, SDL_GetWindowDisplayIndex(s.window)), &area);
    // Nine tenths leaves room for the title bar and borders: a usable 1920x1040 gives 1728x936.
    scale = FittingScale(s.picture.width, s.picture.height, across, down, settings.layout, area.w * 9 / 10,
                         area.h * 9 / 10);
  }
  InitialWindowSize(s.picture.width, s.picture.height, across, down, scale, settings.layout, s.windowedWidth,
                    s.windowedHeight);
  // A mode larger than the desktop (2560x1440 on a smaller monitor): the
  // window as large as fits at the picture's shape, drawn smaller into it.
  const int fitWidth = area.w * 9 / 10, fitHeight = area.h * 9 / 10;
  if (settings.scale <= 0 && fitWidth > 0 && fitHeight > 0 &&
      (s.windowedWidth > fitWidth || s.windowedHeight > fitHeight)) {
    // The smaller ratio keeps the picture's shape. A 2560x1440 window in 1728x936 has ratios 0.675
    // and 0.65, so it becomes about 1664x936.
    const double shrink = std::min(static_cast<double>(fitWidth) / s.windowedWidth,
                                   static_cast<double>(fitHeight) / s.windowedHeight);
    s.windowedWidth = std::max(1, static_cast<int>(s.windowedWidth * shrink));
    s.windowedHeight = std::max(1, static_cast<int>(s.windowedHeight * shrink));
  }
  // In full screen the size is only remembered, for ToggleFullscreen to use on the way back.
  if (!s.fullscreen) {
    SDL_SetWindowSize(s.window, s.windowedWidth, s.windowedHeight);
    SDL_SetWindowPosition(s.window, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED);
  }
  SDL_ShowWindow(s.window);
}

// Returns false when there is no display to use. That is remembered, so later pictures don't try
// again, and the program runs on without a window.
bool WINDOWHOST::OpenWindow() {
  SCREEN& s = *screen;
  if (s.videoFailed)
    return false;
  // Can be called at any stage, as CloseWindow copes with a half-built window. Setting
  // withoutDisplay also ends the pacing of frames.
  auto fail = [&](const char* what, const std::string& why) {
    std::fprintf(stderr, "%s: %s (%s): running without a window; press Ctrl-C to end, or use --frames N\n",
                 settings.programName.c_str(), what, why.c_str());
    s.videoFailed = true;
    withoutDisplay = true;
    CloseWindow();
    return false;
  };
  // SDL is started once and kept while windows come and go; the destructor ends it.
  if (!s.videoStarted) {
    const bool driverAsked = std::getenv("SDL_VIDEODRIVER") != nullptr;
    const bool x11 = std::getenv("DISPLAY") != nullptr, wayland = std::getenv("WAYLAND_DISPLAY") != nullptr;
    if (!driverAsked && !x11 && !wayland)
      return fail("no usable display", "DISPLAY is not set");
    // Straight to X when that is all there is, rather than through the
    // other drivers' complaints.
    if (!driverAsked && !wayland)
      SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11");
    // The stop signals stay with the host's own handlers (stopsignals.h).
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    // Hints must be set before what they govern: the driver and signal hints before SDL_Init, this
    // one before the renderer is created.
    SDL_SetHint(SDL_HINT_RENDER_VSYNC, "1");
    SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
    SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
    if (SDL_Init(SDL_INIT_VIDEO) != 0)
      return fail("no usable display", SDL_GetError());
    // Set before the driver check, so that SDL is shut down in the end even if that check fails.
    s.videoStarted = true;
    // The drivers that show nothing count as no display unless asked for.
    const char* driver = SDL_GetCurrentVideoDriver();
    if (!driverAsked && driver != nullptr &&
        (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0)) {
      return fail("no usable display", std::string("only the ") + driver + " video driver started");
    }
    uint32_t type = SDL_RegisterEvents(1);
    // SDL answers -1 when it has no event numbers left; 0 then turns the wakes off.
    wakeEvent = type == static_cast<uint32_t>(-1) ? 0 : type;
  }
  // Shown once its mode has sized it (TakePicture).
  uint32_t flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI | SDL_WINDOW_HIDDEN;
  if (s.fullscreen)
    flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  s.window = SDL_CreateWindow(settings.programName.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                              640, 480, flags);
  if (s.window == nullptr)
    return fail("cannot open a window", SDL_GetError());
  s.renderer = SDL_CreateRenderer(s.window, -1, 0);
  // If SDL's own choice of renderer fails, drawing in software is tried before giving up.
  if (s.renderer == nullptr)
    s.renderer = SDL_CreateRenderer(s.window, -1, SDL_RENDERER_SOFTWARE);
  if (s.renderer == nullptr)
    return fail("cannot draw in a window", SDL_GetError());
  SDL_RendererInfo info;
  if (SDL_GetRendererInfo(s.renderer, &info) == 0) {
    s.maxTextureWidth = info.max_texture_width;
    s.maxTextureHeight = info.max_texture_height;
  }
  SDL_DisplayMode mode;
  if (SDL_GetCurrentDisplayMode(std::max(0, SDL_GetWindowDisplayIndex(s.window)), &mode) == 0 &&
      mode.refresh_rate > 0)
    s.refreshUs = 1000000 / mode.refresh_rate;
  // The program's keys, not text: no input method in between.
  SDL_StopTextInput();
  // Forgets the shown mode, so that TakePicture sizes the new window and shows it even when the
  // mode is the same as before.
  s.shownWidth = s.shownHeight = 0;
  s.shownMode = 0xFFFF;
  return true;
}

void WINDOWHOST::CloseWindow() {
  SCREEN& s = *screen;
  if (s.window == nullptr)
    return;
  // A closed window gets no more key releases, so keys still held would stay down in the program.
  feed.ReleaseAll();
  // The texture belongs to the renderer and the renderer to the window, so they are destroyed in
  // that order.
  if (s.texture != nullptr)
    SDL_DestroyTexture(s.texture);
  if (s.renderer != nullptr)
    SDL_DestroyRenderer(s.renderer);
  SDL_DestroyWindow(s.window);
  s.texture = nullptr;
  s.renderer = nullptr;
  s.window = nullptr;
  s.textureWidth = s.textureHeight = 0;
}

// Draws the current picture into the window. The texture holds the picture enlarged by whole
// factors, and SDL scales it to its final size.
void WINDOWHOST::Present() {
  SCREEN& s = *screen;
  int outputWidth = 0, outputHeight = 0;
  // On failure the window stays dirty, so a later pass tries again.
  if (SDL_GetRendererOutputSize(s.renderer, &outputWidth, &outputHeight) != 0)
    return;
  int across = 1, down = 1;
  s.picture.PixelAspect(across, down);
  WINDOWLAYOUTOPTIONS options = settings.layout;
  options.maxTextureWidth = s.maxTextureWidth;
  options.maxTextureHeight = s.maxTextureHeight;
  WINDOWLAYOUT layout =
      LayOutPicture(s.picture.width, s.picture.height, across, down, outputWidth, outputHeight, options);
  // A resize that leaves both factors unchanged uses the filled texture again; only its place on
  // the screen differs.
  if (s.textureStale || layout.xFactor != s.xFactor || layout.yFactor != s.yFactor) {
    // A 320x200 picture with factors 3 and 4 needs a 960x800 texture, whose rows are 960 * 4 =
    // 3840 bytes.
    const int w = s.picture.width * layout.xFactor, h = s.picture.height * layout.yFactor;
    if (s.texture == nullptr || w != s.textureWidth || h != s.textureHeight) {
      if (s.texture != nullptr)
        SDL_DestroyTexture(s.texture);
      s.texture = SDL_CreateTexture(s.renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, w, h);
      s.textureWidth = s.texture != nullptr ? w : 0;
      s.textureHeight = s.texture != nullptr ? h : 0;
    }
    if (s.texture != nullptr) {
      ExpandPicture(s.picture, layout.xFactor, layout.yFactor, s.pixels);
      SDL_UpdateTexture(s.texture, nullptr, s.pixels.data(), w * static_cast<int>(sizeof(uint32_t)));
    }
    s.xFactor = layout.xFactor;
    s.yFactor = layout.yFactor;
    s.textureStale = false;
  }
  // Black fills whatever the picture leaves free around it.
  SDL_SetRenderDrawColor(s.renderer, 0, 0, 0, 255);
  SDL_RenderClear(s.renderer);
  if (s.texture != nullptr) {
    SDL_SetTextureScaleMode(s.texture, layout.linearPass ? SDL_ScaleModeLinear : SDL_ScaleModeNearest);
    SDL_Rect to{layout.x, layout.y, layout.width, layout.height};
    SDL_RenderCopy(s.renderer, s.texture, nullptr, &to);
  }
  SDL_RenderPresent(s.renderer);
  s.dirty = false;
  // At most one drawing per refresh; pictures arriving sooner replace one another in the copy and
  // only the newest is drawn.
  s.nextPresentUs = SteadyMicroseconds() + s.refreshUs;
}

void WINDOWHOST::HandleEvent(const SDL_Event& e) {
  SCREEN& s = *screen;
  if (e.type == wakeEvent.load() && e.type != 0) {
    // Cleared before Step looks at the monitor, so a frame shown from here on can push a new wake.
    // The event carries nothing itself; its purpose is to end the wait.
    wakePending = false;
    return;
  }
  switch (e.type) {
  case SDL_QUIT:
    RequestClose();
    break;
  case SDL_WINDOWEVENT:
    switch (e.window.event) {
    case SDL_WINDOWEVENT_CLOSE:
      RequestClose();
      break;
    case SDL_WINDOWEVENT_FOCUS_LOST:
      // Releases made while another window has the focus don't arrive here.
      feed.ReleaseAll();
      break;
    case SDL_WINDOWEVENT_SHOWN:
    case SDL_WINDOWEVENT_EXPOSED:
    case SDL_WINDOWEVENT_RESIZED:
    case SDL_WINDOWEVENT_SIZE_CHANGED:
      s.dirty = true;
      break;
    default:
      break;
    }
    break;
  case SDL_KEYDOWN: {
    bool alt = (e.key.keysym.mod & KMOD_ALT) != 0;
    // The feed queues the program's keys itself and returns only those meant for the host.
    switch (feed.KeyDown(e.key.keysym.scancode, alt, e.key.repeat != 0)) {
    case HOSTKEY::SCREENSHOT:
      SaveScreen();
      break;
    case HOSTKEY::FULLSCREEN:
      ToggleFullscreen();
      break;
    case HOSTKEY::RECORD:
      // Started and stopped on the program's thread, right after a frame.
      recordRequested = true;
      break;
    case HOSTKEY::NONE:
      break;
    }
    break;
  }
  case SDL_KEYUP:
    feed.KeyUp(e.key.keysym.scancode, SteadyMicroseconds());
    break;
  default:
    break;
  }
}

// Step calls this on every pass once a stop signal has come, so only the first call may act. Typed
// keys are shut off before the closing sequence starts, and Step's ticks carry that on.
void WINDOWHOST::RequestClose() {
  if (closing.Started())
    return;
  // Also ends a wait on the real console (the benchmark's closing key).
  STOPREQUEST::Raise();
  feed.Close();
  closing.Start(SteadyMicroseconds());
}

std::string WINDOWHOST::Title() const {
  return ModeTitle(settings.programName, screen->picture) +
         (titleRecording ? " - recording (F11 stops)" : "");
}

void WINDOWHOST::ToggleFullscreen() {
  SCREEN& s = *screen;
  if (!s.fullscreen) {
    // Taken before the switch, since afterwards SDL would report the full-screen size. If a switch
    // fails, the flag keeps the state the window is really in.
    SDL_GetWindowSize(s.window, &s.windowedWidth, &s.windowedHeight);
    SDL_GetWindowPosition(s.window, &s.windowedX, &s.windowedY);
    s.fullscreen = SDL_SetWindowFullscreen(s.window, SDL_WINDOW_FULLSCREEN_DESKTOP) == 0;
  } else if (SDL_SetWindowFullscreen(s.window, 0) == 0) {
    s.fullscreen = false;
    // A window manager puts the window back itself; without one, nobody would.
    SDL_SetWindowSize(s.window, s.windowedWidth, s.windowedHeight);
    SDL_SetWindowPosition(s.window, s.windowedX, s.windowedY);
  }
  s.dirty = true;
}

// Saves the last picture read from the monitor, at its own size and not as scaled in the window.
void WINDOWHOST::SaveScreen() {
  std::string error;
  std::string path = SaveScreenshot(screen->picture, settings.screenshotFolder, settings.programName, error);
  if (path.empty()) {
    std::fprintf(stderr, "%s: no screenshot: %s\n", settings.programName.c_str(), error.c_str());
    return;
  }
  // With an error code, absolute does not throw; if it fails, the message shows the path as it was
  // returned.
  std::error_code ec;
  std::filesystem::path shown = std::filesystem::absolute(path, ec);
  std::fprintf(stderr, "%s: screenshot saved to %s\n", settings.programName.c_str(),
               (ec ? path : shown.lexically_normal().string()).c_str());
}
