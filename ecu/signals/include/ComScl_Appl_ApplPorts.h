// Project part of the signal adaptation layer: the variant switches that
// select signals, groups and checks, and the user callouts.
#pragma once

#include "ComStack_Types.h"
#include "Std_Types.h"

// Two lists drive this header: each entry is a row X(...), and whoever expands a list passes in
// the macro that turns a row into code. Here the rows become prototypes, and
// ComScl_Appl_ApplPorts.cpp runs the same rows through a defining macro, so a row added once gets
// both its declaration and its body. The switches are functions asked at run time, not
// preprocessor conditions. The signal callouts deliver their value through a pointer and report
// success separately as Std_ReturnType. The PDU and timeout callouts stand outside the lists, so
// their prototypes and bodies must be kept in step by hand.
#define COMSCL_APPL_VARIANT_SWITCHES(X)        \
  X(isVariant_RxTxPdus_Enabled)                \
  X(isVariant_CanRxTxFrames_Enabled)           \
  X(isVariant_RxTxSigProcessings_Enabled)      \
  X(isVariant_Msg23Sig08Bit_b0_Rx_SigProc)     \
  X(isVariant_Msg12Sig03Bit_Rx_NetPort)        \
  X(isVariant_Msg12Sig04Bit_Rx_NetPort)        \
  X(isVariant_RxTxSigNetPort_Enabled)          \
  X(isVariant_Mixed01_Enabled)                 \
  X(isVariant_Msg01Sig01Bit_Rx_NetPort)        \
  X(isVariant_Msg01Sig02Bit_Rx_NetPort)        \
  X(isVariant_Msg01Sig05Bit_Rx_NetPort)        \
  X(isVariant_Msg01Sig16Bit_Rx_NetPort)        \
  X(isVariant_Msg01Sig01Bit_Rx_SigProc)        \
  X(isVariant_Msg01Sig04Bit_Rx_SigProc)        \
  X(isVariant_Msg01Sig05Bit_Rx_SigProc)        \
  X(isVariant_Msg02Sig08Bit_Checksum_Rx_NetPort) \
  X(isVariant_Msg02Sig04Bit_Rx_NetPort)        \
  X(isVariant_Msg02SigGroup01_Rx_NetPort)      \
  X(isVariant_Msg02Sig08Bit_Rx_NetPort)        \
  X(isVariant_Msg02Sig03Bit_Rx_NetPort)        \
  X(isVariant_Msg02Sig03Bit_Rx_SigProc)        \
  X(isVariant_Msg00Sig01Bit_Rx_SigProc)        \
  X(isVariant_Msg00Sig08Bit_Rx_SigProc)        \
  X(isVariant_Msg00Sig08Bit_Mode_UB_Rx_SigProc) \
  X(isVariant_Msg14SigGroup01_Rx_NetPort)      \
  X(isVariant_Msg14Sig04Bit_Rx_NetPort)        \
  X(isVariant_Msg23Sig08Bit_b0_Tx_SigProc)     \
  X(isVariant_Msg23Sig08Bit_b0_Tx_NetPort)     \
  X(isVariant_Msg23Sig08Bit_b1_Tx_NetPort)     \
  X(isVariant_Msg23Sig08Bit_b1_Tx_SigProc)     \
  X(isVariant_Msg23Sig08Bit_b5_Tx_NetPort)     \
  X(isVariant_Msg23Sig08Bit_b5_Tx_SigProc)     \
  X(isVariant_Msg50Sig01Bit_Tx_SigProc)        \
  X(isVariant_Msg50Sig03Bit_Tx_SigProc)        \
  X(isVariant_Msg50Sig03Bit_Tx_NetPort)        \
  X(isVariant_Msg50SigGroup01_Tx_NetPort)      \
  X(isVariant_Msg51Sig08Bit_Tx_NetPort)        \
  X(isVariant_Msg51Sig08_Tolerance_SW_SigProc) \
  X(isVariant_Msg51Sig08_SigProc)              \
  X(isVariant_Msg52SigGroup01_Tx_NetPort)      \
  X(isVariant_Msg52Sig01Bit_Tx_NetPort)        \
  X(isVariant_Msg52Sig02Bit_Tx_NetPort)        \
  X(isVariant_Msg52Sig02Bit_Tx_SigProc)

