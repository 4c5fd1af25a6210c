// FILEREPLACE: the temporary name, its exclusive creation, the permissions,
// the checked close and rename, and the removal of temporary files when the
// program is interrupted or terminated.
#include "platform/filereplace.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstring>
#include <random>

#include "platform/filesystem.h"

namespace {

// Temporary names while they exist, for the signal handler. A slot is filled
// before it is marked in use, and the handler reads only marked slots.
constexpr int kSlots = 16;
struct SLOT {
  std::atomic<bool> used{false};
  std::atomic<bool> claimed{false};
  char temporary[PATH_MAX] = {};
  char target[PATH_MAX] = {};
};
SLOT slots[kSlots];

void WriteText(const char* text) {
  size_t length = std::strlen(text);
  while (length > 0) {
    ssize_t n = ::write(STDERR_FILENO, text, length);
    if (n <= 0)
      return;
    text += n;
    length -= static_cast<size_t>(n);
  }
}

// Removes every temporary file and says which targets were not changed, then
// ends the program as an interrupted program ends (exit status 128 + signal).
void OnSignal(int signal) {
  bool any = false;
  for (SLOT& s : slots) {
    if (!s.used.load(std::memory_order_acquire))
      continue;
    ::unlink(s.temporary);
    WriteText(program_invocation_short_name);
    WriteText(": cancelled; ");
    WriteText(s.target);
    WriteText(" was not changed\n");
    any = true;
  }
  if (!any) {
    std::signal(signal, SIG_DFL);
    std::raise(signal);
  }
  ::_exit(128 + signal);
}

// Takes over SIGINT and SIGTERM where the program left them at their default;
// a program with handlers of its own keeps them (and abandons its writes).
void InstallHandlers() {
  for (int signal : {SIGINT, SIGTERM}) {
    struct sigaction current = {};
    if (sigaction(signal, nullptr, &current) != 0 || current.sa_handler != SIG_DFL ||
        (current.sa_flags & SA_SIGINFO) != 0)
      continue;
    struct sigaction action = {};
    action.sa_handler = OnSignal;
    sigemptyset(&action.sa_mask);
    sigaction(signal, &action, nullptr);
  }
}

int ClaimSlot(const std::string& temporary, const std::string& target) {
  if (temporary.size() >= PATH_MAX || target.size() >= PATH_MAX)
    return -1;
  for (int i = 0; i < kSlots; ++i) {
    bool expected = false;
    if (!slots[i].claimed.compare_exchange_strong(expected, true))
      continue;
    std::memcpy(slots[i].temporary, temporary.c_str(), temporary.size() + 1);
    std::memcpy(slots[i].target, target.c_str(), target.size() + 1);
    slots[i].used.store(true, std::memory_order_release);
    return i;
  }
  return -1;
}

void ReleaseSlot(int& slot) {
  if (slot < 0)
    return;
  slots[slot].used.store(false, std::memory_order_release);
  slots[slot].claimed.store(false);
  slot = -1;
}

std::string FolderOf(const std::string& path) {
  size_t slash = path.find_last_of('/');
  if (slash == std::string::npos)
    return "";
  return slash == 0 ? "/" : path.substr(0, slash + 1);
}

// The file a name leads to through symbolic links (which may be dangling: the
// file they name is then created). The name itself when it is no link.
std::string FollowLinks(const std::string& name, int& code) {
  std::string path = name;
  for (int depth = 0; depth < 40; ++depth) {
    struct stat st = {};
    if (lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode))
      return path;
    char link[PATH_MAX];
    ssize_t n = readlink(path.c_str(), link, sizeof(link) - 1);
    if (n < 0) {
      code = errno;
      return "";
    }
    link[n] = '\0';
    path = link[0] == '/' ? std::string(link) : FolderOf(path) + link;
  }
  code = ELOOP;
  return "";
}

// ".NAME.XXXXXX" beside the file: hidden, and within the 255 bytes a name may
// have however long the target's own name is.
std::string TemporaryCandidate(const std::string& destination) {
  static const char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  thread_local std::mt19937_64 random{std::random_device{}() ^ (static_cast<uint64_t>(getpid()) << 32)};
  size_t slash = destination.find_last_of('/');
  std::string base = slash == std::string::npos ? destination : destination.substr(slash + 1);
  if (base.size() > 200)
    base.resize(200);
  std::string name = FolderOf(destination) + "." + base + ".";
  for (int i = 0; i < 6; ++i)
    name += kLetters[random() % (sizeof(kLetters) - 1)];
  return name;
}

