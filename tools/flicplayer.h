// Playing an animation on the screen for flicplay: the screen mode, the
// timing and the looping, through the graphics system's player.
#pragma once

#include <string>

class FLICFILE;

struct FLICPLAYSETTINGS {
  int loops = 0;    // 0: until Escape
  int speedMs = -1; // -1: the file's own speed
  int mode = 0;     // 0: the smallest screen mode that holds the animation
};

// Retraces to wait between frames for a speed in milliseconds (at least 1).
int RetracesForMilliseconds(int ms);
// The file's own speed in retraces: FLI speeds count 1/70 s ticks, FLC
// speeds milliseconds.
int RetracesOfFile(const FLICFILE& flic);
// The smallest screen mode (1 to 5) whose screen holds width x height, or 5.
int ModeForSize(int width, int height);
// The screen size of a mode (1 to 5).
void ModeSize(int mode, int& width, int& height);
// Sets the mode, plays, and returns to the text mode; 0, or 1 with the reason
// in message.
int PlayOnScreen(FLICFILE& flic, const FLICPLAYSETTINGS& settings, std::string& message);
