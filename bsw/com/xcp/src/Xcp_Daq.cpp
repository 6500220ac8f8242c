// Data acquisition: the dynamic DAQ configuration in the fixed DAQ memory,
// the event channels that sample running lists into their queues and the
// queues' share of the transmit path. Layout of the assigned DAQ memory:
// list records, ODT records, entry addresses, entry sizes, the priority
// list and the queues, each on its natural boundary.
#include <cstring>

#include "Xcp_Prv.h"
#include "vecu_ByteOrder.h"

namespace {

Xcp_DaqConfig_t& Daq(uint8 pl) { return Xcp_NoInit[pl].DaqConfig; }
Xcp_Session_t& Session(uint8 pl) { return Xcp_NoInit[pl].Session; }

// Rounds up to an even number: 5 gives 6, 6 stays 6.
uint32 Align2(uint32 v) { return (v + 1u) & ~1u; }
// Rounds up to a multiple of four: 5 gives 8, 8 stays 8.
uint32 Align4(uint32 v) { return (v + 3u) & ~3u; }
bool Running(const Xcp_DaqList_t& l) { return (l.Mode_u8 & XCP_DAQLIST_MODE_RUNNING) != 0u; }
// Equal positions mean empty, so a queue can never use its last free slot; filling it would make a
// full queue look empty.
bool QueEmpty(const Xcp_DaqList_t& l) { return l.DaqListQuePos.WritePos_u16 == l.DaqListQuePos.ReadPos_u16; }
// The enumeration's value is itself the number of timestamp bytes, 0 meaning none.
uint8 TsSize(uint8 pl) { return static_cast<uint8>(Xcp_TlCfg(pl).TimestampType_en); }

// The ODT number to read goes back to the list's first ODT along with the slots, since it selects
// the length of the next packet sent and has to stay in step with the slot.
void EmptyQue(Xcp_DaqList_t& l) {
  l.DaqListQuePos.WritePos_u16 = 0u;
  l.DaqListQuePos.ReadPos_u16 = 0u;
  l.DaqListQuePos.ReadPos_OdtNum_u16 = l.OdtFirst_u16;
}

// Byte offsets from the start of the assigned memory. The list records have no member because they
// begin at offset 0.
struct Layout {
  uint32 odt, adr, size, prio, que;
};

// Each area starts where the previous one ends, rounded up for its element type. With the
// addresses at 100, three entries and two lists, the sizes start at 112, the priority list at 116
// (115 rounded up) and the queues at 120.
Layout LayoutFor(uint32 lists, uint32 odts, uint32 entries) {
  Layout l{};
  l.odt = Align2(lists * sizeof(Xcp_DaqList_t));
  l.adr = Align4(l.odt + odts * sizeof(Xcp_Odt_t));
  l.size = l.adr + entries * 4u;
  l.prio = Align2(l.size + entries);
  l.que = Align4(l.prio + lists * 2u);
  return l;
}

// Bytes of the queues of `lists` lists: a list with ODTs holds two samples
// plus one slot, the first list without ODTs is counted with addOdt ODTs.
uint32 Xcp_DaqQueRamCalc(uint8 pl, uint32 lists, uint32 addOdt, bool setQuePointers, uint32 queStart) {
  Xcp_DaqConfig_t& d = Daq(pl);
  uint32 sum = 0u;
  bool firstEmpty = true;
  for (uint32 i = 0u; i < lists; ++i) {
    const uint32 odts = i < d.DaqListCnt_u16 ? d.DaqList_p[i].OdtCnt_u8 : 0u;
    uint32 slots = 1u;
    if (odts != 0u) {
      slots = 2u * odts + 1u;
    } else if (firstEmpty) {
      firstEmpty = false;
      slots = 2u * addOdt + 1u;
    }
    // Queue positions are stored as offsets from the start of the DAQ memory, not as pointers, so
    // queStart has to be such an offset too. This also empties each queue and must not run while
    // lists are sampling.
    if (setQuePointers && i < d.DaqListCnt_u16) {
      Xcp_DaqList_t& l = d.DaqList_p[i];
      l.DaqListQue_u32 = queStart + sum;
      l.DaqListQuePos.QueSize_u16 = static_cast<uint16>(slots);
      EmptyQue(l);
    }
    sum = Align4(sum + slots * Session(pl).MaxDto4Aligned_u16);
  }
  return sum;
}

// Bytes the configuration needs with the additions; when it fits the
// assigned memory the layout's pointers are set for it.
bool Xcp_DaqRamCheck(uint8 pl, uint32 addLists, uint32 addOdt, uint32 addEntries) {
  Xcp_DaqConfig_t& d = Daq(pl);
  const uint32 lists = d.DaqListCnt_u16 + addLists;
  const uint32 odts = d.OdtCnt_u16 + addOdt;
  const uint32 entries = d.OdtEntryCnt_u16 + addEntries;
  // The counts are kept in 16 bits, so a sum above 0xFFFF is refused here and the later casts in
  // the allocation commands lose nothing.
  if (lists > 0xFFFFu || odts > 0xFFFFu || entries > 0xFFFFu || d.DaqRamPtr_pu8 == nullptr) {
    return false;
  }
  const Layout l = LayoutFor(lists, odts, entries);
  // The list records sit at the start whatever the counts, so the queue
  // walk may read them before the pointers are set.
  d.DaqList_p = reinterpret_cast<Xcp_DaqList_t*>(d.DaqRamPtr_pu8);
  // This pass only adds up sizes; the queues are placed by a second pass at the first start.
  const uint64 need = static_cast<uint64>(l.que) + Xcp_DaqQueRamCalc(pl, lists, addOdt, false, 0u);
  if (need > d.DaqRamSize_u32) {
    return false;
  }
  uint8* base = d.DaqRamPtr_pu8;
  d.Odt_p = reinterpret_cast<Xcp_Odt_t*>(base + l.odt);
  d.OdtEntryAdr_p = reinterpret_cast<uint32*>(base + l.adr);
  d.OdtEntrySize_p = base + l.size;
  d.PriorityList_p = reinterpret_cast<uint16*>(base + l.prio);
  d.DaqQue_p = base + l.que;
  return true;
}

// Reserves this protocol layer's configured share of the DAQ memory. A configured size of 0
// succeeds without assigning anything, and Xcp_DaqRamCheck then refuses the allocation because the
// memory pointer is still null.
Xcp_ErrorCode Xcp_DaqRamSetRam(uint8 pl) {
  Xcp_DaqConfig_t& d = Daq(pl);
  const uint32 need = Xcp_TlCfg(pl).PdRam_u32;
  if (need == 0u) {
    return XCP_NO_ERROR;
  }
  // The free size is shared by the protocol layers, so testing it and taking from it have to
  // happen under one lock.
  SchM_Enter_Xcp_DaqRam();
  Xcp_DaqRamSection_t& sec = Xcp_GlobalNoInit.DaqRamSections[0];
  if (sec.PLConnected_ab[pl] && d.DaqRamPtr_pu8 != nullptr) {  // keeps the share it holds
    SchM_Exit_Xcp_DaqRam();
    return XCP_NO_ERROR;
  }
  const Xcp_DaqRamSection_Cfg_t& cfg = Xcp_PlCfgConst.DaqRamCfg[0];
  if (cfg.RamSectionType_en != XCP_RAMSECTION_PD || sec.DaqRamFreeSize_u32 < need) {
    SchM_Exit_Xcp_DaqRam();
    return XCP_ERR_MEMORY_OVERFLOW;
  }
  d.DaqRamSize_u32 = need;
  sec.DaqRamFreeSize_u32 -= need;
  d.DaqRamPtr_pu8 = cfg.DaqRamPtr_pu8;
  sec.PLConnected_ab[pl] = TRUE;
  d.DaqList_p = reinterpret_cast<Xcp_DaqList_t*>(cfg.DaqRamPtr_pu8);
  SchM_Exit_Xcp_DaqRam();
  if (cfg.DaqRamPtr_pu8 == nullptr) {
    Xcp_DetReport(XCP_SID_DAQRAM, XCP_E_DAQRAM_NULL);
  }
  return XCP_NO_ERROR;
}

// Gives the share back using the size stored in the configuration, so it has to run before that
// size is cleared. A layer that holds no share is left alone, which keeps the free size from
// growing on a repeated call.
void Xcp_DaqRamRemove(uint8 pl) {
  Xcp_DaqConfig_t& d = Daq(pl);
  Xcp_DaqRamSection_t& sec = Xcp_GlobalNoInit.DaqRamSections[0];
  if (!sec.PLConnected_ab[pl]) {
    return;
  }
  SchM_Enter_Xcp_DaqRam();
  sec.DaqRamFreeSize_u32 += d.DaqRamSize_u32;
  d.DaqRamPtr_pu8 = nullptr;
  d.DaqList_p = nullptr;
  d.DaqRamSize_u32 = 0u;
  sec.PLConnected_ab[pl] = FALSE;
  SchM_Exit_Xcp_DaqRam();
}

// Rebuilds the order in which Xcp_DaqQueFindNextOdtToSend looks for data, and has to follow each
// change of a running flag. With lists 0, 1 and 2 running at priorities 1, 5 and 5, the result is
// 1, 2, 0.
void Xcp_DaqCalculatePriorityList(uint8 pl) {
  Xcp_DaqConfig_t& d = Daq(pl);
  // Both sending locks are held because the list is rearranged in place and is incomplete until
  // the loop ends. The long lock is taken first here and in the other functions that use both.
  SchM_Enter_Xcp_SendingLong();
  SchM_Enter_Xcp_SendingShort();
  uint16 n = 0u;
  for (uint16 i = 0u; i < d.DaqListCnt_u16; ++i) {
    const Xcp_DaqList_t& l = d.DaqList_p[i];
    if (Running(l) && (l.Mode_u8 & XCP_DAQLIST_MODE_STIM) == 0u) {
      // insertion by priority, highest first; equal priorities keep list order
      uint16 pos = n;
      while (pos > 0u && d.DaqList_p[d.PriorityList_p[pos - 1u]].Priority_u8 < l.Priority_u8) {
        d.PriorityList_p[pos] = d.PriorityList_p[pos - 1u];
        --pos;
      }
      d.PriorityList_p[pos] = i;
      ++n;
    }
  }
  d.DaqListSendingCnt_u16 = n;
  SchM_Exit_Xcp_SendingShort();
  SchM_Exit_Xcp_SendingLong();
}

// Clears the flags but leaves the queue as it is; the samples in it are discarded when the list is
// started again or the queues are cleared.
void Xcp_DaqListStopDaqList(Xcp_DaqList_t& l) {
  l.Mode_u8 = static_cast<uint8>(l.Mode_u8 & ~(XCP_DAQLIST_MODE_RUNNING | XCP_DAQLIST_MODE_SELECTED));
  Xcp_GlobalNoInit.DaqTransmissionStopped_b = TRUE;
}

void Xcp_DaqListStop(Xcp_DaqList_t& l) {
  SchM_Enter_Xcp_BufferAccessActiveNoNest();
  Xcp_DaqListStopDaqList(l);
  SchM_Exit_Xcp_BufferAccessActiveNoNest();
}

// The queue has to be laid out before this is called. It is emptied first, so no sample from an
// earlier run is sent.
void Xcp_DaqListStart(Xcp_DaqList_t& l) {
  EmptyQue(l);
  // Starting the counter at the prescaler makes the first event sample at once. With a prescaler
  // of 3, events 1, 4 and 7 sample.
  l.CycleCnt_u8 = l.Prescaler_u8;
  l.Mode_u8 |= XCP_DAQLIST_MODE_RUNNING;
}

bool AnyRunning(uint8 pl) {
  const Xcp_DaqConfig_t& d = Daq(pl);
  for (uint16 i = 0u; i < d.DaqListCnt_u16; ++i) {
    if (Running(d.DaqList_p[i])) return true;
  }
  return false;
}

// Checks a list and works out the packet length of each of its ODTs. The result stays valid
// because a mode can be set only once per list and entries can no longer be written once starting
// has begun.
Xcp_ErrorCode Xcp_DaqListFinalize(uint8 pl, Xcp_DaqList_t& l) {
  if ((l.Flags_u8 & XCP_DAQLIST_FLAG_FINALIZED) != 0u) {
    return XCP_NO_ERROR;
  }
  if ((l.Flags_u8 & XCP_DAQLIST_FLAG_MODE_SET) == 0u) {
    return XCP_ERR_SEQUENCE;
  }
  // The lengths count only once the list is marked finalised.
  Xcp_DaqConfig_t& d = Daq(pl);
  for (uint16 o = 0u; o < l.OdtCnt_u8; ++o) {
    Xcp_Odt_t& odt = d.Odt_p[l.OdtFirst_u16 + o];
    // The identifier type's value is its size in bytes. An ODT with a 1-byte identifier, a 2-byte
    // timestamp and entries of 4 and 1 bytes comes to 8.
    uint32 len = static_cast<uint32>(Session(pl).IdFieldType_en);
    // Xcp_DaqEvent writes the timestamp into the first ODT only, so only that one is charged for
    // it.
    if (o == 0u && (l.Mode_u8 & XCP_DAQLIST_MODE_TIMESTAMP) != 0u) {
      len += TsSize(pl);
    }
    for (uint16 e = 0u; e < odt.OdtEntryCnt_u8; ++e) {
      const uint16 n = static_cast<uint16>(odt.OdtEntryFirst_u16 + e);
      // Xcp_CmdSetDaqPtr zeroes the entries before the first write, so an entry the master left
      // out shows up here. A size of 0 must not reach the copy loop, which counts down before it
      // tests.
      if (d.OdtEntryAdr_p[n] == 0u || d.OdtEntrySize_p[n] == 0u) {
        return XCP_ERR_DAQ_CONFIG;
      }
      len += d.OdtEntrySize_p[n];
    }
    if (len > Session(pl).MaxDto_u16) {
      return XCP_ERR_DAQ_CONFIG;
    }
    odt.Length_u16 = static_cast<uint16>(len);
  }
  l.Flags_u8 |= XCP_DAQLIST_FLAG_FINALIZED;
  return XCP_NO_ERROR;
}

// Finalises every list and lays out the queues on the first start.
Xcp_ErrorCode Xcp_DaqTriggerStateStartStop(uint8 pl) {
  Xcp_DaqConfig_t& d = Daq(pl);
  // Once laid out, the queues stay put; doing it again would empty the queues of running lists.
  if (d.DaqState_en == XCP_DAQ_STATE_READY_TO_RUN || d.DaqState_en == XCP_DAQ_STATE_RUNNING) {
    return XCP_NO_ERROR;
  }
  if (d.DaqState_en != XCP_DAQ_STATE_PREPARE_START) {
    return XCP_ERR_SEQUENCE;
  }
  // A single incomplete list blocks the start of them all, even when it was not the one asked for.
  for (uint16 i = 0u; i < d.DaqListCnt_u16; ++i) {
    const Xcp_ErrorCode err = Xcp_DaqListFinalize(pl, d.DaqList_p[i]);
    if (err != XCP_NO_ERROR) return err;
  }
  // Nothing is added, so the records and entries keep their places; the call confirms the final
  // size and sets the queue pointer the next step needs.
  if (!Xcp_DaqRamCheck(pl, 0u, 0u, 0u)) {
    return XCP_ERR_MEMORY_OVERFLOW;
  }
  (void)Xcp_DaqQueRamCalc(pl, d.DaqListCnt_u16, 0u, true,
                          static_cast<uint32>(d.DaqQue_p - d.DaqRamPtr_pu8));
  d.DaqState_en = XCP_DAQ_STATE_READY_TO_RUN;
  return XCP_NO_ERROR;
}

// Works on a list number the command handler has already checked. Mode 0 stops the list, 1 starts
// it and 2 only marks it for a later synchronous start or stop.
Xcp_ErrorCode Xcp_DaqStartStopDaqList(uint8 pl, uint8 mode, uint16 num) {
  Xcp_DaqConfig_t& d = Daq(pl);
  Xcp_DaqList_t& l = d.DaqList_p[num];
  if (mode == 0u) {
    Xcp_DaqListStop(l);
    Xcp_DaqCalculatePriorityList(pl);
    // Before the queues are laid out nothing runs, and the configuration
    // stays waiting for its first start.
    if (d.DaqState_en != XCP_DAQ_STATE_PREPARE_START) {
      d.DaqState_en = AnyRunning(pl) ? XCP_DAQ_STATE_RUNNING : XCP_DAQ_STATE_READY_TO_RUN;
    }
    return XCP_NO_ERROR;
  }
  if (mode == 1u) {
    const Xcp_ErrorCode err = Xcp_DaqTriggerStateStartStop(pl);
    if (err != XCP_NO_ERROR) return err;
    // Starting a list that already runs succeeds without touching it, so its queue is not emptied.
    if (!Running(l)) {
      Xcp_DaqListStart(l);
      Xcp_DaqCalculatePriorityList(pl);
      // The state changes last because Xcp_EventChannel samples only in this state, and by then
      // the queue and the priority list are ready.
      d.DaqState_en = XCP_DAQ_STATE_RUNNING;
    }
    return XCP_NO_ERROR;
  }
  // Selecting already finalises the list, so a configuration error is reported for this list and
  // not only at the common start.
  const Xcp_ErrorCode err = Xcp_DaqListFinalize(pl, l);
  if (err == XCP_NO_ERROR) {
    l.Mode_u8 |= XCP_DAQLIST_MODE_SELECTED;
  }
  return err;
}

// Stores one entry at the selected position and moves on, so successive calls fill an ODT. At the
// end of the ODT the next call is refused and does not run on into the entries of its neighbour.
Xcp_ErrorCode Xcp_DaqWriteDaq(uint8 pl, Xcp_AdrType address, uint8 size) {
  Xcp_DaqConfig_t& d = Daq(pl);
  Xcp_SelectedOdtEntry_t& sel = d.SelectedOdtEntry;
  if (sel.OdtEntryPos_u16 >= sel.OdtEntryMax_u16) {
    return XCP_ERR_WRITE_PROTECTED;
  }
  // A refused address leaves both the entry and the position unchanged.
  if (Xcp_MemReadProtectionCheck(address, size, pl) != XCP_NO_ERROR) {
    // nothing outside the static data is ever sampled
    d.DaqList_p[sel.DaqListNum_u16].Flags_u8 |= XCP_DAQLIST_FLAG_PROTECTED;
    return XCP_ERR_ACCESS_DENIED;
  }
  d.OdtEntryAdr_p[sel.OdtEntryPos_u16] = address;
  d.OdtEntrySize_p[sel.OdtEntryPos_u16] = size;
  ++sel.OdtEntryPos_u16;
  return XCP_NO_ERROR;
}

// The read-side checks WRITE_DAQ and WRITE_DAQ_MULTIPLE share.
Xcp_ErrorCode WriteDaqAllowed(uint8 pl) {
  const Xcp_DaqConfig_t& d = Daq(pl);
  // The order of these tests decides which error the master sees: while sampling runs it is told
  // so, whether or not an entry is selected.
  if (d.DaqState_en == XCP_DAQ_STATE_RUNNING) return XCP_ERR_DAQ_ACTIVE;
  if (d.SelectedOdtEntry.OdtEntryPos_u16 >= d.SelectedOdtEntry.OdtEntryMax_u16) return XCP_ERR_WRITE_PROTECTED;
  if (d.DaqState_en != XCP_DAQ_STATE_WRITE_DAQ) return XCP_ERR_SEQUENCE;
  return XCP_NO_ERROR;
}

void Answer(Xcp_ErrorCode err, uint8 pl) {
  if (err == XCP_NO_ERROR) {
    Xcp_SendPosRes(pl);
  } else {
    Xcp_SendErrRes(err, pl);
  }
}

// Prepares a positive response: all bytes up to the length are cleared, so callers fill in only
// those that carry a value, and 0xFF goes in front. The caller then sends it with Xcp_SendRes.
uint8* Fill(uint8 pl, uint32 length) {
  Xcp_CtoMax_t& r = Xcp_Cleared[pl].ResBuffer;
  std::memset(r.Buffer_au8, 0, length);
  r.Buffer_au8[0] = 0xFFu;
  r.Length_u32 = length;
  return r.Buffer_au8;
}

// Takes the slot at the read position of a list's queue and hands it to the
// transport layer; a refusal puts it back and frees the path.
void TransmitSlot(Xcp_DaqList_t& l, uint8 pl) {
  Xcp_DaqConfig_t& d = Daq(pl);
  Xcp_Que_t& q = l.DaqListQuePos;
  // The old positions are kept so that a refused packet can be offered again from the same slot.
  const uint16 readPos = q.ReadPos_u16;
  const uint16 odtNum = q.ReadPos_OdtNum_u16;
  const PduInfoType packet{d.DaqRamPtr_pu8 + l.DaqListQue_u32 + static_cast<uint32>(readPos) * Session(pl).MaxDto4Aligned_u16,
                           d.Odt_p[odtNum].Length_u16};
  // The position moves on before the packet is handed over, so a confirmation that arrives before
  // Xcp_Transmit returns continues with the next slot and does not send this one twice.
  q.ReadPos_u16 = static_cast<uint16>((readPos + 1u) % q.QueSize_u16);
  // The ODT number runs round the list's own range in step with the slots: a list with first ODT 4
  // and three ODTs goes 4, 5, 6, 4. This holds because samples enter the queue only as a whole.
  q.ReadPos_OdtNum_u16 = static_cast<uint16>(odtNum + 1u >= l.OdtFirst_u16 + l.OdtCnt_u8 ? l.OdtFirst_u16 : odtNum + 1u);
  if (Xcp_Transmit(&packet, pl, l.XcpTxPduId) != E_OK) {
    SchM_Enter_Xcp_SendingShort();
    q.ReadPos_u16 = readPos;
    q.ReadPos_OdtNum_u16 = odtNum;
    // With the counter back at 0, the next Xcp_SendDaq can claim the path; it would otherwise wait
    // for the confirmation of a packet that was never accepted.
    Xcp_Cleared[pl].TxPending_b = TRUE;
    Xcp_Cleared[pl].Wait4TxConfCtr_u8 = 0u;
    SchM_Exit_Xcp_SendingShort();
  }
}

// Starts sending a list's queue if the path is free. Only one packet is handed over here; the
// remaining slots go out one by one through Xcp_SendDaqTxConf.
void Xcp_SendDaq(uint16 num, uint8 pl) {
  Xcp_DaqConfig_t& d = Daq(pl);
  Xcp_Cleared_t& c = Xcp_Cleared[pl];
  Xcp_DaqList_t& l = d.DaqList_p[num];
  SchM_Enter_Xcp_SendingLong();
  SchM_Enter_Xcp_SendingShort();
  ++c.Debug.Xcp_Debug_SendDaqCtr;
  if (QueEmpty(l) || !Running(l)) {
    SchM_Exit_Xcp_SendingShort();
    SchM_Exit_Xcp_SendingLong();
    return;
  }
  // A packet is still waiting for its confirmation, so this list is only noted as the next to
  // send, and only if no valid list is noted or the noted one has a lower priority.
  if (c.Wait4TxConfCtr_u8 != 0u) {
    if (d.DaqListSending_u16 >= d.DaqListCnt_u16 || d.DaqList_p[d.DaqListSending_u16].Priority_u8 < l.Priority_u8) {
      d.DaqListSending_u16 = num;
    }
    SchM_Exit_Xcp_SendingShort();
    SchM_Exit_Xcp_SendingLong();
    return;
  }
  // The path is claimed while the short lock is held, so a second caller sees it as busy.
  c.Wait4TxConfCtr_u8 = XCP_TX_PENDING_TICKS;
  d.DaqListSending_u16 = num;
  // The short lock is released before the transmission because TransmitSlot takes it itself when
  // the packet is refused.
  SchM_Exit_Xcp_SendingShort();
  TransmitSlot(l, pl);
  SchM_Exit_Xcp_SendingLong();
}

// Samples one list into its queue: all of its ODTs or, with the queue full,
// none of them.
__attribute__((no_sanitize("address"))) uint32 ReadWord(uint32 address) {
  return *reinterpret_cast<const volatile uint32*>(static_cast<uintptr_t>(address));
}

// Samples one DAQ list for an event, every prescaler-th time: each ODT goes
// into the list's queue with its identifier (the first also with the
// timestamp), then the list is sent. A full queue ends the sample and returns
// 3, with an overload event where configured; otherwise 1.
uint8 Xcp_DaqEvent(uint16 num, uint8 pl) {
  Xcp_DaqConfig_t& d = Daq(pl);
  Xcp_DaqList_t& l = d.DaqList_p[num];
  if (l.CycleCnt_u8 != l.Prescaler_u8) {
    ++l.CycleCnt_u8;
    return 1u;
  }
  l.CycleCnt_u8 = 1u;
  Xcp_Que_t& q = l.DaqListQuePos;
  // The queue has no slots until the first start lays it out, and the modulo below would divide by
  // zero.
  if (q.QueSize_u16 == 0u) {
    return 1u;
  }
  const uint16 slotSize = Session(pl).MaxDto4Aligned_u16;
  const Xcp_IdField_t idType = Session(pl).IdFieldType_en;
  uint8* que = d.DaqRamPtr_pu8 + l.DaqListQue_u32;
  uint16 w = q.WritePos_u16;
  // No word address can match this start value because its low two bits are set, so the first
  // entry always reads memory. The cached word is carried across all ODTs of the sample, so
  // neighbouring entries in one word come from a single read.
  uint32 cacheAdr = 0xFFFFFFFFu;
  uint32 cacheVal = 0xFFFFFFFFu;
  for (uint16 o = 0u; o < l.OdtCnt_u8; ++o) {
    const uint16 next = static_cast<uint16>((w + 1u) % q.QueSize_u16);
    // Leaving here keeps the stored write position, so ODTs already copied in this pass are
    // dropped. With 2 ODTs there are 5 slots: two unsent samples fill slots 0 to 3 and a third
    // finds no room for its second ODT.
    if (next == q.ReadPos_u16) {
      if (Xcp_TlCfg(pl).OverloadType_en == XCP_OVERLOAD_EVENT) {
        Xcp_SendEv_Code(0x06u, pl);  // DAQ overload
      }
      return 3u;
    }
    uint8* p = que + static_cast<uint32>(w) * slotSize;
    const uint16 abs = static_cast<uint16>(l.OdtFirst_u16 + o);
    // The bytes written here have to match the identifier size Xcp_DaqListFinalize counted. The
    // absolute number fits one byte because Xcp_CmdAllocOdt limits the total for that type.
    switch (idType) {
      case XCP_IDFIELD_ABSOLUTE:
        *p++ = static_cast<uint8>(abs);
        break;
      case XCP_IDFIELD_RELATIVE_BYTE:
        *p++ = static_cast<uint8>(o);
        *p++ = static_cast<uint8>(num);
        break;
      case XCP_IDFIELD_RELATIVE_WORD:
        *p++ = static_cast<uint8>(o);
        vecu::WriteLe16(p, num);
        p += 2;
        break;
      // The four-byte form puts a zero byte ahead of the list number, which then starts at an even
      // offset.
      default:
        *p++ = static_cast<uint8>(o);
        *p++ = 0u;
        vecu::WriteLe16(p, num);
        p += 2;
        break;
    }
    if (o == 0u && (l.Mode_u8 & XCP_DAQLIST_MODE_TIMESTAMP) != 0u) {
      const uint32 ts = XcpAppl_GetTimestamp();
      // Lowest byte first and cut to the configured size: 0x1234 in two bytes goes out as 34 12.
      for (uint8 b = 0u; b < TsSize(pl); ++b) *p++ = static_cast<uint8>(ts >> (8u * b));
    }
    const Xcp_Odt_t& odt = d.Odt_p[abs];
    (void)Xcp_CopyOdtEntries_Safe(p, odt.OdtEntryFirst_u16, odt.OdtEntryCnt_u8, &cacheAdr, &cacheVal, pl);
    w = next;
  }
  // The sample becomes visible only now, with all its ODTs in place, so the sending side cannot
  // pick up half of it.
  q.WritePos_u16 = w;
  Xcp_SendDaq(num, pl);
  return 1u;
}

}  // namespace

