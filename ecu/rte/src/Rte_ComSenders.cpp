// Senders to Com: the sent-value copy first, then the signal, or the group
// signals of the caller's record one by one followed by the group.
#include <array>
#include <cstddef>
#include <type_traits>

#include "Com.h"
#include "Rte.h"
#include "Rte_ComSenders.h"
#include "Rte_Data.h"

namespace {

Std_ReturnType ComResult(uint8 result) { return (result == E_OK) ? RTE_E_OK : RTE_E_COM_STOPPED; }

// Offsets of a record's elements in the order of their group signals.
template <typename T>
struct Elements;

template <typename E, std::size_t N>
struct Elements<E[N]> {
  static constexpr std::array<uint16, N> kOffsets = [] {
    std::array<uint16, N> offsets{};
    for (std::size_t k = 0u; k < N; ++k) {
      offsets[k] = static_cast<uint16>(k * sizeof(E));
    }
    return offsets;
  }();
};

#define RTE_AT(T, member) static_cast<uint16>(offsetof(T, member))

template <>
struct Elements<SBTLwiRte_Can_Client_TB_Tx_au8_size_2> {
  using T = SBTLwiRte_Can_Client_TB_Tx_au8_size_2;
  static constexpr std::array<uint16, 2> kOffsets = {RTE_AT(T, Element_0), RTE_AT(T, Element_1)};
};

template <>
struct Elements<SBTLwiRte_Can_Client_Inv_au8_size_8> {
  using T = SBTLwiRte_Can_Client_Inv_au8_size_8;
  static constexpr std::array<uint16, 8> kOffsets = {RTE_AT(T, Element_0), RTE_AT(T, Element_1), RTE_AT(T, Element_2),
                                                     RTE_AT(T, Element_3), RTE_AT(T, Element_4), RTE_AT(T, Element_5),
                                                     RTE_AT(T, Element_6), RTE_AT(T, Element_7)};
};

#undef RTE_AT

template <typename T>
Std_ReturnType SendSignal(Com_SignalIdType signal, const T& value, T* copy) {
  if (copy != nullptr) {
    *copy = value;
  }
  return ComResult(Com_SendSignal(signal, &value));
}

// Com reads every group signal straight from the caller's record.
template <typename T>
Std_ReturnType SendGroup(Com_SignalGroupIdType group, Com_SignalIdType first, const void* data, T* copy) {
  if (copy != nullptr) {
    Rte_memcpy(copy, data, static_cast<uint16>(sizeof(T)));
  }
  const auto* record = static_cast<const uint8*>(data);
  Com_SignalIdType signal = first;
  for (const uint16 offset : Elements<T>::kOffsets) {
    Com_UpdateShadowSignal(signal, record + offset);
    ++signal;
  }
  return ComResult(Com_SendSignalGroup(group));
}

// A group's invalidation is reported as done whatever Com answers.
template <typename T>
Std_ReturnType InvalidateGroup(Com_SignalGroupIdType group, Com_SignalIdType first) {
  for (std::size_t k = 0u; k < Elements<T>::kOffsets.size(); ++k) {
    Com_InvalidateShadowSignal(static_cast<Com_SignalIdType>(first + k));
  }
  (void)Com_SendSignalGroup(group);
  return RTE_E_OK;
}

}  // namespace

#define RTE_MS(name) &Rte_Ms_##name
#define RTE_NO_MS nullptr

extern "C" {

#define RTE_DEFINE_SENT_VALUE_COPY(name, type) type Rte_Ms_##name;
RTE_SENT_VALUE_COPIES(RTE_DEFINE_SENT_VALUE_COPY)
#undef RTE_DEFINE_SENT_VALUE_COPY

#define RTE_DEFINE_SIGNAL_SENDER(service, signal, type, copy) \
  Std_ReturnType service(type data) { return SendSignal<type>(signal, data, copy); }
RTE_COM_SIGNAL_SENDERS(RTE_DEFINE_SIGNAL_SENDER)
#undef RTE_DEFINE_SIGNAL_SENDER

#define RTE_DEFINE_RECORD_SIGNAL_SENDER(service, signal, record, copy) \
  Std_ReturnType service(const record* data) { return SendSignal<record>(signal, *data, copy); }
RTE_COM_RECORD_SIGNAL_SENDERS(RTE_DEFINE_RECORD_SIGNAL_SENDER)
#undef RTE_DEFINE_RECORD_SIGNAL_SENDER

#define RTE_DEFINE_GROUP_SENDER(service, group, first, record, param, copy)                                   \
  static_assert(std::is_same_v<std::remove_cv_t<std::remove_pointer_t<param>>, std::remove_extent_t<record>>, \
                "parameter of " #service " does not match its record");                                      \
  Std_ReturnType service(param data) { return SendGroup<record>(group, first, data, copy); }
RTE_COM_GROUP_SENDERS(RTE_DEFINE_GROUP_SENDER)
#undef RTE_DEFINE_GROUP_SENDER

#define RTE_DEFINE_SIGNAL_INVALIDATOR(service, signal) \
  Std_ReturnType service(void) { return ComResult(Com_InvalidateSignal(signal)); }
RTE_COM_SIGNAL_INVALIDATORS(RTE_DEFINE_SIGNAL_INVALIDATOR)
#undef RTE_DEFINE_SIGNAL_INVALIDATOR

#define RTE_DEFINE_GROUP_INVALIDATOR(service, group, first, record) \
  Std_ReturnType service(void) { return InvalidateGroup<record>(group, first); }
RTE_COM_GROUP_INVALIDATORS(RTE_DEFINE_GROUP_INVALIDATOR)
#undef RTE_DEFINE_GROUP_INVALIDATOR

// The end-to-end component's record reaches Com only through the adapter's
// send chain (serialised, protected, then sent as group 35): the write keeps
// it for the adapter and starts it. Handing the group to Com here as well
// would put a second, unprotected transmission of the I-PDU on the bus ahead
// of the protected one. The buffer doubles as the sent-value copy.
Std_ReturnType Rte_Write_SWC_End2End_P_G_Eth_Pilot_UC4_Prof2_G_Eth_Pilot_UC4_Prof2(
    const REC_G_Eth_Pilot_UC4_Prof2_5ella88r9jsc72fnnq5iugtsl* data) {
  Rte_Rx_000038_G_Eth_Pilot_UC4_Prof2 = *data;
  return Rte_ActivateRE(
      &Rte_RE_CONTAINER_SWCI11_DRE_ComXfAdp_G_Eth_Pilot_UC4_Prof2_b68vzq7kop5j4vzy2jhgwj6mf_G_Eth_Pilot_UC4_Prof2);
}

}  // extern "C"
