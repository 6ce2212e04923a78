// The regularity of a flip in the main dialog's transfer area: 2,400 flips of alternating
// boxes, as a transfer shows its elements, quiet and with busy threads of its own on the
// machine, each as a transfer flips (which asks for real-time priority) and, for comparison,
// without asking. Figures for the first 600 flips and for all 2,400: the mean interval, the
// largest in periods and how many exceed 1.5 periods, since a dropped frame corrupts what
// the robot reads. The mean should lie within 0.5 % of the refresh period and no interval
// exceed 1.5 periods. It reports; it does not fail.
// Option: --busy_threads=N, the busy threads of the loaded runs (8 unless given).
#include <benchmark/benchmark.h>

#include <sched.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "platform/dialog_manager.h"
#include "platform/drawing_surface.h"
#include "platform/message_queue.h"
#include "window/main_dialog.h"
#include "window/window_context.h"
#include "run_on_dialog.h"

namespace {

using namespace vornik;

constexpr int kFlips = 2400;
constexpr int kFirstFlips = 600;
int busyThreadCount = 8;

// Threads that keep their cores busy (ordinary policy, as other programs' work would).
class BusyThreads {
 public:
  explicit BusyThreads(int count) {
    for (int i = 0; i < count; ++i) {
      threads_.emplace_back([this] {
        double x = 1;
        while (!stop_.load(std::memory_order_relaxed)) {
          x = x * 1.0000001 + 1e-9;
        }
        benchmark::DoNotOptimize(x);
      });
    }
  }
  ~BusyThreads() {
    stop_ = true;
    for (std::thread& thread : threads_) thread.join();
  }

 private:
  std::atomic<bool> stop_{false};
  std::vector<std::thread> threads_;
};

bool IsRealtime() { return (sched_getscheduler(0) & ~SCHED_RESET_ON_FORK) != SCHED_OTHER; }

void Report(benchmark::State& state, const std::vector<double>& times, size_t count, double period, const char* suffix) {
  count = std::min(count, times.size());
  double largest = 0;
  int over = 0;  // intervals above 1.5 periods: a dropped frame
  for (size_t i = 1; i < count; ++i) {
    largest = std::max(largest, times[i] - times[i - 1]);
    over += times[i] - times[i - 1] > 1.5 * period;
  }
  const double mean = count > 1 ? (times[count - 1] - times[0]) / double(count - 1) : 0;
  const std::string s = suffix;
  state.counters["mean_ms" + s] = mean * 1e3;
  state.counters["mean_err_pct" + s] = 100 * (mean - period) / period;
  state.counters["max_periods" + s] = largest / period;
  state.counters["over_1.5" + s] = over;
}

// Arguments: busy threads (0 or the option's count), whether the flips run as a transfer's.
void BM_Flip(benchmark::State& state) {
  const int busy = int(state.range(0));
  const bool asTransfer = state.range(1) != 0;
  const platform::Rect area = TheWindowContext().transferRect;
  const uint32_t colours[2] = {platform::SurfaceColour(255, 255, 255), platform::SurfaceColour(0, 0, 0)};
  std::vector<double> times;
  times.reserve(kFlips);
  platform::SurfaceAttachRecorder([&times](const platform::FrameRecord& frame) { times.push_back(frame.seconds); });
  bool realtime = false;      // granted at the start
  bool realtimeKept = false;  // still held at the end (a thread past its budget is put back)
  for (auto _ : state) {
    const BusyThreads load(busy);
    if (asTransfer) {
      platform::SurfaceBeginTransfer();
    }
    realtime = IsRealtime();
    times.clear();
    for (int i = 0; i < kFlips; ++i) {
      platform::SurfaceDrawBox(area.left + 1, area.top + 1, area.right - 1, area.bottom - 1, colours[i % 2], true);
      platform::SurfaceFlip();
    }
    realtimeKept = IsRealtime();
    if (asTransfer) {
      platform::SurfaceEndTransfer();
    }
  }
  platform::SurfaceAttachRecorder({});

  const double period = platform::SurfaceFramePeriod();
  state.counters["period_ms"] = period * 1e3;
  Report(state, times, kFirstFlips, period, "_600");
  Report(state, times, kFlips, period, "_2400");
  state.counters["busy_threads"] = busy;
  state.counters["realtime"] = realtime ? 1 : 0;
  state.counters["realtime_kept"] = realtimeKept ? 1 : 0;
  state.counters["real_retrace"] = platform::SurfaceUsesRealRetrace() ? 1 : 0;
  state.SetLabel(std::string(busy > 0 ? "loaded" : "quiet") + (asTransfer ? ", as a transfer" : ", no priority asked"));
}

// Takes --busy_threads=N out of the arguments.
void TakeOptions(int& argc, char** argv) {
  constexpr const char* kOption = "--busy_threads=";
  int kept = 1;
  for (int i = 1; i < argc; ++i) {
    if (std::strncmp(argv[i], kOption, std::strlen(kOption)) == 0) {
      busyThreadCount = std::max(1, std::atoi(argv[i] + std::strlen(kOption)));
    } else {
      argv[kept++] = argv[i];
    }
  }
  argc = kept;
}

}  // namespace

int main(int argc, char** argv) {
  TakeOptions(argc, argv);
  benchmark::Initialize(&argc, argv);
  for (const bool asTransfer : {true, false}) {
    for (const int busy : {0, busyThreadCount}) {
      benchmark::RegisterBenchmark("BM_Flip", BM_Flip)
          ->Args({busy, asTransfer ? 1 : 0})
          ->ArgNames({"busy", "transfer"})
          ->Iterations(1)
          ->Unit(benchmark::kMillisecond)
          ->UseRealTime();
    }
  }
  platform::Application application(argc, argv);
  const platform::WindowHandle dialog = OpenMainDialog();
  platform::ProcessPendingMessages();  // shown and painted once
  return RunBenchmarksOnDialog(dialog);
}
