"""The examples of client/README.md and docs/can-bridge.md, run as they are
written there: a script, a pytest suite with the package's plugin (plain,
with pytest-xdist, with pytest-timeout's two methods, and the CI job as
pasted into a fresh shell), the suite's recipes, the package installed
into a fresh virtual environment, and the scapy UDS_Scanner recipe. A crash of the plugin's ECU, shared or the
test's own, named in the running test's report alone is checked here too.
"""

import contextlib
import os
import re
import shutil
import subprocess
import sys
import tempfile
import unittest
import xml.etree.ElementTree as ET

ROOT = os.environ.get("VECU_SOURCE") or os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
README = os.path.join(ROOT, "client", "README.md")
CAN_BRIDGE = os.path.join(ROOT, "docs", "can-bridge.md")
PACKAGE = os.path.join(ROOT, "client", "python")


def blocks(path, kind):
    """The code blocks of a kind (python, sh) in a document, in order."""
    with open(path, encoding="utf-8") as f:
        return re.findall(rf"^```{kind}\n(.*?)^```", f.read(), re.S | re.M)


def named(path, name):
    """The python block whose first line is the comment `# name`."""
    found = [b for b in blocks(path, "python") if b.startswith(f"# {name}\n")]
    assert len(found) == 1, f"{path} has {len(found)} blocks named {name}"
    return found[0]


def commands(path, starts):
    """The shell lines of the sh blocks that start with `starts`."""
    found = [line for block in blocks(path, "sh") for line in block.splitlines() if line.startswith(starts)]
    assert found, f"{path} has no command that starts with {starts!r}"
    return found


def sh_block(path, starts):
    """The sh block whose first line starts with `starts`, whole."""
    found = [b for b in blocks(path, "sh") if b.startswith(starts)]
    assert len(found) == 1, f"{path} has {len(found)} sh blocks that start with {starts!r}"
    return found[0]


def fresh_shell():
    """The environment of a fresh login shell: none of the test's own variables."""
    return {"PATH": "/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin",
            "HOME": os.path.expanduser("~"), "LANG": "C.UTF-8"}


def command(path, starts):
    """The first shell line of a sh block that starts with `starts`."""
    return commands(path, starts)[0]


def env(**more):
    e = dict(os.environ, PYTHONDONTWRITEBYTECODE="1")
    e.pop("PYTHONPATH", None)
    e.update(more)
    return e


def run(cmd, cwd, environ, timeout=600):
    if cwd != ROOT:  # pytest's base folder (pytest-of-USER) goes with the run's own folder
        environ = dict(environ, TMPDIR=cwd)
    return subprocess.run(cmd, cwd=cwd, env=environ, stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                          text=True, timeout=timeout, shell=isinstance(cmd, str), executable="/bin/bash"
                          if isinstance(cmd, str) else None)


def summary(out):
    """pytest's last line: {"passed": n, "failed": n, ...}."""
    last = [line for line in out.splitlines() if re.match(r"^=+ .* in [\d.]+s", line)]
    assert last, out
    return {k: int(n) for n, k in re.findall(r"(\d+) (\w+)", last[-1])}


class ReadmeScriptTest(unittest.TestCase):

    def test_the_script_runs_as_written(self):
        with tempfile.TemporaryDirectory() as tmp:
            path = os.path.join(tmp, "script.py")
            with open(path, "w") as f:
                f.write(named(README, "script.py"))
            r = run([sys.executable, path], ROOT, env())
        self.assertEqual(r.returncode, 0, r.stdout)
        lines = r.stdout.splitlines()
        self.assertIn("7e 00", lines)  # the first request, asked once
        self.assertIn("0 (16, 1)", lines)


