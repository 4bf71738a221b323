#include "monitor_state.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "fake_provider.h"

namespace {
using namespace std::chrono_literals;

template <typename Condition>
bool Eventually(Condition condition) {
  for (auto deadline = std::chrono::steady_clock::now() + 10s;
       std::chrono::steady_clock::now() < deadline; std::this_thread::sleep_for(1ms))
    if (condition()) return true;
  return condition();
}

// The state owns the provider; the test watches it through the pointer while the state
// keeps it, and through its life counts afterwards.
struct Started {
  FakeProvider* provider;
  std::shared_ptr<ProviderLife> life;
  int32_t code;
};

Started Start(sysinfo::MonitorState& state, int32_t init_code = 1,
              std::chrono::milliseconds refresh_time = 0ms) {
  auto provider = std::make_unique<FakeProvider>(
      std::vector<FakeDevice>{{4, std::string("CPU"), {{0x2000, {{"T", 40}}}}}}, init_code);
  provider->SetRefreshTime(refresh_time);
  FakeProvider* watched = provider.get();
  std::shared_ptr<ProviderLife> life = provider->life;
  return {watched, life, state.Start(std::move(provider))};
}

size_t DeviceCount(sysinfo::MonitorState& state) {
  return state.Read([](const sysinfo::TableView& table) { return table.devices.size(); });
}

TEST(MonitorState, AFailedStartKeepsTheProviderAndDoesNotPoll) {
  sysinfo::MonitorState state;
  const Started started = Start(state, 64);
  EXPECT_EQ(started.code, 64);
  EXPECT_FALSE(state.Polling());
  EXPECT_EQ(started.life->refreshes, 0);
  EXPECT_EQ(DeviceCount(state), 0u);
  EXPECT_EQ(state.Read([](const sysinfo::TableView& t) { return t.provider->GetMemorySize(); }), 8192);
}

TEST(MonitorState, AStartRefreshesOnceThenPollsAtTheInterval) {
  sysinfo::MonitorState state;
  state.SetInterval(20);
  const Started started = Start(state);
  EXPECT_EQ(started.code, 1);
  EXPECT_TRUE(state.Polling());
  EXPECT_EQ(DeviceCount(state), 1u);
  EXPECT_TRUE(Eventually([&] { return started.life->refreshes >= 5; }));
  EXPECT_EQ(state.Read([](const sysinfo::TableView& t) { return t.core_count_text; }), "4");
}

TEST(MonitorState, ASecondStartStopsThePollThreadAndClosesTheFirstProvider) {
  sysinfo::MonitorState state;
  state.SetInterval(0);
  const Started first = Start(state);
  ASSERT_TRUE(Eventually([&] { return first.life->refreshes >= 3; }));
  EXPECT_FALSE(first.provider->overlapped);
  const Started second = Start(state);
  EXPECT_EQ(second.code, 1);
  EXPECT_EQ(first.life->closes, 1);
  EXPECT_EQ(first.life->deleted, 1);
  const int first_refreshes = first.life->refreshes;
  EXPECT_TRUE(Eventually([&] { return second.life->refreshes >= 3; }));
  EXPECT_EQ(first.life->refreshes, first_refreshes);
  EXPECT_FALSE(second.provider->overlapped);
  EXPECT_TRUE(state.Polling());
}

TEST(MonitorState, AReaderWaitsForTheRefreshInProgressOnlyEvenAtIntervalZero) {
  sysinfo::MonitorState state;
  state.SetInterval(0);
  const Started started = Start(state, 1, 1ms);
  for (int i = 0; i < 300; ++i) {
    const int before = started.life->refreshes;
    const int inside = state.Read([&](const sysinfo::TableView&) { return started.life->refreshes.load(); });
    // The refresh running when the reader asked may end; no further one starts first.
    EXPECT_LE(inside - before, 1) << "read " << i;
  }
  EXPECT_FALSE(started.provider->overlapped);
}

TEST(MonitorState, AShorterIntervalEndsAnEndlessWait) {
  sysinfo::MonitorState state;
  state.SetInterval(support::kWaitForever);
  const Started started = Start(state);
  // The start's refresh and the poll thread's first; then it waits for ever.
  ASSERT_TRUE(Eventually([&] { return started.life->refreshes == 2; }));
  std::this_thread::sleep_for(100ms);
  EXPECT_EQ(started.life->refreshes, 2);
  state.SetInterval(10);
  EXPECT_TRUE(Eventually([&] { return started.life->refreshes >= 6; }));
}

TEST(MonitorState, ALongerIntervalAppliesFromTheNextWait) {
  sysinfo::MonitorState state;
  state.SetInterval(400);
  const Started started = Start(state);
  ASSERT_TRUE(Eventually([&] { return started.life->refreshes == 2; }));
  // The poll thread goes from its refresh into its wait at once; the pause lets it get there
  // first even on a busy machine, so the change falls into a wait in progress.
  std::this_thread::sleep_for(100ms);
  state.SetInterval(support::kWaitForever);
  // Counted after the change: a test thread held up past the wait in progress sees the
  // refresh that ended it, and the change then falls into the next wait.
  const int at_change = started.life->refreshes;
  // The wait in progress still ends after 400 ms; then the poll thread waits for ever.
  EXPECT_TRUE(Eventually([&] { return started.life->refreshes == at_change + 1; }));
  std::this_thread::sleep_for(300ms);
  EXPECT_EQ(started.life->refreshes, at_change + 1);
}

TEST(MonitorState, DestroyedWhilePollingItEndsTheThreadThenClosesAndDeletesTheProvider) {
  std::shared_ptr<ProviderLife> life;
  {
    sysinfo::MonitorState state;
    state.SetInterval(0);
    const Started started = Start(state, 1, 5ms);
    life = started.life;
    ASSERT_TRUE(Eventually([&] { return life->refreshes >= 3; }));
  }
  EXPECT_EQ(life->closes, 1);
  EXPECT_EQ(life->deleted, 1);
  const int refreshes = life->refreshes;
  std::this_thread::sleep_for(50ms);
  EXPECT_EQ(life->refreshes, refreshes);
}

TEST(MonitorState, ShutdownDuringAnEndlessWait) {
  sysinfo::MonitorState state;
  state.SetInterval(support::kWaitForever);
  const Started started = Start(state);
  ASSERT_TRUE(Eventually([&] { return started.life->refreshes == 2; }));
  state.Shutdown();
  EXPECT_FALSE(state.Polling());
  EXPECT_EQ(started.life->deleted, 1);
  EXPECT_EQ(state.Read([](const sysinfo::TableView& t) { return t.provider; }), nullptr);
}

TEST(MonitorState, AtTheEndOfTheProcessTheProviderIsLetGoWithoutACall) {
  // Started without polling, and polling in an endless wait.
  for (const int32_t code : {16, 1}) {
    SCOPED_TRACE(code);
    std::shared_ptr<ProviderLife> life;
    std::unique_ptr<sysinfo::SystemInfoProvider> let_go;
    {
      sysinfo::MonitorState state;
      state.SetInterval(support::kWaitForever);
      const Started started = Start(state, code);
      life = started.life;
      const int refreshes = code == 1 ? 2 : 0;
      ASSERT_TRUE(Eventually([&] { return life->refreshes == refreshes; }));
      // The refresh in progress ends; then the poll thread waits for ever, as the system
      // would have ended it.
      state.Read([](const sysinfo::TableView&) { return 0; });
      let_go.reset(state.AbandonAtProcessEnd());
      EXPECT_EQ(let_go.get(), started.provider);
      EXPECT_EQ(state.Read([](const sysinfo::TableView& t) { return t.provider; }), nullptr);
    }
    EXPECT_EQ(life->closes, 0);
    EXPECT_EQ(life->deleted, 0);
  }
}
}  // namespace
