// The functions behind this ECU's data identifiers, grouped by signature:
// the project's own (DcmAppl_Did.cpp), the RTE's data services (its
// client-server calls, Rte_ClientServer.h), and the generated entry points
// of the dynamic DIDs; the sender-receiver DIDs and the test components'
// data have headers of their own.
#pragma once

#include "DcmAppl.h"
#include "Dcm_Did.h"
#include "Dcm_FE55FE56.h"
#include "TestLayer_Dcm.h"

// Read functions: (data out).
#define DCMAPPL_DID_READ_SYNC(X)                 \
  X(DcmAppl_DcmDspData_1111_0_ReadData)          \
  X(DcmAppl_DcmDspData_2222_0_ReadData)          \
  X(DcmAppl_DcmDspData_2222_1_ReadData)          \
  X(DcmAppl_DcmDspData_3333_0_ReadData)          \
  X(DcmAppl_DcmDspData_4444_0_ReadData)          \
  X(DcmAppl_DcmDspData_F190_0_ReadData)          \
  X(DcmAppl_DcmDspData_F190_1_ReadData)          \
  X(DcmAppl_DcmDspData_F190_2_ReadData)          \
  X(DcmAppl_DcmDspData_F1F0_ReadDcmVersion)      \
  X(DcmAppl_DcmDspData_F304_ReadFimFunctionPermission) \
  X(DcmAppl_DcmDspData_F304_ReadData)            \
  X(DcmAppl_DcmDspData_F400_0_ReadData)          \
  X(DcmAppl_DcmDspData_F400_1_ReadData)          \
  X(DcmAppl_DcmDspData_F500_0_ReadData)          \
  X(DcmAppl_DcmDspData_FD00_ReadTestByte)        \
  X(DcmAppl_DcmDspData_FD01_IOLED_Read)          \
  X(DcmAppl_DcmDspData_FD02_ReadFimFunctionPermission) \
  X(Dcm_DidServices_F186_ReadData)               \
  X(Dcm_DidServices_F186_1_ReadData)
// (operation status, data out).
#define DCMAPPL_DID_READ_ASYNC(X) \
  X(Dcm_EngineSpeedRead)          \
  X(Dcm_ReadAutoDoorLock)         \
  X(Dcm_ReadVehicleGearIndicator) \
  X(Dcm_ReadVehicleBrakeStatus)
// Condition checks (NRC out), read lengths (length out).
#define DCMAPPL_DID_COND_SYNC(X)                   \
  X(DcmAppl_DcmDspData_1111_0_ConditionCheckRead)  \
  X(DcmAppl_DcmDspData_F190_0_ConditionCheckRead)  \
  X(DcmAppl_DcmDspData_F190_2_ConditionCheckRead)
// Lists the same three DIDs as DCMAPPL_DID_WRITE_SYNC_VAR: data whose length is asked for on
// reading is also written with a length. Keep both lists in step when a DID changes between fixed
// and variable length.
#define DCMAPPL_DID_LEN_SYNC(X)               \
  X(DcmAppl_DcmDspData_1111_0_ReadDataLength) \
  X(DcmAppl_DcmDspData_4444_0_ReadDataLength) \
  X(DcmAppl_DcmDspData_FD00_ReadDataLength)
// Writes: (data, NRC out), (data, length, NRC out), (data, operation status, NRC out).
#define DCMAPPL_DID_WRITE_SYNC_FIXED(X)   \
  X(DcmAppl_DcmDspData_2222_0_WriteData)  \
  X(DcmAppl_DcmDspData_2222_1_WriteData)  \
  X(DcmAppl_DcmDspData_3333_0_WriteData)
// These writes receive the length as an argument, since the callee cannot take it from a fixed
// layout.
#define DCMAPPL_DID_WRITE_SYNC_VAR(X)    \
  X(DcmAppl_DcmDspData_1111_0_WriteData) \
  X(DcmAppl_DcmDspData_4444_0_WriteData) \
  X(DcmAppl_DcmDspData_FD00_WriteTestByte)
// The write side of the four functions in DCMAPPL_DID_READ_ASYNC. The operation status lets a call
// be repeated or cancelled while the job is still running.
#define DCMAPPL_DID_WRITE_ASYNC_FIXED(X) \
  X(Dcm_EngineSpeedWrite)                \
  X(Dcm_WriteAutoDoorLock)               \
  X(Dcm_WriteVehicleGearIndicator)       \
  X(Dcm_WriteVehicleBrakeStatus)

