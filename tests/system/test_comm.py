"""The communication manager in the running process, with the directed clock:
the CAN channels that the mode manager's start-up rules request and allow,
partial network 0 going to sleep, a LIGHT channel's timing, and the
limitations set at initialisation. State is read (and, to stand in for a
requesting user, written) straight in the process's memory at the symbol
addresses (the executable is position dependent).
"""

import unittest

from gdbcall import Gdb
from vecu import DirectedCase

# ComM_ChannelVarType (24 bytes): offsets of the fields read here.
CHANNEL_SIZE = 24
CH_STATE, CH_MODE, CH_BUSSM_MODE, CH_USER_REQ, CH_PASSIVE, CH_PNC_REQ, CH_INHIBITION, CH_ALLOWED = \
    0, 10, 11, 12, 13, 14, 15, 18
# ComM_UserVarType (10 bytes).
USER_SIZE = 10
USER_LIMIT, USER_REQUESTED, USER_INDICATED = 2, 4, 5
# ComM_PncRamStructType (14 bytes).
PNC_SIZE = 14
PNC_STATE, PNC_TIMER, PNC_USER_REQ = 0, 2, 4

PNC_REQUESTED, PNC_READY_SLEEP, PNC_PREPARE_SLEEP, PNC_NO_COMMUNICATION = 0, 1, 2, 3
# The limitation bit of a channel's inhibition byte.
LIMIT_TO_NO_COM = 0x02
# The communication-manager test client's RTE call for channel 3.
LIMIT_CAN_0_USER_0 = ("Rte_Call_kvo_SBTLwiRte_ComM_Client_RP_ComM_ChannelLimitation_CAN_0_User_0_"
                      "LimitChannelToNoComMode")


class ComMTest(DirectedCase):

    WRITABLE = True

    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        # Let the start-up steps and the mode manager's rules run for a while.
        cls.ticks(100)

    def read(self, name, offset, fmt="<B"):
        return self.memory.read(name, fmt, offset)

    def write_u8(self, name, offset, value):
        self.memory.write(name, bytes([value]), offset)

    def channel(self, ch, field):
        return self.read("ComM_ChannelStruct", ch * CHANNEL_SIZE + field)

    def user(self, u, field, fmt="<B"):
        return self.read("ComM_UserStruct", u * USER_SIZE + field, fmt)

    def pnc(self, p, field, fmt="<B"):
        return self.read("ComM_PncRamStruct", p * PNC_SIZE + field, fmt)

    def test_start_up_requests_take_both_can_channels_to_full_communication(self):
        self.assertEqual(self.read("ComM_GlobalStruct", 0), 1, "initialised")
        for ch, u in ((3, 0), (4, 7)):
            with self.subTest(channel=ch):
                self.assertEqual(self.user(u, USER_REQUESTED), 2, "the rules requested full communication")
                self.assertEqual(self.channel(ch, CH_ALLOWED), 1, "the rules allowed communication")
                self.assertEqual(self.channel(ch, CH_STATE), 2, "network requested")
                self.assertEqual(self.channel(ch, CH_MODE), 2)
                self.assertEqual(self.channel(ch, CH_BUSSM_MODE), 2, "the CAN state manager reached it")
                self.assertEqual(self.user(u, USER_INDICATED), 2, "told to the user")

    def test_initial_limitations_of_the_first_ethernet_channels(self):
        for ch in range(11):
            self.assertEqual(self.channel(ch, CH_INHIBITION), 3 if ch <= 2 else 0, ch)
        for u in range(17):
            self.assertEqual(self.user(u, USER_LIMIT, "<H"), 1 if 8 <= u <= 10 else 0, u)

    def test_test_client_limitation_keeps_its_status_and_limits_channel_3(self):
        self.assertEqual(self.channel(3, CH_STATE), 2, "network requested: a limitation is accepted")
        with Gdb(self.ecu.proc.pid) as gdb:
            try:
                self.assertEqual(gdb.call(LIMIT_CAN_0_USER_0, 1) & 0xFF, 0)
                self.assertEqual(self.read("Rte_Ms_000028_Status", 0), 1)
                self.assertEqual(self.channel(3, CH_INHIBITION) & LIMIT_TO_NO_COM, LIMIT_TO_NO_COM)
                self.assertEqual(self.channel(4, CH_INHIBITION) & LIMIT_TO_NO_COM, 0, "channel 4 untouched")
            finally:
                # The other tests of the class want channel 3 unlimited.
                self.assertEqual(gdb.call(LIMIT_CAN_0_USER_0, 0) & 0xFF, 0)
        self.assertEqual(self.read("Rte_Ms_000028_Status", 0), 0)
        self.assertEqual(self.channel(3, CH_INHIBITION) & LIMIT_TO_NO_COM, 0)

    def test_partial_network_0_is_requested_then_falls_asleep_after_1000_passes(self):
        self.assertEqual(self.pnc(0, PNC_STATE), PNC_NO_COMMUNICATION)
        # User 1's request, as ComM_RequestComMode(1, 2) counts it.
        self.write_u8("ComM_PncRamStruct", PNC_USER_REQ, 1)
        self.ticks(10)
        self.assertEqual(self.pnc(0, PNC_STATE), PNC_REQUESTED)
        self.assertEqual(self.channel(3, CH_PNC_REQ), 1)
        self.write_u8("ComM_PncRamStruct", PNC_USER_REQ, 0)
        self.ticks(10)
        self.assertEqual(self.pnc(0, PNC_STATE), PNC_READY_SLEEP)
        self.assertEqual(self.channel(3, CH_PNC_REQ), 0)
        self.ticks(10)
        self.assertEqual(self.pnc(0, PNC_STATE), PNC_PREPARE_SLEEP)
        self.assertEqual(self.pnc(0, PNC_TIMER, "<H"), 1000)
        self.ticks(9990)
        self.assertEqual(self.pnc(0, PNC_STATE), PNC_PREPARE_SLEEP)
        self.assertEqual(self.pnc(0, PNC_TIMER, "<H"), 1)
        self.ticks(10)
        self.assertEqual(self.pnc(0, PNC_STATE), PNC_NO_COMMUNICATION)

    def test_light_channel_10_stays_full_for_500_passes_then_sleeps_at_once(self):
        ch = 10  # ComMChannel_ZURU_Eth_0_VLAN: light timeout 0, run by the 10 ms container task
        self.assertEqual(self.channel(ch, CH_STATE), 0)
        self.write_u8("ComM_ChannelStruct", ch * CHANNEL_SIZE + CH_ALLOWED, 1)
        self.write_u8("ComM_ChannelStruct", ch * CHANNEL_SIZE + CH_PASSIVE, 1)  # a wake-up
        self.ticks(10)
        self.assertEqual(self.channel(ch, CH_STATE), 2)
        self.assertEqual(self.channel(ch, CH_MODE), 2)
        self.ticks(4990)
        self.assertEqual(self.channel(ch, CH_STATE), 2)
        self.ticks(10)
        self.assertEqual(self.channel(ch, CH_STATE), 0)
        self.assertEqual(self.channel(ch, CH_MODE), 0)


if __name__ == "__main__":
    unittest.main()
