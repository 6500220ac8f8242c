// Transmit side of the signal adaptation layer: the send functions of every
// transmitted signal, group signal and signal group, and the raw memories of
// the signals that can keep their last sent value.
#pragma once

#include "Std_Types.h"

extern "C" {
extern sint16 ComScl_Appl_RawSignal_FrPdu51Sig12Bit_Tx_l_s16;
extern sint8 ComScl_Appl_RawSignal_FrPdu51Sig08Bit_Tx_l_s8;
extern uint16 ComScl_Appl_RawSignal_FrPdu60Sig15Bit_Tx_l_u16;
extern uint8 ComScl_Appl_RawSignal_Msg00Sig05Bit_Tx_l_u8;
extern sint8 ComScl_Appl_RawSignal_Msg51Sig08Bit_Tx_l_s8;
extern sint16 ComScl_Appl_RawSignal_Msg55Sig14Bit_Tx_l_s16;
extern sint16 ComScl_Appl_RawSignal_Msg55Sig11Bit_Tx_l_s16;
extern uint32 ComScl_Appl_RawSignal_Msg68Sig18Bit_Tx_l_u32;

#define COMSCL_TX_SIG(fn, name, raw, id, def, ...) COMSCL_TX_DECL_##def(name, raw)
#define COMSCL_TX_DECL_1(name, raw) void ComScl_Appl_SendSig_##name##_Tx(raw value);
#define COMSCL_TX_DECL_0(name, raw)
#define COMSCL_TX_SHADOW(fn, name, raw, id, def, ...) void ComScl_Appl_UpdateShadowSignal_##name##_Tx(raw value);
#define COMSCL_TX_GROUP(fn, group, id, variant) void ComScl_Appl_SendSignalGroup_##group(void);
#include "ComScl_Appl_Scl_Tx.def"
#undef COMSCL_TX_DECL_1
#undef COMSCL_TX_DECL_0
}
