// Stack supervision. A stack grows downward from Start towards End over an
// area that starts zero-filled; the scan walks up from End, one word per
// call, and the first word ever written is the high-water mark. Guard words
// at the configured limits show whether the stack went past them.
#include <cstdint>

#include "Os.h"
#include "kvo_MultiStackTrace.h"

namespace {

// Measures how much of each configured stack is still unused, a little at a time, and checks its
// guard words on demand. Initialisation resets the scan state and writes the guards; each scan
// step then examines one word, and the info call turns the last completed pass into bytes and
// reads the guards afresh. The public functions pick stacks by core or id and hand the constant
// and the dynamic record, paired by table index, to the Prv functions. Until a stack is
// initialised, scan and info calls answer NOK_INIT.
uint32* const kNotMeasured = reinterpret_cast<uint32*>(UINTPTR_MAX);

// The volatile read fetches the word from memory each time, since stack contents change without a
// write visible in this code.
inline uint32 ReadWord(const uint32* address) { return *static_cast<const volatile uint32*>(address); }

inline bool GuardIntact(const uint32* guard) {
  return ReadWord(guard) == KVO_MULTISTACKTRACE_GUARD_WORD_0 &&
         ReadWord(guard + 1) == KVO_MULTISTACKTRACE_GUARD_WORD_1;
}

// Runs op on every configured stack that matches, keeping the last failure.
template <typename Match, typename Op>
kvo_MultiStackTrace_Return_t ForEachStack(Match match, Op op) {
  // A failure does not stop the loop, so the remaining stacks are still handled; if no stack
  // matches, the result stays OK.
  kvo_MultiStackTrace_Return_t result = KVO_MULTISTACKTRACE_OK;
  for (uint32 id = 0; id < KVO_MULTISTACKTRACE_NUM_STACKS; ++id) {
    if (match(kvo_MultiStackTrace_ConstStackTable[id])) {
      const kvo_MultiStackTrace_Return_t r = op(id);
      if (r != KVO_MULTISTACKTRACE_OK) {
        result = r;
      }
    }
  }
  return result;
}

}  // namespace

