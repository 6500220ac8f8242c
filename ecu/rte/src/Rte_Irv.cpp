// Accessors of the inter-runnable variables: plain copies, no lock; the
// runnables that share a variable run in the same task.
#include <type_traits>

#include "Rte.h"
#include "Rte_Irv.h"

extern "C" {

// The caller passes a pointer to the first element, yet the copy length is sizeof(type), the whole
// array. With a type of uint8[8], data is a uint8* and 8 bytes are copied, so the caller's buffer
// must hold the full array. The assertion ties the two together: it strips the array extent and
// stops the build if the element type in the list differs. The length is cast to uint16, so a type
// must stay below 65536 bytes.
#define RTE_DEFINE_IRV_RECORD(component, runnable, variable, type, element)                                  \
  static_assert(std::is_same_v<std::remove_extent_t<type>, element>, "element type of " #variable);          \
  type Rte_Irv_##component##_##variable;                                                                     \
  Std_ReturnType Rte_IrvRead_##component##_##runnable##_##variable(element* data) {                          \
    Rte_memcpy(data, &Rte_Irv_##component##_##variable, static_cast<uint16>(sizeof(type)));                  \
    return RTE_E_OK;                                                                                         \
  }                                                                                                          \
  Std_ReturnType Rte_IrvWrite_##component##_##runnable##_##variable(const element* data) {                   \
    Rte_memcpy(&Rte_Irv_##component##_##variable, data, static_cast<uint16>(sizeof(type)));                  \
    return RTE_E_OK;                                                                                         \
  }
// An entry defines the variable as well as its read and write functions, so naming the same
// variable twice under one component is a redefinition. Records have no initializer and start
// zeroed, while the scalars take a start value from their list.
RTE_IRV_RECORDS(RTE_DEFINE_IRV_RECORD)
#undef RTE_DEFINE_IRV_RECORD

#define RTE_DEFINE_IRV_SCALAR(component, runnable, variable, type, start)          \
  type Rte_Irv_##component##_##variable = (start);                                 \
  Std_ReturnType Rte_IrvRead_##component##_##runnable##_##variable(type* data) {   \
    *data = Rte_Irv_##component##_##variable;                                      \
    return RTE_E_OK;                                                               \
  }                                                                                \
  Std_ReturnType Rte_IrvWrite_##component##_##runnable##_##variable(type data) {   \
    Rte_Irv_##component##_##variable = data;                                       \
    return RTE_E_OK;                                                               \
  }
RTE_IRV_SCALARS(RTE_DEFINE_IRV_SCALAR)
#undef RTE_DEFINE_IRV_SCALAR

}  // extern "C"
