// Files for the tests of loading and saving: a folder of its own for each test, with the file
// systems mounted in it, unmounted and removed at its end, and the main dialog whose file
// dialogs are answered with paths in it.
#pragma once

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include <gtest/gtest.h>

#include "support/mount_points.h"
#include "window/main_dialog_fixture.h"

namespace vornik::testing {

class TempFolder {
 public:
  TempFolder() {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string unique = std::string(info->test_suite_name()) + "_" + info->name();
    for (char& c : unique) {
      if (c == '/') c = '_';
    }
    path_ = std::filesystem::path(::testing::TempDir()) / ("vornik_" + std::to_string(::getpid()) + "_" + unique);
    std::filesystem::remove_all(path_);
    std::filesystem::create_directories(path_);
  }
  ~TempFolder() {
    mounts_.UnmountAll();  // before the folder that holds them goes
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  std::string PathOf(const std::string& name) const { return (path_ / name).string(); }
  // Mounts a file system of the type on a new folder of the name and returns its path; empty
  // where this process may not mount it (not root, say).
  std::string Mount(const std::string& name, const char* type, const char* options = nullptr) {
    const std::string point = PathOf(name);
    std::filesystem::create_directories(point);
    return mounts_.Mount(type, point, type, 0, options) ? point : std::string();
  }
  // Writes the bytes into the file and returns its path.
  std::string Write(const std::string& name, const std::string& bytes) const {
    std::ofstream(path_ / name, std::ios::binary) << bytes;
    return PathOf(name);
  }
  static std::string Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }

 private:
  std::filesystem::path path_;
  test::MountPoints mounts_;
};

class MainDialogFilesTest : public MainDialogTest {
 protected:
  // A click on the button, and the path chosen in its file dialog.
  void Choose(int button, const std::string& path) {
    prompts.fileAnswers.push_back(path);
    Command(button);
  }

  TempFolder folder;
};

}  // namespace vornik::testing