class ReadmeSuiteTest(unittest.TestCase):
    """The README's suite: 10 tests on the plugin's fixtures."""

    @classmethod
    def setUpClass(cls):
        cls.tmp = tempfile.mkdtemp()
        with open(os.path.join(cls.tmp, "test_diag.py"), "w") as f:
            f.write(named(README, "test_diag.py"))
        cls.suite_line = command(README, "PYTHONPATH=client/python ")

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.tmp)

    def on_path(self, line):
        return line.replace("PYTHONPATH=client/python ", "")

    def test_the_suite_passes_plain_with_xdist_and_with_pytest_timeout(self):
        for extra in ("", "-n 4", "--timeout=120", "--timeout=120 --timeout-method=thread"):
            with self.subTest(options=extra):
                r = run(f"{self.on_path(self.suite_line)} -p no:cacheprovider {extra}", self.tmp,
                        env(PYTHONPATH=PACKAGE))
                self.assertEqual((r.returncode, summary(r.stdout).get("passed")), (0, 10), r.stdout)

    def test_the_ci_job_runs_as_pasted_in_a_fresh_shell(self):
        # The job's folder: the clone as vecu/ (this tree), the suite beside it.
        job = sh_block(README, "make -C vecu build-run")
        work = os.path.join(self.tmp, "job")
        os.makedirs(work)
        os.symlink(ROOT, os.path.join(work, "vecu"))
        shutil.copy(os.path.join(self.tmp, "test_diag.py"), work)
        r = subprocess.run(["/bin/bash", "-c", job], cwd=work, env=fresh_shell(), stdout=subprocess.PIPE,
                           stderr=subprocess.STDOUT, text=True, timeout=900)
        self.assertEqual(r.returncode, 0, r.stdout)
        cases = list(ET.parse(os.path.join(work, "reports", "junit.xml")).getroot().iter("testcase"))
        self.assertEqual([c.get("name") for c in cases if len(c)], [], r.stdout)  # none failed, errored or skipped
        self.assertEqual(len(cases), 10, r.stdout)

    def test_pytest_lists_each_fixture_of_the_plugin_with_its_text(self):
        r = run(f"{self.on_path(self.suite_line)} -p no:cacheprovider --fixtures", self.tmp, env(PYTHONPATH=PACKAGE))
        self.assertEqual(r.returncode, 0, r.stdout)
        for fixture in ("vecu_bridge", "uds", "vecu_key", "test_network"):
            with self.subTest(fixture=fixture):
                found = re.search(rf"^{fixture}\b.* -- .*pytest_plugin\.py:\d+\n(.*)\n", r.stdout, re.M)
                self.assertIsNotNone(found, r.stdout)
                self.assertRegex(found.group(1), r"^    \S")
                self.assertNotIn("no docstring available", found.group(1))

    def test_the_installed_package_runs_the_suite_without_pythonpath(self):
        # The README's install lines, in a folder of their own with a copy of
        # the package (the build writes beside it), then the suite with the
        # plugin found through its entry point.
        install = [line for block in blocks(README, "sh") for line in block.splitlines()
                   if line.startswith((".venv/", "/usr/bin/python3 -m venv"))]
        self.assertEqual(len(install), 2, install)
        work = os.path.join(self.tmp, "installed")
        shutil.copytree(PACKAGE, os.path.join(work, "client", "python"),
                        ignore=shutil.ignore_patterns("__pycache__", "build", "*.egg-info"))
        shutil.copy(os.path.join(self.tmp, "test_diag.py"), work)
        for line in install:
            r = run(line.split("#")[0], work, env(PIP_NO_INDEX="1", PIP_DISABLE_PIP_VERSION_CHECK="1"))
            self.assertEqual(r.returncode, 0, r.stdout)
        shutil.rmtree(os.path.join(work, "client"))  # the installed copy alone from here on
        line = self.on_path(self.suite_line).replace("/usr/bin/python3 ", ".venv/bin/python ")
        environ = env()
        environ.pop("VECU_BIN")  # the build is found through --vecu-bin alone
        # As written (-p names the plugin its entry point has loaded), and by the entry point alone.
        for plugin in ("-p vecuclient.pytest_plugin ", ""):
            with self.subTest(plugin=plugin):
                r = run(line.replace("-p vecuclient.pytest_plugin ", plugin) +
                        f" --vecu-bin {os.environ['VECU_BIN']} -p no:cacheprovider", work, environ)
                self.assertEqual((r.returncode, summary(r.stdout).get("passed")), (0, 10), r.stdout)
        r = run([".venv/bin/python", "-c", "import vecuclient; print(vecuclient.__file__)"], work, env())
        self.assertIn(os.path.join(work, ".venv"), r.stdout)


RECIPES = ("test_programming_session.py", "test_obd.py", "test_doip.py", "test_can_log.py", "test_routines.py")

