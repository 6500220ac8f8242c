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
is not taken for a lost Ctrl-C."""

import ast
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

import test_script_end as ends
from test_script_end import GUARD_S, package_env, start_time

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
from vecuclient import lifetime

call, catch = sys.argv[1:3]

{quickstart}

waiting = False
scapy_select = ISOTPSoftSocket.select


def select(sockets, remain=None):
    if waiting:  # with the Ctrl-Cs the script has taken so far
        print("waiting", lifetime.interrupt_count(), flush=True)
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
    time.sleep(3600)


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
        # script at once as any Ctrl-C does, without a traceback.
        for call in ("connect", "ask", "sr1"):
            for catch, returncode in (("caught", 0), ("uncaught", -signal.SIGINT)):
                with self.subTest(call, catch=catch):
                    proc, ecu, folder = self.started(call, catch)
                    self.assertEqual(self.read_line(proc), "waiting 0")
                    proc.send_signal(signal.SIGINT)
                    # Not "waiting" again once the script has taken the
                    # Ctrl-C (it was lost), nor "returned", nor an error. A
                    # "waiting 0" came before the script took it (connect()
                    # waits anew every 2 s, and the signal may be sent later).
                    expected = ["KeyboardInterrupt", None] if catch == "caught" else [None]
                    lines = ["waiting 0"]
                    while lines[-1] == "waiting 0":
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
                    self.assertNotIn("Traceback", err)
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

if __name__ == "__main__":
    unittest.main()
