// This ECU's tables, except that every security row reaches its seed and key
// operations the client-server way (through the RTE) instead of calling the
// functions directly.
#define Dcm_Dsp_Security Dcm_Dsp_Security_Direct
#include "Dcm_Lcfg_DspUds.cpp"
#undef Dcm_Dsp_Security

namespace {
Dcm_Dsp_Security_t ClientServer(Dcm_Dsp_Security_t row) {
  row.usePort = USE_ASYNCH_CLIENT_SERVER;
  return row;
}
}  // namespace

extern "C" const Dcm_Dsp_Security_t Dcm_Dsp_Security[DCM_NUM_SECURITY_ROWS] = {
    ClientServer(Dcm_Dsp_Security_Direct[0]),
    ClientServer(Dcm_Dsp_Security_Direct[1]),
    ClientServer(Dcm_Dsp_Security_Direct[2]),
    ClientServer(Dcm_Dsp_Security_Direct[3]),
};
