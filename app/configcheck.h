// The scene file's checker: reads the file again with the reader's own
// patterns, in the reader's order, and says what went wrong, one warning a
// line naming the file and the line. It never changes what the reader did;
// its warnings go to standard error.
#pragma once

#include <string>
#include <vector>

// One line of the scene file as the reader takes it.
struct CONFIGLINE {
  const char* pattern; // the reader's formatted-input pattern
  const char* shown;   // how the line is written, values in angle brackets
  const char* key;     // the key ("VIEW DISTANCE"), or null for BEGIN, END, section names
  const char* section; // the section it belongs to
  enum class KIND { LAYOUT, NUMBERS, INTEGERS, FLAG, MODE, TYPE, FILE, HAZE_FILE, BACKGROUND_FILE } kind;
  int values; // conversions in the pattern
};

// The reader's lines, in order.
const std::vector<CONFIGLINE>& ConfigLines();

// The screen modes and texture types, as the file spells them.
const std::vector<std::string>& ConfigModes();
const std::vector<std::string>& ConfigTextureTypes();

// Warnings about the scene file: lines that no pattern took and the values
// left unread because of them, flag words that are not exactly YES or NO,
// an unknown mode or texture type, files named that do not exist (looked up
// as the program opens them, from the current folder), and text after the
// last section. Empty when all is well. Each begins "FILE:LINE: ", or
// "FILE: " when it is about the whole file (one that cannot be opened).
std::vector<std::string> CheckConfigFile(const std::string& fileName);

// The file's layout for --help: every line in order, values in brackets.
std::string ConfigLayoutText();
