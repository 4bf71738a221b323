/*
 * Fakes of the platform, the lighting service and its devices, each recording every call as a text
 * line in a shared call_journal so that tests can compare call order. Strings handed out through
 * make_test_bstr are counted in a global so that tests can check that each one was freed through
 * the fake SysFreeString. The service's device-count answers are scripted per attempt by
 * list_answers, and each device's capability text and effect results are set by the test.
 */
#include "fake_lighting.h"

#include <atomic>
#include <cstdio>
#include <cstring>

namespace {
// Raised by make_test_bstr and lowered by fake_sys_free_string; it is atomic because the journal
// expects calls from more than one thread.
std::atomic<int> g_live_bstrs{0};
// Only its address matters: load_oleaut32 hands it out as the library handle, and
// find_sys_free_string recognises it.
char g_oleaut32_token;

void fake_sys_free_string(bstr text) {
  // A null string is ignored and does not change the count.
  if (!text) return;
  --g_live_bstrs;
  delete[] text;
}

// Eight uppercase hex digits, so 0 is journaled as 0x00000000 and tests can compare lines as text.
std::string hex(hresult hr) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%08X", unsigned(hr));
  return text;
}
}  // namespace

void call_journal::add(const std::string& line) {
  std::lock_guard<std::mutex> lock(mutex_);
  lines_.push_back(line);
  // The thread id is stored as well, so tests can see which threads made calls.
  threads_.insert(std::this_thread::get_id());
}

std::set<std::thread::id> call_journal::threads() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return threads_;
}

std::vector<std::string> call_journal::lines() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return lines_;
}

std::vector<std::string> call_journal::matching(const std::string& prefix) const {
  std::vector<std::string> out;
  // lines() returns a copy, so the lock is not held while filtering.
  for (const auto& line : lines())
    if (line.compare(0, prefix.size(), prefix) == 0) out.push_back(line);
  return out;
}

bstr make_test_bstr(const std::u16string& text) {
  auto* s = new char16_t[text.size() + 1];
  // The terminating NUL is copied too, so the string ends like a BSTR.
  std::memcpy(s, text.c_str(), (text.size() + 1) * sizeof(char16_t));
  ++g_live_bstrs;
  return s;
}

int live_test_bstrs() { return g_live_bstrs; }

std::u16string to_u16(const std::string& text) {
  std::u16string out;
  // Each byte is widened as unsigned without decoding, so 0xE9 becomes U+00E9.
  for (unsigned char c : text) out.push_back(char16_t(c));
  return out;
}

std::u16string sample_xml(const std::string& name, int led_count) {
  return to_u16("<ene><version>1.0</version><type>65536</type><device><name>" + name +
                "</name><model>M</model><fwinfo>F</fwinfo><id>7</id><layout><led_count>" +
                std::to_string(led_count) +
                "</led_count></layout><supported_effect><effect><name>wave</name><id>6</id>"
                "</effect></supported_effect></device></ene>");
}

uint32_t fake_device::AddRef() {
  journal_.add(name_ + " AddRef");
  // A fixed count: the test owns the devices, so nothing is freed here.
  return 1;
}

uint32_t fake_device::Release() {
  journal_.add(name_ + " Release");
  return 1;
}

hresult fake_device::dev_get_capability_xml(bstr* out) {
  journal_.add(name_ + " capability_xml");
  *out = xml ? make_test_bstr(*xml) : nullptr;
  return xml_result;
}

hresult fake_device::next_effect_result() {
  // The hook runs before a result is taken, even when the queue is empty; an empty queue answers
  // 0.
  if (before_effect) before_effect();
  if (effect_results.empty()) return 0;
  const hresult hr = effect_results.front();
  effect_results.pop_front();
  return hr;
}

std::string fake_device::colors_text(const uint32_t* colors, uint32_t count) const {
  if (!colors) return "null";
  std::string out;
  for (uint32_t i = 0; i < count; ++i) out += (i ? "," : "") + std::to_string(colors[i]);
  return "[" + out + "]";
}

hresult fake_device::dev_set_effect(uint32_t effect, uint32_t* colors, uint32_t count) {
  journal_.add(name_ + " set_effect " + std::to_string(effect) + " " + colors_text(colors, count));
  return next_effect_result();
}

