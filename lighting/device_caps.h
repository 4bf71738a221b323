// What one device's capability XML yields. Numbers are read as signed 32-bit values
// and kept as their bit pattern (sign-extended into the 64-bit fields).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct effect_caps {
  std::string name;
  uint32_t id = 0;
  int32_t synchronizable = 0;
  int32_t direction_supported = 0;
  int32_t speed_supported = 0;
  uint64_t default_speed = 0;
  uint64_t default_direction = 0;
  uint64_t max_speed = 0;
  uint64_t max_direction = 0;
};

struct device_caps {
  std::string version;
  uint32_t type = 0;
  std::string name;
  std::string model;
  std::string fwinfo;
  uint32_t id = 0;
  uint32_t led_count = 0;
  uint32_t width = 0;
  uint32_t height = 0;
  std::vector<std::string> led_names;
  std::vector<effect_caps> effects;
  uint8_t smb_idx = 0;
  std::string xml;  // the whole capability XML as 8-bit text
};
