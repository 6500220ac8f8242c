// What the owners of the test configuration were called with.
#pragma once

#include <vector>

#include "EthIf.h"

struct OwnerCall {
  const char* what;  // "rx" or "conf"
  uint8 ctrl;
  uint16 typeOrBuf;
  const uint8* data;
  uint16 len;
};
extern std::vector<OwnerCall> ownerCalls;
