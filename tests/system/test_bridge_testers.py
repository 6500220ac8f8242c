"""The CAN bridge's testers (CanBridge.tester()), one ECU for all.

A tester closes whole: its CAN socket too, so that scapy's socket pool and
python-can's virtual channel keep nothing of it, and the bridge lets it go.
A CAN socket left open stays in scapy's pool, which queues every frame of
the tester's rx_id for it; its filter, put on the bus scapy shares among
the channel's sockets once another registers, made that bus hand out no
more than the first frame of another identifier per poll, so that the
channel's traffic piled up there: every tester opened after it was
answered later than the one before, and a socket opened after a tester
lost the other identifiers' frames. A socket of the script's own with a
filter must not make the testers on its channel deaf: scapy puts the
union of its sockets' filters on that bus.

A tester's fc_timeout and cf_timeout count the bridge's ECU time: a
multi-frame answer, or the wait of the tester's multi-frame request for
the ECU's flow control, outlasts a bridge that stands still (here 3 s of
wall time, beyond scapy's 1 s) between the frames. Closed halfway through
either, the tester leaves no time-out in scapy's timer. A keyword scapy's
socket does not take is scapy's TypeError, raised from the caller's call;
so is a value it could not send with, a TypeError or ValueError naming it.

A tester stays open across follow_reset() and hears the new start, which
answers its first request, sent at once after follow_reset() or while the
ECU restarts, once (its own ECU, ResetTest); a reset the script gets wrong
is named (ResetMistakesTest). A fresh bridge holds peers' frames until
the ECU's start takes requests on CAN, at most 5 s of ECU time from its
attach: a start whose CAN communication stays off (a controller held
stopped) gets them then (its own ECU, HeldOffStartTest). An ECU that crashes ends every wait on its
testers at once, as their close does, and a tester asked for afterwards is
refused (its own ECU, CrashTest); one that crashes while a bridge is built
is named as at any other moment. On a bridge that failed, whose ECU time
stands still for good, its time-outs count wall time (its own ECU,
FailedBridgeTest). A forked child's close of its parent's bridge and
testers, or its end in their `with` block, leaves the parent's tester
answering, and the child cannot ask on it (a script of its own, ForkTest).
"""

import contextlib
import errno
import io
import os
import signal
import struct
import subprocess
import sys
import threading
import time
import traceback
import unittest

import can
from scapy.contrib.cansocket_python_can import PythonCANSocket, SocketsPool
from scapy.contrib.isotp import ISOTP, ISOTPSoftSocket
from scapy.contrib.isotp.isotp_soft_socket import (ISOTP_IDLE, ISOTP_WAIT_DATA, ISOTP_WAIT_FIRST_FC,
                                                   TimeoutScheduler)

from script_end import GUARD_S, package_env, start_script
from vecu import DirectedClock, start_vecu
from vecuclient.canbridge import CanBridge
from vecuclient.resets import _requests_taken

PHYS, ANSWER = 0x740, 0x760
VIN = bytes([0xF1, 0x90]) + bytes(17)
D019 = bytes([0xD0, 0x19]) + bytes(range(17))
# Two DIDs, twice: a request of nine bytes (a first frame and a consecutive one).
MULTI_FRAME_READ = bytes([0x22, 0xF1, 0x90, 0xD0, 0x19, 0xF1, 0x90, 0xD0, 0x19])
STALL_S = 3  # the bridge standing still between frames: beyond scapy's 1 s


def wait_until(predicate, what):
    """For scapy's own thread, which the test cannot step: a guard against a hang."""
    deadline = time.monotonic() + GUARD_S
    while not predicate():
        if time.monotonic() > deadline:
            raise AssertionError(f"{what} did not happen in {GUARD_S} s")
        time.sleep(0.001)


class BridgeTestersTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.ecu = start_vecu(cls, directed=True)
        cls.bridge = bridge = CanBridge(cls.ecu)
        cls.addClassCleanup(bridge.close)
        taken = _requests_taken(bridge)
        assert bridge.wait_for(lambda: taken() is None, ecu_ms=5000), "the ECU's CAN communication is not up"
        bridge.run()
        sock = bridge.tester(PHYS, ANSWER)
        try:
            assert ask(sock, "3e 00") == "7e 00"  # asked once: the ECU takes requests
        finally:
            bridge.halt()
            sock.close()

    def setUp(self):
        self.addCleanup(self.assert_channel_clear)  # once the test's testers have closed

    def tearDown(self):
        self.bridge.halt()
        self.bridge.advance(2000)  # the ECU's transport done with what a test left it halfway

    def assert_channel_clear(self):
        """No scapy socket on the bridge's channel: scapy's pool has none
        there, python-can's channel holds only the bridge's own queue, and
        the bridge holds no tester."""
        channel = self.bridge.channel(0)
        self.assertNotIn(f"virtual_{channel}", SocketsPool.pool)
        self.assertEqual(can.interfaces.virtual.channels[channel], [self.bridge.buses[0].queue])
        self.assertEqual(self.bridge._testers, [])

    def open_tester(self):
        sock = self.bridge.tester(PHYS, ANSWER)
        self.addCleanup(sock.close)
        return sock

    def test_testers_opened_and_closed_one_after_another_each_answer_and_leave_nothing(self):
        self.bridge.run()
        for n in range(30):
            sock = self.bridge.tester(PHYS, ANSWER)
            can_socket = sock.impl.can_socket
            answer = sock.sr1(ISOTP(b"\x3e\x00"), timeout=GUARD_S, verbose=False)
            self.assertEqual(answer and bytes(answer.data), b"\x7e\x00", f"tester {n}")
            sock.close()
            self.assertTrue(can_socket.closed, f"tester {n}")
            self.assert_channel_clear()

    def test_testers_on_the_same_identifiers_hear_each_others_answers(self):
        # As two testers on one vehicle bus do: the answer to one's request
        # reaches the other too.
        self.bridge.run()
        asking, listening = self.open_tester(), self.open_tester()
        self.assertEqual(self.answers(asking), b"\x7e\x00")
        self.assertTrue(self.bridge.wait_for(lambda: listening.select([listening], 0), ecu_ms=1000))
        self.assertEqual(bytes(listening.recv().data), b"\x7e\x00")

    def answers(self, sock):
        """The answer to TesterPresent on a bridge stepping in the background,
        within a second of ECU time (None when none came)."""
        sock.send(ISOTP(b"\x3e\x00"))
        if not self.bridge.wait_for(lambda: sock.select([sock], 0), ecu_ms=1000):
            return None
        return bytes(sock.recv().data)

    def test_a_scripts_own_filtered_socket_leaves_the_testers_hearing(self):
        # The filter scapy's warning asks for, on a socket of the script's
        # own opened after a tester or before it: scapy puts it on the bus
        # the channel's sockets share, and that bus must still hand out the
        # testers' frames, while the socket is open, after it has closed,
        # and to a tester opened after it.
        self.bridge.run()

        def own_socket():
            can_socket = PythonCANSocket(bustype="virtual", channel=self.bridge.channel(0),
                                         can_filters=[{"can_id": 0x781, "can_mask": 0x7FF}])
            own = ISOTPSoftSocket(can_socket, tx_id=0x780, rx_id=0x781)
            self.addCleanup(can_socket.close)
            self.addCleanup(own.close)
            return own

        for when in ("after the tester", "before the tester"):
            with self.subTest(when):
                if when == "before the tester":
                    own = own_socket()
                    sock = self.open_tester()
                else:
                    sock = self.open_tester()
                    self.assertEqual(self.answers(sock), b"\x7e\x00", "before the script's socket")
                    own = own_socket()
                self.assertEqual(self.answers(sock), b"\x7e\x00", "while the script's socket is open")
                own.close()
                own.impl.can_socket.close()
                self.assertEqual(self.answers(sock), b"\x7e\x00", "once the script's socket has closed")
                new = self.open_tester()
                self.assertEqual(self.answers(new), b"\x7e\x00", "a tester opened after it")
                new.close()
                sock.close()

    def test_a_testers_filter_is_its_sockets_own(self):
        # A sniffer opened after the testers takes every frame on the
        # channel; each tester takes only its rx_id's, standard or extended.
        std = self.open_tester()
        ext = self.bridge.tester(0x18DA10F1, 0x18DAF110)
        self.addCleanup(ext.close)
        sniffer = PythonCANSocket(bustype="virtual", channel=self.bridge.channel(0))
        self.addCleanup(sniffer.close)
        peer = can.Bus(interface="virtual", channel=self.bridge.channel(0))
        self.addCleanup(peer.shutdown)
        frames = [(0x123, False, 0x11), (0x760, True, 0x22), (0x110, False, 0x33), (0x18DAF110, True, 0x44),
                  (0x760, False, 0x55)]  # single frames of one byte each
        for can_id, extended, byte in frames:
            peer.send(can.Message(arbitration_id=can_id, is_extended_id=extended, data=bytes([1, byte])))
        seen = sniffer.sniff(stop_filter=lambda p: bytes(p.data) == b"\x01\x55", timeout=GUARD_S)
        self.assertEqual([(p.identifier, bool(p.flags & 0x4), p.data[1]) for p in seen], frames)
        for sock, byte in ((std, 0x55), (ext, 0x44)):
            self.assertTrue(sock.select([sock], GUARD_S))
            self.assertEqual(bytes(sock.recv().data), bytes([byte]))  # its own frame's, the first it took

    def drive(self, sock, where):
        """The halted bridge stepped until the tester's exchange stands
        `where`: "reassembly" (the tester has taken the first frame of the
        VIN's answer in and sent its flow control) or "flow control" (the
        first frame of the tester's request of nine bytes is out, the ECU
        has not seen it); the answer the exchange ends with."""
        if where == "reassembly":
            sent = len(self.bridge.sent(ANSWER))
            sock.send(ISOTP(b"\x22\xf1\x90"))
            deadline = time.monotonic() + GUARD_S
            while not any(f.data[0] >> 4 == 1 for f in self.bridge.sent(ANSWER)[sent:]):
                self.assertLess(time.monotonic(), deadline, "the ECU sent no first frame")
                self.bridge.step()
            wait_until(lambda: sock.impl.rx_state == ISOTP_WAIT_DATA, "the tester's take of the first frame")
            return b"\x62" + VIN
        sock.send(ISOTP(MULTI_FRAME_READ))
        wait_until(lambda: sock.impl.tx_state == ISOTP_WAIT_FIRST_FC, "the tester's first frame")
        return b"\x62" + VIN + D019 + VIN + D019

    def test_a_multi_frame_exchange_outlasts_a_bridge_standing_still_between_its_frames(self):
        for where in ("reassembly", "flow control"):
            with self.subTest(where):
                sock = self.open_tester()  # scapy's time-outs: 1 s
                answer = self.drive(sock, where)
                time.sleep(STALL_S)
                self.bridge.run()
                try:
                    self.assertTrue(self.bridge.wait_for(lambda: sock.select([sock], 0), ecu_ms=3000))
                finally:
                    self.bridge.halt()
                self.assertEqual(bytes(sock.recv().data), answer)
                sock.close()

    def test_a_tester_closed_halfway_through_an_exchange_leaves_no_time_out(self):
        # Not even on a halted bridge, where its time-out would wait on.
        for where in ("reassembly", "flow control"):
            with self.subTest(where):
                sock = self.open_tester()
                self.drive(sock, where)
                impl = sock.impl
                sock.close()
                with TimeoutScheduler._mutex:
                    left = [h for h in TimeoutScheduler._handles if getattr(h._cb, "__self__", None) is impl]
                self.assertEqual(left, [])

    def test_a_keyword_scapy_does_not_take_is_its_type_error_from_the_callers_call(self):
        # From the main thread (built by a thread of its own) and from
        # another: nothing is built, and the traceback has no frame of the
        # package but tester()'s raise, which pytest hides.
        def call(box):
            try:
                self.bridge.tester(PHYS, ANSWER, rx_timeout=5)
            except TypeError as e:
                box.append(e)

        for where in ("main thread", "another thread"):
            with self.subTest(where):
                box = []
                if where == "main thread":
                    call(box)
                else:
                    thread = threading.Thread(target=call, args=(box,))
                    thread.start()
                    thread.join()
                self.assertEqual([str(e) for e in box],
                                 ["ISOTPSoftSocket.__init__() got an unexpected keyword argument 'rx_timeout'"])
                frames = list(traceback.walk_tb(box[0].__traceback__))
                self.assertEqual(frames[0][0].f_code, call.__code__)
                self.assertEqual([(frame.f_code.co_name, frame.f_locals.get("__tracebackhide__"))
                                  for frame, _ in frames[1:]], [("tester", True)])
                self.assert_channel_clear()

    def test_a_testers_values_are_checked_before_anything_is_built(self):
        # Values scapy would take, to fail on them in its own thread (a
        # struct.error as it builds a frame) or never: refused from the
        # caller's call, naming the argument, and nothing is built.
        cases = [((PHYS, ANSWER), {"ext_address": 300}, ValueError,
                  "tester() argument 'ext_address' must be from 0 to 255, not 300"),
                 ((PHYS, ANSWER), {"rx_ext_address": -1}, ValueError,
                  "tester() argument 'rx_ext_address' must be from 0 to 255, not -1"),
                 ((PHYS, ANSWER), {"bs": "many"}, TypeError,
                  "tester() argument 'bs' must be a whole number, not str 'many'"),
                 ((PHYS, ANSWER), {"stmin": "x"}, TypeError,
                  "tester() argument 'stmin' must be a whole number, not str 'x'"),
                 ((PHYS, ANSWER), {"stmin": 256}, ValueError,
                  "tester() argument 'stmin' must be from 0 to 255, not 256"),
                 ((PHYS, ANSWER), {"ext_address": 1.5}, TypeError,
                  "tester() argument 'ext_address' must be a whole number or None, not float 1.5"),
                 ((-1, ANSWER), {}, ValueError, "tester() argument 'tx_id' must be from 0 to 0x1FFFFFFF, not -1"),
                 ((PHYS, 0x20000000), {}, ValueError,
                  "tester() argument 'rx_id' must be from 0 to 0x1FFFFFFF, not 536870912"),
                 ((PHYS, "0x760"), {}, TypeError, "tester() argument 'rx_id' must be a whole number, not str '0x760'"),
                 ((PHYS, ANSWER, 3), {}, ValueError, "tester() argument 'controller' must be from 0 to 2, not 3")]
        for args, keywords, kind, message in cases:
            with self.subTest(args=args, keywords=keywords):
                try:
                    self.bridge.tester(*args, **keywords).close()
                except (TypeError, ValueError) as e:
                    caught = e
                else:
                    self.fail("taken")
                self.assertEqual((type(caught), str(caught)), (kind, message))
                frames = list(traceback.walk_tb(caught.__traceback__))
                self.assertEqual([(frame.f_code.co_name, frame.f_locals.get("__tracebackhide__"))
                                  for frame, _ in frames[1:]], [("tester", True)])
                self.assert_channel_clear()


