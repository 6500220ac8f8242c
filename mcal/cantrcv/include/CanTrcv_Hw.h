// The transceiver driver's view of its transceivers: the abstract hardware,
// the virtual transceiver that only keeps registers, and the providers.
#pragma once

#include "CanTrcv.h"
#include "MCAL_HwProvider.h"

// The driver keeps one object per channel in CanTransceiver and calls it inside VECUAutoLock, so
// an implementation is not entered by two services at once.
class CanTrcv_Hw {
 public:
  CanTrcv_Hw() = default;
  // Must stay virtual: CanTrcv_Init_helper deletes transceivers through a CanTrcv_Hw pointer.
  virtual ~CanTrcv_Hw() = default;
  // A transceiver belongs to a single slot of the driver and is deleted there, so copies are ruled
  // out.
  CanTrcv_Hw(const CanTrcv_Hw&) = delete;
  CanTrcv_Hw& operator=(const CanTrcv_Hw&) = delete;

  // Null is the answer of hardware that has no test registers; CanTrcv_GetTestData hands it on, so
  // its callers must expect it.
  virtual CanTrcv_InternalTestData* GetTestData() { return nullptr; }
  virtual void InjectWakeupReason(CanTrcv_TrcvWakeupReasonType reason) = 0;
  virtual CanTrcv_TrcvModeType GetOpMode() = 0;
  virtual void SetOpMode(CanTrcv_TrcvModeType mode) = 0;
  virtual CanTrcv_TrcvWakeupReasonType GetWakeupReason() = 0;
  virtual void SetWakeupMode(CanTrcv_TrcvWakeupModeType mode) = 0;
  virtual void GetWakeupMode(CanTrcv_TrcvWakeupModeType* mode) = 0;
  virtual uint32 GetSysData() = 0;
  // Returns the state of the flag after the attempt. The driver goes to standby and gives its
  // indication only on CANTRCV_FLAG_CLEARED.
  virtual CanTrcv_TrcvFlagStateType ClearWufFlag() = 0;
  virtual CanTrcv_TrcvFlagStateType GetTimeOutFlag() = 0;
  virtual void ClearTimeOutFlag() = 0;
  virtual CanTrcv_TrcvFlagStateType GetSilenceFlag() = 0;
  virtual CanTrcv_TrcvFlagStateType GetWakeFlag() = 0;
  virtual boolean HasWakeupReason() = 0;
  virtual void RunMainFunction() = 0;
  // FALSE does not stop a service. The driver reports CANTRCV_E_NO_TRCV_CONTROL and still uses the
  // transceiver.
  virtual boolean IsConnected() = 0;
  virtual boolean IsBaudRateSupported() = 0;
  virtual void RunMainFunctionDiagnostics() = 0;
  virtual boolean HasWokenUp() = 0;
  virtual CanTrcv_TrcvFlagStateType GetPORStatus() = 0;
  virtual CanTrcv_TrcvFlagStateType GetSysErrStatus() = 0;
  virtual boolean IsBusErrorDetected() = 0;
  virtual void InjectBusError(boolean error) = 0;

  uint32 HwId() const { return m_HwId; }
  const char* Name() const { return m_Name; }

 protected:
  // Placeholders until the derived class sets its own name and id.
  const char* m_Name = "?";
  uint32 m_HwId = 0;
};

class CanTrcv_Virtual : public CanTrcv_Hw {
 public:
  explicit CanTrcv_Virtual(uint32 hwId);

