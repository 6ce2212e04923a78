// Text-mode file streams: CR LF to LF and back, lone CR, Ctrl-Z, pieces by LF or limit,
// what counts as a file to read, write failures, and saves that never harm the old file.
#include "platform/text_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace vornik::platform {
namespace {

class TextFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = std::filesystem::temp_directory_path() / ("vornik_text_file_" + std::to_string(getpid()));
    std::filesystem::create_directories(folder_);
  }
  void TearDown() override {
    SetTextFileWriteLimitForTesting(std::nullopt);
    std::filesystem::permissions(folder_, std::filesystem::perms::owner_all, std::filesystem::perm_options::add);
    std::filesystem::remove_all(folder_);
  }

  std::string PathWith(const std::string& bytes) {
    const std::string path = (folder_ / "in.txt").string();
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }
  std::string FileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
  // The names in the folder, sorted: a temporary file left behind shows here.
  static std::vector<std::string> Entries(const std::filesystem::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    return names;
  }
  // Opens, writes the text and closes: the result of the close.
  static bool Save(const std::string& path, const std::string& text) {
    TextFileWriter writer;
    if (!writer.Open(path)) return false;
    writer.Write(text);
    return writer.Close();
  }
  static struct stat StatusOf(const std::string& path) {
    struct stat status {};
    EXPECT_EQ(::lstat(path.c_str(), &status), 0) << path;
    return status;
  }
  // Every piece until the reader yields nothing.
  std::vector<std::string> ReadAllPieces(const std::string& bytes, size_t limit) {
    TextFileReader reader;
    EXPECT_TRUE(reader.Open(PathWith(bytes)));
    std::vector<std::string> pieces;
    for (std::string piece = reader.ReadPiece(limit); !piece.empty(); piece = reader.ReadPiece(limit)) {
      pieces.push_back(piece);
    }
    EXPECT_EQ(reader.ReadPiece(limit), "");  // the end stays the end
    return pieces;
  }

  std::filesystem::path folder_;
};

using PieceList = std::vector<std::string>;

TEST_F(TextFileTest, ReadsPiecesTranslated) {
  struct Case {
    std::string bytes;
    size_t limit;
    PieceList pieces;
  };
  const Case cases[] = {
      {"a\r\nb\r\n", 1023, {"a\n", "b\n"}},
      {"a\nb", 1023, {"a\n", "b"}},
      {"a\rb\r", 1023, {"a\rb\r"}},                   // a lone CR stays
      {"\r\r\n", 1023, {"\r\n"}},
      {"ab\x1A" "cd\r\n", 1023, {"ab"}},              // Ctrl-Z ends the input
      {"a\r\x1A\n", 1023, {"a\r"}},
      {"\x1A", 1023, {}},
      {"", 1023, {}},
      {std::string("a\0b\r\n", 5), 1023, {std::string("a\0b\n", 4)}},  // NUL passes
      {"ab\r\ncd", 3, {"ab\n", "cd"}},                // CR LF at the limit is one LF
      {"abc\r\nd", 3, {"abc", "\n", "d"}},            // CR LF right behind a full piece
      {"abcdefg", 3, {"abc", "def", "g"}},
      {"\x82\xA0\x82\xA2", 3, {"\x82\xA0\x82", "\xA2"}},  // cut by bytes only
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.bytes));
    EXPECT_EQ(ReadAllPieces(c.bytes, c.limit), c.pieces);
  }
}

TEST_F(TextFileTest, LongLineArrivesInPiecesOfTheLimit) {
  const std::string line(3000, 'x');
  const PieceList pieces = ReadAllPieces(line + "\r\nnext", 1023);
  ASSERT_EQ(pieces.size(), 4u);
  EXPECT_EQ(pieces[0], std::string(1023, 'x'));
  EXPECT_EQ(pieces[1], std::string(1023, 'x'));
  EXPECT_EQ(pieces[2], std::string(3000 - 2046, 'x') + "\n");
  EXPECT_EQ(pieces[3], "next");
}

TEST_F(TextFileTest, ReaderRefusesWhatIsNoFile) {
  // A FIFO with no writer would block the open, /dev/zero would never end: both are
  // refused at once, as a missing file and a folder are.
  const std::string fifo = (folder_ / "fifo.txt").string();
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  for (const std::string& path : {(folder_ / "missing.txt").string(), folder_.string(), fifo, std::string("/dev/zero")}) {
    SCOPED_TRACE(path);
    TextFileReader reader;
    EXPECT_FALSE(reader.Open(path));
    EXPECT_EQ(reader.ReadPiece(1023), "");
  }
}

