"""A user's script's threads and imports, and Python's own end: the ECU
serves the script's threads until they end, a thread that imports late or
that Python refuses to start, a thread left in an import, a process asked
for while Python ends, the script's own writes at the end, a test killed
by its time-out, and an older Python; a stop's kill and the requests of
the script's threads after it, the stop signals left to the script's
threads and its ECU, and a program's start, which runs none of the
package's threads.

What these tests share with the other files of a script's end is in
script_end.py."""

import glob
import itertools
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import threading
import time
import unittest

from script_end import ECU_SCRIPT, GUARD_S, HERE, ScriptEndTest, package_env, start_script, start_time, wait_gone
from vecu import assert_one_signal_taker, start_vecu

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
import script_end as ends  # noqa: E402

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

# A write of the script's own to standard error, more than a pipe holds,
# which the test does not read until it has sent SIGTERM (argv: "stderr");
# a clean-up call of the script's fails as the signal's handler makes it.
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
'''

# The number of the system call write() (/proc/PID/syscall).
WRITE_CALL = {"x86_64": "1", "aarch64": "64"}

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


# A stop (the test's SIGTERM or SIGHUP) while the main thread sleeps, and a
# request on the killed ECU's link after it (argv): in the main thread's
# `finally` ("main"), in a thread of the script's that waits for that
# `finally` ("thread"), or in a thread whose request the ECU, held by
# SIGSTOP, has not answered when the stop comes ("in flight": the thread
# says so once the request has gone out).
STOP_REQUEST_SCRIPT = r'''
import os
import signal
import sys
import threading
import time

from vecuclient.ecu import start_vecu
from vecuclient.link import LinkError

where = sys.argv[1]
ecu = start_vecu(directed=True)
print("ecu", ecu.proc.pid, ecu.workdir, flush=True)
sys.stdin.readline()
killed = threading.Event()


def ask(who):
    try:
        print(who, "answered", *ecu.link.echo(b"asked"), flush=True)
    except SystemExit as e:
        print(who, "SystemExit", e.code, flush=True)
        raise
    except LinkError as e:
        print(who, "LinkError", e, flush=True)


if where == "in flight":
    os.kill(ecu.proc.pid, signal.SIGSTOP)
    tasks = f"/proc/{ecu.proc.pid}/task"
    while not all(open(f"{tasks}/{t}/stat").read().rpartition(")")[2].split()[0] in "tT" for t in os.listdir(tasks)):
        time.sleep(0.01)
    send = ecu.link.send_raw

    def sent(data):
        send(data)
        print("in flight", flush=True)

    ecu.link.send_raw = sent
    threading.Thread(target=ask, args=("thread",)).start()
elif where == "thread":
    threading.Thread(target=lambda: killed.wait() and ask("thread")).start()
try:
    print("waiting", flush=True)
    while True:  # until the test's signal, whichever thread it reaches
        time.sleep(0.1)
finally:
    print("ecu runs", ecu.running(), flush=True)
    killed.set()
    if where == "main":
        ask("main")
'''

# A program started with a preexec_fn once the package runs its threads
# (an ECU started): subprocess runs the fork hooks in its child, where the
# package starts nothing (the program runs next). The preexec_fn writes how
# many threads the child has there.
PROGRAM_CHILD_SCRIPT = r'''
import os
import subprocess
import sys

from vecuclient.ecu import start_vecu

