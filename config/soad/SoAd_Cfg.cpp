// The socket adaptor's tables of this ECU. The routing group of each route
// is derived in docs/config-notes.md ("Socket adaptor").
#include "SoAd_Cfg.h"

#include "DoIP.h"
#include "PduR.h"
#include "Sd.h"
#include "Xcp.h"

namespace {
// Puts the first octet in the top byte, so Ip(160, 48, 199, 16) is 0xA030C710. The octets are not
// masked and must stay within 0 to 255.
constexpr uint32 Ip(uint32 a, uint32 b, uint32 c, uint32 d) { return (a << 24) | (b << 16) | (c << 8) | d; }
constexpr uint8 kNoPrio = 0xFFu;
// Marks a connection in kSoCons that has no receive PDU. It fills both the first and the last
// column, since 0 is a real PDU index.
constexpr PduIdType kNone = 0xFFFFu;

// ---- Socket-connection groups ----------------------------------------------
const SoAd_StaticTcpConfigType_tst kTcpDoIP = {0u, 1u, 0u, 0u};
// The three TCP option sets differ in one flag each: the DoIP set raises the second, the client
// set the third, and this one none. Groups point at these objects, so editing one changes every
// group that names it.
const SoAd_StaticTcpConfigType_tst kTcpServer = {0u, 0u, 0u, 0u};
const SoAd_StaticTcpConfigType_tst kTcpClient = {0u, 0u, 1u, 0u};
const SoAd_StaticUdpConfigType_tst kUdp = {0u, 0u, 0u};
const SoAd_StaticUdpConfigType_tst kUdpListenOnly = {1u, 0u, 0u};

// id, first connection, connections, UDP or TCP options, local port, local
// address, frame priority, receive window, header, automatic set-up,
// address-change notification, mode notification (the filter is on in all).
#define UDP_GRP(g, first, n, udp, port, addr, prio, hdr, aut, addrNtf, modeNtf)                                 \
  {g, g, first, n, &SoAd_GroupTcpIpSocketId_auo[g], udp, nullptr, TCPIP_IPPROTO_UDP, TCPIP_AF_INET, 0xFFFFu, port, \
   addr, prio, hdr, FALSE, aut, addrNtf, TRUE, modeNtf}
// The counterpart of UDP_GRP fills the TCP options and leaves the UDP pointer null, so a group has
// exactly one of the two. The receive window is a parameter here, where UDP_GRP fixes 0xFFFF; in
// return the header is fixed to FALSE and the mode notification to TRUE.
#define TCP_GRP(g, first, n, tcp, port, addr, prio, rxwnd, aut, addrNtf)                                          \
  {g, g, first, n, &SoAd_GroupTcpIpSocketId_auo[g], nullptr, tcp, TCPIP_IPPROTO_TCP, TCPIP_AF_INET, rxwnd, port,     \
   addr, prio, FALSE, FALSE, aut, addrNtf, TRUE, TRUE}

// The row position equals the group id, and the connection ranges join without gaps: first plus
// count is the first connection of the next row. Group 3 covers 6 to 8, so group 4 starts at 9,
// and the last row ends at connection 46. An added connection shifts all later numbers, which the
// routing group members, the PDU rows and the service discovery's connection lists also use.
const SoAd_StaticSoConGrpConfigType_tst kGroups[SOAD_NUM_SOCON_GROUPS] = {
    TCP_GRP(0, 0, 2, &kTcpDoIP, 13400, 3, 0, 0xFFFFu, FALSE, TRUE),
    UDP_GRP(1, 2, 3, &kUdp, 13400, 3, 0, FALSE, FALSE, TRUE, TRUE),
    UDP_GRP(2, 5, 1, &kUdp, 6864, 0, kNoPrio, FALSE, TRUE, TRUE, TRUE),
    UDP_GRP(3, 6, 3, &kUdp, 10000, 3, kNoPrio, TRUE, FALSE, TRUE, TRUE),
    UDP_GRP(4, 9, 1, &kUdpListenOnly, 30000, 3, kNoPrio, TRUE, FALSE, TRUE, TRUE),
    TCP_GRP(5, 10, 1, &kTcpClient, 6857, 0, kNoPrio, 0xFFFFu, TRUE, TRUE),
    TCP_GRP(6, 11, 1, &kTcpServer, 6858, 0, kNoPrio, 0xFFFFu, TRUE, TRUE),
    UDP_GRP(7, 12, 1, &kUdp, 4096, 3, kNoPrio, FALSE, TRUE, FALSE, FALSE),
    UDP_GRP(8, 13, 1, &kUdp, 4097, 3, kNoPrio, FALSE, TRUE, FALSE, FALSE),
    UDP_GRP(9, 14, 2, &kUdp, 30490, 7, 1, TRUE, FALSE, TRUE, TRUE),
    UDP_GRP(10, 16, 1, &kUdp, 30490, 5, 1, TRUE, FALSE, TRUE, TRUE),
    UDP_GRP(11, 17, 1, &kUdp, 30495, 3, 0, FALSE, TRUE, TRUE, TRUE),
    TCP_GRP(12, 18, 1, &kTcpServer, 6806, 1, 0, 0u, TRUE, TRUE),
    UDP_GRP(13, 19, 1, &kUdp, 6806, 1, 0, FALSE, TRUE, TRUE, TRUE),
    UDP_GRP(14, 20, 2, &kUdp, 6000, 3, 1, FALSE, TRUE, FALSE, FALSE),
    UDP_GRP(15, 22, 1, &kUdp, 1201, 7, 1, TRUE, FALSE, TRUE, TRUE),
    UDP_GRP(16, 23, 1, &kUdp, 1202, 7, 1, TRUE, FALSE, TRUE, TRUE),
    UDP_GRP(17, 24, 1, &kUdp, 1401, 7, 1, TRUE, FALSE, TRUE, TRUE),
    UDP_GRP(18, 25, 1, &kUdp, 1408, 7, 1, TRUE, FALSE, TRUE, TRUE),
    UDP_GRP(19, 26, 1, &kUdp, 1410, 7, 1, TRUE, FALSE, TRUE, TRUE),
    UDP_GRP(20, 27, 1, &kUdp, 1411, 7, 1, TRUE, FALSE, TRUE, TRUE),
    UDP_GRP(21, 28, 1, &kUdp, 1416, 7, 1, TRUE, FALSE, TRUE, TRUE),
    UDP_GRP(22, 29, 1, &kUdp, 1804, 7, 1, FALSE, FALSE, TRUE, TRUE),
    UDP_GRP(23, 30, 1, &kUdp, 1914, 7, 1, FALSE, FALSE, TRUE, TRUE),
    UDP_GRP(24, 31, 12, &kUdp, 40000, 7, 2, TRUE, FALSE, TRUE, TRUE),
    UDP_GRP(25, 43, 1, &kUdp, 40000, 2, 1, TRUE, FALSE, TRUE, TRUE),
    UDP_GRP(26, 44, 1, &kUdp, 2000, 6, kNoPrio, TRUE, FALSE, TRUE, TRUE),
    UDP_GRP(27, 45, 1, &kUdp, 37000, 3, kNoPrio, FALSE, FALSE, FALSE, TRUE),
    TCP_GRP(28, 46, 1, &kTcpServer, 39000, 3, kNoPrio, 0u, FALSE, FALSE),
};

// ---- Socket connections ----------------------------------------------------
// Callback rows: mode change 1 DoIP, 2 service discovery, 3 XCP; address
// change 1 DoIP, 2 service discovery; 0 none.
#define SOCON(c, g, addr, port, rxFirst, rxLast, uls, mode, asgn) \
  {c, c, g, 0xFFu, &SoAd_DynSockIndx_auo[c], addr, port, rxFirst, rxLast, uls, mode, asgn}

// The receive range of a row has to agree with the connection or group column of kRxPdus:
// connection 22 has PDUs 19 and 20. A range may also span rows of others. Connection 31 owns 27,
// 40, 42 and 43, so its range is 27 to 43, although 28 and 29 belong to connection 42. Being
// inside the range therefore does not make a PDU the connection's own. Connections 32 and 44 are
// in no routing group and no PDU row.
const SoAd_StaticSocConfigType_tst kSoCons[SOAD_NUM_SOCONS] = {
    SOCON(0, 0, Ip(169, 254, 4, 16), 0, 0, 0, 1, 1, 1),
    SOCON(1, 0, 0, 0, 1, 1, 1, 1, 1),
    SOCON(2, 1, Ip(238, 255, 255, 255), 13400, 4, 4, 1, 1, 1),
    SOCON(3, 1, Ip(192, 168, 10, 25), 13500, 2, 2, 1, 1, 1),
    SOCON(4, 1, 0, 0, 3, 3, 1, 1, 1),
    SOCON(5, 2, Ip(160, 48, 199, 16), 6864, 5, 5, 1, 0, 0),
    SOCON(6, 3, Ip(160, 48, 199, 2), 20000, kNone, kNone, 1, 2, 2),
    SOCON(7, 3, 0, 20001, kNone, kNone, 1, 2, 2),
    SOCON(8, 3, 0, 20002, kNone, kNone, 1, 2, 2),
    SOCON(9, 4, Ip(160, 48, 199, 3), 30000, 6, 8, 1, 2, 2),
    SOCON(10, 5, Ip(160, 48, 199, 16), 6857, 9, 9, 1, 0, 0),
    SOCON(11, 6, Ip(160, 48, 199, 16), 6858, 10, 10, 1, 0, 0),
    SOCON(12, 7, Ip(160, 48, 199, 200), 34952, 11, 11, 1, 0, 0),
    SOCON(13, 8, Ip(160, 48, 199, 200), 34952, 12, 12, 1, 0, 0),
    SOCON(14, 9, 0, 0, kNone, kNone, 1, 2, 2),
    SOCON(15, 9, 0, 0, 13, 13, 1, 2, 0),
    SOCON(16, 10, 0, 0, 14, 14, 1, 2, 0),
    SOCON(17, 11, 0, 0, 17, 17, 1, 0, 0),
    SOCON(18, 12, Ip(160, 48, 199, 18), 6801, 16, 16, 1, 0, 0),
    SOCON(19, 13, Ip(160, 48, 199, 20), 30485, 15, 15, 1, 0, 0),
    SOCON(20, 14, Ip(160, 48, 199, 85), 6002, kNone, kNone, 1, 0, 0),
    SOCON(21, 14, Ip(160, 48, 199, 85), 6002, 18, 18, 1, 0, 0),
    SOCON(22, 15, Ip(10, 3, 0, 12), 1201, 19, 20, 1, 2, 2),
    SOCON(23, 16, Ip(10, 3, 0, 15), 1202, kNone, kNone, 1, 2, 2),
    SOCON(24, 17, Ip(10, 3, 0, 20), 1401, kNone, kNone, 1, 2, 2),
    SOCON(25, 18, Ip(10, 3, 0, 12), 1408, 21, 23, 1, 2, 2),
    SOCON(26, 19, Ip(10, 3, 0, 12), 1410, kNone, kNone, 1, 2, 2),
    SOCON(27, 20, Ip(10, 3, 0, 10), 1411, kNone, kNone, 1, 2, 2),
    SOCON(28, 21, Ip(10, 3, 0, 10), 1416, 24, 25, 1, 2, 2),
    SOCON(29, 22, Ip(10, 3, 0, 20), 1804, kNone, kNone, 1, 2, 2),
    SOCON(30, 23, Ip(10, 3, 0, 20), 1914, kNone, kNone, 1, 2, 2),
    SOCON(31, 24, 0, 0, 27, 43, 1, 2, 2),
    SOCON(32, 24, 0, 0, kNone, kNone, 0, 2, 2),
    SOCON(33, 24, 0, 0, 30, 31, 1, 2, 2),
    SOCON(34, 24, 0, 0, 32, 33, 1, 2, 2),
    SOCON(35, 24, 0, 0, 34, 35, 1, 2, 2),
    SOCON(36, 24, 0, 0, 36, 37, 1, 2, 2),
    SOCON(37, 24, 0, 0, 38, 39, 1, 2, 2),
    SOCON(38, 24, Ip(10, 3, 0, 13), 1206, kNone, kNone, 1, 2, 2),
    SOCON(39, 24, Ip(10, 3, 0, 10), 0, 26, 26, 1, 2, 2),
    SOCON(40, 24, Ip(10, 3, 0, 14), 1207, 41, 41, 1, 2, 2),
    SOCON(41, 24, Ip(239, 0, 0, 1), 40000, kNone, kNone, 1, 2, 2),
    SOCON(42, 24, Ip(10, 3, 0, 16), 21862, 28, 29, 1, 2, 2),
    SOCON(43, 25, 0, 0, 44, 46, 1, 2, 2),
    SOCON(44, 26, Ip(10, 2, 0, 20), 2000, kNone, kNone, 0, 2, 2),
    SOCON(45, 27, 0, 0, 48, 48, 1, 3, 0),
    SOCON(46, 28, 0, 0, 47, 47, 1, 3, 0),
};

// ---- Routing groups ----------------------------------------------------------
// One single-entry list per routing group: every route names one.
constexpr SoAd_RoutingGroupIdType kRg[SOAD_NUM_ROUTING_GROUPS] = {
    0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16,
    17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32, 33};

// Indexed by routing group id. The groups that the service discovery's tables name, such as 4 to 9
// for the event groups of services 12345 and 33333, all start FALSE, so their routes stay closed
// until they are enabled at run time. Starting one TRUE would open its routes without a
// subscription.
const boolean kRgInit[SOAD_NUM_ROUTING_GROUPS] = {
    TRUE,  TRUE,  TRUE,  TRUE,  FALSE, FALSE, FALSE, FALSE, FALSE, FALSE, TRUE, TRUE,
    TRUE,  TRUE,  TRUE,  TRUE,  TRUE,  FALSE, FALSE, FALSE, FALSE, FALSE, FALSE, FALSE,
    TRUE,  FALSE, FALSE, TRUE,  FALSE, FALSE, TRUE,  TRUE,  TRUE,  TRUE};
// TRUE for groups 22 and 30, which are exactly the groups whose destinations are built with
// CONN_TT and carry a trigger state. A new CONN_TT destination in another group needs its entry
// changed here too.
const boolean kRgTriggerable[SOAD_NUM_ROUTING_GROUPS] = {
    FALSE, FALSE, FALSE, FALSE, FALSE, FALSE, FALSE, FALSE, FALSE, FALSE, FALSE, FALSE,
    FALSE, FALSE, FALSE, FALSE, FALSE, FALSE, FALSE, FALSE, FALSE, FALSE, TRUE,  FALSE,
    FALSE, FALSE, FALSE, FALSE, FALSE, FALSE, TRUE,  FALSE, FALSE, FALSE};

// Members with their run-time state (set from kRgInit by SoAd_Init).
SoAd_RoutingGroupSoConMap_tst rg0[] = {{0, 0}, {1, 0}};
SoAd_RoutingGroupSoConMap_tst rg1[] = {{2, 0}, {3, 0}, {4, 0}};
SoAd_RoutingGroupSoConMap_tst rg2[] = {{5, 0}};
// Connection 5 is in rg2 and rg3 because its two directions are switched apart: transmit PDU 5
// names group 2 and receive PDU 5 names group 3. The pairs 10 and 11, 14 and 15, and 32 and 33 are
// split the same way, while groups 0, 1, 12 and 13 serve both directions.
SoAd_RoutingGroupSoConMap_tst rg3[] = {{5, 0}};
SoAd_RoutingGroupSoConMap_tst rg4[] = {{6, 0}, {7, 0}, {8, 0}};
// Groups 4, 5 and 6 list the same three connections because each stands for one event group, 11,
// 12 and 13. The state is kept per group and connection, so connection 7 can be enabled for event
// group 12 in rg5 while its entries in rg4 and rg6 stay off.
SoAd_RoutingGroupSoConMap_tst rg5[] = {{6, 0}, {7, 0}, {8, 0}};
SoAd_RoutingGroupSoConMap_tst rg6[] = {{6, 0}, {7, 0}, {8, 0}};
SoAd_RoutingGroupSoConMap_tst rg7[] = {{9, 0}};
SoAd_RoutingGroupSoConMap_tst rg8[] = {{9, 0}};
SoAd_RoutingGroupSoConMap_tst rg9[] = {{9, 0}};
SoAd_RoutingGroupSoConMap_tst rg10[] = {{10, 0}, {11, 0}};
SoAd_RoutingGroupSoConMap_tst rg11[] = {{10, 0}, {11, 0}};
SoAd_RoutingGroupSoConMap_tst rg12[] = {{12, 0}, {13, 0}};
SoAd_RoutingGroupSoConMap_tst rg13[] = {{14, 0}, {15, 0}, {16, 0}};
SoAd_RoutingGroupSoConMap_tst rg14[] = {{17, 0}, {18, 0}, {19, 0}};
SoAd_RoutingGroupSoConMap_tst rg15[] = {{17, 0}, {18, 0}, {19, 0}};
SoAd_RoutingGroupSoConMap_tst rg16[] = {{20, 0}};
// Holds the seven connections that carry the 0x6430 headers in both directions. rg18 does the same
// for 0x641C and leaves out connection 31, which has no such route there. A route whose connection
// is missing from its group's list would have no state to be enabled by.
SoAd_RoutingGroupSoConMap_tst rg17[] = {{31, 0}, {33, 0}, {34, 0}, {35, 0}, {36, 0}, {37, 0}, {42, 0}};
SoAd_RoutingGroupSoConMap_tst rg18[] = {{33, 0}, {34, 0}, {35, 0}, {36, 0}, {37, 0}, {42, 0}};
SoAd_RoutingGroupSoConMap_tst rg19[] = {{39, 0}};
SoAd_RoutingGroupSoConMap_tst rg20[] = {{31, 0}};
SoAd_RoutingGroupSoConMap_tst rg21[] = {{43, 0}};
SoAd_RoutingGroupSoConMap_tst rg22[] = {{31, 0}};
SoAd_RoutingGroupSoConMap_tst rg23[] = {{41, 0}};
SoAd_RoutingGroupSoConMap_tst rg24[] = {{40, 0}};
SoAd_RoutingGroupSoConMap_tst rg25[] = {{42, 0}};
SoAd_RoutingGroupSoConMap_tst rg26[] = {{41, 0}};
SoAd_RoutingGroupSoConMap_tst rg27[] = {{38, 0}};
SoAd_RoutingGroupSoConMap_tst rg28[] = {{31, 0}};
SoAd_RoutingGroupSoConMap_tst rg29[] = {{43, 0}};
// The six connections here only send, which is why their receive range in kSoCons is kNone. The
// three in rg31 only receive, so no transmit destination names them.
SoAd_RoutingGroupSoConMap_tst rg30[] = {{23, 0}, {24, 0}, {26, 0}, {27, 0}, {29, 0}, {30, 0}};
SoAd_RoutingGroupSoConMap_tst rg31[] = {{22, 0}, {25, 0}, {28, 0}};
SoAd_RoutingGroupSoConMap_tst rg32[] = {{45, 0}, {46, 0}};
SoAd_RoutingGroupSoConMap_tst rg33[] = {{45, 0}, {46, 0}};

// Takes the count from the array itself, so adding a member to an rg list needs no second edit.
// The argument must be the array: with a pointer the sizeof quotient would no longer be the member
// count.
#define RG_MAP(m) {m, static_cast<uint16>(sizeof(m) / sizeof((m)[0]))}
// The position in this table is the routing group id, so rgN has to stand at index N, matching
// kRg, kRgInit and kRgTriggerable. Two swapped entries would still compile and would tie a group
// to the wrong connections.
const SoAd_RoutingGroupSoConStructMap_tst kRgMap[SOAD_NUM_ROUTING_GROUPS] = {
    RG_MAP(rg0),  RG_MAP(rg1),  RG_MAP(rg2),  RG_MAP(rg3),  RG_MAP(rg4),  RG_MAP(rg5),  RG_MAP(rg6),
    RG_MAP(rg7),  RG_MAP(rg8),  RG_MAP(rg9),  RG_MAP(rg10), RG_MAP(rg11), RG_MAP(rg12), RG_MAP(rg13),
    RG_MAP(rg14), RG_MAP(rg15), RG_MAP(rg16), RG_MAP(rg17), RG_MAP(rg18), RG_MAP(rg19), RG_MAP(rg20),
    RG_MAP(rg21), RG_MAP(rg22), RG_MAP(rg23), RG_MAP(rg24), RG_MAP(rg25), RG_MAP(rg26), RG_MAP(rg27),
    RG_MAP(rg28), RG_MAP(rg29), RG_MAP(rg30), RG_MAP(rg31), RG_MAP(rg32), RG_MAP(rg33)};

// ---- Tx PDUs ---------------------------------------------------------------
SoAd_TriggerTransmitInfo_tst trig[8];

// Destination: header id, trigger state, routing group, connection (TRUE) or group (FALSE).
#define DEST(hdr, tt, rg, idx, isConn) {hdr, tt, &kRg[rg], 1u, idx, isConn}
#define CONN(hdr, rg, c) DEST(hdr, nullptr, rg, c, TRUE)
// The last argument picks one cell of trig. The eight destinations d18 to d24 and d40 use cells 0
// to 7 once each; giving two destinations the same number would make them share one trigger state.
#define CONN_TT(hdr, rg, c, t) DEST(hdr, &trig[t], rg, c, TRUE)

// Destinations with header id 0xFFFFFFFF all lie in groups whose header option is FALSE;
// connection 0, for example, is in TCP group 0.
const PduRouteDestType_tst d0[] = {CONN(0xFFFFFFFFu, 0, 0)};
const PduRouteDestType_tst d1[] = {CONN(0xFFFFFFFFu, 0, 1)};
const PduRouteDestType_tst d2[] = {CONN(0xFFFFFFFFu, 1, 3)};
const PduRouteDestType_tst d3[] = {CONN(0xFFFFFFFFu, 1, 4)};
const PduRouteDestType_tst d4[] = {CONN(0xFFFFFFFFu, 1, 2)};
const PduRouteDestType_tst d5[] = {CONN(0xFFFFFFFFu, 2, 5)};
// One PDU with three destinations: the row in kTxPdus takes its destination count from the array
// size, here 3, so a copy can go to each of the connections 6, 7 and 8. The header 0x3039000B
// holds service 12345 in its upper half and 11, the number of event group 11, in its lower half.
// d7 and d8 follow the same scheme for 13 and 12.
const PduRouteDestType_tst d6[] = {CONN(0x3039000Bu, 4, 6), CONN(0x3039000Bu, 4, 7), CONN(0x3039000Bu, 4, 8)};
const PduRouteDestType_tst d7[] = {CONN(0x3039000Du, 6, 6), CONN(0x3039000Du, 6, 7), CONN(0x3039000Du, 6, 8)};
// This list runs 6, 8, 7, unlike d6 and d7, so an index into it does not mean the same connection
// as in those two.
const PduRouteDestType_tst d8[] = {CONN(0x3039000Cu, 5, 6), CONN(0x3039000Cu, 5, 8), CONN(0x3039000Cu, 5, 7)};
const PduRouteDestType_tst d9[] = {CONN(0xFFFFFFFFu, 10, 10)};
const PduRouteDestType_tst d10[] = {CONN(0xFFFFFFFFu, 10, 11)};
// With FALSE as the last argument the index is a connection group: 7 is group 7, whose one
// connection is 12, and not connection 7. Routing group 12 accordingly lists connections 12 and
// 13.
const PduRouteDestType_tst d11[] = {DEST(0xFFFFFFFFu, nullptr, 12, 7, FALSE)};
const PduRouteDestType_tst d12[] = {DEST(0xFFFFFFFFu, nullptr, 12, 8, FALSE)};
// Leaves through connection 14, and the same header id is expected by receive PDUs 13 and 14 on
// connections 15 and 16. Routing group 13 holds all three, so it covers both directions of the
// service discovery.
const PduRouteDestType_tst d13[] = {CONN(0xFFFF8100u, 13, 14)};
const PduRouteDestType_tst d14[] = {CONN(0x11223301u, 14, 19)};
const PduRouteDestType_tst d15[] = {CONN(0x00000000u, 14, 18)};
const PduRouteDestType_tst d16[] = {CONN(0x00000000u, 14, 17)};
const PduRouteDestType_tst d17[] = {CONN(0xFFFFFFFFu, 16, 20)};
const PduRouteDestType_tst d18[] = {CONN_TT(0x64070001u, 30, 23, 0)};
const PduRouteDestType_tst d19[] = {CONN_TT(0x64070002u, 30, 23, 1)};
const PduRouteDestType_tst d20[] = {CONN_TT(0x00000009u, 30, 24, 2)};
const PduRouteDestType_tst d21[] = {CONN_TT(0x644E0001u, 30, 26, 3)};
const PduRouteDestType_tst d22[] = {CONN_TT(0x644E0002u, 30, 27, 4)};
const PduRouteDestType_tst d23[] = {CONN_TT(0x00000019u, 30, 29, 5)};
const PduRouteDestType_tst d24[] = {CONN_TT(0xFFFFFFFFu, 30, 30, 6)};
const PduRouteDestType_tst d25[] = {CONN(0x64300001u, 17, 31)};
const PduRouteDestType_tst d26[] = {CONN(0x641C0002u, 19, 39)};
const PduRouteDestType_tst d27[] = {CONN(0x64300002u, 17, 42)};
const PduRouteDestType_tst d28[] = {CONN(0x641C0003u, 18, 42)};
const PduRouteDestType_tst d29[] = {CONN(0x641C0004u, 18, 33)};
const PduRouteDestType_tst d30[] = {CONN(0x64300001u, 17, 33)};
const PduRouteDestType_tst d31[] = {CONN(0x641C0002u, 18, 34)};
const PduRouteDestType_tst d32[] = {CONN(0x64300003u, 17, 34)};
const PduRouteDestType_tst d33[] = {CONN(0x641C0005u, 18, 35)};
const PduRouteDestType_tst d34[] = {CONN(0x64300004u, 17, 35)};
const PduRouteDestType_tst d35[] = {CONN(0x641C0002u, 18, 36)};
const PduRouteDestType_tst d36[] = {CONN(0x64300001u, 17, 36)};
const PduRouteDestType_tst d37[] = {CONN(0x641C0002u, 18, 37)};
const PduRouteDestType_tst d38[] = {CONN(0x64300001u, 17, 37)};
const PduRouteDestType_tst d39[] = {CONN(0x64420001u, 23, 41)};
const PduRouteDestType_tst d40[] = {CONN_TT(0x64420002u, 22, 31, 7)};
const PduRouteDestType_tst d41[] = {CONN(0x641C0001u, 25, 42)};
const PduRouteDestType_tst d42[] = {CONN(0x641C0003u, 26, 41)};
const PduRouteDestType_tst d43[] = {CONN(0x64470001u, 27, 38)};
// The numbers cross here: d44 goes to connection 46, the TCP one, and d45 to connection 45, the
// UDP one. The receive rows 47 and 48 pair up likewise, so XCP handle 0 is TCP and handle 1 is UDP
// in both directions.
const PduRouteDestType_tst d44[] = {CONN(0xFFFFFFFFu, 32, 46)};
const PduRouteDestType_tst d45[] = {CONN(0xFFFFFFFFu, 32, 45)};

// Callback rows: interface confirmation 1 router, 2 DoIP, 3 XCP, 4 none;
// TP rows 1 DoIP, 2 none; trigger transmit 0 and 1 both empty.
#define TX(i, kind, user, ul, maxLen, dests, slot, ifConf, tp, tt)                                         \
  {i, i, ul, static_cast<uint16>(sizeof(dests) / sizeof((dests)[0])), kind, user, dests, maxLen, slot, ifConf, tp, \
   tp, tt}
// Router PDUs differ only in handle, length, destinations, slot and trigger row. The fixed 1
// selects PduR_SoAdIfTxConfirmation in kIfTxCbk, and the fixed 2 selects the empty TP row.
#define TX_ROUTER(i, ul, maxLen, dests, slot, tt) TX(i, SOAD_IF, SOAD_USER_PDUR, ul, maxLen, dests, slot, 1, 2, tt)

// The row position is the PDU index and must equal the first argument. Slots 0 to 3 go to rows 9,
// 10, 15 and 44, the interface PDUs sent over TCP groups; the rest have 0xFF. These four and the
// two TP rows are the ones absent from kUdpIfTx, which leaves 46 - 6 = 40 entries there. A PDU
// moved between UDP and TCP needs both its slot and that list changed. The router handles run from
// 0 to 35 without a repeat.
const SoAd_TxPduConfigType_tst kTxPdus[SOAD_NUM_TX_PDUS] = {
    TX(0, SOAD_TP, SOAD_USER_DOIP, 3, 1600, d0, 0xFF, 4, 1, 0),
    TX(1, SOAD_TP, SOAD_USER_DOIP, 4, 1600, d1, 0xFF, 4, 1, 0),
    TX(2, SOAD_IF, SOAD_USER_DOIP, 0, 100, d2, 0xFF, 2, 2, 0),
    TX(3, SOAD_IF, SOAD_USER_DOIP, 2, 100, d3, 0xFF, 2, 2, 0),
    TX(4, SOAD_IF, SOAD_USER_DOIP, 1, 1356, d4, 0xFF, 2, 2, 0),
    TX_ROUTER(5, 28, 14, d5, 0xFF, 0),
    TX_ROUTER(6, 32, 1500, d6, 0xFF, 0),
    TX_ROUTER(7, 34, 1500, d7, 0xFF, 0),
    TX_ROUTER(8, 33, 1500, d8, 0xFF, 0),
    TX_ROUTER(9, 29, 200, d9, 0, 0),
    TX_ROUTER(10, 30, 200, d10, 1, 0),
    TX_ROUTER(11, 26, 1500, d11, 0xFF, 0),
    TX_ROUTER(12, 27, 1500, d12, 0xFF, 0),
    TX(13, SOAD_IF, SOAD_USER_SD, 0, 1500, d13, 0xFF, 4, 2, 0),
    TX_ROUTER(14, 31, 500, d14, 0xFF, 0),
    TX_ROUTER(15, 25, 200, d15, 2, 0),
    TX_ROUTER(16, 35, 600, d16, 0xFF, 0),
    TX(17, SOAD_IF, SOAD_USER_UDPNM, 0, 8, d17, 0xFF, 4, 2, 0),
    TX_ROUTER(18, 3, 1200, d18, 0xFF, 1),
    TX_ROUTER(19, 4, 22, d19, 0xFF, 1),
    TX_ROUTER(20, 0, 8, d20, 0xFF, 1),
    TX_ROUTER(21, 2, 60, d21, 0xFF, 1),
    TX_ROUTER(22, 1, 8, d22, 0xFF, 1),
    TX_ROUTER(23, 16, 8, d23, 0xFF, 1),
    TX_ROUTER(24, 17, 8, d24, 0xFF, 1),
    TX_ROUTER(25, 18, 1464, d25, 0xFF, 0),
    TX_ROUTER(26, 7, 1464, d26, 0xFF, 0),
    TX_ROUTER(27, 19, 1464, d27, 0xFF, 0),
    TX_ROUTER(28, 8, 1464, d28, 0xFF, 0),
    TX_ROUTER(29, 9, 1464, d29, 0xFF, 0),
    TX_ROUTER(30, 20, 1464, d30, 0xFF, 0),
    TX_ROUTER(31, 10, 1464, d31, 0xFF, 0),
    TX_ROUTER(32, 21, 1464, d32, 0xFF, 0),
    TX_ROUTER(33, 11, 1464, d33, 0xFF, 0),
    TX_ROUTER(34, 22, 1464, d34, 0xFF, 0),
    TX_ROUTER(35, 12, 1464, d35, 0xFF, 0),
    TX_ROUTER(36, 23, 1464, d36, 0xFF, 0),
    TX_ROUTER(37, 13, 1464, d37, 0xFF, 0),
    TX_ROUTER(38, 24, 1464, d38, 0xFF, 0),
    TX_ROUTER(39, 15, 21, d39, 0xFF, 0),
    // The custom user over TCP has no upper handle.
    TX(40, SOAD_IF, SOAD_USER_CDDTCP, 0xFFFF, 21, d40, 0xFF, 4, 2, 1),
    TX_ROUTER(41, 5, 26, d41, 0xFF, 0),
    TX_ROUTER(42, 6, 2, d42, 0xFF, 0),
    TX_ROUTER(43, 14, 10, d43, 0xFF, 0),
    TX(44, SOAD_IF, SOAD_USER_XCP, 0, 1604, d44, 3, 3, 2, 0),
    TX(45, SOAD_IF, SOAD_USER_XCP, 1, 1404, d45, 0xFF, 3, 2, 0),
};

// Interface PDUs on UDP groups, for the deferred transmit confirmation.
const PduIdType kUdpIfTx[SOAD_NUM_UDP_IF_TX_PDUS] = {2,  3,  4,  5,  6,  7,  8,  11, 12, 13, 14, 16, 17, 18,
                                                     19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32,
                                                     33, 34, 35, 36, 37, 38, 39, 40, 41, 42, 43, 45};

// ---- Rx PDUs (socket routes) -----------------------------------------------
// Callback rows: interface reception 1 router, 2 DoIP, 3 XCP, 4 service
// discovery, 5 none; TP rows 1 DoIP, 2 none.
#define RX(i, kind, user, ul, maxLen, idx, isConn, hdr, rgList, rgNum, ifRow, tp) \
  {i, i, ul, 0u, hdr, kind, user, maxLen, 0u, idx, 0u, rgList, rgNum, ifRow, tp, tp, tp, isConn}
// Receive row for interface PDUs tied to one connection, with one routing group and the empty TP
// row 2. Only ifRow decides which upper layer's reception function in kIfRxCbk is selected, so it
// has to fit the user argument.
#define RX_IF(i, user, ul, maxLen, c, hdr, rg, ifRow) \
  RX(i, SOAD_IF, user, ul, maxLen, c, TRUE, hdr, &kRg[rg], 1u, ifRow, 2)
#define RX_ROUTER(i, ul, maxLen, c, hdr, rg) RX_IF(i, SOAD_USER_PDUR, ul, maxLen, c, hdr, rg, 1)
// Here the index is a connection group, as the FALSE shows: row 44 names group 25, whose one
// connection is 43, and not connection 25.
#define RX_ROUTER_GRP(i, ul, maxLen, g, hdr, rg) \
  RX(i, SOAD_IF, SOAD_USER_PDUR, ul, maxLen, g, FALSE, hdr, &kRg[rg], 1u, 1, 2)

// Rows must stay in step with the receive ranges in kSoCons, so inserting one shifts the ranges of
// later connections. Handles may repeat: rows 40 and 44 carry the same header 0x64410001 on
// connection 31 and on group 25 and both report handle 24, so the router sees one PDU whichever
// way it arrives. Rows 42 and 45 share 14, and rows 43 and 46 share 15. Their routing groups
// differ, which lets the two ways be enabled separately.
const SoAd_RxPduConfigType_tst kRxPdus[SOAD_NUM_RX_PDUS] = {
    RX(0, SOAD_TP, SOAD_USER_DOIP, 3, 1600, 0, TRUE, 0xFFFFFFFFu, &kRg[0], 1u, 5, 1),
    RX(1, SOAD_TP, SOAD_USER_DOIP, 4, 1600, 1, TRUE, 0xFFFFFFFFu, &kRg[0], 1u, 5, 1),
    RX_IF(2, SOAD_USER_DOIP, 0, 100, 3, 0xFFFFFFFFu, 1, 2),
    RX_IF(3, SOAD_USER_DOIP, 2, 100, 4, 0xFFFFFFFFu, 1, 2),
    RX_IF(4, SOAD_USER_DOIP, 1, 1356, 2, 0xFFFFFFFFu, 1, 2),
    RX_ROUTER(5, 28, 14, 5, 0xFFFFFFFFu, 3),
    RX_ROUTER(6, 31, 1500, 9, 0x8235001Fu, 9),
    RX_ROUTER(7, 32, 1500, 9, 0x82350020u, 7),
    RX_ROUTER(8, 33, 1500, 9, 0x82350021u, 8),
    RX_ROUTER(9, 29, 200, 10, 0xFFFFFFFFu, 11),
    RX_ROUTER(10, 30, 200, 11, 0xFFFFFFFFu, 11),
    RX_ROUTER_GRP(11, 26, 1500, 7, 0xFFFFFFFFu, 12),
    RX_ROUTER_GRP(12, 27, 1500, 8, 0xFFFFFFFFu, 12),
    RX_IF(13, SOAD_USER_SD, 1, 1500, 15, 0xFFFF8100u, 13, 4),
    RX_IF(14, SOAD_USER_SD, 0, 1500, 16, 0xFFFF8100u, 13, 4),
    RX_ROUTER(15, 34, 1468, 19, 0xDEAD0001u, 15),
    RX_ROUTER(16, 25, 200, 18, 0xDEAD0005u, 15),
    RX_ROUTER(17, 35, 500, 17, 0xDEAD0006u, 15),
    // UDP network management: no routing group and no callback, as listed.
    RX(18, SOAD_IF, SOAD_USER_UDPNM, 0, 8, 21, TRUE, 0xFFFFFFFFu, nullptr, 0u, 5, 2),
    RX_ROUTER(19, 5, 20, 22, 0x64030001u, 31),
    RX_ROUTER(20, 6, 22, 22, 0x64030002u, 31),
    RX_ROUTER(21, 3, 8, 25, 0x64500001u, 31),
    RX_ROUTER(22, 2, 8, 25, 0x644D0001u, 31),
    RX_ROUTER(23, 4, 8, 25, 0x644F0001u, 31),
    RX_ROUTER(24, 0, 8, 28, 0x644C0001u, 31),
    RX_ROUTER(25, 1, 8, 28, 0x64510002u, 31),
    RX_ROUTER(26, 7, 1464, 39, 0x641C0002u, 19),
    RX_ROUTER(27, 16, 1464, 31, 0x64300001u, 17),
    RX_ROUTER(28, 8, 1464, 42, 0x641C0002u, 18),
    RX_ROUTER(29, 17, 1464, 42, 0x64300001u, 17),
    RX_ROUTER(30, 9, 1464, 33, 0x641C0002u, 18),
    RX_ROUTER(31, 18, 1464, 33, 0x64300001u, 17),
    RX_ROUTER(32, 19, 1464, 34, 0x64300001u, 17),
    RX_ROUTER(33, 10, 1464, 34, 0x641C0002u, 18),
    RX_ROUTER(34, 11, 1464, 35, 0x641C0002u, 18),
    RX_ROUTER(35, 20, 1464, 35, 0x64300001u, 17),
    RX_ROUTER(36, 21, 1464, 36, 0x64300001u, 17),
    RX_ROUTER(37, 12, 1464, 36, 0x641C0002u, 18),
    RX_ROUTER(38, 13, 1464, 37, 0x641C0002u, 18),
    RX_ROUTER(39, 22, 1464, 37, 0x64300001u, 17),
    RX_ROUTER(40, 24, 21, 31, 0x64410001u, 20),
    RX_ROUTER(41, 23, 10, 40, 0x64460001u, 24),
    RX_ROUTER(42, 14, 26, 31, 0x64180001u, 28),
    RX_ROUTER(43, 15, 2, 31, 0x64180002u, 28),
    RX_ROUTER_GRP(44, 24, 21, 25, 0x64410001u, 21),
    RX_ROUTER_GRP(45, 14, 26, 25, 0x64180001u, 29),
    RX_ROUTER_GRP(46, 15, 2, 25, 0x64180002u, 29),
    RX_IF(47, SOAD_USER_XCP, 0, 1404, 46, 0xFFFFFFFFu, 33, 3),
    RX_IF(48, SOAD_USER_XCP, 1, 1404, 45, 0xFFFFFFFFu, 33, 3),
};

// ---- Upper-layer callback tables (row 0 empty) ---------------------------------
const SoAd_IfTriggerTransmitFct kTriggerCbk[2] = {nullptr, nullptr};
// Rows are chosen by number in kTxPdus, so an entry must not move without the PDU rows. Both row 0
// and the last row are null; PDUs without a confirmation use row 4, such as the service
// discovery's PDU 13.
const SoAd_IfTxConfirmationFct kIfTxCbk[5] = {nullptr, PduR_SoAdIfTxConfirmation, DoIP_SoAdIfTxConfirmation,
                                              Xcp_SoAdIfTxConfirmation, nullptr};
// The numbering is not shared with kIfTxCbk: service discovery has row 4 here, while row 4 there
// is empty. Rows without an interface callback use 5, as the two DoIP TP PDUs and the network
// management PDU do.
const SoAd_IfRxIndicationFct kIfRxCbk[6] = {nullptr,         PduR_SoAdIfRxIndication, DoIP_SoAdIfRxIndication,
                                            Xcp_SoAdIfRxIndication, Sd_RxIndication,         nullptr};
// The PDU macros copy a single tp number into all of a row's TP columns, so DoIP must stay at row
// 1 in each of the five TP tables from here to kTpCopyRxCbk. Moving it in one table alone would
// leave a TP transfer with some of its callbacks null.
const SoAd_TpConfirmationFct kTpTxCbk[3] = {nullptr, DoIP_SoAdTpTxConfirmation, nullptr};
const SoAd_TpConfirmationFct kTpRxCbk[3] = {nullptr, DoIP_SoAdTpRxIndication, nullptr};
const SoAd_TpStartOfReceptionFct kTpSorCbk[3] = {nullptr, DoIP_SoAdTpStartOfReception, nullptr};
const SoAd_TpCopyTxDataFct kTpCopyTxCbk[3] = {nullptr, DoIP_SoAdTpCopyTxData, nullptr};
const SoAd_TpCopyRxDataFct kTpCopyRxCbk[3] = {nullptr, DoIP_SoAdTpCopyRxData, nullptr};
// Indexed by the mode column of kSoCons, while the address column indexes kAddrCbk. The two are
// set independently: connections 15 and 16 report mode changes to service discovery through row 2
// but have address row 0, so no address callback is selected for them.
const SoAd_SoConModeChgFct kModeCbk[5] = {nullptr, DoIP_SoConModeChg, Sd_SoConModeChg, Xcp_SoConModeChg, nullptr};
const SoAd_LocalIpAddrAsgnChgFct kAddrCbk[4] = {nullptr, DoIP_LocalIpAddrAssignmentChg,
                                                Sd_LocalIpAddrAssignmentChg, nullptr};
}  // namespace

