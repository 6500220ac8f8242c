"""How a pytest run on the package's plugin ends in CI: GNU timeout's
time-out with a junit file, SIGTERM to a pytest-xdist controller, SIGTERM
then SIGKILL to the run's process group, pytest-timeout's time-out of one
test. Each run's tests mark, in a folder of the test's, that they are
inside their wait on the ECU (with the pids of their process and their
ECU); the signal comes once they are.
"""

import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import unittest
import xml.etree.ElementTree as ET

ROOT = os.environ.get("VECU_SOURCE") or os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
PACKAGE = os.path.join(ROOT, "client", "python")
GONE_S = 60  # the clean-up process ends what is left within about 30 s; only a hang reaches this

SUITE = r'''
import os, pathlib
import pytest


def test_first(uds):
    assert uds.ask("3e 00") == "7e 00"


@pytest.mark.parametrize("n", range(int(os.environ.get("WAITERS", "1"))))
def test_waits_on_the_ecu(vecu_bridge, n):
    ecu = vecu_bridge.ecu
    pathlib.Path(os.environ["MARKS"], str(ecu.proc.pid)).write_text(f"{os.getpid()} {ecu.workdir}")
    vecu_bridge.wait_for(lambda: False, ecu_ms=10**9)   # paced: some 11 days


def test_after(uds):
    assert uds.ask("3e 00") == "7e 00"
'''


def alive(pid):
    """Whether a process runs (a zombie does not)."""
    try:
        with open(f"/proc/{pid}/stat") as f:
            return f.read().rpartition(")")[2].split()[0] != "Z"
    except FileNotFoundError:
        return False


def caught(pid):
    """The signals a process has a handler for (/proc's SigCgt)."""
    with open(f"/proc/{pid}/status") as f:
        mask = int(next(line for line in f if line.startswith("SigCgt:")).split()[1], 16)
    return {n for n in range(1, 65) if mask >> (n - 1) & 1}


class CiCase(unittest.TestCase):

    def setUp(self):
        self.tmp = tempfile.mkdtemp()
        self.addCleanup(shutil.rmtree, self.tmp, True)
        self.marks = os.path.join(self.tmp, "marks")
        os.mkdir(self.marks)
        with open(os.path.join(self.tmp, "test_suite.py"), "w") as f:
            f.write(SUITE)

    def start(self, argv, waiters=1, **kw):
        # TMPDIR: pytest-xdist's base folder (pytest-of-USER) goes with the case's own
        env = dict(os.environ, PYTHONPATH=PACKAGE, MARKS=self.marks, WAITERS=str(waiters),
                   PYTHONDONTWRITEBYTECODE="1", TMPDIR=self.tmp)
        proc = subprocess.Popen(argv, cwd=self.tmp, env=env, stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                                text=True, **kw)
        self.addCleanup(lambda: proc.poll() is None and proc.kill())
        return proc

    def pytest(self, *options):
        return [sys.executable, "-m", "pytest", "-p", "vecuclient.pytest_plugin", "-p", "no:cacheprovider",
                *options, "test_suite.py"]

    def inside_the_wait(self, proc, count=1):
        """The ECUs' marks once `count` tests wait: {ecu pid: (test process, its folder)}."""
        while len(os.listdir(self.marks)) < count:
            self.assertIsNone(proc.poll(), proc.stdout.read() if proc.poll() is not None else "")
            time.sleep(0.05)  # a look at the folder, not a measure of time
        marks = {}
        for name in os.listdir(self.marks):
            with open(os.path.join(self.marks, name)) as f:
                pid, workdir = f.read().split(" ", 1)
            marks[int(name)] = (int(pid), workdir)
        return marks

    def assert_gone(self, ecus):
        deadline = time.monotonic() + GONE_S
        while any(alive(pid) or os.path.exists(workdir) for pid, (_, workdir) in ecus.items()):
            self.assertLess(time.monotonic(), deadline, f"left after the run: {ecus}")
            time.sleep(0.1)


