// Real-time scheduling for the flipping thread: sched_setscheduler where the system allows
// it, else RealtimeKit's MakeThreadRealtime over the system bus (Qt D-Bus), as audio
// programs do. RealtimeKit grants only to a process whose RLIMIT_RTTIME is bounded; the
// kernel signals SIGXCPU when a real-time thread passes the soft limit without sleeping,
// and the handler here then puts the thread back to its old policy instead of letting the
// signal end the process.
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
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>

namespace vornik::platform::internal {
namespace {

const QString kKitService = QStringLiteral("org.freedesktop.RealtimeKit1");
const QString kKitPath = QStringLiteral("/org/freedesktop/RealtimeKit1");
constexpr int kKitTimeoutMs = 1000;

// What a raise changed, for the drop and for the signal handler. The handler may run on any
// thread: every field is a lock-free atomic, and `tid` is written last (release) and read
// first (acquire), so a non-zero tid comes with the saved policy beside it.
struct Held {
  std::atomic<pid_t> tid{0};  // the raised thread; 0 when nothing is held
  std::atomic<int> policy{SCHED_OTHER};
  std::atomic<int> priority{0};
  std::atomic<int> nice{0};
  std::atomic<int> grant{int(RealtimeGrant::None)};
};

Held& TheHeld() {
  static Held held;
  return held;
}

bool kitAbsent = false;  // no system bus or no RealtimeKit on it: not asked again (UI thread)

pid_t ThreadId() { return pid_t(syscall(SYS_gettid)); }

bool IsRealtimePolicy(int policy) {
  policy &= ~SCHED_RESET_ON_FORK;
  return policy == SCHED_FIFO || policy == SCHED_RR;
}

// Back to the saved policy and priority with raw system calls, which a signal handler may
// make. A thread that took SCHED_RESET_ON_FORK without privileges may not drop it again.
void RestorePolicy(const Held& held, pid_t tid) {
  sched_param param{};
  param.sched_priority = held.priority.load();
  const int policy = held.policy.load();
  if (syscall(SYS_sched_setscheduler, tid, policy, &param) != 0) {
    syscall(SYS_sched_setscheduler, tid, policy | SCHED_RESET_ON_FORK, &param);
  }
}

// SIGXCPU: the raised thread ran past its real-time budget. It is put back; the signal is
// otherwise ignored, as one may still be on its way after a drop.
void OnCpuLimit(int) {
  const int savedErrno = errno;
  Held& held = TheHeld();
  const pid_t tid = held.tid.exchange(0, std::memory_order_acq_rel);
  if (tid != 0) {
    RestorePolicy(held, tid);
    held.grant.store(int(RealtimeGrant::None));
  }
  errno = savedErrno;
}

// The watchdog: a soft RLIMIT_RTTIME within the budget (and within hardMostUs, when given, for
// RealtimeKit's check of the hard limit) and the handler of its signal.
bool BoundRealtimeTime(long long hardMostUs) {
  static bool handlerInstalled = false;
  if (!handlerInstalled) {
    struct sigaction action {};
    action.sa_handler = OnCpuLimit;
    action.sa_flags = SA_RESTART;
    sigemptyset(&action.sa_mask);
    if (sigaction(SIGXCPU, &action, nullptr) != 0) {
      return false;
    }
    handlerInstalled = true;
  }
  rlimit limit{};
  if (getrlimit(RLIMIT_RTTIME, &limit) != 0) {
    return false;
  }
  if (hardMostUs > 0 && (limit.rlim_max == RLIM_INFINITY || limit.rlim_max > rlim_t(hardMostUs))) {
    limit.rlim_max = rlim_t(hardMostUs);
  }
  limit.rlim_cur = std::min({limit.rlim_cur, limit.rlim_max, rlim_t(kRealtimeBudgetUs)});
  return setrlimit(RLIMIT_RTTIME, &limit) == 0;
}

bool RaiseDirectly() {
  if (!BoundRealtimeTime(0)) {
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
  QDBusConnection bus = QDBusConnection::systemBus();
  if (!bus.isConnected()) {
    kitAbsent = true;
    return false;
  }
  const long long most = KitProperty(bus, "MaxRealtimePriority", kRealtimePriority);
  const long long rttimeMost = KitProperty(bus, "RTTimeUSecMax", 200'000);
  if (most < 1 || rttimeMost < 1 || !BoundRealtimeTime(rttimeMost)) {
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
  if (held.tid.load(std::memory_order_acquire) != 0) {
    return RealtimeGrant(held.grant.load());
  }
  const pid_t tid = ThreadId();
  sched_param param{};
  const int policy = sched_getscheduler(0);
  if (policy < 0 || IsRealtimePolicy(policy) || sched_getparam(0, &param) != 0) {
    return RealtimeGrant::None;  // real-time already (or unknown): left as it is
  }
  errno = 0;
  const int nice = getpriority(PRIO_PROCESS, id_t(tid));  // per thread on Linux
  if (errno != 0) {
    return RealtimeGrant::None;
  }
  held.policy.store(policy & ~SCHED_RESET_ON_FORK);
  held.priority.store(param.sched_priority);
  held.nice.store(nice);

  RealtimeGrant grant = RealtimeGrant::None;
  if ((routes & kRealtimeDirect) != 0 && RaiseDirectly()) {
    grant = RealtimeGrant::Direct;
  } else if ((routes & kRealtimeKit) != 0 && RaiseThroughKit()) {
    grant = RealtimeGrant::RealtimeKit;
  }
  if (grant != RealtimeGrant::None) {
    held.grant.store(int(grant));
    held.tid.store(tid, std::memory_order_release);
  }
  return grant;
}

void DropThreadRealtime() {
  Held& held = TheHeld();
  const pid_t tid = held.tid.exchange(0, std::memory_order_acq_rel);
  if (tid == 0) {
    return;  // none held, or the budget's signal put the thread back already
  }
  RestorePolicy(held, tid);
  held.grant.store(int(RealtimeGrant::None));
  const int nice = held.nice.load();
  errno = 0;
  if (getpriority(PRIO_PROCESS, id_t(tid)) != nice && errno == 0) {
    setpriority(PRIO_PROCESS, id_t(tid), nice);
  }
}

RealtimeGrant HeldRealtime() {
  return TheHeld().tid.load(std::memory_order_acquire) != 0 ? RealtimeGrant(TheHeld().grant.load()) : RealtimeGrant::None;
}

}  // namespace vornik::platform::internal
