// This ECU's socket-adaptor tables: sizes, ranges, routing groups that hold
// the connections of their routes, and the router rows that lead to them.
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "PduR.h"
#include "PduR_Cfg.h"
#include "PduR_Types.h"
#include "SoAd.h"
#include "SoAd_Cfg.h"

namespace {

const SoAd_ConfigType& C() { return SoAd_ConfigSet; }

bool Holds(SoAd_RoutingGroupIdType rg, SoAd_SoConIdType c) {
  const SoAd_RoutingGroupSoConStructMap_tst& m = C().SoAd_RoutingGroupSoConStructMap_cpst[rg];
  for (uint16 i = 0; i < m.numOfSoConIdMapped_uo; ++i) {
    if (m.routingGrpSoConMap_pst[i].mappedSoConId_uo == c) return true;
  }
  return false;
}

// The connections a destination or route names (a group: all of its own).
std::vector<SoAd_SoConIdType> ConnsOf(uint8 idx, bool isConn) {
  if (isConn) return {idx};
  std::vector<SoAd_SoConIdType> out;
  const auto& g = C().SoAd_StaticSocGroupConfig_cpst[idx];
  for (uint8 k = 0; k < g.maxSoConChannel_uo; ++k) out.push_back(static_cast<SoAd_SoConIdType>(g.startSoConIdx_uo + k));
  return out;
}

TEST(SoAdCfg, CountsAndRanges) {
  EXPECT_EQ(C().SoAd_noStaticSockets_uo, 47u);
  EXPECT_EQ(C().SoAd_noStaticSocketGroups_uo, 29u);
  EXPECT_EQ(C().SoAd_noActiveSockets_uo, 47u);
  EXPECT_EQ(C().SoAd_noTxPdus_cuo, 46u);
  EXPECT_EQ(C().SoAd_noRxPdus_uo, 49u);
  EXPECT_EQ(C().SoAdIf_noUdpTxPdus_cuo, 40u);
  EXPECT_EQ(C().SoAd_noRoutingGrps_cuo, 34u);

  // Groups: own row, consecutive connections that name the group back, one protocol block.
  uint8 next = 0;
  for (uint8 g = 0; g < 29; ++g) {
    const auto& grp = C().SoAd_StaticSocGroupConfig_cpst[g];
    SCOPED_TRACE("group " + std::to_string(g));
    EXPECT_EQ(grp.soConGrpId_uo, g);
    EXPECT_EQ(grp.startSoConIdx_uo, next);
    EXPECT_GE(grp.maxSoConChannel_uo, 1u);
    EXPECT_EQ(grp.tcpProtocolConf_cpst != nullptr, grp.soConGrpProtocol_en == TCPIP_IPPROTO_TCP);
    EXPECT_EQ(grp.udpProtocolConf_cpst != nullptr, grp.soConGrpProtocol_en == TCPIP_IPPROTO_UDP);
    EXPECT_LT(grp.soConGrpLocalAddressIdx_u8, SOAD_NUM_LOCAL_ADDR);
    for (uint8 k = 0; k < grp.maxSoConChannel_uo; ++k) {
      EXPECT_EQ(C().SoAd_StaticSocConfig_cpst[next + k].soConGrpId_uo, g);
    }
    next = static_cast<uint8>(next + grp.maxSoConChannel_uo);
  }
  EXPECT_EQ(next, 47u);

  // Connections: own index; Rx rows in range and all belonging to it.
  for (SoAd_SoConIdType c = 0; c < 47; ++c) {
    const auto& s = C().SoAd_StaticSocConfig_cpst[c];
    SCOPED_TRACE("connection " + std::to_string(c));
    EXPECT_EQ(s.soConId_uo, c);
    EXPECT_EQ(s.SoAd_Prv_idxDynSocTable_puo, &SoAd_DynSockIndx_auo[c]);
    if (s.indxRxPduIdStart_uo == 0xFFFFu) continue;
    ASSERT_LE(s.indxRxPduIdStart_uo, s.indxRxPduIdEnd_uo);
    ASSERT_LT(s.indxRxPduIdEnd_uo, 49u);
  }

  // Every Rx PDU is found from the connection(s) it names.
  for (PduIdType r = 0; r < 49; ++r) {
    const auto& rx = C().SoAd_RxPduConfig_cpst[r];
    SCOPED_TRACE("rx " + std::to_string(r));
    EXPECT_EQ(rx.rxPduId_uo, r);
    for (SoAd_SoConIdType c : ConnsOf(rx.rxStaticSocketOrGroupIdx_uo, rx.identifyRxSocketConnOrBundRef_b)) {
      const auto& s = C().SoAd_StaticSocConfig_cpst[c];
      EXPECT_TRUE(s.indxRxPduIdStart_uo <= r && r <= s.indxRxPduIdEnd_uo) << "connection " << int(c);
    }
  }

  // The deferred-confirmation list holds exactly the interface PDUs on UDP.
  std::set<PduIdType> udpIf;
  for (PduIdType t = 0; t < 46; ++t) {
    const auto& tx = C().SoAd_TxPduConfig_cpst[t];
    EXPECT_EQ(tx.txPduId_uo, t);
    const auto& d = tx.PduRouteDestConf_cpst[0];
    const auto conns = ConnsOf(d.txStaticSocketOrGroupIdx_uo, d.identifyTxSocketConnOrGroupRef_b);
    const auto& g = C().SoAd_StaticSocGroupConfig_cpst[C().SoAd_StaticSocConfig_cpst[conns[0]].soConGrpId_uo];
    if (tx.txUpperLayerType_en == SOAD_IF && g.soConGrpProtocol_en == TCPIP_IPPROTO_UDP) udpIf.insert(t);
    EXPECT_EQ(tx.txIfTcpPduIndex_u8 != 0xFFu, tx.txUpperLayerType_en == SOAD_IF &&
                                                  g.soConGrpProtocol_en == TCPIP_IPPROTO_TCP)
        << "tx " << t;
  }
  std::set<PduIdType> listed(C().SoAdIf_UdpTxPduIndex_cpu16, C().SoAdIf_UdpTxPduIndex_cpu16 + 40);
  EXPECT_EQ(listed, udpIf);
}

TEST(SoAdCfg, EveryRouteHasRoutingGroupsHoldingItsConnections) {
  for (PduIdType t = 0; t < 46; ++t) {
    const auto& tx = C().SoAd_TxPduConfig_cpst[t];
    for (uint16 d = 0; d < tx.PduRouteDestNum_uo; ++d) {
      const auto& dest = tx.PduRouteDestConf_cpst[d];
      ASSERT_GE(dest.numOfTxRoutingGroups_uo, 1u) << "tx " << t;
      for (uint16 i = 0; i < dest.numOfTxRoutingGroups_uo; ++i) {
        const auto rg = dest.txRoutingGroupConf_cpuo[i];
        ASSERT_LT(rg, 34u);
        for (auto c : ConnsOf(dest.txStaticSocketOrGroupIdx_uo, dest.identifyTxSocketConnOrGroupRef_b)) {
          EXPECT_TRUE(Holds(rg, c)) << "tx " << t << " routing group " << rg << " connection " << int(c);
        }
      }
      // Trigger state exactly on the PDUs with a trigger-transmit row.
      EXPECT_EQ(dest.triggerTransmissionInfo_puo != nullptr, tx.idxTriggerTransmitCallback_u8 != 0u) << "tx " << t;
    }
  }
  for (PduIdType r = 0; r < 49; ++r) {
    const auto& rx = C().SoAd_RxPduConfig_cpst[r];
    // Only the UDP network management's route keeps no routing group.
    EXPECT_EQ(rx.numOfRxRoutingGroups_uo, r == 18 ? 0u : 1u) << "rx " << r;
    for (uint16 i = 0; i < rx.numOfRxRoutingGroups_uo; ++i) {
      const auto rg = rx.rxRoutingGroupConf_cpuo[i];
      ASSERT_LT(rg, 34u);
      for (auto c : ConnsOf(rx.rxStaticSocketOrGroupIdx_uo, rx.identifyRxSocketConnOrBundRef_b)) {
        EXPECT_TRUE(Holds(rg, c)) << "rx " << r << " routing group " << rg << " connection " << int(c);
      }
    }
  }
  // Every routing group is used by some route.
  std::set<SoAd_RoutingGroupIdType> used;
  for (PduIdType t = 0; t < 46; ++t) {
    const auto& tx = C().SoAd_TxPduConfig_cpst[t];
    for (uint16 d = 0; d < tx.PduRouteDestNum_uo; ++d) {
      used.insert(tx.PduRouteDestConf_cpst[d].txRoutingGroupConf_cpuo[0]);
    }
  }
  for (PduIdType r = 0; r < 49; ++r) {
    if (C().SoAd_RxPduConfig_cpst[r].numOfRxRoutingGroups_uo != 0u) {
      used.insert(C().SoAd_RxPduConfig_cpst[r].rxRoutingGroupConf_cpuo[0]);
    }
  }
  EXPECT_EQ(used.size(), 34u);
}

TEST(SoAdCfg, RouterRowsMatchTheUpperHandles) {
  // The router's rows towards the adaptor, by upper module.
  const PduR_UpConfig* up = PduR_GlobalPBConfig.UpIfConf;
  const auto soadTx = PduR_loTransmitTable[10].PduR_loTransmitFunc;
  ASSERT_EQ(soadTx, &SoAd_IfTransmit);
  std::map<PduIdType, std::pair<int, PduIdType>> byTxPdu;  // Tx PDU -> upper module row, its index
  for (int m = 0; m < 4; ++m) {
    for (PduIdType i = 0; i < up[m].UpToLo_NrEntries; ++i) {
      const auto& row = up[m].UpToLo[i];
      if (PduR_loTransmitTable[row.loTransmitID].PduR_loTransmitFunc != soadTx) continue;
      ASSERT_LT(row.loId, 46u);
      EXPECT_TRUE(byTxPdu.emplace(row.loId, std::make_pair(m, i)).second) << "tx " << row.loId << " twice";
    }
  }
  const PduR_LoIfTTConfig& fromSoAd = PduR_GlobalPBConfig.LoIfTTConf[5];
  ASSERT_EQ(fromSoAd.LoIfTxToUp_NrEntries, 36u);
  std::set<PduIdType> handles;
  for (PduIdType t = 0; t < 46; ++t) {
    const auto& tx = C().SoAd_TxPduConfig_cpst[t];
    const bool router = tx.txUser_en == SOAD_USER_PDUR;
    EXPECT_EQ(byTxPdu.count(t) == 1u, router) << "tx " << t;
    if (!router) continue;
    SCOPED_TRACE("tx " + std::to_string(t));
    ASSERT_LT(tx.ulTxPduId_uo, 36u);
    EXPECT_TRUE(handles.insert(tx.ulTxPduId_uo).second);
    EXPECT_EQ(tx.idxIfTxConfirm_u8, 1u);  // the router's confirmation row
    // The confirmation goes back to the module that sent it: Com (row table 0,
    // confirmation entry 2) or LdCom (table 3, entry 5, same handle).
    const auto& back = fromSoAd.LoIfTxToUp[tx.ulTxPduId_uo];
    const auto [module, index] = byTxPdu[t];
    if (module == 3) {
      EXPECT_EQ(back.upTxConfirmationID, 5u);
      EXPECT_EQ(back.upId, index);
    } else {
      EXPECT_EQ(module, 0);
      EXPECT_EQ(back.upTxConfirmationID, 2u);
    }
  }
  EXPECT_EQ(handles.size(), 36u);
  // Receive routes to the router use its rows.
  for (PduIdType r = 0; r < 49; ++r) {
    const auto& rx = C().SoAd_RxPduConfig_cpst[r];
    if (rx.rxUser_en != SOAD_USER_PDUR) continue;
    EXPECT_EQ(rx.idxIfRxIndication_u8, 1u);
    EXPECT_LT(rx.ulRxPduId_uo, fromSoAd.LoIfRxToUp_NrEntries) << "rx " << r;
  }
}

TEST(SoAdCfg, CallbackRowsNameTheirModules) {
  EXPECT_EQ(C().SoAdIf_RxCallbacks_cpst[0], nullptr);
  EXPECT_EQ(C().SoAdIf_RxCallbacks_cpst[1], &PduR_SoAdIfRxIndication);
  EXPECT_EQ(C().SoAdIf_TxCallbacks_cpst[1], &PduR_SoAdIfTxConfirmation);
  EXPECT_EQ(C().SoAd_IfTriggerTransmitCallbacks_cpst[0], nullptr);
  EXPECT_EQ(C().SoAd_IfTriggerTransmitCallbacks_cpst[1], nullptr);
  // DoIP rows on its connections 0-4, service discovery on 6-9, 14-16, 22-44, XCP on 45, 46.
  for (SoAd_SoConIdType c = 0; c < 47; ++c) {
    const uint8 want = c <= 4 ? 1 : ((c >= 6 && c <= 9) || (c >= 14 && c <= 16) || (c >= 22 && c <= 44)) ? 2
                                                                                                     : c >= 45 ? 3
                                                                                                               : 0;
    EXPECT_EQ(C().SoAd_StaticSocConfig_cpst[c].idxSocModeChgCallback_u8, want) << "connection " << int(c);
  }
}

}  // namespace
