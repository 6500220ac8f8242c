// Sender-receiver ports of the RTE between the test components and clients:
// reads of the received-data buffers, the intra-ECU senders that store a
// value and trigger the receiving runnable, and the response writers. The
// senders to Com and the inter-runnable variables have headers of their own,
// included here.
#pragma once

#include "Rte_ComSenders.h"
#include "Rte_Irv.h"
#include "Rte_Type.h"

// Records passed between the transformer adapters and the test components:
// X(write service, buffer, record type, container of the receiving runnable)
#define RTE_RECORD_WRITERS(X)                                                                                        \
  X(Rte_Write_SWC_End2End_Prof6_P_G_Eth_Pilot_UC4_Prof6_Srlzd_G_Eth_Pilot_UC4_Prof6_Srlzd,                            \
    Rte_Rx_000039_G_Eth_Pilot_UC4_Prof6_Srlzd, REC_BP_BC_Counter_3_18w7ytpzz0l1b8logn6qa2gjf,                         \
    SWCI10_DRE_SomeIpXfAdp_G_Eth_Pilot_UC4_Prof6_Srlzd_G_Eth_Pilot_UC4_Prof6_Srlzd)                                   \
  X(Rte_Write_SWC_SomeIP_SR_Srlzd_P_G_Eth_Pilot_UC2_00_Sig1_Srlzd_G_Eth_Pilot_UC2_00_Sig1_Srlzd,                      \
    Rte_Rx_000040_G_Eth_Pilot_UC2_00_Sig1_Srlzd, REC_ExtLgt_Lmp_On_Rq_Pr2_1hpstplriukdblrgry0860d7o,                  \
    SWCI10_DRE_SomeIpXfAdp_G_Eth_Pilot_UC2_00_Sig1_Srlzd_G_Eth_Pilot_UC2_00_Sig1_Srlzd)                               \
  X(Rte_Write_kvo_SomeIpXfAdp_PP_IC_Pilot_UC2_00_Sig1_Srlzd_IC_Pilot_UC2_00_Sig1_Srlzd,                               \
    Rte_Rx_000067_IC_Pilot_UC2_00_Sig1_Srlzd, REC_ExtLgt_Lmp_On_Rq_Pr2_1hpstplriukdblrgry0860d7o,                     \
    CPT_SWC_SomeIp_SR_Srlzd_DRE_RE_SWC_SomeIP_SR_Srlzd)                                                               \
  X(Rte_Write_kvo_SomeIpXfAdp_PP_IC_Pilot_UC4_Prof6_Srlzd_IC_Pilot_UC4_Prof6_Srlzd,                                   \
    Rte_Rx_000068_IC_Pilot_UC4_Prof6_Srlzd, REC_BP_BC_Counter_3_18w7ytpzz0l1b8logn6qa2gjf,                            \
    CPT_SWC_End2End_Prof6_DRE_RE_SWC_End2End_Prof6)

// Their reads, and the Com adapter's read of the record the end-to-end
// component sent: X(read service, buffer, record type)
#define RTE_RECORD_READS(X)                                                                                           \
  X(Rte_Read_kvo_ComXfAdp_RP_G_Eth_Pilot_UC4_Prof2_b68vzq7kop5j4vzy2jhgwj6mf_G_Eth_Pilot_UC4_Prof2,                   \
    Rte_Rx_000038_G_Eth_Pilot_UC4_Prof2, REC_G_Eth_Pilot_UC4_Prof2_5ella88r9jsc72fnnq5iugtsl)                          \
  X(Rte_Read_kvo_SomeIpXfAdp_RP_G_Eth_Pilot_UC4_Prof6_Srlzd_G_Eth_Pilot_UC4_Prof6_Srlzd,                               \
    Rte_Rx_000039_G_Eth_Pilot_UC4_Prof6_Srlzd, REC_BP_BC_Counter_3_18w7ytpzz0l1b8logn6qa2gjf)                          \
  X(Rte_Read_kvo_SomeIpXfAdp_RP_G_Eth_Pilot_UC2_00_Sig1_Srlzd_G_Eth_Pilot_UC2_00_Sig1_Srlzd,                           \
    Rte_Rx_000040_G_Eth_Pilot_UC2_00_Sig1_Srlzd, REC_ExtLgt_Lmp_On_Rq_Pr2_1hpstplriukdblrgry0860d7o)                   \
  X(Rte_Read_SWC_SomeIP_SR_Srlzd_R_IC_Pilot_UC2_00_Sig1_Srlzd_IC_Pilot_UC2_00_Sig1_Srlzd,                              \
    Rte_Rx_000067_IC_Pilot_UC2_00_Sig1_Srlzd, REC_ExtLgt_Lmp_On_Rq_Pr2_1hpstplriukdblrgry0860d7o)                      \
  X(Rte_Read_SWC_End2End_Prof6_R_IC_Pilot_UC4_Prof6_Srlzd_IC_Pilot_UC4_Prof6_Srlzd,                                    \
    Rte_Rx_000068_IC_Pilot_UC4_Prof6_Srlzd, REC_BP_BC_Counter_3_18w7ytpzz0l1b8logn6qa2gjf)

