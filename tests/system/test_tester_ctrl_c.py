"""A Ctrl-C while a script waits on the bridge's tester reaches the script as
KeyboardInterrupt. scapy's sniff(), and sr()/sr1() through it, catch
KeyboardInterrupt and return what they have: without the tester's own
handling the Ctrl-C would be lost (the quickstart's connect() sends its next
TesterPresent; sr1() with retries sends again and waits again) or read as
"no answer" (the quickstart's ask()).

The answer to the request the Ctrl-C cut short still comes. Caught, the
Ctrl-C must not make it the answer to the script's next request, also one
of the same service, nor leave it for scapy to report when the tester
closes at the script's end.

The scripts use the quickstart's own tester(), connect() and ask(), taken
from docs/quickstart.md. The Ctrl-C lands inside scapy's wait: the script
prints "waiting" from the socket's select, where scapy waits for a frame,
and the ECU answers nothing from then on (the bridge no longer steps it),
or, for the late answer, the script waits there for the Ctrl-C with the
answer in the tester's queue, or with the ECU halted halfway through its
answer or before it answered. The script prints with "waiting" the count
of Ctrl-Cs it has taken, so that a line printed before it took the signal
is not taken for a lost Ctrl-C.

Beside these: a Ctrl-C while bridge.tester() builds scapy's sockets, one
that comes while no answer is owed, and an answer left in reassembly when
the script ends (after a caught Ctrl-C, on SIGTERM, or on a socket of the
script's own), whose pending time-out must not hold the end up; and the
traceback a prompt shows for a Ctrl-C the tester raises, which ends in the
script's code."""

import ast
import collections
import os
import re
import select
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import unittest

import script_end as ends
from script_end import GUARD_S, package_env, start_time

HERE = os.path.dirname(os.path.abspath(__file__))
SOURCE = os.path.join(HERE, "..", "..")
QUICKSTART = os.path.join(SOURCE, "docs", "quickstart.md")


def quickstart_tester():
    """The imports and the functions tester(), ask() and connect() of the
    quickstart's first Python block, as written there."""
    with open(QUICKSTART, encoding="utf-8") as f:
        block = re.search(r"^```python\n(.*?)^```$", f.read(), re.S | re.M).group(1)
    kept = [node for node in ast.parse(block).body
            if isinstance(node, (ast.Import, ast.ImportFrom))
            or isinstance(node, ast.FunctionDef) and node.name in ("tester", "ask", "connect")]
    assert {n.name for n in kept if isinstance(n, ast.FunctionDef)} == {"tester", "ask", "connect"}
    return "\n\n".join(ast.get_source_segment(block, node) for node in kept)


# argv: the call that waits ("connect", "ask" or "sr1", the last with
# retries and no time-out) and whether the script catches KeyboardInterrupt
# ("caught": it prints "KeyboardInterrupt" and ends by itself) or not.
SCRIPT = r'''
import sys

from scapy.contrib.isotp import ISOTPSoftSocket

call, catch = sys.argv[1:3]

{quickstart}

waiting = False
scapy_select = ISOTPSoftSocket.select


def select(sockets, remain=None):
    if waiting:
        print("waiting", flush=True)
    return scapy_select(sockets, remain)


ISOTPSoftSocket.select = staticmethod(select)

bridge = canbridge.start(directed=True)
print("ecu", bridge.ecu.proc.pid, bridge.ecu.workdir, flush=True)
if call != "connect":
    connect(bridge)  # answered
bridge.halt()  # from here the ECU gets no time: nothing is answered
waiting = True
try:
    if call == "connect":
        connect(bridge)
    elif call == "ask":
        ask("3e 00")
    else:
        sock.sr1(ISOTP(bytes.fromhex("3e 00")), retry=2, verbose=False)
    print("returned", flush=True)
except KeyboardInterrupt:
    if catch != "caught":
        raise
    waiting = False
    print("KeyboardInterrupt", flush=True)
'''


