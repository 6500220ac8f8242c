"""The test side of the harness: everything of vecuclient.ecu (the starter,
the tool link, the directed clock, the process's memory) under the name the
tests import, plus what only tests use: DirectedCase, WorkerSends,
wait_for_line, wait_until, die_with_test, signal_takers, assert_one_signal_taker,
wait_until_takes_can_requests, and the stack dump of a test that hangs.
"""

import os
import signal
import struct
import sys
import time
import unittest

# Scripts that put only this folder on the path (the benches) find the package beside it.
try:
    import vecuclient  # noqa: F401  (on the path already)
except ImportError:
    sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "client", "python"))

from vecuclient import lifetime  # noqa: E402
from vecuclient.ecu import *  # noqa: E402,F401,F403
from vecuclient.ecu import DirectedClock, EventReceiver, LinkError, ProcessMemory, start_vecu  # noqa: E402,F401
from vecuclient.link import _as_bytes, _Stream  # noqa: E402,F401
from vecuclient.resets import _DCM_CAN_MODE, _DCM_CHANNELS, _DCM_FULL_COM, _EV_STATE, _STARTED  # noqa: E402

# Shortly before ctest's time-out ends a hanging test (without a word), the
# stacks of its threads go to standard error.
if os.environ.get("VECU_TEST_TIMEOUT"):
    import faulthandler
    faulthandler.dump_traceback_later(max(float(os.environ["VECU_TEST_TIMEOUT"]) - 15, 1))



class DirectedCase(unittest.TestCase):
    """Tests that share one process per class: cls.ecu and cls.link, the
    clock (cls.clock, driven with ticks()) and the process's memory
    (cls.memory, writable when WRITABLE), all ending with the class. The
    first tick of setUpClass leaves automatic mode; with DIRECTED_START the
    process starts in directed mode and never runs an automatic tick."""

    WRITABLE = False
    DIRECTED_START = False

    @classmethod
    def setUpClass(cls):
        cls.start_process()
        cls.ticks(1)

    @classmethod
    def start_process(cls):
        cls.ecu = start_vecu(cls, directed=cls.DIRECTED_START)
        cls.link = cls.ecu.link
        cls.clock = DirectedClock(cls.link)
        cls.memory = ProcessMemory(cls.ecu.proc.pid, writable=cls.WRITABLE)
        cls.addClassCleanup(cls.memory.close)

    @classmethod
    def ticks(cls, n):
        cls.clock.ticks(n)


def process_cpu_s(pid):
    """Processor time (utime + stime) of a whole process, all its threads,
    ended ones too, in s."""
    with open(f"/proc/{pid}/stat") as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


def blocked_signals(pid):
    """Each thread (id) of process `pid` -> its blocked signals as
    /proc/PID/task/*/status says (SigBlk, bit n-1 for signal n); a thread
    that ends meanwhile is left out."""
    masks = {}
    for tid in os.listdir(f"/proc/{pid}/task"):
        try:
            with open(f"/proc/{pid}/task/{tid}/status") as f:
                masks[int(tid)] = next(int(line.split()[1], 16) for line in f if line.startswith("SigBlk:"))
        except FileNotFoundError:
            continue
    return masks


def signal_takers(pid, sig):
    """The threads (ids) of process `pid` that have signal `sig` unblocked."""
    return {tid for tid, blocked in blocked_signals(pid).items() if not blocked & (1 << (sig - 1))}


# What a thread's SigBlk shows while it blocks every signal for a moment (the
# library's sections that hold a lock a handler takes): every signal but
# those that cannot be blocked (SIGKILL, SIGSTOP) or that the C library keeps
# for itself (32, 33).
_EVERY_SIGNAL_BLOCKED = ((1 << 64) - 1) & ~sum(1 << (n - 1) for n in (signal.SIGKILL, signal.SIGSTOP, 32, 33))


# Signals the process leaves to their default action (Ctrl-\ and Ctrl-Z at a
# terminal among them).
DEFAULT_ACTION_SIGNALS = (signal.SIGQUIT, signal.SIGTSTP, signal.SIGUSR1, signal.SIGALRM)


def assert_one_signal_taker(test, pid, guard_s=60.0):
    """In running ECU `pid`, one thread besides main takes the stop signals
    (SIGINT, SIGTERM, SIGHUP) and the library's kick (SIGRTMIN+1): core 0's
    application thread (docs/runtime.md, "Which threads take the signals");
    it takes the signals left to their default action too, so these do what
    they do to any process. Read from one look at every thread's mask, at a
    moment when no thread passes through a section that blocks every signal
    (its own mask is not seen then); `guard_s` only ends a look at an ECU
    that never leaves one."""
    deadline = time.monotonic() + guard_s
    while True:
        masks = blocked_signals(pid)
        if not any(blocked & _EVERY_SIGNAL_BLOCKED == _EVERY_SIGNAL_BLOCKED for blocked in masks.values()):
            break
        test.assertLess(time.monotonic(), deadline, "a thread of the ECU blocks every signal for good")
        time.sleep(0.001)
    takers = {sig: {tid for tid, blocked in masks.items() if not blocked & (1 << (sig - 1))}
              for sig in (signal.SIGTERM, signal.SIGINT, signal.SIGHUP, signal.SIGRTMIN + 1)}
    test.assertEqual(len(takers[signal.SIGTERM]), 1, takers)
    test.assertNotIn(pid, takers[signal.SIGTERM])  # not the main thread
    for sig, threads in takers.items():
        test.assertEqual(threads, takers[signal.SIGTERM], sig)
    (core0,) = takers[signal.SIGTERM]
    blocked = {sig.name for sig in DEFAULT_ACTION_SIGNALS if masks[core0] & (1 << (sig - 1))}
    test.assertEqual(blocked, set(), f"core 0's application thread {core0} blocks them")