// Reads of the CAN client's buffers that carry a status byte:
// X(service suffix, buffer, element type, element pointer type)
#define RTE_CAN_STATUS_READS(X)                                                                         \
  X(CanData_Rx_Invalidate_Sig_0_CanData, 000020_CanData, SBTLwiRte_Can_Client_Inv_Sig_au32_size_32*)    \
  X(CanData_Rx_Invalidate_Sig_1_CanData, 000021_CanData, SBTLwiRte_Can_Client_Inv_Sig_au32_size_32*)    \
  X(CanData_Rx_SG_0_CanData, 000002_CanData, uint8*)                                                    \
  X(CanData_Rx_SG_1_CanData, 000003_CanData, uint32*)                                                   \
  X(CanData_Rx_SG_2_CanData, 000004_CanData, uint16*)                                                   \
  X(CanData_Rx_SG_3_CanData, 000005_CanData, uint32*)                                                   \
  X(CanData_Rx_SG_4_CanData, 000006_CanData, uint32*)                                                   \
  X(CanData_Rx_SG_Invalidate_0_CanData, 000000_CanData, SBTLwiRte_Can_Client_Inv_au8_size_8*)           \
  X(CanData_Rx_SG_Invalidate_1_CanData, 000001_CanData, SBTLwiRte_Can_Client_Inv_au32_size_32*)         \
  X(CanData_Rx_TimeBase_SG_0_CanData, 000007_CanData, SBTLwiRte_Can_Client_TB_Rx_au8_size_2*)

// The 17 test clients' response writers into the shared response buffer.
#define RTE_RESPONSE_WRITERS(X)                                        \
  X(BswM_Client_PP_BswM_Client_Resp)                                   \
  X(Can_Client_PP_Can_Client_Resp)                                     \
  X(ComM_Client_PP_ComM_Client_Resp)                                   \
  X(Dcm_Client_PP_Dcm_Client_Resp)                                     \
  X(Dem_Client_PP_Dem_Client_Resp)                                     \
  X(Dlt_Client_PP_Dlt_Client_Resp)                                     \
  X(DoIP_Client_PP_DoIP_Client_Resp)                                   \
  X(EcuM_Client_PP_EcuM_Client_User_Resp)                              \
  X(Eth_Client_PP_Eth_Client_Resp)                                     \
  X(FiM_Client_PP_FiM_Client_Resp)                                     \
  X(Fr_Client_PP_Fr_Client_Resp)                                       \
  X(GTS_Slave_Client_PP_GTS_Slave_Client_Resp)                         \
  X(IpduM_Client_PP_IpduM_Client_Resp)                                 \
  X(LinTp_Client_PP_LinTp_Client_Resp)                                 \
  X(Lin_Client_PP_Lin_Client_Resp)                                     \
  X(NvM_Client_PP_NvM_Client_Resp)                                     \
  X(SD_Client_PP_SD_Client_Resp)