ecu = start_vecu(directed=True)
print("ecu", ecu.proc.pid, ecu.workdir, flush=True)
sys.stdin.readline()
r, w = os.pipe()
subprocess.run(["true"], preexec_fn=lambda: os.write(w, b"%d" % len(os.listdir("/proc/self/task"))), check=True)
os.close(w)
print("threads", os.read(r, 16).decode(), flush=True)
'''

class ThreadsTest(ScriptEndTest):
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

    def test_a_stop_kills_the_ecu_at_once_and_a_request_after_it_ends_its_thread(self):
        # The handler has killed the ECU by the time the script's `finally`
        # runs. A request made after that raises the stop's SystemExit
        # again, in the main thread as in a thread of the script's, which
        # ends quietly; one that was waiting for the ECU's answer fails
        # with a LinkError that names the kill.
        for sig, where in itertools.product((signal.SIGTERM, signal.SIGHUP), ("main", "thread", "in flight")):
            with self.subTest(sig.name, where=where):
                proc = self.run_script(STOP_REQUEST_SCRIPT, where)
                ecu = self.ecu_line(proc)
                ready = ["in flight", "waiting"] if where == "in flight" else ["waiting"]
                self.assertEqual(sorted(self.read_line(proc) for _ in ready), ready)
                proc.send_signal(sig)
                code = 128 + sig
                asked = {"main": f"main SystemExit {code}", "thread": f"thread SystemExit {code}",
                         "in flight": f"thread LinkError the ECU (process {ecu[0]}) was killed by the package as "
                                      f"the script ended on {sig.name}: "}[where]
                out = self.assert_ended(proc, ecu, code).splitlines()
                self.assertEqual(self.stderr, "")
                self.assertEqual(len(out), 2, out)
                self.assertIn("ecu runs False", out)
                said = [line for line in out if line != "ecu runs False"]
                self.assertRegex(said[0], "^" + re.escape(asked) + ("(connection closed|receive failed: .*)$"
                                                                    if where == "in flight" else "$"))

    def test_the_packages_threads_leave_the_stop_signals_to_the_script_and_its_ecu(self):
        # The kernel hands a signal sent to the process to any thread that
        # does not block it, and Python runs the handler only once its main
        # thread runs again: a package thread that took SIGTERM while the
        # main thread sleeps would leave the script running, its ECU too.
        # The ECU, started by a thread that blocks them, takes each of them
        # (one of its threads) and ignores none.
        from vecuclient.canbridge import CanBridge

        stops = {signal.SIGINT, signal.SIGTERM, signal.SIGHUP}

        def masks(status):
            with open(status, encoding="ascii") as f:
                fields = dict(line.split(":", 1) for line in f.read().splitlines())
            return {kind: {s for s in stops if int(fields[kind], 16) >> (s - 1) & 1} for kind in ("SigBlk", "SigIgn")}

        bridge = CanBridge(start_vecu(self, directed=True), paced=False)
        self.addCleanup(bridge.close)
        bridge.run()
        names = {"vecuclient-starter", "vecuclient-end", "vecuclient-stop-bound", "can-bridge-events", "can-bridge-steps"}
        package = [t for t in threading.enumerate() if t.name in names]
        self.assertEqual({t.name for t in package}, names)
        for t in package:
            self.assertEqual(masks(f"/proc/self/task/{t.native_id}/status")["SigBlk"], stops, t.name)
        pid = bridge.ecu.proc.pid
        self.assertEqual(masks(f"/proc/{pid}/status")["SigIgn"], set())
        assert_one_signal_taker(self, pid)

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
        # And importing what starts ECUs registers its exit handler alone.
        for module, changed in (("vecuclient.link", ""),
                                ("vecuclient.ecu", "atexit")):
            with self.subTest(module):
                proc = self.run_script(IMPORT_SCRIPT, module)
                out, err = proc.communicate(timeout=GUARD_S)
                self.assertEqual((out.decode().strip(), err.decode()), (changed, ""))

    def test_a_programs_start_runs_no_thread_of_the_package_before_the_program(self):
        proc = self.run_script(PROGRAM_CHILD_SCRIPT)
        ecu = self.ecu_line(proc)
        self.assertEqual(self.assert_ended(proc, ecu, 0), "threads 1\n")
        self.assertEqual(self.stderr, "")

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

    def test_the_end_does_not_lose_its_line_in_the_scripts_own_write(self):
        # SIGTERM while the main thread writes to standard error: the
        # handler runs inside that write, and the package's line of the
        # failed clean-up call still goes out.
        proc = self.run_script(FULL_PIPE_SCRIPT, "stderr")
        ecu = self.ecu_line(proc)
        deadline = time.monotonic() + GUARD_S
        while self.system_call(proc)[:2] != [WRITE_CALL[os.uname().machine], "0x2"]:
            self.assertLess(time.monotonic(), deadline, "the script does not write to standard error")
            time.sleep(0.01)
        proc.send_signal(signal.SIGTERM)
        self.assert_ended(proc, ecu, 128 + signal.SIGTERM)
        said = [part.split("\n", 1)[0] for part in self.stderr.split("vecuclient: ")[1:]]
        self.assertIn("the clean-up call failed", said)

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

    def test_an_older_python_is_named_in_one_line(self):
        code = "import sys; sys.version_info = (3, 10, 12, 'final', 0); import vecuclient.ecu"
        r = subprocess.run([sys.executable, "-c", code], env=package_env(), capture_output=True, text=True,
                           timeout=GUARD_S)
        self.assertEqual(r.returncode, 1)
        self.assertRegex(r.stderr.splitlines()[-1], r"^ImportError: vecuclient needs Python 3\.11 or newer ")


if __name__ == "__main__":
    unittest.main()
