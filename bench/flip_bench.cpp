// The cost and the regularity of a flip in the main dialog's transfer area: 600 flips of
// alternating boxes, as a transfer shows its elements. The mean interval between flips
// should lie within 0.5 % of the refresh period and no interval exceed 1.5 periods,
// since a dropped frame corrupts what the robot reads. It reports; it does not fail.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/dialog_manager.h"
#include "platform/drawing_surface.h"
#include "platform/message_queue.h"
#include "window/main_dialog.h"
#include "window/window_context.h"

namespace {

using namespace vornik;

constexpr int kFlips = 600;

void BM_Flip(benchmark::State& state) {
  const platform::Rect area = TheWindowContext().transferRect;
  const uint32_t colours[2] = {platform::SurfaceColour(255, 255, 255), platform::SurfaceColour(0, 0, 0)};
  std::vector<double> times;
  times.reserve(kFlips);
  platform::SurfaceAttachRecorder([&times](const platform::FrameRecord& frame) { times.push_back(frame.seconds); });
  for (auto _ : state) {
    times.clear();
    for (int i = 0; i < kFlips; ++i) {
      platform::SurfaceDrawBox(area.left + 1, area.top + 1, area.right - 1, area.bottom - 1, colours[i % 2], true);
      platform::SurfaceFlip();
    }
  }
  platform::SurfaceAttachRecorder({});

  const double period = platform::SurfaceFramePeriod();
  double largest = 0;
  int dropped = 0;  // intervals above 1.5 periods
  for (size_t i = 1; i < times.size(); ++i) {
    largest = std::max(largest, times[i] - times[i - 1]);
    dropped += times[i] - times[i - 1] > 1.5 * period;
  }
  const double mean = times.size() > 1 ? (times.back() - times.front()) / double(times.size() - 1) : 0;
  const double errorPercent = 100 * (mean - period) / period;
  state.counters["flips"] = double(times.size());
  state.counters["period_ms"] = period * 1e3;
  state.counters["mean_interval_ms"] = mean * 1e3;
  state.counters["max_interval_ms"] = largest * 1e3;
  state.counters["mean_error_pct"] = errorPercent;
  state.counters["max_in_periods"] = largest / period;
  state.counters["dropped"] = dropped;
  state.counters["real_retrace"] = platform::SurfaceUsesRealRetrace() ? 1 : 0;
  state.counters["goals_met"] = std::fabs(errorPercent) <= 0.5 && largest <= 1.5 * period ? 1 : 0;
}
BENCHMARK(BM_Flip)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  platform::Application application(argc, argv);
  const platform::WindowHandle dialog = OpenMainDialog();
  platform::ProcessPendingMessages();  // shown and painted once
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  if (platform::IsWindow(dialog)) {
    platform::Post({dialog, platform::kMsgClose, 0, 0});
    platform::ProcessPendingMessages();
  }
  return 0;
}
