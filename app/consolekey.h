// WaitForConsoleKey: one key press read from the console, unbuffered.
#pragma once

// Returns after one key on the terminal. When standard input is not a
// terminal (a script, a pipe, a test) there is nobody to press it, and it
// returns at once. A stop request (platform/stoprequest.h: Ctrl-C on the
// host) ends the wait as a key does.
void WaitForConsoleKey();
