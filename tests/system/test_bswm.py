"""The mode manager's start-up rules in the running process, with the directed
clock: the 10 ms integration step requests mode 0, then mode 1, of user 2;
the rules request full communication for the bus users and allow the
channels; once the CAN state manager reports full communication on channel
3 and the communication manager follows, rule 33 starts I-PDU groups 16 to
27 and Com takes the vector over. The first 10 ms runs happen before the
clock is directed, so the end state after start-up is what is checked. State is read straight from the process's
memory at the symbol addresses (the executable is position dependent).
"""

import struct
import unittest

from gdbcall import ipdu_group_vector
from vecu import DirectedCase

USER2_INDEX = 41  # position of user 2 in the generic port's table
MODE_INFO_SIZE = 8  # BswM_ModeManagement_tst: processing kind (enum), valid flag
RULE_STATE_SIZE = 4  # BswM_RuleInitState_ten
FALSE, TRUE, UNDEFINED = 0, 1, 2
CAN_GROUPS = range(16, 28)


START_GROUPS = [0, 1, 57, 58, 59, 60, 61, 62, 63, 64, 67, 68, 69, 70]
TEST_LAYER_GROUPS = [2] + list(range(13, 28)) + list(range(30, 44)) + [46, 51, 52] + list(range(59, 63))
# Stopped by the rules of the test components' I-PDU deactivation
# notifications at the RTE's mode initialisation: CAN basic, CAN init
# signals, CAN invalidation, CAN time base, CAN timeout, Ethernet 0, FlexRay,
# multiplexer, LIN 0 (42 and 43 stay) and service discovery.
DEACTIVATED = [13, 14] + list(range(16, 28)) + [28, 29, 30, 31, 32, 33, 34, 35, 36, 37, 38, 39, 40, 41, 44, 45]


class BswMStartupRulesTest(DirectedCase):

    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        # Let the start-up steps, the bus and the rules run for a while.
        cls.ticks(100)

    def raw(self, name, size, offset=0):
        return self.memory.read_bytes(name, size, offset)

    def rule(self, index):
        return struct.unpack("<i", self.raw("BswM_Prv_RuleState", 4, RULE_STATE_SIZE * index))[0]

    def test_user_2_asked_for_mode_0_then_mode_1(self):
        self.assertEqual(self.raw("BswM_Prv_ModeReqInfo_ast", 1, MODE_INFO_SIZE * USER2_INDEX + 4)[0], 1)
        self.assertEqual(struct.unpack("<H", self.raw("BswM_Prv_ModeReq_auo", 2, 2 * USER2_INDEX))[0], 1)
        # The last evaluation of user 2 was mode 1: its full-communication
        # request rule went FALSE after having run, the permission rule holds,
        # and the bus-state rule of mode 2 was evaluated but never held.
        self.assertEqual([self.rule(i) for i in (1, 2, 3)], [FALSE, TRUE, FALSE])

    def test_can_networks_and_channels_reached_full_communication(self):
        self.assertEqual(tuple(self.raw("BswM_Prv_CanSMChnState_aen", 2)), (2, 2), "CAN networks 3 and 4")
        self.assertEqual(tuple(self.raw("BswM_Prv_ComMChnMode_aen", 2)), (2, 2), "channels 3 and 4")
        self.assertEqual(self.rule(4), TRUE, "CAN network 0 indication ran")
        self.assertEqual(self.rule(5), TRUE, "CAN network 1 indication ran")
        self.assertEqual(self.rule(12), TRUE, "full-communication mode switch of channel 3")
        self.assertEqual(self.rule(13), FALSE)

    def test_rule_33_started_the_can_groups_and_com_applied_them(self):
        self.assertEqual(self.rule(33), TRUE)
        self.assertEqual(self.rule(34), FALSE)
        vector = self.raw("BswM_IPduGrpVctr_au8", 10)
        started = set(START_GROUPS + TEST_LAYER_GROUPS) - set(DEACTIVATED) | set(CAN_GROUPS)
        self.assertEqual(vector, ipdu_group_vector(started))
        # The switch was applied: Com holds the same vector and nothing is owed.
        self.assertEqual(self.raw("Com_IpduGrpVector", 10), vector)
        self.assertEqual(self.raw("BswM_PduGrpSwt_b", 1)[0], 0)


if __name__ == "__main__":
    unittest.main()
