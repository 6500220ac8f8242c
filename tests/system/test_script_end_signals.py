"""A user's script ended by SIGTERM or SIGHUP (and Ctrl-C where it ends the
script): the script ends with the signal's code, after its own clean-up
or at once on a second signal, without a traceback, whatever instant the
signal takes (the main thread's last, an exception Python drops, a call
that fails on the package's own kill), and nothing starts once it ends.

What these tests share with the other files of a script's end is in
script_end.py."""

import contextlib
import itertools
import os
import signal
import threading
import unittest

from script_end import ScriptEndTest, pythons
from vecu import signal_takers, start_vecu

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
# new tester; or a thread's send on the tester, after which the main thread
# takes the nudge in a wait). The main thread blocks the nudge first, so
# that the call surely comes between the package's kill and the SystemExit.
HELD_EXIT_SCRIPT = r'''
import atexit
import signal
import sys
import threading
import time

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
        elif call == "tester":
            bridge.tester(0x740, 0x760)
        else:  # the thread fails on the kill; the exit stays the main thread's
            worker = threading.Thread(target=sock.send, args=(ISOTP(bytes.fromhex("3e 00")),))
            worker.start()
            worker.join()
            signal.pthread_sigmask(signal.SIG_UNBLOCK, [signal.SIGRTMIN + 7])
            time.sleep(3600)
    finally:
        print("finally", flush=True)
print("last line", flush=True)
'''


# A SIGTERM whose SystemExit Python drops (argv: in a __del__, in a
# generator's `finally` as the generator goes, in a plain weakref's
# callback) on the last line of a `try` whose clean-up (argv: its
# `finally`, or a context manager's exit) has five lines that each say
# they ran. The main thread blocks the nudge until the clean-up's first
# step: the exit left for it would come there.
FINALLY_SCRIPT = r'''
import atexit
import signal
import sys
import threading
import weakref

from vecuclient.ecu import start_vecu

drop, clean_up = sys.argv[1:3]
NUDGE = signal.SIGRTMIN + 7


def sigterm():
    signal.pthread_kill(threading.main_thread().ident, signal.SIGTERM)
    for _ in range(100):  # the handler runs here
        pass


class Dropped:
    def __del__(self):
        sigterm()


class Plain:
    pass


def generator():
    try:
        yield
    finally:
        sigterm()


def dropped():
    if drop == "del":
        Dropped()
    elif drop == "generator":
        gen = generator()
        next(gen)
        del gen
    else:
        obj = Plain()
        ref = weakref.ref(obj, lambda ref: sigterm())
        del obj


class CleanUp:
    def __enter__(self):
        return self

    def __exit__(self, *exc):
        signal.pthread_sigmask(signal.SIG_UNBLOCK, [NUDGE])
        for n in range(1, 6):
            print("clean-up", n, flush=True)


atexit.register(print, "atexit", flush=True)
ecu = start_vecu(directed=True)
print("ecu", ecu.proc.pid, ecu.workdir, flush=True)
sys.stdin.readline()
signal.pthread_sigmask(signal.SIG_BLOCK, [NUDGE])
if clean_up == "finally":
    try:
        dropped()
    finally:
        signal.pthread_sigmask(signal.SIG_UNBLOCK, [NUDGE])
        print("clean-up 1", flush=True)
        print("clean-up 2", flush=True)
        print("clean-up 3", flush=True)
        print("clean-up 4", flush=True)
        print("clean-up 5", flush=True)
else:
    with CleanUp():
        dropped()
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


class SignalsTest(ScriptEndTest):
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

    def test_ending_signals_reach_the_scripts_threads_and_the_ecu_takes_them(self):
        """The kernel hands a signal sent to the process to any thread that
        does not block it, and Python runs the handler only when its main
        thread runs: a package thread that took a SIGHUP while the main
        thread sleeps would leave the script running. The ECU, started by
        a thread that blocks them, must take each of them (one of its
        threads does: docs/runtime.md, "Which threads take the signals")
        and ignore none."""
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
        pid = bridge.ecu.proc.pid
        self.assertEqual(masks(f"/proc/{pid}/status")["SigIgn"], set())
        for sig in ending:
            self.assertTrue(signal_takers(pid, sig), sig.name)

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
        for call in ("sr1", "link", "advance", "tester", "thread send"):
            with self.subTest(call):
                proc = self.run_script(HELD_EXIT_SCRIPT, call)
                ecu = self.ecu_line(proc)
                self.assertEqual(self.assert_ended(proc, ecu, 128 + signal.SIGTERM), "killed True\nfinally\natexit\n")
                self.assertEqual(self.stderr, "")

    def test_a_sigterm_dropped_on_a_trys_last_line_leaves_its_finally_whole(self):
        # The exit comes once the clean-up has ended, never in its middle,
        # and the exit code is the signal's (under every Python at hand).
        rows = (("del", "finally"), ("generator", "finally"), ("weakref", "finally"), ("del", "with"))
        whole = "".join(f"clean-up {n}\n" for n in range(1, 6)) + "atexit\n"
        for python, (drop, clean_up) in itertools.product(pythons(), rows):
            with self.subTest(drop, clean_up=clean_up, python=python):
                proc = self.run_script(FINALLY_SCRIPT, drop, clean_up, python=python)
                ecu = self.ecu_line(proc)
                self.assertEqual(self.assert_ended(proc, ecu, 128 + signal.SIGTERM), whole)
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


if __name__ == "__main__":
    unittest.main()
