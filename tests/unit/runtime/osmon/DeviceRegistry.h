/*
 * Describes a registered virtual device and finds one by its ID.
 */
#pragma once

#include <string>

#include "woboVM_Types.h"

namespace registry {
struct Registered {
  woboDevID id;
  std::string name, info, events, actions;
  void* tag;
};
// Null for an unknown ID. A later registration may move the records, so don't keep the pointer
// across one.
const Registered* Find(woboDevID id);
}  // namespace registry