// Mode requests to the mode manager: X(write service, buffer, container of the
// manager's request runnable).
#define RTE_BSWM_REQUEST_WRITERS(X)                                                                            \
  X(Rte_Write_kvo_SBTLwiRte_BswM_Client_PP_BswM_Can_CommunicationAllowed_AllowCommunication,                    \
    Rte_Rx_000042_AllowCommunication, CPT_BswM_DRE_BswM_Cfg_DfrdSwcReqst_BswMModeRequestPort_SBTLwiRte_Can_CommunicationAllowed) \
  X(Rte_Write_kvo_SBTLwiRte_BswM_Client_PP_BswM_DeadlineMonitoring_DIS_DeadlineMonitoring,                      \
    Rte_Rx_000044_DeadlineMonitoring, CPT_BswM_DRE_BswM_Cfg_DfrdSwcReqst_BswMModeRequestPort_SBTLwiRte_Deadline_Monitoring_Disable) \
  X(Rte_Write_kvo_SBTLwiRte_BswM_Client_PP_BswM_DeadlineMonitoring_EN_DeadlineMonitoring,                       \
    Rte_Rx_000045_DeadlineMonitoring, CPT_BswM_DRE_BswM_Cfg_DfrdSwcReqst_BswMModeRequestPort_SBTLwiRte_Deadline_Monitoring_Enable) \
  X(Rte_Write_kvo_SBTLwiRte_BswM_Client_PP_BswM_TriggerEcuMShutdown_TriggerEcuMShutdown,                        \
    Rte_Rx_000046_TriggerEcuMShutdown, CPT_BswM_DRE_BswM_Cfg_ImdtSwcReqst_BswMModeRequestPort_SBTLwiRte_EcuM_Mode_PrepareShutdown) \
  X(Rte_Write_kvo_SBTLwiRte_DoIP_Client_PP_Eth_Client_BswM_DoIP_Eth_CommunicationAllowed_AllowCommunication,    \
    Rte_Rx_000050_AllowCommunication, CPT_BswM_DRE_BswM_Cfg_DfrdSwcReqst_BswMModeRequestPort_SBTLwiRte_DoIP_Eth_CommunicationAllowed) \
  X(Rte_Write_kvo_SBTLwiRte_Eth_Client_PP_Eth_Client_BswM_Eth_CommunicationAllowed_AllowCommunication,          \
    Rte_Rx_000051_AllowCommunication, CPT_BswM_DRE_BswM_Cfg_DfrdSwcReqst_BswMModeRequestPort_SBTLwiRte_Eth_CommunicationAllowed) \
  X(Rte_Write_kvo_SBTLwiRte_Fr_Client_PP_BswM_Fr_CommunicationAllowed_AllowCommunication,                       \
    Rte_Rx_000052_AllowCommunication, CPT_BswM_DRE_BswM_Cfg_DfrdSwcReqst_BswMModeRequestPort_SBTLwiRte_Fr_CommunicationAllowed) \
  X(Rte_Write_kvo_SBTLwiRte_Fr_Client_PP_BswM_Fr_PduGroupSwitch_PduGroupSwitch,                                 \
    Rte_Rx_000053_PduGroupSwitch, CPT_BswM_DRE_BswM_Cfg_DfrdSwcReqst_BswMModeRequestPort_SBTLwiRte_Fr_PduGroupSwitch) \
  X(Rte_Write_kvo_SBTLwiRte_LinTp_Client_PP_BswM_LinTp_CommunicationAllowed_AllowCommunication,                 \
    Rte_Rx_000054_AllowCommunication, CPT_BswM_DRE_BswM_Cfg_ImdtSwcReqst_BswMModeRequestPort_SBTLwiRte_LinTp_CommunicationAllowed) \
  X(Rte_Write_kvo_SBTLwiRte_LinTp_Client_PP_BswM_Switch_LinSM_ScheduleTable_MRF_LinSM_SchedTable_MRF,           \
    Rte_Rx_000055_LinSM_SchedTable_MRF, CPT_BswM_DRE_BswM_Cfg_ImdtSwcReqst_BswMModeRequestPort_SBTLwiRte_LinSM_ScheduleTable_MRF) \
  X(Rte_Write_kvo_SBTLwiRte_LinTp_Client_PP_BswM_Switch_LinSM_ScheduleTable_SRF_LinSM_SchedTable_SRF,           \
    Rte_Rx_000056_LinSM_SchedTable_SRF, CPT_BswM_DRE_BswM_Cfg_ImdtSwcReqst_BswMModeRequestPort_SBTLwiRte_LinSM_ScheduleTable_SRF) \
  X(Rte_Write_kvo_SBTLwiRte_Lin_Client_PP_BswM_Lin_CommunicationAllowed_AllowCommunication,                     \
    Rte_Rx_000058_AllowCommunication, CPT_BswM_DRE_BswM_Cfg_ImdtSwcReqst_BswMModeRequestPort_SBTLwiRte_Lin_CommunicationAllowed) \
  X(Rte_Write_kvo_SBTLwiRte_Lin_Client_PP_BswM_Switch_LinSM_ScheduleTable_0_LinSM_SchedTable_0,                 \
    Rte_Rx_000059_LinSM_SchedTable_0, CPT_BswM_DRE_BswM_Cfg_ImdtSwcReqst_BswMModeRequestPort_SBTLwiRte_LinSM_ScheduleTable_0) \
  X(Rte_Write_kvo_SBTLwiRte_Lin_Client_PP_BswM_Switch_LinSM_ScheduleTable_DiagRequest_LinSM_Diagnostic,         \
    Rte_Rx_000060_LinSM_Diagnostic, CPT_BswM_DRE_BswM_Cfg_ImdtSwcReqst_BswMModeRequestPort_SBTLwiRte_LinSM_ScheduleTable_DiagRequest) \
  X(Rte_Write_kvo_SBTLwiRte_Lin_Client_PP_BswM_Switch_LinSM_ScheduleTable_DiagResponse_LinSM_Diagnostic,        \
    Rte_Rx_000061_LinSM_Diagnostic, CPT_BswM_DRE_BswM_Cfg_ImdtSwcReqst_BswMModeRequestPort_SBTLwiRte_LinSM_ScheduleTable_DiagResponse) \
  X(Rte_Write_kvo_SBTLwiRte_Lin_Client_PP_BswM_Switch_LinSM_ScheduleTable_Gateway_0_LinSM_ScheduleTable_Gateway_0, \
    Rte_Rx_000062_LinSM_ScheduleTable_Gateway_0, CPT_BswM_DRE_BswM_Cfg_DfrdSwcReqst_BswMModeRequestPort_SBTLwiRte_LinSM_ScheduleTable_Gateway) \
  X(Rte_Write_kvo_SBTLwiRte_Lin_Client_PP_BswM_Switch_LinSM_ScheduleTable_Sporadic_LinSM_SchedTable_Sporadic,   \
    Rte_Rx_000063_LinSM_SchedTable_Sporadic, CPT_BswM_DRE_BswM_Cfg_ImdtSwcReqst_BswMModeRequestPort_SBTLwiRte_LinSM_ScheduleTable_Sporadic) \
  X(Rte_Write_kvo_SBTLwiRte_SD_Client_PP_SD_Client_BswM_Eth_CommunicationAllowed_AllowCommunication,            \
    Rte_Rx_000065_AllowCommunication, CPT_BswM_DRE_BswM_Cfg_DfrdSwcReqst_BswMModeRequestPort_SBTLwiRte_SD_CommunicationAllowed)

