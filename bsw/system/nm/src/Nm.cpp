// The generic network-management interface: one mapping from the network
// handle to the NM channel and one call through the bus type's entries.
#include "ComM.h"
#include "Det.h"
#include "Nm_Cfg.h"

namespace {

// The bus network management entries of a network handle, or null for a
// handle without network management.
const Nm_BusNmApiType* BusApi(NetworkHandleType handle) {
  // The range check has to come first, because the handle is the index into the table read next.
  if (handle >= NM_CFG_NUM_HANDLES) {
    return nullptr;
  }
  const NetworkHandleType channel = Nm_HandleTable[handle];
  // The marker must be caught here, before it could be used as an index into the channel
  // configuration.
  if (channel == NM_CFG_NO_CHANNEL) {
    return nullptr;
  }
  // Two lookups lead from the channel to its bus type and from there to the entries, so channels
  // of the same bus type share one set of functions.
  return &Nm_BusNmApi[Nm_ConfData_cs[channel].BusNmType];
}

// The checks of a request: both errors may be reported for one call.
const Nm_BusNmApiType* CheckRequest(NetworkHandleType handle, uint8 serviceId, bool pointersOk) {
  const Nm_BusNmApiType* api = BusApi(handle);
  // There is no return here, so a call with a bad handle and a null pointer reports both errors.
  if (api == nullptr) {
    (void)Det_ReportError(NM_MODULE_ID, handle, serviceId, NM_E_HANDLE_UNDEF);
  }
  if (!pointersOk) {
    (void)Det_ReportError(NM_MODULE_ID, handle, serviceId, NM_E_PARAM_POINTER);
    // Null is returned even when the handle was good, which keeps the caller from passing a null
    // pointer on to the bus.
    return nullptr;
  }
  return api;
}

// The entry argument is a pointer to a member of the entry table, so it names the service while
// the handle picks the table row. Args is deduced from the entry's signature and from the trailing
// arguments, and the two must agree exactly. That is why the data services cast const away before
// calling.
template <typename... Args>
Nm_ReturnType Forward(NetworkHandleType handle, uint8 serviceId, bool pointersOk,
                      Nm_ReturnType (*const Nm_BusNmApiType::*entry)(NetworkHandleType, Args...),
                      Args... args) {
  const Nm_BusNmApiType* api = CheckRequest(handle, serviceId, pointersOk);
  if (api == nullptr) {
    return NM_E_NOT_OK;
  }
  // The entry is called without a null test, so the row of each configured bus type needs a
  // function for the service. It is given the network handle, not the channel number.
  return (api->*entry)(handle, args...);
}

// Passes an indication on only if the handle has network management and a target exists. The null
// test on the target lets the user callbacks be left unconfigured. Unlike a request, a bad handle
// is ignored here without a Det report.
void Indicate(NetworkHandleType handle, void (*target)(NetworkHandleType)) {
  if ((BusApi(handle) != nullptr) && (target != nullptr)) {
    target(handle);
  }
}

}  // namespace

