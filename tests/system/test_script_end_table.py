"""The table of ways a script ends (client/README.md, "How a script ends"),
one row each: a user's script (or pytest run) that ends that way, its exit
code, what it printed, and that nothing of the package's is left."""

import os
import re
import signal
import subprocess
import sys
import tempfile
import textwrap
import unittest

from script_end import GUARD_S, abort, package_env, wait_gone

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
    "SIGTERM whose SystemExit it catches": ('''
        b = canbridge.start()
        print("ecu", b.ecu.proc.pid, b.ecu.workdir, flush=True)
        try:
            term()
        except SystemExit:
            print("caught", flush=True)
        ''', 143, ["caught", "atexit ran"], [], []),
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
