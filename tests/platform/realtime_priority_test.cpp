// Real-time priority for the flipping thread: what a raise changes, that a drop puts the
// policy, the nice value, RLIMIT_RTTIME's soft limit and SIGXCPU's action back, that threads
// started meanwhile keep the ordinary policy, that a thread running past its budget is put
// back without the process being ended and gets the whole budget at its next raise, that a
// CPU time limit of the user's still ends the process once no raise is held, and that where
// nothing grants it nothing changes. Where this machine grants no real-time priority, the
// cases that need it are skipped.
#include "platform/internal/realtime_priority.h"

#include <gtest/gtest.h>

#include <sched.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <thread>

#include "platform/internal/frame_pacer.h"

namespace vornik::platform::internal {
namespace {

using SignalHandler = void (*)(int);

// What a raise touches: the thread's scheduling and nice value, and the process's soft
// RLIMIT_RTTIME and SIGXCPU handler.
struct Touched {
  int policy;
  int priority;
  int nice;
  rlim_t softRealtimeTime;
  SignalHandler cpuLimitHandler;
  bool operator==(const Touched&) const = default;
};

Touched Now() {
  sched_param param{};
  sched_getparam(0, &param);
  rlimit rttime{};
  getrlimit(RLIMIT_RTTIME, &rttime);
  struct sigaction action {};
  sigaction(SIGXCPU, nullptr, &action);
  return {sched_getscheduler(0) & ~SCHED_RESET_ON_FORK, param.sched_priority,
          getpriority(PRIO_PROCESS, id_t(syscall(SYS_gettid))), rttime.rlim_cur, action.sa_handler};
}

void PrintTo(const Touched& t, std::ostream* out) {
  *out << "policy " << t.policy << " priority " << t.priority << " nice " << t.nice << " soft RLIMIT_RTTIME "
       << t.softRealtimeTime << " SIGXCPU handler " << (t.cpuLimitHandler == SIG_DFL ? "default" : "installed");
}

// Busy without a single sleep until the time is up or the raise was put back; true when it
// is still held.
bool SpinWhileHeld(long microseconds) {
  const Nanoseconds end = MonotonicNow() + Nanoseconds(microseconds) * 1000;
  while (MonotonicNow() < end && HeldRealtime() != RealtimeGrant::None) {
  }
  return HeldRealtime() != RealtimeGrant::None;
}

// A nice value of its own, so that the drop is seen to restore it (raising it is always allowed).
class RealtimePriorityTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(setpriority(PRIO_PROCESS, id_t(syscall(SYS_gettid)), 3), 0);
    before = Now();
    ASSERT_EQ(before.policy, SCHED_OTHER);
    ASSERT_EQ(before.nice, 3);
  }
  void TearDown() override { DropThreadRealtime(); }

  // Raises directly; false where the system does not allow it, which then changes nothing.
  bool Raise() {
    if (RaiseThreadToRealtime(kRealtimeDirect) != RealtimeGrant::None) {
      return true;
    }
    EXPECT_EQ(Now(), before) << "a refused raise changes nothing";
    return false;
  }
  // While a raise is held: the budget as the soft limit, and the handler of its signal.
  void ExpectTheBudgetWatched() {
    EXPECT_EQ(Now().softRealtimeTime, rlim_t(kRealtimeBudgetUs));
    EXPECT_NE(Now().cpuLimitHandler, before.cpuLimitHandler);
  }

  Touched before{};
};

TEST_F(RealtimePriorityTest, ARaiseIsHeldUntilTheDropPutsEverythingBack) {
  if (!Raise()) GTEST_SKIP() << "this machine grants no real-time priority";
  EXPECT_EQ(Now().policy, SCHED_FIFO);
  EXPECT_GE(Now().priority, 1);
  EXPECT_LE(Now().priority, kRealtimePriority);
  EXPECT_EQ(HeldRealtime(), RealtimeGrant::Direct);
  ExpectTheBudgetWatched();
  // A second raise while one is held changes nothing; one drop ends it.
  EXPECT_EQ(RaiseThreadToRealtime(), RealtimeGrant::Direct);

  DropThreadRealtime();
  EXPECT_EQ(Now(), before);
  EXPECT_EQ(HeldRealtime(), RealtimeGrant::None);
  DropThreadRealtime();  // nothing held: nothing happens
  EXPECT_EQ(Now(), before);
}

TEST_F(RealtimePriorityTest, AThreadStartedWhileRaisedKeepsTheOrdinaryPolicy) {
  if (!Raise()) GTEST_SKIP() << "this machine grants no real-time priority";
  int policy = -1;
  std::thread([&policy] { policy = sched_getscheduler(0) & ~SCHED_RESET_ON_FORK; }).join();
  EXPECT_EQ(policy, SCHED_OTHER);
}

