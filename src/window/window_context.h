// Everything the window's operations share: one object for the whole process.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <thread>

#include "platform/dialog_manager.h"
#include "platform/window_handle.h"
#include "translator/line_table.h"
#include "translator/translator.h"
#include "window/transfer_stream.h"

namespace vornik {

struct WindowContext {
  WindowContext();
  ~WindowContext();  // releases the translator's lists and the line records
  WindowContext(const WindowContext&) = delete;
  WindowContext& operator=(const WindowContext&) = delete;

  LineTable lineTable;
  TranslatorState translator;  // translator.lineTable points at lineTable
  int32_t highlightedLine = 0;
  // Read and written by the worker thread as well as the UI thread.
  std::atomic<bool> translated{false};
  std::atomic<bool> running{false};
  std::string fileName;  // name (without folder) of the file last loaded or saved
  // The worker of a continuous run; workerActive is cleared by the worker as its last act.
  std::thread workerThread;
  std::atomic<bool> workerActive{false};
  platform::WindowHandle infoPanel = platform::WindowHandle::None;
  platform::WindowHandle transferArea = platform::WindowHandle::None;
  platform::Rect transferRect;
  TransferStream transferStream;
  bool transferring = false;
  platform::Brush blackBrush;
  platform::Brush redBrush;
  platform::WindowHandle dialog = platform::WindowHandle::None;
  platform::WindowHandle editor = platform::WindowHandle::None;
};

// The process's one context.
WindowContext& TheWindowContext();
// Set by InitMainDialog and never changed afterwards; the worker and the wait hook use it.
extern std::atomic<WindowContext*> CurrentContext;

}  // namespace vornik