// Signal callouts: X(name, pointer target type, value stored).
#define COMSCL_APPL_SIGNAL_CALLOUTS(X)                      \
  X(UserDefinedConversion_Msg13Sig04Bit, sint8, 0)          \
  X(UserCallout_Msg13Sig04Bit, sint8, 1)                    \
  X(UserDefinedConversion_Msg13Sig05Bit_0, sint8, 2)        \
  X(UserDefinedConversion_Msg13Sig05Bit_1, sint8, 3)        \
  X(UserCallout_Msg13Sig08Bit, sint8, 10)                   \
  X(UserDefinedProcessing_Msg13Sig09Bit, sint16, 5)         \
  X(UserDefinedProcessing_Msg13Sig12Bit, sint16, 6)         \
  X(UserCallout_Msg13Sig12Bit, sint16, 7)                   \
  X(UserDefinedProcessing_Msg13Sig16Bit, sint16, 8)         \
  X(UserCallout_Msg13Sig16Bit, sint16, 9)                   \
  X(UserDefinedProcessingFrPdu06Sig06Bit, uint8, 10)        \
  X(UserDefinedProcessingFrPdu06Sig07Bit, uint8, 11)        \
  X(UserDefinedProcessingFrPdu06Sig10Bit, uint16, 12)       \
  X(UserDefinedProcessingFrPdu06Sig11Bit, uint16, 13)       \
  X(UserDefinedProcessingFrPdu06Sig13Bit, uint16, 14)       \
  X(UserDefinedProcessingFrPdu06Sig14Bit, uint16, 15)       \
  X(UserDefinedProcessingFrPdu07Sig07Bit, uint8, 16)        \
  X(UserDefinedProcessingFrPdu07Sig10Bit, uint16, 17)       \
  X(UserDefinedProcessingFrPdu07Sig11Bit, uint16, 18)       \
  X(UserDefinedProcessingFrPdu07Sig13Bit, uint16, 19)       \
  X(UserDefinedProcessingFrPdu07Sig14Bit, uint8, 20)        \
  X(UserDefinedProcessingFrPdu09Sig16Bit, uint16, 21)       \
  X(UserDefinedProcessing_Msg68Sig10Bit, uint16, 50)        \
  X(UserCallout_Msg68Sig11Bit, uint16, 51)                  \
  X(UserDefinedConversion_Msg68Sig12Bit_INVALID, uint16, 52) \
  X(UserDefinedConversion_Msg68Sig13Bit_1, uint16, 53)      \
  X(UserDefinedProcessing_Msg68Sig13Bit, uint16, 54)        \
  X(UserCallout_Msg68Sig13Bit, uint16, 55)                  \
  X(UserDefinedProcessing_Msg68Sig18Bit, uint32, 56)        \
  X(UserCallout_Msg68Sig18Bit, uint32, 57)

extern "C" {
// The semicolon belongs to this macro because the list puts no separator between its rows.
// X(isVariant_Mixed01_Enabled) becomes boolean isVariant_Mixed01_Enabled(void); while a defining
// macro can use the same rows without a stray semicolon after each body.
#define COMSCL_APPL_DECLARE_SWITCH(name) boolean name(void);
// The list takes the macro's name as its argument and calls it once per row. The helper is
// undefined right after, but the list stays defined for the source file that expands it again. C
// linkage allows one function per name, so a name must not be reused with other parameters.
COMSCL_APPL_VARIANT_SWITCHES(COMSCL_APPL_DECLARE_SWITCH)
#undef COMSCL_APPL_DECLARE_SWITCH

#define COMSCL_APPL_DECLARE_SIGNAL_CALLOUT(name, type, value) Std_ReturnType name(type* value_p);
COMSCL_APPL_SIGNAL_CALLOUTS(COMSCL_APPL_DECLARE_SIGNAL_CALLOUT)
#undef COMSCL_APPL_DECLARE_SIGNAL_CALLOUT

// PDU callouts: the receive callouts of Msg00_Rx and Msg02 call the first
// two, the transmit side the others. All return TRUE.
boolean Msg00PduUserCallout(PduIdType id, const uint8* ptr);
// The const pointer lets a receive callout read the PDU bytes but not change them through it.
boolean Msg02PduUserCallout(PduIdType id, const uint8* ptr);
// Here the pointer is writable, so the signature lets a body alter the PDU bytes; the present one
// leaves them as they are.
boolean Msg20PduUserCallout(PduIdType id, uint8* ptr);
// This has the same shape as the Msg20 callout but its own symbol, so the two can get different
// bodies without a test on id.
boolean Msg50PduUserCallout(PduIdType id, uint8* ptr);
// Timeout callouts: do nothing.
void Msg00PduTimeoutUserCallout(void);
// There is no parameter or result: the PDU concerned is known only from which function is called,
// and nothing is handed back to the caller.
void Msg20PduTimeoutUserCallout(void);
}
