#include "transfer/sonix_isp_poll.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <vector>

namespace {

// A download seen through a clock of the test's own: the poll's waits move the clock, and
// the library's answers follow it.
struct FakeDownload {
  std::function<int(uint64_t now)> position;
  std::function<bool(uint64_t now)> finished;
  uint64_t now = 1000;  // the poll must measure from its own start, not from 0
  std::vector<int> seen;

  bool Poll(const IspPollLimits& limits) {
    IspPollHooks hooks;
    hooks.finished = [this] { return finished(now); };
    hooks.position = [this] { return position(now); };
    hooks.progress = [this](int p) { seen.push_back(p); };
    hooks.nowMs = [this] { return now; };
    hooks.sleepMs = [this](uint32_t ms) { now += ms; };
    return PollIspDownload(hooks, limits);
  }
};

const IspPollLimits kShort{/*stallMs=*/200, /*totalMs=*/1000, /*intervalMs=*/10};

TEST(SonixIspPoll, EndsWhenTheLibrarySaysSo) {
  FakeDownload d;
  d.position = [](uint64_t now) { return static_cast<int>(std::min<uint64_t>(100, (now - 1000) / 3)); };
  d.finished = [](uint64_t now) { return now >= 1000 + 400; };  // 100 % reached at 300 ms, then 100 ms more
  EXPECT_TRUE(d.Poll(kShort));
  ASSERT_FALSE(d.seen.empty());
  EXPECT_EQ(d.seen.front(), 0);
  EXPECT_EQ(d.seen.back(), 100);
  EXPECT_TRUE(std::is_sorted(d.seen.begin(), d.seen.end()));
  EXPECT_EQ(d.now, 1000u + 400);
}

TEST(SonixIspPoll, ADownloadThatHasEndedPostsNoProgress) {
  FakeDownload d;
  d.position = [](uint64_t) { return 100; };
  d.finished = [](uint64_t) { return true; };
  EXPECT_TRUE(d.Poll(kShort));
  EXPECT_TRUE(d.seen.empty());
}

// Each way a download may never end is given up within the stall time or the whole bound.
TEST(SonixIspPoll, GivesUpADownloadThatNeverEnds) {
  struct Case {
    const char* name;
    std::function<int(uint64_t)> position;
    uint64_t givenUpAfter;  // ms from the poll's start
  } cases[] = {
      {"progress stands still", [](uint64_t) { return 40; }, 200},
      {"stands still after moving", [](uint64_t now) { return static_cast<int>(std::min<uint64_t>(40, (now - 1000) / 5)); },
       200 + 200},
      {"stands still at 100", [](uint64_t) { return 100; }, 200},
      {"changes for ever", [](uint64_t now) { return static_cast<int>((now / 10) % 100); }, 1000},
      {"changes just before each stall", [](uint64_t now) { return static_cast<int>((now - 1000) / 190 % 2); }, 1000},
      {"climbs past 100", [](uint64_t now) { return static_cast<int>(now - 1000); }, 1000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakeDownload d;
    d.position = c.position;
    d.finished = [](uint64_t) { return false; };
    EXPECT_FALSE(d.Poll(kShort));
    EXPECT_EQ(d.now - 1000, c.givenUpAfter);
    EXPECT_FALSE(d.seen.empty());
  }
}

// Without limits of its own the poll keeps the 20 s stall rule and gives a download that
// keeps moving far longer than any real one (a whole chip takes seconds to tens of seconds).
TEST(SonixIspPoll, TheProgramsLimits) {
  FakeDownload still;
  still.position = [](uint64_t) { return 40; };
  still.finished = [](uint64_t) { return false; };
  EXPECT_FALSE(still.Poll({}));
  EXPECT_GE(still.now - 1000, 20000u);
  EXPECT_LT(still.now - 1000, 20000u + 33);

  FakeDownload moving;
  moving.position = [](uint64_t now) { return static_cast<int>((now / 33) % 100); };
  moving.finished = [](uint64_t) { return false; };
  EXPECT_FALSE(moving.Poll({}));
  EXPECT_GE(moving.now - 1000, 300000u);
  EXPECT_LT(moving.now - 1000, 300000u + 33);
}

}  // namespace
