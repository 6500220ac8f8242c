// The service discovery's configuration model: the constant tables of one
// configuration set and the RAM cells they point to.
#pragma once

#include "Sd.h"

// The client code tests for this value before each routing call, so a service without a routing
// group skips the call. A real group must not have the id 0xFF.
#define SD_NO_ROUTINGGRP 0xFFu
// Stands for a free socket slot and for a connection that is not assigned yet, so a real
// connection must not have the id 0xFF.
#define SD_NO_SOCON 0xFFu
#define SD_L4_UDP 17u
#define SD_L4_TCP 6u

// Services point to this list and may leave the pointer null, so readers test the pointer before
// they use the count.
typedef struct {
  const SoAd_SoConIdType* SockConnList_puo;
  uint8 nrSockConn_u8;
} Sd_SockConn_tst;

typedef struct {
  uint32 SrvrTmrFindRespMinDly_u32;
  uint32 SrvrTmrFindRespMaxDly_u32;
  uint32 SrvrTmrInitOfferDlyMin_u32;
  uint32 SrvrTmrInitOfferDlyMax_u32;
  uint32 SrvrTmrInitOfferRepnBaseDly_u32;
  uint32 SrvrTmrOfferCyclicDly_u32;  // 0: no cyclic offers
  uint32 SrvrTmrTTL_u32;             // seconds, 24 bits, 0xFFFFFF infinite
  uint8 SrvrTmrInitOfferRepnsMax_u8;
} Sd_SrvrTmr_tst;

typedef struct {
  uint32 ClntTmrInitFindDlyMin_u32;
  uint32 ClntTmrInitFindDlyMax_u32;
  uint32 ClntTmrReqRespDlyMin_u32;
  uint32 ClntTmrReqRespDlyMax_u32;
  // Doubled with each repetition: a base of 100 gives waits of 100, 200 and 400.
  uint32 ClntTmrInitFindRepnBaseDly_u32;
  uint32 ClntTmrTTL_u32;
  // 0 skips the repetition phase. With 3, a search that finds nothing sends four FINDs: one after
  // the initial wait and three repetitions.
  uint8 ClntTmrInitFindRepnsMax_u8;
} Sd_ClntTmr_tst;

// A delay cell shared by the services that point to it (RAM).
typedef struct {
  uint32 InitTmr_u32;     // drawn initial delay in ms, 0: not drawn
  uint32 ReqRespTmr_u32;  // drawn response delay in main-function cycles, 0: not drawn
} Sd_InitReqRespTmr_tst;

typedef struct {
  SoAd_RoutingGroupIdType RoutingGrId_uo;
  // May be SD_NO_SOCON, in which case no socket slot is taken for it.
  SoAd_SoConIdType SockConnId_uo;
} Sd_RoutingSocketId_tst;

typedef struct {
  boolean EveTrigFlg;
} Sd_EveTrigTyp_tst;

typedef struct {
  Sd_RoutingSocketId_tst RoutingSockIdMulticast_st;
  SoAd_RoutingGroupIdType EveHdlrRoutingGrIdUdp_uo;
  const Sd_EveTrigTyp_tst* EveTrigUDP_pst;
  const Sd_SrvrTmr_tst* Sd_EvehdlrTmr_pcst;
  Sd_InitReqRespTmr_tst* EvehdlrInitReqRespTmr_past;
  uint16 EveHdlrMulticastThd_u16;
  uint16 EveHdlrEveGrId_u16;
  uint16 EveHdlrHandleId_u16;
  uint16 SrvrSrvHndlId_u16;
  uint16 EveHdlrPortNr_u16;
  uint8 EveHdlrL4Ptcol_u8;
} Sd_EvehdlrCfgTyp_tst;

typedef struct {
  const Sd_SockConn_tst* SdSockConn_UDP_pcst;
  const Sd_SrvrTmr_tst* Sd_SrvrTmr_pcst;
  Sd_InitReqRespTmr_tst* SrvrInitReqRespTmr_past;
  const Sd_EvehdlrCfgTyp_tst* Sd_EvehdlrCfgTyp_pcst;
  SoAd_RoutingGroupIdType Mthd_RoutingGrId_uo;
  uint32 SrvrSrvMinorVers_u32;
  uint16 SrvrSrvId_u16;
  uint16 SrvrSrvInstId_u16;
  uint8 SrvrSrvMajorVers_u8;
  uint8 SrvrSrvL4Ptcol_u8;
  uint16 SrvrSrvPortNr_u16;
  uint16 nrEvehdlr_u16;
  uint16 SrvrSrvHndlId_u16;
  boolean SrvrSrvAutoAvl_b;
} Sd_SrvrSrvInstCfgTyp_tst;

typedef struct {
  SoAd_RoutingGroupIdType CnseEveGrRoutingGrIdUdp_uo;
  SoAd_RoutingGroupIdType CnseEveGrRoutingGrIdMulticast_uo;
  const Sd_SockConn_tst* SdSockConn_Multicast_pcst;
  const Sd_ClntTmr_tst* Sd_CnseEveGrTmr_pcst;
  Sd_InitReqRespTmr_tst* CnseEveGrInitReqRespTmr_past;
  uint16 CnseEveGrId_u16;
  // Index into the group tables, counted across all instances, so the group arrays must follow one
  // another in handle order.
  uint16 CnseEveGrHndlId_u16;
  uint16 ClntSrvHndlId_u16;
  uint16 CnseEvePortNr_u16;
  uint8 CnseEveL4Ptcol_u8;
  // Works only together with ClntSrvAutoRe_b of the owning client, because a group request is
  // refused while its client is released.
  boolean CnseEveGrAutoRe_b;
} Sd_CnseEveGrCfgTyp_tst;

