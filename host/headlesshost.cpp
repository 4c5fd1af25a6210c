// The headless screen: scripted keys, Escape after N frames, captures.
#include "host/headlesshost.h"

#include <algorithm>
#include <chrono>
#include <cstdio>

#include "host/capturefile.h"
#include "host/stopsignals.h"

namespace {

// Runs the machine without a window: it feeds scripted keys, presses Escape when the run should
// end, and saves captures, video and a key recording. Key events are split by the constructor into
// those sent when the program takes the keyboard, those tied to frames, and those sent by a timer
// thread; a second thread watches for stop signals and timed Escape. Start attaches the listener
// and starts the threads, the machine then calls OnVectorSet and OnFrameShown, and Finish stops
// the threads before it writes results.
constexpr uint8_t ESCAPE_MAKE = 0x01;
constexpr uint8_t ESCAPE_BREAK = 0x81;
constexpr int ESCAPE = 1;
constexpr int64_t FRAME_RATE = 70;
constexpr auto WATCH_PERIOD = std::chrono::milliseconds(2);

} // namespace

HEADLESSHOST::HEADLESSHOST(PCMACHINE& machine, HEADLESSSETTINGS s)
    : pc(machine), settings(std::move(s)), closing([this](uint8_t b) {
        // A stop signal's Escape presses, recorded by the clock they follow.
        recorder.Add(KEYWHEN::TIME, static_cast<uint64_t>(pc.ClockMicroseconds() / 1000), {b});
        pc.RaiseKeyboardInterrupt(b);
      }) {
  // With framesAsTime set, -1 takes the place of the frame count, because TimedEscape then presses
  // Escape by the clock.
  KEYSCHEDULE schedule =
      ScheduleKeyEvents(settings.events, settings.framesAsTime ? -1 : settings.escapeAfterFrames);
  frameZeroEvents = std::move(schedule.frameZero);
  frameEvents = std::move(schedule.frames);
  timeEvents = std::move(schedule.times);
  if (!settings.videoFile.empty())
    video = std::make_unique<VIDEOCAPTURE>(settings.videoFile, settings.videoStep);
}

HEADLESSHOST::~HEADLESSHOST() {
  Stop();
}

// May run twice, from Finish and again from the destructor: the joinable tests make the second
// call harmless.
void HEADLESSHOST::Stop() {
  pc.SetListener(nullptr);
  pc.SetPicturesWanted(true);
  {
    // The flag is set under the lock so that a thread which has just tested it cannot start
    // waiting and miss the notification.
    std::lock_guard<std::mutex> guard(timerLock);
    stopping = true;
  }
  timerWake.notify_all();
  if (timer.joinable())
    timer.join();
  if (watcher.joinable())
    watcher.join();
}

void HEADLESSHOST::Start() {
  pc.SetListener(this);
  // Only captures and videos look at the monitor here: without them a frame
  // shown is not copied into its picture.
  pc.SetPicturesWanted(!settings.capturePattern.empty() || video != nullptr);
  if (!timeEvents.empty())
    timer = std::thread([this] { RunTimeEvents(); });
  watcher = std::thread([this] { Watch(); });
}

void HEADLESSHOST::Watch() {
  std::unique_lock<std::mutex> guard(timerLock);
  while (!stopping) {
    // An early wake-up does no harm: the clock is read again below and the key steps depend on
    // elapsed time.
    timerWake.wait_for(guard, WATCH_PERIOD);
    if (stopping)
      return;
    // The lock is released while keys are handled, so Stop and the timer thread are not held up by
    // the machine.
    guard.unlock();
    const int64_t now = pc.ClockMicroseconds();
    if (STOPSIGNALS::Requested())
      closing.Start(now);
    closing.Tick(now);
    // Once a stop signal has started the closing keys, the timed presses cease, so two sources do
    // not press and release Escape against each other.
    if (settings.framesAsTime && settings.escapeAfterFrames >= 0 && !closing.Started())
      TimedEscape(now);
    guard.lock();
  }
}

void HEADLESSHOST::TimedEscape(int64_t nowUs) {
  // Negative until OnVectorSet has noted the keyboard being taken; the wait is counted from that
  // moment, not from the start of the run.
  const int64_t taken = keyboardTakenUs.load();
  if (taken < 0)
    return;
  if (timedPhaseUs < 0)
    timedPhaseUs = taken;
  if (timedDown) {
    // Escape is let go only after the program has read the press, however slow it is. The wait
    // then starts again, so a program that needs a further Escape gets one.
    if (pc.KeyReadSince(ESCAPE, timedPressBytes)) {
      pc.RaiseKeyboardInterrupt(ESCAPE_BREAK);
      timedDown = false;
      timedPhaseUs = nowUs;
    }
    return;
  }
  // Converts frames to microseconds at 70 a second: 140 frames give 2000000. The limit keeps the
  // multiplication within 64 bits.
  const int64_t waitUs =
      std::min<int64_t>(settings.escapeAfterFrames, INT64_MAX / 1000000) * 1000000 / FRAME_RATE;
  if (nowUs - timedPhaseUs >= waitUs) {
    pc.RaiseKeyboardInterrupt(ESCAPE_MAKE);
    timedPressBytes = pc.KeyBytesRaised();
    timedDown = true;
  }
}

