// Text-mode file streams, translated by hand as the Windows runtime does in text mode:
// CR LF in the file is LF in memory, and a Ctrl-Z byte is the end of the file.
#include "platform/text_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <random>

namespace vornik::platform {
namespace {

constexpr int kCtrlZ = 0x1A;
// Bytes gathered before they go to the file.
constexpr size_t kWriteBufferSize = 64 * 1024;
// Longest file name that a Linux file system takes, in bytes.
constexpr size_t kNameMax = 255;
// Links followed before a chain of symbolic links counts as a loop, as the kernel counts.
constexpr int kLinkLimit = 40;

std::optional<size_t> writeLimitForTesting;

// Opens without waiting: a FIFO with no peer would block the open for good. Once the
// descriptor is there, reads and writes wait again as usual.
int OpenWithoutBlocking(const std::string& path, int flags, mode_t mode = 0666) {
  const int fd = ::open(path.c_str(), flags | O_NONBLOCK | O_CLOEXEC | O_NOCTTY, mode);
  if (fd < 0) return -1;
  const int status = ::fcntl(fd, F_GETFL);
  if (status < 0 || ::fcntl(fd, F_SETFL, status & ~O_NONBLOCK) < 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

// The path up to and including its last slash (empty when it has none): the folder part.
std::string FolderPrefix(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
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
  if (base.empty()) return -1;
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

// Pushes the file's bytes to the disk; a file system that cannot sync is no failure.
bool SyncToDisk(int fd) { return ::fsync(fd) == 0 || errno == EINVAL || errno == ENOTSUP; }

// Makes a rename in the folder last across a power cut, where the folder can be synced.
void SyncFolderOf(const std::string& path) {
  const std::string prefix = FolderPrefix(path);
  const int fd = ::open(prefix.empty() ? "." : prefix.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

// Writes all the bytes, or as many as the test seam's room allows and then fails.
bool WriteAll(int fd, std::string_view bytes, std::optional<size_t>& room) {
  bool full = false;
  if (room && *room < bytes.size()) {
    bytes = bytes.substr(0, *room);
    full = true;
  }
  while (!bytes.empty()) {
    const ssize_t written = ::write(fd, bytes.data(), bytes.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    if (room) *room -= static_cast<size_t>(written);
    bytes.remove_prefix(static_cast<size_t>(written));
  }
  if (full) errno = ENOSPC;
  return !full;
}

}  // namespace

void SetTextFileWriteLimitForTesting(std::optional<size_t> bytes) { writeLimitForTesting = bytes; }

TextFileReader::~TextFileReader() { Close(); }

bool TextFileReader::Open(const std::string& path) {
  Close();
  const int fd = OpenWithoutBlocking(path, O_RDONLY);
  if (fd < 0) return false;
  // Only a regular file has an end: a folder reads nothing, a FIFO waits for a writer, a
  // device such as /dev/zero never ends.
  struct stat status {};
  if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
    ::close(fd);
    return false;
  }
  file_ = ::fdopen(fd, "rb");
  if (file_ == nullptr) {
    ::close(fd);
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

TextFileWriter::~TextFileWriter() { Abandon(); }

void TextFileWriter::Abandon() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  if (!temporary_.empty()) ::unlink(temporary_.c_str());
  temporary_.clear();
  buffer_.clear();
}

bool TextFileWriter::Open(const std::string& path) {
  Abandon();
  failed_ = false;
  room_ = writeLimitForTesting;
  target_ = FollowLinks(path);

  const int old = OpenWithoutBlocking(target_, O_WRONLY);
  if (old < 0) {
    // Anything but a missing file (no permission, a folder, a FIFO with no reader) is a
    // file that cannot be written.
    if (errno != ENOENT) return false;
    // A new file: made as a plain create makes it, 0666 less the umask.
    fd_ = CreateTemporaryBeside(target_, 0666, temporary_);
    if (fd_ < 0) fd_ = OpenWithoutBlocking(target_, O_WRONLY | O_CREAT | O_TRUNC);
    regular_ = true;
    return fd_ >= 0;
  }
  struct stat status {};
  if (::fstat(old, &status) != 0) {
    ::close(old);
    return false;
  }
  regular_ = S_ISREG(status.st_mode);
  // A second hard link would keep the old text under its other name, and a device or a
  // FIFO is not to be replaced by a file: those are written in place.
  if (regular_ && status.st_nlink == 1) {
    const int temporary = CreateTemporaryBeside(target_, status.st_mode & 0777, temporary_);
    if (temporary >= 0 && TakeOwnerAndMode(temporary, status)) {
      ::close(old);
      fd_ = temporary;
      return true;
    }
    if (temporary >= 0) ::close(temporary);
    if (!temporary_.empty()) ::unlink(temporary_.c_str());
    temporary_.clear();
  }
  if (regular_ && ::ftruncate(old, 0) != 0) {
    ::close(old);
    return false;
  }
  fd_ = old;
  return true;
}

bool TextFileWriter::Flush() {
  if (!failed_ && !WriteAll(fd_, buffer_, room_)) failed_ = true;
  buffer_.clear();
  return !failed_;
}

bool TextFileWriter::Write(std::string_view text) {
  if (fd_ < 0) failed_ = true;
  size_t start = 0;
  while (!failed_ && start < text.size()) {
    const size_t lineFeed = text.find('\n', start);
    const size_t end = lineFeed == std::string_view::npos ? text.size() : lineFeed;
    buffer_.append(text.data() + start, end - start);
    if (lineFeed != std::string_view::npos) buffer_ += "\r\n";
    if (buffer_.size() >= kWriteBufferSize) Flush();
    start = end + 1;
  }
  return !failed_;
}

bool TextFileWriter::Close() {
  if (fd_ < 0) return false;
  // The buffered bytes reach the disk only here, so a full disk often shows only now.
  bool done = Flush();
  if (done && regular_ && !SyncToDisk(fd_)) done = false;
  if (::close(fd_) != 0) done = false;
  fd_ = -1;
  if (!temporary_.empty()) {
    if (done && ::rename(temporary_.c_str(), target_.c_str()) != 0) done = false;
    if (done) {
      SyncFolderOf(target_);
    } else {
      ::unlink(temporary_.c_str());
    }
    temporary_.clear();
  }
  failed_ = !done;
  return done;
}

}  // namespace vornik::platform
