// The SPI handler/driver's services. The state and the transmission engine
// live in the controller device (SpiDevice.cpp).
#include "Spi.h"

#include "SpiDevice.h"
#include "woboVM.h"

// SpiDevice sets this through the pointer handed to its constructor, so GetState and SetState work
// on this one variable.
Spi_StatusType Spi_DriverState = SPI_UNINIT;
// Looked at only when a transmission is requested: in the Error state both transmit services
// answer E_NOT_OK without a DET report, while sequences already in transmission go on.
Spi_StatusRegisterType SpiHwStatusRegister = SPI_STATUS_REGISTER_NORMAL;
// When set, it is called once per turn of the wait loop in Spi_Impl_SyncTransmit, after the engine
// has run.
Spi_NotificationType Spi_Impl_SyncTxHook = nullptr;

namespace {

// Returns E_NOT_OK so that a service can report and leave in one statement.
Std_ReturnType Error(uint8 api, uint8 error) {
  Spi.ReportDETError(SPI_INSTANCE_ID, api, error);
  return E_NOT_OK;
}

bool Uninitialised() { return Spi.GetState() == SPI_UNINIT; }

// The largest transfer an external-buffer channel takes: its configured
// maximum, within what a slave can show.
uint32 MaxEBLength(const Spi_ChannelConfigType* c) {
  // A configured maximum of 40000 is cut to 32768, so SetupEB refuses a longer transfer instead of
  // shortening it without notice.
  return c->MaxEBLength <= SPI_SLAVE_RECORD_SIZE ? c->MaxEBLength : SPI_SLAVE_RECORD_SIZE;
}

}  // namespace

// ---- Entry points ----------------------------------------------------------------------

extern "C" {

void Spi_Init(const Spi_ConfigType* ConfigPtr) { Spi_Impl_Init(ConfigPtr); }
Std_ReturnType Spi_DeInit(void) { return Spi_Impl_DeInit(); }
Std_ReturnType Spi_SetupEB(Spi_ChannelType Channel, const SPI_DATATYPE* SrcDataBufferPtr,
                           SPI_DATATYPE* DesDataBufferPtr, Spi_NumberOfDataType Length) {
  return Spi_Impl_SetupEB(Channel, SrcDataBufferPtr, DesDataBufferPtr, Length);
}
Std_ReturnType Spi_AsyncTransmit(Spi_SequenceType Sequence) { return Spi_Impl_AsyncTransmit(Sequence); }
Std_ReturnType Spi_SyncTransmit(Spi_SequenceType Sequence) { return Spi_Impl_SyncTransmit(Sequence); }
Spi_StatusType Spi_GetStatus(void) { return Spi_Impl_GetStatus(); }
Spi_JobResultType Spi_GetJobResult(Spi_JobType Job) { return Spi_Impl_GetJobResult(Job); }
Spi_SeqResultType Spi_GetSequenceResult(Spi_SequenceType Sequence) { return Spi_Impl_GetSequenceResult(Sequence); }
Spi_StatusType Spi_GetHWUnitStatus(Spi_HWUnitType HWUnit) { return Spi_Impl_GetHWUnitStatus(HWUnit); }
Std_ReturnType Spi_SetAsyncMode(Spi_AsyncModeType Mode) { return Spi_Impl_SetAsyncMode(Mode); }
void Spi_GetVersionInfo(Std_VersionInfoType* versioninfo) { Spi_Impl_GetVersionInfo(versioninfo); }
void Spi_MainFunction_Handling(void) { Spi_Impl_ProcessRxTx(); }
// No interrupt vector refers to it; it does what the main function does.
void Os_Entry_Spi_IrqHandler(void) { Spi_Impl_ProcessRxTx(); }

}  // extern "C"

// ---- Implementation ----------------------------------------------------------------------

