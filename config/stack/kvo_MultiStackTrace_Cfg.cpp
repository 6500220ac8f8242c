// The supervised stack of this ECU: one stack of core 0 over the words that
// stand for the target's first stack section, with guards at both ends.
//
// The four sections lie in one record so that their order is fixed: the
// first section's begin lies above its end, so End lies above Start and
// every scan step completes at once.
#include <cstddef>

#include "kvo_MultiStackTrace.h"

namespace {

struct StackSections {
  uint32 end_stack2[KVO_MULTISTACKTRACE_SECTION_WORDS];
  uint32 begin_stack2[KVO_MULTISTACKTRACE_SECTION_WORDS];
  uint32 end_stack1[KVO_MULTISTACKTRACE_SECTION_WORDS];
  uint32 begin_stack1[KVO_MULTISTACKTRACE_SECTION_WORDS];
};
static_assert(offsetof(StackSections, end_stack1) ==
                  offsetof(StackSections, begin_stack2) + sizeof(uint32) * KVO_MULTISTACKTRACE_SECTION_WORDS,
              "the word below the first section's end is the last word of the second section's begin");

StackSections g_sections;

}  // namespace

uint32 (&__ghsbegin_stack1)[KVO_MULTISTACKTRACE_SECTION_WORDS] = g_sections.begin_stack1;
uint32 (&__ghsend_stack1)[KVO_MULTISTACKTRACE_SECTION_WORDS] = g_sections.end_stack1;
uint32 (&__ghsbegin_stack2)[KVO_MULTISTACKTRACE_SECTION_WORDS] = g_sections.begin_stack2;
uint32 (&__ghsend_stack2)[KVO_MULTISTACKTRACE_SECTION_WORDS] = g_sections.end_stack2;

extern "C" {

const kvo_MultiStackTrace_ConstStack_t kvo_MultiStackTrace_ConstStackTable[KVO_MULTISTACKTRACE_NUM_STACKS] = {
    {
        0u,
        // Start: the word just below the first section's end.
        &g_sections.begin_stack2[KVO_MULTISTACKTRACE_SECTION_WORDS - 1u],
        // End: the first word of the first section's begin.
        &g_sections.begin_stack1[0],
        {&g_sections.begin_stack1[0], &g_sections.end_stack1[0], nullptr, nullptr, nullptr, nullptr,
         nullptr, nullptr},
        nullptr,
    },
};

kvo_MultiStackTrace_DynStack_t kvo_MultiStackTrace_DynStackTable[KVO_MULTISTACKTRACE_NUM_STACKS];

}  // extern "C"
