/*
 * Lets a test decide what the kernel's tasks do. A task entry passes its index to Run, which calls
 * the body stored in the shared map; an index without a body, or with an empty one, returns at
 * once. The remaining hooks do nothing or return a fixed result, except the timer stimulation,
 * which calls tickBody when it is set.
 */
#include "MeasureNeighbours.h"

#include "woboVM.h"

namespace measurefakes {
std::map<unsigned, std::function<void()>> bodies;
std::function<void()> tickBody;

namespace {
void Run(unsigned index) {
  if (auto it = bodies.find(index); it != bodies.end() && it->second) {
    // The copy keeps the callable alive if the body replaces or clears its own map entry while it
    // runs.
    std::function<void()> body = it->second;
    body();
  }
}
}  // namespace
}  // namespace measurefakes

extern "C" {
// The clock learns of a halt; the kernel tests have no clock.
void woboSystemClock_ApplicationHalted(void) {}
void Os_Entry_Cont_BswStart_10ms(void) { measurefakes::Run(0); }
void Os_Entry_Cont_SBTLwiRte_10ms(void) { measurefakes::Run(1); }
void Os_Entry_Os_Task_1000ms(void) { measurefakes::Run(2); }
void Os_Entry_Os_Task_100ms(void) { measurefakes::Run(3); }
void Os_Entry_Os_Task_25ms(void) { measurefakes::Run(4); }
void Os_Entry_Os_Task_20ms(void) { measurefakes::Run(5); }
void Os_Entry_Os_Task_10ms(void) { measurefakes::Run(6); }
void Os_Entry_Cont_SBTLwiRte_MSE(void) { measurefakes::Run(7); }
void Os_Entry_Os_Task_5ms(void) { measurefakes::Run(8); }
void Os_Entry_Os_Task_2ms(void) { measurefakes::Run(9); }
void Os_Entry_Os_Task_MSE(void) { measurefakes::Run(10); }
void Os_Entry_Os_Task_Init(void) { measurefakes::Run(11); }

void Rte_TimerStimulation(void) {
  if (measurefakes::tickBody) measurefakes::tickBody();
}
void EcuM_StartupTwo(void) {}
void Ecu_OrderlyShutdown(void) {}
woboUInt VECU_GetNrCounters(void) { return 0; }
Std_ReturnType VECU_Counter_Start(woboUInt) { return E_OK; }
void vAssertCalled(unsigned long, const char*) {}
}