class ResetTest(unittest.TestCase):
    """A tester stays on the bus while its ECU resets: follow_reset()
    carries it over to the new start's bridge and returns once the new
    start takes requests, so that each request is asked once. What the
    reset helpers say when the script gets a reset wrong (ResetMistakesTest)."""

    def test_a_tester_hears_its_ecu_across_a_reset_and_asks_the_new_start_at_once(self):
        # The final answer of a session that jumps to the boot loader comes
        # from the new start, some 33 ms into it: read at once, and after
        # half a second of the new start's time. The hard reset's answer
        # comes from the old one. The tester's TesterPresent right after
        # follow_reset() is answered, as is one sent while the ECU
        # restarts (the old start's link ended, the bridge stepped by
        # hand), and so is a tester opened on the new bridge.
        ecu = start_vecu(self, directed=True)
        bridge = CanBridge(ecu)
        sock = bridge.tester(PHYS, ANSWER)
        self.addCleanup(sock.close)
        taken = _requests_taken(bridge)  # the first start: until its CAN communication takes requests
        self.assertTrue(bridge.wait_for(lambda: taken() is None, ecu_ms=5000))
        bridge.run()
        self.assertEqual(ask(sock, "3e 00"), "7e 00")
        jump = ["7f 10 78", "50 02 00 28 01 90"]
        for request, answers, when in (("11 01", ["51 01"], "after"),
                                       ("10 41", ["7f 10 78", "50 41 00 28 01 90"], "after"),
                                       ("11 01", ["51 01"], "during"),
                                       ("10 42", ["7f 10 78", "50 42 00 32 01 f4"], "during"),
                                       ("11 01", ["51 01"], "new tester"),
                                       ("10 02", jump, "after"),
                                       ("10 02", jump, "during"),
                                       ("10 02", jump, "500 ms after")):
            with self.subTest(request=request, when=when):
                bridge.expect_reset()
                if when == "during":
                    # The old start answers and resets; the steps by hand
                    # end on its link's end, named. The TesterPresent then
                    # waits in the bridge for the new start.
                    bridge.halt()
                    sock.send(ISOTP(bytes.fromhex(request)))
                    with self.assertRaises(AssertionError) as raised:
                        bridge.step(100)
                    self.assertIn("the ECU has reset itself, as bridge.expect_reset() announced", str(raised.exception))
                    sock.send(ISOTP(b"\x3e\x00"))
                    bridge = bridge.follow_reset()
                    self.assertEqual(read_all(bridge, sock), answers + ["7e 00"])
                    self.assertEqual(len(bridge.sent(PHYS, direction="rx")), 1)  # asked once, the new start
                    bridge.run()
                    continue
                if request == "11 01":  # answered by the old start
                    self.assertEqual(ask(sock, request), answers[0])
                else:
                    sock.send(ISOTP(bytes.fromhex(request)))
                bridge = bridge.follow_reset()
                if when == "new tester":
                    with bridge.tester(PHYS, ANSWER) as fresh:
                        self.assertEqual(ask(fresh, "3e 00"), "7e 00")
                    self.assertEqual(read_all(bridge, sock, 1), ["7e 00"])  # the carried tester heard it too
                elif request == "11 01":
                    self.assertEqual(ask(sock, "3e 00"), "7e 00")
                elif when == "after":  # asked at once, beside the final answer still to come
                    sock.send(ISOTP(b"\x3e\x00"))
                    self.assertEqual(read_all(bridge, sock, len(answers) + 1), answers + ["7e 00"])
                else:
                    bridge.advance(500)
                    self.assertEqual(read_all(bridge, sock, len(answers)), answers)
                    self.assertEqual(ask(sock, "3e 00"), "7e 00")
        bridge.close()
        self.assertTrue(sock.closed)