// Copies a run of entries byte by byte out of aligned 32-bit reads and returns the number of bytes
// written. The caller provides enough room at dst and entry sizes above 0, which
// Xcp_DaqListFinalize has checked.
uint32 Xcp_CopyOdtEntries_Safe(uint8* dst, uint16 first, uint16 count, uint32* cacheAdr, uint32* cacheVal,
                               uint8 protLayerId) {
  const Xcp_DaqConfig_t& d = Daq(protLayerId);
  uint8* out = dst;
  uint32 adr = *cacheAdr;
  uint32 val = *cacheVal;
  for (uint16 e = 0u; e < count; ++e) {
    const uint32 address = d.OdtEntryAdr_p[first + e];
    uint32 size = d.OdtEntrySize_p[first + e];
    uint32 word = address & ~3u;
    if (word != adr) {
      val = ReadWord(word);
      adr = word;
    }
    // The shift picks the byte within the word, lowest address in the lowest bits. For two bytes
    // at 0x1003 the word at 0x1000 is read and shifted by 24, then the word at 0x1004 follows with
    // shift 0.
    uint32 shift = (address & 3u) * 8u;
    for (;;) {
      *out++ = static_cast<uint8>(val >> shift);
      // Testing the size before moving on avoids reading the following word when the entry ends
      // exactly at a word boundary.
      if (--size == 0u) break;
      shift += 8u;
      if (shift == 32u) {
        word += 4u;
        val = ReadWord(word);
        adr = word;
        shift = 0u;
      }
    }
  }
  *cacheAdr = adr;
  *cacheVal = val;
  return static_cast<uint32>(out - dst);
}

