// The worker against the stand-in lighting service through real COM.
#include <windows.h>
#include <objbase.h>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>

#include "../request_fixture.h"
#include "scenario_files.h"
#include "mono_clock.h"
#include "worker.h"

namespace {

// Timeout for each pop from the response queue; when it runs out, next_response returns null and
// the test fails instead of hanging.
constexpr int kWaitMs = 60000;  // generous: only a broken worker takes this long

// ServesRequestsInOrderOnOneThread expects these answers back in this order: ten set_effect
// results on the first device, 0 to 9 in turn, then the second device's failing set_effect, then
// its succeeding set_effect_opt_speed.
const char kTwoDevices[] =
    "device\n"
    "xml <ene><version>1</version><device><name>first</name><layout><led_count>4</led_count>"
    "</layout></device></ene>\n"
    "result set_effect 0 1 2 3 4 5 6 7 8 9\n"
    "delay set_effect 5\n"
    "device\n"
    "xml <ene><device><name>second</name></device></ene>\n"
    "result set_effect 0x80070057\n"
    "result set_effect_opt_speed 0\n";

// The Windows platform with COM already initialised on the worker thread in the given
// mode, so that the worker's own CoInitialize answers as it would there.
class com_taken_platform final : public worker_platform {
 public:
  // The mode is taken as given and is used only to enter an apartment before the worker does.
  explicit com_taken_platform(DWORD mode) : mode_(mode) {}
  // The thread enters the chosen apartment first, then the real CoInitialize runs. The status
  // cases expect WORKER_NO_COM for both modes, so the worker treats the second call's answer as a
  // failure whether the mode differs or matches.
  hresult co_initialize() override {
    CoInitializeEx(nullptr, mode_);
    return real().co_initialize();
  }
  void co_uninitialize() override { real().co_uninitialize(); }
  hresult create_service(lighting_service** s) override { return real().create_service(s); }
  hresult query_memory_modules(memory_module_list& m) override { return real().query_memory_modules(m); }
  void free_string(bstr text) override { real().free_string(text); }
  void* load_oleaut32() override { return real().load_oleaut32(); }
  sys_free_string_fn find_sys_free_string(void* m) override { return real().find_sys_free_string(m); }
  void free_library(void* m) override { real().free_library(m); }
  std::string wide_to_ansi(const ole_char* text) override { return real().wide_to_ansi(text); }

 private:
  // Every override except co_initialize forwards here, so the rest behaves exactly as the
  // process's Windows platform.
  static worker_platform& real() { return win32_worker_platform(); }
  DWORD mode_;
};

class WorkerCom : public ::testing::Test {
 protected:
  void SetUp() override { timer_setup(); }
  // The worker is stopped before the log is read, so every line it writes is already there; files
  // stays null when start never ran.
  void TearDown() override {
    worker_stop(&module);
    if (files) {
      EXPECT_TRUE(files->log_matching("error").empty());
    }
  }

  // Resetting first matters because files.reset(new ...) alone builds the new files before
  // destroying the old ones, and the old destructor would then clear the environment the new
  // scenario just set.
  void start(const std::string& scenario, worker_platform& platform = win32_worker_platform()) {
    files.reset();  // its destructor clears the environment
    files.reset(new standin_files(scenario));
    ASSERT_EQ(worker_start(module, platform), 0);
  }

  void* next_response() {
    void* item = nullptr;
    // note_response records the acknowledgement and the shutdown marker in the context, so a later
    // worker_stop knows whether the marker already came back.
    if (module.script.in->pop(&item, 1, kWaitMs) != 1) return nullptr;
    note_response(*module.context, item);
    return item;
  }

  // The worker sets its status before pushing the acknowledgement, so the status is final once the
  // acknowledgement has been taken.
  int32_t take_ack() {
    EXPECT_EQ(next_response(), &init_ack_record);
    return module.worker.status;
  }

  // The acknowledgement and the shutdown marker are static records, so they are never freed here;
  // either one, or a timeout, ends the collection early.
  std::vector<int32_t> results(size_t n) {
    std::vector<int32_t> out;
    for (size_t i = 0; i < n; ++i) {
      auto* r = static_cast<request_record*>(next_response());
      if (!r || r == &shutdown_sentinel || r == &init_ack_record) {
        ADD_FAILURE() << "response " << i << " is missing";
        break;
      }
      out.push_back(r->result);
      free_request(r);
    }
    return out;
  }

  // These are valid only for indices below module.worker.device_count, which is filled by the
  // device search.
  lighting_device* dev(int i) { return module.worker.devices[i]; }
  const device_caps* caps(int i) { return &module.worker.caps[i]; }

