// The reset of this process-hosted ECU: the orderly shutdown (the NVRAM
// write-all included), then the process starts over with its own arguments
// (same process id, every descriptor closed on the way). The hooks only ask
// for it; it runs from the OS idle loop once the ECU has been idle after the
// request, so that the tool server has answered the work that led to it and
// pushed its events (the frames of the last response among them).
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sched.h>
#include <time.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "DcmAppl_Project.h"
#include "EcuM.h"
#include "Ecu_Shutdown.h"
#include "woboIdle.h"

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
  // The moment a reset takes: the tool server's thread sends what it has
  // queued before the process image is replaced.
  timespec pause{0, 200000000};
  while (::nanosleep(&pause, &pause) != 0) {
  }
  // The new image starts with this thread's scheduling class: the
  // application thread may hold the real-time class of the RealTime clock,
  // which the new process would otherwise hand to every thread it starts.
  if (::sched_getscheduler(0) != SCHED_OTHER) {
    const sched_param ordinary{};
    (void)::sched_setscheduler(0, SCHED_OTHER, &ordinary);
  }
  if (argv.size() > 1u) {
    ::execv("/proc/self/exe", argv.data());
  }
  Report("vecu: the ECU reset could not restart the process\n");
  ::_exit(1);
}

class ResetOnIdle : public woboIdleSubscriber {
 public:
  woboBoolean Idle(unsigned) override {
    if (!requested_) {
      return 0;
    }
    if (!handedOver_) {
      handedOver_ = true;  // one idle hand-over to the library first
      return 0;
    }
    Ecu_OrderlyShutdown();
    Restart();
  }
  void Request() {
    if (!subscribed_) {
      subscribed_ = true;
      woboIdleSubscriber::Subscribe(this);
    }
    requested_ = true;
  }

 private:
  bool subscribed_ = false;
  bool requested_ = false;
  bool handedOver_ = false;
};

ResetOnIdle s_reset;

void Reset() {
  (void)EcuM_SelectShutdownTarget(ECUM_SHUTDOWN_TARGET_RESET, 0u);
  s_reset.Request();
}

}  // namespace

extern "C" {
void DcmAppl_Switch_DcmExecuteEcuReset(uint8) { Reset(); }
void DcmAppl_Switch_DcmExecuteDscReset(uint8) { Reset(); }
}
