"""python-can's own tools and scapy's testers on the ECU's CAN port, each in
a process of its own (Debian's python3-can and python3-scapy), beside the
CAN bridge, which steps the directed clock and keeps its record of the bus.
"""

import os
import signal
import struct
import subprocess
import sys
import threading
import unittest

import can
from scapy.contrib.isotp import ISOTP

from vecu import symbols
from test_can_port import Raw, counters, finish, peer, start_with_bridge, wait_ready

VIN_ANSWER = "62f190" + "00" * 17
COUNTER = "kvo_OsCounters_Cnt_10ms_u32"


def tool(ecu, module, *args):
    return subprocess.Popen([sys.executable, "-m", module, "-i", "socketcand", "-c", "can0", "--host=127.0.0.1",
                             f"--port={ecu.can_port}", *args], stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                            text=True)


def contiguous_in(part, whole):
    """Whether `part` is a run of consecutive items of `whole`."""
    n = len(part)
    return any(whole[i:i + n] == part for i in range(len(whole) - n + 1) if whole[i] == part[0])


class CanPortToolsTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        start_with_bridge(cls)
        cls.folder = cls.ecu.workdir  # removed with the ECU
        cls.asc = os.path.join(cls.folder, "trace.asc")

    def bridge_record(self):
        return [(f.can_id & 0x1FFFFFFF, f.data) for f in self.bridge.frames if f.controller == 0]

    def test_a_logger_and_clients_that_join_a_busy_bus_hear_it(self):
        # Another client sends 3,500 frames a second of ECU time on can0
        # (35 in each 10 ms step of the bridge's).
        before = counters(self.ecu)["dropped_not_reading"]
        writer = Raw(self.ecu.can_port)
        self.addCleanup(writer.close)
        self.assertEqual(writer.message(), "< hi >")
        writer.send("< open can0 >")
        self.assertEqual(writer.message(), "< ok >")
        stop = threading.Event()

        def flood():
            step = self.bridge.now()
            while not stop.is_set():
                writer.send("< send 5F0 8 1 2 3 4 5 6 7 8 >" * 35)
                step += 10
                self.bridge.wait_for(lambda: stop.is_set() or self.bridge.now() >= step, ecu_ms=1000)

        thread = threading.Thread(target=flood, daemon=True)
        thread.start()
        self.addCleanup(thread.join, 60)
        self.addCleanup(stop.set)
        joiners = [peer(self.ecu, "tally", "can0", "5F1") for _ in range(5)]
        for joiner in joiners:
            wait_ready(joiner)
        self.bridge.advance(1000)  # past their 500 ms hold (paced: ECU time never runs ahead of the host's)
        asc = os.path.join(self.folder, "busy.asc")
        logger = tool(self.ecu, "can.logger", "-f", asc)
        self.assertTrue(logger.stdout.readline().startswith("Connected to SocketCanDaemonBus"))
        self.bridge.advance(1000)
        stop.set()
        thread.join(60)
        writer.send("< send 5F1 1 1 >")
        for joiner in joiners:
            heard = dict(finish(joiner))
            self.assertGreater(int(heard.get("5F0", "0")), 0, heard)
            self.assertIn("5F1", heard)
        self.bridge.advance(100)
        logger.send_signal(signal.SIGINT)
        out, err = logger.communicate(timeout=120)
        self.assertEqual(logger.returncode, 0, err)
        logged = [m.arbitration_id for m in can.ASCReader(asc)]
        self.assertGreater(logged.count(0x5F0), 0)
        self.assertEqual(counters(self.ecu)["dropped_not_reading"], before)

    def test_testers_and_loggers_at_once_beside_the_bridges_tester(self):
        blf = os.path.join(self.folder, "trace.blf")
        asc = os.path.join(self.folder, "trace.asc")
        loggers = [tool(self.ecu, "can.logger", "-f", name) for name in (blf, asc)]
        for logger in loggers:
            self.assertTrue(logger.stdout.readline().startswith("Connected to SocketCanDaemonBus"))
        # The bridge's own tester, then a UDS tester (on the same 0x740: one
        # after the other) and an XCP master in processes of their own, at once.
        with self.bridge.tester(0x740, 0x760) as tester:
            answer = tester.sr1(ISOTP(bytes.fromhex("22f190")), timeout=30, verbose=False)
        self.assertEqual(bytes(answer).hex(), VIN_ANSWER)
        uds = peer(self.ecu, "uds")
        xcp = peer(self.ecu, "xcp", hex(symbols()[COUNTER]))
        answers = [line[0] for line in finish(uds)]
        self.assertEqual(answers[0], VIN_ANSWER)
        self.assertTrue(answers[1].startswith("5003"), answers)
        self.assertEqual(answers[2], "67015a")
        self.assertEqual(answers[3], "6702")
        connect, upload = [line[0] for line in finish(xcp)]
        self.assertEqual(connect, "ff05400808000101")
        self.assertEqual(upload[:2], "ff")
        self.assertGreater(struct.unpack("<I", bytes.fromhex(upload[2:10]))[0], 0)
        # The tester's last request is in the bridge's record: the loggers
        # end after it.
        for logger in loggers:
            logger.send_signal(signal.SIGINT)
            out, err = logger.communicate(timeout=120)
            self.assertEqual(logger.returncode, 0, err)
        record = self.bridge_record()
        for name, reader in ((blf, can.BLFReader), (asc, can.ASCReader)):
            with self.subTest(name):
                logged = [(m.arbitration_id, bytes(m.data)) for m in reader(name)]
                self.assertGreater(len(logged), 10)
                self.assertTrue(contiguous_in(logged, record))
                # The testers' requests are in it, each process's.
                self.assertIn((0x740, bytes.fromhex("0322f190")), logged)  # the bridge's tester
                self.assertIn((0x740, bytes.fromhex("0322f190cccccccc")), logged)  # scapy's, padded
                self.assertTrue(any(can_id == 0x333 for can_id, _ in logged))
        self.__class__.asc = asc

    def test_z_the_player_replays_a_recorded_request_and_the_ecu_answers(self):
        # The UDS tester's session request, as the logger of the test above recorded it.
        recorded = [m for m in can.ASCReader(self.asc) if m.arbitration_id == 0x740 and m.data[:3] == b"\x02\x10\x03"]
        self.assertTrue(recorded, "the logger of the test above recorded no session request")
        request = os.path.join(self.folder, "request.asc")
        writer = can.ASCWriter(request)
        writer.on_message_received(recorded[0])
        writer.stop()
        listener = peer(self.ecu, "hear", "can0", "760")
        wait_ready(listener)
        player = tool(self.ecu, "can.player", request)
        out, err = player.communicate(timeout=120)
        self.assertEqual(player.returncode, 0, err)
        heard = finish(listener)
        self.assertIn(("740", bytes(recorded[0].data).hex()), heard)
        answer = [data for can_id, data in heard if can_id == "760"]
        self.assertTrue(answer[-1].startswith("065003"), heard)


if __name__ == "__main__":
    unittest.main()
