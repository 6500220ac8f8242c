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
beyond this module, takes it from its session's start, passes it on to its
workers, also to one it starts later (_take_stops_in_the_controller()),
and goes on; each worker takes it as a plain run does, from its
pytest_configure on, one sent to it before then waiting there (it starts
with the stops blocked): the running test fails with the stop's
SystemExit, its ECUs are killed, the later tests' fixtures start nothing,
and the fixtures end (_take_stops_in_a_worker()). The controller writes its
summary and the junit file once the workers have ended, and ends with
pytest's code, or with the stop's (128 + the signal) where pytest's would
be 0; a first one that comes after the summary ends it by the signal
(_after_the_summary()). A worker gets SIGTERM once its controller has ended
(_end_with_the_controller()): a controller killed outright (SIGKILL) leaves
no worker waiting on an ECU.

A thread's error that the package keeps quiet in a script (a stop's
SystemExit, its ECU ended) is as quiet while pytest runs a test, where
pytest's threading.excepthook would show it in its warnings summary
(_a_phase()).
"""

import contextlib
import functools
import os
import signal
import sys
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
        _take_stops_in_a_worker(config.workerinput.get("vecuclient_held_stops", ()))


_STOPS = (signal.SIGTERM, signal.SIGHUP)
_controller_stops = []   # the stop signals a pytest-xdist controller takes (those at their default action)
_controller_stop = None  # the stop signal it took
_told = set()            # the workers it has passed the stop on to
_held = False            # its main thread holds its stops blocked, as it starts a worker
_starting = False        # it starts its workers (xdist's pytest_sessionstart)


@pytest.hookimpl(hookwrapper=True, tryfirst=True)
def pytest_sessionstart(session):
    """In pytest-xdist's controller the stops are taken from the session's
    start; xdist's own pytest_sessionstart starts the workers."""
    global _starting
    if session.config.pluginmanager.getplugin("dsession") is not None:
        _take_stops_in_the_controller()
    _starting = True
    yield
    _starting = False
    _release()


def _take_stops_in_the_controller():
    """SIGTERM and SIGHUP, where they are at their default action and not
    blocked: the controller passes the stop on to its workers and goes on,
    so that it writes the summary and the junit file of what they report.
    A second stop (GNU timeout's to the process group) is the same stop.

    A worker starts with the stops blocked, as the controller holds them
    while it starts one (_hold()), and takes them from its
    pytest_configure on (_take_stops_in_a_worker()): one sent to it
    before then waits, where the default action would kill it. While the
    main thread holds them, a thread of the controller's own takes them
    for it, and Python runs the handler in the main thread."""
    blocked = signal.pthread_sigmask(signal.SIG_BLOCK, [])
    for sig in _STOPS:
        with contextlib.suppress(ValueError, OSError):
            if signal.getsignal(sig) == signal.SIG_DFL and sig not in blocked:
                signal.signal(sig, _stop_in_the_controller)
                _controller_stops.append(sig)
    if _controller_stops:
        threading.Thread(target=threading.Event().wait, name="vecuclient-stops", daemon=True).start()


def _hold():
    """Before a worker's start: the controller's stops blocked in its main
    thread, which starts the workers (the new process inherits the mask)."""
    global _held
    if _controller_stops and threading.current_thread() is threading.main_thread():
        signal.pthread_sigmask(signal.SIG_BLOCK, _controller_stops)
        _held = True


def _release():
    global _held
    if _held:
        _held = False
        signal.pthread_sigmask(signal.SIG_UNBLOCK, _controller_stops)


@pytest.hookimpl(optionalhook=True)
def pytest_xdist_setupnodes(config, specs):
    """In pytest-xdist's controller, before it starts its workers (until
    its pytest_sessionstart has ended)."""
    _hold()


@pytest.hookimpl(optionalhook=True)
def pytest_testnodedown(node, error):
    if error is not None:
        _hold()  # xdist may start a worker in place of this one


@pytest.hookimpl(optionalhook=True)
def pytest_xdist_newgateway(gateway):
    """A worker has started: one started after the stop is told of it too."""
    if not _starting:
        _release()  # a worker started in place of a crashed one
    if _controller_stop is not None:
        _tell_the_workers()


@pytest.hookimpl(optionalhook=True)
def pytest_configure_node(node):
    node.workerinput["vecuclient_held_stops"] = [int(sig) for sig in _controller_stops]


def _stop_in_the_controller(signum, frame):
    global _controller_stop
    if _controller_stop is None:
        _controller_stop = signum
    _tell_the_workers()


