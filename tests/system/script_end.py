"""What the tests of a script's end share: they are split by what they
test into test_script_end_*.py (test_script_end_table.py,
test_tester_ctrl_c.py, test_pytest_users.py, test_cleaner.py and
test_bridge_testers.py borrow from this module too). They run scripts as
a user runs them (`python3 script.py`, or at a prompt, only
client/python on the path) that start an ECU without an owner, and look
at how they end: the ECU lives as long as the script and its threads, ends
with it whether the script ends by itself, by Ctrl-C, SIGTERM or SIGHUP,
and leaves no folder behind. A scapy ISO-TP socket left open, on a bridge's
channel or on any other, does not keep the script alive: its timer thread
is one Python waits for, and the package closes the sockets at the end;
what it cannot end it names in one line.

Only the ECUs these scripts started are looked at (by their process id and
start time): other ECUs on the machine are none of this test's business."""

import contextlib
import ctypes
import os
import resource
import select
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import unittest

from vecu import die_with_test
from vecuclient.cleaner import start_time  # noqa: F401  (the start time the tests tell a process by)

HERE = os.path.dirname(os.path.abspath(__file__))
PACKAGE = os.path.join(HERE, "..", "..", "client", "python")

# A guard against a hang, not a measured bound: on a hang the test fails
# when it runs out (an idle machine needs a few seconds for a whole run).
GUARD_S = 120

# The number of the system call read(), in which pdb waits for its line
# from a pipe (/proc/PID/syscall).
READ_CALL = {"x86_64": "0", "aarch64": "63"}

# Each script prints "ecu PID FOLDER" once its ECU runs and then waits for a
# line from the test (see ecu_line()).

# A tester on the bridge, answered TesterPresent. argv: "end" (the script
# ends after its last line), "wait" (until the test's signal) or "hold" (as
# "wait", and the package's clean-up on the signal, when it has begun, says
# "ending" and waits for a line on standard input before it goes on: the
# handler runs it in the main thread, which may be in a print of its own,
# so it writes and reads the descriptors, not sys.stdout and sys.stdin); how the
# tester is opened: "own" (scapy's socket on the bridge's channel, opened
# by the script), "tester" (the bridge's tester()), "can0" (as "own", and one
# more on a channel no bridge serves), "stuck" (as "own", and scapy's timer
# kept busy by something that is no socket). Every socket is left open.
ISOTP_SCRIPT = r'''
import os
import sys
import time

from scapy.contrib.cansocket_python_can import PythonCANSocket
from scapy.contrib.isotp import ISOTP, ISOTPSoftSocket
from vecuclient import canbridge, lifetime

mode, opened = sys.argv[1:3]
if mode == "hold":
    def hold():
        os.write(1, b"ending\n")
        os.read(0, 1)

    lifetime.on_cleanup(hold)
bridge = canbridge.start(directed=True)
print("ecu", bridge.ecu.proc.pid, bridge.ecu.workdir, flush=True)
sys.stdin.readline()
if opened == "tester":
    sock = bridge.tester(0x740, 0x760)
else:
    sock = ISOTPSoftSocket(PythonCANSocket(bustype="virtual", channel=bridge.channel(0)), tx_id=0x740, rx_id=0x760)
if opened == "can0":
    other = ISOTPSoftSocket(PythonCANSocket(bustype="virtual", channel="can0"), tx_id=0x7E0, rx_id=0x7E8)
if opened == "stuck":
    from scapy.contrib.isotp.isotp_soft_socket import TimeoutScheduler

    def again():
        TimeoutScheduler.schedule(0.05, again)

    again()
answer = None
for attempt in range(100):  # until the diagnostic stack answers TesterPresent
    answers = len(bridge.sent(0x760))
    sock.send(ISOTP(bytes.fromhex("3e 00")))
    if bridge.wait_for(lambda: len(bridge.sent(0x760)) > answers, ecu_ms=200):
        got = sock.sniff(count=1, timeout=60)
        answer = bytes(got[0].data).hex() if got else None
        if answer == "7e00":
            break
print("answer", answer, flush=True)
if mode in ("wait", "hold"):
    while True:  # until the test's signal, whichever thread it reaches
        time.sleep(0.1)
'''

ECU_SCRIPT = r'''
import time

from vecuclient.ecu import start_vecu

ecu = start_vecu(directed=True)
print("ecu", ecu.proc.pid, ecu.workdir, flush=True)
time.sleep(3600)
'''


def wait_gone(pid, timeout=GUARD_S):
    """Until process `pid` (a child of this one or not) has ended, at most
    `timeout` seconds: whether it has."""
    try:
        fd = os.pidfd_open(pid)
    except ProcessLookupError:
        return True
    try:
        return bool(select.select([fd], [], [], timeout)[0])
    finally:
        os.close(fd)

