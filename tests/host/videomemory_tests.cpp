// A video capture writes its frames as they come: the viewer's peak memory
// over 10,000 captured frames is that of 200 (within 1 MB: the machine's
// noise), in both formats. Holding the frames (62.5 KB each) or 100 bytes a
// frame would show. Measured (the peak resident size the kernel reports for
// the child), not timed.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/wait.h>

#include <filesystem>
#include <string>

#include "tests/support/testsupport.h"

namespace {

// The peak resident size in KB of a headless viewer run of N frames of
// 320x200 with a video capture, and the video's size.
struct PEAK {
  long kilobytes = -1;
  uintmax_t fileSize = 0;
};

PEAK CaptureRun(int frames, const std::string& video) {
  PEAK peak;
  const pid_t pid = testsupport::SpawnProgram(
      PCVIEW_EXE, {"--frames", std::to_string(frames), "--capture-video", video, "1"}, "",
      testsupport::TempPath("videomemory-out.txt"), testsupport::TempPath("videomemory-err.txt"), nullptr);
  if (pid <= 0)
    return peak;
  int status = 0;
  rusage usage{};
  if (wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
    return peak;
  peak.kilobytes = usage.ru_maxrss;
  std::error_code ec;
  peak.fileSize = std::filesystem::file_size(video, ec);
  return peak;
}

} // namespace

TEST(VideoMemory, TenThousandFramesTakeNoMoreThanTwoHundred) {
#if defined(CORV_ADDRESS_SANITIZER)
  GTEST_SKIP() << "the address sanitizer's allocator keeps freed memory: peaks measure it, not the capture";
#endif
  for (const char* extension : {"flc", "gif"}) {
    SCOPED_TRACE(extension);
    const PEAK few = CaptureRun(200, testsupport::TempPath(std::string("videomemory-200.") + extension));
    const PEAK many = CaptureRun(10000, testsupport::TempPath(std::string("videomemory-10000.") + extension));
    ASSERT_GT(few.kilobytes, 0);
    ASSERT_GT(many.kilobytes, 0);
    EXPECT_GT(many.fileSize, few.fileSize + 100 * 1024);
    EXPECT_LT(many.kilobytes - few.kilobytes, 1024)
        << few.kilobytes << " KB for 200 frames, " << many.kilobytes << " KB for 10,000";
  }
}
