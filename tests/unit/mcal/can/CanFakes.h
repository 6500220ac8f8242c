// Recording stand-ins for what the CAN driver calls: the virtual-machine
// call layer (the shared fake, with the global section a real recursive
// lock), the development error tracer, the diagnostic event manager, the
// logger and the CAN interface above the driver.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "Can_GeneralTypes.h"
#include "FakeVm.h"
#include "woboVM_Types.h"

namespace canfake {

using Raised = fakevm::Raised;

// A call of the CAN interface, or of the tracer.
struct Call {
  std::string what;  // "Rx", "TxConf", "BusOff", "Mode", "Det"
  uint32_t a = 0, b = 0, c = 0, d = 0;
  std::vector<uint8_t> data;
};

woboDevID IdOf(const std::string& name);
std::string ActionsText(const std::string& name);
std::string EventsText(const std::string& name);
std::string InfoText(const std::string& name);
// Sends the start control action to every registered device.
void StartDevices();

std::vector<Raised> RaisedOf(woboDevID dev, woboEventID event);
std::vector<Call> Calls(const std::string& what = "");
void Clear();

woboErrType Action(woboDevID dev, woboActionID id, const void* payload, std::size_t len);
woboErrType Poll(woboDevID dev, woboEventID id, std::vector<uint8_t>& out);

// woboSpawnThread: 0 = record only, 1 = run the thread, 2 = fail.
void SetSpawnMode(int mode);
unsigned SpawnCount();
void SetAppFinished(bool on);
// Runs on every woboYield (the tests let the worker make its pass there).
void SetYieldHook(std::function<void()> hook);
// Runs inside CanIf_TxConfirmation (a CAN interface that sends a buffered frame).
void SetTxConfirmationHook(std::function<void(PduIdType)> hook);
std::vector<std::string> Errors();  // mcal_error lines
// Called with every raised event, on the raising thread (null: none).
void SetRaiseHook(void (*hook)(woboDevID dev, woboEventID event));
// Whether raised events and calls are kept (benchmarks switch it off).
void SetRecording(bool on);
// CanIf_RxIndication calls so far, recorded or not.
uint64_t RxIndications();

}  // namespace canfake
