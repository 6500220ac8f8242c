"""The ECU's CAN port (socketcand's protocol) as clients in other processes
meet it: Debian's python-can socketcand bus as the peer, each client in a
process of its own (can_port_peer.py), beside the CAN bridge, which steps
the directed clock and shares the buses with the port.
"""

import collections
import contextlib
import fcntl
import os
import queue
import shutil
import socket
import struct
import subprocess
import sys
import tempfile
import threading
import time
import unittest

import can
from scapy.contrib.isotp import ISOTP

from vecuclient.canbridge import CanBridge
from vecu import HANG_GUARD_S, bin_dir, start_vecu

HERE = os.path.dirname(os.path.abspath(__file__))
PEER = os.path.join(HERE, "can_port_peer.py")
BUSES = ("can0", "can1", "can2")
VIN_ANSWER = "62f190" + "00" * 17


def counters(ecu):
    err, data = ecu.link.read_state(0, 5)
    assert err == 0, err
    return {k: int(v) if v.isdigit() else v for k, v in (line.split("=") for line in data.decode().splitlines())}


def start_with_bridge(cls):
    """The test class's ECU on a directed clock, stepped by a running CAN
    bridge (cls.ecu, cls.bridge), once the controllers with cyclic frames
    (the J1939 one sends on request) have sent some."""
    cls.ecu = start_vecu(cls)
    cls.bridge = CanBridge(cls.ecu)
    cls.addClassCleanup(cls.bridge.close)
    cls.bridge.run()
    assert cls.bridge.wait_for(lambda: all(cls.bridge.sent(controller=i) for i in range(2)), ecu_ms=5000)


def peer(ecu, *args):
    """A client process; its output lines come with finish()."""
    err = tempfile.TemporaryFile("w+")
    proc = subprocess.Popen([sys.executable, PEER, str(ecu.can_port), *map(str, args)], stdout=subprocess.PIPE,
                            stderr=err, text=True)
    proc.err = err
    return proc


def wait_ready(proc):
    line = proc.stdout.readline()
    if line.strip() != "ready":
        proc.wait()
        proc.stdout.close()
        proc.err.seek(0)
        raise AssertionError(line + proc.err.read())


def finish(proc):
    out = proc.stdout.read()  # the same reader as wait_ready()'s
    proc.wait()
    proc.err.seek(0)
    err = proc.err.read()
    proc.err.close()
    proc.stdout.close()
    assert proc.returncode == 0, f"peer exited with {proc.returncode}:\n{out}\n{err}"
    return [tuple(line.split(" ")) for line in out.splitlines() if line != "ready"]


class Raw:
    """A plain socket on the port, for what python-can never sends."""

    def __init__(self, port, rcvbuf=None):
        self.s = socket.socket()
        if rcvbuf is not None:
            self.s.setsockopt(socket.SOL_SOCKET, socket.SO_RCVBUF, rcvbuf)
        self.s.connect(("127.0.0.1", port))
        self.s.settimeout(30)
        self.buf = b""

    def message(self):
        """The next message, "< ... >"; None when the port closed the connection."""
        while b">" not in self.buf:
            try:
                chunk = self.s.recv(4096)
            except ConnectionResetError:
                chunk = b""
            if not chunk:
                return None
            self.buf += chunk
        start = self.buf.index(b"<")
        end = self.buf.index(b">")
        msg, self.buf = self.buf[start:end + 1].decode(), self.buf[end + 1:]
        return msg

    def send(self, text):
        self.s.sendall(text.encode() if isinstance(text, str) else text)

    def closed(self):
        """Whether the port closes the connection (reading past what it sent)."""
        while True:
            try:
                chunk = self.s.recv(4096)
            except ConnectionResetError:
                return True
            if not chunk:
                return True

    def close(self):
        self.s.close()


class Tally:
    """A raw client in raw mode on a bus, read in a thread of its own: how
    many frames of each identifier it has heard, and whether the port
    closed it; with `log`, every frame as (identifier, 29-bit, data
    bytes, ECU ms) in the order heard."""

    def __init__(self, port, bus, log=False):
        self.client = Raw(port)
        for send, answer in ((None, "< hi >"), (f"< open {bus} >", "< ok >"), ("< rawmode >", "< ok >")):
            if send:
                self.client.send(send)
            assert self.client.message() == answer
        self.counts = collections.Counter()
        self.log = [] if log else None
        self.lock = threading.Lock()
        self.closed_by_port = False
        self._stopping = False
        self.thread = threading.Thread(target=self._read, daemon=True)
        self.thread.start()

    def _read(self):
        buf = self.client.buf
        while True:
            try:
                chunk = self.client.s.recv(65536)
            except OSError:
                chunk = b""
            if not chunk:
                self.closed_by_port = not self._stopping
                return
            *messages, buf = (buf + chunk).split(b">")
            with self.lock:
                for m in messages:
                    w = m.split()
                    if len(w) >= 3 and w[1] == b"frame":
                        self.counts[int(w[2], 16)] += 1
                        if self.log is not None:
                            self.log.append((int(w[2], 16), len(w[2]) == 8, len(w[4]) // 2 if len(w) > 4 else 0,
                                             round(float(w[3]) * 1000)))

    def count(self, can_id):
        with self.lock:
            return self.counts[can_id]

    def frames(self):
        with self.lock:
            return list(self.log)

    def close(self):
        if self._stopping:
            return
        self._stopping = True
        self.client.s.shutdown(socket.SHUT_RDWR)
        self.thread.join(60)
        self.client.close()


class MultiFrameRequests:
    """A tester on the port writes at the ECU's own flow control (no block
    limit, separation time 0): its consecutive frames come back to back."""

    def test_a_testers_multi_frame_requests_are_answered(self):
        answers = [line[0] for line in finish(peer(self.ecu, "write", 20))]
        self.assertEqual(answers, ["6efe91"] * 20)