TEST_F(TextFileTest, WriterTurnsLineFeedsIntoCrLfAndReadsBack) {
  const std::string path = (folder_ / "out.txt").string();
  std::ofstream(path, std::ios::binary) << "old contents that must go";
  TextFileWriter writer;
  ASSERT_TRUE(writer.Open(path));
  EXPECT_TRUE(writer.Write("; \x82\xA0\n"));
  EXPECT_TRUE(writer.Write("seta 1\n\nlone\rcr"));
  EXPECT_TRUE(writer.Write(""));
  EXPECT_TRUE(writer.Close());
  EXPECT_EQ(FileBytes(path), "; \x82\xA0\r\nseta 1\r\n\r\nlone\rcr");

  TextFileReader reader;
  ASSERT_TRUE(reader.Open(path));
  std::string text;
  for (std::string piece = reader.ReadPiece(1023); !piece.empty(); piece = reader.ReadPiece(1023)) text += piece;
  EXPECT_EQ(text, "; \x82\xA0\nseta 1\n\nlone\rcr");
}

TEST_F(TextFileTest, WriteFailuresAreReported) {
  {
    TextFileWriter writer;  // a small write fails only when the buffer goes out
    ASSERT_TRUE(writer.Open("/dev/full"));
    writer.Write("x\n");
    EXPECT_FALSE(writer.Close());
  }
  {
    TextFileWriter writer;
    ASSERT_TRUE(writer.Open("/dev/full"));
    const std::string big(1 << 20, 'x');
    EXPECT_FALSE(writer.Write(big));
    EXPECT_FALSE(writer.Write("y"));  // stays failed
    EXPECT_FALSE(writer.Close());
  }
  TextFileWriter writer;
  EXPECT_FALSE(writer.Open((folder_ / "no" / "such" / "folder.txt").string()));
  EXPECT_FALSE(writer.Write("x"));
  EXPECT_FALSE(writer.Close());
}

// A save replaces the old file only once the new text is whole on the disk: a write that
// fails part way leaves the old bytes and no temporary file.
TEST_F(TextFileTest, FailedWriteLeavesTheOldFileAndNoTemporaryFile) {
  const std::string path = (folder_ / "prog.txt").string();
  const std::string old = "old\r\n\x82\xA0 text\r\n";
  // More than the writer gathers before it writes, so failures come while writing too.
  const std::string big(200000, 'x');
  struct Case {
    size_t limit;
    std::string text;
  };
  const Case cases[] = {{0, "new\n"}, {2, "new\n"}, {4, "new\n"}, {0, big}, {1000, big}, {199999, big}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.limit) + " of " + std::to_string(c.text.size()));
    std::ofstream(path, std::ios::binary) << old;
    SetTextFileWriteLimitForTesting(c.limit);
    EXPECT_FALSE(Save(path, c.text));
    EXPECT_EQ(FileBytes(path), old);
    EXPECT_EQ(Entries(folder_), std::vector<std::string>{"prog.txt"});
  }
  // A new file that fails is not made at all.
  SetTextFileWriteLimitForTesting(2);
  EXPECT_FALSE(Save((folder_ / "new.txt").string(), "new\n"));
  EXPECT_EQ(Entries(folder_), std::vector<std::string>{"prog.txt"});

  SetTextFileWriteLimitForTesting(std::nullopt);
  EXPECT_TRUE(Save(path, "new\n"));
  EXPECT_EQ(FileBytes(path), "new\r\n");
  EXPECT_EQ(Entries(folder_), std::vector<std::string>{"prog.txt"});
}

TEST_F(TextFileTest, WriterThatIsNotClosedLeavesTheOldFile) {
  const std::string path = PathWith("old\r\n");
  {
    TextFileWriter writer;
    ASSERT_TRUE(writer.Open(path));
    EXPECT_TRUE(writer.Write(std::string(100000, 'n')));
  }
  EXPECT_EQ(FileBytes(path), "old\r\n");
  EXPECT_EQ(Entries(folder_), std::vector<std::string>{"in.txt"});
}

