// Real-time scheduling for the flipping thread: sched_setscheduler where the system allows
// it, else RealtimeKit's MakeThreadRealtime over the system bus (Qt D-Bus), as audio
// programs do. RealtimeKit grants only to a process whose hard RLIMIT_RTTIME is bounded.
// While a raise is held, the soft RLIMIT_RTTIME is the budget: the kernel signals SIGXCPU
// when the thread runs that long without sleeping, and the handler installed for the time of
// the raise puts the thread back instead of letting the signal end the process. While no
// raise is held, SIGXCPU keeps the action it had, so a CPU time limit of the user's still
// ends the program.
//
// The kernel counts that time in ticks run under the real-time policy and starts the count
// afresh only when the thread wakes from a sleep as a real-time thread. A thread put back by
// the budget's signal keeps its count, and sleeping under the ordinary policy (the event
// loop between two transfers) leaves it standing; the first tick of the next raise would
// signal again at once. So a raise holds the soft limit at the hard one, sleeps once as a
// real-time thread, and only then takes the budget.
#include "platform/internal/realtime_priority.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QString>
#include <QVariant>

#include <sched.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>

namespace vornik::platform::internal {
namespace {

const QString kKitService = QStringLiteral("org.freedesktop.RealtimeKit1");
const QString kKitPath = QStringLiteral("/org/freedesktop/RealtimeKit1");
const QString kTestBusName = QStringLiteral("vornik-realtime-test");
constexpr int kKitTimeoutMs = 1000;

// How long, and how many times at most, a raise sleeps to start its count afresh.
constexpr long kFreshCountSleepNs = 100'000;
constexpr int kFreshCountAttempts = 20;

// tid while a drop or the budget's signal is putting the raised thread back.
constexpr pid_t kPuttingBack = -1;

// What a raise changed, for the drop and for the signal handler, which may run on any thread.
// Whoever puts the thread back first claims the raise by turning tid from the thread's id into
// kPuttingBack, and sets it to 0 (release) when done. Everything but tid and grant is written
// by a raise while tid is 0, before it stores the thread's id (release), and read only by the
// one who claimed it: tid orders them.
struct Held {
  std::atomic<pid_t> tid{0};  // the raised thread; 0 when nothing is held
  std::atomic<int> grant{int(RealtimeGrant::None)};
  int policy = SCHED_OTHER;
  int priority = 0;
  int nice = 0;
  rlim64_t softBefore = RLIM64_INFINITY;  // the soft RLIMIT_RTTIME before the raise
  struct sigaction actionBefore {};       // SIGXCPU's action before the raise
};

Held& TheHeld() {
  static Held held;
  return held;
}

bool kitAbsent = false;  // no system bus or no RealtimeKit on it: not asked again (UI thread)
QString testBusAddress;  // where tests put RealtimeKit instead of the system bus

pid_t ThreadId() { return pid_t(syscall(SYS_gettid)); }

bool IsRealtimePolicy(int policy) {
  policy &= ~SCHED_RESET_ON_FORK;
  return policy == SCHED_FIFO || policy == SCHED_RR;
}

// RLIMIT_RTTIME through the raw system call, which a signal handler may make.
bool GetRealtimeTimeLimit(rlimit64& limit) {
  return syscall(SYS_prlimit64, 0, RLIMIT_RTTIME, nullptr, &limit) == 0;
}

bool SetRealtimeTimeLimit(const rlimit64& limit) {
  return syscall(SYS_prlimit64, 0, RLIMIT_RTTIME, &limit, nullptr) == 0;
}

// The soft limit set to `soft`, within the hard limit as it stands.
bool SetSoftRealtimeTimeLimit(rlim64_t soft) {
  rlimit64 limit{};
  if (!GetRealtimeTimeLimit(limit)) {
    return false;
  }
  limit.rlim_cur = std::min(soft, limit.rlim_max);
  return SetRealtimeTimeLimit(limit);
}

// The soft limit held at the hard one, which is lowered first to hardMostUs when given (for
// RealtimeKit's check of the hard limit). The kernel signals only at the soft limit and ends
// the process at the hard one anyway, so a count left standing from an earlier raise signals
// nothing before the raise's sleep starts it afresh.
bool HoldSoftLimitAtHard(long long hardMostUs) {
  rlimit64 limit{};
  if (!GetRealtimeTimeLimit(limit)) {
    return false;
  }
  if (hardMostUs > 0 && (limit.rlim_max == RLIM64_INFINITY || limit.rlim_max > rlim64_t(hardMostUs))) {
    limit.rlim_max = rlim64_t(hardMostUs);
  }
  limit.rlim_cur = limit.rlim_max;
  return SetRealtimeTimeLimit(limit);
}

// One real sleep of the calling thread, so that the kernel's count of time run without
// sleeping starts afresh at the wake-up: a whole sleep during which the thread left the
// processor of its own accord, i.e. was taken off the run queue and woken again. A sleep cut
// short by a signal, or whose time ran out before the thread got to block, is taken again.
bool SleepOnce() {
  for (int attempt = 0; attempt < kFreshCountAttempts; ++attempt) {
    rusage before{}, after{};
    const timespec pause{0, kFreshCountSleepNs};
    if (getrusage(RUSAGE_THREAD, &before) != 0) {
      return false;
    }
    const int result = clock_nanosleep(CLOCK_MONOTONIC, 0, &pause, nullptr);
    if (getrusage(RUSAGE_THREAD, &after) != 0) {
      return false;
    }
    if (result == 0 && after.ru_nvcsw > before.ru_nvcsw) {
      return true;
    }
  }
  return false;
}

// Back to the saved policy and priority with raw system calls, which a signal handler may
// make. A thread that took SCHED_RESET_ON_FORK without privileges may not drop it again.
void RestorePolicy(const Held& held, pid_t tid) {
  sched_param param{};
  param.sched_priority = held.priority;
  if (syscall(SYS_sched_setscheduler, tid, held.policy, &param) != 0) {
    syscall(SYS_sched_setscheduler, tid, held.policy | SCHED_RESET_ON_FORK, &param);
  }
}

// SIGXCPU's action from before the raise. A SIGXCPU still pending (the budget's signal may be
// on its way) is discarded first, by the kernel, as the signal is set to be ignored: under
// the default action it would end the process.
void RestoreCpuLimitAction(const Held& held) {
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  sigaction(SIGXCPU, &ignore, nullptr);
  sigaction(SIGXCPU, &held.actionBefore, nullptr);
}

// Claims the held raise for putting it back; false when none is held or another put-back has
// it. tid is the raised thread then.
bool ClaimHeld(Held& held, pid_t& tid) {
  tid = held.tid.load(std::memory_order_acquire);
  return tid > 0 && held.tid.compare_exchange_strong(tid, kPuttingBack, std::memory_order_acq_rel);
}

// Undoes a claimed raise in the order that lets no signal of its budget end the process: the
// old policy first (the count stops), then the old soft limit (nothing more is signalled),
// then SIGXCPU's old action. Async-signal-safe. The caller then releases the claim.
void PutBack(Held& held, pid_t tid) {
  RestorePolicy(held, tid);
  SetSoftRealtimeTimeLimit(held.softBefore);
  RestoreCpuLimitAction(held);
  held.grant.store(int(RealtimeGrant::None));
}

// SIGXCPU while a raise is held: the raised thread ran past its budget and is put back. A
// signal that comes while nothing is held (one on its way during a drop) changes nothing.
void OnCpuLimit(int) {
  const int savedErrno = errno;
  Held& held = TheHeld();
  pid_t tid = 0;
  if (ClaimHeld(held, tid)) {
    PutBack(held, tid);
    held.tid.store(0, std::memory_order_release);
  }
  errno = savedErrno;
}

// Installed for the time a raise is held; the action it replaces is kept for the put-back.
bool InstallCpuLimitHandler(Held& held) {
  struct sigaction action {};
  action.sa_handler = OnCpuLimit;
  action.sa_flags = SA_RESTART;
  sigemptyset(&action.sa_mask);
  return sigaction(SIGXCPU, &action, &held.actionBefore) == 0;
}

bool RaiseDirectly() {
  if (!HoldSoftLimitAtHard(0)) {
    return false;
  }
  sched_param param{};
  param.sched_priority = kRealtimePriority;
  if (sched_setscheduler(0, SCHED_FIFO | SCHED_RESET_ON_FORK, &param) == 0) {
    return true;
  }
  // Without CAP_SYS_NICE the priority may not exceed RLIMIT_RTPRIO.
  rlimit limit{};
  if (errno != EPERM || getrlimit(RLIMIT_RTPRIO, &limit) != 0 || limit.rlim_cur < 1 ||
      limit.rlim_cur >= rlim_t(kRealtimePriority)) {
    return false;
  }
  param.sched_priority = int(limit.rlim_cur);
  return sched_setscheduler(0, SCHED_FIFO | SCHED_RESET_ON_FORK, &param) == 0;
}

// A property of RealtimeKit's interface as a number, or fallback where it cannot be read.
long long KitProperty(QDBusConnection& bus, const char* name, long long fallback) {
  QDBusMessage get = QDBusMessage::createMethodCall(kKitService, kKitPath, QStringLiteral("org.freedesktop.DBus.Properties"),
                                                    QStringLiteral("Get"));
  get << kKitService << QString::fromLatin1(name);
  const QDBusMessage reply = bus.call(get, QDBus::Block, kKitTimeoutMs);
  if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) {
    return fallback;
  }
  bool ok = false;
  const long long value = reply.arguments().constFirst().value<QDBusVariant>().variant().toLongLong(&ok);
  return ok ? value : fallback;
}

bool RaiseThroughKit() {
  if (kitAbsent) {
    return false;
  }
  QDBusConnection bus = testBusAddress.isEmpty() ? QDBusConnection::systemBus()
                                                 : QDBusConnection::connectToBus(testBusAddress, kTestBusName);
  if (!bus.isConnected()) {
    kitAbsent = true;
    return false;
  }
  const long long most = KitProperty(bus, "MaxRealtimePriority", kRealtimePriority);
  const long long rttimeMost = KitProperty(bus, "RTTimeUSecMax", 200'000);
  if (most < 1 || rttimeMost < 1 || !HoldSoftLimitAtHard(rttimeMost)) {
    return false;
  }
  QDBusMessage make = QDBusMessage::createMethodCall(kKitService, kKitPath, kKitService, QStringLiteral("MakeThreadRealtime"));
  make << quint64(ThreadId()) << quint32(std::min<long long>(most, kRealtimePriority));
  const QDBusMessage reply = bus.call(make, QDBus::Block, kKitTimeoutMs);
  if (reply.type() == QDBusMessage::ReplyMessage) {
    return IsRealtimePolicy(sched_getscheduler(0));
  }
  const QString error = reply.errorName();
  if (error == QLatin1String("org.freedesktop.DBus.Error.ServiceUnknown") ||
      error == QLatin1String("org.freedesktop.DBus.Error.NoReply") ||
      error == QLatin1String("org.freedesktop.DBus.Error.Disconnected")) {
    kitAbsent = true;
  }
  return false;
}

}  // namespace

RealtimeGrant RaiseThreadToRealtime(unsigned routes) {
  Held& held = TheHeld();
  const pid_t heldTid = held.tid.load(std::memory_order_acquire);
  if (heldTid != 0) {
    return heldTid > 0 ? RealtimeGrant(held.grant.load()) : RealtimeGrant::None;
  }
  const pid_t tid = ThreadId();
  sched_param param{};
  const int policy = sched_getscheduler(0);
  if (policy < 0 || IsRealtimePolicy(policy) || sched_getparam(0, &param) != 0) {
    return RealtimeGrant::None;  // real-time already (or unknown): left as it is
  }
  errno = 0;
  const int nice = getpriority(PRIO_PROCESS, id_t(tid));  // per thread on Linux
  rlimit64 limit{};
  if (errno != 0 || !GetRealtimeTimeLimit(limit)) {
    return RealtimeGrant::None;
  }
  held.policy = policy & ~SCHED_RESET_ON_FORK;
  held.priority = param.sched_priority;
  held.nice = nice;
  held.softBefore = limit.rlim_cur;

  RealtimeGrant grant = RealtimeGrant::None;
  if ((routes & kRealtimeDirect) != 0 && RaiseDirectly()) {
    grant = RealtimeGrant::Direct;
  } else if ((routes & kRealtimeKit) != 0 && RaiseThroughKit()) {
    grant = RealtimeGrant::RealtimeKit;
  }
  const bool fresh = grant != RealtimeGrant::None && SleepOnce();
  if (!fresh || !InstallCpuLimitHandler(held)) {
    if (grant != RealtimeGrant::None) {
      RestorePolicy(held, tid);
    }
    SetSoftRealtimeTimeLimit(held.softBefore);
    return RealtimeGrant::None;
  }
  held.grant.store(int(grant));
  held.tid.store(tid, std::memory_order_release);
  // From here the budget counts, from zero.
  if (!SetSoftRealtimeTimeLimit(rlim64_t(kRealtimeBudgetUs))) {
    DropThreadRealtime();
    return RealtimeGrant::None;
  }
  return grant;
}

void DropThreadRealtime() {
  Held& held = TheHeld();
  pid_t tid = 0;
  if (!ClaimHeld(held, tid)) {
    return;  // none held, or the budget's signal put the thread back already
  }
  PutBack(held, tid);
  errno = 0;
  if (getpriority(PRIO_PROCESS, id_t(tid)) != held.nice && errno == 0) {
    setpriority(PRIO_PROCESS, id_t(tid), held.nice);
  }
  held.tid.store(0, std::memory_order_release);
}

RealtimeGrant HeldRealtime() {
  return TheHeld().tid.load(std::memory_order_acquire) > 0 ? RealtimeGrant(TheHeld().grant.load()) : RealtimeGrant::None;
}

void SetRealtimeKitBusForTesting(const char* address) {
  kitAbsent = false;
  QDBusConnection::disconnectFromBus(kTestBusName);
  testBusAddress = QString::fromUtf8(address != nullptr ? address : "");
}

}  // namespace vornik::platform::internal
