"""The package's pytest plugin: ready fixtures for suites that test the ECU.

pytest loads it with `-p vecuclient.pytest_plugin`, from a conftest.py's
`pytest_plugins = ["vecuclient.pytest_plugin"]`, or by itself once the
package is installed (its `pytest11` entry point). client/README.md shows
a suite that uses it.

Fixtures:

    vecu_bridge   an ECU on the directed clock and a CAN bridge stepping it
                  in the background: the test's own (a fresh ECU per test),
                  or, for tests marked vecu(scope="module") or
                  vecu(scope="session"), one ECU shared by the module's or
                  the session's tests so marked (read-only tests: what one
                  test changes in the ECU the next one meets)
    uds           a vecuclient.testers.Uds on vecu_bridge (0x740/0x760):
                  ask(request), unlock(level) with vecu_key's key
    vecu_key      key(level, seed) for uds.unlock(): from --vecu-key, or
                  the suite's own fixture of that name
    test_network  a test network (vecuclient.netns.TestNetwork) with an
                  ECU on it, per module: (net, ecu); as root only, skipped
                  with the reason otherwise

Options: --vecu-bin (the build's bin folder, else VECU_BIN, else the source
tree's build), --vecu-unpaced (bridges step as fast as the ECU takes the
steps, not kept to wall time), --vecu-key LEVEL=HEX (repeatable).

An ECU that ends while a test runs (a crash) fails that test, with the
crash named in its report (pytest_runtest_makereport), and nowhere else:
the fixture's end does not raise it again. The tests after it that use a
shared ECU fail at their setup, naming it again.

Under pytest-xdist a stop (SIGTERM, SIGHUP) ends the run as it ends a plain
one: the controller, which runs no test and imports nothing of the package
beyond this module, passes the stop on to its workers
(_take_stops_in_the_controller()) and goes on; each worker takes it as a
plain run does (_take_stops_in_a_worker()): the running test fails with the
stop's SystemExit, its ECUs are killed, the later tests' fixtures start
nothing, and the fixtures end. The controller writes its summary and the
junit file once the workers have ended, and ends with pytest's code, or
with the stop's (128 + the signal) where pytest's would be 0. A worker gets
SIGTERM once its controller has ended (_end_with_the_controller()): a
controller killed outright (SIGKILL) leaves no worker waiting on an ECU.
"""

import contextlib
import os
import signal
import threading

import pytest

_SCOPES = ("function", "module", "session")
_ECUS = pytest.StashKey()  # the ECUs the test's fixtures use: [(ecu, shared)]
PEER_IP = "160.48.199.100/16"  # the test network's peer; the ECU answers at 160.48.199.30


def pytest_addoption(parser):
    group = parser.getgroup("vecu", "the virtual ECU (vecuclient)")
    group.addoption("--vecu-bin", metavar="DIR", help="the build's bin folder, where vecu is "
                    "(default: VECU_BIN, else the source tree's build/default/bin)")
    group.addoption("--vecu-unpaced", action="store_true", help="bridges step the ECU as fast as it takes "
                    "the steps (default: paced, ECU time kept at or behind wall time)")
    group.addoption("--vecu-key", action="append", default=[], metavar="LEVEL=HEX",
                    help="the key uds.unlock(LEVEL) sends (repeatable)")


def pytest_configure(config):
    config.addinivalue_line("markers", "vecu(scope): the ECU of vecu_bridge and uds: a fresh one per test "
                            "(function, the default), or one shared by the module's or the session's tests")
    path = config.getoption("vecu_bin")
    if path:
        os.environ["VECU_BIN"] = os.path.abspath(path)  # read as an ECU starts, also in xdist's workers
    if hasattr(config, "workerinput"):
        _end_with_the_controller()
        _take_stops_in_a_worker()


_STOPS = (signal.SIGTERM, signal.SIGHUP)
_controller_stop = None  # the stop signal a pytest-xdist controller took


@pytest.hookimpl(optionalhook=True)
def pytest_xdist_setupnodes(config, specs):
    """In pytest-xdist's controller, before it starts its workers."""
    _take_stops_in_the_controller()


