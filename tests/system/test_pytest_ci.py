"""How a pytest run on the package's plugin ends in CI: GNU timeout's
time-out with a junit file, plain and under pytest-xdist, a stop signal to
a pytest-xdist controller (one that fails no test still never ends 0),
SIGTERM then SIGKILL to the run's process group, pytest-timeout's time-out
of one test; pytest-xdist runs stopped at instants a conftest's hook
places (the workers' start, a worker's report to its controller, the
junit file written); a plain run stopped in a test whose later tests and
session end outlast the stop's bound together. Each run's tests mark, in a folder
of the test's, that they are inside their wait on the ECU (with the pids of
their process and their ECU, and the ECU's network namespaces); the signal
comes once they are.
"""

import contextlib
import glob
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
import os, pathlib, time
import pytest


def mark(ecu, *more):
    """This test waits: its process, its ECU's folder (and namespaces), whole or not at all."""
    part = pathlib.Path(os.environ["MARKS"], f".{ecu.proc.pid}")
    part.write_text(" ".join(map(str, [os.getpid(), ecu.workdir, *more])))
    part.rename(part.with_name(str(ecu.proc.pid)))


def test_first(uds):
    assert uds.ask("3e 00") == "7e 00"


@pytest.mark.parametrize("n", range(int(os.environ.get("WAITERS", "1"))))
def test_waits_on_the_ecu(vecu_bridge, n):
    mark(vecu_bridge.ecu)
    vecu_bridge.wait_for(lambda: False, ecu_ms=10**9)   # paced: some 11 days


if os.environ.get("NETWORK_WAITER") == "1":
    def test_waits_on_the_network(test_network):
        net, ecu = test_network
        mark(ecu, net.ecu_ns, net.peer_ns)
        time.sleep(10**6)


def test_after(uds):
    assert uds.ask("3e 00") == "7e 00"
'''


# A suite whose worker takes the stop while it collects, outside any test:
# its one test then passes.
STOPPED_WHILE_COLLECTING = r'''
import os, pathlib, time
from vecuclient import lifetime

if os.environ.get("PYTEST_XDIST_WORKER"):
    pathlib.Path(os.environ["MARKS"], "collecting").touch()
    while lifetime.stopped() is None:
        time.sleep(0.01)  # until the controller's stop has reached this worker


def test_passes():
    pass
