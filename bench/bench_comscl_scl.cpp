// Receive scaling: one period's worth of the 26 CAN functions, and of the 14
// FlexRay functions, with new data on every PDU and group, the same calls
// with no new data (the gate alone), and a bare copy of the same raw buffers
// into variables of their own type, in one run.
#include <benchmark/benchmark.h>

#include <cstddef>
#include <cstring>

#include "Com.h"
#include "ComScl_Appl_Data.h"
#include "ComScl_Appl_Ports.h"
#include "ComScl_Appl_Scl.h"
#include "Dem.h"
#include "Det.h"

extern "C" {
// These stubs return at once and the receive ones leave the destination untouched, so the raw
// buffers keep what Prepare wrote and the timing holds the scaling code rather than a Com stack.
Std_ReturnType Det_ReportError(uint16, uint8, uint8, uint8) { return E_OK; }
uint8 Com_ReceiveSignal(Com_SignalIdType, void*) { return E_OK; }
uint8 Com_ReceiveSignalGroup(Com_SignalGroupIdType) { return E_OK; }
void Com_ReceiveShadowSignal(Com_SignalIdType, void*) {}
void Dem_ReportErrorStatus(Dem_EventIdType, Dem_EventStatusType) {}
void Dem_ReportErrorStatusWithEnvData(Dem_EventIdType, Dem_EventStatusType, Dem_DebugDataType, Dem_DebugDataType) {}
}

// Destinations of the bare copy, visible outside so the copy is kept.
namespace sink {
// Each inclusion of the signal list expands its rows through the current COMSCL_RAW; here a row
// becomes one variable of the signal's raw type, named after the signal so that the copy loops can
// address it by pasting.
#define COMSCL_RAW(period, index, id, name, type, sw) ComScl_Appl_Raw_##type g_copy_##name;
#include "ComScl_Appl_RawSignals.def"
}  // namespace sink