def _take_stops_in_the_controller():
    """SIGTERM and SIGHUP, where they are at their default action: the
    controller passes the stop on to its workers and goes on, so that it
    writes the summary and the junit file of what they report. A second
    stop (GNU timeout's to the process group) is the same stop."""
    for sig in _STOPS:
        with contextlib.suppress(ValueError, OSError):
            if signal.getsignal(sig) == signal.SIG_DFL:
                signal.signal(sig, _stop_in_the_controller)


def _stop_in_the_controller(signum, frame):
    global _controller_stop
    if _controller_stop is not None:
        return
    _controller_stop = signum
    for pid in _children():
        with contextlib.suppress(OSError):
            os.kill(pid, signum)


def _children():
    """The controller's child processes: its workers (pytest-xdist starts
    each as a child of its own), as /proc shows them."""
    me, pids = os.getpid(), set()
    for name in os.listdir("/proc"):
        if name.isdigit():
            with contextlib.suppress(OSError, IndexError, ValueError), open(f"/proc/{name}/stat") as f:
                if int(f.read().rpartition(")")[2].split()[1]) == me:
                    pids.add(int(name))
    return pids


@pytest.hookimpl(tryfirst=True)
def pytest_sessionfinish(session, exitstatus):
    if _controller_stop is not None and session.exitstatus == 0:
        session.exitstatus = 128 + _controller_stop  # a stopped run never ends as a success


def _take_stops_in_a_worker():
    """In a pytest-xdist worker: SIGTERM and SIGHUP, where they are at their
    default action, are the package's stop from the start (in a plain run,
    from the first ECU's start), so that a worker that takes one in a test
    that uses no ECU reports that test's failure and goes on, as its
    controller waits for its reports. Between tests, where the worker waits
    on its controller, the stop's SystemExit is not raised: the later
    tests' fixtures raise it."""
    from . import lifetime
    for sig in _STOPS:
        with contextlib.suppress(ValueError, OSError):
            if signal.getsignal(sig) == signal.SIG_DFL:
                signal.signal(sig, _stop_in_a_worker)
    lifetime.install()


def _stop_in_a_worker(signum, frame):
    __tracebackhide__ = True
    from . import lifetime
    if lifetime.pytest_test() is not None:
        lifetime._on_stop(signum, frame)  # raises the stop's SystemExit in the test
        return
    with contextlib.suppress(SystemExit):
        lifetime._on_stop(signum, frame)


def _end_with_the_controller():
    """In a pytest-xdist worker: SIGTERM once the controller has ended.
    A controller ended by a signal (a CI job's SIGTERM to it alone) tells
    its workers nothing, and a worker in a test that waits on its ECU would
    wait on; with SIGTERM it ends as a script does on SIGTERM, its ECUs
    killed at once (Linux's parent-death signal, prctl(PR_SET_PDEATHSIG))."""
    import ctypes
    import signal
    parent = os.getppid()
    libc = ctypes.CDLL(None, use_errno=True)
    if libc.prctl(_PR_SET_PDEATHSIG, signal.SIGTERM, 0, 0, 0) != 0:
        return
    if os.getppid() != parent:  # the controller ended before the signal was set
        os.kill(os.getpid(), signal.SIGTERM)


_PR_SET_PDEATHSIG = 1


def _bridge(config):
    """An ECU on the directed clock and a running bridge on it, as a
    context: the bridge closes and the ECU stops at its end."""
    import contextlib
    from .canbridge import CanBridge
    from .ecu import Vecu

    @contextlib.contextmanager
    def made():
        with Vecu(directed=True) as ecu, CanBridge(ecu, paced=not config.getoption("vecu_unpaced")) as bridge:
            bridge.run()
            yield bridge
    return made()


@pytest.fixture(scope="module")
def _vecu_module_bridge(request):
    with _bridge(request.config) as bridge:
        yield bridge


@pytest.fixture(scope="session")
def _vecu_session_bridge(request):
    with _bridge(request.config) as bridge:
        yield bridge


def _scope(request):
    marker = request.node.get_closest_marker("vecu")
    scope = marker.kwargs.get("scope", "function") if marker is not None else "function"
    if scope not in _SCOPES:
        raise pytest.UsageError(f"vecu(scope={scope!r}): the scope is one of {', '.join(_SCOPES)}")
    return scope


