// Application side of the signal adaptation layer: the application ports,
// the staging variables through which some receive scalings write their
// ports, the scaling factor tables and the initialisation of ports and
// factors.
#pragma once

#include "Std_Types.h"
#include "kvo_ComScl.h"

// Enumerated ports, sized as a C enumeration so that any stored value is
// representable.
enum ApplPort_Msg00Sig02Bit_E : sint32 { INVALID_E = 0, VALID_E = 1 };
enum ApplPort_Msg50Sig03Bit_E : sint32 { Init = 0, TrailerConnected = 1, TrailerDisconnected = 2 };

typedef struct {
  uint8 Mode_UB;
  uint8 MsgCounter_UB;
  sint16 SteeringWheelAngle_SW;
} NMSG_Sas_ST_S;

typedef struct {
  sint8 Qualifier_N;
  sint16 Tolerance_SW;
} NMSG_WheelToleranceInfo_FR_ST_S;

// Ports whose receive scaling computes into ComScl_Appl_ApplPort_<name>_l
// first and then copies that to the port.
#define COMSCL_APPL_STAGED_PORTS(X) \
  X(Msg00Sig08Bit)                  \
  X(Msg00Sig12Bit)                  \
  X(Msg01Sig03Bit)                  \
  X(Msg01Sig05Bit)                  \
  X(Msg01Sig08Bit)                  \
  X(Msg01Sig09Bit)                  \
  X(Msg05Sig10Bit)                  \
  X(Msg11Sig15Bit)                  \
  X(Msg14Sig12Bit)                  \
  X(Msg16Sig24Bit)                  \
  X(Msg21Sig32Bit)                  \
  X(Msg23BitFieldU16)               \
  X(Msg23Sig08Bit)                  \
  X(Msg30Sig12Bit)                  \
  X(Msg30Sig24Bit)                  \
  X(FrPdu11Sig16Bit)

#define COMSCL_APPL_SCL_NUM_FACTORS 134u

extern "C" {

#define COMSCL_APPL_PORT(pdu, signal, type) extern type ApplPort_##pdu##signal;
#include "ComScl_Appl_Ports.def"

extern NMSG_Sas_ST_S NMSG_Sas_ST;
extern NMSG_WheelToleranceInfo_FR_ST_S NMSG_WheelToleranceInfo_FR_ST;

#define COMSCL_APPL_DECLARE_STAGING(name) extern decltype(ApplPort_##name) ComScl_Appl_ApplPort_##name##_l;
COMSCL_APPL_STAGED_PORTS(COMSCL_APPL_DECLARE_STAGING)
#undef COMSCL_APPL_DECLARE_STAGING
extern NMSG_Sas_ST_S ComScl_Appl_NMSG_Sas_ST_l;

// The factor rows as configured, and the working copy every conversion reads.
extern const ComScl_Appl_Scl_Factors_tst ComScl_Appl_Scl_Factors_acst[COMSCL_APPL_SCL_NUM_FACTORS];
extern ComScl_Appl_Scl_Factors_tst ComScl_Appl_Scl_Factors[COMSCL_APPL_SCL_NUM_FACTORS];

// Initialisation of the received ports and of the working factor table. No
// start-up path calls it: ports and factors stay zero until they are written.
void ComScl_Appl_Proc_Init(void);
void ComScl_Appl_ApplicationPort_Init(void);
void ComScl_Appl_SigApplPort_Init_Rx(void);
void ComScl_Appl_SigGrpApplPort_Init_Rx(void);
void ComScl_Appl_InitABCDFactors(void);
}
