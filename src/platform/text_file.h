// Text-mode file streams for program files: on reading, CR LF becomes LF, a lone CR stays
// and a Ctrl-Z byte ends the input; on writing, LF becomes CR LF.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>
#include <string_view>

namespace vornik::platform {

class TextFileReader {
 public:
  TextFileReader() = default;
  ~TextFileReader();
  TextFileReader(const TextFileReader&) = delete;
  TextFileReader& operator=(const TextFileReader&) = delete;

  bool Open(const std::string& path);
  // Reads the next piece: up to and including the next LF, or `limit` bytes if no LF comes
  // first, or up to the end of the input. Returns the bytes read (NUL bytes included);
  // empty at the end of the input, after a Ctrl-Z, or on a read error.
  std::string ReadPiece(size_t limit);
  void Close();

 private:
  int NextByte();
  std::FILE* file_ = nullptr;
  bool ended_ = false;
  int pushedBack_ = -1;
};

class TextFileWriter {
 public:
  TextFileWriter() = default;
  ~TextFileWriter();
  TextFileWriter(const TextFileWriter&) = delete;
  TextFileWriter& operator=(const TextFileWriter&) = delete;

  // Creates the file or truncates it to empty.
  bool Open(const std::string& path);
  // Writes the bytes, each LF as CR LF. Returns false once any write has failed.
  bool Write(std::string_view text);
  // Flushes and closes; false when a write or the close failed.
  bool Close();

 private:
  std::FILE* file_ = nullptr;
  bool failed_ = false;
};

}  // namespace vornik::platform
