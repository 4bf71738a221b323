/*
 * Simulates the chip behind the exported calls. Chip keeps the host's settings (password, chip
 * name, ids, device mask) and the loaded image, and Start checks them before it runs the download
 * on a thread of its own. RunDownload moves the atomic progress with elapsed time as the scenario
 * dictates, sets the result code and calls Finish, which writes one flash file per selected
 * device. Finished learns of the end only by polling that thread's handle. An image comes from a
 * raw buffer, from Intel HEX text parsed here, or from an SN8 file whose path is named first and
 * whose identical bytes must then be passed in.
 */
#include "chip.h"

#include <algorithm>
#include <numeric>

#include "utf8_file.h"

namespace snxsim {
namespace {
constexpr char kSn8Magic[] = {'S', 'N', '8', 0x1A};
constexpr size_t kSn8NameBytes = 16;
// The 4-byte magic plus the 16-byte name, so the image starts at byte 20.
constexpr size_t kSn8Header = sizeof kSn8Magic + kSn8NameBytes;
// Start sets 7 when no device is selected or none with the set ids is listed, and 9 when the
// password, chip name or image is missing.
constexpr uint32_t kCantFindDevice = 7;
constexpr uint32_t kNotForThisDevice = 9;

int Nibble(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// Intel HEX with data (00), extended linear address (04) and end (01) records, every
// checksum checked; the image runs from address 0, gaps read 0xFF.
bool ParseHex(const std::string& text, std::vector<uint8_t>* image) {
  uint32_t upper = 0;
  size_t at = 0;
  while (at < text.size()) {
    size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(at, end - at);
    at = end + 1;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty()) continue;
    // A record is ':' and an even number of hex digits making at least five bytes: count, two
    // address bytes, type and checksum; ":00000001FF" is the shortest.
    if (line[0] != ':' || line.size() < 11 || line.size() % 2 == 0) return false;
    std::vector<uint8_t> bytes;
    for (size_t i = 1; i < line.size(); i += 2) {
      int hi = Nibble(line[i]), lo = Nibble(line[i + 1]);
      if (hi < 0 || lo < 0) return false;
      bytes.push_back(static_cast<uint8_t>(hi << 4 | lo));
    }
    // The count must match the data bytes, and all bytes including the checksum must sum to 0
    // modulo 256: for ":00000001FF", 0x01 + 0xFF = 0x100.
    if (bytes[0] + 5u != bytes.size() || (std::accumulate(bytes.begin(), bytes.end(), 0u) & 0xFF) != 0) return false;
    uint32_t address = upper | static_cast<uint32_t>(bytes[1]) << 8 | bytes[2];
    switch (bytes[3]) {
      case 0x00:
        // The image grows with 0xFF filler: four bytes at 0x10 into an empty image make it 0x14
        // bytes, with 0x00 to 0x0F reading 0xFF.
        if (address + bytes[0] > image->size()) image->resize(address + bytes[0], 0xFF);
        // Copies only the data, leaving out the trailing checksum byte.
        std::copy(bytes.begin() + 4, bytes.end() - 1, image->begin() + address);
        break;
      case 0x01:
        return true;
      case 0x04:
        if (bytes[0] != 2) return false;
        // The two data bytes become bits 16 to 31 of later addresses: data 00 01 gives 0x00010000.
        upper = static_cast<uint32_t>(bytes[4]) << 24 | static_cast<uint32_t>(bytes[5]) << 16;
        if (upper > 0x00100000) return false;  // far beyond any chip
        break;
      default:
        return false;
    }
  }
  // Text that ends without an end record is still accepted.
  return true;
}
}  // namespace

// The folder keeps its trailing separator; a path without one gives an empty folder, so the log
// and flash files go to the current directory.
Chip::Chip(const std::string& path) : m_folder(path.substr(0, path.find_last_of("\\/") + 1)) {
  std::string text = standins::ReadAndClose(standins::OpenUtf8File(path, "rb")), error;
  // On failure m_scenario keeps the struct defaults, which list no chips, and m_scenarioOk makes
  // every password fail.
  if (!ParseScenario(text, &m_scenario, &error)) {
    m_scenarioOk = false;
    Log("scenario " + path + ": " + error);
  }
}

void Chip::Log(const std::string& line) {
  ::AcquireSRWLockExclusive(&m_logLock);
  // The file is opened and closed for each line, appending; the lock keeps the host's calls and
  // the download thread from interleaving lines.
  if (FILE* file = standins::OpenUtf8File(m_folder + "snxhidlib.log", "ab")) {
    std::fprintf(file, "%s\n", line.c_str());
    std::fclose(file);
  }
  ::ReleaseSRWLockExclusive(&m_logLock);
}

bool Chip::SetPassword(const std::string& password) {
  m_password = m_scenarioOk && password == m_scenario.password;
  return m_password;
}

bool Chip::SetChipName(const std::string& name) {
  bool known = m_scenario.chips.count(name) > 0;
  // An unknown name clears the chip, so a later SN8 load, checksum or Start sees none.
  m_chip = known ? name : "";
  return known;
}

int Chip::SeriesOf(const std::string& name) const {
  auto it = m_scenario.chips.find(name);
  return it == m_scenario.chips.end() ? 0 : it->second;
}

bool Chip::SetVendorId(uint16_t id) {
  // Stored even when 0, though 0 answers false.
  m_vendorId = id;
  return id != 0;
}

bool Chip::SetProductId(uint16_t id) {
  m_productId = id;
  return id != 0;
}

// An SN8 file: "SN8" 1A, the chip name in 16 bytes, then the image. It must be for the
// chip that was set. The host names it in the ANSI code page, as the run-time library's
// fopen takes it.
bool Chip::LoadSn8File(const std::string& path) {
  // Cleared first so that a failed call leaves nothing for LoadSn8Buffer to match.
  m_sn8File.clear();
  FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) return false;
  std::string text = standins::ReadAndClose(file);
  if (text.size() <= kSn8Header || !std::equal(kSn8Magic, kSn8Magic + 4, text.begin())) {
    return false;
  }
  std::string name = text.substr(sizeof kSn8Magic, kSn8NameBytes);
  // The name ends at its first NUL or fills all 16 bytes: "SN32F248B" followed by NULs compares as
  // "SN32F248B".
  name.resize(std::min(name.find('\0'), name.size()));
  if (m_chip.empty() || name != m_chip) return false;
  m_sn8File.assign(text.begin(), text.end());
  return true;
}

