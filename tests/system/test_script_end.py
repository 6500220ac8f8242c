"""Scripts run as a user runs them (`python3 script.py`, or at a prompt,
only client/python on the path) that start an ECU without an owner, and
how they end: the ECU lives as long as the script and its threads, ends
with it whether the script ends by itself, by Ctrl-C, SIGTERM or SIGHUP
(at once, also when a second signal follows, without a traceback), and
leaves no folder behind. A scapy ISO-TP socket left open, on a bridge's
channel or on any other, does not keep the script alive: its timer thread
is one Python waits for, and the package closes the sockets at the end;
what it cannot end it names in one line.

Only the ECUs these scripts started are looked at (by their process id and
start time): other ECUs on the machine are none of this test's business."""

import contextlib
import ctypes
import glob
import itertools
import os
import pty
import re
import resource
import select
import shutil
import signal
import subprocess
import sys
import tempfile
import threading
import time
import unittest

from vecu import die_with_test, start_vecu
from vecuclient.cleaner import start_time  # noqa: F401  (the start time the tests tell a process by)

HERE = os.path.dirname(os.path.abspath(__file__))
PACKAGE = os.path.join(HERE, "..", "..", "client", "python")

# A guard against a hang, not a measured bound: on a hang the test fails
# when it runs out (an idle machine needs a few seconds for a whole run).
GUARD_S = 120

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
    time.sleep(3600)  # until the test's signal
'''

# The ECU's requests handed to other threads; the main thread ends at once.
# argv: "thread" (one thread, not a daemon), "pool-first" or "pool-after" (a
# ThreadPoolExecutor, imported before or after the package). Each request
# waits until the main thread has run its last line, so that every one is
# made while the script ends, and lets the ECU run 100 ms, so that the ECU
# has work to do.
THREAD_SCRIPT = r'''
import sys
import threading

how = sys.argv[1]
if how == "pool-first":
    from concurrent.futures import ThreadPoolExecutor
from vecuclient.ecu import start_vecu
if how == "pool-after":
    from concurrent.futures import ThreadPoolExecutor

from vecuclient.ecu import DirectedClock

ecu = start_vecu(directed=True)
print("ecu", ecu.proc.pid, ecu.workdir, flush=True)
sys.stdin.readline()
lock = threading.Lock()
clock = DirectedClock(ecu.link)
ending = threading.Event()


def request(i):
    ending.wait()
    with lock:
        clock.ticks(100)
        err, data = ecu.link.echo(b"request %d" % i)
        print("answered", err, data.decode(), flush=True)


if how == "thread":
    threading.Thread(target=lambda: [request(i) for i in range(10)]).start()
else:
    pool = ThreadPoolExecutor(2)
    for i in range(10):
        pool.submit(request, i)
ending.set()
'''

# The package imported, and an ECU started, by a thread once the main thread has finished.
LATE_IMPORT_SCRIPT = r'''
import sys
import threading


def later():
    threading.main_thread().join()
    from vecuclient.ecu import start_vecu
    ecu = start_vecu(directed=True)
    print("ecu", ecu.proc.pid, ecu.workdir, flush=True)
    sys.stdin.readline()
    print("answered", *ecu.link.echo(b"late"), flush=True)


threading.Thread(target=later).start()
'''

# What importing the module argv[1] changed for the whole process, by name.
IMPORT_SCRIPT = r'''
import atexit
import importlib
import signal
import sys
import threading


def state():
    found = {name: signal.getsignal(sig) for name, sig in (
        ("SIGINT", signal.SIGINT), ("SIGTERM", signal.SIGTERM), ("SIGHUP", signal.SIGHUP),
        ("SIGRTMIN+7", signal.SIGRTMIN + 7))}
    found["wakeup"] = signal.set_wakeup_fd(-1)
    signal.set_wakeup_fd(found["wakeup"])
    found.update(threads=len(threading.enumerate()), shutdown=threading._shutdown, excepthook=sys.excepthook,
                 thread_excepthook=threading.excepthook, atexit=atexit._ncallbacks(), meta_path=list(sys.meta_path))
    return found


before = state()
importlib.import_module(sys.argv[1])
after = state()
print(*sorted(name for name in before if before[name] != after[name]))
'''

# A child forked after the package started an ECU (and its threads) starts
# one of its own, which ends with the child; the parent's runs on.
FORK_SCRIPT = r'''
import os
import sys

from vecuclient.ecu import start_vecu

ecu = start_vecu(directed=True)
print("ecu", ecu.proc.pid, ecu.workdir, flush=True)
sys.stdin.readline()
pid = os.fork()
if pid == 0:
    child = start_vecu(directed=True)
    print("child", child.link.echo(b"c"), flush=True)
    sys.exit(0)
_, status = os.waitpid(pid, 0)
print("child status", status, flush=True)
print("parent", ecu.link.echo(b"p"), flush=True)
'''


# A unittest run: the first case's ECU (owned by the case) and clean-up,
# then a case that takes an hour; the test's SIGTERM comes in the first.
UNITTEST_SCRIPT = r'''
import sys
import time
import unittest

from vecuclient.ecu import start_vecu


class Case(unittest.TestCase):
    def test_a_gets_the_signal(self):
        ecu = start_vecu(self, directed=True)
        self.addCleanup(lambda: open("cleanup", "w", encoding="ascii").close())
        print("ecu", ecu.proc.pid, ecu.workdir, flush=True)
        sys.stdin.readline()
        time.sleep(3600)

    def test_b_takes_an_hour(self):
        time.sleep(3600)


unittest.main()
'''

# A child forked while the parent's bridge is open. argv: how the child
# ends ("ecu": it starts an ECU of its own, so its end runs; "bridge": it
# leaves a bridge of its own open; "stop": it stops and removes the parent's
# ECU, as leaving the parent's `with Vecu()` block would; "signal": the
# parent's SIGTERM), the pcap file of the parent's bridge. The parent's
# TesterPresent goes out on a python-can bus of its own (a copy of a scapy
# socket would close itself in the child's exit, where scapy's timer lock,
# copied while another thread held it, can keep it waiting for good).
FORK_BRIDGE_SCRIPT = r'''
import os
import signal
import sys
import time

import can
from vecuclient import canbridge
from vecuclient.ecu import start_vecu

how, pcap = sys.argv[1:3]
bridge = canbridge.start(directed=True, pcap=pcap)
print("ecu", bridge.ecu.proc.pid, bridge.ecu.workdir, flush=True)
sys.stdin.readline()
bus = can.Bus(interface="virtual", channel=bridge.channel(0))
for attempt in range(100):  # until the diagnostic stack answers TesterPresent
    bus.send(can.Message(arbitration_id=0x740, is_extended_id=False, data=bytes.fromhex("02 3e 00 00 00 00 00 00")))
    if bridge.wait_for(lambda: bridge.sent(0x760), ecu_ms=200):
        break
ready_r, ready_w = os.pipe()
pid = os.fork()
if pid == 0:
    if how == "ecu":
        start_vecu(directed=True).link.echo()
    elif how == "bridge":
        canbridge.start(directed=True)
    elif how == "stop":
        print("stop", bridge.ecu.stop(), flush=True)
        bridge.ecu.cleanup()
    else:
        os.write(ready_w, b"x")  # Python drops a signal that comes before its child has set itself up
        time.sleep(3600)
    sys.exit(0)
if how == "signal":
    os.read(ready_r, 1)
    os.kill(pid, signal.SIGTERM)
_, status = os.waitpid(pid, 0)
print("child", os.waitstatus_to_exitcode(status), "pcap", os.path.exists(pcap), flush=True)
print("ecu runs", bridge.ecu.running(), "folder", os.path.isdir(bridge.ecu.workdir), flush=True)
'''

# A thread of the script that waits in scapy's sniff() (its target the
# socket's own method) for five answers, asked for once the main thread has
# ended: each answer after the first comes only once the ECU has answered
# the one before.
SNIFF_THREAD_SCRIPT = r'''
import sys
import threading

from scapy.contrib.isotp import ISOTP
from vecuclient import canbridge

bridge = canbridge.start(directed=True)
print("ecu", bridge.ecu.proc.pid, bridge.ecu.workdir, flush=True)
sys.stdin.readline()
sock = bridge.tester(0x740, 0x760)
for attempt in range(100):  # until the diagnostic stack answers TesterPresent
    sock.send(ISOTP(bytes.fromhex("3e 00")))
    got = sock.sniff(count=1, timeout=5)
    if got and bytes(got[0].data) == bytes.fromhex("7e 00"):
        break
answers = []


def ask():
    threading.main_thread().join()
    sock.send(ISOTP(bytes.fromhex("3e 00")))


def answered(packet):
    answers.append(packet)
    print("late answer", bytes(packet.data).hex(), flush=True)
    if len(answers) < 5:
        sock.send(ISOTP(bytes.fromhex("3e 00")))


threading.Thread(target=sock.sniff, kwargs=dict(count=5, timeout=100, started_callback=ask, prn=answered)).start()
'''

# Threads of the script's waiting on a tester: one in sniff() without a
# time-out, one in sr1() of a request the ECU leaves unanswered
# (TesterPresent, its positive answer suppressed). The tester closes with
# the bridge at the end of the `with` block ("with") or by its close()
# ("close"): both waits end at once; then the tester's send() and sr1()
# raise.
TESTER_WAITS_SCRIPT = r'''
import sys
import threading

from scapy.contrib.isotp import ISOTP
from vecuclient.canbridge import CanBridge
from vecuclient.ecu import Vecu

how = sys.argv[1]


def sniff(sock, bridge):
    sock.sniff(count=1)
    print("sniff returned", flush=True)


def ask(sock, bridge):
    print("sr1 returned", sock.sr1(ISOTP(bytes.fromhex("3e 80")), timeout=60, verbose=False), flush=True)


with Vecu(directed=True) as ecu, CanBridge(ecu) as bridge:
    print("ecu", ecu.proc.pid, ecu.workdir, flush=True)
    sys.stdin.readline()
    bridge.run()
    sock = bridge.tester(0x740, 0x760)
    assert any(sock.sr1(ISOTP(bytes.fromhex("3e 00")), timeout=2, verbose=False) for _ in range(50))  # once CAN is up
    threads = [threading.Thread(target=target, args=(sock, bridge)) for target in (sniff, ask)]
    for thread in threads:
        thread.start()
    # sr1()'s request has reached the ECU: its wait has begun, or begins.
    assert bridge.wait_for(lambda: any(bytes(f.data[:3]) == bytes.fromhex("02 3e 80")
                                       for f in bridge.sent(0x740, direction="rx")), ecu_ms=2000)
    if how == "close":
        sock.close()
for thread in threads:
    thread.join()
for name, call in (("send", sock.send), ("sr1", sock.sr1)):
    try:
        call(ISOTP(bytes.fromhex("3e 00")))
    except OSError as e:
        print(name, "raised", e, flush=True)
