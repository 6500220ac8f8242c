// The PDU router's interface gateway: received PDUs forwarded unchanged to
// another bus, and the FIFO in front of a trigger-transmit interface (LIN),
// which hands out its oldest element when the interface fetches its data.
#include <cstring>

#include "PduR_Prv.h"

namespace {

struct Fifo {
  const PduR_GT_If* gw;
  const PduR_FIFO_fixed* fixed;
};

// Accepts only gateway numbers whose buffer really is a FIFO. Callers may use out only when this
// returns true.
bool FifoOf(PduIdType gwayId, Fifo& out) {
  if (PduR_Base == nullptr || gwayId >= PduR_Base->totalNoOfGwIfRps) {
    return false;
  }
  out.gw = &PduR_Base->gwIf[gwayId];
  if (out.gw->isFifoType != TRUE) {
    return false;
  }
  out.fixed = static_cast<const PduR_FIFO_fixed*>(out.gw->buffer);
  return true;
}

// Turns an element pointer into its index in eltLen. With eltSize 8, begin + 16 gives 2.
uint8 IndexOf(const PduR_FIFO_fixed& f, const uint8* element) {
  return static_cast<uint8>((element - f.begin) / f.eltSize);
}

// Steps one element on and wraps at the end. With eltSize 8 and nrElts 3, begin + 16 leads back to
// begin.
uint8* Next(const PduR_FIFO_fixed& f, uint8* element) {
  element += f.eltSize;
  return element == f.begin + f.eltSize * f.nrElts ? f.begin : element;
}

void Reset(const PduR_FIFO_fixed& f) {
  f.dyn->readPtr = f.begin;
  f.dyn->writePtr = f.begin;
  f.dyn->used = 0u;
  f.dyn->txConfPending = 0u;
}

// Requires PduR_Base to be set, which its callers check first.
Std_ReturnType Transmit(uint8 transmitId, PduIdType loId, const PduInfoType* info) {
  if (transmitId >= PDUR_CFG_NUM_LO_TRANSMIT) {
    return E_NOT_OK;
  }
  const auto transmit = PduR_Base->PduR_RPTablesPtr->loTxTablePtr[transmitId].PduR_loTransmitFunc;
  return transmit != nullptr ? transmit(loId, info) : E_NOT_OK;
}

}  // namespace

