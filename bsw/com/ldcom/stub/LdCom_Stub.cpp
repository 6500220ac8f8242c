// Stand-in for the large-data communication until it lands: its services
// answer what an uninitialised module answers.
#include "LdCom.h"
#include "vecu_Stub.h"

extern "C" void LdCom_Init(const LdCom_ConfigType* ConfigPtr) {
  (void)ConfigPtr;
  VECU_STUB_RECORD();
}
