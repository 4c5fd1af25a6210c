// DPMITOOL on the emulated PC: real-mode calls, DOS memory, selectors.
#include <gtest/gtest.h>

#include "platform/globals.h"
#include "tests/support/pcfixture.h"

using DpmiTool = PCTEST;

TEST(DpmiToolAddress, MapRealToLinear) {
  struct Case {
    uint32_t far, linear;
  };
  // The upper 16 bits are the segment and the lower 16 the offset, and the address is segment * 16
  // + offset. 1234:0010 gives 0x12340 + 0x10 = 0x12350. FFFF:FFFF gives 0x10FFEF, which is not
  // wrapped at 1 MB.
  const Case cases[] = {{0xC0000000u, 0xC0000}, {0x12340010u, 0x12350}, {0xFFFFFFFFu, 0x10FFEF}, {0, 0}};
  for (const Case& c : cases)
    EXPECT_EQ(DPMITOOL::MapRealToLinear(c.far), c.linear) << std::hex << c.far;
}

TEST_F(DpmiTool, Int86xReturnsTheRoutinesRegistersButNotItsCarry) {
  INTREGS in;
  // Sets the VESA mode 640 x 480 with 256 colours. This has to come first, because the 4F06h call
  // below reports on the current mode.
  in.eax = 0x4F02;
  in.ebx = 0x101;
  INTREGS out;
  dpmiTool.Int86(0x10, &in, &out);
  ASSERT_EQ(Reg16(out.eax), 0x004F);

  // 4F06h "get" writes AX, BX, CX and DX; ESI and EDI pass through.
  in = INTREGS();
  in.eax = 0x4F06;
  in.ebx = 0x0001;
  in.esi = 0x11223344;
  in.edi = 0x55667788;
  // A marker that must survive the call, since the carry is not passed back.
  out.cflag = 0xCAFE;
  SEGREGS segs;
  dpmiTool.Int86x(0x10, &in, &out, &segs);
  EXPECT_EQ(out.eax, 0x004Fu);
  EXPECT_EQ(Reg16(out.ebx), 640);
  // BX is the line length in bytes and CX in pixels. They agree because a pixel takes one byte in
  // this mode.
  EXPECT_EQ(Reg16(out.ecx), 640);
  EXPECT_EQ(Reg16(out.edx), 13107); // 8 MB / 640
  EXPECT_EQ(out.esi, 0x11223344u);
  EXPECT_EQ(out.edi, 0x55667788u);
  EXPECT_EQ(out.cflag, 0xCAFEu);
}

TEST_F(DpmiTool, GetRmRegsWritesSegmentsOnlyWhenAsked) {
  INTREGS in;
  in.eax = 1;
  in.ebx = 2;
  in.ecx = 3;
  in.edx = 4;
  in.esi = 5;
  in.edi = 6;
  SEGREGS segs;
  segs.es = 0x1234;
  segs.ds = 0x5678;
  // No interrupt is called in between, so the values read back are just those stored here.
  dpmiTool.SetRmRegs(&in, &segs);

  INTREGS out;
  out.cflag = 7;
  dpmiTool.GetRmRegs(&out, nullptr);
  EXPECT_EQ(out.eax, 1u);
  EXPECT_EQ(out.ebx, 2u);
  EXPECT_EQ(out.ecx, 3u);
  EXPECT_EQ(out.edx, 4u);
  EXPECT_EQ(out.esi, 5u);
  EXPECT_EQ(out.edi, 6u);
  EXPECT_EQ(out.cflag, 7u);

  SEGREGS back;
  // Markers again: reading the registers back leaves fs and gs alone.
  back.fs = back.gs = 0x9999;
  dpmiTool.GetRmRegs(&out, &back);
  EXPECT_EQ(back.es, 0x1234);
  EXPECT_EQ(back.ds, 0x5678);
  EXPECT_EQ(back.cs, 0);
  EXPECT_EQ(back.ss, 0);
  EXPECT_EQ(back.fs, 0x9999);
  EXPECT_EQ(back.gs, 0x9999);

  // Without a segment record the structure gets the protected-mode selectors.
  dpmiTool.SetRmRegs(&in);
  SEGREGS current;
  pc.SegRead(&current);
  dpmiTool.GetRmRegs(&out, &back);
  EXPECT_EQ(back.es, current.es);
  EXPECT_EQ(back.ds, current.ds);
}

TEST_F(DpmiTool, DosMemoryBlockRoundTrip) {
  uint16_t selector = 0, segment = 0;
  // Sizes are in paragraphs of 16 bytes, so this asks for 512 bytes. The second segment lies
  // exactly 32 higher.
  ASSERT_EQ(dpmiTool.AllocateDOSMemory(32, &selector, &segment), 1);
  EXPECT_NE(selector, 0);
  EXPECT_GE(segment, 0x1000);
  uint16_t selector2 = 0, segment2 = 0;
  ASSERT_EQ(dpmiTool.AllocateDOSMemory(32, &selector2, &segment2), 1);
  EXPECT_EQ(segment2, segment + 32); // blocks do not overlap
  dpmiTool.FreeDOSMemory(selector);
  EXPECT_FALSE(pc.Dpmi().HasSelector(selector));
  dpmiTool.FreeDOSMemory(selector2);

  // 0xFFFF paragraphs are nearly 1 MB and cannot be had. Both outputs still hold the first block's
  // values, so the zeros below show that a failure clears them.
  EXPECT_EQ(dpmiTool.AllocateDOSMemory(0xFFFF, &selector, &segment), 0);
  EXPECT_EQ(selector, 0);
  EXPECT_EQ(segment, 0);
}

TEST_F(DpmiTool, SelectorsAllocateInRunsAndReportFailures) {
  uint16_t first = dpmiTool.AllocateSelector(2);
  ASSERT_NE(first, 0);
  // Selectors of one run lie 8 apart.
  EXPECT_TRUE(pc.Dpmi().HasSelector(first + 8));
  EXPECT_NE(dpmiTool.SetSelectorAddress(first, 0xA0000), 0);
  // The limit is the last valid offset and not a size: offset 0xFFFF can be read, 0x10000 cannot.
  EXPECT_NE(dpmiTool.SetSelectorLimit(first, 0xFFFF), 0);
  uint8_t byte = 0;
  *pc.Linear(0xA0000 + 0x1234) = 0x5A;
  EXPECT_TRUE(pc.FarRead(first, 0x1234, &byte, 1));
  EXPECT_EQ(byte, 0x5A);
  EXPECT_FALSE(pc.FarRead(first, 0x10000, &byte, 1));
  // Each selector of the run is freed by itself.
  dpmiTool.FreeSelector(first);
  dpmiTool.FreeSelector(first + 8);
  // Setting a freed selector fails and returns 0.
  EXPECT_EQ(dpmiTool.SetSelectorAddress(first, 0), 0);
  EXPECT_EQ(dpmiTool.SetSelectorLimit(first, 0), 0);
  EXPECT_EQ(dpmiTool.AllocateSelector(0), 0);
}
