/*
 * Tests ene_session_open and ene_session_close against the fakes, whose call journal records each
 * platform, service and device call in order. The fixture builds five fake devices with sample
 * capability XML, a platform reporting one memory module and a pair of queues, then lists two
 * devices. Each test adjusts the fake answers, opens, and checks the resulting worker_state fields
 * and journal lines. TearDown closes the session and requires every test string handed out to have
 * been freed.
 */
#include "ene_session.h"

#include <gtest/gtest.h>

#include "fake_lighting.h"

namespace {

// A negative hresult, so every check treats it as a failure.
constexpr hresult kFail = hresult(0x80004005);

class EneSession : public ::testing::Test {
 protected:
  // Five devices exist, but only as many as use_devices lists are visible to the service.
  void SetUp() override {
    for (int i = 0; i < 5; ++i) {
      devices.emplace_back(new fake_device(journal, "dev" + std::to_string(i)));
      devices.back()->xml = sample_xml("name" + std::to_string(i));
    }
    platform.modules = {{u"Manufacturer", u"Acme", u"PartNumber", u"P1"}};
    use_devices(2);
  }

  // The session is closed before the queues it was given are destroyed.
  void TearDown() override {
    ene_session_close(&state, platform);
    spsc_queue_destroy(requests);
    spsc_queue_destroy(responses);
    EXPECT_EQ(live_test_bstrs(), 0);
  }

  void use_devices(size_t n) {
    service.devices.clear();
    for (size_t i = 0; i < n; ++i) service.devices.push_back(devices[i].get());
  }

  // The interrupt slot receives any queue item that ends the device search early.
  int32_t open() {
    testing::internal::CaptureStdout();
    const int32_t status = ene_session_open({requests, responses}, &state, platform, &interrupt);
    testing::internal::GetCapturedStdout();
    return status;
  }

  std::vector<std::string> device_names() const {
    std::vector<std::string> names;
    for (uint32_t i = 0; i < state.device_count; ++i) names.push_back(state.caps[i].name);
    return names;
  }

  // The state a failed open leaves: nothing.
  void expect_released() {
    EXPECT_EQ(state.device_count, 0u);
    EXPECT_EQ(state.devices, nullptr);
    EXPECT_EQ(state.caps, nullptr);
    EXPECT_EQ(state.sync_starts, nullptr);
    EXPECT_EQ(state.service, nullptr);
    EXPECT_TRUE(state.memory_modules.empty());
    // A failed open must also have balanced its COM initialisation.
    EXPECT_FALSE(state.com_initialized);
  }

