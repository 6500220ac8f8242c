// This ECU's functions behind its data identifiers: fixed test patterns,
// the active session, the function-inhibition permission, the vehicle data
// of the DoIP test component and the NVRAM test byte of DID 0xFD00.
#include "DcmAppl_Did.h"
#include "FiM.h"
#include "NvM.h"
#include "NvM_TestData.h"

namespace {

constexpr NvM_BlockIdType kTestByteBlock = 15u;
constexpr FiM_FunctionIdType kPermissionFid = 1u;
constexpr Dcm_NegativeResponseCodeType kConditionsNotCorrect = 0x22u;

// The read of DID 0xFD00 goes to a buffer of its own, kept across calls
// until the NVRAM manager has ended the job.
uint8 s_testByteRead[NVM_TEST_DATA_SIZE];

// The functions of DID 0xFD00 are called again while their NVRAM job runs,
// without being told when the Dcm gives up the request (a preempting OBD
// request, the response-pending limit, a change of service table). A job
// therefore remembers how many requests had been received when it began:
// once it has ended, a request received since then may be the one now
// asking, so the job's outcome is dropped and a new job started (at worst
// the same request reads or writes the block once more).
struct TestByteJob {
  bool outstanding;
  uint32 requestsAtStart;
};
TestByteJob s_testByteRead_job;
TestByteJob s_testByteWrite_job;
uint32 s_requestsReceived;

// The job ran on behalf of the request now asking.
bool SameRequest(const TestByteJob& job) { return job.requestsAtStart == s_requestsReceived; }

Std_ReturnType Accept(Dcm_NegativeResponseCodeType* nrc) {
  *nrc = 0u;
  return E_OK;
}

Std_ReturnType Pattern(uint8* data, uint8 a, uint8 b) {
  data[0] = a;
  data[1] = b;
  return E_OK;
}

Std_ReturnType Permission(uint8* data) {
  boolean permitted = FALSE;
  (void)FiM_GetFunctionPermission(kPermissionFid, &permitted);
  data[0] = permitted != FALSE ? 1u : 0u;
  return E_OK;
}

Std_ReturnType ActiveSession(uint8* data) {
  Dcm_SesCtrlType session = 0u;
  const Std_ReturnType r = Dcm_GetSesCtrlType(&session);
  if (r == E_OK) {
    data[0] = session;
  }
  return r;
}

Std_ReturnType CopyVehicleByte(const uint8& from, uint8* data) {
  data[0] = from;
  return E_OK;
}

Std_ReturnType StoreVehicleByte(uint8& to, const uint8* data, Dcm_NegativeResponseCodeType* nrc) {
  *nrc = 0u;
  if (data != nullptr) {  // a cancel hands over no data
    to = data[0];
  }
  return E_OK;
}

}  // namespace