namespace {

using namespace sink;

// The array length reaches ScaleAll as a template argument, so adding or removing a function
// changes the work of one iteration and makes times incomparable with earlier runs.
void (*const kFunctions[])(void) = {
    ComScl_Appl_Scl_Rx_Msg00_Rx, ComScl_Appl_Scl_Rx_Msg01, ComScl_Appl_Scl_Rx_Msg02, ComScl_Appl_Scl_Rx_Msg03,
    ComScl_Appl_Scl_Rx_Msg04,    ComScl_Appl_Scl_Rx_Msg05, ComScl_Appl_Scl_Rx_Msg06, ComScl_Appl_Scl_Rx_Msg07,
    ComScl_Appl_Scl_Rx_Msg08,    ComScl_Appl_Scl_Rx_Msg09, ComScl_Appl_Scl_Rx_Msg10, ComScl_Appl_Scl_Rx_Msg11,
    ComScl_Appl_Scl_Rx_Msg12,    ComScl_Appl_Scl_Rx_Msg13, ComScl_Appl_Scl_Rx_Msg14, ComScl_Appl_Scl_Rx_Msg15,
    ComScl_Appl_Scl_Rx_Msg16,    ComScl_Appl_Scl_Rx_Msg17, ComScl_Appl_Scl_Rx_Msg18, ComScl_Appl_Scl_Rx_Msg19,
    ComScl_Appl_Scl_Rx_Msg20_Rx, ComScl_Appl_Scl_Rx_Msg21_Rx, ComScl_Appl_Scl_Rx_Msg22_Rx,
    ComScl_Appl_Scl_Rx_Msg23_Rx, ComScl_Appl_Scl_Rx_Msg24,   ComScl_Appl_Scl_Rx_Msg30};

void (*const kFrFunctions[])(void) = {
    ComScl_Appl_Scl_Rx_FrPdu01, ComScl_Appl_Scl_Rx_FrPdu05, ComScl_Appl_Scl_Rx_FrPdu06, ComScl_Appl_Scl_Rx_FrPdu07,
    ComScl_Appl_Scl_Rx_FrPdu09, ComScl_Appl_Scl_Rx_FrPdu11, ComScl_Appl_Scl_Rx_FrPdu12, ComScl_Appl_Scl_Rx_FrPdu13,
    ComScl_Appl_Scl_Rx_FrPdu14, ComScl_Appl_Scl_Rx_FrPdu15, ComScl_Appl_Scl_Rx_FrPdu16, ComScl_Appl_Scl_Rx_FrPdu17,
    ComScl_Appl_Scl_Rx_FrPdu18, ComScl_Appl_Scl_Rx_FrPdu21};

// FlexRay PDUs in the flag bytes.
constexpr bool IsFr(int index) { return index >= 27 && index <= 44; }

// Raw values inside the converted intervals, so that the rows are used.
void Prepare(uint8 flags) {
  // The working factors are loaded from the constant table before any scaling function runs. The
  // size is the destination's, so the constant table must be at least as large.
  std::memcpy(ComScl_Appl_Scl_Factors, ComScl_Appl_Scl_Factors_acst, sizeof(ComScl_Appl_Scl_Factors));
// A row's index is a literal from the list, so the test is constant: a row either becomes one
// plain store of 1 or vanishes.
#define COMSCL_RAW(period, index, id, name, type, sw) \
  if (index < 31) ComScl_Appl_RawSignal_##name##_Rx_##type = static_cast<ComScl_Appl_Raw_##type>(1);
#include "ComScl_Appl_RawSignals.def"
  // These values replace the 1 from the fill above, so they must stay below it.
  ComScl_Appl_RawSignal_Msg00Sig08Bit_Rx_u8 = 50u;
  ComScl_Appl_RawSignal_Msg00Sig12Bit_Rx_u16 = 300u;
  ComScl_Appl_RawSignal_Msg09Sig16Bit_Rx_u16 = 16383u;
  ComScl_Appl_RawSignal_Msg10Sig16Bit_Rx_u16 = 300u;
  ComScl_Appl_RawSignal_Msg20Sig20Bit_Rx_u32 = 1000u;
#define COMSCL_RAW(period, index, id, name, type, sw) \
  if (IsFr(index)) ComScl_Appl_RawSignal_##name##_Rx_##type = static_cast<ComScl_Appl_Raw_##type>(1);
#include "ComScl_Appl_RawSignals.def"
  // As with the CAN values, these must follow the fill of the FlexRay rows, which would otherwise
  // put 1 back.
  ComScl_Appl_RawSignal_FrPdu12Sig16Bit_Rx_u16 = 3000u;
  ComScl_Appl_RawSignal_FrPdu16Sig24Bit_Rx_u32 = 1000u;
  ComScl_Appl_RawSignal_FrPdu18Sig24Bit_Rx_u32 = 1000u;
  // One memset reaches every PDU because a flag entry is a single byte; the group flags below get
  // the same value, so PDUs and groups agree on whether data is new.
  std::memset(ComScl_Appl_RxPduFlags_au8, flags, sizeof(ComScl_Appl_RxPduFlags_au8));
  std::memset(ComScl_Appl_RxSigGrpFlags_au8, flags, sizeof(ComScl_Appl_RxSigGrpFlags_au8));
}

// Preparation happens once, outside the timed loop; flags and raw values are not written again
// between iterations. One iteration calls the whole table, so the reported time is for 26 or 14
// functions together, not for one.
template <size_t N>
void ScaleAll(benchmark::State& state, uint8 flags, void (*const (&functions)[N])(void)) {
  Prepare(flags);
  for (auto _ : state) {
    for (auto fn : functions) fn();
    // Makes the compiler assume that all memory is read here, so stores to the global results
    // cannot be dropped or merged across iterations.
    benchmark::ClobberMemory();
  }
}

void BM_ScalingNewData(benchmark::State& state) {
  ScaleAll(state, COMSCL_APPL_FLAG_NEW_VALID | COMSCL_APPL_FLAG_VALID_ONCE, kFunctions);
}
// Leaving out the new-data bit is the sole difference from BM_ScalingNewData, so subtracting this
// time from that one leaves the cost of the conversion work.
void BM_ScalingGateOnly(benchmark::State& state) { ScaleAll(state, COMSCL_APPL_FLAG_VALID_ONCE, kFunctions); }
void BM_FrScalingNewData(benchmark::State& state) {
  ScaleAll(state, COMSCL_APPL_FLAG_NEW_VALID | COMSCL_APPL_FLAG_VALID_ONCE, kFrFunctions);
}
void BM_FrScalingGateOnly(benchmark::State& state) { ScaleAll(state, COMSCL_APPL_FLAG_VALID_ONCE, kFrFunctions); }


void BM_BareCopy(benchmark::State& state) {
  Prepare(COMSCL_APPL_FLAG_NEW_VALID | COMSCL_APPL_FLAG_VALID_ONCE);
  for (auto _ : state) {
    // The raw buffers do not change during the loop, so without this barrier the compiler could
    // load them once and reuse the values; the barrier after the copies keeps the stores.
    benchmark::ClobberMemory();
#define COMSCL_RAW(period, index, id, name, type, sw) \
  if (index < 31) g_copy_##name = ComScl_Appl_RawSignal_##name##_Rx_##type;
#include "ComScl_Appl_RawSignals.def"
    // A group member sits in a struct instead of a variable of its own, so it is read separately
    // and borrows an existing destination; the copied value is not used afterwards.
    g_copy_Msg00Sig01Bit = ComScl_Appl_RawSigGrp_Msg02SigGroup01_st.ComScl_Appl_RawSignal_Msg02Sig08Bit_u8;
    benchmark::ClobberMemory();
  }
}

// Same scheme as BM_BareCopy, with IsFr choosing the rows, so it is the floor for the 14 FlexRay
// functions.
void BM_FrBareCopy(benchmark::State& state) {
  Prepare(COMSCL_APPL_FLAG_NEW_VALID | COMSCL_APPL_FLAG_VALID_ONCE);
  for (auto _ : state) {
    benchmark::ClobberMemory();
#define COMSCL_RAW(period, index, id, name, type, sw) \
  if (IsFr(index)) g_copy_##name = ComScl_Appl_RawSignal_##name##_Rx_##type;
#include "ComScl_Appl_RawSignals.def"
    g_copy_FrPdu12Sig01Bit = ComScl_Appl_RawSigGrp_FrPdu12SigGroup02_st.ComScl_Appl_RawSignal_FrPdu12Sig05Bit_u8;
    benchmark::ClobberMemory();
  }
}

// Registration order is the default run order, which puts each scaling pair next to its bare copy
// in the output.
BENCHMARK(BM_ScalingNewData);
BENCHMARK(BM_ScalingGateOnly);
BENCHMARK(BM_BareCopy);
BENCHMARK(BM_FrScalingNewData);
BENCHMARK(BM_FrScalingGateOnly);
BENCHMARK(BM_FrBareCopy);

}  // namespace

BENCHMARK_MAIN();