  // The pointer leads into this object, so it ends with the object when the next initialisation
  // deletes the transceivers.
  CanTrcv_InternalTestData* GetTestData() override { return &test_data; }
  void InjectWakeupReason(CanTrcv_TrcvWakeupReasonType reason) override;
  CanTrcv_TrcvModeType GetOpMode() override { return m_opmode; }
  void SetOpMode(CanTrcv_TrcvModeType mode) override { m_opmode = mode; }
  CanTrcv_TrcvWakeupReasonType GetWakeupReason() override { return m_wakeup_reason; }
  void SetWakeupMode(CanTrcv_TrcvWakeupModeType mode) override;
  void GetWakeupMode(CanTrcv_TrcvWakeupModeType* mode) override { *mode = test_data.WakeupMode; }
  // A made-up value that tells transceivers apart: hardware id 3 gives 0x8003.
  uint32 GetSysData() override { return m_HwId + 0x8000u; }
  CanTrcv_TrcvFlagStateType ClearWufFlag() override;
  CanTrcv_TrcvFlagStateType GetTimeOutFlag() override { return test_data.TimeOutFlagState; }
  void ClearTimeOutFlag() override { test_data.TimeOutFlagState = CANTRCV_FLAG_CLEARED; }
  CanTrcv_TrcvFlagStateType GetSilenceFlag() override { return test_data.SilenceFlagState; }
  CanTrcv_TrcvFlagStateType GetWakeFlag() override { return test_data.Wakeup; }
  boolean HasWakeupReason() override { return m_has_wakeup_reason; }
  void RunMainFunction() override;
  boolean IsConnected() override { return TRUE; }
  boolean IsBaudRateSupported() override { return TRUE; }
  void RunMainFunctionDiagnostics() override { ++test_data.DiagnosticsCount; }
  // Derived from the same register as GetWakeFlag, so the two cannot disagree.
  boolean HasWokenUp() override { return test_data.Wakeup == CANTRCV_FLAG_SET ? TRUE : FALSE; }
  CanTrcv_TrcvFlagStateType GetPORStatus() override { return test_data.PorFlag; }
  CanTrcv_TrcvFlagStateType GetSysErrStatus() override { return test_data.SysErrFlag; }
  boolean IsBusErrorDetected() override { return m_BusError; }
  void InjectBusError(boolean error) override { m_BusError = error; }

 private:
  // Value-initialised, so the registers start at zero. A caller of GetTestData can change them
  // directly, unlike the private members below.
  CanTrcv_InternalTestData test_data{};
  // Kept apart from the reason because m_wakeup_reason holds a valid enumerator, CANTRCV_WU_ERROR,
  // even before any wake-up.
  boolean m_has_wakeup_reason = FALSE;
  CanTrcv_TrcvWakeupReasonType m_wakeup_reason = CANTRCV_WU_ERROR;
  CanTrcv_TrcvModeType m_opmode = CANTRCV_TRCVMODE_NORMAL;
  // Stays as injected until InjectBusError is called with FALSE, so each diagnostics run in
  // between sees the error again.
  boolean m_BusError = FALSE;
};

class CanTrcv_HwProvider : public MCAL_HwProvider {
 public:
  // The caller takes ownership: the driver deletes the object at its next initialisation. A
  // provider must therefore hand out a heap object that it does not delete or give to another
  // channel.
  virtual CanTrcv_Hw* GetHardware(uint32 HwId) = 0;
};

// Provider id 0: the virtual transceivers.
class CanTrcv_Virtual_HwProvider : public CanTrcv_HwProvider {
 public:
  bool IsHardwareHere(uint32) override { return true; }
  bool IsHardwarePresent(uint32) override { return true; }
  // A new transceiver on every call; null for an id above 9.
  CanTrcv_Hw* GetHardware(uint32 HwId) override;
};

extern CanTrcv_HwProvider* CanTrcv_Virtual_HwProviderPtr;
// The entries are addresses of provider pointers, not the pointers themselves, so a provider
// pointer is read at lookup time.
extern CanTrcv_HwProvider* const* const CanTrcv_HwProviders[1];

CanTrcv_HwProvider* CanTrcv_GetHwProvider(uint32 ProviderID);
// The provider's hardware, or null when the provider id has none; no
// presence question is asked (the driver tries the fallback itself).
CanTrcv_Hw* CanTrcv_GetHw(uint32 ProviderID, uint32 HwId);