# A Ctrl-C, caught, in a request whose answer then comes late. argv: the
# call ("ask": the quickstart's ask(); "sr1", "sr1 threaded", "sr threaded":
# scapy's sr1() or sr() on the tester, without or with threaded=True; with
# " stmin=N" the tester asks the ECU for N ms between consecutive frames), where
# the answer is when the Ctrl-C lands ("arrived": in the tester's queue,
# unread; "reassembly": its first frame taken in and the ECU halted there;
# "in flight": not sent yet, the ECU halted before the request reached it),
# the request the Ctrl-C cuts short (after two TesterPresents answered), and
# the requests sent after "caught": the script prints "answer" and what each
# got. With "close" the script ends with the late answer unread. The ECU,
# halted, runs on once the next request has been sent (from the wait for its
# answer).
LATE_SCRIPT = r'''
import functools
import sys
import time

from scapy.contrib.isotp import ISOTPSoftSocket

call, case, cut, *after = sys.argv[1:]
call, _, stmin = call.partition(" stmin=")

{quickstart}

if stmin:
    canbridge.CanBridge.tester = functools.partialmethod(canbridge.CanBridge.tester, stmin=int(stmin))

armed = None
scapy_select = ISOTPSoftSocket.select


def wait_for_ctrl_c():
    print("waiting", flush=True)
    while True:  # until the test's Ctrl-C, whichever thread it reaches
        time.sleep(0.1)


def select(sockets, remain=None):
    global armed
    if armed == "arrived":
        armed = None
        assert scapy_select(sockets, 120), "no answer came"
        wait_for_ctrl_c()
    elif armed == "reassembly":  # the ECU stepped until its answer's first frame is out
        armed = None
        while not any(f.data[0] >> 4 == 1 for f in bridge.sent(0x760)[answers:]):
            bridge.step()
        end = time.monotonic() + 120
        while sock.impl.rx_state != 3:  # the tester has taken it in and sent its flow control
            assert time.monotonic() < end, "the tester took no first frame in"
            time.sleep(0.001)
        wait_for_ctrl_c()
    elif armed == "in flight":
        armed = None
        wait_for_ctrl_c()
    elif armed == "resume":  # the next request has been sent: the ECU runs on
        armed = None
        bridge.run()
    return scapy_select(sockets, remain)


ISOTPSoftSocket.select = staticmethod(select)

bridge = canbridge.start(directed=True)
print("ecu", bridge.ecu.proc.pid, bridge.ecu.workdir, flush=True)


def request(hex):
    if call == "ask":
        return ask(hex)
    packet = ISOTP(bytes.fromhex(hex))
    if call == "sr threaded":
        answered, _ = sock.sr(packet, timeout=60, verbose=False, threaded=True)
        got = answered[0].answer if answered else None
    else:
        got = sock.sr1(packet, timeout=60, verbose=False, threaded=call == "sr1 threaded")
    return bytes(got.data).hex(" ") if got else None


connect(bridge)
try:
    request("3e 00")
    request("3e 00")
    if case in ("in flight", "reassembly"):
        bridge.halt()
    answers = len(bridge.sent(0x760))
    armed = "arrived" if case == "close" else case
    request(cut)
    print("returned", flush=True)
except KeyboardInterrupt:
    print("caught", flush=True)
if case in ("in flight", "reassembly"):
    armed = "resume"
for hex in after:
    print("answer", request(hex), flush=True)
'''


