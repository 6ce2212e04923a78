// The RealtimeKit route of the real-time priority, against a stand-in for the service on a
// private bus of its own (dbus-daemon), which the layer is pointed at in place of the system
// bus. The stand-in answers as RealtimeKit does: its two limits as properties, and
// MakeThreadRealtime by setting the thread's policy itself, which needs the privilege to do
// so; where this machine does not give it, or has no dbus-daemon, the cases are skipped.
#include <gtest/gtest.h>

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QDBusVirtualObject>
#include <QEventLoop>
#include <QThread>

#include <sched.h>
#include <stdio.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <csignal>
#include <cstdlib>
#include <memory>
#include <string>

#include "platform/internal/realtime_priority.h"

namespace vornik::platform::internal {
namespace {

const QString kService = QStringLiteral("org.freedesktop.RealtimeKit1");
const QString kPath = QStringLiteral("/org/freedesktop/RealtimeKit1");
constexpr int kMostPriority = 20;
constexpr qlonglong kMostRttimeUs = 200'000;

// What the stand-in saw of the request.
struct Request {
  std::atomic<int> calls{0};
  std::atomic<qulonglong> tid{0};
  std::atomic<uint> priority{0};
  std::atomic<long long> rttimeSoft{-1}, rttimeHard{-1};  // of the caller's process, when it asked
};

class StandIn : public QDBusVirtualObject {
 public:
  StandIn(Request& request, bool grants) : request_(request), grants_(grants) {}
  QString introspect(const QString&) const override { return {}; }

  bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
    if (message.member() == QLatin1String("Get") && message.arguments().size() == 2) {
      const QString name = message.arguments().at(1).toString();
      const QVariant value = name == QLatin1String("MaxRealtimePriority") ? QVariant(int(kMostPriority))
                                                                          : QVariant(kMostRttimeUs);
      return connection.send(message.createReply(QVariant::fromValue(QDBusVariant(value))));
    }
    if (message.member() != QLatin1String("MakeThreadRealtime") || message.arguments().size() != 2) {
      return false;
    }
    ++request_.calls;
    request_.tid = message.arguments().at(0).toULongLong();
    request_.priority = message.arguments().at(1).toUInt();
    rlimit limit{};
    getrlimit(RLIMIT_RTTIME, &limit);  // the caller is this process
    request_.rttimeSoft = (long long)limit.rlim_cur;
    request_.rttimeHard = (long long)limit.rlim_max;
    // As the service does: only for a bounded RLIMIT_RTTIME, then the policy of the thread.
    sched_param param{};
    param.sched_priority = int(request_.priority.load());
    const bool granted = grants_ && limit.rlim_max != RLIM_INFINITY && rlim_t(kMostRttimeUs) >= limit.rlim_max &&
                         request_.priority <= uint(kMostPriority) &&
                         syscall(SYS_sched_setscheduler, pid_t(request_.tid.load()), SCHED_RR | SCHED_RESET_ON_FORK, &param) == 0;
    return connection.send(granted ? message.createReply()
                                   : message.createErrorReply(QStringLiteral("org.freedesktop.DBus.Error.AccessDenied"),
                                                              QStringLiteral("refused")));
  }