// --- Services for the protocol layer ----------------------------------------------------

void Xcp_InitDaqConfig(uint8 protLayerId) {
  Xcp_DaqConfig_t& d = Daq(protLayerId);
  d.DaqState_en = XCP_DAQ_STATE_NO_DAQ;
  // Has to come before the fields below are cleared, since it needs the stored size to return the
  // share.
  Xcp_DaqRamRemove(protLayerId);
  d.DaqListCnt_u16 = 0u;
  d.OdtCnt_u16 = 0u;
  d.OdtEntryCnt_u16 = 0u;
  d.SelectedOdtEntry = Xcp_SelectedOdtEntry_t{};
  d.DaqList_p = nullptr;
  d.Odt_p = nullptr;
  d.OdtEntryAdr_p = nullptr;
  d.OdtEntrySize_p = nullptr;
  d.PriorityList_p = nullptr;
  d.DaqQue_p = nullptr;
  d.DaqRamPtr_pu8 = nullptr;
  d.DaqRamSize_u32 = 0u;
  d.DaqListSendingCnt_u16 = 0u;
  d.DaqListSending_u16 = XCP_DAQLIST_NONE;
}

// Leaving the running state first keeps new events from sampling while the lists are being stopped
// one by one.
void Xcp_DaqListStopAll(uint8 protLayerId) {
  Xcp_DaqConfig_t& d = Daq(protLayerId);
  d.DaqState_en = XCP_DAQ_STATE_READY_TO_RUN;
  for (uint16 i = 0u; i < d.DaqListCnt_u16; ++i) Xcp_DaqListStop(d.DaqList_p[i]);
}

