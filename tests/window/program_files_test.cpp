// Loading and saving program text files through the load and save buttons: the bytes on
// disk, the editor's text, the caption, the stored name, the file dialogs and the failures.
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "main_dialog_fixture.h"
#include "platform/text_file.h"
#include "window/char_formats.h"
#include "window/file_name.h"
#include "window/files_fixture.h"
#include "window/program_files.h"

namespace vornik::testing {
namespace {

using namespace std::string_literals;
using platform::Utf8ToCp932;

// Text of the given length whose every stretch differs, so pieces in a wrong order show.
std::string CountingText(size_t length) {
  std::string text;
  for (int i = 0; text.size() < length; ++i) {
    text += std::to_string(i) + ' ';
  }
  text.resize(length);
  return text;
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class ProgramFilesTest : public MainDialogTest {
 protected:
  void SetUp() override {
    MainDialogTest::SetUp();
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string unique = std::string(info->test_suite_name()) + "_" + info->name();
    for (char& c : unique) {
      if (c == '/') c = '_';
    }
    folder = std::filesystem::path(::testing::TempDir()) /
             ("vornik_files_" + std::to_string(::getpid()) + "_" + unique);
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
  }
  void TearDown() override {
    MainDialogTest::TearDown();
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
  }

  std::string PathOf(const std::string& relative) { return (folder / relative).string(); }
  // Writes the bytes into the file (folders created as needed) and returns its path.
  std::string WriteFile(const std::string& relative, const std::string& bytes) {
    const std::filesystem::path path = folder / relative;
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
    return path.string();
  }

  // The user clicks a button and chooses the path (or cancels, with nothing).
  void Load(std::optional<std::string> path) {
    prompts.fileAnswers.push_back(std::move(path));
    Command(kIdLoad);
  }
  void Save(std::optional<std::string> path) {
    prompts.fileAnswers.push_back(std::move(path));
    Command(kIdSave);
  }

  std::string Caption() { return platform::GetWindowText(dialog); }
  std::string EditorBytes() { return platform::EditorGetText(Editor()); }

  void ExpectOnlyErrorMessage(const std::string& text, const std::string& title) {
    ASSERT_EQ(prompts.messages.size(), 1u);
    const platform::ShownMessage& shown = prompts.messages[0];
    EXPECT_TRUE(shown.owner == dialog);
    EXPECT_EQ(shown.text, text);
    EXPECT_EQ(shown.title, title);
    EXPECT_TRUE(shown.icon == platform::MessageIcon::Error);
  }

  // The format of the character at the position (the insertion format at the end) is plain.
  void ExpectPlainAt(int position) {
    const platform::CharFormat plain = MakeCharFormat(CharFormatKind::Plain);
    const platform::CharFormat format = platform::EditorGetCharFormat(Editor(), position);
    EXPECT_EQ(format.bold, plain.bold) << position;
    EXPECT_EQ(format.colour, plain.colour) << position;
    EXPECT_EQ(format.faceName, plain.faceName) << position;
    EXPECT_EQ(format.heightTwips, plain.heightTwips) << position;
  }

  std::filesystem::path folder;
};

struct RoundTripCase {
  const char* what;
  std::string file;    // bytes on disk before the load
  std::string editor;  // CP932 bytes in the editor after the load
  std::string saved;   // bytes the save writes
};

TEST_F(ProgramFilesTest, LoadShowsTheFileAndSaveWritesItBack) {
  const std::string japanese = Utf8ToCp932("# 前進して止まる\r\nstart:\r\n  seta 3 # ソフト表示\r\n\r\njmp start\r\n");
  const std::string longLine = CountingText(3000);
  const std::vector<RoundTripCase> cases = {
      {"CR LF with Japanese comments comes back byte for byte", japanese,
       Utf8ToCp932("# 前進して止まる\nstart:\n  seta 3 # ソフト表示\n\njmp start\n"), japanese},
      {"last line without a line end gets one", "seta 1\r\nseta 2", "seta 1\nseta 2", "seta 1\r\nseta 2\r\n"},
      {"empty file: an empty editor saves as one line end", "", "", "\r\n"},
      {"a single line end", "\r\n", "\n", "\r\n"},
      {"empty lines at the end stay", "a\r\n\r\n\r\n", "a\n\n\n", "a\r\n\r\n\r\n"},
      {"a lone CR is a line break", "a\rb\r\n", "a\nb\n", "a\r\nb\r\n"},
      {"a line of 3000 bytes arrives and leaves whole", longLine + "\r\nend\r\n", longLine + "\nend\n",
       longLine + "\r\nend\r\n"},
      {"CR LF that ends a 1023-byte piece", CountingText(1022) + "\r\nx\r\n", CountingText(1022) + "\nx\n",
       CountingText(1022) + "\r\nx\r\n"},
      {"CR LF right behind a 1023-byte piece", CountingText(1023) + "\r\nx\r\n", CountingText(1023) + "\nx\n",
       CountingText(1023) + "\r\nx\r\n"},
      {"Ctrl-Z ends the text", "a\r\nb\x1A" "c\r\nd\r\n", "a\nb", "a\r\nb\r\n"},
      {"a NUL ends its piece and the line joins the next", "ab\0cd\r\nef\r\n"s, "abef\n", "abef\r\n"},
      {"a NUL at the start of a line drops the line", "x\r\n\0y\r\nz"s, "x\nz", "x\r\nz\r\n"},
      {"a NUL in a long line drops only the rest of its 1023-byte piece",
       CountingText(10) + "\0"s + CountingText(1012) + "tail\r\nnext\r\n", CountingText(10) + "tail\nnext\n",
       CountingText(10) + "tail\r\nnext\r\n"},
  };
  for (const RoundTripCase& c : cases) {
    SCOPED_TRACE(c.what);
    prompts.messages.clear();
    Load(WriteFile("in.txt", c.file));
    EXPECT_EQ(EditorBytes(), c.editor);
    EXPECT_EQ(Caption(), "Lumetta (in.txt)");
    EXPECT_EQ(Context().fileName, "in.txt");

    const std::string out = WriteFile("out.txt", std::string(5000, 'z'));  // truncated by the save
    Context().highlightedLine = 1;
    Save(out);
    EXPECT_EQ(ReadFile(out), c.saved);
    EXPECT_EQ(Caption(), "Lumetta (out.txt)");
    EXPECT_EQ(Context().fileName, "out.txt");
    // The save leaves the editor and its flags alone.
    EXPECT_EQ(EditorBytes(), c.editor);
    EXPECT_TRUE(platform::EditorGetModify(Editor()));
    EXPECT_EQ(Context().highlightedLine, 1);
    EXPECT_TRUE(prompts.messages.empty());
  }
}

TEST_F(ProgramFilesTest, DoubleByteCharacterAtThePieceLimitArrivesWhole) {
  // 1500 two-byte characters: the first 1023-byte piece ends inside the 512th.
  std::string line;
  for (int i = 0; i < 1500; ++i) line += "あ";
  const std::string bytes = Utf8ToCp932(line);
  Load(WriteFile("wide.txt", bytes + "\r\n"));
  ASSERT_EQ(EditorBytes(), bytes + "\n");
  // A position inside a character moves to its start: only a whole character has one.
  platform::EditorSetSel(Editor(), 1023, 1023);
  int start = 0, end = 0;
  platform::EditorGetSel(Editor(), start, end);
  EXPECT_EQ(start, 1022);
  EXPECT_EQ(platform::Cp932ToUtf8(platform::EditorGetLine(Editor(), 0, 4000)), line + "\n");
}

TEST_F(ProgramFilesTest, LoadReplacesTheEditorInPlainFormat) {
  SetEditorText("old text\nsecond line");
  platform::EditorSetSel(Editor(), 0, -1);
  ApplyCharFormat(Context(), CharFormatKind::Fault);
  platform::EditorSetSel(Editor(), -1, -1);
  platform::EditorSetModify(Editor(), false);
  Context().highlightedLine = 1;
  Context().translated = true;

  Load(WriteFile("prog.txt", "seta 1\r\nseta 2\r\n"));

  EXPECT_EQ(EditorText(), "seta 1\nseta 2\n");
  ExpectPlainAt(0);
  ExpectPlainAt(7);
  int start = -1, end = -1;
  platform::EditorGetSel(Editor(), start, end);
  EXPECT_EQ(start, 0);
  EXPECT_EQ(end, 0);
  EXPECT_EQ(Context().highlightedLine, -1);
  EXPECT_TRUE(platform::EditorGetModify(Editor()));  // the gate learns of the load here
  EXPECT_TRUE(Context().translated);
  EXPECT_TRUE(prompts.messages.empty());
}

TEST_F(ProgramFilesTest, LoadGoesOnWhenTheEditorRefusesTheFormat) {
  platform::EditorRefuseCharFormats(Editor(), true);
  Load(WriteFile("prog.txt", "seta 1\r\n"));
  ASSERT_EQ(prompts.messages.size(), 1u);
  EXPECT_EQ(prompts.messages[0].text, "EM_SETCHARFORMAT失敗です");
  EXPECT_EQ(EditorText(), "seta 1\n");
  EXPECT_EQ(Caption(), "Lumetta (prog.txt)");

  // A failed load leaves the formats alone: only the file is reported.
  prompts.messages.clear();
  Load(PathOf("missing.txt"));
  ExpectOnlyErrorMessage("Can not load a data file.", "error");
  EXPECT_EQ(Caption(), "Lumetta");
}

TEST_F(ProgramFilesTest, FileDialogsAreAskedAsTheButtonsNeed) {
  Load(WriteFile("some/dir/prog.txt", "seta 1\r\n"));
  Save(std::nullopt);
  ASSERT_EQ(prompts.fileRequests.size(), 2u);
  struct Expected {
    const char* title;
    bool mustExist;
    bool overwritePrompt;
    const char* proposedName;
  };
  const Expected expected[] = {{"読込", true, false, ""}, {"保存", false, true, "prog.txt"}};
  for (int i = 0; i < 2; ++i) {
    const platform::FileDialogRequest& request = prompts.fileRequests[i];
    SCOPED_TRACE(expected[i].title);
    EXPECT_EQ(request.title, expected[i].title);
    ASSERT_EQ(request.filters.size(), 2u);
    EXPECT_EQ(request.filters[0].description, "Txt files(*.txt)");
    EXPECT_EQ(request.filters[0].pattern, "*.txt");
    EXPECT_EQ(request.filters[1].description, "All Files(*.*)");
    EXPECT_EQ(request.filters[1].pattern, "*.*");
    EXPECT_EQ(request.defaultExtension, "txt");
    EXPECT_EQ(request.mustExist, expected[i].mustExist);
    EXPECT_EQ(request.overwritePrompt, expected[i].overwritePrompt);
    EXPECT_EQ(request.proposedName, expected[i].proposedName);
  }
}

TEST_F(ProgramFilesTest, CaptionAndNextSaveNameTheFileWithoutItsFolders) {
  // Folders deeper than any fixed-size path buffer would hold.
  std::string deep;
  for (int i = 0; i < 6; ++i) deep += std::string(60, char('a' + i)) + "/";
  struct Case {
    std::string relative;
    std::string name;
  };
  const Case cases[] = {
      {"some/dir/prog.txt", "prog.txt"},
      {"back\\slash.txt", "slash.txt"},  // a backslash in a name is taken as a separator
      {"ソース 表.txt", "ソース 表.txt"},
      {deep + "deep.txt", "deep.txt"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.relative);
    prompts.fileRequests.clear();
    Load(WriteFile(c.relative, "seta 1\r\n"));
    EXPECT_EQ(Caption(), "Lumetta (" + c.name + ")");
    EXPECT_EQ(Context().fileName, c.name);
    Save(std::nullopt);
    ASSERT_EQ(prompts.fileRequests.size(), 2u);
    EXPECT_EQ(prompts.fileRequests[1].proposedName, c.name);
  }
  EXPECT_TRUE(prompts.messages.empty());
}

TEST(FileNameOfPathTest, TakesThePartAfterTheLastSeparator) {
  struct Case {
    const char* path;
    const char* name;
  };
  const Case cases[] = {
      {"/some/dir/prog.txt", "prog.txt"}, {"D:\\work\\prog.txt", "prog.txt"}, {"prog.txt", "prog.txt"},
      {"a/b\\c.txt", "c.txt"},            {"a\\b/c.txt", "c.txt"},             {"/folder/", ""},
      {"", ""},                           {"/tmp/ソース.txt", "ソース.txt"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FileNameOfPath(c.path), c.name) << c.path;
  }
}

TEST_F(ProgramFilesTest, CancellingEitherDialogChangesNothing) {
  Load(WriteFile("prog.txt", "seta 1\r\n"));
  for (int button : {kIdLoad, kIdSave}) {
    SCOPED_TRACE(button);
    SetEditorText("typed\ntext");
    platform::EditorSetSel(Editor(), 2, 4);
    Context().highlightedLine = 1;
    prompts.fileRequests.clear();
    prompts.fileAnswers.push_back(std::nullopt);
    Command(button);
    EXPECT_EQ(prompts.fileRequests.size(), 1u);
    EXPECT_EQ(EditorText(), "typed\ntext");
    int start = 0, end = 0;
    platform::EditorGetSel(Editor(), start, end);
    EXPECT_EQ(start, 2);
    EXPECT_EQ(end, 4);
    EXPECT_TRUE(platform::EditorGetModify(Editor()));
    EXPECT_EQ(Context().highlightedLine, 1);
    EXPECT_EQ(Context().fileName, "prog.txt");
    EXPECT_EQ(Caption(), "Lumetta (prog.txt)");
    EXPECT_TRUE(prompts.messages.empty());
  }
}

// A file that cannot be opened (missing, vanished since it was chosen, a folder, a FIFO
// with no writer, a device that never ends, a file larger than any program) or cannot be
// read to its end (a read error, a special file that never ends, a read that would wait) is
// reported at once, and the edited program that was in the editor stays there as it was:
// text, formats, highlight, modified flag.
TEST_F(ProgramFilesTest, FailedLoadKeepsTheTextAndTheName) {
  Load(WriteFile("good.txt", "seta 1\r\n"));
  const std::string vanished = WriteFile("vanished.txt", "seta 2\r\n");
  std::filesystem::remove(vanished);
  const std::string fifo = PathOf("fifo.txt");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  std::vector<std::string> targets = {PathOf("missing.txt"), vanished, folder.string(), fifo, "/dev/zero",
                                      "/proc/self/mem",  // a read error: nothing is mapped at address 0
                                      "/proc/self/pagemap"};
  for (const off_t size : {static_cast<off_t>(platform::TextFileReader::kSizeLimit) + 1, off_t{4} << 30}) {
    targets.push_back(WriteFile("large" + std::to_string(size) + ".txt", "seta 1\r\n"));
    ASSERT_EQ(::truncate(targets.back().c_str(), size), 0);  // sparse: no room taken
  }
  TempFolder mounts;
  const std::string tracing = mounts.Mount("tracing", "tracefs");
  if (!tracing.empty()) targets.push_back(tracing + "/trace_pipe");  // with nothing traced, a read would wait
  for (const std::string& target : targets) {
    for (const bool modified : {true, false}) {
      SCOPED_TRACE(target + (modified ? " after an edit" : " unedited"));
      SetEditorText("typed\ntext");
      platform::EditorSetSel(Editor(), 0, 5);
      ApplyCharFormat(Context(), CharFormatKind::Fault);
      platform::EditorSetSel(Editor(), 2, 4);
      platform::EditorSetModify(Editor(), modified);
      Context().highlightedLine = 1;
      Context().translated = true;
      prompts.messages.clear();
      prompts.fileRequests.clear();
      const auto formatAt = [&](int position) {
        const platform::CharFormat format = platform::EditorGetCharFormat(Editor(), position);
        return std::make_tuple(format.faceName, format.heightTwips, format.bold, format.colour);
      };
      const auto faultFormat = formatAt(0);
      const auto plainFormat = formatAt(7);
      ASSERT_NE(faultFormat, plainFormat);

      Load(target);

      ExpectOnlyErrorMessage("Can not load a data file.", "error");
      EXPECT_EQ(EditorText(), "typed\ntext");
      EXPECT_EQ(platform::EditorGetModify(Editor()), modified);
      EXPECT_EQ(formatAt(0), faultFormat);
      EXPECT_EQ(formatAt(7), plainFormat);
      int start = 0, end = 0;
      platform::EditorGetSel(Editor(), start, end);
      EXPECT_EQ(start, 2);
      EXPECT_EQ(end, 4);
      EXPECT_EQ(Caption(), "Lumetta");
      EXPECT_EQ(Context().highlightedLine, 1);
      EXPECT_EQ(Context().fileName, "good.txt");
      EXPECT_TRUE(Context().translated);
      Save(std::nullopt);
      ASSERT_EQ(prompts.fileRequests.size(), 2u);
      EXPECT_EQ(prompts.fileRequests[1].proposedName, "good.txt");
    }
  }
}

TEST_F(ProgramFilesTest, LoadProgramFileOfAMissingFileChangesNothing) {
  Load(WriteFile("good.txt", "seta 1\r\n"));
  SetEditorText("typed text");
  platform::EditorSetModify(Editor(), false);
  Context().highlightedLine = 0;

  EXPECT_FALSE(LoadProgramFile(Context(), PathOf("missing.txt")));

  EXPECT_EQ(EditorText(), "typed text");
  EXPECT_FALSE(platform::EditorGetModify(Editor()));
  EXPECT_EQ(Context().highlightedLine, 0);
  EXPECT_EQ(Context().fileName, "good.txt");
  EXPECT_EQ(Caption(), "Lumetta (good.txt)");
  EXPECT_TRUE(prompts.messages.empty());
}

TEST_F(ProgramFilesTest, FailedSaveShowsTheMessageAndKeepsNameAndCaption) {
  const std::string targets[] = {
      PathOf("no/such/folder/out.txt"),  // cannot be created
      folder.string(),                   // a folder, not a file
      "/dev/full",                       // created, but every write fails
  };
  // A short text fails only when the stream is flushed at the close, a long one already
  // while it is written.
  const std::string texts[] = {"seta 1", CountingText(10000) + "\nseta 2"};
  Load(WriteFile("good.txt", "seta 1\r\n"));
  for (const std::string& target : targets) {
    for (const std::string& text : texts) {
      SCOPED_TRACE(target + " with " + std::to_string(text.size()) + " bytes");
      SetEditorText(text);
      prompts.messages.clear();
      Save(target);
      ExpectOnlyErrorMessage("保存失敗", "");
      EXPECT_EQ(Context().fileName, "good.txt");
      EXPECT_EQ(Caption(), "Lumetta (good.txt)");
      EXPECT_EQ(EditorText(), text);
      EXPECT_TRUE(platform::EditorGetModify(Editor()));
      EXPECT_FALSE(SaveProgramFile(Context(), target));
    }
  }
  EXPECT_FALSE(std::filesystem::exists(PathOf("no")));
}

// A save into a FIFO whose reader takes a few bytes and goes, or stops reading, shows the
// failure and keeps the editor's text: the program is neither ended by SIGPIPE nor held up
// for longer than the stall limit.
TEST_F(ProgramFilesTest, SaveIntoAFifoWhoseReaderGoesOrStopsShowsTheFailure) {
  const std::string fifo = PathOf("f.txt");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  Load(WriteFile("good.txt", "seta 1\r\n"));
  const std::string text = CountingText(138000) + "\nseta 2";
  platform::SetTextFileStallLimitForTesting(std::chrono::milliseconds(300));
  for (const bool goes : {true, false}) {
    SCOPED_TRACE(goes ? "the reader goes" : "the reader stops reading");
    SetEditorText(text);
    prompts.messages.clear();
    const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(reader, 0);
    std::thread going;
    if (goes) {
      going = std::thread([reader] {
        pollfd readable{reader, POLLIN, 0};
        char bytes[10];
        if (::poll(&readable, 1, -1) == 1) {
          EXPECT_EQ(::read(reader, bytes, sizeof bytes), 10);
        }
        ::close(reader);
      });
    }
    Save(fifo);
    if (goes) {
      going.join();
    } else {
      ::close(reader);
    }
    ExpectOnlyErrorMessage("保存失敗", "");
    EXPECT_TRUE(EditorText() == text);  // not printed: thousands of bytes
    EXPECT_EQ(Context().fileName, "good.txt");
    EXPECT_EQ(Caption(), "Lumetta (good.txt)");
  }
  platform::SetTextFileStallLimitForTesting(std::nullopt);
}

// A save that fails part way (as on a full disk) reports the failure and leaves the old
// file byte for byte, with no temporary file beside it.
TEST_F(ProgramFilesTest, SaveThatFailsPartWayLeavesTheOldFile) {
  const std::string old = Utf8ToCp932("# 古い版\r\nseta 1\r\n");
  const std::string target = WriteFile("prog.txt", old);
  Load(WriteFile("good.txt", "seta 1\r\n"));
  for (const size_t limit : {size_t{0}, size_t{10}, size_t{70000}}) {
    SCOPED_TRACE(limit);
    SetEditorText(CountingText(100000) + "\nseta 2");
    prompts.messages.clear();
    platform::SetTextFileWriteLimitForTesting(limit);
    Save(target);
    platform::SetTextFileWriteLimitForTesting(std::nullopt);
    ExpectOnlyErrorMessage("保存失敗", "");
    EXPECT_EQ(ReadFile(target), old);
    EXPECT_EQ(Context().fileName, "good.txt");
    EXPECT_EQ(Caption(), "Lumetta (good.txt)");
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"good.txt", "prog.txt"}));
  }
  Save(target);
  EXPECT_EQ(ReadFile(target), CountingText(100000) + "\r\nseta 2\r\n");
  EXPECT_EQ(Caption(), "Lumetta (prog.txt)");
}

