"""The table of ways a script ends (client/README.md, "How a script ends"),
one row each: a user's script (or pytest run) that ends that way, its exit
code, what it printed, and that nothing of the package's is left. Beside
it: a stop at the instants where Python would drop its SystemExit never
ends a script with 0, the crash of a `with` block's bridge is named
beside a stop in a `finally` after it, a fork pool's workers end by the
pool's SIGTERM, and a stopped script ends within the stop's bound."""

import concurrent.futures
import os
import re
import signal
import subprocess
import sys
import tempfile
import textwrap
import unittest

from script_end import GUARD_S, abort, package_env, session_processes, start_script, wait_gone

PYTEST = "# run by pytest\n"

HEAD = '''
import atexit, os, signal, sys, threading, time
from scapy.contrib.isotp import ISOTP
from vecuclient import canbridge
from vecuclient.canbridge import CanBridge
from vecuclient.ecu import Vecu
atexit.register(lambda: print("atexit ran", flush=True))

def term(sig=signal.SIGTERM):
    os.kill(os.getpid(), sig)
    time.sleep(30)  # the handler raises here
'''

# name: (script, exit code, printed on stdout, on stderr, not on stderr).
# A script prints "ecu PID FOLDER" for each ECU it starts.
ROWS = {
    "its last line": ('''
        b = canbridge.start()
        print("ecu", b.ecu.proc.pid, b.ecu.workdir, flush=True)
        ''', 0, [], [], ["Traceback"]),
    "an error it does not catch": ('''
        b = canbridge.start()
        print("ecu", b.ecu.proc.pid, b.ecu.workdir, flush=True)
        raise ValueError("the script's own")
        ''', 1, ["atexit ran"], ["ValueError: the script's own"], []),
    "Ctrl-C": ('''
        b = canbridge.start()
        print("ecu", b.ecu.proc.pid, b.ecu.workdir, flush=True)
        try:
            term(signal.SIGINT)
        finally:
            print("finally ran", flush=True)
        ''', -signal.SIGINT, ["finally ran", "atexit ran"], ["KeyboardInterrupt"], []),
    "Ctrl-C, SIGINT ignored": ('''
        signal.signal(signal.SIGINT, signal.SIG_IGN)  # as a background job's
        b = canbridge.start()
        print("ecu", b.ecu.proc.pid, b.ecu.workdir, flush=True)
        os.kill(os.getpid(), signal.SIGINT)
        print("went on", b.ecu.running(), flush=True)
        ''', 0, ["went on True"], [], ["Traceback"]),
    # A `finally` that closes the bridge and stops the ECU runs whole.
    "SIGTERM": ('''
        b = canbridge.start()
        print("ecu", b.ecu.proc.pid, b.ecu.workdir, flush=True)
        try:
            term()
        finally:
            b.close()
            b.ecu.stop()
            print("finally whole", flush=True)
        ''', 143, ["finally whole", "atexit ran"], [], ["Traceback"]),
    "SIGHUP": ('''
        b = canbridge.start()
        print("ecu", b.ecu.proc.pid, b.ecu.workdir, flush=True)
        term(signal.SIGHUP)
        ''', 129, ["atexit ran"], [], ["Traceback"]),
    # Python drops the SystemExit raised in a __del__; the next request raises it again.
    "SIGTERM in a __del__, then a request": ('''
        b = canbridge.start()
        print("ecu", b.ecu.proc.pid, b.ecu.workdir, flush=True)
        sock = b.tester(0x740, 0x760)
        class Dropped:
            def __del__(self):
                os.kill(os.getpid(), signal.SIGTERM)
        try:
            Dropped()
            print("went on", flush=True)
            sock.sr1(ISOTP(b"\\x3e\\x00"), timeout=2, verbose=0)
            print("not reached", flush=True)
        finally:
            print("finally ran", flush=True)
        ''', 143, ["went on", "finally ran", "atexit ran"], [], ["not reached"]),
    # Its code read (to log it, say) is no end: the script goes on, and ends with 143.
    "SIGTERM whose SystemExit it catches": ('''
        b = canbridge.start()
        print("ecu", b.ecu.proc.pid, b.ecu.workdir, flush=True)
        try:
            term()
        except SystemExit as e:
            print("caught", e.code, flush=True)
        ''', 143, ["caught 143", "atexit ran"], [], []),
    # The script's own handlers stay: SIGTERM's its own, SIGHUP ignored (as nohup leaves it).
    "SIGTERM, SIGHUP it handles itself": ('''
        signal.signal(signal.SIGTERM, lambda *args: print("its own handler", flush=True))
        signal.signal(signal.SIGHUP, signal.SIG_IGN)
        b = canbridge.start()
        print("ecu", b.ecu.proc.pid, b.ecu.workdir, flush=True)
        os.kill(os.getpid(), signal.SIGTERM)
        os.kill(os.getpid(), signal.SIGHUP)
        print("went on", b.ecu.running(), flush=True)
        ''', 0, ["its own handler\nwent on True", "atexit ran"], [], ["Traceback"]),
    # The package's exit handler, which stops the ECU, takes the stop: it ends the script with its code.
    "SIGTERM in the package's exit handler": ('''
        from vecuclient import made
        b = canbridge.start()
        print("ecu", b.ecu.proc.pid, b.ecu.workdir, flush=True)
        close = made._cleaner.close
        def signalled(*args, **kwargs):
            os.kill(os.getpid(), signal.SIGTERM)
            return close(*args, **kwargs)
        made._cleaner.close = signalled
        ''', 143, ["atexit ran"], [], ["Exception ignored", "Traceback"]),
    # A Ctrl-C there, or as Python waits for a thread of the script's, ends the script by SIGINT (never 0).
    "Ctrl-C in the package's exit handler": ('''
        from vecuclient import made
        b = canbridge.start()
        print("ecu", b.ecu.proc.pid, b.ecu.workdir, flush=True)
        close = made._cleaner.close
        def signalled(*args, **kwargs):
            os.kill(os.getpid(), signal.SIGINT)
            return close(*args, **kwargs)
        made._cleaner.close = signalled
        ''', -signal.SIGINT, ["atexit ran"], [], ["Exception ignored", "Traceback"]),
    "Ctrl-C as Python waits for the script's thread": ('''
        b = canbridge.start()
        print("ecu", b.ecu.proc.pid, b.ecu.workdir, flush=True)
        main = threading.main_thread()
        def waited_for():
            signal.pthread_sigmask(signal.SIG_BLOCK, [signal.SIGINT])
            while main.is_alive():  # until Python waits for this thread
                time.sleep(0.01)
            signal.pthread_kill(main.ident, signal.SIGINT)
            threading.Event().wait()
        threading.Thread(target=waited_for).start()
        ''', -signal.SIGINT, ["atexit ran"], ["KeyboardInterrupt"], []),
    # A second SIGTERM (GNU timeout's pair) is the same stop.
    "two SIGTERMs": ('''
        b = canbridge.start()
        print("ecu", b.ecu.proc.pid, b.ecu.workdir, flush=True)
        try:
            term()
        finally:
            os.kill(os.getpid(), signal.SIGTERM)
            b.ecu.stop()
            print("finally whole", flush=True)
        ''', 143, ["finally whole", "atexit ran"], [], ["ends now", "Traceback"]),
    "a crash, then SIGTERM in a finally": ('''
        try:
            with Vecu() as ecu:
                print("ecu", ecu.proc.pid, ecu.workdir, flush=True)
                os.kill(ecu.proc.pid, signal.SIGSEGV)
                ecu.proc.wait()
        finally:
            term()
        ''', 143, ["atexit ran"], ["ended without the script ending it: killed by SIGSEGV"], []),
    # A forked child uses none of its parent's objects, and its end leaves them alone.
    "a forked child's use of the parent's ECU": ('''
        b = canbridge.start()
        ecu = b.ecu
        print("ecu", ecu.proc.pid, ecu.workdir, flush=True)
        pid = os.fork()
        if pid == 0:
            for call in (lambda: ecu.link.request(1, 0, 0), ecu.kill, ecu.stop, lambda: b.step(1),
                         lambda: b.tester(0x740, 0x760)):
                try:
                    call()
                    print("child: not refused", flush=True)
                except Exception as e:
                    print("child:", f"process {os.getpid()}" in str(e) and f"process {os.getppid()}'s" in str(e)
                          or f"by process {os.getppid()}" in str(e), flush=True)
            sys.exit(0)
        os.waitpid(pid, 0)
        print("parent's ECU runs:", ecu.running(), b.ecu.link.devices() != [], flush=True)
        ''', 0, ["child: True\nchild: True\nchild: True\nchild: True\nchild: True",
                 "parent's ECU runs: True True"], [], ["not refused", "Traceback"]),
    # A Ctrl-C that ends the ECU's block ends a thread in follow_reset() on it quietly.
    "Ctrl-C ends a with block, a thread in follow_reset()": ('''
        with Vecu() as ecu, CanBridge(ecu) as b:
            print("ecu", ecu.proc.pid, ecu.workdir, flush=True)
            b.run()
            b.expect_reset()
            t = threading.Thread(target=b.follow_reset)
            t.start()
            term(signal.SIGINT)
        ''', -signal.SIGINT, ["atexit ran"], ["KeyboardInterrupt"], ["Exception in thread", "follow_reset()"]),
}