# The VIN's answer (multi-frame) in reassembly: the ECU halted once the
# tester has taken in the answer's first frame, so that scapy waits for the
# next, the quickstart's tester as long as the ECU's time stands still (its
# cf_timeout counts ECU time), the script's own socket its cf_timeout of
# 60 s. argv: the tester ("tester": the quickstart's; "own": scapy's socket
# that the script opens on the bridge's channel, left open) and how the
# script ends ("end": its last line comes next; "signal": it waits for the
# test's Ctrl-C, which it catches, or SIGTERM). The script's exit handler,
# registered before the package's, runs after it.
REASSEMBLY_SCRIPT = r"""
import atexit
import os
import sys
import time

atexit.register(os.write, 1, b"atexit\n")

from scapy.contrib.cansocket_python_can import PythonCANSocket
from scapy.contrib.isotp import ISOTPSoftSocket

opened, end = sys.argv[1:3]

{quickstart}

if opened == "own":
    def tester(bridge):
        sock = ISOTPSoftSocket(PythonCANSocket(bustype="virtual", channel=bridge.channel(0)), tx_id=0x740,
                               rx_id=0x760)
        sock.impl.fc_timeout = sock.impl.cf_timeout = 60
        return sock

bridge = canbridge.start(directed=True)
print("ecu", bridge.ecu.proc.pid, bridge.ecu.workdir, flush=True)
connect(bridge)
bridge.halt()
answers = len(bridge.sent(0x760))
sock.send(ISOTP(bytes.fromhex("22 f1 90")))
while not any(f.data[0] >> 4 == 1 for f in bridge.sent(0x760)[answers:]):
    bridge.step()
deadline = time.monotonic() + 120
while sock.impl.rx_state != 3:  # the tester has taken the first frame in and sent its flow control
    assert time.monotonic() < deadline, "the tester took no first frame in"
    time.sleep(0.001)
if end == "signal":
    try:
        print("waiting", flush=True)
        while True:  # until the test's Ctrl-C, whichever thread it reaches
            time.sleep(0.1)
    except KeyboardInterrupt:
        print("caught", flush=True)
"""

# A Ctrl-C, caught, while no answer is owed (in a sleep), then a request
# sent on the halted bridge: the script prints how many ticks the ECU was
# given meanwhile, by the ECU's own count.
IDLE_SCRIPT = r"""
import signal
import struct
import threading
import time

{quickstart}

bridge = canbridge.start(directed=True)
print("ecu", bridge.ecu.proc.pid, bridge.ecu.workdir, flush=True)
connect(bridge)
bridge.halt()
clock = bridge.ecu.link.device_id("SystemClock")


def ticks():
    err, data = bridge.ecu.link.read_state(clock, 3)
    assert err == 0, err
    return struct.unpack_from("<I", data)[0]


bridge.advance(200)  # TesterPresent's traffic settled
try:
    signal.pthread_kill(threading.main_thread().ident, signal.SIGINT)
    time.sleep(3600)
except KeyboardInterrupt:
    pass
before = ticks()
sock.send(ISOTP(bytes.fromhex("3e 80")))
print("given", ticks() - before, flush=True)
bridge.advance(200)
"""

# A Ctrl-C while bridge.tester() builds scapy's sockets, or a keyword scapy
# does not take. argv: where the Ctrl-C lands, just after scapy has
# registered the tester's CAN socket with its pool ("can socket"), has
# scheduled the tester's first timer, starting its timer thread ("timer"),
# or has made the tester's ISO-TP implementation ("implementation"); or
# "keyword". Then the quickstart's connect() opens a tester that answers,
# the bridge closes, and the script prints how many of scapy's python-can
# buses are still open (one per channel with a scapy CAN socket open).
BUILD_SCRIPT = r"""
import gc
import signal
import sys
import threading

from scapy.contrib.cansocket_python_can import SocketsPool
from scapy.contrib.isotp import isotp_soft_socket

where = sys.argv[1]

{quickstart}


def ctrl_c_after(call, nth):
    calls = []

    def wrapper(*args, **kwargs):
        result = call(*args, **kwargs)
        calls.append(None)
        if len(calls) == nth:
            signal.pthread_kill(threading.main_thread().ident, signal.SIGINT)
        return result
    return wrapper


bridge = canbridge.start(directed=True)
print("ecu", bridge.ecu.proc.pid, bridge.ecu.workdir, flush=True)
if where == "keyword":
    try:
        bridge.tester(0x740, 0x760, stmn=1)
    except TypeError:
        print("refused", flush=True)
else:
    owner, name = {"can socket": (SocketsPool, "register"),
                   "timer": (isotp_soft_socket.TimeoutScheduler, "schedule"),
                   "implementation": (isotp_soft_socket, "ISOTPSocketImplementation")}[where]
    kept = vars(owner).get(name)
    setattr(owner, name, ctrl_c_after(getattr(owner, name), 1))
    try:
        bridge.tester(0x740, 0x760)
        print("built", flush=True)
    except KeyboardInterrupt:
        print("caught", flush=True)
    finally:
        if kept is None:
            delattr(owner, name)
        else:
            setattr(owner, name, kept)
gc.collect()
connect(bridge)
print("answered", flush=True)
bridge.close()
print("open", len(SocketsPool.pool), flush=True)
"""

