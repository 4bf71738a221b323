// A lighting service, its devices and a worker platform for native tests: every call
// is journaled, results come from the test, and the strings they hand out are counted
// so that a missing or extra free shows.
#pragma once
#include <deque>
#include <functional>
#include <mutex>
#include <set>
#include <thread>
#include <optional>
#include <string>
#include <vector>

#include "worker_platform.h"

// One journal shared by the fakes of a test, in call order.
class call_journal {
 public:
  void add(const std::string& line);
  std::vector<std::string> lines() const;
  std::vector<std::string> matching(const std::string& prefix) const;
  // The threads that made the calls.
  std::set<std::thread::id> threads() const;

 private:
  mutable std::mutex mutex_;
  std::vector<std::string> lines_;
  std::set<std::thread::id> threads_;
};

// Strings made by the fakes; each must be freed exactly once.
bstr make_test_bstr(const std::u16string& text);
int live_test_bstrs();

class fake_device final : public lighting_device {
 public:
  fake_device(call_journal& journal, std::string name) : journal_(journal), name_(std::move(name)) {}

  std::optional<std::u16string> xml;  // none: a null BSTR
  hresult xml_result = 0;
  std::deque<hresult> effect_results;  // next results of the effect calls; empty: 0
  hresult sync_result = 0;
  std::function<void()> before_effect;  // runs inside every effect call

  hresult QueryInterface(const void*, void**) override { return -1; }
  uint32_t AddRef() override;
  uint32_t Release() override;
  hresult dev_get_capability_xml(bstr* out) override;
  hresult dev_set_effect(uint32_t effect, uint32_t* colors, uint32_t count) override;
  hresult dev_synchronize(uint32_t effect, uint64_t position) override;
  hresult dev_set_effect_opt_speed(uint32_t effect, uint32_t* colors, uint32_t count,
                                   int32_t speed, uint32_t direction) override;
  hresult dev_set_effect_opt_discrete(uint32_t effect, uint32_t* colors, uint32_t count,
                                      int32_t speed, uint32_t direction,
                                      uint32_t specify_led) override;

 private:
  hresult next_effect_result();
  std::string colors_text(const uint32_t* colors, uint32_t count) const;

  call_journal& journal_;
  std::string name_;
};

struct list_answer {
  hresult result;
  uint32_t count;
};

class fake_service final : public lighting_service {
 public:
  explicit fake_service(call_journal& journal) : journal_(journal) {}

  std::vector<fake_device*> devices;
  std::vector<list_answer> list_answers;  // per counting attempt; the last one repeats
  hresult fill_result = 0;
  int releases = 0;

  hresult QueryInterface(const void*, void**) override { return -1; }
  uint32_t AddRef() override;
  uint32_t Release() override;
  hresult svc_get_devices(lighting_device** out, uint32_t* count) override;

 private:
  call_journal& journal_;
  size_t attempt_ = 0;
};

class fake_platform final : public worker_platform {
 public:
  explicit fake_platform(call_journal& journal, fake_service* service)
      : journal_(journal), service_(service) {}

  hresult init_result = 0;
  hresult create_result = 0;
  bool oleaut32_present = true;
  bool thread_fails = false;
  int wait_ms = 20;
  std::vector<std::vector<std::u16string>> modules;  // what WMI reports
  int uninitializations = 0;

  hresult co_initialize() override;
  void co_uninitialize() override;
  hresult create_service(lighting_service** service) override;
  hresult query_memory_modules(memory_module_list& out) override;
  void free_string(bstr text) override;
  void* load_oleaut32() override;
  sys_free_string_fn find_sys_free_string(void* oleaut32) override;
  void free_library(void* module) override;
  std::string wide_to_ansi(const ole_char* text) override;
  int device_list_wait_ms() override { return wait_ms; }
  bool start_thread(os_thread& out, void (*entry)(void*), void* arg) override;

 private:
  call_journal& journal_;
  fake_service* service_;
};

// A capability XML with a name, an LED count and one effect.
std::u16string sample_xml(const std::string& name, int led_count = 4);
std::u16string to_u16(const std::string& text);
