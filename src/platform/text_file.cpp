// Text-mode file streams, translated by hand as the Windows runtime does in text mode:
// CR LF in the file is LF in memory, and a Ctrl-Z byte is the end of the file.
#include "platform/text_file.h"

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <type_traits>
#include <random>

#include "platform/internal/extended_attributes.h"
#include "platform/internal/file_writing.h"

namespace vornik::platform {
namespace {

using internal::SyncToDisk;
using internal::WriteAll;

constexpr int kCtrlZ = 0x1A;
// Bytes gathered before they go to a device or a FIFO, and bytes asked of each read.
constexpr size_t kWriteBufferSize = 64 * 1024;
constexpr size_t kReadBufferSize = 64 * 1024;
// Longest file name that a Linux file system takes, in bytes.
constexpr size_t kNameMax = 255;
// Links followed before a chain of symbolic links counts as a loop, as the kernel counts.
constexpr int kLinkLimit = 40;

std::optional<size_t> writeLimitForTesting;

// Opens without waiting: a FIFO with no peer would block the open for good. The descriptor
// stays non-blocking.
int OpenWithoutWaiting(const std::string& path, int flags, mode_t mode = 0666) {
  return ::open(path.c_str(), flags | O_NONBLOCK | O_CLOEXEC | O_NOCTTY, mode);
}

// The path up to and including its last slash (empty when it has none): the folder part.
std::string FolderPrefix(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// The folder that holds the path, opened for its flags and its sync; -1 where it cannot be.
int OpenFolderOf(const std::string& path) {
  const std::string prefix = FolderPrefix(path);
  return ::open(prefix.empty() ? "." : prefix.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NONBLOCK);
}

// Whether the folder's flags forbid a replacement: an append-only folder takes new files but
// lets none be renamed or removed, so a temporary file made there would stay for good; an
// immutable one takes nothing at all.
bool FolderForbidsReplacing(const std::string& path) {
  const int fd = OpenFolderOf(path);
  if (fd < 0) return false;
  int flags = 0;  // the kernel reads and writes an int, whatever the request's type says
  const bool known = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
  ::close(fd);
  return known && (flags & (FS_APPEND_FL | FS_IMMUTABLE_FL)) != 0;
}

// The file that the path names once every symbolic link on its end is followed; a link
// that points nowhere gives the path where the file would be made.
std::string FollowLinks(std::string path) {
  for (int i = 0; i < kLinkLimit; ++i) {
    struct stat status {};
    if (::lstat(path.c_str(), &status) != 0 || !S_ISLNK(status.st_mode)) break;
    char target[PATH_MAX];
    const ssize_t length = ::readlink(path.c_str(), target, sizeof target);
    if (length <= 0 || static_cast<size_t>(length) >= sizeof target) break;
    const std::string next(target, static_cast<size_t>(length));
    path = next.front() == '/' ? next : FolderPrefix(path) + next;
  }
  return path;
}

// Makes a new file beside the target, named after it behind a dot so that a user who
// sees one knows what it is. Returns its descriptor and sets `name`, or -1.
int CreateTemporaryBeside(const std::string& target, mode_t mode, std::string& name) {
  const std::string prefix = FolderPrefix(target);
  const std::string base = target.substr(prefix.size());
  if (base.empty()) {
    errno = EINVAL;
    return -1;
  }
  constexpr std::string_view kLetters = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  constexpr size_t kRandomLength = 6;
  // A dot, the name, a dot and the random letters: the name is shortened to fit.
  const std::string kept = base.substr(0, kNameMax - kRandomLength - 2);
  static std::mt19937 random{std::random_device{}()};
  std::uniform_int_distribution<size_t> letter(0, kLetters.size() - 1);
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string candidate = prefix + "." + kept + ".";
    for (size_t i = 0; i < kRandomLength; ++i) candidate += kLetters[letter(random)];
    const int fd = ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, mode);
    if (fd >= 0) {
      name = std::move(candidate);
      return fd;
    }
    if (errno != EEXIST) break;
  }
  return -1;
}

// Gives the new file the owner and the permission bits of the old one. The owner first:
// a change of owner clears the set-user-ID and set-group-ID bits.
bool TakeOwnerAndMode(int fd, const struct stat& old) {
  struct stat current {};
  if (::fstat(fd, &current) != 0) return false;
  if ((current.st_uid != old.st_uid || current.st_gid != old.st_gid) && ::fchown(fd, old.st_uid, old.st_gid) != 0) {
    return false;
  }
  return ::fchmod(fd, old.st_mode & 07777) == 0;
}

// Makes a rename in the folder last across a power cut, where the folder can be synced.
void SyncFolderOf(const std::string& path) {
  const int fd = OpenFolderOf(path);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

// Whether a file could not be made in the folder because of what the folder is (no permission
// to write in it, a read-only or immutable folder, or a name too long for it) rather than for
// a lack of room or any other failure.
bool FolderRulesOutNewFiles(int error) {
  return error == EACCES || error == EPERM || error == EROFS || error == ENAMETOOLONG;
}

// Whether a rename onto the target cannot be made because of where the target is: a file
// mounted onto its path, one on another file system than its folder's entry, or a folder
// that allows no rename although its flags did not show it (where they cannot be read).
bool PlaceRulesOutRename(int error) { return error == EBUSY || error == EXDEV || error == EPERM; }

}  // namespace

void SetTextFileWriteLimitForTesting(std::optional<size_t> bytes) { writeLimitForTesting = bytes; }

void SetTextFileStallLimitForTesting(std::optional<std::chrono::milliseconds> limit) { internal::SetStallLimit(limit); }

TextFileReader::~TextFileReader() { Close(); }

bool TextFileReader::Open(const std::string& path) {
  Close();
  // The descriptor stays non-blocking: a regular file whose reads would wait (a kernel's
  // trace pipe, say) fails the reading instead of stalling it for good.
  const int fd = OpenWithoutWaiting(path, O_RDONLY);
  if (fd < 0) return false;
  // Only a regular file has an end: a folder reads nothing, a FIFO waits for a writer, a
  // device such as /dev/zero never ends. A file larger than any program is not read at all.
  struct stat status {};
  if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode) || status.st_size < 0 ||
      static_cast<std::make_unsigned_t<off_t>>(status.st_size) > kSizeLimit) {
    ::close(fd);
    return false;
  }
  fd_ = fd;
  return true;
}