// The RTE's data services of the Dcm, by signature.
#define RTE_DCM_DID_READ_ASYNC(X)                                  \
  X(Rte_Call_Dcm_DataServices_SBTLwiRte_DcmDspData_1000_1_ReadData) \
  X(Rte_Call_Dcm_DataServices_SBTLwiRte_DcmDspData_1000_2_ReadData) \
  X(Rte_Call_Dcm_DataServices_SBTLwiRte_DcmDspData_3000_1_ReadData) \
  X(Rte_Call_Dcm_DataServices_SBTLwiRte_DcmDspData_FE33_1_ReadData) \
  X(Rte_Call_Dcm_DataServices_SBTLwiRte_DcmDspData_FE88_ReadData)   \
  X(Rte_Call_Dcm_DataServices_SBTLwiRte_DcmDspData_FE89_1_ReadData) \
  X(Rte_Call_Dcm_DataServices_SBTLwiRte_DcmDspData_FE89_2_ReadData)
// RTE calls too, but without an operation status, so they must stay out of the asynchronous list
// above; there they would be declared with an extra parameter.
#define RTE_DCM_DID_READ_SYNC(X)                                          \
  X(Rte_Call_Dcm_DataServices_DcmDspData_SBTLwiRte_DoIP_D019_0_ReadData)   \
  X(Rte_Call_Dcm_DataServices_DcmDspData_SBTLwiRte_DoIP_D019_1_ReadData)   \
  X(Rte_Call_Dcm_DataServices_DcmDspData_SBTLwiRte_DoIP_D019_2_ReadData)   \
  X(Rte_Call_Dcm_DataServices_DcmDspData_SBTLwiRte_DoIP_D019_3_ReadData)   \
  X(Rte_Call_Dcm_DataServices_DcmDspData_SBTLwiRte_DoIP_D019_4_ReadData)
// Covers the first four entries of RTE_DCM_DID_READ_ASYNC; 0xFE88 and 0xFE89 are read without a
// condition check in these lists.
#define RTE_DCM_DID_COND_ASYNC(X)                                                  \
  X(Rte_Call_Dcm_DataServices_SBTLwiRte_DcmDspData_1000_1_ConditionCheckRead)       \
  X(Rte_Call_Dcm_DataServices_SBTLwiRte_DcmDspData_1000_2_ConditionCheckRead)       \
  X(Rte_Call_Dcm_DataServices_SBTLwiRte_DcmDspData_3000_1_ConditionCheckRead)       \
  X(Rte_Call_Dcm_DataServices_SBTLwiRte_DcmDspData_FE33_1_ConditionCheckRead)
// One check for each of the five 0xD019 elements in RTE_DCM_DID_READ_SYNC.
#define RTE_DCM_DID_COND_SYNC(X)                                                    \
  X(Rte_Call_Dcm_DataServices_DcmDspData_SBTLwiRte_DoIP_D019_0_ConditionCheckRead)   \
  X(Rte_Call_Dcm_DataServices_DcmDspData_SBTLwiRte_DoIP_D019_1_ConditionCheckRead)   \
  X(Rte_Call_Dcm_DataServices_DcmDspData_SBTLwiRte_DoIP_D019_2_ConditionCheckRead)   \
  X(Rte_Call_Dcm_DataServices_DcmDspData_SBTLwiRte_DoIP_D019_3_ConditionCheckRead)   \
  X(Rte_Call_Dcm_DataServices_DcmDspData_SBTLwiRte_DoIP_D019_4_ConditionCheckRead)
// Element 3000_1 is the one RTE data service here with a variable length, which is why its write
// stands in RTE_DCM_DID_WRITE_ASYNC_VAR.
#define RTE_DCM_DID_LEN_ASYNC(X) X(Rte_Call_Dcm_DataServices_SBTLwiRte_DcmDspData_3000_1_ReadDataLength)
// No length is passed, so caller and service must agree on the size of each element beforehand.
#define RTE_DCM_DID_WRITE_ASYNC_FIXED(X)                             \
  X(Rte_Call_Dcm_DataServices_SBTLwiRte_DcmDspData_1000_1_WriteData) \
  X(Rte_Call_Dcm_DataServices_SBTLwiRte_DcmDspData_1000_2_WriteData) \
  X(Rte_Call_Dcm_DataServices_SBTLwiRte_DcmDspData_FE33_1_WriteData)
