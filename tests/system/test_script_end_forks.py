"""A user's script that forks, or whose pool or program child runs: a forked
child starts ECUs of its own and leaves its parent's ECUs and bridges
alone, a signal in a fork's first instants or taken by a child's thread
ends the right process, a pool worker names itself, and a program's start
runs nothing of the package's.

What these tests share with the other files of a script's end is in
script_end.py."""

import os
import shutil
import signal
import sys
import tempfile
import unittest

from script_end import GUARD_S, ScriptEndTest, pythons, wait_gone

# A child forked after the package started an ECU (and its threads) starts
# one of its own, which ends with the child; the parent's runs on, and the
# child sees it run: its wait() for the parent's ECU says that the ECU is
# the parent's (no exit code reaches the child).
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
    try:
        waited = ecu.wait(timeout=1)
    except ChildProcessError as e:
        waited = "the parent's" if f"started by process {os.getppid()}" in str(e) else e
    print("child sees", ecu.running(), waited, ecu.running(), flush=True)
    sys.exit(0)
_, status = os.waitpid(pid, 0)
print("child status", status, flush=True)
print("parent", ecu.link.echo(b"p"), flush=True)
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


class ForksTest(ScriptEndTest):
    def test_a_forked_child_starts_ecus_of_its_own_and_leaves_the_parents(self):
        proc = self.run_script(FORK_SCRIPT)
        ecu = self.ecu_line(proc)
        self.assertEqual(self.assert_ended(proc, ecu, 0), "child (0, b'c')\nchild sees True the parent's True\n"
                                                          "child status 0\nparent (0, b'p')\n")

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


if __name__ == "__main__":
    unittest.main()