print("last line", flush=True)
'''

# Warnings shown, as unittest's runner shows them, and a daemon thread of
# the script's that holds the interpreter's import lock from the script's
# last exit handler on (registered before the package's, so run after it):
# as a thread that Python's teardown ended inside an import does, where it
# next took the interpreter's lock. Anything of the package's still open in
# the teardown is freed there, and showing its ResourceWarning imports.
# argv: what the script starts ("import": nothing, the package imported;
# "ecu"; "bridge", with a tester), and whether it ends after its last line
# ("end") or waits for the test's signal ("wait").
TEARDOWN_SCRIPT = r'''
import _imp
import atexit
import sys
import threading
import warnings

warnings.simplefilter("default")
started, how = sys.argv[1:3]
lock_wanted = threading.Event()
lock_held = threading.Event()


def hold_the_import_lock():
    lock_wanted.wait()
    _imp.acquire_lock()
    lock_held.set()
    threading.Event().wait()


def at_exit():
    lock_wanted.set()
    lock_held.wait()


threading.Thread(target=hold_the_import_lock, daemon=True).start()
atexit.register(at_exit)

from vecuclient.ecu import start_vecu  # noqa: E402

if started == "ecu":
    ecu = start_vecu(directed=True)
if started == "bridge":
    from vecuclient import canbridge

    bridge = canbridge.start(directed=True)
    ecu = bridge.ecu
    tester = bridge.tester(0x740, 0x760)
if started != "import":
    print("ecu", ecu.proc.pid, ecu.workdir, flush=True)
    sys.stdin.readline()
if how == "wait":
    sys.stdin.readline()
'''

# A signal at the main thread's last instant. argv: the signal, the offset
# in seconds (below 0: that long before the main thread's end, which sleeps
# first; above 0: after it), who takes it ("main": sent to the process, which
# only the main thread does not block; "thread": the sending thread of the
# script itself, which blocks nothing). The sending thread keeps the script
# alive unless the signal came while the main thread ran (then the script
# ends, and the thread with it).
LAST_INSTANT_SCRIPT = r'''
import os
import signal
import sys
import threading
import time

from vecuclient.ecu import start_vecu

sig = signal.Signals[sys.argv[1]]
offset = float(sys.argv[2])
taker = sys.argv[3]
ecu = start_vecu(directed=True)
print("ecu", ecu.proc.pid, ecu.workdir, flush=True)
sys.stdin.readline()
ending = threading.Event()
stop = threading.Event()


def send():
    if taker == "main":
        signal.pthread_sigmask(signal.SIG_BLOCK, [sig])
    ending.wait()
    if offset > 0:
        time.sleep(offset)
    if taker == "main":
        os.kill(os.getpid(), sig)
    else:
        signal.pthread_kill(threading.get_ident(), sig)
    stop.wait()


threading.Thread(target=send).start()
try:
    ending.set()
    if offset < 0:
        time.sleep(-offset)
except BaseException:
    stop.set()
    raise
'''

# A test of the suite's that starts a script (argv: the folder of the
# tests, the script's code), which starts an ECU, as these tests do; its
# ECU's folder goes in the test's folder. It ignores Ctrl-C, as a test run
# in the background of a non-interactive shell does, and waits to be killed.
KILLED_TEST_SCRIPT = r'''
import os
import signal
import sys
import time

signal.signal(signal.SIGINT, signal.SIG_IGN)
sys.path.insert(0, sys.argv[1])
import test_script_end as ends  # noqa: E402

script = ends.start_script([sys.executable, "-c", sys.argv[2]], env=dict(ends.package_env(), TMPDIR=os.getcwd()))
print("script", script.pid, flush=True)
time.sleep(3600)
'''

# A process asked of the package once Python's end has stopped its threads
# (by a finalizer of the script's, as the interpreter clears the script's
# module): the call returns, whatever it brings at that point.
FINALIZER_SCRIPT = r'''
import sys

from vecuclient import lifetime
from vecuclient.ecu import start_vecu


class Late:
    def __del__(self):
        print("asking", flush=True)
        try:
            lifetime.start_process(["/bin/true"]).wait()
            print("returned", flush=True)
        except Exception as e:
            print("raised", type(e).__name__, flush=True)


ecu = start_vecu(directed=True)
print("ecu", ecu.proc.pid, ecu.workdir, flush=True)
sys.stdin.readline()
late = Late()
'''

ECU_SCRIPT = r'''
import time

from vecuclient.ecu import start_vecu

ecu = start_vecu(directed=True)
print("ecu", ecu.proc.pid, ecu.workdir, flush=True)
time.sleep(3600)
'''


# As ECU_SCRIPT; after the test's signal its clean-up asks the ECU for its
# devices and prints the error. The ECU's line is printed inside the try: a
# signal sent once the test has read it may land before the sleep.
KILLED_LINK_SCRIPT = r'''
import time

from vecuclient.ecu import start_vecu

ecu = start_vecu(directed=True)
try:
    print("ecu", ecu.proc.pid, ecu.workdir, flush=True)
    time.sleep(3600)
finally:
    try:
        ecu.link.devices()
    except Exception as e:
        print(f"{type(e).__name__}: {e}", flush=True)
'''


# A SIGTERM that a forked child takes before its own code runs (argv): in a
# fork hook of the script's run before the package's (where threading's
# runs), in the package's own as it starts the child's signal thread, in
# one run after it, or as os.fork() returns (a hook of C code, which runs
# no handler itself). It is sent with the C library's kill() and raise()
# (Python's os.kill() would run the handler as it returns). The child ends
# at once, by the signal, before its own code; the parent's ECU still
# answers, and its folder is there. In "earlier" the signal's number goes
# to the parent's descriptor (Python's until the package's hook): the
# parent goes on past the time it would have had, had it taken the signal
# for its own. "parent": the script's fork hook sends the SIGTERM to the
# parent before the fork (in a hook run after the package's): the parent
# takes it once os.fork() has returned, in the sleep that follows, and ends
# as the rule says. "parent-int": the same with SIGINT, which the script
# catches once os.fork() has returned, where it waits for the package to
# have counted a Ctrl-C: it says in which file its traceback ends (the last
# frame that does not hide itself from it, as pytest takes it), or that no
# KeyboardInterrupt came although one was counted. "hook-int": the same
# Ctrl-C sent by C code in the package's own before-fork hook's frame
# (which runs its comprehension in its frame from Python 3.12 on: the
# script gives it signals to go through that send SIGINT as they are gone
# through, and signal's getsignal() of C, so that the handler runs in that
# frame, not in signal.py's own getsignal()).
FORK_SIGNAL_SCRIPT = r'''
import _signal
import ctypes
import functools
import itertools
import os
import signal
import sys
import time
import warnings

where = sys.argv[1]
armed = False
libc = ctypes.CDLL(None, use_errno=True)
warnings.filterwarnings("ignore", "This process .* is multi-threaded", DeprecationWarning)  # Python 3.12 on
real_getsignal = signal.getsignal


def at_fork():
    if armed:
        libc.kill(os.getpid(), signal.SIGINT if where == "parent-int" else signal.SIGTERM)


if where == "earlier":
    os.register_at_fork(after_in_child=at_fork)
elif where in ("parent", "parent-int"):
    os.register_at_fork(before=at_fork)
from vecuclient import forks, made, signals  # noqa: E402
from vecuclient.ecu import start_vecu  # noqa: E402

if where == "later":
    os.register_at_fork(after_in_child=at_fork)
elif where == "package":
    start_watcher = signals._start_watcher

    def signalled_start_watcher():
        at_fork()
        start_watcher()

    signals._start_watcher = signalled_start_watcher

ecu = start_vecu(directed=True)
print("ecu", ecu.proc.pid, ecu.workdir, flush=True)
sys.stdin.readline()
armed = True
if where == "return":
    os.register_at_fork(after_in_child=functools.partial(getattr(libc, "raise"), signal.SIGTERM))
if where == "hook-int":
    forks._SIGNALS = itertools.chain(filter(functools.partial(libc.kill, os.getpid()), [signal.SIGINT]),
                                     made._SIGNALS)
    signal.getsignal = _signal.getsignal
pid = None
told = os.pipe()  # the child's process id, should the KeyboardInterrupt come as os.fork() returns
try:
    pid = os.fork()
    if pid == 0:
        os.write(told[1], b"%d" % os.getpid())
        print("child code", flush=True)
        os._exit(0)
    forks._SIGNALS, signal.getsignal = made._SIGNALS, real_getsignal
    if where == "parent":
        time.sleep(3600)
    if where.endswith("-int"):
        # The count read in this frame: a Ctrl-C taken inside a call of the
        # package's would end its traceback there.
        while signals._interrupts == 0:
            time.sleep(0.01)
        print("no KeyboardInterrupt", flush=True)
except KeyboardInterrupt as e:
    tb, last = e.__traceback__, None
    while tb is not None:
        if not tb.tb_frame.f_locals.get("__tracebackhide__"):
            last = tb
        tb = tb.tb_next
    print("interrupted in", os.path.basename(last.tb_frame.f_code.co_filename), flush=True)
pid = pid or int(os.read(told[0], 32))
_, status = os.waitpid(pid, 0)
if where == "earlier":
    time.sleep(signals._GRACE_S + 1)
print("child", os.waitstatus_to_exitcode(status), flush=True)
print("parent", *ecu.link.echo(b"p"), os.path.isdir(ecu.workdir), flush=True)
'''


# A fork pool's worker that says its process id and starts an ECU: a
# SIGTERM to the worker runs the package's clean-up there, where a call of
# the worker's holds it (it says "holding" and waits until the worker ends
# at once); a second SIGTERM ends the worker at once, with a line that
# names the worker. The script ends its pool once the test's second line
# has come.
POOL_WORKER_SCRIPT = r'''
import multiprocessing
import os
import sys
import time

from vecuclient import lifetime, made
from vecuclient.ecu import start_vecu

held = []


def hold():
    if not held:  # the end at once makes the clean-up calls again
        held.append(True)
        os.write(1, b"holding\n")
    while not made._ending_now:
        time.sleep(0.01)


def work():
    lifetime.on_cleanup(hold)
    print("worker", os.getpid(), flush=True)
    ecu = start_vecu(directed=True)
    print("ecu", ecu.proc.pid, ecu.workdir, flush=True)
    time.sleep(3600)


with multiprocessing.get_context("fork").Pool(1) as pool:
    pool.apply_async(work)
    sys.stdin.readline()
    sys.stdin.readline()
'''


# A write of the script's own that never ends: more than a pipe holds, to
# standard output or error, which the test does not read until it has sent
# SIGTERM (argv: "stderr"), or not until the script has ended ("stdout",
# once the script has caught the SIGTERM's SystemExit). With "stderr", a
# clean-up call of the script's fails as the signal's handler makes it.
FULL_PIPE_SCRIPT = r'''
import sys
import time

from vecuclient import lifetime
from vecuclient.ecu import start_vecu

stream = sys.argv[1]


def fails():
    raise RuntimeError("the clean-up call failed")


lifetime.on_cleanup(fails)
ecu = start_vecu(directed=True)
print("ecu", ecu.proc.pid, ecu.workdir, flush=True)
sys.stdin.readline()
if stream == "stderr":
    sys.stderr.write("x" * 1000000)
