// The Ethernet transceiver driver: the transceiver's mode, link state, baud
// rate and duplex mode come from small table-driven sequences, an init
// sequence at start and a main sequence in every main function. One sequence
// processor serves all transceivers; it is claimed under the interrupt lock.
#include "EthTrcv.h"

#include "Det.h"
#include "EthIf.h"
#include "EthTrcv_Cfg.h"
#include "Os.h"

namespace {

// These service ids go to Det with each report, so an entry in the error log can be traced to the
// service that raised it.
constexpr uint8 kSidTransceiverInit = 0x02u;
constexpr uint8 kSidSetMode = 0x03u;
constexpr uint8 kSidGetMode = 0x04u;
constexpr uint8 kSidStartAutoNeg = 0x05u;
constexpr uint8 kSidGetLinkState = 0x06u;
constexpr uint8 kSidGetBaudRate = 0x07u;
constexpr uint8 kSidGetDuplexMode = 0x08u;
constexpr uint8 kSidReadMiiInd = 0x09u;
constexpr uint8 kSidWriteMiiInd = 0x0Au;
constexpr uint8 kSidMain = 0x0Cu;
constexpr uint8 kSidCheckForNextInit = 0x51u;

constexpr uint8 kErrInvTrcv = 1u;
constexpr uint8 kErrUninit = 2u;
constexpr uint8 kErrParamPointer = 3u;
constexpr uint8 kErrInvCfgIdx = 6u;
constexpr uint8 kErrSeqState = 8u;
constexpr uint8 kErrNoSequence = 11u;
constexpr uint8 kErrPosition = 12u;
constexpr uint8 kErrMismatch = 13u;

// Main functions a sequence may wait for a register access before it is given up.
constexpr uint16 kMaxBusyCalls = 10u;

// Run-time record of one transceiver. The defaults are also the reset values, because EthTrcv_Init
// assigns a fresh Trcv{} to each entry.
struct Trcv {
  EthTrcv_StateType state = ETHTRCV_STATE_UNINIT;
  // INITREQ waits for the sequence processor, INITRUN owns it for the init sequence, and
  // INITFINISH lets the main sequence handle this transceiver.
  EthTrcv_InitStateType initState = ETHTRCV_INITSTATE_UNINIT;
  // The services write requestedMode; the sequence steps compare it with currentMode and act on
  // the difference.
  EthTrcv_ModeType requestedMode = ETHTRCV_MODE_DOWN;
  EthTrcv_ModeType currentMode = ETHTRCV_MODE_DOWN;
  EthTrcv_LinkStateType linkState = ETHTRCV_LINK_STATE_UNDEF;
  EthTrcv_BaudRateType baudRate = ETHTRCV_BAUD_RATE_UNDEF;
  EthTrcv_DuplexModeType duplexMode = ETHTRCV_DUPLEX_MODE_UNDEF;
  // Set when currentMode changes and consumed by the main function, which passes the change to
  // EthIf.
  boolean modeIndication = FALSE;
  boolean autoNegotiationReq = FALSE;
  EthTrcv_WakeupReasonType wupReason = ETHTRCV_WUP_NOT_SUPPORTED;
  uint16 cfgNo = 0u;  // configuration set in use
};

Trcv trcv[ETHTRCV_NUM_TRCV];
// Null until EthTrcv_Init has run, which makes it the module's initialised flag as well.
const EthTrcv_ConfigType* config = nullptr;

// The sequence processor.
boolean miiBusy = FALSE;
// Row index into the sequence table. Steps may change it to branch, so code that calls a step has
// to read it again afterwards.
uint16 miiPos = 0u;
uint16 timeoutCount = 0u;
// Value of the last register read, evaluated by the steps that follow the READ row.
uint16 buff0 = 0u;
// Collects bits over several reads until the Clr1 step empties it.
uint16 buff1 = 0u;

void Report(uint8 instance, uint8 sid, uint8 error) {
  (void)Det_ReportError(ETHTRCV_MODULE_ID, instance, sid, error);
}

void Enter() { Os_SuspendAllInterrupts(); }
void Exit() { Os_ResumeAllInterrupts(); }

// The common checks of the services: initialised (at least INIT, or ACTIVE
// where asked) and a known transceiver.
bool Checked(uint8 idx, uint8 sid, EthTrcv_StateType needed) {
  if (config == nullptr) {
    Report(idx, sid, kErrUninit);
    return false;
  }
  // The range check has to come before the state check, which uses idx as an array index.
  if (idx >= ETHTRCV_NUM_TRCV) {
    Report(idx, sid, kErrInvTrcv);
    return false;
  }
  // Relies on the state values rising from UNINIT over INIT to ACTIVE.
  if (trcv[idx].state < needed) {
    Report(idx, sid, kErrUninit);
    return false;
  }
  return true;
}

// These lookups check nothing: the caller needs a set config and a valid idx. The result depends
// on cfgNo, so it changes when another configuration set is chosen.
const EthTrcv_Cfg_CfgInit_tst& CfgSet(uint8 idx) { return config->EthTrcv_Cfg_CfgInit_ast[trcv[idx].cfgNo]; }
const EthTrcv_Cfg_TrcvInit_tst& TrcvCfg(uint8 idx) { return config->EthTrcv_Cfg_TrcvInit_ast[idx]; }
const EthTrcv_CddCallouts_tst& Cdd(uint8 idx) { return EthTrcv_CddCallouts_ast[TrcvCfg(idx).CddNo]; }

// Returns null for a position past the table. Steps dereference Row(miiPos) without a test because
// CheckForNextCommand calls them with miiPos on an existing row.
const EthTrcv_Cfg_CfgData_tst* Row(uint16 pos) {
  return pos < ETHTRCV_NUM_SEQ_ROWS ? &EthTrcv_Cfg_CfgData_ast[pos] : nullptr;
}

void Skip(uint8 rowTrcv) {
  (void)rowTrcv;
  // In a branching step row, adr is a row distance and not a register. From row 5 with adr 2,
  // miiPos becomes 7. If row 7 is an IGNORE row, its own step does not run and the sequence
  // resumes at row 8; if it is an access or END row, the sequence stops at row 7.
  const EthTrcv_Cfg_CfgData_tst* r = Row(miiPos);
  if (r != nullptr) {
    miiPos = static_cast<uint16>(miiPos + r->adr);
  }
}

void SetCurrentMode(uint8 idx, EthTrcv_ModeType mode) {
  // Reading the same mode again raises no indication. Two changes before the main function reports
  // them merge into one indication with the latest mode.
  if (trcv[idx].currentMode != mode) {
    trcv[idx].currentMode = mode;
    trcv[idx].modeIndication = TRUE;
  }
}

bool IsAccessRow(EthTrcv_Prv_Cmd_ten cmd) {
  return cmd == ETHTRCV_PRV_MII_COMMAND_READ || cmd == ETHTRCV_PRV_MII_COMMAND_WRITE_DIRECT ||
         cmd == ETHTRCV_PRV_MII_COMMAND_WRITE_BUF1;
}

// Moves on through the sequence: runs the steps of IGNORE rows and stops at
// the first READ, WRITE or END row (after its own step). A position that runs
// off the table counts as an END row.
void CheckForNextCommand() {
  for (;;) {
    // Advances first, so the step of the row the caller stands on is not run again.
    ++miiPos;
    const EthTrcv_Cfg_CfgData_tst* r = Row(miiPos);
    if (r == nullptr) {
      return;
    }
    // An access or END row without a step stops the sequence here; an IGNORE row without a step is
    // simply passed.
    if (r->fct == nullptr && r->cmd != ETHTRCV_PRV_MII_COMMAND_IGNORE) {
      return;
    }
    if (r->fct != nullptr) {
      r->fct(r->TrcvIdx);
    }
    // The step may have moved miiPos, so the row is looked up again. The command of the row
    // reached, not of the row that held the step, decides whether the sequence goes on.
    const EthTrcv_Cfg_CfgData_tst* now = Row(miiPos);
    if (now == nullptr || now->cmd != ETHTRCV_PRV_MII_COMMAND_IGNORE) {
      return;
    }
  }
}

// A completed register access at the current row was checked: runs the
// sequence on until it waits for an access or ends.
void RunFromCompletedWrite() {
  for (;;) {
    CheckForNextCommand();
    const EthTrcv_Cfg_CfgData_tst* r = Row(miiPos);
    // An END row or a position off the table finishes the sequence and frees the processor for the
    // next claim.
    if (r == nullptr || !IsAccessRow(r->cmd)) {
      miiBusy = FALSE;
      return;
    }
    // No register access exists on this link.
    Report(static_cast<uint8>(miiPos), kSidWriteMiiInd, kErrMismatch);
    // A synchronous row counts as completed at once and the loop goes on. Otherwise the processor
    // stays claimed at this row until an indication moves it on or the main function gives the
    // sequence up.
    if (r->SyncFlag != ETHTRCV_DRV_SYNC) {
      return;
    }
  }
}

// An indication names the driver controller, the PHY address on its
// management interface and the register of the current row.
bool Matches(uint8 ctrl, uint8 phyAddr, uint8 reg) {
  const EthTrcv_Cfg_CfgData_tst* r = Row(miiPos);
  // The row's transceiver index is checked before CfgSet uses it to index the records.
  if (r == nullptr || r->TrcvIdx >= ETHTRCV_NUM_TRCV) {
    return false;
  }
  const EthTrcv_Cfg_CfgInit_tst& set = CfgSet(r->TrcvIdx);
  // In an access row, adr is the register number, so the indication must name the same register.
  return ctrl == set.EthTrcvCtrlIdx && phyAddr == set.EthTrcvMiiIdx && reg == r->adr;
}

// Starts a sequence at its first row as if a write there had completed.
void StartAt(uint8 idx, uint16 pos) {
  // The position must be set before the indication, which works on the row at miiPos. The first
  // row's own step is not run, since the sequence advances before it looks at a step.
  miiPos = pos;
  const EthTrcv_Cfg_CfgInit_tst& set = CfgSet(idx);
  EthTrcv_WriteMiiIndication(set.EthTrcvCtrlIdx, set.EthTrcvMiiIdx, Row(pos) != nullptr ? Row(pos)->adr : 0u);
}

}  // namespace

