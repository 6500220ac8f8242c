"""The LIN-transport test client (client 14) in the running process, driven
through test case 0 over the on-board test device, clock directed from the
start. Its transmissions are seen where the LIN interface hands frames to
the driver (a gdb printf point at Lin_SendFrame, as in oracle_lin): the
client's request goes out in the master request frame of schedule 6, which
the client itself asks the mode manager for. The driver sends nothing and
answers every status query with LIN_NOT_OK, so each transmission ends
failed after its first frame.
"""

import unittest

from gdbcall import Gdb
from vecuclient.obt import ObtClient
from vecu import DirectedCase

CLIENT = 14
FRAME = "LINFRAME"
MASTER_REQUEST = 0x3C
LINSM_FULL_COM = 1
MRF_TABLE = 9        # the client's selector of the MRF schedule request port
MRF_REQUEST = 8      # the value the mode manager's rule turns into schedule 6


class LinTpClientTest(DirectedCase):
    DIRECTED_START = True

    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        cls.clock.set_yield(False)
        cls.gdb = Gdb(cls.ecu.proc.pid)
        cls.addClassCleanup(cls.gdb.close)
        sdu = "(*(unsigned char**)$rsi)"
        data = [f"({sdu} ? (int){sdu}[{i}] : -1)" for i in range(8)]
        cls.gdb.dprintf("*Lin_SendFrame", FRAME + " %u %u" + " %d" * 8 + "\n",
                        "((unsigned char*)$rsi)[10]", "((unsigned char*)$rsi)[11]", *data)
        cls.obt = ObtClient(cls.link, cls.clock)
        for _ in range(200):  # the start-up's rules ask for LIN full communication
            if cls.memory.read_bytes("LinSm_RamVar", 1)[0] == LINSM_FULL_COM:
                break
            cls.ticks(10)
        cls.ticks(400)  # the 10 ms step's schedule 8 runs

    def call(self, *request):
        """Result byte (1 passed, 2 failed) of one client request."""
        self.assertEqual(self.obt.start(0, bytes([CLIENT, *request]))[1], 0x71)
        self.obt.run_pass()
        result, data = ObtClient.return_bytes(self.obt.result(0))
        self.assertEqual(result == 2, data[0] == 1, (result, data.hex()))
        self.assertEqual(data[1:], bytes(14))
        return result

    def master_requests(self):
        out = []
        for pid, dl, *data in self.gdb.calls(FRAME):
            if int(pid) == MASTER_REQUEST:
                out.append(bytes(int(b) for b in data[:int(dl)]))
        return out

    def send_in_schedule_6(self, sub):
        """The client's transmission, then the MRF schedule it asks for: the
        master request frames that went out."""
        before = len(self.master_requests())
        result = self.call(sub)
        self.assertEqual(self.call(6, MRF_TABLE, MRF_REQUEST), 1)
        self.ticks(200)
        return result, self.master_requests()[before:]

    def test_transmissions_leave_in_the_master_request_frame(self):
        self.assertEqual(self.master_requests(), [])
        # 7: the ten bytes 00 to 09 announced in a first frame, its first
        # five bytes copied from the client's array after the request ended.
        result, mrfs = self.send_in_schedule_6(7)
        self.assertEqual(result, 2)  # 7 keeps its error flag
        self.assertEqual(mrfs, [bytes([0x7D, 0x10, 0x0A, 0, 1, 2, 3, 4])])
        # The driver's LIN_NOT_OK ended it: 12 reads that result once.
        self.assertEqual(self.call(12), 2)
        self.assertEqual(self.call(12), 1)
        # 11: five bytes in a single frame; the confirmation it reads at once
        # is still the empty one.
        result, mrfs = self.send_in_schedule_6(11)
        self.assertEqual(result, 1)
        self.assertEqual(mrfs, [bytes([0x7D, 0x05, 0, 1, 2, 3, 4, 0xFF])])
        self.assertEqual(self.call(12), 2)
        # From then on 7 sends the short request too.
        result, mrfs = self.send_in_schedule_6(7)
        self.assertEqual((result, mrfs), (2, [bytes([0x7D, 0x05, 0, 1, 2, 3, 4, 0xFF])]))

    def test_unserved_requests_fail(self):
        for request in ((5, 4, 1), (6, 11, 8), (9,), (0,)):
            with self.subTest(request=request):
                self.assertEqual(self.call(*request), 2)


if __name__ == "__main__":
    unittest.main()