// Why a stream that has seen a failed write failed: what flushing its buffer
// once more says, else what the file layer recorded, else the last failure of
// the system the program saw (the buffer's failed write, as a rule).
int ReasonOfFailedStream(FILE* stream) {
  int last = errno;
  std::clearerr(stream);
  int code = std::fflush(stream) != 0 ? errno : FILESYSTEM::GetReason();
  if (code == 0)
    code = last;
  return code != 0 ? code : EIO;
}

} // namespace

FILEREPLACE::FILEREPLACE(std::string targetName) : target(std::move(targetName)) {}

FILEREPLACE::~FILEREPLACE() {
  Abandon();
}

int FILEREPLACE::Fail(int code) {
  error = "cannot write " + target + ": " + std::strerror(code);
  FILESYSTEM::SetReason(code);
  return 0;
}

FILE* FILEREPLACE::Open() {
  Abandon();
  error.clear();
  FILESYSTEM::SetReason(0);
  if (target.empty()) {
    Fail(ENOENT);
    return nullptr;
  }
  int code = 0;
  destination = FollowLinks(target, code);
  if (destination.empty()) {
    Fail(code);
    return nullptr;
  }
  struct stat st = {};
  bool exists = stat(destination.c_str(), &st) == 0;
  if (!exists && errno != ENOENT) {
    Fail(errno);
    return nullptr;
  }
  if (exists && S_ISDIR(st.st_mode)) {
    Fail(EISDIR);
    return nullptr;
  }
  int fd = -1;
  if (exists && !S_ISREG(st.st_mode)) {
    fd = ::open(destination.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
      Fail(errno);
      return nullptr;
    }
  } else {
    // O_EXCL with O_CREAT never opens an existing name, nor a link planted
    // there; a new file gets 666 less the umask from the system itself.
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
      temporary = TemporaryCandidate(destination);
      fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
      if (fd < 0 && errno != EEXIST) {
        int e = errno;
        temporary.clear();
        Fail(e);
        return nullptr;
      }
    }
    if (fd < 0) {
      temporary.clear();
      Fail(EEXIST);
      return nullptr;
    }
    if (exists) {
      // The owner where allowed (the permission bits are set after, as a
      // change of owner clears the set-id bits).
      if (fchown(fd, st.st_uid, st.st_gid) != 0) {
      }
      fchmod(fd, st.st_mode & 07777);
    }
    slot = ClaimSlot(temporary, target);
    InstallHandlers();
  }
  stream = fdopen(fd, "wb");
  if (stream == nullptr) {
    int e = errno;
    ::close(fd);
    Abandon();
    Fail(e);
  }
  return stream;
}

int FILEREPLACE::Commit() {
  if (stream == nullptr) {
    if (error.empty())
      Fail(EBADF);
    return 0;
  }
  int code = 0;
  if (std::ferror(stream)) {
    code = ReasonOfFailedStream(stream); // the file fails whatever the retry says
  } else if (std::fflush(stream) != 0) {
    code = errno;
  }
  if (std::fclose(stream) != 0 && code == 0)
    code = errno;
  stream = nullptr;
  if (code == 0 && !temporary.empty() && std::rename(temporary.c_str(), destination.c_str()) != 0)
    code = errno;
  if (code != 0) {
    Abandon();
    return Fail(code);
  }
  temporary.clear();
  ReleaseSlot(slot);
  return 1;
}

void FILEREPLACE::Abandon() {
  int saved = errno;
  if (stream != nullptr)
    std::fclose(stream);
  stream = nullptr;
  if (!temporary.empty())
    ::unlink(temporary.c_str());
  temporary.clear();
  ReleaseSlot(slot);
  errno = saved;
}

std::string FILEREPLACE::Write(const std::string& targetName, const std::function<bool(FILE*)>& write) {
  FILEREPLACE replace(targetName);
  FILE* file = replace.Open();
  if (file == nullptr)
    return replace.GetError();
  if (!write(file)) {
    // The writer's own failure, with the file's reason when it had one.
    int code = std::ferror(file) ? ReasonOfFailedStream(file) : FILESYSTEM::GetReason();
    replace.Abandon();
    if (code != 0)
      replace.Fail(code);
    else
      replace.error = "cannot write " + targetName;
    return replace.GetError();
  }
  replace.Commit();
  return replace.GetError();
}