typedef struct {
  const Sd_SockConn_tst* SdSockConn_UDP_pcst;
  const Sd_ClntTmr_tst* Sd_ClntTmr_pcst;
  Sd_InitReqRespTmr_tst* ClntInitReqRespTmr_past;
  const Sd_CnseEveGrCfgTyp_tst* Sd_CnseEveGrCfg_pcst;  // may be null
  SoAd_RoutingGroupIdType Clnt_RoutingGrId_uo;
  uint16 nrCnseEveGr_u16;
  // Index into the client tables, counted across all instances: with 3 clients in instance 0, the
  // first client of instance 1 has handle 3.
  uint16 ClntSrvHndlId_u16;
  uint32 ClntSrvMinorVers_u32;
  uint16 ClntSrvId_u16;
  uint16 ClntSrvInstId_u16;
  uint8 ClntSrvMajorVers_u8;
  uint8 ClntSrvL4Ptcol_u8;
  uint16 ClntSrvPortNr_u16;
  boolean ClntSrvAutoRe_b;
} Sd_ClntSrvInstCfgTyp_tst;

typedef struct {
  const TcpIp_SockAddrInetType* Sd_multicastRemoteAddr_pcst;
  const Sd_SrvrSrvInstCfgTyp_tst* Sd_SrvrSrvCfgTyp_pcst;
  uint16 nrSrvrSrvCfg_u16;
  uint16 nrEveHdlrCfg_u16;
  const Sd_ClntSrvInstCfgTyp_tst* Sd_ClntSrvCfgTyp_pcst;
  uint16 nrClntSrvCfg_u16;
  // The sum over the instances is the upper limit for group handles, so it has to match the groups
  // attached to the clients.
  uint16 nrCnseEveGrCfg_u16;
  PduIdType MulticastRxPduId_uo;
  PduIdType TxPduId_uo;
  PduIdType UnicastRxPduId_uo;
  SoAd_SoConIdType MulticastRxSoconId_uo;
  // Identifies the instance when the local address changes; the first match wins, so two instances
  // must not share it.
  SoAd_SoConIdType TxSoconId_uo;
  SoAd_SoConIdType UnicastRxSoconId_uo;
} Sd_Instance_tst;

// Session ids and reboot flags per node: sent (Loc) and received (Rxd).
typedef struct {
  TcpIp_SockAddrInetType TcpIpRemAddr_st;
  uint16 RxdUnicastSesId_u16;
  uint16 RxdMulticastSesId_u16;
  uint16 LocSesId_u16;
  uint8 RxdUnicastRebootflg_u8;
  uint8 RxdMulticastRebootflg_u8;
  uint8 LocRebootflg_u8;
  boolean inUse_b;
} Sd_SesIdRebootDet_tst;

typedef struct {
  Sd_SesIdRebootDet_tst* SesIdRebootDet_past;
  uint32 nrRemNode_u32;
} Sd_SesInfo_tst;

// Serves both as the stored state of a slot and as the event given to Sd_SoConStMac.
// SD_SOCON_CBKLL is only an event there: it marks a call that comes from the socket adaptor, and
// the state machine does not store it.
typedef enum {
  SD_SOCON_INIT = 0,
  SD_SOCON_OPENUL = 1,
  SD_SOCON_RECONNECTLL = 2,
  SD_SOCON_OPEN = 3,
  SD_SOCON_CLOSE = 4,
  SD_SOCON_REOPEN = 5,
  SD_SOCON_CLOSEUL = 6,
  SD_SOCON_CLOSELL = 7,
  SD_SOCON_ERRORLL = 8,
  SD_SOCON_CBKLL = 9
} Sd_SoConMode_ten;

typedef struct {
  uint32 nrSockSetIp_u32;  // subscribers with a remote address set on the connection
  uint32 nrSockOpen_u32;   // users of this module that opened the connection
  Sd_SoConMode_ten SockState_en;
  SoAd_SoConIdType SockConnId_uo;  // SD_NO_SOCON: free
} Sd_SockPar_tst;

typedef struct {
  Sd_SockPar_tst* Sd_SockPar_past;
  // Work flag for the main function: set when a slot has to be reopened or closed, cleared after a
  // walk without failures.
  boolean* Sd_Masterflag_pb;
  // Also returned as the slot index that means "not found".
  uint32 nrMaxSockNr_u32;
} Sd_SockInfo_tst;

// The set itself is constant, but it points to RAM cells that Sd_Init resets and the main function
// changes.
struct Sd_ConfigType_s {
  const Sd_SesInfo_tst* SesInfo_pcst;
  const Sd_SockInfo_tst* SockInfo_pcst;
  const Sd_Instance_tst* SdInstance_pcst;
  uint32 nrInstance_u32;
};
