// The transformers of this ECU's data elements: the COM-based pair of the
// profile 2 pilot record, the end-to-end protect and check of profiles 2 and
// 6, and the SOME/IP serialisers and deserialisers of the two LdCom PDUs.
#pragma once

#include "E2EXf.h"
#include "Rte_Type.h"
#include "SomeIpXf.h"

extern "C" {
// First step of sending the profile 2 record; its 8 bytes then go through the E2EXf function of
// the same element. The record pointer is not checked.
uint8 ComXf_Com_G_Eth_Pilot_UC4_Prof2_b68vzq7kop5j4vzy2jhgwj6mf(
    uint8* buffer, uint16* bufferLength, const REC_G_Eth_Pilot_UC4_Prof2_5ella88r9jsc72fnnq5iugtsl* dataElement);
// Last step of receiving. Fewer than 8 bytes give E_NOT_OK; bytes beyond the eighth are ignored.
uint8 ComXf_Inv_Com_IC_Pilot_UC4_Prof2_6e22x7w8czhojuzgner4ccuba(
    const uint8* buffer, uint16 bufferLength, REC_IC_Pilot_UC4_Prof2_5ella88r9jsc72fnnq5iugtsl* dataElement);

// The end-to-end functions pass bytes from inputBuffer to buffer and know nothing of the record's
// members. Their states must have been set up by E2EXf_Prv_Lcfg_Init.
uint8 E2EXf_Com_G_Eth_Pilot_UC4_Prof2_b68vzq7kop5j4vzy2jhgwj6mf(uint8* buffer, uint16* bufferLength,
                                                               const uint8* inputBuffer, uint16 inputBufferLength);
uint8 E2EXf_Inv_Com_IC_Pilot_UC4_Prof2_6e22x7w8czhojuzgner4ccuba(uint8* buffer, uint16* bufferLength,
                                                                const uint8* inputBuffer, uint16 inputBufferLength);
// Sits between the SOME/IP serialiser and the PDU: 16 bytes in, 21 out.
uint8 E2EXf_LdCom_G_Eth_Pilot_UC4_Prof6(uint8* buffer, uint16* bufferLength, const uint8* inputBuffer,
                                        uint16 inputBufferLength);
// Comes before SomeIpXf_Inv_LdCom_IC_Pilot_UC4_Prof6 on reception.
uint8 E2EXf_Inv_LdCom_IC_Pilot_UC4_Prof6(uint8* buffer, uint16* bufferLength, const uint8* inputBuffer,
                                         uint16 inputBufferLength);

// Always writes 16 bytes and returns E_OK.
uint8 SomeIpXf_LdCom_G_Eth_Pilot_UC4_Prof6(uint8* buffer, uint16* bufferLength,
                                           const REC_BP_BC_Counter_3_18w7ytpzz0l1b8logn6qa2gjf* dataElement);
// Always writes 26 bytes. This element has no end-to-end functions, so the serialiser's output is
// not protected by this configuration.
uint8 SomeIpXf_LdCom_G_Eth_Pilot_UC2_00(uint8* buffer, uint16* bufferLength,
                                        const REC_ExtLgt_Lmp_On_Rq_Pr2_1hpstplriukdblrgry0860d7o* dataElement);
// A null buffer with length 0 returns E_OK and keeps the old record, so E_OK alone does not prove
// that new data arrived.
uint8 SomeIpXf_Inv_LdCom_IC_Pilot_UC4_Prof6(const uint8* buffer, uint16 bufferLength,
                                            REC_BP_BC_Counter_3_18w7ytpzz0l1b8logn6qa2gjf* dataElement);
uint8 SomeIpXf_Inv_LdCom_IC_Pilot_UC2_00(const uint8* buffer, uint16 bufferLength,
                                         REC_ExtLgt_Lmp_On_Rq_Pr2_1hpstplriukdblrgry0860d7o* dataElement);

// The end-to-end configurations and states, by element.
extern const E2E_P02ConfigType E2EXf_Prv_Profile_Config_Com_G_Eth_Pilot_UC4_Prof2_b68vzq7kop5j4vzy2jhgwj6mf;
extern const E2E_P02ConfigType E2EXf_Prv_Profile_Config_Com_IC_Pilot_UC4_Prof2_6e22x7w8czhojuzgner4ccuba;
extern const E2E_P06ConfigType E2EXf_Prv_Profile_Config_LdCom_G_Eth_Pilot_UC4_Prof6;
extern const E2E_P06ConfigType E2EXf_Prv_Profile_Config_LdCom_IC_Pilot_UC4_Prof6;
// These check and state machine states change with reception; the protect states are not declared
// here.
extern E2E_P02CheckStateType E2EXf_Prv_Check_State_Com_IC_Pilot_UC4_Prof2_6e22x7w8czhojuzgner4ccuba;
extern E2E_SMCheckStateType E2EXf_Prv_SM_State_Com_IC_Pilot_UC4_Prof2_6e22x7w8czhojuzgner4ccuba;
extern E2E_P06CheckStateType E2EXf_Prv_Check_State_LdCom_IC_Pilot_UC4_Prof6;
extern E2E_SMCheckStateType E2EXf_Prv_SM_State_LdCom_IC_Pilot_UC4_Prof6;
}