def package_env():
    """The environment of a user's script: the package on its path, its
    standard streams buffered as Python makes them for a pipe, and Python's
    fault handler on, so that abort() shows where a script that hangs is."""
    env = {k: v for k, v in os.environ.items() if k not in ("PYTHONPATH", "VECU_TEST_TIMEOUT", "PYTHONUNBUFFERED")}
    env["PYTHONPATH"] = PACKAGE
    env["PYTHONFAULTHANDLER"] = "1"
    return env

def abort(proc):
    """Ends a script that printed nothing in time, or did not end, with
    SIGABRT: Python's fault handler (package_env()) writes the stack of each
    of its threads to its standard error first, from the first line of its
    start on. Waits for its end, GUARD_S at most, then kills what is left of
    its session, so that its standard error can be read to the end: a line
    that says how it ended, for the report beside that standard error."""
    if proc.poll() is not None:
        return f"it had ended already (exit code {proc.returncode}), its output still open"
    # Its forked children first (they run its program, and share its standard error).
    for pid in forked_children(proc.pid) + [proc.pid]:
        with contextlib.suppress(OSError):
            resource.prlimit(pid, resource.RLIMIT_CORE, (0, 0))  # the stacks, no core file
        with contextlib.suppress(ProcessLookupError):
            os.kill(pid, signal.SIGABRT)
        if pid != proc.pid:
            wait_gone(pid, 5)
    try:
        proc.wait(GUARD_S)
        how = f"aborted (exit code {proc.returncode}): the stacks of its threads are on its standard error"
    except subprocess.TimeoutExpired:
        how = f"SIGABRT did not end it in {GUARD_S} s"
    with contextlib.suppress(ProcessLookupError):
        os.killpg(proc.pid, signal.SIGKILL)
    return how

def session_processes(sid):
    """{pid: command line} of the processes of session `sid` that still run."""
    found = {}
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open(f"/proc/{entry}/stat", encoding="ascii", errors="replace") as f:
                fields = f.read().rsplit(")", 1)[1].split()
            with open(f"/proc/{entry}/cmdline", "rb") as f:
                command = f.read().replace(b"\0", b" ").decode(errors="replace").strip()
        except (FileNotFoundError, ProcessLookupError):
            continue
        if fields[0] not in ("Z", "X") and int(fields[3]) == sid:
            found[int(entry)] = command
    return found

def forked_children(pid):
    """The processes of `pid`'s session that run the same command line as
    `pid` (its forked children, theirs too), but `pid`."""
    found = session_processes(pid)
    own = found.pop(pid, None)
    return [p for p, command in found.items() if own is not None and command == own]

_libc = ctypes.CDLL(None, use_errno=True)
_libc.signal.restype = ctypes.c_void_p
_libc.signal.argtypes = (ctypes.c_int, ctypes.c_void_p)

def as_users_script():
    """For Popen's preexec_fn: SIGKILL should the thread of the test that
    starts the script end first (ctest's time-out kills the test's process
    alone, and no kill to its process group reaches the script's session),
    and Ctrl-C at its default, as at a terminal (a test run in the
    background of a non-interactive shell has SIGINT ignored, and so would
    its scripts)."""
    die_with_test()
    _libc.signal(signal.SIGINT, 0)  # SIG_DFL (Python's signal.signal() works in the main thread only)

def start_script(args, **popen):
    """A script started as a user starts it (as_users_script()), in a
    session of its own: what it leaves is found by its session, and a hung
    script's forked child goes with it."""
    return subprocess.Popen(args, start_new_session=True, preexec_fn=as_users_script, **popen)

# What the scripts of a tester beside an ECU reset or crash share: a
# question on the tester, and the steps up to an answered 11 01 (the
# script says "ecu PID FOLDER" and waits for the test's line first).
TESTER_PRELUDE = r"""
import sys
import time

from scapy.contrib.isotp import ISOTP
from vecuclient.canbridge import CanBridge
from vecuclient.ecu import Vecu, start_vecu


def ask(sock, request, timeout=60):  # a guard: an answer is due at once
    got = sock.sr1(ISOTP(bytes.fromhex(request)), timeout=timeout, verbose=False)
    return bytes(got.data).hex() if got else None


def asked_reset(ecu, bridge):
    print("ecu", ecu.proc.pid, ecu.workdir, flush=True)
    sys.stdin.readline()
    bridge.run()
    sock = bridge.tester(0x740, 0x760)
    assert ask(sock, "3e 00") == "7e00"  # asked once
    bridge.expect_reset()
    assert ask(sock, "11 01", timeout=120) == "5101"  # asked once (it resets): a guard on its answer
    return sock
"""


