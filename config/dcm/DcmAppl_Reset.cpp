// The reset of this process-hosted ECU: the orderly shutdown (the NVRAM
// write-all included), then the process starts over with its own arguments
// and environment (same process id, every descriptor closed on the way but
// the CAN port's, whose clients stay connected),
// the environment carrying what the bench holds across the reset
// (vecu_ResetCarry.h). The hooks only ask for it; it runs from the OS idle
// loop once the ECU has been idle after the request, so that the tool server
// has answered the work that led to it and pushed its events (the frames of
// the last response among them).
//
// A stop (SIGINT, SIGTERM, SIGHUP) is never lost to the reset: the reset runs
// on core 0's application thread, the one thread of the running ECU that
// takes the stop signals (runtime/entry/main.cpp), so one that comes before
// the reset looks has been handled when it looks and ends the process
// instead of the restart, and one that comes later ends the process by the
// signal's default action, in the old image or in the new one before it
// holds them. No signal of the process's own ends the new image: the
// real-time signals (the library's kick among them) are blocked before the
// image is replaced, and the new image drops those still pending.
#include <csignal>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <pthread.h>
#include <sched.h>
#include <time.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "DcmAppl_Project.h"
#include "EcuM.h"
#include "Ecu_Shutdown.h"
#include "woboClock.h"
#include "woboIdle.h"
#include "vecu_ResetCarry.h"
#include "vecu_StopSignals.h"
#include "woboVM.h"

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

// Puts the stop signals' handlers back to the default action (an ignored
// signal stays ignored). They stay unblocked on this thread, the only one
// that takes them: from here on a stop ends the process at once, where the
// handler would only have set a flag that the new image never sees; the
// orderly shutdown has run already. The new image holds them from its first
// instruction on.
void StopsEndTheProcess() {
  for (const int sig : kVecuStopSignals) {
    struct sigaction current {};
    if (::sigaction(sig, nullptr, &current) != 0) {
      continue;
    }
    const bool handled = (current.sa_flags & SA_SIGINFO) != 0 ||
                         (current.sa_handler != SIG_DFL && current.sa_handler != SIG_IGN);
    if (handled) {
      struct sigaction byDefault {};
      byDefault.sa_handler = SIG_DFL;
      sigemptyset(&byDefault.sa_mask);
      (void)::sigaction(sig, &byDefault, nullptr);
    }
  }
}

// The process's own signals, the real-time ones (the library signals an
// application thread with one when an interrupt becomes deliverable), are
// blocked on this thread: one sent to it from here on stays pending across
// the replacement of the image, where its handler is gone, and the new image
// drops it (runtime/entry/main.cpp).
void HoldOwnSignals() {
  const sigset_t own = Vecu_OwnSignalSet();
  (void)::pthread_sigmask(SIG_BLOCK, &own, nullptr);
}

// A stop came during the reset (or the run ended otherwise): the run ends
// here, after the orderly shutdown that has run already, and the main thread
// ends the process as at any other end of the run. This thread waits for it.
[[noreturn]] void EndWithoutRestart() {
  woboTerminate();
  sigset_t all;
  sigfillset(&all);
  (void)::pthread_sigmask(SIG_BLOCK, &all, nullptr);
  for (;;) {
    (void)::pause();
  }
}

// The library's part of the reset, its device 0's actions from this thread:
// the CAN port's clients stay on the bus while the ECU restarts. As the reset
// begins, what they send waits for the next start; just before the exec the
// port's listening socket and connections are kept open across it, for the
// new image to serve on (the port thread stops there), and the tool server
// sends the events it holds and ends its connections. A run without the
// port has nothing to keep.
constexpr woboDevID kMachine = 0;
constexpr woboActionID kResetBegins = 4;
constexpr woboActionID kImageEnds = 5;

void TellMachine(woboActionID what) {
  woboAction a{};
  a.devID = kMachine;
  a.devAction = what;
  (void)woboSendAction(kMachine, &a);
}

void ImageEnds() { TellMachine(kImageEnds); }

[[noreturn]] void Restart() {
  // No tick of this start comes any more: a tool's directed request that
  // waits for one is answered, which frees the tool server's thread.
  woboSystemClock_ImageEnds();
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
  Vecu_ResetCarry_Export();
  CloseOnExec();
  // The moment a reset takes; the tool server's thread goes on sending what
  // is raised meanwhile.
  timespec pause{0, 200000000};
  while (::nanosleep(&pause, &pause) != 0) {
  }
  // A stop that came up to here was taken by the library's handler on this
  // thread, which has marked the run finished; one that comes after
  // StopsEndTheProcess() ends the process.
  StopsEndTheProcess();
  if (woboIsAppFinished() != 0) {
    EndWithoutRestart();
  }
  HoldOwnSignals();
  // The new image starts with this thread's scheduling class: the
  // application thread may hold the real-time class of the RealTime clock,
  // which the new process would otherwise hand to every thread it starts.
  if (::sched_getscheduler(0) != SCHED_OTHER) {
    const sched_param ordinary{};
    (void)::sched_setscheduler(0, SCHED_OTHER, &ordinary);
  }
  ImageEnds();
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
  // The answer that asked for the reset is out: what the CAN port's clients
  // send from here on is for the next start.
  TellMachine(kResetBegins);
  s_reset.Request();
}

}  // namespace

extern "C" {
void DcmAppl_Switch_DcmExecuteEcuReset(uint8) { Reset(); }
void DcmAppl_Switch_DcmExecuteDscReset(uint8) { Reset(); }
}