try:
    print("waiting", flush=True)
    time.sleep(3600)
except SystemExit:
    sys.stdout.write("x" * 1000000)
    sys.stdout.flush()
'''

# The number of the system call write() (/proc/PID/syscall).
WRITE_CALL = {"x86_64": "1", "aarch64": "64"}
# The number of the system call pselect6(), in which a prompt waits for its
# line (/proc/PID/syscall).
PSELECT_CALL = {"x86_64": "270", "aarch64": "72"}
# The number of the system call read(), in which pdb waits for its line
# from a pipe (/proc/PID/syscall).
READ_CALL = {"x86_64": "0", "aarch64": "63"}

# A forked child whose SIGTERM a thread of its own takes while its main
# thread sleeps: the thread sends it to itself only once the main thread
# has let go of the GIL for its sleep (a switch interval of an hour: the
# main thread lets go of it nowhere else), so the main thread is past its
# last look at the pending signals. The child's `finally` runs; the
# parent's ECU and folder are left alone.
FORK_THREAD_SIGNAL_SCRIPT = r'''
import os
import signal
import sys
import threading
import time

from vecuclient.ecu import start_vecu

ecu = start_vecu(directed=True)
print("ecu", ecu.proc.pid, ecu.workdir, flush=True)
sys.stdin.readline()
pid = os.fork()
if pid == 0:
    sys.setswitchinterval(3600)
    go = threading.Event()

    def send():
        go.wait()  # this thread runs again once the main thread sleeps
        signal.pthread_kill(threading.get_ident(), signal.SIGTERM)

    threading.Thread(target=send).start()
    try:
        go.set()
        time.sleep(3600)
    finally:
        print("child finally", flush=True)
_, status = os.waitpid(pid, 0)
print("child", os.waitstatus_to_exitcode(status), flush=True)
print("parent", *ecu.link.echo(b"p"), os.path.isdir(ecu.workdir), flush=True)
'''


# ECUs started from the main thread and from a thread of the script (run
# under strace, which writes every path the process's threads look up).
THREAD_ECU_SCRIPT = r'''
import threading

from vecuclient.ecu import start_vecu

start_vecu(directed=True).link.echo()
thread = threading.Thread(target=lambda: start_vecu(directed=True).link.echo())
thread.start()
thread.join()
print("done", flush=True)
'''


# A program started with a preexec_fn: subprocess runs the fork hooks in its
# child, where the package starts no thread (the program runs next). The
# preexec_fn writes how many threads the child has there.
PROGRAM_CHILD_SCRIPT = r'''
import os
import subprocess

import vecuclient.ecu  # noqa: F401

r, w = os.pipe()
subprocess.run(["true"], preexec_fn=lambda: os.write(w, b"%d" % len(os.listdir("/proc/self/task"))), check=True)
os.close(w)
print("threads", os.read(r, 16).decode(), flush=True)
'''


# The exit lets the package's signal thread go with a byte on the thread's
# socket, sent once the thread's `let_go` is set. Here the thread, woken by
# the exit's earlier bytes, reads only once that byte has come as well (the
# main thread holds back until the thread is on its way to its read): it
# must still see that it is let go. The exit's wait for it is made endless:
# a thread that missed it holds the exit for good, or, after a SIGTERM,
# ends the script as one that did not end in time.
EXIT_WAKE_SCRIPT = r'''
import atexit
import sys
import threading
import time

from vecuclient import lifetime, signals
from vecuclient.ecu import start_vecu


class ReadWithTheLastByte:
    """The package's lock around the signal thread's reads."""

    def __init__(self, lock):
        self.lock = lock
        self.arrived = threading.Event()
        self.let_go = signals._watcher_let_go[0]

    def __enter__(self):
        if threading.current_thread().name == "vecuclient-signals":
            self.arrived.set()
            self.let_go.wait()
            while not main_waits_in_let_go():  # the byte is sent
                time.sleep(0.001)
        elif threading.current_thread() is threading.main_thread():
            self.arrived.wait()
        return self.lock.__enter__()

    def __exit__(self, *exc):
        return self.lock.__exit__(*exc)


def main_waits_in_let_go():
    frame = sys._current_frames().get(threading.main_thread().ident)
    names = []
    while frame is not None:
        names.append(frame.f_code.co_name)
        frame = frame.f_back
    return names[:1] == ["wait"] and "_let_go" in names


def hold_the_read():  # the script's exit handler: the package's runs next
    lifetime._LET_GO_S = 3600
    signals._pipe_lock = ReadWithTheLastByte(signals._pipe_lock)


ecu = start_vecu(directed=True)
print("ecu", ecu.proc.pid, ecu.workdir, flush=True)
atexit.register(hold_the_read)
sys.stdin.readline()
if sys.argv[1] == "SIGTERM":
    print("waiting", flush=True)
    time.sleep(3600)
'''


# A SIGTERM where Python drops an exception raised by the signal's handler
# (argv): in a finalizer that waits (a __del__, a multiprocessing Finalize,
# a generator's `finally` or a plain weakref's callback run by their
# object's collection, the generator's in a reference cycle, or the close()
# of an io.RawIOBase of the script's, whose error Python clears without a
# word), once it has said "in finalizer", until the package has taken the
# test's SIGTERM; or in the package's hook before a fork, before it blocks
# the signals, sent by the script itself as the hook's first line asks for
# a handler. The script then sleeps in its own code, where the SystemExit
# is to reach it; but in "del-last", where the __del__ runs in the script's
# last line, and the script's code has ended by the time the SystemExit
# could be raised. Its `finally` brings the package's nudge (the signal its
# signal thread sends while a SystemExit is left to raise) before it says
# so: a second SystemExit there would cut it. It has an exit handler
# registered before the package's import and one after.
DROPPED_SIGTERM_SCRIPT = r'''
import atexit
import ctypes
import gc
import io
import os
import signal
import sys
import threading
import time
import warnings
import weakref
from multiprocessing import util

warnings.filterwarnings("ignore", "This process .* is multi-threaded", DeprecationWarning)  # Python 3.12 on
atexit.register(print, "early atexit", flush=True)
from vecuclient import lifetime  # noqa: E402
from vecuclient.ecu import start_vecu  # noqa: E402

where = sys.argv[1]


def wait_for_the_signal():
    os.write(1, b"in finalizer\n")
    while not lifetime.killed_on_signal():
        time.sleep(0.01)
    os.write(1, b"finalizer done\n")


class Finalized:
    def __del__(self):
        wait_for_the_signal()


class Collected:
    pass


def generator():
    try:
        yield
    finally:
        wait_for_the_signal()


class Raw(io.RawIOBase):
    def close(self):
        wait_for_the_signal()
        super().close()


armed = False
real_getsignal = signal.getsignal
libc = ctypes.CDLL(None)


def getsignal(signum):  # the first call of the main thread's once armed: in the package's before-fork hook
    global armed
    if armed and threading.current_thread() is threading.main_thread():
        armed = False
        libc.kill(os.getpid(), signal.SIGTERM)
    return real_getsignal(signum)


atexit.register(print, "atexit", flush=True)
ecu = start_vecu(directed=True)
print("ecu", ecu.proc.pid, ecu.workdir, flush=True)
sys.stdin.readline()
if where == "del-last":
    obj = Finalized()
    del obj
    sys.exit(0)
try:
    if where == "del":
        obj = Finalized()
        del obj
    elif where == "finalize":
        obj = Collected()
        util.Finalize(obj, wait_for_the_signal)
        del obj
    elif where == "generator":
        obj = generator()
        next(obj)
        cycle = [obj]
        cycle.append(cycle)
        del obj, cycle
        gc.collect()
    elif where == "weakref":
        obj = Collected()
        ref = weakref.ref(obj, lambda ref: wait_for_the_signal())
        del obj
    elif where == "raw-io":
        obj = Raw()
        del obj
    else:
        signal.getsignal = getsignal
        armed = True
        if os.fork() == 0:
            os._exit(0)
    time.sleep(3600)
finally:
    signal.pthread_kill(threading.get_ident(), signal.SIGRTMIN + 7)
    print("finally", flush=True)
'''


# A SIGTERM held back in a __del__ (the handler runs there: the package
# kills the ECU and leaves the SystemExit for its nudge), then a call of
# the script's into the package that fails on the killed ECU (argv: the
# tester's sr1(), a request on the ECU's link, the bridge's advance(), a
# new tester). The main thread blocks the nudge first, so that the call
# surely comes between the package's kill and the SystemExit.
HELD_EXIT_SCRIPT = r'''
import atexit
import signal
import sys
import threading

from scapy.contrib.isotp import ISOTP
from vecuclient.canbridge import CanBridge
from vecuclient.ecu import Vecu

call = sys.argv[1]


class Dropped:
    def __del__(self):
        signal.pthread_kill(threading.main_thread().ident, signal.SIGTERM)
        for _ in range(100):  # the handler runs here
            pass


atexit.register(print, "atexit", flush=True)
with Vecu(directed=True) as ecu, CanBridge(ecu) as bridge:
    print("ecu", ecu.proc.pid, ecu.workdir, flush=True)
    sys.stdin.readline()
    bridge.run()
    sock = bridge.tester(0x740, 0x760)
    assert any(sock.sr1(ISOTP(bytes.fromhex("3e 00")), timeout=2, verbose=False) for _ in range(50))  # once CAN is up
    signal.pthread_sigmask(signal.SIG_BLOCK, [signal.SIGRTMIN + 7])
    Dropped()
    print("killed", not ecu.running(), flush=True)
    try:
        if call == "sr1":
            sock.sr1(ISOTP(bytes.fromhex("3e 00")), timeout=2, verbose=False)
        elif call == "link":
            ecu.link.devices()
        elif call == "advance":
            bridge.advance(100)
        else:
            bridge.tester(0x740, 0x760)
    finally:
        print("finally", flush=True)
print("last line", flush=True)
'''


# A SIGTERM the script catches (the SystemExit), and its starts after it,
# each saying what it raised: an ECU by start_vecu() and by Vecu.start(),
# a CAN bridge on the killed ECU, a test network.
STARTS_AFTER_SIGTERM_SCRIPT = r'''
import sys
import time

from vecuclient import netns
from vecuclient.canbridge import CanBridge
from vecuclient.ecu import Vecu, start_vecu

ecu = start_vecu(directed=True)
print("ecu", ecu.proc.pid, ecu.workdir, flush=True)
sys.stdin.readline()
try:
    print("waiting", flush=True)
    time.sleep(3600)
except SystemExit as e:
    print("caught", e.code, flush=True)
for start in (lambda: start_vecu(directed=True), lambda: Vecu(directed=True).start(), lambda: CanBridge(ecu),
              lambda: netns.TestNetwork().create()):
    try:
        start()
        print("started", flush=True)
    except Exception as e:
        print(type(e).__name__, e, flush=True)
