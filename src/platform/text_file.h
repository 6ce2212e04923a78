// Text-mode file streams for program files: on reading, CR LF becomes LF, a lone CR stays
// and a Ctrl-Z byte ends the input; on writing, LF becomes CR LF.
#pragma once

#include <cstddef>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

namespace vornik::platform {

class TextFileReader {
 public:
  TextFileReader() = default;
  ~TextFileReader();
  TextFileReader(const TextFileReader&) = delete;
  TextFileReader& operator=(const TextFileReader&) = delete;

  // Opens a regular file for reading. Anything else (a folder, a FIFO, a device, a socket)
  // counts as a file that cannot be opened; the open itself never waits for a writer.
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

// Writes a file so that a failure never harms the old one: the text goes into a temporary
// file beside the target (the real file where the path is a symbolic link), which takes
// the old file's permission bits and owner and replaces the target only once all of it is
// on the disk. Where no such temporary file can be made, the target has more than one
// hard link or is no regular file, the target itself is truncated and written.
class TextFileWriter {
 public:
  TextFileWriter() = default;
  // A writer that was not closed successfully removes its temporary file.
  ~TextFileWriter();
  TextFileWriter(const TextFileWriter&) = delete;
  TextFileWriter& operator=(const TextFileWriter&) = delete;

  // Prepares the writing; false when the target cannot be written (nothing is changed).
  bool Open(const std::string& path);
  // Writes the bytes, each LF as CR LF. Returns false once any write has failed.
  bool Write(std::string_view text);
  // Flushes the bytes to the disk and puts the new file in place of the old one; false
  // when a write, the flush or the replacement failed, in which case an old file that was
  // not written in place is as it was.
  bool Close();

 private:
  bool Flush();
  void Abandon();

  int fd_ = -1;
  std::string buffer_;
  std::string target_;     // the file that the temporary file replaces
  std::string temporary_;  // empty while the target is written in place
  bool regular_ = false;   // the descriptor is a regular file: it can be synced
  bool failed_ = false;
  std::optional<size_t> room_;  // bytes left before the test seam fails the writes
};

// Test seam: every writer opened after this call fails its writes (as a full disk does)
// once it has written `bytes` bytes; std::nullopt lifts the limit.
void SetTextFileWriteLimitForTesting(std::optional<size_t> bytes);

}  // namespace vornik::platform