// The length travels with the data here, matching the length function of the same element.
#define RTE_DCM_DID_WRITE_ASYNC_VAR(X) X(Rte_Call_Dcm_DataServices_SBTLwiRte_DcmDspData_3000_1_WriteData)

// I/O control of the project's DIDs: return control, reset and freeze
// (NRC out), short-term adjustment (control state, NRC out).
#define DCMAPPL_IOCBI_SYNC(X)                              \
  X(DcmAppl_DcmDspData_FD01_IOLED_ReturnToEcu)             \
  X(DcmAppl_DcmDspData_FD01_IOLED_ResetToDefault)          \
  X(DcmAppl_DcmDspData_F400_0_DcmReturnControlToECU)       \
  X(DcmAppl_DcmDspData_F400_0_DcmResetToDefault)           \
  X(DcmAppl_DcmDspData_F400_0_DcmFreezeCurrentState)       \
  X(DcmAppl_DcmDspData_F500_0_DcmReturnControlToECU)       \
  X(DcmAppl_DcmDspData_F500_0_DcmResetToDefault)           \
  X(DcmAppl_DcmDspData_F500_0_DcmFreezeCurrentState)       \
  X(DcmAppl_DcmDspData_F400_1_DcmReturnControlToECU)       \
  X(DcmAppl_DcmDspData_F400_1_DcmResetToDefault)           \
  X(DcmAppl_DcmDspData_F400_1_DcmFreezeCurrentState)
// Kept apart from DCMAPPL_IOCBI_SYNC because an adjustment also needs the value to apply. Each of
// the four elements here has its return-control and reset functions in that list, while FD01_IOLED
// has no freeze there.
#define DCMAPPL_IOCBI_STA_SYNC(X)                     \
  X(DcmAppl_DcmDspData_FD01_IOLED_ShortTermAdjust)    \
  X(DcmAppl_DcmDspData_F400_0_DcmShortTermAdjustment) \
  X(DcmAppl_DcmDspData_F500_0_DcmShortTermAdjustment) \
  X(DcmAppl_DcmDspData_F400_1_DcmShortTermAdjustment)
// The RTE's control services of 0xFE88 and 0xFE89: return control (NRC
// out), reset and freeze (operation status, NRC out), short-term adjustment
// (control state, operation status, NRC out).
#define RTE_DCM_IOCBI_RETURN(X)                                                \
  X(Rte_Call_Dcm_DataServices_SBTLwiRte_DcmDspData_FE88_ReturnControlToECU)   \
  X(Rte_Call_Dcm_DataServices_SBTLwiRte_DcmDspData_FE89_1_ReturnControlToECU) \
  X(Rte_Call_Dcm_DataServices_SBTLwiRte_DcmDspData_FE89_2_ReturnControlToECU)
// Separate from RTE_DCM_IOCBI_RETURN because reset and freeze carry an operation status and
// returning control does not.
#define RTE_DCM_IOCBI_ASYNC(X)                                                 \
  X(Rte_Call_Dcm_DataServices_SBTLwiRte_DcmDspData_FE88_ResetToDefault)       \
  X(Rte_Call_Dcm_DataServices_SBTLwiRte_DcmDspData_FE88_FreezeCurrentState)   \
  X(Rte_Call_Dcm_DataServices_SBTLwiRte_DcmDspData_FE89_1_ResetToDefault)     \
  X(Rte_Call_Dcm_DataServices_SBTLwiRte_DcmDspData_FE89_1_FreezeCurrentState) \
  X(Rte_Call_Dcm_DataServices_SBTLwiRte_DcmDspData_FE89_2_ResetToDefault)     \
  X(Rte_Call_Dcm_DataServices_SBTLwiRte_DcmDspData_FE89_2_FreezeCurrentState)
// Adds the control state in front of the parameters used by RTE_DCM_IOCBI_ASYNC, for the same
// three elements.
#define RTE_DCM_IOCBI_STA_ASYNC(X)                                              \
  X(Rte_Call_Dcm_DataServices_SBTLwiRte_DcmDspData_FE88_ShortTermAdjustment)   \
  X(Rte_Call_Dcm_DataServices_SBTLwiRte_DcmDspData_FE89_1_ShortTermAdjustment) \
  X(Rte_Call_Dcm_DataServices_SBTLwiRte_DcmDspData_FE89_2_ShortTermAdjustment)
