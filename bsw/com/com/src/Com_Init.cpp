// Module state and initialisation of the signal-based communication module.
#include "Com_Prv.h"
#include "Det.h"
#include "Os.h"

extern "C" {

// Set to COM_INIT by the last statement of Com_Init and back by the first step of Com_DeInit;
// services compare it before they touch module state.
Com_StatusType Com_Uninit_Flag = COM_UNINIT;
// Last applied group states, one bit per group. The per-I-PDU counters must match these bits,
// because later changes are applied as differences against them.
Com_IpduGroupVector Com_IpduGrpVector;
Com_IpduGroupVector Com_IpduGrpVector_DM;

// Every exclusive area of the module is the same nesting interrupt lock.
#define COM_DEFINE_AREA(name)                                   \
  void SchM_Enter_Com_##name(void) { Os_SuspendAllInterrupts(); } \
  void SchM_Exit_Com_##name(void) { Os_ResumeAllInterrupts(); }
// Expands to one Enter/Exit pair per listed area. The lock has to nest: CopySources holds one area
// while Com_PackRxSignalGrpGwBufferData enters and leaves another.
COM_EXCLUSIVE_AREAS(COM_DEFINE_AREA)
#undef COM_DEFINE_AREA

}  // extern "C"

void Com_ReportDevError(uint8 serviceId, uint8 errorId) {
  (void)Det_ReportError(COM_MODULE_ID, COM_INSTANCE_ID, serviceId, errorId);
}

// Checks in fixed order and reports only the first failure: initialisation, then the id, then the
// pointers. Valid ids are 0 to count - 1, so a count of 0 rejects every id.
bool Com_CheckService(uint8 serviceId, uint32 id, uint32 count, bool pointersPresent) {
  if (Com_Uninit_Flag != COM_INIT) {
    Com_ReportDevError(serviceId, COM_E_UNINIT);
    return false;
  }
  if (id >= count) {
    Com_ReportDevError(serviceId, COM_E_PARAM);
    return false;
  }
  if (!pointersPresent) {
    Com_ReportDevError(serviceId, COM_E_PARAM_POINTER);
    return false;
  }
  return true;
}

