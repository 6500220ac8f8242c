"""Link-local addressing on the virtual Ethernet bus, which hands each
broadcast back to its sender: the ECU hears its own probe and announcement,
yet the address ends assigned. The default MAC 01:11:22:33:44:00 gives
169.254.1.68 (169.254.0.68 raised into the usable range). Clock directed; the
request is made through gdb on the application thread; gdb watches the
socket adaptor's address callback."""

import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(__file__))

from gdbcall import Gdb  # noqa: E402
from vecu import DirectedClock, start_vecu  # noqa: E402

LINKLOCAL_DOIP = 2
ASSIGNED = "1"


class LinkLocalOnTheVirtualBusTest(unittest.TestCase):

    @classmethod
    def setUpClass(cls):
        cls.ecu = start_vecu(cls, directed=True)
        cls.clock = DirectedClock(cls.ecu.link)
        cls.clock.set_yield(False)
        cls.gdb = Gdb(cls.ecu.proc.pid)
        cls.addClassCleanup(cls.gdb.close)
        cls.gdb.dprintf("*SoAd_LocalIpAddrAssignmentChg", "SOAD %u %u\n", "(unsigned)$rdi & 0xFF",
                        "(unsigned)$rsi & 0xFF")
        cls.clock.ticks(300)

    def address3(self):
        r, out = self.gdb.call_out("TcpIp_GetIpAddr", 3, lambda s: s, lambda s: s + 12, lambda s: s + 16,
                                   data=bytes(32))
        self.assertEqual(r & 0xFF, 0)
        return ".".join(str(x) for x in out[4:8][::-1])

    def test_own_probe_is_no_conflict(self):
        self.assertEqual(self.address3(), "160.48.199.30")
        self.assertEqual(self.gdb.call("TcpIp_RequestIpAddrAssignment", 3, LINKLOCAL_DOIP, 0, 0, 0) & 0xFF, 0)
        for _ in range(3):
            self.clock.ticks(1000)
        self.assertEqual(self.address3(), "169.254.1.68")
        self.assertEqual([s for a, s in self.gdb.calls("SOAD") if a == "3"][-1], ASSIGNED)
        # Still the first candidate well after the announcement: no conflict.
        for _ in range(5):
            self.clock.ticks(1000)
        self.assertEqual(self.address3(), "169.254.1.68")


if __name__ == "__main__":
    unittest.main()