  std::unique_ptr<standin_files> files;
  // Value-initialised so that context starts null, which is what worker_start checks before it
  // starts a worker.
  module_state module{};
};

TEST_F(WorkerCom, EveryStatusComesFromAScenario) {
  struct status_case {
    const char* what;
    std::string scenario;
    std::function<worker_platform&()> platform;
    int32_t status;
  };
  // The multithreaded case changes the apartment mode under the worker; the apartment-threaded
  // case leaves the thread already initialised in the same mode.
  static com_taken_platform mta(COINIT_MULTITHREADED), sta(COINIT_APARTMENTTHREADED);
  const std::vector<status_case> cases = {
      {"devices found", kTwoDevices, win32_worker_platform, WORKER_DEVICE_FOUND},
      {"service refuses to be created", "create_result 0x80040154\n", win32_worker_platform,
       WORKER_NO_ENE},
      {"every capability text missing", "device\nxml_null\ndevice\nxml_null\n",
       win32_worker_platform, WORKER_NO_DEVICE},
      {"device list fails", std::string("fill_result 0x80004005\n") + kTwoDevices,
       win32_worker_platform, WORKER_NO_DEVICE},
      {"thread already in the multithreaded apartment", kTwoDevices,
       [&]() -> worker_platform& { return mta; }, WORKER_NO_COM},
      {"COM already initialised on the thread", kTwoDevices,
       [&]() -> worker_platform& { return sta; }, WORKER_NO_COM},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case gets fresh scenario files, so each log holds only that case's lines; the
    // worker_stop call below ends the previous worker before the next start.
    start(c.scenario, c.platform());
    EXPECT_EQ(take_ack(), c.status);
    // Whatever the status, the worker serves the debug device.
    ASSERT_TRUE(post_request(module, make_request(2, nullptr, nullptr, 0)));
    EXPECT_EQ(results(1), std::vector<int32_t>{2});
    worker_stop(&module);
    EXPECT_TRUE(files->log_matching("error").empty());
    // On WORKER_NO_DEVICE the service had been created, so the log must show it released exactly
    // once, down to a count of 0.
    if (c.status == WORKER_NO_DEVICE) {
      EXPECT_EQ(files->log_matching("service Release -> 0").size(), 1u);
    }
  }
}

TEST_F(WorkerCom, ServesRequestsInOrderOnOneThread) {
  start(kTwoDevices);
  ASSERT_EQ(take_ack(), WORKER_DEVICE_FOUND);
  ASSERT_EQ(module.worker.device_count, 2u);
  EXPECT_EQ(caps(0)->name, "first");
  EXPECT_EQ(caps(1)->name, "second");

  uint32_t colors[] = {0xFF0000, 0x00FF00, 0x0000FF};
  for (int i = 0; i < 10; ++i) {
    request_record r = make_request(1, dev(0), caps(0), 2);
    r.colors = colors;
    r.color_count = 3;
    ASSERT_TRUE(post_request(module, r));
  }
  // The scenario's 0x80070057 is negative as an int32_t, so carry_out skips the resynchronisation,
  // and that failed call gets no synchronize line.
  ASSERT_TRUE(post_request(module, make_request(1, dev(1), caps(1), 2)));  // fails
  // Command 3 goes to set_effect_opt_speed. Its result of 0 leads to one resynchronisation, which
  // is the single "device1 synchronize" line counted below.
  request_record speed = make_request(3, dev(1), caps(1), 7);
  speed.speed = 2;
  speed.direction = 1;
  ASSERT_TRUE(post_request(module, speed));
  ASSERT_TRUE(post_request(module, make_request(2, dev(1), caps(1), 14)));  // no timing: 0
  // The thirteen results are the ten effect calls, then the failed call, the speed call and the
  // synchronize request, in the order they were posted.
  EXPECT_EQ(results(13),
            (std::vector<int32_t>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, int32_t(0x80070057), 0, 0}));

  // Each successful effect call is followed by one synchronisation; the failed one is not.
  EXPECT_EQ(files->log_matching("device0 set_effect effect=2 colors=[FF0000,00FF00,0000FF]").size(), 10u);
  EXPECT_EQ(files->log_matching("device0 synchronize effect=2").size(), 10u);
  EXPECT_EQ(files->log_matching("device1 set_effect effect=2 colors=null -> 0x80070057").size(), 1u);
  EXPECT_EQ(files->log_matching("device1 set_effect_opt_speed effect=7 speed=2 direction=1").size(), 1u);
  EXPECT_EQ(files->log_matching("device1 synchronize").size(), 1u);

