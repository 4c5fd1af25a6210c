// The emulated PC's blocks: DAC, memory window, retrace, interrupt
// controller, video BIOS and VESA functions, DPMI host, published picture.
#include <gtest/gtest.h>

#include <cstring>

#include "platform/pc/pcmachine.h"
#include "platform/pc/vgastatus.h"
#include "tests/support/pcfixture.h"

namespace {

// Drives the emulated machine as a program would, through ports, software interrupts and linear
// addresses, and checks the registers, memory or picture that result. Regs fills four registers;
// Bios sends them through interrupt 10h and returns the answer. Int386x also carries segment
// registers and reaches the DPMI host on 31h and DOS on 21h. Mode, bank, row length and DAC
// contents stay in the machine between calls, so order within a test matters. A picture reaches
// the monitor through FrameShown, so drawing has to come before it.
INTREGS Regs(uint32_t eax, uint32_t ebx = 0, uint32_t ecx = 0, uint32_t edx = 0) {
  INTREGS r;
  r.eax = eax;
  r.ebx = ebx;
  r.ecx = ecx;
  r.edx = edx;
  return r;
}

// The same structure serves as input and output, so registers the call leaves alone come back as
// they were passed.
INTREGS Bios(uint32_t eax, uint32_t ebx = 0, uint32_t ecx = 0, uint32_t edx = 0) {
  INTREGS r = Regs(eax, ebx, ecx, edx);
  ThePC().Int386(0x10, &r, &r);
  return r;
}

} // namespace

using PcDac = PCTEST;
using PcMemoryWindow = PCTEST;
using PcRetrace = PCTEST;
using PcVideoBios = PCTEST;
using PcDpmi = PCTEST;
using PcPicture = PCTEST;
using PcKeyboardLine = PCTEST;

TEST_F(PcDac, WritesKeepSixBitsAndTheIndexAdvancesEveryThirdByte) {
  pc.OutPort(0x3C8, 254);
  const uint8_t bytes[] = {0xFF, 0x40, 0x3F, 1, 2, 3, 4, 5, 6};
  for (uint8_t b : bytes)
    pc.OutPort(0x3C9, b);
  EXPECT_EQ(pc.InPort(0x3C8), 1); // 254, 255, then wrapped to 0 and on to 1
  // Port 3C7h sets the index for reading, 3C8h the one for writing. Of the bytes written above,
  // 0xFF reads back as 0x3F and 0x40 as 0, since only the low six bits are kept.
  pc.OutPort(0x3C7, 254);
  const uint8_t expected[] = {0x3F, 0x00, 0x3F, 1, 2, 3, 4, 5, 6};
  for (uint8_t e : expected)
    EXPECT_EQ(pc.InPort(0x3C9), e);
}

TEST_F(PcDac, AnEntryChangesOnlyWhenItsThirdComponentArrives) {
  pc.OutPort(0x3C8, 7);
  pc.OutPort(0x3C9, 10);
  pc.OutPort(0x3C9, 20);
  std::array<uint8_t, 768> dac{};
  uint8_t mask = 0;
  // Entry 7 starts at byte 7 * 3 = 21. The two components sent so far are held back and must not
  // show.
  pc.Dac().Read(dac, mask);
  EXPECT_EQ(dac[21], 0x2A); // still the default colour 7
  pc.OutPort(0x3C9, 30);
  pc.Dac().Read(dac, mask);
  EXPECT_EQ(dac[21], 10);
  EXPECT_EQ(dac[22], 20);
  EXPECT_EQ(dac[23], 30);
}

TEST_F(PcMemoryWindow, TheWindowShowsTheSelectedBank) {
  // Byte 5 of bank 1, as a bank is 64 KB. It appears at A0005h only once DX = 1 has selected that
  // bank.
  pc.Video().Data()[0x10000 + 5] = 0xAB;
  ASSERT_NE(pc.Linear(0xA0005), nullptr);
  EXPECT_EQ(*pc.Linear(0xA0005), 0);
  INTREGS r = Bios(0x4F05, 0, 0, 1);
  // 4Fh in AL says the function exists, and 0 in AH that it worked; a refusal reads 014Fh.
  EXPECT_EQ(Reg16(r.eax), 0x004F);
  EXPECT_EQ(*pc.Linear(0xA0005), 0xAB);
  EXPECT_EQ(pc.VideoBios().BankSwitches(), 1u);
}

