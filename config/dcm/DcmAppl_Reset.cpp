// The reset of this process-hosted ECU: the orderly shutdown (the NVRAM
// write-all included), then the process starts over with its own arguments
// (same process id, every descriptor closed on the way).
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <time.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "DcmAppl_Project.h"
#include "EcuM.h"
#include "Ecu_Shutdown.h"

namespace {

void CloseOnExec() {
  DIR* d = ::opendir("/proc/self/fd");
  if (d == nullptr) {
    return;
  }
  const int own = ::dirfd(d);
  while (const dirent* e = ::readdir(d)) {
    const int fd = std::atoi(e->d_name);
    if (fd > 2 && fd != own) {
      const int flags = ::fcntl(fd, F_GETFD);
      if (flags >= 0) {
        (void)::fcntl(fd, F_SETFD, flags | FD_CLOEXEC);
      }
    }
  }
  ::closedir(d);
}

void Report(const char* text) { (void)!::write(2, text, std::strlen(text)); }

[[noreturn]] void Restart() {
  std::string cmdline;
  const int fd = ::open("/proc/self/cmdline", O_RDONLY | O_CLOEXEC);
  if (fd >= 0) {
    char buf[4096];
    ssize_t n = 0;
    while ((n = ::read(fd, buf, sizeof buf)) > 0) {
      cmdline.append(buf, static_cast<size_t>(n));
    }
    ::close(fd);
  }
  std::vector<char*> argv;
  for (size_t pos = 0u; pos < cmdline.size(); pos += std::strlen(&cmdline[pos]) + 1u) {
    argv.push_back(&cmdline[pos]);
  }
  argv.push_back(nullptr);
  CloseOnExec();
  // The tool server pushes the events raised so far (the frames of the last
  // response among them) from its own thread: give it the moment a reset
  // takes before the process image is replaced.
  timespec pause{0, 200000000};
  while (::nanosleep(&pause, &pause) != 0) {
  }
  if (argv.size() > 1u) {
    ::execv("/proc/self/exe", argv.data());
  }
  Report("vecu: the ECU reset could not restart the process\n");
  ::_exit(1);
}

void Reset() {
  (void)EcuM_SelectShutdownTarget(ECUM_SHUTDOWN_TARGET_RESET, 0u);
  Ecu_OrderlyShutdown();
  Restart();
}

}  // namespace

extern "C" {
void DcmAppl_Switch_DcmExecuteEcuReset(uint8) { Reset(); }
void DcmAppl_Switch_DcmExecuteDscReset(uint8) { Reset(); }
}
