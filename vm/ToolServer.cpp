// Placeholder until the tool server lands.
#include "ToolServer.h"
namespace wobovm {
struct ToolServer::Impl {};
ToolServer::ToolServer(ServerHost&) : impl_(std::make_unique<Impl>()) {}
ToolServer::~ToolServer() = default;
bool ToolServer::start(const ServerOptions&, std::string& error) { error = "not built"; return false; }
uint16_t ToolServer::port() const { return 0; }
void ToolServer::stop() {}
void ToolServer::publish(const woboEvent&) {}
bool ToolServer::hasSubscribers() const { return false; }
}  // namespace wobovm