def ask(sock, request):
    """The answer to `request`, asked once (its time-out a guard against a hang)."""
    answer = sock.sr1(ISOTP(bytes.fromhex(request)), timeout=GUARD_S, verbose=False)
    return None if answer is None else bytes(answer.data).hex(" ")


def read_all(bridge, sock, count=None, at_once=False):
    """What the tester has received (at_once: without giving the ECU more
    time; else `count` messages, or all that come within 500 ms of ECU time)."""
    got = []
    while count is None or len(got) < count:
        if not (sock.select([sock], 0) or (not at_once and bridge.wait_for(lambda: sock.select([sock], 0),
                                                                          ecu_ms=500 if count is None else 2000))):
            break
        got.append(bytes(sock.recv().data).hex(" "))
    return got


class HeldOffStartTest(unittest.TestCase):

    def test_a_start_whose_can_stays_off_gets_the_frames_held_5_s_of_ecu_time_after_the_attach(self):
        # The ECU's start is over (its controllers started) when the test
        # stops controller 1 through its device's state injection; the ECU
        # leaves it stopped, so its start never takes requests on CAN as the
        # bridge sees it. A request on controller 0 reaches the ECU, and is
        # answered, once the hold's 5 s of ECU time from the attach are over.
        ecu = start_vecu(self, directed=True)
        link = ecu.connect()
        self.addCleanup(link.close)
        DirectedClock(link).ticks(1000)
        controller_1 = link.device_id("CanController_1")
        inject_state, stop, state_event, stopped = 8, 1, 1, 1
        self.assertEqual(link.send_action(controller_1, inject_state, struct.pack("<I", stop)), 0)
        bridge = CanBridge(ecu, paced=False)
        self.addCleanup(bridge.close)
        attached = bridge.now()
        self.assertEqual(_requests_taken(bridge)(), "CanController_1 has not started")
        with bridge.tester(PHYS, ANSWER) as tester:
            tester.send(ISOTP(b"\x3e\x00"))
            self.assertTrue(bridge.wait_for(lambda: bridge.sent(ANSWER), ecu_ms=10000), "never answered")
            (request,) = bridge.sent(PHYS, direction="rx")
            self.assertGreaterEqual(request.ecu_ms - attached, 5000)
            self.assertLess(request.ecu_ms - attached, 5000 + 100)  # at the hold's end, give or take a step
            self.assertEqual(bytes(tester.sniff(count=1, timeout=GUARD_S)[0].data), b"\x7e\x00")
        err, data = link.read_state(controller_1, state_event)
        self.assertEqual((err, struct.unpack_from("<I", data)[0]), (0, stopped))  # held off throughout


