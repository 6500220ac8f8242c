// Stand-in for the ECU state manager until it lands: no drivers and no OS to
// start, so the application thread stays in the idle step for ever (which
// ends the run once the application has finished).
#include "EcuM.h"

#include "woboVM.h"

extern "C" void EcuM_Init(void) {
  for (;;) {
    woboIsIdle(5);
  }
}
