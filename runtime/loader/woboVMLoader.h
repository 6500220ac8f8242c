// Inside of the loader: the entry-point table and the pure steps of loading
// and of the time base, kept apart so that they can be checked on their own.
#pragma once

#include <cstddef>
#include <cstdint>

#include "woboVM_Entry.h"

namespace woboloader {

// One pointer per entry point, named after the entry (DLL_SendAction, ...),
// null until resolved.
#define WOBOLOADER_ENTRY_TYPE(num, name, ret, params, required) using name##_fn = ret(*) params;
WOBOVM_ENTRY_POINTS(WOBOLOADER_ENTRY_TYPE)
#undef WOBOLOADER_ENTRY_TYPE

struct EntryPoints {
#define WOBOLOADER_ENTRY_SLOT(num, name, ret, params, required) name##_fn DLL##name = nullptr;
  WOBOVM_ENTRY_POINTS(WOBOLOADER_ENTRY_SLOT)
#undef WOBOLOADER_ENTRY_SLOT
};

// The process's table; the wrappers of woboVM.h call through it.
extern EntryPoints entries;

// Size of the buffer the library path is built in, terminator included.
inline constexpr std::size_t kPathBufferSize = 2048;
inline constexpr const char kLibraryName[] = "libwoboVM.so";

// Writes dir + "/" + kLibraryName into buf. False, with buf holding an empty
// text, when dir is empty or the whole path does not fit.
bool BuildLibraryPath(char* buf, std::size_t size, const char* dir);

// Looks one symbol up; null when absent.
using SymbolLookup = void* (*)(void* context, const char* name);

// Resolves all entry points by name, in table order, into out (null when
// absent). False when a required one is missing.
bool ResolveEntryPoints(SymbolLookup lookup, void* context, EntryPoints& out);

// Counter ticks since loading scaled to the requested rate, low 32 bits. The
// product is formed in 128 bits, so the result stays continuous however long
// the process runs.
std::uint32_t ScaleTicks(std::uint64_t elapsed_ticks, std::uint32_t desired_ticks_per_s,
                         std::uint64_t ticks_per_s);

}  // namespace woboloader
