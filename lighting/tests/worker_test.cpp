/*
 * Unit tests drive the worker against a fake platform, a fake service and fake devices, all
 * writing each call into one call_journal that the tests inspect. The fixture starts the worker,
 * takes its acknowledgement, posts copied requests and reads the results off the response queue
 * through note_response. Some tests make a device's before_effect hook wait on a promise, which
 * holds the worker inside one call so the request queue and the response queue can be filled to
 * their 63 slots. TearDown stops the worker and checks that the context is gone and that no test
 * BSTR is still alive.
 */
#include "worker.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>

#include "fake_lighting.h"
#include "request_fixture.h"
#include "mono_clock.h"

namespace {

// Negative as an int32_t, so the worker treats it as a failed call and does not resynchronise
// after it.
constexpr hresult kFail = hresult(0x80004005);
constexpr int kWaitMs = 20000;  // generous: only a broken worker takes this long

class Worker : public ::testing::Test {
 protected:
  // Two devices, dev0 and dev1, with capability texts named name0 and name1. The fixture owns
  // them; the service keeps only raw pointers.
  void SetUp() override {
    timer_setup();
    for (int i = 0; i < 2; ++i) {
      devices.emplace_back(new fake_device(journal, "dev" + std::to_string(i)));
      devices.back()->xml = sample_xml("name" + std::to_string(i));
      service.devices.push_back(devices.back().get());
    }
  }

  // live_test_bstrs being 0 shows that every string the fakes handed out was freed by the time the
  // worker stopped.
  void TearDown() override {
    worker_stop(&module);
    EXPECT_EQ(module.context, nullptr);
    EXPECT_EQ(live_test_bstrs(), 0);
  }

  void start() { ASSERT_EQ(worker_start(module, platform), 0); }

  // The next item on the response queue; null when none came in time.
  void* next_response() {
    void* item = nullptr;
    if (module.script.in->pop(&item, 1, kWaitMs) != 1) return nullptr;
    note_response(*module.context, item);
    return item;
  }

  // An ASSERT here ends only this helper, so the calling test goes on after a missing
  // acknowledgement.
  void take_ack() { ASSERT_EQ(next_response(), &init_ack_record); }

  // Results of the next n responses, freeing them.
  std::vector<int32_t> results(size_t n) {
    std::vector<int32_t> out;
    for (size_t i = 0; i < n; ++i) {
      void* item = next_response();
      // A missing item or a stray acknowledgement is reported; the loop also stops at the shutdown
      // marker, which holds no result.
      EXPECT_NE(item, nullptr);
      EXPECT_NE(item, &init_ack_record);
      if (!item || item == &shutdown_sentinel || item == &init_ack_record) break;
      out.push_back(static_cast<request_record*>(item)->result);
      free_request(static_cast<request_record*>(item));
    }
    return out;
  }

  lighting_device* dev(int i) { return module.worker.devices[i]; }
  const device_caps* caps(int i) { return &module.worker.caps[i]; }

