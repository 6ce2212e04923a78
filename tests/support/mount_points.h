// The mounts that a test makes, undone when it ends: lazily and newest first, so that a
// descriptor left open by a failed check keeps nothing mounted.
#pragma once

#include <fcntl.h>
#include <linux/loop.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>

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
  // Mounts the file system image through a free loop device, which goes with the mount;
  // false, with errno set, where no loop device could be had or the mount failed.
  bool MountImage(const std::string& image, const std::string& point, const char* type) {
    const int control = ::open("/dev/loop-control", O_RDWR | O_CLOEXEC);
    const int backing = ::open(image.c_str(), O_RDWR | O_CLOEXEC);
    bool mounted = false;
    int error = errno;
    // Another process may take the free device between the asking and the binding.
    for (int attempt = 0; attempt < 16 && control >= 0 && backing >= 0; ++attempt) {
      const int number = ::ioctl(control, LOOP_CTL_GET_FREE);
      const int loop = number < 0 ? -1 : ::open(("/dev/loop" + std::to_string(number)).c_str(), O_RDWR | O_CLOEXEC);
      if (loop < 0) {
        error = errno;
        break;
      }
      loop_config config{};
      config.fd = static_cast<unsigned>(backing);
      config.info.lo_flags = LO_FLAGS_AUTOCLEAR;  // unbound once neither the mount nor we hold it
      const bool bound = ::ioctl(loop, LOOP_CONFIGURE, &config) == 0;
      error = errno;
      if (bound) {
        mounted = Mount("/dev/loop" + std::to_string(number), point, type);
        error = errno;
      }
      ::close(loop);
      if (bound || error != EBUSY) break;
    }
    if (control >= 0) ::close(control);
    if (backing >= 0) ::close(backing);
    errno = error;
    return mounted;
  }
  // A mount that another program made (a FUSE daemon), undone as ours are.
  void Adopt(const std::string& point) { points_.push_back(point); }
  void UnmountAll() {
    for (auto point = points_.rbegin(); point != points_.rend(); ++point) ::umount2(point->c_str(), MNT_DETACH);
    points_.clear();
  }

 private:
  std::vector<std::string> points_;
};

}  // namespace vornik::test
