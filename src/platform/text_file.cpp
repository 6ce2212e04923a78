// Text-mode file streams, translated by hand as the Windows runtime does in text mode:
// CR LF in the file is LF in memory, and a Ctrl-Z byte is the end of the file.
#include "platform/text_file.h"

#include <sys/stat.h>

namespace vornik::platform {
namespace {

constexpr int kCtrlZ = 0x1A;

}  // namespace

TextFileReader::~TextFileReader() { Close(); }

bool TextFileReader::Open(const std::string& path) {
  Close();
  file_ = std::fopen(path.c_str(), "rb");
  if (file_ == nullptr) return false;
  // A folder opens on Linux but reads nothing; it is no file to load.
  struct stat status {};
  if (fstat(fileno(file_), &status) != 0 || S_ISDIR(status.st_mode)) {
    Close();
    return false;
  }
  return true;
}

int TextFileReader::NextByte() {
  if (pushedBack_ >= 0) {
    const int byte = pushedBack_;
    pushedBack_ = -1;
    return byte;
  }
  return std::getc(file_);
}

std::string TextFileReader::ReadPiece(size_t limit) {
  std::string piece;
  if (file_ == nullptr) return piece;
  while (!ended_ && piece.size() < limit) {
    int byte = NextByte();
    if (byte == EOF || byte == kCtrlZ) {
      // End of input and read errors alike end the reading for good.
      ended_ = true;
      break;
    }
    if (byte == '\r') {
      // The byte after a CR decides, even when this piece is full after the CR, so a
      // CR LF pair is never split between two pieces.
      const int next = NextByte();
      if (next == '\n') {
        byte = '\n';
      } else if (next != EOF) {
        pushedBack_ = next;
      }
    }
    piece += static_cast<char>(byte);
    if (byte == '\n') break;
  }
  return piece;
}

void TextFileReader::Close() {
  if (file_ != nullptr) std::fclose(file_);
  file_ = nullptr;
  ended_ = false;
  pushedBack_ = -1;
}

TextFileWriter::~TextFileWriter() {
  if (file_ != nullptr) std::fclose(file_);
}

bool TextFileWriter::Open(const std::string& path) {
  if (file_ != nullptr) std::fclose(file_);
  failed_ = false;
  file_ = std::fopen(path.c_str(), "wb");
  return file_ != nullptr;
}

bool TextFileWriter::Write(std::string_view text) {
  if (file_ == nullptr) failed_ = true;
  size_t start = 0;
  while (!failed_ && start < text.size()) {
    const size_t lineFeed = text.find('\n', start);
    const size_t end = lineFeed == std::string_view::npos ? text.size() : lineFeed;
    if (std::fwrite(text.data() + start, 1, end - start, file_) != end - start) failed_ = true;
    if (!failed_ && lineFeed != std::string_view::npos && std::fwrite("\r\n", 1, 2, file_) != 2) failed_ = true;
    start = end + 1;
  }
  return !failed_;
}

bool TextFileWriter::Close() {
  if (file_ == nullptr) return false;
  // The buffered bytes reach the disk only here, so a full disk often shows only now.
  if (std::fflush(file_) != 0) failed_ = true;
  if (std::fclose(file_) != 0) failed_ = true;
  file_ = nullptr;
  return !failed_;
}

}  // namespace vornik::platform
