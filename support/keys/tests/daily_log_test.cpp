#include "daily_log.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "file_system.h"
#include "key_chord.h"
#include "temp_folder.h"

namespace {
std::string Bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A log whose clock and current directory the test sets.
class DailyLogTest : public ::testing::Test {
 protected:
  DailyLogTest()
      : log_("Tessaline",
             support::LogSystem{[this] { return now_; },
                                [this](std::string& out) {
                                  if (!directory_readable_) return false;
                                  out = directory_;
                                  return true;
                                },
                                temp_ / "fallback"}) {}

  std::string LogFolder(const std::string& base) const {
    return base + support::kPathSeparator + "log";
  }
  std::string LogFile(const std::string& base, const std::string& name) const {
    return LogFolder(base) + support::kPathSeparator + name;
  }

  TempFolder temp_;
  support::LocalTime now_{2024, 3, 15, 13, 5, 9, 7};
  std::string directory_ = temp_.path().string();
  bool directory_readable_ = true;
  support::DailyLog log_;
};

TEST_F(DailyLogTest, WritesNothingWhileOff) {
  for (int32_t off : {0, 2, -1}) {
    log_.SetLogEnable(off);
    log_.LogPrintf("line %d", off);
    log_.LogText("text");
  }
  EXPECT_FALSE(support::PathExists(LogFolder(directory_)));
}

TEST_F(DailyLogTest, LineAndFileNameFormats) {
  log_.SetLogEnable(1);
  log_.LogPrintf("Tessaline_%x,%x,%x", 0x41u, 0u, 0xFFFFFFFFu);
  now_ = {2024, 3, 15, 9, 0, 0, 123};
  log_.LogString("second");
  EXPECT_EQ(Bytes(LogFile(directory_, "20240315_Tessaline.log")),
            "13:05:09:007 ::  Tessaline_41,0,ffffffff\r\n"
            "09:00:00:123 ::  second\r\n");
}

TEST_F(DailyLogTest, MessagesAreWrittenLiterally) {
  log_.SetLogEnable(1);
  log_.LogText("100% %d %s");
  log_.LogPrintf("%s", "%x");
  EXPECT_EQ(Bytes(LogFile(directory_, "20240315_Tessaline.log")),
            "13:05:09:007 ::  100% %d %s\r\n13:05:09:007 ::  %x\r\n");
}

TEST_F(DailyLogTest, MidnightStartsTheNewDaysFile) {
  log_.SetLogEnable(1);
  now_ = {2024, 12, 31, 23, 59, 59, 999};
  log_.LogText("old");
  now_ = {2025, 1, 1, 0, 0, 0, 0};
  log_.LogText("new");
  EXPECT_EQ(Bytes(LogFile(directory_, "20241231_Tessaline.log")), "23:59:59:999 ::  old\r\n");
  EXPECT_EQ(Bytes(LogFile(directory_, "20250101_Tessaline.log")), "00:00:00:000 ::  new\r\n");
}

TEST_F(DailyLogTest, OverwriteKeepsOnlyTheLastLine) {
  log_.SetLogEnable(1);
  log_.SetLogOverwrite(1);
  log_.LogText("first");
  log_.LogText("last");
  EXPECT_EQ(Bytes(LogFile(directory_, "20240315_Tessaline.log")), "13:05:09:007 ::  last\r\n");
}

TEST_F(DailyLogTest, FollowsTheCurrentDirectoryAndTheName) {
  log_.SetLogEnable(1);
  log_.LogText("here");
  const std::string other = temp_ / "other";
  ASSERT_TRUE(support::CreateFolder(other));
  directory_ = other;
  log_.SetLogName("Renamed");
  log_.LogText("there");
  EXPECT_EQ(Bytes(LogFile(temp_.path().string(), "20240315_Tessaline.log")),
            "13:05:09:007 ::  here\r\n");
  EXPECT_EQ(Bytes(LogFile(other, "20240315_Renamed.log")), "13:05:09:007 ::  there\r\n");
}

TEST_F(DailyLogTest, UnreadableDirectoryUsesTheFallbackButCreatesOneLevelOnly) {
  log_.SetLogEnable(1);
  directory_readable_ = false;
  log_.LogText("lost");  // the fallback folder itself does not exist
  EXPECT_FALSE(support::PathExists(temp_ / "fallback"));
  ASSERT_TRUE(support::CreateFolder(temp_ / "fallback"));
  log_.LogText("kept");
  EXPECT_EQ(Bytes(LogFile(temp_ / "fallback", "20240315_Tessaline.log")),
            "13:05:09:007 ::  kept\r\n");
}

TEST_F(DailyLogTest, LongLinesAreCutToTheirArea) {
  log_.SetLogEnable(1);
  log_.LogPrintf("%s", std::string(5000, 'x').c_str());
  const std::string bytes = Bytes(LogFile(directory_, "20240315_Tessaline.log"));
  ASSERT_EQ(bytes.size(), support::DailyLog::kLineCapacity - 1 + 2);
  EXPECT_EQ(bytes.substr(0, 18), "13:05:09:007 ::  x");
  EXPECT_EQ(bytes.substr(bytes.size() - 3), "x\r\n");
}

TEST_F(DailyLogTest, PathsBeyondTheirAreaDropTheLine) {
  log_.SetLogEnable(1);
  const std::string tail = std::string(1, support::kPathSeparator) + "log" +
                           support::kPathSeparator + "20240315_Tessaline.log";
  const size_t limit = support::DailyLog::kPathCapacity - 1;
  const size_t base = temp_.path().string().size() + 1;
  ASSERT_LT(base + tail.size() + 1, limit);
  // A folder whose log path has exactly the largest length that fits, and one longer.
  const std::string fits = temp_ / std::string(limit - tail.size() - base, 'a');
  const std::string too_long = temp_ / std::string(limit - tail.size() - base + 1, 'b');
  ASSERT_TRUE(support::CreateFolder(fits));
  ASSERT_TRUE(support::CreateFolder(too_long));

  directory_ = fits;
  log_.LogText("fits");
  directory_ = too_long;
  log_.LogText("dropped");
  EXPECT_EQ(Bytes(fits + tail), "13:05:09:007 ::  fits\r\n");
  EXPECT_FALSE(support::PathExists(LogFolder(too_long)));
}

TEST_F(DailyLogTest, ChordIsLoggedBeforeAndAfter) {
  struct NoKeys : support::KeyOutput {
    void Key(uint8_t, uint32_t) override {}
    void Pause(unsigned) override {}
  } keys;
  log_.SetLogEnable(1);
  support::SendKeyChord(0x11, 0x10, 0x41, keys, log_);
  EXPECT_EQ(Bytes(LogFile(directory_, "20240315_Tessaline.log")),
            "13:05:09:007 ::  Tessaline_11,10,41\r\n13:05:09:007 ::  Tessaline_End\r\n");
}

TEST(AppendLogLine, ModeOneEmptiesOtherModesAppend) {
  TempFolder temp;
  const std::string file = temp / "plain.log";
  ASSERT_TRUE(support::DailyLog::AppendLogLine(file, "a", 0));
  ASSERT_TRUE(support::DailyLog::AppendLogLine(file, "b", 2));
  EXPECT_EQ(Bytes(file), "a\r\nb\r\n");
  ASSERT_TRUE(support::DailyLog::AppendLogLine(file, "c", 1));
  EXPECT_EQ(Bytes(file), "c\r\n");
}
}  // namespace
