// Initial values of the received ports and the start of the working factor
// table. Nothing at start-up calls ComScl_Appl_Proc_Init: in this ECU the
// ports and factors keep their zero start values until first written.
#include "ComScl_Appl_Ports.h"

extern "C" {

// Neither step reads what the other writes, so their order is free. Running it again also
// overwrites values received since, putting the ports back to their start values.
void ComScl_Appl_Proc_Init(void) {
  ComScl_Appl_ApplicationPort_Init();
  ComScl_Appl_InitABCDFactors();
}

// Covers the single-signal ports and then the one port that is a whole signal group struct.
void ComScl_Appl_ApplicationPort_Init(void) {
  ComScl_Appl_SigApplPort_Init_Rx();
  ComScl_Appl_SigGrpApplPort_Init_Rx();
}

// Start values of the receive application values before any I-PDU arrives:
// the few CAN ones that are not zero, and 1 for every FlexRay one.
void ComScl_Appl_SigApplPort_Init_Rx(void) {
  ApplPort_Msg00Sig16Bit = 0;
  ApplPort_Msg01Sig04Bit = -127;  // 0x81
  ApplPort_Msg02Sig03Bit = 0u;
  ApplPort_Msg02Sig08Bit = 0u;

  // From here on 1 is also what the FlexRay scaling stores for most out-of-range raw values, so a
  // reader cannot tell a port that was never received from one that got the default.
  ApplPort_FrPdu01Sig01Bit = 1u;
  ApplPort_FrPdu01Sig02Bit = 1u;
  ApplPort_FrPdu01Sig03Bit = 1u;
  ApplPort_FrPdu01Sig04Bit = 1u;
  ApplPort_FrPdu01Sig05Bit = 1u;
  ApplPort_FrPdu01Sig08Bit = 1u;
  ApplPort_FrPdu01Sig09Bit = 1u;
  ApplPort_FrPdu01Sig12Bit = 1u;
  ApplPort_FrPdu01Sig16Bit = 1u;

  ApplPort_FrPdu05Sig06Bit = 1u;
  ApplPort_FrPdu05Sig11Bit = 1u;
  ApplPort_FrPdu05Sig13Bit = 1u;
  ApplPort_FrPdu05Sig14Bit = 1u;

  // Apart from FrPdu06Sig06Bit, these ports are filled by callouts, so 1 can outlast the first
  // reception if a callout does not return E_OK.
  ApplPort_FrPdu06Sig06Bit = 1u;
  ApplPort_FrPdu06Sig07Bit = 1u;
  ApplPort_FrPdu06Sig10Bit = 1u;
  ApplPort_FrPdu06Sig11Bit = 1u;
  ApplPort_FrPdu06Sig13Bit = 1u;
  ApplPort_FrPdu06Sig14Bit = 1u;

  ApplPort_FrPdu07Sig07Bit = 1u;
  ApplPort_FrPdu07Sig10Bit = 1u;
  ApplPort_FrPdu07Sig11Bit = 1u;
  ApplPort_FrPdu07Sig13Bit = 1u;
  ApplPort_FrPdu07Sig14Bit = 1u;

  ApplPort_FrPdu09Sig16Bit = 1u;

  ApplPort_FrPdu11Sig15Bit = 1u;
  // The held copy must start together with the port: the scaling republishes it when the raw value
  // is positive, so a first positive reception still shows 1.
  ComScl_Appl_ApplPort_FrPdu11Sig16Bit_l = 1u;
  ApplPort_FrPdu11Sig16Bit = ComScl_Appl_ApplPort_FrPdu11Sig16Bit_l;

  ApplPort_FrPdu12Sig01Bit = 1u;
  ApplPort_FrPdu12Sig02Bit = 1u;
  ApplPort_FrPdu12Sig03Bit = 1u;
  // A member of a signal group, like FrPdu12Sig05Bit, Sig08Bit, Sig09Bit and Sig12Bit below; it
  // keeps 1 until its group, and not just the PDU, has new data.
  ApplPort_FrPdu12Sig04Bit = 1u;
  ApplPort_FrPdu12Sig05Bit = 1u;
  ApplPort_FrPdu12Sig08Bit = 1u;
  ApplPort_FrPdu12Sig09Bit = 1u;
  ApplPort_FrPdu12Sig12Bit = 1u;
  ApplPort_FrPdu12Sig16Bit = 1u;

  ApplPort_FrPdu13Sig01Bit = 1u;
  ApplPort_FrPdu13Sig02Bit = 1u;
  ApplPort_FrPdu13Sig03Bit = 1u;
  ApplPort_FrPdu13Sig04Bit = 1u;
  ApplPort_FrPdu13Sig05Bit = 1u;
  ApplPort_FrPdu13Sig08Bit = 1u;
  ApplPort_FrPdu13Sig09Bit = 1u;
  ApplPort_FrPdu13Sig12Bit = 1u;
  ApplPort_FrPdu13Sig16Bit = 1u;

  ApplPort_FrPdu14Sig01Bit = 1u;
  ApplPort_FrPdu14Sig02Bit = 1u;
  ApplPort_FrPdu14Sig03Bit = 1u;
  ApplPort_FrPdu14Sig04Bit = 1u;
  ApplPort_FrPdu14Sig05Bit = 1u;
  ApplPort_FrPdu14Sig08Bit = 1u;
  ApplPort_FrPdu14Sig09Bit = 1u;
  ApplPort_FrPdu14Sig12Bit = 1u;
  ApplPort_FrPdu14Sig16Bit = 1u;

  ApplPort_FrPdu15Sig03Bit = 1u;
  ApplPort_FrPdu15Sig04Bit = 1u;
  ApplPort_FrPdu15Sig05Bit = 1u;
  ApplPort_FrPdu15Sig08Bit = 1u;
  ApplPort_FrPdu15Sig09Bit = 1u;
  ApplPort_FrPdu15Sig12Bit = 1u;
  ApplPort_FrPdu15Sig16Bit = 1u;

  ApplPort_FrPdu16Sig24Bit = 1u;
  ApplPort_FrPdu16Sig32Bit = 1u;
  ApplPort_FrPdu17Sig24Bit = 1u;
  ApplPort_FrPdu17Sig32Bit = 1u;
  ApplPort_FrPdu18Sig24Bit = 1u;
  ApplPort_FrPdu18Sig32Bit = 1u;

  ApplPort_FrPdu21Sig01Bit = 1u;
  ApplPort_FrPdu21Sig08Bit = 1u;
  ApplPort_FrPdu21Sig16Bit = 1u;
  ApplPort_FrPdu21Sig24Bit = 1u;
  ApplPort_FrPdu21Sig32Bit = 1u;
}

void ComScl_Appl_SigGrpApplPort_Init_Rx(void) {
  // The three members are set in the local copy first, and the port then takes the struct in one
  // assignment, so both hold the same start values.
  ComScl_Appl_NMSG_Sas_ST_l.Mode_UB = 0u;
  ComScl_Appl_NMSG_Sas_ST_l.MsgCounter_UB = 0u;
  ComScl_Appl_NMSG_Sas_ST_l.SteeringWheelAngle_SW = 0;
  NMSG_Sas_ST = ComScl_Appl_NMSG_Sas_ST_l;
}

}  // extern "C"
