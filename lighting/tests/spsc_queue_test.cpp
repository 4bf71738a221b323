/*
 * Exercises the single-producer, single-consumer queue of pointers. It covers a capacity of 63,
 * batch pops in arrival order, order across index wrap-around, and three kinds of timeout: 0
 * returns at once, a positive value waits that many milliseconds, and -1 waits with no limit. It
 * also covers wake-ups that find nothing to do, and the end of the process when a second thread
 * reads or writes. Each test owns its queue through a unique_ptr whose deleter calls
 * spsc_queue_destroy, so an ASSERT that leaves early still frees it.
 */
#include "spsc_queue.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

struct QueueDeleter {
  void operator()(spsc_queue* q) const { spsc_queue_destroy(q); }
};
using QueuePtr = std::unique_ptr<spsc_queue, QueueDeleter>;

// EXPECT rather than ASSERT, because gtest's ASSERT macros can only be used in functions that
// return void.
QueuePtr make_queue() {
  QueuePtr q(spsc_queue_create());
  EXPECT_NE(q, nullptr);
  return q;
}

// Items start at 1, so each is a distinct non-null value, and a popped slot can be compared with
// the number that went in.
void* item(uintptr_t n) { return reinterpret_cast<void*>(n); }

long long ms_since(Clock::time_point start) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
}

TEST(SpscQueue, HoldsSixtyThreeItemsAndRefusesTheSixtyFourth) {
  auto q = make_queue();
  for (uintptr_t i = 1; i <= 63; ++i) ASSERT_TRUE(q->push(item(i), 0)) << i;
  EXPECT_FALSE(q->push(item(64), 0));

  auto start = Clock::now();
  // A full queue refuses at once with timeout 0. With timeout 30 it refuses only after waiting,
  // and 25 ms leaves slack for timer granularity.
  EXPECT_FALSE(q->push(item(64), 30));
  EXPECT_GE(ms_since(start), 25);

  void* out[64];
  // Asking for 64 returns just the 63 held, oldest first.
  ASSERT_EQ(q->pop(out, 64, 0), 63u);
  for (uintptr_t i = 0; i < 63; ++i) EXPECT_EQ(out[i], item(i + 1));
}

TEST(SpscQueue, BatchPopsTakeOldestFirst) {
  struct Case {
    uint32_t pushed, max, expected;
  };
  // The count expected is the smaller of pushed and max. For example, 10 pushed with max 4 yields
  // items 1 to 4, and max 0 takes nothing although 3 are waiting.
  const Case cases[] = {{5, 1, 1}, {5, 63, 5}, {63, 63, 63}, {10, 4, 4}, {3, 0, 0}};
  for (const Case& c : cases) {
    auto q = make_queue();
    for (uintptr_t i = 1; i <= c.pushed; ++i) ASSERT_TRUE(q->push(item(i), 0));
    void* out[64] = {};
    ASSERT_EQ(q->pop(out, c.max, 0), c.expected) << c.pushed << "/" << c.max;
    for (uintptr_t i = 0; i < c.expected; ++i) EXPECT_EQ(out[i], item(i + 1));
  }
}

TEST(SpscQueue, KeepsOrderAcrossWrapAround) {
  auto q = make_queue();
  // Both counters keep running across batches: 317 items pass through the 63 places, and each slot
  // reused after a wrap must still give the next number.
  uintptr_t next_in = 1, next_out = 1;
  // Batches of uneven size walk the indices through several wraps.
  for (uint32_t batch : {40u, 50u, 63u, 7u, 61u, 63u, 33u}) {
    for (uint32_t i = 0; i < batch; ++i) ASSERT_TRUE(q->push(item(next_in++), 0));
    void* out[63];
    ASSERT_EQ(q->pop(out, 63, 0), batch);
    for (uint32_t i = 0; i < batch; ++i) ASSERT_EQ(out[i], item(next_out++));
  }
}

