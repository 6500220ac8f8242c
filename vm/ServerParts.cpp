// What the library's TCP servers share.
#include "ServerParts.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <pthread.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <utility>

namespace wobovm {

int listenTcp(const std::string& bindAddress, uint16_t port, const std::string& portFile, uint16_t& bound,
              std::string& error) {
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(port);
  if (::inet_pton(AF_INET, bindAddress.c_str(), &addr.sin_addr) != 1) {
    error = "invalid bind address " + bindAddress;
    return -1;
  }
  // Non-blocking, so that an accept loop can run until EAGAIN instead of hanging.
  int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (fd < 0) {
    error = std::string("socket: ") + std::strerror(errno);
    return -1;
  }
  int on = 1;
  ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
  if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(fd, SOMAXCONN) != 0) {
    // The message is built before the close, which may change errno.
    error = "cannot listen on " + bindAddress + ":" + std::to_string(port) + ": " + std::strerror(errno);
    ::close(fd);
    return -1;
  }
  // With port 0 the kernel picks the port, so the real number has to be read back from the socket.
  sockaddr_in local{};
  socklen_t len = sizeof local;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&local), &len);
  bound = ntohs(local.sin_port);

  // Written once the socket listens, so a reader that finds the new number can connect at once.
  if (!portFile.empty() && !writePortFile(portFile, bound, error)) {
    ::close(fd);
    return -1;
  }
  return fd;
}

bool writePortFile(const std::string& portFile, uint16_t port, std::string& error) {
  const std::string tmp = portFile + ".tmp";
  FILE* f = std::fopen(tmp.c_str(), "w");
  bool ok = f && std::fprintf(f, "%u\n", static_cast<unsigned>(port)) > 0;
  // Buffered output may reach the disk only at fclose(), so a write error can first show here.
  if (f && std::fclose(f) != 0) ok = false;
  if (!ok || std::rename(tmp.c_str(), portFile.c_str()) != 0) {
    error = "cannot write the port file " + portFile;
    std::remove(tmp.c_str());
    return false;
  }
  return true;
}

std::thread threadWithoutAsyncSignals(std::function<void()> body) {
  sigset_t all, saved;
  sigfillset(&all);
  // Faults raised by the thread's own instructions stay unblocked; a blocked one would end the
  // process without running its handler.
  for (int sig : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGTRAP, SIGABRT}) sigdelset(&all, sig);
  // A new thread inherits its creator's mask. Blocking before the creation leaves no moment in
  // which the thread could take a signal; the caller's mask is restored on both paths.
  pthread_sigmask(SIG_BLOCK, &all, &saved);
  try {
    std::thread t(std::move(body));
    pthread_sigmask(SIG_SETMASK, &saved, nullptr);
    return t;
  } catch (...) {
    pthread_sigmask(SIG_SETMASK, &saved, nullptr);
    throw;
  }
}

int64_t monotonicMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

SignalBlock::SignalBlock() {
  sigset_t all;
  sigfillset(&all);
  pthread_sigmask(SIG_BLOCK, &all, &saved_);
}

// Restores the saved mask rather than unblocking everything, so blocks can nest. The mask is per
// thread, so the object must end on the thread that made it. Declared before a lock guard, it
// outlives the lock.
SignalBlock::~SignalBlock() { pthread_sigmask(SIG_SETMASK, &saved_, nullptr); }

}  // namespace wobovm