TEST_F(RealtimePriorityTest, AThreadRunningPastItsBudgetIsPutBackAndTheProcessLivesOn) {
  if (!Raise()) GTEST_SKIP() << "this machine grants no real-time priority";
  EXPECT_FALSE(SpinWhileHeld(3 * kRealtimeBudgetUs)) << "three budgets without a single sleep";
  EXPECT_EQ(Now(), before);
  DropThreadRealtime();  // after the budget's own drop: nothing more happens
  EXPECT_EQ(Now(), before);

  // A sleep under the ordinary policy, as the event loop sleeps between two transfers; then
  // the next raise gets the whole budget again: a fifth of it spent without sleeping.
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  ASSERT_TRUE(Raise());
  ExpectTheBudgetWatched();
  EXPECT_TRUE(SpinWhileHeld(kRealtimeBudgetUs / 5)) << "the count of the budget's drop was left standing";
  std::this_thread::sleep_for(std::chrono::milliseconds(kRealtimeBudgetUs / 2000));
  EXPECT_EQ(HeldRealtime(), RealtimeGrant::Direct) << "a sleeping thread uses none of its budget";
}

// A raise after raises that ran their budgets to the end, each after the last one's put-back:
// every one holds as long as the first did.
TEST_F(RealtimePriorityTest, EveryRaiseAfterABudgetsPutBackGetsTheWholeBudget) {
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE(round);
    if (!Raise()) GTEST_SKIP() << "this machine grants no real-time priority";
    EXPECT_TRUE(SpinWhileHeld(kRealtimeBudgetUs / 2)) << "half the budget";
    EXPECT_FALSE(SpinWhileHeld(3 * kRealtimeBudgetUs)) << "the rest, and more";
    EXPECT_EQ(Now(), before);
  }
}

TEST_F(RealtimePriorityTest, WhereNeitherRouteGrantsItNothingChanges) {
  // Asked by no route: as a raise that every route refuses.
  EXPECT_EQ(RaiseThreadToRealtime(0), RealtimeGrant::None);
  EXPECT_EQ(Now(), before);
  EXPECT_EQ(HeldRealtime(), RealtimeGrant::None);
  DropThreadRealtime();
  EXPECT_EQ(Now(), before);
}

// Sets a limit of CPU time about a second beyond what the process has used (a hard limit a few
// seconds further, should SIGXCPU be swallowed) and burns CPU until the limit ends the process.
[[noreturn]] void BurnPastACpuTimeLimit() {
  const rlimit noCoreFile{0, 0};
  setrlimit(RLIMIT_CORE, &noCoreFile);
  rusage used{};
  getrusage(RUSAGE_SELF, &used);
  const rlim_t seconds = rlim_t(used.ru_utime.tv_sec + used.ru_stime.tv_sec) + 2;
  const rlimit cpu{seconds, seconds + 4};
  setrlimit(RLIMIT_CPU, &cpu);
  volatile unsigned long spin = 0;
  for (;;) {
    spin = spin + 1;
  }
}

// How the raise ended before the user's limit of CPU time comes into play.
struct RaiseEnding {
  const char* name;
  bool byItsBudget;  // else by the drop
};

void PrintTo(const RaiseEnding& ending, std::ostream* out) { *out << ending.name; }

// Cases whose end is seen in a child process.
class RealtimePriorityDeathTest : public RealtimePriorityTest {
 protected:
  void SetUp() override {
    RealtimePriorityTest::SetUp();
    // The child runs the case from the start in a fresh process of this program.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
  }
};

class RealtimePriorityCpuLimitDeathTest : public RealtimePriorityDeathTest,
                                          public ::testing::WithParamInterface<RaiseEnding> {};

TEST_P(RealtimePriorityCpuLimitDeathTest, AUsersCpuTimeLimitStillEndsTheProgramOnceNoRaiseIsHeld) {
  if (!Raise()) GTEST_SKIP() << "this machine grants no real-time priority";
  DropThreadRealtime();
  if (before.cpuLimitHandler != SIG_DFL) GTEST_SKIP() << "SIGXCPU does not have its default action here";
  const bool byItsBudget = GetParam().byItsBudget;
  EXPECT_EXIT(
      {
        if (!Raise()) std::_Exit(2);
        if (byItsBudget) {
          if (SpinWhileHeld(3 * kRealtimeBudgetUs)) std::_Exit(3);
        } else {
          DropThreadRealtime();
        }
        BurnPastACpuTimeLimit();
      },
      ::testing::KilledBySignal(SIGXCPU), "");
}

INSTANTIATE_TEST_SUITE_P(Endings, RealtimePriorityCpuLimitDeathTest,
                         ::testing::Values(RaiseEnding{"Dropped", false}, RaiseEnding{"PutBackByItsBudget", true}),
                         [](const ::testing::TestParamInfo<RaiseEnding>& info) { return std::string(info.param.name); });

// A SIGXCPU of the budget still on its way when the drop comes (here: pending while the thread
// blocks it) is discarded, not delivered under the default action that the drop puts back.
TEST_F(RealtimePriorityDeathTest, ABudgetsSignalStillPendingAtTheDropLeavesTheProcessAlive) {
  if (!Raise()) GTEST_SKIP() << "this machine grants no real-time priority";
  DropThreadRealtime();
  EXPECT_EXIT(
      {
        if (!Raise()) std::_Exit(2);
        sigset_t cpuLimit;
        sigemptyset(&cpuLimit);
        sigaddset(&cpuLimit, SIGXCPU);
        pthread_sigmask(SIG_BLOCK, &cpuLimit, nullptr);
        syscall(SYS_tgkill, getpid(), syscall(SYS_gettid), SIGXCPU);
        DropThreadRealtime();
        pthread_sigmask(SIG_UNBLOCK, &cpuLimit, nullptr);
        std::_Exit(0);
      },
      ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace vornik::platform::internal
