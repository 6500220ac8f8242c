// Configuration model of diagnostics over IP: connections, routing
// activations, testers, channels, the user callbacks and the entity ids.
#pragma once

#include "DoIP.h"

typedef Std_ReturnType (*DoIP_RoutingActivationFct)(boolean* allowed, const uint8* requestData,
                                                     uint8* responseData);

typedef struct {
  PduIdType txPduId;  // the socket adaptor Tx PDU of the connection
  // UDP connection whose socket connection takes any remote: it adopts each
  // tester in turn, runs no announcement phase and gives the remote back
  // once the tester's answers are sent.
  boolean wildcardRemote;
} DoIP_Type_Cfg_Connection;

typedef struct {
  DoIP_RoutingActivationFct authenticationFunction;
  uint8 authenticationReqLength;
  uint8 authenticationResLength;
} DoIP_Type_Cfg_RoutingActivationAuthentication;

typedef struct {
  DoIP_RoutingActivationFct confirmationFunction;
  uint8 confirmationReqLength;
  uint8 confirmationResLength;
} DoIP_Type_Cfg_RoutingActivationConfirmation;

typedef struct {
  uint8 routingActivationNumber;
  uint16 targetAddressJumpTableIndex;
  uint8 numOfTargetAddresses;
  uint8 authenticationIndex;
  uint8 confirmationIndex;
} DoIP_Type_Cfg_RoutingActivation;

typedef struct {
  uint16 targetAddress;
} DoIP_Type_Cfg_TargetAddressJumpTable;

typedef struct {
  uint16 testerSA;
  uint16 numByteDiagAckNack;
  uint16 routingActivationJumpTableIndex;
  uint8 numOfRoutingActivations;
} DoIP_Type_Cfg_Tester;

typedef struct {
  uint8 routingActivationIdx;
} DoIP_Type_Cfg_RoutingActivationJumpTable;

typedef struct {
  PduIdType doIPPduRRxPduId;
  PduIdType doIPPduRTxPduId;
  PduIdType pduRRxPdu;  // 0xFFFF: none
  PduIdType pduRTxPdu;  // 0xFFFF: none
  boolean isTPPDU;
  uint16 targetAddr;
  uint8 testerIndex;
} DoIP_Type_Cfg_Channel;

struct DoIP_ConfigType_s {
  const DoIP_Type_Cfg_Connection* conn;
  const DoIP_Type_Cfg_RoutingActivationAuthentication* raAuth;
  const DoIP_Type_Cfg_RoutingActivationConfirmation* raConf;
  const DoIP_Type_Cfg_RoutingActivation* ra;
  const DoIP_Type_Cfg_TargetAddressJumpTable* targetAddressJT;
  const DoIP_Type_Cfg_Tester* tester;
  const DoIP_Type_Cfg_RoutingActivationJumpTable* raJT;
  const DoIP_Type_Cfg_Channel* channel;
  Std_ReturnType (*callback_GetGid)(uint8* gid);
  Std_ReturnType (*callback_PowerMode)(DoIP_PowerStateType* state);
  Std_ReturnType (*callback_TriggerGidSync)(void);
  uint8 eid[6];
  uint8 gid[6];
  uint16 connSize;
  uint8 udpConnSize;
  uint8 testerSize;
  uint16 channelSize;
};

extern "C" {
// This ECU's configuration, used when DoIP_Init gets a null pointer.
extern const DoIP_ConfigType DoIP_ConfigParam_cs;
}
