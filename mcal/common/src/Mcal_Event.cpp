#include "Mcal_Event.h"

#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>

Mcal_Event::~Mcal_Event() {
  // Static driver objects live until the process ends; their worker may
  // still wait on the event, so it is never closed.
}

bool Mcal_Event::Create() {
  if (fd_ >= 0) return true;
  fd_ = eventfd(0, EFD_CLOEXEC);
  return fd_ >= 0;
}

void Mcal_Event::Signal() {
  if (fd_ < 0) return;
  // The caller's flags are stored before this; the worker's Wait acquires
  // them with its reset, before its next pass.
  if (signalled_.exchange(true, std::memory_order_acq_rel)) return;
  const uint64_t one = 1;
  ssize_t r;
  do {
    r = write(fd_, &one, sizeof one);
  } while (r < 0 && errno == EINTR);
}

void Mcal_Event::Wait() {
  if (fd_ < 0) return;
  uint64_t count = 0;
  ssize_t r;
  do {
    r = read(fd_, &count, sizeof count);
  } while (r < 0 && errno == EINTR);
  // After the read: a signal that comes between the two finds the flag still
  // set and writes nothing, and the pass that follows this reset sees its
  // request; a signal after the reset writes again.
  (void)signalled_.exchange(false, std::memory_order_acq_rel);
}