// Discards everything waiting to be sent: the samples of all lists as well as a pending response
// or event. The pointer test covers a configuration without memory.
void Xcp_QueClearAll(uint8 protLayerId) {
  Xcp_DaqConfig_t& d = Daq(protLayerId);
  Xcp_Cleared_t& c = Xcp_Cleared[protLayerId];
  SchM_Enter_Xcp_SendingLong();
  SchM_Enter_Xcp_SendingShort();
  for (uint16 i = 0u; i < d.DaqListCnt_u16 && d.DaqList_p != nullptr; ++i) EmptyQue(d.DaqList_p[i]);
  c.ResBuffer.Length_u32 = 0u;
  c.EvBuffer.Length_u32 = 0u;
  c.TxPending_b = FALSE;
  SchM_Exit_Xcp_SendingShort();
  SchM_Exit_Xcp_SendingLong();
}

// Chooses what to send after a packet is done. The noted list goes on until its queue is empty,
// unless Xcp_SendDaq has replaced it with one of higher priority; then the priority list is
// searched from the top. Without a result the output pointer is left untouched.
Std_ReturnType Xcp_DaqQueFindNextOdtToSend(Xcp_DaqList_t** DaqListPtr, uint8 protLayerId) {
  Xcp_DaqConfig_t& d = Daq(protLayerId);
  if (d.DaqState_en != XCP_DAQ_STATE_RUNNING) {
    return E_NOT_OK;
  }
  if (d.DaqListSending_u16 < d.DaqListCnt_u16 && !QueEmpty(d.DaqList_p[d.DaqListSending_u16])) {
    *DaqListPtr = &d.DaqList_p[d.DaqListSending_u16];
    return E_OK;
  }
  d.DaqListSending_u16 = XCP_DAQLIST_NONE;
  for (uint16 i = 0u; i < d.DaqListSendingCnt_u16; ++i) {
    const uint16 num = d.PriorityList_p[i];
    if (!QueEmpty(d.DaqList_p[num])) {
      d.DaqListSending_u16 = num;
      *DaqListPtr = &d.DaqList_p[num];
      return E_OK;
    }
  }
  return E_NOT_OK;
}