extern "C" {

void EthTrcv_Init(const EthTrcv_ConfigType* ConfigPtr) {
  // A null pointer selects the compiled-in tables (the start-up lists pass none).
  config = ConfigPtr != nullptr ? ConfigPtr : &EthTrcv_Config;
  // Resets the whole record, so pending requests, measured values and the chosen configuration set
  // are lost. INIT permits EthTrcv_TransceiverInit, while the other checked services need ACTIVE.
  for (Trcv& t : trcv) {
    t = Trcv{};
    t.state = ETHTRCV_STATE_INIT;
  }
  miiBusy = FALSE;
  miiPos = 0u;
  timeoutCount = 0u;
  buff0 = 0u;
  buff1 = 0u;
}

Std_ReturnType EthTrcv_TransceiverInit(uint8 TrcvIdx, uint8 CfgIdx) {
  if (!Checked(TrcvIdx, kSidTransceiverInit, ETHTRCV_STATE_INIT)) {
    return E_NOT_OK;
  }
  Trcv& t = trcv[TrcvIdx];
  t.state = ETHTRCV_STATE_ACTIVE;
  if (CfgIdx > TrcvCfg(TrcvIdx).CfgNoEnd) {
    Report(CfgIdx, kSidTransceiverInit, kErrInvCfgIdx);
    return E_NOT_OK;
  }
  t.cfgNo = static_cast<uint16>(TrcvCfg(TrcvIdx).CfgNoStart + CfgIdx);
  // Test and claim happen under one lock, so two callers cannot both find the processor free.
  Enter();
  const boolean busy = miiBusy;
  miiBusy = TRUE;
  if (busy) {
    // The request stays pending until the init sequence now running reaches its CheckForNextInit
    // step, or until the main function claims the processor.
    t.initState = ETHTRCV_INITSTATE_INITREQ;
  } else {
    t.initState = ETHTRCV_INITSTATE_INITRUN;
  }
  Exit();
  // The sequence starts after the lock is released because it runs steps and callouts that would
  // otherwise execute with interrupts suspended. E_OK means the request was accepted, not that
  // initialisation has finished.
  if (!busy) {
    StartAt(TrcvIdx, CfgSet(TrcvIdx).AdrNoInit);
  }
  return E_OK;
}

Std_ReturnType EthTrcv_SetTransceiverMode(uint8 TrcvIdx, EthTrcv_ModeType CtrlMode) {
  if (!Checked(TrcvIdx, kSidSetMode, ETHTRCV_STATE_ACTIVE)) {
    return E_NOT_OK;
  }
  // Only stores the request. The mode steps of the main sequence carry it out later, so
  // EthTrcv_GetTransceiverMode can still return the old mode after E_OK.
  trcv[TrcvIdx].requestedMode = CtrlMode;
  return E_OK;
}

Std_ReturnType EthTrcv_GetTransceiverMode(uint8 TrcvIdx, EthTrcv_ModeType* TrcvModePtr) {
  if (!Checked(TrcvIdx, kSidGetMode, ETHTRCV_STATE_ACTIVE)) {
    return E_NOT_OK;
  }
  if (TrcvModePtr == nullptr) {
    Report(TrcvIdx, kSidGetMode, kErrParamPointer);
    return E_NOT_OK;
  }
  *TrcvModePtr = trcv[TrcvIdx].currentMode;
  return E_OK;
}

Std_ReturnType EthTrcv_StartAutoNegotiation(uint8 TrcvIdx) {
  if (!Checked(TrcvIdx, kSidStartAutoNeg, ETHTRCV_STATE_ACTIVE)) {
    return E_NOT_OK;
  }
  if (CfgSet(TrcvIdx).EthTrcvAutoNegotiationEnabled != ETHTRCV_PRV_AUTONEG_ENABLED) {
    Report(TrcvIdx, kSidStartAutoNeg, kErrMismatch);
    return E_NOT_OK;
  }
  // Stays set until a StartAutoNeg step consumes it or the CDD callout accepts it; repeated calls
  // before that count as one request.
  trcv[TrcvIdx].autoNegotiationReq = TRUE;
  return E_OK;
}

}  // extern "C"