# Beside the CAN log recipe: a 100 ms test whose log is checked against the
# bridge's own record. `span` is set up before `can_log`, so its end runs
# after can_log's: once the log's file is written.
CAN_LOG_CHECK = r'''


@pytest.fixture
def span(vecu_bridge, tmp_path):
    times = []
    yield times
    start, end = times
    record = {(f.can_id & 0x1FFFFFFF, bytes(f.data).hex(), f.ecu_ms)
              for f in vecu_bridge.sent(controller=0, direction=None)}
    log = [(m.arbitration_id, bytes(m.data).hex(), round(m.timestamp * 1000))
           for m in can.BLFReader(str(tmp_path / "can0.blf"))]
    assert log, "the log is empty"
    # The file's times count from its first frame: shifted by that frame's ECU time, one of its record's.
    shifted = [{(i, d, ms + shift) for i, d, ms in log} for i0, d0, shift in record if (i0, d0) == log[0][:2]]
    want = {f for f in record if start < f[2] <= end}
    assert want and any(want <= got for got in shifted), (len(want), len(log))


def test_a_100_ms_test_is_logged_whole(span, can_log, uds, vecu_bridge):
    span.append(vecu_bridge.now())
    vecu_bridge.advance(50)
    assert uds.ask("22 f1 90").startswith("62 f1 90")
    vecu_bridge.advance(50)
    span.append(vecu_bridge.now())
'''


class ReadmeRecipesTest(unittest.TestCase):
    """The recipes of "A pytest suite", each a module, in one pytest run
    with the suite's line."""

    def test_each_recipe_passes_as_written(self):
        with tempfile.TemporaryDirectory() as tmp:
            os.chmod(tmp, 0o755)
            for name in RECIPES:
                with open(os.path.join(tmp, name), "w") as f:
                    f.write(named(README, name) + (CAN_LOG_CHECK if name == "test_can_log.py" else ""))
            line = command(README, "PYTHONPATH=client/python ").replace("PYTHONPATH=client/python ", "")
            line = line.replace(" test_diag.py", " " + " ".join(RECIPES))
            r = run(f"{line} -p no:cacheprovider --junitxml=r.xml", tmp, env(PYTHONPATH=PACKAGE))
            cases = {(c.get("classname"), c.get("name")): [e.tag for e in c]
                     for c in ET.parse(os.path.join(tmp, "r.xml")).getroot().iter("testcase")}
        doip = ["skipped"] if os.geteuid() != 0 else []  # test_network needs root
        self.assertEqual(cases, {
            ("test_programming_session", "test_the_programming_session_restarts_the_ecu"): [],
            ("test_obd", "test_obd_reads_the_supported_pids"): [],
            ("test_doip", "test_doip_activates_routing_on_the_link_local_address"): doip,
            ("test_can_log", "test_tester_present_is_logged"): [],
            ("test_can_log", "test_a_100_ms_test_is_logged_whole"): [],
            ("test_routines", "test_each_routine_takes_its_input"): [],
        }, r.stdout)


CRASH_SUITE = r'''
import os, signal
import pytest

pytestmark = pytest.mark.vecu(scope="module")


def test_before(uds):
    assert uds.ask("3e 00") == "7e 00"


def test_passes_but_its_ecu_crashes(vecu_bridge):
    os.kill(vecu_bridge.ecu.proc.pid, signal.SIGSEGV)
    vecu_bridge.ecu.proc.wait()


def test_next(vecu_bridge):
    pass


def test_after(uds):
    assert uds.ask("3e 00") == "7e 00"
'''


