// The CAN port: the ECU's CAN controllers served as buses over TCP in the
// ASCII line protocol of remote CAN daemons ("< open can0 >", "< rawmode >",
// "< send ... >", "< frame ... >"), beside the tool server.
//
// The port reaches the controllers as a tool does: it hears the frames they
// send through their "Tx" events and hands them the frames of its clients
// through their "ReceiveBusFrame" action, whose "BusFrame" event tells every
// client and tool of them. Frames a tool puts on a controller with
// "ReceiveCanFrame" (the CAN bridge's) are heard by the port's clients.
// Each controller's "Baudrate" event gives the bit rate its bus carries:
// the clients together get what the frames of the ECU and the tools leave
// of it.
//
// Threads: one port thread owns every connection. The event paths (any
// thread, the application thread included) only copy a frame into a bounded
// queue and wake the port thread; they never wait for a client.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

#include "woboVM_Types.h"

namespace wobovm {

// What the port needs of the machine. Calls come from the port thread.
class PortHost {
 public:
  virtual ~PortHost() = default;
  // The id of the device with this name; false when there is none.
  virtual bool findDevice(const std::string& name, woboDevID& id) = 0;
  // One action, dispatched serially with the tool server's; it is not
  // reported back to the port as a tool's frame. False, with nothing
  // dispatched, when `giveUp` is set while it waits for the dispatcher: a
  // tool's directed step holds that through the ECU's reset, whose end
  // waits for the port's thread.
  virtual bool portAction(woboDevID dev, woboAction& action, const std::atomic<bool>& giveUp,
                          woboErrType& result) = 0;
};

struct CanPortOptions {
  std::string bindAddress = "127.0.0.1";
  uint16_t port = 29536;
  std::string portFile;  // empty: none
};

class CanPort {
 public:
  // Controller device events and actions the port uses.
  static constexpr woboEventID kTxEvent = 4;
  static constexpr woboEventID kBusFrameEvent = 6;
  static constexpr woboActionID kReceiveCanFrame = 5;
  static constexpr woboActionID kReceiveBusFrame = 9;
  static constexpr woboEventID kClockTicksEvent = 3;
  static constexpr woboEventID kStateEvent = 1;
  static constexpr woboEventID kBaudrateEvent = 7;

  explicit CanPort(PortHost& host);
  ~CanPort();
  CanPort(const CanPort&) = delete;
  CanPort& operator=(const CanPort&) = delete;

  // Binds, listens, writes the port file and starts the port thread. False
  // (with a reason) when it cannot listen.
  bool start(const CanPortOptions& options, std::string& error);
  // The bound port (0 when the port does not run).
  uint16_t port() const;
  // Closes every connection and joins the port thread. Idempotent.
  void stop();

  // As the ECU's reset begins: what the clients send from here on waits,
  // unread, for the start after the reset, which takes it once its
  // controllers have started.
  void holdInput();
  // Just before the process re-executes itself for an ECU reset (the
  // application thread, with the port's clients still connected): the port
  // thread stops, and the listening socket and every connection stay open
  // across the exec, with what each client has pending, for the next
  // start's start() to serve on. False when the port does not run.
  bool handOver();

  // A raised event (any thread): the controllers' transmissions and the
  // clock's ticks are taken, everything else costs one comparison.
  void onEvent(woboDevID dev, const woboEvent& event);
  // A tool's action on a device, before it is dispatched (the tool server's
  // thread): a frame a tool puts on a controller is heard by the clients on
  // its bus, whether the controller takes it or not.
  void onToolAction(woboDevID dev, const woboAction& action);

  // The port's counters, one "name=value" a line, the first "port=N" (or
  // "port=off").
  std::string counters() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace wobovm
