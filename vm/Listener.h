// The listening socket of the library's TCP servers (the tool server, the
// CAN port).
#pragma once

#include <cstdint>
#include <string>

namespace wobovm {

// Binds a non-blocking TCP socket to `bindAddress`:`port` (0: a free port)
// and listens; writes the port actually bound to `portFile` when one is set
// (beside it and renamed, so that a reader never sees half a number). The
// socket, with the bound port in `bound`; -1, with the reason in `error`,
// when any step fails.
int listenTcp(const std::string& bindAddress, uint16_t port, const std::string& portFile, uint16_t& bound,
              std::string& error);

}  // namespace wobovm
