// FRAMEPOOL: every part of a run done exactly once before the run returns,
// runs back to back (the workers spinning) and after a pause (asleep), runs
// from several callers at once, and the ranges a split cuts.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

#include "scene/framepool.h"

namespace {

struct TALLY {
  std::vector<std::atomic<int>> done;
  explicit TALLY(int parts) : done(static_cast<size_t>(parts)) {}
  static void Part(void* context, int part) {
    static_cast<TALLY*>(context)->done[static_cast<size_t>(part)].fetch_add(1, std::memory_order_relaxed);
  }
  bool EachOnce() const {
    for (const std::atomic<int>& d : done)
      if (d.load() != 1)
        return false;
    return true;
  }
};

} // namespace

TEST(FramePool, EveryPartOnceBeforeTheRunReturns) {
  const struct {
    int threads;
    int parts;
    int pauseMs; // between runs: long enough for the workers to sleep
  } cases[] = {{1, 5, 0}, {2, 1, 0}, {4, 3, 0}, {4, 64, 0}, {8, 200, 0}, {3, 7, 3}, {6, 12, 3}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.threads << " threads, " << c.parts << " parts, pause " << c.pauseMs);
    FRAMEPOOL pool(c.threads);
    EXPECT_EQ(pool.Threads(), c.threads);
    for (int run = 0; run < (c.pauseMs > 0 ? 4 : 300); ++run) {
      TALLY tally(c.parts);
      pool.Run(TALLY::Part, &tally, c.parts);
      ASSERT_TRUE(tally.EachOnce()) << "run " << run;
      if (c.pauseMs > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(c.pauseMs));
    }
  }
}

TEST(FramePool, RunsFromSeveralCallersDoNotMix) {
  FRAMEPOOL pool(4);
  std::atomic<bool> failed{false};
  std::vector<std::thread> callers;
  for (int k = 0; k < 3; ++k)
    callers.emplace_back([&pool, &failed, k] {
      for (int run = 0; run < 200; ++run) {
        TALLY tally(5 + k * 7);
        pool.Run(TALLY::Part, &tally, 5 + k * 7);
        if (!tally.EachOnce())
          failed = true;
      }
    });
  for (std::thread& t : callers)
    t.join();
  EXPECT_FALSE(failed.load());
}

// A run of few parts asks for as few workers, and always the same ones, so
// the others sleep and the data stays in the same caches frame after frame.
TEST(FramePool, RunsOfFewPartsUseTheSameFewThreads) {
  FRAMEPOOL pool(8);
  for (const int parts : {2, 3}) {
    SCOPED_TRACE(testing::Message() << parts << " parts");
    std::mutex lock;
    std::set<std::thread::id> seen;
    struct CALL {
      std::mutex* lock;
      std::set<std::thread::id>* seen;
    } call{&lock, &seen};
    for (int run = 0; run < 300; ++run) {
      pool.Run(
          [](void* context, int) {
            CALL& c = *static_cast<CALL*>(context);
            std::lock_guard<std::mutex> guard(*c.lock);
            c.seen->insert(std::this_thread::get_id());
          },
          &call, parts);
      if (run % 100 == 99)
        std::this_thread::sleep_for(std::chrono::milliseconds(3)); // the workers asleep
    }
    EXPECT_LE(seen.size(), static_cast<size_t>(parts));
  }
}

// A split's ranges cover [0, count) in order, without gaps or overlaps, the
// same at every call.
TEST(FramePool, SplitCutsTheSameRangesEveryTime) {
  FRAMEPOOL pool(5);
  for (const int count : {0, 1, 9, 1000, 100003}) {
    for (const int ranges : {1, 2, 7, 10}) {
      SCOPED_TRACE(testing::Message() << count << " items, " << ranges << " ranges");
      std::vector<int> begins(static_cast<size_t>(ranges), -1), ends(static_cast<size_t>(ranges), -1);
      pool.Split(count, ranges, [&](int r, int begin, int end) {
        begins[static_cast<size_t>(r)] = begin;
        ends[static_cast<size_t>(r)] = end;
      });
      EXPECT_EQ(begins[0], 0);
      EXPECT_EQ(ends[static_cast<size_t>(ranges - 1)], count);
      for (int r = 0; r < ranges; ++r) {
        EXPECT_EQ(begins[static_cast<size_t>(r)], FRAMEPOOL::RangeStart(count, ranges, r));
        EXPECT_LE(begins[static_cast<size_t>(r)], ends[static_cast<size_t>(r)]);
        if (r > 0) {
          EXPECT_EQ(begins[static_cast<size_t>(r)], ends[static_cast<size_t>(r - 1)]);
        }
      }
    }
  }
}
