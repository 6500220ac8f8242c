#include "MappedAccess.h"

#include <setjmp.h>
#include <signal.h>

#include <cstring>
#include <mutex>

namespace vecu {
namespace {

// The innermost guarded access of this thread, null outside one.
thread_local sigjmp_buf* tAccess = nullptr;
struct sigaction previousAction;

void OnBusError(int sig, siginfo_t* info, void* context) {
  if (sigjmp_buf* access = tAccess) {
    tAccess = nullptr;
    siglongjmp(*access, 1);
  }
  // Not ours: what handled SIGBUS before us.
  if ((previousAction.sa_flags & SA_SIGINFO) != 0) {
    if (previousAction.sa_sigaction != nullptr) previousAction.sa_sigaction(sig, info, context);
    return;
  }
  if (previousAction.sa_handler != SIG_DFL && previousAction.sa_handler != SIG_IGN) {
    previousAction.sa_handler(sig);
    return;
  }
  // The default action ends the process.
  signal(SIGBUS, SIG_DFL);
  raise(SIGBUS);
}

void InstallOnce() {
  static std::once_flag once;
  std::call_once(once, [] {
    struct sigaction action {};
    action.sa_sigaction = OnBusError;
    // SIGBUS stays unblocked in the handler, so leaving it by a jump needs
    // no saved signal mask (no system call per access).
    action.sa_flags = SA_SIGINFO | SA_NODEFER;
    sigemptyset(&action.sa_mask);
    sigaction(SIGBUS, &action, &previousAction);
  });
}

struct Copy {
  void* dst;
  const void* src;
  std::size_t n;
  static void Run(void* c) {
    auto* copy = static_cast<Copy*>(c);
    std::memcpy(copy->dst, copy->src, copy->n);
  }
};

}  // namespace

bool RunMappedAccess(void (*fn)(void*), void* context) {
  InstallOnce();
  sigjmp_buf access;
  sigjmp_buf* const outer = tAccess;
  if (sigsetjmp(access, 0) != 0) {
    tAccess = outer;
    return false;
  }
  tAccess = &access;
  fn(context);
  tAccess = outer;
  return true;
}

bool CopyMapped(void* dst, const void* src, std::size_t n) {
  if (n == 0) return true;  // an empty batch may come with no buffer at all
  Copy copy{dst, src, n};
  return RunMappedAccess(&Copy::Run, &copy);
}

}  // namespace vecu
