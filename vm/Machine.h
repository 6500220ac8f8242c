// The virtual machine: cores with their application threads and interrupt
// controllers, uninterruptible sections, the device registry, event
// observers, the end of the run, and the tool server it owns.
//
// All state lives in one Machine object, so tests can build fresh machines;
// the library's entry points act on one global instance (Entry.cpp).
#pragma once

#include <pthread.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "CanPort.h"
#include "Options.h"
#include "ToolServer.h"
#include "woboVM_Types.h"

namespace wobovm {

// Milliseconds since the library was loaded (wraps after 49 days).
woboTimestamp msSinceLoad();

class Machine final : public ServerHost, public PortHost {
 public:
  static constexpr unsigned kMaxCores = 4;
  static constexpr std::size_t kMaxDevices = 1024;
  static constexpr unsigned kMaxObservers = 64;
  static constexpr woboDevID kNoDevice = 0xFFFF;
  static constexpr uint16_t kAny = 0xFFFF;

  Machine();
  // Ends the run if it is still going, stops the tool server and joins the
  // application threads: their entries must return once the run has ended.
  ~Machine() override;
  Machine(const Machine&) = delete;
  Machine& operator=(const Machine&) = delete;

  // Start-up and run.
  woboErrType initialize(woboAppEntry entry, int argc, const woboTextPtr* argv,
                         const woboVectorTable* table);
  woboInt addCore(woboAppEntry entry, const woboVectorTable* table);
  woboInt start();
  woboInt startCore(woboUInt core);
  void terminate();

  // Devices and events.
  woboDevID registerDevice(woboTextPtr name, woboTextPtr info, woboTextPtr events,
                           woboTextPtr actions, woboActionCallback onAction,
                           woboStateCallback onState, void* tag);
  woboErrType sendAction(woboDevID dev, woboAction* action);
  woboErrType getState(woboDevID dev, woboEvent* event);
  woboErrType raiseEvent(woboDevID dev, woboEvent* event);
  woboInt eventRegister(woboDevID dev, woboEventID event, woboEventNotify notify, void* tag);
  woboErrType eventUnregister(woboInt handle);
  woboErrType hookEvent(woboDevID dev, woboEventID event, woboBoolean publish);
  woboErrType hookEventNotifications(woboEventNotify notify, void* tag);

  // Sections, idling, threads.
  void enterSection();
  void leaveSection();
  void enterGlobalSection();
  void leaveGlobalSection();
  woboBoolean isIdle(wobomillisecond msecs);
  void endIdleWait();
  woboErrType spawnThread(woboThreadFunc func);

  // Queries.
  woboDevID coreIcuId(woboUInt core) const;
  woboUInt coreId() const;
  woboUInt coreCount() const;
  bool isAppThread() const;
  bool isAppFinished() const;
  bool isAppRunning() const;
  void* userStackBase() const;

  // Interrupt controller of the calling thread's core.
  volatile woboBoolean* setDeferVar(volatile woboBoolean* var);
  woboIntPriority setIpl(woboIntPriority level);
  woboIntPriority getIpl() const;
  void setIrqMask(woboVecNumber vector);
  void clearIrqMask(woboVecNumber vector);
  void setIrqPending(woboVecNumber vector);
  void clearIrqPending(woboVecNumber vector);
  bool isIrqPending(woboVecNumber vector) const;

  // What SIGINT and SIGTERM do: the run is to finish. Async-signal-safe.
  void stopSignal();
  // The delivery signal arrived on the calling thread (signal context).
  void onKickSignal();

  // The options read by initialize().
  const Options& options() const;
  // The tool server's port (0 when it does not run).
  uint16_t serverPort() const;
  // The CAN port's port (0 when it does not run).
  uint16_t canPort() const;

  // ServerHost.
  woboErrType toolAction(woboDevID dev, woboAction& action) override;
  woboErrType toolState(woboDevID dev, woboEvent& event) override;
  std::size_t deviceCount() override;
  bool deviceText(woboDevID dev, Text which, std::string& out) override;
  void terminateRun() override;
  woboTimestamp now() override;
  std::string canPortState() override;

  // PortHost.
  bool findDevice(const std::string& name, woboDevID& id) override;
  bool portAction(woboDevID dev, woboAction& action, const std::atomic<bool>& giveUp,
                  woboErrType& result) override;

 private:
  struct State;
  struct Core;
  struct Device;
  class Scope;
  class ToolBusy;

  woboErrType dispatchAction(woboDevID dev, woboAction& action);

  Core* currentCore() const;
  Core& callingCore() const;
  Device* device(woboDevID dev) const;
  woboDevID addDevice(std::unique_ptr<Device> d);
  void startDevice(Device& d);
  woboErrType icuAction(Core& c, woboActionID action, uint32_t vector);
  woboErrType icuState(Core& c, woboEvent& event);
  bool gateOpen(const Core& c) const;
  bool aboveIpl(const Core& c) const;
  bool deliverable(const Core& c) const;
  bool heldByOthers(const Core& c) const;
  bool holdsGlobalSection(pthread_t self) const;
  void waitForOtherSections(const Core& c) const;
  int deliverOn(Core& c);
  void kick(Core& c);
  void wakeIdle();
  void endRun();
  int runCore0();
  bool startAppThread(Core& c);
  static void* appThreadMain(void* arg);

  std::unique_ptr<State> s_;
};

}  // namespace wobovm