@pytest.fixture
def vecu_bridge(request):
    """An ECU on the directed clock (`vecu_bridge.ecu`, a vecuclient.ecu.Vecu)
    and a CAN bridge stepping it in the background, paced unless
    --vecu-unpaced: the test's own, closed and stopped after it, or, for a
    test marked vecu(scope="module") or vecu(scope="session"), one shared
    by the module's or the session's tests so marked. A crash of the ECU
    fails the running test, named in its report."""
    scope = _scope(request)
    if scope == "function":
        with _bridge(request.config) as bridge:
            request.node.stash.setdefault(_ECUS, []).append((bridge.ecu, False))
            yield bridge
        return
    bridge = request.getfixturevalue(f"_vecu_{scope}_bridge")
    ecu = bridge.ecu
    if not ecu.running():
        pytest.fail(f"the {scope}'s ECU has ended: {_end_of(ecu)}", pytrace=False)
    request.node.stash.setdefault(_ECUS, []).append((ecu, True))
    yield bridge


@pytest.fixture
def vecu_key(request):
    """key(level, seed) -> bytes for uds.unlock(): the --vecu-key LEVEL=HEX
    given for the level; a suite with a seed-and-key algorithm defines its
    own vecu_key fixture returning such a function."""
    keys = {}
    for item in request.config.getoption("vecu_key"):
        level, sep, key = item.partition("=")
        try:
            keys[int(level, 0)] = bytes.fromhex(key)
        except ValueError:
            sep = ""
        if not sep:
            raise pytest.UsageError(f"--vecu-key {item!r}: LEVEL=HEX, such as 1=01020304")

    def key(level, seed):
        if level not in keys:
            raise LookupError(f"no key for security level {level}: give it with --vecu-key {level}=HEX, or "
                              f"define a vecu_key fixture that returns key(level, seed)")
        return keys[level]
    return key


@pytest.fixture
def uds(vecu_bridge, vecu_key):
    """A vecuclient.testers.Uds on vecu_bridge, sending on 0x740, taking
    0x760: ask(request) returns the final answer as hex text (past response
    pending) or None, and raises a crash of the ECU, named; unlock(level)
    sends vecu_key's key. `uds.tester` is scapy's ISO-TP socket."""
    from .testers import Uds
    with Uds(vecu_bridge, key=vecu_key) as tester:
        yield tester


@pytest.fixture(scope="module")
def test_network():
    """(net, ecu): a vecuclient.netns.TestNetwork (the peer at
    160.48.199.100/16) and an ECU on it (160.48.199.30), one per module;
    needs root (network namespaces), else the test is skipped, saying so."""
    if os.geteuid() != 0:
        pytest.skip("test_network needs root (network namespaces): run the suite as root")
    from . import netns, veth
    from .ecu import Vecu
    with netns.TestNetwork(peer_ip=PEER_IP) as net, veth.veth_bin(), Vecu() as ecu:
        yield net, ecu


def _end_of(ecu):
    """How a shared ECU ended, in words."""
    how = ecu._unasked_end(wait_s=2.0)
    if how is None:
        code = ecu.proc.poll()
        how = f"the ECU (process {ecu.proc.pid}) ended with {code}"
    return how


@pytest.hookimpl(hookwrapper=True)
def pytest_runtest_makereport(item, call):
    outcome = yield
    if call.when != "call":
        return
    report = outcome.get_result()
    for ecu, shared in item.stash.get(_ECUS, ()):
        if ecu.running():
            continue
        if shared:
            how, text = _end_of(ecu), "the ECU this test shares ended while it ran: "
        else:
            how, text = ecu._unasked_end(wait_s=2.0), "the ECU of this test ended while it ran: "
            if how is None:
                continue  # the test ended it itself, or a stop's kill (the stop fails the test)
        raised = threading.get_ident() in ecu._end_raised_to  # by a call of the test's (Uds.ask())
        ecu._end_raised()  # named here: the fixture's end does not raise it again
        if report.failed and raised:
            continue  # the test's own failure names it (a request to the ECU, say)
        if report.failed:
            report.longrepr = f"{text}{how}\n\n{report.longreprtext}"
        else:
            report.outcome = "failed"
            report.longrepr = text + how
