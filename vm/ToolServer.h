// The tool server: ECU messages over TCP, device 0 queries, event push.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "woboVM_Types.h"

namespace wobovm {

// What the server needs of the machine. Calls come from the server thread.
class ServerHost {
 public:
  virtual ~ServerHost() = default;
  // One tool action or poll, dispatched serially under the machine's
  // dispatcher lock. The record's payload is set up by the server.
  virtual woboErrType toolAction(woboDevID dev, woboAction& action) = 0;
  virtual woboErrType toolState(woboDevID dev, woboEvent& event) = 0;
  // Registered devices, meta device and interrupt controllers included.
  virtual std::size_t deviceCount() = 0;
  enum class Text { Name, Info, Actions, Events };
  // False for an unknown id.
  virtual bool deviceText(woboDevID dev, Text which, std::string& out) = 0;
  // The "Terminate" action of device 0.
  virtual void terminateRun() = 0;
  // Milliseconds since the library was loaded.
  virtual woboTimestamp now() = 0;
  // The CAN port's "CanPort" state of device 0.
  virtual std::string canPortState() { return "port=off"; }
};

struct ServerOptions {
  std::string bindAddress = "127.0.0.1";
  uint16_t port = 17185;
  std::string portFile;  // empty: none
};

class ToolServer {
 public:
  explicit ToolServer(ServerHost& host);
  ~ToolServer();
  ToolServer(const ToolServer&) = delete;
  ToolServer& operator=(const ToolServer&) = delete;

  // Binds, listens, writes the port file and starts the server thread.
  // False (with a reason) when it cannot listen.
  bool start(const ServerOptions& options, std::string& error);
  // The bound port (0 before start).
  uint16_t port() const;
  // Sends the terminate message to every event receiver, closes every
  // connection and joins the server thread. Idempotent.
  void stop();
  // Called for every raised event (any thread, possibly the application
  // thread inside the library): cheap when nobody subscribed; never blocks
  // on a tool. The payload is copied.
  void publish(const woboEvent& event);
  // Whether any tool subscribed to anything (fast path of _RaiseEvent).
  bool hasSubscribers() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace wobovm
