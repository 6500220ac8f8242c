// The call recorder of the stub spies: a fixed buffer of name pointers.
#include "vecu_Stub.h"

namespace {
constexpr uint32 kCapacity = 8192u;
const char* g_calls[kCapacity];
uint32 g_count = 0;
VecuStubSpy_Hook g_hook = nullptr;
}  // namespace

extern "C" {

void VecuStubSpy_Record(const char* name) {
  if (g_count < kCapacity) {
    g_calls[g_count] = name;
  }
  ++g_count;
  if (g_hook != nullptr) {
    g_hook(name);
  }
}

uint32 VecuStubSpy_Count(void) { return g_count; }

const char* VecuStubSpy_At(uint32 index) {
  return (index < g_count && index < kCapacity) ? g_calls[index] : nullptr;
}

void VecuStubSpy_Clear(void) { g_count = 0; }

void VecuStubSpy_SetHook(VecuStubSpy_Hook hook) { g_hook = hook; }

}  // extern "C"