// The mode manager's reads of its request buffers: X(read service, buffer).
#define RTE_BSWM_REQUEST_READS(X)                                                                                        \
  X(Rte_Read_BswM_RP_BswMModeRequestPort_SBTLwiRte_Can_CommunicationAllowed_AllowCommunication, Rte_Rx_000042_AllowCommunication) \
  X(Rte_Read_BswM_RP_BswMModeRequestPort_SBTLwiRte_Deadline_Monitoring_Disable_DeadlineMonitoring, Rte_Rx_000044_DeadlineMonitoring) \
  X(Rte_Read_BswM_RP_BswMModeRequestPort_SBTLwiRte_Deadline_Monitoring_Enable_DeadlineMonitoring, Rte_Rx_000045_DeadlineMonitoring) \
  X(Rte_Read_BswM_RP_BswMModeRequestPort_SBTLwiRte_DoIP_Eth_CommunicationAllowed_AllowCommunication, Rte_Rx_000050_AllowCommunication) \
  X(Rte_Read_BswM_RP_BswMModeRequestPort_SBTLwiRte_EcuM_Mode_PrepareShutdown_TriggerEcuMShutdown, Rte_Rx_000046_TriggerEcuMShutdown) \
  X(Rte_Read_BswM_RP_BswMModeRequestPort_SBTLwiRte_Eth_CommunicationAllowed_AllowCommunication, Rte_Rx_000051_AllowCommunication) \
  X(Rte_Read_BswM_RP_BswMModeRequestPort_SBTLwiRte_Fr_CommunicationAllowed_AllowCommunication, Rte_Rx_000052_AllowCommunication) \
  X(Rte_Read_BswM_RP_BswMModeRequestPort_SBTLwiRte_Fr_PduGroupSwitch_PduGroupSwitch, Rte_Rx_000053_PduGroupSwitch) \
  X(Rte_Read_BswM_RP_BswMModeRequestPort_SBTLwiRte_LinSM_ScheduleTable_0_LinSM_SchedTable_0, Rte_Rx_000059_LinSM_SchedTable_0) \
  X(Rte_Read_BswM_RP_BswMModeRequestPort_SBTLwiRte_LinSM_ScheduleTable_DiagRequest_LinSM_Diagnostic, Rte_Rx_000060_LinSM_Diagnostic) \
  X(Rte_Read_BswM_RP_BswMModeRequestPort_SBTLwiRte_LinSM_ScheduleTable_DiagResponse_LinSM_Diagnostic, Rte_Rx_000061_LinSM_Diagnostic) \
  X(Rte_Read_BswM_RP_BswMModeRequestPort_SBTLwiRte_LinSM_ScheduleTable_Gateway_LinSM_ScheduleTable_Gateway_0, Rte_Rx_000062_LinSM_ScheduleTable_Gateway_0) \
  X(Rte_Read_BswM_RP_BswMModeRequestPort_SBTLwiRte_LinSM_ScheduleTable_MRF_LinSM_SchedTable_MRF, Rte_Rx_000055_LinSM_SchedTable_MRF) \
  X(Rte_Read_BswM_RP_BswMModeRequestPort_SBTLwiRte_LinSM_ScheduleTable_SRF_LinSM_SchedTable_SRF, Rte_Rx_000056_LinSM_SchedTable_SRF) \
  X(Rte_Read_BswM_RP_BswMModeRequestPort_SBTLwiRte_LinSM_ScheduleTable_Sporadic_LinSM_SchedTable_Sporadic, Rte_Rx_000063_LinSM_SchedTable_Sporadic) \
  X(Rte_Read_BswM_RP_BswMModeRequestPort_SBTLwiRte_LinTp_CommunicationAllowed_AllowCommunication, Rte_Rx_000054_AllowCommunication) \
  X(Rte_Read_BswM_RP_BswMModeRequestPort_SBTLwiRte_Lin_CommunicationAllowed_AllowCommunication, Rte_Rx_000058_AllowCommunication) \
  X(Rte_Read_BswM_RP_BswMModeRequestPort_SBTLwiRte_SD_CommunicationAllowed_AllowCommunication, Rte_Rx_000065_AllowCommunication)

