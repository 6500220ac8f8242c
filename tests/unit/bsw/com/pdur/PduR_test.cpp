// The router: initialisation, table-driven routing of every row of every
// table to its target and handle, the error paths and the interface
// gateway with its FIFO in front of the LIN interface.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "ComFakes.h"
#include "PduR_Cfg.h"

using comfake::CallsOf;
using comfake::Dets;
using comfake::Names;

// Defined in FakeCanIf.cpp without a header, so the two signatures must be kept alike by hand.
// That fake keeps its result in a variable of its own, which stays as set until the next call
// here.
void SetCanIfTransmitResult(Std_ReturnType r);

namespace {

using Bytes = std::vector<uint8>;
using Names_t = std::vector<std::string>;

// The function tables by index, as the configuration lists them; an empty
// name is the gateway (checked separately).
const Names_t kLoTransmit = {"",           "CanIf_Transmit",  "CanTp_Transmit", "DoIP_TpTransmit",
                             "FrIf_Transmit", "FrNm_Transmit", "FrTp_Transmit",  "IpduM_Transmit",
                             "LinIf_Transmit", "LinTp_Transmit", "SoAd_IfTransmit"};
// Indexed by a row's upRxIndicationID. The order must follow the router's function table, or every
// name after the shifted one is wrong.
const Names_t kUpIfRx = {"", "Com_RxIndication", "IpduM_RxIndication", "J1939Rm_RxIndication",
                         "LdCom_RxIndication", "kvo_SBTLwoRte_CanStack_RxIndication"};
// Here 0 stands for a gateway row that confirms to nobody and 1 for the LIN FIFO, so the names
// begin at 2.
const Names_t kUpIfTxConf = {"", "", "Com_TxConfirmation", "IpduM_TxConfirmation", "J1939Rm_TxConfirmation",
                             "LdCom_TxConfirmation", "kvo_SBTLwoRte_CanStack_TxConfirmation"};
// A row with index 1 is expected to refuse the trigger with E_NOT_OK and to call no module.
const Names_t kUpIfTrigger = {"", "", "Com_TriggerTransmit", "LdCom_TriggerTransmit"};
// The empty name at index 2 is the Dlt row, which the transport test recognises by that index.
const Names_t kUpTpStart = {"CDDtoLinTP_StartOfReception", "Dcm_StartOfReception", "",
                            "J1939Dcm_StartOfReception", "LdCom_StartOfReception"};
const Names_t kUpTpCopyRx = {"CDDtoLinTP_CopyRxData", "Dcm_CopyRxData", "", "J1939Dcm_CopyRxData",
                             "LdCom_CopyRxData"};
// Index 2 stays empty although a call is expected there: the transport test compares that row with
// the literal name Dlt_RxIndication.
const Names_t kUpTpRxInd = {"CDDtoLinTP_RxIndication", "Dcm_TpRxIndication", "", "J1939Dcm_TpRxIndication",
                            "LdCom_TpRxIndication"};
// Numbered differently from the reception tables: Dlt has a real entry and J1939Dcm has none, so
// LdCom is 3 here but 4 above. An index from one kind of row must not be used with the other.
const Names_t kUpTpCopyTx = {"CDDtoLinTP_CopyTxData", "Dcm_CopyTxData", "Dlt_CopyTxData", "LdCom_CopyTxData"};
const Names_t kUpTpTxConf = {"CDDtoLinTP_TxConfirmation", "Dcm_TpTxConfirmation", "Dlt_TxConfirmation",
                             "LdCom_TpTxConfirmation"};

// A list of one, so comparing it with Dets() also fails when a second report was made.
std::vector<comfake::Det> PduRDet(uint8 api, uint8 error) { return {{PDUR_MODULE_ID, PDUR_INSTANCE_ID, api, error}}; }

// Starts each test with an initialised router and an empty record. Loops over table rows also call
// SetUp() directly, to give each row the same fresh start.
class PduRTest : public ::testing::Test {
 protected:
  // The state has to be forced back to PDUR_UNINIT before PduR_Init, because initialising a
  // running router is reported as PDUR_E_INIT_FAILED and changes nothing. The CAN result is set
  // back separately, as it lives in the other fake.
  void SetUp() override {
    comfake::Reset();
    SetCanIfTransmitResult(E_OK);
    PduR_State = PDUR_UNINIT;
    PduR_Init(nullptr);
  }
  // Catches a router path that returns with a lock still held, whichever test ran it.
  void TearDown() override { EXPECT_EQ(comfake::LockDepth(), 0); }
  // The one call made, as name and handle.
  static std::pair<std::string, uint32_t> Only() {
    // With no call or several, the count is put in place of the name, so the comparison fails and
    // its message tells why: two calls give {"calls: 2", 0}.
    const auto& calls = comfake::Calls();
    if (calls.size() != 1u) return {"calls: " + std::to_string(calls.size()), 0};
    return {calls[0].fn, calls[0].id};
  }
};

TEST_F(PduRTest, InitialisesOnceAndKnowsItsConfiguration) {
  EXPECT_EQ(PduR_GetConfigurationId(), 1u);
  // A mark in the FIFO state: if the second PduR_Init ran through, it would not survive to the
  // check below.
  PduR_gw_dyn_LinIf_LinIfConf_LinIfTxPduId_LinIfTxGatewayPdu.used = 1u;
  PduR_Init(nullptr);
  EXPECT_EQ(Dets(), PduRDet(0, PDUR_E_INIT_FAILED));
  EXPECT_EQ(PduR_gw_dyn_LinIf_LinIfConf_LinIfTxPduId_LinIfTxGatewayPdu.used, 1u);  // left alone
  // Drops the first report, so that the next comparison sees just the one from
  // PduR_GetConfigurationId.
  comfake::Reset();
  PduR_State = PDUR_UNINIT;
  EXPECT_EQ(PduR_GetConfigurationId(), 0u);
  EXPECT_EQ(Dets(), PduRDet(2, PDUR_E_INIT_FAILED));
}

// Every row of the interface reception tables reaches its upper module with
// the row's handle; gateway rows reach the destination's transmit service.
TEST_F(PduRTest, EveryInterfaceReceptionRowReachesItsTarget) {
  using RxFn = void (*)(PduIdType, const PduInfoType*);
  // The expected target is read from the same rows the router uses, so this proves the dispatch
  // and not the contents of the rows. The counts are written out by hand and must be changed
  // together with the configuration.
  struct Table {
    const char* name;
    RxFn service;
    const PduR_RT_LoIfRxToUp* rows;
    PduIdType count;
  } tables[] = {
      {"CanIf", PduR_CanIfRxIndication, PduR_GlobalPBConfig.LoIfDConf[0].LoIfRxToUp, 68},
      {"CanNm", PduR_CanNmRxIndication, PduR_GlobalPBConfig.LoIfTTConf[0].LoIfRxToUp, 2},
      {"FrIf", PduR_FrIfRxIndication, PduR_GlobalPBConfig.LoIfTTConf[1].LoIfRxToUp, 23},
      {"IpduM", PduR_IpduMRxIndication, PduR_GlobalPBConfig.LoIfTTConf[3].LoIfRxToUp, 6},
      {"LinIf", PduR_LinIfRxIndication, PduR_GlobalPBConfig.LoIfTTConf[4].LoIfRxToUp, 10},
      {"SoAdIf", PduR_SoAdIfRxIndication, PduR_GlobalPBConfig.LoIfTTConf[5].LoIfRxToUp, 36},
  };
  Bytes data{1, 2, 3, 4, 5, 6, 7, 8};
  PduInfoType info{data.data(), 8};
  for (const auto& t : tables) {
    for (PduIdType id = 0; id < t.count; ++id) {
      // Clears the record and restarts the router for each row. A LIN gateway row must find the
      // FIFO idle, or its PDU would be stored instead of sent and no call would be seen.
      SetUp();
      t.service(id, &info);
      const PduR_RT_LoIfRxToUp& row = t.rows[id];
      std::pair<std::string, uint32_t> want{kUpIfRx[row.upRxIndicationID], row.upId};
      // For a gateway row upId is no handle of an upper module but an index into PduR_gwIfTx,
      // which holds the real target. CAN reception 34, for example, ends at CanIf_Transmit with
      // handle 30.
      if (row.upRxIndicationID == 0) {
        const PduR_GT_IfTx& gw = PduR_gwIfTx[row.upId];
        // A transmitID of 0 means the destination has the FIFO in front of it. Its sends go to
        // LinIf_Transmit with handle 0, so the expectation is written out instead of looked up.
        want = gw.transmitID == 0 ? std::pair<std::string, uint32_t>{"LinIf_Transmit", 0}
                                  : std::pair<std::string, uint32_t>{kLoTransmit[gw.transmitID], gw.loId};
      }
      EXPECT_EQ(Only(), want) << t.name << " " << id;
      // The check for an empty record is needed because EXPECT_EQ does not stop the test: after a
      // missing call, Calls()[0] would read past the end.
      EXPECT_EQ(comfake::Calls().empty() ? Bytes{} : comfake::Calls()[0].data, data) << t.name << " " << id;
    }
    // Ids start at 0, so the count itself is the first invalid one: 68 for CanIf. It must give one
    // report and reach no module.
    comfake::Reset();
    t.service(t.count, &info);
    EXPECT_EQ(Dets().size(), 1u) << t.name;
    EXPECT_TRUE(Names().empty()) << t.name;
  }
}

TEST_F(PduRTest, EveryConfirmationAndTriggerRowReachesItsTarget) {
  // A null trigger means that the module's trigger service is not exercised here; the one of IpduM
  // has its own test below.
  struct Table {
    const char* name;
    void (*confirm)(PduIdType);
    Std_ReturnType (*trigger)(PduIdType, PduInfoType*);
    PduIdType count;
  } tables[] = {
      {"CanIf", PduR_CanIfTxConfirmation, nullptr, 60},
      {"FrIf", PduR_FrIfTxConfirmation, PduR_FrIfTriggerTransmit, 29},
      {"FrNm", PduR_FrNmTxConfirmation, PduR_FrNmTriggerTransmit, 1},
      {"IpduM", PduR_IpduMTxConfirmation, nullptr, 3},
      {"LinIf", PduR_LinIfTxConfirmation, PduR_LinIfTriggerTransmit, 6},
      {"SoAdIf", PduR_SoAdIfTxConfirmation, PduR_SoAdIfTriggerTransmit, 36},
  };
  for (const auto& t : tables) {
    for (PduIdType id = 0; id < t.count; ++id) {
      PduIdType upId;
      // The 0xFF remains just for the CAN rows, where no trigger index is read. It is not used as
      // an index, since the loop goes on before the trigger part.
      uint8 conf, trig = 0xFF;
      // The CAN rows lie in LoIfDConf, apart from the others. IpduM has a null trigger too, so the
      // name has to decide.
      if (t.trigger == nullptr && std::string(t.name) == "CanIf") {
        const auto& row = PduR_GlobalPBConfig.LoIfDConf[0].LoIfTxToUp[id];
        upId = row.upId;
        conf = row.upTxConfirmationID;
      } else {
        // Maps the name to its place in LoIfTTConf; place 0 belongs to CanNm, which has no entry
        // here. An unlisted name falls through to 5, the SoAdIf rows, so a new table needs its own
        // branch.
        const auto& cfg = PduR_GlobalPBConfig.LoIfTTConf[std::string(t.name) == "FrIf"    ? 1
                                                         : std::string(t.name) == "FrNm"  ? 2
                                                         : std::string(t.name) == "IpduM" ? 3
                                                         : std::string(t.name) == "LinIf" ? 4
                                                                                          : 5];
        upId = cfg.LoIfTxToUp[id].upId;
        conf = cfg.LoIfTxToUp[id].upTxConfirmationID;
        trig = cfg.LoIfTxToUp[id].upTriggerTxID;
      }
      // Skips the trigger check of that row as well, as both depend on what the FIFO holds.
      if (conf == 1) continue;  // the LIN FIFO: see the gateway tests
      SetUp();
      t.confirm(id);
      if (conf == 0) {
        EXPECT_TRUE(Names().empty()) << t.name << " " << id;  // gateway: nobody to confirm
      } else {
        EXPECT_EQ(Only(), (std::pair<std::string, uint32_t>{kUpIfTxConf[conf], upId})) << t.name << " " << id;
      }
      if (t.trigger == nullptr) continue;
      // Removes the confirmation's call, so that Only() sees the trigger alone. The router stays
      // initialised.
      comfake::Reset();
      uint8 buffer[8];
      PduInfoType info{buffer, 8};
      const Std_ReturnType r = t.trigger(id, &info);
      if (trig == 1) {
        EXPECT_EQ(r, E_NOT_OK);
        EXPECT_TRUE(Names().empty());
      } else {
        EXPECT_EQ(Only(), (std::pair<std::string, uint32_t>{kUpIfTrigger[trig], upId})) << t.name << " " << id;
      }
    }
  }
}

TEST_F(PduRTest, EveryUpperTransmitRowReachesItsLowerModule) {
  using TxFn = Std_ReturnType (*)(PduIdType, const PduInfoType*);
  // The last field is the number of rows written out by hand, as for reception. The two CDD
  // modules take their rows from cddConf, the others from UpIfConf or UpTpConf.
  struct Table {
    const char* name;
    TxFn service;
    const PduR_RT_UpToLo* rows;
    PduIdType count;
  } tables[] = {
      {"Com", PduR_ComTransmit, PduR_GlobalPBConfig.UpIfConf[0].UpToLo, 106},
      {"IpduM", PduR_IpduMTransmit, PduR_GlobalPBConfig.UpIfConf[1].UpToLo, 1},
      {"J1939Rm", PduR_J1939RmTransmit, PduR_GlobalPBConfig.UpIfConf[2].UpToLo, 2},
      {"LdCom", PduR_LdComTransmit, PduR_GlobalPBConfig.UpIfConf[3].UpToLo, 19},
      {"CanStack", PduR_kvo_SBTLwoRte_CanStackTransmit, PduR_GlobalPBConfig.cddConf[0].CddToLo, 2},
      {"Dcm", PduR_DcmTransmit, PduR_GlobalPBConfig.UpTpConf[0].UpToLo, 6},
      {"Dlt", PduR_DltTransmit, PduR_GlobalPBConfig.UpTpConf[1].UpToLo, 1},
      {"CDDtoLinTP", PduR_CDDtoLinTPTransmit, PduR_GlobalPBConfig.cddConf[1].CddToLo, 1},
  };
  Bytes data{9, 8, 7};
  PduInfoType info{data.data(), 3};
  for (const auto& t : tables) {
    for (PduIdType id = 0; id < t.count; ++id) {
      SetUp();
      EXPECT_EQ(t.service(id, &info), E_OK);
      EXPECT_EQ(Only(), (std::pair<std::string, uint32_t>{kLoTransmit[t.rows[id].loTransmitID], t.rows[id].loId}))
          << t.name << " " << id;
      // The same address must arrive below: the router hands on the caller's PduInfoType and makes
      // no copy on this path.
      EXPECT_EQ(comfake::Calls()[0].ptr, &info);
    }
  }
}

// A few rows written down from the configuration, so that a shifted table
// shows up here and not only in a running ECU.
TEST_F(PduRTest, RowsOfTheConfigurationLandWhereListed) {
  Bytes data(8, 0);
  PduInfoType info{data.data(), 8};
  // Handles and names are literals here, not looked up, so they must be edited by hand when the
  // configuration changes.
  struct Case {
    std::function<void()> call;
    std::string fn;
    uint32_t id;
  } cases[] = {
      {[&] { PduR_CanIfRxIndication(52, &info); }, "Com_RxIndication", 32},
      {[&] { PduR_CanIfRxIndication(39, &info); }, "IpduM_RxIndication", 1},
      {[&] { PduR_CanIfRxIndication(5, &info); }, "J1939Rm_RxIndication", 0},
      {[&] { PduR_CanIfRxIndication(33, &info); }, "Com_RxIndication", 85},
      {[&] { PduR_CanIfRxIndication(65, &info); }, "LdCom_RxIndication", 2},
      {[&] { PduR_CanIfRxIndication(67, &info); }, "kvo_SBTLwoRte_CanStack_RxIndication", 1},
      {[&] { PduR_CanIfTxConfirmation(41); }, "LdCom_TxConfirmation", 16},
      {[&] { PduR_CanIfTxConfirmation(55); }, "Com_TxConfirmation", 7},
      {[&] { (void)PduR_ComTransmit(34, &info); }, "CanIf_Transmit", 67},
      {[&] { (void)PduR_ComTransmit(105, &info); }, "SoAd_IfTransmit", 16},
      {[&] { (void)PduR_ComTransmit(96, &info); }, "IpduM_Transmit", 0},
      {[&] { (void)PduR_LdComTransmit(18, &info); }, "CanTp_Transmit", 3},
      {[&] { (void)PduR_DcmTransmit(1, &info); }, "CanTp_Transmit", 1},
      {[&] { (void)PduR_DcmTransmit(4, &info); }, "FrTp_Transmit", 0},
      {[&] { (void)PduR_J1939RmTransmit(0, &info); }, "CanIf_Transmit", 66},
      {[&] { PduR_SoAdIfRxIndication(24, &info); }, "LdCom_RxIndication", 1},
      {[&] { PduR_SoAdIfTxConfirmation(15); }, "LdCom_TxConfirmation", 8},
      {[&] { PduR_FrIfRxIndication(22, &info); }, "Com_RxIndication", 56},
      {[&] { PduR_LinIfRxIndication(9, &info); }, "Com_RxIndication", 47},
      {[&] { PduR_CanTpRxIndication(3, E_OK); }, "Dcm_TpRxIndication", 6},
      {[&] { PduR_DoIPTxConfirmation(2, E_OK); }, "Dcm_TpTxConfirmation", 5},
      {[&] { PduR_J1939TpRxIndication(0, E_OK); }, "J1939Dcm_TpRxIndication", 0},
      {[&] { PduR_LinTpTxConfirmation(0, E_OK); }, "CDDtoLinTP_TxConfirmation", 0},
  };
  // Clearing the record is enough between the cases, because none of them goes through the LIN
  // FIFO and leaves state behind for the next.
  for (auto& c : cases) {
    comfake::Reset();
    c.call();
    EXPECT_EQ(Only(), (std::pair<std::string, uint32_t>{c.fn, c.id})) << c.fn << " " << c.id;
  }
}

TEST_F(PduRTest, EveryTransportRowReachesItsUpperModule) {
  // The function types are taken from the CanTp services, so a lower module whose service had
  // another signature would not compile in this table.
  struct Lower {
    const char* name;
    // Position in LoTpConf. It must match the services listed beside it, or the rows of one module
    // are checked against the calls of another.
    uint8 index;
    decltype(&PduR_CanTpStartOfReception) start;
    decltype(&PduR_CanTpCopyRxData) copyRx;
    decltype(&PduR_CanTpRxIndication) rxInd;
    decltype(&PduR_CanTpCopyTxData) copyTx;
    decltype(&PduR_CanTpTxConfirmation) txConf;
  } lowers[] = {
      {"CanTp", 0, PduR_CanTpStartOfReception, PduR_CanTpCopyRxData, PduR_CanTpRxIndication, PduR_CanTpCopyTxData,
       PduR_CanTpTxConfirmation},
      {"DoIP", 1, PduR_DoIPStartOfReception, PduR_DoIPCopyRxData, PduR_DoIPRxIndication, PduR_DoIPCopyTxData,
       PduR_DoIPTxConfirmation},
      {"FrTp", 2, PduR_FrTpStartOfReception, PduR_FrTpCopyRxData, PduR_FrTpRxIndication, PduR_FrTpCopyTxData,
       PduR_FrTpTxConfirmation},
      {"J1939Tp", 3, PduR_J1939TpStartOfReception, PduR_J1939TpCopyRxData, PduR_J1939TpRxIndication,
       PduR_J1939TpCopyTxData, PduR_J1939TpTxConfirmation},
      {"LinTp", 4, PduR_LinTpStartOfReception, PduR_LinTpCopyRxData, PduR_LinTpRxIndication, PduR_LinTpCopyTxData,
       PduR_LinTpTxConfirmation},
  };
  uint8 buffer[8] = {};
  PduInfoType info{buffer, 8};
  PduLengthType size = 0;
  RetryInfoType retry{TP_DATACONF, 0};
  for (const auto& lo : lowers) {
    const PduR_LoTpConfig& cfg = PduR_GlobalPBConfig.LoTpConf[lo.index];
    // Here the row count comes from the configuration, so a table without rows passes without a
    // check. That is the case for transmissions of J1939Tp, whose confirmation 0 is rejected as
    // invalid in the error test.
    for (PduIdType id = 0; id < cfg.LoTpRxToUp_NrEntries; ++id) {
      const auto& row = cfg.LoTpRxToUp[id];
      // Index 2 is the place left empty in kUpTpStart.
      const bool dlt = row.upStartOfReceptionID == 2;
      SetUp();
      // The total length 20 differs from the 8 bytes in info, so the recorded argument shows which
      // of the two was handed on.
      const BufReq_ReturnType r = lo.start(id, &info, 20, &size);
      if (dlt) {
        EXPECT_EQ(r, BUFREQ_E_NOT_OK);  // log and trace takes no reception
      } else {
        EXPECT_EQ(Only(), (std::pair<std::string, uint32_t>{kUpTpStart[row.upStartOfReceptionID], row.upId}))
            << lo.name << " " << id;
        EXPECT_EQ(comfake::Calls()[0].arg, 20u);
        EXPECT_EQ(comfake::Calls()[0].ptr, &info);
      }
      // Drops the start call, so that the copy and the indication stand at places 0 and 1 of the
      // record.
      comfake::Reset();
      (void)lo.copyRx(id, &info, &size);
      // E_NOT_OK is passed so that the check of the recorded argument can tell a forwarded result
      // from a constant E_OK.
      lo.rxInd(id, E_NOT_OK);
      if (dlt) {
        // The copy before it must leave no call, so the indication is the only name in the record.
        EXPECT_EQ(Names(), Names_t{"Dlt_RxIndication"}) << "the ended reception reaches the module";
        EXPECT_EQ(comfake::Calls()[0].id, row.upId);
        continue;
      }
      // Compares the order too: first the copied data, then the end of the reception.
      EXPECT_EQ(Names(), (Names_t{kUpTpCopyRx[row.upProvideRxBufID], kUpTpRxInd[row.upRxIndicationID]}));
      EXPECT_EQ(comfake::Calls()[1].arg, E_NOT_OK);
    }
    for (PduIdType id = 0; id < cfg.LoTpTxToUp_NrEntries; ++id) {
      const auto& row = cfg.LoTpTxToUp[id];
      SetUp();
      EXPECT_EQ(lo.copyTx(id, &info, &retry, &size), BUFREQ_OK);
      lo.txConf(id, E_OK);
      // Each service has its own index in the row, so both names are looked up separately, while
      // the handle upId is shared by the two calls.
      EXPECT_EQ(Names(), (Names_t{kUpTpCopyTx[row.upProvideTxBufID], kUpTpTxConf[row.upTxConfirmationID]}))
          << lo.name << " " << id;
      EXPECT_EQ(comfake::Calls()[0].id, row.upId);
      EXPECT_EQ(comfake::Calls()[1].id, row.upId);
    }
  }
}

TEST_F(PduRTest, ErrorsAreReportedWithTheServiceId) {
  Bytes data(8, 0);
  PduInfoType info{data.data(), 8};
  PduLengthType size;
  // All results are widened to uint32_t so that one table can hold both Std_ReturnType and
  // BufReq_ReturnType. Services without a result are wrapped to return 0. The invalid ids are the
  // first ones past their tables, such as 106 for Com with its rows 0 to 105.
  struct Case {
    const char* what;
    std::function<uint32_t()> call;
    uint32_t result;
    uint8 api, error;
  } cases[] = {
      {"Com handle 106", [&] { return PduR_ComTransmit(106, &info); }, E_NOT_OK, 11, PDUR_E_PDU_ID_INVALID},
      {"Com without info", [&] { return PduR_ComTransmit(0, nullptr); }, E_NOT_OK, 11, PDUR_E_NULL_POINTER},
      {"J1939 diagnostics has no rows", [&] { return PduR_J1939DcmTransmit(0, &info); }, E_NOT_OK, 31,
       PDUR_E_PDU_ID_INVALID},
      {"LIN trigger without buffer", [&] { return PduR_LinIfTriggerTransmit(0, nullptr); }, E_OK, 41,
       PDUR_E_NULL_POINTER},
      {"LIN trigger beyond the table", [&] { return PduR_LinIfTriggerTransmit(6, &info); }, E_OK, 41,
       PDUR_E_PDU_ID_INVALID},
      {"CanTp copy of reception 6", [&] { return PduR_CanTpCopyRxData(6, &info, &size); }, BUFREQ_E_NOT_OK, 11,
       PDUR_E_PDU_ID_INVALID},
      {"LinTp copy without info", [&] { return PduR_LinTpCopyTxData(0, nullptr, nullptr, &size); },
       BUFREQ_E_NOT_OK, 54, PDUR_E_NULL_POINTER},
      {"J1939Tp confirmation", [&] { PduR_J1939TpTxConfirmation(0, E_OK); return 0u; }, 0u, 45,
       PDUR_E_PDU_ID_INVALID},
      {"CanIf confirmation 60", [&] { PduR_CanIfTxConfirmation(60); return 0u; }, 0u, 13, PDUR_E_PDU_ID_INVALID},
      {"Dcm cancel of row 6", [&] { return PduR_DcmCancelTransmit(6); }, E_NOT_OK, 12, PDUR_E_PDU_ID_INVALID},
  };
  for (auto& c : cases) {
    comfake::Reset();
    EXPECT_EQ(c.call(), c.result) << c.what;
    // Needs the call made on the line before. It demands exactly one report, with the service id
    // of the function that was called.
    EXPECT_EQ(Dets(), PduRDet(c.api, c.error)) << c.what;
    EXPECT_TRUE(Names().empty()) << c.what;
  }
  // Before initialisation.
  PduR_State = PDUR_UNINIT;
  // Comes after the table, whose cases need an initialised router. The state is not put back here,
  // as the next SetUp() initialises again.
  comfake::Reset();
  PduR_FrTpRxIndication(0, E_OK);
  EXPECT_EQ(PduR_ComTransmit(0, &info), E_NOT_OK);
  PduR_CanIfRxIndication(0, &info);
  EXPECT_EQ(PduR_SoAdIfTriggerTransmit(0, &info), E_OK);
  // One report for each call, in call order, as module, instance, service id and error. The 11
  // appears twice because PduR_ComTransmit and PduR_CanIfRxIndication carry the same number.
  EXPECT_EQ(Dets(), (std::vector<comfake::Det>{{51, 0, 32, 1}, {51, 0, 11, 1}, {51, 0, 11, 1}, {51, 0, 51, 1}}));
  EXPECT_TRUE(Names().empty());
}

TEST_F(PduRTest, TransportUpperLayersHearOfRefusedTransmissions) {
  Bytes data(20, 0);
  PduInfoType info{data.data(), 20};
  comfake::SetResult("CanTp_Transmit", E_NOT_OK);
  // Row 0 of Dcm goes to CanTp. The refusal is both returned and reported, because Dcm is a
  // transport upper layer.
  EXPECT_EQ(PduR_DcmTransmit(0, &info), E_NOT_OK);
  EXPECT_EQ(Dets(), PduRDet(11, PDUR_E_TP_TX_REQ_REJECTED));
  comfake::Reset();
  comfake::SetResult("FrIf_Transmit", E_NOT_OK);
  EXPECT_EQ(PduR_ComTransmit(5, &info), E_NOT_OK);  // an interface upper layer: no report
  EXPECT_TRUE(Dets().empty());
  // Cancelling: a DoIP row has only the placeholder, which refuses silently.
  comfake::Reset();
  EXPECT_EQ(PduR_DcmCancelTransmit(2), E_NOT_OK);
  EXPECT_EQ(PduR_DcmCancelTransmit(0), E_OK);
  EXPECT_EQ(PduR_J1939RmCancelTransmit(1), E_NOT_OK);
  EXPECT_TRUE(Dets().empty());
  // Of the three cancellations only the one for Dcm row 0 reached a lower module; the two refused
  // ones left no call.
  EXPECT_EQ(Names(), Names_t{"CanTp_CancelTransmit"});
}

TEST_F(PduRTest, MultiplexerFetchesItsStaticPartFromCom) {
  uint8 buffer[8];
  PduInfoType info{buffer, 8};
  PduR_State = PDUR_UNINIT;  // no checks at all
  EXPECT_EQ(PduR_IpduMTriggerTransmit(1, &info), E_OK);
  // 76 is the handle Com knows the PDU by, looked up from the multiplexer's id 1.
  EXPECT_EQ(Only(), (std::pair<std::string, uint32_t>{"Com_TriggerTransmit", 76}));
  comfake::Reset();
  // The multiplexer has three rows, 0 to 2, so 3 is the first id outside the table.
  EXPECT_EQ(PduR_IpduMTriggerTransmit(3, &info), E_NOT_OK);  // beyond the table: refused
  EXPECT_TRUE(Names().empty());
}

// ---- Interface gateway ------------------------------------------------------------

class GatewayTest : public PduRTest {
 protected:
  // Direct access to the router's own queue state, so that tests can check the fill level and the
  // pending flag besides the calls.
  static PduR_FIFO_If_dynamic& Fifo() { return PduR_gw_dyn_LinIf_LinIfConf_LinIfTxPduId_LinIfTxGatewayPdu; }
  // The bytes live only until this function returns. Whatever is sent or fetched later must
  // therefore come from the router's own copy.
  static void FromCan(Bytes data) {
    PduInfoType info{data.data(), static_cast<PduLengthType>(data.size())};
    PduR_CanIfRxIndication(40, &info);  // 0x630 towards LIN
  }
  // Plays the LIN interface asking for its data. The router writes the real length back into
  // SduLength, and the result is cut to it: a stored {2, 2, 2} comes back as 3 bytes, not 8. The
  // LIN side uses handle 2 for trigger and confirmation, while LinIf_Transmit is called with 0.
  static Bytes Fetch() {
    uint8 buffer[8] = {};
    PduInfoType info{buffer, 8};
    EXPECT_EQ(PduR_LinIfTriggerTransmit(2, &info), E_OK);
    return Bytes(buffer, buffer + info.SduLength);
  }
  // Gives all sends since the last Reset(), refused attempts included, so counts add up over a
  // test.
  static std::vector<Bytes> LinSends() {
    std::vector<Bytes> out;
    for (const auto& c : CallsOf("LinIf_Transmit")) {
      EXPECT_EQ(c.id, 0u);
      out.push_back(c.data);
    }
    return out;
  }
};

TEST_F(GatewayTest, CanFrameIsForwardedUnchangedToTheOtherController) {
  Bytes data{0xDE, 0xAD, 0xBE, 0xEF, 1, 2, 3, 4};
  PduInfoType info{data.data(), 8};
  PduR_CanIfRxIndication(34, &info);
  EXPECT_EQ(Only(), (std::pair<std::string, uint32_t>{"CanIf_Transmit", 30}));
  EXPECT_EQ(comfake::Calls()[0].ptr, &info);
  comfake::Reset();
  // The CAN fake returns its own variable, so its refusal is set here and not through
  // comfake::SetResult.
  SetCanIfTransmitResult(E_NOT_OK);  // a refused gateway transmission is not reported
  PduR_CanIfRxIndication(35, &info);
  EXPECT_EQ(Only(), (std::pair<std::string, uint32_t>{"CanIf_Transmit", 21}));
  EXPECT_TRUE(Dets().empty());
}

TEST_F(GatewayTest, LinFifoSendsFirstStoresSecondAndRestartsWhenFull) {
  FromCan({1, 1, 1, 1, 1, 1, 1, 1});
  // The first frame is still unconfirmed, so this one is stored: LinSends() keeps one entry, and
  // the fetch below still gives the first frame.
  FromCan({2, 2, 2});
  EXPECT_EQ(LinSends(), (std::vector<Bytes>{{1, 1, 1, 1, 1, 1, 1, 1}}));
  EXPECT_EQ(Fetch(), Bytes(8, 1));
  FromCan({3, 3, 3, 3, 3});  // full: the stored ones are dropped, this one is sent
  EXPECT_EQ(LinSends().size(), 2u);
  EXPECT_EQ(LinSends()[1], (Bytes{3, 3, 3, 3, 3}));
  // The queue held two elements, so the third frame found it full. After the flush it holds just
  // that third one, and {2, 2, 2} is never sent.
  EXPECT_EQ(Fifo().used, 1u);
  EXPECT_EQ(Fetch(), (Bytes{3, 3, 3, 3, 3}));
  PduR_LinIfTxConfirmation(2);
  EXPECT_EQ(Fifo().used, 0u);
  EXPECT_EQ(Fifo().txConfPending, 0u);
}

TEST_F(GatewayTest, EachStoredElementKeepsItsOwnLength) {
  FromCan({1, 1, 1, 1, 1, 1, 1, 1});
  FromCan({2, 2, 2});
  // Drops the first send, so that LinSends() starts with the stored element.
  comfake::Reset();
  PduR_LinIfTxConfirmation(2);  // sends the stored element
  ASSERT_EQ(LinSends(), (std::vector<Bytes>{{2, 2, 2}}));
  EXPECT_EQ(Fetch(), (Bytes{2, 2, 2}));
  // Stored, not sent, because {2, 2, 2} still waits for its confirmation.
  FromCan({4, 4, 4, 4, 4, 4, 4, 4, 4, 4});  // longer than an element: cut to 8
  PduR_LinIfTxConfirmation(2);
  EXPECT_EQ(Fetch(), Bytes(8, 4));
  PduR_LinIfTxConfirmation(2);
  EXPECT_EQ(Fifo().txConfPending, 0u);
  // The last confirmation found nothing more to send, so the count stays at the two stored
  // elements sent since the reset.
  EXPECT_EQ(LinSends().size(), 2u);
}

TEST_F(GatewayTest, NullDataWithALengthGoesOnAsAnEmptyPdu) {
  // A PDU without data, sent at once and stored behind another: neither is
  // read, both leave with length 0.
  PduInfoType none{nullptr, 5};
  PduR_CanIfRxIndication(40, &none);
  ASSERT_EQ(CallsOf("LinIf_Transmit").size(), 1u);
  EXPECT_EQ(CallsOf("LinIf_Transmit")[0].len, 0u);
  EXPECT_EQ(Fetch(), Bytes{});
  // Confirms the empty PDU and leaves the FIFO idle, so that {1, 1, 1} goes out at once and the
  // next empty PDU is the one stored.
  PduR_LinIfTxConfirmation(2);
  FromCan({1, 1, 1});
  PduR_CanIfRxIndication(40, &none);
  comfake::Reset();
  PduR_LinIfTxConfirmation(2);  // sends the stored empty element
  ASSERT_EQ(CallsOf("LinIf_Transmit").size(), 1u);
  EXPECT_EQ(CallsOf("LinIf_Transmit")[0].len, 0u);
  EXPECT_EQ(Fetch(), Bytes{});
  EXPECT_TRUE(Dets().empty());
}

TEST_F(GatewayTest, RefusedLinTransmissionEmptiesTheFifo) {
  comfake::SetResult("LinIf_Transmit", E_NOT_OK);
  FromCan({1, 2, 3});
  EXPECT_EQ(Fifo().used, 0u);
  EXPECT_EQ(Fifo().txConfPending, 0u);
  // Equal pointers with used at 0 mean an empty queue: the refused element is not kept for another
  // try.
  EXPECT_EQ(Fifo().readPtr, Fifo().writePtr);
  // The next one starts afresh and is sent at once.
  comfake::SetResult("LinIf_Transmit", E_OK);
  FromCan({4});
  // Counts the refused attempt too, since the fake records a call whatever it returns.
  EXPECT_EQ(LinSends().size(), 2u);
  EXPECT_EQ(Fifo().txConfPending, 1u);
}

TEST_F(GatewayTest, FlexRayAndLinReceptionsReachTheCanInterface) {
  Bytes data(8, 7);
  PduInfoType info{data.data(), 8};
  PduR_FrIfRxIndication(18, &info);
  PduR_LinIfRxIndication(8, &info);
  PduR_CanIfRxIndication(38, &info);
  // Names and handles follow the order of the calls: FlexRay reception 18 gives CAN handle 35, LIN
  // reception 8 gives CAN handle 27, and CAN reception 38 goes the other way to FlexRay handle 10.
  EXPECT_EQ(Names(), (Names_t{"CanIf_Transmit", "CanIf_Transmit", "FrIf_Transmit"}));
  EXPECT_EQ(comfake::Calls()[0].id, 35u);
  EXPECT_EQ(comfake::Calls()[1].id, 27u);
  EXPECT_EQ(comfake::Calls()[2].id, 10u);
}

}  // namespace
