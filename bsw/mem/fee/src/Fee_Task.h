// The Fee's jobs are written as coroutines: each flash job is one co_await,
// which suspends the job until the flash driver has finished it. In normal
// mode Fee_MainFunction resumes the job once per call (the flash driver's main
// function runs after it), so every call does one step; in polling mode the
// Fee drives the flash driver itself and resumes until the job has ended.
// Frames come from one static arena, released in reverse order: no heap.
#pragma once

#include <coroutine>
#include <cstddef>
#include <exception>

#include "Std_Types.h"

namespace fee {

class Arena {
 public:
  static void* Alloc(std::size_t n);
  static void Free(void* p, std::size_t n) noexcept;
};

template <class T>
class Task {
 public:
  struct promise_type;
  using Handle = std::coroutine_handle<promise_type>;

  struct promise_type {
    T value{};
    std::coroutine_handle<> caller;

    static void* operator new(std::size_t n) { return Arena::Alloc(n); }
    static void operator delete(void* p, std::size_t n) noexcept { Arena::Free(p, n); }
    Task get_return_object() { return Task(Handle::from_promise(*this)); }
    std::suspend_always initial_suspend() noexcept { return {}; }
    struct Final {
      bool await_ready() noexcept { return false; }
      std::coroutine_handle<> await_suspend(Handle h) noexcept {
        std::coroutine_handle<> c = h.promise().caller;
        return c ? c : std::noop_coroutine();
      }
      void await_resume() noexcept {}
    };
    Final final_suspend() noexcept { return {}; }
    void return_value(T v) { value = v; }
    void unhandled_exception() { std::terminate(); }
  };

  Task() = default;
  explicit Task(Handle h) : m_h(h) {}
  Task(Task&& o) noexcept : m_h(o.m_h) { o.m_h = nullptr; }
  Task& operator=(Task&& o) noexcept {
    if (this != &o) {
      Reset();
      m_h = o.m_h;
      o.m_h = nullptr;
    }
    return *this;
  }
  Task(const Task&) = delete;
  Task& operator=(const Task&) = delete;
  ~Task() { Reset(); }

  void Reset() {
    if (m_h) m_h.destroy();
    m_h = nullptr;
  }
  bool Valid() const { return static_cast<bool>(m_h); }
  bool Done() const { return m_h.done(); }
  T Result() const { return m_h.promise().value; }
  // Starts a top-level job: it runs up to its first flash job or its end.
  void Start() { m_h.resume(); }

  bool await_ready() const noexcept { return false; }
  std::coroutine_handle<> await_suspend(std::coroutine_handle<> caller) noexcept {
    m_h.promise().caller = caller;
    return m_h;
  }
  T await_resume() const { return m_h.promise().value; }

 private:
  Handle m_h = nullptr;
};

}  // namespace fee