// The bytes of the SN8 file named before: they must be that file's.
bool Chip::LoadSn8Buffer(const uint8_t* data, size_t length) {
  // The file stays kept, so the same bytes may be loaded again; a mismatch leaves m_image as it
  // was but marks nothing loaded.
  m_loaded = !m_sn8File.empty() && length == m_sn8File.size() && std::equal(data, data + length, m_sn8File.begin());
  if (m_loaded) m_image.assign(m_sn8File.begin() + kSn8Header, m_sn8File.end());
  return m_loaded;
}

bool Chip::LoadBin(const uint8_t* data, size_t length) {
  m_loaded = length > 0;
  m_image.assign(data, data + length);
  return m_loaded;
}

bool Chip::LoadHex(const uint8_t* data, size_t length) {
  m_image.clear();
  // A HEX text holding only an end record gives an empty image and fails.
  m_loaded = ParseHex(std::string(data, data + length), &m_image) && !m_image.empty();
  return m_loaded;
}

uint32_t Chip::Checksum() const {
  if (m_chip.empty() || !m_loaded) return 0;
  if (m_scenario.checksum >= 0) return static_cast<uint32_t>(m_scenario.checksum);
  // The byte sum kept to 16 bits: bytes FF and 01 give 0x0100.
  return std::accumulate(m_image.begin(), m_image.end(), 0u) & 0xFFFF;
}

int Chip::DeviceCount(uint16_t vendorId, uint16_t productId) const {
  return static_cast<int>(std::count(m_scenario.devices.begin(), m_scenario.devices.end(), std::make_pair(vendorId, productId)));
}