void Spi_Impl_Init(const Spi_ConfigType* configPtr) {
  if (!Uninitialised()) {
    (void)Error(SPI_SID_INIT, SPI_E_ALREADY_INITIALIZED);
    return;
  }
  // Only a null pointer is accepted, because the driver runs on the configuration built into it,
  // Spi_ConfigData.
  if (configPtr != nullptr) {
    (void)Error(SPI_SID_INIT, SPI_E_PARAM_POINTER);
    return;
  }
  Spi.Initialize(&Spi_ConfigData);
}

Std_ReturnType Spi_Impl_DeInit(void) {
  // Taken before the state checks so that no other thread changes the state between them and the
  // teardown. The section nests: Teardown and SetState enter it again.
  VECUAutoLock lock;
  if (Uninitialised()) return Error(SPI_SID_DEINIT, SPI_E_UNINIT);
  // The state is SPI_BUSY as long as the transmit list holds a sequence, so no state object is
  // deleted while the engine still has it in transmission.
  if (Spi.GetState() == SPI_BUSY) return Error(SPI_SID_DEINIT, SPI_E_SEQ_PENDING);
  Spi.Teardown();
  return E_OK;
}

namespace {

// WriteIB and ReadIB: an initialised driver and an internal-buffer channel.
Spi_ChannelState* InternalBufferChannel(uint8 api, Spi_ChannelType channelId) {
  if (Uninitialised()) {
    (void)Error(api, SPI_E_UNINIT);
    return nullptr;
  }
  Spi_ChannelState* ch = Spi.GetChannel(channelId);
  // An external-buffer channel is refused with the same error as an unknown id.
  if (ch == nullptr || ch->m_Config->UseEB != FALSE) {
    (void)Error(api, SPI_E_PARAM_CHANNEL);
    return nullptr;
  }
  return ch;
}

}  // namespace

Std_ReturnType Spi_Impl_WriteIB(Spi_ChannelType channelId, const SPI_DATATYPE* dataBufferPtr) {
  Spi_ChannelState* ch = InternalBufferChannel(SPI_SID_WRITEIB, channelId);
  if (ch == nullptr) return E_NOT_OK;
  VECUAutoLock lock;
  // The data is copied, so the caller may reuse its buffer after the return. A null pointer
  // selects the channel's default byte and still counts as having set up the buffer.
  ch->WriteIB(dataBufferPtr);
  return E_OK;
}

Std_ReturnType Spi_Impl_ReadIB(Spi_ChannelType channelId, SPI_DATATYPE* dataBufferPtr) {
  Spi_ChannelState* ch = InternalBufferChannel(SPI_SID_READIB, channelId);
  if (ch == nullptr) return E_NOT_OK;
  VECUAutoLock lock;
  ch->ReadIB(dataBufferPtr);
  return E_OK;
}

Std_ReturnType Spi_Impl_SetupEB(Spi_ChannelType channel, const SPI_DATATYPE* src, SPI_DATATYPE* dst,
                                Spi_NumberOfDataType length) {
  if (Uninitialised()) return Error(SPI_SID_SETUPEB, SPI_E_UNINIT);
  Spi_ChannelState* ch = Spi.GetChannel(channel);
  if (ch == nullptr || ch->m_Config->UseEB == FALSE) return Error(SPI_SID_SETUPEB, SPI_E_PARAM_CHANNEL);
  // A zero length is an error too, not a way to switch the channel off.
  if (length == 0u || length > MaxEBLength(ch->m_Config)) return Error(SPI_SID_SETUPEB, SPI_E_PARAM_LENGTH);
  VECUAutoLock lock;
  // Only the pointers are kept. Both buffers must stay valid for as long as sequences use this
  // channel, since the engine reads the source when it sends and the slave's answer is written
  // straight to the destination.
  ch->m_TxBuffer = src;
  ch->m_RxBuffer = dst;
  ch->m_RxTxLength = length;
  // Without a source the channel sends its default byte; without a destination the received bytes
  // are dropped.
  ch->m_UseDefaultTxData = src == nullptr;
  // No transmission clears this flag, so one set-up serves repeated transmissions with the same
  // buffers.
  ch->m_BuffersReady = true;
  return E_OK;
}