namespace {

void InitRxIpdu(PduIdType rx) {
  const Com_Prv_xRxIpduInfoCfg_tst& cfg = Com_Prv_xRxIpduCfg_acst[rx];
  // Zero matches the empty group vectors that Com_Init sets up first; a leftover count would keep
  // the I-PDU started after its last group stops.
  Com_IpduCounter_s[rx] = 0u;
  Com_IpduCounter_DM[rx] = 0u;
  Com_RxIpduRam_s[rx].RxFlags = 0u;
  Com_RxIpduRam_s[rx].RxIPduLength = 0u;
  Com_RxIpduRam_s[rx].RxTicks_u16 = COM_TIMER_STOPPED;
  for (uint32 s = cfg.RxSigId_Index; s < static_cast<uint32>(cfg.RxSigId_Index) + cfg.No_Of_Sig_Ref; ++s) {
    Com_ReplaceRxSignalByInit(&Com_Prv_xRxSigCfg_acst[s]);
    // Clears only the gateway bit, so the init value just stored is not routed as if it had been
    // received.
    Com_RxSignalFlag[s] = static_cast<uint8>(Com_RxSignalFlag[s] & ~COM_RXSIG_GWUPDATED);
  }
  for (uint32 g = cfg.FirstRxSigGrp_Index; g < static_cast<uint32>(cfg.FirstRxSigGrp_Index) + cfg.No_Of_SigGrp_Ref;
       ++g) {
    Com_InternalSigGrpReplaceToInit(&Com_Prv_xRxSigGrpCfg_acst[g]);
    Com_RxSignalGrpFlag[g] = static_cast<uint8>(Com_RxSignalGrpFlag[g] & ~COM_RXSIG_GWUPDATED);
  }
}

// Seeds the old values with the init value, so a first write of that same value does not count as
// a change. An index beyond its table is skipped.
void StoreTxFilterInit(uint8 filterAlgo, uint8 filterIndex, boolean trigOnChange, uint8 oldValIndex, uint32 value) {
  if ((filterAlgo == COM_FILTER_NEW_DIFFERS_OLD) && (filterIndex < Com_Prv_xCfgSizes.sizeFOldVal)) {
    Com_F_OldVal[filterIndex] = value;
  }
  if ((trigOnChange != FALSE) && (oldValIndex < Com_Prv_xCfgSizes.sizeOldValTrigOnChng)) {
    Com_OldValTrigOnChng[oldValIndex] = value;
  }
}

// Puts a transmit I-PDU into its start state: padding, then every signal's and
// group signal's init value (into the I-PDU or a group's shadow buffer), the
// filters' and trigger-on-change old values, and cleared update bits where the
// I-PDU clears them after sending.
void InitTxIpdu(PduIdType tx) {
  const Com_Prv_xTxIpduInfoCfg_tst& cfg = Com_Prv_xTxIpduCfg_acst[tx];
  Com_TxIpduRamData& ram = Com_TxIpduRam_s[tx];
  const boolean clearsUpdateBits = (COM_TXIPDU_UBPOLICY(cfg.txIPduFields) != 0u) ? TRUE : FALSE;
  // Tx counters follow the Rx ones in the same array: with 10 Rx I-PDUs, Tx I-PDU 2 uses entry 12.
  Com_IpduCounter_s[Com_NumRxIpdu() + tx] = 0u;
  ram.Com_TxFlags = 0u;
  ram.Com_DynLength = 0u;
  ram.CurrentTxModePtr = cfg.Com_TMConstPtr;
  // Padding goes in first because the signals overwrite their own bits afterwards; bits no signal
  // covers keep it.
  for (uint32 i = 0u; i < cfg.Size; ++i) {
    cfg.BuffPtr[i] = cfg.PaddingByte;
  }
  ram.Com_TransMode = static_cast<uint8>((1u << COM_TRANSMODE_SEL_SHIFT) | COM_TXMODE_NONE);
  ram.Com_TickTxTimeout = 0u;
  ram.Com_TMSTrueCounter_u8 = 0u;
  ram.Com_n = 0u;
  ram.Com_MinDelayTick = 0u;

  for (uint32 s = cfg.TxSigId_Index; s < static_cast<uint32>(cfg.TxSigId_Index) + cfg.No_Of_Sig_Ref; ++s) {
    const Com_Prv_xTxSigCfg_tst& sig = Com_Prv_xTxSigCfg_acst[s];
    Com_InitializePduBuffWithSignalInitValue(cfg.BuffPtr, sig.Init_Val, sig.Bit_Pos, sig.BitSize,
                                             COM_GEN_TYPE(sig.General), COM_GEN_ENDIAN(sig.General));
    StoreTxFilterInit(COM_TXSIG_FILTER(sig.txSignalFields), sig.Filter_Index,
                      (COM_TXSIG_TRANSPROP(sig.txSignalFields) == COM_TRANSPROP_TRIGGERED_ON_CHANGE) ? TRUE : FALSE,
                      sig.OldValue_Index, sig.Init_Val);
    // Needed even though no sender has set the bit yet: a padding byte of 0xFF would leave it at
    // 1.
    if ((clearsUpdateBits != FALSE) && COM_GEN_UPDATEBIT(sig.General)) {
      Com_PackSignal(COM_LITTLEENDIAN, sig.Update_Bit_Pos, 1u, 0u, cfg.BuffPtr);
    }
  }
  for (uint32 g = cfg.FirstTxSigGrp_Index; g < static_cast<uint32>(cfg.FirstTxSigGrp_Index) + cfg.No_Of_SigGrp_Ref;
       ++g) {
    const Com_Prv_xTxSigGrpCfg_tst& grp = Com_Prv_xTxSigGrpCfg_acst[g];
    const boolean array = COM_TXSG_ARRAY(grp.txSignalGrpFields) ? TRUE : FALSE;
    Com_TxSignalGrpFlag[g] = static_cast<uint8>(Com_TxSignalGrpFlag[g] & ~0x02u);
    for (uint32 k = grp.FirstGrpSig_Index; k < static_cast<uint32>(grp.FirstGrpSig_Index) + grp.No_Of_GrpSig; ++k) {
      const Com_Prv_xTxGrpSigCfg_tst& gs = Com_Prv_xTxGrpSigCfg_acst[k];
      const uint8 type = COM_GEN_TYPE(gs.txGrpSigFields);
      // Array groups have their init values packed straight into the I-PDU. For the others they go
      // into the typed shadow buffers, which Com_ShadowBuffToIpduBuff copies over once the loop
      // has filled them all.
      if (array != FALSE) {
        Com_InitializePduBuffWithSignalInitValue(cfg.BuffPtr, gs.Init_Val, gs.Bit_Pos, gs.BitSize, type,
                                                 COM_GEN_ENDIAN(gs.txGrpSigFields));
      } else if (type == COM_UINT8_N) {
        Com_ByteCopyInit(&Com_TxGrpSigType_u8[gs.TxGrpSigBuff_Index], gs.Init_Val, gs.BitSize);
      } else {
        // Halving joins neighbouring type numbers: 2 and 3 use the 16-bit buffer, 4, 5, 12 and 13
        // the 32-bit one, and the remaining types the 8-bit one.
        switch (type / 2u) {
          case 1u:
            Com_TxGrpSigType_u16[gs.TxGrpSigBuff_Index] = static_cast<uint16>(gs.Init_Val);
            break;
          case 2u:
          case 6u:
            Com_TxGrpSigType_u32[gs.TxGrpSigBuff_Index] = gs.Init_Val;
            break;
          default:
            Com_TxGrpSigType_u8[gs.TxGrpSigBuff_Index] = static_cast<uint8>(gs.Init_Val);
            break;
        }
      }
      StoreTxFilterInit(gs.Filter_Algo, gs.Filter_Index, COM_TXGS_TRIGONCHANGE(gs.txGrpSigFields) ? TRUE : FALSE,
                        gs.OldValue_Index, gs.Init_Val);
    }
    if (COM_TXSIG_TRANSPROP(grp.txSignalGrpFields) == COM_TRANSPROP_TRIGGERED_ON_CHANGE) {
      Com_TxSignalGrpFlag[g] = static_cast<uint8>(Com_TxSignalGrpFlag[g] & ~0x01u);
    }
    if (array == FALSE) {
      Com_ShadowBuffToIpduBuff(static_cast<Com_SignalGroupIdType>(g));
    }
    if ((clearsUpdateBits != FALSE) && COM_TXSG_UPDATEBIT(grp.txSignalGrpFields)) {
      Com_PackSignal(COM_LITTLEENDIAN, grp.Update_Bit_Pos, 1u, 0u, cfg.BuffPtr);
    }
  }
}

}  // namespace

