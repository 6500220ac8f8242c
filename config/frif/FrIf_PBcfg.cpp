// The FlexRay interface's post-build root, handed to its init by the ECU
// state manager. It holds no production-error ids (all zero); the interface
// works from its constant tables.
#include "FrIf_Cfg.h"

extern "C" {
const FrIf_ConfigType FrIf_PbCfg_as[1] = {};
}