def takes_can_requests(ecu, controller, address):
    """Whether the start of `ecu` takes requests on CAN, as a CAN bridge's
    follow_reset() tells it (vecuclient.resets): `controller` (a device id)
    has started, and the diagnostic manager is in full communication on its
    CAN channel, read from the process's memory at `address`."""
    err, data = ecu.link.read_state(controller, _EV_STATE)
    if err != 0 or len(data) < 4:
        raise LinkError(f"reading the controller's state answered {err}, {data!r}")
    if struct.unpack_from("<I", data)[0] != _STARTED:
        return False
    with ProcessMemory(ecu.proc.pid, addresses={_DCM_CHANNELS: address}) as memory:
        return memory.read(_DCM_CHANNELS, _DCM_CAN_MODE) == _DCM_FULL_COM


def wait_until_takes_can_requests(ecu, controller, address, guard_s):
    """Returns as soon as the start of `ecu`, which runs on its own clock,
    takes requests on CAN (takes_can_requests()); `guard_s` only ends a
    wait on an ECU that hangs."""
    deadline = time.monotonic() + guard_s
    while not takes_can_requests(ecu, controller, address):
        if time.monotonic() > deadline:
            raise AssertionError("the ECU's start did not take requests on CAN")
        time.sleep(0.005)


# How long a test waits for what another thread, a peer or a process does in
# host time (a capture, a worker's frame, a peer's line): only a hang lasts
# so long, however loaded the host.
HANG_GUARD_S = 120.0


def wait_until(pred, what, step=None, guard_s=HANG_GUARD_S, pause=0.005):
    """pred()'s first true value, asked again every `pause` s (after
    step(), when given, which runs the ECU on meanwhile). Decided by pred
    alone: `guard_s` only ends a wait on a hang, with AssertionError(what)."""
    deadline = time.monotonic() + guard_s
    while True:
        got = pred()
        if got:
            return got
        if time.monotonic() > deadline:
            raise AssertionError(f"{what} (after {guard_s:.0f} s)")
        if step is not None:
            step()
        time.sleep(pause)


def die_with_test(parent=os.getpid()):
    """For Popen's preexec_fn: the child gets SIGKILL when the thread that
    started it ends, however the process ends (a ctest time-out kills the
    test with SIGKILL, so no clean-up of its own runs), and no ECU keeps
    spinning on the cores after its test is gone. Vecu starts its process
    from the package's starting thread, which lives as long as the process
    (vecuclient.lifetime)."""
    lifetime.in_child(parent)


def wait_for_line(path, timeout=HANG_GUARD_S):
    """The text of a file once it ends in a newline (as a port file is
    written); `timeout` only ends a wait on a process that hangs."""
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        if os.path.exists(path):
            with open(path, encoding="ascii") as f:
                text = f.read()
            if text.endswith("\n"):
                return text
        time.sleep(0.02)
    raise AssertionError(f"{path} did not appear")




class WorkerSends:
    """The frames the CAN driver handed to the controllers' workers (their
    "Write" events with result OK) and not yet reported sent ("Tx"). The
    workers send on their own threads, in host time, so a directed request
    can answer with a frame still unsent and the next request's ticks run
    with the frame late by as many milliseconds as the host was late: a
    transmission deadline expires. A test that calls wait() after each
    request of at most 10 ticks (one pass of the driver's 10 ms write task)
    has every frame of a request confirmed at the next write pass, as a bus
    would have it, on any host. Subscribe before the first frame is written
    (a process started directed): a report seen without its write would
    leave the count wrong."""

    EV_WRITE, EV_TX = 3, 4
    WRITE_OK = 1
    TIMEOUT = 60.0  # only ends a test whose worker hangs

    def __init__(self, link, devs):
        self.link = link
        self.unsent = 0
        self.events = EventReceiver()
        for dev in devs:
            for event in (self.EV_TX, self.EV_WRITE):  # reports first: no report of a seen write is missed
                if link.subscribe(self.events.port, dev, event) != 0:
                    self.events.close()
                    raise LinkError("subscribing to the controllers' events failed")

    def close(self):
        self.events.close()

    def _take(self, timeout):
        """Reads one event; False when none came in time."""
        try:
            msg = self.events.read(timeout if self.events.stream else max(timeout, 5.0))
        except LinkError:
            return False
        if msg.id == self.EV_WRITE and struct.unpack_from("<2I", msg.data)[1] == self.WRITE_OK:
            self.unsent += 1
        elif msg.id == self.EV_TX:
            self.unsent -= 1
        return True

    def wait(self):
        """Returns once every frame written so far has been reported sent."""
        self.link.echo()  # the server pushes every event queued before it answers: all writes of the request
        while self._take(0.002):
            pass
        deadline = time.monotonic() + self.TIMEOUT
        while self.unsent > 0:
            if time.monotonic() > deadline:
                raise AssertionError(f"the controllers' workers did not send {self.unsent} frames")
            self._take(0.05)


