"""python-can's own tools and scapy's testers on the ECU's CAN port, each in
a process of its own (Debian's python3-can and python3-scapy), beside the
CAN bridge, which steps the directed clock and keeps its record of the bus;
and the same tools on the bus of an ECU on its own clock that resets itself.
"""

import contextlib
import os
import signal
import socket
import struct
import subprocess
import sys
import threading
import unittest

import can
from scapy.contrib.isotp import ISOTP

from vecu import _DCM_CHANNELS, HANG_GUARD_S, start_vecu, symbols, wait_until_takes_can_requests
from test_can_port import PEER, Raw, counters, finish, lost_frames, peer, start_with_bridge, wait_ready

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

    def test_a_player_replaying_the_ecus_receive_frames_beside_a_tester(self):
        # A rest-bus trace of frames Com receives on can0: 0x2A1 every
        # millisecond, 0x29E and 0x2BC every 10, a count in each; the
        # player replays it in its own time beside a scapy tester.
        trace = os.path.join(self.folder, "rest_bus.asc")
        writer = can.ASCWriter(trace)
        for ms in range(20_000):
            for can_id in (0x2A1, 0x29E, 0x2BC) if ms % 10 == 0 else (0x2A1,):
                writer.on_message_received(can.Message(timestamp=ms / 1000, arbitration_id=can_id,
                                                       is_extended_id=False, data=struct.pack(">H6x", ms & 0xFFFF)))
        writer.stop()
        lost = lost_frames(self.ecu)
        before = counters(self.ecu)["frames_to_ecu"]
        player = tool(self.ecu, "can.player", trace)

        def stop_player():
            player.kill()
            player.communicate()

        self.addCleanup(stop_player)
        # The tester asks once the player's frames fill what a shared queue
        # of the controller's held.
        self.assertTrue(self.bridge.wait_for(lambda: counters(self.ecu)["frames_to_ecu"] - before >= 1100,
                                             ecu_ms=30_000))
        answers = [line[0] for line in finish(peer(self.ecu, "write", 20))]
        self.assertEqual(answers, ["6efe91"] * 20)
        self.assertGreater(lost_frames(self.ecu), lost)  # 0x2A1's object overran, and it shows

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


class CanPortAcrossResetTest(unittest.TestCase):
    """An ECU on its own clock, started as vecuclient starts it (a free CAN
    port), that resets itself: the tools on its bus stay on it."""

    @classmethod
    def setUpClass(cls):
        cls.ecu = start_vecu(cls)
        cls.controller = cls.ecu.link.device_id("CanController_0")
        cls.dcm = symbols()[_DCM_CHANNELS]
        cls.takes_requests()

    @classmethod
    def takes_requests(cls):
        wait_until_takes_can_requests(cls.ecu, cls.controller, cls.dcm, HANG_GUARD_S)

    def follow(self, port):
        """The new start after a reset: on the same CAN port, in the port file
        as in Vecu.can_port."""
        self.ecu.follow_restart()
        self.assertEqual(self.ecu.can_port, port)
        self.assertEqual(counters(self.ecu)["port"], port)
        self.takes_requests()

    def test_a_logger_and_a_tester_stay_on_the_bus_through_an_ecu_reset_and_a_jump(self):
        port = self.ecu.can_port
        asc = os.path.join(self.ecu.workdir, "resets.asc")
        logger = tool(self.ecu, "can.logger", "-f", asc)
        self.assertTrue(logger.stdout.readline().startswith("Connected to SocketCanDaemonBus"))
        tester = subprocess.Popen([sys.executable, PEER, str(port), "tester"], stdin=subprocess.PIPE,
                                  stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)

        def ask(request):
            tester.stdin.write(request + "\n")
            tester.stdin.flush()
            return tester.stdout.readline().strip()

        self.assertEqual(tester.stdout.readline().strip(), "ready", tester.stderr.read() if tester.poll() else "")
        self.assertEqual(ask("22f190"), VIN_ANSWER)
        # An ECU reset, then a jump to the programming session (its final
        # answer comes from the new start): each new start serves the
        # connections of the old one, on the same port.
        for request, answer in (("1101", "5101"), ("1002", "500200280190")):
            with self.subTest(request):
                self.ecu.expect_restart()
                self.assertEqual(ask(request), answer)
                self.follow(port)
                self.assertEqual(ask("3e00"), "7e00")
                seen = counters(self.ecu)
                # The logger and the tester, neither of them connected anew.
                self.assertEqual((seen["clients"], seen["raw_clients"], seen["accepted"]), (2, 2, 0), seen)
        _, err = tester.communicate(timeout=HANG_GUARD_S)  # its input ends: it ends
        self.assertEqual(tester.returncode, 0, err)
        logger.send_signal(signal.SIGINT)
        _, err = logger.communicate(timeout=HANG_GUARD_S)
        self.assertEqual(logger.returncode, 0, err)
        logged = list(can.ASCReader(asc))
        times = [m.timestamp for m in logged]
        self.assertEqual(times, sorted(times))
        # The requests (scapy pads them with 0xCC) and their answers, in
        # order, each start's.
        traffic = iter(bytes(m.data).rstrip(b"\xcc").hex() for m in logged if m.arbitration_id in (0x740, 0x760))
        expected = ["021101", "025101", "023e00", "027e00", "021002", "037f1078", "06500200280190", "023e00",
                    "027e00"]
        self.assertTrue(all(frame in traffic for frame in expected), [bytes(m.data).hex() for m in logged])
        # The ECU's own frames after the last reset are in the file too.
        jump = next(m.timestamp for m in logged if bytes(m.data).hex() == "06500200280190")
        self.assertTrue(any(m.arbitration_id not in (0x740, 0x760) and m.timestamp > jump for m in logged))

    def test_b_a_frame_sent_while_the_ecu_restarts_reaches_the_new_start(self):
        port = self.ecu.can_port
        c, sender = Raw(port), Raw(port)
        self.addCleanup(c.close)
        self.addCleanup(sender.close)
        for client in (c, sender):
            self.assertEqual(client.message(), "< hi >")
            client.send("< open can0 >")
            self.assertEqual(client.message(), "< ok >")
        c.send("< rawmode >")
        self.assertEqual(c.message(), "< ok >")
        self.assertTrue(c.message().startswith("< frame "))  # its first frames' hold is over
        # Half a message before the reset, the rest during it: the new
        # start reads on where the old one stopped.
        sender.send("< send 740 3 02 3E")
        self.ecu.expect_restart()
        c.send("< send 740 3 02 11 01 >")
        while (m := c.message()) is not None and "025101" not in m:
            pass
        self.assertIsNotNone(m, "the port closed the connection")
        # The old start's tool link ends as the process re-executes itself:
        # a tester present sent then reaches the new start, once its
        # controller has started.
        link = self.ecu.link.sock
        link.settimeout(HANG_GUARD_S)  # only ends a test that fails anyway
        with contextlib.suppress(ConnectionResetError):
            self.assertEqual(link.recv(1, socket.MSG_PEEK), b"")
        sender.send(" 00 >")
        self.follow(port)
        while (m := c.message()) is not None and " 760 " not in m and "error" not in m:
            pass
        self.assertIsNotNone(m, "the port closed the connection")
        self.assertRegex(m, r"^< frame 760 \d+\.\d{6} 027E00 >$")
        seen = counters(self.ecu)
        self.assertEqual((seen["frames_to_ecu"], seen["errors"]), (1, 0), seen)


if __name__ == "__main__":
    unittest.main()
