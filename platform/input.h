// INPUT: owns the keyboard while the frame loop runs. Its interrupt routine
// replaces the keyboard handler and keeps one byte of state per scan code, so
// that the program can ask at any moment whether a key is held down.
#pragma once

#include <atomic>
#include <cstdint>

#include "platform/dciclass.h"

class INPUT : public DCIClass {
public:
  static constexpr int KEY_COUNT = 128;

  INPUT() = default;
  INPUT(const INPUT&) = delete;
  INPUT& operator=(const INPUT&) = delete;
  // Restores interrupt 9 if the routine is still installed.
  ~INPUT() override;

  int Init() override;    // installs the routine; always 1
  void DeInit() override; // removes it if installed

  // Only in the not-installed state: a second install would save itself.
  void InstallKBDHandler();
  void UnInstallKBDHandler();

  // 1 while the key with that scan code (0..127) is down; 0 otherwise and
  // for codes outside the table.
  int IsKeyDown(int scanCode);
  // Returns once the key is down; polls without pause.
  void WaitForKey(int scanCode);

  // The interrupt routine of interrupt 9.
  static void MyKBDHandler();

  int IsInstalled() const { return installed; }

private:
  int32_t installed = 0;

  // Written only by the interrupt routine, possibly on another thread; each
  // entry is one indivisible byte, read afresh on every call.
  static std::atomic<uint8_t> keyStates[KEY_COUNT];
  static uint32_t savedOffset;
  static uint16_t savedSelector;
};