// Expects a list with a filled queue, as Xcp_DaqQueFindNextOdtToSend delivers it; there is no test
// for an empty one here.
void Xcp_SendDaqTxConf(Xcp_DaqList_t* DaqListPtr, uint8 protLayerId) {
  ++Xcp_Cleared[protLayerId].Debug.Xcp_Debug_SendDaqTxConfCtr;
  TransmitSlot(*DaqListPtr, protLayerId);
}

// Called by the application at each event of a channel. The status is 0 when nothing matched, 1
// when the list was served or skipped by its prescaler, and 3 when its queue was full.
extern "C" Xcp_EventChannelStatus_t Xcp_EventChannel(uint16 XcpEventChannelNumber_u16) {
  Xcp_EventChannelStatus_t st{};
  constexpr uint8 pl = 0u;
  Xcp_DaqConfig_t& d = Daq(pl);
  if (Xcp_GlobalNoInit.InitStatus_u8 != 1u || d.DaqState_en != XCP_DAQ_STATE_RUNNING) {
    return st;
  }
  for (uint16 i = 0u; i < d.DaqListCnt_u16; ++i) {
    const Xcp_DaqList_t& l = d.DaqList_p[i];
    if (l.EventChannelNum_u16 == XcpEventChannelNumber_u16 && Running(l)) {
      st.status_u8 |= Xcp_DaqEvent(i, pl);
      // A channel serves one list, the first running one, which agrees with the limit
      // Xcp_CmdGetDaqEventInfo reports.
      break;
    }
  }
  return st;
}

// The channel numbers in these three calls are the ones the master assigns to lists and uses to
// query the event information, so they must keep to the order of the event channel table.
extern "C" void Xcp_EventChannel_2_ms(void) { (void)Xcp_EventChannel(0u); }
extern "C" void Xcp_EventChannel_10_ms(void) { (void)Xcp_EventChannel(1u); }
extern "C" void Xcp_EventChannel_100_ms(void) { (void)Xcp_EventChannel(2u); }

// --- Commands ---------------------------------------------------------------------------

void Xcp_CmdFreeDaq(const PduInfoType*, uint8 protLayerId) {
  Xcp_DaqListStopAll(protLayerId);
  Xcp_InitDaqConfig(protLayerId);
  Daq(protLayerId).DaqState_en = XCP_DAQ_STATE_FREE_DAQ;
  Xcp_SendPosRes(protLayerId);
}

void Xcp_CmdAllocDaq(const PduInfoType* XcpPacket, uint8 protLayerId) {
  Xcp_DaqConfig_t& d = Daq(protLayerId);
  // The allocation commands push the state forward in a fixed order: lists, ODTs, entries. Each
  // area lies behind the previous one, so adding to an earlier one would shift those after it.
  if (d.DaqState_en == XCP_DAQ_STATE_FREE_DAQ) {
    d.DaqState_en = XCP_DAQ_STATE_ALLOC_DAQ;
  }
  if (d.DaqState_en != XCP_DAQ_STATE_ALLOC_DAQ) {
    Xcp_SendErrRes(XCP_ERR_SEQUENCE, protLayerId);
    return;
  }
  const uint16 count = vecu::ReadLe16(&XcpPacket->SduDataPtr[2]);
  if (Xcp_DaqRamSetRam(protLayerId) != XCP_NO_ERROR || !Xcp_DaqRamCheck(protLayerId, count, 0u, 0u)) {
    Xcp_SendErrRes(XCP_ERR_MEMORY_OVERFLOW, protLayerId);
    return;
  }
  d.DaqListCnt_u16 = count;
  for (uint16 i = 0u; i < count; ++i) {
    d.DaqList_p[i] = Xcp_DaqList_t{};
    // Until the mode is set, the list has no transmit id of its own; on CAN 0xFF selects the
    // configured one.
    d.DaqList_p[i].XcpTxPduId = 0xFFu;
  }
  Xcp_SendPosRes(protLayerId);
}

