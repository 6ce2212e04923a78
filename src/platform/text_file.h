// Text-mode file streams for program files: on reading, CR LF becomes LF, a lone CR stays
// and a Ctrl-Z byte ends the input; on writing, LF becomes CR LF.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace vornik::platform {

class TextFileReader {
 public:
  // The longest file that is read: far more than any program, little enough for the editor.
  static constexpr size_t kSizeLimit = 16 * 1024 * 1024;

  TextFileReader() = default;
  ~TextFileReader();
  TextFileReader(const TextFileReader&) = delete;
  TextFileReader& operator=(const TextFileReader&) = delete;

  // Opens a regular file of at most kSizeLimit bytes for reading. Anything else (a folder, a
  // FIFO, a device, a socket, a larger file) counts as a file that cannot be opened; neither
  // the open nor any read ever waits.
  bool Open(const std::string& path);
  // Reads the next piece: up to and including the next LF, or `limit` bytes if no LF comes
  // first, or up to the end of the input. Returns the bytes read (NUL bytes included);
  // empty at the end of the input, after a Ctrl-Z, or once the reading has failed.
  std::string ReadPiece(size_t limit);
  // Whether the reading ended on a failure rather than at the end of the input: a read that
  // failed or would have had to wait, or more than kSizeLimit bytes brought by the reads (a
  // file that grows, or a special file that reports no size and never ends).
  bool Failed() const { return failed_; }
  void Close();

 private:
  int NextByte();
  int fd_ = -1;
  std::string buffer_;  // bytes read and not yet taken, from `next_` on
  size_t next_ = 0;
  size_t bytesRead_ = 0;
  bool ended_ = false;
  bool failed_ = false;
  int pushedBack_ = -1;
};

// Writes a file so that a failure never harms the old one: the text goes into a temporary
// file beside the target (the real file where the path is a symbolic link), which takes
// the old file's owner, permission bits and exactly its extended attributes and replaces the
// target only once all of it is on the disk. A lack of room for that file fails the save.
// Where the folder or the file rules the replacement out (no temporary file may be made
// there, the folder's flags allow no rename, the target has more than one hard link, is a
// device or a FIFO or is mounted onto its path, or it has an owner or an attribute that the
// temporary file cannot take), the target itself is written: a regular file in place, and
// only once the room for the whole new text is certain. A FIFO or a device that stops
// taking bytes, or whose reader goes, fails the save.
class TextFileWriter {
 public:
  TextFileWriter() = default;
  // A writer that was not closed successfully removes its temporary file.
  ~TextFileWriter();
  TextFileWriter(const TextFileWriter&) = delete;
  TextFileWriter& operator=(const TextFileWriter&) = delete;

  // Prepares the writing; false when the target cannot be written (nothing is changed).
  bool Open(const std::string& path);
  // Takes the bytes, each LF as CR LF. A regular file gets them all at the close, since
  // writing in place needs the new text's length first; a device or a FIFO gets them as
  // they come. Returns false once any write has failed.
  bool Write(std::string_view text);
  // Writes the text, flushes it to the disk and puts the new file in place of the old one;
  // false when a write, the flush or the replacement failed, in which case the old file is as
  // it was, unless a write in place failed after its room had been reserved.
  bool Close();

 private:
  // How making or putting in place the temporary file ended: done, failed (so does the
  // save), or ruled out by the folder or the file (the target is written in place).
  enum class Outcome { kDone, kFailed, kRuledOut };
  Outcome MakeTemporary(mode_t mode);
  Outcome Replace();
  bool Flush();
  void DropTemporary();
  void Abandon();

  int target_ = -1;        // the target's descriptor: written in place, or the old file's
  int temporary_ = -1;     // the temporary file's descriptor, -1 while none is written
  std::string targetPath_;     // the file that the temporary file replaces
  std::string temporaryPath_;  // empty while there is no temporary file
  std::string buffer_;
  bool streaming_ = false;   // a device or a FIFO: written as the bytes come
  bool madeTarget_ = false;  // the target was made here, so a failed save removes it
  bool failed_ = false;
  std::optional<size_t> room_;  // bytes left before the test seam fails the writes
};

// Test seam: every writer opened after this call fails its writes (as a full disk does)
// once it has written `bytes` bytes; std::nullopt lifts the limit.
void SetTextFileWriteLimitForTesting(std::optional<size_t> bytes);
// Test seam: a FIFO or a device that takes no byte for `limit` fails the save (5 seconds
// by default, which std::nullopt restores).
void SetTextFileStallLimitForTesting(std::optional<std::chrono::milliseconds> limit);

}  // namespace vornik::platform