TEST_F(PcMemoryWindow, RangesThatLeaveARegionHaveNoPointer) {
  EXPECT_NE(pc.Linear(0xA0000, 0x10000), nullptr);
  EXPECT_EQ(pc.Linear(0xA0000, 0x10001), nullptr);
  EXPECT_EQ(pc.Linear(0x9FFFF, 2), nullptr);
  EXPECT_NE(pc.Linear(0xC0000, 16), nullptr);
  EXPECT_EQ(pc.Linear(0xFFFFF, 2), nullptr);
  EXPECT_EQ(pc.Linear(0x300000, 1), nullptr);
  // The end of this range wraps past 32 bits to 10h, so a plain comparison of end addresses would
  // take it for low memory.
  EXPECT_EQ(pc.Linear(0xFFFFFFF0u, 0x20), nullptr);
}

TEST_F(PcRetrace, BitThreeFollowsSeventyFramesASecond) {
  MANUALCLOCK clock;
  pc.SetClock(&clock);
  struct Case {
    int64_t us;
    // Bit 3 is the vertical retrace and bit 0 says that no picture is being drawn, so both
    // together give 0x09.
    uint8_t status;
  };
  // A frame lasts 14285.7 us; the retrace its first twentieth (714 us).
  const Case cases[] = {{0, 0x09},     {714, 0x09},   {715, 0x00},   {14285, 0x00},
                        {14286, 0x09}, {28572, 0x09}, {28571, 0x00}, {1000000, 0x09}};
  for (const Case& c : cases) {
    // The status depends on the time alone, so the clock may step back from 28572 to 28571. The
    // third frame starts at 28571.4 us, between those two.
    clock.Set(c.us);
    EXPECT_EQ(pc.InPort(0x3DA), c.status) << c.us << " us";
  }
}

TEST_F(PcRetrace, TheTickClockCountsHundredths) {
  MANUALCLOCK clock;
  pc.SetClock(&clock);
  clock.Set(1234567);
  // A tick is 10000 us, so 1234567 us is 123.4 ticks, and the fraction is dropped.
  EXPECT_EQ(pc.ClockTicks(), 123);
}

TEST_F(PcVideoBios, ModeSetsAndTheirRefusals) {
  struct Case {
    const char* what;
    uint32_t eax, ebx, ecx, edx;
    uint16_t ax; // AX after the call
  };
  // The rows share one machine: 639 pixels is too short because the first row set a mode 640 wide,
  // and the refusals in between leave that mode in force. The 8 MB of memory make 128 banks,
  // numbered 0 to 127. A function the adapter lacks leaves AX unchanged.
  const Case cases[] = {
      {"set 101h", 0x4F02, 0x101, 0, 0, 0x004F},
      {"unknown mode 102h", 0x4F02, 0x102, 0, 0, 0x014F},
      {"linear frame buffer", 0x4F02, 0x4101, 0, 0, 0x014F},
      {"window B", 0x4F05, 0x0001, 0, 0, 0x014F},
      {"bank 128 of 128", 0x4F05, 0, 0, 128, 0x014F},
      {"bank 127", 0x4F05, 0, 0, 127, 0x004F},
      {"row shorter than the mode", 0x4F06, 0, 639, 0, 0x014F},
      {"row of 1024 pixels", 0x4F06, 0, 1024, 0, 0x004F},
      {"function the adapter lacks", 0x4F10, 0, 0, 0, 0x4F10},
  };
  for (const Case& c : cases) {
    INTREGS r = Bios(c.eax, c.ebx, c.ecx, c.edx);
    EXPECT_EQ(Reg16(r.eax), c.ax) << c.what;
  }
  // BL = 1 asks for the row length instead of setting it, so it reports the 1024 left by the
  // table.
  INTREGS r = Bios(0x4F06, 1);
  EXPECT_EQ(Reg16(r.ebx), 1024);
  EXPECT_EQ(Reg16(r.edx), 8192); // 8 MB hold 8192 such rows
}

