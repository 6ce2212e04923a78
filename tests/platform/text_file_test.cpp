// Text-mode file streams: CR LF to LF and back, lone CR, Ctrl-Z, pieces by LF or limit,
// what counts as a file to read, reads that fail, write failures, and saves that never harm
// the old file nor drop what it carries, also on file systems mounted for the test. The
// permission cases run as an ordinary user.
#include "platform/text_file.h"

#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <linux/fs.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "support/mount_points.h"

namespace vornik::platform {
namespace {

using test::MountPoints;

using namespace std::string_literals;

// The user that the permission cases run as: the one running the tests, or nobody (65534)
// where that is root, whom no permission stops.
constexpr uid_t kNobody = 65534;
uid_t OrdinaryUid() { return ::geteuid() == 0 ? kNobody : ::geteuid(); }
gid_t OrdinaryGid() { return ::geteuid() == 0 ? kNobody : ::getegid(); }

// Runs the action as the ordinary user and returns its result: where the tests run as root,
// in a child process that gives up root for good first.
bool AsOrdinaryUser(const std::function<bool()>& action) {
  if (::geteuid() != 0) return action();
  const pid_t child = ::fork();
  if (child == 0) {
    const bool dropped = ::setgroups(0, nullptr) == 0 && ::setresgid(kNobody, kNobody, kNobody) == 0 &&
                         ::setresuid(kNobody, kNobody, kNobody) == 0;
    ::_exit(!dropped ? 2 : action() ? 0 : 1);
  }
  int status = 0;
  EXPECT_EQ(::waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) != 2) << "the child did not become the ordinary user";
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// An access control list as the kernel stores it (system.posix_acl_access): the owner, the
// group and others as the mode 0644 gives them, and the user `uid` granted reading and writing.
std::string AclGrantingWrite(uid_t uid) {
  struct Entry {
    uint16_t tag;
    uint16_t permissions;
    uint32_t id;
  };
  constexpr uint32_t kVersion = 2;
  constexpr uint32_t kNoId = ~0u;
  const Entry entries[] = {
      {0x01, 6, kNoId},  // the owner
      {0x02, 6, uid},    // the named user
      {0x04, 4, kNoId},  // the group
      {0x10, 6, kNoId},  // the mask
      {0x20, 4, kNoId},  // others
  };
  std::string value(reinterpret_cast<const char*>(&kVersion), sizeof kVersion);
  for (const Entry& entry : entries) value.append(reinterpret_cast<const char*>(&entry), sizeof entry);
  return value;
}

// A program text of at least `size` bytes in lines, with LF line ends as the editor gives it.
std::string ProgramText(size_t size) {
  std::string text;
  for (int line = 0; text.size() < size; ++line) text += "  mtr 3 3  # line " + std::to_string(line) + "\n";
  return text;
}
// The same text as a save writes it.
std::string WithCrLf(const std::string& text) {
  std::string bytes;
  for (const char c : text) bytes += c == '\n' ? "\r\n" : std::string(1, c);
  return bytes;
}

// Every extended attribute of the file, name to value.
std::map<std::string, std::string> AttributesOf(const std::string& path) {
  std::map<std::string, std::string> attributes;
  std::string names(64 * 1024, '\0');
  const ssize_t length = ::listxattr(path.c_str(), names.data(), names.size());
  EXPECT_GE(length, 0) << path;
  names.resize(length < 0 ? 0 : static_cast<size_t>(length));
  for (size_t start = 0; start < names.size(); start = names.find('\0', start) + 1) {
    const std::string name = names.c_str() + start;
    std::string value(64 * 1024, '\0');
    const ssize_t size = ::getxattr(path.c_str(), name.c_str(), value.data(), value.size());
    EXPECT_GE(size, 0) << name;
    value.resize(size < 0 ? 0 : static_cast<size_t>(size));
    attributes[name] = value;
  }
  return attributes;
}

// A flag of a folder (FS_APPEND_FL, FS_IMMUTABLE_FL) set while it lives, and cleared again
// so that the folder can go.
class FolderFlag {
 public:
  FolderFlag(const std::filesystem::path& folder, int flag)
      : fd_(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)), flag_(flag) {
    int flags = 0;
    if (fd_ >= 0 && ::ioctl(fd_, FS_IOC_GETFLAGS, &flags) == 0) {
      flags |= flag_;
      set_ = ::ioctl(fd_, FS_IOC_SETFLAGS, &flags) == 0;
    }
  }
  ~FolderFlag() {
    int flags = 0;
    if (set_ && ::ioctl(fd_, FS_IOC_GETFLAGS, &flags) == 0) {
      flags &= ~flag_;
      ::ioctl(fd_, FS_IOC_SETFLAGS, &flags);
    }
    if (fd_ >= 0) ::close(fd_);
  }
  FolderFlag(const FolderFlag&) = delete;
  FolderFlag& operator=(const FolderFlag&) = delete;
  // Whether the file system took the flag.
  bool Set() const { return set_; }

