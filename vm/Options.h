// Command-line options of the virtual-machine library (the arguments that
// start with "--vm-"; all others belong to the process).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "vecu_CommandLine.h"

namespace wobovm {

enum class Delivery {
  Async,   // delivery points and preemption by a signal to the application thread
  Points,  // delivery points only (deterministic)
};

struct Options {
  std::string bindAddress = "127.0.0.1";
  uint16_t port = 17185;
  std::string portFile;  // empty: none
  bool server = true;
  // The CAN port, on the tool server's bind address.
  uint16_t canPortNumber = 29536;
  std::string canPortFile;  // empty: none
  bool canPort = true;
  Delivery delivery = Delivery::Async;
  uint32_t runLimitMs = 0;  // 0: no limit
  uint32_t stopGraceMs = 10000;
};

// Reads one argument into `options` when it is a well-formed "--vm-" option;
// for a malformed one `expects` says what the option takes. The process's
// start-up check asks the same about every argument.
VecuArgument readOption(std::string_view arg, Options& options, std::string& expects);

// Reads the "--vm-" arguments of a command line. Every malformed or unknown
// one is described in `problems` and otherwise ignored. Null arguments are
// skipped.
Options parseOptions(int argc, const char* const* argv, std::vector<std::string>& problems);

}  // namespace wobovm
