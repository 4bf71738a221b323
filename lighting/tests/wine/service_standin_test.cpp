// The module's ids of the lighting service, and the stand-in service refusing and
// logging what a real service would not accept.
#include <windows.h>
#include <objbase.h>
#include <oleauto.h>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <thread>

#include "scenario_files.h"
#include "worker_platform.h"

namespace {

std::wstring guid_text(const GUID& id) {
  wchar_t text[40] = {};
  // StringFromGUID2 returns the character count including the terminator, which is 39 for the
  // braced form. Any other count gives a placeholder text.
  return StringFromGUID2(id, text, 40) == 39 ? text : L"<unformattable>";
}

TEST(ServiceIds, AreThePublishedOnes) {
  EXPECT_EQ(guid_text(clsid_lighting_service), L"{84D8717B-4E1F-4607-9C1A-14E1BDB7B675}");
  EXPECT_EQ(guid_text(iid_lighting_service), L"{F2C8D5B4-3854-4325-8A4F-FD7C5072E3B9}");
}

// One service with one device, used on this thread in a way the case chooses.
struct misuse_case {
  const char* what;
  std::function<void(lighting_service*, lighting_device*)> use;
  const char* refusal;  // the error the stand-in logs; null: none
};

TEST(ServiceStandin, RefusesAndLogsMisuse) {
  // Runs the call on a new thread and joins it, so the object is used from a thread other than its
  // creator while the case stays sequential.
  const auto on_other_thread = [](const std::function<void()>& call) { std::thread(call).join(); };
  const misuse_case cases[] = {
      {"balanced use", [](lighting_service*, lighting_device* d) {
         bstr xml = nullptr;
         EXPECT_EQ(d->dev_get_capability_xml(&xml), 0);
         // Freeing the text and pairing AddRef with Release leaves nothing for the log to report
         // as an error.
         SysFreeString(xml);
         d->AddRef();
         d->Release();
       }, nullptr},
      {"a device call from another thread", [&](lighting_service*, lighting_device* d) {
         on_other_thread([d] { EXPECT_EQ(d->dev_set_effect(1, nullptr, 0), RPC_E_WRONG_THREAD); });
       }, "device0 set_effect effect=1 colors=null error=wrong-thread -> 0x8001010E"},
      {"a service call from another thread", [&](lighting_service* s, lighting_device*) {
         on_other_thread([s] {
           uint32_t n = 0;
           EXPECT_EQ(s->svc_get_devices(nullptr, &n), RPC_E_WRONG_THREAD);
         });
       }, "service get_devices error=wrong-thread -> 0x8001010E"},
      {"a device Release without AddRef", [](lighting_service*, lighting_device* d) { d->Release(); },
       "device0 Release error=device-released-too-often"},
      {"a device AddRef never released", [](lighting_service*, lighting_device* d) { d->AddRef(); },
       "device0 references error=device-reference-imbalance count=1"},
      {"a capability text never freed", [](lighting_service*, lighting_device* d) {
         bstr xml = nullptr;
         d->dev_get_capability_xml(&xml);
       }, "service capability_texts error=capability-text-not-freed count=1"},
  };
  ASSERT_EQ(CoInitialize(nullptr), S_OK);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case gets a fresh one-device scenario and log, so refusals from one case cannot leak
    // into the next.
    standin_files files("device\nxml <a><device><name>n</name></device></a>\n");
    lighting_service* service = nullptr;
    ASSERT_EQ(win32_worker_platform().create_service(&service), S_OK);
    lighting_device* device = nullptr;
    // n = 1 asks for one device, which is written to device.
    uint32_t n = 1;
    ASSERT_EQ(service->svc_get_devices(&device, &n), S_OK);
    c.use(service, device);
    // The service's count must reach 0 here, and the log is read only after that.
    EXPECT_EQ(service->Release(), 0u);
    // Each service creation must log this line exactly once.
    EXPECT_EQ(files.log_matching("factory text_watch on").size(), 1u);
    const auto refusals = files.log_matching("error=");
    if (!c.refusal) {
      EXPECT_TRUE(refusals.empty()) << refusals.front();
      continue;
    }
    // Each misuse must give exactly one refusal. For example, a single unpaired AddRef is reported
    // with count=1.
    ASSERT_EQ(refusals.size(), 1u);
    EXPECT_NE(refusals[0].find(c.refusal), std::string::npos) << refusals[0];
  }
  CoUninitialize();
}

TEST(ServiceStandin, RefusesEveryCallAfterTheLastRelease) {
  ASSERT_EQ(CoInitialize(nullptr), S_OK);
  {
    standin_files files("device\nxml <a/>\n");
    lighting_service* service = nullptr;
    ASSERT_EQ(win32_worker_platform().create_service(&service), S_OK);
    lighting_device* device = nullptr;
    uint32_t n = 1;
    ASSERT_EQ(service->svc_get_devices(&device, &n), S_OK);
    EXPECT_EQ(service->Release(), 0u);
    // After the last Release, every call is refused as disconnected and logged.
    EXPECT_EQ(device->dev_synchronize(2, 5), RPC_E_DISCONNECTED);
    EXPECT_EQ(service->svc_get_devices(nullptr, &n), RPC_E_DISCONNECTED);
    // A second Release still returns 0, and it is the third call logged as made after release.
    EXPECT_EQ(service->Release(), 0u);
    EXPECT_EQ(files.log_matching("error=called-after-release").size(), 3u);
  }
  CoUninitialize();
}

}  // namespace
