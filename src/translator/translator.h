// The translator: two passes over a LineTable that turn a robot program into
// code words, or name one faulty line with an error code.
#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "translator/labels.h"
#include "translator/line_table.h"

namespace vornik {

// Error codes a translation can report (they index MessageTable).
enum TranslatorError : int32_t {
  kErrorUnknownMnemonic = 1,
  kErrorLabel = 2,            // duplicate label, or a token after a label
  kErrorLoopsTooDeep = 3,
  kErrorLoopsUnpaired = 4,
  kErrorProgramTooLong = 5,
  kErrorOperandMissing = 6,
  kErrorExtraOperand = 7,
  kErrorNoSuchLabel = 9,
  kErrorNotByte = 10,         // not in 0 to 255
  kErrorNotShiftCount = 11,   // not in 0 to 7
  kErrorNotMotorPower = 12,   // not in -7 to 8
  kErrorNotScanPower = 13,
  kErrorNotRegister = 14,
  kErrorLoopStructure = 17,   // lend/break with no open loop, break with no link
};

constexpr int kMaxOpenLoops = 5;

struct TranslatorState {
  std::unique_ptr<LabelNode> labels;     // pass 1's labels, newest first
  std::unique_ptr<LoopLink> loopLinks;   // pass 1's loop/lend pairs, newest first
  std::array<int16_t, kMaxOpenLoops> loopStack{};  // pass 2's open loops, outermost first
  int32_t wordCount = 0;    // words of the last successful pass 2
  int32_t errorCode = 0;    // code of the reported line after a failure
  LineTable* lineTable = nullptr;  // not owned

  TranslatorState() = default;
  explicit TranslatorState(LineTable* table) : lineTable(table) {}
  TranslatorState(const TranslatorState&) = delete;
  TranslatorState& operator=(const TranslatorState&) = delete;
  ~TranslatorState();  // releases both lists node by node
};

// Releases the lists, resets wordCount, errorCode and codeToLine, runs both
// passes and merges them: -1 on success, else the line to mark (below
// lineCount) with errorCode set. A fault of pass 2 wins over one of pass 1.
int32_t TranslateProgram(TranslatorState& state);

// Pass 1: registers the labels and pairs every "lend" with its "loop".
// -1, or the line of its first fault with errorCode 2, 3 or 4.
int32_t ScanLabelsAndLoops(TranslatorState& state);

// Pass 2: encodes every instruction line, fills code and codeToLine, and sets
// wordCount on success. -1, or the line of its first fault with errorCode set.
int32_t EncodeProgram(TranslatorState& state);

}  // namespace vornik