class ResetMistakesTest(unittest.TestCase):
    """What the reset helpers say when the script gets a reset wrong: each
    names what happened (an unpaced bridge: the waits cost little)."""

    def test_a_reset_the_script_got_wrong_is_named(self):
        ecu = start_vecu(self, directed=True)
        bridge = CanBridge(ecu, paced=False)
        taken = _requests_taken(bridge)
        self.assertTrue(bridge.wait_for(lambda: taken() is None, ecu_ms=5000))
        bridge.run()
        sock = bridge.tester(PHYS, ANSWER)
        self.addCleanup(sock.close)

        # A reset the script did not announce: the bridge's failure says so.
        self.assertEqual(ask(sock, "11 01"), "51 01")
        wait_until(lambda: bridge.error is not None, "the end of the old start's link")
        with self.assertRaises(AssertionError) as raised:
            bridge.close()
        said = str(raised.exception)
        self.assertIn(f"the ECU (process {ecu.proc.pid}) reset itself", said)
        self.assertIn("bridge.expect_reset() before the request and bridge.follow_reset() after it", said)
        self.assertIn("docs/can-bridge.md", said)
        ecu.follow_restart()
        bridge = CanBridge(ecu, paced=False)
        sock = bridge.tester(PHYS, ANSWER)
        self.addCleanup(sock.close)

        # No reset comes: the default wait, in ECU time, and what it waited for.
        bridge.expect_reset()
        with self.assertRaises(AssertionError) as raised:
            bridge.follow_reset()
        said = str(raised.exception)
        self.assertRegex(said, r"^the ECU did not reset itself: follow_reset\(\) waited \d+ ms of ECU time for it")
        self.assertIn("ecu_ms=5000", said)
        self.assertIsNone(bridge._loop)  # halted again, as it was

        # The ECU killed during the reset: named as any end the script did not ask for.
        bridge.expect_reset()
        bridge.run()
        self.assertEqual(ask(sock, "11 01"), "51 01")
        os.kill(ecu.proc.pid, signal.SIGKILL)
        with self.assertRaises(AssertionError) as raised:
            bridge.follow_reset()
        self.assertRegex(str(raised.exception), rf"^CAN bridge failed: the ECU \(process {ecu.proc.pid}\) ended "
                                                r"without the script ending it: killed by SIGKILL, during its reset")
        self.assertTrue(sock.closed)

    def test_a_follow_reset_the_ecus_end_cuts_short_is_named(self):
        # follow_reset() in a thread of its own while the script ends the
        # ECU (as the script's end does with a daemon thread still in it).
        ecu = start_vecu(self, directed=True)
        bridge = CanBridge(ecu, paced=False)
        bridge.expect_reset()
        box = {}

        def follow():
            try:
                bridge.follow_reset()
            except BaseException as e:
                box["error"] = e

        thread = threading.Thread(target=follow, daemon=True)
        thread.start()
        wait_until(lambda: bridge.now() > 100, "the steps of follow_reset()")
        ecu.stop()
        thread.join(GUARD_S)
        self.assertIsInstance(box.get("error"), RuntimeError)
        self.assertRegex(str(box["error"]), r"^follow_reset\(\) did not finish: ")