# A tester's close while another thread reads one of its queues. argv:
# the queue ("rx": an answer unread, read by a wait on the tester in
# another thread; "tx": a request queued behind a multi-frame request
# that waits for its flow control on the halted bridge, read by scapy's
# timer thread once the tester is idle), and who takes the item first
# ("other": the other thread, once the close has looked at the queue,
# empty() or fileno(), with the item in it; "close": the close, once the
# other thread has looked, selected the queue as readable, and begun its
# read). The close runs in a thread of its own, so that the script can
# say that it hung, and so can the other thread's read.
RACE_SCRIPT = r"""
import os
import sys
import threading
import time

from scapy.automaton import ObjectPipe
from scapy.contrib.isotp.isotp_soft_socket import ISOTP_IDLE, ISOTP_WAIT_FIRST_FC

queue, first = sys.argv[1:3]

{quickstart}

bridge = canbridge.start(directed=True)
print("ecu", bridge.ecu.proc.pid, bridge.ecu.workdir, flush=True)
connect(bridge)
closer, raced = None, False
looked, went_on = threading.Event(), threading.Event()


def until(done):
    deadline = time.monotonic() + 60
    while not done() and time.monotonic() < deadline:
        time.sleep(0.001)


def other_thread():
    return threading.current_thread().name == ("TimeoutScheduler._task" if queue == "tx" else "reader")


def read():
    if queue == "rx":  # a wait on the tester
        threading.Thread(target=sock.recv, name="reader").start()
    else:  # scapy's timer thread sends the next request once the tester is idle
        sock.impl.tx_state = ISOTP_IDLE


class Raced(ObjectPipe):
    def look(self):
        global raced
        if first == "other" and not raced and threading.current_thread() is closer and not ObjectPipe.empty(self):
            raced = True
            read()
            until(lambda: ObjectPipe.empty(self))
            print("taken", ObjectPipe.empty(self), flush=True)

    def empty(self):
        result = ObjectPipe.empty(self)
        self.look()
        return result

    def fileno(self):
        result = ObjectPipe.fileno(self)
        self.look()
        return result

    def recv(self, n=0):
        if first != "close" or not other_thread():
            return ObjectPipe.recv(self, n)
        looked.set()
        until(lambda: closer is not None and not closer.is_alive())  # the close takes the item
        result = ObjectPipe.recv(self, n)
        went_on.set()
        return result


if queue == "rx":
    sock.send(ISOTP(bytes.fromhex("3e 00")))
    assert bridge.wait_for(lambda: not ObjectPipe.empty(sock.impl.rx_queue), ecu_ms=2000), "no answer"
    sock.impl.rx_queue.__class__ = Raced
else:
    bridge.halt()
    sock.send(ISOTP(bytes.fromhex("2e f1 90") + bytes(17)))
    until(lambda: sock.impl.tx_state == ISOTP_WAIT_FIRST_FC)
    assert sock.impl.tx_state == ISOTP_WAIT_FIRST_FC, "the first frame did not go out"
    sock.send(ISOTP(bytes.fromhex("3e 00")))  # queued behind it
    sock.impl.tx_queue.__class__ = Raced
if first == "close":
    read()
    assert looked.wait(60), "the other thread did not read"
closer = threading.Thread(target=lambda: (sock.close(), print("closed", flush=True)), daemon=True)
closer.start()
closer.join(60)
if closer.is_alive():
    print("hung", flush=True)
    os._exit(1)
if first == "close":
    if not went_on.wait(60):
        print("the other thread hung", flush=True)
        os._exit(1)
    print("went on", flush=True)
"""


