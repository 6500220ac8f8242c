// Stand-ins for the RTE's data services of the data identifiers until its
// client-server services exist: a data service without its server answers
// as an unconnected port (an infrastructure error, which the Dcm answers
// with "general reject").
#include "DcmAppl_Did.h"

namespace {
// The RTE's answer for a port whose server is absent.
constexpr Std_ReturnType kUnconnected = 0x86u;
}  // namespace

#define RTE_UNCONNECTED_READ_SYNC(n) \
  Std_ReturnType n(uint8*) { return kUnconnected; }
#define RTE_UNCONNECTED_READ_ASYNC(n) \
  Std_ReturnType n(Dcm_OpStatusType, uint8*) { return kUnconnected; }
#define RTE_UNCONNECTED_COND_SYNC(n) \
  Std_ReturnType n(Dcm_NegativeResponseCodeType*) { return kUnconnected; }
#define RTE_UNCONNECTED_COND_ASYNC(n) \
  Std_ReturnType n(Dcm_OpStatusType, Dcm_NegativeResponseCodeType*) { return kUnconnected; }
#define RTE_UNCONNECTED_LEN_ASYNC(n) \
  Std_ReturnType n(Dcm_OpStatusType, uint16*) { return kUnconnected; }
#define RTE_UNCONNECTED_WRITE_ASYNC_FIXED(n) \
  Std_ReturnType n(const uint8*, Dcm_OpStatusType, Dcm_NegativeResponseCodeType*) { return kUnconnected; }
#define RTE_UNCONNECTED_WRITE_ASYNC_VAR(n) \
  Std_ReturnType n(const uint8*, uint16, Dcm_OpStatusType, Dcm_NegativeResponseCodeType*) { return kUnconnected; }
#define RTE_UNCONNECTED_WRITE_SYNC_FIXED(n) \
  Std_ReturnType n(const uint8*, Dcm_NegativeResponseCodeType*) { return kUnconnected; }

extern "C" {
RTE_DCM_DID_READ_ASYNC(RTE_UNCONNECTED_READ_ASYNC)
RTE_DCM_DID_READ_SYNC(RTE_UNCONNECTED_READ_SYNC)
RTE_DCM_DID_COND_ASYNC(RTE_UNCONNECTED_COND_ASYNC)
RTE_DCM_DID_COND_SYNC(RTE_UNCONNECTED_COND_SYNC)
RTE_DCM_DID_LEN_ASYNC(RTE_UNCONNECTED_LEN_ASYNC)
RTE_DCM_DID_WRITE_ASYNC_FIXED(RTE_UNCONNECTED_WRITE_ASYNC_FIXED)
RTE_DCM_DID_WRITE_ASYNC_VAR(RTE_UNCONNECTED_WRITE_ASYNC_VAR)
RTE_DCM_DID_WRITE_SYNC_FIXED(RTE_UNCONNECTED_WRITE_SYNC_FIXED)

}
