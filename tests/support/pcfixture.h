// A test fixture that gives every test a freshly reset emulated PC with the
// host's clock and no host listening.
#pragma once

#include <gtest/gtest.h>

#include "platform/pc/pcmachine.h"

class PCTEST : public testing::Test {
protected:
  void SetUp() override { Fresh(); }
  void TearDown() override { Fresh(); }
  static void Fresh(const PCCONFIG& config = PCCONFIG()) {
    ThePC().SetListener(nullptr);
    ThePC().SetClock(nullptr);
    ThePC().Reset(config);
  }
  PCMACHINE& pc = ThePC();
};
