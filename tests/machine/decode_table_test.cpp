// Words the translator never produces: the unused opcodes and operands, the
// shift aliases, and every one of the 65536 words from a few states.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "program_fixture.h"

namespace vornik {
namespace {

uint16_t Word(int opcode, int operand) { return static_cast<uint16_t>(opcode << 8 | operand); }

TEST(DecodeTableTest, OpcodesFrom32StopWithCode2) {
  for (int opcode = 32; opcode < 256; ++opcode) {
    for (const int operand : {0x00, 0x01, 0x80, 0xFF}) {
      SCOPED_TRACE(Word(opcode, operand));
      MachineState state;
      test::Restore(test::BusySnapshot(), state);
      EXPECT_EQ(StepMachine(state, test::FromWords({Word(opcode, operand)})), kStopBadOpcode);
      EXPECT_EQ(test::TakeSnapshot(state), test::BusySnapshot());
    }
  }
}

TEST(DecodeTableTest, UnusedWordsOnlyAdvance) {
  std::vector<uint16_t> words;
  for (int opcode = 22; opcode <= 29; ++opcode) {
    for (int operand = 0; operand < 256; ++operand) words.push_back(Word(opcode, operand));
  }
  for (int operand = 4; operand < 256; ++operand) words.push_back(Word(30, operand));
  for (int operand = 0xE0; operand <= 0xEF; ++operand) words.push_back(Word(31, operand));
  for (int operand = 0xF8; operand <= 0xFB; ++operand) words.push_back(Word(31, operand));

  test::Snapshot advanced = test::BusySnapshot();
  advanced.pc = 2;
  for (const uint16_t word : words) {
    SCOPED_TRACE(word);
    MachineState state;
    test::Restore(test::BusySnapshot(), state);
    EXPECT_EQ(StepMachine(state, test::FromWords({word})), 0);
    EXPECT_EQ(test::TakeSnapshot(state), advanced);
  }
}

// Register-group operands 0x70 to 0x7F repeat the 16-bit shifts of 0x60 to 0x6F.
TEST(DecodeTableTest, ShiftAliasesActLikeTheTranslatedShifts) {
  for (int operand = 0x70; operand <= 0x7F; ++operand) {
    for (const auto& [a, b] : std::vector<std::pair<uint8_t, uint8_t>>{
             {0x81, 0x80}, {0x01, 0x90}, {0x7E, 0x5A}}) {
      SCOPED_TRACE(std::to_string(operand) + " on " + std::to_string(a) + ", " + std::to_string(b));
      MachineState alias, shift;
      alias.registers = shift.registers = {a, b, 1, 2, 3, 4, 9};
      ASSERT_EQ(StepMachine(alias, test::FromWords({Word(31, operand)})), 0);
      ASSERT_EQ(StepMachine(shift, test::FromWords({Word(31, operand - 0x10)})), 0);
      EXPECT_EQ(test::TakeSnapshot(alias), test::TakeSnapshot(shift));
    }
  }
}

// From empty, half-full and full stacks, and at the last word: every word
// either executes, keeping pc even and both depths within 4, or stops with a
// code from 1 to 6 and changes nothing.
TEST(DecodeTableTest, EveryWordKeepsTheMachineInRange) {
  std::vector<test::Snapshot> starts(4, test::BusySnapshot());
  starts[0].loopDepth = starts[0].callDepth = 0;
  starts[2].loopDepth = starts[2].callDepth = 4;
  starts[3].pc = 254;
  for (const test::Snapshot& start : starts) {
    for (int word = 0; word < 0x10000; ++word) {
      ProgramMemory memory;
      memory.bytes.fill(0xFF);
      memory.bytes[start.pc] = static_cast<uint8_t>(word >> 8);
      memory.bytes[start.pc + 1] = static_cast<uint8_t>(word);
      MachineState state;
      test::Restore(start, state);
      const int stop = StepMachine(state, memory);
      if (stop != 0) {
        ASSERT_GE(stop, 1) << word;
        ASSERT_LE(stop, 6) << word;
        ASSERT_EQ(test::TakeSnapshot(state), start) << word;
      } else {
        ASSERT_EQ(state.pc % 2, 0) << word;
        ASSERT_LE(state.loopDepth, 4) << word;
        ASSERT_LE(state.callDepth, 4) << word;
      }
    }
  }
}

}  // namespace
}  // namespace vornik