  // Members are declared in dependency order: the journal before the fakes that hold a reference
  // to it, and the devices before the service that points at them. They are destroyed in reverse
  // order.
  call_journal journal;
  std::vector<std::unique_ptr<fake_device>> devices;
  fake_service service{journal};
  fake_platform platform{journal, &service};
  module_state module{};
};

// Each case builds its own journal, service, platform and module, so the fixture's worker is never
// started. wait_ms is kept at 1, so the no-device case's search does not take long.
TEST_F(Worker, AcknowledgesFirstWhateverTheOpenGives) {
  struct status_case {
    const char* what;
    std::function<void(fake_platform&, fake_service&)> arrange;
    int32_t status;
  };
  const std::vector<status_case> cases = {
      {"devices", [](auto&, auto&) {}, WORKER_DEVICE_FOUND},
      {"no COM", [](auto& p, auto&) { p.init_result = kFail; }, WORKER_NO_COM},
      {"no service", [](auto& p, auto&) { p.create_result = kFail; }, WORKER_NO_ENE},
      {"no device", [](auto&, auto& s) { s.list_answers = {{0, 0}}; }, WORKER_NO_DEVICE},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    call_journal j;
    fake_service svc(j);
    for (auto& d : devices) svc.devices.push_back(d.get());
    fake_platform plat(j, &svc);
    plat.wait_ms = 1;
    c.arrange(plat, svc);
    module_state m{};
    ASSERT_EQ(worker_start(m, plat), 0);
    // main_state is 0 even when the open fails, because worker_start reports only whether the
    // thread runs; the open's outcome comes through worker.status.
    EXPECT_EQ(m.main_state, 0);
    void* item = nullptr;
    // The acknowledgement is the first response in every case, since worker_main pushes it before
    // serving anything.
    ASSERT_EQ(m.script.in->pop(&item, 1, kWaitMs), 1u);
    EXPECT_EQ(item, &init_ack_record);
    EXPECT_EQ(m.worker.status, c.status);
    // A worker whose open failed still serves the debug device.
    ASSERT_TRUE(post_request(m, make_request(3, nullptr, nullptr, 0)));
    ASSERT_EQ(m.script.in->pop(&item, 1, kWaitMs), 1u);
    EXPECT_EQ(static_cast<request_record*>(item)->result, 3);
    free_request(static_cast<request_record*>(item));
    worker_stop(&m);
    EXPECT_EQ(m.context, nullptr);
  }
}

// Commands 1 to 4 and the unknown 9 all come back unchanged from the null device, and neither fake
// device records a call.
TEST_F(Worker, DebugDeviceAnswersWithTheCommand) {
  start();
  take_ack();
  for (uint32_t command : {1u, 2u, 3u, 4u, 9u}) {
    request_record r = make_request(command, nullptr, nullptr, 2);
    uint32_t colors[] = {1, 2};
    r.colors = colors;
    r.color_count = 2;
    ASSERT_TRUE(post_request(module, r));
  }
  EXPECT_EQ(results(5), (std::vector<int32_t>{1, 2, 3, 4, 9}));
  EXPECT_TRUE(journal.matching("dev0 s").empty());
  EXPECT_TRUE(journal.matching("dev1 s").empty());
}

// The effect results are 0, kFail and 1 in call order. Set succeeds and resynchronises, speed
// fails and does not, and discrete's 1 is non-negative, so it resynchronises too: five device
// calls in all.
TEST_F(Worker, EffectCallsResynchroniseOnlyAfterSuccess) {
  devices[0]->effect_results = {0, kFail, 1};
  start();
  take_ack();
  uint32_t colors[] = {0xFF0000, 0x00FF00};
  request_record set = make_request(1, dev(0), caps(0), 2);
  set.colors = colors;
  set.color_count = 2;
  request_record speed = make_request(3, dev(0), caps(0), 3);
  speed.speed = -1;
  speed.direction = 1;
  request_record discrete = make_request(4, dev(0), caps(0), 4);
  discrete.speed = 2;
  discrete.direction = 5;
  discrete.specify_led = 7;
  ASSERT_TRUE(post_request(module, set));
  colors[0] = 0;  // the queued request keeps its own copy
  ASSERT_TRUE(post_request(module, speed));
  ASSERT_TRUE(post_request(module, discrete));
  EXPECT_EQ(results(3), (std::vector<int32_t>{0, kFail, 1}));
  const auto calls = journal.matching("dev0 s");
  ASSERT_EQ(calls.size(), 5u) << testing::PrintToString(calls);
  // The colours appear in decimal: 0xFF0000 is 16711680 and 0x00FF00 is 65280. The first value is
  // unchanged even though the test's array was zeroed after posting.
  EXPECT_EQ(calls[0], "dev0 set_effect 2 [16711680,65280]");
  EXPECT_EQ(calls[1].rfind("dev0 synchronize 2 ", 0), 0u);
  EXPECT_EQ(calls[2], "dev0 set_effect_opt_speed 3 null -1 1");
  EXPECT_EQ(calls[3], "dev0 set_effect_opt_discrete 4 null 2 5 7");
  EXPECT_EQ(calls[4].rfind("dev0 synchronize 4 ", 0), 0u);
}

TEST_F(Worker, SynchronizeIsAnsweredWithoutASecondSynchronisation) {
  // A synchronize request returns sync_device's own result, here 17, and carry_out does not
  // resynchronise after it.
  devices[1]->sync_result = 17;
  start();
  take_ack();
  ASSERT_TRUE(post_request(module, make_request(2, dev(1), caps(1), 2)));
  ASSERT_TRUE(post_request(module, make_request(2, dev(1), caps(1), 14)));  // no timing: 0
  // A null caps pointer answers -1 from sync_device. Command 8 reaches carry_out's default case,
  // which sets -1. Neither request reaches the device, so only one synchronize call is logged.
  ASSERT_TRUE(post_request(module, make_request(2, dev(1), nullptr, 2)));   // no data: -1
  ASSERT_TRUE(post_request(module, make_request(8, dev(1), caps(1), 2)));   // unknown: -1
  EXPECT_EQ(results(4), (std::vector<int32_t>{17, 0, -1, -1}));
  EXPECT_EQ(journal.matching("dev1 synchronize").size(), 1u);
}

TEST_F(Worker, EveryCallRunsOnTheWorkerThread) {
  start();
  take_ack();
  // Twenty requests alternate between the two devices. After the stop, the journal holds a single
  // thread id that differs from the test's, and the last call logged is CoUninitialize.
  for (int i = 0; i < 20; ++i) ASSERT_TRUE(post_request(module, make_request(1, dev(i % 2), caps(i % 2), 2)));
  EXPECT_EQ(results(20).size(), 20u);
  worker_stop(&module);
  const auto threads = journal.threads();
  ASSERT_EQ(threads.size(), 1u);
  EXPECT_NE(*threads.begin(), std::this_thread::get_id());
  EXPECT_EQ(journal.lines().back(), "CoUninitialize");
}

TEST_F(Worker, SixtyFourthOutstandingRequestIsRefused) {
  std::promise<void> gate;
  std::shared_future<void> opened = gate.get_future().share();
  // The worker blocks inside the first set_effect until gate is set, so the request it holds is
  // off the queue while the test fills it.
  devices[0]->before_effect = [opened] { opened.wait(); };
  start();
  take_ack();
  ASSERT_TRUE(post_request(module, make_request(1, dev(0), caps(0), 1)));
  while (journal.matching("dev0 set_effect").empty()) std::this_thread::yield();
  for (int i = 0; i < 63; ++i) ASSERT_TRUE(post_request(module, make_request(1, dev(0), caps(0), 1))) << i;
  // With 63 requests waiting beside the one in progress, the queue is full and a post that does
  // not wait is refused.
  EXPECT_FALSE(post_request(module, make_request(1, dev(0), caps(0), 1)));
  gate.set_value();
  // Once the gate opens, all 64 accepted requests are answered: the blocked one plus the 63
  // queued.
  EXPECT_EQ(results(64).size(), 64u);
}

TEST_F(Worker, ShutdownMarkerComesBackAfterEveryEarlierRequest) {
  start();
  take_ack();
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(post_request(module, make_request(1, nullptr, nullptr, 0)));
  // From here on post_request refuses, because shutdown_requested is set even before the worker
  // sees the marker.
  EXPECT_TRUE(trigger_shutdown(module));
  EXPECT_FALSE(post_request(module, make_request(1, nullptr, nullptr, 0)));
  EXPECT_EQ(results(3), (std::vector<int32_t>{1, 1, 1}));
  EXPECT_EQ(next_response(), &shutdown_sentinel);
  // The marker comes back only after stop_worker closed the session: the device count is back to 0
  // and the service was released exactly once.
  EXPECT_EQ(module.worker.device_count, 0u);  // the worker closed its connection
  EXPECT_EQ(service.releases, 1);
}

TEST_F(Worker, ShutdownThatFindsTheQueueFullRefusesRequestsAndIsPostedLater) {
  std::promise<void> gate;
  std::shared_future<void> opened = gate.get_future().share();
  devices[0]->before_effect = [opened] { opened.wait(); };
  start();
  take_ack();
  ASSERT_TRUE(post_request(module, make_request(1, dev(0), caps(0), 1)));
  while (journal.matching("dev0 set_effect").empty()) std::this_thread::yield();
  for (int i = 0; i < 63; ++i) ASSERT_TRUE(post_request(module, make_request(1, nullptr, nullptr, 0)));
  // The queue is full, so the marker is not posted, but shutdown_requested is set and the next
  // post is refused anyway.
  EXPECT_FALSE(trigger_shutdown(module));
  EXPECT_FALSE(post_request(module, make_request(1, nullptr, nullptr, 0)));
  gate.set_value();  // the worker takes the queued requests, which makes room
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kWaitMs);
  // Each retry tries to push the marker without waiting; it succeeds once the worker has taken
  // requests off the queue.
  while (!trigger_shutdown(module) && std::chrono::steady_clock::now() < deadline)
    std::this_thread::yield();
  EXPECT_FALSE(post_request(module, make_request(1, nullptr, nullptr, 0)));
  // The 1 blocked request and the 63 queued ones are answered before the marker.
  EXPECT_EQ(results(64).size(), 64u);
  EXPECT_EQ(next_response(), &shutdown_sentinel);
}

