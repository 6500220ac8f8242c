"""The signal adaptation layer's initialisation is not part of the start-up:
after the ECU has run its periods the working factor table is still zero and
the received ports hold their zero start values, not their initial values."""

import struct
import unittest

from vecu import DirectedClock, ProcessMemory, start_vecu

# 134 rows of ShiftFactor (uint8, three padding bytes) and four sint32 factors.
FACTOR_ROW = struct.Struct("<B3x4i")
FACTOR_ROWS = 134


class ComSclPortsTest(unittest.TestCase):

    @classmethod
    def setUpClass(cls):
        cls.ecu = start_vecu(cls)
        cls.mem = ProcessMemory(cls.ecu.proc.pid)
        cls.addClassCleanup(cls.mem.close)
        clock = DirectedClock(cls.ecu.link)
        clock.set_yield(False)
        clock.ticks(1)
        clock.ticks(200)  # every Rx and Tx period has run at least twice

    def test_factors_and_ports_keep_their_zero_start(self):
        table = self.mem.read_bytes("ComScl_Appl_Scl_Factors", FACTOR_ROW.size * FACTOR_ROWS)
        self.assertEqual(table, bytes(len(table)))
        # The initialisation would have written -127 (0x81) and 1 here.
        self.assertEqual(self.mem.read("ApplPort_Msg01Sig04Bit", "<b"), 0)
        self.assertEqual(self.mem.read("ApplPort_FrPdu01Sig01Bit", "<B"), 0)
        self.assertEqual(self.mem.read("ComScl_Appl_ApplPort_FrPdu11Sig16Bit_l", "<H"), 0)
        # The configured table is there all the same.
        row0 = self.mem.unpack("ComScl_Appl_Scl_Factors_acst", FACTOR_ROW)
        self.assertEqual(row0, (0, -1, 1, 1, 0))


if __name__ == "__main__":
    unittest.main()