extern "C" {

kvo_MultiStackTrace_Return_t kvo_MultiStackTrace_Prv_InitStack(const kvo_MultiStackTrace_ConstStack_t* stack,
                                                               kvo_MultiStackTrace_DynStack_t* dyn) {
  for (uint32* guard : stack->LimitTable) {
    // Checked before anything is written, so a refused stack keeps its old state. A guard at Start
    // would put its second word at Start + 1, outside the stack.
    if (guard == stack->Start) {
      return KVO_MULTISTACKTRACE_NOK_LIMIT;
    }
  }
  Os_SuspendAllInterrupts();
  dyn->ScanResult = kNotMeasured;
  dyn->CurrentAddress = stack->End;
  for (uint32* guard : stack->LimitTable) {
    if (guard != NULL_PTR) {
      guard[0] = KVO_MULTISTACKTRACE_GUARD_WORD_0;
      guard[1] = KVO_MULTISTACKTRACE_GUARD_WORD_1;
    }
  }
  dyn->IniFlag = 1u;
  Os_ResumeAllInterrupts();
  return KVO_MULTISTACKTRACE_OK;
}

kvo_MultiStackTrace_Return_t kvo_MultiStackTrace_Prv_ScanStack(const kvo_MultiStackTrace_ConstStack_t* stack,
                                                               kvo_MultiStackTrace_DynStack_t* dyn) {
  if (dyn->IniFlag != 1u) {
    return KVO_MULTISTACKTRACE_NOK_INIT;
  }
  const boolean skip =
      (stack->SkipAddressScan_Cbk != NULL_PTR) ? stack->SkipAddressScan_Cbk(dyn->CurrentAddress) : FALSE;

  Os_SuspendAllInterrupts();
  uint32* const address = dyn->CurrentAddress;
  // Past the start the scan completes without reading: that word is no
  // longer part of the stack.
  bool done = address > stack->Start;
  if (!done) {
    const uint32 word = ReadWord(address);
    // Zero and the two guard values count as unused; otherwise an intact guard would be taken for
    // the high-water mark.
    done = word != 0u && word != KVO_MULTISTACKTRACE_GUARD_WORD_0 && word != KVO_MULTISTACKTRACE_GUARD_WORD_1 &&
           skip == FALSE;
  }
  if (done) {
    // The next pass begins at End again, and ScanResult holds until that pass completes. With 100
    // unused words from End upwards the mark is found on call 101, about one second in a 10 ms
    // task.
    dyn->ScanResult = address;
    dyn->CurrentAddress = stack->End;
  } else {
    dyn->CurrentAddress = address + 1;
  }
  Os_ResumeAllInterrupts();
  return KVO_MULTISTACKTRACE_OK;
}

kvo_MultiStackTrace_Return_t kvo_MultiStackTrace_Prv_GetStackInfo(
    const kvo_MultiStackTrace_ConstStack_t* stack, const kvo_MultiStackTrace_DynStack_t* dyn,
    kvo_MultiStackTrace_StackMeas_t* OutPointer) {
  if (dyn->IniFlag != 1u) {
    return KVO_MULTISTACKTRACE_NOK_INIT;
  }
  uint8 reached = 0u;
  for (uint32 i = 0; i < KVO_MULTISTACKTRACE_NUM_LIMITS; ++i) {
    const uint32* guard = stack->LimitTable[i];
    if (guard != NULL_PTR && !GuardIntact(guard)) {
      // Damage at limits 0 and 2 gives 0x05; the eight limits just fill the uint8.
      reached = static_cast<uint8>(reached | (1u << i));
    }
  }
  OutPointer->CheckWordReached = reached;
  const uint32* result = dyn->ScanResult;
  // The mark's distance from End is the unused space: 100 words above End gives 400 bytes. A pass
  // that ran past Start stored Start + 1, which gives the size of the whole area.
  OutPointer->FreeSpace =
      (result == kNotMeasured)
          ? 0xFFFFFFFFu
          : static_cast<uint32>(reinterpret_cast<uintptr_t>(result) - reinterpret_cast<uintptr_t>(stack->End));
  return KVO_MULTISTACKTRACE_OK;
}

// StackId indexes both tables directly and must be below the number of stacks; ForEachStack keeps
// to that range.
kvo_MultiStackTrace_Return_t kvo_MultiStackTrace_InitStack_Intern(uint32 StackId) {
  return kvo_MultiStackTrace_Prv_InitStack(&kvo_MultiStackTrace_ConstStackTable[StackId],
                                           &kvo_MultiStackTrace_DynStackTable[StackId]);
}

kvo_MultiStackTrace_Return_t kvo_MultiStackTrace_ScanStack_Intern(uint32 StackId) {
  return kvo_MultiStackTrace_Prv_ScanStack(&kvo_MultiStackTrace_ConstStackTable[StackId],
                                           &kvo_MultiStackTrace_DynStackTable[StackId]);
}

kvo_MultiStackTrace_Return_t kvo_MultiStackTrace_InitCoreLocalStacks(void) {
  const uint32 core = Os_Get_CoreID();
  return ForEachStack([core](const kvo_MultiStackTrace_ConstStack_t& s) { return s.CoreId == core; },
                      kvo_MultiStackTrace_InitStack_Intern);
}

kvo_MultiStackTrace_Return_t kvo_MultiStackTrace_ScanCoreLocalStacks(void) {
  const uint32 core = Os_Get_CoreID();
  return ForEachStack([core](const kvo_MultiStackTrace_ConstStack_t& s) { return s.CoreId == core; },
                      kvo_MultiStackTrace_ScanStack_Intern);
}

kvo_MultiStackTrace_Return_t kvo_MultiStackTrace_ScanAllStacks(void) {
  // Moves the same CurrentAddress as the core-local scan, so a stack served by both advances one
  // word for each call of either.
  return ForEachStack(
      [](const kvo_MultiStackTrace_ConstStack_t& s) { return s.CoreId != KVO_MULTISTACKTRACE_NO_CORE; },
      kvo_MultiStackTrace_ScanStack_Intern);
}

kvo_MultiStackTrace_Return_t kvo_MultiStackTrace_GetStackInfo(uint8 StackId,
                                                              kvo_MultiStackTrace_StackMeas_t* OutPointer) {
  if (StackId >= KVO_MULTISTACKTRACE_NUM_STACKS) {
    return KVO_MULTISTACKTRACE_NOK_ID;
  }
  return kvo_MultiStackTrace_Prv_GetStackInfo(&kvo_MultiStackTrace_ConstStackTable[StackId],
                                              &kvo_MultiStackTrace_DynStackTable[StackId], OutPointer);
}

}  // extern "C"
