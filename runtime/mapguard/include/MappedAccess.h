// Access to memory mapped from a file that another process can shrink under
// us: a tool's shared-memory block, the flash image. Touching a page beyond
// the file's new end raises SIGBUS; inside a guarded access that ends the
// access instead of the process.
#pragma once

#include <cstddef>
#include <type_traits>

namespace vecu {

// Runs fn(context); false when it touched a page that is no longer backed by
// its file (the access stopped there), true when it completed. Nested calls
// and calls on several threads are fine; a SIGBUS outside every guarded
// access ends the process as it always did.
bool RunMappedAccess(void (*fn)(void*), void* context);

template <class F>
bool MappedAccess(F&& f) {
  using Fn = std::remove_reference_t<F>;
  return RunMappedAccess([](void* c) { (*static_cast<Fn*>(c))(); }, &f);
}

// memcpy where either side may be such a mapping; false when the file shrank
// under it (dst then holds some of the bytes, in no set order). A copy of 0
// bytes touches neither side, so either pointer may then be null.
bool CopyMapped(void* dst, const void* src, std::size_t n);

}  // namespace vecu