 private:
  int fd_;
  int flag_;
  bool set_ = false;
};

class TextFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = std::filesystem::temp_directory_path() / ("vornik_text_file_" + std::to_string(getpid()));
    std::filesystem::create_directories(folder_);
    // Open to every user whatever the umask: the permission cases run as another user.
    ASSERT_EQ(::chmod(folder_.c_str(), 0755), 0);
  }
  void TearDown() override {
    SetTextFileWriteLimitForTesting(std::nullopt);
    SetTextFileStallLimitForTesting(std::nullopt);
    std::filesystem::permissions(folder_, std::filesystem::perms::owner_all, std::filesystem::perm_options::add);
    std::filesystem::remove_all(folder_);
  }

  static void Put(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
  }
  std::string PathWith(const std::string& bytes) {
    const std::string path = (folder_ / "in.txt").string();
    Put(path, bytes);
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
    EXPECT_FALSE(reader.Failed());
    return pieces;
  }
  // Gives the file or folder to the user that the permission cases run as.
  static void GiveToOrdinaryUser(const std::string& path) {
    ASSERT_EQ(::chown(path.c_str(), OrdinaryUid(), OrdinaryGid()), 0) << path;
  }
  // Whether the file system under the folder keeps extended attributes of the user's own.
  bool FolderTakesAttributes() {
    const std::string probe = (folder_ / "probe").string();
    std::ofstream(probe) << "";
    const bool takes = ::setxattr(probe.c_str(), "user.vornik.probe", "", 0, 0) == 0;
    std::filesystem::remove(probe);
    return takes;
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
  const std::string path = PathWith("old\r\n");
  GiveToOrdinaryUser(folder_);
  GiveToOrdinaryUser(path);
  ASSERT_EQ(::chmod(path.c_str(), 0444), 0);
  EXPECT_FALSE(AsOrdinaryUser([&] { return Save(path, "new\n"); }));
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
  const std::string path = PathWith(std::string(5000, 'o'));
  const ino_t inode = StatusOf(path).st_ino;
  GiveToOrdinaryUser(folder_);
  GiveToOrdinaryUser(path);
  ASSERT_EQ(::chmod(folder_.c_str(), 0555), 0);
  ASSERT_TRUE(AsOrdinaryUser([&] { return Save(path, "in place\n"); }));
  EXPECT_EQ(FileBytes(path), "in place\r\n");
  EXPECT_EQ(StatusOf(path).st_ino, inode);
  EXPECT_EQ(Entries(folder_), std::vector<std::string>{"in.txt"});
}

// A temporary file that cannot be given the old file's owner cannot replace it: a file of
// another owner that the user may write is written in place and keeps its owner.
TEST_F(TextFileTest, FileOfAnotherOwnerIsWrittenInPlace) {
  if (::geteuid() != 0) GTEST_SKIP() << "only root can give a file to another owner";
  const std::string path = PathWith(std::string(5000, 'o'));
  ASSERT_EQ(::chmod(path.c_str(), 0666), 0);
  const ino_t inode = StatusOf(path).st_ino;
  GiveToOrdinaryUser(folder_);
  ASSERT_TRUE(AsOrdinaryUser([&] { return Save(path, "in place\n"); }));
  EXPECT_EQ(FileBytes(path), "in place\r\n");
  EXPECT_EQ(StatusOf(path).st_ino, inode);
  EXPECT_EQ(StatusOf(path).st_uid, 0u);
  EXPECT_EQ(Entries(folder_), std::vector<std::string>{"in.txt"});
}