class CrashTest(unittest.TestCase):
    """An ECU that crashes ends the waits on its testers at once, as their
    close does, in the main thread and in others."""

    def test_a_crash_ends_every_wait_on_its_testers_and_what_comes_after_raises(self):
        ecu = start_vecu(self, directed=True)
        bridge = CanBridge(ecu)
        taken = _requests_taken(bridge)
        self.assertTrue(bridge.wait_for(lambda: taken() is None, ecu_ms=5000))  # its CAN communication is up
        bridge.run()
        sock = bridge.tester(PHYS, ANSWER)
        self.assertEqual(ask(sock, "3e 00"), "7e 00")
        # Nobody answers 0x7A0: sr1() would wait out its 30 s.
        silent = bridge.tester(0x7A0, 0x7A8)
        other = bridge.tester(0x7A1, 0x7A9)
        selecting = set()
        select = type(sock).select

        def noted(sockets, remain=None):
            selecting.add(threading.current_thread())
            return select(sockets, remain)

        type(sock).select = staticmethod(noted)
        self.addCleanup(setattr, type(sock), "select", staticmethod(select))
        returned = {}

        def wait(name, call):
            returned[name] = call()

        threads = [threading.Thread(target=wait, args=("sniff", lambda: sock.sniff(count=1))),
                   threading.Thread(target=wait, args=("sr1", lambda: silent.sr1(ISOTP(b"\x3e\x00"), timeout=30,
                                                                                 verbose=False)))]
        for thread in threads:
            thread.start()
        hung, main_returned = [], threading.Event()

        def crash():
            wait_until(lambda: selecting >= {*threads, threading.main_thread()}, "the waits")
            os.kill(ecu.proc.pid, signal.SIGSEGV)
            if not main_returned.wait(GUARD_S):  # a guard against a hang: the main thread's wait is ended
                hung.append("the main thread's wait did not end")
                other.close()

        crasher = threading.Thread(target=crash)
        crasher.start()
        wait("main", lambda: other.sniff(count=1))
        main_returned.set()
        crasher.join()
        self.assertEqual(hung, [])
        for thread in threads:
            thread.join(GUARD_S)
            self.assertFalse(thread.is_alive(), "a wait did not end")
        self.assertEqual({name: len(got) if name != "sr1" else got for name, got in returned.items()},
                         {"sniff": 0, "sr1": None, "main": 0})
        ended = "the tester (sending on 0x740, receiving 0x760){}: its ECU has ended"
        for call, closed in ((lambda: sock.send(ISOTP(b"\x3e\x00")), " is closed"),
                             (lambda: sock.sr1(ISOTP(b"\x3e\x00"), timeout=30, verbose=False), " is closed"),
                             (lambda: bridge.tester(PHYS, ANSWER), "")):
            with self.assertRaises(OSError) as raised:
                call()
            self.assertEqual((raised.exception.errno, raised.exception.strerror),
                             (errno.EBADF, ended.format(closed)))
        # The crash is named once: by the bridge's close(), should its
        # stepping have met the broken link, else by the ECU's stop().
        err = io.StringIO()
        with contextlib.redirect_stderr(err):
            try:
                bridge.close()
                named = []
            except AssertionError as e:
                named = [str(e)]
            ecu.stop()
        named += err.getvalue().splitlines()
        self.assertEqual([line.split(": ", 1)[1] for line in named],
                         [f"the ECU (process {ecu.proc.pid}) ended without the script ending it: killed by SIGSEGV"])


    def test_an_ecu_that_ends_while_its_bridge_is_built_is_named_as_at_any_other_moment(self):
        # The ECU crashes as the bridge directs its clock, with the bridge's
        # event thread running: the construction fails naming the crash
        # (once: stop() says nothing more), and the event thread ends
        # without a failure of its own.
        from vecuclient.ecu import DirectedClock

        ecu = start_vecu(self, directed=True)
        set_yield = DirectedClock.set_yield

        def crash(clock, on):
            os.kill(ecu.proc.pid, signal.SIGSEGV)
            os.waitid(os.P_PID, ecu.proc.pid, os.WEXITED | os.WNOWAIT)  # ended, not reaped
            return set_yield(clock, on)

        failed = []
        hook = threading.excepthook
        threading.excepthook = failed.append
        self.addCleanup(setattr, threading, "excepthook", hook)
        before = set(threading.enumerate())
        DirectedClock.set_yield = crash
        try:
            with self.assertRaises(Exception) as raised:
                CanBridge(ecu)
        finally:
            DirectedClock.set_yield = set_yield
        for thread in set(threading.enumerate()) - before:
            thread.join(GUARD_S)
        self.assertEqual([f"{type(f.exc_value).__name__}: {f.exc_value}" for f in failed], [])
        self.assertEqual(f"{type(raised.exception).__name__}: {raised.exception}",
                         f"AssertionError: CAN bridge failed: the ECU (process {ecu.proc.pid}) ended without the "
                         f"script ending it: killed by SIGSEGV")
        err = io.StringIO()
        with contextlib.redirect_stderr(err):
            ecu.stop()
        self.assertEqual(err.getvalue(), "")