namespace {
// The three getters: known values only; UNDEF answers E_NOT_OK without a report.
template <typename T>
Std_ReturnType GetValue(uint8 idx, uint8 sid, T* out, T Trcv::*field, T undef) {
  if (!Checked(idx, sid, ETHTRCV_STATE_ACTIVE)) {
    return E_NOT_OK;
  }
  if (out == nullptr) {
    Report(idx, sid, kErrParamPointer);
    return E_NOT_OK;
  }
  // The value is copied once, so the value tested against undef is the one handed out. On E_NOT_OK
  // the caller's variable is left untouched.
  const T v = trcv[idx].*field;
  if (v == undef) {
    return E_NOT_OK;
  }
  *out = v;
  return E_OK;
}
}  // namespace

extern "C" {

Std_ReturnType EthTrcv_GetLinkState(uint8 TrcvIdx, EthTrcv_LinkStateType* LinkStatePtr) {
  // The cast gives undef exactly the type of the other arguments; template deduction needs the
  // same T from all of them.
  return GetValue(TrcvIdx, kSidGetLinkState, LinkStatePtr, &Trcv::linkState,
                  static_cast<EthTrcv_LinkStateType>(ETHTRCV_LINK_STATE_UNDEF));
}
Std_ReturnType EthTrcv_GetBaudRate(uint8 TrcvIdx, EthTrcv_BaudRateType* BaudRatePtr) {
  return GetValue(TrcvIdx, kSidGetBaudRate, BaudRatePtr, &Trcv::baudRate,
                  static_cast<EthTrcv_BaudRateType>(ETHTRCV_BAUD_RATE_UNDEF));
}
Std_ReturnType EthTrcv_GetDuplexMode(uint8 TrcvIdx, EthTrcv_DuplexModeType* DuplexModePtr) {
  return GetValue(TrcvIdx, kSidGetDuplexMode, DuplexModePtr, &Trcv::duplexMode,
                  static_cast<EthTrcv_DuplexModeType>(ETHTRCV_DUPLEX_MODE_UNDEF));
}

void EthTrcv_WriteMiiIndication(uint8 CtrlIdx, uint8 TrcvIdx, uint8 RegIdx) {
  // Sequence reports carry the table position as the instance. It is cut to 8 bits, so position
  // 300 shows up as 44.
  const uint8 instance = static_cast<uint8>(miiPos);
  // miiBusy becomes TRUE only after config was found set, so this return also protects the access
  // to config below.
  if (miiBusy == FALSE) {
    Report(instance, kSidWriteMiiInd, kErrNoSequence);
    return;
  }
  if (miiPos >= config->NumberOfCfgData_u16 || Row(miiPos) == nullptr) {
    Report(instance, kSidWriteMiiInd, kErrPosition);
    return;
  }
  if (!Matches(CtrlIdx, TrcvIdx, RegIdx)) {
    Report(instance, kSidWriteMiiInd, kErrMismatch);
  }
  // A write indication brings no register value. Clearing buff0 at a READ row keeps later steps
  // from evaluating the value of an earlier read.
  if (Row(miiPos)->cmd == ETHTRCV_PRV_MII_COMMAND_READ) {
    buff0 = 0u;
  }
  RunFromCompletedWrite();
}

void EthTrcv_ReadMiiIndication(uint8 CtrlIdx, uint8 TrcvIdx, uint8 RegIdx, uint16 RegVal) {
  const uint8 instance = static_cast<uint8>(miiPos);
  if (miiBusy == FALSE) {
    Report(instance, kSidReadMiiInd, kErrNoSequence);
  }
  if (miiPos >= config->NumberOfCfgData_u16 || Row(miiPos) == nullptr) {
    Report(instance, kSidReadMiiInd, kErrPosition);
    return;
  }
  if (!Matches(CtrlIdx, TrcvIdx, RegIdx)) {
    Report(instance, kSidReadMiiInd, kErrMismatch);
    return;
  }
  // Must be stored before the sequence moves on, because the steps behind the READ row evaluate
  // buff0.
  buff0 = RegVal;
  CheckForNextCommand();
  const EthTrcv_Cfg_CfgData_tst* r = Row(miiPos);
  if (r != nullptr && IsAccessRow(r->cmd)) {
    Report(static_cast<uint8>(miiPos), kSidReadMiiInd, kErrMismatch);
    return;
  }
  miiBusy = FALSE;
}

void EthTrcv_MainFunction(void) {
  if (config == nullptr) {
    return;
  }
  // The lock covers the busy test, the claim and the timeout count, so a concurrent
  // EthTrcv_TransceiverInit sees either a free or a claimed processor.
  Enter();
  boolean claimed = FALSE;
  if (miiBusy) {
    ++timeoutCount;
  } else {
    miiBusy = TRUE;
    claimed = TRUE;
    timeoutCount = 0u;
  }
  // After a claim in this function the count is 0. Ten further calls that find the processor busy
  // bring it to 10, which is still allowed; the eleventh makes it 11 and gives the sequence up.
  const bool givenUp = timeoutCount > kMaxBusyCalls;
  if (givenUp) {
    timeoutCount = 0u;
    miiBusy = FALSE;
  }
  Exit();
  // Reported after the lock is released, so Det does not run with interrupts suspended. This call
  // starts nothing new; the next call can claim again.
  if (givenUp) {
    Report(1u, kSidMain, kErrSeqState);
  }
  if (claimed) {
    bool started = false;
    // Pending inits go before the main sequence. One is started per claim, the lowest index first;
    // its CheckForNextInit step can chain the others.
    for (uint8 i = 0u; i < ETHTRCV_NUM_TRCV && !started; ++i) {
      if (trcv[i].initState == ETHTRCV_INITSTATE_INITREQ) {
        trcv[i].initState = ETHTRCV_INITSTATE_INITRUN;
        StartAt(i, CfgSet(i).AdrNoInit);
        started = true;
      }
    }
    // The main sequence starts at transceiver 0, and the CheckExec step can lead on to the others.
    // While transceiver 0 is not ACTIVE, it does not start for any of them.
    if (!started && trcv[0].state == ETHTRCV_STATE_ACTIVE) {
      StartAt(0u, CfgSet(0u).AdrNoMain);
      started = true;
    }
    // With nothing to run, the claim is given back; otherwise the next calls would count it as a
    // hanging sequence.
    if (!started) {
      miiBusy = FALSE;
    }
  }
  // Runs even when the processor is busy, so changes found by an earlier sequence are still passed
  // on.
  for (uint8 i = 0u; i < ETHTRCV_NUM_TRCV; ++i) {
    if (trcv[i].modeIndication) {
      // Cleared before the call, so a mode change during the callback sets the flag again and is
      // not lost.
      trcv[i].modeIndication = FALSE;
      EthIf_TrcvModeIndication(i, trcv[i].currentMode);
    }
  }
}

// ---- step kinds ----

void EthTrcv_Prv_CheckForNextInit(uint8 TrcvIdx) {
  // The step belongs in an init sequence, so its transceiver has to be in INITRUN; otherwise
  // nothing is changed.
  if (trcv[TrcvIdx].initState != ETHTRCV_INITSTATE_INITRUN) {
    Report(static_cast<uint8>(miiPos), kSidCheckForNextInit, kErrSeqState);
    return;
  }
  trcv[TrcvIdx].initState = ETHTRCV_INITSTATE_INITFINISH;
  for (uint8 i = 0u; i < ETHTRCV_NUM_TRCV; ++i) {
    if (trcv[i].initState == ETHTRCV_INITSTATE_INITREQ) {
      // Chains the next init without releasing the processor. The sequence resumes behind this
      // first row if it is an IGNORE row, as after StartAt. With no request pending, miiPos stays
      // and the current sequence continues.
      miiPos = CfgSet(i).AdrNoInit;
      trcv[i].initState = ETHTRCV_INITSTATE_INITRUN;
      return;
    }
  }
}
void EthTrcv_Prv_Fct_CheckExec(uint8 TrcvIdx) {
  // Branches the main sequence. At row 20, a finished init moves miiPos to 21, and if that is an
  // IGNORE row the work resumes at row 22. Without a finished init, the sequence jumps to the next
  // transceiver's main sequence; for the last transceiver it simply goes on to row 21.
  if (trcv[TrcvIdx].initState == ETHTRCV_INITSTATE_INITFINISH) {
    ++miiPos;
  } else if (TrcvIdx + 1u < ETHTRCV_NUM_TRCV) {
    miiPos = CfgSet(static_cast<uint8>(TrcvIdx + 1u)).AdrNoMain;
  }
}
void EthTrcv_Prv_Fct_ModeDown(uint8 TrcvIdx) {
  const Trcv& t = trcv[TrcvIdx];
  // The rows behind this step run only when the transceiver has to go down. If DOWN is not
  // requested or already reached, they are skipped.
  if (!(t.requestedMode == ETHTRCV_MODE_DOWN && t.currentMode != ETHTRCV_MODE_DOWN)) {
    Skip(TrcvIdx);
  }
}
void EthTrcv_Prv_Fct_ModeActive(uint8 TrcvIdx) {
  const Trcv& t = trcv[TrcvIdx];
  if (!(t.requestedMode == ETHTRCV_MODE_ACTIVE && t.currentMode != ETHTRCV_MODE_ACTIVE)) {
    Skip(TrcvIdx);
  }
}
void EthTrcv_Prv_Fct_StartAutoNeg(uint8 TrcvIdx) {
  if (trcv[TrcvIdx].autoNegotiationReq) {
    // The request is consumed before the rows behind this step run, so one request leads to one
    // pass through them.
    trcv[TrcvIdx].autoNegotiationReq = FALSE;
  } else {
    Skip(TrcvIdx);
  }
}
void EthTrcv_Prv_Fct_SetModeCDD(uint8 TrcvIdx) {
  const Trcv& t = trcv[TrcvIdx];
  // Repeated in each pass until currentMode matches the request, so a callout that failed is tried
  // again.
  if (t.requestedMode != t.currentMode && Cdd(TrcvIdx).SetTransceiverMode != nullptr) {
    (void)Cdd(TrcvIdx).SetTransceiverMode(TrcvCfg(TrcvIdx).CddIndex, TrcvIdx, t.requestedMode);
  }
}
void EthTrcv_Prv_Fct_StartAutoNegCDD(uint8 TrcvIdx) {
  // The null test must come before the call. If the callout does not return E_OK, the request
  // stays set for the next pass.
  if (trcv[TrcvIdx].autoNegotiationReq && Cdd(TrcvIdx).StartAutoNegotiation != nullptr &&
      Cdd(TrcvIdx).StartAutoNegotiation(TrcvCfg(TrcvIdx).CddIndex, TrcvIdx) == E_OK) {
    trcv[TrcvIdx].autoNegotiationReq = FALSE;
  }
}
void EthTrcv_Prv_Fct_Or(uint8) { buff1 = static_cast<uint16>(buff1 | Row(miiPos)->data | buff0); }
// Adds the masked bits to those already collected: with data 0x0800 and buff0 0x0900, buff1 gains
// 0x0800. Run Clr1 first to start a new collection.
void EthTrcv_Prv_Fct_And(uint8) { buff1 = static_cast<uint16>(buff1 | (Row(miiPos)->data & buff0)); }
void EthTrcv_Prv_Fct_Clr0(uint8) { buff0 = 0u; }
void EthTrcv_Prv_Fct_Clr1(uint8) { buff1 = 0u; }
void EthTrcv_Prv_Fct_GetMode(uint8 TrcvIdx) {
  // All masked bits clear means ACTIVE; one set bit is enough for DOWN.
  SetCurrentMode(TrcvIdx, (buff0 & Row(miiPos)->data) == 0u ? ETHTRCV_MODE_ACTIVE : ETHTRCV_MODE_DOWN);
}
void EthTrcv_Prv_Fct_GetModeMarv(uint8 TrcvIdx) {
  // Evaluates the bits collected in buff1 over several reads, not the last register value alone.
  SetCurrentMode(TrcvIdx, buff1 == 0u ? ETHTRCV_MODE_ACTIVE : ETHTRCV_MODE_DOWN);
}
void EthTrcv_Prv_Fct_GetModeNoPhy(uint8 TrcvIdx) {
  // Without a PHY to ask, the request takes effect at once. The mode must be set first because the
  // link state is derived from it.
  SetCurrentMode(TrcvIdx, trcv[TrcvIdx].requestedMode);
  trcv[TrcvIdx].linkState =
      trcv[TrcvIdx].currentMode == ETHTRCV_MODE_ACTIVE ? ETHTRCV_LINK_STATE_ACTIVE : ETHTRCV_LINK_STATE_DOWN;
}
void EthTrcv_Prv_Fct_GetModeCDD(uint8 TrcvIdx) {
  EthTrcv_ModeType m = ETHTRCV_MODE_DOWN;
  // Without a callout, or when it fails, the last known mode stays and no indication is raised.
  if (Cdd(TrcvIdx).GetTransceiverMode != nullptr &&
      Cdd(TrcvIdx).GetTransceiverMode(TrcvCfg(TrcvIdx).CddIndex, TrcvIdx, &m) == E_OK) {
    SetCurrentMode(TrcvIdx, m);
  }
}
void EthTrcv_Prv_Fct_GetLink(uint8 TrcvIdx) {
  trcv[TrcvIdx].linkState =
      (buff0 & Row(miiPos)->data) != 0u ? ETHTRCV_LINK_STATE_ACTIVE : ETHTRCV_LINK_STATE_DOWN;
}
void EthTrcv_Prv_Fct_GetLinkCDD(uint8 TrcvIdx) {
  EthTrcv_LinkStateType v = ETHTRCV_LINK_STATE_DOWN;
  if (Cdd(TrcvIdx).GetLinkState != nullptr &&
      Cdd(TrcvIdx).GetLinkState(TrcvCfg(TrcvIdx).CddIndex, TrcvIdx, &v) == E_OK) {
    trcv[TrcvIdx].linkState = v;
  }
}
void EthTrcv_Prv_Fct_GetBaud1(uint8 TrcvIdx) {
  // With data 0x18 and buff0 0x0D the result is 0x08, so 100 Mbit. Both bits set (0x18) or none
  // gives UNDEF, and EthTrcv_GetBaudRate then answers E_NOT_OK.
  const uint16 v = static_cast<uint16>(buff0 & Row(miiPos)->data);
  trcv[TrcvIdx].baudRate = v == 0x10u   ? ETHTRCV_BAUD_RATE_10MBIT
                           : v == 0x08u ? ETHTRCV_BAUD_RATE_100MBIT
                                        : ETHTRCV_BAUD_RATE_UNDEF;
}
void EthTrcv_Prv_Fct_GetBaud2(uint8 TrcvIdx) {
  trcv[TrcvIdx].baudRate =
      (buff0 & Row(miiPos)->data) == 0u ? ETHTRCV_BAUD_RATE_100MBIT : ETHTRCV_BAUD_RATE_10MBIT;
}
void EthTrcv_Prv_Fct_GetBaud3(uint8 TrcvIdx) { trcv[TrcvIdx].baudRate = ETHTRCV_BAUD_RATE_100MBIT; }
void EthTrcv_Prv_Fct_GetBaudCDD(uint8 TrcvIdx) {
  EthTrcv_BaudRateType v = ETHTRCV_BAUD_RATE_UNDEF;
  // A missing or failing callout leaves the earlier baud rate in place.
  if (Cdd(TrcvIdx).GetBaudRate != nullptr &&
      Cdd(TrcvIdx).GetBaudRate(TrcvCfg(TrcvIdx).CddIndex, TrcvIdx, &v) == E_OK) {
    trcv[TrcvIdx].baudRate = v;
  }
}
void EthTrcv_Prv_Fct_GetDuplexMode1(uint8 TrcvIdx) {
  // Here a clear bit means full duplex; GetDuplexMode2 reads the opposite polarity, so the table
  // must name the step that fits the register.
  trcv[TrcvIdx].duplexMode =
      (buff0 & Row(miiPos)->data) == 0u ? ETHTRCV_DUPLEX_MODE_FULL : ETHTRCV_DUPLEX_MODE_HALF;
}
void EthTrcv_Prv_Fct_GetDuplexMode2(uint8 TrcvIdx) {
  trcv[TrcvIdx].duplexMode =
      (buff0 & Row(miiPos)->data) == 0u ? ETHTRCV_DUPLEX_MODE_HALF : ETHTRCV_DUPLEX_MODE_FULL;
}
void EthTrcv_Prv_Fct_GetDuplexModeCdd(uint8 TrcvIdx) {
  // FULL is the fallback when the callout is missing or fails. Unlike the baud rate and link
  // callouts, an earlier value is not kept.
  trcv[TrcvIdx].duplexMode = ETHTRCV_DUPLEX_MODE_FULL;
  EthTrcv_DuplexModeType v = ETHTRCV_DUPLEX_MODE_FULL;
  if (Cdd(TrcvIdx).GetDuplexMode != nullptr &&
      Cdd(TrcvIdx).GetDuplexMode(TrcvCfg(TrcvIdx).CddIndex, TrcvIdx, &v) == E_OK) {
    trcv[TrcvIdx].duplexMode = v;
  }
}

}  // extern "C"
