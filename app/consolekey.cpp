// WaitForConsoleKey: the terminal switched to single unechoed characters for
// one read, then put back as it was.
#include "app/consolekey.h"

#include <cerrno>

#include <termios.h>
#include <unistd.h>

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
  while (read(STDIN_FILENO, &key, 1) < 0 && errno == EINTR) {
  }
  tcsetattr(STDIN_FILENO, TCSANOW, &saved);
}
