// FILEREPLACE: what a replacement leaves behind in each kind of target folder,
// and that a failed, abandoned or interrupted write leaves the old target.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/filereplace.h"
#include "platform/filesystem.h"
#include "tests/support/testsupport.h"

using testsupport::FreshDir;
using testsupport::ListDir;
using testsupport::ReadFile;
using testsupport::WriteFile;

namespace {

// Replaces files in scratch folders through FILEREPLACE, either with one Write call that takes a
// writer callback or step by step with Open, Commit and Abandon, and then looks at the disk. In
// the table test a row pairs a function that prepares a folder with one that checks it. Further
// tests take devices, failing writers, a full disk and a signal. Directory listings are compared
// as well as contents, so a temporary file left behind fails the test. The mode helper here
// returns 0 when the file cannot be examined.
mode_t ModeOf(const std::string& path) {
  struct stat st = {};
  return stat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

// lstat looks at the name itself; stat would follow the link and describe the file behind it, so a
// link would never be recognised.
bool IsLink(const std::string& path) {
  struct stat st = {};
  return lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

// True means only that stdio took the bytes. They may still sit in its buffer, so a device without
// room can fail later, at the flush or close.
bool WriteText(FILE* file, const std::string& text) {
  return std::fwrite(text.data(), 1, text.size(), file) == text.size();
}

} // namespace

// Each case prepares a folder, replaces one name in it with "new" and checks
// what the folder holds afterwards: the new bytes where they belong, nothing
// else beside them.
TEST(FileReplace, WhatEachKindOfTargetBecomes) {
  struct Case {
    const char* what;
    std::function<std::string(const std::string& dir)> prepare; // returns the target name
    std::function<void(const std::string& dir, const std::string& target)> check;
  };
  // The umask belongs to the whole process. It is fixed here so that a new file gets 0666 & ~022 =
  // 0644 whatever the caller's setting, and is put back after the loop.
  mode_t mask = umask(022);
  // At 255 bytes there is no room on common Linux file systems for a longer name, so a temporary
  // name made by adding to this one could not be created. The lambdas hold it by reference, so it
  // must outlive the table.
  const std::string longName(255, 'n');
  const Case cases[] = {
      {"a new file gets 666 less the umask", [](const std::string& dir) { return dir + "/new.bin"; },
       [](const std::string& dir, const std::string& target) {
         EXPECT_EQ(ReadFile(target), "new");
         EXPECT_EQ(ModeOf(target), 0644u);
         EXPECT_EQ(ListDir(dir), std::vector<std::string>{"new.bin"});
       }},
      {"a private file stays private",
       [](const std::string& dir) {
         std::string target = WriteFile(dir + "/secret.bin", "old");
         // 0600 differs from the 0644 of a new file, so the check passes only if the old mode is
         // carried over.
         chmod(target.c_str(), 0600);
         return target;
       },
       [](const std::string&, const std::string& target) {
         EXPECT_EQ(ReadFile(target), "new");
         EXPECT_EQ(ModeOf(target), 0600u);
       }},
      {"an executable stays executable",
       [](const std::string& dir) {
         std::string target = WriteFile(dir + "/run.sh", "old");
         chmod(target.c_str(), 0750);
         return target;
       },
       [](const std::string&, const std::string& target) { EXPECT_EQ(ModeOf(target), 0750u); }},
      {"a link stays a link and its file is replaced",
       [](const std::string& dir) {
         std::filesystem::create_directory(dir + "/real");
         WriteFile(dir + "/real/file.bin", "old");
         // The link text is relative and resolves from the folder of the link, not from the
         // working directory of the test.
         symlink("real/file.bin", (dir + "/link.bin").c_str());
         return dir + "/link.bin";
       },
       [](const std::string& dir, const std::string& target) {
         EXPECT_TRUE(IsLink(target));
         EXPECT_EQ(ReadFile(dir + "/real/file.bin"), "new");
         EXPECT_EQ(ListDir(dir + "/real"), std::vector<std::string>{"file.bin"});
         EXPECT_EQ(ListDir(dir), (std::vector<std::string>{"link.bin", "real"}));
       }},
      {"a chain of links ending nowhere creates the file at its end",
       [](const std::string& dir) {
         symlink("second", (dir + "/first").c_str());
         // The path is first, second, missing.bin. Following one link only would put a file in
         // place of second, and missing.bin would not exist for the check.
         symlink("missing.bin", (dir + "/second").c_str());
         return dir + "/first";
       },
       [](const std::string& dir, const std::string& target) {
         EXPECT_TRUE(IsLink(target));
         EXPECT_EQ(ReadFile(dir + "/missing.bin"), "new");
       }},
      {"a target name of 255 bytes",
       [&longName](const std::string& dir) { return WriteFile(dir + "/" + longName, "old"); },
       [&longName](const std::string& dir, const std::string& target) {
         EXPECT_EQ(ReadFile(target), "new");
         EXPECT_EQ(ListDir(dir), std::vector<std::string>{longName});
       }},
      {"links planted at the temporary names of old are not followed",
       [](const std::string& dir) {
         std::string victim = WriteFile(dir + "/victim", "victim");
         for (const char* suffix : {".part", ".part0", ".tmp-XXXXXX", ".tmp"})
           symlink(victim.c_str(), (dir + "/out.bin" + suffix).c_str());
         return WriteFile(dir + "/out.bin", "old");
       },
       [](const std::string& dir, const std::string& target) {
         EXPECT_EQ(ReadFile(target), "new");
         EXPECT_EQ(ReadFile(dir + "/victim"), "victim");
         // The six names are out.bin, victim and the four links: no temporary file is left over
         // and no link was removed.
         EXPECT_EQ(ListDir(dir).size(), 6u);
       }},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The counter gives each case a folder of its own, so one case's files cannot upset the
    // listing of the next.
    std::string dir = FreshDir("replace-" + std::to_string(n++));
    std::string target = c.prepare(dir);
    EXPECT_EQ(FILEREPLACE::Write(target, [](FILE* file) { return WriteText(file, "new"); }), "");
    c.check(dir, target);
  }
  umask(mask);
}

TEST(FileReplace, TheTemporaryFileIsNewAndBesideTheTarget) {
  std::string dir = FreshDir("replace-temporary");
  std::string target = WriteFile(dir + "/out.bin", "old");
  // Several replacements of one name at once each get a file of their own.
  FILEREPLACE first(target), second(target);
  FILE* a = first.Open();
  FILE* b = second.Open();
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  EXPECT_NE(first.GetTemporaryName(), second.GetTemporaryName());
  struct stat st = {};
  // lstat again, so that a link at the temporary name would show up as not being a regular file.
  ASSERT_EQ(lstat(first.GetTemporaryName().c_str(), &st), 0);
  EXPECT_TRUE(S_ISREG(st.st_mode));
  EXPECT_EQ(st.st_size, 0);
  // Being in the target's own folder keeps the temporary file on the same file system, which a
  // rename needs.
  EXPECT_EQ(std::filesystem::path(first.GetTemporaryName()).parent_path(), std::filesystem::path(dir));
  // Searching backwards from position 0 can match only at the very start, so this is a test for
  // the prefix.
  EXPECT_EQ(std::filesystem::path(first.GetTemporaryName()).filename().string().rfind(".out.bin.", 0), 0u);
  // Until committed the target is the old file; the one committed last wins.
  EXPECT_TRUE(WriteText(a, "first"));
  EXPECT_TRUE(WriteText(b, "second"));
  EXPECT_EQ(ReadFile(target), "old");
  // The test never closes the file itself, so the commit has to get the buffered text to disk for
  // the next read to find it.
  EXPECT_EQ(first.Commit(), 1);
  EXPECT_EQ(ReadFile(target), "first");
  second.Abandon();
  EXPECT_EQ(ReadFile(target), "first");
  EXPECT_EQ(ListDir(dir), std::vector<std::string>{"out.bin"});
}

TEST(FileReplace, DevicesAreWrittenInPlaceAndTheirFailuresReported) {
  EXPECT_EQ(FILEREPLACE::Write("/dev/null", [](FILE* file) { return WriteText(file, "gone"); }), "");
  struct stat st = {};
  ASSERT_EQ(stat("/dev/null", &st), 0);
  // Still a character device: putting a renamed file over the name would have left a regular file
  // here.
  EXPECT_TRUE(S_ISCHR(st.st_mode));
  // The bytes stay buffered until the close, whose failure must not be lost.
  EXPECT_EQ(FILEREPLACE::Write("/dev/full", [](FILE* file) { return WriteText(file, "lost"); }),
            "cannot write /dev/full: No space left on device");
  EXPECT_EQ(FILESYSTEM::GetReasonText(), ": No space left on device");
}

// The expected texts differ by cause: a writer that merely returns false gives a message ending
// after the name, while a refused system call adds its reason.
TEST(FileReplace, FailuresLeaveTheOldTargetAndNothingElse) {
  std::string dir = FreshDir("replace-failures");
  std::string target = WriteFile(dir + "/out.bin", "old");
  // The writer gives up.
  EXPECT_EQ(FILEREPLACE::Write(target, [](FILE* file) { return WriteText(file, "half") && false; }),
            "cannot write " + target);
  // The replacement is dropped without a commit.
  {
    // The inner braces end the object's life before the checks. With neither Commit nor Abandon
    // called, its destructor has to remove the temporary file.
    FILEREPLACE replace(target);
    ASSERT_NE(replace.Open(), nullptr);
  }
  EXPECT_EQ(ReadFile(target), "old");
  EXPECT_EQ(ListDir(dir), std::vector<std::string>{"out.bin"});
  // Names that cannot be written say why.
  EXPECT_EQ(FILEREPLACE::Write(dir, [](FILE*) { return true; }), "cannot write " + dir + ": Is a directory");
  EXPECT_EQ(FILEREPLACE::Write(dir + "/no/such/out.bin", [](FILE*) { return true; }),
            "cannot write " + dir + "/no/such/out.bin: No such file or directory");
}

TEST(FileReplace, AFullDiskLeavesTheOldTarget) {
  std::string dir = testsupport::TempPath("replace-full-disk");
  CORV_REQUIRE_SMALL_DISK(dir, 64 * 1024);
  // The old target must be written before the disk is filled; afterwards there would be no room
  // for it.
  std::string target = WriteFile(dir + "/out.bin", "old contents");
  testsupport::FillDisk(dir);
  std::string error =
      FILEREPLACE::Write(target, [](FILE* file) { return WriteText(file, std::string(100, 'x')); });
  // 100 bytes can fit in the stdio buffer, so the writer may well report success and the lack of
  // space appear only when the buffer is written out.
  EXPECT_EQ(error, "cannot write " + target + ": No space left on device");
  EXPECT_EQ(ReadFile(target), "old contents");
  EXPECT_EQ(ListDir(dir), (std::vector<std::string>{"filler", "out.bin"}));
}

// SIGINT and SIGTERM in the middle of a write: the temporary file goes, the
// program ends as interrupted and says the target was not changed.
TEST(FileReplaceDeathTest, AnInterruptedWriteRemovesItsTemporaryFile) {
  // In this style the child starts the test program afresh and runs this test from its beginning,
  // so the folder and old target are prepared again there.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  std::string dir = FreshDir("replace-signal");
  std::string target = WriteFile(dir + "/out.bin", "old");
  for (int signal : {SIGINT, SIGTERM}) {
    // The flush puts four bytes on disk before the signal, so there is a half-written file to
    // remove. A child that survives the signal leaves through _Exit with code 0, which fails the
    // check and runs no destructor that could tidy up. The codes expected are 130 for SIGINT and
    // 143 for SIGTERM.
    EXPECT_EXIT(
        {
          std::signal(signal, SIG_DFL);
          FILEREPLACE replace(target);
          FILE* file = replace.Open();
          if (file != nullptr && WriteText(file, "half") && std::fflush(file) == 0)
            std::raise(signal);
          std::_Exit(0);
        },
        testing::ExitedWithCode(128 + signal), "cancelled; .*out.bin was not changed");
    EXPECT_EQ(ReadFile(target), "old");
    EXPECT_EQ(ListDir(dir), std::vector<std::string>{"out.bin"});
  }
}