# Run by pytest: the stopped test fails, the next one runs, the summary
# and the junit file are written, and pytest's own code stands.
ROWS["SIGTERM twice under pytest"] = (PYTEST + '''
import os, signal, threading, time
from vecuclient.ecu import Vecu

def test_stopped():
    with Vecu() as ecu:
        print("ecu", ecu.proc.pid, ecu.workdir, file=open(os.environ["ECU_LINES"], "a"), flush=True)
        me = os.getpid()
        def pair():
            os.kill(me, signal.SIGTERM)
            time.sleep(0.001)
            os.kill(me, signal.SIGTERM)
        threading.Thread(target=pair).start()
        time.sleep(30)

def test_next():
    pass
''', 1, ["1 failed, 1 passed", "SystemExit: 143", "generated xml file"], [], ["INTERNALERROR"])


class ScriptEndTableTest(unittest.TestCase):
    def run_python(self, args, lines_file=None):
        env = package_env()
        if lines_file:
            env["ECU_LINES"] = lines_file
        proc = subprocess.Popen(args, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True, env=env,
                                cwd=tempfile.gettempdir())
        try:
            out, err = proc.communicate(timeout=GUARD_S)
        except subprocess.TimeoutExpired:
            abort(proc)
            raise
        return proc.returncode, out, err

    def assert_left_nothing(self, text):
        for pid, folder in re.findall(r"^ecu (\d+) (\S+)$", text, re.M):
            self.assertTrue(wait_gone(int(pid)), f"ECU {pid} left running")
            self.assertFalse(os.path.exists(folder), f"{folder} left")

    def test_each_way_a_script_ends(self):
        for name, (body, code, out_has, err_has, err_not) in ROWS.items():
            with self.subTest(name), tempfile.TemporaryDirectory() as d:
                if body.startswith(PYTEST):
                    path, lines = os.path.join(d, "test_row.py"), os.path.join(d, "ecus")
                    with open(path, "w") as f:
                        f.write(body)
                    rc, out, err = self.run_python([sys.executable, "-m", "pytest", "-q", "-p", "no:cacheprovider",
                                                    f"--junitxml={d}/r.xml", path], lines)
                    with open(lines) as f:
                        out += f.read()
                else:
                    rc, out, err = self.run_python([sys.executable, "-c", HEAD + textwrap.dedent(body)])
                self.assertEqual(rc, code, out + err)
                for text in out_has:
                    self.assertIn(text, out, err)
                for text in err_has:
                    self.assertIn(text, err)
                for text in err_not:
                    self.assertNotIn(text, err + out)
                self.assert_left_nothing(out)


