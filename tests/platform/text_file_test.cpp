// Text-mode file streams: CR LF to LF and back, lone CR, Ctrl-Z, pieces by LF or limit,
// write failures.
#include "platform/text_file.h"

#include <gtest/gtest.h>
#include <unistd.h>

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
  void TearDown() override { std::filesystem::remove_all(folder_); }

  std::string PathWith(const std::string& bytes) {
    const std::string path = (folder_ / "in.txt").string();
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }
  std::string FileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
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
  TextFileReader reader;
  EXPECT_FALSE(reader.Open((folder_ / "missing.txt").string()));
  EXPECT_FALSE(reader.Open(folder_.string()));
  EXPECT_EQ(reader.ReadPiece(1023), "");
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

}  // namespace
}  // namespace vornik::platform