'''


# A conftest that sends the stop (STOP_SIG) from a hook at the instant
# STOP_AT names, to its own process or, with STOP_TO=group, to the run's
# process group, as GNU timeout does; it marks that it has sent it.
STOP_AT_AN_INSTANT = r"""
import atexit, os, pathlib, signal

AT = os.environ["STOP_AT"]
WORKER = os.environ.get("PYTEST_XDIST_WORKER")


def stop():
    pathlib.Path(os.environ["MARKS"], "stopped").touch()
    sig = getattr(signal, os.environ["STOP_SIG"])
    if os.environ.get("STOP_TO") == "group":
        os.killpg(0, sig)
    else:
        os.kill(os.getpid(), sig)


if AT == "a worker's conftest import" and WORKER:
    stop()


def pytest_configure(config):
    if AT == "a worker's pytest_configure" and WORKER:
        stop()  # before the plugin's (a conftest's hook runs first)
    if AT.startswith("the report of test_first's") and WORKER:
        # The worker's channel to its controller, as xdist sends a report on it.
        for plugin in config.pluginmanager.get_plugins():
            channel = getattr(plugin, "channel", None)
            if hasattr(plugin, "sendevent") and channel is not None:
                send = channel.send

                def sending(event, send=send):
                    name, kwargs = event
                    data = kwargs.get("data", {})
                    if (name == "testreport" and data.get("nodeid", "").endswith("::test_first")
                            and AT.endswith(f" {data.get('when')}")):
                        stop()
                    return send(event)
                channel.send = sending


def pytest_xdist_newgateway(gateway):
    if AT == "the first worker's start":
        stop()


def pytest_configure_node(node):
    if AT == "a worker's setup by the controller":
        stop()


def pytest_terminal_summary(terminalreporter):
    if AT == "the summary" and not WORKER:
        stop()


def pytest_unconfigure(config):
    if AT == "the junit file written" and not WORKER:
        assert os.path.exists("r.xml")
        stop()


if AT == "the controller's exit" and not WORKER:
    atexit.register(stop)
"""

# A test whose own thread waits on the ECU as the stop comes.
A_THREAD_MEETS_THE_STOP = r"""
import os, signal, threading


def test_a_thread_meets_the_stop(vecu_bridge):
    waiting = threading.Event()

    def waits():
        waiting.set()
        vecu_bridge.wait_for(lambda: False, ecu_ms=10**9)

    thread = threading.Thread(target=waits, name="waits-on-the-ecu")
    thread.start()
    waiting.wait()
    try:
        os.kill(os.getpid(), signal.SIGTERM)
    finally:
        thread.join()
"""

# A plain run stopped in a test, whose later tests and session end each
# take most of the stop's bound (VECU_STOP_END_S), together more than it.
OUTLASTS_THE_BOUND = r"""
import os, signal, time
import pytest

SOME_OF_THE_BOUND = float(os.environ["VECU_STOP_END_S"]) * 2 / 3


def test_first(uds):
    assert uds.ask("3e 00") == "7e 00"


def test_stopped():
    os.kill(os.getpid(), signal.SIGTERM)


@pytest.mark.parametrize("n", range(2))
def test_after_the_stop(n):
    time.sleep(SOME_OF_THE_BOUND)
"""
OUTLASTS_THE_BOUND_CONFTEST = r"""
import os, time


def pytest_sessionfinish(session):
    time.sleep(float(os.environ["VECU_STOP_END_S"]) * 4 / 3)
"""


def alive(pid):
    """Whether a process runs (a zombie does not)."""
    try:
        with open(f"/proc/{pid}/stat") as f:
            return f.read().rpartition(")")[2].split()[0] != "Z"
    except FileNotFoundError:
        return False


def of_the_run(marks):
    """The processes that run with this case's environment (the run's
    pytest, its workers, their ECUs and clean-up processes)."""
    found = []
    for name in os.listdir("/proc"):
        if not name.isdigit():
            continue
        try:
            with open(f"/proc/{name}/environ", "rb") as f:
                environ = f.read().split(b"\0")
        except OSError:
            continue
        if f"MARKS={marks}".encode() in environ and alive(int(name)):
            found.append(int(name))
    return found


def namespaces():
    return set(subprocess.run(["ip", "netns", "list"], stdout=subprocess.PIPE, text=True).stdout.split())


class CiCase(unittest.TestCase):

    def setUp(self):
        self.tmp = tempfile.mkdtemp()
        self.addCleanup(shutil.rmtree, self.tmp, True)
        self.marks = os.path.join(self.tmp, "marks")
        os.mkdir(self.marks)
        with open(os.path.join(self.tmp, "test_suite.py"), "w") as f:
            f.write(SUITE)

    def start(self, argv, waiters=1, network_waiter=False, env_more=(), **kw):
        # TMPDIR: pytest-xdist's base folder (pytest-of-USER) and the ECUs' folders go with the case's own
        env = dict(os.environ, PYTHONPATH=PACKAGE, MARKS=self.marks, WAITERS=str(waiters),
                   NETWORK_WAITER=str(int(network_waiter)), PYTHONDONTWRITEBYTECODE="1", TMPDIR=self.tmp,
                   **dict(env_more))
        kw.setdefault("stdout", subprocess.PIPE)
        proc = subprocess.Popen(argv, cwd=self.tmp, env=env, stderr=subprocess.STDOUT, text=True, **kw)
        self.addCleanup(lambda: proc.poll() is None and proc.kill())
        return proc

    def pytest(self, *options):
        return [sys.executable, "-m", "pytest", "-p", "vecuclient.pytest_plugin", "-p", "no:cacheprovider",
                *options, "test_suite.py"]

    def marked(self):
        return [name for name in os.listdir(self.marks) if not name.startswith(".")]

    def inside_the_wait(self, proc, count=1):
        """The ECUs' marks once `count` tests wait: {ecu pid: (test process, its folder)}."""
        while len(self.marked()) < count:
            self.assertIsNone(proc.poll(), proc.stdout.read() if proc.poll() is not None and proc.stdout else "")
            time.sleep(0.05)  # a look at the folder, not a measure of time
        marks = {}
        for name in self.marked():
            with open(os.path.join(self.marks, name)) as f:
                pid, workdir = f.read().split(" ")[:2]
            marks[int(name)] = (int(pid), workdir)
        return marks

    def namespaces_marked(self):
        found = set()
        for name in self.marked():
            with open(os.path.join(self.marks, name)) as f:
                found.update(f.read().split(" ")[2:])
        return found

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

    def test_a_stopped_xdist_run_reports_the_waiting_tests_and_leaves_nothing_once_it_has_ended(self):
        # Four workers, each in a test that waits (on its ECU's bridge, or,
        # as root, one on its test network), as GNU timeout times the run
        # out (its SIGALRM: SIGTERM to pytest, then to its group), or as a
        # stop comes to the controller alone.
        network = 1 if os.geteuid() == 0 else 0
        for how, wrapper, signum, code in (
                ("GNU timeout", ["timeout", "600"], signal.SIGALRM, 124),
                ("GNU timeout -k", ["timeout", "-k", "60", "600"], signal.SIGALRM, 124),
                ("SIGTERM to the controller", [], signal.SIGTERM, 1),
                ("SIGHUP to the controller", [], signal.SIGHUP, 1)):
            with self.subTest(how):
                for name in os.listdir(self.marks):
                    os.remove(os.path.join(self.marks, name))
                # The output in a file: a pipe would be held open by what the run left.
                with open(os.path.join(self.tmp, "out.txt"), "w+") as output:
                    proc = self.start([*wrapper, *self.pytest("-n", "4", "--junitxml=r.xml")],
                                      waiters=4 - network, network_waiter=network, stdout=output)
                    self.inside_the_wait(proc, 4)
                    marked = self.namespaces_marked()
                    self.assertEqual(len(marked), 2 * network)
                    proc.send_signal(signum)
                    proc.wait(timeout=300)
                    left = of_the_run(self.marks), glob.glob(os.path.join(self.tmp, "vecu-*")), marked & namespaces()
                    output.seek(0)
                    out = output.read()
                # Once the command has returned, nothing of the run is left.
                self.assertEqual(left, ([], [], set()), out)
                self.assertEqual(proc.returncode, code, out)
                self.assertNotIn("INTERNALERROR", out)
                self.assertNotIn("Exception in thread", out)  # a stepping thread's end on the stop is quiet
                stop = 128 + (signal.SIGHUP if signum == signal.SIGHUP else signal.SIGTERM)
                self.assertRegex(out.splitlines()[-1], r"^=+ .*\d+ failed.* in [\d.]+s", out)
                cases = {c.get("name"): c for c in
                         ET.parse(os.path.join(self.tmp, "r.xml")).getroot().iter("testcase")}
                self.assertEqual(len(cases["test_first"]), 0, out)
                waiting = [name for name in cases if name.startswith("test_waits_on_the_")]
                self.assertEqual(len(waiting), 4, out)
                for name in waiting:
                    failure = cases[name].find("failure")
                    self.assertIsNotNone(failure, out)
                    self.assertEqual(failure.get("message"), f"SystemExit: {stop}")
                    self.assertIn(f"FAILED test_suite.py::{name} - SystemExit: {stop}", out)

    def test_an_xdist_run_whose_stop_failed_no_test_never_ends_0(self):
        with open(os.path.join(self.tmp, "test_suite.py"), "w") as f:
            f.write(STOPPED_WHILE_COLLECTING)
        for signum in (signal.SIGTERM, signal.SIGHUP):
            with self.subTest(signal=signum.name):
                with contextlib.suppress(FileNotFoundError):
                    os.remove(os.path.join(self.marks, "collecting"))
                proc = self.start(self.pytest("-n", "1"))
                while not os.path.exists(os.path.join(self.marks, "collecting")):
                    self.assertIsNone(proc.poll())
                    time.sleep(0.05)  # a look at the folder
                proc.send_signal(signum)
                out, _ = proc.communicate(timeout=300)
                self.assertIn("1 passed", out)
                self.assertEqual(proc.returncode, 128 + signum, out)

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


    def test_the_stops_bound_cuts_neither_the_tests_after_it_nor_the_report(self):
        # Each test after the stop has a bound of its own, and the session's
        # end none: the run ends with pytest's code and its junit file.
        with open(os.path.join(self.tmp, "test_suite.py"), "w") as f:
            f.write(OUTLASTS_THE_BOUND)
        with open(os.path.join(self.tmp, "conftest.py"), "w") as f:
            f.write(OUTLASTS_THE_BOUND_CONFTEST)
        proc = self.start(self.pytest("--junitxml=r.xml"), env_more={"VECU_STOP_END_S": "3"})
        out, _ = proc.communicate(timeout=300)
        self.assertEqual(proc.returncode, 1, out)
        self.assertRegex(out.splitlines()[-1], r"^=+ 1 failed, 3 passed.* in [\d.]+s", out)
        cases = {c.get("name"): c for c in ET.parse(os.path.join(self.tmp, "r.xml")).getroot().iter("testcase")}
        self.assertEqual([name for name, c in cases.items() if len(c)], ["test_stopped"], out)


class XdistStopInstantsTest(CiCase):
    """A pytest-xdist run stopped at the instants of its first and last
    moments, each placed by a conftest's hook: the run ends non-zero, with
    no INTERNALERROR, and its summary and junit file."""

    def run_stopped(self, at, sig, to="self", workers=2):
        with open(os.path.join(self.tmp, "conftest.py"), "w") as f:
            f.write(STOP_AT_AN_INSTANT)
        for name in os.listdir(self.marks):
            os.remove(os.path.join(self.marks, name))
        proc = self.start(self.pytest("-n", str(workers), "--junitxml=r.xml"), waiters=0, start_new_session=True,
                          env_more={"STOP_AT": at, "STOP_SIG": sig.name, "STOP_TO": to})
        out, _ = proc.communicate(timeout=300)
        self.assertTrue(os.path.exists(os.path.join(self.marks, "stopped")), out)
        self.assertNotIn("INTERNALERROR", out)
        self.assertRegex(out.splitlines()[-1], r"^=+ .* in [\d.]+s", out)
        cases = {c.get("name"): c for c in ET.parse(os.path.join(self.tmp, "r.xml")).getroot().iter("testcase")
                 if not c.get("name").startswith("test_waits_on_the_")}  # none wait: skipped
        self.assertEqual(set(cases), {"test_first", "test_after"}, out)
        return proc.returncode, out, cases

    def test_a_stop_after_the_junit_file_never_ends_the_run_0(self):
        # Once the summary is written, and the junit file: the code is the
        # stop's, or the process ends by the signal, never 0.
        for at, sig, to in (("the summary", signal.SIGTERM, "group"),
                            ("the junit file written", signal.SIGTERM, "self"),
                            ("the junit file written", signal.SIGHUP, "self"),
                            ("the junit file written", signal.SIGTERM, "group"),
                            ("the junit file written", signal.SIGHUP, "group"),
                            ("the controller's exit", signal.SIGTERM, "group")):
            with self.subTest(at=at, signal=sig.name, to=to):
                code, out, cases = self.run_stopped(at, sig, to)
                self.assertIn(code, (128 + sig, -sig), out)
                self.assertIn("2 passed", out.splitlines()[-1])
                self.assertEqual([name for name, c in cases.items() if len(c)], [], out)

    def test_a_stop_as_the_workers_start_ends_the_run_with_its_report(self):
        # Before a worker has taken the stop (its pytest_configure), the
        # stop waits for it there: no worker dies of it, no new one starts
        # in its place unstopped. The tests of a stopped worker fail at
        # their ECU's start.
        for at, sig, to in (("the first worker's start", signal.SIGTERM, "group"),
                            ("the first worker's start", signal.SIGHUP, "self"),
                            ("a worker's setup by the controller", signal.SIGHUP, "group"),
                            ("a worker's conftest import", signal.SIGTERM, "self"),
                            ("a worker's pytest_configure", signal.SIGHUP, "self")):
            with self.subTest(at=at, signal=sig.name, to=to):
                code, out, cases = self.run_stopped(at, sig, to)
                self.assertEqual(code, 1, out)
                self.assertNotIn("replacing crashed worker", out)
                for name in ("test_first", "test_after"):
                    error = cases[name].find("error")
                    self.assertIsNotNone(error, out)
                    self.assertEqual(error.get("message"), f'failed on setup with "SystemExit: {128 + sig}"', out)

    def test_a_stop_as_a_worker_sends_a_report_is_raised_in_the_tests_own_code(self):
        # Not inside xdist's send: after test_first's setup report, its
        # request raises it; after its call's report, test_after's ECU start
        # (one worker runs both).
        for when, failed in (("setup", ["test_first", "test_after"]), ("call", ["test_after"])):
            with self.subTest(when=when):
                code, out, cases = self.run_stopped(f"the report of test_first's {when}", signal.SIGTERM, workers=1)
                self.assertEqual(code, 1, out)
                self.assertEqual([name for name, c in cases.items() if len(c)], failed, out)
                self.assertIn("SystemExit: 143", out)

    def test_a_thread_that_meets_the_stop_ends_without_a_traceback(self):
        with open(os.path.join(self.tmp, "test_suite.py"), "w") as f:
            f.write(A_THREAD_MEETS_THE_STOP)
        for options in ((), ("-n", "2")):
            with self.subTest(options=options):
                proc = self.start(self.pytest(*options))
                out, _ = proc.communicate(timeout=300)
                self.assertEqual(proc.returncode, 1, out)
                self.assertIn("FAILED test_suite.py::test_a_thread_meets_the_stop - SystemExit: 143", out)
                self.assertNotIn("Exception in thread", out)

if __name__ == "__main__":
    unittest.main()