// Gives one list its ODTs as a single block of consecutive absolute numbers, taken from the end of
// those already handed out.
void Xcp_CmdAllocOdt(const PduInfoType* XcpPacket, uint8 protLayerId) {
  Xcp_DaqConfig_t& d = Daq(protLayerId);
  if (d.DaqState_en == XCP_DAQ_STATE_ALLOC_DAQ) {
    d.DaqState_en = XCP_DAQ_STATE_ALLOC_ODT;
  }
  if (d.DaqState_en != XCP_DAQ_STATE_ALLOC_ODT) {
    Xcp_SendErrRes(XCP_ERR_SEQUENCE, protLayerId);
    return;
  }
  const uint16 num = vecu::ReadLe16(&XcpPacket->SduDataPtr[2]);
  const uint8 count = XcpPacket->SduDataPtr[4];
  // Data packets may use identifiers 0 to 251 only, as 0xFC and above mark other packets. With
  // absolute identifiers all lists share that range: 250 ODTs in use and 3 more are refused.
  if (count == 0u || num >= d.DaqListCnt_u16 || count > 252u ||
      (Session(protLayerId).IdFieldType_en == XCP_IDFIELD_ABSOLUTE && d.OdtCnt_u16 + count > 252u)) {
    Xcp_SendErrRes(XCP_ERR_OUT_OF_RANGE, protLayerId);
    return;
  }
  // A list is described by its first ODT and a count, so it cannot be extended later with a second
  // block.
  if (d.DaqList_p[num].OdtCnt_u8 != 0u) {
    Xcp_SendErrRes(XCP_ERR_SEQUENCE, protLayerId);
    return;
  }
  if (!Xcp_DaqRamCheck(protLayerId, 0u, count, 0u)) {
    Xcp_SendErrRes(XCP_ERR_MEMORY_OVERFLOW, protLayerId);
    return;
  }
  Xcp_DaqList_t& l = d.DaqList_p[num];
  l.OdtFirst_u16 = d.OdtCnt_u16;
  l.OdtCnt_u8 = count;
  d.OdtCnt_u16 = static_cast<uint16>(d.OdtCnt_u16 + count);
  for (uint16 o = 0u; o < count; ++o) d.Odt_p[l.OdtFirst_u16 + o] = Xcp_Odt_t{};
  Xcp_SendPosRes(protLayerId);
}

void Xcp_CmdAllocOdtEntry(const PduInfoType* XcpPacket, uint8 protLayerId) {
  Xcp_DaqConfig_t& d = Daq(protLayerId);
  if (d.DaqState_en == XCP_DAQ_STATE_ALLOC_ODT) {
    bool all = true;
    // Entries are accepted only after every list has ODTs, because further ODTs would move the
    // entry arrays.
    for (uint16 i = 0u; i < d.DaqListCnt_u16; ++i) all = all && d.DaqList_p[i].OdtCnt_u8 != 0u;
    if (all) d.DaqState_en = XCP_DAQ_STATE_ALLOC_ODT_ENTRY;
  }
  if (d.DaqState_en != XCP_DAQ_STATE_ALLOC_ODT_ENTRY) {
    Xcp_SendErrRes(XCP_ERR_SEQUENCE, protLayerId);
    return;
  }
  const uint16 num = vecu::ReadLe16(&XcpPacket->SduDataPtr[2]);
  const uint8 odtNum = XcpPacket->SduDataPtr[4];
  const uint8 count = XcpPacket->SduDataPtr[5];
  if ((count == 0u && odtNum != 0u) || num >= d.DaqListCnt_u16 || odtNum >= d.DaqList_p[num].OdtCnt_u8) {
    Xcp_SendErrRes(XCP_ERR_OUT_OF_RANGE, protLayerId);
    return;
  }
  if (count == 0u) {
    Xcp_SendPosRes(protLayerId);
    return;
  }
  Xcp_Odt_t& odt = d.Odt_p[d.DaqList_p[num].OdtFirst_u16 + odtNum];
  // As with the ODTs of a list, the entries of an ODT form one block and can be allocated only
  // once.
  if (odt.OdtEntryCnt_u8 != 0u) {
    Xcp_SendErrRes(XCP_ERR_SEQUENCE, protLayerId);
    return;
  }
  if (!Xcp_DaqRamCheck(protLayerId, 0u, 0u, count)) {
    Xcp_SendErrRes(XCP_ERR_MEMORY_OVERFLOW, protLayerId);
    return;
  }
  // the check moved the entry arrays for the new count; the ODT records stay
  Xcp_Odt_t& placed = d.Odt_p[d.DaqList_p[num].OdtFirst_u16 + odtNum];
  placed.OdtEntryFirst_u16 = d.OdtEntryCnt_u16;
  placed.OdtEntryCnt_u8 = count;
  d.OdtEntryCnt_u16 = static_cast<uint16>(d.OdtEntryCnt_u16 + count);
  Xcp_SendPosRes(protLayerId);
}

// Selects the entry at which the following writes or reads begin. The first call after the last
// allocation also closes the allocation phase.
void Xcp_CmdSetDaqPtr(const PduInfoType* XcpPacket, uint8 protLayerId) {
  Xcp_DaqConfig_t& d = Daq(protLayerId);
  if (d.DaqState_en == XCP_DAQ_STATE_ALLOC_ODT_ENTRY) {
    bool all = true;
    for (uint16 o = 0u; o < d.OdtCnt_u16; ++o) all = all && d.Odt_p[o].OdtEntryCnt_u8 != 0u;
    if (all) {
      // after refused allocations there may be no entry arrays at all
      if (d.OdtEntryCnt_u16 != 0u) {
        // The arrays now have their final place but hold whatever was in that memory. Zeroing them
        // lets Xcp_DaqListFinalize recognise entries that were never written.
        std::memset(d.OdtEntryAdr_p, 0, d.OdtEntryCnt_u16 * 4u);
        std::memset(d.OdtEntrySize_p, 0, d.OdtEntryCnt_u16);
      }
      d.DaqState_en = XCP_DAQ_STATE_WRITE_DAQ;
    }
  }
  const uint16 num = vecu::ReadLe16(&XcpPacket->SduDataPtr[2]);
  const uint8 odtNum = XcpPacket->SduDataPtr[4];
  const uint8 entry = XcpPacket->SduDataPtr[5];
  Xcp_ErrorCode err = XCP_NO_ERROR;
  // The order matters: each number is checked before it is used as an index for the next.
  if (num >= d.DaqListCnt_u16 || odtNum >= d.DaqList_p[num].OdtCnt_u8 ||
      entry >= d.Odt_p[d.DaqList_p[num].OdtFirst_u16 + odtNum].OdtEntryCnt_u8) {
    err = XCP_ERR_OUT_OF_RANGE;
  } else if (d.DaqState_en <= XCP_DAQ_STATE_ALLOC_ODT_ENTRY) {
    err = XCP_ERR_SEQUENCE;
  }
  if (err != XCP_NO_ERROR) {
    // An empty selection has position and end both at 0, so a write or read after a failed
    // selection is refused and does not continue at the old place.
    d.SelectedOdtEntry = Xcp_SelectedOdtEntry_t{};
    Xcp_SendErrRes(err, protLayerId);
    return;
  }
  const uint16 abs = static_cast<uint16>(d.DaqList_p[num].OdtFirst_u16 + odtNum);
  const Xcp_Odt_t& odt = d.Odt_p[abs];
  // Positions count through the entry arrays of all ODTs. For an ODT with first entry 10 and 4
  // entries, entry 1 gives position 11 and end 14, which leaves room for three writes.
  d.SelectedOdtEntry.OdtEntryPos_u16 = static_cast<uint16>(odt.OdtEntryFirst_u16 + entry);
  d.SelectedOdtEntry.OdtEntryMax_u16 = static_cast<uint16>(odt.OdtEntryFirst_u16 + odt.OdtEntryCnt_u8);
  d.SelectedOdtEntry.DaqListNum_u16 = num;
  d.SelectedOdtEntry.AbsOdtNum_u16 = abs;
  Xcp_SendPosRes(protLayerId);
}