'''


# An ECU owned by a `with` block, and a Ctrl-C the script does not catch
# while it sleeps there: Python shows its traceback. argv "look": first the
# script looks at SIGINT's handler, as a debugger, help() or a test's mock
# would (each more than once within 5 s, once from a thread of its own),
# says what it saw, how many Ctrl-Cs the package counted and whether the
# ECU answers.
OWNED_CTRL_C_SCRIPT = r'''
import inspect
import pydoc
import signal
import sys
import threading
import time
import unittest.mock

from vecuclient import lifetime
from vecuclient.ecu import Vecu

with Vecu(directed=True) as ecu:
    print("ecu", ecu.proc.pid, ecu.workdir, flush=True)
    sys.stdin.readline()
    if sys.argv[1:] == ["look"]:
        handler = signal.getsignal(signal.SIGINT)
        seen = [hasattr(handler, "__call__"), hasattr(handler, "__call__")]
        reader = threading.Thread(target=lambda: seen.append(hasattr(handler, "__call__")))
        reader.start()
        reader.join()
        seen.append(bool(inspect.getmembers(handler)))
        seen.append(callable(unittest.mock.create_autospec(handler)))
        seen += [inspect.signature(handler), inspect.signature(handler), inspect.getfullargspec(handler).args,
                 "_interrupt" in pydoc.render_doc(handler)]
        print("looked", *seen, lifetime.interrupt_count(), *ecu.link.echo(b"on"), flush=True)
    print("sleeping", flush=True)
    time.sleep(3600)
'''


# The CPythons the package supports, by the minor version looked for.
SUPPORTED = ("3.11", "3.12", "3.13")


def pythons():
    """Every CPython of 3.11 or newer at hand (the first of each path): this
    one, Debian's and pyenv's (only this machine has those). The supported
    versions that none of them is are named once, in one line."""
    found = {}  # path -> its version
    for path in [sys.executable, "/usr/bin/python3", *sorted(glob.glob("/root/.pyenv/versions/3.*/bin/python3"))]:
        real = os.path.realpath(path)
        if real in found or not os.access(real, os.X_OK):
            continue
        said = subprocess.run([real, "-c", "import sys; print(sys.implementation.name, *sys.version_info[:2])"],
                              capture_output=True, text=True, timeout=GUARD_S).stdout.split()
        if len(said) == 3 and said[0] == "cpython" and (int(said[1]), int(said[2])) >= (3, 11):
            found[real] = f"{said[1]}.{said[2]}"
    absent = [v for v in SUPPORTED if v not in found.values()]
    if absent and not _absent_said:
        _absent_said.append(True)
        print(f"no CPython {', '.join(absent)} on this machine: what runs under each Python at hand runs "
              f"under {', '.join(sorted(set(found.values())))} only", file=sys.stderr, flush=True)
    return list(found)


_absent_said = []


# A script stopped at breakpoint() with an ECU without an owner: pdb reads
# its commands from standard input (a pipe). Once continued, it says
# whether the ECU answers; its `finally` and exit handler say they ran.
PDB_SCRIPT = r'''
import atexit
import sys

from vecuclient.ecu import start_vecu

atexit.register(print, "atexit", flush=True)
ecu = start_vecu(directed=True)
print("ecu", ecu.proc.pid, ecu.workdir, flush=True)
sys.stdin.readline()
try:
    breakpoint()
    print("went on", *ecu.link.echo(b"on"), flush=True)
finally:
    print("finally", flush=True)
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


