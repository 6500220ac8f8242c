// Transceivers on DIO pins: mode chains, mode read-back, wake pin and the
// serial status read. Times are microseconds of the OS stopwatch.
#include "kvo_Trcv.h"

#include "Det.h"
#include "Dio.h"
#include "Os.h"
#include "kvo_Trcv_Cfg.h"

namespace {
// Runs each transceiver through configuration tables: a mode change plays a chain of pin writes
// and waits, the mode is read back from two pins, and a status word is clocked in over a clock pin
// and an error pin. Chain rows can call a hook, and the ChangeMode functions at the end fit it:
// they latch wakeups, derive their reason or start a status read. Arrays per transceiver carry
// mode, wakeup latch, reason and last change time between calls. kvo_Trcv_Init has to run before
// the services that check initState.
constexpr uint32 kTicksPerUs = 80u;  // the stopwatch runs at 80 MHz
// Each stalled reading adds 2, so the wait gives up at the 50th in a row.
constexpr uint8 kStallLimit = 100u;

constexpr uint8 SID_INIT = 0u, SID_SETMODE = 1u, SID_GETMODE = 2u, SID_GETWUREASON = 3u, SID_CLEARWAKEUP = 7u,
                SID_CLEARREASON = 8u, SID_CHECKWAKEUP = 9u, SID_GETERROR = 10u, SID_GETERRORPIN = 17u;

boolean initState = FALSE;
// The last mode set by a chain; a request that the pins already show leaves it.
uint8 mode[KVO_TRCV_NUM_TRCV] = {};
// 1 once a wakeup was seen; it stays until kvo_Trcv_ClearTransceiverWakeup resets it, even if the
// wake pin goes high again.
uint8 wakeupState[KVO_TRCV_NUM_TRCV] = {};
uint8 wakeupReason[KVO_TRCV_NUM_TRCV] = {};
// In stopwatch ticks; a mode change or status read first waits WaitInit from here.
uint32 stateChangeTime[KVO_TRCV_NUM_TRCV] = {};
boolean statusReadRunning = FALSE;
uint32 statusReadRefused = 0u;

void Report(uint8 trcv, uint8 sid, uint8 err) { (void)Det_ReportError(KVO_TRCV_MODULE_ID, trcv, sid, err); }

// Only rows of the DIO table are ever touched.
Dio_LevelType ReadPin(uint8 io) {
  if (io >= KVO_TRCV_NUM_DIO) {
    return STD_LOW;
  }
  const kvo_Trcv_Dio_tst& d = kvo_Trcv_DioArray_ast[io];
  // Invert flips the level so that callers see logical values: channel level 1 with Invert 1 reads
  // as 0.
  return static_cast<Dio_LevelType>((Dio_ReadChannel(d.Pin) ^ d.Invert) & 1u);
}
void WritePin(uint8 io, uint8 value) {
  if (io >= KVO_TRCV_NUM_DIO) {
    return;
  }
  const kvo_Trcv_Dio_tst& d = kvo_Trcv_DioArray_ast[io];
  Dio_WriteChannel(d.Pin, static_cast<Dio_LevelType>((value ^ d.Invert) & 1u));
}

// Every bus suspends all interrupts for its pin sequences.
void Enter(uint8 /*busType*/) { Os_SuspendAllInterrupts(); }
void Leave(uint8 /*busType*/) { Os_ResumeAllInterrupts(); }

kvo_Trcv_TrcvModeType_ten ReadMode(uint8 trcv) {
  const kvo_Trcv_ConfigData_tst& c = kvo_Trcv_ConfigData[trcv];
  // Both pins are sampled with interrupts off, so no interrupt can change the mode between the two
  // reads.
  Enter(c.BusType);
  const uint32 v = ReadPin(kvo_Trcv_GetModePinChain_au8[c.GetMode.StartPos]) +
                   2u * ReadPin(kvo_Trcv_GetModePinChain_au8[c.GetMode.StartPos + 1u]);
  Leave(c.BusType);
  // The pins form a number from 0 to 3: first low and second high gives 2, the third entry of this
  // transceiver's block.
  const uint32 idx = c.GetModeArray + v;
  return idx < KVO_TRCV_NUM_GETMODE ? kvo_Trcv_GetModeArray[idx] : KVO_TRCV_TRCVMODE_UNDEF;
}

enum class Outcome { Done, Restart, Failed };

// The transceiver's serial status word: 14 clock pulses, the error pin
// sampled before the first and after each pulse.
Std_ReturnType StatusRead(uint8 trcv, uint32* status) {
  const kvo_Trcv_ConfigData_tst& c = kvo_Trcv_ConfigData[trcv];
  if (c.GetError.StartPos >= KVO_TRCV_NUM_ERRORBITSTRUCT) {
    return E_NOT_OK;
  }
  const kvo_Trcv_ErrorBitStruct_tst& e = kvo_Trcv_ErrorBitStruct[c.GetError.StartPos];
  // Codes rise from normal to sleep: with TrcvState 2, a read is allowed in standby but refused in
  // sleep.
  if (mode[trcv] > e.TrcvState) {
    return E_NOT_OK;
  }
  const uint32 pairs = e.NumberOfErrorBits / 2u;
  // The table holds a level and a bit number for the first sample and for each pulse: 14 pulses
  // take 2 * 15 = 30 entries.
  if (e.StartPosGetErrorBitPos + 2u * (pairs + 1u) > KVO_TRCV_NUM_ERRORBITPOS) {
    return E_NOT_OK;
  }
  const uint8* pos = &kvo_Trcv_GetErrorBitPos_au8[e.StartPosGetErrorBitPos];
  const uint32 start = kvo_Trcv_Now();
  uint32 t = stateChangeTime[trcv];
  // The idle clock level is whatever the pin shows now; each pulse goes to the opposite level and
  // back.
  const uint8 second = ReadPin(c.StartDio);
  const uint8 first = static_cast<uint8>(second ^ 1u);
  uint32 bits = 0u;
  uint32 cur = start;
  Outcome out = Outcome::Restart;
  while (out == Outcome::Restart) {
    out = Outcome::Done;
    bits = 0u;
    kvo_Trcv_WaitUs(t, c.WaitInit);
    if (ReadPin(c.ErrorPinPos) == pos[0]) {
      *status |= (1u << (pos[1] & 31u));
    }
    uint32 prev = cur;
    for (uint32 k = 1u; k <= pairs; ++k) {
      Enter(c.BusType);
      prev = cur;
      cur = kvo_Trcv_Now();
      if (k > 1u) {
        if (kvo_Trcv_CheckTimeElapsed(cur, start, e.TimeoutOuter)) {
          Leave(c.BusType);
          out = Outcome::Failed;
          break;
        }
        if (kvo_Trcv_CheckTimeElapsed(cur, prev, e.TimeoutInner)) {
          // Held up inside the section: start over unless that cannot end in time.
          Leave(c.BusType);
          t = prev + e.WaitBeforeRead * kTicksPerUs;
          out = kvo_Trcv_CheckTimeElapsed(t + c.WaitInit * kTicksPerUs, start, e.TimeoutOuter) ? Outcome::Failed
                                                                                                : Outcome::Restart;
          break;
        }
      }
      // Both edges and the wait between them stay inside the section so that an interrupt cannot
      // stretch the pulse.
      WritePin(c.StartDio, first);
      kvo_Trcv_WaitUs(kvo_Trcv_Now(), e.WaitBeforeRead);
      WritePin(c.StartDio, second);
      Leave(c.BusType);
      kvo_Trcv_WaitUs(kvo_Trcv_Now(), e.WaitAfterRead);
      if (ReadPin(c.ErrorPinPos) == pos[2u * k]) {
        bits |= (1u << (pos[2u * k + 1u] & 31u));
      }
    }
    if (out == Outcome::Done) {
      // The loop measures a pulse only when the next begins, so the last one is checked here.
      prev = cur;
      cur = kvo_Trcv_Now();
      if (kvo_Trcv_CheckTimeElapsed(cur, prev, e.TimeoutInner)) {
        if (kvo_Trcv_CheckTimeElapsed(cur + c.WaitInit * kTicksPerUs, start, e.TimeoutOuter)) {
          out = Outcome::Failed;
        } else {
          out = Outcome::Restart;
          t = prev;
        }
      }
    }
  }
  // Stored after a timeout too, so the next attempt keeps its distance.
  stateChangeTime[trcv] = cur;
  if (out != Outcome::Done) {
    return E_NOT_OK;
  }
  *status |= bits;
  // Bits 16 to 20 of the word line up with the reason flags: 0x00040000 shifts down to 4, BY_BUS.
  // A reason already set to pin, bus, power-on or reset is kept.
  if (wakeupReason[trcv] == KVO_TRCV_WU_NOT_SUPPORTED || wakeupReason[trcv] == KVO_TRCV_WU_INTERNALLY) {
    wakeupReason[trcv] = static_cast<uint8>((bits >> 16) & 0x1Fu);
  }
  return E_OK;
}

// One flag covers all transceivers. Clearing it here rather than in StatusRead covers each of the
// early returns there.
Std_ReturnType GuardedStatusRead(uint8 trcv, uint32* status) {
  if (statusReadRunning) {
    ++statusReadRefused;
    return E_NOT_OK;
  }
  statusReadRunning = TRUE;
  const Std_ReturnType r = StatusRead(trcv, status);
  statusReadRunning = FALSE;
  return r;
}

boolean Valid(uint8 trcv, uint8 sid) {
  if (trcv >= KVO_TRCV_NUM_TRCV) {
    Report(trcv, sid, KVO_TRCV_E_INVALID_INDEX);
    return FALSE;
  }
  return TRUE;
}
boolean Ready(uint8 trcv, uint8 sid) {
  if (!initState) {
    Report(trcv, sid, KVO_TRCV_E_UNINIT);
    return FALSE;
  }
  return Valid(trcv, sid);
}
}  // namespace

