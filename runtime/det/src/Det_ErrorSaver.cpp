// The project's hook for development errors: nothing is done with them here.
#include "Det.h"

extern "C" void Det_ErrorSaver(uint16 ModuleId, uint8 InstanceId, uint8 ApiId, uint8 ErrorId) {
  (void)ModuleId;
  (void)InstanceId;
  (void)ApiId;
  (void)ErrorId;
}