def lost_frames(ecu, controller="CanController_0"):
    """A controller device's count of bus frames its receive objects lost
    (its "LostFrames" state)."""
    err, data = ecu.link.read_state(ecu.link.device_id(controller), 8)
    assert err == 0, err
    return struct.unpack("<I", data)[0]


class RawTester:
    """A UDS tester of our own on a raw socketcand client, 0x740 to the ECU
    and 0x760 back: its consecutive frames go in one write, back to back,
    as the ECU's flow control allows. It reads the bus in a thread of its
    own, however busy the bus is."""

    def __init__(self, port):
        self.client = Raw(port)
        for send, answer in ((None, "< hi >"), ("< open can0 >", "< ok >"), ("< rawmode >", "< ok >")):
            if send:
                self.client.send(send)
            assert self.client.message() == answer
        self.frames = queue.Queue()  # the ECU's frames on 0x760
        self.thread = threading.Thread(target=self._read, daemon=True)
        self.thread.start()

    def _read(self):
        buf = self.client.buf
        while True:
            try:
                chunk = self.client.s.recv(65536)
            except OSError:
                chunk = b""
            if not chunk:
                self.frames.put(None)
                return
            *messages, buf = (buf + chunk).split(b">")
            for m in messages:
                if b" frame 760 " in m:
                    self.frames.put(bytes.fromhex(m.split()[4].decode()))

    def _send(self, frames):
        padded = (f.ljust(8, b"\xcc") for f in frames)
        self.client.send("".join("< send 740 8 " + " ".join(f"{b:02X}" for b in f) + " >" for f in padded))

    def _next(self, timeout):
        try:
            return self.frames.get(timeout=timeout)
        except queue.Empty:
            return None

    def request(self, payload, timeout=10):
        """The final answer to payload (past "response pending"), or None
        when none comes within the tester's time-out."""
        if len(payload) <= 7:
            self._send([bytes([len(payload)]) + payload])
        else:
            self._send([bytes([0x10 | len(payload) >> 8, len(payload) & 0xFF]) + payload[:6]])
            rest, sn = payload[6:], 1
            while rest:
                fc = self._next(timeout)
                if fc is None or fc[0] & 0xF0 != 0x30:
                    return None
                if fc[0] & 0x0F == 1:  # wait
                    continue
                if fc[0] & 0x0F != 0:
                    return None
                block = []
                while rest and (fc[1] == 0 or len(block) < fc[1]):
                    block.append(bytes([0x20 | sn]) + rest[:7])
                    rest, sn = rest[7:], (sn + 1) & 0x0F
                self._send(block)
        while True:
            answer = self._answer(timeout)
            if answer is None or not (answer[:1] == b"\x7f" and answer[2:3] == b"\x78"):
                return answer

    def _answer(self, timeout):
        first = self._next(timeout)
        if first is None:
            return None
        if first[0] & 0xF0 == 0x00:
            return first[1:1 + (first[0] & 0x0F)]
        if first[0] & 0xF0 != 0x10:
            return None
        length = (first[0] & 0x0F) << 8 | first[1]
        data = first[2:]
        self._send([bytes([0x30, 0, 0])])
        while len(data) < length:
            cf = self._next(timeout)
            if cf is None:
                return None
            data += cf[1:]
        return data[:length]

    def write(self, count):
        """In the extended session at security level 1, writes 0xFE91 with
        50 bytes (a first frame and seven consecutive ones) count times:
        each final answer in hex, or "none"."""
        fifty = bytes((i * 37 + 11) & 0xFF for i in range(50))
        for request in ("1003", "2701aa", "2702" + "11223344"):
            self.request(bytes.fromhex(request))
        answers = []
        for _ in range(count):
            answer = self.request(bytes.fromhex("2efe91") + fifty)
            answers.append(answer.hex() if answer is not None else "none")
        return answers

    def close(self):
        with contextlib.suppress(OSError):
            self.client.s.shutdown(socket.SHUT_RDWR)
        self.thread.join(60)
        self.client.close()


@contextlib.contextmanager
def flooding(ecu, can_id, per_second):
    """A client that sends can_id (8 bytes, a count in them) at per_second
    frames a second of the host's time, in a thread, from before the
    block's start (once the ECU has been handed 1,100 of them) to its end;
    then until the port has let it go."""
    before = counters(ecu)["frames_to_ecu"]
    flooder = Raw(ecu.can_port)
    assert flooder.message() == "< hi >"
    flooder.send("< open can0 >")
    assert flooder.message() == "< ok >"
    stop = threading.Event()
    batch = per_second // 100

    def flood():
        n, due = 0, time.monotonic()
        with contextlib.suppress(OSError):  # ended by the shutdown below
            while not stop.is_set():
                frames = []
                for _ in range(batch):
                    frames.append(f"< send {can_id:X} 8 {n >> 8 & 0xFF:02X} {n & 0xFF:02X} 0 0 0 0 0 0 >")
                    n += 1
                flooder.send("".join(frames))
                due += 0.01
                time.sleep(max(0.0, due - time.monotonic()))

    thread = threading.Thread(target=flood, daemon=True)
    thread.start()
    try:
        deadline = time.monotonic() + 60  # only ends a run that fails anyway
        while counters(ecu)["frames_to_ecu"] - before < 1100:
            assert time.monotonic() < deadline, counters(ecu)
            time.sleep(0.01)
        yield
        assert thread.is_alive()  # it flooded throughout
    finally:
        stop.set()
        flooder.s.shutdown(socket.SHUT_RDWR)
        thread.join(60)
        flooder.close()
        deadline = time.monotonic() + 60  # only ends a run that fails anyway
        while counters(ecu)["clients"] != 0:
            assert time.monotonic() < deadline, counters(ecu)
            time.sleep(0.01)


