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

A shared ECU that ends while a test runs (a crash) fails that test, with
the crash named in its report (pytest_runtest_makereport); the tests after
it that use that ECU fail at their setup, naming it again.

Nothing of the package beyond this module is imported until a fixture is
set up: pytest-xdist's controller, which runs no test, starts nothing and
sets no signal handler. A worker gets SIGTERM once its controller has ended
(_end_with_the_controller()), so a SIGTERM to the controller alone ends the
workers' ECUs at once.
"""

import os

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
    """key(level, seed) -> bytes for uds.unlock(): the --vecu-key of the level."""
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
    from .testers import Uds
    with Uds(vecu_bridge, key=vecu_key) as tester:
        yield tester


@pytest.fixture(scope="module")
def test_network():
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
        if not shared or ecu.running():
            continue
        how = _end_of(ecu)
        ecu._end_raised()  # named here: the fixture's end does not raise it again
        text = f"the ECU this test shares ended while it ran: {how}"
        if report.failed:
            report.longrepr = f"{text}\n\n{report.longreprtext}"
        else:
            report.outcome = "failed"
            report.longrepr = text