def _tell_the_workers():
    for pid in _children() - _told:
        _told.add(pid)
        with contextlib.suppress(OSError):
            os.kill(pid, _controller_stop)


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


def _lifetime():
    """vecuclient.lifetime where the suite has imported it (a test that
    uses no ECU imports nothing of the package)."""
    return sys.modules.get(f"{__package__}.lifetime")


@pytest.hookimpl(hookwrapper=True, tryfirst=True)
def pytest_runtest_protocol(item, nextitem):
    """Each test after a stop has a stop's bound of its own (the package's
    end of a stopped process that goes on waiting)."""
    lifetime = _lifetime()
    if lifetime is not None:
        lifetime.hold_off_stop_end()
    yield


@pytest.hookimpl(hookwrapper=True, tryfirst=True)
def pytest_sessionfinish(session, exitstatus):
    lifetime = _lifetime()
    # No end by a stop's bound while the workers end and pytest writes its
    # summary and the junit file.
    with lifetime.stop_end_held() if lifetime is not None else contextlib.nullcontext():
        yield
    if _controller_stops:
        _after_the_summary(session)


def _after_the_summary(session):
    """In the controller, once pytest has written its summary and the junit
    file: a stopped run never ends as a success, and a stop from here to
    the process's end (Python runs no handler in its last moments) ends it
    by the signal's default action, the summary flushed first. After a
    stop taken before, a later one is the same stop."""
    for stream in (sys.stdout, sys.stderr):
        with contextlib.suppress(Exception):
            stream.flush()
    for sig in _controller_stops:
        with contextlib.suppress(ValueError, OSError):
            signal.signal(sig, signal.SIG_DFL if _controller_stop is None else signal.SIG_IGN)
    _release()
    if _controller_stop is not None and session.exitstatus == 0:
        session.exitstatus = 128 + _controller_stop


def _take_stops_in_a_worker(held):
    """In a pytest-xdist worker: SIGTERM and SIGHUP, where they are at their
    default action, are the package's stop from the start (in a plain run,
    from the first ECU's start), so that a worker that takes one in a test
    that uses no ECU reports that test's failure and goes on, as its
    controller waits for its reports. The stop's SystemExit is raised only
    while pytest runs a test's setup, call or teardown (_a_phase()):
    elsewhere, where the worker sends a report to its controller or waits
    on it, it is kept, and the test's own code or a later test's fixtures
    raise it. `held`: the stops the worker started with blocked (one sent
    before is taken here)."""
    from . import lifetime
    for sig in _STOPS:
        with contextlib.suppress(ValueError, OSError):
            if signal.getsignal(sig) == signal.SIG_DFL:
                signal.signal(sig, _stop_in_a_worker)
    lifetime.install()
    if held:
        signal.pthread_sigmask(signal.SIG_UNBLOCK, held)


def _stop_in_a_worker(signum, frame):
    __tracebackhide__ = True
    from . import lifetime
    if _in_a_phase:
        lifetime._on_stop(signum, frame)  # raises the stop's SystemExit in the test
        return
    with contextlib.suppress(SystemExit):
        lifetime._on_stop(signum, frame)


_in_a_phase = False  # pytest runs a test's setup, call or teardown


@pytest.hookimpl(hookwrapper=True, trylast=True)
def pytest_runtest_setup(item):
    yield from _a_phase()


@pytest.hookimpl(hookwrapper=True)
def pytest_runtest_call(item):
    yield from _a_phase()


@pytest.hookimpl(hookwrapper=True)
def pytest_runtest_teardown(item, nextitem):
    yield from _a_phase()


def _a_phase():
    """A test's setup, call or teardown. pytest takes the errors that end
    threads meanwhile (its threading.excepthook, which reports each in its
    warnings summary): inside it, a thread that the package ends quietly
    in a script (a stop's SystemExit, its ECU ended) ends as quietly here."""
    global _in_a_phase
    hook = threading.excepthook
    threading.excepthook = functools.partial(_quiet_or, hook)
    _in_a_phase = True
    try:
        yield
    finally:
        _in_a_phase = False
        threading.excepthook = hook


def _quiet_or(hook, args):
    """pytest's threading.excepthook `hook`, but for a thread's end that the
    package keeps quiet (a suite that has not imported the package yet has
    none; the plugin imports nothing of it for a test that uses none)."""
    lifetime = _lifetime()
    (hook if lifetime is None else lifetime.quieted(hook))(args)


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