Std_ReturnType Spi_Impl_SyncTransmit(Spi_SequenceType seq) {
  if (Uninitialised()) return Error(SPI_SID_SYNCTRANSMIT, SPI_E_UNINIT);
  if (SpiHwStatusRegister == SPI_STATUS_REGISTER_ERROR) return E_NOT_OK;
  Spi_SequenceState* s = Spi.GetSequence(seq);
  // HwUnitsUsed is a bit mask. A synchronous sequence must have bit 0 and nothing else, while
  // Spi_Impl_AsyncTransmit refuses a sequence with bit 0 set. A mask of 1 is therefore
  // synchronous, 2 or 6 asynchronous, and 3 fits neither service.
  if (s == nullptr || s->m_Config->HwUnitsUsed != 1u) return Error(SPI_SID_SYNCTRANSMIT, SPI_E_PARAM_SEQ);
  {
    VECUAutoLock lock;
    // A channel that was never set up refuses the transmission without a DET report.
    if (!s->BuffersReady()) return E_NOT_OK;
  }
  // Lives on this stack frame, so the function may not return before the engine has set m_Complete
  // and let go of the pointer.
  Spi_TxObserver observer;
  if (!Spi.StartSyncTx(s, &observer)) return Error(SPI_SID_SYNCTRANSMIT, SPI_E_SEQ_IN_PROCESS);
  // Only the slave's answer, or its becoming not ready, ends the wait.
  while (!observer.m_Complete) {
    // The section is not held here, so the slave's action can enter it and change the sequence's
    // state, which the next ProcessRxTx then picks up.
    woboYield(0);
    Spi.ProcessRxTx();
    if (Spi_Impl_SyncTxHook != nullptr) Spi_Impl_SyncTxHook();
  }
  return observer.m_Success ? E_OK : E_NOT_OK;
}

Std_ReturnType Spi_Impl_AsyncTransmit(Spi_SequenceType seq) {
  if (Uninitialised()) return Error(SPI_SID_ASYNCTRANSMIT, SPI_E_UNINIT);
  if (SpiHwStatusRegister == SPI_STATUS_REGISTER_ERROR) return E_NOT_OK;
  Spi_SequenceState* s = Spi.GetSequence(seq);
  if (s == nullptr || (s->m_Config->HwUnitsUsed & 1u) != 0u) return Error(SPI_SID_ASYNCTRANSMIT, SPI_E_PARAM_SEQ);
  {
    VECUAutoLock lock;
    if (!s->BuffersReady()) return E_NOT_OK;
  }
  // Refused when the sequence is still in transmission or when one of its jobs is locked by
  // another asynchronous sequence.
  if (!Spi.StartAsyncTx(s)) return Error(SPI_SID_ASYNCTRANSMIT, SPI_E_SEQ_PENDING);
  // Starts the first job at once if no other asynchronous sequence has the turn. E_OK means only
  // that the sequence was accepted; a slave that is not ready shows up later in the sequence
  // result.
  Spi.ProcessRxTx();
  return E_OK;
}

void Spi_Impl_Cancel(Spi_SequenceType sequenceId) {
  if (Uninitialised()) {
    (void)Error(SPI_SID_CANCEL, SPI_E_UNINIT);
    return;
  }
  Spi_SequenceState* s = Spi.GetSequence(sequenceId);
  if (s == nullptr) {
    (void)Error(SPI_SID_CANCEL, SPI_E_PARAM_SEQ);
    return;
  }
  {
    VECUAutoLock lock;
    // Only a mark: the engine acts on it before the next job starts, not in the middle of one. On
    // an idle sequence it has no effect, because each start clears it.
    s->m_Cancel = true;
    Spi.NeedRxTxProcessing();
  }
  Spi.ProcessRxTx();
}

Spi_StatusType Spi_Impl_GetStatus(void) { return Spi.GetState(); }