class BesideAFlood:
    """Testers beside a client that floods 0x2A1, a frame Com receives (its
    own receive object): the flooded object overruns alone and counts it;
    the testers' requests, whose consecutive frames wait for their own
    object, are all answered. A raw tester beside 500 and 20,000 frames a
    second, scapy's beside 500: beside the faster flooder the bus is full
    (some 4,100 frames a second), which scapy's tester follows on an idle
    host (bench/can_port.py) but need not on a loaded one."""

    def test_testers_beside_a_flood_of_a_frame_the_ecu_receives_are_answered(self):
        lost = lost_frames(self.ecu)
        for rate, testers in ((500, ("raw", "scapy")), (20_000, ("raw",))):
            with self.subTest(rate=rate), flooding(self.ecu, 0x2A1, rate):
                for which in testers:
                    if which == "raw":
                        tester = RawTester(self.ecu.can_port)
                        try:
                            answers = tester.write(20)
                        finally:
                            tester.close()
                    else:
                        answers = [line[0] for line in finish(peer(self.ecu, "write", 20))]
                    self.assertEqual(answers, ["6efe91"] * 20, which)
                now = lost_frames(self.ecu)
                self.assertGreater(now, lost)  # the flooded object overran, and it shows
                lost = now


class CanPortOwnClockTest(MultiFrameRequests, BesideAFlood, unittest.TestCase):
    """One ECU on its own clock, no bridge."""

    @classmethod
    def setUpClass(cls):
        cls.ecu = start_vecu(cls)