// Serves two lists, the project's synchronous controls and the RTE's return-control services, so
// changing its parameters changes both.
#define DCMAPPL_DECLARE_IOCBI_SYNC(n) Std_ReturnType n(Dcm_NegativeResponseCodeType* Nrc);
#define DCMAPPL_DECLARE_IOCBI_ASYNC(n) Std_ReturnType n(Dcm_OpStatusType OpStatus, Dcm_NegativeResponseCodeType* Nrc);
// The control state comes without a length, so the callee must know how many bytes belong to its
// element. It is const: the callee reads the requested value and does not alter the request.
#define DCMAPPL_DECLARE_IOCBI_STA_SYNC(n) \
  Std_ReturnType n(const uint8* ControlState, Dcm_NegativeResponseCodeType* Nrc);
// The order is control state, operation status, response code; this matches the asynchronous
// writes, where the data also comes before the status.
#define DCMAPPL_DECLARE_IOCBI_STA_ASYNC(n) \
  Std_ReturnType n(const uint8* ControlState, Dcm_OpStatusType OpStatus, Dcm_NegativeResponseCodeType* Nrc);

// Neither a buffer size nor a response code is passed: the callee must keep to its element's
// agreed size, and can report failure only through the return value.
#define DCMAPPL_DECLARE_READ_SYNC(n) Std_ReturnType n(uint8* Data);
// The operation status comes first here, whereas in the asynchronous writes it follows the data.
#define DCMAPPL_DECLARE_READ_ASYNC(n) Std_ReturnType n(Dcm_OpStatusType OpStatus, uint8* Data);
// The return value says whether access is allowed; the response code gives the reason for a
// refusal.
#define DCMAPPL_DECLARE_COND_SYNC(n) Std_ReturnType n(Dcm_NegativeResponseCodeType* Nrc);
#define DCMAPPL_DECLARE_COND_ASYNC(n) Std_ReturnType n(Dcm_OpStatusType OpStatus, Dcm_NegativeResponseCodeType* Nrc);
// The length is 16 bits wide here, unlike the 32-bit length of the dynamic DIDs below, so the two
// kinds of function are not interchangeable through one pointer type.
#define DCMAPPL_DECLARE_LEN_SYNC(n) Std_ReturnType n(uint16* Length);
#define DCMAPPL_DECLARE_LEN_ASYNC(n) Std_ReturnType n(Dcm_OpStatusType OpStatus, uint16* Length);
#define DCMAPPL_DECLARE_WRITE_SYNC_FIXED(n) Std_ReturnType n(const uint8* Data, Dcm_NegativeResponseCodeType* Nrc);
// The length sits between the data and the response code; the callee should check it against its
// own storage before copying.
#define DCMAPPL_DECLARE_WRITE_SYNC_VAR(n) \
  Std_ReturnType n(const uint8* Data, uint16 Length, Dcm_NegativeResponseCodeType* Nrc);
#define DCMAPPL_DECLARE_WRITE_ASYNC_FIXED(n) \
  Std_ReturnType n(const uint8* Data, Dcm_OpStatusType OpStatus, Dcm_NegativeResponseCodeType* Nrc);
// The longest form, joining the length of the variable writes with the operation status of the
// asynchronous ones, in that order.
#define DCMAPPL_DECLARE_WRITE_ASYNC_VAR(n) \
  Std_ReturnType n(const uint8* Data, uint16 Length, Dcm_OpStatusType OpStatus, Dcm_NegativeResponseCodeType* Nrc);

// The dynamically defined DIDs' entry points.
#define DCM_DDDI_DIDS(X) X(F200) X(F300) X(F301) X(F302) X(F303)
// Pastes the DID onto three name stems: F200 gives Dcm_DDDI_ReadDDDI_F200, Dcm_DDDI_readCond_F200
// and Dcm_DDDI_ReadLen_F200. The general macros do not fit, as this read also returns a response
// code and this length is a uint32.
#define DCM_DECLARE_DDDI(d)                                                                     \
  Std_ReturnType Dcm_DDDI_ReadDDDI_##d(uint8* Data, Dcm_NegativeResponseCodeType* Nrc);         \
  Std_ReturnType Dcm_DDDI_readCond_##d(Dcm_NegativeResponseCodeType* Nrc);                       \
  Std_ReturnType Dcm_DDDI_ReadLen_##d(uint32* Length);

