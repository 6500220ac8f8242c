// The CAN transceiver of this ECU: one virtual transceiver, id 0, normal
// at start-up, signalling wake-up source 0x20.
#include "CanTrcv.h"

namespace {

const CanTrcv_ChannelConfigType kChannels[1] = {{
    /* ChannelId */ 0,
    /* ChannelUsed */ TRUE,
    /* ControlsPowerSupply */ FALSE,
    /* HwPnSupport */ FALSE,
    /* InitState */ CANTRCV_TRCVMODE_NORMAL,
    /* WUByBusUsed */ FALSE,
    /* EcuMWakeupSourceId */ 0x20u,
    /* EcuMPorWakeupSourceId */ 0u,
    /* EcuMSysErrWakeupSourceId */ 0u,
    /* DemEventId */ 0u,
    /* ProviderId */ 0u,
    /* HwId */ 0u,
    /* FallbackProviderId */ 0u,
    /* FallbackHwId */ 0u,
}};

}  // namespace

const CanTrcv_ConfigType CanTrcv_ConfigData = {1u, kChannels};