class CanPortTest(MultiFrameRequests, BesideAFlood, unittest.TestCase):
    """One ECU on a directed clock, stepped by a running CAN bridge."""

    @classmethod
    def setUpClass(cls):
        start_with_bridge(cls)

    def test_two_frames_of_one_identifier_in_one_segment_both_reach_the_ecu(self):
        c = Raw(self.ecu.can_port)
        self.addCleanup(c.close)
        self.assertEqual(c.message(), "< hi >")
        c.send("< open can0 >")
        self.assertEqual(c.message(), "< ok >")
        c.send("< rawmode >")
        self.assertEqual(c.message(), "< ok >")
        # A tester present that asks for no answer, then the default
        # session: only the second is answered.
        c.send("< send 740 8 02 3E 80 00 00 00 00 00 >< send 740 8 02 10 01 00 00 00 00 00 >")
        answer = c.message()
        while not answer.startswith("< frame 760 "):
            answer = c.message()
        self.assertTrue(answer.split()[4].startswith("065001"), answer)

    def test_a_clients_and_a_bridge_peers_frames_of_one_identifier_in_one_step_both_reach_the_ecu(self):
        # The clock stands while the client's frame reaches the controller
        # and the bridge's peer sends; then one step hands the peer's frame
        # over before the driver has read the client's.
        self.bridge.halt()
        self.addCleanup(self.bridge.run)
        on_bridge = can.Bus(interface="virtual", channel=self.bridge.channel(0))
        self.addCleanup(on_bridge.shutdown)
        c = Raw(self.ecu.can_port)
        self.addCleanup(c.close)
        self.assertEqual(c.message(), "< hi >")
        c.send("< open can0 >")
        self.assertEqual(c.message(), "< ok >")
        mark = len(self.bridge.frames)
        now = self.bridge.now()
        # A tester present that asks for no answer from the client, then
        # the default session from the peer: only the second is answered.
        c.send("< send 740 8 02 3E 80 00 00 00 00 00 >")
        client_frame = bytes.fromhex("023e800000000000")
        deadline = time.monotonic() + 60  # only ends a test that fails anyway
        while not any(f.can_id == 0x740 and f.data == client_frame for f in self.bridge.frames[mark:]):
            self.assertLess(time.monotonic(), deadline, "the client's frame never reached the controller")
            time.sleep(0.01)
        self.assertEqual(self.bridge.now(), now)
        on_bridge.send(can.Message(arbitration_id=0x740, is_extended_id=False,
                                   data=bytes.fromhex("0210010000000000")))
        self.bridge.step()
        self.assertTrue(self.bridge.wait_for(lambda: any(
            f.direction == "tx" and f.can_id == 0x760 and f.data.startswith(bytes.fromhex("065001"))
            for f in self.bridge.frames[mark:]), ecu_ms=1000))

    def test_a_burst_sent_just_before_a_close_all_reaches_the_bus(self):
        listener = Tally(self.ecu.can_port, "can0")
        self.addCleanup(listener.close)
        c = Raw(self.ecu.can_port)
        self.assertEqual(c.message(), "< hi >")
        c.send("< open can0 >")
        self.assertEqual(c.message(), "< ok >")
        # More than the port hands to the bus at once.
        c.send("< send 5F0 8 1 2 3 4 5 6 7 8 >" * 300 + "< send 5F1 1 1 >")
        c.close()
        self.assertTrue(self.bridge.wait_for(lambda: listener.count(0x5F1), ecu_ms=5000))
        self.assertEqual(listener.count(0x5F0), 300)

    def test_a_burst_sent_just_before_a_reset_of_the_connection_all_reaches_the_bus(self):
        # A client that ends with frames unread (python-can's in raw mode)
        # resets its connection: the frames it sent still go. The clock
        # stands meanwhile: the bus has taken only the first of them.
        listener = Tally(self.ecu.can_port, "can0")
        self.addCleanup(listener.close)
        c = Raw(self.ecu.can_port)
        self.assertEqual(c.message(), "< hi >")
        c.send("< open can0 >")
        self.assertEqual(c.message(), "< ok >")
        self.bridge.halt()
        self.addCleanup(self.bridge.run)
        c.send("< send 5F0 8 1 2 3 4 5 6 7 8 >" * 130 + "< send 5F1 1 1 >")  # one read of the port's
        deadline = time.monotonic() + 60  # only ends a test that fails anyway
        while not listener.count(0x5F0):
            self.assertLess(time.monotonic(), deadline, "the client's first frame never reached the bus")
            time.sleep(0.01)
        self.assertLess(listener.count(0x5F0), 130)
        c.s.setsockopt(socket.SOL_SOCKET, socket.SO_LINGER, struct.pack("ii", 1, 0))
        c.close()
        self.assertTrue(self.bridge.wait_for(lambda: listener.count(0x5F1), ecu_ms=5000))
        self.assertEqual(listener.count(0x5F0), 130)

    def test_a_flooding_client_is_told_and_holds_back_neither_the_others_nor_the_ecu(self):
        before = counters(self.ecu)
        last = self.bridge.sent(controller=0)[-1].can_id & 0x1FFFFFFF  # a frame the ECU sends on can0
        listener = Tally(self.ecu.can_port, "can0")
        self.addCleanup(listener.close)
        flooder = Raw(self.ecu.can_port)
        self.addCleanup(flooder.close)
        self.assertEqual(flooder.message(), "< hi >")
        flooder.send("< open can0 >")
        self.assertEqual(flooder.message(), "< ok >")

        def flood():
            with contextlib.suppress(OSError):  # ended by the shutdown below
                flooder.send("< send 5F0 8 1 2 3 4 5 6 7 8 >" * 200_000)

        thread = threading.Thread(target=flood, daemon=True)
        thread.start()
        told = flooder.message()
        self.assertEqual(told, "< error sending faster than can0 carries: the port reads on once half of its "
                               "frames have gone >")
        # While it floods, the others hear the ECU and the bridge's tester is answered.
        heard = listener.count(last)
        self.vin_by_bridge()
        self.assertTrue(self.bridge.wait_for(lambda: listener.count(last) > heard, ecu_ms=2000))
        self.assertTrue(thread.is_alive())  # still flooding
        self.assertGreater(listener.count(0x5F0), 0)
        flooder.s.shutdown(socket.SHUT_RDWR)
        thread.join(60)
        self.assertFalse(listener.closed_by_port)
        listener.close()
        self.until_no_clients()  # the flooder's end is seen while it is held back too
        after = counters(self.ecu)
        self.assertGreaterEqual(after["throttled"] - before["throttled"], 1)
        self.assertEqual(after["dropped_not_reading"], before["dropped_not_reading"])

    def until_no_clients(self):
        deadline = time.monotonic() + 60  # only ends a test that fails anyway
        while counters(self.ecu)["clients"] != 0:
            self.assertLess(time.monotonic(), deadline, counters(self.ecu))
            time.sleep(0.01)

    def vin_by_bridge(self):
        with self.bridge.tester(0x740, 0x760) as tester:
            answer = tester.sr1(ISOTP(bytes.fromhex("22f190")), timeout=30, verbose=False)
        self.assertIsNotNone(answer)
        self.assertEqual(bytes(answer).hex(), VIN_ANSWER)

    def test_a_client_on_each_bus_hears_what_the_ecu_sends_on_it(self):
        last = [self.bridge.sent(controller=i)[-1].can_id for i in range(2)]
        procs = [peer(self.ecu, "hear", bus, f"{last[i] & 0x1FFFFFFF:X}", 2) for i, bus in enumerate(BUSES[:2])]
        # The J1939 node sends its claim at start-up only: on its bus a
        # client hears another's request, and the bridge hears it too.
        procs.append(peer(self.ecu, "hear", "can2", "18EAFFF9"))
        for proc in procs:
            wait_ready(proc)
        finish(peer(self.ecu, "ask", "can2", "18EAFFF9", "00ee00", "-"))
        heard = [finish(proc) for proc in procs]
        self.assertEqual(heard[2], [("18EAFFF9", "00ee00")])
        self.assertTrue(any(f.controller == 2 and f.can_id == 0x98EAFFF9 for f in self.bridge.frames))
        for i, frames in enumerate(heard[:2]):
            with self.subTest(BUSES[i]):
                sent = {(f.can_id & 0x1FFFFFFF, f.data.hex()) for f in self.bridge.sent(controller=i)}
                self.assertTrue(frames)
                for can_id, data in frames:
                    self.assertIn((int(can_id, 16), data), sent)

    def test_a_clients_frame_reaches_the_ecu_and_every_other_listener_but_itself(self):
        before = counters(self.ecu)["frames_to_ecu"]
        on_bridge = can.Bus(interface="virtual", channel=self.bridge.channel(0))  # a peer of the bridge's
        self.addCleanup(on_bridge.shutdown)
        listener = peer(self.ecu, "hear", "can0", "760")
        wait_ready(listener)
        # A tester present (a single-frame answer: no flow control owed).
        asker = peer(self.ecu, "ask", "can0", "740", "023e00", "760")
        asked = finish(asker)
        heard = finish(listener)
        # The ECU answered the request: both clients heard the answer.
        answer = [data for can_id, data in asked if can_id == "760"]
        self.assertTrue(answer and answer[-1].startswith("027e00"), asked)
        self.assertIn(("760", answer[-1]), heard)
        self.assertIn(("740", "023e00"), heard)
        self.assertNotIn("740", [can_id for can_id, _ in asked])
        self.assertTrue(any(f.direction == "rx" and f.can_id == 0x740 and f.data == bytes.fromhex("023e00")
                            for f in self.bridge.frames))
        self.assertTrue(self.bridge.wait_for(lambda: any(
            m.arbitration_id == 0x740 and bytes(m.data) == bytes.fromhex("023e00")
            for m in iter(lambda: on_bridge.recv(timeout=0), None)), ecu_ms=1000))
        self.assertEqual(counters(self.ecu)["frames_to_ecu"], before + 1)

    def test_a_frame_without_data_reaches_a_python_can_client(self):
        # Its empty data field is kept: python-can's client raises on a
        # frame without it.
        listener = peer(self.ecu, "hear", "can0", "5F3")
        wait_ready(listener)
        finish(peer(self.ecu, "ask", "can0", "5F3", "", "-"))
        self.assertIn(("5F3", ""), finish(listener))

    def test_a_bridge_testers_frames_are_heard_on_the_port(self):
        listener = peer(self.ecu, "hear", "can0", "760")
        wait_ready(listener)
        self.vin_by_bridge()
        heard = finish(listener)
        self.assertIn(("740", "0322f190"), heard)

    def test_bad_input_is_answered_or_closed_and_counted(self):
        before = counters(self.ecu)
        # (what, bus opened first, bytes sent, "error" or "closed")
        cases = [
            ("unknown command", None, "< bogus >", "error"),
            ("a command outside ASCII (answered in ASCII)", None, b"< \xff\xfe >", "error"),
            ("send before open", None, "< send 123 1 11 >", "error"),
            ("rawmode before open", None, "< rawmode >", "error"),
            ("unknown bus", None, "< open can9 >", "error"),
            ("a message without its >", None, "< open can0 < echo >", "error"),
            ("not a message", None, "hello < echo >", "error"),
            ("bad hex identifier", "can0", "< send 12G 1 11 >", "error"),
            ("bad hex data", "can0", "< send 123 1 1G >", "error"),
            ("a data byte of three digits", "can0", "< send 123 1 111 >", "error"),
            ("length over 8", "can0", "< send 123 9 1 2 3 4 5 6 7 8 9 >", "error"),
            ("length not matching the data", "can0", "< send 123 2 11 >", "error"),
            ("identifier over 29 bits", "can0", "< send 3FFFFFFF 1 11 >", "error"),
            ("identifier over 11 bits on a standard-only bus", "can1", "< send 800 1 11 >", "error"),
            ("a line longer than the bound", None, "< open " + "x" * 300, "closed"),
        ]
        for what, bus, data, outcome in cases:
            with self.subTest(what):
                c = Raw(self.ecu.can_port)
                try:
                    self.assertEqual(c.message(), "< hi >")
                    if bus is not None:
                        c.send(f"< open {bus} >")
                        self.assertEqual(c.message(), "< ok >")
                    c.send(data)
                    answer = c.message()
                    self.assertTrue(answer is not None and answer.startswith("< error "), answer)
                    if outcome == "closed":
                        self.assertTrue(c.closed())
                    else:
                        # The connection goes on: the next message is answered.
                        c.send("< echo >")
                        while answer != "< echo >":
                            answer = c.message()
                            self.assertTrue(answer == "< echo >" or answer.startswith("< error "), answer)
                finally:
                    c.close()
        # A client that ends in the middle of a message.
        c = Raw(self.ecu.can_port)
        self.assertEqual(c.message(), "< hi >")
        c.send("< send 12")
        c.close()
        # More clients than the bound: the one past it is told and closed
        # (once the port has seen the clients above go).
        self.until_no_clients()
        held = [Raw(self.ecu.can_port) for _ in range(16)]
        try:
            for h in held:
                self.assertEqual(h.message(), "< hi >")
            extra = Raw(self.ecu.can_port)
            self.assertEqual(extra.message(), "< error too many clients >")
            self.assertTrue(extra.closed())
            extra.close()
        finally:
            for h in held:
                h.close()
        self.bridge.advance(50)
        after = counters(self.ecu)
        self.assertGreaterEqual(after["errors"] - before["errors"], len(cases))
        self.assertEqual(after["closed_bad_input"] - before["closed_bad_input"], 1)
        self.assertEqual(after["ended_mid_message"] - before["ended_mid_message"], 1)
        self.assertEqual(after["refused"] - before["refused"], 1)
        # The ECU answers after all of it, on the port and to the bridge.
        asked = finish(peer(self.ecu, "ask", "can0", "740", "023e00", "760"))
        self.assertTrue([data for can_id, data in asked if can_id == "760"][-1].startswith("027e00"), asked)
        self.vin_by_bridge()

    def test_a_client_that_never_reads_is_dropped_and_the_others_are_served(self):
        before = counters(self.ecu)["dropped_not_reading"]
        sleeper = Raw(self.ecu.can_port, rcvbuf=4096)
        self.assertEqual(sleeper.message(), "< hi >")
        sleeper.send("< open can0 >")
        self.assertEqual(sleeper.message(), "< ok >")
        sleeper.send("< rawmode >")
        self.assertEqual(sleeper.message(), "< ok >")
        # A listener that reads, until the writer's last frame.
        listener = peer(self.ecu, "hear", "can0", "5F1")
        wait_ready(listener)
        writer = Raw(self.ecu.can_port)
        self.assertEqual(writer.message(), "< hi >")
        writer.send("< open can0 >")
        self.assertEqual(writer.message(), "< ok >")
        # 0x5F0 is no identifier the ECU takes: frames on the wire that its
        # filters drop. Sent at the pace the listener takes them (its word:
        # the lines it prints), until the sleeper is dropped.
        frame = "< send 5F0 8 1 2 3 4 5 6 7 8 >"
        sent = heard = 0
        while counters(self.ecu)["dropped_not_reading"] == before:
            writer.send(frame * 50)
            sent += 50
            while heard < sent:
                line = listener.stdout.readline()
                self.assertTrue(line, "the listener ended")
                heard += line.split() == ["5F0", "0102030405060708"]
            self.assertLess(sent, 200_000, "the client that does not read was never dropped")
        writer.send("< send 5F1 1 1 >")
        rest = finish(listener)
        self.assertEqual(heard + rest.count(("5F0", "0102030405060708")), sent)
        self.assertIn(("5F1", "01"), rest)
        self.assertTrue(sleeper.closed())
        sleeper.close()
        writer.close()
        self.vin_by_bridge()

    def test_z_a_reset_keeps_the_connections_and_the_new_start_serves_them(self):
        port = self.ecu.can_port
        c = Raw(port)
        self.assertEqual(c.message(), "< hi >")
        c.send("< open can0 >")
        self.assertEqual(c.message(), "< ok >")
        c.send("< rawmode >")
        self.assertEqual(c.message(), "< ok >")
        self.bridge.expect_reset()
        with self.bridge.tester(0x740, 0x760) as tester:
            answer = tester.sr1(ISOTP(bytes.fromhex("1101")), timeout=30, verbose=False)
        self.assertEqual(bytes(answer).hex(), "5101")
        bridge = self.bridge.follow_reset()
        self.addClassCleanup(bridge.close)  # the class's bridge from here on
        self.__class__.bridge = bridge
        # The same port and connection: the client asks the new start and
        # hears its answer, the frame times going on from the old start's.
        self.assertEqual(self.ecu.can_port, port)
        c.send("< send 740 3 02 3E 00 >")
        times, answers = [], []
        while (m := c.message()) is not None:
            self.assertFalse(m.startswith("< error"), m)
            times.append(float(m.split()[3]))
            if m.split()[2] == "760":
                answers.append(m.split()[4])
                if answers[-1] == "027E00":
                    break
        self.assertIsNotNone(m, "the port closed the connection")
        # Every frame in order, the old start's answer (held for the client,
        # or queued, when the ECU reset) before the new start's.
        self.assertEqual(answers, ["025101", "027E00"])
        self.assertEqual(times, sorted(times))
        seen = counters(self.ecu)
        self.assertEqual((seen["clients"], seen["accepted"]), (1, 0), seen)  # carried, not connected anew
        c.close()
        self.vin_by_bridge()

    def test_z_b_frames_still_waiting_when_the_reset_begins_reach_the_new_start_in_order(self):
        c = Raw(self.ecu.can_port)
        self.addCleanup(c.close)
        self.assertEqual(c.message(), "< hi >")
        c.send("< open can0 >")
        self.assertEqual(c.message(), "< ok >")
        old = self.bridge
        old.expect_reset()
        # A reset, then far more frames than the bus carries in the time the
        # ECU takes to begin it (7 a millisecond), then a request: what the
        # old start has not taken when its reset begins waits in the port.
        count = 1000
        c.send("< send 740 8 02 11 01 00 00 00 00 00 >" +
               "".join(f"< send 5F2 2 {i >> 8:02X} {i & 0xFF:02X} >" for i in range(count)) +
               "< send 740 8 02 3E 00 00 00 00 00 00 >")
        bridge = old.follow_reset()
        self.addClassCleanup(bridge.close)  # the class's bridge from here on
        self.__class__.bridge = bridge
        # The bridge's record: what each start took from the bus, and its answers.
        self.assertTrue(bridge.wait_for(lambda: bridge.sent(can_id=0x760), ecu_ms=10_000))
        self.assertEqual(bytes(old.sent(can_id=0x760)[-1].data[:3]).hex(), "025101")
        self.assertEqual([bytes(f.data[:3]).hex() for f in bridge.sent(can_id=0x760)], ["027e00"])
        taken_before = [bytes(f.data).hex() for f in old.sent(can_id=0x5F2, controller=0, direction="rx")]
        taken_after = [bytes(f.data).hex() for f in bridge.sent(can_id=0x5F2, controller=0, direction="rx")]
        self.assertTrue(taken_after, "the old start took every frame: nothing waited across the reset")
        # Each frame once, in the order sent, the old start's share first.
        self.assertEqual(taken_before + taken_after, [f"{i:04x}" for i in range(count)])
        self.vin_by_bridge()


