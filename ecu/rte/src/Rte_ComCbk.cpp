// Com callbacks of the RTE: they fetch the received value from Com into the
// received-data buffers and keep the status bytes that the reads return.
// While the RTE is stopped every callback returns without effect.
#include <cstring>

#include "Com.h"
#include "Os.h"
#include "Rte.h"
#include "Rte_Cbk.h"
#include "Rte_Data.h"
#include "Rte_Internal.h"

namespace {

// On a reception, a callback checks Running(), pulls the value into a zeroed local and hands it to
// Store, which copies it and updates any status byte in one step. SignalCallback, GroupCallback
// and ArrayGroupCallback run this path for signals, records and arrays, while the extern "C"
// functions choose ids, buffer, status and lock. Lock selects the interrupts suspended around the
// copy: the CAN groups use OsInterrupts, the Ethernet and SOME/IP groups AllInterrupts. A group
// must be received from Com before its shadow signals are read. Timeouts skip the fetch and only
// set a status bit.
enum class Lock { None, OsInterrupts, AllInterrupts };

// Must be paired with Leave on the same Lock value, or the interrupts stay suspended; Lock::None
// does nothing in both.
void Enter(Lock lock) {
  if (lock == Lock::OsInterrupts) {
    Os_SuspendOSInterrupts();
  } else if (lock == Lock::AllInterrupts) {
    Os_SuspendAllInterrupts();
  }
}

void Leave(Lock lock) {
  if (lock == Lock::OsInterrupts) {
    Os_ResumeOSInterrupts();
  } else if (lock == Lock::AllInterrupts) {
    Os_ResumeAllInterrupts();
  }
}

bool Running() { return Rte_Initialized == TRUE; }

// Com writes a value in its configured type; it passes through a local wide
// enough for any scalar signal, so that it cannot write beyond the element.
uint8 ReceiveSignal(Com_SignalIdType id, void* element, std::size_t size) {
  // Zeroed so that the bytes copied below are defined even if Com writes nothing.
  uint64 value = 0u;
  const uint8 result = Com_ReceiveSignal(id, &value);
  // Com writes from the start of the local, so the first size bytes are the element on either byte
  // order: a uint16 occupies bytes 0 and 1. The size must not exceed 8. The copy happens whatever
  // the result, so the caller has to test it.
  std::memcpy(element, &value, size);
  return result;
}

// Reads from the shadow buffer, which the preceding Com_ReceiveSignalGroup fills; without that
// call the element would get older group data.
void ReceiveShadow(Com_SignalIdType id, void* element, std::size_t size) {
  uint64 value = 0u;
  Com_ReceiveShadowSignal(id, &value);
  std::memcpy(element, &value, size);
}

// Array elements receive consecutive group-signal ids.
template <typename T, std::size_t N>
void ReceiveArray(Com_SignalIdType firstId, T (&elements)[N]) {
  // N comes from the array type, so the buffer's length decides how many ids are read: two
  // elements from id 79 read 79 and 80.
  for (std::size_t i = 0u; i < N; ++i) {
    ReceiveShadow(static_cast<Com_SignalIdType>(firstId + i), &elements[i], sizeof(T));
  }
}

// Status bytes: a fresh valid value clears invalid and timed out; an
// invalidation sets invalid and clears timed out.
void MarkValid(Std_ReturnType& status) {
  // Clears just these two bits; other status bits survive.
  status = static_cast<Std_ReturnType>(status & ~(RTE_STATUS_INVALID | RTE_STATUS_TIMEOUT));
}

void MarkInvalid(Std_ReturnType& status) {
  // Invalid and timed out are exclusive right after this call, but a later timeout can add its bit
  // again.
  status = static_cast<Std_ReturnType>((status & ~RTE_STATUS_TIMEOUT) | RTE_STATUS_INVALID);
}

// Data and status change inside one locked section, so a reader under the same lock can't pair a
// new value with an old status. A null status means that the buffer has no status byte, and
// invalid then has no effect.
template <typename T>
void Store(T& buffer, const T& value, Lock lock, Std_ReturnType* status, bool invalid) {
  Enter(lock);
  Rte_memcpy(&buffer, &value, static_cast<uint16>(sizeof(T)));
  if (status != nullptr) {
    invalid ? MarkInvalid(*status) : MarkValid(*status);
  }
  Leave(lock);
}

template <typename T>
void SignalCallback(Com_SignalIdType id, T& buffer, Lock lock, Std_ReturnType* status, bool invalid) {
  if (!Running()) {
    return;
  }
  T value{};
  // Fetching into the local happens before the lock is taken, which keeps the locked section
  // short. On any result but E_OK the buffer and status stay as they were.
  if (ReceiveSignal(id, &value, sizeof(T)) != E_OK) {
    return;
  }
  Store(buffer, value, lock, status, invalid);
}

// The group reads of the CAN client's buffers.
void ReadInvalidateSg0(SBTLwiRte_Can_Client_Inv_au8_size_8& r) {
  (void)Com_ReceiveSignalGroup(11u);
  // The order of this list ties ids to elements: i = 3 reads id 62 into Element_3.
  uint8* fields[] = {&r.Element_0, &r.Element_1, &r.Element_2, &r.Element_3,
                     &r.Element_4, &r.Element_5, &r.Element_6, &r.Element_7};
  for (unsigned i = 0u; i < 8u; ++i) {
    ReceiveShadow(static_cast<Com_SignalIdType>(59u + i), fields[i], sizeof(uint8));
  }
}

void ReadInvalidateSg1(SBTLwiRte_Can_Client_Inv_au32_size_32& r) {
  (void)Com_ReceiveSignalGroup(12u);
  ReceiveShadow(67u, &r.Element_0, sizeof(uint32));
  ReceiveShadow(68u, &r.Element_1, sizeof(uint32));
}

// The read function receives the group and fills the local record. It returns no result, so unlike
// SignalCallback this goes on to Store whenever the RTE is running.
template <typename T>
void GroupCallback(T& buffer, Lock lock, Std_ReturnType* status, bool invalid, void (*read)(T&)) {
  if (!Running()) {
    return;
  }
  T value{};
  read(value);
  Store(buffer, value, lock, status, invalid);
}

// For buffers that are plain arrays with consecutive ids; it passes false for invalid, so it can
// only mark a value as valid.
template <typename T>
void ArrayGroupCallback(Com_SignalGroupIdType group, Com_SignalIdType firstId, T& buffer, Lock lock,
                        Std_ReturnType* status) {
  if (!Running()) {
    return;
  }
  T value{};
  (void)Com_ReceiveSignalGroup(group);
  ReceiveArray(firstId, value);
  Store(buffer, value, lock, status, false);
}

}  // namespace

