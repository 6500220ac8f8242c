// The FlexRay driver's configuration of this ECU: one controller on
// cluster 0 with 45 LPdus, and the controller device it publishes.
#include "Fr.h"
#include "FrDevice_Cfg.h"

namespace {

// Ties the cluster timing, the LPdu table and the controller settings together by pointer, with
// Fr_ConfigData as the root. The LPdu table is the one table here that is not const. The cluster
// numbers depend on each other: 62 static slots of 65 macroticks take 4030, 68 minislots of 14
// take 952, and with no symbol window the remaining 18 are GdNit, which makes 5000. At 1000 ns per
// macrotick that is the 5000 us cycle, so changing one of them means recalculating the others.
const FrIfClusterType ClusterConfig[1] = {{
    /* ClusterIdx */ 0, /* FrIfGChannel */ FR_CHANNEL_A, /* GCycleCountMax */ 63, /* GNumberOfMinislots */ 68,
    /* GNumberOfStaticSlots */ 62, /* GPayloadLengthStatic */ 21, /* GdCycleInUs */ 5000,
    /* GColdStartAttempts */ 10, /* GListenNoise */ 2, /* GMacroPerCycle */ 5000,
    /* GMaxWithoutClockCorrectFatal */ 2, /* GMaxWithoutClockCorrectPassive */ 2,
    /* GNetworkManagementVectorLength */ 0, /* GSyncFrameIDCountMax */ 4, /* GdActionPointOffset */ 5,
    /* GdCasRxLowMax */ 91, /* GdDynamicSlotIdlePhase */ 0, /* GdIgnoreAfterTx */ 7, /* GdMacrotick */ 1000,
    /* GdMiniSlotActionPointOffset */ 5, /* GdMinislot */ 14, /* GdNit */ 18, /* GdSampleClockPeriod */ 2,
    /* GdStaticSlotDuration */ 65, /* GdSymbolWindow */ 0, /* GdSymbolWindowActionPointOffset */ 1,
    /* GdTssTransmitter */ 15, /* GdWakeupRxIdle */ 59, /* GdWakeupRxLow */ 50, /* GdWakeupRxWindow */ 301,
    /* GdWakeupTxActive */ 60, /* GdWakeupTxIdle */ 180, /* MainFunctionPeriod */ 0, /* MaxIsrDelay */ 500,
    /* SafetyMargin */ 1, /* GdBit */ 2}};

// One absolute timer, with index 0. AbsTimerCount in Fr_CtrlConfig repeats the length of this
// array by hand, so both have to change together.
const Fr_AbsTimerType AbsTimerConfig_KEL_FlexRay[1] = {{0}};

// LpduIdx, LpduReconfigurable, Direction, PayloadPreamble, FrIfChannel, LSduLength, MessageId, SlotId,
// AllowDynamicLSduLength, CycleRepetition, BaseCycle, FrameTrigDemEventId
Fr_LPduConfigType LPduConfig_KEL_FlexRay[45] = {
    {0, FALSE, FR_TRANSMIT_LPDU, FALSE, FR_CHANNEL_A, 42, 0, 32, FALSE, 1, 0, 0},
    {1, FALSE, FR_RECEIVE_LPDU, FALSE, FR_CHANNEL_A, 42, 0, 42, FALSE, 1, 0, 0},
    {2, FALSE, FR_TRANSMIT_LPDU, FALSE, FR_CHANNEL_A, 42, 0, 33, FALSE, 1, 0, 0},
    {3, FALSE, FR_TRANSMIT_LPDU, FALSE, FR_CHANNEL_A, 42, 0, 35, FALSE, 1, 0, 0},
    {4, FALSE, FR_TRANSMIT_LPDU, FALSE, FR_CHANNEL_A, 42, 0, 36, FALSE, 1, 0, 0},
    {5, FALSE, FR_TRANSMIT_LPDU, FALSE, FR_CHANNEL_A, 42, 0, 34, FALSE, 1, 0, 0},
    {6, FALSE, FR_TRANSMIT_LPDU, FALSE, FR_CHANNEL_A, 42, 0, 37, FALSE, 1, 0, 0},
    {7, FALSE, FR_TRANSMIT_LPDU, FALSE, FR_CHANNEL_A, 42, 0, 38, FALSE, 1, 0, 0},
    {8, FALSE, FR_TRANSMIT_LPDU, FALSE, FR_CHANNEL_A, 50, 0, 102, TRUE, 2, 0, 0},
    {9, FALSE, FR_RECEIVE_LPDU, FALSE, FR_CHANNEL_A, 50, 0, 104, TRUE, 2, 1, 0},
    {10, FALSE, FR_TRANSMIT_LPDU, FALSE, FR_CHANNEL_A, 42, 0, 5, FALSE, 2, 0, 0},
    {11, FALSE, FR_RECEIVE_LPDU, FALSE, FR_CHANNEL_A, 42, 0, 7, FALSE, 2, 0, 0},
    {12, FALSE, FR_TRANSMIT_LPDU, FALSE, FR_CHANNEL_A, 42, 0, 9, FALSE, 2, 0, 0},
    {13, FALSE, FR_RECEIVE_LPDU, FALSE, FR_CHANNEL_A, 42, 0, 11, FALSE, 2, 0, 0},
    {14, FALSE, FR_TRANSMIT_LPDU, FALSE, FR_CHANNEL_A, 42, 0, 13, FALSE, 2, 0, 0},
    {15, FALSE, FR_RECEIVE_LPDU, FALSE, FR_CHANNEL_A, 42, 0, 15, FALSE, 2, 0, 0},
    {16, FALSE, FR_RECEIVE_LPDU, FALSE, FR_CHANNEL_A, 42, 0, 4, TRUE, 1, 0, 0},
    {17, FALSE, FR_TRANSMIT_LPDU, FALSE, FR_CHANNEL_A, 42, 0, 8, TRUE, 1, 0, 0},
    {18, FALSE, FR_RECEIVE_LPDU, FALSE, FR_CHANNEL_A, 42, 0, 9, TRUE, 1, 0, 0},
    {19, FALSE, FR_RECEIVE_LPDU, TRUE, FR_CHANNEL_A, 42, 0, 6, TRUE, 1, 0, 0},
    {20, FALSE, FR_TRANSMIT_LPDU, TRUE, FR_CHANNEL_A, 42, 0, 7, FALSE, 1, 0, 0},
    {21, FALSE, FR_RECEIVE_LPDU, FALSE, FR_CHANNEL_A, 42, 0, 1, TRUE, 1, 0, 0},
    {22, FALSE, FR_RECEIVE_LPDU, FALSE, FR_CHANNEL_A, 42, 0, 7, TRUE, 4, 2, 0},
    {23, FALSE, FR_RECEIVE_LPDU, FALSE, FR_CHANNEL_A, 42, 0, 5, TRUE, 2, 0, 0},
    {24, FALSE, FR_RECEIVE_LPDU, FALSE, FR_CHANNEL_A, 42, 0, 7, TRUE, 4, 3, 0},
    {25, FALSE, FR_RECEIVE_LPDU, FALSE, FR_CHANNEL_A, 42, 0, 6, TRUE, 4, 0, 0},
    {26, FALSE, FR_RECEIVE_LPDU, FALSE, FR_CHANNEL_A, 42, 0, 5, TRUE, 2, 1, 0},
    {27, FALSE, FR_RECEIVE_LPDU, FALSE, FR_CHANNEL_A, 42, 0, 6, TRUE, 8, 5, 0},
    {28, FALSE, FR_RECEIVE_LPDU, FALSE, FR_CHANNEL_A, 42, 0, 6, TRUE, 8, 3, 0},
    {29, FALSE, FR_RECEIVE_LPDU, FALSE, FR_CHANNEL_A, 194, 0, 89, TRUE, 2, 0, 0},
    {30, FALSE, FR_RECEIVE_LPDU, FALSE, FR_CHANNEL_A, 32, 0, 70, TRUE, 1, 0, 0},
    {31, FALSE, FR_RECEIVE_LPDU, FALSE, FR_CHANNEL_A, 42, 0, 6, TRUE, 8, 2, 0},
    {32, FALSE, FR_RECEIVE_LPDU, FALSE, FR_CHANNEL_A, 42, 0, 7, TRUE, 4, 1, 0},
    {33, FALSE, FR_RECEIVE_LPDU, FALSE, FR_CHANNEL_A, 42, 0, 7, TRUE, 4, 0, 0},
    {34, FALSE, FR_RECEIVE_LPDU, FALSE, FR_CHANNEL_A, 42, 0, 6, TRUE, 8, 1, 0},
    {35, FALSE, FR_TRANSMIT_LPDU, FALSE, FR_CHANNEL_A, 42, 0, 30, TRUE, 1, 0, 0},
    {36, FALSE, FR_TRANSMIT_LPDU, FALSE, FR_CHANNEL_A, 42, 0, 36, TRUE, 8, 1, 0},
    {37, FALSE, FR_TRANSMIT_LPDU, FALSE, FR_CHANNEL_A, 42, 0, 36, TRUE, 8, 3, 0},
    {38, FALSE, FR_TRANSMIT_LPDU, FALSE, FR_CHANNEL_A, 42, 0, 36, TRUE, 8, 5, 0},
    {39, FALSE, FR_TRANSMIT_LPDU, FALSE, FR_CHANNEL_A, 42, 0, 35, TRUE, 2, 1, 0},
    {40, FALSE, FR_TRANSMIT_LPDU, FALSE, FR_CHANNEL_A, 42, 0, 36, TRUE, 4, 0, 0},
    {41, FALSE, FR_TRANSMIT_LPDU, FALSE, FR_CHANNEL_A, 42, 0, 35, TRUE, 2, 0, 0},
    {42, FALSE, FR_TRANSMIT_LPDU, FALSE, FR_CHANNEL_A, 194, 0, 88, TRUE, 2, 0, 0},
    {43, FALSE, FR_TRANSMIT_LPDU, FALSE, FR_CHANNEL_A, 32, 0, 71, TRUE, 1, 0, 0},
    {44, FALSE, FR_TRANSMIT_LPDU, FALSE, FR_CHANNEL_A, 42, 0, 36, TRUE, 8, 2, 0},
};

// The initializers are positional and the labels are only comments, so the order must stay that of
// Fr_ControllerConfigType. Several values must agree with the tables above: key slot 30 is sent by
// LPdu 35 with repetition 1, so the startup and sync frame goes out in every cycle;
// DynamicPayloadLength 97 counts 16-bit words, 194 bytes, the length of LPdus 29 and 42. 200000
// microticks of 25 ns give the same 5 ms as the cluster's cycle, and ListenTimeout is twice the
// sum of MicroPerCycle and RateCorrectionOut: 2 * (200000 + 601) = 401202.
const Fr_ControllerConfigType Fr_CtrlConfig[1] = {{
    /* CtrlId */ 0, /* FrPChannel */ FR_CHANNEL_A, /* KeySlotId */ 30, /* DynamicPayloadLength */ 97,
    /* WakeUpChannel */ FR_CHANNEL_A, /* AbsTimerCount */ 1, AbsTimerConfig_KEL_FlexRay, /* FifoCount */ 0,
    /* Fifo */ nullptr, /* HwId */ 0, /* ProviderId */ 0, /* FallbackHwId */ 0, /* FallbackProviderId */ 0,
    /* LPduCount */ 45, LPduConfig_KEL_FlexRay, /* ClusterIdx */ 0, ClusterConfig,
    /* TwoKeySlotMode */ FALSE, /* AllowHaltDueToClock */ TRUE, /* AllowPassiveToActive */ 0,
    /* ClusterDriftDamping */ 3, /* DecodingCorrection */ 72, /* DelayCompensationA */ 6,
    /* DelayCompensationB */ 6, /* ExternalSync */ FALSE, /* FallBackInternal */ FALSE,
    /* KeySlotOnlyEnabled */ FALSE, /* KeySlotUsedForStartup */ TRUE, /* KeySlotUsedForSync */ TRUE,
    /* LatestTx */ 53, /* MacroInitialOffsetA */ 7, /* MacroInitialOffsetB */ 7, /* MicroInitialOffsetA */ 2,
    /* MicroInitialOffsetB */ 2, /* MicroPerCycle */ 200000, /* NmVectorEarlyUpdate */ FALSE,
    /* OffsetCorrectionOut */ 241, /* OffsetCorrectionStart */ 4985, /* RateCorrectionOut */ 601,
    /* SamplesPerMicrotick */ N2SAMPLES, /* SecondKeySlotId */ 0, /* WakeupPattern */ 30,
    /* AcceptedStartupRange */ 1875, /* ListenTimeout */ 401202, /* Microtick */ T25NS, /* DemEventId */ 79}};

}  // namespace

// The leading 1 is the number of entries in Fr_CtrlConfig. A const object at namespace scope is
// visible to other files only if an extern declaration precedes it, so the includes at the top
// matter for this object and the two below.
const Fr_ConfigType Fr_ConfigData = {1, Fr_CtrlConfig};

// The name is paired with indices 0 and 0, in line with the single controller configured above,
// whose CtrlId and HwId are both 0.
const Fr_DeviceControllerConfig Fr_DeviceControllers[] = {{"KEL_FlexRay", 0, 0}};
// Has to equal the number of entries in Fr_DeviceControllers. It is written by hand, so a new
// entry without a new count would go unnoticed by the compiler.
const uint8 Fr_DeviceControllerCount = 1;
