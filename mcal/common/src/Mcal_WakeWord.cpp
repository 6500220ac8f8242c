#include "Mcal_WakeWord.h"

#include <linux/futex.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>

namespace {
static_assert(sizeof(std::atomic<uint32_t>) == sizeof(uint32_t) && std::atomic<uint32_t>::is_always_lock_free,
              "the futex word is the atomic itself");

uint32_t* Address(std::atomic<uint32_t>& word) { return reinterpret_cast<uint32_t*>(&word); }
}  // namespace

void Mcal_WakeWord::Signal() {
  // Release: the caller's requests are stored before the signal, and the
  // Wait that takes it acquires them.
  if (word_.exchange(kSignalled, std::memory_order_acq_rel) != kAsleep) return;
  // Only the one signal that found the worker asleep wakes it; the word
  // already says signalled, so a waiter that has not yet blocked does not.
  wakes_.fetch_add(1, std::memory_order_relaxed);
  const int saved = errno;  // may run in a simulated interrupt
  (void)::syscall(SYS_futex, Address(word_), FUTEX_WAKE_PRIVATE, 1, nullptr, nullptr, 0);
  errno = saved;
}

void Mcal_WakeWord::Wait() {
  uint32_t expected = kAwake;
  if (word_.compare_exchange_strong(expected, kAsleep, std::memory_order_acq_rel)) {
    // Blocks only while the word still says asleep: a signal that came in
    // between has changed it and the call returns at once.
    while (word_.load(std::memory_order_acquire) == kAsleep) {
      (void)::syscall(SYS_futex, Address(word_), FUTEX_WAIT_PRIVATE, kAsleep, nullptr, nullptr, 0);
    }
  }
  // Takes the signal; one that comes after this asks for another pass.
  (void)word_.exchange(kAwake, std::memory_order_acq_rel);
}