TEST_F(PcVideoBios, ASmallerAdapterRefusesWhatDoesNotFit) {
  Fresh(PCCONFIG{512 * 1024, true});
  EXPECT_EQ(Reg16(Bios(0x4F02, 0x105).eax), 0x014F);   // 768 KB needed
  EXPECT_EQ(Reg16(Bios(0x4F02, 0x103).eax), 0x004F);   // 469 KB
  // Relies on the 600 rows of mode 103h, set by the call before.
  EXPECT_EQ(Reg16(Bios(0x4F06, 0, 1024).eax), 0x014F); // 600 KB with 1024-byte rows
}

TEST_F(PcVideoBios, APlainVgaAnswersNoVesaFunction) {
  Fresh(PCCONFIG{256 * 1024, false});
  // Without 4Fh in AL the function does not exist at all, unlike a refusal, which reads 014Fh.
  EXPECT_NE(RegLo(Bios(0x4F02, 0x101).eax), 0x4F);
  Bios(0x0013);
  EXPECT_EQ(pc.VideoBios().State().mode.number, 0x13);
}

TEST_F(PcVideoBios, ModeSetClearsUnlessAskedToKeep) {
  Bios(0x0013);
  *pc.Linear(0xA0000) = 9;
  Bios(0x0093); // bit 7: keep the memory
  EXPECT_EQ(*pc.Linear(0xA0000), 9);
  Bios(0x0013);
  EXPECT_EQ(*pc.Linear(0xA0000), 0);
  Bios(0x0003);
  // Cleared text memory holds blanks with attribute 07h, not zeros.
  EXPECT_EQ(pc.Linear(0xB8000)[0], ' ');
  EXPECT_EQ(pc.Linear(0xB8000)[1], 0x07);
}

TEST_F(PcVideoBios, ControllerInformationReachesARealModeBufferThroughDpmi) {
  // Allocate a DOS block, then let the simulated real-mode interrupt run 4F00h.
  INTREGS r = Regs(0x0100, 32);
  SEGREGS s;
  pc.SegRead(&s);
  pc.Int386x(0x31, &r, &r, &s);
  ASSERT_EQ(r.cflag, 0u);
  // One block of 32 paragraphs, 512 bytes, under two names: the segment goes to the real-mode
  // call, the selector reads the result back.
  uint16_t segment = Reg16(r.eax), selector = Reg16(r.edx);

  uint32_t rm = pc.HeapAllocate(50);
  uint8_t* call = pc.Linear(rm, 50);
  // The real-mode registers travel in this structure. Zeroing it leaves DI at 0, so ES:DI points
  // to the start of the block.
  std::memset(call, 0, 50);
  call[28] = 0x00; // EAX = 4F00h
  call[29] = 0x4F;
  call[34] = static_cast<uint8_t>(segment); // ES
  call[35] = static_cast<uint8_t>(segment >> 8);
  // Function 0300h with BL = 10h runs that interrupt in real mode, taking its registers from the
  // structure at ES:EDI.
  INTREGS d = Regs(0x0300, 0x10);
  d.edi = rm;
  SEGREGS ds;
  pc.SegRead(&ds);
  pc.Int386x(0x31, &d, &d, &ds);
  EXPECT_EQ(d.cflag, 0u);
  // A clear carry in d says only that the simulated interrupt ran. The answer of the video BIOS
  // itself comes back in the structure's EAX.
  EXPECT_EQ(call[28] | (call[29] << 8), 0x004F);

  uint8_t block[512];
  ASSERT_TRUE(pc.FarRead(selector, 0, block, 512));
  EXPECT_EQ(std::memcmp(block, "VESA", 4), 0);
  EXPECT_EQ(block[18] | (block[19] << 8), 128); // 128 banks of 64 KB
  // The mode list, through its real-mode far pointer.
  uint32_t far = block[14] | (block[15] << 8) | (block[16] << 16) | (static_cast<uint32_t>(block[17]) << 24);
  // A real-mode pointer has the segment in its high word, so the address is segment * 16 + offset.
  // Nine words of two bytes, counting the FFFFh that ends the list, make 18.
  const uint8_t* list = pc.Linear((far >> 16) * 16 + (far & 0xFFFF), 18);
  const uint16_t modes[] = {0x100, 0x101, 0x103, 0x105, 0x107, 0x120, 0x121, 0x122, 0xFFFF};
  for (int i = 0; i < 9; ++i)
    EXPECT_EQ(list[2 * i] | (list[2 * i + 1] << 8), modes[i]);
  EXPECT_FALSE(pc.FarRead(selector, 500, block, 13)); // past the 512-byte limit
  pc.HeapFree(rm);
}

