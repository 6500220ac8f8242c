// The virtual Ethernet bus behind provider 1: 16 controllers in groups of
// four hardware ids (0-3, 4-7, 8-11, 12-15). A frame one controller sends is
// carried by the bus's worker thread to every controller of its group whose
// destination filter accepts it, the sender included; nothing crosses groups
// and nothing leaves the process.
#pragma once

#include "Eth_Bus.h"
#include "Mcal_Event.h"

class Eth_Virtual_Driver : public Eth_Bus_Driver {
 public:
  Eth_Virtual_Driver() : Eth_Bus_Driver(false) {}

  // Starts the bus on first use.
  bool IsControllerPresent(uint32 hwId) override;
  // One pass of the worker: every enabled controller's queued frames.
  void ProcessControllers();
  // Delivers the queued frames of one controller to its group.
  void TransmitFrames(Eth_Bus_Controller* ctrl, unsigned int hwId);

 protected:
  void Signal() override { m_ThreadEvent.Signal(); }

 private:
  void Initialise();
  static void WorkerThread();
  static void Teardown();

  Mcal_Event m_ThreadEvent;
};

extern Eth_Virtual_Driver Eth_Virtual;

class Eth_VirtualHw : public Eth_BusHw {
 public:
  Eth_VirtualHw(Eth_Hwp_UpCall UpCall, uint32 Context, uint32 HwId);
};

class Eth_Virtual_HwProvider : public Eth_HwProvider {
 public:
  Eth_Virtual_HwProvider();
  bool IsHardwareHere(uint32 HwId) override;
  bool IsHardwarePresent(uint32 HwId) override;
  Eth_Hw* GetHardware(Eth_Hwp_UpCall UpCall, uint32 Context, uint32 HwId) override;
};