bool Chip::Start() {
  // Only a second Start while running answers false; every other outcome answers true and reports
  // a failure through ErrorCode, the download already finished.
  if (m_running) return false;
  m_running = true;
  m_finished = false;
  m_started = std::chrono::steady_clock::now();
  m_code = 0;
  m_position = 0;
  // The settings are checked before the devices, so a missing password gives 9 even when no device
  // is selected.
  if (!m_password || m_chip.empty() || !m_loaded) {
    m_code = kNotForThisDevice;
  } else if (m_mask == 0 || DeviceCount(m_vendorId, m_productId) == 0) {
    m_code = kCantFindDevice;
  } else {
    // m_code, m_position and m_started are set before the thread starts, since it reads them.
    m_thread = ::CreateThread(nullptr, 0, &Chip::Download, this, 0, nullptr);
    if (m_thread) return true;
    // Without a thread the download completes at once on this thread, programming devices when the
    // scenario result is 0.
    m_code = m_scenario.result;
    Finish();
  }
  m_running = false;
  m_finished = true;
  return true;
}

DWORD WINAPI Chip::Download(LPVOID chip) {
  static_cast<Chip*>(chip)->RunDownload();
  return 0;
}

// The download thread: the progress follows the time until 100, or stays at the stall (for
// ever, or for stall_ms and then on to the end), or keeps going round without an end.
void Chip::RunDownload() {
  constexpr DWORD kStepMs = 10;
  using Clock = std::chrono::steady_clock;
  Clock::time_point stalled{};
  for (;;) {
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - m_started).count();
    if (m_scenario.endless) {
      // isp_ms 0 counts as 1; with isp_ms 1000, 2350 ms in gives 35. This branch never leaves the
      // loop, so the download never ends.
      m_position = static_cast<int>(ms * 100 / std::max(m_scenario.isp_ms, 1) % 100);
      ::Sleep(kStepMs);
      continue;
    }
    // With isp_ms 1500, 600 ms in gives 40; isp_ms 0 gives 100 at once.
    int percent = m_scenario.isp_ms ? static_cast<int>(std::min<long long>(100, ms * 100 / m_scenario.isp_ms)) : 100;
    // stall_at 100 never holds the progress, since 100 breaks the loop anyway; stall_at 0 stalls
    // from the start.
    if (m_scenario.stall_at >= 0 && percent >= m_scenario.stall_at) {
      if (stalled == Clock::time_point{}) stalled = Clock::now();
      bool over = m_scenario.stall_ms >= 0 && Clock::now() - stalled >= std::chrono::milliseconds(m_scenario.stall_ms);
      // With stall_ms -1 the progress stays at stall_at for ever; otherwise, once stall_ms has
      // passed since the first stalled step, it jumps to 100.
      percent = over ? 100 : m_scenario.stall_at;
    }
    m_position = percent;
    if (percent >= 100) break;
    ::Sleep(kStepMs);
  }
  // The code is set before Finish, which programs only on 0.
  m_code = m_scenario.result;
  Finish();
}

int Chip::Progress() {
  // After a start that failed at once this reports 100; before any start, 0.
  if (!m_running) return m_finished ? 100 : 0;
  return m_position;
}

bool Chip::Finished() {
  // Polls without waiting, so a stalled or endless download keeps this false; the handle is closed
  // once, when the end is first seen.
  if (m_running && ::WaitForSingleObject(m_thread, 0) == WAIT_OBJECT_0) {
    ::CloseHandle(m_thread);
    m_thread = nullptr;
    m_running = false;
    m_finished = true;
  }
  return m_finished;
}

// The devices are programmed when the download succeeded.
void Chip::Finish() {
  if (m_code != 0) return;
  // Bits 0 to 31 of the mask: mask 5 programs devices 0 and 2, whatever DeviceCount listed.
  for (size_t device = 0; device < 32; ++device) {
    if (m_mask & (1u << device)) WriteFlash(device);
  }
}

void Chip::WriteFlash(size_t device) {
  // Device 2 writes snxhidlib-2.flash in the scenario's folder, overwritten each time; a file that
  // cannot be opened is skipped without a log line.
  std::string path = m_folder + "snxhidlib-" + std::to_string(device) + ".flash";
  FILE* file = standins::OpenUtf8File(path, "wb");
  if (!file) return;
  std::fwrite(m_image.data(), 1, m_image.size(), file);
  std::fclose(file);
  Log("device " + std::to_string(device) + " programmed with " + std::to_string(m_image.size()) + " bytes");
}

}  // namespace snxsim
