// The process's one window context, and its release at process exit.
#include "window/window_context.h"

#include "translator/labels.h"

namespace vornik {

std::atomic<WindowContext*> CurrentContext{nullptr};

WindowContext::WindowContext() { translator.lineTable = &lineTable; }

// DestroyWindowContext: window handles and brushes were dealt with when the dialog closed.
WindowContext::~WindowContext() {
  FreeLabelList(translator.labels);
  FreeLoopLinks(translator.loopLinks);
  FreeLineRecords(lineTable);
  // The close pauses a run and joins its worker; should a worker still be there, it is told
  // to stop and waited for, since destroying a joinable thread would end the process.
  if (workerThread.joinable()) {
    running.store(false);
    workerThread.join();
  }
}

WindowContext& TheWindowContext() {
  static WindowContext context;
  return context;
}

}  // namespace vornik