int HEADLESSHOST::Finish() {
  // The threads must be joined first, since they add to the recorder that is written below.
  Stop();
  if (!settings.capturePattern.empty()) {
    if (settings.captureFrames.Kind() == FRAMELIST::KIND::LAST) {
      // Zero means OnFrameShown was never called, so lastPicture holds nothing to write.
      if (lastFrame == 0) {
        std::fprintf(stderr, "no frame was shown: nothing to capture\n");
        captureFailed = true;
      } else {
        Capture(lastFrame, lastPicture);
      }
    }
    if (capturesWritten == 1)
      std::fprintf(stderr, "%s: capture written to %s\n", settings.programName.c_str(), firstCapture.c_str());
    else if (capturesWritten > 1)
      std::fprintf(stderr, "%s: %d captures written, %s to %s\n", settings.programName.c_str(),
                   capturesWritten, firstCapture.c_str(), lastCapture.c_str());
    // Empty unless frames were listed, so "last" and "all" cannot fail here.
    std::vector<uint64_t> missed = settings.captureFrames.Beyond(lastFrame);
    if (!missed.empty()) {
      std::fprintf(stderr, "frame %llu to capture was never shown (the run showed %llu)\n",
                   static_cast<unsigned long long>(missed[0]), static_cast<unsigned long long>(lastFrame));
      captureFailed = true;
    }
  }
  std::string error;
  if (video != nullptr && !video->Finish(error)) {
    std::fprintf(stderr, "video: %s\n", error.c_str());
    captureFailed = true;
  }
  if (!settings.recordKeysFile.empty() &&
      !recorder.Write(settings.recordKeysFile, settings.recordHeader, error)) {
    std::fprintf(stderr, "key recording: %s\n", error.c_str());
    captureFailed = true;
  }
  return captureFailed ? 1 : 0;
}

// Records the whole event before raising its bytes, one interrupt for each byte.
void HEADLESSHOST::Deliver(const KEYEVENT& e, KEYWHEN when, uint64_t at) {
  recorder.Add(when, at, e.bytes);
  for (uint8_t b : e.bytes)
    pc.RaiseKeyboardInterrupt(b);
}

void HEADLESSHOST::OnVectorSet(uint8_t vector) {
  // Frame 0 is the moment the program takes the keyboard.
  if (vector != 9 || keyboardTaken || pc.Vector(9).offset == pc.BiosKeyboardVector().offset)
    return;
  keyboardTaken = true;
  keyboardTakenUs = pc.ClockMicroseconds();
  for (const KEYEVENT& e : frameZeroEvents)
    Deliver(e, KEYWHEN::FRAME, 0);
}

void HEADLESSHOST::OnFrameShown(uint64_t frameNumber) {
  closing.OnFrameShown();
  lastFrame = frameNumber;
  if (!settings.capturePattern.empty()) {
    if (settings.captureFrames.Kind() == FRAMELIST::KIND::LAST) {
      // Overwritten at each frame, so that Finish finds the newest picture; nothing is encoded
      // during the run.
      pc.Monitor().Read(lastPicture);
    } else if (settings.captureFrames.Contains(frameNumber)) {
      MONITORPICTURE picture;
      pc.Monitor().Read(picture);
      Capture(frameNumber, picture);
    }
  }
  if (video != nullptr)
    video->OnFrameShown(frameNumber, pc.Monitor());
  // After their frame, whoever holds the keyboard then.
  while (nextFrameEvent < frameEvents.size() && frameEvents[nextFrameEvent].at <= frameNumber)
    Deliver(frameEvents[nextFrameEvent++], KEYWHEN::FRAME, frameNumber);
}

void HEADLESSHOST::Capture(uint64_t frame, const MONITORPICTURE& picture) {
  std::string name = CaptureFileName(settings.capturePattern, frame);
  std::string error;
  if (!WriteCapturePng(name, picture, settings.squarePixels, error)) {
    std::fprintf(stderr, "capture of frame %llu: %s\n", static_cast<unsigned long long>(frame),
                 error.c_str());
    // The run goes on after a failed capture; the failure shows in the exit code from Finish.
    captureFailed = true;
    return;
  }
  if (capturesWritten++ == 0)
    firstCapture = name;
  lastCapture = name;
}

void HEADLESSHOST::RunTimeEvents() {
  for (const KEYEVENT& e : timeEvents) {
    // Milliseconds to microseconds: 1500 becomes 1500000, with the limit preventing overflow.
    const int64_t dueUs = static_cast<int64_t>(std::min<uint64_t>(e.at, INT64_MAX / 1000)) * 1000;
    std::unique_lock<std::mutex> guard(timerLock);
    while (!stopping) {
      int64_t left = dueUs - pc.ClockMicroseconds();
      if (left <= 0)
        break;
      // Sleeps at most 10 ms at a time and then reads the machine's clock again, as the due time
      // is measured on that clock. An event already due is sent at once.
      timerWake.wait_for(guard, std::chrono::microseconds(std::min<int64_t>(left, 10000)));
    }
    if (stopping)
      return;
    guard.unlock();
    Deliver(e, KEYWHEN::TIME, e.at);
  }
}
