// The end of a benchmark program that measures the open main dialog: the benchmarks run,
// then the dialog is closed as the user closes it.
#pragma once

#include <benchmark/benchmark.h>

#include "platform/dialog_manager.h"
#include "platform/message_queue.h"

namespace vornik {

inline int RunBenchmarksOnDialog(platform::WindowHandle dialog) {
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  if (platform::IsWindow(dialog)) {
    platform::Post({dialog, platform::kMsgClose, 0, 0});
    platform::ProcessPendingMessages();
  }
  return 0;
}

}  // namespace vornik