extern "C" {

// Creates the buffer and its status byte as a pair, the names differing only by the _status suffix
// that later macros paste on.
#define RTE_DEFINE_STATUS_BUFFER(name, type) \
  type Rte_Rx_##name;                        \
  Std_ReturnType Rte_Rx_##name##_status;
RTE_STATUS_BUFFERS(RTE_DEFINE_STATUS_BUFFER)
#undef RTE_DEFINE_STATUS_BUFFER
#define RTE_DEFINE_PLAIN_BUFFER(name, type) type Rte_Rx_##name;
RTE_PLAIN_BUFFERS(RTE_DEFINE_PLAIN_BUFFER)
#undef RTE_DEFINE_PLAIN_BUFFER

// ---- signal groups

void Rte_COMCbk_ComSignalGroup_SBTLwiRte_Can_Rx_Invalidate_SG_0(void) {
  GroupCallback(Rte_Rx_000000_CanData, Lock::OsInterrupts, &Rte_Rx_000000_CanData_status, false, ReadInvalidateSg0);
}

void Rte_COMCbk_ComSignalGroup_SBTLwiRte_Can_Rx_Invalidate_SG_1(void) {
  GroupCallback(Rte_Rx_000001_CanData, Lock::OsInterrupts, &Rte_Rx_000001_CanData_status, false, ReadInvalidateSg1);
}

void Rte_COMCbk_ComSignalGroup_SBTLwiRte_Can_Rx_TO_SG_0(void) {
  // Eight ids, 71 to 78, lie between this group's first id and that of the next group.
  ArrayGroupCallback(14u, 71u, Rte_Rx_000002_CanData, Lock::OsInterrupts, &Rte_Rx_000002_CanData_status);
}

void Rte_COMCbk_ComSignalGroup_SBTLwiRte_Can_Rx_TO_SG_1(void) {
  ArrayGroupCallback(15u, 79u, Rte_Rx_000003_CanData, Lock::OsInterrupts, &Rte_Rx_000003_CanData_status);
}

void Rte_COMCbk_ComSignalGroup_SBTLwiRte_Can_Rx_TO_SG_2(void) {
  ArrayGroupCallback(16u, 81u, Rte_Rx_000004_CanData, Lock::OsInterrupts, &Rte_Rx_000004_CanData_status);
}

void Rte_COMCbk_ComSignalGroup_SBTLwiRte_Can_Rx_TO_SG_3(void) {
  ArrayGroupCallback(17u, 85u, Rte_Rx_000005_CanData, Lock::OsInterrupts, &Rte_Rx_000005_CanData_status);
}

void Rte_COMCbk_ComSignalGroup_SBTLwiRte_Can_Rx_TO_SG_4(void) {
  ArrayGroupCallback(18u, 88u, Rte_Rx_000006_CanData, Lock::OsInterrupts, &Rte_Rx_000006_CanData_status);
}

void Rte_COMCbk_ComSignalGroup_SBTLwiRte_Can_Rx_TimeBase_SG_0(void) {
  // The unary plus turns the lambda into a plain function pointer; without it the compiler could
  // not deduce T from the read parameter.
  GroupCallback(Rte_Rx_000007_CanData, Lock::OsInterrupts, &Rte_Rx_000007_CanData_status, false,
                +[](SBTLwiRte_Can_Client_TB_Rx_au8_size_2& r) {
                  (void)Com_ReceiveSignalGroup(13u);
                  ReceiveShadow(69u, &r.Element_0, sizeof(uint8));
                  ReceiveShadow(70u, &r.Element_1, sizeof(uint8));
                });
}

void Rte_COMCbk_ComSignalGroup_SBTLwiRte_Eth_Rx_SG_0(void) {
  // This buffer has no status byte, hence the null pointer.
  ArrayGroupCallback(19u, 90u, Rte_Rx_000008_EthData, Lock::AllInterrupts, nullptr);
}

void Rte_COMCbk_ComSignalGroup_SBTLwiRte_SomeIP_Rx_SG_0(void) {
  ArrayGroupCallback(20u, 95u, Rte_Rx_000009_SomeIP_Data, Lock::AllInterrupts, nullptr);
}

// The 24-byte record is read by a component that the 5 ms Com task can
// preempt: it is written (and read) under the all-interrupts lock.
void Rte_COMCbk_IC_Pilot_UC4_Prof2_6e22x7w8czhojuzgner4ccuba(void) {
  GroupCallback(Rte_Rx_000041_IC_Pilot_UC4_Prof2, Lock::AllInterrupts, nullptr, false,
                +[](REC_IC_Pilot_UC4_Prof2_5ella88r9jsc72fnnq5iugtsl& r) {
                  (void)Com_ReceiveSignalGroup(33u);
                  // Members differ in width, so each passes its own size. Generic_Signal24_Rsrvd
                  // is a uint64 and exactly fills the 8-byte local in ReceiveShadow.
                  ReceiveShadow(131u, &r.CRC_IC_Pilot_UC4_Prof2, sizeof(r.CRC_IC_Pilot_UC4_Prof2));
                  ReceiveShadow(132u, &r.Generic_Signal21, sizeof(r.Generic_Signal21));
                  ReceiveShadow(133u, &r.Generic_Signal22, sizeof(r.Generic_Signal22));
                  ReceiveShadow(134u, &r.Generic_Signal23_Rsrvd, sizeof(r.Generic_Signal23_Rsrvd));
                  ReceiveShadow(135u, &r.Generic_Signal24_Rsrvd, sizeof(r.Generic_Signal24_Rsrvd));
                  ReceiveShadow(136u, &r.Generic_Signal25, sizeof(r.Generic_Signal25));
                  ReceiveShadow(137u, &r.SQC_IC_Pilot_UC4_Prof2, sizeof(r.SQC_IC_Pilot_UC4_Prof2));
                });
  // GroupCallback returns silently when the RTE is stopped, so the state is tested again here. The
  // activation follows the store so that the component finds the new record.
  if (Running()) {
    (void)Rte_ActivateRE(&Rte_RE_CONTAINER_CPT_SWC_End2End_DRE_RE_SWC_End2End_Prof2_Eth);
  }
}

// ---- signals

#define RTE_DEFINE_SIGNAL_CBK_None(suffix, id, name) \
  void Rte_COMCbk_##suffix(void) { SignalCallback(id, Rte_Rx_##name, Lock::None, nullptr, false); }
#define RTE_DEFINE_SIGNAL_CBK_AllInterrupts(suffix, id, name) \
  void Rte_COMCbk_##suffix(void) { SignalCallback(id, Rte_Rx_##name, Lock::AllInterrupts, nullptr, false); }
// The only one of the three variants that passes a status byte, so a table row with OsInterrupts
// needs a buffer that has one.
#define RTE_DEFINE_SIGNAL_CBK_OsInterrupts(suffix, id, name)                                   \
  void Rte_COMCbk_##suffix(void) {                                                             \
    SignalCallback(id, Rte_Rx_##name, Lock::OsInterrupts, &Rte_Rx_##name##_status, false);     \
  }
// The lock column picks the generator by name: a row ending in None expands through
// RTE_DEFINE_SIGNAL_CBK_None.
#define RTE_DEFINE_SIGNAL_CBK(suffix, id, name, lock) RTE_DEFINE_SIGNAL_CBK_##lock(suffix, id, name)
RTE_COM_SIGNAL_CALLBACKS(RTE_DEFINE_SIGNAL_CBK)
#undef RTE_DEFINE_SIGNAL_CBK

// ---- invalidation: the value is kept, marked invalid

void Rte_COMCbkInv_ComSignalGroup_SBTLwiRte_Can_Rx_Invalidate_SG_0(void) {
  // Uses the same fetch as a reception, so the buffer takes the value that Com supplies; only the
  // flag differs, setting RTE_STATUS_INVALID.
  GroupCallback(Rte_Rx_000000_CanData, Lock::OsInterrupts, &Rte_Rx_000000_CanData_status, true, ReadInvalidateSg0);
}

void Rte_COMCbkInv_ComSignalGroup_SBTLwiRte_Can_Rx_Invalidate_SG_1(void) {
  GroupCallback(Rte_Rx_000001_CanData, Lock::OsInterrupts, &Rte_Rx_000001_CanData_status, true, ReadInvalidateSg1);
}

void Rte_COMCbkInv_ComSignal_SBTLwiRte_Can_Rx_Invalidate_Sig_0(void) {
  // Signal 28 goes through the normal fetch too, with the status marked invalid in the same locked
  // step as the copy.
  SignalCallback(28u, Rte_Rx_000020_CanData, Lock::OsInterrupts, &Rte_Rx_000020_CanData_status, true);
}

void Rte_COMCbkInv_ComSignal_SBTLwiRte_Can_Rx_Invalidate_Sig_1(void) {
  SignalCallback(29u, Rte_Rx_000021_CanData, Lock::OsInterrupts, &Rte_Rx_000021_CanData_status, true);
}

// ---- reception timeouts: the value is kept, marked too old

#define RTE_DEFINE_TOUT(suffix, name)                                                      \
  void Rte_COMCbkTOut_##suffix(void) {                                                     \
    if (Running()) {                                                                       \
      Rte_Rx_##name##_status = static_cast<Std_ReturnType>(Rte_Rx_##name##_status | RTE_STATUS_TIMEOUT); \
    }                                                                                      \
  }
// The bit is ORed in, so a value already marked invalid becomes invalid and timed out; the next
// valid reception clears both through MarkValid.
RTE_COM_TIMEOUT_CALLBACKS(RTE_DEFINE_TOUT)
#undef RTE_DEFINE_TOUT

#define RTE_DEFINE_EMPTY(name) \
  void name(void) {}
RTE_COM_EMPTY_NOTIFICATIONS(RTE_DEFINE_EMPTY)
#undef RTE_DEFINE_EMPTY

}  // extern "C"
