// The LIN driver's view of its controllers: the abstract hardware, the
// virtual controllers behind it and the provider that delivers them.
#pragma once

#include "Lin.h"
#include "MCAL_HwProvider.h"

typedef void (*Lin_Hwp_UpCall)(int context);

// Holds what a channel's hardware has in common: its name, its hardware id and the up-call with
// its context. The base constructor leaves the name at "?" and the id at 0, so a derived
// constructor must set both.
class Lin_Hw {
 public:
  Lin_Hw(Lin_Hwp_UpCall upCall, int context) : m_UpCall(upCall), m_UpCallContext(context) {}
  virtual ~Lin_Hw() = default;
  Lin_Hw(const Lin_Hw&) = delete;
  Lin_Hw& operator=(const Lin_Hw&) = delete;

  virtual boolean Configure(const Lin_ControllerConfigType* config) = 0;
  virtual boolean HasWokenUp() = 0;

  const char* Name() const { return m_Name; }

 protected:
  const char* m_Name = "?";
  uint32 m_HwId = 0;
  Lin_Hwp_UpCall m_UpCall;
  int m_UpCallContext;
};

class Lin_HwProvider : public MCAL_HwProvider {
 public:
  // Returns null when the provider does not have HwId. The virtual provider allocates a new object
  // on each successful call, so the caller has to keep the pointer.
  virtual Lin_Hw* GetHardware(Lin_Hwp_UpCall UpCall, int Context, uint32 HwId) = 0;
};

typedef enum { LIN_UNINIT = 0, LIN_INIT = 1 } LinControllerState;

// The virtual LIN controllers: they keep only their configuration and state.
class Lin_Virtual_Driver {
 public:
  static constexpr uint32 kControllers = 16u;

  // m_ConfigPtr points into m_ConfigCopy of the same driver object, so a copied driver would still
  // refer to the configurations of the original.
  struct Controller {
    const char* m_CtrlName = "";
    Lin_Hwp_UpCall m_UpCall = nullptr;
    uint32 m_UpCallContext = 0u;
    const Lin_ControllerConfigType* m_ConfigPtr = nullptr;
    LinControllerState m_CtrlState = LIN_UNINIT;
  };

  bool IsControllerPresent(uint32 hwId);
  void AddController(uint32 hwId, const char* name, Lin_Hwp_UpCall upCall, uint32 context);
  boolean ConfigureController(uint32 hwId, const Lin_ControllerConfigType* config);
  boolean HasWokenUp(uint32 hwId);
  const Controller* Get(uint32 hwId) const { return hwId < kControllers ? &m_Ctrl[hwId] : nullptr; }

 private:
  // Set by the first IsControllerPresent call. Until then ConfigureController and HasWokenUp
  // answer FALSE for every id.
  bool m_Started = false;
  Controller m_Ctrl[kControllers];
  // One private copy per hardware id, so a caller's configuration row need not outlive
  // ConfigureController.
  Lin_ControllerConfigType m_ConfigCopy[kControllers]{};
};

extern Lin_Virtual_Driver Lin_Virtual;

class Lin_VirtualHw : public Lin_Hw {
 public:
  Lin_VirtualHw(Lin_Hwp_UpCall upCall, int context, uint32 hwId);
  boolean Configure(const Lin_ControllerConfigType* config) override;
  boolean HasWokenUp() override;
};

class Lin_Virtual_HwProvider : public Lin_HwProvider {
 public:
  // Both presence questions have the same answer here, and either one also starts Lin_Virtual.
  bool IsHardwareHere(uint32 HwId) override { return Lin_Virtual.IsControllerPresent(HwId); }
  bool IsHardwarePresent(uint32 HwId) override { return Lin_Virtual.IsControllerPresent(HwId); }
  Lin_Hw* GetHardware(Lin_Hwp_UpCall UpCall, int Context, uint32 HwId) override;
};

// Provider id 0: the virtual controllers.
extern Lin_HwProvider* Lin_Virtual_HwProviderPtr;
// Indexed by provider id. An entry is the address of a provider pointer, not the provider itself,
// so a reader dereferences it twice.
extern Lin_HwProvider* const* const Lin_HwProviders[1];

Lin_Hw* Lin_GetHw(Lin_Hwp_UpCall UpCall, int Context, uint32 ProviderID, uint32 HwId, uint32 FallbackProviderID,
                  uint32 FallbackHwId);
// The hardware of configured controller index, or null.
Lin_Hw* Lin_ChannelHwAt(uint32 index);