int TextFileReader::NextByte() {
  if (pushedBack_ >= 0) {
    const int byte = pushedBack_;
    pushedBack_ = -1;
    return byte;
  }
  if (next_ == buffer_.size()) {
    if (fd_ < 0 || failed_) return -1;
    buffer_.resize(kReadBufferSize);
    next_ = 0;
    ssize_t got;
    do {
      got = ::read(fd_, buffer_.data(), buffer_.size());
    } while (got < 0 && errno == EINTR);
    if (got < 0) {
      // A read that fails or would wait (EAGAIN): the text read so far is not the file's.
      failed_ = true;
    } else {
      bytesRead_ += static_cast<size_t>(got);
      failed_ = bytesRead_ > kSizeLimit;
    }
    buffer_.resize(failed_ ? 0 : static_cast<size_t>(got));
    if (buffer_.empty()) return -1;
  }
  return static_cast<unsigned char>(buffer_[next_++]);
}

std::string TextFileReader::ReadPiece(size_t limit) {
  std::string piece;
  while (!ended_ && piece.size() < limit) {
    int byte = NextByte();
    if (byte < 0 || byte == kCtrlZ) {
      // The end of the input and a failed read alike end the reading for good.
      ended_ = true;
      break;
    }
    if (byte == '\r') {
      // The byte after a CR decides, even when this piece is full after the CR, so a
      // CR LF pair is never split between two pieces.
      const int next = NextByte();
      if (next == '\n') {
        byte = '\n';
      } else if (next >= 0) {
        pushedBack_ = next;
      }
    }
    piece += static_cast<char>(byte);
    if (byte == '\n') break;
  }
  if (failed_) piece.clear();
  return piece;
}

void TextFileReader::Close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  buffer_.clear();
  next_ = 0;
  bytesRead_ = 0;
  ended_ = false;
  failed_ = false;
  pushedBack_ = -1;
}

TextFileWriter::~TextFileWriter() { Abandon(); }

void TextFileWriter::DropTemporary() {
  if (temporary_ >= 0) ::close(temporary_);
  temporary_ = -1;
  if (!temporaryPath_.empty()) ::unlink(temporaryPath_.c_str());
  temporaryPath_.clear();
}

void TextFileWriter::Abandon() {
  DropTemporary();
  if (target_ >= 0) ::close(target_);
  target_ = -1;
  if (madeTarget_) ::unlink(targetPath_.c_str());
  madeTarget_ = false;
  streaming_ = false;
  buffer_.clear();
}