extern "C" {
// Each list is called with the macro that declares its signature, so the first entry becomes
// Std_ReturnType DcmAppl_DcmDspData_1111_0_ReadData(uint8* Data); and the semicolon comes from the
// macro. The pairing matters: with C linkage the symbol carries no parameter types, so a
// definition that does not include this header could link despite a different signature. To add a
// function, put its name in the list of its signature; no line here needs to change.
DCMAPPL_DID_READ_SYNC(DCMAPPL_DECLARE_READ_SYNC)
DCMAPPL_DID_READ_ASYNC(DCMAPPL_DECLARE_READ_ASYNC)
DCMAPPL_DID_COND_SYNC(DCMAPPL_DECLARE_COND_SYNC)
DCMAPPL_DID_LEN_SYNC(DCMAPPL_DECLARE_LEN_SYNC)
DCMAPPL_DID_WRITE_SYNC_FIXED(DCMAPPL_DECLARE_WRITE_SYNC_FIXED)
DCMAPPL_DID_WRITE_SYNC_VAR(DCMAPPL_DECLARE_WRITE_SYNC_VAR)
DCMAPPL_DID_WRITE_ASYNC_FIXED(DCMAPPL_DECLARE_WRITE_ASYNC_FIXED)
RTE_DCM_DID_READ_ASYNC(DCMAPPL_DECLARE_READ_ASYNC)
RTE_DCM_DID_READ_SYNC(DCMAPPL_DECLARE_READ_SYNC)
RTE_DCM_DID_COND_ASYNC(DCMAPPL_DECLARE_COND_ASYNC)
RTE_DCM_DID_COND_SYNC(DCMAPPL_DECLARE_COND_SYNC)
RTE_DCM_DID_LEN_ASYNC(DCMAPPL_DECLARE_LEN_ASYNC)
RTE_DCM_DID_WRITE_ASYNC_FIXED(DCMAPPL_DECLARE_WRITE_ASYNC_FIXED)
RTE_DCM_DID_WRITE_ASYNC_VAR(DCMAPPL_DECLARE_WRITE_ASYNC_VAR)
DCMAPPL_IOCBI_SYNC(DCMAPPL_DECLARE_IOCBI_SYNC)
DCMAPPL_IOCBI_STA_SYNC(DCMAPPL_DECLARE_IOCBI_STA_SYNC)
RTE_DCM_IOCBI_RETURN(DCMAPPL_DECLARE_IOCBI_SYNC)
RTE_DCM_IOCBI_ASYNC(DCMAPPL_DECLARE_IOCBI_ASYNC)
RTE_DCM_IOCBI_STA_ASYNC(DCMAPPL_DECLARE_IOCBI_STA_ASYNC)
// The periodic DID 0xF211's data service.
Std_ReturnType Rte_Call_Dcm_DataServices_SBTLwiRte_DcmDspData_Periodic_F211_ReadData(uint8* Data);
// Takes no operation status, unlike the condition checks in RTE_DCM_DID_COND_ASYNC, so it has to
// decide within the one call.
Std_ReturnType Rte_Call_Dcm_DataServices_SBTLwiRte_DcmDspData_Periodic_F211_ConditionCheckRead(
    Dcm_NegativeResponseCodeType* Nrc);
// Has the shape of DCMAPPL_DECLARE_WRITE_SYNC_FIXED: no length and no operation status, so the
// data size is agreed beforehand.
Std_ReturnType Rte_Call_Dcm_DataServices_SBTLwiRte_DcmDspData_Periodic_F211_WriteData(const uint8* Data,
                                                                                     Dcm_NegativeResponseCodeType* Nrc);
// Five DIDs with three functions each give 15 prototypes; a further dynamic DID needs one more
// entry in DCM_DDDI_DIDS and definitions for its three functions.
DCM_DDDI_DIDS(DCM_DECLARE_DDDI)

// Counts the requests the Dcm receives (called from its receive permission):
// DID 0xFD00 tells by it whether its NVRAM job serves the request asking.
void DcmAppl_DidRequestReceived(void);

// Takes the DID and the direction as arguments, so one function can judge several accesses; it
// does not fit the condition-check lists, whose functions receive no DID.
Std_ReturnType DcmAppl_CheckStateForReadWriteSpeed(Dcm_NegativeResponseCodeType* Nrc, uint16 Did, uint8 Direction);
// Shares the parameter list of the speed check above, with the response code first.
Std_ReturnType DcmAppl_CheckStateForAutoDoorLock(Dcm_NegativeResponseCodeType* Nrc, uint16 Did, uint8 Direction);

}
