// Real-time priority for the flipping thread: what a raise changes, that a drop puts the
// policy and the nice value back, that threads started meanwhile keep the ordinary policy,
// that a thread running past its budget is put back without the process being ended, and
// that where nothing grants it nothing changes. Where this machine grants no real-time
// priority, the cases that need it are skipped.
#include "platform/internal/realtime_priority.h"

#include <gtest/gtest.h>

#include <sched.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <thread>

#include "platform/internal/frame_pacer.h"

namespace vornik::platform::internal {
namespace {

struct Scheduling {
  int policy;
  int priority;
  int nice;
  bool operator==(const Scheduling&) const = default;
};

Scheduling ThisThread() {
  sched_param param{};
  sched_getparam(0, &param);
  return {sched_getscheduler(0) & ~SCHED_RESET_ON_FORK, param.sched_priority,
          getpriority(PRIO_PROCESS, id_t(syscall(SYS_gettid)))};
}

void PrintTo(const Scheduling& s, std::ostream* out) {
  *out << "policy " << s.policy << " priority " << s.priority << " nice " << s.nice;
}

// A nice value of its own, so that the drop is seen to restore it (raising it is always allowed).
class RealtimePriorityTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(setpriority(PRIO_PROCESS, id_t(syscall(SYS_gettid)), 3), 0);
    before = ThisThread();
    ASSERT_EQ(before, (Scheduling{SCHED_OTHER, 0, 3}));
  }
  void TearDown() override { DropThreadRealtime(); }

  // Raises directly; false where the system does not allow it, which then changes nothing.
  bool Raise() {
    if (RaiseThreadToRealtime(kRealtimeDirect) != RealtimeGrant::None) {
      return true;
    }
    EXPECT_EQ(ThisThread(), before) << "a refused raise changes nothing";
    return false;
  }

  Scheduling before{};
};

TEST_F(RealtimePriorityTest, ARaiseIsHeldUntilTheDropPutsEverythingBack) {
  if (!Raise()) GTEST_SKIP() << "this machine grants no real-time priority";
  EXPECT_EQ(ThisThread().policy, SCHED_FIFO);
  EXPECT_GE(ThisThread().priority, 1);
  EXPECT_LE(ThisThread().priority, kRealtimePriority);
  EXPECT_EQ(HeldRealtime(), RealtimeGrant::Direct);
  // A second raise while one is held changes nothing; one drop ends it.
  EXPECT_EQ(RaiseThreadToRealtime(), RealtimeGrant::Direct);

  DropThreadRealtime();
  EXPECT_EQ(ThisThread(), before);
  EXPECT_EQ(HeldRealtime(), RealtimeGrant::None);
  DropThreadRealtime();  // nothing held: nothing happens
  EXPECT_EQ(ThisThread(), before);
}

TEST_F(RealtimePriorityTest, AThreadStartedWhileRaisedKeepsTheOrdinaryPolicy) {
  if (!Raise()) GTEST_SKIP() << "this machine grants no real-time priority";
  int policy = -1;
  std::thread([&policy] { policy = sched_getscheduler(0) & ~SCHED_RESET_ON_FORK; }).join();
  EXPECT_EQ(policy, SCHED_OTHER);
}

TEST_F(RealtimePriorityTest, AThreadRunningPastItsBudgetIsPutBackAndTheProcessLivesOn) {
  if (!Raise()) GTEST_SKIP() << "this machine grants no real-time priority";
  // Busy without a single sleep for three budgets.
  const Nanoseconds end = MonotonicNow() + 3 * kRealtimeBudgetUs * 1000;
  while (MonotonicNow() < end && HeldRealtime() != RealtimeGrant::None) {
  }
  EXPECT_EQ(HeldRealtime(), RealtimeGrant::None);
  EXPECT_EQ(ThisThread().policy, SCHED_OTHER);
  EXPECT_EQ(ThisThread().nice, 3);
  DropThreadRealtime();  // after the budget's own drop: nothing more happens
  EXPECT_EQ(ThisThread(), before);

  // The next raise gets the whole budget again.
  ASSERT_TRUE(Raise());
  std::this_thread::sleep_for(std::chrono::milliseconds(kRealtimeBudgetUs / 2000));
  EXPECT_EQ(HeldRealtime(), RealtimeGrant::Direct) << "a sleeping thread uses none of its budget";
}

TEST_F(RealtimePriorityTest, WhereNeitherRouteGrantsItNothingChanges) {
  // Asked by no route: as a raise that every route refuses.
  EXPECT_EQ(RaiseThreadToRealtime(0), RealtimeGrant::None);
  EXPECT_EQ(ThisThread(), before);
  EXPECT_EQ(HeldRealtime(), RealtimeGrant::None);
  DropThreadRealtime();
  EXPECT_EQ(ThisThread(), before);
}

}  // namespace
}  // namespace vornik::platform::internal
