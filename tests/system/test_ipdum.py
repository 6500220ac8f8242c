"""The I-PDU multiplexer in the running process, on "CanController_0".

Transmission: Com I-PDU 75 (signal 215, byte 0) is the static part, Com
I-PDUs 76 (signal 216, 16 bits at bit 8) and 77 (signal 217, 32 bits at bit
24) are the dynamic parts; both dynamic parts cover bytes 1-6, byte 7 is in
no part. Sending the static part only fills the multiplexer's buffer; a
dynamic part sends the merged 8 bytes on 0x491, and its completed
transmission confirms to Com first the dynamic part, then the static part.

Reception: 0x46E is split by bit 0 of byte 0. Selector 0 goes to Com I-PDU
45, selector 1 to 46 (bytes 1-6 each), and the static part, byte 0, to 44,
after the dynamic part.

Com's transmit confirmations and receive indications are watched with
dynamic printf points of gdb; the frames through the controller's events,
as in test_com_tx.
"""

import struct
import time
import unittest

from gdbcall import start_ipdu_groups
from test_com_tx import A_RECEIVE, WRITE_OK, ComTxCase
from vecu import HANG_GUARD_S, can_receive_frame

MUX_ID = 0x491
STATIC_SIG, DYN1_SIG, DYN2_SIG = 215, 216, 217
STATIC_PDU, DYN1_PDU, DYN2_PDU = 75, 76, 77
MUX_PDUS = (STATIC_PDU, DYN1_PDU, DYN2_PDU)
RX_MUX_ID = 0x46E
RX_STATIC, RX_SEL0, RX_SEL1 = 44, 45, 46
RX_PDUS = (RX_STATIC, RX_SEL0, RX_SEL1)
# The multiplexer's Com I-PDU groups (transmit and receive), not started by the ECU.
MUX_GROUPS = (37, 38)


class IpduMTest(ComTxCase):

    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        start_ipdu_groups(cls.gdb, cls.memory, MUX_GROUPS, initialize=False)
        cls.gdb.dprintf("*Com_TxConfirmation", "TXCONF %u\n", "(unsigned)$rdi & 0xFFFF")
        # The handle and the 8 bytes Com is handed.
        data = ",".join(f"(unsigned)(*(unsigned char**)$rsi)[{i}]" for i in range(8))
        cls.gdb.dprintf("*Com_RxIndication", "RXIND %u %u" + " %02x" * 8 + "\n",
                        "(unsigned)$rdi & 0xFFFF", "(unsigned)((unsigned short*)$rsi)[4]", data)

    def watched(self, prefix, handles, count, ticks=None):
        """The next lines of prefix about the handles, after those seen
        already: once there are count of them, ticking 1 ms at a time
        meanwhile, or (ticks given) those of the next `ticks` ms. gdb settles
        before each look, so every line the process printed is in."""
        run = 0
        deadline = time.monotonic() + HANG_GUARD_S  # only ends a wait on a hung worker
        while True:
            self.gdb.settle()
            lines = [ln.split()[1:] for ln in self.gdb.lines(prefix) if int(ln.split()[1]) in handles]
            fresh = lines[self.seen.get(prefix, 0):]
            if (run >= ticks) if ticks is not None else len(fresh) >= count:
                self.seen[prefix] = self.seen.get(prefix, 0) + len(fresh)
                return fresh
            self.assertLess(time.monotonic(), deadline, f"{count} {prefix} lines expected, {len(fresh)} seen")
            self.clock.ticks(1)
            type(self).now += 1
            run += 1
            self.collect()
            self.worker_done()

    def setUp(self):
        # Whatever came before this test counts as seen, once it has all been printed.
        self.gdb.settle()
        self.seen = {}
        for prefix, handles in (("TXCONF", MUX_PDUS), ("RXIND", RX_PDUS)):
            self.seen[prefix] = len([ln for ln in self.gdb.lines(prefix) if int(ln.split()[1]) in handles])

    def test_static_then_dynamic_part_give_one_pdu_and_confirm_in_order(self):
        self.run_for(20, MUX_ID)
        cases = (
            # static value, dynamic signal and its bytes, expected frame
            (0xA5, DYN2_SIG, DYN2_PDU, struct.pack("<I", 0xB4B3B2B1),
             bytes([0xA5, 0, 0, 0xB1, 0xB2, 0xB3, 0xB4, 0])),
            # The other dynamic part replaces all of bytes 1-6.
            (0x5A, DYN1_SIG, DYN1_PDU, struct.pack("<H", 0xC2C1),
             bytes([0x5A, 0xC1, 0xC2, 0, 0, 0, 0, 0])),
        )
        for static, sig, pdu, value, frame in cases:
            with self.subTest(dynamic=pdu):
                t0 = self.send(STATIC_SIG, bytes([static]))
                self.assertEqual(self.run_for(30, MUX_ID), [], "the static part alone sends nothing")
                self.assertEqual(self.watched("TXCONF", MUX_PDUS, 0, ticks=0), [])
                t1 = self.send(sig, value)
                frames = self.run_for(30, MUX_ID)
                self.assertEqual([(r, bytes(d)) for _, r, d in frames], [(WRITE_OK, frame)])
                self.assertLessEqual(frames[0][0] - t1, 6)
                self.assertGreater(t1, t0)
                self.assertTrue(self.completed_with(MUX_ID, frame))
                confirmed = [int(c[0]) for c in self.watched("TXCONF", MUX_PDUS, 2)]
                self.assertEqual(confirmed, [pdu, STATIC_PDU], "dynamic part first, then the static part")

        # A dynamic part alone is sent with the static part kept, and
        # confirms only itself.
        self.send(DYN2_SIG, struct.pack("<I", 0x04030201))
        frames = self.run_for(30, MUX_ID)
        self.assertEqual([bytes(d) for _, _, d in frames], [bytes([0x5A, 0, 0, 1, 2, 3, 4, 0])])
        self.assertEqual([int(c[0]) for c in self.watched("TXCONF", MUX_PDUS, 1)], [DYN2_PDU])
        self.assertEqual(self.watched("TXCONF", MUX_PDUS, 0, ticks=30), [])

    def receive(self, data):
        self.assertEqual(self.link.send_action(self.dev, A_RECEIVE, can_receive_frame(RX_MUX_ID, len(data), data)), 0)

    def test_received_pdus_are_split_by_their_selector(self):
        cases = (
            (bytes([0x00, 0x11, 0x12, 0x13, 0x14, 0x15, 0x16, 0x17]), RX_SEL0),
            (bytes([0x01, 0x21, 0x22, 0x23, 0x24, 0x25, 0x26, 0x27]), RX_SEL1),
            (bytes([0xFE, 0x31, 0x32, 0x33, 0x34, 0x35, 0x36, 0x37]), RX_SEL0),
        )
        for frame, dynamic in cases:
            with self.subTest(selector=frame[0] & 1):
                self.receive(frame)
                got = self.watched("RXIND", RX_PDUS, 2)
                want_dyn = [f"{b:02x}" for b in bytes([0]) + frame[1:7] + bytes([0])]
                want_stat = [f"{b:02x}" for b in frame[:1] + bytes(7)]
                self.assertEqual(got, [[str(dynamic), "8"] + want_dyn, [str(RX_STATIC), "8"] + want_stat])


if __name__ == "__main__":
    unittest.main()