hresult fake_device::dev_synchronize(uint32_t effect, uint64_t position) {
  journal_.add(name_ + " synchronize " + std::to_string(effect) + " " + std::to_string(position));
  return sync_result;
}

hresult fake_device::dev_set_effect_opt_speed(uint32_t effect, uint32_t* colors, uint32_t count,
                                              int32_t speed, uint32_t direction) {
  journal_.add(name_ + " set_effect_opt_speed " + std::to_string(effect) + " " +
               colors_text(colors, count) + " " + std::to_string(speed) + " " +
               std::to_string(direction));
  return next_effect_result();
}

hresult fake_device::dev_set_effect_opt_discrete(uint32_t effect, uint32_t* colors,
                                                 uint32_t count, int32_t speed,
                                                 uint32_t direction, uint32_t specify_led) {
  journal_.add(name_ + " set_effect_opt_discrete " + std::to_string(effect) + " " +
               colors_text(colors, count) + " " + std::to_string(speed) + " " +
               std::to_string(direction) + " " + std::to_string(specify_led));
  return next_effect_result();
}

uint32_t fake_service::AddRef() {
  journal_.add("service AddRef");
  return 1;
}

uint32_t fake_service::Release() {
  journal_.add("service Release");
  ++releases;
  return 0;
}

hresult fake_service::svc_get_devices(lighting_device** out, uint32_t* count) {
  if (!out) {
    // A null array is the count query: answers follow the attempt number and the last repeats, so
    // {{0,0},{0,2}} gives 0 and then 2 forever; with no script it reports the real device count.
    const list_answer a = list_answers.empty()
                              ? list_answer{0, uint32_t(devices.size())}
                              : list_answers[std::min(attempt_, list_answers.size() - 1)];
    ++attempt_;
    *count = a.count;
    journal_.add("service get_devices null -> " + hex(a.result) + " " + std::to_string(a.count));
    return a.result;
  }
  // The fill never exceeds either the caller's count or the devices available.
  const uint32_t n = std::min<uint32_t>(*count, uint32_t(devices.size()));
  for (uint32_t i = 0; i < n; ++i) out[i] = devices[i];
  *count = n;
  journal_.add("service get_devices array -> " + hex(fill_result) + " " + std::to_string(n));
  return fill_result;
}

hresult fake_platform::co_initialize() {
  journal_.add("CoInitialize");
  return init_result;
}

void fake_platform::co_uninitialize() {
  journal_.add("CoUninitialize");
  ++uninitializations;
}

hresult fake_platform::create_service(lighting_service** service) {
  journal_.add("create_service");
  *service = create_result >= 0 ? service_ : nullptr;  // success codes come with the service
  return create_result;
}

hresult fake_platform::query_memory_modules(memory_module_list& out) {
  journal_.add("query_memory_modules");
  out.clear();
  for (const auto& module : modules) {
    out.emplace_back();
    // Each string is a counted test string that the code under test must free through free_string.
    for (const auto& text : module) out.back().push_back(make_test_bstr(text));
  }
  return 0;
}

void fake_platform::free_string(bstr text) {
  fake_sys_free_string(text);
}

void* fake_platform::load_oleaut32() {
  journal_.add("load_oleaut32");
  return oleaut32_present ? &g_oleaut32_token : nullptr;
}

sys_free_string_fn fake_platform::find_sys_free_string(void* oleaut32) {
  return oleaut32 == &g_oleaut32_token ? fake_sys_free_string : nullptr;
}

void fake_platform::free_library(void*) { journal_.add("free_oleaut32"); }

std::string fake_platform::wide_to_ansi(const ole_char* text) {
  std::string out;
  // Characters above 255 have no single byte and become '?'.
  for (; *text; ++text) out.push_back(*text < 256 ? char(*text) : '?');
  return out;
}

bool fake_platform::start_thread(os_thread& out, void (*entry)(void*), void* arg) {
  // thread_fails makes the start fail before any thread exists.
  if (thread_fails) return false;
  return worker_platform::start_thread(out, entry, arg);
}