// The replacing file carries every extended attribute of the old one: the access control
// list that grants a collaborator writing, security labels and the user's own attributes.
// They go on after the text, since a write removes a file's capabilities.
TEST_F(TextFileTest, SaveKeepsEveryExtendedAttribute) {
  const std::string path = PathWith("old\r\n");
  ASSERT_EQ(::chmod(path.c_str(), 0644), 0);
  std::map<std::string, std::string> attributes = {
      {"user.vornik.note", "a note"},
      {"user.vornik.bytes", "\0\x01\xFF\0"s},
      {"user.vornik.empty", ""},
      {"system.posix_acl_access", AclGrantingWrite(kNobody)},
  };
  if (::geteuid() == 0) {
    attributes["trusted.vornik"] = "for root's eyes";
    attributes["security.vornik"] = "a label";
    // Capabilities of revision 2, none granted: a magic word and two pairs of masks.
    attributes["security.capability"] = "\0\0\0\x02"s + std::string(16, '\0');
  }
  for (const auto& [name, value] : attributes) {
    if (::setxattr(path.c_str(), name.c_str(), value.data(), value.size(), 0) != 0) {
      if (errno == ENOTSUP) GTEST_SKIP() << "the file system takes no " << name;
      FAIL() << name << ": " << std::strerror(errno);
    }
  }
  const std::map<std::string, std::string> before = AttributesOf(path);
  ASSERT_EQ(before.size(), attributes.size());
  const ino_t inode = StatusOf(path).st_ino;
  const mode_t mode = StatusOf(path).st_mode & 07777;  // the list's mask shows in the group bits

  ASSERT_TRUE(Save(path, "new\n"));
  EXPECT_EQ(FileBytes(path), "new\r\n");
  EXPECT_NE(StatusOf(path).st_ino, inode);  // replaced, not written in place
  EXPECT_EQ(AttributesOf(path), before);
  EXPECT_EQ(StatusOf(path).st_mode & 07777, mode);
  EXPECT_EQ(Entries(folder_), std::vector<std::string>{"in.txt"});

  // The collaborator still may write the file, and save it: in place, as the folder is not
  // theirs.
  if (::geteuid() != 0) return;
  ASSERT_TRUE(AsOrdinaryUser([&] { return Save(path, "by the collaborator\n"); }));
  EXPECT_EQ(FileBytes(path), "by the collaborator\r\n");
  EXPECT_EQ(AttributesOf(path).at("system.posix_acl_access"), before.at("system.posix_acl_access"));
}

// An attribute that cannot go onto a temporary file (here one that the user may not read, on
// a file that they may write but not read) has the file written in place, where it stays.
TEST_F(TextFileTest, AttributeThatCannotBeCopiedHasTheFileWrittenInPlace) {
  if (!FolderTakesAttributes()) GTEST_SKIP() << "the file system takes no attributes of the user's own";
  const std::string path = PathWith(std::string(5000, 'o'));
  ASSERT_EQ(::setxattr(path.c_str(), "user.vornik.note", "kept", 4, 0), 0);
  const ino_t inode = StatusOf(path).st_ino;
  GiveToOrdinaryUser(folder_);
  GiveToOrdinaryUser(path);
  ASSERT_EQ(::chmod(path.c_str(), 0200), 0);
  ASSERT_TRUE(AsOrdinaryUser([&] { return Save(path, "in place\n"); }));
  EXPECT_EQ(StatusOf(path).st_ino, inode);
  EXPECT_EQ(StatusOf(path).st_mode & 07777, 0200u);
  ASSERT_EQ(::chmod(path.c_str(), 0600), 0);  // so that the test may read it
  EXPECT_EQ(FileBytes(path), "in place\r\n");
  EXPECT_EQ(AttributesOf(path), (std::map<std::string, std::string>{{"user.vornik.note", "kept"}}));
  EXPECT_EQ(Entries(folder_), std::vector<std::string>{"in.txt"});
}