Spi_JobResultType Spi_Impl_GetJobResult(Spi_JobType job) {
  if (Uninitialised()) {
    (void)Error(SPI_SID_GETJOBRESULT, SPI_E_UNINIT);
    // The same value as for a job that really failed; only the DET report tells the two apart.
    return SPI_JOB_FAILED;
  }
  Spi_JobState* j = Spi.GetJob(job);
  if (j == nullptr) {
    (void)Error(SPI_SID_GETJOBRESULT, SPI_E_PARAM_JOB);
    return SPI_JOB_FAILED;
  }
  return j->m_Result;
}

Spi_SeqResultType Spi_Impl_GetSequenceResult(Spi_SequenceType seq) {
  if (Uninitialised()) {
    (void)Error(SPI_SID_GETSEQUENCERESULT, SPI_E_UNINIT);
    return SPI_SEQ_FAILED;
  }
  Spi_SequenceState* s = Spi.GetSequence(seq);
  if (s == nullptr) {
    (void)Error(SPI_SID_GETSEQUENCERESULT, SPI_E_PARAM_SEQ);
    return SPI_SEQ_FAILED;
  }
  return s->m_Result;
}

Spi_StatusType Spi_Impl_GetHWUnitStatus(Spi_HWUnitType unit) {
  if (Uninitialised()) {
    (void)Error(SPI_SID_GETHWUNITSTATUS, SPI_E_UNINIT);
    return SPI_UNINIT;
  }
  if (unit >= SPI_HW_UNIT_COUNT) {
    (void)Error(SPI_SID_GETHWUNITSTATUS, SPI_E_PARAM_UNIT);
    return SPI_UNINIT;
  }
  return Spi.GetHWState(unit);
}

Std_ReturnType Spi_Impl_SetAsyncMode(Spi_AsyncModeType mode) {
  if (Uninitialised()) return Error(SPI_SID_SETASYNCMODE, SPI_E_UNINIT);
  VECUAutoLock lock;
  // The mode stays fixed while an asynchronous sequence is in the transmit list, waiting ones
  // included. This refusal is not reported to DET.
  if (Spi.AsyncTxInProgress()) return E_NOT_OK;
  Spi.SetGenerateIrq(mode == SPI_INTERRUPT_MODE);
  return E_OK;
}

void Spi_Impl_GetVersionInfo(Std_VersionInfoType* versioninfo) {
  if (versioninfo == nullptr) {
    (void)Error(SPI_SID_GETVERSIONINFO, SPI_E_PARAM_POINTER);
    return;
  }
  versioninfo->vendorID = SPI_VENDOR_ID;
  versioninfo->moduleID = SPI_MODULE_ID;
  versioninfo->sw_major_version = 1;
  versioninfo->sw_minor_version = 0;
  versioninfo->sw_patch_version = 38;
}

void Spi_Impl_ProcessRxTx(void) { Spi.ProcessRxTx(); }

void Spi_Impl_GetTxData(Spi_ChannelType channelId, SPI_DATATYPE* buffer) {
  // An unknown id or an uninitialised driver leaves the buffer untouched. Otherwise the buffer
  // must have room for the channel's whole transfer length.
  if (Spi_ChannelState* ch = Spi.GetChannel(channelId)) ch->GetTxData(buffer);
}

void Spi_Impl_PutRxData(Spi_ChannelType channelId, SPI_DATATYPE* buffer) {
  if (Spi_ChannelState* ch = Spi.GetChannel(channelId)) ch->PutRxData(buffer);
}

void Spi_SetStatusRegister_Internal(Spi_StatusRegisterType status) {
  // Stored before the event is raised, so a tool that reacts to the event meets services that
  // already follow the new status.
  SpiHwStatusRegister = status;
  Spi.RaiseStatusRegisterEvent(status);
}

Spi_StatusRegisterType Spi_GetStatusRegister_Internal(void) { return SpiHwStatusRegister; }
