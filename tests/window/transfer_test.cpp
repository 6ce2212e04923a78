// The optical transfer in the real dialog: what the transfer area shows, frame by frame,
// read back as the robot's receiver would read it; start and stop with the transfer button;
// the run gate; the one message handled per word; closing the dialog during a transfer; what
// a transfer holds only while it runs (the refresh timer, the request for real-time priority).
#include "window/transfer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "main_dialog_fixture.h"
#include "platform/drawing_surface.h"
#include "platform/timers.h"
#include "support/translate_lines.h"

namespace vornik::testing {
namespace {

constexpr uint16_t kHeader0 = 0x0536;
constexpr uint16_t kHeader1 = 0x0E74;
// The flips of the tests keep to a 1 ms grid, so that the longest program takes seconds.
// A thread flipping that fast hardly sleeps, so the tests ask for no real-time priority:
// the requests go nowhere (the cases of the priority itself record them).
constexpr double kTestFramePeriod = 0.001;
const platform::PriorityRequests kNoPriority{[] {}, [] {}};

std::string Join(const std::vector<std::string>& lines) {
  std::string text;
  for (size_t i = 0; i < lines.size(); ++i) {
    text += (i > 0 ? "\n" : "") + lines[i];
  }
  return text;
}

// The words a program must go out as, from a translation of its own.
std::vector<uint16_t> ExpectedWords(const std::vector<std::string>& lines) {
  const auto translation = test::TranslateLines(lines.empty() ? std::vector<std::string>{""} : lines);
  EXPECT_EQ(translation->result, -1);
  const int32_t n = translation->state.wordCount;
  std::vector<uint16_t> words{kHeader0, kHeader1, uint16_t(n)};
  uint16_t checksum = 0;
  for (int32_t i = 0; i < n; ++i) {
    const auto code = uint16_t(translation->table.lines[translation->table.codeToLine[i]].code);
    words.push_back(code);
    checksum ^= code;
  }
  words.push_back(checksum);
  return words;
}

// 127 instruction lines of many kinds, after a label that the jumps name.
std::vector<std::string> LongestProgram() {
  static const char* const kRegisters[] = {"a", "b", "r1", "r2", "r3", "r4", "z", "i"};
  std::vector<std::string> lines{"# longest", "top:"};
  char line[64];
  for (int i = 0; i < 127; ++i) {
    switch (i % 7) {
      case 0: std::snprintf(line, sizeof line, "seta %d", (i * 37) % 256); break;
      case 1: std::snprintf(line, sizeof line, "cmpb 0x%x", 255 - i); break;
      case 2: std::snprintf(line, sizeof line, "mtr %d %d", i % 16 - 7, 8 - i % 16); break;
      case 3: std::snprintf(line, sizeof line, "move %s %s", kRegisters[i % 8], kRegisters[(i / 8) % 8]); break;
      case 4: std::snprintf(line, sizeof line, "rold %d", i % 8); break;
      case 5: std::snprintf(line, sizeof line, "jmp top"); break;
      default: std::snprintf(line, sizeof line, "%s", i % 2 ? "err" : "ledoff"); break;
    }
    lines.push_back(line);
  }
  return lines;
}

const std::vector<std::string> kOneWord{"# one word", "start:", "err"};
const std::vector<std::string> kThreeWords{"seta 5", "loop 3", "lend"};

// What the receiver reads from the frames, knowing that every element lasts `flips` flips.
struct Received {
  bool leadIn = false;
  std::vector<uint16_t> words;
  bool leadOut = false;
};

Received Receive(const std::vector<uint32_t>& frames, int flips) {
  const uint32_t white = platform::SurfaceColour(255, 255, 255);
  const uint32_t black = platform::SurfaceColour(0, 0, 0);
  EXPECT_EQ(frames.size() % size_t(flips), 0u) << "a whole number of flips per element";
  std::vector<bool> dark;  // one per element
  for (size_t i = 0; i + size_t(flips) <= frames.size(); i += size_t(flips)) {
    for (int j = 1; j < flips; ++j) {
      EXPECT_EQ(frames[i + size_t(j)], frames[i]) << "the element of frame " << i << " changed between its flips";
    }
    EXPECT_TRUE(frames[i] == white || frames[i] == black) << "frame " << i;
    dark.push_back(frames[i] == black);
  }
  Received received;
  received.leadIn = dark.size() >= 2 && dark[0] && dark[1];
  size_t at = 2;
  for (; dark.size() >= at + 15; at += 15) {
    EXPECT_FALSE(dark[at]) << "the start element of word " << received.words.size() << " is white";
    uint16_t word = 0;
    for (size_t bit = 1; bit <= 13; ++bit) {
      word = uint16_t((word << 1) | (dark[at + bit] ? 1 : 0));
    }
    EXPECT_TRUE(dark[at + 14]) << "the end marker of word " << received.words.size() << " is black";
    received.words.push_back(word);
  }
  received.leadOut = dark.size() == at + 2 && dark[at] && dark[at + 1];
  EXPECT_TRUE(dark.size() == at || received.leadOut) << "stray elements after the last word";
  return received;
}

size_t StreamFrames(size_t words, int flips) { return ((words + 4) * 15 + 4) * size_t(flips); }

class TransferTest : public MainDialogTest {
 protected:
  void SetUp() override {
    platform::SurfaceSetFramePeriodForTesting(kTestFramePeriod);
    platform::SurfaceSetPriorityRequestsForTesting(kNoPriority);
    MainDialogTest::SetUp();
    platform::SurfaceAttachRecorder([this](const platform::FrameRecord& frame) {
      frames.push_back(frame.colour);
      if (afterFrame) {
        afterFrame(frames.size());
      }
    });
  }
  void TearDown() override {
    platform::SurfaceAttachRecorder({});
    MainDialogTest::TearDown();
    platform::SurfaceSetPriorityRequestsForTesting({});
  }