  call_journal journal;
  std::vector<std::unique_ptr<fake_device>> devices;
  fake_service service{journal};
  fake_platform platform{journal, &service};
  spsc_queue* requests = spsc_queue_create();
  spsc_queue* responses = spsc_queue_create();
  worker_state state{};
  void* interrupt = nullptr;
};

// The service is asked first with a null array for the count, then again to fill the array;
// capability XML is read only after oleaut32 is loaded.
TEST_F(EneSession, OpenFindsDevicesAndReadsTheirCapabilities) {
  ASSERT_EQ(open(), WORKER_DEVICE_FOUND);
  EXPECT_EQ(state.nb_retry, 0);
  EXPECT_EQ(device_names(), (std::vector<std::string>{"name0", "name1"}));
  EXPECT_EQ(state.devices[0], devices[0].get());
  EXPECT_EQ(state.devices[1], devices[1].get());
  EXPECT_EQ(state.caps[0].led_count, 4u);
  // Start times begin at the clock's origin until script stamps them.
  EXPECT_EQ(state.sync_starts[0], 0u);
  EXPECT_EQ(state.sync_starts[1], 0u);
  ASSERT_EQ(state.memory_modules.size(), 1u);
  // One module with four strings: two names and two values.
  EXPECT_EQ(state.memory_modules[0].size(), 4u);
  EXPECT_TRUE(state.com_initialized);
  EXPECT_EQ(interrupt, nullptr);
  EXPECT_EQ(journal.lines(),
            (std::vector<std::string>{"CoInitialize", "query_memory_modules", "create_service",
                                      "service get_devices null -> 0x00000000 2",
                                      "service get_devices array -> 0x00000000 2", "load_oleaut32",
                                      "dev0 capability_xml", "dev1 capability_xml"}));
}

struct status_case {
  const char* what;
  std::function<void(fake_platform&, fake_service&, std::vector<std::unique_ptr<fake_device>>&)> arrange;
  // status is the expected open result; uninitializations is the number of CoUninitialize calls
  // expected.
  int32_t status;
  int uninitializations;
};

TEST_F(EneSession, EveryFailureReleasesWhatItAcquired) {
  // Each case builds its own journal, fakes and queue, so no case sees another's calls. Even an
  // S_FALSE from CoInitialize is treated as failure, yet it is balanced with one uninitialisation.
  const std::vector<status_case> cases = {
      {"CoInitialize fails", [](auto& p, auto&, auto&) { p.init_result = kFail; }, WORKER_NO_COM, 0},
      {"COM already initialised on the thread (S_FALSE) is balanced",
       [](auto& p, auto&, auto&) { p.init_result = 1; }, WORKER_NO_COM, 1},
      {"no service", [](auto& p, auto&, auto&) { p.create_result = kFail; }, WORKER_NO_ENE, 1},
      // A success code other than S_OK still counts as no service; its interface is released.
      {"service created with S_FALSE", [](auto& p, auto&, auto&) { p.create_result = 1; },
       WORKER_NO_ENE, 1},
      {"no device in ten attempts", [](auto&, auto& s, auto&) { s.list_answers = {{0, 0}}; },
       WORKER_NO_DEVICE, 1},
      {"every attempt fails with a count left behind",
       [](auto&, auto& s, auto&) { s.list_answers = {{kFail, 2}}; }, WORKER_NO_DEVICE, 1},
      {"the device list itself fails", [](auto&, auto& s, auto&) { s.fill_result = kFail; },
       WORKER_NO_DEVICE, 1},
      {"the service fills no device", [](auto&, auto& s, auto&) { s.devices.clear(); s.list_answers = {{0, 2}}; },
       WORKER_NO_DEVICE, 1},
      {"every device dropped",
       [](auto&, auto&, auto& d) {
         d[0]->xml.reset();
         d[1]->xml = to_u16("not xml");
       },
       WORKER_NO_DEVICE, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    call_journal journal;
    std::vector<std::unique_ptr<fake_device>> devs;
    for (int i = 0; i < 2; ++i) {
      devs.emplace_back(new fake_device(journal, "dev"));
      devs.back()->xml = sample_xml("n");
    }
    fake_service svc(journal);
    for (auto& d : devs) svc.devices.push_back(d.get());
    fake_platform plat(journal, &svc);
    plat.modules = {{u"Manufacturer", u"Acme"}};
    c.arrange(plat, svc, devs);
    spsc_queue* req = spsc_queue_create();
    worker_state st{};
    void* held = nullptr;
    testing::internal::CaptureStdout();
    // The response queue is null here; only the request queue is supplied.
    EXPECT_EQ(ene_session_open({req, nullptr}, &st, plat, &held), c.status);
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(plat.uninitializations, c.uninitializations);
    // The service is released once whenever it was handed out: after any failed device search, or
    // when creation returned S_FALSE.
    EXPECT_EQ(svc.releases, c.status == WORKER_NO_DEVICE || plat.create_result == 1 ? 1 : 0);
    EXPECT_EQ(st.device_count, 0u);
    EXPECT_EQ(st.service, nullptr);
    EXPECT_TRUE(st.memory_modules.empty());
    EXPECT_EQ(live_test_bstrs(), 0);
    // A second close must not uninitialise COM again.
    ene_session_close(&st, plat);  // closing again changes nothing
    EXPECT_EQ(plat.uninitializations, c.uninitializations);
    spsc_queue_destroy(req);
  }
}

TEST_F(EneSession, NullStateIsNoCom) {
  EXPECT_EQ(ene_session_open({requests, responses}, nullptr, platform, &interrupt), WORKER_NO_COM);
  ene_session_close(nullptr, platform);
  EXPECT_TRUE(journal.lines().empty());
}

TEST_F(EneSession, RetriesUntilTheServiceReportsDevices) {
  // Answers are used one per attempt; {kFail, 3} counts as a failed attempt despite its count, so
  // the fourth attempt succeeds after three retries.
  service.list_answers = {{0, 0}, {kFail, 3}, {0, 0}, {0, 2}};
  ASSERT_EQ(open(), WORKER_DEVICE_FOUND);
  EXPECT_EQ(state.nb_retry, 3);
  EXPECT_EQ(journal.matching("service get_devices null").size(), 4u);
  EXPECT_EQ(state.device_count, 2u);
}

TEST_F(EneSession, NoAttemptSucceedingLeavesRetryCountZero) {
  // The last answer repeats, so every one of the ten attempts finds nothing and nb_retry stays 0.
  service.list_answers = {{0, 0}};
  EXPECT_EQ(open(), WORKER_NO_DEVICE);
  EXPECT_EQ(state.nb_retry, 0);
  EXPECT_EQ(journal.matching("service get_devices null").size(), 10u);
  expect_released();
}

TEST_F(EneSession, AnItemArrivingDuringTheSearchEndsItAndIsHandedBack) {
  service.list_answers = {{0, 0}};
  // The long wait means the search would sit between attempts, but the already queued request ends
  // it after the first attempt.
  platform.wait_ms = 60000;
  request_record request{};
  ASSERT_TRUE(requests->push(&request, 0));
  EXPECT_EQ(open(), WORKER_NO_DEVICE);
  EXPECT_EQ(interrupt, &request);
  EXPECT_EQ(journal.matching("service get_devices null").size(), 1u);
  expect_released();
}

TEST_F(EneSession, DroppedDevicesAreCompactedInServiceOrder) {
  // Four devices are dropped for four different reasons; the two survivors keep their service
  // order and are packed to the front.
  use_devices(5);
  devices[4]->xml = u"\uFEFF" + *devices[4]->xml;  // a byte-order mark is skipped
  devices[0]->xml.reset();                     // null text
  devices[2]->xml_result = kFail;              // failing call that still hands out a text
  devices[3]->xml = to_u16("no element here");  // unreadable
  ASSERT_EQ(open(), WORKER_DEVICE_FOUND);
  EXPECT_EQ(device_names(), (std::vector<std::string>{"name1", "name4"}));
  ASSERT_EQ(state.device_count, 2u);
  EXPECT_EQ(state.devices[0], devices[1].get());
  EXPECT_EQ(state.devices[1], devices[4].get());
  // The slot after the survivors is left null.
  EXPECT_EQ(state.devices[2], nullptr);
  EXPECT_EQ(state.caps[1].xml.find("<name>name4</name>") != std::string::npos, true);
}

TEST_F(EneSession, DocumentWithoutDeviceElementKeepsTheDevice) {
  // A document without <device> still counts as readable, so the device stays, with only version
  // and type filled in.
  devices[0]->xml = to_u16("<x><version>9</version><type>5</type></x>");
  ASSERT_EQ(open(), WORKER_DEVICE_FOUND);
  ASSERT_EQ(state.device_count, 2u);
  EXPECT_EQ(state.caps[0].version, "9");
  EXPECT_EQ(state.caps[0].type, 5u);
  EXPECT_EQ(state.caps[0].name, "");
}

TEST_F(EneSession, CloseReleasesInOrderAndTwiceIsHarmless) {
  ASSERT_EQ(open(), WORKER_DEVICE_FOUND);
  const size_t before = journal.lines().size();
  ene_session_close(&state, platform);
  const auto lines = journal.lines();
  EXPECT_EQ(std::vector<std::string>(lines.begin() + long(before), lines.end()),
            (std::vector<std::string>{"free_oleaut32", "service Release", "CoUninitialize"}));
  expect_released();
  EXPECT_EQ(live_test_bstrs(), 0);
  ene_session_close(&state, platform);
  EXPECT_EQ(journal.lines().size(), lines.size());
  // The device pointers belong to the service: never released by the module.
  EXPECT_TRUE(journal.matching("dev0 Release").empty());
}

// The second open runs on the same state without a close; it must not append modules, and the
// service is released once across it.
TEST_F(EneSession, ReopeningStartsFromZero) {
  service.list_answers = {{0, 0}, {0, 2}};
  ASSERT_EQ(open(), WORKER_DEVICE_FOUND);
  EXPECT_EQ(state.nb_retry, 1);
  service.list_answers = {{0, 1}};
  use_devices(1);
  ASSERT_EQ(open(), WORKER_DEVICE_FOUND);
  EXPECT_EQ(state.device_count, 1u);
  EXPECT_EQ(state.memory_modules.size(), 1u);
  EXPECT_EQ(service.releases, 1);
}

}  // namespace
