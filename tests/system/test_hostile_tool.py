"""Requests a careless or hostile tool may send: each answers an error (or its
bounded result) at once, and the ECU goes on serving tools afterwards."""

import os
import socket
import struct
import subprocess
import threading
import time
import unittest

import cslif_peer
from test_flash import ERASED, IDLE, IMAGE, JOB_FAILED, JOB_OK, SIZE, E_DEM, FlashTestCase, last, outcome, words
from vecu import DirectedClock, ProcessMemory, Vecu, ecu_message, RTVECU_READ_STATE

# "SystemClock" action and events.
A_MONITOR, A_CSLIF = 11, 12
E_TICKS, E_POST, E_EVENTED, E_CSLIF = 3, 6, 7, 10
# "SystemLogger" actions.
A_PRINT, A_OUTPUT_FILE = 1, 2


def u32(n):
    return struct.pack("<I", n)


def line_id(text, name):
    """The id of the action or event line `name` (lines count from 1)."""
    return [line.split("=", 1)[0] for line in text.split("\n")].index(name) + 1


class _Process:
    @classmethod
    def setUpClass(cls):
        cls.ecu = Vecu()
        cls.ecu.start()
        cls.link = cls.ecu.link
        cls.clock = cls.link.device_id("SystemClock")

    @classmethod
    def tearDownClass(cls):
        cls.ecu.stop()
        cls.ecu.cleanup()

    def tearDown(self):
        self.assertTrue(self.ecu.running())
        self.assertIn("SystemClock", self.link.devices())

    def evented(self, n, prefix=b""):
        err, data = self.link.read_state(self.clock, E_EVENTED, prefix + u32(n))
        return err, (struct.unpack("<I", data)[0] if err == 0 else None)

    def ticks(self):
        err, data = self.link.read_state(self.clock, E_TICKS)
        self.assertEqual(err, 0)
        return struct.unpack_from("<I", data)[0]


