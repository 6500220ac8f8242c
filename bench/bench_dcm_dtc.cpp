// ReadDTCInformation 0x0A over all 76 DTCs through the service handler, call
// by call as the Dcm cycles make them (20 DTCs a call), beside the Dem's
// filter run alone (Dem_SetDTCFilter, then Dem_GetNextFilteredDTC to the
// end); and an OBD 01 00. The Dem is the unit tests' scripted one, so the
// pair shows what the Dcm adds per DTC on top of the filter reads.
#include <benchmark/benchmark.h>

#include <cstring>

#include "DcmFakes.h"
#include "Dcm_DtcPrv.h"
#include "Dem.h"
#include "DemFake.h"
#include "Dem_DtcInfo.h"

namespace {

constexpr int kDtcs = 76;
uint8 g_req[8];
uint8 g_res[512];

void Setup() {
  dcmfake::Reset();
  demfake::Reset();
  demfake::dem.dtcs = demfake::Population(kDtcs, 0x50u);
  Dcm_Init();
  // UDS on CAN's table with the 0x19 row in work, as the dispatcher leaves it.
  Dcm_DsldSrvTable_pcst = Dcm_Dsld_Conf_cs.sid_table_pcs[0].ptr_service_table_pcs;
  for (uint8 i = 0u; i < Dcm_Dsld_Conf_cs.sid_table_pcs[0].num_services_u8; ++i) {
    if (Dcm_DsldSrvTable_pcst[i].sid_u8 == 0x19u) {
      Dcm_DsldGlobal_st.idxService_u8 = i;
    }
  }
  Dcm_Dsp_ReadDTCInfo_Ini();
}

void Prepare(Dcm_MsgContextType& ctx, const uint8* req, uint32 len) {
  std::memcpy(g_req, req, len);
  ctx.reqData = g_req;
  ctx.reqDataLen = len;
  ctx.resData = g_res;
  ctx.resMaxDataLen = sizeof g_res;
  ctx.resDataLen = 0u;
}

void Rdtc0AAllDtcs(benchmark::State& state) {
  Setup();
  const uint8 req[] = {0x0A};
  int calls = 0;
  for (auto _ : state) {
    Dcm_MsgContextType ctx{};
    Prepare(ctx, req, sizeof req);
    Dcm_NegativeResponseCodeType nrc = 0u;
    Std_ReturnType r = DCM_E_PENDING;
    calls = 0;
    while (r == DCM_E_PENDING) {
      r = Dcm_DcmReadDTCInformation(DCM_INITIAL, &ctx, &nrc);
      ++calls;
    }
    if (r != E_OK || ctx.resDataLen != 2u + 4u * kDtcs) {
      state.SkipWithError("not answered");
      return;
    }
    benchmark::DoNotOptimize(g_res);
  }
  state.counters["calls"] = calls;
  state.SetItemsProcessed(state.iterations() * kDtcs);
}
BENCHMARK(Rdtc0AAllDtcs);

void DemFilterRunAlone(benchmark::State& state) {
  Setup();
  for (auto _ : state) {
    (void)Dem_SetDTCFilter(0u, DEM_DTC_KIND_ALL_DTCS, DEM_DTC_FORMAT_UDS, DEM_DTC_ORIGIN_PRIMARY_MEMORY,
                           DEM_FILTER_WITH_SEVERITY_NO, 0u, DEM_FILTER_FOR_FDC_NO);
    uint32 dtc = 0u;
    Dem_UdsStatusByteType status = 0u;
    int n = 0;
    while (Dem_GetNextFilteredDTC(&dtc, &status) == DEM_FILTERED_OK) {
      ++n;
    }
    if (n != kDtcs) {
      state.SkipWithError("not all DTCs");
      return;
    }
    benchmark::DoNotOptimize(dtc);
  }
  state.SetItemsProcessed(state.iterations() * kDtcs);
}
BENCHMARK(DemFilterRunAlone);

void ObdMode01Pid00(benchmark::State& state) {
  Setup();
  const uint8 req[] = {0x00};
  for (auto _ : state) {
    Dcm_MsgContextType ctx{};
    Prepare(ctx, req, sizeof req);
    ctx.idContext = 0x01u;
    Dcm_NegativeResponseCodeType nrc = 0u;
    if (Dcm_DcmObdMode01(DCM_INITIAL, &ctx, &nrc) != E_OK || ctx.resDataLen != 5u) {
      state.SkipWithError("not answered");
      return;
    }
    benchmark::DoNotOptimize(g_res);
  }
}
BENCHMARK(ObdMode01Pid00);

}  // namespace

BENCHMARK_MAIN();