class SharedEcuCrashTest(unittest.TestCase):

    def test_the_crash_is_named_in_the_running_tests_report(self):
        with tempfile.TemporaryDirectory() as tmp:
            with open(os.path.join(tmp, "test_crash.py"), "w") as f:
                f.write(CRASH_SUITE)
            r = run([sys.executable, "-m", "pytest", "-p", "vecuclient.pytest_plugin", "-p", "no:cacheprovider",
                     "--junitxml=r.xml", "test_crash.py"], tmp, env(PYTHONPATH=PACKAGE))
            cases = {c.get("name"): c for c in ET.parse(os.path.join(tmp, "r.xml")).getroot().iter("testcase")}
        self.assertEqual(r.returncode, 1, r.stdout)
        crash = re.compile(r"ended without the script ending it: killed by SIGSEGV")
        self.assertEqual(len(cases["test_before"]), 0)
        failure = cases["test_passes_but_its_ecu_crashes"].find("failure")
        self.assertIsNotNone(failure, r.stdout)
        self.assertRegex(failure.get("message"), "the ECU this test shares ended while it ran: .*" + crash.pattern)
        for name in ("test_next", "test_after"):  # at their setup, naming it
            error = cases[name].find("error")
            self.assertIsNotNone(error, r.stdout)
            self.assertRegex(error.get("message"), crash)


PER_TEST_CRASH_SUITE = r'''
import os, signal, threading, time
import pytest

pytestmark = pytest.mark.vecu(scope=os.environ["SCOPE"])


def crash(ecu):
    os.kill(ecu.proc.pid, signal.SIGSEGV)
    ecu.proc.wait()


def test_before(uds):
    assert uds.ask("3e 00") == "7e 00"


def test_asks_after_the_crash(uds, vecu_bridge):
    crash(vecu_bridge.ecu)
    assert uds.ask("3e 00") == "7e 00"


@pytest.mark.skipif(os.environ["SCOPE"] != "function", reason="the test's own ECU")
def test_crashes_during_the_request(uds, vecu_bridge):
    def when_asked():
        while not vecu_bridge.sent(0x740, direction="rx"):
            time.sleep(0.01)  # a look at the bridge's record
        crash(vecu_bridge.ecu)
    threading.Thread(target=when_asked).start()
    # A suppressed positive response, never answered: the crash ends the wait, and ask() raises it, named.
    with pytest.raises(AssertionError, match="ended without the script ending it: killed by SIGSEGV"):
        uds.ask("3e 80", timeout=600)


@pytest.mark.skipif(os.environ["SCOPE"] != "function", reason="the test's own ECU")
def test_passes_but_its_ecu_crashes(vecu_bridge):
    crash(vecu_bridge.ecu)
'''


class EcuCrashCountsOnceTest(unittest.TestCase):
    """A test whose ECU crashes fails once, its report naming the crash:
    a request to the crashed ECU raises it, and the fixture's end does not
    raise it again (a teardown error: a second entry)."""

    def test_a_crashed_ecus_test_fails_once_naming_the_crash(self):
        crash = "ended without the script ending it: killed by SIGSEGV"
        for scope, crashed in (("function", ["test_asks_after_the_crash", "test_crashes_during_the_request",
                                             "test_passes_but_its_ecu_crashes"]),
                               ("module", ["test_asks_after_the_crash"])):
            with self.subTest(scope=scope), tempfile.TemporaryDirectory() as tmp:
                with open(os.path.join(tmp, "test_crash.py"), "w") as f:
                    f.write(PER_TEST_CRASH_SUITE)
                r = run([sys.executable, "-m", "pytest", "-p", "vecuclient.pytest_plugin", "-p", "no:cacheprovider",
                         "--junitxml=r.xml", "test_crash.py"], tmp, env(PYTHONPATH=PACKAGE, SCOPE=scope))
                cases = [c for c in ET.parse(os.path.join(tmp, "r.xml")).getroot().iter("testcase")
                         if c.find("skipped") is None]
                self.assertEqual(r.returncode, 1, r.stdout)
                counts = summary(r.stdout)
                self.assertEqual([counts.get(k, 0) for k in ("failed", "error", "errors", "passed")],
                                 [len(crashed), 0, 0, 1], r.stdout)
                self.assertEqual([c.get("name") for c in cases], ["test_before", *crashed], r.stdout)
                self.assertEqual(len(cases[0]), 0, r.stdout)
                for case in cases[1:]:
                    self.assertEqual([e.tag for e in case], ["failure"], r.stdout)
                    self.assertEqual(case.find("failure").get("message").count(crash), 1, r.stdout)
                    if case.get("name") == "test_crashes_during_the_request":
                        # Its own code passed (ask() raised the crash, named): failed by the report's hook alone.
                        self.assertRegex(case.find("failure").get("message"),
                                         r"\Athe ECU of this test ended while it ran: the ECU \(process \d+\) "
                                         + crash + r"\Z", r.stdout)