THROTTLED = "< error sending faster than can0 carries: the port reads on once half of its frames have gone >"


def fewest_bits(extended, length):
    """The bits a classic CAN data frame takes on the bus at the least (not
    one stuff bit), with the 3-bit space after it."""
    return (67 if extended else 47) + 8 * length


def most_bits(extended, length):
    """The same with every stuff bit the worst case has."""
    return fewest_bits(extended, length) + ((54 if extended else 34) + 8 * length - 1) // 4


class Flooder:
    """A raw client that sends one frame over and over, in a thread of its
    own, until stop()."""

    def __init__(self, port, bus, frame):
        self.client = Raw(port)
        assert self.client.message() == "< hi >"
        self.client.send(f"< open {bus} >")
        assert self.client.message() == "< ok >"
        self.chunk = (frame * 1000).encode()
        self.thread = threading.Thread(target=self._flood, daemon=True)
        self.thread.start()

    def _flood(self):
        with contextlib.suppress(OSError):  # ended by stop()
            while True:
                self.client.send(self.chunk)

    def stop(self):
        with contextlib.suppress(OSError):
            self.client.s.shutdown(socket.SHUT_RDWR)
        self.thread.join(60)
        self.client.close()


class CanPortBusRateTest(unittest.TestCase):
    """Clients that flood can0, whose controller runs at 500 kbit/s
    (config/can): together they get what the bus carries beside the ECU's
    frames, in fair shares. Each test on an ECU of its own (what its
    flooders leave waiting goes with it), on a directed clock stepped by a
    running bridge, which keeps ECU time at the host's pace."""

    KBPS = 500  # bits a millisecond
    CATCH_UP_MS = 200  # the bus time the port makes up for its thread's late turns (docs/interfaces.md)

    def setUp(self):
        self.ecu = start_vecu(self)
        self.bridge = CanBridge(self.ecu)
        self.addCleanup(self.bridge.close)
        self.bridge.run()
        assert self.bridge.wait_for(lambda: self.bridge.sent(controller=0), ecu_ms=5000)

    def flood(self, *frames):
        """A flooder per frame, each told that it sends faster than the bus carries."""
        flooders = [Flooder(self.ecu.can_port, "can0", frame) for frame in frames]
        for f in flooders:
            self.addCleanup(f.stop)
        for f in flooders:
            self.assertEqual(f.client.message(), THROTTLED)
        return flooders

    def window(self, listener, ecu_ms):
        """Lets `ecu_ms` of ECU time pass: the frames the listener heard
        stamped within it, the port's counters at its start and its end, and
        its length (ms)."""
        self.bridge.halt()
        start, before = self.bridge.now(), counters(self.ecu)
        self.bridge.run()
        self.bridge.advance(ecu_ms)
        self.bridge.halt()
        end, after = self.bridge.now(), counters(self.ecu)
        # A tool's frame: on the bus after every frame put on it so far.
        self.bridge.inject(0, 0x5FF, b"")
        deadline = time.monotonic() + 60  # only ends a test that fails anyway
        while not listener.count(0x5FF):
            self.assertLess(time.monotonic(), deadline, "the listener never heard the tool's frame")
            time.sleep(0.01)
        self.bridge.run()
        heard = listener.frames()
        heard = heard[:heard.index(next(f for f in heard if f[0] == 0x5FF))]
        return [f for f in heard if start < f[3] <= end], before, after, end - start

    def test_three_flooders_together_get_what_the_bus_carries_in_equal_shares(self):
        listener = Tally(self.ecu.can_port, "can0", log=True)
        self.addCleanup(listener.close)
        ids = (0x5F0, 0x5F1, 0x5F2)
        self.flood(*(f"< send {i:03X} 8 1 2 3 4 5 6 7 8 >" for i in ids))
        self.bridge.advance(600)  # past the listener's hold
        frames, before, after, ms = self.window(listener, 10_000)
        carries = self.KBPS * ms
        made_up = self.KBPS * self.CATCH_UP_MS
        # Every frame on the bus, the ECU's too, takes at least its bits
        # without stuffing: together no more than the bus carries.
        self.assertLessEqual(sum(fewest_bits(ext, n) for _, ext, n, _ in frames), carries + made_up)
        # The clients' frames waited throughout: the bus was kept busy.
        self.assertGreaterEqual(sum(most_bits(ext, n) for _, ext, n, _ in frames), 0.9 * carries)
        # The port's word: what it handed to the controller.
        to_ecu = after["frames_to_ecu"] - before["frames_to_ecu"]
        self.assertLessEqual(to_ecu * fewest_bits(False, 8), carries + made_up)
        shares = [sum(1 for f in frames if f[0] == i) for i in ids]
        self.assertLessEqual(max(shares) - min(shares), 0.05 * max(shares), shares)
        self.assertGreater(after["throttled"], before["throttled"])
        self.assertEqual((after["dropped_not_reading"], after["frames_lost"]), (0, 0), after)

    def test_two_flooders_share_the_bus_by_its_bits(self):
        # 8 bytes against 1 (0x55, whose bits alternate: few stuff bits):
        # the short frame takes about half the bits, so it goes twice as often.
        listener = Tally(self.ecu.can_port, "can0", log=True)
        self.addCleanup(listener.close)
        self.flood("< send 5F0 8 55 55 55 55 55 55 55 55 >", "< send 5F1 1 55 >")
        self.bridge.advance(600)  # past the listener's hold
        frames, *_ = self.window(listener, 2000)
        long, short = (sum(1 for f in frames if f[0] == i) for i in (0x5F0, 0x5F1))
        self.assertGreater(long, 0)
        ratio = short / long
        self.assertGreater(ratio, 0.95 * fewest_bits(False, 8) / most_bits(False, 1), (long, short))
        self.assertLess(ratio, 1.05 * most_bits(False, 8) / fewest_bits(False, 1), (long, short))