 private:
  Request& request_;
  bool grants_;
};

// A private bus for each case with the stand-in on it, serving from a thread of its own, and
// the layer pointed at it; the layer is pointed back at the system bus afterwards, and
// RLIMIT_RTTIME (whose hard limit a raise through the service lowers) is put back where the
// process may raise it again.
class RealtimeKitTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(getrlimit(RLIMIT_RTTIME, &rttimeBefore), 0); }
  void Start(bool withService, bool grants) {
    FILE* daemon = popen("dbus-daemon --session --fork --print-address=1 --print-pid=1 2>/dev/null", "r");
    char address[512] = {}, pid[32] = {};
    if (daemon == nullptr || fgets(address, sizeof address, daemon) == nullptr || fgets(pid, sizeof pid, daemon) == nullptr) {
      if (daemon != nullptr) pclose(daemon);
      GTEST_SKIP() << "no dbus-daemon to stand a bus up";
    }
    pclose(daemon);
    busPid = std::atoi(pid);
    busAddress = QString::fromLatin1(address).trimmed();
    SetRealtimeKitBusForTesting(busAddress.toUtf8().constData());
    if (!withService) return;
    std::atomic<bool> ready{false};
    server.reset(QThread::create([this, grants, &ready] {
      QDBusConnection bus = QDBusConnection::connectToBus(busAddress, QStringLiteral("stand-in"));
      StandIn standIn(request, grants);
      bus.registerVirtualObject(kPath, &standIn);
      bus.registerService(kService);
      QEventLoop loop;
      serverLoop = &loop;
      ready = true;
      loop.exec();
      bus.unregisterObject(kPath);
      QDBusConnection::disconnectFromBus(QStringLiteral("stand-in"));
    }));
    server->start();
    while (!ready) QThread::msleep(1);
  }
  void TearDown() override {
    DropThreadRealtime();
    SetRealtimeKitBusForTesting(nullptr);
    if (server) {
      QMetaObject::invokeMethod(serverLoop, "quit", Qt::QueuedConnection);
      server->wait();
    }
    if (busPid > 0) kill(busPid, SIGTERM);
    setrlimit(RLIMIT_RTTIME, &rttimeBefore);  // the hard limit goes back up only with privilege
  }

  static int Policy() { return sched_getscheduler(0) & ~SCHED_RESET_ON_FORK; }
  static rlimit RealtimeTimeLimit() {
    rlimit limit{};
    getrlimit(RLIMIT_RTTIME, &limit);
    return limit;
  }

  rlimit rttimeBefore{};
  QString busAddress;
  int busPid = 0;
  Request request;
  std::unique_ptr<QThread> server;
  QEventLoop* serverLoop = nullptr;
};

TEST_F(RealtimeKitTest, TheServiceIsAskedForThisThreadWithinItsLimitsAndTheDropUndoesIt) {
  Start(true, true);
  if (IsSkipped()) return;
  const RealtimeGrant grant = RaiseThreadToRealtime(kRealtimeKit);
  ASSERT_EQ(request.calls, 1);
  EXPECT_EQ(request.tid, qulonglong(syscall(SYS_gettid)));
  EXPECT_EQ(request.priority, uint(kRealtimePriority));
  // The bounded RLIMIT_RTTIME that the service requires, with the soft limit held at it
  // until the granted thread has slept once; then the budget as the soft limit.
  EXPECT_LE(request.rttimeHard, kMostRttimeUs);
  EXPECT_EQ(request.rttimeSoft, request.rttimeHard);
  if (grant == RealtimeGrant::None && Policy() == SCHED_OTHER) {
    GTEST_SKIP() << "the stand-in may not set real-time policies on this machine";
  }
  EXPECT_EQ(grant, RealtimeGrant::RealtimeKit);
  EXPECT_EQ(Policy(), SCHED_RR);
  EXPECT_EQ(HeldRealtime(), RealtimeGrant::RealtimeKit);
  EXPECT_EQ(RealtimeTimeLimit().rlim_cur, rlim_t(kRealtimeBudgetUs));
  DropThreadRealtime();
  EXPECT_EQ(Policy(), SCHED_OTHER);
  EXPECT_EQ(HeldRealtime(), RealtimeGrant::None);
  // The soft limit as it was (unbounded before), within the hard limit that stays bounded.
  EXPECT_EQ(RealtimeTimeLimit().rlim_cur, std::min(rttimeBefore.rlim_cur, RealtimeTimeLimit().rlim_max));
}

TEST_F(RealtimeKitTest, ARefusalChangesNothingAndIsAskedAgainNextTime) {
  Start(true, false);
  if (IsSkipped()) return;
  EXPECT_EQ(RaiseThreadToRealtime(kRealtimeKit), RealtimeGrant::None);
  EXPECT_EQ(RaiseThreadToRealtime(kRealtimeKit), RealtimeGrant::None);
  EXPECT_EQ(request.calls, 2);
  EXPECT_EQ(Policy(), SCHED_OTHER);
}

TEST_F(RealtimeKitTest, ABusWithoutTheServiceGrantsNothing) {
  Start(false, false);
  if (IsSkipped()) return;
  EXPECT_EQ(RaiseThreadToRealtime(kRealtimeKit), RealtimeGrant::None);
  EXPECT_EQ(RaiseThreadToRealtime(kRealtimeKit), RealtimeGrant::None);
  EXPECT_EQ(Policy(), SCHED_OTHER);
}

}  // namespace
}  // namespace vornik::platform::internal