extern "C" {

// Nothing to set up: the functions here work from the configuration tables and keep no state
// between calls.
void Nm_Init(void) {}

Nm_ReturnType Nm_PassiveStartUp(const NetworkHandleType NetworkHandle) {
  // Services without pointer parameters pass true, so only the handle can fail the check.
  return Forward(NetworkHandle, NM_SID_PASSIVESTARTUP, true, &Nm_BusNmApiType::BusNm_PassiveStartUp);
}

Nm_ReturnType Nm_NetworkRequest(const NetworkHandleType NetworkHandle) {
  return Forward(NetworkHandle, NM_SID_NETWORKREQUEST, true, &Nm_BusNmApiType::BusNm_NetworkRequest);
}

Nm_ReturnType Nm_NetworkRelease(const NetworkHandleType NetworkHandle) {
  return Forward(NetworkHandle, NM_SID_NETWORKRELEASE, true, &Nm_BusNmApiType::BusNm_NetworkRelease);
}

Nm_ReturnType Nm_DisableCommunication(const NetworkHandleType NetworkHandle) {
  return Forward(NetworkHandle, NM_SID_DISABLECOMMUNICATION, true,
                 &Nm_BusNmApiType::BusNm_DisableCommunication);
}

Nm_ReturnType Nm_EnableCommunication(const NetworkHandleType NetworkHandle) {
  return Forward(NetworkHandle, NM_SID_ENABLECOMMUNICATION, true,
                 &Nm_BusNmApiType::BusNm_EnableCommunication);
}

// The data services write through the pointers they are given.
Nm_ReturnType Nm_GetUserData(const NetworkHandleType NetworkHandle, const uint8* nmUserDataPtr) {
  return Forward(NetworkHandle, NM_SID_GETUSERDATA, nmUserDataPtr != nullptr,
                 &Nm_BusNmApiType::BusNm_GetUserData, const_cast<uint8*>(nmUserDataPtr));
}

Nm_ReturnType Nm_GetPduData(const NetworkHandleType NetworkHandle, const uint8* nmPduData) {
  return Forward(NetworkHandle, NM_SID_GETPDUDATA, nmPduData != nullptr,
                 &Nm_BusNmApiType::BusNm_GetPduData, const_cast<uint8*>(nmPduData));
}

Nm_ReturnType Nm_CheckRemoteSleepIndication(const NetworkHandleType NetworkHandle,
                                            const boolean* nmRemoteSleepIndPtr) {
  return Forward(NetworkHandle, NM_SID_CHECKREMOTESLEEPINDICATION, nmRemoteSleepIndPtr != nullptr,
                 &Nm_BusNmApiType::BusNm_CheckRemoteSleepIndication,
                 const_cast<boolean*>(nmRemoteSleepIndPtr));
}

Nm_ReturnType Nm_GetState(const NetworkHandleType NetworkHandle, const Nm_StateType* nmStatePtr,
                          const Nm_ModeType* nmModePtr) {
  // One null pointer is enough to refuse the call, and two null pointers still give a single
  // pointer error.
  return Forward(NetworkHandle, NM_SID_GETSTATE, (nmStatePtr != nullptr) && (nmModePtr != nullptr),
                 &Nm_BusNmApiType::BusNm_GetState, const_cast<Nm_StateType*>(nmStatePtr),
                 const_cast<Nm_ModeType*>(nmModePtr));
}

void Nm_NetworkStartIndication(const NetworkHandleType NetworkHandle) {
  Indicate(NetworkHandle, ComM_Nm_NetworkStartIndication);
}

void Nm_NetworkMode(const NetworkHandleType NetworkHandle) {
  Indicate(NetworkHandle, ComM_Nm_NetworkMode);
}

void Nm_PrepareBusSleepMode(const NetworkHandleType NetworkHandle) {
  Indicate(NetworkHandle, ComM_Nm_PrepareBusSleepMode);
}

void Nm_BusSleepMode(const NetworkHandleType NetworkHandle) {
  Indicate(NetworkHandle, ComM_Nm_BusSleepMode);
}

void Nm_TxTimeoutException(const NetworkHandleType NetworkHandle) {
  // The communication manager knows this event as a transmission failure, so the name changes on
  // the way up.
  Indicate(NetworkHandle, ComM_Nm_TransmissionFailure);
}

void Nm_NetworkTimeoutException(const NetworkHandleType NetworkHandle) {
  Indicate(NetworkHandle, ComM_Nm_NetworkTimeoutException);
}

void Nm_RemoteSleepIndication(const NetworkHandleType NetworkHandle) {
  // This and the next two indications go to configured user callbacks instead of the communication
  // manager, and have no effect where the callback is null.
  Indicate(NetworkHandle, Nm_UserCallbacks.RemoteSleepIndication);
}

void Nm_RemoteSleepCancellation(const NetworkHandleType NetworkHandle) {
  Indicate(NetworkHandle, Nm_UserCallbacks.RemoteSleepCancellation);
}

void Nm_PduRxIndication(const NetworkHandleType NetworkHandle) {
  Indicate(NetworkHandle, Nm_UserCallbacks.PduRxIndication);
}

void Nm_StateChangeNotification(const NetworkHandleType nmNetworkHandle,
                                const Nm_StateType nmPreviousState,
                                const Nm_StateType nmCurrentState) {
  // The handle is checked directly because Indicate only takes targets with a single handle
  // parameter.
  if (BusApi(nmNetworkHandle) == nullptr) {
    return;
  }
  // Going from synchronize to repeat message also counts as entering network mode, so the
  // communication manager hears of it before the user callback runs. Other transitions, such as
  // repeat message to another state, reach the user callback alone.
  if ((nmPreviousState == NM_STATE_SYNCHRONIZE) && (nmCurrentState == NM_STATE_REPEAT_MESSAGE)) {
    ComM_Nm_NetworkMode(nmNetworkHandle);
  }
  if (Nm_UserCallbacks.StateChangeInd != nullptr) {
    Nm_UserCallbacks.StateChangeInd(nmNetworkHandle, nmPreviousState, nmCurrentState);
  }
}

}  // extern "C"
