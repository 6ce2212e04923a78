// STEP, START/PAUSE on the worker thread, the stop message and the wait hook, driven through
// the dialog. Every suite here is named RunControl... so the thread-sanitizer run selects it.
#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "machine/machine_state.h"
#include "machine/program_memory.h"
#include "platform/editor.h"
#include "platform/message_queue.h"
#include "resources/message_table.h"
#include "window/info_panel.h"
#include "window/main_dialog_fixture.h"
#include "window/run_control.h"

namespace vornik::testing {
namespace {

const int kRunButtons[] = {kIdStartPause, kIdStep, kIdReset, kIdTransfer};

// Waits that reach the hook, recorded instead of slept.
std::atomic<int> waitCalls{0};
std::atomic<unsigned> lastWaitMs{0};
void RecordWait(unsigned milliseconds) {
  lastWaitMs.store(milliseconds);
  waitCalls.fetch_add(1);
}

class RunControlFixture : public MainDialogTest {
 protected:
  void SetUp() override {
    MainDialogTest::SetUp();
    waitCalls = 0;
    lastWaitMs = 0;
    SetWaitSleeper(&RecordWait);
  }
  void TearDown() override {
    MainDialogTest::TearDown();
    SetWaitSleeper(nullptr);
  }

  // Posts a click and dispatches only up to it. While a worker runs, its waits keep queuing
  // repaints, so "dispatch until the queue is empty" might never end.
  void Click(int id) {
    const uintptr_t param = platform::MakeCommandParam(uint16_t(id), platform::kButtonClicked);
    platform::Post({dialog, platform::kMsgCommand, param, 0});
    platform::Message message;
    for (;;) {
      if (!platform::PeekMessage(message)) continue;
      platform::DispatchMessage(message);
      if (message.id == platform::kMsgCommand && message.wParam == param) return;
    }
  }

  // Spins until the worker has ended by itself (not a timing check: the bound only keeps a
  // broken build from hanging), then handles what it posted.
  void WaitForTheWorkerToEnd() {
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (Context().workerActive.load()) {
      ASSERT_LT(std::chrono::steady_clock::now(), giveUp) << "the worker never ended";
      std::this_thread::yield();
    }
    platform::ProcessPendingMessages();
  }

  // Spins until the worker has passed `count` waits.
  void WaitForWaits(int count) {
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (waitCalls.load() < count) {
      ASSERT_LT(std::chrono::steady_clock::now(), giveUp) << "no wait reached the hook";
      std::this_thread::yield();
    }
  }

  void ExpectReady() {
    EXPECT_EQ(Text(kIdStartPause), "START");
    for (const int id : kRunButtons) EXPECT_TRUE(Enabled(id)) << id;
    EXPECT_TRUE(Enabled(kIdTranslate));
    EXPECT_FALSE(Context().running);
    EXPECT_FALSE(Context().workerActive);
    EXPECT_FALSE(Context().workerThread.joinable());
  }

  void ExpectRunning() {
    EXPECT_EQ(Text(kIdStartPause), "PAUSE");
    EXPECT_TRUE(Enabled(kIdStartPause));
    for (const int id : {kIdStep, kIdReset, kIdTransfer, kIdTranslate}) EXPECT_FALSE(Enabled(id)) << id;
    EXPECT_TRUE(Context().running);
  }

  // The state after a stop code: of the run controls only 変換 is enabled.
  void ExpectStopped() {
    EXPECT_EQ(Text(kIdStartPause), "START");
    for (const int id : kRunButtons) EXPECT_FALSE(Enabled(id)) << id;
    EXPECT_TRUE(Enabled(kIdTranslate));
    EXPECT_FALSE(Context().translated);
    EXPECT_FALSE(Context().running);
    EXPECT_FALSE(Context().workerThread.joinable());
  }

