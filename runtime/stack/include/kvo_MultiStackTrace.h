// Stack supervision: finds, one word per call, how deep a stack has been used
// (its high-water mark), and whether the guard words placed at its limits
// were overwritten.
#pragma once

#include "Std_Types.h"

typedef uint8 kvo_MultiStackTrace_Return_t;
#define KVO_MULTISTACKTRACE_OK ((kvo_MultiStackTrace_Return_t)0u)
// A guard position equals the stack start.
#define KVO_MULTISTACKTRACE_NOK_LIMIT ((kvo_MultiStackTrace_Return_t)1u)
// The stack is not initialised.
#define KVO_MULTISTACKTRACE_NOK_INIT ((kvo_MultiStackTrace_Return_t)2u)
// No stack with that id.
#define KVO_MULTISTACKTRACE_NOK_ID ((kvo_MultiStackTrace_Return_t)3u)

#define KVO_MULTISTACKTRACE_NUM_LIMITS 8u
#define KVO_MULTISTACKTRACE_NO_CORE 0xFFFFFFFFu

// Tells the scan to pass over the word at the address.
typedef boolean (*kvo_MultiStackTrace_SkipAddressScan_Cbk_t)(const uint32* address);

// One supervised stack (constant).
typedef struct {
  uint32 CoreId;   // owning core, KVO_MULTISTACKTRACE_NO_CORE for none
  uint32* Start;   // the word where the stack begins (its top)
  uint32* End;     // the deepest word allowed
  uint32* LimitTable[KVO_MULTISTACKTRACE_NUM_LIMITS];  // guard positions (two words each), or null
  kvo_MultiStackTrace_SkipAddressScan_Cbk_t SkipAddressScan_Cbk;  // optional
} kvo_MultiStackTrace_ConstStack_t;

// The scan state of one stack.
typedef struct {
  uint32* ScanResult;      // deepest used word found by the last completed scan; all ones before
  uint32* CurrentAddress;  // the next word to examine
  uint8 IniFlag;           // 1 once initialised
} kvo_MultiStackTrace_DynStack_t;

typedef struct {
  uint32 FreeSpace;        // bytes; all ones while not yet measured
  uint8 CheckWordReached;  // bit i: the guard words of limit i were overwritten
} kvo_MultiStackTrace_StackMeas_t;

// The two guard words, the first at the guard position, the second after it.
#define KVO_MULTISTACKTRACE_GUARD_WORD_0 0x5AA5C33Cu
#define KVO_MULTISTACKTRACE_GUARD_WORD_1 0xA55A3CC3u

// The words that stand for the target's stack sections.
#define KVO_MULTISTACKTRACE_SECTION_WORDS 1000u

extern uint32 (&__ghsbegin_stack1)[KVO_MULTISTACKTRACE_SECTION_WORDS];
extern uint32 (&__ghsend_stack1)[KVO_MULTISTACKTRACE_SECTION_WORDS];
extern uint32 (&__ghsbegin_stack2)[KVO_MULTISTACKTRACE_SECTION_WORDS];
extern uint32 (&__ghsend_stack2)[KVO_MULTISTACKTRACE_SECTION_WORDS];

#define KVO_MULTISTACKTRACE_NUM_STACKS 1u

extern "C" {
extern const kvo_MultiStackTrace_ConstStack_t
    kvo_MultiStackTrace_ConstStackTable[KVO_MULTISTACKTRACE_NUM_STACKS];
extern kvo_MultiStackTrace_DynStack_t kvo_MultiStackTrace_DynStackTable[KVO_MULTISTACKTRACE_NUM_STACKS];

// Initialises the stacks of the calling core (once, before the OS starts).
kvo_MultiStackTrace_Return_t kvo_MultiStackTrace_InitCoreLocalStacks(void);
// One scan step for each stack of the calling core (10 ms task).
kvo_MultiStackTrace_Return_t kvo_MultiStackTrace_ScanCoreLocalStacks(void);
// One scan step for each stack that belongs to a core.
kvo_MultiStackTrace_Return_t kvo_MultiStackTrace_ScanAllStacks(void);
kvo_MultiStackTrace_Return_t kvo_MultiStackTrace_GetStackInfo(uint8 StackId,
                                                              kvo_MultiStackTrace_StackMeas_t* OutPointer);

kvo_MultiStackTrace_Return_t kvo_MultiStackTrace_InitStack_Intern(uint32 StackId);
kvo_MultiStackTrace_Return_t kvo_MultiStackTrace_ScanStack_Intern(uint32 StackId);

// The same on a given stack record (the configured ones and tests).
kvo_MultiStackTrace_Return_t kvo_MultiStackTrace_Prv_InitStack(const kvo_MultiStackTrace_ConstStack_t* stack,
                                                               kvo_MultiStackTrace_DynStack_t* dyn);
kvo_MultiStackTrace_Return_t kvo_MultiStackTrace_Prv_ScanStack(const kvo_MultiStackTrace_ConstStack_t* stack,
                                                               kvo_MultiStackTrace_DynStack_t* dyn);
kvo_MultiStackTrace_Return_t kvo_MultiStackTrace_Prv_GetStackInfo(
    const kvo_MultiStackTrace_ConstStack_t* stack, const kvo_MultiStackTrace_DynStack_t* dyn,
    kvo_MultiStackTrace_StackMeas_t* OutPointer);
}