extern "C" {
// The prototype needs only the service name. Buffer and container travel in the same row so that
// one place links a write service to the storage it fills and to the runnable it triggers. The
// request is a single uint8 passed by value, so the sender's variable may change or go out of
// scope after the call.
#define RTE_DECLARE_BSWM_WRITER(service, buffer, container) Std_ReturnType service(uint8 data);
// Eighteen writers stand against eighteen reads, paired by buffer and not by similar names. For
// example, the BswM client's TriggerEcuMShutdown writer and the manager's
// EcuM_Mode_PrepareShutdown read meet in Rte_Rx_000046_TriggerEcuMShutdown. A new request needs a
// row in both lists with the same buffer, since nothing here compares them. The value has to be in
// the buffer before the container is triggered, otherwise the manager's runnable could read the
// previous request.
RTE_BSWM_REQUEST_WRITERS(RTE_DECLARE_BSWM_WRITER)
#undef RTE_DECLARE_BSWM_WRITER
#define RTE_DECLARE_BSWM_READ(service, buffer) Std_ReturnType service(uint8* data);
RTE_BSWM_REQUEST_READS(RTE_DECLARE_BSWM_READ)
#undef RTE_DECLARE_BSWM_READ
#define RTE_DECLARE_CAN_READ(suffix, buffer, ptrType) \
  Std_ReturnType Rte_Read_kvo_SBTLwiRte_Can_Client_RP_##suffix(ptrType data);
RTE_CAN_STATUS_READS(RTE_DECLARE_CAN_READ)
#undef RTE_DECLARE_CAN_READ
Std_ReturnType Rte_Read_kvo_SBTLwiRte_Can_Client_RP_CanData_Rx_Init_Sig_7_CanData_Rx_Init_Sig_float32(float32* data);
// Written out, like the float32 read before it, because RTE_CAN_STATUS_READS is reserved for
// buffers that carry a status byte. The destination must be a float64: signal 7 and signal 8
// differ in width, so their variables cannot be exchanged.
Std_ReturnType Rte_Read_kvo_SBTLwiRte_Can_Client_RP_CanData_Rx_Init_Sig_8_CanData_Rx_Init_Sig_float64(float64* data);
// The uint32 pointer does not tell how many elements are written. The caller must size its
// destination by the whole data element, not by the one value the type suggests.
Std_ReturnType Rte_Read_kvo_SBTLwiRte_Eth_Client_RP_EthData_Rx_SG_0_EthData(uint32* data);
// Has the same signature as the Eth client's read, so the compiler will not notice if the two are
// mixed up; only the name tells the SD data from the Eth data.
Std_ReturnType Rte_Read_kvo_SBTLwiRte_SD_Client_RP_SomeIP_Data_Rx_SG_0_SomeIP_Data(uint32* data);

// First half of the inbound profile 2 path: the Com adapter hands over the IC record, and the
// end-to-end component fetches it with the read declared next. The pointer to const lets the
// adapter pass its record without having it altered.
Std_ReturnType Rte_Write_kvo_ComXfAdp_PP_IC_Pilot_UC4_Prof2_6e22x7w8czhojuzgner4ccuba_IC_Pilot_UC4_Prof2(
    const REC_IC_Pilot_UC4_Prof2_5ella88r9jsc72fnnq5iugtsl* data);
// Second half of that path. The opposite direction uses the G_Eth record, which the Com adapter
// reads from Rte_Rx_000038_G_Eth_Pilot_UC4_Prof2. The two record types have names with the same
// ending but are separate types, so a pointer to one does not convert to the other.
Std_ReturnType Rte_Read_SWC_End2End_R_IC_Pilot_UC4_Prof2_IC_Pilot_UC4_Prof2(
    REC_IC_Pilot_UC4_Prof2_5ella88r9jsc72fnnq5iugtsl* data);

// The record type column matters here, unlike buffer and container: it makes the compiler reject a
// record of another profile. Records go by pointer to const, which spares a copy on the stack and
// keeps the sender's data unchanged.
#define RTE_DECLARE_RECORD_WRITER(service, buffer, type, container) Std_ReturnType service(const type* data);
// The four rows form two round trips. For profile 6, SWC_End2End_Prof6 writes buffer 000039 and
// the SomeIp adapter reads it; the adapter writes 000068 and the component reads that. UC2 does
// the same through 000040 and 000067. Both directions of a trip use one record type, so swapped
// buffers would still compile. When a record type changes, change the writer row and the read row
// together, because each list states the type separately.
RTE_RECORD_WRITERS(RTE_DECLARE_RECORD_WRITER)
#undef RTE_DECLARE_RECORD_WRITER
#define RTE_DECLARE_RECORD_READ(service, buffer, type) Std_ReturnType service(type* data);
RTE_RECORD_READS(RTE_DECLARE_RECORD_READ)
#undef RTE_DECLARE_RECORD_READ

// Ports without a peer in this configuration. The writers keep the value in
// their sent-value copy and return 0; the reads give the all-zero constant
// buffer and RTE_E_UNCONNECTED.
Std_ReturnType Rte_Write_kvo_SBTLwiRte_LinTp_Client_PP_LinTpData_Tx_Sig_0_LinTpData(const uint8* data);
// A return of 0 means only that the bytes were kept, not that a request went out on the bus or
// that a response will follow. Callers must not start waiting for an answer on the strength of it.
Std_ReturnType Rte_Write_kvo_SBTLwiRte_Lin_Client_PP_LinData_DiagReq_Lindata_Diagnostic(const uint8* data);
// The status must be tested before the data is used: the destination receives zeros, which look
// the same as a real frame full of zeros. Data written through the LinTp writer above does not
// come back here.
Std_ReturnType Rte_Read_kvo_SBTLwiRte_LinTp_Client_RP_LinTpData_Rx_Sig_0_LinTpData(uint8* data);
// The same rule holds for the diagnostic response. Polling until nonzero bytes arrive would never
// finish, since each call gives zeros with RTE_E_UNCONNECTED.
Std_ReturnType Rte_Read_kvo_SBTLwiRte_Lin_Client_RP_LinData_DiagResponse_Lindata_Diagnostic(uint8* data);

// Four services share the element name Tester_Req_Resp, so the component and port in the middle of
// the name decide which one is meant. This is the command trigger's sending side; its receiving
// side is the CmdTrigger_Resp read.
Std_ReturnType Rte_Write_kvo_SBTLwiRte_CmdTrigger_PP_CmdTrigger_Req_Tester_Req_Resp(const uint8* data);
// The test engine's sending side. Its signature equals that of the command trigger's writer, so
// calling the wrong one compiles and puts the data on the other component's port.
Std_ReturnType Rte_Write_kvo_SBTLwiRte_TestEngine_PP_Tester_Req_Resp_Tester_Req_Resp(const uint8* data);
// The pointer to the destination is not const and has no length, so the caller must reserve space
// for the complete element before the call.
Std_ReturnType Rte_Read_kvo_SBTLwiRte_CmdTrigger_RP_CmdTrigger_Resp_Tester_Req_Resp(uint8* data);
// Gives the engine a tester message, whereas the next read gives it a client response. Both take a
// plain uint8 pointer, so separate destination buffers keep a response from overwriting the
// request still being worked on.
Std_ReturnType Rte_Read_kvo_SBTLwiRte_TestEngine_RP_TestEngine_Req_Tester_Req_Resp(uint8* data);
// Reads the element User_Resp, the same element name the client response writers below use. No
// parameter tells which client wrote the response, so the reader has to get that from the data or
// from the request it sent. Rte_Write is the unqueued form of sending: a later response replaces
// one not yet read.
Std_ReturnType Rte_Read_kvo_SBTLwiRte_TestEngine_RP_TestEngine_Resp_User_Resp(uint8* data);
// A row already joins the client's name and its port, and the macro adds the common prefix and the
// suffix _User_Resp. BswM_Client_PP_BswM_Client_Resp becomes
// Rte_Write_kvo_SBTLwiRte_BswM_Client_PP_BswM_Client_Resp_User_Resp. The EcuM row ends in
// User_Resp itself, so its service ends in _User_Resp_User_Resp; shortening it would change the
// symbol that callers link against.
#define RTE_DECLARE_RESPONSE_WRITER(port) \
  Std_ReturnType Rte_Write_kvo_SBTLwiRte_##port##_User_Resp(const uint8* data);
// Because the clients share one response buffer, they must all send the same size and layout; the
// uint8 pointer cannot enforce this. A new client needs only a row in the list to get its
// prototype, and it should not answer while another client's response is still waiting to be read.
RTE_RESPONSE_WRITERS(RTE_DECLARE_RESPONSE_WRITER)
#undef RTE_DECLARE_RESPONSE_WRITER
}