class FailedBridgeTest(unittest.TestCase):
    """A bridge that failed (its ECU stopped by SIGSTOP, the link's time-out
    a second rather than twenty) advances the ECU's time no more: its
    testers' time-outs count wall time."""

    def test_a_testers_wait_for_a_flow_control_ends_on_a_failed_bridge(self):
        ecu = start_vecu(self, directed=True)
        bridge = CanBridge(ecu)
        self.addCleanup(self.close_failed, bridge)
        taken = _requests_taken(bridge)
        self.assertTrue(bridge.wait_for(lambda: taken() is None, ecu_ms=5000))  # its CAN communication is up
        bridge.run()
        sock = bridge.tester(PHYS, ANSWER)
        self.addCleanup(sock.close)
        self.assertEqual(ask(sock, "3e 00"), "7e 00")
        peer = can.Bus(interface="virtual", channel=bridge.channel(0))
        self.addCleanup(peer.shutdown)
        bridge.halt()
        bridge.link.timeout = 1.0
        os.kill(ecu.proc.pid, signal.SIGSTOP)
        self.addCleanup(os.kill, ecu.proc.pid, signal.SIGCONT)
        bridge.run()
        wait_until(lambda: bridge.error is not None, "the bridge's failure")
        # A request of two frames: its first goes out, no flow control comes.
        self.assertIsNone(sock.sr1(ISOTP(MULTI_FRAME_READ), timeout=2, verbose=False))
        wait_until(lambda: sock.impl.tx_state == ISOTP_IDLE, "the end of the tester's wait for a flow control")
        # Its next request goes out.
        sock.send(ISOTP(b"\x3e\x00"))
        deadline = time.monotonic() + GUARD_S
        while True:
            msg = peer.recv(max(deadline - time.monotonic(), 0))
            self.assertIsNotNone(msg, "the tester's next request did not go out")
            if msg.arbitration_id == PHYS and bytes(msg.data[:3]) == b"\x02\x3e\x00":
                break

    @staticmethod
    def close_failed(bridge):
        try:
            bridge.close()
        except AssertionError as e:  # its failure, told
            assert str(e).startswith("CAN bridge failed"), e