// A disk with no room for the temporary file fails the save with its message and leaves the
// old file as it was, rather than cutting it and writing as much of the new text as fits.
using SaveWithoutRoomTest = MainDialogFilesTest;
TEST_F(SaveWithoutRoomTest, ShowsTheFailureAndLeavesTheOldFile) {
  const std::string disk = folder.Mount("disk", "tmpfs", "size=64k,nr_inodes=2");
  if (disk.empty()) GTEST_SKIP() << "cannot mount a tmpfs here";
  const std::string old = CountingText(10000);
  const std::string target = disk + "/prog.txt";
  std::ofstream(target, std::ios::binary) << old;
  Choose(kIdLoad, target);
  SetEditorText(CountingText(100000));
  prompts.messages.clear();
  Choose(kIdSave, target);
  ASSERT_EQ(prompts.messages.size(), 1u);
  EXPECT_EQ(prompts.messages[0].text, "保存失敗");
  EXPECT_EQ(ReadFile(target), old);
  EXPECT_EQ(Context().fileName, "prog.txt");
  EXPECT_EQ(platform::GetWindowText(dialog), "Lumetta (prog.txt)");
}

TEST_F(ProgramFilesTest, AfterALoadTheRunGateWaitsForTheNextTranslation) {
  ASSERT_TRUE(Translate("seta 1\nadda 2\n"));

  Load(WriteFile("same.txt", "seta 1\r\nadda 2\r\n"));  // the text that was translated
  Command(kIdReset);
  ASSERT_FALSE(prompts.messages.empty());
  EXPECT_EQ(prompts.messages.back().text, "コードが完成していません");
  EXPECT_FALSE(Enabled(kIdReset));

  Command(kIdTranslate);  // the loaded text
  ASSERT_TRUE(Context().translated);
  prompts.messages.clear();
  Command(kIdReset);
  EXPECT_TRUE(prompts.messages.empty());
  EXPECT_TRUE(Enabled(kIdReset));
}

}  // namespace
}  // namespace vornik::testing