TEST(SpscQueue, EmptyQueueWithEachTimeout) {
  auto q = make_queue();
  void* out[1];
  EXPECT_EQ(q->pop(out, 1, 0), 0u);

  auto start = Clock::now();
  // An empty queue with a 40 ms timeout waits at least 35 ms before returning 0.
  EXPECT_EQ(q->pop(out, 1, 40), 0u);
  EXPECT_GE(ms_since(start), 35);
}

TEST(SpscQueue, TimedPopReturnsAsSoonAsAnItemArrives) {
  auto q = make_queue();
  std::thread producer([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    q->push(item(7), 0);
  });
  void* out[63];
  // One item is enough to end a waiting pop; it does not hold out for the 63 it could take.
  EXPECT_EQ(q->pop(out, 63, 4703), 1u);
  EXPECT_EQ(out[0], item(7));
  producer.join();
}

TEST(SpscQueue, BlockedPushIsReleasedByPop) {
  auto q = make_queue();
  for (uintptr_t i = 1; i <= 63; ++i) ASSERT_TRUE(q->push(item(i), 0));
  std::atomic<bool> pushed{false};
  // The writer side belongs to this thread; the consumer is a second thread.
  std::thread consumer([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    // The queue is still full after 20 ms, so the push must not have returned yet.
    EXPECT_FALSE(pushed.load());
    void* out[1];
    EXPECT_EQ(q->pop(out, 1, 0), 1u);
    EXPECT_EQ(out[0], item(1));
  });
  // With -1 the push waits until the consumer's pop frees a slot.
  EXPECT_TRUE(q->push(item(64), -1));
  pushed = true;
  consumer.join();
}

TEST(SpscQueue, WaitForeverIgnoresSpuriousWakeUps) {
  auto q = make_queue();
  std::atomic<bool> done{false};
  uint32_t got = 0;
  void* out[4];
  std::thread consumer([&] {
    got = q->pop(out, 4, -1);
    done = true;
  });
  // Wake the waiting consumer with nothing in the queue, then deliver an item.
  for (int i = 0; i < 5; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    // Notifies the data condition variable with nothing pushed. The waiting pop must find the
    // queue still empty and go back to waiting.
    q->data.notify_all();
  }
  EXPECT_FALSE(done.load());
  ASSERT_TRUE(q->push(item(9), 0));
  consumer.join();
  EXPECT_EQ(got, 1u);
  EXPECT_EQ(out[0], item(9));
}

TEST(SpscQueue, FullQueueWaitForeverIgnoresSpuriousWakeUps) {
  auto q = make_queue();
  for (uintptr_t i = 1; i <= 63; ++i) ASSERT_TRUE(q->push(item(i), 0));
  std::atomic<bool> done{false};
  bool ok = false;
  std::thread consumer([&] {
    for (int i = 0; i < 5; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
      // These wake-ups on the space condition variable free no slot, so the blocked push must keep
      // waiting.
      q->space.notify_all();
    }
    EXPECT_FALSE(done.load());
    void* out[1];
    // Popping one item frees the only slot that lets the push return.
    q->pop(out, 1, 0);
  });
  ok = q->push(item(64), -1);
  done = true;
  consumer.join();
  EXPECT_TRUE(ok);
}

using SpscQueueDeathTest = ::testing::Test;

TEST_F(SpscQueueDeathTest, SecondReaderThreadEndsTheProcess) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // The queue remembers the first thread that pops, and a pop from any other thread fails the
  // same_thread_id check.
  EXPECT_DEATH(
      {
        auto q = make_queue();
        void* out[1];
        q->pop(out, 1, 0);
        std::thread([&] { q->pop(out, 1, 0); }).join();
      },
      "same_thread_id\\(_first_reader\\)");
}

TEST_F(SpscQueueDeathTest, SecondWriterThreadEndsTheProcess) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // The same rule holds for the writer: the first pushing thread is the only one allowed.
  EXPECT_DEATH(
      {
        auto q = make_queue();
        q->push(item(1), 0);
        std::thread([&] { q->push(item(2), 0); }).join();
      },
      "same_thread_id\\(_first_writer\\)");
}

}  // namespace