class ClockRequestsTest(_Process, unittest.TestCase):
    def test_monitored_lists_that_cannot_be_answered_are_refused(self):
        good = struct.pack("<HH", self.clock, E_TICKS)
        self.assertEqual(self.link.send_action(self.clock, A_MONITOR, good), 0)
        for name, entries in [
            ("its own PostTickData", struct.pack("<HH", self.clock, E_POST)),
            ("its own EventedDirectTick after others", good * 3 + struct.pack("<HH", self.clock, E_EVENTED)),
            ("8192 entries", good * 8192),
        ]:
            with self.subTest(name):
                self.assertEqual(self.link.send_action(self.clock, A_MONITOR, entries), 3)
                # The list before stays, and the polls that would have re-entered work.
                err, data = self.link.read_state(self.clock, E_POST)
                self.assertEqual((err, len(data)), (0, 8))
                self.assertEqual(self.evented(1), (0, 1))

    def test_evented_direct_tick_counts_beyond_the_limit_answer_at_once(self):
        self.assertEqual(self.evented(1), (0, 1))
        t0 = self.ticks()
        for n in (100001, 0xFFFFFFFF):
            with self.subTest(n=n):
                self.assertEqual(self.evented(n), (3, None))
        self.assertEqual(self.ticks(), t0)
        self.assertEqual(self.evented(100000 // 1000), (0, 100))
        self.assertEqual(self.ticks(), t0 + 100)

    def test_a_piece_prefix_polls_once(self):
        self.assertEqual(self.evented(1), (0, 1))
        t0 = self.ticks()
        self.assertEqual(self.evented(2, prefix=b"[0]"), (0, 2))
        self.assertEqual(self.ticks(), t0 + 2)


class HaltedEcuTest(_Process, unittest.TestCase):
    def test_directed_requests_answer_an_error_once_the_ecu_halted(self):
        self.assertEqual(self.evented(1), (0, 1))
        icu = self.link.device_id("ICU_Core0")
        raise_id = line_id(self.link.actions("ICU_Core0"), "Raise")
        self.assertEqual(self.link.send_action(icu, raise_id, u32(9)), 0)
        # The trap is taken when the application thread next runs; a request
        # that is waiting for its ticks by then answers the error as well.
        err = 0
        for _ in range(10000):
            err, _ = self.evented(1)
            if err != 0:
                break
        self.assertEqual(err, 3)
        self.assertEqual(self.evented(1), (3, None))
        self.assertEqual(self.evented(0)[0], 3)


class StuckApplicationTest(_Process, unittest.TestCase):
    """An application thread that never gets back to its idle loop (a task
    spinning for good) cannot keep the tool server from other tools for
    ever: the waiting request gives up with 3 and the server goes on."""

    SPIN = b"\xeb\xfe"  # a jump to itself

    def test_a_request_the_idle_loop_never_serves_answers_an_error(self):
        self.assertEqual(self.evented(1), (0, 1))
        DirectedClock(self.link).set_yield(False)
        with ProcessMemory(self.ecu.proc.pid, writable=True) as mem:
            with mem.patched("Os_Entry_Os_Task_10ms", self.SPIN):
                self.link.send_raw(ecu_message(RTVECU_READ_STATE, self.clock, E_EVENTED, u32(20)))
                other = self.ecu.connect(timeout=120)
                try:
                    # Served once the stuck request has given up.
                    self.assertIn("SystemClock", other.devices())
                finally:
                    other.close()
                reply = self.link.read_ecu(120)
                self.assertEqual((reply.type, reply.err), (RTVECU_READ_STATE, 3))
        # The task ends once its code is back; ticks are served again.
        self.assertEqual(self.evented(30), (0, 30))


class ChannelTest(_Process, unittest.TestCase):
    def channel(self):
        err, data = self.link.read_state(self.clock, E_CSLIF)
        self.assertEqual(err, 0)
        return data.rstrip(b"\0").decode()

    def test_failed_attaches_answer_an_error_and_a_shrunk_block_ends_the_channel(self):
        peer = cslif_peer.Peer()
        self.addCleanup(peer.close)
        for name, text in [("unknown name", b"vecu_no_such_block:4096\0"),
                           ("size beyond the block", f"{peer.name}:8192\0".encode()),
                           ("malformed size", f"{peer.name}:12x\0".encode())]:
            with self.subTest(name):
                self.assertEqual(self.link.send_action(self.clock, A_CSLIF, text), 3)
                self.assertEqual(self.channel(), "- none -")
        self.assertEqual(self.link.send_action(self.clock, A_CSLIF, peer.attach_text()), 0)
        self.assertEqual(self.channel(), peer.name)

        # A batch is ready, then the tool cuts its block before it releases it.
        start = peer.command_offset + 8
        peer.block[start:start + 12] = cslif_peer.directed_tick(1)
        peer.put(cslif_peer.COMMAND_COUNT, 1)
        os.ftruncate(peer.fd, 0)
        cslif_peer._libc.sem_post(peer.sems[0])
        # The channel's worker drops it on its own thread; poll the ECU's
        # answer (a liveness bound only: a loaded host may be slow to run it).
        name = peer.name
        deadline = time.monotonic() + 60
        while time.monotonic() < deadline:
            name = self.channel()
            if name == "- none -":
                break
            time.sleep(0.001)
        self.assertEqual(name, "- none -")
        self.assertTrue(self.ecu.running())


class EmptyBatchTest(_Process, unittest.TestCase):
    def test_a_batch_of_no_commands_is_counted_and_the_channel_goes_on(self):
        peer = cslif_peer.Peer()
        self.addCleanup(peer.close)
        self.assertEqual(self.link.send_action(self.clock, A_CSLIF, peer.attach_text()), 0)
        for rounds in (1, 2):
            peer.run_batch([])
            # The channel's thread counts the round once it has handled it.
            deadline = time.monotonic() + 60
            while peer.get(cslif_peer.ROUNDS) != rounds and time.monotonic() < deadline:
                time.sleep(0.005)
            self.assertEqual(peer.get(cslif_peer.ROUNDS), rounds)
        self.assertTrue(self.ecu.running())


class TruncatedImageTest(FlashTestCase):
    def test_a_job_on_an_image_truncated_under_the_ecu_fails_with_its_production_error(self):
        ecu, fls = self.start(self.tmp)
        self.assertEqual(outcome(fls.erase(0, 64)), (JOB_OK, IDLE))
        os.truncate(fls.image, 0)
        events = fls.erase(0, 64)
        self.assertEqual(outcome(events), (JOB_FAILED, IDLE))
        self.assertEqual(last(events, E_DEM), words(1, 2))  # erase failed, FAILED
        self.assertIn("Fls", ecu.link.devices())
        # Brought back to its size by whoever cut it, the image serves again.
        os.truncate(fls.image, SIZE)
        self.assertEqual(outcome(fls.erase(0, 64)), (JOB_OK, IDLE))
        with open(fls.image, "rb") as f:
            f.seek(SIZE - 4096)
            self.assertEqual(f.read(64), bytes([ERASED]) * 64)
        self.assertEqual(ecu.stop(), 0)
        self.assertIn(f"flash image {IMAGE} was truncated by another process", ecu.stdout())


def print_lots(link, logger, texts=100, size=1000):
    """More text than a pipe holds (64 KiB), each print answered."""
    line = b"x" * (size - 2) + b"\n\0"
    for _ in range(texts):
        assert link.send_action(logger, A_PRINT, line) == 0


class LoggerSinkTest(unittest.TestCase):
    def test_a_fifo_output_never_blocks_the_ecu(self):
        ecu = Vecu()
        ecu.start()
        self.addCleanup(ecu.cleanup)
        logger = ecu.link.device_id("SystemLogger")
        fifo = os.path.join(ecu.workdir, "fifo")
        os.mkfifo(fifo)
        self.assertEqual(ecu.link.send_action(logger, A_OUTPUT_FILE, b"fifo\0"), 3, "no reader: refused at once")
        reader = os.open(fifo, os.O_RDONLY | os.O_NONBLOCK)
        self.addCleanup(os.close, reader)
        self.assertEqual(ecu.link.send_action(logger, A_OUTPUT_FILE, b"fifo\0"), 0)
        print_lots(ecu.link, logger)  # the reader never reads
        self.assertIn("SystemClock", ecu.link.devices())
        self.assertEqual(ecu.stop(), 0)
        self.assertFalse(ecu.killed)

    def test_an_undrained_standard_output_pipe_never_blocks_the_ecu(self):
        ecu = Vecu(stdout=subprocess.PIPE)
        ecu.start()
        self.addCleanup(ecu.cleanup)
        self.addCleanup(ecu.proc.stdout.close)
        logger = ecu.link.device_id("SystemLogger")
        print_lots(ecu.link, logger)  # nobody reads the pipe
        self.assertIn("SystemClock", ecu.link.devices())
        self.assertEqual(ecu.stop(), 0, "SIGTERM still ends the run in order")
        self.assertFalse(ecu.killed)


class ToolPlacesTest(_Process, unittest.TestCase):
    def tearDown(self):
        # The class's own link may have been the quietest connection and
        # given its place away: the check goes over a new one.
        self.assertTrue(self.ecu.running())
        with self.ecu.connect() as link:
            self.assertIn("SystemClock", link.devices())

    def test_idle_connections_do_not_lock_other_tools_out(self):
        idle = [socket.create_connection(("127.0.0.1", self.ecu.port)) for _ in range(20)]
        try:
            with self.ecu.connect() as other:
                self.assertIn("SystemClock", other.devices())
        finally:
            for s in idle:
                s.close()

    def test_a_burst_of_short_lived_tools_is_served_whole(self):
        results = []

        def one_tool():
            try:
                with self.ecu.connect() as t:
                    results.append("SystemClock" in t.devices())
            except Exception as e:  # a reset tool
                results.append(repr(e))

        burst = [threading.Thread(target=one_tool) for _ in range(40)]
        for t in burst:
            t.start()
        for t in burst:
            t.join()
        self.assertEqual(results, [True] * 40)


if __name__ == "__main__":
    unittest.main()
