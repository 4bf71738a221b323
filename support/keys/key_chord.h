// Key chords of up to three keys as synthesised keyboard input.
#pragma once
#include <cstdint>

namespace support {
class DailyLog;

// Where a chord's events and pauses go.
class KeyOutput {
 public:
  virtual ~KeyOutput() = default;
  virtual void Key(uint8_t virtual_key, uint32_t flags) = 0;
  virtual void Pause(unsigned ms) = 0;
};

// The system's input: SendKeyEvent and a real sleep.
class SystemKeyOutput : public KeyOutput {
 public:
  void Key(uint8_t virtual_key, uint32_t flags) override;
  void Pause(unsigned ms) override;
};

// Presses key0, key1 and key2 and releases them in reverse order, skipping keys whose
// whole value is 0, with a 10 ms pause after every event; logs the chord before and after.
void SendKeyChord(uint32_t key0, uint32_t key1, uint32_t key2, KeyOutput& output, DailyLog& log);
}  // namespace support