void Xcp_CmdWriteDaq(const PduInfoType* XcpPacket, uint8 protLayerId) {
  Xcp_ErrorCode err = WriteDaqAllowed(protLayerId);
  if (err == XCP_NO_ERROR) {
    err = Xcp_DaqWriteDaq(protLayerId, vecu::ReadLe32(&XcpPacket->SduDataPtr[4]), XcpPacket->SduDataPtr[2]);
  }
  Answer(err, protLayerId);
}

void Xcp_CmdWriteDaqMultiple(const PduInfoType* XcpPacket, uint8 protLayerId) {
  // One element already needs 2 + 8 = 10 bytes, so the command cannot exist on a connection with
  // shorter packets.
  if (Session(protLayerId).MaxCto_u8 <= 9u) {
    Xcp_SendErrRes(XCP_ERR_CMD_UNKNOWN, protLayerId);
    return;
  }
  const uint8 n = XcpPacket->SduDataPtr[1];
  // The element count comes from the master and is checked against the received length before any
  // element is read; two elements need 18 bytes.
  if (XcpPacket->SduLength < 2u + 8u * n) {
    Xcp_SendErrRes(XCP_ERR_CMD_SYNTAX, protLayerId);
    return;
  }
  Xcp_ErrorCode err = WriteDaqAllowed(protLayerId);
  // Stops at the first refused element; those before it stay written and the position stays on the
  // one refused.
  for (uint8 i = 0u; i < n && err == XCP_NO_ERROR; ++i) {
    const uint8* e = &XcpPacket->SduDataPtr[2u + 8u * i];
    err = Xcp_DaqWriteDaq(protLayerId, vecu::ReadLe32(&e[2]), e[1]);
  }
  Answer(err, protLayerId);
}

// Uses and advances the same position as the writes, so repeated calls walk through an ODT until
// its end.
void Xcp_CmdReadDaq(const PduInfoType*, uint8 protLayerId) {
  Xcp_DaqConfig_t& d = Daq(protLayerId);
  Xcp_SelectedOdtEntry_t& sel = d.SelectedOdtEntry;
  if (sel.OdtEntryPos_u16 >= sel.OdtEntryMax_u16) {
    Xcp_SendErrRes(XCP_ERR_WRITE_PROTECTED, protLayerId);
    return;
  }
  if (d.DaqState_en <= XCP_DAQ_STATE_ALLOC_ODT_ENTRY) {
    Xcp_SendErrRes(XCP_ERR_SEQUENCE, protLayerId);
    return;
  }
  uint8* r = Fill(protLayerId, 8u);
  // The value 0xFF in the bit offset means a plain element without a bit selection.
  r[1] = 0xFFu;
  r[2] = d.OdtEntrySize_p[sel.OdtEntryPos_u16];
  vecu::WriteLe32(&r[4], d.OdtEntryAdr_p[sel.OdtEntryPos_u16]);
  ++sel.OdtEntryPos_u16;
  Xcp_SendRes(protLayerId);
}

// Gives a list its event channel, prescaler and priority. This works once per list until the
// configuration is freed, which lets finalised lengths rely on the timestamp flag.
void Xcp_CmdSetDaqListMode(const PduInfoType* XcpPacket, uint8 protLayerId) {
  Xcp_DaqConfig_t& d = Daq(protLayerId);
  const uint8* b = XcpPacket->SduDataPtr;
  const uint8 mode = b[1];
  const uint16 num = vecu::ReadLe16(&b[2]);
  Xcp_ErrorCode err = XCP_NO_ERROR;
  if (d.DaqState_en == XCP_DAQ_STATE_RUNNING) {
    err = XCP_ERR_DAQ_ACTIVE;
  } else if (num >= d.DaqListCnt_u16 || b[6] == 0u) {
    err = XCP_ERR_OUT_OF_RANGE;
  } else if ((mode & 0xEDu) != 0u) {
    err = XCP_ERR_MODE_NOT_VALID;
  } else if ((d.DaqList_p[num].Flags_u8 & XCP_DAQLIST_FLAG_MODE_SET) != 0u) {
    err = XCP_ERR_SEQUENCE;
  } else if ((mode & XCP_DAQLIST_MODE_STIM) != 0u) {
    err = XCP_ERR_MODE_NOT_VALID;
  } else if (!Xcp_DaqRamCheck(protLayerId, 0u, 0u, 0u)) {
    err = XCP_ERR_MEMORY_OVERFLOW;
  }
  if (err != XCP_NO_ERROR) {
    Xcp_SendErrRes(err, protLayerId);
    return;
  }
  Xcp_DaqList_t& l = d.DaqList_p[num];
  const uint8 tl = Session(protLayerId).ConnectedTlId_u8;
  l.Flags_u8 |= XCP_DAQLIST_FLAG_MODE_SET;
  l.Mode_u8 = mode;
  l.EventChannelNum_u16 = vecu::ReadLe16(&b[4]);
  l.Prescaler_u8 = b[6];
  l.Priority_u8 = b[7];
  // The packet id 0xFB asks the connected transport layer for the id it uses for data packets.
  l.XcpTxPduId = Xcp_PlCfgConst.TlCfg[tl].TLGetTxPduId_pfct(0xFBu, l.EventChannelNum_u16, tl);
  Xcp_SendPosRes(protLayerId);
}

void Xcp_CmdGetDaqListMode(const PduInfoType* XcpPacket, uint8 protLayerId) {
  Xcp_DaqConfig_t& d = Daq(protLayerId);
  const uint16 num = vecu::ReadLe16(&XcpPacket->SduDataPtr[2]);
  if (num >= d.DaqListCnt_u16) {
    Xcp_SendErrRes(XCP_ERR_OUT_OF_RANGE, protLayerId);
    return;
  }
  const Xcp_DaqList_t& l = d.DaqList_p[num];
  uint8* r = Fill(protLayerId, 8u);
  r[1] = l.Mode_u8;
  vecu::WriteLe16(&r[4], l.EventChannelNum_u16);
  r[6] = l.Prescaler_u8;
  r[7] = l.Priority_u8;
  Xcp_SendRes(protLayerId);
}