  trigger_shutdown(module);
  EXPECT_EQ(next_response(), &shutdown_sentinel);
  worker_stop(&module);
  const auto lines = files->log_lines();
  ASSERT_FALSE(lines.empty());
  // The text after the first space drops each line's leading field. The service release is the
  // last thing the worker logs when it stops.
  EXPECT_EQ(lines.back().substr(lines.back().find(' ') + 1), "service Release -> 0");
  for (const auto& line : lines) EXPECT_EQ(log_thread(line), log_thread(lines.front())) << line;
  // Every log line carries the same thread, which is not the test's own thread: the worker makes
  // every call.
  EXPECT_NE(log_thread(lines.front()), GetCurrentThreadId());
}

TEST_F(WorkerCom, DropsDevicesWithoutCapabilities) {
  // Five devices: no capability text, one kept, a failing capability_xml call, a text that is not
  // a document, and a second kept one whose name is given as UTF-8 bytes.
  start("device\nxml_null\n"
        "device\nxml <a><device><name>kept 1</name></device></a>\n"
        "device\nxml <a/>\nresult capability_xml 0x80004005\n"
        "device\nxml not a document\n"
        "device\nxml <a><device><name>caf\xC3\xA9</name></device></a>\n");
  ASSERT_EQ(take_ack(), WORKER_DEVICE_FOUND);
  ASSERT_EQ(module.worker.device_count, 2u);
  EXPECT_EQ(caps(0)->name, "kept 1");
  // The expected name goes through the same conversion as the worker, so it matches whatever the
  // ANSI code page makes of the accented letter.
  EXPECT_EQ(caps(1)->name, win32_worker_platform().wide_to_ansi(L"caf\u00E9"));
  EXPECT_EQ(files->log_matching("capability_xml").size(), 5u);
}

TEST_F(WorkerCom, RequestDuringTheSearchEndsItAndIsAnswered) {
  // The first device-list attempt finds nothing, so the worker waits on the request queue. The
  // request posted next ends the search with WORKER_NO_DEVICE and is answered after the
  // acknowledgement.
  start("list 0:0\n" + std::string(kTwoDevices));
  ASSERT_TRUE(post_request(module, make_request(4, nullptr, nullptr, 0)));
  EXPECT_EQ(take_ack(), WORKER_NO_DEVICE);
  EXPECT_EQ(results(1), std::vector<int32_t>{4});
  // At most two attempts run, depending on whether the request lands before or after the first
  // one.
  EXPECT_LE(files->log_matching("get_devices attempt=").size(), 2u);
}

// The real waits between attempts: about 3 x 4703 ms.
TEST_F(WorkerCom, RetriesTheDeviceListWithRealWaits) {
  const auto begin = std::chrono::steady_clock::now();
  // Three empty answers and then two devices give three retries, each preceded by the default wait
  // of 4703 ms. The 50 ms slack allows for timer granularity.
  start("list 0:0 0:0 0:0 0:2\n" + std::string(kTwoDevices));
  ASSERT_EQ(take_ack(), WORKER_DEVICE_FOUND);
  const auto took = std::chrono::steady_clock::now() - begin;
  EXPECT_EQ(module.worker.nb_retry, 3);
  EXPECT_EQ(module.worker.device_count, 2u);
  EXPECT_GE(std::chrono::duration_cast<std::chrono::milliseconds>(took).count(), 3 * 4703 - 50);
  EXPECT_EQ(files->log_matching("get_devices attempt=").size(), 4u);
}

TEST_F(WorkerCom, NamesItsThread) {
  start(kTwoDevices);
  take_ack();
  using get_description_fn = HRESULT(WINAPI*)(HANDLE, PWSTR*);
  // The function is looked up at run time, so a system without it skips the test instead of
  // failing to load.
  auto get_description = reinterpret_cast<get_description_fn>(reinterpret_cast<void*>(
      GetProcAddress(GetModuleHandleA("Kernel32.dll"), "GetThreadDescription")));
  if (!get_description) GTEST_SKIP() << "no GetThreadDescription";
  // The name is set right after the acknowledgement; a debug request orders us after it.
  ASSERT_TRUE(post_request(module, make_request(1, nullptr, nullptr, 0)));
  // The name is set after the acknowledgement and before the request loop starts, so this answer
  // proves the name is in place.
  results(1);
  PWSTR name = nullptr;
  ASSERT_TRUE(SUCCEEDED(get_description(static_cast<HANDLE>(module.context->thread.handle), &name)));
  EXPECT_STREQ(name, L"Orvel - ZIZ-ORI");
  LocalFree(name);
}

}  // namespace