def run_all(runs, **env):
    """Runs the scripts `runs` ([args, ...], each a Python's command line),
    four at a time, each in a session of its own (with `env` added to its
    environment): [(exit code, stdout, stderr), ...] in their order. One
    that does not end in GUARD_S fails the test with the stacks of its
    threads."""
    def run(args):
        proc = start_script(args, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True,
                            env={**package_env(), **env}, cwd=tempfile.gettempdir())
        try:
            out, err = proc.communicate(timeout=GUARD_S)
        except subprocess.TimeoutExpired:
            how = abort(proc)
            out, err = proc.communicate()
            return None, out, f"it did not end in {GUARD_S} s, {how}\n{err}"
        return proc.returncode, out, err

    with concurrent.futures.ThreadPoolExecutor(4) as pool:
        return list(pool.map(run, runs))


# A stop at an instant where Python would drop its SystemExit, in a script
# that has the package's handlers set as an ECU's start sets them (no ECU:
# what ends the script is the same). argv: the signal's name, and where it
# comes: "caught" (its SystemExit caught and its code read, then the
# script runs on to its last line), "shutdown" (as Python begins to wait
# for the script's threads), "atexit" (in an exit handler that runs before
# the package's), "cleanup" or "cleaner" (in the
# package's exit handler, as it kills what is left or as it closes the link
# to the clean-up process), "after" (in an exit handler that runs after the
# package's: registered before the package's import).
STOP_SCRIPT = r"""
import atexit, os, signal, sys, threading, time

sig, where = signal.Signals[sys.argv[1]], sys.argv[2]


def stop():
    os.kill(os.getpid(), sig)


if where == "after":
    atexit.register(stop)
from vecuclient import lifetime, made

lifetime.install()
if where == "caught":
    try:
        stop()
        time.sleep(60)
    except SystemExit as e:
        print("caught", e.code, flush=True)
elif where == "atexit":
    atexit.register(stop)  # runs before the package's exit handler
elif where == "shutdown":
    threading._register_atexit(stop)  # called as Python's wait for the script's threads begins
elif where in ("cleanup", "cleaner"):
    owner, name = (made, "_clean_up") if where == "cleanup" else (made._cleaner, "close")
    real = getattr(owner, name)

    def signalled(*args, **kwargs):
        stop()
        return real(*args, **kwargs)

    setattr(owner, name, signalled)
print("last line", flush=True)
"""


