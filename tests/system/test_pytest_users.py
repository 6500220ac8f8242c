"""The package under pytest, run as its users run it (Debian's
`python3 -m pytest`): client/README.md's pytest section as written, each
of its Python blocks the test file its first line names (test_ecu.py with
one test more, on the README's ask()), from a folder laid out as the
repository root, without the test's PYTHONPATH; an owner
that cannot end the ECU, refused with a message that says what an owner
may be; a SIGTERM during a test, whose line reaches the run's standard
error through pytest's capture of it; a Ctrl-C during a test, whose
line of where the test stopped names the test's own code; and the
plugin's bridges paced by default, unpaced with --vecu-unpaced."""

import ctypes
import os
import re
import select
import shutil
import signal
import subprocess
import tempfile
import time
import unittest

import script_end as ends
from oracle_quickstart import BLOCK
from script_end import GUARD_S, start_time

LIBC = ctypes.CDLL(None, use_errno=True)

SOURCE = os.environ.get("VECU_SOURCE", os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
README = os.path.join(SOURCE, "client", "README.md")
SECTION = "## Under pytest"

# Owners start_vecu() refuses (a plain pytest class's instance, and its
# class) and one it takes (a unittest TestCase under pytest).
OWNERS = r'''
import unittest

from vecuclient.ecu import start_vecu


class TestPlainClass:
    def test_instance(self):
        start_vecu(self, directed=True)

    def test_class(self):
        start_vecu(type(self), directed=True)


class TestCaseOwner(unittest.TestCase):
    def test_instance(self):
        self.assertEqual(start_vecu(self, directed=True).link.echo(b"owned"), (0, b"owned"))
'''

# A test that waits for the SIGTERM (the file "waiting" says so), and
# tests whose fixtures start an ECU and a test network of their own.
SIGTERM_THEN_STARTS = r'''
import time

import pytest
from vecuclient import netns
from vecuclient.ecu import Vecu


def test_takes_the_signal():
    with Vecu(directed=True):
        open("waiting", "w", encoding="ascii").close()
        time.sleep(3600)


@pytest.fixture
def ecu():
    with Vecu(directed=True) as ecu:
        yield ecu


@pytest.fixture
def net():
    with netns.TestNetwork() as net:
        yield net


def test_with_an_ecu(ecu):
    pass


def test_with_a_network(net):
    pass
'''

# A fixture whose ECU's start waits (its vecu, a stand-in that never
# listens, says so in the file "waiting"), and a test that waits in its
# own code (the file "waiting" too): the lines marked START and SLEEP.
WAITS = r'''
import time

import pytest
from vecuclient.ecu import Vecu


@pytest.fixture
def ecu():
    with Vecu(directed=True) as ecu:  # START
        yield ecu


def test_start(ecu):
    pass


'''

# Tests that wait for a Ctrl-C (the file "waiting" says so): in a sleep;
# in the bridge's tester, which raises the KeyboardInterrupt of a Ctrl-C
# that scapy caught once scapy's wait has returned; and in the package's
# waits, whose Ctrl-C lands in the package's code, threading's or
# selectors' (the file is made once the main thread is in the wait). A
# file "waiting" that holds a number names the thread the Ctrl-C goes to:
# one of the script's own, which does not block it, as the kernel may pick.
CTRL_C_TESTS = r'''
import sys
import threading
import time

from scapy.contrib.isotp import ISOTP, ISOTPSoftSocket
from vecuclient import canbridge, netns
from vecuclient.ecu import DirectedClock, start_vecu

scapy_select = ISOTPSoftSocket.select


def waiting():
    open("waiting", "w", encoding="ascii").close()


def select(sockets, remain=None):
    waiting()
    return scapy_select(sockets, remain)


def in_call(name):
    """Whether the main thread is inside the call `name`."""
    frame = sys._current_frames().get(threading.main_thread().ident)
    while frame is not None and frame.f_code.co_name != name:
        frame = frame.f_back
    return frame is not None


def waiting_in(name):
    """Makes the file "waiting" once the main thread is inside the call `name`."""
    def look():
        while not in_call(name):
            time.sleep(0.01)
        waiting()
    threading.Thread(target=look, daemon=True).start()


def test_advance():
    bridge = canbridge.start(directed=True)
    waiting_in("advance")
    bridge.advance(10 ** 9)


def test_follow_reset():
    bridge = canbridge.start(directed=True)
    bridge.expect_reset()
    waiting_in("follow_reset")
    bridge.follow_reset()  # no reset comes


def test_peer_run():
    with netns.TestNetwork() as net:
        waiting_in("peer_run")
        net.peer_run(["sleep", "3600"])


def test_sleep():
    waiting()
    time.sleep(3600)


def test_tester():
    bridge = canbridge.start(directed=True)
    sock = bridge.tester(0x740, 0x760)
    bridge.halt()  # nothing is answered
    ISOTPSoftSocket.select = staticmethod(select)
    sock.sr1(ISOTP(bytes.fromhex("3e 00")), verbose=False)


def test_tester_built():
    bridge = canbridge.start(directed=True)

    def build(*args):  # the tester's build, in a thread of its own, lasts until the Ctrl-C
        waiting()
        while in_call("_built_apart"):  # until the Ctrl-C has ended the main thread's wait for it
            time.sleep(0.01)
        raise RuntimeError("not built")

    bridge._build_tester = build
    bridge.tester(0x740, 0x760)


def test_tester_built_ctrl_c_in_a_thread():
    # The Ctrl-C is taken by a thread of the script's own, once the main
    # thread waits in a call below tester()'s wait for the build (past the
    # builder's start): Python's handler of it has run, and nothing has
    # interrupted the main thread's wait, as when the signal came to the
    # main thread between Python's last look and the wait's sleep.
    bridge = canbridge.start(directed=True)

    def take_the_ctrl_c():
        while True:
            frame, calls = sys._current_frames().get(threading.main_thread().ident), []
            while frame is not None:
                calls.append(frame.f_code.co_name)
                frame = frame.f_back
            if "_built_apart" in calls[1:] and "start" not in calls:
                break
            time.sleep(0.01)
        with open("waiting", "w", encoding="ascii") as f:
            f.write(str(threading.get_native_id()))
        threading.Event().wait()

    def build(*args):  # the tester's build lasts until the Ctrl-C has ended the main thread's wait for it
        while in_call("_built_apart"):
            time.sleep(0.01)
        raise RuntimeError("not built")

    bridge._build_tester = build
    threading.Thread(target=take_the_ctrl_c, daemon=True).start()
    bridge.tester(0x740, 0x760)


def test_bridge_built():
    ecu = start_vecu(directed=True)

    def set_yield(clock, on):  # the bridge's build waits in threading's wait until the Ctrl-C
        waiting()
        threading.Event().wait()

    DirectedClock.set_yield = set_yield
    canbridge.CanBridge(ecu)


def test_sniff():
    bridge = canbridge.start(directed=True)
    sock = bridge.tester(0x740, 0x760)
    ISOTPSoftSocket.select = staticmethod(select)
    sock.sniff(count=1)  # nothing comes
'''


# A test that fails holding its ECU (under --pdb: a post-mortem prompt),
# and one after it.
POST_MORTEM_TESTS = r'''
import pytest
from vecuclient.ecu import Vecu


@pytest.fixture
def ecu():
    with Vecu(directed=True) as ecu:
        yield ecu


def test_fails(ecu):
    assert ecu.link.echo(b"on") == "not this"


def test_next(ecu):
    assert ecu.running()
'''


# A module's bridge and a tester per test, closed after it: each test's
# tester is the only scapy socket on the channel, and is answered.
TESTERS_IN_A_ROW = r'''
import pytest
from scapy.contrib.cansocket_python_can import SocketsPool
from scapy.contrib.isotp import ISOTP
from vecuclient.canbridge import CanBridge
from vecuclient.ecu import Vecu


@pytest.fixture(scope="module")
def bridge():
    with Vecu(directed=True) as ecu, CanBridge(ecu) as bridge:
        bridge.run()
        sock = bridge.tester(0x740, 0x760)
        sock.send(ISOTP(bytes.fromhex("3e 00")))  # asked once: the bridge holds it until the ECU takes requests
        assert bridge.wait_for(lambda: sock.select([sock], 0), ecu_ms=5000)
        sock.close()
        yield bridge


@pytest.fixture
def tester(bridge):
    sock = bridge.tester(0x740, 0x760)
    yield sock
    sock.close()


@pytest.mark.parametrize("n", range(30))
def test_tester_present(bridge, tester, n):
    on_channel = SocketsPool.pool[f"virtual_{bridge.channel(0)}"].sockets
    assert on_channel == [tester.impl.can_socket.can_iface]
    answer = tester.sr1(ISOTP(bytes.fromhex("3e 00")), timeout=120, verbose=False)
    assert answer is not None and bytes(answer.data) == bytes.fromhex("7e 00")
'''

def readme_test_files():
    """{file name: code} of the Python blocks of client/README.md's pytest
    section, each named by its first line ("# test_ecu.py")."""
    with open(README, encoding="utf-8") as f:
        text = f.read()
    start = text.index(SECTION + "\n")
    end = text.find("\n## ", start + len(SECTION))
    files = {}
    for lang, code in BLOCK.findall(text[start:end if end >= 0 else None]):
        if lang == "python":
            name = re.match(r"# (test_\w+\.py)\n", code).group(1)
            files[name] = code
    return files


PACING = r'''
import os, struct, time
import pytest


@pytest.fixture
def wall_ms():
    """Wall time in ms since this fixture, set up before the bridge's."""
    start = time.monotonic()
    return lambda: (time.monotonic() - start) * 1000


def ecu_ms(ecu):
    """The ECU's time, its clock's ticks read through the tool link."""
    err, data = ecu.link.read_state(ecu.link.device_id("SystemClock"), 3)
    assert err == 0
    return struct.unpack_from("<I", data)[0]


def test_paced(wall_ms, vecu_bridge):
    vecu_bridge.advance(2000)
    # Kept at or behind wall time (a step of 10 ms at most ahead), however slow the host.
    assert ecu_ms(vecu_bridge.ecu) <= wall_ms() + 10


def test_unpaced(vecu_bridge):
    # How far an unpaced bridge gets ahead of wall time is the host's speed:
    # the bridge says what it was asked for.
    assert vecu_bridge.paced is False
'''


class PytestUsersTest(unittest.TestCase):
    def setUp(self):
        self.root = tempfile.mkdtemp(prefix="vecu-pytest-")
        self.addCleanup(shutil.rmtree, self.root, True)
        os.symlink(os.path.join(os.path.abspath(SOURCE), "client"), os.path.join(self.root, "client"))
        self.tmp = os.path.join(self.root, "tmp")  # the run's temporary folder: pytest's and the ECUs'
        os.mkdir(self.tmp)

    def pytest(self, files, *args, package_path=True, stdin=subprocess.DEVNULL, **more_env):
        """pytest started on `files` ({name: code}, written to the root),
        as a user starts it there, with `more_env` in its environment: the
        process. Without `package_path`, only the files' own sys.path entry
        finds the package."""
        for name, code in files.items():
            with open(os.path.join(self.root, name), "w", encoding="utf-8") as f:
                f.write(code)
        env = dict(ends.package_env(), TMPDIR=self.tmp, **more_env)
        if not package_path:
            del env["PYTHONPATH"]
        proc = ends.start_script(["/usr/bin/python3", "-m", "pytest", "-p", "no:cacheprovider", *args, *files],
                                 cwd=self.root, env=env, stdin=stdin, stdout=subprocess.PIPE,
                                 stderr=subprocess.PIPE)
        self.addCleanup(ends.ScriptEndTest.end, proc)
        return proc

    def ended(self, proc):
        """(exit code, standard output, standard error) once the run has ended."""
        try:
            out, err = proc.communicate(timeout=GUARD_S)
        except subprocess.TimeoutExpired:
            how = ends.abort(proc)
            out, err = proc.communicate()
            self.fail(f"pytest did not end in {GUARD_S} s; {how}\n{out.decode(errors='replace')}\n"
                      f"{err.decode(errors='replace')}")
        return proc.returncode, out.decode(errors="replace"), err.decode(errors="replace")

    def wait_for_file(self, proc, name, failure):
        """The path of the file `name` in the root once the run's test has
        made it; fails with `failure` should the run end first, or not make
        it within the guard."""
        path = os.path.join(self.root, name)
        deadline = time.monotonic() + GUARD_S
        while not os.path.exists(path):
            if proc.poll() is not None or time.monotonic() > deadline:
                self.fail(f"{failure}: " + "\n".join(self.ended(proc)[1:]))
            time.sleep(0.05)
        return path

    def assert_nothing_left(self):
        """No ECU folder and no copy of vecu is left in the run's temporary folder."""
        self.assertEqual([name for name in os.listdir(self.tmp) if name.startswith("vecu-")], [])

    # A test of the README's test_ecu.py's own: its ask() waits for a
    # request's final answer past a response pending, so the next request
    # is the ECU's next one (taken as the first answer, 7f 14 78, the 54
    # would come as the next request's, which the ECU, still busy, drops).
    READMES_ASK = """

def test_the_answer_after_a_response_pending_and_the_next_request(tester):
    assert ask(tester, "14 ff ff ff") == "54"
    assert ask(tester, "10 03").startswith("50 03 ")
"""

    def test_the_readme_section_runs_as_written(self):
        files = readme_test_files()
        self.assertEqual(sorted(files), ["test_ecu.py", "test_ecu_eth.py"])
        files["test_ecu.py"] += self.READMES_ASK
        tests = sum(len(re.findall(r"^def test_", code, re.M)) for code in files.values())
        code, out, err = self.ended(self.pytest(files, package_path=False))
        self.assertEqual(code, 0, out + err)
        self.assertRegex(out.splitlines()[-1], rf"[ =]{tests} passed[ ,]")
        self.assert_nothing_left()

    def test_the_plugins_bridges_are_paced_unless_unpaced_is_asked_for(self):
        for options, test in (((), "test_paced"), (("--vecu-unpaced",), "test_unpaced")):
            with self.subTest(options=options):
                code, out, err = self.ended(self.pytest({"test_pacing.py": PACING}, "-p", "vecuclient.pytest_plugin",
                                                        *options, "-k", test))
                self.assertEqual(code, 0, out + err)
                self.assertIn("1 passed", out)

    def test_an_owner_that_cannot_end_the_ecu_is_refused_with_what_an_owner_may_be(self):
        code, out, err = self.ended(self.pytest({"test_owners.py": OWNERS}, "--tb=short"))
        self.assertEqual(code, 1, out + err)
        self.assertRegex(out.splitlines()[-1], r"[ =]2 failed, 1 passed[ ,]")
        refusals = re.findall(r"^E +TypeError: start_vecu\(\): (.*)$", out, re.M)
        self.assertEqual(len(refusals), 2, out)
        for refusal, owner in zip(sorted(refusals), ("<class 'test_owners.TestPlainClass'>",
                                                     "<test_owners.TestPlainClass object at ")):
            self.assertTrue(refusal.startswith(owner), refusal)
            self.assertIn(" cannot end the ECU; its owner is a unittest TestCase (the ECU ends after the test), "
                          "a TestCase class (after the class's tests) or None (at the script's end)", refusal)
        self.assert_nothing_left()

    def test_after_a_sigterm_the_next_tests_fixtures_start_nothing(self):
        # pytest takes the SystemExit for the test's failure and goes on:
        # the next fixtures' starts raise the stop's SystemExit again at
        # once, and the run ends by itself with pytest's code.
        proc = self.pytest({"test_starts.py": SIGTERM_THEN_STARTS}, "-v")
        self.wait_for_file(proc, "waiting", "the test did not wait")
        proc.send_signal(signal.SIGTERM)
        code, out, err = self.ended(proc)
        self.assertEqual(code, 1, out + err)
        self.assertEqual(re.findall(r"::(test_\w+) (PASSED|FAILED|ERROR)", out),
                         [("test_takes_the_signal", "FAILED"), ("test_with_an_ecu", "ERROR"),
                          ("test_with_a_network", "ERROR")], out + err)
        self.assertEqual(len(re.findall(r"^E +SystemExit: 143$", out, re.M)), 3, out)
        self.assert_nothing_left()

    def assert_stopped_at(self, proc, sig, where):
        """The run that `sig` stopped ended as it does, and its line of
        where the test stopped matches `where` (a regular expression of
        "file:line: "); nothing of the package's is left."""
        code, out, err = self.ended(proc)
        if sig == signal.SIGINT:
            self.assertEqual(code, 2, out + err)  # interrupted
            self.assertRegex(out.partition(" KeyboardInterrupt !")[2], rf"\n{where}KeyboardInterrupt\n", out + err)
        else:  # failed: the summary names the line
            self.assertEqual(code, 1, out + err)
            self.assertRegex(out, rf"\n{where}SystemExit\n", out + err)
        self.assert_nothing_left()

    def test_pytests_line_for_a_ctrl_c_or_a_sigterm_names_the_tests_own_line(self):
        # Its "where the test stopped", the last line of the
        # KeyboardInterrupt block, as with Python's own handler: not the
        # package's handler, nor the tester, nor the package's waits, nor
        # threading's wait below a tester's or a bridge's build; so for a
        # SIGTERM (under -x) in the tester's request or sniff(), not scapy's
        # wait.
        where = rf"(?:{re.escape(os.path.join(self.root, 'test_ctrl_c.py'))}|test_ctrl_c\.py):\d+: "
        for test, sig in (("test_sleep", signal.SIGINT), ("test_tester", signal.SIGINT),
                          ("test_advance", signal.SIGINT), ("test_follow_reset", signal.SIGINT),
                          ("test_peer_run", signal.SIGINT), ("test_tester_built", signal.SIGINT),
                          ("test_tester_built_ctrl_c_in_a_thread", signal.SIGINT),
                          ("test_bridge_built", signal.SIGINT), ("test_tester", signal.SIGTERM),
                          ("test_sniff", signal.SIGTERM)):
            with self.subTest(test, signal=sig.name):
                args = ["-k", test] + (["-x"] if sig == signal.SIGTERM else [])
                proc = self.pytest({"test_ctrl_c.py": CTRL_C_TESTS}, *args)
                path = self.wait_for_file(proc, "waiting", "the test did not wait")
                with open(path, encoding="ascii") as f:
                    thread = f.read()
                os.remove(path)
                if thread:
                    self.assertEqual(LIBC.tgkill(proc.pid, int(thread), sig), 0, os.strerror(ctypes.get_errno()))
                else:
                    proc.send_signal(sig)
                self.assert_stopped_at(proc, sig, where)

    def test_pytests_line_for_a_signal_in_the_packages_code_or_handler_names_the_tests_own_line(self):
        # A Ctrl-C, or a SIGTERM under -x, in a fixture's ECU start (the
        # package's wait for its process): not the package's wait nor its
        # handler.
        bin_folder = os.path.join(self.root, "bin")
        os.mkdir(bin_folder)
        with open(os.path.join(bin_folder, "vecu"), "w", encoding="ascii") as f:
            f.write('#!/bin/sh\n: > "$VECU_WAITING"\nexec sleep 3600\n')
        os.chmod(os.path.join(bin_folder, "vecu"), 0o755)
        path = os.path.join(self.root, "test_waits.py")
        lines = {mark: WAITS[:WAITS.index(f"# {mark}")].count("\n") + 1 for mark in ("START",)}
        for test, sig, mark in (("test_start", signal.SIGINT, "START"), ("test_start", signal.SIGTERM, "START")):
            with self.subTest(test=test, signal=sig.name):
                args = ["-k", test] + (["-x"] if sig == signal.SIGTERM else [])
                proc = self.pytest({"test_waits.py": WAITS}, *args, VECU_BIN=bin_folder,
                                   VECU_WAITING=os.path.join(self.root, "waiting"))
                os.remove(self.wait_for_file(proc, "waiting", "the test did not wait"))
                proc.send_signal(sig)
                self.assert_stopped_at(proc, sig, f"(?:{re.escape(path)}|test_waits\\.py):{lines[mark]}: ")

    def test_ctrl_c_at_a_post_mortem_prompt_is_the_prompts_own_and_the_run_goes_on(self):
        # pytest --pdb stops at the failed test, its ECU held: two Ctrl-Cs
        # at its (Pdb) are the prompt's, shown there, and end nothing; once
        # continued, the run goes on to its next test and its summary. Each
        # comes once pdb waits for its line.
        proc = self.pytest({"test_pdb.py": POST_MORTEM_TESTS}, "--pdb", stdin=subprocess.PIPE)
        shown = b""

        def until(marker):
            nonlocal shown
            deadline = time.monotonic() + GUARD_S
            while marker not in shown:
                ready, _, _ = select.select([proc.stdout], [], [], max(deadline - time.monotonic(), 0))
                more = os.read(proc.stdout.fileno(), 4096) if ready else b""
                if not more:
                    self.fail(f"no {marker!r}: {shown.decode(errors='replace')}{self.ended(proc)[2]}")
                shown += more
            before, shown = shown.split(marker, 1)
            return before.decode(errors="replace")

        until(b"(Pdb) ")
        for _ in range(2):
            deadline = time.monotonic() + GUARD_S
            while ends.ScriptEndTest.system_call(proc)[:2] != [ends.READ_CALL[os.uname().machine], "0x0"]:
                self.assertLess(time.monotonic(), deadline, "pdb does not wait for its line")
                time.sleep(0.01)
            proc.send_signal(signal.SIGINT)
            self.assertIn("--KeyboardInterrupt--", until(b"(Pdb) "))
        proc.stdin.write(b"c\n")
        proc.stdin.flush()
        code, out, err = self.ended(proc)
        self.assertEqual(code, 1, out + err)
        self.assertRegex(out.splitlines()[-1], r"[ =]1 failed, 1 passed[ ,]", out + err)
        self.assert_nothing_left()

    def test_a_tester_per_test_on_a_module_bridge_is_answered_thirty_times(self):
        code, out, err = self.ended(self.pytest({"test_testers.py": TESTERS_IN_A_ROW}, "--tb=short"))
        self.assertEqual(code, 0, out + err)
        self.assertRegex(out.splitlines()[-1], r"[ =]30 passed[ ,]")
        self.assert_nothing_left()

    # A module fixture around an ECU reset: the `with` block of
    # docs/can-bridge.md, and the tester of the new start's bridge (`new =
    # bridge.follow_reset(...)`, its pcap "new.pcap") left open. The file
    # "ecu" says which ECU it is: process id, start time, folder.
    RESET_FIXTURE_TESTS = r"""
import pytest
from scapy.contrib.isotp import ISOTP
from vecuclient.canbridge import CanBridge
from vecuclient.cleaner import start_time
from vecuclient.ecu import Vecu


def ask(sock, request, timeout=60):  # a guard: an answer is due at once
    got = sock.sr1(ISOTP(bytes.fromhex(request)), timeout=timeout, verbose=False)
    return bytes(got.data).hex() if got else None


@pytest.fixture(scope="module")
def tester():
    with Vecu(directed=True) as ecu, CanBridge(ecu) as bridge:
        with open("ecu", "w", encoding="ascii") as f:
            f.write(f"{ecu.proc.pid} {start_time(ecu.proc.pid)} {ecu.workdir}")
        bridge.run()
        sock = bridge.tester(0x740, 0x760)
        assert ask(sock, "3e 00") == "7e00"  # asked once
        bridge.expect_reset()
        assert ask(sock, "11 01", timeout=120) == "5101"  # asked once (it resets): a guard on its answer
        new = bridge.follow_reset(pcap="new.pcap")
        yield new.tester(0x740, 0x760)


def test_tester_present(tester):
    assert ask(tester, "3e 00") == "7e00"  # asked once


def test_default_session(tester):
    assert ask(tester, "10 01").startswith("5001")
"""

    def test_a_fixtures_tester_left_open_on_the_bridge_after_a_reset_ends_with_the_run(self):
        # The fixture's block ends the ECU, and the new start's bridge and
        # its tester with it: the run ends once it has reported.
        import scapy.layers.can  # noqa: F401  (reads SocketCAN pcap files)
        from scapy.utils import rdpcap

        code, out, err = self.ended(self.pytest({"test_reset.py": self.RESET_FIXTURE_TESTS}))
        self.assertEqual(code, 0, out + err)
        self.assertRegex(out.splitlines()[-1], r"[ =]2 passed[ ,]")
        with open(os.path.join(self.root, "ecu"), encoding="ascii") as f:
            pid, start, folder = f.read().split()
        self.assertNotEqual(start_time(int(pid)), int(start), "the ECU still runs")
        self.assertFalse(os.path.exists(folder), "the ECU's folder is left")
        self.assert_nothing_left()
        ids = {p.identifier for p in rdpcap(os.path.join(self.root, "new.pcap"))}
        self.assertLessEqual({0x740, 0x760}, ids)  # the new start's TesterPresent and its answer


    def test_a_reset_tests_own_failure_or_ctrl_c_is_all_the_run_shows(self):
        # The README's reset test, cut short once the old start's link has
        # ended and before follow_reset(): by a check that fails, or by a
        # Ctrl-C. The fixture's end closes the bridge whose link ended as
        # expect_reset() announced: no failure of its own at teardown.
        code = readme_test_files()["test_ecu.py"]
        line = '        assert ask(tester, "11 01", timeout=60) == "51 01"   # it resets\n'
        self.assertIn(line, code)
        after = line + "        own_bridge.wait_for_end()                   # the old start's link has ended\n"
        cut = {"check": after + '        assert own_bridge.sent(0x760)[-1].data[1:3] == bytes.fromhex("51 02")\n',
               "ctrl-c": after + '        open("waiting", "w", encoding="ascii").close()\n'
                                 '        __import__("time").sleep(3600)\n'}
        for how, returncode in (("check", 1), ("ctrl-c", 2)):
            with self.subTest(how):
                proc = self.pytest({"test_ecu.py": code.replace(line, cut[how])}, "-k", "test_a_reset_restarts_the_ecu",
                                   package_path=False)
                if how == "ctrl-c":
                    os.remove(self.wait_for_file(proc, "waiting", "the test did not wait"))
                    proc.send_signal(signal.SIGINT)
                got, out, err = self.ended(proc)
                self.assertEqual(got, returncode, out + err)
                self.assertNotIn("CAN bridge failed", out + err)
                self.assertNotIn("ERROR at teardown", out)
                self.assertNotIn(" error", out.splitlines()[-1])
                if how == "check":
                    others = len(re.findall(r"^def test_", code, re.M)) - 1
                    self.assertRegex(out.splitlines()[-1], rf"[ =]1 failed, {others} deselected[ ,]")
                    self.assertIn("assert b'Q\\x01' == b'Q\\x02'", out)
                self.assert_nothing_left()

    # A module's ECU, in a fixture of the ECU alone ("ecu") or of
    # client/README.md's shape, a bridge on it ("bridge"); the first test
    # makes the ECU crash (by the signal `crash`, SIGSEGV, or SIGKILL as
    # from the out-of-memory killer) and waits for its end ("end"), or then
    # makes the file "waiting" and waits for the test's signal ("wait");
    # the second passes.
    CRASH_TESTS = r"""
import os
import signal
import time

import pytest
from vecuclient.canbridge import CanBridge
from vecuclient.ecu import Vecu


@pytest.fixture(scope="module")
def ecu():
    with Vecu(directed=True) as ecu:
        if "{fixture}" == "ecu":
            yield ecu
        else:
            with CanBridge(ecu) as bridge:
                bridge.run()
                yield ecu


def test_crashes_the_ecu(ecu):
    with open("ecu", "w", encoding="ascii") as f:
        f.write(str(ecu.proc.pid))
    os.kill(ecu.proc.pid, signal.{crash})
    while ecu.running():
        time.sleep(0.01)
    if "{then}" == "wait":
        open("waiting", "w", encoding="ascii").close()
        time.sleep(3600)


def test_next(ecu):
    pass
"""

    def crash_tests(self, fixture, then, crash="SIGSEGV"):
        return self.CRASH_TESTS.replace("{fixture}", fixture).replace("{then}", then).replace("{crash}", crash)

    def test_an_ecu_that_crashed_under_a_module_fixture_fails_the_run(self):
        # The fixture's block raises the crash at its end: an error at the
        # module's teardown, the crash alone, not the link's errors it
        # caused, and reported at the fixture's line, without the package's
        # frames.
        for fixture in ("ecu", "bridge"):
            with self.subTest(fixture):
                code, out, err = self.ended(self.pytest({"test_crash.py": self.crash_tests(fixture, "end")}))
                self.assertEqual(code, 1, out + err)
                self.assertRegex(out.splitlines()[-1], r"[ =]2 passed, (\d+ warnings?, )?1 error[ ,]")
                with open(os.path.join(self.root, "ecu"), encoding="ascii") as f:
                    pid = f.read()
                self.assertRegex(out, rf"\nE +AssertionError: (CAN bridge failed: )?the ECU \(process {pid}\) ended "
                                      rf"without the script ending it: killed by SIGSEGV\n")
                self.assertNotIn("LinkError", out)
                self.assertNotIn("The above exception", out)
                self.assertNotIn("vecuclient", out.partition(" ERROR at teardown ")[2], out)
                self.assert_nothing_left()

    def test_a_ctrl_c_or_sigterm_after_a_crash_is_the_runs_end_and_the_crash_is_named_beside_it(self):
        # pytest tears the fixture down after the Ctrl-C, outside any
        # test: its block says the crash in one line on standard error, and
        # the run ends as a Ctrl-C ends it. A CI time-out's SIGTERM after a
        # SIGKILL from elsewhere: the package's kill is not what ended the
        # ECU, which is named once in the stopped test's report; the run
        # ends with pytest's code (1: the test failed on its SystemExit).
        for crash, sig, codes in (("SIGSEGV", signal.SIGINT, (2,)), ("SIGKILL", signal.SIGTERM, (1,))):
            with self.subTest(crash=crash, signal=sig.name):
                proc = self.pytest({"test_crash.py": self.crash_tests("bridge", "wait", crash)})
                os.remove(self.wait_for_file(proc, "waiting", "the test did not wait"))
                proc.send_signal(sig)
                code, out, err = self.ended(proc)
                self.assertIn(code, codes, out + err)
                if sig == signal.SIGINT:
                    self.assertIn("!!! KeyboardInterrupt !!!", out)
                with open(os.path.join(self.root, "ecu"), encoding="ascii") as f:
                    pid = f.read()
                named = f"vecuclient: the ECU (process {pid}) ended without the script ending it: killed by {crash}"
                said = err if sig == signal.SIGINT else out  # in the stopped test's report
                self.assertEqual([line for line in said.splitlines() if "vecuclient:" in line], [named], out + err)
                self.assert_nothing_left()

    # client/README.md's reset test's fixture; the test's thread follows
    # the reset it announced, which never comes: the ECU crashes.
    FOLLOW_IN_A_THREAD = r"""
import os
import signal
import threading

import pytest
from vecuclient.canbridge import CanBridge
from vecuclient.ecu import Vecu


@pytest.fixture
def own_bridge():
    with Vecu(directed=True) as ecu, CanBridge(ecu) as bridge:
        bridge.run()
        yield bridge


def test_follows_in_a_thread(own_bridge):
    with open("ecu", "w", encoding="ascii") as f:
        f.write(str(own_bridge.ecu.proc.pid))
    own_bridge.expect_reset()
    follow = threading.Thread(target=own_bridge.follow_reset)
    follow.start()
    os.kill(own_bridge.ecu.proc.pid, signal.SIGSEGV)
    follow.join()
"""

    def test_a_crash_that_only_a_thread_met_fails_the_run(self):
        # The thread's failure is only a warning of pytest's: the fixture's
        # block raises the crash at its end, an error at the test's teardown.
        code, out, err = self.ended(self.pytest({"test_follow.py": self.FOLLOW_IN_A_THREAD}))
        self.assertEqual(code, 1, out + err)
        self.assertRegex(out.splitlines()[-1], r"[ =]1 passed, (\d+ warnings?, )?1 error[ ,]")
        with open(os.path.join(self.root, "ecu"), encoding="ascii") as f:
            pid = f.read()
        self.assertRegex(out, rf"\nE +AssertionError: the ECU \(process {pid}\) ended without the script ending it: "
                              rf"killed by SIGSEGV\n")
        self.assert_nothing_left()

if __name__ == "__main__":
    unittest.main()
