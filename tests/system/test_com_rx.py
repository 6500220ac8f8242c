"""Signal reception in the running process: from the CAN controller device
through the CAN interface and the PDU router into Com, which unpacks the
signals into its buffers and notifies the layer above.

Frames are injected into "CanController_0" ("ReceiveCanFrame"). The test
brings the controllers and Com's I-PDU groups up itself: it attaches gdb and
calls the interface's controller and PDU-mode services and Com's group
control on the application thread; gdb also watches Com's entry and the notifications with dynamic printf points. The
signal buffers are read from the process's memory at their link addresses
(the executable is position dependent). Time is directed: the tasks that run
the drivers' and Com's main functions run only when the test ticks.
"""

import unittest

from gdbcall import CanOnlineCase, pdu_info, start_ipdu_groups
from vecu import can_receive_frame

A_RECEIVE = 5            # controller device action "ReceiveCanFrame"
COM_INIT = 1
NUM_IPDU_GROUPS = 71

# The receptions under test, written down from the matrix: the CAN identifier
# (or None: handed to Com directly), Com's handle, and its signals as
# (notification, buffer, element size, element index, first byte, bytes, signed).
SIGNALS_RX_0 = [(f"Rte_COMCbk_ComSignal_SBTLwiRte_Can_Rx_Sig_{i}", "Com_SigType_u8", 1, 6 + i, i, 1, False)
                for i in range(8)]
SIGNALS_INIT_SIG_0 = [
    ("Rte_COMCbk_ComSignal_SBTLwiRte_Can_Rx_Init_Sig_0", "Com_SigType_u8", 1, 15, 0, 1, False),
    ("Rte_COMCbk_ComSignal_SBTLwiRte_Can_Rx_Init_Sig_1", "Com_SigType_u16", 2, 0, 1, 2, False),
    ("Rte_COMCbk_ComSignal_SBTLwiRte_Can_Rx_Init_Sig_2", "Com_SigType_u32", 4, 3, 3, 4, False),
    ("Rte_COMCbk_ComSignal_SBTLwiRte_Can_Rx_Init_Sig_3", "Com_SigType_u8", 1, 16, 7, 1, True),
]
SOMEIP_RX_1 = 49  # deferred: unpacked in the next receive main function
SOMEIP_RX_SIGNAL_1 = ("Com_cbkRxAck_SOMEIP_Rx_Signal_1", "Com_SigType_u32", 4, 10, 0, 4, False)
NOTIFICATIONS = sorted({s[0] for s in SIGNALS_RX_0 + SIGNALS_INIT_SIG_0 + [SOMEIP_RX_SIGNAL_1]})


class ComRxTest(CanOnlineCase):

    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        start_ipdu_groups(cls.gdb, cls.memory, range(NUM_IPDU_GROUPS), initialize=True)
        cls.ticks(10)
        cls.gdb.dprintf("*Com_RxIndication", "IND %u %u\n", "(unsigned)$rdi & 0xFFFF",
                        "((PduInfoType*)$rsi)->SduLength")
        for name in NOTIFICATIONS:
            cls.gdb.dprintf(f"*{name}", f"NOTE {name}\n")

    def read(self, symbol, offset, size):
        return self.memory.read_bytes(symbol, size, offset)

    def buffered(self, signal):
        _, buffer, elem, index, _, size, signed = signal
        return int.from_bytes(self.read(buffer, elem * index, size), "little", signed=signed)

    @staticmethod
    def expected(signal, data):
        _, _, _, _, first, size, signed = signal
        return int.from_bytes(data[first:first + size], "little", signed=signed)

    def inject(self, frame_id, data):
        self.assertEqual(self.link.send_action(self.dev[0], A_RECEIVE, can_receive_frame(frame_id, len(data), data)), 0)
        self.ticks(10)  # the driver's read main function hands the frame up
        self.gdb.settle()  # and what it handed up has been printed

    def test_com_is_initialised_with_the_matrix(self):
        self.assertEqual(self.read("Com_Uninit_Flag", 0, 1)[0], COM_INIT)
        # The matrix's init values are in the receive buffers until a frame
        # comes (this test runs before the frames are injected).
        self.assertEqual([self.buffered(s) for s in SIGNALS_INIT_SIG_0], [0x12, 0x1234, 0x12345678, -128])

    def test_injected_frames_are_unpacked_and_notified(self):
        cases = [
            (0x450, 20, bytes([0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88]), SIGNALS_RX_0),
            (0x456, 22, bytes([0xA5, 0x34, 0x12, 0x78, 0x56, 0x34, 0x12, 0x80]), SIGNALS_INIT_SIG_0),
            (0x450, 20, bytes([0xFE, 0x01, 0x00, 0x7F, 0x80, 0xFF, 0x10, 0x02]), SIGNALS_RX_0),
        ]
        for frame_id, handle, data, signals in cases:
            with self.subTest(frame_id=hex(frame_id), data=data.hex()):
                ind_before, note_before = len(self.gdb.lines("IND ")), len(self.gdb.lines("NOTE "))
                self.inject(frame_id, data)
                self.assertEqual(self.gdb.wait_lines("IND ", ind_before + 1)[ind_before:], [f"IND {handle} 8"])
                notes = self.gdb.wait_lines("NOTE ", note_before + len(signals))[note_before:]
                self.assertEqual(notes, [f"NOTE {s[0]}" for s in signals])
                self.assertEqual([self.buffered(s) for s in signals], [self.expected(s, data) for s in signals])

    def test_deferred_ipdu_is_unpacked_in_the_next_receive_main_function(self):
        data = bytes([0xEF, 0xBE, 0xAD, 0xDE, 0, 0, 0, 0])
        note_before = len(self.gdb.lines("NOTE "))
        before = self.buffered(SOMEIP_RX_SIGNAL_1)
        self.assertNotEqual(before, 0xDEADBEEF)
        self.gdb.call("Com_RxIndication", SOMEIP_RX_1, None, data=pdu_info(data))
        # Time stands still: no main function has run since the indication.
        self.assertEqual(self.buffered(SOMEIP_RX_SIGNAL_1), before)
        self.assertEqual(self.gdb.lines("NOTE ")[note_before:], [])
        self.ticks(10)
        self.assertEqual(self.gdb.wait_lines("NOTE ", note_before + 1)[note_before:], [f"NOTE {SOMEIP_RX_SIGNAL_1[0]}"])
        self.assertEqual(self.buffered(SOMEIP_RX_SIGNAL_1), 0xDEADBEEF)


if __name__ == "__main__":
    unittest.main()