extern "C" {

Std_ReturnType DcmAppl_DcmDspData_1111_0_ReadData(uint8* data) { return Pattern(data, 0x0Au, 0x0Bu); }
Std_ReturnType DcmAppl_DcmDspData_1111_0_ReadDataLength(uint16* length) {
  *length = 2u;
  return E_OK;
}
Std_ReturnType DcmAppl_DcmDspData_1111_0_ConditionCheckRead(Dcm_NegativeResponseCodeType* nrc) { return Accept(nrc); }
Std_ReturnType DcmAppl_DcmDspData_2222_0_ReadData(uint8* data) { return Pattern(data, 0x22u, 0x22u); }
Std_ReturnType DcmAppl_DcmDspData_2222_1_ReadData(uint8* data) { return Pattern(data, 0x22u, 0x22u); }
Std_ReturnType DcmAppl_DcmDspData_3333_0_ReadData(uint8* data) { return Pattern(data, 0x33u, 0x33u); }
Std_ReturnType DcmAppl_DcmDspData_4444_0_ReadData(uint8* data) { return Pattern(data, 0x44u, 0x44u); }
// In bits rather than bytes: a permitted read of 0x4444 is refused.
Std_ReturnType DcmAppl_DcmDspData_4444_0_ReadDataLength(uint16* length) {
  *length = 48u;
  return E_OK;
}
// Each element of 0xF400 is two bytes long.
Std_ReturnType DcmAppl_DcmDspData_F400_0_ReadData(uint8* data) { return Pattern(data, 0x0Au, 0x0Bu); }
Std_ReturnType DcmAppl_DcmDspData_F400_1_ReadData(uint8* data) { return Pattern(data, 0x0Au, 0x0Bu); }
Std_ReturnType DcmAppl_DcmDspData_F500_0_ReadData(uint8* data) {
  (void)Pattern(data, 0x0Au, 0x0Bu);
  return Pattern(data + 2, 0x0Cu, 0x0Du);
}
Std_ReturnType DcmAppl_DcmDspData_F1F0_ReadDcmVersion(uint8* data) {
  data[0] = 0x02u;
  data[1] = 0x00u;
  data[2] = 0x00u;
  return E_OK;
}
Std_ReturnType DcmAppl_DcmDspData_FD01_IOLED_Read(uint8* data) {
  data[0] = 0x0Au;
  return E_OK;
}
Std_ReturnType DcmAppl_DcmDspData_F304_ReadFimFunctionPermission(uint8* data) { return Permission(data); }
Std_ReturnType DcmAppl_DcmDspData_FD02_ReadFimFunctionPermission(uint8* data) { return Permission(data); }
Std_ReturnType DcmAppl_DcmDspData_F304_ReadData(uint8* data) { return Permission(data); }
Std_ReturnType Dcm_DidServices_F186_ReadData(uint8* data) { return ActiveSession(data); }
Std_ReturnType Dcm_DidServices_F186_1_ReadData(uint8* data) { return ActiveSession(data); }

// The VIN reads as zeros.
Std_ReturnType DcmAppl_DcmDspData_F190_0_ReadData(uint8*) { return E_OK; }
Std_ReturnType DcmAppl_DcmDspData_F190_1_ReadData(uint8*) { return E_OK; }
Std_ReturnType DcmAppl_DcmDspData_F190_2_ReadData(uint8*) { return E_OK; }
Std_ReturnType DcmAppl_DcmDspData_F190_0_ConditionCheckRead(Dcm_NegativeResponseCodeType* nrc) { return Accept(nrc); }
Std_ReturnType DcmAppl_DcmDspData_F190_2_ConditionCheckRead(Dcm_NegativeResponseCodeType* nrc) { return Accept(nrc); }

Std_ReturnType DcmAppl_DcmDspData_FD00_ReadDataLength(uint16* length) {
  *length = 1u;
  return E_OK;
}

Std_ReturnType DcmAppl_DcmDspData_FD00_ReadTestByte(uint8* data) {
  TestByteJob& job = s_testByteRead_job;
  if (job.outstanding) {
    NvM_RequestResultType result = NVM_REQ_NOT_OK;
    const Std_ReturnType status = NvM_GetErrorStatus(kTestByteBlock, &result);
    if (status == E_OK && result == NVM_REQ_PENDING) {
      return DCM_E_PENDING;
    }
    job.outstanding = false;
    if (SameRequest(job)) {
      // A block never written (a new flash image) reads as its defaults.
      if (status == E_OK && (result == NVM_REQ_OK || result == NVM_REQ_RESTORED_FROM_ROM)) {
        data[0] = s_testByteRead[0];
        return E_OK;
      }
      return DCM_E_NVM_READ_FAILED;
    }
  }
  if (NvM_ReadBlock(kTestByteBlock, s_testByteRead) != E_OK) {
    return DCM_E_NVM_READ_FAILED;
  }
  job = {true, s_requestsReceived};
  return DCM_E_PENDING;
}

// The test byte is the first byte of block 15: it is set in the block's RAM
// block and the whole block written from there, so the other bytes keep
// their values.
Std_ReturnType DcmAppl_DcmDspData_FD00_WriteTestByte(const uint8* data, uint16, Dcm_NegativeResponseCodeType* nrc) {
  *nrc = 0u;
  TestByteJob& job = s_testByteWrite_job;
  if (job.outstanding) {
    NvM_RequestResultType result = NVM_REQ_NOT_OK;
    const Std_ReturnType status = NvM_GetErrorStatus(kTestByteBlock, &result);
    if (status == E_OK && result == NVM_REQ_PENDING) {
      return DCM_E_PENDING;
    }
    job.outstanding = false;
    if (SameRequest(job)) {
      if (status != E_OK || result != NVM_REQ_OK) {
        *nrc = kConditionsNotCorrect;
        return E_NOT_OK;
      }
      return E_OK;
    }
  }
  RamMirror_NVMWriteData[0] = data[0];
  if (NvM_WriteBlock(kTestByteBlock, RamMirror_NVMWriteData) != E_OK) {
    *nrc = kConditionsNotCorrect;
    return E_NOT_OK;
  }
  job = {true, s_requestsReceived};
  return DCM_E_PENDING;
}

void DcmAppl_DidRequestReceived(void) { ++s_requestsReceived; }

Std_ReturnType DcmAppl_DcmDspData_1111_0_WriteData(const uint8*, uint16, Dcm_NegativeResponseCodeType* nrc) {
  return Accept(nrc);
}
Std_ReturnType DcmAppl_DcmDspData_2222_0_WriteData(const uint8*, Dcm_NegativeResponseCodeType* nrc) {
  return Accept(nrc);
}
Std_ReturnType DcmAppl_DcmDspData_2222_1_WriteData(const uint8*, Dcm_NegativeResponseCodeType* nrc) {
  return Accept(nrc);
}
Std_ReturnType DcmAppl_DcmDspData_3333_0_WriteData(const uint8*, Dcm_NegativeResponseCodeType* nrc) {
  return Accept(nrc);
}
Std_ReturnType DcmAppl_DcmDspData_4444_0_WriteData(const uint8*, uint16, Dcm_NegativeResponseCodeType* nrc) {
  return Accept(nrc);
}

Std_ReturnType Dcm_EngineSpeedRead(Dcm_OpStatusType, uint8* data) { return CopyVehicleByte(TestAppl_EngineSpeed_u8, data); }
Std_ReturnType Dcm_ReadAutoDoorLock(Dcm_OpStatusType, uint8* data) {
  return CopyVehicleByte(TestAppl_AutoDoorLock_Status_u8, data);
}
Std_ReturnType Dcm_ReadVehicleGearIndicator(Dcm_OpStatusType, uint8* data) {
  return CopyVehicleByte(TestAppl_GearIndictor_u8, data);
}
Std_ReturnType Dcm_ReadVehicleBrakeStatus(Dcm_OpStatusType, uint8* data) {
  return CopyVehicleByte(TestAppl_VehicleBrakeStatus_u8, data);
}
Std_ReturnType Dcm_EngineSpeedWrite(const uint8* data, Dcm_OpStatusType, Dcm_NegativeResponseCodeType* nrc) {
  return StoreVehicleByte(TestAppl_EngineSpeed_u8, data, nrc);
}
Std_ReturnType Dcm_WriteAutoDoorLock(const uint8* data, Dcm_OpStatusType, Dcm_NegativeResponseCodeType* nrc) {
  return StoreVehicleByte(TestAppl_AutoDoorLock_Status_u8, data, nrc);
}
Std_ReturnType Dcm_WriteVehicleGearIndicator(const uint8* data, Dcm_OpStatusType, Dcm_NegativeResponseCodeType* nrc) {
  return StoreVehicleByte(TestAppl_GearIndictor_u8, data, nrc);
}
Std_ReturnType Dcm_WriteVehicleBrakeStatus(const uint8* data, Dcm_OpStatusType, Dcm_NegativeResponseCodeType* nrc) {
  return StoreVehicleByte(TestAppl_VehicleBrakeStatus_u8, data, nrc);
}

// Mode rules and checks: everything is allowed.
Std_ReturnType DcmAppl_UserDIDModeRuleService(Dcm_NegativeResponseCodeType* nrc, uint16, uint8) { return Accept(nrc); }
Std_ReturnType DcmAppl_CheckStateForReadWriteSpeed(Dcm_NegativeResponseCodeType* nrc, uint16, uint8) {
  return Accept(nrc);
}
Std_ReturnType DcmAppl_CheckStateForAutoDoorLock(Dcm_NegativeResponseCodeType* nrc, uint16, uint8) {
  return Accept(nrc);
}
Std_ReturnType DcmAppl_DcmCheckRdbiResponseLength(uint32, uint16, Dcm_NegativeResponseCodeType* nrc) {
  return Accept(nrc);
}
Std_ReturnType DcmAppl_DcmCheckWDBIReqLen(uint16, uint16) { return E_OK; }
Std_ReturnType DcmAppl_DcmReadDataNRC(uint16, uint16, Dcm_NegativeResponseCodeType* nrc) { return Accept(nrc); }
}
