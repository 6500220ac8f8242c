// Helpers of the recording doubles (spies/). A double answers what an
// uninitialised module answers; built with VECU_STUB_SPY (the <module>_spy
// libraries) each of its calls also records its name, in call order, for
// tests to read.
#pragma once

#include "Std_Types.h"

extern "C" {
// The recorder of the spy variants. Names are string literals (not copied).
// When the buffer is full further calls are counted but not stored.
void VecuStubSpy_Record(const char* name);
uint32 VecuStubSpy_Count(void);
const char* VecuStubSpy_At(uint32 index);
void VecuStubSpy_Clear(void);
// Called after each recorded call (null: none), so that a test can act at
// that point, as a preempting task or interrupt would.
typedef void (*VecuStubSpy_Hook)(const char* name);
void VecuStubSpy_SetHook(VecuStubSpy_Hook hook);
}

#ifdef VECU_STUB_SPY
#define VECU_STUB_RECORD() VecuStubSpy_Record(__func__)
#else
#define VECU_STUB_RECORD() ((void)0)
#endif

// A stubbed service without arguments and result (a main function, a
// runnable): it does nothing. Used with the X-macro lists of the stubs.
#define VECU_STUB_VOID(name) \
  extern "C" void name(void) { VECU_STUB_RECORD(); }

// A stubbed service that ignores its arguments (listed by their types only)
// and has no result.
#define VECU_STUB_IGNORE(name, ...) \
  extern "C" void name(__VA_ARGS__) { VECU_STUB_RECORD(); }

// A stubbed service that ignores its arguments (listed by their types only)
// and always gives the same answer.
#define VECU_STUB_ANSWER(type, name, answer, ...) \
  extern "C" type name(__VA_ARGS__) {            \
    VECU_STUB_RECORD();                          \
    return answer;                               \
  }