extern "C" {
// One cell per connection, starting at zero. kSoCons stores the address of each cell, so the
// constant table reaches its changing state through these pointers, and the header has to declare
// the array before the rows above can use it.
uint8 SoAd_DynSockIndx_auo[SOAD_NUM_SOCONS];
// One socket id per group and not per connection: the twelve connections 31 to 42 of UDP group 24
// all lead to the same cell.
TcpIp_SocketIdType SoAd_GroupTcpIpSocketId_auo[SOAD_NUM_SOCON_GROUPS];

// The members are filled by position. Neighbours of the same type, such as kRgInit and
// kRgTriggerable or kTpTxCbk and kTpRxCbk, can be swapped without a compile error. Inside a braced
// extern "C" block a const object is still internal unless declared extern earlier, so the
// header's declaration must come first for others to link to it.
const SoAd_ConfigType SoAd_ConfigSet = {
    kRgInit,     kRgTriggerable, kTriggerCbk, kTxPdus,   kRxPdus,      kSoCons,   kGroups,
    kUdpIfTx,    kIfTxCbk,       kIfRxCbk,    kTpTxCbk,  kTpRxCbk,     kTpSorCbk, kTpCopyTxCbk,
    kTpCopyRxCbk, kModeCbk,      kAddrCbk,    kRgMap,    SOAD_NUM_SOCONS, SOAD_NUM_SOCON_GROUPS,
    SOAD_NUM_DYN_ROWS, SOAD_NUM_RX_PDUS, SOAD_NUM_TX_PDUS, SOAD_NUM_UDP_IF_TX_PDUS, 0u,
    SOAD_NUM_ROUTING_GROUPS};
}
