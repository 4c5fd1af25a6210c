// The frame loop allocates nothing: frames of a scene that uses every
// per-frame step (background copy, turning mesh, animated texture, keys held,
// haze, transparency, the light following the camera, a painter's sort of
// hundreds and of thousands of shapes) are drawn while every allocation of the process is
// counted. The count wraps the C library's malloc, calloc and realloc, which
// operator new also reaches, so allocations inside the C library count too.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <string>

#include <unistd.h>

#include "app/appstate.h"
#include "app/configreader.h"
#include "app/corvandel.h"
#include "app/renderer.h"
#include "app/scenesettings.h"
#include "platform/pc/scancodes.h"
#include "tests/app/scenestart.h"
#include "tests/support/pcfixture.h"

namespace {

std::atomic<bool> counting{false};
std::atomic<long> allocations{0};

[[maybe_unused]] void Count() {
  if (counting.load(std::memory_order_relaxed))
    allocations.fetch_add(1, std::memory_order_relaxed);
}

} // namespace

#if !defined(CORV_ADDRESS_SANITIZER)
extern "C" {
void* __libc_malloc(size_t size);
void* __libc_calloc(size_t count, size_t size);
void* __libc_realloc(void* block, size_t size);

void* malloc(size_t size) noexcept {
  Count();
  return __libc_malloc(size);
}

void* calloc(size_t count, size_t size) noexcept {
  Count();
  return __libc_calloc(count, size);
}

void* realloc(void* block, size_t size) noexcept {
  Count();
  return __libc_realloc(block, size);
}
}
#endif

// On one thread and on several: the pool and the bands' draw contexts are
// made before the first frame.
class FrameAllocation : public PCTEST, public ::testing::WithParamInterface<int> {};

TEST_P(FrameAllocation, FramesAllocateNothing) {
#if defined(CORV_ADDRESS_SANITIZER)
  GTEST_SKIP() << "the address sanitizer keeps malloc to itself";
#endif
  // Hundreds of shapes, and enough that the transform's, the sort's and the
  // bands' passes are shared among the threads.
  const struct {
    const char* model;
    int leastShapes;
  } models[] = {{"grid.geo", 200}, {"finegrid.geo", 16384}};
  for (const auto& m : models) {
    SCOPED_TRACE(m.model);
    renderThreads = GetParam();
    scenefiles::SCENE scene;
    scene.object = m.model;
    scene.rotate = "0.0 0.0 2.0";
    scene.texture = "frames.flc";
    scene.type = "FLIC";
    scene.background = "sky.bmp";
    scene.haze = "YES";
    scene.transparent = "YES";
    scene.follow = "YES";
    const std::string config = scenefiles::WriteConfig(scene, "allocation");

    RENDERER renderer;
    ASSERT_EQ(scenefiles::StartScene(config, renderer), 1);

    DrawFrame(renderer);
    for (PCKEY key : {PCKEY::A, PCKEY::LEFT, PCKEY::LEFTSHIFT, PCKEY::MINUS, PCKEY::F})
      pc.SendKey(key, true);
    allocations = 0;
    counting = true;
    for (int i = 0; i < 8; ++i)
      DrawFrame(renderer);
    counting = false;
    for (PCKEY key : {PCKEY::A, PCKEY::LEFT, PCKEY::LEFTSHIFT, PCKEY::MINUS, PCKEY::F})
      pc.SendKey(key, false);

    EXPECT_EQ(allocations.load(), 0);
    EXPECT_GT(renderer.system->numShapes, m.leastShapes);
    EXPECT_EQ(renderer.frames, 9);
    EXPECT_EQ(appState.textureFrame, 9 % scenefiles::ANIMATION_FRAMES);
    EXPECT_EQ(renderer.system->GetThreads(), GetParam());
    StopRenderer(renderer);
    ReleaseRenderer(renderer);
    renderThreads = 0;
  }
}

INSTANTIATE_TEST_SUITE_P(Threads, FrameAllocation, ::testing::Values(1, 4));
