// WaitForConsoleKey: the terminal switched to single unechoed characters for
// one read, then put back as it was. A stop request (Ctrl-C) ends the wait
// as a key does.
#include "app/consolekey.h"

#include <cerrno>

#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include "platform/stoprequest.h"

void WaitForConsoleKey() {
  if (isatty(STDIN_FILENO) == 0)
    return;
  termios saved{};
  if (tcgetattr(STDIN_FILENO, &saved) != 0)
    return;
  termios single = saved;
  single.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO));
  single.c_cc[VMIN] = 1;
  single.c_cc[VTIME] = 0;
  if (tcsetattr(STDIN_FILENO, TCSANOW, &single) != 0)
    return;
  unsigned char key = 0;
  while (!STOPREQUEST::Raised()) {
    pollfd in{STDIN_FILENO, POLLIN, 0};
    const int ready = poll(&in, 1, 50);
    if (ready < 0 && errno != EINTR)
      break;
    if (ready > 0 && (read(STDIN_FILENO, &key, 1) >= 0 || errno != EINTR))
      break;
  }
  tcsetattr(STDIN_FILENO, TCSANOW, &saved);
}
