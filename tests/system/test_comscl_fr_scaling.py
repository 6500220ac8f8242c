"""Receive scaling of the FlexRay PDUs in the running process. No FlexRay
frames flow here, so each I-PDU is handed to Com's receive indication
through gdb, packed by the test itself (Intel signals, least significant bit
at the configured position), and the ports are read once the copy of its
period has taken it. Expected values are the rules' own, with the working
factor table at zero."""

import unittest

from gdbcall import pdu_info
from test_comscl_scaling import ScalingCase

COM_RX_HANDLE_OFFSET = 59  # Com's receive handle of the layer's PDU index 0
PDU_FRPDU01, PDU_FRPDU09, PDU_FRPDU11, PDU_FRPDU18 = 27, 32, 34, 41


def pack(size, fields):
    """size bytes with fields (lsb, bits, value) set, two's complement for
    negative values."""
    bits = 0
    for lsb, width, value in fields:
        bits |= (value & ((1 << width) - 1)) << lsb
    return bits.to_bytes(size, "little")


class ComSclFrScalingTest(ScalingCase):
    def hand_over(self, pdu, sdu):
        """Hands one I-PDU to Com and ticks until the layer's copy of its
        period has taken it (the scaling runs right after, in that period)."""
        producer = self.byte("ComScl_Appl_TransferData_Producer_au8", pdu)
        self.gdb.call("Com_RxIndication", pdu + COM_RX_HANDLE_OFFSET, None, data=pdu_info(sdu))
        for _ in range(50):
            if self.byte("ComScl_Appl_TransferData_Producer_au8", pdu) != producer:
                break
            self.ticks(1)
        else:
            self.fail(f"PDU {pdu}: the I-PDU was not counted within 50 ticks")
        producer = self.byte("ComScl_Appl_TransferData_Producer_au8", pdu)
        for _ in range(200):
            if self.byte("ComScl_Appl_TransferData_Consumer_au8", pdu) == producer:
                return
            self.ticks(1)
        self.fail(f"PDU {pdu}: no copy within 200 ticks")

    def test_frpdu01_sig16bit_intervals(self):
        for raw, expected in [(-5, 30000), (100, 30001), (30002, 30002), (2, 2)]:
            with self.subTest(raw=raw):
                self.hand_over(PDU_FRPDU01, pack(8, [(44, 16, raw)]))
                self.assertEqual(self.port("ApplPort_FrPdu01Sig16Bit"), expected)
                self.assertEqual(self.port("ApplPort_FrPdu01Sig01Bit", "<B"), 1)

    def test_frpdu11_sig16bit_marks_sig15bit_and_is_staged(self):
        self.hand_over(PDU_FRPDU11, pack(4, [(0, 15, 5), (15, 16, 0)]))
        self.assertEqual(self.port("ApplPort_FrPdu11Sig15Bit"), 65535)
        self.assertEqual(self.port("ApplPort_FrPdu11Sig16Bit"), 0)
        self.hand_over(PDU_FRPDU11, pack(4, [(0, 15, 5), (15, 16, 1)]))
        self.assertEqual(self.port("ApplPort_FrPdu11Sig15Bit"), 5)
        self.assertEqual(self.port("ApplPort_FrPdu11Sig16Bit"), 0)

    def test_frpdu09_only_its_callout_port_changes(self):
        before = self.port("ApplPort_FrPdu09Sig15Bit")
        self.hand_over(PDU_FRPDU09, pack(4, [(0, 16, 7), (16, 15, 9)]))
        self.assertEqual(self.port("ApplPort_FrPdu09Sig16Bit"), 21)
        self.assertEqual(self.port("ApplPort_FrPdu09Sig15Bit"), before)

    def test_frpdu18_saturation_with_the_table_at_zero(self):
        self.hand_over(PDU_FRPDU18, pack(7, [(0, 24, 8000000), (24, 32, 0)]))
        self.assertEqual(self.port("ApplPort_FrPdu18Sig24Bit", "<I"), 16777215)
        self.assertEqual(self.port("ApplPort_FrPdu18Sig32Bit", "<I"), 0)


if __name__ == "__main__":
    unittest.main()
