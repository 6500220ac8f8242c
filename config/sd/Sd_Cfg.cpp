// The service discovery's configuration set of this ECU: four offered
// services with six event handlers, four searched services with five
// consumed event groups, on socket connections 14 (transmit), 15 (unicast
// reception) and 16 (multicast reception).
#include "Sd_Cfg.h"

#include "Sd_ConfigTypes.h"

namespace {

// Puts the first octet in the top byte: ip(239, 0, 0, 1) gives 0xEF000001. The uint32 parameters
// keep the shift by 24 unsigned. Octets are not masked, so b, c or d above 255 would alter the
// octet before it.
constexpr uint32 ip(uint32 a, uint32 b, uint32 c, uint32 d) { return (a << 24) | (b << 16) | (c << 8) | d; }

const TcpIp_SockAddrInetType kMulticast = {TCPIP_AF_INET, {ip(239, 0, 0, 1)}, 30490u};

// Timer sets: 3 and 4 equal set 2; no service refers to them.
const Sd_SrvrTmr_tst kSrvrTmr[5] = {
    {10u, 10u, 10u, 10u, 30u, 1000u, 1000u, 3u},
    {0u, 5u, 0u, 0u, 40u, 1000u, 3u, 3u},
    {0u, 5u, 0u, 0u, 40u, 1000u, 3u, 3u},
    {0u, 5u, 0u, 0u, 40u, 1000u, 3u, 3u},
    {0u, 5u, 0u, 0u, 40u, 1000u, 3u, 3u},
};
const Sd_ClntTmr_tst kClntTmr[5] = {
    {10u, 10u, 10u, 10u, 30u, 1000u, 3u},
    {0u, 0u, 0u, 5u, 40u, 3u, 3u},
    {0u, 0u, 0u, 5u, 40u, 3u, 3u},
    {0u, 0u, 0u, 5u, 40u, 3u, 3u},
    {0u, 0u, 0u, 5u, 40u, 3u, 3u},
};

const SoAd_SoConIdType kConn678[] = {6u, 7u, 8u};
const SoAd_SoConIdType kConn9[] = {9u};
const SoAd_SoConIdType kConn31to42[] = {31u, 32u, 33u, 34u, 35u, 36u, 37u, 38u, 39u, 40u, 41u, 42u};
const SoAd_SoConIdType kConn43[] = {43u};
// The counts are typed by hand and must match the arrays above. The four lists do not overlap, and
// 3 + 1 + 12 + 1 connections give the 17 of SD_NUM_SOCK_SLOTS.
const Sd_SockConn_tst kSock678 = {kConn678, 3u};
const Sd_SockConn_tst kSock9 = {kConn9, 1u};
const Sd_SockConn_tst kSock31to42 = {kConn31to42, 12u};
const Sd_SockConn_tst kSock43 = {kConn43, 1u};

const Sd_EveTrigTyp_tst kTrigOn = {TRUE};
const Sd_EveTrigTyp_tst kTrigOff = {FALSE};

#define EH(h, srv, eg, udpRg, mcRg, mcConn, thd, trig, tmr, port)                                             \
  {{mcRg, mcConn}, udpRg, &trig, &kSrvrTmr[tmr], nullptr, thd, eg, h, srv, port, SD_L4_UDP}

// Handlers of one service must stay next to each other, because its kSrvr row holds only a pointer
// to the first one and a count. Rows 0 to 2 belong to service 0. Rows 3 and 5 are the ones with a
// multicast routing group, 23 and 26, and both name connection 41, the single member of those
// groups in the socket adaptor.
const Sd_EvehdlrCfgTyp_tst kEveHdlr[SD_NUM_EVE_HDLR] = {
    EH(0u, 0u, 11u, 4u, SD_NO_ROUTINGGRP, SD_NO_SOCON, 0u, kTrigOff, 0, 10000u),
    EH(1u, 0u, 12u, 5u, SD_NO_ROUTINGGRP, SD_NO_SOCON, 0u, kTrigOff, 0, 10000u),
    EH(2u, 0u, 13u, 6u, SD_NO_ROUTINGGRP, SD_NO_SOCON, 0u, kTrigOff, 0, 10000u),
    EH(3u, 1u, 1u, 22u, 23u, 41u, 2u, kTrigOn, 1, 40000u),
    EH(4u, 2u, 5555u, 22u, SD_NO_ROUTINGGRP, SD_NO_SOCON, 0u, kTrigOn, 2, 40000u),
    EH(5u, 3u, 1u, 25u, 26u, 41u, 2u, kTrigOff, 2, 40000u),
};

#define SRV(h, id, port, sock, tmr, cell, mthdRg, eh, nEh) \
  {&sock, &kSrvrTmr[tmr], &Sd_InitReqRespTmr_ast[cell], &kEveHdlr[eh], mthdRg, 0u, id, 0u, 1u, SD_L4_UDP, port, nEh, h, TRUE}

#define CEG(h, clnt, eg, port, udpRg, mcRg, mcSock, tmr, cell) \
  {udpRg, mcRg, mcSock, &kClntTmr[tmr], &Sd_InitReqRespTmr_ast[cell], eg, h, clnt, port, SD_L4_UDP, TRUE}

#define CLNT(h, id, sock, tmr, cell, rg, ceg, nCeg) \
  {&sock, &kClntTmr[tmr], &Sd_InitReqRespTmr_ast[cell], ceg, rg, nCeg, h, 0u, id, 0u, 1u, SD_L4_UDP, 0u, TRUE}

}  // namespace

