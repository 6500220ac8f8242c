// The host-adapter Ethernet behind provider 0. The mapping file
// "EthCtrl_PhyAddrMap.txt" beside the executable binds hardware ids to host
// network interfaces by MAC address; a bound controller exchanges whole
// frames with its interface through the packet-capture library on the
// driver's worker thread: frames the ECU sends are injected into the
// interface, frames captured there (incoming only) pass the destination
// filter into the receive ring. The controller model is the virtual bus's;
// a hardware id without an opened interface is not present here, so the
// Ethernet driver falls back to the virtual bus for it.
#pragma once

#include <cstdio>

#include "Eth_Bus.h"
#include "Mcal_Event.h"

struct Eth_Interface_Info {
  uint8 phyAddr[6];
  char name[256];
};

// Reading the mapping lines from a stream instead of the file (tests).
extern bool Eth_MacAddr_TestFlag;
extern FILE* Eth_MacListfp;

class Eth_Real_Driver : public Eth_Bus_Driver {
 public:
  Eth_Real_Driver();

  // Starts the driver on first use: reads the mapping, lists the host's
  // interfaces, opens the bound ones and starts the worker.
  bool IsControllerPresent(uint32 hwId) override;

  // The steps of the start, public for tests.
  bool IsWinPcapInstalled();
  void GetEthInterfaceInfo();
  void GetPhyAddressFromList();
  void GetEthernetAdapterAddressInfo();
  void CheckPhyAddressPresent();
  const Eth_Interface_Info& Binding(unsigned hwId) const { return m_EthController[hwId]; }

  // One pass of the worker over the enabled controllers: send what is
  // queued, then take at most one captured packet each.
  void ProcessControllers();

 protected:
  void Signal() override;

 private:
  void Initialise();
  void TransmitFrames(Eth_Bus_Controller* ctrl);
  void ReceiveFrames(Eth_Bus_Controller* rxCtrl);
  // Waits for the wake event or a capture handle, at most msTimeout.
  void WaitForEvent(Mcal_Event& event, uint32 msTimeout);
  static void WorkerThread();
  static void Teardown();

  Eth_Interface_Info m_EthController[kMaxControllers];
  Eth_Interface_Info m_WinAdapter[kMaxControllers];
  Mcal_Event m_ThreadEvent;
};

extern Eth_Real_Driver Eth_Real;

// Parses the mapping lines of one stream into the 16 addresses (those of
// unbound ids stay zero): at most 64 lines containing "EthCtrl", read in
// pieces of 255 characters; "EthCtrl<id>" with id 0 to 15 and no further
// digit, then "=", then up to six hexadecimal tokens split at blanks, tabs,
// colons and hyphens. Sets bound[id] for every id a line names.
void Eth_ParsePhyAddrMap(FILE* stream, uint8 (*addresses)[6], bool* bound);

class Eth_RealHw : public Eth_BusHw {
 public:
  Eth_RealHw(Eth_Hwp_UpCall UpCall, uint32 Context, uint32 HwId);
  // The address of a bound controller is its interface's: it cannot change.
  void SetPhyAddr(const uint8* PhysAddrPtr) override;
};

class RealEth_HwProvider : public Eth_HwProvider {
 public:
  RealEth_HwProvider();
  bool IsHardwareHere(uint32 HwId) override;
  bool IsHardwarePresent(uint32 HwId) override;
  Eth_Hw* GetHardware(Eth_Hwp_UpCall UpCall, uint32 Context, uint32 HwId) override;
};