class ScriptEndTest(unittest.TestCase):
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

    def assert_ended(self, proc, ecu, returncode):
        """The script ended with `returncode`, without a traceback, and its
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

    def test_a_script_that_leaves_iso_tp_sockets_open_ends_and_its_ecu_with_it(self):
        # On the bridge's channel, on a channel no bridge serves, or opened
        # by the bridge (which filters its frames: scapy has nothing to warn of).
        for opened in ("own", "can0", "tester"):
            with self.subTest(opened):
                proc, ecu = self.run_tester("end", opened)
                self.assert_ended(proc, ecu, 0)
                if opened == "tester":
                    self.assertNotIn("You should put a filter", self.stderr)

    def test_what_the_end_cannot_close_is_named_in_one_line(self):
        proc, ecu = self.run_tester("end", "stuck")
        line = self.read_line(proc, proc.stderr)
        while line.startswith("WARNING: "):  # scapy's, of the script's own socket
            line = self.read_line(proc, proc.stderr)
        self.assertTrue(line.startswith("vecuclient: "), line)
        self.assertIn("'TimeoutScheduler._task' (scapy)", line)
        self.assert_gone(ecu)  # the ECU ended all the same
        self.assertIsNone(proc.poll())  # Python still waits for the thread, as it would without the package
        proc.kill()
        _, err = proc.communicate()
        self.assertEqual(err, b"")

    def test_a_signal_ends_the_script_and_its_ecu_without_a_traceback(self):
        # Python ends on an uncaught Ctrl-C by its own SIGINT; SIGTERM and
        # SIGHUP (the terminal closed) end it with 128 + the signal. The
        # script holds the package's clean-up until the test has sent a
        # second signal: during the end at once of a Ctrl-C that changes
        # nothing; during a SIGTERM's or SIGHUP's clean-up (which the script's
        # own follows) it ends the script at once, with the first's code.
        cases = [(signal.SIGINT, -signal.SIGINT), (signal.SIGTERM, 128 + signal.SIGTERM),
                 (signal.SIGHUP, 128 + signal.SIGHUP)]
        for (sig, returncode), again in itertools.product(cases, (False, True)):
            with self.subTest(sig.name, again=again):
                proc, ecu = self.run_tester("hold" if again else "wait")
                proc.send_signal(sig)
                if again:
                    self.assertEqual(self.read_line(proc), "ending")
                    proc.send_signal(sig)
                    with contextlib.suppress(BrokenPipeError):  # it may have ended already
                        proc.stdin.write(b"\n")
                self.assert_ended(proc, ecu, returncode)

    def test_a_thread_left_in_an_import_does_not_hold_up_pythons_teardown(self):
        # Whatever the script started, and after a SIGTERM too (the signal
        # thread keeps the script's bound into the teardown).
        for started, sig in (("import", None), ("ecu", None), ("bridge", None), ("ecu", signal.SIGTERM)):
            with self.subTest(started, signal=sig and sig.name):
                proc = self.run_script(TEARDOWN_SCRIPT, started, "wait" if sig else "end")
                if started == "import":
                    try:
                        _, err = proc.communicate(timeout=GUARD_S)
                    except subprocess.TimeoutExpired:
                        self.fail(f"the script did not end in {GUARD_S} s")
                    self.assertEqual(proc.returncode, 0, err)
                    self.stderr = err.decode(errors="replace")
                else:
                    ecu = self.ecu_line(proc)
                    if sig:
                        proc.send_signal(sig)
                    self.assert_ended(proc, ecu, 128 + sig if sig else 0)
                self.assertNotIn("ResourceWarning", self.stderr)

    def test_the_ecu_serves_the_scripts_threads_until_they_end(self):
        # A thread of the script's, or a pool's workers whichever was imported first.
        for how in ("thread", "pool-first", "pool-after"):
            with self.subTest(how):
                proc = self.run_script(THREAD_SCRIPT, how)
                ecu = self.ecu_line(proc)
                out = self.assert_ended(proc, ecu, 0)
                self.assertEqual(sorted(out.splitlines()), sorted(f"answered 0 request {i}" for i in range(10)),
                                 self.stderr)

    def test_a_thread_imports_the_package_after_the_main_thread_has_finished(self):
        proc = self.run_script(LATE_IMPORT_SCRIPT)
        ecu = self.ecu_line(proc)
        self.assertEqual(self.assert_ended(proc, ecu, 0), "answered 0 b'late'\n")

    def test_importing_the_link_changes_nothing_process_wide(self):
        # And importing what starts ECUs changes what client/README.md lists.
        for module, changed in (("vecuclient.link", ""),
                                ("vecuclient.ecu", "SIGHUP SIGINT SIGRTMIN+7 SIGTERM atexit meta_path shutdown threads wakeup")):
            with self.subTest(module):
                proc = self.run_script(IMPORT_SCRIPT, module)
                out, err = proc.communicate(timeout=GUARD_S)
                self.assertEqual((out.decode().strip(), err.decode()), (changed, ""))

    def test_an_ecu_started_by_a_thread_that_ended_runs_on(self):
        started = []
        thread = threading.Thread(target=lambda: started.append(start_vecu(self, directed=True)))
        thread.start()
        thread.join()
        # Until the thread has left the kernel too: the end of the thread
        # that started a process is what its parent-death signal follows.
        deadline = time.monotonic() + GUARD_S
        while os.path.exists(f"/proc/self/task/{thread.native_id}"):
            self.assertLess(time.monotonic(), deadline, "the thread did not end")
            time.sleep(0.01)
        ecu = started[0]
        self.assertEqual(ecu.link.echo(b"later"), (0, b"later"))
        self.assertTrue(ecu.running())
        self.assertEqual(ecu.stop(), 0)

    def test_a_tester_of_the_bridge_closes_with_it_and_filters_only_its_own_socket(self):
        import can
        from scapy.contrib.cansocket_python_can import PythonCANSocket
        from vecuclient.canbridge import CanBridge

        bridge = CanBridge(start_vecu(self, directed=True), paced=False)
        self.addCleanup(bridge.close)
        sniffer = PythonCANSocket(bustype="virtual", channel=bridge.channel(0))  # the script's own, no filter
        self.addCleanup(sniffer.close)
        sock = bridge.tester(0x740, 0x760)
        peer = can.Bus(interface="virtual", channel=bridge.channel(0))
        self.addCleanup(peer.shutdown)
        peer.send(can.Message(arbitration_id=0x123, is_extended_id=False, data=b"\x01"))
        got = sniffer.sniff(count=1, timeout=GUARD_S)
        self.assertEqual([p.identifier for p in got], [0x123])
        bridge.close()
        self.assertTrue(sock.closed)

    def test_a_bridge_that_followed_a_reset_closes_again_quietly(self):
        # The `with` block of docs/can-bridge.md around a reset: its end
        # closes the bridge follow_reset() has closed (the old start's link
        # ended with an error, reported no more), as close() does again.
        from scapy.contrib.isotp import ISOTP
        from vecuclient.canbridge import CanBridge
        from vecuclient.ecu import Vecu

        def ask(sock, request, timeout=2):
            got = sock.sr1(ISOTP(bytes.fromhex(request)), timeout=timeout, verbose=False)
            return bytes(got.data).hex() if got else None

        with Vecu(directed=True) as ecu, CanBridge(ecu) as bridge:
            bridge.run()
            first = bridge
            sock = bridge.tester(0x740, 0x760)
            self.assertTrue(any(ask(sock, "3e 00") == "7e00" for _ in range(50)))  # once CAN is up
            bridge.expect_reset()
            # Asked once (it resets): a guard, not a bound, on its answer.
            self.assertEqual(ask(sock, "11 01", timeout=GUARD_S), "5101")
            with bridge.follow_reset() as bridge:
                sock = bridge.tester(0x740, 0x760)
                self.assertTrue(any(ask(sock, "3e 00") == "7e00" for _ in range(50)))
        first.close()
        bridge.close()

    def test_ending_signals_reach_the_scripts_threads_and_the_ecu_takes_them(self):
        """The kernel hands a signal sent to the process to any thread that
        does not block it, and Python runs the handler only when its main
        thread runs: a package thread that took a SIGHUP while the main
        thread sleeps would leave the script running. The ECU, started by
        a thread that blocks them, must block none of them."""
        from vecuclient.canbridge import CanBridge

        ending = {signal.SIGINT, signal.SIGTERM, signal.SIGHUP}

        def masks(status):
            with open(status, encoding="ascii") as f:
                fields = dict(line.split(":", 1) for line in f.read().splitlines())
            return {kind: {s for s in ending if int(fields[kind], 16) >> (s - 1) & 1} for kind in ("SigBlk", "SigIgn")}

        bridge = CanBridge(start_vecu(self, directed=True), paced=False)
        self.addCleanup(bridge.close)
        bridge.run()
        names = {"vecuclient-starter", "can-bridge-events", "can-bridge-steps"}
        package = [t for t in threading.enumerate() if t.name in names]
        self.assertEqual({t.name for t in package}, names)
        for t in package:
            self.assertEqual(masks(f"/proc/self/task/{t.native_id}/status")["SigBlk"], ending, t.name)
        self.assertEqual(masks(f"/proc/{bridge.ecu.proc.pid}/status"), {"SigBlk": set(), "SigIgn": set()})

    def test_a_forked_child_starts_ecus_of_its_own_and_leaves_the_parents(self):
        proc = self.run_script(FORK_SCRIPT)
        ecu = self.ecu_line(proc)
        self.assertEqual(self.assert_ended(proc, ecu, 0), "child (0, b'c')\nchild status 0\nparent (0, b'p')\n")

    def test_ctrl_c_at_a_prompt_is_shown_and_the_prompt_goes_on(self):
        for flags in ((), ("-i",)):
            with self.subTest(python=" ".join(("python3",) + flags)):
                self.prompt_session(flags)

    def prompt_session(self, flags):
        """python3 at a terminal (a pseudo-terminal): an ECU started there,
        a Ctrl-C while a statement runs (twice), the prompt goes on, exit()
        ends the ECU."""
        master, slave = pty.openpty()
        proc = start_script([sys.executable, *flags], env=package_env(), stdin=slave, stdout=slave, stderr=slave)
        os.close(slave)
        self.addCleanup(self.end, proc)
        self.addCleanup(os.close, master)
        seen = bytearray()

        def until(marker):
            marker = marker.encode()
            deadline = time.monotonic() + GUARD_S
            while marker not in seen:
                ready, _, _ = select.select([master], [], [], max(deadline - time.monotonic(), 0))
                if not ready:  # the stacks go to the terminal too
                    how = abort(proc)
                    while select.select([master], [], [], 0)[0]:
                        try:
                            more = os.read(master, 4096)
                        except OSError:  # no process has the terminal open any more
                            break
                        if not more:
                            break
                        seen.extend(more)
                    self.fail(f"no {marker!r} in {GUARD_S} s; {how}:\n{seen.decode(errors='replace')}")
                try:
                    more = os.read(master, 4096)
                except OSError:  # the terminal's other side is closed: the process ended
                    more = b""
                if not more:
                    self.fail(f"no {marker!r}:\n{seen.decode(errors='replace')}")
                seen.extend(more)
            at = seen.index(marker) + len(marker)
            text = bytes(seen[:at])
            del seen[:at]
            return text.decode(errors="replace")

        def type_line(line):
            os.write(master, line.encode() + b"\n")

        # What the prompt prints is marked by a text the typed line (echoed) does not hold.
        type_line("import time; from vecuclient.ecu import start_vecu")
        type_line("ecu = start_vecu(directed=True); print('E' 'CU', ecu.proc.pid, ecu.workdir, 'E' 'ND')")
        pid, folder, _ = until("END").rsplit("ECU", 1)[1].split()
        ecu = self.running_ecu(pid, folder)
        for _ in range(2):  # the second soon after the first: one the prompt has shown is no first of two
            type_line("print('SLE' 'EPING'); time.sleep(600)")
            until("SLEEPING\r\n")
            proc.send_signal(signal.SIGINT)
            shown = until(">>> ")
            self.assertIn("KeyboardInterrupt", shown)
        type_line("print('AL' 'IVE', ecu.link.echo(b'x'))")
        until("ALIVE (0, b'x')")
        type_line("exit()")
        try:
            proc.wait(GUARD_S)
        except subprocess.TimeoutExpired:
            self.fail("the prompt did not end")
        self.assertEqual(proc.returncode, 0)
        self.assert_gone(ecu)

    def test_a_script_that_goes_on_after_sigterm_ends_a_few_seconds_later(self):
        # unittest takes the SystemExit for the case's error and runs the
        # next case: the package ends it, after the case's clean-up has run.
        proc = self.run_script(UNITTEST_SCRIPT)
        ecu = self.ecu_line(proc)
        proc.send_signal(signal.SIGTERM)
        self.assert_ended(proc, ecu, 128 + signal.SIGTERM)
        self.assertTrue(os.path.exists(os.path.join(self.folder, "cleanup")))
        self.assertIn("vecuclient: the script has not ended 5 s after SIGTERM: it ends now", self.stderr)

    def test_a_link_to_an_ecu_the_package_killed_on_a_signal_says_so(self):
        for sig in (signal.SIGTERM, signal.SIGHUP):
            with self.subTest(signal=sig.name):
                proc = self.run_script(KILLED_LINK_SCRIPT)
                ecu = self.ecu_line(proc)
                proc.send_signal(sig)
                out = self.assert_ended(proc, ecu, 128 + sig)
                self.assertEqual(out.splitlines()[-1], f"LinkError: the ECU (process {ecu[0]}) was killed by the "
                                                       f"package as the script ended on {sig.name}: connection closed")

    def test_a_forked_child_leaves_the_parents_bridge_and_its_pcap_alone(self):
        # The child's end runs (it started an ECU, or left a bridge of its
        # own open) or a SIGTERM ends it: the parent's pcap is written by the
        # parent alone, once its bridge closes. A stop() of the parent's ECU
        # in the child leaves it running, its folder there, and tells of no
        # end (the ECU is not the child's child: the child cannot see it end).
        for how, code, said in (("ecu", 0, ""), ("bridge", 0, ""), ("stop", 0, "stop None\n"),
                                ("signal", 128 + signal.SIGTERM, "")):
            with self.subTest(how):
                pcap = os.path.join(tempfile.mkdtemp(prefix="vecu-pcap-"), "can.pcap")
                self.addCleanup(shutil.rmtree, os.path.dirname(pcap), True)
                proc = self.run_script(FORK_BRIDGE_SCRIPT, how, pcap)
                ecu = self.ecu_line(proc)
                self.assertEqual(self.assert_ended(proc, ecu, 0),
                                 f"{said}child {code} pcap False\necu runs True folder True\n")
                self.assertNotIn("without the script ending it", self.stderr)
                import scapy.layers.can  # noqa: F401  (reads SocketCAN pcap files)
                from scapy.utils import rdpcap
                ids = {p.identifier for p in rdpcap(pcap)}
                self.assertLessEqual({0x740, 0x760}, ids)  # the parent's TesterPresent and its answer

    def test_a_signal_in_a_forks_first_instants_ends_the_child_at_once_and_the_parent_after_it(self):
        child = f"child {-signal.SIGTERM}\nparent 0 b'p' True\n"
        # A Ctrl-C in the parent's fork hook is the script's KeyboardInterrupt
        # once os.fork() has returned, its traceback ending in the script's code.
        interrupted = "child 0\nchild code\ninterrupted in script.py\nparent 0 b'p' True\n"
        # So is one that C code sends in the package's own hook's frame,
        # under every Python at hand.
        rows = [("earlier", child, 0), ("package", child, 0), ("later", child, 0), ("return", child, 0),
                ("parent", "child code\n", 128 + signal.SIGTERM), ("parent-int", interrupted, 0)]
        rows += [("hook-int", interrupted, 0, python) for python in pythons()]
        for where, out, code, *python in rows:
            with self.subTest(where, python=" ".join(python)):
                proc = self.run_script(FORK_SIGNAL_SCRIPT, where, python=(python or [sys.executable])[0])
                ecu = self.ecu_line(proc)
                out_lines = sorted(self.assert_ended(proc, ecu, code).splitlines(keepends=True))
                self.assertEqual("".join(out_lines), "".join(sorted(out.splitlines(keepends=True))))
                self.assertEqual(self.stderr, "")

    def test_a_sigterm_where_python_drops_the_exception_still_ends_the_script_by_its_systemexit(self):
        # The package's clean-up runs at once, and the SystemExit reaches the
        # script's code once the finalizer has returned (the finalizers the
        # package knows) or it has been dropped (any other), or the fork has
        # returned; every exit handler runs, and the exit code is the
        # signal's. SIGHUP takes the same way as SIGTERM (rows show it); in
        # the fork hook the script sends itself SIGTERM. Under every Python
        # at hand: what Python drops, and how, differs between them.
        ends = "finally\natexit\nearly atexit\n"
        done, cut = "in finalizer\nfinalizer done\n" + ends, "in finalizer\n" + ends
        rows = (("del", signal.SIGTERM, done), ("del", signal.SIGHUP, done), ("finalize", signal.SIGTERM, done),
                ("generator", signal.SIGTERM, cut), ("weakref", signal.SIGTERM, cut), ("weakref", signal.SIGHUP, cut),
                ("raw-io", signal.SIGTERM, cut), ("before-fork", signal.SIGTERM, ends),
                ("del-last", signal.SIGTERM, "in finalizer\nfinalizer done\natexit\nearly atexit\n"))
        for python, (where, sig, out) in itertools.product(pythons(), rows):
            with self.subTest(where=where, signal=sig.name, python=python):
                proc = self.run_script(DROPPED_SIGTERM_SCRIPT, where, python=python)
                ecu = self.ecu_line(proc)
                if out.startswith("in finalizer"):
                    self.assertEqual(self.read_line(proc), "in finalizer")
                    proc.send_signal(sig)
                    out = out.partition("\n")[2]
                self.assertEqual(self.assert_ended(proc, ecu, 128 + sig), out)
                self.assertEqual(self.stderr, "")

    def test_a_call_that_fails_on_the_packages_own_kill_ends_the_script_by_the_signal(self):
        # The SIGTERM's SystemExit, left for the nudge, is raised at the
        # call instead of the call's failure: the script's clean-up runs,
        # and it ends with 143 and no traceback.
        for call in ("sr1", "link", "advance", "tester"):
            with self.subTest(call):
                proc = self.run_script(HELD_EXIT_SCRIPT, call)
                ecu = self.ecu_line(proc)
                self.assertEqual(self.assert_ended(proc, ecu, 128 + signal.SIGTERM), "killed True\nfinally\natexit\n")
                self.assertEqual(self.stderr, "")

    def test_nothing_starts_once_the_script_is_ending_on_a_sigterm(self):
        # What would start now would outlive the clean-up the SIGTERM ran.
        proc = self.run_script(STARTS_AFTER_SIGTERM_SCRIPT)
        ecu = self.ecu_line(proc)
        self.assertEqual(self.read_line(proc), "waiting")
        proc.send_signal(signal.SIGTERM)
        refused = "EndingOnSignal {} is not started: the script is ending on SIGTERM\n"
        self.assertEqual(self.assert_ended(proc, ecu, 0),
                         "caught 143\n" + "".join(refused.format(what) for what in
                                                  ("an ECU", "an ECU", "a CAN bridge", "a test network")))
        self.assertEqual(self.stderr, "")

    def test_a_pool_worker_that_a_second_signal_ends_names_itself_in_its_line(self):
        proc = self.run_script(POOL_WORKER_SCRIPT)
        worker = int(self.read_line(proc).split()[1])
        ecu = self.ecu_line(proc)
        os.kill(worker, signal.SIGTERM)
        self.assertEqual(self.read_line(proc), "holding")
        os.kill(worker, signal.SIGTERM)
        self.assertTrue(wait_gone(worker), "the worker did not end")
        proc.stdin.write(b"\n")
        self.assert_ended(proc, ecu, 0)
        lines = self.stderr.splitlines()
        self.assertEqual(lines[:1], [f"vecuclient: SIGTERM while ForkPoolWorker-1 (process {worker}) ends on SIGTERM: "
                                     f"it ends now"])
        # The pool's replacement worker, which the pool's terminate() can
        # catch in its start on a loaded host, ends by the same rule and
        # names itself as well: no line names the script.
        self.assertFalse([line for line in lines if "the script" in line], self.stderr)

    def test_the_end_neither_loses_its_line_nor_hangs_on_the_scripts_own_writes(self):
        # SIGTERM while the main thread writes to standard error: the
        # handler runs inside that write, and the package's line of the
        # failed clean-up call still goes out. A write of the script's that
        # never ends, once the SIGTERM has been caught: 5 s later it all
        # ends at once, with its line, the write left as it is.
        for stream in ("stderr", "stdout"):
            with self.subTest(stream):
                proc = self.run_script(FULL_PIPE_SCRIPT, stream)
                ecu = self.ecu_line(proc)
                if stream == "stderr":
                    deadline = time.monotonic() + GUARD_S
                    while self.system_call(proc)[:2] != [WRITE_CALL[os.uname().machine], "0x2"]:
                        self.assertLess(time.monotonic(), deadline, "the script does not write to standard error")
                        time.sleep(0.01)
                else:
                    self.assertEqual(self.read_line(proc), "waiting")
                proc.send_signal(signal.SIGTERM)
                if stream == "stdout":
                    try:
                        proc.wait(GUARD_S)
                    except subprocess.TimeoutExpired:
                        self.fail(f"the script did not end in {GUARD_S} s")
                self.assert_ended(proc, ecu, 128 + signal.SIGTERM)
                line = ("the clean-up call failed" if stream == "stderr"
                        else "the script has not ended 5 s after SIGTERM: it ends now")
                said = [part.split("\n", 1)[0] for part in self.stderr.split("vecuclient: ")[1:]]
                self.assertIn(line, said)

    def test_a_forked_childs_signal_that_its_own_thread_takes_ends_it(self):
        # Python runs the handler in the child's main thread, which sleeps
        # on: the child's signal thread brings it there.
        proc = self.run_script(FORK_THREAD_SIGNAL_SCRIPT)
        ecu = self.ecu_line(proc)
        out = self.assert_ended(proc, ecu, 0)
        self.assertEqual(out, f"child finally\nchild {128 + signal.SIGTERM}\nparent 0 b'p' True\n")
        self.assertEqual(self.stderr, "")

    def test_a_programs_start_runs_no_thread_of_the_package_before_the_program(self):
        proc = self.run_script(PROGRAM_CHILD_SCRIPT)
        out, err = proc.communicate(timeout=GUARD_S)
        self.assertEqual((out.decode(), err.decode(), proc.returncode), ("threads 1\n", "", 0))

    def test_no_thread_of_the_script_looks_itself_up_under_proc(self):
        # An entry under /proc/thread-self (/proc/PID/task/TID) stays in the
        # kernel's cache until the thread ends, and its end then invalidates
        # it: when a thread ends so as its process ends, while the parent
        # reaps that process on processors that are all busy, the parent's
        # wait has spun in the kernel for minutes. The package asks for its
        # threads' network namespace through a socket instead.
        folder = tempfile.mkdtemp(prefix="vecu-script-")
        self.addCleanup(shutil.rmtree, folder, True)
        path, log = os.path.join(folder, "script.py"), os.path.join(folder, "strace.log")
        with open(path, "w", encoding="utf-8") as f:
            f.write(THREAD_ECU_SCRIPT)
        proc = start_script(["strace", "-f", "-qq", "-e", "trace=%file,execve", "-o", log, sys.executable, path],
                            cwd=folder, env=package_env(), stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        self.addCleanup(self.end, proc)
        out, err = proc.communicate(timeout=GUARD_S)
        self.assertEqual((out.decode(), proc.returncode), ("done\n", 0), err.decode())
        script, programs, found = None, set(), []
        with open(log, encoding="utf-8", errors="replace") as f:
            for line in f:
                pid, _, call = line.partition(" ")
                script = script or pid
                if call.startswith("execve(") and pid != script:
                    programs.add(pid)  # a program the script started: its own lookups are not the script's
                elif pid not in programs and re.search(r'"/proc/(thread-self|\d+/task)/', call):
                    found.append(line.strip())
        self.assertEqual(found, [])

    def test_a_thread_that_waits_in_scapys_sniff_is_waited_for(self):
        proc = self.run_script(SNIFF_THREAD_SCRIPT)
        ecu = self.ecu_line(proc)
        out = self.assert_ended(proc, ecu, 0)
        self.assertEqual(out.splitlines()[-5:], ["late answer 7e00"] * 5, self.stderr)

    def test_closing_a_tester_ends_the_waits_on_it_and_the_script_after_its_last_line(self):
        # A guard of 10 s from the script's last line to its end: sr1()'s
        # time-out is 60 s.
        closed = "the tester (sending on 0x740, receiving 0x760) is closed: its ECU has ended"
        for how in ("with", "close"):
            with self.subTest(how):
                proc = self.run_script(TESTER_WAITS_SCRIPT, how)
                ecu = self.ecu_line(proc)
                lines = [self.read_line(proc)]
                while lines[-1] != "last line":
                    lines.append(self.read_line(proc))
                last_line = time.monotonic()
                self.assert_ended(proc, ecu, 0)
                self.assertLess(time.monotonic() - last_line, 10, "the script's end after its last line")
                self.assertEqual(sorted(lines[:2]), ["sniff returned", "sr1 returned None"], self.stderr)
                self.assertEqual(lines[2:], [f"send raised [Errno 9] {closed}", f"sr1 raised [Errno 9] {closed}",
                                             "last line"], self.stderr)
                self.assertNotIn("Logging error", self.stderr)
                self.assertNotIn("queue not empty", self.stderr)

    def test_a_signal_at_the_main_threads_last_instant_ends_the_script(self):
        # Before the main thread's end, as it ends and once it waits for the
        # script's thread; taken by the main thread or by that thread. The
        # script's thread lives on unless the main thread took the signal
        # while it still ran, so an ignored signal leaves the script running.
        offsets = ("-0.002", "-0.0002", "0", "0.0002", "0.001", "0.005")
        for (sig, code), taker, offset in itertools.product(
                ((signal.SIGINT, -signal.SIGINT), (signal.SIGTERM, 128 + signal.SIGTERM)), ("main", "thread"),
                offsets):
            with self.subTest(sig.name, taker=taker, offset=offset):
                proc = self.run_script(LAST_INSTANT_SCRIPT, sig.name, offset, taker)
                ecu = self.ecu_line(proc)
                self.assert_ended(proc, ecu, code)

    def test_a_thread_python_refuses_to_start_is_named_and_nothing_waits_for_it(self):
        # Python 3.12.0 to 3.12.2 refuse new threads, and a preexec_fn, once
        # the main thread has ended: the late thread's ECU starts all the
        # same. Run with each such Python found beside this one (pyenv's).
        found = sorted(glob.glob(os.path.expanduser("~/.pyenv/versions/3.12.[0-2]/bin/python3")))
        if not found:
            self.skipTest("no Python 3.12.0 to 3.12.2 here")
        for python in found:
            with self.subTest(python):
                proc = self.run_script(LATE_IMPORT_SCRIPT, python=python)
                ecu = self.ecu_line(proc)
                self.assertEqual(self.assert_ended(proc, ecu, 0), "answered 0 b'late'\n")
                lines = self.stderr.splitlines()
                self.assertEqual(len(lines), 2, self.stderr)
                for line in lines:
                    self.assertRegex(line, r"^vecuclient: cannot start the thread that .*can't create new thread")

    def test_a_test_killed_by_its_time_out_leaves_no_script_running(self):
        # The script takes Ctrl-C as at a terminal, though its test ignores
        # it; ctest's time-out kills the test: SIGKILL to the test's process.
        test = self.run_script(KILLED_TEST_SCRIPT, HERE, ECU_SCRIPT)
        lines = dict(self.read_line(test).split(" ", 1) for _ in range(2))  # the test's line and its script's
        script = int(lines["script"])
        script = (script, start_time(script))
        self.addCleanup(lambda: start_time(script[0]) == script[1] and os.kill(script[0], signal.SIGKILL))
        ecu = self.running_ecu(*lines["ecu"].split())
        with open(f"/proc/{script[0]}/status", encoding="ascii") as f:
            ignored = int(dict(line.split(":", 1) for line in f.read().splitlines())["SigIgn"], 16)
        self.assertFalse(ignored >> (signal.SIGINT - 1) & 1, "the script ignores Ctrl-C")
        test.kill()
        test.wait()
        wait_gone(script[0])
        self.assertNotEqual(start_time(script[0]), script[1], "the test's script runs on")
        wait_gone(ecu[0])  # killed as the script ended, it may take its time to end on a busy machine
        self.assertNotEqual(start_time(ecu[0]), ecu[1], "the script's ECU runs on")

    def test_a_process_asked_for_while_python_ends_does_not_hang_the_script(self):
        proc = self.run_script(FINALIZER_SCRIPT)
        ecu = self.ecu_line(proc)
        out = self.assert_ended(proc, ecu, 0).splitlines()
        self.assertEqual(out[0], "asking", self.stderr)
        self.assertRegex(out[1], r"^(returned|raised \w+)$")

    def test_the_exit_lets_the_signal_thread_go_though_it_reads_that_byte_with_others(self):
        for way, code in (("last line", 0), ("SIGTERM", 128 + signal.SIGTERM)):
            with self.subTest(way):
                proc = self.run_script(EXIT_WAKE_SCRIPT, way)
                ecu = self.ecu_line(proc)
                if way == "SIGTERM":
                    self.assertEqual(self.read_line(proc), "waiting")
                    proc.send_signal(signal.SIGTERM)
                self.assert_ended(proc, ecu, code)
                self.assertEqual(self.stderr, "")

    def test_an_older_python_is_named_in_one_line(self):
        code = "import sys; sys.version_info = (3, 10, 12, 'final', 0); import vecuclient.ecu"
        r = subprocess.run([sys.executable, "-c", code], env=package_env(), capture_output=True, text=True,
                           timeout=GUARD_S)
        self.assertEqual(r.returncode, 1)
        self.assertRegex(r.stderr.splitlines()[-1], r"^ImportError: vecuclient needs Python 3\.11 or newer ")

    def test_a_ctrl_c_traceback_ends_in_the_scripts_code(self):
        # As with Python's own handler: not in the package's handler, which
        # decided that the Ctrl-C is the script's KeyboardInterrupt.
        proc = self.run_script(OWNED_CTRL_C_SCRIPT)
        ecu = self.ecu_line(proc)
        self.assertEqual(self.read_line(proc), "sleeping")
        self.assert_ctrl_c_traceback_ends_in_the_script(proc, ecu)

    def test_looking_at_the_ctrl_c_handler_changes_nothing(self):
        # Reading its attributes, inspecting or mocking it counts as no
        # Ctrl-C, under every Python at hand: the script goes on, its ECU
        # answers, and a Ctrl-C then is the script's, its traceback ending
        # in the script's code.
        for python in pythons():
            with self.subTest(python=python):
                proc = self.run_script(OWNED_CTRL_C_SCRIPT, "look", python=python)
                ecu = self.ecu_line(proc)
                self.assertEqual(self.read_line(proc), "looked True True True True True (signum, frame) "
                                                       "(signum, frame) ['signum', 'frame'] True 0 0 b'on'")
                self.assertEqual(self.read_line(proc), "sleeping")
                self.assert_ctrl_c_traceback_ends_in_the_script(proc, ecu)

    def assert_ctrl_c_traceback_ends_in_the_script(self, proc, ecu):
        before = self.out[proc.stderr.fileno()]
        proc.send_signal(signal.SIGINT)
        try:
            _, err = proc.communicate(timeout=GUARD_S)
        except subprocess.TimeoutExpired:
            self.fail_hung(proc, f"the script did not end in {GUARD_S} s")
        err = (before + err).decode(errors="replace")
        self.assertEqual(proc.returncode, -signal.SIGINT, err)
        frames = re.findall(r'^  File "(.*)", line \d+, in ', err.partition("\nKeyboardInterrupt\n")[0], re.M)
        self.assertEqual(frames[-1:], [os.path.join(self.folder, "script.py")], err)
        self.assert_gone(ecu)

    def test_ctrl_c_at_a_debuggers_prompt_is_the_prompts_own(self):
        # As at Python's prompt: pdb shows each, two within 5 s end nothing,
        # and the script goes on once continued (under every Python at hand).
        # Each comes once pdb waits for its line: one that lands while it
        # flushes its prompt Python's input() drops, with or without the package.
        for python in pythons():
            with self.subTest(python=python):
                proc = self.run_script(PDB_SCRIPT, python=python)
                ecu = self.ecu_line(proc)
                self.read_until(proc, b"(Pdb) ")
                for _ in range(2):
                    self.wait_for_the_read_of(proc, 0)
                    proc.send_signal(signal.SIGINT)
                    self.assertIn("--KeyboardInterrupt--", self.read_until(proc, b"(Pdb) "))
                proc.stdin.write(b"c\n")
                self.assertEqual(self.assert_ended(proc, ecu, 0), "went on 0 b'on'\nfinally\natexit\n")
                self.assertEqual(self.stderr, "")

    def wait_for_the_read_of(self, proc, fd):
        """Until the script's main thread waits in a read of descriptor `fd`."""
        deadline = time.monotonic() + GUARD_S
        while self.system_call(proc)[:2] != [READ_CALL[os.uname().machine], hex(fd)]:
            if time.monotonic() > deadline:
                self.fail_hung(proc, f"the script does not read descriptor {fd}")
            time.sleep(0.01)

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

    def test_a_ctrl_c_at_a_prompts_line_is_shown_as_python_shows_it(self):
        # No frame of Python's runs while the prompt waits for its line
        # (in pselect6() on standard input): "KeyboardInterrupt" alone, and
        # the prompt goes on.
        master, slave = pty.openpty()
        proc = start_script([sys.executable], env=package_env(), stdin=slave, stdout=slave, stderr=slave)
        os.close(slave)
        self.addCleanup(self.end, proc)
        self.addCleanup(os.close, master)
        seen = b""

        def until(marker):
            nonlocal seen
            deadline = time.monotonic() + GUARD_S
            while marker not in seen:
                ready, _, _ = select.select([master], [], [], max(deadline - time.monotonic(), 0))
                self.assertTrue(ready, f"no {marker!r} in {GUARD_S} s: {seen!r}")
                seen += os.read(master, 4096)
            shown, seen = seen.split(marker, 1)
            return shown.decode(errors="replace")

        os.write(master, b"import vecuclient.ecu; print('IMPORT' 'ED')\n")
        until(b"IMPORTED")
        until(b">>> ")
        deadline = time.monotonic() + GUARD_S
        while self.system_call(proc)[:2] != [PSELECT_CALL[os.uname().machine], "0x1"]:
            self.assertLess(time.monotonic(), deadline, "the prompt does not wait for its line")
            time.sleep(0.01)
        proc.send_signal(signal.SIGINT)
        self.assertEqual(until(b">>> ").split(), ["KeyboardInterrupt"])
        os.write(master, b"print('AL' 'IVE')\n")
        until(b"ALIVE")

    # What the scripts of a tester beside an ECU reset or crash share: a
    # question on the tester, and the steps up to an answered 11 01 (the
    # script says "ecu PID FOLDER" and waits for the test's line first).
    TESTER_PRELUDE = r"""
import sys
import time

from scapy.contrib.isotp import ISOTP
from vecuclient.canbridge import CanBridge
from vecuclient.ecu import Vecu, start_vecu


def ask(sock, request, timeout=2):
    got = sock.sr1(ISOTP(bytes.fromhex(request)), timeout=timeout, verbose=False)
    return bytes(got.data).hex() if got else None


def asked_reset(ecu, bridge):
    print("ecu", ecu.proc.pid, ecu.workdir, flush=True)
    sys.stdin.readline()
    bridge.run()
    sock = bridge.tester(0x740, 0x760)
    assert any(ask(sock, "3e 00") == "7e00" for _ in range(50))  # once CAN is up
    bridge.expect_reset()
    assert ask(sock, "11 01", timeout=120) == "5101"  # asked once (it resets): a guard on its answer
    return sock
"""

    # The `with` block of docs/can-bridge.md around an ECU reset, and a
    # tester left open on the bridge of the new start (`new =
    # bridge.follow_reset(...)`). argv: "with" (that block) or "unstopped"
    # (the same without a block: an ECU of Vecu(...).start() that the script
    # never stops, the first bridge never closed either), and the new
    # bridge's pcap file.
    RESET_BLOCK_SCRIPT = TESTER_PRELUDE + r"""
how, pcap = sys.argv[1:3]


def reset(ecu, bridge):
    asked_reset(ecu, bridge)
    new = bridge.follow_reset(pcap=pcap)
    tester = new.tester(0x740, 0x760)
    assert any(ask(tester, "3e 00") == "7e00" for _ in range(50))
    return new


if how == "with":
    with Vecu(directed=True) as ecu, CanBridge(ecu) as bridge:
        new = reset(ecu, bridge)
else:
    ecu = Vecu(directed=True).start()
    new = reset(ecu, CanBridge(ecu))
print("last line", flush=True)
"""

    def test_a_bridge_and_its_tester_left_open_do_not_keep_the_script_from_ending(self):
        # The block's end closes the new start's bridge, and its tester,
        # before the ECU stops; without a block the script's end closes it.
        # Either way scapy's timer thread, which Python waits for, ends.
        import scapy.layers.can  # noqa: F401  (reads SocketCAN pcap files)
        from scapy.utils import rdpcap

        for how in ("with", "unstopped"):
            with self.subTest(how):
                pcap = os.path.join(tempfile.mkdtemp(prefix="vecu-pcap-"), "can.pcap")
                self.addCleanup(shutil.rmtree, os.path.dirname(pcap), True)
                proc = self.run_script(self.RESET_BLOCK_SCRIPT, how, pcap)
                ecu = self.ecu_line(proc)
                self.assertEqual(self.assert_ended(proc, ecu, 0), "last line\n")
                self.assertEqual(self.stderr, "")
                ids = {p.identifier for p in rdpcap(pcap)}
                self.assertLessEqual({0x740, 0x760}, ids)  # the new start's TesterPresent and its answer

    def test_a_bridge_left_open_closes_with_its_ecu_however_the_ecu_ends(self):
        # stop() (a `with` block's end, an owner's clean-up) closes it while
        # the ECU still runs; kill(), and wait() for an ECU that ended by
        # itself (here on a SIGTERM from elsewhere), once it has ended: the
        # link that broke with the ECU is no failure. A bridge that had
        # failed before says so in one line, unless the caller was told
        # (halt() raised it), and the ECU's end does not fail on it.
        import io

        import can
        from vecuclient.canbridge import CanBridge

        failed = "vecuclient: CAN bridge failed: AssertionError('ReceiveCanFrame 0x123 answered 3')\n"
        cases = [("stop", None, ""), ("kill", None, ""), ("wait", None, ""),
                 ("stop", "failed", failed), ("kill", "failed", failed), ("wait", "failed", failed),
                 ("stop", "told", "")]
        for how, before, said in cases:
            with self.subTest(how, before=before):
                ecu = start_vecu(self, directed=True)
                pcap = os.path.join(ecu.workdir, "can.pcap")
                bridge = CanBridge(ecu, paced=False, pcap=pcap)
                self.addCleanup(bridge.close)  # closed with the ECU already: nothing
                bridge.run()
                sock = bridge.tester(0x740, 0x760)
                if before:
                    # A frame longer than 8 bytes, which the ECU refuses: the stepping fails.
                    with can.Bus(interface="virtual", channel=bridge.channel(0)) as bus:
                        bus.send(can.Message(arbitration_id=0x123, is_extended_id=False, data=bytes(12),
                                             is_fd=True, check=False))
                    deadline = time.monotonic() + GUARD_S
                    while bridge.error is None:
                        self.assertLess(time.monotonic(), deadline, "the bridge did not fail")
                        time.sleep(0.01)
                    if before == "told":
                        with self.assertRaises(AssertionError):
                            bridge.halt()
                err = io.StringIO()
                with contextlib.redirect_stderr(err):
                    if how == "stop":
                        self.assertEqual(ecu.stop(), 0)
                    elif how == "kill":
                        ecu.kill()
                    else:
                        os.kill(ecu.proc.pid, signal.SIGTERM)
                        self.assertEqual(ecu.wait(), 0)
                self.assertEqual(err.getvalue(), said)
                self.assertTrue(sock.closed)
                self.assertTrue(os.path.exists(pcap), "the pcap is not written")


    def test_stop_closes_the_bridges_while_the_ecu_runs_before_its_sigterm(self):
        # The bridge's close finds the ECU serving its link to the end:
        # nothing has been sent to the process yet, it runs, and the
        # stepping ends without a failure.
        from vecuclient.canbridge import CanBridge

        ecu = start_vecu(self, directed=True)
        bridge = CanBridge(ecu, paced=False)
        self.addCleanup(bridge.close)
        bridge.run()
        sent = []
        send_signal, close = ecu.proc.send_signal, bridge.close

        def sending(sig):
            sent.append(sig)
            send_signal(sig)

        def closing():
            seen.append((list(sent), ecu.running()))
            close()

        seen = []
        ecu.proc.send_signal, bridge.close = sending, closing
        self.assertEqual(ecu.stop(), 0)
        self.assertEqual(seen, [([], True)], "the bridge closed after the ECU's SIGTERM, or not at all")
        self.assertEqual(sent, [signal.SIGTERM])
        self.assertIsNone(bridge.error)

    # The `with` block of docs/can-bridge.md around an ECU reset, cut short
    # once the old start's link has ended and before follow_reset(): argv
    # "raise" (an error of the script's own) or "ctrl-c" (it says "ready"
    # and waits for the test's Ctrl-C).
    RESET_CUT_SHORT_SCRIPT = TESTER_PRELUDE + r"""
with Vecu(directed=True) as ecu, CanBridge(ecu) as bridge:
    asked_reset(ecu, bridge)
    bridge.wait_for_end()  # the old start's link has ended
    if sys.argv[1] == "raise":
        raise RuntimeError("the script's own error")
    print("ready", flush=True)
    time.sleep(3600)
"""

    def test_an_error_or_ctrl_c_between_a_reset_and_its_follow_is_the_scripts_own(self):
        # The old start's link ended as expect_reset() announced: the
        # bridge's close at the block's end does not replace the script's
        # exception with a failure of its own.
        for how, returncode, last in (("raise", 1, "RuntimeError: the script's own error"),
                                      ("ctrl-c", -signal.SIGINT, "KeyboardInterrupt")):
            with self.subTest(how):
                proc = self.run_script(self.RESET_CUT_SHORT_SCRIPT, how)
                ecu = self.ecu_line(proc)
                if how == "ctrl-c":
                    self.assertEqual(self.read_line(proc), "ready")
                    proc.send_signal(signal.SIGINT)
                err = self.stderr_at_end(proc)
                self.assertEqual(proc.returncode, returncode, err)
                self.assertEqual(err.splitlines()[-1], last, err)
                self.assertNotIn("CAN bridge failed", err)
                self.assert_gone(ecu)

    # An ECU that crashes under the script: the test sends it SIGSEGV once
    # the script has said "ecu PID FOLDER"; the script waits for its end.
    # argv[1], the script's shape: "bridge" (docs/can-bridge.md's first
    # example in a `with Vecu` block: a bridge stepping it and a tester),
    # "reset" (the same on the bridge follow_reset() returns, the new start
    # crashing), "fixture" (client/README.md's fixture: `with Vecu(...) as
    # ecu, CanBridge(ecu) as bridge:`), "alone" (an ECU of start_vecu()
    # without a bridge, which the script's end stops) or "started"
    # (canbridge.start(), a tester on it). argv[2], what the script does
    # then: "end" (goes on to its last line), "raise" (an error of its
    # own), "assert" (a failed assert), "wait" (says "crashed" and waits
    # for the test's signal) or "sniff" (a thread of its own waits in the
    # tester's sniff() without a time-out from before the crash on, and the
    # main thread goes on to its last line).
    CRASH_SCRIPT = TESTER_PRELUDE + r"""
import threading

from vecuclient import canbridge

how, then = sys.argv[1:3]


def crashes(ecu, sock=None):
    if then == "sniff":
        threading.Thread(target=sock.sniff, kwargs=dict(count=1)).start()
    print("ecu", ecu.proc.pid, ecu.workdir, flush=True)
    sys.stdin.readline()
    while ecu.running():
        time.sleep(0.01)
    if then == "raise":
        raise RuntimeError("mine")
    assert then != "assert", "mine"
    if then == "wait":
        print("crashed", flush=True)
        time.sleep(3600)


def answered(bridge):
    if how != "started":
        bridge.run()
    sock = bridge.tester(0x740, 0x760)
    assert any(ask(sock, "3e 00") == "7e00" for _ in range(50))  # once CAN is up
    return sock


if how == "alone":
    crashes(start_vecu(directed=True))
elif how == "started":
    bridge = canbridge.start(directed=True)
    crashes(bridge.ecu, answered(bridge))
elif how == "fixture":
    with Vecu(directed=True) as ecu, CanBridge(ecu) as bridge:
        crashes(ecu, answered(bridge))
else:
    with Vecu(directed=True) as ecu:
        bridge = CanBridge(ecu)
        sock = answered(bridge)
        if how == "reset":
            bridge.expect_reset()
            assert ask(sock, "11 01", timeout=120) == "5101"  # asked once (it resets): a guard on its answer
            bridge = bridge.follow_reset()
            sock = bridge.tester(0x740, 0x760)
            assert any(ask(sock, "3e 00") == "7e00" for _ in range(50))
        crashes(ecu, sock)
print("last line", flush=True)
"""

    CRASHED = "the ECU (process {}) ended without the script ending it: killed by SIGSEGV"

    def run_crash(self, how, then):
        """The crash script, its ECU crashed: (process, ECU)."""
        proc = self.run_script(self.CRASH_SCRIPT, how, then)
        ecu = self.ecu_line(proc)
        os.kill(ecu[0], signal.SIGSEGV)
        return proc, ecu

    def stderr_at_end(self, proc):
        """The script's whole standard error, once it has ended."""
        before = self.out[proc.stderr.fileno()]
        try:
            _, err = proc.communicate(timeout=GUARD_S)
        except subprocess.TimeoutExpired:
            self.fail_hung(proc, f"the script did not end in {GUARD_S} s")
        return (before + err).decode(errors="replace")

    def assert_failed(self, proc, ecu, returncode):
        """The script ended with `returncode` and a traceback, and its ECU
        and the ECU's folder are gone: its standard error."""
        err = self.stderr_at_end(proc)
        self.assertEqual(proc.returncode, returncode, err)
        self.assertEqual(err.count("Traceback"), 1, err)
        self.assert_gone(ecu)
        return err

    def test_an_ecu_that_crashes_is_named_once_with_how_it_ended(self):
        # Where the script's own code runs to its end, its ECU's end, which
        # no act of the script caused, is said once: in one line where the
        # script's end stops the ECU, the same whether or not the bridge's
        # stepping met the broken link first; raised at the end of the
        # ECU's `with` block, as a bridge's close raises it, so that a
        # script (or a fixture) whose ECU crashed fails. What is raised is
        # the crash alone, not the link's errors it caused.
        for how in ("alone", "started"):
            with self.subTest(how):
                proc, ecu = self.run_crash(how, "end")
                self.assertEqual(self.assert_ended(proc, ecu, 0), "last line\n")
                self.assertEqual(self.stderr, "vecuclient: " + self.CRASHED.format(ecu[0]) + "\n")
        for how, raised in (("bridge", ""), ("reset", ""), ("fixture", "CAN bridge failed: ")):
            with self.subTest(how):
                proc, ecu = self.run_crash(how, "end")
                err = self.assert_failed(proc, ecu, 1)
                self.assertEqual(err.splitlines()[-1], f"AssertionError: {raised}" + self.CRASHED.format(ecu[0]), err)
                self.assertNotIn("vecuclient:", err)
                self.assertNotIn("The above exception", err)

    def test_a_crash_leaves_the_scripts_own_error_and_exit_code_and_is_named_beside_them(self):
        # In client/README.md's fixture, a crash followed by an error of the
        # script's own or a Ctrl-C: the script's exception is what ends it,
        # with its exit code, and the crash is said once, in its line.
        for then, returncode, last in (("raise", 1, "RuntimeError: mine"), ("assert", 1, "AssertionError: mine"),
                                       ("wait", -signal.SIGINT, "KeyboardInterrupt")):
            with self.subTest(then):
                proc, ecu = self.run_crash("fixture", then)
                if then == "wait":
                    self.assertEqual(self.read_line(proc), "crashed")
                    proc.send_signal(signal.SIGINT)
                err = self.assert_failed(proc, ecu, returncode)
                self.assertEqual(err.splitlines()[-1], last, err)
                self.assertEqual(err.count("vecuclient:"), 1, err)
                self.assertIn("vecuclient: " + self.CRASHED.format(ecu[0]) + "\n", err)

    def test_a_crash_is_named_when_a_signal_then_ends_the_script(self):
        # The package's kill on the signal comes after the crash: it is no
        # reason to keep the crash quiet. A Ctrl-C with an ECU without an
        # owner ends it all at once, and the line is said there.
        for how, sig in (("alone", signal.SIGTERM), ("alone", signal.SIGHUP), ("alone", signal.SIGINT),
                         ("started", signal.SIGTERM), ("started", signal.SIGINT)):
            with self.subTest(how, signal=sig.name):
                proc, ecu = self.run_crash(how, "wait")
                self.assertEqual(self.read_line(proc), "crashed")
                proc.send_signal(sig)
                self.assert_ended(proc, ecu, -sig if sig == signal.SIGINT else 128 + sig)
                self.assertEqual(self.stderr, "vecuclient: " + self.CRASHED.format(ecu[0]) + "\n")

    def test_a_thread_waiting_on_a_tester_does_not_keep_the_script_alive_after_a_crash(self):
        # canbridge.start()'s ECU crashes under a thread in sniff() without
        # a time-out: the wait ends as the tester closes with the ECU's end,
        # and the script ends after its last line.
        proc, ecu = self.run_crash("started", "sniff")
        self.assertEqual(self.assert_ended(proc, ecu, 0), "last line\n")
        self.assertEqual(self.stderr, "vecuclient: " + self.CRASHED.format(ecu[0]) + "\n")

    def test_kill_and_stop_name_an_ecu_that_had_crashed(self):
        # The end the script asks for comes after the crash: it does not
        # make the crash one the script asked for.
        import io

        for end in ("kill", "stop"):
            with self.subTest(end):
                ecu = start_vecu(self, directed=True)
                os.kill(ecu.proc.pid, signal.SIGSEGV)
                os.waitid(os.P_PID, ecu.proc.pid, os.WEXITED | os.WNOWAIT)  # ended, not reaped
                err = io.StringIO()
                with contextlib.redirect_stderr(err):
                    getattr(ecu, end)()
                    ecu.stop()  # once
                self.assertEqual(err.getvalue(), "vecuclient: " + self.CRASHED.format(ecu.proc.pid) + "\n")

if __name__ == "__main__":
    unittest.main()