# A child forked inside client/README.md's `with Vecu(...) as ecu,
# CanBridge(ecu) as bridge:` block, which leaves the block with sys.exit(0)
# (argv "exit"), or asks on the parent's tester, closes it and the bridge
# first ("use"). The tester's queues are pipes the fork shares with the
# parent: what the child reads from them or writes into them the parent's
# readers would take for their own.
FORK_SCRIPT = r"""
import os
import sys

from scapy.contrib.isotp import ISOTP
from vecuclient.canbridge import CanBridge
from vecuclient.ecu import Vecu
from vecuclient.resets import _requests_taken


def ask(sock):
    answer = sock.sr1(ISOTP(b"\x3e\x00"), timeout=60, verbose=False)
    return None if answer is None else bytes(answer.data).hex(" ")


with Vecu(directed=True) as ecu, CanBridge(ecu) as bridge:
    taken = _requests_taken(bridge)
    assert bridge.wait_for(lambda: taken() is None, ecu_ms=5000), "the ECU's CAN communication is not up"
    bridge.run()
    sock = bridge.tester(0x740, 0x760)
    print("parent", ask(sock), flush=True)
    pid = os.fork()
    if pid == 0:
        if sys.argv[1] == "use":
            try:
                sock.send(ISOTP(b"\x3e\x00"))
            except OSError as e:
                print("child", e.strerror.replace(str(os.getppid()), "PARENT"), flush=True)
            sock.close()
            bridge.close()
        sys.exit(0)
    print("child ended", os.waitstatus_to_exitcode(os.waitpid(pid, 0)[1]), flush=True)
    print("parent", ask(sock), flush=True)
"""


class ForkTest(unittest.TestCase):
    """A forked child's copies of its parent's bridge and testers are the
    parent's: the child's close of them, or its end in their `with` block,
    leaves the parent's alone, and the child cannot ask on them."""

    def test_a_forked_childs_end_or_close_leaves_the_parents_tester_answering(self):
        refused = ("child the tester (sending on 0x740, receiving 0x760) is process PARENT's, which opened it: "
                   "a forked child cannot use it")
        for how, child in (("exit", []), ("use", [refused])):
            with self.subTest(how):
                proc = start_script([sys.executable, "-c", FORK_SCRIPT, how], env=package_env(),
                                    stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                                    text=True)
                self.addCleanup(lambda p=proc: p.poll() is None and os.killpg(p.pid, signal.SIGKILL))
                out, err = proc.communicate(timeout=GUARD_S)
                self.assertEqual((proc.returncode, out.splitlines()),
                                 (0, ["parent 7e 00", *child, "child ended 0", "parent 7e 00"]), err)
                self.assertEqual(err, "")


if __name__ == "__main__":
    unittest.main()