extern "C" {
// RAM cells of the configuration: delay cells, session slots, socket slots.
Sd_InitReqRespTmr_tst Sd_InitReqRespTmr_ast[SD_NUM_DELAY_CELLS];
Sd_SesIdRebootDet_tst Sd_SesIdRebootDet_ast[SD_NUM_SES_SLOTS];
Sd_SockPar_tst Sd_SockPar_ast[SD_NUM_SOCK_SLOTS];
boolean Sd_Masterflag_b;
}

namespace {

// Delay cells follow the timer sets: a server with set n uses cell n + 5 and a client with set n
// uses cell n. Services 2 and 3 both have set 2 and therefore share cell 7, so a change to that
// cell is seen by both.
const Sd_SrvrSrvInstCfgTyp_tst kSrvr[SD_NUM_SRVR_SRV] = {
    SRV(0u, 12345u, 10000u, kSock678, 0, 5, SD_NO_ROUTINGGRP, 0, 3u),
    SRV(1u, 25666u, 40000u, kSock31to42, 1, 6, SD_NO_ROUTINGGRP, 3, 1u),
    SRV(2u, 25650u, 40000u, kSock31to42, 2, 7, 19u, 4, 1u),
    SRV(3u, 25628u, 40000u, kSock31to42, 2, 7, SD_NO_ROUTINGGRP, 5, 1u),
};

const Sd_CnseEveGrCfgTyp_tst kCnseEveGr[SD_NUM_CNSE_EVE_GR] = {
    CEG(0u, 0u, 31u, 30000u, 9u, SD_NO_ROUTINGGRP, nullptr, 0, 0),
    CEG(1u, 0u, 32u, 30000u, 7u, SD_NO_ROUTINGGRP, nullptr, 0, 0),
    CEG(2u, 0u, 33u, 30000u, 8u, SD_NO_ROUTINGGRP, nullptr, 0, 0),
    CEG(3u, 1u, 1u, 40000u, 20u, 21u, &kSock43, 1, 1),
    CEG(4u, 3u, 1u, 40000u, 28u, 29u, &kSock43, 1, 1),
};

// Consumed groups are reached like the event handlers, by first element and count, so they must be
// contiguous per client: client 0 takes entries 0 to 2. Client 2 has none and pairs nullptr with a
// count of 0.
const Sd_ClntSrvInstCfgTyp_tst kClnt[SD_NUM_CLNT_SRV] = {
    CLNT(0u, 33333u, kSock9, 0, 0, SD_NO_ROUTINGGRP, &kCnseEveGr[0], 3u),
    CLNT(1u, 25665u, kSock31to42, 1, 1, SD_NO_ROUTINGGRP, &kCnseEveGr[3], 1u),
    CLNT(2u, 25648u, kSock31to42, 2, 2, 17u, nullptr, 0u),
    CLNT(3u, 25624u, kSock31to42, 1, 1, SD_NO_ROUTINGGRP, &kCnseEveGr[4], 1u),
};

// The last three numbers are connections in the same order as the PDUs above them: multicast
// reception, transmission, unicast reception. PDU 13 is the socket adaptor's own transmit index,
// while 0 and 1 are the upper-layer handles in its receive rows 14 and 13.
const Sd_Instance_tst kInstance[SD_NUM_INSTANCES] = {{
    &kMulticast, kSrvr, SD_NUM_SRVR_SRV, SD_NUM_EVE_HDLR, kClnt, SD_NUM_CLNT_SRV, SD_NUM_CNSE_EVE_GR,
    0u,  // multicast reception PDU
    13u,  // transmission PDU
    1u,   // unicast reception PDU
    16u, 14u, 15u,
}};

const Sd_SesInfo_tst kSesInfo = {Sd_SesIdRebootDet_ast, SD_NUM_SES_SLOTS};
const Sd_SockInfo_tst kSockInfo = {Sd_SockPar_ast, &Sd_Masterflag_b, SD_NUM_SOCK_SLOTS};

}  // namespace

// Without braces, extern "C" also counts as extern, which gives this const object external
// linkage.
extern "C" const Sd_ConfigType Sd_ConfigSet = {&kSesInfo, &kSockInfo, kInstance, SD_NUM_INSTANCES};