TEST_F(PcVideoBios, ProtectedModeCallsCannotPassABuffer) {
  // Int386 carries no segment registers, so there is no ES to point to a buffer and the function
  // is refused; the test above goes through DPMI for that reason.
  EXPECT_EQ(Reg16(Bios(0x4F00).eax), 0x014F);
}

TEST_F(PcDpmi, DescriptorAndDosMemoryErrorsSetTheCarry) {
  struct Case {
    const char* what;
    uint32_t eax, ebx, ecx, edx;
    uint16_t error;
  };
  // Codes from 8000h up are DPMI's own; 0008h and 0009h are DOS memory errors passed on.
  const Case cases[] = {
      {"free a selector never allocated", 0x0001, 0x0107, 0, 0, 0x8022},
      {"free the program's data selector", 0x0001, 0x0017, 0, 0, 0x8022},
      {"base of an unknown selector", 0x0007, 0x0107, 0, 0, 0x8022},
      {"free DOS memory of a plain selector", 0x0101, 0, 0, 0x0017, 0x0009},
      {"more DOS memory than there is", 0x0100, 0xFFFF, 0, 0, 0x0008},
      {"unsupported function", 0x0400, 0, 0, 0, 0x8001},
  };
  for (const Case& c : cases) {
    INTREGS r = Regs(c.eax, c.ebx, c.ecx, c.edx);
    SEGREGS s;
    pc.SegRead(&s);
    pc.Int386x(0x31, &r, &r, &s);
    EXPECT_NE(r.cflag, 0u) << c.what;
    EXPECT_EQ(Reg16(r.eax), c.error) << c.what;
  }
}

// A host that looks at no picture spares the copy; once it wants them again
// the next frame shown is published as ever.
TEST_F(PcPicture, FramesShownAreNotPublishedWhileNoHostWantsPictures) {
  Bios(0x0013);
  pc.Linear(0xA0000, 64000)[5] = 7;
  pc.SetPicturesWanted(false);
  const uint64_t before = pc.Monitor().Generation();
  pc.FrameShown();
  pc.FrameShown();
  EXPECT_EQ(pc.Monitor().Generation(), before);
  // Frames are counted even when none is published, which is why the first picture afterwards
  // carries the number 3.
  EXPECT_EQ(pc.FramesShown(), 2u);
  pc.SetPicturesWanted(true);
  pc.FrameShown();
  EXPECT_NE(pc.Monitor().Generation(), before);
  MONITORPICTURE p;
  pc.Monitor().Read(p);
  EXPECT_EQ(p.pixels[5], 7);
  EXPECT_EQ(p.framesShown, 3u);
}

TEST_F(PcPicture, AFrameShownPublishesScreenMemoryAndTheDac) {
  Bios(0x0013);
  uint8_t* screen = pc.Linear(0xA0000, 64000);
  screen[0] = 1;
  screen[319] = 2;
  screen[320 * 199] = 3;
  pc.OutPort(0x3C8, 1);
  pc.OutPort(0x3C9, 63);
  pc.OutPort(0x3C9, 32);
  pc.OutPort(0x3C9, 0);
  pc.FrameShown();
  MONITORPICTURE p;
  pc.Monitor().Read(p);
  EXPECT_EQ(p.kind, PCDISPLAYKIND::GRAPHICS);
  ASSERT_EQ(p.width, 320);
  ASSERT_EQ(p.height, 200);
  EXPECT_EQ(p.pixels[0], 1);
  EXPECT_EQ(p.pixels[319], 2);
  EXPECT_EQ(p.pixels[320 * 199], 3);
  EXPECT_EQ(p.framesShown, 1u);
  uint8_t rgb[3];
  // Six bits are stretched to eight so that full intensity stays full: 63 gives 255, and 32 gives
  // 130. Shifting by two alone would give 252 and 128.
  p.ColorOf(1, rgb);
  EXPECT_EQ(rgb[0], 255);
  EXPECT_EQ(rgb[1], 130);
  EXPECT_EQ(rgb[2], 0);
  int across = 0, down = 0;
  p.PixelAspect(across, down);
  // 320 by 200 fills a 4:3 screen, so a pixel's width to its height is (4 / 320) / (3 / 200) = 5 /
  // 6.
  EXPECT_EQ(across, 5);
  EXPECT_EQ(down, 6);
}