class CiEndsTest(CiCase):

    def test_gnu_timeout_ends_the_run_with_its_summary_and_junit_file(self):
        # SIGALRM is timeout's own time-out: sent once the test waits, it
        # times the run out there (SIGTERM to pytest, then to its group).
        proc = self.start(["timeout", "600", *self.pytest("--junitxml=r.xml")])
        ecus = self.inside_the_wait(proc)
        proc.send_signal(signal.SIGALRM)
        out, _ = proc.communicate(timeout=300)
        self.assertEqual(proc.returncode, 124, out)
        self.assertNotIn("INTERNALERROR", out)
        self.assertRegex(out.splitlines()[-1], r"^=+ .*\d+ failed.* in [\d.]+s", out)
        cases = {c.get("name"): c for c in ET.parse(os.path.join(self.tmp, "r.xml")).getroot().iter("testcase")}
        self.assertEqual(len(cases["test_first"]), 0)
        self.assertIsNotNone(cases["test_waits_on_the_ecu[0]"].find("failure"), out)
        self.assert_gone(ecus)

    def test_sigterm_to_an_xdist_controller_ends_the_workers_ecus(self):
        proc = self.start(self.pytest("-n", "4"), waiters=4)
        ecus = self.inside_the_wait(proc, 4)
        # The controller, which runs no test, took no signal of the package's.
        self.assertEqual(caught(proc.pid) & {signal.SIGTERM, signal.SIGHUP}, set())
        self.assertTrue(all(signal.SIGTERM in caught(pid) for pid, _ in ecus.values()))  # its workers did
        proc.send_signal(signal.SIGTERM)
        out, _ = proc.communicate(timeout=300)
        self.assertNotIn("INTERNALERROR", out)
        self.assert_gone(ecus)
        workers = {pid for pid, _ in ecus.values()}
        self.assertEqual([pid for pid in workers if alive(pid)], [])

    def test_sigterm_then_sigkill_after_a_grace_leaves_nothing(self):
        proc = self.start(self.pytest(), start_new_session=True)
        ecus = self.inside_the_wait(proc)
        os.killpg(proc.pid, signal.SIGTERM)
        try:
            proc.wait(0.2)  # a CI runner's grace (whatever the SIGKILL then cuts short)
        except subprocess.TimeoutExpired:
            pass
        try:
            os.killpg(proc.pid, signal.SIGKILL)
        except ProcessLookupError:
            pass
        proc.communicate(timeout=300)
        self.assert_gone(ecus)

    def test_pytest_timeout_fails_the_waiting_test_and_the_next_runs_on(self):
        proc = self.start(self.pytest("--timeout=5", "--junitxml=r.xml"))
        out, _ = proc.communicate(timeout=300)
        ecus = self.inside_the_wait(proc)
        self.assertEqual(proc.returncode, 1, out)  # pytest's: a test failed
        cases = {c.get("name"): c for c in ET.parse(os.path.join(self.tmp, "r.xml")).getroot().iter("testcase")}
        failure = cases["test_waits_on_the_ecu[0]"].find("failure")
        self.assertIsNotNone(failure, out)
        self.assertIn("Timeout", failure.get("message"))
        self.assertEqual([name for name, c in cases.items() if len(c)], ["test_waits_on_the_ecu[0]"], out)
        self.assert_gone(ecus)

    def test_pytest_timeouts_thread_method_ends_the_run_and_its_ecus(self):
        # That method dumps the stacks and ends the process (os._exit(1)):
        # the clean-up process ends what the run left.
        proc = self.start(self.pytest("--timeout=5", "--timeout-method=thread"))
        out, _ = proc.communicate(timeout=300)
        ecus = self.inside_the_wait(proc)
        self.assertEqual(proc.returncode, 1, out)
        self.assertIn("Timeout", out)
        self.assert_gone(ecus)

if __name__ == "__main__":
    unittest.main()
