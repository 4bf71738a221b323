#include "key_chord.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "daily_log.h"

namespace {
// Records the chord as text: "d41" press, "u41" release, "p10" pause.
class RecordingOutput : public support::KeyOutput {
 public:
  void Key(uint8_t virtual_key, uint32_t flags) override {
    char event[16];
    std::snprintf(event, sizeof event, "%s%02x",
                  flags == 1 ? "d" : flags == 3 ? "u" : "?", virtual_key);
    events.push_back(event);
  }
  void Pause(unsigned ms) override { events.push_back("p" + std::to_string(ms)); }
  std::vector<std::string> events;
};

struct ChordCase {
  uint32_t key0, key1, key2;
  std::vector<std::string> events;
};

class KeyChord : public ::testing::TestWithParam<ChordCase> {};

TEST_P(KeyChord, SendsEventsInOrderWithPauses) {
  const ChordCase& chord = GetParam();
  RecordingOutput output;
  support::DailyLog log("Tessaline");
  support::SendKeyChord(chord.key0, chord.key1, chord.key2, output, log);
  EXPECT_EQ(output.events, chord.events);
}

INSTANTIATE_TEST_SUITE_P(
    Chords, KeyChord,
    ::testing::Values(
        ChordCase{0x41, 0, 0, {"d41", "p10", "u41", "p10"}},
        ChordCase{0x11, 0x10, 0x41,
                  {"d11", "p10", "d10", "p10", "d41", "p10", "u41", "p10", "u10", "p10", "u11",
                   "p10"}},
        // Only the low byte is the virtual key, but any non-zero value sends events.
        ChordCase{0x141, 0, 0, {"d41", "p10", "u41", "p10"}},
        ChordCase{0x100, 0, 0, {"d00", "p10", "u00", "p10"}},
        ChordCase{0xFFFFFFFF, 0, 0, {"dff", "p10", "uff", "p10"}},
        ChordCase{0, 0x10, 0, {"d10", "p10", "u10", "p10"}},
        ChordCase{0, 0, 0x20, {"d20", "p10", "u20", "p10"}},
        ChordCase{0, 0, 0, {}}));
}  // namespace
