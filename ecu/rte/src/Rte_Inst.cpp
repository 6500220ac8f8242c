// The instance records of the components. ComM's carries the switch service
// of each communication user's mode port, WdgM's the switch and its
// acknowledgement of its supervised entity's mode port.
#include "Rte_ClientServer.h"
#include "Rte_ComM.h"
#include "Rte_Mode.h"

extern "C" {

#define RTE_CS_DEFINE_INSTANCE(component, prototype) \
  const Rte_CDS_Dummy Rte_Inst_##component = {0u};   \
  const Rte_CDS_Dummy* const Rte_Self_##prototype = &Rte_Inst_##component;
RTE_CS_DUMMY_INSTANCES(RTE_CS_DEFINE_INSTANCE)
#undef RTE_CS_DEFINE_INSTANCE

const Rte_CDS_ComM Rte_Inst_ComM = {{
#define RTE_CS_COMM_ENTRY(user) {Rte_Switch_ComM_UM_##user##_currentMode},
    RTE_COMM_USER_PORTS(RTE_CS_COMM_ENTRY)
#undef RTE_CS_COMM_ENTRY
}};
const Rte_CDS_ComM* const Rte_Self_CPT_ComM = &Rte_Inst_ComM;

const Rte_CDS_WdgM Rte_Inst_WdgM = {
    {Rte_SwitchAck_WdgM_mode_WdgMSupervisedEntity_Bsw_currentMode,
     Rte_Switch_WdgM_mode_WdgMSupervisedEntity_Bsw_currentMode}};
const Rte_CDS_WdgM* const Rte_Self_CPT_WdgM = &Rte_Inst_WdgM;

}  // extern "C"