extern "C" {

// Does not look at Com_Uninit_Flag, so a second call resets everything again. Group vectors and
// counters are both zeroed, which leaves each I-PDU stopped until Com_IpduGroupControl starts one
// of its groups.
void Com_Init(const Com_ConfigType* ConfigPtr) {
  (void)ConfigPtr;  // the configuration is compiled in
  Com_InitGwQueue();
  for (uint32 i = 0u; i < sizeof(Com_IpduGroupVector); ++i) {
    Com_IpduGrpVector[i] = 0u;
    Com_IpduGrpVector_DM[i] = 0u;
  }
  for (uint32 i = 0u; i < Com_Prv_xCfgSizes.sizeOneEveryN; ++i) {
    Com_OneEveryN[i] = Com_OneEveryN_Const[i];
  }
  for (PduIdType rx = 0u; rx < Com_NumRxIpdu(); ++rx) {
    InitRxIpdu(rx);
  }
  for (PduIdType tx = 0u; tx < Com_NumTxIpdu(); ++tx) {
    InitTxIpdu(tx);
  }
  // Last, so services keep refusing calls until queue, buffers and counters are ready.
  Com_Uninit_Flag = COM_INIT;
}

// Calls in uninitialised state are ignored without a report. Signal values and I-PDU buffers are
// left as they are; Com_Init rewrites them.
void Com_DeInit(void) {
  if (Com_Uninit_Flag != COM_INIT) {
    return;
  }
  // First, so that a service interrupting the cleanup is refused rather than working on
  // half-cleared state.
  Com_Uninit_Flag = COM_UNINIT;
  for (uint32 i = 0u; i < sizeof(Com_IpduGroupVector); ++i) {
    Com_IpduGrpVector[i] = 0u;
    Com_IpduGrpVector_DM[i] = 0u;
  }
  for (PduIdType tx = 0u; tx < Com_NumTxIpdu(); ++tx) {
    Com_TxIpduRamData& ram = Com_TxIpduRam_s[tx];
    Com_IpduCounter_s[Com_NumRxIpdu() + tx] = 0u;
    ram.Com_TickTxTimeout = 0u;
    ram.Com_n = 0u;
    ram.Com_MinDelayTick = 0u;
    ram.Com_TxFlags = static_cast<uint16>(ram.Com_TxFlags & ~(COM_TX_CONFIRMED | COM_TX_DM_RUNNING | COM_TX_DEFERRED));
    ram.Com_TransMode = static_cast<uint8>(ram.Com_TransMode & ~COM_TRANSMODE_SEL_MASK);
  }
  for (PduIdType rx = 0u; rx < Com_NumRxIpdu(); ++rx) {
    Com_RxIpduRam_s[rx].RxFlags = static_cast<uint8>(Com_RxIpduRam_s[rx].RxFlags & ~COM_RX_INDICATED);
    Com_IpduCounter_s[rx] = 0u;
    Com_IpduCounter_DM[rx] = 0u;
  }
}

Com_StatusType Com_GetStatus(void) { return Com_Uninit_Flag; }

// Returns 0 whether or not the module is initialised; only the error report differs.
uint32 Com_GetConfigurationId(void) {
  if (Com_Uninit_Flag != COM_INIT) {
    Com_ReportDevError(COMServiceId_GetConfigurationId, COM_E_UNINIT);
  }
  return 0u;
}

}  // extern "C"