class CarriedRecordTest(unittest.TestCase):
    """What a start takes over after a reset comes from outside the start:
    a record that is not the old start's takes nothing over, and the port
    listens anew. Each case starts the process by hand, so that the record
    and the descriptor its variable names are the test's."""

    CARRY = "VECU_CAN_PORT_CARRY"
    SEALS = fcntl.F_SEAL_WRITE | fcntl.F_SEAL_SHRINK | fcntl.F_SEAL_GROW

    def start(self, record, sealed=True, own_pid=True, extra_fd=None, extra_fds=()):
        """The ECU started with `record` (bytes, or a function of its process
        id) in a memory file that the variable names; its process, its
        folder, and its CAN port once it listens."""
        folder = tempfile.mkdtemp(prefix="vecu-carry-")
        self.addCleanup(shutil.rmtree, folder, True)
        memfd = os.memfd_create("record", os.MFD_ALLOW_SEALING)
        self.addCleanup(os.close, memfd)
        passed = (memfd,) + ((extra_fd,) if extra_fd is not None else ()) + tuple(extra_fds)
        # A Python that waits for the record, then becomes the ECU: the
        # variable names the process the record is for. (Not a shell: it
        # would drop the environment's names with a hyphen.)
        pid = "os.getpid()" if own_pid else str(os.getpid())
        becomes = (f"import os, sys; sys.stdin.readline(); os.environ[{self.CARRY!r}] = f'{{{pid}}}:{memfd}'; "
                   f"os.execv(sys.argv[1], sys.argv[1:])")
        with open(os.path.join(folder, "stderr.txt"), "wb") as err:
            proc = subprocess.Popen(
                [sys.executable, "-c", becomes, os.path.join(bin_dir(), "vecu"), "--clock-directed", "--vm-port=0",
                 "--vm-port-file=port", "--vm-can-port=0", "--vm-can-port-file=can-port", "--cosim-port=0"],
                cwd=folder, stdin=subprocess.PIPE, stdout=subprocess.DEVNULL, stderr=err, pass_fds=passed)
        self.addCleanup(proc.wait, HANG_GUARD_S)
        self.addCleanup(proc.terminate)
        os.write(memfd, record(proc.pid) if callable(record) else record)
        if sealed:
            fcntl.fcntl(memfd, fcntl.F_ADD_SEALS, self.SEALS)
        proc.stdin.write(b"go\n")
        proc.stdin.close()
        port_file = os.path.join(folder, "port")
        deadline = time.monotonic() + HANG_GUARD_S  # only ends a test that fails anyway
        while not os.path.exists(port_file):
            self.assertIsNone(proc.poll(), "the ECU ended")
            self.assertLess(time.monotonic(), deadline, "the ECU did not listen")
            time.sleep(0.01)
        with open(os.path.join(folder, "can-port")) as f:
            return proc, folder, int(f.read())

    def test_a_record_that_is_not_the_old_starts_takes_nothing_over(self):
        plain = os.open(os.devnull, os.O_RDONLY)
        self.addCleanup(os.close, plain)

        def header(pid, listen_fd=plain):
            # magic, version, process id, port, listening descriptor, time, clients
            return struct.pack("=7I", 0x56435048, 3, pid, 29536, listen_fd, 1000, 0)

        # (what, record, sealed, the variable names this process, told on standard error)
        cases = [
            ("another process's record", header(os.getpid()), True, False, False),
            ("a memory file that is not sealed", header, False, True, True),
            ("bytes that are no record", b"\xff" * 40, True, True, True),
            ("a record cut short", lambda pid: header(pid)[:20], True, True, True),
            ("a listening socket that is a plain file", header, True, True, True),
            ("a client past the record's end", lambda pid: header(pid)[:-4] + struct.pack("=I", 1), True, True,
             True),
        ]
        for what, record, sealed, own_pid, told in cases:
            with self.subTest(what):
                proc, folder, port = self.start(record, sealed, own_pid, extra_fd=plain)
                c = Raw(port)
                try:
                    self.assertEqual(c.message(), "< hi >")
                finally:
                    c.close()
                with open(os.path.join(folder, "stderr.txt")) as f:
                    err = f.read()
                self.assertEqual("are not taken over" in err, told, err)
                # The plain file it named is the process's still: a record
                # that names what is not the port's closes nothing of it.
                self.assertEqual(os.readlink(f"/proc/{proc.pid}/fd/{plain}"), os.devnull)


    def test_a_clients_waiting_frames_and_state_are_taken_over_only_within_what_the_port_keeps(self):
        # A listening socket and a connection of it, as the old start leaves them.
        listening = socket.create_server(("127.0.0.1", 0))
        self.addCleanup(listening.close)
        port = listening.getsockname()[1]
        peer_end = socket.create_connection(("127.0.0.1", port))
        self.addCleanup(peer_end.close)
        conn, _ = listening.accept()
        self.addCleanup(conn.close)

        def frame(can_id, length=2):
            return struct.pack("=II8s", can_id, length, bytes(range(length))[:8])

        def record(bus=0, mode=2, flags=0, turn_bits=319, held=b"", frames=(frame(0x5F2),)):
            def of(pid):
                # header; the client: descriptor, mode, bus, hold, flags, the bits left of its
                # turn, partial input, output, held frames, then its waiting frames
                return (struct.pack("=7I", 0x56435048, 3, pid, port, listening.fileno(), 1000, 1) +
                        struct.pack("=6I", conn.fileno(), mode, bus, 0, flags, turn_bits) +
                        struct.pack("=I", 0) + struct.pack("=I", 0) + struct.pack("=I", len(held)) + held +
                        struct.pack("=I", len(frames)) + b"".join(frames))
            return of

        # (what, record, taken over)
        cases = [
            ("a throttled client, closed by its peer, with a 29-bit frame waiting",
             record(flags=3, frames=(frame(0x5F2), frame(0x80012345, 8))), True),
            ("as many waiting frames as one read past the bound leaves", record(frames=(frame(0x5F2),) * 8192), True),
            ("more waiting frames than the port keeps", record(frames=(frame(0x5F2),) * 8193), False),
            ("a frame longer than 8 bytes", record(frames=(frame(0x5F2, 9),)), False),
            ("an 11-bit identifier over 0x7FF", record(frames=(frame(0x800),)), False),
            ("a 29-bit identifier over 29 bits", record(frames=(frame(0xA0000000),)), False),
            ("a 29-bit frame on can1", record(bus=1, frames=(frame(0x80012345),)), False),
            ("a bus past can2", record(bus=3), False),
            ("waiting frames of a client without a bus", record(mode=0), False),
            ("an unknown flag", record(flags=4), False),
            ("more bits left of a turn than two turns give", record(turn_bits=320), False),
            ("more held frames than a hold keeps", record(held=b"x" * (16 * 1024 + 1)), False),
        ]
        for what, rec, taken in cases:
            with self.subTest(what):
                proc, folder, listens_on = self.start(rec, extra_fds=(listening.fileno(), conn.fileno()))
                with open(os.path.join(folder, "stderr.txt")) as f:
                    err = f.read()
                self.assertEqual("are not taken over" not in err, taken, err)
                self.assertEqual(listens_on == port, taken)
                proc.terminate()
                proc.wait(HANG_GUARD_S)


if __name__ == "__main__":
    unittest.main()