// A write in place changes no byte of the old text until the room for the new one is
// certain: where the part behind the old end cannot be written (the disk is full there), the
// file is cut back to its old length with its old bytes. A shorter text is cut to its length.
TEST_F(TextFileTest, WriteInPlaceThatCannotGrowTheFileLeavesTheOldText) {
  const std::string old(5000, 'o');
  const std::string path = PathWith(old);
  std::filesystem::create_hard_link(path, folder_ / "other.txt");
  for (const size_t limit : {size_t{0}, size_t{100}, size_t{2999}}) {
    SCOPED_TRACE(limit);
    SetTextFileWriteLimitForTesting(limit);
    EXPECT_FALSE(Save(path, std::string(8000, 'n')));
    EXPECT_TRUE(FileBytes(path) == old);  // not printed: thousands of bytes
  }
  SetTextFileWriteLimitForTesting(std::nullopt);
  ASSERT_TRUE(Save(path, "short\n"));
  EXPECT_EQ(FileBytes(path), "short\r\n");
  ASSERT_TRUE(Save(path, std::string(8000, 'n')));
  EXPECT_TRUE(FileBytes((folder_ / "other.txt").string()) == std::string(8000, 'n'));
}

// A FIFO written by a save: a reader that goes fails the save (EPIPE) instead of ending the
// program by SIGPIPE, and so does one that stops reading, once the stall limit has passed
// without a byte taken; a reader that reads slowly, longer in all than that limit, is waited
// for and gets every byte.
TEST_F(TextFileTest, SaveIntoAFifoNeverEndsTheProgramNorWaitsForAReaderThatStopped) {
  const std::string fifo = (folder_ / "f.txt").string();
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const std::string text = ProgramText(138000);
  const auto openReader = [&] { return ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC); };
  const auto waitForBytes = [](int fd) {
    pollfd readable{fd, POLLIN, 0};
    return ::poll(&readable, 1, -1) == 1;
  };
  {
    const int reader = openReader();
    ASSERT_GE(reader, 0);
    std::thread goes([&] {
      char bytes[10];
      if (waitForBytes(reader)) {
        EXPECT_EQ(::read(reader, bytes, sizeof bytes), 10);
      }
      ::close(reader);
    });
    EXPECT_FALSE(Save(fifo, text));
    goes.join();
  }
  {
    const int reader = openReader();
    ASSERT_GE(reader, 0);
    SetTextFileStallLimitForTesting(std::chrono::milliseconds(300));
    EXPECT_FALSE(Save(fifo, text));
    ::close(reader);
  }
  {
    const int reader = openReader();
    ASSERT_GE(reader, 0);
    SetTextFileStallLimitForTesting(std::chrono::milliseconds(1000));
    std::string got;
    std::thread slow([&] {
      char bytes[8192];
      for (ssize_t n = 1; n != 0;) {
        if (!waitForBytes(reader)) break;
        n = ::read(reader, bytes, sizeof bytes);
        if (n < 0) break;
        got.append(bytes, static_cast<size_t>(n));
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
      }
      ::close(reader);
    });
    EXPECT_TRUE(Save(fifo, text));
    slow.join();
    EXPECT_TRUE(got == WithCrLf(text));
  }
  sigset_t pending;
  ASSERT_EQ(::sigpending(&pending), 0);
  EXPECT_EQ(::sigismember(&pending, SIGPIPE), 0);
}

// A temporary file takes the folder's default access list, which here lets nobody read and
// write: the file that replaces one without a list must not carry it. It carries exactly the
// old file's attributes and mode. A new file takes the default list, as every new file does.
TEST_F(TextFileTest, ReplacingFileCarriesNoAttributeThatTheOldOneLacked) {
  const std::string path = PathWith("old\r\n");
  ASSERT_EQ(::chmod(path.c_str(), 0640), 0);
  const std::map<std::string, std::string> before = AttributesOf(path);
  const std::string list = AclGrantingWrite(kNobody);
  if (::setxattr(folder_.c_str(), "system.posix_acl_default", list.data(), list.size(), 0) != 0) {
    if (errno == ENOTSUP) GTEST_SKIP() << "the file system takes no access lists";
    FAIL() << std::strerror(errno);
  }
  const ino_t inode = StatusOf(path).st_ino;
  ASSERT_TRUE(Save(path, "new\n"));
  EXPECT_NE(StatusOf(path).st_ino, inode);  // replaced, not written in place
  EXPECT_EQ(AttributesOf(path), before);
  EXPECT_EQ(StatusOf(path).st_mode & 07777, 0640u);
  EXPECT_EQ(Entries(folder_), std::vector<std::string>{"in.txt"});
  if (::geteuid() == 0) {
    EXPECT_FALSE(AsOrdinaryUser([&] { return std::ifstream(path).is_open(); }));
  }
  const std::string fresh = (folder_ / "new.txt").string();
  ASSERT_TRUE(Save(fresh, "new\n"));
  EXPECT_EQ(AttributesOf(fresh).count("system.posix_acl_access"), 1u);
}