TextFileWriter::Outcome TextFileWriter::MakeTemporary(mode_t mode) {
  if (FolderForbidsReplacing(targetPath_)) return Outcome::kRuledOut;
  temporary_ = CreateTemporaryBeside(targetPath_, mode, temporaryPath_);
  if (temporary_ >= 0) return Outcome::kDone;
  // No room for it (a full disk, no inode left, a quota reached) fails the save: a lack of
  // room is no reason to put the old text at risk by writing over it.
  return FolderRulesOutNewFiles(errno) ? Outcome::kRuledOut : Outcome::kFailed;
}

bool TextFileWriter::Open(const std::string& path) {
  Abandon();
  failed_ = false;
  room_ = writeLimitForTesting;
  targetPath_ = FollowLinks(path);

  target_ = OpenWithoutWaiting(targetPath_, O_WRONLY);
  if (target_ < 0) {
    // Anything but a missing file (no permission, a folder, a FIFO with no reader) is a
    // file that cannot be written.
    if (errno != ENOENT) return false;
    // A new file: made as a plain create makes it, 0666 less the umask.
    switch (MakeTemporary(0666)) {
      case Outcome::kDone:
        return true;
      case Outcome::kFailed:
        return false;
      case Outcome::kRuledOut:
        break;
    }
    target_ = OpenWithoutWaiting(targetPath_, O_WRONLY | O_CREAT | O_EXCL);
    madeTarget_ = target_ >= 0;
    return madeTarget_;
  }
  struct stat status {};
  if (::fstat(target_, &status) != 0) {
    Abandon();
    return false;
  }
  if (!S_ISREG(status.st_mode)) {
    // A device or a FIFO is no file to replace: it is written as it is. Its descriptor
    // stays non-blocking, so that a reader that stops reading cannot stall the save.
    streaming_ = true;
    return true;
  }
  // A second hard link would keep the old text under its other name: such a file is
  // written in place.
  if (status.st_nlink > 1) return true;
  switch (MakeTemporary(status.st_mode & 0777)) {
    case Outcome::kDone:
      if (!TakeOwnerAndMode(temporary_, status)) DropTemporary();
      return true;
    case Outcome::kFailed:
      Abandon();
      return false;
    case Outcome::kRuledOut:
      return true;
  }
  return true;
}

bool TextFileWriter::Flush() {
  if (!failed_ && !WriteAll(target_, buffer_, room_)) failed_ = true;
  buffer_.clear();
  return !failed_;
}

bool TextFileWriter::Write(std::string_view text) {
  if (target_ < 0 && temporary_ < 0) failed_ = true;
  size_t start = 0;
  while (!failed_ && start < text.size()) {
    const size_t lineFeed = text.find('\n', start);
    const size_t end = lineFeed == std::string_view::npos ? text.size() : lineFeed;
    buffer_.append(text.data() + start, end - start);
    if (lineFeed != std::string_view::npos) buffer_ += "\r\n";
    if (streaming_ && buffer_.size() >= kWriteBufferSize) Flush();
    start = end + 1;
  }
  return !failed_;
}

TextFileWriter::Outcome TextFileWriter::Replace() {
  if (!WriteAll(temporary_, buffer_, room_)) return Outcome::kFailed;
  // The attributes go on after the bytes: a write removes a file's capabilities.
  if (target_ >= 0 && !internal::MatchExtendedAttributes(target_, temporary_)) return Outcome::kRuledOut;
  if (!SyncToDisk(temporary_)) return Outcome::kFailed;
  const int closed = ::close(temporary_);
  temporary_ = -1;
  if (closed != 0) return Outcome::kFailed;
  if (::rename(temporaryPath_.c_str(), targetPath_.c_str()) != 0) {
    return PlaceRulesOutRename(errno) ? Outcome::kRuledOut : Outcome::kFailed;
  }
  temporaryPath_.clear();
  SyncFolderOf(targetPath_);
  return Outcome::kDone;
}

bool TextFileWriter::Close() {
  if (target_ < 0 && temporary_ < 0) return false;
  bool done = !failed_;
  bool inPlace = temporary_ < 0;
  if (streaming_) {
    // The buffered bytes reach the device only here, so a full one often shows only now.
    done = Flush();
  } else if (done && !inPlace) {
    const Outcome replaced = Replace();
    inPlace = replaced == Outcome::kRuledOut;
    if (inPlace) DropTemporary();
    done = replaced != Outcome::kFailed;
  }
  if (done && inPlace && !streaming_) done = target_ >= 0 && internal::WriteInPlace(target_, buffer_, room_);
  // The close of a file that was written can still report a failed write.
  if (target_ >= 0 && ::close(target_) != 0 && inPlace) done = false;
  target_ = -1;
  if (done) madeTarget_ = false;
  Abandon();
  failed_ = !done;
  return done;
}

}  // namespace vornik::platform