class ScriptEndTest(unittest.TestCase):
    """How a test of a script's end runs a user's script, reads it and
    checks its end (the tests themselves are in test_script_end_*.py)."""

    def run_script(self, code, *args, python=sys.executable):
        """The script started (by `python`): the process."""
        folder = tempfile.mkdtemp(prefix="vecu-script-")
        self.addCleanup(shutil.rmtree, folder, True)
        self.folder = folder
        path = os.path.join(folder, "script.py")
        with open(path, "w", encoding="utf-8") as f:
            f.write(code)
        proc = start_script([python, path, *args], cwd=folder, env=package_env(),
                            stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=subprocess.PIPE, bufsize=0)
        self.addCleanup(self.end, proc)
        self.out = {proc.stdout.fileno(): b"", proc.stderr.fileno(): b""}
        return proc

    def ecu_line(self, proc):
        """The ECU of the script's "ecu PID FOLDER" line, which runs: the
        script waits for the test's line after it (sent here), so that an
        ECU a script ends soon is looked at while it surely runs."""
        _, pid, folder = self.read_line(proc).split()
        ecu = self.running_ecu(pid, folder)
        with contextlib.suppress(BrokenPipeError):  # a signal may end a script at once
            proc.stdin.write(b"\n")
        return ecu

    def running_ecu(self, pid, folder):
        """(pid, start time, folder) of an ECU that runs, its folder there."""
        ecu = (int(pid), start_time(int(pid)), folder)
        self.assertIsNotNone(ecu[1], "the ECU runs")
        self.assertTrue(os.path.isdir(folder))
        return ecu

    def read_line(self, proc, stream=None):
        """The next line of the script's standard output (or of `stream`)."""
        return self.read_until(proc, b"\n", stream)

    def fail_hung(self, proc, what):
        """Fails with `what`, and with where the script is (abort()) and its
        output so far."""
        before_out, before_err = self.out[proc.stdout.fileno()], self.out[proc.stderr.fileno()]
        how = abort(proc)
        out, err = proc.communicate(timeout=GUARD_S)  # what read_line() has not read
        out = (before_out + (out or b"")).decode(errors="replace")
        err = (before_err + (err or b"")).decode(errors="replace")
        self.fail(f"{what}; {how}\nstandard output:\n{out}\nstandard error:\n{err}")

    @staticmethod
    def end(proc):
        with contextlib.suppress(ProcessLookupError):
            os.killpg(proc.pid, signal.SIGKILL)
        proc.communicate()

    @staticmethod
    def system_call(proc):
        """The system call the script's main thread is in, and its arguments (/proc/PID/syscall)."""
        with open(f"/proc/{proc.pid}/syscall", encoding="ascii") as f:
            return f.read().split()

    def assert_gone(self, ecu):
        self.assertNotEqual(start_time(ecu[0]), ecu[1], "its ECU still runs")
        self.assertFalse(os.path.exists(ecu[2]), "its ECU's folder is left")

    def assert_ended(self, proc, ecu, returncode, traceback=False):
        """The script ended with `returncode`, without a traceback (but
        Python's own of a Ctrl-C, with `traceback`), and its
        ECU and the ECU's folder are gone; its standard output from here."""
        before_out, before_err = self.out[proc.stdout.fileno()], self.out[proc.stderr.fileno()]
        try:
            out, err = proc.communicate(timeout=GUARD_S)
        except subprocess.TimeoutExpired:
            out = None
        if out is None:
            self.fail_hung(proc, f"the script did not end in {GUARD_S} s")
        out = (before_out + out).decode(errors="replace")
        err = (before_err + err).decode(errors="replace")
        self.assertEqual(proc.returncode, returncode, err)
        if traceback:
            self.assertIn("KeyboardInterrupt\n", err)
            err = err.split("KeyboardInterrupt\n", 1)[1]
        self.assertNotIn("Traceback", err)
        self.assertNotIn("Exception ignored", err)
        self.assert_gone(ecu)
        self.stderr = err
        return out

    def run_tester(self, mode, opened="own"):
        """The ISO-TP script, once its tester was answered: (process, ECU)."""
        proc = self.run_script(ISOTP_SCRIPT, mode, opened)
        ecu = self.ecu_line(proc)
        self.assertEqual(self.read_line(proc), "answer 7e00")
        return proc, ecu

    def read_until(self, proc, marker, stream=None):
        """The script's standard output (or `stream`) up to `marker`, which
        need not end a line."""
        fd = (stream or proc.stdout).fileno()
        deadline = time.monotonic() + GUARD_S
        while marker not in self.out[fd]:
            ready, _, _ = select.select([fd], [], [], max(deadline - time.monotonic(), 0))
            if not ready:
                self.fail_hung(proc, f"no {marker!r} in {GUARD_S} s")
            more = os.read(fd, 4096)
            if not more:
                self.fail(f"the script ended: {self.out[fd]!r} {proc.stderr.read().decode(errors='replace')}")
            self.out[fd] += more
        shown, self.out[fd] = self.out[fd].split(marker, 1)
        return shown.decode(errors="replace")

    def stderr_at_end(self, proc):
        """The script's whole standard error, once it has ended."""
        before = self.out[proc.stderr.fileno()]
        try:
            _, err = proc.communicate(timeout=GUARD_S)
        except subprocess.TimeoutExpired:
            self.fail_hung(proc, f"the script did not end in {GUARD_S} s")
        return (before + err).decode(errors="replace")