// An append-only folder takes new files but lets none be renamed or removed, an immutable one
// takes no new file: a file in either is written in place, save after save, and no save
// leaves a temporary file. A new file goes into the append-only folder as a plain create.
TEST_F(TextFileTest, FileInAFolderWhoseFlagsForbidARenameIsWrittenInPlace) {
  if (::geteuid() != 0) GTEST_SKIP() << "only root may set a folder's flags";
  struct Case {
    const char* what;
    int flag;
    bool takesNewFiles;
  };
  const Case cases[] = {{"append-only", FS_APPEND_FL, true}, {"immutable", FS_IMMUTABLE_FL, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::filesystem::path folder = folder_ / c.what;
    std::filesystem::create_directories(folder);
    const std::string path = (folder / "prog.txt").string();
    Put(path, std::string(5000, 'o'));
    const ino_t inode = StatusOf(path).st_ino;
    const FolderFlag flag(folder, c.flag);
    if (!flag.Set()) GTEST_SKIP() << "the file system keeps no folder flags";
    ASSERT_TRUE(Save(path, "in place\n"));
    ASSERT_TRUE(Save(path, "again\n"));
    EXPECT_EQ(FileBytes(path), "again\r\n");
    EXPECT_EQ(StatusOf(path).st_ino, inode);
    EXPECT_EQ(Save((folder / "new.txt").string(), "new\n"), c.takesNewFiles);
    std::vector<std::string> expected = {"prog.txt"};
    if (c.takesNewFiles) expected.insert(expected.begin(), "new.txt");
    EXPECT_EQ(Entries(folder), expected);
  }
}

// A file larger than any program is refused before a byte of it is read, however it was
// made; one of the limit's size reads whole.
TEST_F(TextFileTest, ReaderRefusesFilesLargerThanTheLimit) {
  struct Case {
    off_t size;
    bool opens;
  };
  constexpr off_t kLimit = TextFileReader::kSizeLimit;
  const Case cases[] = {{kLimit, true}, {kLimit + 1, false}, {off_t{4} << 30, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.size);
    const std::string path = PathWith("");
    ASSERT_EQ(::truncate(path.c_str(), c.size), 0);  // a sparse file: zeros
    TextFileReader reader;
    ASSERT_EQ(reader.Open(path), c.opens);
    size_t bytes = 0;
    for (std::string piece; !(piece = reader.ReadPiece(1023)).empty();) bytes += piece.size();
    EXPECT_EQ(bytes, c.opens ? static_cast<size_t>(c.size) : 0u);
    EXPECT_FALSE(reader.Failed());
  }
}

// The reading tells its end from a failure: a file that grows past the limit after the open,
// a read error, and a special file that reports no size and never ends all fail it, and no
// piece comes after the failure. A file that grows within the limit reads to its new end.
TEST_F(TextFileTest, ReadingFailsWhereTheReadsBringNoEnd) {
  struct Case {
    const char* what;
    std::string path;
    off_t grownTo;  // the size the file has once opened; 0 for as it is
    bool fails;
  };
  const std::string grown = PathWith("seta 1\r\n");
  const Case cases[] = {
      {"grows past the limit", grown, static_cast<off_t>(TextFileReader::kSizeLimit) + 4096, true},
      {"grows within the limit", grown, 1 << 20, false},
      {"a read error", "/proc/self/mem", 0, true},  // nothing is mapped at address 0
      {"no size and no end", "/proc/self/pagemap", 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.grownTo != 0) std::ofstream(c.path, std::ios::binary) << "seta 1\r\n";
    TextFileReader reader;
    ASSERT_TRUE(reader.Open(c.path));
    if (c.grownTo != 0) {
      ASSERT_EQ(::truncate(c.path.c_str(), c.grownTo), 0);
    }
    size_t bytes = 0;
    for (std::string piece; !(piece = reader.ReadPiece(1023)).empty();) bytes += piece.size();
    EXPECT_EQ(reader.Failed(), c.fails);
    EXPECT_EQ(reader.ReadPiece(1023), "");
    EXPECT_LE(bytes, TextFileReader::kSizeLimit);
    if (!c.fails) {
      EXPECT_EQ(bytes, static_cast<size_t>(c.grownTo) - 1);  // CR LF read as LF
    }
  }
}

// Saves and loads on file systems mounted for the test (root only, skipped elsewhere): a disk
// with no room, a file mounted onto its path, a read-only folder, and a kernel file whose
// reads would wait. Every mount is undone when the test ends, also when it fails.
class TextFileMountTest : public TextFileTest {
 protected:
  void SetUp() override {
    if (::geteuid() != 0) GTEST_SKIP() << "only root may mount";
    TextFileTest::SetUp();
  }
  void TearDown() override {
    mounts_.UnmountAll();  // before the folder that holds them goes
    if (!folder_.empty()) TextFileTest::TearDown();
  }

  // Mounts onto the path below the test's folder (made as a folder, or as a file where the
  // source is one) and returns the path; empty where the mount failed, and then the test is
  // skipped where this machine lets no one mount or lacks the file system.
  std::string Mount(const std::string& source, const std::string& relative, const char* type, unsigned long flags,
                    const char* options = nullptr) {
    const std::filesystem::path point = folder_ / relative;
    if (std::filesystem::is_regular_file(source)) {
      Put(point, "");
    } else {
      std::filesystem::create_directories(point);
    }
    if (!mounts_.Mount(source, point.string(), type, flags, options)) {
      const int error = errno;
      const std::string what = source + " on " + point.string() + ": " + std::strerror(error);
      if (error == EPERM || error == EACCES || error == ENODEV) {
        [&] { GTEST_SKIP() << "cannot mount " << what; }();
      } else {
        ADD_FAILURE() << "cannot mount " << what;
      }
      return {};
    }
    return point.string();
  }
  std::string MountTmpfs(const std::string& relative, const char* options) {
    return Mount("tmpfs", relative, "tmpfs", 0, options);
  }
  // Makes a file system of the size in an image file with the command (the image's path goes
  // behind it) and mounts it through a loop device; empty, with the test skipped, where the
  // command, a loop device or the file system is missing here.
  std::string MountImage(const std::string& mkfs, uintmax_t megabytes, const std::string& relative, const char* type) {
    const std::filesystem::path image = folder_ / (relative + ".img");
    const std::filesystem::path point = folder_ / relative;
    Put(image, "");
    std::filesystem::resize_file(image, megabytes << 20);
    std::filesystem::create_directories(point);
    const int made = std::system((mkfs + " " + image.string() + " >/dev/null 2>&1").c_str());
    if (made != 0) {
      [&] { GTEST_SKIP() << "cannot make the file system: " << mkfs; }();
      return {};
    }
    if (!mounts_.MountImage(image, point, type)) {
      const std::string error = std::strerror(errno);
      [&] { GTEST_SKIP() << "cannot mount the image of " << type << ": " << error; }();
      return {};
    }
    return point.string();
  }
  static ino_t InodeOf(const std::string& path) { return StatusOf(path).st_ino; }
  // Fills the file system under the folder until it has no block left.
  static void Fill(const std::string& folder) {
    const int fd = ::open((folder + "/filler").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    ASSERT_GE(fd, 0);
    const std::string block(4096, 'f');
    while (::write(fd, block.data(), block.size()) > 0) {
    }
    ::fsync(fd);
    ::close(fd);
  }
  // Commits what was written and freed, so that the file system counts freed room as free.
  static void SyncFileSystem(const std::string& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    EXPECT_EQ(::syncfs(fd), 0);
    ::close(fd);
  }
  // Gives back the last `bytes` of the filler.
  static void Free(const std::string& folder, off_t bytes) {
    const std::string filler = folder + "/filler";
    ASSERT_EQ(::truncate(filler.c_str(), std::max<off_t>(StatusOf(filler).st_size - bytes, 0)), 0);
    SyncFileSystem(folder);
  }

  MountPoints mounts_;
};

// No room for the temporary file, whether no inode is left for it or its blocks run out,
// fails the save and leaves the old file as it was: the lack of room is no reason to write
// the old file in place.
TEST_F(TextFileMountTest, NoRoomForTheTemporaryFileFailsTheSave) {
  struct Case {
    const char* what;
    const char* options;
    size_t newSize;
  };
  const Case cases[] = {
      {"no inode for it", "size=64k,nr_inodes=2", 100000},
      {"no inode for it, a text that would fit", "size=64k,nr_inodes=2", 200},
      {"no block for all of it", "size=64k", 100000},
  };
  int index = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string disk = MountTmpfs("disk" + std::to_string(index++), c.options);
    if (disk.empty()) return;
    const std::string path = disk + "/prog.txt";
    const std::string old(10000, 'o');
    Put(path, old);
    EXPECT_FALSE(Save(path, std::string(c.newSize, 'n')));
    EXPECT_EQ(FileBytes(path), old);
    EXPECT_EQ(Entries(disk), std::vector<std::string>{"prog.txt"});
  }
}

// A file written in place reserves the room of the new text first: on a full disk, a text
// that needs more blocks fails before a byte of the old one changes, and one that fits in
// the blocks the file has is written.
TEST_F(TextFileMountTest, WriteInPlaceOnAFullDiskFailsBeforeAByteChanges) {
  const std::string disk = MountTmpfs("disk", "size=64k");
  if (disk.empty()) return;
  const std::string path = disk + "/prog.txt";
  const std::string other = disk + "/other.txt";  // a second hard link: written in place
  const std::string old(10000, 'o');
  Put(path, old);
  ASSERT_EQ(::link(path.c_str(), other.c_str()), 0);
  Fill(disk);

  EXPECT_FALSE(Save(path, std::string(30000, 'n')));
  EXPECT_EQ(FileBytes(path), old);
  EXPECT_EQ(FileBytes(other), old);

  ASSERT_TRUE(Save(path, std::string(6000, 'n')));
  EXPECT_EQ(FileBytes(other), std::string(6000, 'n'));
  EXPECT_EQ(InodeOf(path), InodeOf(other));
}

// A file mounted onto its path (as containers mount single files) cannot be replaced by a
// rename: it is written in place, from a file system of its own or from the folder's own,
// and no temporary file is left beside it.
TEST_F(TextFileMountTest, FileMountedOntoItsPathIsWrittenInPlace) {
  const std::string disk = MountTmpfs("disk", "size=1m");
  if (disk.empty()) return;
  std::filesystem::create_directories(folder_ / "home");
  const std::string sources[] = {disk + "/real.txt", (folder_ / "home" / "real.txt").string()};
  int index = 0;
  for (const std::string& source : sources) {
    SCOPED_TRACE(source);
    Put(source, std::string(3000, 'o'));
    const std::string name = "bound" + std::to_string(index++) + ".txt";
    const std::string path = Mount(source, "home/" + name, nullptr, MS_BIND);
    if (path.empty()) return;
    ASSERT_TRUE(Save(path, "new\n"));
    EXPECT_EQ(FileBytes(source), "new\r\n");
    EXPECT_EQ(InodeOf(path), InodeOf(source));
    const std::vector<std::string> entries = Entries((folder_ / "home").string());
    EXPECT_TRUE(std::none_of(entries.begin(), entries.end(), [](const std::string& e) { return e[0] == '.'; }));
  }
}

// A writable file in a read-only folder (a file mounted writable into a read-only tree): no
// temporary file can be made there, so the file is written in place.
TEST_F(TextFileMountTest, WritableFileInAReadOnlyFolderIsWrittenInPlace) {
  const std::string disk = MountTmpfs("disk", "size=1m");
  if (disk.empty()) return;
  Put(disk + "/prog.txt", std::string(3000, 'o'));
  const std::string view = Mount(disk, "view", nullptr, MS_BIND);
  if (view.empty()) return;
  ASSERT_EQ(::mount(nullptr, view.c_str(), nullptr, MS_BIND | MS_REMOUNT | MS_RDONLY, nullptr), 0)
      << std::strerror(errno);
  const std::string path = Mount(disk + "/prog.txt", "view/prog.txt", nullptr, MS_BIND);
  if (path.empty()) return;
  ASSERT_TRUE(Save(path, "in place\n"));
  EXPECT_EQ(FileBytes(disk + "/prog.txt"), "in place\r\n");
  EXPECT_EQ(Entries(disk), std::vector<std::string>{"prog.txt"});
}

// A kernel file whose reads would wait (the trace pipe, with nothing traced) fails the
// reading at once instead of stalling it for good.
TEST_F(TextFileMountTest, FileWhoseReadsWouldWaitFailsTheReading) {
  const std::string tracing = Mount("nodev", "tracing", "tracefs", 0);
  if (tracing.empty()) return;
  TextFileReader reader;
  ASSERT_TRUE(reader.Open(tracing + "/trace_pipe"));
  for (std::string piece; !(piece = reader.ReadPiece(1023)).empty();) {
  }
  EXPECT_TRUE(reader.Failed());
}

// A file written in place (it has a second hard link) on a full disk, on file systems made in
// loop images: a save of a longer text fails and leaves the old bytes under both names, on
// one that cannot reserve room (ext2, ext4 without extents, FUSE), on one that writes every block
// anew (btrfs, where a reservation covers only the growth) and on one whose file shares its
// blocks with a copy (XFS, which reserves the room for unsharing them). With room enough the
// same save is written in place.
struct ImageCase {
  const char* name;
  const char* mkfs;
  uintmax_t megabytes;
  const char* type;
  off_t freed;        // room given back after the disk is filled
  bool sharedBlocks;  // the file's blocks are shared with a copy of it
  bool throughFuse;   // the file system is seen through a FUSE mount of it (bindfs)
};

void PrintTo(const ImageCase& c, std::ostream* out) { *out << c.name; }

class TextFileImageTest : public TextFileMountTest, public ::testing::WithParamInterface<ImageCase> {};

TEST_P(TextFileImageTest, WriteInPlaceOnAFullDiskKeepsTheOldFile) {
  const ImageCase& c = GetParam();
  std::string disk = MountImage(c.mkfs, c.megabytes, "image", c.type);
  if (disk.empty()) return;
  // The second name is read on the file system itself: FUSE caches each name's bytes apart.
  const std::string other = disk + "/other.txt";
  if (c.throughFuse) {
    const std::string view = (folder_ / "disk").string();
    std::filesystem::create_directories(view);
    if (std::system(("bindfs " + disk + " " + view + " >/dev/null 2>&1").c_str()) != 0) {
      GTEST_SKIP() << "cannot mount with bindfs";
    }
    mounts_.Adopt(view);
    disk = view;
  }
  const std::string path = disk + "/prog.txt";
  const std::string old = WithCrLf(ProgramText(120000));
  Put(path, old);
  ASSERT_EQ(::link(path.c_str(), (disk + "/other.txt").c_str()), 0);
  std::filesystem::remove(disk + "/lost+found");  // so that the names below are all there is
  std::vector<std::string> names = {"filler", "other.txt", "prog.txt"};
  if (c.sharedBlocks) {
    const int from = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    const int to = ::open((disk + "/copy.txt").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    const bool cloned = ::ioctl(to, FICLONE, from) == 0;
    ::close(from);
    ::close(to);
    if (!cloned) GTEST_SKIP() << "this file system shares no blocks";
    names.insert(names.begin(), "copy.txt");
  }
  Fill(disk);
  Free(disk, c.freed);

  const std::string text = ProgramText(138000);
  EXPECT_FALSE(Save(path, text));
  EXPECT_TRUE(FileBytes(path) == old);  // not printed: thousands of bytes
  EXPECT_TRUE(FileBytes(other) == old);
  EXPECT_EQ(Entries(disk), names);

  std::filesystem::remove(disk + "/filler");
  SyncFileSystem(disk);
  ASSERT_TRUE(Save(path, text));
  EXPECT_TRUE(FileBytes(other) == WithCrLf(text));
  EXPECT_EQ(InodeOf(path), InodeOf(other));
  if (c.sharedBlocks) {
    EXPECT_TRUE(FileBytes(disk + "/copy.txt") == old);
  }
}

INSTANTIATE_TEST_SUITE_P(
    FileSystems, TextFileImageTest,
    ::testing::Values(ImageCase{"Ext2", "mkfs.ext2 -q -F", 8, "ext2", 0, false, false},
                      ImageCase{"Ext4WithoutExtents", "mkfs.ext4 -q -F -O ^extent,^64bit", 16, "ext4", 0, false, false},
                      ImageCase{"Ext4ThroughFuse", "mkfs.ext4 -q -F", 16, "ext4", 0, false, true},
                      ImageCase{"Btrfs", "mkfs.btrfs -q -f", 128, "btrfs", 32 * 1024, false, false},
                      ImageCase{"XfsSharingBlocks", "mkfs.xfs -q -f", 300, "xfs", 96 * 1024, true, false}),
    [](const ::testing::TestParamInfo<ImageCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace vornik::platform
