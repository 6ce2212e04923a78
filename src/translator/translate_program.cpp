// The translation driver: both passes and the merge of their outcomes.
#include "translator/translator.h"

namespace vornik {

TranslatorState::~TranslatorState() {
  FreeLabelList(labels);
  FreeLoopLinks(loopLinks);
}

int32_t TranslateProgram(TranslatorState& state) {
  FreeLabelList(state.labels);
  FreeLoopLinks(state.loopLinks);
  state.wordCount = 0;
  state.errorCode = 0;
  if (state.lineTable == nullptr) return -1;
  state.lineTable->codeToLine = EmptyCodeToLine();

  const int32_t pass1 = ScanLabelsAndLoops(state);
  const int32_t pass1Code = state.errorCode;
  // Pass 2 always runs; when it fails, its line and code win.
  const int32_t pass2 = EncodeProgram(state);
  if (pass2 >= 0) return pass2;
  if (pass1 >= 0) state.errorCode = pass1Code;
  return pass1;
}

}  // namespace vornik