TEST_F(Worker, RequestArrivingDuringTheSearchIsAnsweredAfterTheAcknowledgement) {
  // With no devices listed and a 60 s wait between attempts, only the posted request can end the
  // search in time.
  service.list_answers = {{0, 0}};
  platform.wait_ms = 60000;
  start();
  // The request is posted before the acknowledgement comes back. worker_main keeps the item taken
  // during the search and serves it after the acknowledgement.
  ASSERT_TRUE(post_request(module, make_request(4, nullptr, nullptr, 0)));
  take_ack();
  EXPECT_EQ(module.worker.status, WORKER_NO_DEVICE);
  EXPECT_EQ(results(1), (std::vector<int32_t>{4}));
}

TEST_F(Worker, ShutdownArrivingDuringTheSearchStopsTheWorker) {
  service.list_answers = {{0, 0}};
  platform.wait_ms = 60000;
  start();
  // The marker taken during the search is served first after the acknowledgement, so the worker
  // stops without another device-list attempt.
  trigger_shutdown(module);
  take_ack();
  EXPECT_EQ(next_response(), &shutdown_sentinel);
  EXPECT_EQ(module.worker.status, WORKER_NO_DEVICE);
}

TEST_F(Worker, StopDoesNotDeadlockWhenBothQueuesAreFull) {
  std::promise<void> gate;
  std::shared_future<void> opened = gate.get_future().share();
  devices[0]->before_effect = [opened] { opened.wait(); };
  start();
  take_ack();
  ASSERT_TRUE(post_request(module, make_request(1, dev(0), caps(0), 1)));
  while (journal.matching("dev0 set_effect").empty()) std::this_thread::yield();
  for (int i = 0; i < 63; ++i) ASSERT_TRUE(post_request(module, make_request(1, dev(0), caps(0), 1)));
  gate.set_value();
  // The worker fills the 63 response slots and then waits for space.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kWaitMs);
  while (journal.matching("dev0 set_effect").size() < 63 && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  // After the worker has answered 63 requests, it waits to push the 64th answer. Refilling the
  // request queue now leaves both queues full when worker_stop begins.
  for (int i = 0; i < 63; ++i) ASSERT_TRUE(post_request(module, make_request(1, dev(0), caps(0), 1))) << i;
  // worker_stop must take answers off the response queue while it retries posting the marker, or
  // the worker would never free a request slot.
  worker_stop(&module);  // returns only when the worker ended; ASan reports anything left
  EXPECT_EQ(module.context, nullptr);
}

TEST_F(Worker, StopAfterTriggerShutdownWithAFullRequestQueueReturns) {
  std::promise<void> gate;
  std::shared_future<void> opened = gate.get_future().share();
  devices[0]->before_effect = [opened] { opened.wait(); };
  start();
  take_ack();
  ASSERT_TRUE(post_request(module, make_request(1, dev(0), caps(0), 1)));
  while (journal.matching("dev0 set_effect").empty()) std::this_thread::yield();
  // 1 in progress plus 62 queued leaves exactly one slot, which trigger_shutdown fills with the
  // marker, so worker_stop only has to drain.
  for (int i = 0; i < 62; ++i) ASSERT_TRUE(post_request(module, make_request(1, dev(0), caps(0), 1)));
  trigger_shutdown(module);
  gate.set_value();
  worker_stop(&module);
}

TEST_F(Worker, AThreadThatCannotStartIsNoThread) {
  // When the thread cannot start, worker_start frees the queues and the context. Every later call
  // finds no context and does nothing, so no platform or device call is ever journalled.
  platform.thread_fails = true;
  EXPECT_EQ(worker_start(module, platform), WORKER_NO_THREAD);
  EXPECT_EQ(module.main_state, WORKER_NO_THREAD);
  EXPECT_EQ(module.context, nullptr);
  EXPECT_EQ(module.script.in, nullptr);
  EXPECT_FALSE(post_request(module, make_request(1, nullptr, nullptr, 0)));
  trigger_shutdown(module);
  worker_stop(&module);
  EXPECT_TRUE(journal.lines().empty());
}

TEST_F(Worker, SecondStartKeepsTheRunningWorker) {
  start();
  worker_context* first = module.context;
  // A second start returns 0 and keeps the running worker's context, whose acknowledgement is
  // still the first response.
  EXPECT_EQ(worker_start(module, platform), 0);
  EXPECT_EQ(module.context, first);
  take_ack();
}

}  // namespace