  // Types the program and translates it with the translate button.
  void Translate(const std::vector<std::string>& lines) {
    SetEditorText(Join(lines));
    Command(kIdTranslate);
    ASSERT_TRUE(Context().translated);
    prompts.messages.clear();
  }
  void ChooseFramesPerBit(int index) { platform::ComboSetCurSel(Control(kIdFramesPerBit), index); }
  // A press of the transfer button; returns when the dialog has handled everything that
  // followed, the whole transfer included.
  void PressTransfer() { Command(kIdTransfer); }
  // After the given frame, posts what a user's action would.
  void PostAfterFrame(size_t frame, platform::Message message) {
    afterFrame = [frame, message](size_t shown) {
      if (shown == frame) {
        platform::Post(message);
      }
    };
  }
  platform::Message CommandMessage(int id) {
    return {dialog, platform::kMsgCommand, platform::MakeCommandParam(uint16_t(id), platform::kButtonClicked), 0};
  }
  bool AreaShowsBlack() const { return !frames.empty() && frames.back() == platform::SurfaceColour(0, 0, 0); }

  std::vector<uint32_t> frames;
  std::function<void(size_t)> afterFrame;
};

struct TransferCase {
  const char* name;
  std::vector<std::string> program;
  int framesPerBitIndex;  // 0 for "1", 1 for "2", 2 for "3"
};

void PrintTo(const TransferCase& c, std::ostream* out) { *out << c.name; }

class TransferDecodeTest : public TransferTest, public ::testing::WithParamInterface<TransferCase> {};

TEST_P(TransferDecodeTest, TheReceiverReadsTheTranslatedProgram) {
  const TransferCase& c = GetParam();
  Translate(c.program);
  ChooseFramesPerBit(c.framesPerBitIndex);
  PressTransfer();

  const int flips = c.framesPerBitIndex + 1;
  const std::vector<uint16_t> expected = ExpectedWords(c.program);
  EXPECT_EQ(frames.size(), StreamFrames(expected.size() - 4, flips));
  const Received received = Receive(frames, flips);
  EXPECT_TRUE(received.leadIn);
  EXPECT_EQ(received.words, expected);
  EXPECT_TRUE(received.leadOut);
  EXPECT_TRUE(AreaShowsBlack());
  EXPECT_EQ(Text(kIdTransfer), "転送");
  EXPECT_FALSE(Context().transferring);
}

INSTANTIATE_TEST_SUITE_P(
    Programs, TransferDecodeTest,
    ::testing::Values(TransferCase{"NoWordsOneFlip", {}, 0}, TransferCase{"NoWordsTwoFlips", {}, 1},
                      TransferCase{"NoWordsThreeFlips", {}, 2}, TransferCase{"OneWordOneFlip", kOneWord, 0},
                      TransferCase{"OneWordTwoFlips", kOneWord, 1}, TransferCase{"OneWordThreeFlips", kOneWord, 2},
                      TransferCase{"LongestOneFlip", LongestProgram(), 0}),
    [](const ::testing::TestParamInfo<TransferCase>& info) { return std::string(info.param.name); });

TEST_F(TransferTest, APressDuringATransferStopsItAfterTheNextEndMarker) {
  Translate(kThreeWords);
  // Frame 40 is inside the third word (elements 32 to 46); its end marker is element 46.
  PostAfterFrame(40, CommandMessage(kIdTransfer));
  PressTransfer();

  // The press is handled at the third word's end marker unless a refresh tick was queued
  // before it; then it waits for a later one. Either way the transfer ends right after an
  // end marker, with every word before it whole and no lead-out.
  const Received received = Receive(frames, 1);
  EXPECT_TRUE(received.leadIn);
  const std::vector<uint16_t> expected = ExpectedWords(kThreeWords);
  ASSERT_GE(received.words.size(), 3u);
  ASSERT_LT(received.words.size(), expected.size());
  EXPECT_EQ(frames.size(), 2 + 15 * received.words.size());
  EXPECT_EQ(received.words, std::vector<uint16_t>(expected.begin(), expected.begin() + received.words.size()));
  EXPECT_FALSE(received.leadOut);
  EXPECT_TRUE(AreaShowsBlack());
  EXPECT_EQ(Text(kIdTransfer), "転送");
  EXPECT_FALSE(Context().transferring);

  // The next press starts over from the first element.
  frames.clear();
  afterFrame = nullptr;
  PressTransfer();
  EXPECT_EQ(Receive(frames, 1).words, expected);
  EXPECT_EQ(frames.size(), StreamFrames(3, 1));
}

TEST_F(TransferTest, TwoPressesHandledBeforeTheTransferBeginsShowNothing) {
  Translate(kOneWord);
  platform::Post(CommandMessage(kIdTransfer));
  platform::Post(CommandMessage(kIdTransfer));
  platform::ProcessPendingMessages();
  EXPECT_TRUE(frames.empty());
  EXPECT_EQ(Text(kIdTransfer), "転送");
  EXPECT_FALSE(Context().transferring);
}

TEST_F(TransferTest, TheRunGateRefusesAProgramNotTranslatedOrEditedSince) {
  const auto expectRefused = [this](const char* situation) {
    SCOPED_TRACE(situation);
    frames.clear();
    prompts.messages.clear();
    PressTransfer();
    EXPECT_TRUE(frames.empty()) << "nothing is drawn";
    EXPECT_EQ(Text(kIdTransfer), "転送");
    EXPECT_FALSE(Context().transferring);
    EXPECT_FALSE(Enabled(kIdTransfer));
    ASSERT_EQ(prompts.messages.size(), 1u);
    EXPECT_EQ(prompts.messages[0].text, "コードが完成していません");
    EXPECT_EQ(prompts.messages[0].title, "");
    EXPECT_EQ(prompts.messages[0].icon, platform::MessageIcon::Warning);
  };
  expectRefused("never translated");

  Translate(kOneWord);
  SetEditorText(Join(kThreeWords));
  expectRefused("edited after the translation");

  // After a new translation the next press starts the transfer at once.
  Translate(kOneWord);
  frames.clear();
  PressTransfer();
  EXPECT_EQ(Receive(frames, 1).words, ExpectedWords(kOneWord));
}

TEST_F(TransferTest, OneMessageIsHandledAfterEveryWord) {
  constexpr uint32_t kMarker = platform::kMsgUser + 0x7F0;  // handled by no window
  constexpr int kMarkers = 40;
  Translate(kThreeWords);

  ToggleTransfer(Context());  // the press: the start message is now queued
  for (int i = 0; i < kMarkers; ++i) {
    platform::Post({platform::WindowHandle::None, kMarker, uintptr_t(i), 0});
  }
  platform::Message message;
  while (platform::GetMessage(message) && message.id != kMsgRunTransfer) {
    platform::DispatchMessage(message);
  }
  ASSERT_EQ(message.id, kMsgRunTransfer);
  platform::DispatchMessage(message);  // the whole transfer

  int left = 0;
  while (platform::PeekMessage(message)) {
    left += message.id == kMarker;
  }
  EXPECT_EQ(kMarkers - left, 3 + 4);
  EXPECT_EQ(Receive(frames, 1).words, ExpectedWords(kThreeWords));
}

// Every way a transfer ends gives back what its start took: the refresh timer of the transfer
// area and the real-time priority. A session without a transfer holds neither.
enum class Ending { RunsToItsEnd, StopPress, Close, Quit };
struct TransferEnd {
  const char* name;
  Ending ending;  // all but the first come as a message posted inside the second word
};

class TransferEndTest : public TransferTest, public ::testing::WithParamInterface<TransferEnd> {
 protected:
  void SetUp() override {
    TransferTest::SetUp();
    platform::SurfaceSetPriorityRequestsForTesting(
        {[this] { priority.push_back("raise"); }, [this] { priority.push_back("drop"); }});
  }