// The system's modes and those of today's monitors, whose wider rows span
// banks and whose pixels are square whatever the picture's shape.
TEST_F(PcPicture, BankedModesShowTheirLogicalRows) {
  const struct {
    uint16_t mode;
    int width, height, rowBytes;
  } cases[] = {{0x101, 640, 480, 1024},
               {0x107, 1280, 1024, 2048},
               {0x121, 1920, 1080, 2048},
               {0x122, 2560, 1440, 4096}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.mode);
    ASSERT_EQ(Reg16(Bios(0x4F02, c.mode).eax), 0x004F);
    ASSERT_EQ(Reg16(Bios(0x4F06, 0, static_cast<uint32_t>(c.rowBytes)).eax), 0x004F);
    // In memory rows are rowBytes apart, so in mode 101h the last pixel lies at 479 * 1024 + 639 =
    // 491135, in bank 7.
    const size_t last = static_cast<size_t>(c.height - 1) * c.rowBytes + c.width - 1;
    pc.Video().Data()[64 * c.rowBytes + 10] = 7; // row 64, column 10
    pc.Video().Data()[last] = 8;
    pc.FrameShown();
    MONITORPICTURE p;
    pc.Monitor().Read(p);
    ASSERT_EQ(p.width, c.width);
    ASSERT_EQ(p.height, c.height);
    // The published picture drops the unused end of each row. In mode 101h the pixel at 65546 in
    // video memory is at 64 * 640 + 10 = 40970 here.
    EXPECT_EQ(p.pixels[64 * static_cast<size_t>(c.width) + 10], 7);
    EXPECT_EQ(p.pixels[static_cast<size_t>(c.height) * c.width - 1], 8);
    int across = 0, down = 0;
    p.PixelAspect(across, down);
    EXPECT_EQ(across, 1);
    EXPECT_EQ(down, 1);
  }
}

namespace {
int routineRuns = 0;
void SilentRoutine() { // takes the byte but never ends the interrupt
  ++routineRuns;
}
} // namespace

TEST_F(PcKeyboardLine, ARoutineWithoutEndOfInterruptBlocksTheLine) {
  routineRuns = 0;
  SEGREGS s;
  pc.SegRead(&s);
  // DOS function 25h sets vector 09h to the routine at DS:EDX. The routine lies in the code
  // segment, so DS is given the value of CS first.
  INTREGS r = Regs(0x2509);
  r.edx = pc.CodeOffset(&SilentRoutine);
  s.ds = s.cs;
  pc.Int386x(0x21, &r, &r, &s);
  EXPECT_TRUE(pc.RaiseKeyboardInterrupt(0x1E));
  // The first interrupt is still in service, so this byte is refused and counted as lost, not kept
  // for later.
  EXPECT_FALSE(pc.RaiseKeyboardInterrupt(0x9E));
  EXPECT_EQ(routineRuns, 1);
  EXPECT_EQ(pc.KeyBytesLost(), 1u);
  // The end-of-interrupt command, which the routine left out, frees the line for the next byte.
  pc.OutPort(0x20, 0x20);
  EXPECT_TRUE(pc.RaiseKeyboardInterrupt(0x9E));
  // Two runs for three bytes: the lost one is not delivered afterwards.
  EXPECT_EQ(routineRuns, 2);
}

TEST_F(PcKeyboardLine, TheBiosRoutineAcknowledgesAndEndsTheInterrupt) {
  // No routine is installed here, so the BIOS one answers; had it not ended the interrupt, the
  // second byte would be refused as in the test above.
  EXPECT_TRUE(pc.RaiseKeyboardInterrupt(0x1E));
  EXPECT_TRUE(pc.RaiseKeyboardInterrupt(0x9E));
  EXPECT_EQ(pc.Keyboard().Acknowledged(), 2u);
  EXPECT_EQ(pc.Pic().InService(), 0);
}