  void ExpectStopBox(int stopCode) {
    ASSERT_EQ(prompts.messages.size(), 1u);
    EXPECT_EQ(prompts.messages[0].owner, dialog);
    EXPECT_EQ(prompts.messages[0].text, MessageTable[18 + stopCode]);
    EXPECT_EQ(prompts.messages[0].title, "エラー発生");
    EXPECT_EQ(prompts.messages[0].icon, platform::MessageIcon::Error);
  }

  // The line of the instruction at pc is the one highlighted line.
  void ExpectPcLineHighlighted() {
    const int32_t line = Context().lineTable.codeToLine[machineState.pc / 2];
    ASSERT_GE(line, 0);
    std::string marks(Context().lineTable.lines.size(), '.');
    for (size_t i = 0; i < marks.size(); ++i) {
      if (Context().lineTable.lines[i].text.find_first_not_of("\n") == std::string::npos) marks[i] = ' ';
    }
    marks[line] = 'B';
    EXPECT_EQ(LineMarks(), marks);
    EXPECT_EQ(Context().highlightedLine, line);
  }
};

using RunControlStep = RunControlFixture;
using RunControlRun = RunControlFixture;
using RunControlStress = RunControlFixture;

struct StepStopCase {
  const char* program;
  int stepsBeforeStop;
  const char* marks;  // the stopping line highlighted
  int stopCode;
  const char* panelFirstLine;
};

// The stopping line is highlighted and the panel shows its pc before the box opens; then only
// 変換 is left of the run controls, and the gate refuses any further STEP.
TEST_F(RunControlStep, AStopIsShownOnItsLineThenReported) {
  const StepStopCase cases[] = {
      {"seta 1\nerr", 1, ".B", 1, "PC:02 (1fff)"},
      {"seta 1\nret", 1, ".B", 6, "PC:02 (1ffe)"},
      {"loop 2\nltop\nlend", 2, "..B", 5, "PC:04 (0d00)"},
  };
  for (const StepStopCase& c : cases) {
    SCOPED_TRACE(c.program);
    ASSERT_TRUE(Translate(c.program));
    std::string marksAtBox, panelAtBox;
    prompts.whileShown = [&](const platform::ShownMessage&) {
      marksAtBox = LineMarks();
      panelAtBox = Text(kIdInfoPanel);
    };
    for (int i = 0; i < c.stepsBeforeStop; ++i) Command(kIdStep);
    EXPECT_TRUE(prompts.messages.empty());
    EXPECT_EQ(LineMarks(), c.marks);

    Command(kIdStep);
    ExpectStopBox(c.stopCode);
    EXPECT_EQ(marksAtBox, c.marks);
    EXPECT_EQ(panelAtBox.substr(0, panelAtBox.find('\n')), c.panelFirstLine);
    EXPECT_EQ(panelAtBox, FormatMachineState(Context()));
    ExpectStopped();
    const uint8_t stopPc = machineState.pc;
    EXPECT_EQ(stopPc, 2 * c.stepsBeforeStop);

    prompts.whileShown = nullptr;
    prompts.messages.clear();
    Command(kIdStep);
    ASSERT_EQ(prompts.messages.size(), 1u);
    EXPECT_EQ(prompts.messages[0].text, "コードが完成していません");
    EXPECT_EQ(machineState.pc, stopPc);
  }
}

struct WaitCase {
  const char* program;
  int steps;
  unsigned milliseconds;
};

// The count reaches the hook as n x 20 ms; after the wait the next line is highlighted.
TEST_F(RunControlStep, AWaitHandsItsCountToTheHook) {
  const WaitCase cases[] = {
      {"wait 50\nseta 1", 1, 1000},
      {"wait 0\nseta 1", 1, 0},
      {"wait 255\nseta 1", 1, 5100},
      {"setb 200\nwaitv b\nseta 1", 2, 4000},
  };
  for (const WaitCase& c : cases) {
    SCOPED_TRACE(c.program);
    ASSERT_TRUE(Translate(c.program));
    waitCalls = 0;
    for (int i = 0; i < c.steps; ++i) Command(kIdStep);
    EXPECT_EQ(waitCalls.load(), 1);
    EXPECT_EQ(lastWaitMs.load(), c.milliseconds);
    ExpectPcLineHighlighted();
    EXPECT_TRUE(prompts.messages.empty());
  }
}

// START takes the highlight away and switches the other controls off; PAUSE highlights the
// next instruction, shows the state and brings the ready state back.
TEST_F(RunControlRun, StartAndPauseSwitchLabelButtonsAndHighlight) {
  const std::string program = "top:\nwait 0\nadda 1\njmp top";
  ASSERT_TRUE(Translate(program));
  ExpectReady();

  Click(kIdStartPause);
  ExpectRunning();
  EXPECT_EQ(LineMarks(), "....");
  WaitForWaits(3);

  Click(kIdStartPause);
  ExpectReady();
  ExpectPcLineHighlighted();
  EXPECT_EQ(Text(kIdInfoPanel), FormatMachineState(Context()));
  EXPECT_FALSE(platform::EditorGetModify(Editor()));
  EXPECT_EQ(EditorText(), program);
  EXPECT_TRUE(Context().translated);
  EXPECT_TRUE(prompts.messages.empty());

  // Runs again from where it paused.
  Click(kIdStartPause);
  ExpectRunning();
  Click(kIdStartPause);
  ExpectReady();
}

struct RunStopCase {
  const char* program;
  int stopCode;
};

// A run that meets a stop code: the box, then only 変換 enabled; no line highlighted and the
// panel as it was before START. After a new translation the next START works again.
TEST_F(RunControlRun, AStopCodeEndsTheRun) {
  const RunStopCase cases[] = {
      {"seta 1\nadda 1", 2},  // runs off the end
      {"loop 3\nerr\nlend", 1},
      {"top:\ncall top", 4},
  };
  for (const RunStopCase& c : cases) {
    SCOPED_TRACE(c.program);
    for (int round = 0; round < 2; ++round) {
      ASSERT_TRUE(Translate(c.program));
      const std::string panel = Text(kIdInfoPanel);
      Click(kIdStartPause);
      WaitForTheWorkerToEnd();
      ExpectStopBox(c.stopCode);
      ExpectStopped();
      EXPECT_EQ(Context().highlightedLine, -1);
      EXPECT_EQ(LineMarks(), std::string(Context().lineTable.lines.size(), '.'));
      EXPECT_EQ(Text(kIdInfoPanel), panel);
      EXPECT_EQ(EditorText(), c.program);
    }
  }
}

// A queued STEP, RESET or 変換 during a run must not touch the machine or the program memory
// that the worker is using; PAUSE then finds the run as it left it.
TEST_F(RunControlRun, RunCommandsArrivingDuringARunAreIgnored) {
  ASSERT_TRUE(Translate("top:\nwait 0\nadda 1\njmp top"));
  const auto memory = programMemory.bytes;
  Click(kIdStartPause);
  WaitForWaits(1);
  for (const int id : {kIdStep, kIdReset, kIdTranslate}) Click(id);
  EXPECT_TRUE(prompts.messages.empty());
  ExpectRunning();

  Click(kIdStartPause);
  ExpectReady();
  EXPECT_TRUE(Context().translated);
  EXPECT_EQ(programMemory.bytes, memory);
  EXPECT_TRUE(prompts.messages.empty());
}

struct EditCase {
  const char* name;
  int position;  // -1: the end of the text
  const char* inserted;
  bool highlighted;
};

// An edit during the run keeps the editor modified after PAUSE, so the gate refuses until the
// next translation. PAUSE highlights only where the recorded line still stands, so the edit
// itself is never overwritten.
TEST_F(RunControlRun, AnEditDuringTheRunClosesTheGateAfterPause) {
  const EditCase cases[] = {
      {"appended line", -1, "\n# more", true},
      {"line inserted before the program", 0, "# new\n", false},
  };
  for (const EditCase& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(Translate("top:\nwait 0\nadda 1\njmp top"));
    Click(kIdStartPause);
    WaitForWaits(waitCalls.load() + 1);
    const int position = c.position < 0 ? platform::EditorTextLength(Editor()) : c.position;
    platform::EditorSetSel(Editor(), position, position);
    platform::EditorReplaceSel(Editor(), c.inserted);
    const std::string edited = EditorText();

    Click(kIdStartPause);
    ExpectReady();
    EXPECT_EQ(EditorText(), edited);
    EXPECT_TRUE(platform::EditorGetModify(Editor()));
    if (c.highlighted) {
      EXPECT_GE(Context().highlightedLine, 1);
      EXPECT_EQ(LineMarks()[Context().highlightedLine], 'B');
    } else {
      EXPECT_EQ(Context().highlightedLine, -1);
      EXPECT_EQ(LineMarks().find('B'), std::string::npos);
    }

    Command(kIdStep);
    ASSERT_EQ(prompts.messages.size(), 1u);
    EXPECT_EQ(prompts.messages[0].text, "コードが完成していません");
    prompts.messages.clear();
  }
}

// PAUSE during a long wait returns once that wait is over, and the worker runs no further
// instruction: pc stands right behind the wait.
TEST_F(RunControlRun, PauseWaitsForTheWaitInProgress) {
  static std::atomic<bool> inWait{false};
  static std::atomic<bool> release{false};
  inWait = false;
  release = false;
  SetWaitSleeper([](unsigned milliseconds) {
    lastWaitMs.store(milliseconds);
    inWait.store(true);
    while (!release.load()) std::this_thread::yield();
  });
  ASSERT_TRUE(Translate("top:\nseta 1\nwait 255\njmp top"));
  Click(kIdStartPause);
  while (!inWait.load()) std::this_thread::yield();

  // Released only once PAUSE has cleared running and is waiting for the worker.
  std::thread releaser([&] {
    while (Context().running.load()) std::this_thread::yield();
    release.store(true);
  });
  Click(kIdStartPause);
  releaser.join();
  ExpectReady();
  EXPECT_EQ(lastWaitMs.load(), 5100u);
  EXPECT_EQ(machineState.pc, 4);  // the jmp after the wait
  ExpectPcLineHighlighted();
}

TEST_F(RunControlRun, ClosingTheDialogDuringARunStopsTheWorkerFirst) {
  ASSERT_TRUE(Translate("top:\nwait 0\njmp top"));
  Click(kIdStartPause);
  WaitForWaits(1);
  Send(platform::kMsgClose);
  EXPECT_FALSE(platform::IsWindow(dialog));
  EXPECT_FALSE(Context().running);
  EXPECT_FALSE(Context().workerActive);
  EXPECT_FALSE(Context().workerThread.joinable());
}

// Many runs in a row while the inputs change under the worker: no data race, no deadlock,
// and the dialog ends in the ready state.
TEST_F(RunControlStress, StartAndPauseRepeatedlyWhileTheInputsToggle) {
  SetWaitSleeper(nullptr);  // the real sleep: wait 0 sleeps 0 ms
  ASSERT_TRUE(Translate(
      "top:\nwait 0\nbbtp pressed\nledoff\nmtr 1 1\njmp top\n"
      "pressed:\nsens 0 0\nbsne top\nledon\nmtr -3 3\njmp top"));
  for (int round = 0; round < 200; ++round) {
    Click(kIdStartPause);
    Click(kIdSwitch);
    Click(kIdLeft);
    Click(kIdStartPause);
    ASSERT_EQ(Text(kIdStartPause), "START") << round;
  }
  platform::ProcessPendingMessages();
  ExpectReady();
  EXPECT_TRUE(Context().translated);
  EXPECT_EQ(machineState.switchReleased.load(), 1);
  EXPECT_EQ(machineState.obstacleFlags.load(), 0u);
  EXPECT_TRUE(prompts.messages.empty());
}

}  // namespace
}  // namespace vornik::testing
