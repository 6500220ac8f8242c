// This ECU's J1939 diagnostics: node 0 (request-manager user 2) serves DM3,
// asked through the request manager, and DM13, received on PDU 0, both on
// communication-manager channel 8, J1939 network 1. No response PDU is
// configured: DM3 is answered by the request manager's acknowledgement.
#include "J1939Dcm.h"

namespace {

constexpr PduIdType kNoPdu = 0xFFFFu;
constexpr uint8 kChannel = 8u;

const J1939Dcm_DMxstructure_tst kNode0Messages[] = {
    {J1939DCM_PGN_DM03, kNoPdu, kNoPdu, kNoPdu, kChannel},
    {J1939DCM_PGN_DM13, 0u, kNoPdu, kNoPdu, kChannel},
};
const J1939Dcm_NodeStructure_tst kNodes[] = {{kNode0Messages, 0u, 2u, 2u}};
const J1939Dcm_PgnStructure_tst kPgns[] = {{J1939Dcm_DM03, J1939DCM_PGN_DM03}, {J1939Dcm_DM13, J1939DCM_PGN_DM13}};
const J1939Dcm_ChannelStructure_tst kChannels[] = {{kChannel, J1939DCM_J1939_NETWORK_1}};

}  // namespace

const J1939Dcm_MasterConf_tst J1939Dcm_MasterConf_cs = {kNodes, kPgns, kChannels, 1u, 2u, 1u, 0u, 1u};