# A SIGTERM or SIGHUP (argv: its name) sent from the build of a request
# inside sr1(), where scapy's send swallows its SystemExit, by the main
# thread's request or by a thread's (argv: "main" or "thread"); the main
# thread's handler takes it either way. The thread says what its request
# raised; the main thread waits for it in its `finally`, on an event: a
# join() that the signal's exit cut may already take the thread for ended
# (Python 3.11's threading), and a second join() then returns at once.
STOP_SCRIPT = r"""
import signal
import sys
import threading

from vecuclient import lifetime

who, name = sys.argv[1:3]

{quickstart}


class Stopping(ISOTP):
    def do_build(self):
        signal.pthread_kill(threading.main_thread().ident, getattr(signal, name))
        while not lifetime.stopped():  # the main thread's handler runs
            time.sleep(0.001)
        return super().do_build()


def request():
    return sock.sr1(Stopping(bytes.fromhex("3e 00")), timeout=2, verbose=False)


def in_thread():
    try:
        print("answer", request(), flush=True)
    except OSError as e:
        print("thread", e, flush=True)
    finally:
        done.set()


bridge = canbridge.start(directed=True)
print("ecu", bridge.ecu.proc.pid, bridge.ecu.workdir, flush=True)
connect(bridge)
worker = threading.Thread(target=in_thread)
done = threading.Event()
try:
    if who == "main":
        print("answer", request(), flush=True)
    else:
        worker.start()
        worker.join()
    print("went on", flush=True)
finally:
    if worker.ident is not None:
        done.wait()
    print("finally", flush=True)
"""


# A Ctrl-C inside scapy's own work in a tester's sr1(), where scapy takes
# it for "stop" as it takes one in its wait. argv: where it lands, at the
# start of scapy's call "send" (its send of the request), "receive" (its
# receive of a message) or "match" (its match of an answer to the
# request). 50 requests, each cut short and caught, then asked again; last,
# one not caught.
CUT_SCRIPT = r"""
import os
import signal
import sys

import scapy.sendrecv
from scapy.contrib.isotp import ISOTPSoftSocket

where = sys.argv[1]

{quickstart}

owner, name = {"send": (ISOTPSoftSocket, "send"), "receive": (ISOTPSoftSocket, "recv_raw"),
               "match": (scapy.sendrecv.SndRcvHandler, "_process_packet")}[where]
scapys = getattr(owner, name)
armed = False


def ctrl_c_first(*args, **kwargs):
    global armed
    if armed:
        armed = False
        os.kill(os.getpid(), signal.SIGINT)
    return scapys(*args, **kwargs)


setattr(owner, name, ctrl_c_first)


def request():
    got = sock.sr1(ISOTP(bytes.fromhex("3e 00")), timeout=60, verbose=False)  # a guard: answered at once
    return bytes(got.data).hex(" ") if got is not None else None


bridge = canbridge.start(directed=True)
print("ecu", bridge.ecu.proc.pid, bridge.ecu.workdir, flush=True)
connect(bridge)
raised = answered = 0
for _ in range(50):
    armed = True
    try:
        print("returned", request(), flush=True)
    except KeyboardInterrupt:
        raised += 1
    answered += request() == "7e 00"
print("raised", raised, "answered", answered, flush=True)
armed = True
request()
print("not reached", flush=True)
"""