class StopNeverEndsWithZeroTest(unittest.TestCase):
    def test_a_stop_or_ctrl_c_where_python_would_drop_its_exception_ends_the_script_by_it(self):
        # 50 runs of each instant, the two signals in turn: the exit code is
        # the stop's (128 + the signal), or after the package's exit
        # handler the signal's own end, as Python's default; never 0.
        cases = []
        for where, instants in (("caught", ["caught"]), ("exit handler", ["cleanup", "cleaner"]),
                                ("after the exit handler", ["after"])):
            for i in range(50):
                cases.append((where, instants[i % len(instants)], ("SIGTERM", "SIGHUP")[i // len(instants) % 2]))
        # A Ctrl-C at Python's end ends the script by SIGINT, as an uncaught
        # one does; Python's wait for the threads names it as it drops it.
        for instant in ["shutdown", "atexit", "cleanup", "cleaner", "after"] * 3:
            cases.append(("Ctrl-C at the end", instant, "SIGINT"))
        results = run_all([[sys.executable, "-c", STOP_SCRIPT, name, instant] for _, instant, name in cases])
        for (where, instant, name), (code, out, err) in zip(cases, results):
            sig = signal.Signals[name]
            with self.subTest(where, instant=instant, signal=name):
                if sig == signal.SIGINT:
                    self.assertEqual(code, -sig, out + err)
                    # Python names the one it drops (in its wait for the threads, in an exit handler).
                    self.assertEqual("KeyboardInterrupt" in err, instant in ("shutdown", "atexit"), err)
                    self.assertEqual(out, "last line\n")
                    continue
                self.assertEqual(code, -sig if instant == "after" else 128 + sig, out + err)
                self.assertEqual(err, "")
                self.assertEqual(out, f"caught {128 + sig}\nlast line\n" if instant == "caught" else "last line\n")


# A crash of the ECU of client/README.md's block (its own fixture's, in a
# script), and a SIGTERM in a `finally` after it: argv "outside" (the
# `finally` outside the block, which the crash has ended) or "inside".
CRASH_BLOCK_SCRIPT = r"""
import os, signal, sys, time
from vecuclient.canbridge import CanBridge
from vecuclient.ecu import Vecu


def crash(ecu):
    print("ecu", ecu.proc.pid, ecu.workdir, flush=True)
    os.kill(ecu.proc.pid, signal.SIGSEGV)
    ecu.proc.wait()


def term():
    os.kill(os.getpid(), signal.SIGTERM)
    time.sleep(60)  # the handler raises here


if sys.argv[1] == "outside":
    try:
        with Vecu(directed=True) as ecu, CanBridge(ecu) as bridge:
            bridge.run()
            crash(ecu)
    finally:
        term()
else:
    with Vecu(directed=True) as ecu, CanBridge(ecu) as bridge:
        bridge.run()
        try:
            crash(ecu)
        finally:
            term()
"""


class CrashThenStopTest(unittest.TestCase):
    def test_a_crash_is_named_when_a_sigterm_in_a_finally_ends_the_script(self):
        shapes = ["outside", "inside"] * 20
        for shape, (code, out, err) in zip(shapes, run_all([[sys.executable, "-c", CRASH_BLOCK_SCRIPT, shape]
                                                            for shape in shapes])):
            with self.subTest(shape):
                self.assertEqual(code, 143, out + err)
                self.assertIn("ended without the script ending it: killed by SIGSEGV", err)
                self.assertNotIn("Traceback", err)
                pid, folder = re.fullmatch(r"ecu (\d+) (\S+)\n", out).groups()
                self.assertTrue(wait_gone(int(pid)))
                self.assertFalse(os.path.exists(folder))


# Forked children of a script whose ECU runs (the package's stop handlers
# set). Each says which of SIGTERM and SIGHUP it catches (SigCgt of
# /proc/self/status): a pool's worker; a child that takes a SIGTERM in its
# first instants, from a fork hook that runs before the package's (its exit
# code); a child that sets the handlers as its own ECU's start does; a
# child forked once the script has set its own SIGHUP handler.
FORK_SCRIPT = r"""
import multiprocessing, os, signal

first_instants = False


def term_self():
    if first_instants:
        os.kill(os.getpid(), signal.SIGTERM)


os.register_at_fork(after_in_child=term_self)  # before the package's hooks: runs before them in the child
from vecuclient import lifetime
from vecuclient.ecu import start_vecu


def caught(_=None):
    with open("/proc/self/status", encoding="ascii") as f:
        mask = int(next(line for line in f if line.startswith("SigCgt:")).split()[1], 16)
    return " ".join(s.name for s in (signal.SIGTERM, signal.SIGHUP) if mask >> (s - 1) & 1) or "neither"


def child(work):
    pid = os.fork()
    if pid == 0:
        try:
            work()
        finally:
            os._exit(0)
    return os.waitstatus_to_exitcode(os.waitpid(pid, 0)[1])


ecu = start_vecu(directed=True)
print("ecu", ecu.proc.pid, ecu.workdir, flush=True)
print("script:", caught(), flush=True)
with multiprocessing.get_context("fork").Pool(2) as pool:
    print("pool worker:", pool.apply(caught), flush=True)
first_instants = True
print("SIGTERM in its first instants:", child(lambda: print("ran on", flush=True)), flush=True)
first_instants = False
child(lambda: (lifetime.install(), print("after its own start:", caught(), flush=True)))
signal.signal(signal.SIGHUP, lambda *args: None)
child(lambda: print("the script's own SIGHUP handler:", caught(), flush=True))
"""

# Fork pools of a script that has the package's stop handlers set (as an
# ECU's start sets them), argv[1] blocks ended each way: at the plain end
# of the `with` block, by an explicit terminate(), by a Ctrl-C to the
# process group while the workers run their tasks (the script catches its
# KeyboardInterrupt). Each ends with terminate()'s SIGTERM to the workers.
# Last, a SIGTERM to the script in a block ends it.
POOL_SCRIPT = r"""
import multiprocessing, os, signal, sys, time
from vecuclient import lifetime

lifetime.install()
blocks = int(sys.argv[1])
fork = multiprocessing.get_context("fork")
started_r, started_w = os.pipe()


def quiet():
    # A worker's KeyboardInterrupt is printed with its traceback.
    os.dup2(os.open(os.devnull, os.O_WRONLY), 2)


def busy(_):
    os.write(started_w, b"x")
    time.sleep(60)


ended = dict.fromkeys(("with", "terminate", "ctrl-c"), 0)
for _ in range(blocks):
    for how in ended:
        try:
            with fork.Pool(2, initializer=quiet) as pool:
                if how == "ctrl-c":
                    pool.map_async(busy, range(2))
                    os.read(started_r, 1), os.read(started_r, 1)  # both workers in their task
                    os.killpg(0, signal.SIGINT)
                    time.sleep(60)  # the KeyboardInterrupt comes here
                pool.map(abs, range(4))
                if how == "terminate":
                    pool.terminate()
        except KeyboardInterrupt:
            pass
        ended[how] += 1
print(ended, flush=True)
with fork.Pool(2, initializer=quiet) as pool:
    pool.map(abs, range(4))
    os.kill(os.getpid(), signal.SIGTERM)
    time.sleep(60)
"""


class ForkPoolTest(unittest.TestCase):
    def test_a_forked_child_that_starts_no_ecu_ends_by_sigterm_as_pythons_default(self):
        [(code, out, err)] = run_all([[sys.executable, "-c", FORK_SCRIPT]])
        self.assertEqual(code, 0, out + err)
        self.assertEqual(err, "")
        pid, folder = re.match(r"ecu (\d+) (\S+)\n", out).groups()
        self.assertEqual(out.split("\n", 1)[1], "script: SIGTERM SIGHUP\n"
                                                "pool worker: neither\n"
                                                f"SIGTERM in its first instants: {-signal.SIGTERM}\n"
                                                "after its own start: SIGTERM SIGHUP\n"
                                                "the script's own SIGHUP handler: SIGHUP\n")
        self.assertTrue(wait_gone(int(pid)))
        self.assertFalse(os.path.exists(folder))

    def test_fork_pools_end_however_their_block_ends(self):
        # 200 blocks each way; the script's guard fails the test on a hang,
        # with the stacks of the script's threads.
        [(code, out, err)] = run_all([[sys.executable, "-c", POOL_SCRIPT, "200"]])
        self.assertEqual(code, 143, out + err)
        self.assertEqual(out, "{'with': 200, 'terminate': 200, 'ctrl-c': 200}\n")
        self.assertEqual(err, "")


# A fork pool (the workers at the default action of SIGTERM) in a script
# with a bridge, ended by SIGTERM to its process group as GNU timeout and
# a CI job's cancel send it, from argv[1]: "idle" (by the script once a
# worker waits for the next task holding the pool's queue lock, as idle
# workers do: it dies holding it, and the pool's terminate() waits for
# that lock for good), "task" (by a worker in its task). It prints its
# session ("session SID").
BOUND_POOL_SCRIPT = r"""
import multiprocessing, os, signal, sys, time
from vecuclient import canbridge

where = sys.argv[1]


def f(x):
    if where == "task" and x == 3:
        os.killpg(0, signal.SIGTERM)
    return x * x


b = canbridge.start(directed=True)
print("ecu", b.ecu.proc.pid, b.ecu.workdir, flush=True)
with multiprocessing.get_context("fork").Pool(2) as p:
    print("session", os.getsid(0), flush=True)
    while True:
        p.map(f, range(4))
        if where == "idle":
            while p._inqueue._rlock._semlock._get_value():  # until a worker holds it
                time.sleep(0.001)
            os.killpg(0, signal.SIGTERM)
"""

# A stop whose `finally` takes longer than the bound (VECU_STOP_END_S, 1
# s here), from argv[1]: "cut" (a wait for good: cut at the bound, with
# the stop's code), "held off" (hold_off_stop_end() first: it runs whole);
# argv[2] the signal.
BOUND_FINALLY_SCRIPT = r"""
import os, signal, sys, threading, time
from vecuclient import canbridge, lifetime

how, sig = sys.argv[1], signal.Signals[sys.argv[2]]
b = canbridge.start(directed=True)
print("ecu", b.ecu.proc.pid, b.ecu.workdir, flush=True)
try:
    os.kill(os.getpid(), sig)
    time.sleep(60)  # the handler raises here
finally:
    stopped = time.monotonic()
    if how == "cut":
        threading.Event().wait()
    lifetime.hold_off_stop_end(600)
    while time.monotonic() < stopped + 2:  # twice the bound
        time.sleep(0.05)
    print("finally whole", flush=True)
"""


class StopBoundTest(unittest.TestCase):
    """Whatever a stopped script waits on, it ends with the stop's code
    within the bound, its ECU killed and its folder gone; a clean-up that
    asks for longer runs whole."""

    def assert_left_nothing(self, out):
        pid, folder = re.search(r"^ecu (\d+) (\S+)$", out, re.M).groups()
        self.assertTrue(wait_gone(int(pid)), f"ECU {pid} left running")
        self.assertFalse(os.path.exists(folder), f"{folder} left")

    def test_a_fork_pool_stopped_by_sigterm_to_its_group_ends_the_script_with_143(self):
        wheres = ["idle", "task"] * 2
        results = run_all([[sys.executable, "-c", BOUND_POOL_SCRIPT, where] for where in wheres],
                          VECU_STOP_END_S="2")
        for where, (code, out, err) in zip(wheres, results):
            with self.subTest(where):
                self.assertEqual(code, 143, out + err)
                self.assertNotIn("Traceback", err)
                if where == "idle":  # the pool's terminate() waited for good: the bound ended it
                    self.assertIn("the script had not ended within its SIGTERM's bound (2 s): the package ends it "
                                  "with 143", err)
                self.assert_left_nothing(out)
                # Nothing of its session is left: the workers the pool started after the signal neither.
                for pid, command in session_processes(int(re.search(r"^session (\d+)$", out, re.M).group(1))).items():
                    self.assertTrue(wait_gone(pid), f"{command} ({pid}) left running")

    def test_a_finally_longer_than_the_bound_is_cut_unless_it_holds_the_end_off(self):
        cases = [("cut", "SIGTERM"), ("cut", "SIGHUP"), ("held off", "SIGTERM")]
        results = run_all([[sys.executable, "-c", BOUND_FINALLY_SCRIPT, how, name] for how, name in cases],
                          VECU_STOP_END_S="1")
        for (how, name), (code, out, err) in zip(cases, results):
            sig = signal.Signals[name]
            with self.subTest(how, signal=name):
                self.assertEqual(code, 128 + sig, out + err)
                self.assertEqual("finally whole" in out, how == "held off", out)
                self.assertEqual("the package ends it" in err, how == "cut", err)
                self.assertNotIn("Traceback", err)
                self.assert_left_nothing(out)


# Ctrl-C inside one of the package's waits, raised there as Python's own
# handler raises it: pytest names the test's line (marked HERE).
CTRL_C_TESTS = '''
import os, signal, time
from vecuclient.ecu import Vecu
from vecuclient.canbridge import CanBridge

def ctrl_c_in(owner, name):
    """The next call of owner.name gets a Ctrl-C as it begins."""
    real = getattr(owner, name)
    def call(*args, **kwargs):
        __tracebackhide__ = True
        setattr(owner, name, real)
        os.kill(os.getpid(), signal.SIGINT)
        return real(*args, **kwargs)
    setattr(owner, name, call)

def test_follow_restart():
    with Vecu() as ecu:
        ecu.expect_restart()
        ctrl_c_in(time, "sleep")
        ecu.follow_restart()  # HERE
'''

CTRL_C_CASES = {
    "follow_restart": "",
    "bridge close": '''
def test_bridge_close():
    with Vecu() as ecu:
        b = CanBridge(ecu)
        ctrl_c_in(b._reader, "join")
        b.close()  # HERE
''',
    "stop": '''
def test_stop():
    with Vecu() as ecu:
        ctrl_c_in(ecu.proc, "wait")
        ecu.stop()  # HERE
''',
    "block end": '''
def test_block_end():
    with Vecu() as ecu, CanBridge(ecu) as b:  # HERE
        b.run()
        ctrl_c_in(ecu.proc, "wait")
''',
}


class CtrlCInPytestTest(unittest.TestCase):
    def test_a_ctrl_c_in_the_packages_waits_is_reported_at_the_tests_line(self):
        for name, extra in CTRL_C_CASES.items():
            with self.subTest(name), tempfile.TemporaryDirectory() as d:
                code = CTRL_C_TESTS if not extra else CTRL_C_TESTS.split("def test_follow_restart")[0] + extra
                path = os.path.join(d, "test_c.py")
                with open(path, "w") as f:
                    f.write(code)
                line = next(i for i, text in enumerate(code.splitlines(), 1) if "# HERE" in text)
                proc = subprocess.run([sys.executable, "-m", "pytest", "-q", "-p", "no:cacheprovider", path],
                                      capture_output=True, text=True, env=package_env(), timeout=GUARD_S, cwd=d)
                self.assertEqual(proc.returncode, 2, proc.stdout + proc.stderr)
                self.assertIn(f"test_c.py:{line}: KeyboardInterrupt", proc.stdout, proc.stdout)
                self.assertNotIn("vecuclient/", proc.stdout.split("KeyboardInterrupt")[-1])


if __name__ == "__main__":
    unittest.main()
