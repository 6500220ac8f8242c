"""The large-data communication in the running process, on "CanController_0".

Transmission: LdCom_Transmit(17) is called on the application thread; the
router hands it to the CAN interface's transmit PDU 25, which leaves as
0x4A0, and its confirmation comes back through the router to the test
layer's confirmation callback. Reception: a frame at 0x4A5 reaches the CAN
interface's reception 65, the router and LdCom's interface reception 2,
whose callback gets the bytes and their length. Both callbacks are watched
with dynamic printf points of gdb; the frames through the controller's
events, as in test_com_tx. The end-to-end transformers were initialised in
the start-up.
"""

import time
import unittest

from gdbcall import pdu_info
from test_com_tx import A_RECEIVE, WRITE_OK, ComTxCase
from vecu import can_receive_frame

TX_ID, RX_ID = 0x4A0, 0x4A5
LDCOM_TX_PDU = 17
E_OK = 0
TX_CONF = "Rte_LdComTxConfirmation_SBTLwoRte_LdCom_IF_Tx"
RX_IND = "Rte_LdComCbkRxIndication_SBTLwoRte_LdCom_IF_Rx"


class LdComTest(ComTxCase):

    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        cls.gdb.dprintf(f"*{TX_CONF}", "LDTXCONF\n")
        # The length and the first 8 bytes of the PDU the callback is handed.
        data = ",".join(f"(unsigned)(*(unsigned char**)$rdi)[{i}]" for i in range(8))
        cls.gdb.dprintf(f"*{RX_IND}", "LDRX %u" + " %02x" * 8 + "\n", "(unsigned)((unsigned short*)$rdi)[4]", data)

    def watched(self, prefix, count, timeout=120.0):
        """The lines of prefix printed so far, once there are count of them
        (or what there is after the time), ticking meanwhile."""
        deadline = time.monotonic() + timeout
        while True:
            self.gdb.settle()
            lines = self.gdb.lines(prefix)
            if len(lines) >= count or time.monotonic() > deadline:
                return lines
            self.clock.ticks(1)
            type(self).now += 1
            self.collect()

    def test_started_with_working_end_to_end_transformers(self):
        self.assertEqual(self.memory.read("E2EXf_Prv_Initialized_b", "<B"), 1)

    def test_transmit_leaves_as_its_frame_and_confirms_to_the_test_layer(self):
        cases = (bytes([0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88]),
                 bytes([0xA0, 0xB1, 0xC2, 0xD3, 0xE4, 0xF5, 0x06, 0x17]))
        for data in cases:
            with self.subTest(data=data.hex()):
                confirmed = len(self.watched("LDTXCONF", 0, timeout=0))
                self.collect()
                ret = self.gdb.call("LdCom_Transmit", LDCOM_TX_PDU, None, data=pdu_info(data)) & 0xFF
                self.assertEqual(ret, E_OK)
                frames = self.run_for(30, TX_ID)
                self.assertEqual([(r, bytes(d)) for _, r, d in frames], [(WRITE_OK, data)])
                self.assertTrue(self.completed_with(TX_ID, data))
                self.assertEqual(len(self.watched("LDTXCONF", confirmed + 1)), confirmed + 1)

    def test_received_frame_reaches_the_test_layer_with_its_bytes_and_length(self):
        cases = (bytes([0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08]),
                 bytes([0xC1, 0xC2, 0xC3]))
        for data in cases:
            with self.subTest(length=len(data)):
                before = len(self.watched("LDRX", 0, timeout=0))
                self.assertEqual(self.link.send_action(self.dev, A_RECEIVE,
                                                       can_receive_frame(RX_ID, len(data), data)), 0)
                lines = self.watched("LDRX", before + 1)[before:]
                self.assertEqual(len(lines), 1, lines)
                words = lines[0].split()
                self.assertEqual(int(words[1]), len(data))
                self.assertEqual(bytes(int(w, 16) for w in words[2:2 + len(data)]), data)


if __name__ == "__main__":
    unittest.main()