class TesterCtrlCTest(unittest.TestCase):
    def run_script(self, *args, script=SCRIPT):
        folder = tempfile.mkdtemp(prefix="vecu-ctrl-c-")
        self.addCleanup(shutil.rmtree, folder, True)
        path = os.path.join(folder, "script.py")
        with open(path, "w", encoding="utf-8") as f:
            f.write(script.replace("{quickstart}", quickstart_tester()))
        proc = ends.start_script([sys.executable, path, *args], cwd=folder, env=package_env(),
                                 stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, stderr=subprocess.PIPE, bufsize=0)
        self.addCleanup(self.end, proc)
        self.pending = b""
        return proc

    end = staticmethod(ends.ScriptEndTest.end)

    def started(self, *args, script=SCRIPT):
        """The script, once it has started its ECU: (process, (ECU's pid, its start time), ECU's folder)."""
        proc = self.run_script(*args, script=script)
        line = self.read_line(proc)
        if line is None:
            self.fail(f"the script ended: {proc.communicate()[1].decode(errors='replace')}")
        _, pid, folder = line.split()
        self.addCleanup(shutil.rmtree, folder, True)  # should the script fail and leave it
        return proc, (int(pid), start_time(int(pid))), folder

    def read_line(self, proc):
        """The script's next line, or None when its output has ended."""
        deadline = time.monotonic() + GUARD_S
        while b"\n" not in self.pending:
            ready, _, _ = select.select([proc.stdout], [], [], max(deadline - time.monotonic(), 0))
            self.assertTrue(ready, f"the script printed no line in {GUARD_S} s")
            more = os.read(proc.stdout.fileno(), 4096)
            if not more:
                self.assertEqual(self.pending, b"")
                return None
            self.pending += more
        line, self.pending = self.pending.split(b"\n", 1)
        return line.decode()

    def test_ctrl_c_while_the_tester_waits_is_the_scripts_keyboard_interrupt(self):
        # Caught, the script goes on after it; not caught, it ends the
        # script as any Ctrl-C does, with Python's traceback.
        for call in ("connect", "ask", "sr1"):
            for catch, returncode in (("caught", 0), ("uncaught", -signal.SIGINT)):
                with self.subTest(call, catch=catch):
                    proc, ecu, folder = self.started(call, catch)
                    self.assertEqual(self.read_line(proc), "waiting")
                    proc.send_signal(signal.SIGINT)
                    # Not "waiting" again once the script has taken the
                    # Ctrl-C (it was lost), nor "returned", nor an error. A
                    # "waiting" came before the script took it (connect()
                    # waits anew every 2 s, and the signal may be sent later).
                    expected = ["KeyboardInterrupt", None] if catch == "caught" else [None]
                    lines = ["waiting"]
                    while lines[-1] == "waiting":
                        lines = [self.read_line(proc)]
                    if lines[0] == "KeyboardInterrupt":
                        lines.append(self.read_line(proc))
                    if lines != expected:  # no need to wait for the script
                        self.end(proc)
                    try:
                        _, err = proc.communicate(timeout=GUARD_S)
                    except subprocess.TimeoutExpired:
                        self.fail(f"the script did not end in {GUARD_S} s")
                    err = err.decode(errors="replace")
                    self.assertEqual(lines, expected, err)
                    self.assertEqual(proc.returncode, returncode, err)
                    if catch == "caught":
                        self.assertNotIn("Traceback", err)
                    else:
                        self.assertTrue(err.endswith("KeyboardInterrupt\n"), err)
                    self.assertNotEqual(start_time(ecu[0]), ecu[1], "its ECU still runs")
                    self.assertFalse(os.path.exists(folder), "its ECU's folder is left")

    def test_a_caught_ctrl_c_never_hands_the_late_answer_to_the_next_request(self):
        # The answer to the cut-short request is not the next request's,
        # whether it came before that request was sent, was being received
        # or was not sent yet (the tester waits for it at the next send and
        # drops it), also of the same service, where ask()'s check by
        # service cannot tell the two apart; nothing is left for scapy to
        # report when the tester closes. A cut-short request with no answer
        # (a suppressed positive response) holds the next one up only for
        # the ECU's answer time.
        vin, d019 = "62 f1 90", "62 d0 19 00 01 02 03 04 05 06 07 08 09 0a 0b 0c 0d 0e 0f 10"
        for call, case, cut, after, answers in (
                ("ask", "arrived", "3e 00", ["10 01"], ["50 01"]),
                ("ask", "in flight", "3e 00", ["10 01"], ["50 01"]),
                ("ask", "in flight", "22 f1 90", ["22 d0 19"], [d019]),
                ("ask", "reassembly", "22 f1 90", ["22 d0 19"], [d019]),
                # 127 ms between the answer's frames: beyond the answer time, within N_Cr.
                ("ask stmin=127", "reassembly", "22 f1 90", ["22 d0 19"], [d019]),
                ("ask", "in flight", "3e 80", ["10 01"], ["50 01"]),
                ("sr1", "arrived", "3e 00", ["10 01"], ["50 01"]),
                ("sr1", "in flight", "3e 00", ["10 01", "22 f1 90"], ["50 01", vin]),
                ("sr1 threaded", "reassembly", "22 f1 90", ["22 d0 19"], [d019]),
                ("sr threaded", "in flight", "22 f1 90", ["22 d0 19"], [d019]),
                ("sr1", "close", "3e 00", [], [])):
            with self.subTest(call, case=case, cut=cut):
                proc, ecu, folder = self.started(call, case, cut, *after, script=LATE_SCRIPT)
                line, lines = None, []
                while line != "waiting":
                    line = self.read_line(proc)
                    self.assertIsNotNone(line, f"the script ended before its wait: {lines}")
                    lines.append(line)
                proc.send_signal(signal.SIGINT)
                try:
                    out, err = proc.communicate(timeout=GUARD_S)
                except subprocess.TimeoutExpired:
                    self.fail(f"the script did not end in {GUARD_S} s")
                err = err.decode(errors="replace")
                lines = [line for line in (self.pending + out).decode().splitlines() if " -> " not in line]
                self.assertEqual(proc.returncode, 0, err)
                self.assertEqual(lines[0], "caught", err)
                self.assertEqual(len(lines), 1 + len(answers), lines)
                for line, answer in zip(lines[1:], answers):
                    self.assertRegex(line, rf"^answer {answer}( |$)")
                self.assertNotIn("RX queue not empty", err)
                self.assertNotIn("Logging error", err)
                self.assertNotIn("Traceback", err)
                self.assertNotEqual(start_time(ecu[0]), ecu[1], "its ECU still runs")
                self.assertFalse(os.path.exists(folder), "its ECU's folder is left")

    def ended(self, proc):
        """The script's returncode, standard output lines and standard error, once it has ended."""
        try:
            out, err = proc.communicate(timeout=GUARD_S)
        except subprocess.TimeoutExpired:
            self.fail(f"the script did not end in {GUARD_S} s")
        return proc.returncode, (self.pending + out).decode().splitlines(), err.decode(errors="replace")

    def test_an_answer_in_reassembly_does_not_hold_up_the_scripts_end(self):
        # scapy's close leaves the consecutive frame's time-out pending, and
        # Python waits for scapy's timer thread: the script would end once it
        # is due (60 s after its last line for its own socket), and the
        # package would name the thread. Closed by the bridge, or by the
        # package's end for a socket of the script's own; after a Ctrl-C
        # caught, or on SIGTERM, whose end runs the exit handler the script
        # registered before the package's import.
        for opened, end, sig, returncode, expected in (
                ("tester", "signal", signal.SIGINT, 0, ["caught", "atexit"]),
                ("tester", "signal", signal.SIGTERM, 128 + signal.SIGTERM, ["atexit"]),
                ("own", "end", None, 0, ["atexit"])):
            with self.subTest(opened, signal=sig and sig.name):
                proc, ecu, folder = self.started(opened, end, script=REASSEMBLY_SCRIPT)
                if sig:
                    self.assertEqual(self.read_line(proc), "waiting")
                    proc.send_signal(sig)
                returncode_seen, lines, err = self.ended(proc)
                self.assertEqual((returncode_seen, [line for line in lines if " -> " not in line]),
                                 (returncode, expected), err)
                self.assertNotIn("cannot end while thread", err)
                self.assertNotIn("Traceback", err)
                self.assertNotEqual(start_time(ecu[0]), ecu[1], "its ECU still runs")

    def test_a_testers_close_never_waits_on_a_queue_another_thread_drains(self):
        # The close drops what the tester's queues hold (what nobody read,
        # requests not sent), while another thread may read them: a wait
        # on the tester, scapy's timer thread. Whoever takes the item
        # between the other's look at the queue and its read, neither is
        # left waiting on the pipe for good (nor the script's end with
        # them, where the package closes the tester after a caught Ctrl-C).
        for queue in ("rx", "tx"):
            for first, expected in (("other", ["taken True", "closed"]), ("close", ["closed", "went on"])):
                with self.subTest(queue, first=first):
                    proc, ecu, folder = self.started(queue, first, script=RACE_SCRIPT)
                    returncode, lines, err = self.ended(proc)
                    self.assertEqual((returncode, [line for line in lines if " -> " not in line]),
                                     (0, expected), err)
                    self.assertNotIn("Traceback", err)
                    self.assertNotIn("queue not empty", err)

    def test_a_ctrl_c_with_no_answer_owed_gives_a_halted_bridges_ecu_no_time(self):
        proc, ecu, folder = self.started(script=IDLE_SCRIPT)
        returncode, lines, err = self.ended(proc)
        self.assertEqual((returncode, [line for line in lines if " -> " not in line]), (0, ["given 0"]), err)

    maxDiff = None

    def test_a_ctrl_c_while_the_tester_is_built_leaves_nothing_half_made(self):
        # Nothing of scapy's left open or running (the script ends), no
        # finalizer's traceback; the channel serves the next tester.
        for where in ("can socket", "timer", "implementation", "keyword"):
            with self.subTest(where):
                proc, ecu, folder = self.started(where, script=BUILD_SCRIPT)
                returncode, lines, err = self.ended(proc)
                first = "refused" if where == "keyword" else "caught"
                self.assertEqual((returncode, lines, err), (0, [first, "answered", "open 0"], ""))

    def test_a_stop_signal_that_scapy_swallows_in_a_request_still_ends_the_script_by_it(self):
        # The request ends with the signal's SystemExit, not with None and
        # the next request's failure on the killed ECU: in a thread, the
        # thread ends quietly (it prints no answer). The script's clean-up
        # runs, its exit code is the signal's.
        for who, sig in (("main", signal.SIGTERM), ("main", signal.SIGHUP), ("thread", signal.SIGTERM)):
            with self.subTest(who, signal=sig.name):
                proc, ecu, folder = self.started(who, sig.name, script=STOP_SCRIPT)
                returncode, lines, err = self.ended(proc)
                lines = [line for line in lines if " -> " not in line]
                self.assertEqual((returncode, lines, err), (128 + sig, ["finally"], ""))
                self.assertNotEqual(start_time(ecu[0]), ecu[1], "its ECU still runs")
                self.assertFalse(os.path.exists(folder), "its ECU's folder is left")


    def test_a_ctrl_c_anywhere_in_scapys_request_is_the_scripts_keyboard_interrupt(self):
        # Wherever in scapy's sr1() the Ctrl-C lands, 50 of 50 are raised
        # (none returns None), the next request has its own answer, and one
        # not caught ends the script by SIGINT.
        for where in ("send", "receive", "match"):
            with self.subTest(where):
                proc, ecu, folder = self.started(where, script=CUT_SCRIPT)
                returncode, lines, err = self.ended(proc)
                self.assertEqual((returncode, lines), (-signal.SIGINT, ["raised 50 answered 50"]), err)
                self.assertTrue(err.endswith("KeyboardInterrupt\n"), err)
                self.assertNotEqual(start_time(ecu[0]), ecu[1], "its ECU still runs")
                self.assertFalse(os.path.exists(folder), "its ECU's folder is left")


class DropQueuedTest(unittest.TestCase):
    def test_a_reader_that_looks_while_the_close_drops_an_item_finds_no_byte_without_it(self):
        # A reader of a tester's queue (a wait on the tester, scapy's timer
        # thread) that finds its pipe readable reads a byte, then takes an
        # item (ObjectPipe.recv()). The close's drop of an item is two
        # steps too: a reader that looks between them, here as the drop
        # takes the item, must not find the item's byte left without it.
        from scapy.automaton import ObjectPipe

        from vecuclient import testers

        pipe = ObjectPipe()
        self.addCleanup(pipe.close)
        read = []

        class Looked(collections.deque):
            def popleft(self):
                item = super().popleft()
                if not read and select.select([pipe], [], [], 0)[0]:
                    try:
                        read.append(ObjectPipe.recv(pipe))  # what a reader looking now would take
                    except IndexError as e:
                        read.append(repr(e))
                return item

        pipe._ObjectPipe__queue = Looked()
        pipe.send("unread")
        testers._drop_queued(pipe)
        self.assertEqual(read, [])
        self.assertEqual((len(pipe._ObjectPipe__queue), select.select([pipe], [], [], 0)[0]), (0, []))


if __name__ == "__main__":
    unittest.main()