NETWORK_SUITE = r'''
def test_the_ecu_answers_ping(test_network):
    net, ecu = test_network
    assert ecu.running()
    assert net.peer_run(["ping", "-c", "1", "-w", "60", "160.48.199.30"]).returncode == 0
'''


class PluginTestNetworkTest(unittest.TestCase):
    """test_network: an ECU on a test network as root; skipped, with the
    reason, for another user (nobody, by setpriv)."""

    def test_as_root_and_as_another_user(self):
        with tempfile.TemporaryDirectory() as tmp:
            os.chmod(tmp, 0o755)
            with open(os.path.join(tmp, "test_net.py"), "w") as f:
                f.write(NETWORK_SUITE)
            argv = [sys.executable, "-m", "pytest", "-rs", "-p", "vecuclient.pytest_plugin", "-p", "no:cacheprovider",
                    "test_net.py"]
            if os.geteuid() == 0:
                users = [("nobody", ["setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"], "skipped"),
                         ("root", [], "passed")]
            else:
                users = [("this user", [], "skipped")]
            for user, prefix, outcome in users:
                with self.subTest(user=user):
                    r = run(prefix + argv, tmp, env(PYTHONPATH=PACKAGE, HOME=tmp))
                    self.assertEqual((r.returncode, summary(r.stdout).get(outcome)), (0, 1), r.stdout)
                    if outcome == "skipped":
                        self.assertIn("test_network needs root", r.stdout)


SHARING = r'''
import os, pathlib
import pytest


@pytest.mark.vecu(scope="{scope}")
@pytest.mark.parametrize("n", range(2))
def test_reads(vecu_bridge, n):
    pathlib.Path("pids").open("a").write(f"{{__name__}} {{vecu_bridge.ecu.proc.pid}}\n")
'''


class SharedEcuScopesTest(unittest.TestCase):

    def test_a_module_ecu_per_module_and_a_session_ecu_for_the_run(self):
        for scope, ecus in (("module", 2), ("session", 1)):
            with self.subTest(scope=scope), tempfile.TemporaryDirectory() as tmp:
                for name in ("test_a.py", "test_b.py"):
                    with open(os.path.join(tmp, name), "w") as f:
                        f.write(SHARING.format(scope=scope))
                with open(os.path.join(tmp, "conftest.py"), "w") as f:
                    f.write('pytest_plugins = ["vecuclient.pytest_plugin"]\n')  # the plugin loaded by a conftest
                r = run([sys.executable, "-m", "pytest", "-p", "no:cacheprovider", "test_a.py", "test_b.py"], tmp,
                        env(PYTHONPATH=PACKAGE))
                self.assertEqual(r.returncode, 0, r.stdout)
                with open(os.path.join(tmp, "pids")) as f:
                    seen = [line.split() for line in f]
                self.assertEqual(len(seen), 4)
                self.assertEqual(len({pid for _, pid in seen}), ecus, seen)
                self.assertEqual(len({(module, pid) for module, pid in seen}), 2, seen)


class UdsScannerRecipeTest(unittest.TestCase):

    def test_the_recipe_scans_as_written(self):
        recipe = [b for b in blocks(CAN_BRIDGE, "python") if "UDS_Scanner(" in b]
        self.assertEqual(len(recipe), 1)
        check = ("\nfor tc in scanner.configuration.test_cases:\n"
                 "    print(type(tc).__name__, tc.completed, sorted({bytes(r.resp)[:2].hex() for r in tc.results"
                 " if r.resp is not None}))\n")
        with tempfile.TemporaryDirectory() as tmp:
            path = os.path.join(tmp, "recipe.py")
            with open(path, "w") as f:
                f.write(recipe[0] + check)
            r = run([sys.executable, path], tmp, env(PYTHONPATH=PACKAGE))
        self.assertEqual(r.returncode, 0, r.stdout)
        lines = [line for line in r.stdout.splitlines() if line.startswith("UDS_")]
        self.assertEqual(lines, ["UDS_ServiceEnumerator True ['7f10', '7f22', '7f3e']",
                                 "UDS_DSCEnumerator True ['5001', '5003', '5040']"], r.stdout)


if __name__ == "__main__":
    unittest.main()