void Xcp_CmdStartStopDaqList(const PduInfoType* XcpPacket, uint8 protLayerId) {
  Xcp_DaqConfig_t& d = Daq(protLayerId);
  // The first start, stop or select request ends the writing of entries, even if the request
  // itself is then refused.
  if (d.DaqState_en == XCP_DAQ_STATE_WRITE_DAQ) {
    d.DaqState_en = XCP_DAQ_STATE_PREPARE_START;
  }
  const uint8 mode = XcpPacket->SduDataPtr[1];
  const uint16 num = vecu::ReadLe16(&XcpPacket->SduDataPtr[2]);
  Xcp_ErrorCode err = XCP_NO_ERROR;
  if (mode > 2u) {
    err = XCP_ERR_MODE_NOT_VALID;
  } else if (num >= d.DaqListCnt_u16) {
    err = XCP_ERR_OUT_OF_RANGE;
  } else if (d.DaqState_en <= XCP_DAQ_STATE_WRITE_DAQ) {
    err = XCP_ERR_SEQUENCE;
  } else {
    err = Xcp_DaqStartStopDaqList(protLayerId, mode, num);
  }
  if (err != XCP_NO_ERROR) {
    Xcp_SendErrRes(err, protLayerId);
    return;
  }
  uint8* r = Fill(protLayerId, 2u);
  // With absolute identifiers the master needs the list's first ODT number to assign incoming
  // packets; the relative forms carry the list number themselves, so 0 is enough.
  r[1] = Session(protLayerId).IdFieldType_en == XCP_IDFIELD_ABSOLUTE
             ? static_cast<uint8>(d.DaqList_p[num].OdtFirst_u16)
             : 0u;
  Xcp_SendRes(protLayerId);
}

// Starts or stops all selected lists together, or stops everything with mode 0. The queues are
// laid out first if needed, which requires an earlier request for a single list to have closed the
// writing phase.
void Xcp_CmdStartStopSynch(const PduInfoType* XcpPacket, uint8 protLayerId) {
  Xcp_DaqConfig_t& d = Daq(protLayerId);
  Xcp_ErrorCode err = Xcp_DaqTriggerStateStartStop(protLayerId);
  const uint8 mode = XcpPacket->SduDataPtr[1];
  if (err == XCP_NO_ERROR && mode > 2u) {
    err = XCP_ERR_MODE_NOT_VALID;
  }
  if (err != XCP_NO_ERROR) {
    Xcp_SendErrRes(err == XCP_ERR_ACCESS_DENIED ? XCP_ERR_DAQ_CONFIG : err, protLayerId);
    return;
  }
  if (mode == 0u) {
    Xcp_DaqListStopAll(protLayerId);
  } else {
    bool any = false;
    for (uint16 i = 0u; i < d.DaqListCnt_u16; ++i) {
      Xcp_DaqList_t& l = d.DaqList_p[i];
      if ((l.Mode_u8 & XCP_DAQLIST_MODE_SELECTED) == 0u) continue;
      if (mode == 1u && !Running(l)) {
        Xcp_DaqListStart(l);
        // A start uses up the selection here; for a stop, Xcp_DaqListStop clears it together with
        // the running flag.
        l.Mode_u8 = static_cast<uint8>(l.Mode_u8 & ~XCP_DAQLIST_MODE_SELECTED);
        any = true;
      } else if (mode == 2u) {
        Xcp_DaqListStop(l);
        any = true;
      }
    }
    // With no list affected, the state and the priority list stay as they are and the answer is
    // still positive.
    if (any) {
      Xcp_DaqCalculatePriorityList(protLayerId);
      d.DaqState_en = (mode == 1u || AnyRunning(protLayerId)) ? XCP_DAQ_STATE_RUNNING : XCP_DAQ_STATE_READY_TO_RUN;
    }
  }
  Xcp_SendPosRes(protLayerId);
}

// Single lists cannot be cleared; Xcp_CmdFreeDaq releases all of them together.
void Xcp_CmdClearDaqList(const PduInfoType*, uint8 protLayerId) { Xcp_SendErrRes(XCP_ERR_OUT_OF_RANGE, protLayerId); }

void Xcp_CmdGetDaqClock(const PduInfoType*, uint8 protLayerId) {
  const uint8 size = TsSize(protLayerId);
  if (size == 0u) {
    Xcp_SendErrRes(XCP_ERR_CMD_UNKNOWN, protLayerId);
    return;
  }
  uint32 ts = XcpAppl_GetTimestamp();
  // The clock is cut to the width used in the samples, so the master can compare the two values
  // directly.
  if (size == 1u) ts &= 0xFFu;
  if (size == 2u) ts &= 0xFFFFu;
  uint8* r = Fill(protLayerId, 8u);
  vecu::WriteLe32(&r[4], ts);
  Xcp_SendRes(protLayerId);
}

void Xcp_CmdGetDaqProcessorInfo(const PduInfoType*, uint8 protLayerId) {
  const Xcp_PL_TL_Cfg_t& cfg = Xcp_TlCfg(protLayerId);
  uint8* r = Fill(protLayerId, 8u);
  r[1] = static_cast<uint8>(0x03u | (cfg.TimestampType_en != XCP_TIMESTAMP_NONE ? 0x10u : 0u) |
                            (static_cast<uint8>(cfg.OverloadType_en) << 6));
  vecu::WriteLe16(&r[2], 0xFFFFu);
  vecu::WriteLe16(&r[4], XCP_NUM_EVENT_CHANNELS);
  r[6] = 0u;
  // The identifier type is stored as its size from 1 to 4 and reported from 0 to 3 in the top two
  // bits, so a size of 4 gives 0xC0.
  r[7] = static_cast<uint8>((static_cast<uint8>(cfg.OdtOptimizationType_en) & 0x0Fu) | 0x20u |
                            ((static_cast<uint8>(Session(protLayerId).IdFieldType_en) - 1u) << 6));
  Xcp_SendRes(protLayerId);
}

void Xcp_CmdGetDaqResolutionInfo(const PduInfoType*, uint8 protLayerId) {
  uint8* r = Fill(protLayerId, 8u);
  r[1] = 1u;
  r[2] = 0xFFu;
  r[3] = 1u;
  r[4] = 0xFFu;
  // The low three bits carry the timestamp size, so two bytes give 0x72.
  r[5] = static_cast<uint8>((TsSize(protLayerId) & 7u) | 0x70u);  // unit 10 ms
  vecu::WriteLe16(&r[6], 1u);
  Xcp_SendRes(protLayerId);
}

void Xcp_CmdGetDaqEventInfo(const PduInfoType* XcpPacket, uint8 protLayerId) {
  const uint16 ch = vecu::ReadLe16(&XcpPacket->SduDataPtr[2]);
  // The channel number indexes the configuration table below, so the limit is checked first.
  if (ch >= XCP_NUM_EVENT_CHANNELS) {
    Xcp_SendErrRes(XCP_ERR_OUT_OF_RANGE, protLayerId);
    return;
  }
  const Xcp_EventChannel_Cfg_t& ev = Xcp_PlCfgConst.EventChannelCfg[ch];
  uint8* r = Fill(protLayerId, 7u);
  r[1] = static_cast<uint8>(ev.EventChannelDirection_u8 | (static_cast<uint8>(Xcp_TlCfg(protLayerId).Consistency_en) << 6));
  // One list per channel, since Xcp_EventChannel ends its search at the first running list it
  // finds.
  r[2] = 1u;
  r[3] = 0u;
  r[4] = ev.EventChannelTimeCycle_u8;
  r[5] = ev.EventChannelTimeUnit_u8;
  r[6] = ev.EventChannelPriority_u8;
  Xcp_SendRes(protLayerId);
}
