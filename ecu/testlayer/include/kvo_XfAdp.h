// The transformer adapters (Com: the end-to-end profile 2 element; SOME/IP:
// the serialised UC2_00 element and the profile 6 element) and the test
// components that echo the elements: the last transformer error of each
// chain, its getter and the components' reads with the error.
#pragma once

#include "ComStack_Types.h"
#include "Rte_Type.h"
#include "Rte_Types.h"

// Transformer classes of a recorded error.
#define KVO_XFADP_CLASS_NONE 0u
#define KVO_XFADP_CLASS_SERIALIZER 1u
#define KVO_XFADP_CLASS_E2E 2u

// The chains: X(name of the last-error record and getter, without _XfrmErr_st / _GetXfrmErr).
#define KVO_XFADP_CHAINS(X)                                  \
  X(G_Eth_Pilot_UC4_Prof2_b68vzq7kop5j4vzy2jhgwj6mf)         \
  X(IC_Pilot_UC4_Prof2_6e22x7w8czhojuzgner4ccuba)            \
  X(G_Eth_Pilot_UC2_00_Sig1_Srlzd)                           \
  X(G_Eth_Pilot_UC4_Prof6_Srlzd)                             \
  X(IC_Pilot_UC2_00_Sig1_Srlzd)                              \
  X(IC_Pilot_UC4_Prof6_Srlzd)

extern "C" {
#define KVO_XFADP_DECLARE_CHAIN(chain)                   \
  extern Rte_TransformerError chain##_XfrmErr_st;        \
  void chain##_GetXfrmErr(Rte_TransformerError* transformerError);
KVO_XFADP_CHAINS(KVO_XFADP_DECLARE_CHAIN)
#undef KVO_XFADP_DECLARE_CHAIN

void RE_ComXfAdp_IC_Pilot_UC4_Prof2_6e22x7w8czhojuzgner4ccuba_Cbk(void);
void RE_SomeIpXfAdp_IC_Pilot_UC2_00_Sig1_Srlzd_Cbk(const PduInfoType* PduInfoPtr);
void RE_SomeIpXfAdp_IC_Pilot_UC4_Prof6_Srlzd_Cbk(const PduInfoType* PduInfoPtr);

Std_ReturnType Rte_Read_R_IC_Pilot_UC4_Prof2_IC_Pilot_UC4_Prof2_XfrmErr(
    REC_IC_Pilot_UC4_Prof2_5ella88r9jsc72fnnq5iugtsl* data, Rte_TransformerError* transformerError);
Std_ReturnType Rte_Read_R_IC_Pilot_UC4_Prof6_Srlzd_IC_Pilot_UC4_Prof6_Srlzd_XfrmErr(
    REC_BP_BC_Counter_3_18w7ytpzz0l1b8logn6qa2gjf* data, Rte_TransformerError* transformerError);
Std_ReturnType Rte_Read_SWC_R_IC_Pilot_UC2_00_Sig1_Srlzd_IC_Pilot_UC2_00_Sig1_Srlzd_XfrmErr(
    REC_ExtLgt_Lmp_On_Rq_Pr2_1hpstplriukdblrgry0860d7o* data, Rte_TransformerError* transformerError);

void kvo_E2EWP_GetVersionInfo(Std_VersionInfoType* VersionInfo_tp);
}