  bool TimerRuns() { return platform::HasTimer(Context().transferArea, platform::kSurfaceRefreshTimerId); }
  platform::Message EndingMessage(Ending ending) {
    switch (ending) {
      case Ending::StopPress: return CommandMessage(kIdTransfer);
      case Ending::Close: return {dialog, platform::kMsgClose, 0, 0};
      default: return {platform::WindowHandle::None, platform::kMsgQuit, 0, 0};
    }
  }

  std::vector<std::string> priority;
};

void PrintTo(const TransferEnd& c, std::ostream* out) { *out << c.name; }

TEST_P(TransferEndTest, WhatTheStartTookIsGivenBackAtTheEnd) {
  using Requests = std::vector<std::string>;
  EXPECT_FALSE(TimerRuns()) << "nothing runs before a transfer";
  Translate(kThreeWords);
  EXPECT_FALSE(TimerRuns());
  EXPECT_TRUE(priority.empty());

  const Ending ending = GetParam().ending;
  bool heldDuringEveryFrame = true;
  afterFrame = [this, ending, &heldDuringEveryFrame](size_t shown) {
    heldDuringEveryFrame = heldDuringEveryFrame && TimerRuns() && priority == Requests{"raise"};
    if (shown == 20 && ending != Ending::RunsToItsEnd) {
      platform::Post(EndingMessage(ending));
    }
  };
  PressTransfer();

  EXPECT_GE(frames.size(), 32u);
  EXPECT_TRUE(heldDuringEveryFrame);
  EXPECT_EQ(priority, (Requests{"raise", "drop"}));
  EXPECT_FALSE(Context().transferring);
  EXPECT_EQ(platform::IsWindow(dialog), ending != Ending::Close);
  EXPECT_FALSE(TimerRuns());
}

INSTANTIATE_TEST_SUITE_P(
    Ends, TransferEndTest,
    ::testing::Values(TransferEnd{"RunsToItsEnd", Ending::RunsToItsEnd}, TransferEnd{"StoppedByAPress", Ending::StopPress},
                      TransferEnd{"DialogClosed", Ending::Close}, TransferEnd{"QuitArrives", Ending::Quit}),
    [](const ::testing::TestParamInfo<TransferEnd>& info) { return std::string(info.param.name); });

TEST_F(TransferEndTest, TheRunGateRefusingTakesNothing) {
  SetEditorText(Join(kOneWord));  // never translated
  PressTransfer();
  EXPECT_EQ(prompts.messages.size(), 1u);
  EXPECT_TRUE(frames.empty());
  EXPECT_TRUE(priority.empty());
  EXPECT_FALSE(TimerRuns());
}

TEST_F(TransferTest, ATranslationDuringATransferDoesNotChangeWhatIsSent) {
  const std::vector<std::string> other{"ledon", "wait 10", "ledoff", "jmp again", "again:", "err"};
  Translate(kThreeWords);
  afterFrame = [this, &other](size_t shown) {
    if (shown == 20) {
      SetEditorText(Join(other));
      platform::Post(CommandMessage(kIdTranslate));
    }
  };
  PressTransfer();

  EXPECT_EQ(Context().translator.wordCount, 5) << "the translation took place during the transfer";
  const Received received = Receive(frames, 1);
  EXPECT_EQ(received.words, ExpectedWords(kThreeWords));
  EXPECT_TRUE(received.leadOut);
  EXPECT_EQ(Text(kIdTransfer), "転送");
}

TEST_F(TransferTest, ClosingTheDialogDuringATransferEndsItAtOnce) {
  Translate(kThreeWords);
  // Frame 25 is inside the second word, whose end marker is element 31.
  PostAfterFrame(25, {dialog, platform::kMsgClose, 0, 0});
  PressTransfer();

  EXPECT_FALSE(platform::IsWindow(dialog));
  // The close is handled at the second word's end marker, or at a later one when a refresh
  // tick was queued before it: the last frame shown is an end marker either way.
  const size_t shown = frames.size();
  EXPECT_GE(shown, 32u);
  EXPECT_EQ((shown - 2) % 15, 0u) << "nothing is drawn after the close";
  EXPECT_FALSE(Context().transferring);
  EXPECT_FALSE(platform::SurfaceIsSetUp());
  platform::ProcessPendingMessages();
  EXPECT_EQ(frames.size(), shown);
}

// The program's own modal loop: a close during a transfer ends it, and with it the
// program, normally.
TEST(TransferModalLoopTest, ClosingDuringATransferEndsTheModalLoopWithZero) {
  StartAsAFreshProcess();  // the user below waits for CurrentContext to be set
  platform::ScriptedPrompts prompts;
  platform::SurfaceSetFramePeriodForTesting(kTestFramePeriod);
  platform::SurfaceSetPriorityRequestsForTesting(kNoPriority);
  size_t frames = 0;
  platform::SurfaceAttachRecorder([&frames](const platform::FrameRecord&) {
    if (++frames == 20) {
      platform::Post({TheWindowContext().dialog, platform::kMsgClose, 0, 0});
    }
  });
  // The user, once the dialog is up: translate the empty program, then press the button.
  std::thread user([] {
    WindowContext* context = nullptr;
    while ((context = CurrentContext.load()) == nullptr) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    const platform::WindowHandle dialog = context->dialog;
    for (const int id : {int(kIdTranslate), int(kIdTransfer)}) {
      platform::Post({dialog, platform::kMsgCommand, platform::MakeCommandParam(uint16_t(id), 0), 0});
    }
  });

  EXPECT_EQ(RunMainWindow(), 0);
  user.join();
  platform::SurfaceAttachRecorder({});
  platform::SurfaceSetPriorityRequestsForTesting({});
  EXPECT_FALSE(platform::IsWindow(TheWindowContext().dialog));
  // Closed at the second word's end marker, or at a later one when another message (a refresh
  // tick, the dialog's one-shot timer) was queued before the close.
  EXPECT_GE(frames, 32u);
  EXPECT_EQ((frames - 2) % 15, 0u) << "nothing is drawn after the close";
}

}  // namespace
}  // namespace vornik::testing