extern "C" {
uint32 kvo_Trcv_Now(void) { return Os_Cbk_GetStopwatch(); }

boolean kvo_Trcv_CheckTimeElapsed(uint32 Now, uint32 Start, uint32 Us) {
  // Unsigned subtraction copes with a counter wrap: Start 0xFFFFFFF0 and Now 0x10 are 32 ticks
  // apart. Us must not exceed 53687091, or the product overflows 32 bits.
  return (Now - Start) >= Us * kTicksPerUs ? TRUE : FALSE;
}

void kvo_Trcv_WaitUs(uint32 Start, uint32 Us) {
  uint32 last = kvo_Trcv_Now();
  uint8 stall = 0u;
  while (!kvo_Trcv_CheckTimeElapsed(last, Start, Us)) {
    const uint32 now = kvo_Trcv_Now();
    // A stopwatch that stands still would otherwise hang the loop, possibly with interrupts off;
    // any progress resets the count.
    if (now == last) {
      stall = static_cast<uint8>(stall + 2u);
      if (stall >= kStallLimit) {
        Report(0u, KVO_TRCV_SID_WAIT, KVO_TRCV_E_WAIT_STALLED);
        return;
      }
    } else {
      stall = 0u;
    }
    last = now;
  }
}

void kvo_Trcv_Init(uint8 Trcv) {
  if (!Valid(Trcv, SID_INIT)) {
    return;
  }
  // Set before the mode calls below, which would refuse to work without it. The flag is common to
  // all transceivers.
  initState = TRUE;
  statusReadRunning = FALSE;
  statusReadRefused = 0u;
  wakeupReason[Trcv] = KVO_TRCV_WU_NOT_SUPPORTED;
  const kvo_Trcv_ConfigData_tst& c = kvo_Trcv_ConfigData[Trcv];
  // One attempt plus RetryCountInInit repeats, ended early once the pins read back the initial
  // mode.
  for (uint32 attempt = 0u; attempt <= c.RetryCountInInit; ++attempt) {
    kvo_Trcv_TrcvModeType_ten m = KVO_TRCV_TRCVMODE_UNDEF;
    if (kvo_Trcv_SetTransceiverMode(Trcv, c.InitState) == E_OK && kvo_Trcv_GetTransceiverMode(Trcv, &m) == E_OK &&
        m == c.InitState) {
      break;
    }
  }
}

Std_ReturnType kvo_Trcv_SetTransceiverMode(uint8 Trcv, kvo_Trcv_TrcvModeType_ten Mode) {
  if (!Ready(Trcv, SID_SETMODE)) {
    return E_NOT_OK;
  }
  if (Mode > KVO_TRCV_TRCVMODE_SLEEP) {
    return E_NOT_OK;  // no chain for UNDEF or beyond
  }
  const kvo_Trcv_ConfigData_tst& c = kvo_Trcv_ConfigData[Trcv];
  const kvo_Trcv_TrcvModeType_ten current = ReadMode(Trcv);
  if (current == Mode) {
    return E_OK;
  }
  // Leaving sleep on request with no recorded reason counts as an internal wakeup; a later status
  // read may replace it.
  if (current == KVO_TRCV_TRCVMODE_SLEEP &&
      (Mode == KVO_TRCV_TRCVMODE_NORMAL || Mode == KVO_TRCV_TRCVMODE_RECEIVEONLY) &&
      wakeupReason[Trcv] == KVO_TRCV_WU_NOT_SUPPORTED) {
    wakeupReason[Trcv] = KVO_TRCV_WU_INTERNALLY;
  }
  // Forgets the old reason so that the next wakeup can be recorded.
  if (Mode == KVO_TRCV_TRCVMODE_SLEEP) {
    wakeupReason[Trcv] = KVO_TRCV_WU_NOT_SUPPORTED;
  }
  kvo_Trcv_WaitUs(stateChangeTime[Trcv], c.WaitInit);
  // Position entries at and at + 1 bound the chain: values 5 and 8 play rows 5, 6 and 7.
  const uint32 at = c.SetMode.StartPos + Mode;
  if (at + 1u < KVO_TRCV_NUM_CHAINPOS) {
    const uint32 to = kvo_Trcv_SetModeStructChainPos_au8[at + 1u];
    for (uint32 i = kvo_Trcv_SetModeStructChainPos_au8[at]; i < to && i < KVO_TRCV_NUM_CHAIN; ++i) {
      const kvo_Trcv_SetModeStructChain_tst& s = kvo_Trcv_SetModeStructChain[i];
      // The hook runs before the row's pin write, while mode[] still holds the previous mode.
      if (s.ChangeModeFunction != nullptr) {
        s.ChangeModeFunction(Trcv);
      }
      WritePin(s.IoNr, s.Value);
      if (s.WaitTime != 0u) {
        kvo_Trcv_WaitUs(kvo_Trcv_Now(), s.WaitTime);
      }
    }
  }
  stateChangeTime[Trcv] = kvo_Trcv_Now();
  mode[Trcv] = Mode;
  return E_OK;
}

Std_ReturnType kvo_Trcv_GetTransceiverMode(uint8 Trcv, kvo_Trcv_TrcvModeType_ten* Mode) {
  if (!Ready(Trcv, SID_GETMODE)) {
    return E_NOT_OK;
  }
  if (Mode == nullptr) {
    Report(Trcv, SID_GETMODE, KVO_TRCV_E_PARAM_POINTER);
    return E_NOT_OK;
  }
  *Mode = ReadMode(Trcv);
  return E_OK;
}

Std_ReturnType kvo_Trcv_GetTransceiverWUReason(uint8 Trcv, kvo_Trcv_TrcvWUReasonType_ten* Reason) {
  if (!Ready(Trcv, SID_GETWUREASON)) {
    return E_NOT_OK;
  }
  if (Reason == nullptr) {
    Report(Trcv, SID_GETWUREASON, KVO_TRCV_E_PARAM_POINTER);
    return E_NOT_OK;
  }
  *Reason = wakeupReason[Trcv];
  return E_OK;
}

Std_ReturnType kvo_Trcv_ClearTransceiverWakeup(uint8 Trcv) {
  if (!Ready(Trcv, SID_CLEARWAKEUP)) {
    return E_NOT_OK;
  }
  wakeupState[Trcv] = 0u;
  return E_OK;
}

void kvo_Trcv_ClearTransceiverWuReason(uint8 Trcv) {
  if (Valid(Trcv, SID_CLEARREASON)) {
    wakeupReason[Trcv] = KVO_TRCV_WU_NOT_SUPPORTED;
  }
}

Std_ReturnType kvo_Trcv_CheckWakeupByTransceiver(uint8 Trcv) {
  if (!Ready(Trcv, SID_CHECKWAKEUP)) {
    return E_NOT_OK;
  }
  const kvo_Trcv_ConfigData_tst& c = kvo_Trcv_ConfigData[Trcv];
  if (c.WakeupPossibility != 1u) {
    return E_NOT_OK;
  }
  // Uses the recorded mode, not the mode pins, and only ever sets the latch, so a wakeup seen
  // earlier still gives E_OK.
  if ((mode[Trcv] == KVO_TRCV_TRCVMODE_STANDBY || mode[Trcv] == KVO_TRCV_TRCVMODE_SLEEP) &&
      ReadPin(c.WakePinPos) == STD_LOW) {
    wakeupState[Trcv] = 1u;
  }
  return wakeupState[Trcv] == 1u ? E_OK : E_NOT_OK;
}

Std_ReturnType kvo_Trcv_GetTransceiverError(uint8 Trcv, uint8 /*Branch*/, uint32* Status) {
  if (!Ready(Trcv, SID_GETERROR)) {
    return E_NOT_OK;
  }
  if (Status == nullptr) {
    Report(Trcv, SID_GETERROR, KVO_TRCV_E_PARAM_POINTER);
    return E_NOT_OK;
  }
  *Status = 0u;
  return GuardedStatusRead(Trcv, Status);
}

Std_ReturnType kvo_Trcv_EnableTransceiverBranch(uint8, uint8) { return E_OK; }
Std_ReturnType kvo_Trcv_DisableTransceiverBranch(uint8, uint8) { return E_OK; }

Std_ReturnType kvo_Trcv_GetErrorPin(uint8 Trcv, uint8* Level) {
  if (!Valid(Trcv, SID_GETERRORPIN)) {
    return E_NOT_OK;
  }
  if (Level == nullptr) {
    Report(Trcv, SID_GETERRORPIN, KVO_TRCV_E_PARAM_POINTER);
    return E_NOT_OK;
  }
  *Level = ReadPin(kvo_Trcv_ConfigData[Trcv].ErrorPinPos) == STD_HIGH ? 1u : 0u;
  return E_OK;
}

void kvo_Trcv_ChangeModeFunction1(uint8 Trcv) {
  // Judges by the mode pins, where kvo_Trcv_CheckWakeupByTransceiver uses the recorded mode, and
  // so also latches in receive-only.
  if (Trcv < KVO_TRCV_NUM_TRCV && ReadMode(Trcv) != KVO_TRCV_TRCVMODE_NORMAL &&
      ReadPin(kvo_Trcv_ConfigData[Trcv].WakePinPos) == STD_LOW) {
    wakeupState[Trcv] = 1u;
  }
}

void kvo_Trcv_ChangeModeFunction2(uint8 Trcv) {
  // Depends on a wakeup latched beforehand; a low wake pin means pin, otherwise the bus is taken
  // as the source.
  if (Trcv < KVO_TRCV_NUM_TRCV && wakeupState[Trcv] == 1u) {
    wakeupReason[Trcv] =
        ReadPin(kvo_Trcv_ConfigData[Trcv].WakePinPos) == STD_LOW ? KVO_TRCV_WU_BY_PIN : KVO_TRCV_WU_BY_BUS;
  }
}

void kvo_Trcv_ChangeModeFunction3(uint8 Trcv) {
  if (Trcv < KVO_TRCV_NUM_TRCV &&
      (wakeupReason[Trcv] == KVO_TRCV_WU_NOT_SUPPORTED || wakeupReason[Trcv] == KVO_TRCV_WU_INTERNALLY)) {
    // Restarts the WaitInit period, so the status read waits in full from this point.
    stateChangeTime[Trcv] = kvo_Trcv_Now();
    (void)ReadMode(Trcv);
    uint32 status = 0u;
    (void)GuardedStatusRead(Trcv, &status);
  }
}

void kvo_Trcv_ChangeModeFunction4(uint8 Trcv) {
  if (Trcv < KVO_TRCV_NUM_TRCV && ReadPin(kvo_Trcv_ConfigData[Trcv].WakePinPos) == STD_LOW) {
    // Overwrites any reason already stored.
    wakeupReason[Trcv] = KVO_TRCV_WU_POWER_ON;
  }
}
}
