// The mounts that a test makes, undone when it ends: lazily and newest first, so that a
// descriptor left open by a failed check keeps nothing mounted.
#pragma once

#include <sys/mount.h>

#include <string>
#include <vector>

namespace vornik::test {

class MountPoints {
 public:
  MountPoints() = default;
  ~MountPoints() { UnmountAll(); }
  MountPoints(const MountPoints&) = delete;
  MountPoints& operator=(const MountPoints&) = delete;

  // As mount(2); false, with errno set, where it failed.
  bool Mount(const std::string& source, const std::string& point, const char* type, unsigned long flags = 0,
             const char* options = nullptr) {
    if (::mount(source.c_str(), point.c_str(), type, flags, options) != 0) return false;
    points_.push_back(point);
    return true;
  }
  void UnmountAll() {
    for (auto point = points_.rbegin(); point != points_.rend(); ++point) ::umount2(point->c_str(), MNT_DETACH);
    points_.clear();
  }

 private:
  std::vector<std::string> points_;
};

}  // namespace vornik::test