extern "C" {

void PduR_GF_If_RxIndication_Func(PduIdType gwayId, const PduInfoType* data) {
  if (PduR_Base == nullptr || gwayId >= PDUR_CFG_NUM_GW_IF_TX) {
    return;
  }
  const PduR_GT_IfTx& gw = PduR_Base->gwIfTx[gwayId];
  (void)Transmit(gw.transmitID, gw.loId, data);
}

// Stores a PDU and requests sending only if nothing is in flight. Otherwise the confirmation
// function sends it later.
Std_ReturnType PduR_GF_TTIf_FIFO_Transmit_Func(PduIdType gwayId, const PduInfoType* info) {
  Fifo fifo;
  if (info == nullptr || !FifoOf(gwayId, fifo)) {
    return E_OK;
  }
  const PduR_FIFO_fixed& f = *fifo.fixed;
  // Cut to the element size, so 12 bytes become 8 when eltSize is 8.
  PduLengthType length = info->SduLength < f.eltSize ? info->SduLength : f.eltSize;
  if (info->SduDataPtr == nullptr) {
    length = 0u;
  }
  bool transmit = false;
  SchM_Enter_PduR_LockIFGatewayTriggerTxNoNest();
  f.dyn->actLen = length;
  if (f.dyn->txConfPending == 0u) {
    f.dyn->txConfPending = 1u;
    transmit = true;
  } else if (f.dyn->used == f.nrElts) {
    // Full while the interface still sends: the stored PDUs are dropped
    // and the new one goes out at once.
    f.dyn->writePtr = f.dyn->readPtr;
    // The increment below brings used to 1, counting just the new PDU. txConfPending stays set.
    f.dyn->used = 0u;
    transmit = true;
  }
  if (length > 0u) {
    std::memcpy(f.dyn->writePtr, info->SduDataPtr, length);
  }
  // Must precede the step of writePtr, which would otherwise select the next element's length.
  f.eltLen[IndexOf(f, f.dyn->writePtr)] = length;
  f.dyn->writePtr = Next(f, f.dyn->writePtr);
  ++f.dyn->used;
  SchM_Exit_PduR_LockIFGatewayTriggerTxNoNest();
  // The request is made after leaving the lock. The PDU is already stored, so the interface can
  // fetch it during this call.
  if (transmit) {
    const PduInfoType out{info->SduDataPtr, length};
    // No confirmation will follow a refused request, so the FIFO is emptied; a pending flag left
    // set would hold back later PDUs.
    if (Transmit(fifo.gw->transmitID, fifo.gw->loId, &out) != E_OK) {
      SchM_Enter_PduR_LockIFGatewayTriggerTxNoNest();
      Reset(f);
      SchM_Exit_PduR_LockIFGatewayTriggerTxNoNest();
    }
  }
  return E_OK;
}

Std_ReturnType PduR_GF_TTIf_FIFO_TriggerTransmit_Func(PduIdType gwayId, PduInfoType* dataPtr) {
  Fifo fifo;
  if (dataPtr == nullptr || dataPtr->SduDataPtr == nullptr || !FifoOf(gwayId, fifo)) {
    return E_OK;
  }
  const PduR_FIFO_fixed& f = *fifo.fixed;
  SchM_Enter_PduR_LockIFGatewayTriggerTxNoNest();
  // Copies the oldest element without removing it. readPtr moves only at the confirmation, so a
  // repeated fetch gets the same data.
  const PduLengthType length = f.eltLen[IndexOf(f, f.dyn->readPtr)];
  std::memcpy(dataPtr->SduDataPtr, f.dyn->readPtr, length);
  dataPtr->SduLength = length;
  SchM_Exit_PduR_LockIFGatewayTriggerTxNoNest();
  return E_OK;
}

void PduR_GF_TTIf_FIFO_TxConfirmation_Func(PduIdType gwayId) {
  Fifo fifo;
  if (!FifoOf(gwayId, fifo)) {
    return;
  }
  const PduR_FIFO_fixed& f = *fifo.fixed;
  SchM_Enter_PduR_LockIFGatewayTriggerTxConf();
  // Repeats only when a transmit is refused. That element is dropped and the next one tried.
  while (f.dyn->txConfPending != 0u) {
    // The confirmed element was the last one. Clearing the flag lets the next PDU go out at once.
    if (f.dyn->used <= 1u) {
      f.dyn->writePtr = f.dyn->readPtr;
      f.dyn->used = 0u;
      f.dyn->txConfPending = 0u;
      break;
    }
    // Releases the confirmed element before the next is requested, so a fetch made during that
    // request already sees the new one.
    f.dyn->readPtr = Next(f, f.dyn->readPtr);
    --f.dyn->used;
    const PduInfoType next{f.dyn->readPtr, f.eltLen[IndexOf(f, f.dyn->readPtr)]};
    if (Transmit(fifo.gw->transmitID, fifo.gw->loId, &next) == E_OK) {
      break;
    }
  }
  SchM_Exit_PduR_LockIFGatewayTriggerTxConf();
}

void PduR_GF_DDIf_NoBuf_TxConfirmation_Func(PduIdType gwayId) { (void)gwayId; }

// Table entry for PDUs with no data to fetch. It leaves dataPtr untouched and refuses.
Std_ReturnType PduR_NF_TriggerTransmit_Func(PduIdType id, PduInfoType* dataPtr) {
  (void)id;
  (void)dataPtr;
  return E_NOT_OK;
}

Std_ReturnType PduR_invId_UpCancelTransmit(PduIdType id) {
  (void)id;
  return E_NOT_OK;
}

}  // extern "C"
