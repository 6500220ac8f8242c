// The mode-management and diagnostic test clients of the test engine
// (BswM 6, ComM 1, EcuM 9, FiM 10, Dem 4, Dlt 13, Dcm 5): their
// inter-runnable variables, the Dem client's checks and the Dcm client's
// helpers. The request runnables are declared with the engine's table
// (SBTLwiRte.h), the mode-entry runnables and waitpoints in TestLayer.h and
// the Dcm data and routine services with the RTE's client-server calls
// (Rte_ClientServer.h).
#pragma once

#include "SBTLwiRte.h"
#include "Std_Types.h"

extern "C" {
// The BswM client's mode-entry traces of the CAN 0 switch port: 0xFF means
// no entry seen since the last read; an entry leaves 2 (full communication)
// or 0 (no communication).
extern uint8 Rte_Irv_kvo_SBTLwiRte_BswM_Client_EIRV_BswM_CAN_0_COMM_FULL_COMMUNICATION;
extern uint8 Rte_Irv_kvo_SBTLwiRte_BswM_Client_EIRV_BswM_CAN_0_COMM_NO_COMMUNICATION;
extern uint8 Rte_Irv_kvo_SBTLwiRte_BswM_Client_EIRV_BswM_CAN_0_COMM_PNC_FULL_COMMUNICATION;
extern uint8 Rte_Irv_kvo_SBTLwiRte_BswM_Client_EIRV_BswM_CAN_0_COMM_PNC_NO_COMMUNICATION;

// Client status flags (1 = the last request failed or was not served).
extern uint8 Rte_Irv_kvo_SBTLwiRte_BswM_Client_EIRV_BswM_Client_Status;
extern uint8 Rte_Irv_kvo_SBTLwiRte_ComM_Client_EIRV_ComM_Client_Status;
extern uint8 Rte_Irv_kvo_SBTLwiRte_EcuM_Client_EIRV_EcuM_Client_Status;
extern uint8 Rte_Irv_kvo_SBTLwiRte_FiM_Client_EIRV_FiM_Client_Status;
extern uint8 Rte_Irv_kvo_SBTLwiRte_Dem_Client_EIRV_Dem_Client_Status;
extern uint8 Rte_Irv_kvo_SBTLwiRte_Dlt_Client_EIRV_Dlt_Client_Status;
extern uint8 Rte_Irv_kvo_SBTLwiRte_Dcm_Client_EIRV_Dcm_Client_Status;

// The Dcm client's trace of the last access to identifier FE33 (1 its
// condition check, 0x11 its read, 0xFF read by the client) and the counter
// that the periodic identifier F211 reports.
extern uint8 Rte_Irv_kvo_SBTLwiRte_Dcm_Client_EIRV_Dcm_Client_Read;
extern uint8 Rte_Irv_kvo_SBTLwiRte_Dcm_Client_EIRV_Dcm_RDPI_Count;

// The Dlt client's payload seed; every request starts from it and leaves 1.
extern uint8 luc_old_value;

// The Dem client's checks: 0 when the selected event is in the state the
// check expects and every Dem call returned E_OK, 1 otherwise. `dtc` is the
// expected DTC (3 bytes, UDS format).
uint8 RE_kvo_SBTLwiRte_Dem_Client_Check_Passed_Events(uint8 selector, uint32 dtc);
uint8 RE_kvo_SBTLwiRte_Dem_Client_Check_Events_Failed(uint8 selector, uint8 part);
uint8 RE_kvo_SBTLwiRte_Dem_Client_Check_Events_Failed_Part_1(uint8 selector);
uint8 RE_kvo_SBTLwiRte_Dem_Client_Check_Events_Failed_Part_2(uint8 selector);
uint8 RE_kvo_SBTLwiRte_Dem_Client_Check_Events_Failed_Part_3(uint8 selector);
uint8 RE_kvo_SBTLwiRte_Dem_Client_Check_Fault_Detection_Counter(uint8 selector, sint8 expected);
uint8 RE_kvo_SBTLwiRte_Dem_Client_Check_Event_Failed_Status(uint8 selector, uint8 expected);
uint8 RE_kvo_SBTLwiRte_Dem_Client_Check_Failed_Event(uint8 selector);
uint8 RE_kvo_SBTLwiRte_Dem_Client_Check_Event_Passed_After_Failed(uint8 selector, uint32 dtc);
uint8 RE_kvo_SBTLwiRte_Dem_Client_Check_Event_Reset(uint8 selector, uint32 dtc);
}