// Through a symbolic link the file it points to is replaced; the link stays a link.
TEST_F(TextFileTest, SaveThroughALinkReplacesTheFileItPointsTo) {
  std::filesystem::create_directories(folder_ / "real");
  std::filesystem::create_directories(folder_ / "links");
  const std::string real = (folder_ / "real" / "prog.txt").string();
  std::ofstream(real, std::ios::binary) << "old\r\n";
  struct Case {
    const char* link;
    std::filesystem::path target;
    std::string file;  // the file the save writes
  };
  const Case cases[] = {
      {"relative.txt", "../real/prog.txt", real},
      {"absolute.txt", real, real},
      {"chain.txt", "relative.txt", real},               // a link to a link
      {"dangling.txt", "../real/made.txt", (folder_ / "real" / "made.txt").string()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.link);
    const std::filesystem::path link = folder_ / "links" / c.link;
    std::filesystem::create_symlink(c.target, link);
    const std::string text = std::string("via ") + c.link + "\n";
    ASSERT_TRUE(Save(link.string(), text));
    EXPECT_TRUE(std::filesystem::is_symlink(link));
    EXPECT_EQ(std::filesystem::read_symlink(link), c.target);
    EXPECT_EQ(FileBytes(c.file), std::string("via ") + c.link + "\r\n");
  }
  EXPECT_EQ(Entries(folder_ / "real"), (std::vector<std::string>{"made.txt", "prog.txt"}));
  EXPECT_EQ(Entries(folder_ / "links"),
            (std::vector<std::string>{"absolute.txt", "chain.txt", "dangling.txt", "relative.txt"}));
}

TEST_F(TextFileTest, SaveKeepsThePermissionBitsAndANewFileGetsThoseOfACreate) {
  const std::string path = (folder_ / "prog.txt").string();
  ::umask(027);
  for (const mode_t mode : {0640, 0600, 0755, 0604, 0444}) {
    SCOPED_TRACE(mode);
    std::filesystem::remove(path);
    std::ofstream(path, std::ios::binary) << "old\r\n";
    ASSERT_EQ(::chmod(path.c_str(), mode), 0);
    if (mode == 0444 && ::geteuid() != 0) continue;  // only root may write that one
    ASSERT_TRUE(Save(path, "new\n"));
    EXPECT_EQ(FileBytes(path), "new\r\n");
    EXPECT_EQ(StatusOf(path).st_mode & 07777, mode);
  }
  const std::string made = (folder_ / "made.txt").string();
  ASSERT_TRUE(Save(made, "new\n"));
  EXPECT_EQ(StatusOf(made).st_mode & 07777, 0640u);  // 0666 less the umask
}

TEST_F(TextFileTest, ReadOnlyFileIsNotReplaced) {
  if (::geteuid() == 0) GTEST_SKIP() << "root may write any file";
  const std::string path = PathWith("old\r\n");
  ASSERT_EQ(::chmod(path.c_str(), 0444), 0);
  EXPECT_FALSE(Save(path, "new\n"));
  EXPECT_EQ(FileBytes(path), "old\r\n");
  EXPECT_EQ(Entries(folder_), std::vector<std::string>{"in.txt"});
}

TEST_F(TextFileTest, SaveKeepsTheOwner) {
  if (::geteuid() != 0) GTEST_SKIP() << "only root may give a file to another owner";
  const std::string path = PathWith("old\r\n");
  ASSERT_EQ(::chown(path.c_str(), 4321, 4322), 0);
  ASSERT_TRUE(Save(path, "new\n"));
  EXPECT_EQ(FileBytes(path), "new\r\n");
  EXPECT_EQ(StatusOf(path).st_uid, 4321u);
  EXPECT_EQ(StatusOf(path).st_gid, 4322u);
}

// A file with a second hard link is written in place: both names see the new text.
TEST_F(TextFileTest, FileWithTwoHardLinksIsWrittenInPlace) {
  const std::string path = PathWith(std::string(5000, 'o'));
  const std::string other = (folder_ / "other.txt").string();
  std::filesystem::create_hard_link(path, other);
  const ino_t inode = StatusOf(path).st_ino;
  ASSERT_TRUE(Save(other, "new\n"));
  EXPECT_EQ(FileBytes(path), "new\r\n");
  EXPECT_EQ(FileBytes(other), "new\r\n");
  EXPECT_EQ(StatusOf(path).st_ino, inode);
  EXPECT_EQ(Entries(folder_), (std::vector<std::string>{"in.txt", "other.txt"}));
}

// No temporary file can be made in a folder that cannot be written: a file in it that can
// be written is written in place.
TEST_F(TextFileTest, FileInAFolderThatCannotBeWrittenIsWrittenInPlace) {
  if (::geteuid() == 0) GTEST_SKIP() << "root may write in any folder";
  const std::string path = PathWith(std::string(5000, 'o'));
  const ino_t inode = StatusOf(path).st_ino;
  ASSERT_EQ(::chmod(folder_.c_str(), 0555), 0);
  ASSERT_TRUE(Save(path, "in place\n"));
  EXPECT_EQ(FileBytes(path), "in place\r\n");
  EXPECT_EQ(StatusOf(path).st_ino, inode);
  EXPECT_EQ(Entries(folder_), std::vector<std::string>{"in.txt"});
}

}  // namespace
}  // namespace vornik::platform
