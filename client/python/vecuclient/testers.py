"""The testers of a CAN bridge (vecuclient.canbridge): scapy's ISO-TP
socket as CanBridge.tester() opens it, and what it needs of scapy's
internals. Tester (_tester_class()) is scapy's ISOTPSoftSocket with the
script's Ctrl-C taken as the script's (_waits, _requests), its close whole
(_drop_queued, _close_timers), and its time-outs counted in the bridge's ECU
time (_ecu_timed_class()); _Traffic counts what it sent and received, for
the wait for an answer still owed after a Ctrl-C. TesterHost is the part of
CanBridge that builds a tester and waits for that answer; CanBridge
inherits it. This module stands below vecuclient.canbridge and imports
nothing that imports it: a tester reaches its bridge only as the object it
is attached to (`impl.bridge`, Tester._attach()).

What the tester relies on of scapy and python-can, each beside the test of
tests/system/test_bridge_testers.py that fails should it change:
- scapy's socket pool asks each of its python-can sockets'
  `_matches_filters()` before it queues a frame for it (the tester's
  filter: test_a_testers_filter_is_its_sockets_own).
- scapy's socket pool puts the union of its sockets' python-can `filters`
  on the bus it shares among a channel's sockets, as it builds the bus and
  whenever a socket registers, and never narrows it when one leaves; the
  tester's CAN socket reports a filter that passes every frame
  (test_a_scripts_own_filtered_socket_leaves_the_testers_hearing).
- scapy's ISOTPSocketImplementation keeps its flow-control and
  consecutive-frame time-outs as `tx_timeout_handle` and
  `rx_timeout_handle`, set when it arms them, ends them in
  `_tx_timer_handler()` and `_rx_timer_handler()`, and names its states
  ISOTP_WAIT_FC, ISOTP_WAIT_FIRST_FC and ISOTP_WAIT_DATA
  (test_a_multi_frame_exchange_outlasts_a_bridge_standing_still_between_its_frames,
  test_a_tester_closed_halfway_through_an_exchange_leaves_no_time_out).
- scapy's ObjectPipe (a tester's rx_queue and tx_queue) reads one byte
  of its fileno() in recv() before it takes an item, so a recv() on a
  descriptor set not to block raises BlockingIOError with nothing taken
  (_drop_queued; test_a_testers_close_never_waits_on_a_queue_another_thread_drains
  of tests/system/test_tester_ctrl_c.py).
- scapy's sniff() (and sr(), sr1() through it) waits in the select() of
  its socket's class, and takes a KeyboardInterrupt raised anywhere in
  its work (its send, that select(), its receive, its match of an
  answer) for "stop": the tester notes it (by SIGINT's handler, Python's
  own wrapped for the call, else in select()) and raises it again once
  scapy's wait has returned (test_tester_ctrl_c.py's
  test_ctrl_c_while_the_tester_waits_is_the_scripts_keyboard_interrupt and
  test_a_ctrl_c_anywhere_in_scapys_request_is_the_scripts_keyboard_interrupt).
- scapy's sniff(), and sr() and sr1() through it, waits in the select()
  of its socket's class and drops a socket whose recv() raises EOFError;
  ISOTPSoftSocket's select() waits on its implementation's `rx_queue`
  pipe, and its recv() reads through recv_raw(); the implementation's
  finalizer calls its close() again (a closed tester's waits end, and
  nothing is reported at the end:
  test_closing_a_tester_ends_the_waits_on_it_and_the_script_after_its_last_line
  of tests/system/test_script_end_bridge.py).
- scapy's ISOTPSocketImplementation hands every frame it sends to its CAN
  socket through `can_send()` (the tester sends none once closed:
  test_what_scapy_receives_or_sends_as_a_tester_closes_is_no_warning of
  tests/system/test_script_end_bridge.py).
"""

import contextlib
import errno
import functools
import operator
import os
import signal
import sys
import threading
import time

from . import lifetime
from .link import hidden_from_reports

# pytest leaves this module's frames out of the report of a failure it
# raises, or of a signal's exception (vecuclient.link.hidden_from_reports()).
__tracebackhide__ = hidden_from_reports

# A frame's identifier on the controller side carries this bit when it is an
# extended one (canbridge.EXTENDED).
EXTENDED = 0x80000000


class TesterHost:
    """CanBridge's part in its testers: building one (tester()), and the
    wait, after a Ctrl-C, for the answer still owed to the request it cut
    short (Tester._drop_late_answers). CanBridge inherits it; it uses the
    bridge's lock, record, stepping and failure (see vecuclient.canbridge)."""

    def _build_tester(self, tx_id, rx_id, controller, isotp):
        """tester()'s socket, on a CAN socket of its own (its impl.can_socket)."""
        from scapy.contrib.cansocket_python_can import PythonCANSocket

        # scapy's pool puts the union of its sockets' python-can filters on
        # the bus it shares among its sockets on the channel (as it builds
        # that bus, and whenever a socket registers there), and python-can's
        # poll of that bus drops the frames they reject. The filter the
        # tester reports passes every frame: a socket of the script's own
        # with a filter (opened before the tester or after it) never makes
        # the shared bus drop the tester's frames, and the bus rejects
        # none, so that its poll, which hands out nothing past the first
        # frame it rejects, never lets the channel's traffic pile up in it.
        can_socket = PythonCANSocket(bustype="virtual", channel=self.channel(controller),
                                     can_filters=[_EVERY_FRAME])
        try:
            # The tester's own filter is its socket's test of a frame, which
            # scapy's pool asks before it queues a frame for the socket.
            can_socket.can_iface._matches_filters = _passes_only(rx_id)
            tester = _tester_class()(can_socket, tx_id=tx_id, rx_id=rx_id, **isotp)
        except BaseException:
            can_socket.close()
            raise
        try:
            _check_scapy_timer()
        except BaseException:
            tester.close()
            raise
        return tester
    def _await_answer_owed(self, traffic):
        """For a tester's send after a Ctrl-C (Tester._drop_late_answers):
        waits until the tester's traffic is settled (see _Traffic), counted
        in ECU time. When the bridge does not step in the background, it
        steps for the wait, paced as the bridge is, and is halted again
        after it: a tester that has nothing to wait for gives the ECU no
        time."""
        started = None  # whether the wait steps the bridge: decided once something is owed
        try:
            seen, deadline = None, None
            while True:
                with self.lock:
                    traffic.take(self.frames)
                    now = self.ecu_ms
                waits = traffic.settled(now)
                if waits is True:
                    return
                self._raise_error()
                if started is None:
                    started = self._loop is None
                    if started:
                        self.run()
                loop = self._loop
                if loop is None or not loop.is_alive():
                    return  # halted or closed meanwhile (another thread's doing): the ECU gets no more time
                # Only a hung ECU or lost frames end the wait here: the
                # limit counts from the last progress of what it waits for.
                if waits != seen:
                    seen, deadline = waits, time.monotonic() + 120.0
                elif time.monotonic() > deadline:
                    raise AssertionError(f"the tester's frames or the ECU's time ({now} ms) did not advance in "
                                         "120 s while it waited for the answer owed to a request a Ctrl-C cut short")
                time.sleep(0.002)
        finally:
            if started:
                self.halt()


def _built_apart(build, close):
    """build()'s result, built in a thread of its own for the main thread:
    a Ctrl-C (a KeyboardInterrupt in the main thread) reaches the caller
    while it waits, whatever its instant (lifetime.wait_in_main(): the
    build may wait for the main thread), and never cuts the build short.
    What the build makes after the caller has taken a Ctrl-C is closed
    (close(result)), by whichever of the two threads has it."""
    lock = threading.Lock()
    box = {}
    over = threading.Event()  # the box holds what the build made, or the build has closed it

    def run():
        lifetime.signals_elsewhere()
        try:
            try:
                result = build()
            except BaseException as e:
                box["error"] = e
                return
            with lock:
                if not box.get("left"):
                    box["result"] = result
                    return
        finally:
            over.set()
            lifetime.wake_main()
        close(result)

    builder = threading.Thread(target=run, name="can-bridge-build")
    try:
        try:
            builder.start()
        except RuntimeError:  # Python starts no more threads (some versions, once the main thread has ended)
            return build()
        lifetime.wait_in_main(over.is_set)
        builder.join()  # its last step
        if "error" in box:
            raise box["error"]
        return box["result"]
    except BaseException:
        with lock:
            box["left"] = True
            result = box.pop("result", None)
        if result is not None:
            close(result)
        raise


def _no_scapy():
    """The ModuleNotFoundError, saying where to find it, when this Python
    has no scapy (a tester is scapy's socket), else None."""
    try:
        import scapy.contrib.isotp  # noqa: F401
    except ModuleNotFoundError as e:
        if e.name != "scapy":
            raise
        return ModuleNotFoundError(
            f"a tester of vecuclient.canbridge needs scapy (module 'scapy'), which this Python ({sys.executable}) "
            f"does not have: Debian's /usr/bin/python3 with python3-can and python3-scapy has both "
            f"(apt install python3-can python3-scapy)", name="scapy")
    return None


# The highest of a tester's values (scapy takes them as they come, and
# fails on one beyond a byte only as it builds a frame, in its own thread).
_BYTE = 0xFF
_CAN_ID = 0x1FFFFFFF


def _refused_value(tx_id, rx_id, controller, controllers, isotp):
    """The TypeError or ValueError, naming the argument, for a value of
    tester()'s that is none it can send with, or None. An identifier may
    carry the controller side's EXTENDED mark."""
    checks = [("tx_id", tx_id, _CAN_ID), ("rx_id", rx_id, _CAN_ID), ("controller", controller, controllers - 1)]
    checks += [(name, isotp[name], _BYTE) for name in ("ext_address", "rx_ext_address", "bs", "stmin")
               if name in isotp and not (name.endswith("ext_address") and isotp[name] is None)]
    for name, value, highest in checks:
        try:
            number = operator.index(value)
        except TypeError:
            kind = "a whole number or None" if name.endswith("ext_address") else "a whole number"
            return TypeError(f"tester() argument {name!r} must be {kind}, not {type(value).__name__} {value!r}")
        if name.endswith("_id") and number > 0:
            number &= ~EXTENDED
        if not 0 <= number <= highest:
            shown = highest if highest <= _BYTE else f"0x{highest:X}"
            return ValueError(f"tester() argument {name!r} must be from 0 to {shown}, not {value!r}")
    return None


def _refused_keyword(isotp):
    """The TypeError scapy's ISOTPSoftSocket raises for a keyword in
    `isotp` it does not take, or None: tester() raises it before anything
    is built, so that its traceback ends at the caller's call."""
    import inspect

    from scapy.contrib.isotp import ISOTPSoftSocket

    init = ISOTPSoftSocket.__init__
    params = inspect.signature(init).parameters
    if any(p.kind is inspect.Parameter.VAR_KEYWORD for p in params.values()):
        return None
    for name in isotp:
        if name not in params:
            return TypeError(f"{init.__qualname__}() got an unexpected keyword argument {name!r}")
        if name in ("self", "can_socket"):  # tester() gives these
            return TypeError(f"{init.__qualname__}() got multiple values for argument {name!r}")
    return None


# A python-can filter that passes every frame, standard or extended.
_EVERY_FRAME = {"can_id": 0, "can_mask": 0}


def _passes_only(rx_id):
    """A tester's CAN socket's test of a frame: `rx_id`'s frames alone,
    standard or extended as the identifier is."""
    extended = rx_id > 0x7FF
    mask = 0x1FFFFFFF if extended else 0x7FF

    def passes(msg):
        return bool(msg.is_extended_id) == extended and (msg.arbitration_id ^ rx_id) & mask == 0
    return passes


def _ecu_ended_error(tx_id, rx_id, closed):
    """The OSError (EBADF) of a tester's call, or of tester(), once the
    bridge's ECU has ended. Where that end is the package's own kill on a
    SIGTERM or SIGHUP whose SystemExit is still left for the main thread,
    that SystemExit is raised instead."""
    __tracebackhide__ = True  # its traceback ends in the caller's code (pytest)
    lifetime.raise_if_stopped()
    what = f"the tester (sending on {tx_id:#x}, receiving {rx_id:#x})"
    return OSError(errno.EBADF, f"{what}{' is closed' if closed else ''}: its ECU has ended")


def _close_timers(impl):
    """Cancels the time-outs of scapy's ISO-TP implementation `impl`, once
    closed: scapy's close() cancels its polls but not these, and a pending
    one keeps scapy's timer thread running, which Python waits for at the
    end (for as long as the tester's fc_timeout or cf_timeout; on a bridge
    that stands still, a tester's time-out would wait on without end, see
    _ecu_timed_class)."""
    for name in ("rx_timeout_handle", "tx_timeout_handle"):
        handle = getattr(impl, name, None)
        if handle is not None:
            with contextlib.suppress(Exception):  # it has run, or was cancelled
                handle.cancel()
            setattr(impl, name, None)


def _drop_queued(pipe):
    """Drops what scapy's ObjectPipe `pipe` (a tester's rx_queue or
    tx_queue) holds, without ever waiting: its own clear() looks whether an
    item is queued and then reads the item's byte, and another thread that
    takes the item in between (scapy's timer thread sending a queued
    request, a wait on the tester in another thread) would leave that read
    waiting for good. Read here with the pipe's descriptor set not to
    block, a byte another thread took first ends the drop."""
    if pipe.closed:
        return
    fd = pipe.fileno()
    blocking = os.get_blocking(fd)
    os.set_blocking(fd, False)
    try:
        while True:
            try:
                pipe.recv()
            except BlockingIOError:
                return
    finally:
        os.set_blocking(fd, blocking)


# Held while a tester's time-out notes its ECU time, or looks at it, and
# while follow_reset() carries the notes over to the new start's time.
_TIME_NOTES = threading.RLock()


def _ecu_now(bridge):
    """The bridge's ECU time in ms; None once it will not advance any more
    (the bridge closed or failed, or its ECU's events ended). While
    follow_reset() carries the bridge's testers over to the new start, the
    old start's last instant."""
    if bridge._handing_over:
        return bridge.now()
    if bridge._stop.is_set() or bridge._ended or bridge.error is not None:
        return None
    return bridge.now()


# A Ctrl-C's KeyboardInterrupt that scapy's wait took in the tester's
# select() (Tester.select), in this thread.
_taken = threading.local()


def _no_wait_once_interrupted():
    """Inside a tester's wait that took a Ctrl-C, the tester neither waits
    nor sends again, so that scapy's retries end at once."""
    if getattr(_taken, "waits", 0) and _taken.interrupt:
        __tracebackhide__ = True
        raise KeyboardInterrupt


def _waits(call):
    """A tester's call that waits: scapy's sniff() (and sr(), sr1() through
    it) takes a Ctrl-C anywhere in its work (its send, its wait, its
    receive, its matching of an answer) for "stop" and returns what it
    has; here it is the script's KeyboardInterrupt, raised once scapy's
    wait has returned. One that cuts a wait short has the tester's next
    send first wait for the answer it still owes (Tester._drop_late_answers)."""
    @functools.wraps(call)
    def wait(self, *args, **kwargs):
        __tracebackhide__ = lifetime.hidden_from_a_signal  # a signal's traceback ends at the script's line ...
        self._refuse_if_forked()  # sniff() would take its recv()'s refusal for a socket to drop
        outer = getattr(_taken, "waits", 0) == 0
        if outer:
            _taken.interrupt = False
            _taken.whole = 0
        _taken.waits = getattr(_taken, "waits", 0) + 1
        try:
            if outer:
                _note_ctrl_c()
            with lifetime.cut_at_the_call():  # ... and is cut here (not in scapy's wait)
                result = call(self, *args, **kwargs)
            if outer and _taken.interrupt:
                raise KeyboardInterrupt
            return result
        except KeyboardInterrupt:
            self._cut_short = True
            raise
        finally:
            _taken.waits -= 1
            if outer:
                _unnote_ctrl_c()
    return wait


def _ctrl_c_in_a_wait(signum, frame):
    """SIGINT's handler while the main thread is in a tester's call that
    waits: Python's own, the Ctrl-C noted first for the call to raise again
    once scapy has taken it; inside a step that must not be cut halfway
    (_whole), raised once it is done."""
    _taken.interrupt = True
    if getattr(_taken, "whole", 0):
        return
    signal.default_int_handler(signum, frame)


class _whole:
    """`with _whole():` around a step of a tester's that a Ctrl-C must not
    cut halfway (a request counted and queued, a message's byte read and
    the message taken): inside a tester's wait in the main thread, a Ctrl-C
    that comes meanwhile is raised once the step is done."""

    def __enter__(self):
        _taken.whole = getattr(_taken, "whole", 0) + 1

    def __exit__(self, kind, value, tb):
        _taken.whole -= 1
        if not _taken.whole:
            _no_wait_once_interrupted()
        return False


def _note_ctrl_c():
    """In the main thread, where SIGINT has Python's own handler: that
    handler, noting each Ctrl-C (_ctrl_c_in_a_wait()), for the call. A
    handler of the script's own (a debugger's) is left as it is; scapy's
    select() is where its KeyboardInterrupt is noted then."""
    if threading.current_thread() is threading.main_thread() and \
            signal.getsignal(signal.SIGINT) is signal.default_int_handler:
        signal.signal(signal.SIGINT, _ctrl_c_in_a_wait)


def _unnote_ctrl_c():
    """Python's own SIGINT handler back after the call (both raise the same
    KeyboardInterrupt: a Ctrl-C taken meanwhile is never lost)."""
    if threading.current_thread() is threading.main_thread() and \
            signal.getsignal(signal.SIGINT) is _ctrl_c_in_a_wait:
        signal.signal(signal.SIGINT, signal.default_int_handler)


def _requests(call):
    """A tester's call that sends and waits for the answers (sr, sr1): late
    answers are waited for and dropped before scapy's wait begins, as at a
    send (see Tester._drop_late_answers), since with threaded=True scapy
    sends from a thread of its own once its wait has begun, and a late
    answer would reach that wait. A stop taken during the request ends it
    with the stop's SystemExit, whatever scapy did with the exception (its
    send swallows a SystemExit; lifetime.stop_ends_the_call)."""
    @functools.wraps(call)
    def request(self, *args, **kwargs):
        __tracebackhide__ = True  # a wrapper: a traceback ends in the caller's code or further in
        with lifetime.stop_ends_the_call():
            lifetime.raise_if_stopped()
            self._refuse_if_ended()
            self._drop_late_answers()
            return call(self, *args, **kwargs)
    return request


# The ECU's answer times, the longest of its sessions' (docs/interfaces.md,
# "Sessions"): P2 from a request to its answer, P2* from a response pending
# to the next answer; within a multi-frame answer, the ECU's next frame
# comes within N_Cr. SLACK covers the frames' way through the bridge (a
# step each way) and the ECU's main-function cycle. All in ECU time (ms).
P2_MS = 50
P2_STAR_MS = 5000
N_CR_MS = 1000
SLACK_MS = 50


class _Traffic:
    """What a tester sent and received, kept by hooks on its ISO-TP
    implementation (scapy's scheduler thread runs them; they hold no
    reference to the socket), and what the bridge recorded of it.

    The traffic is settled when the tester's requests have all gone out and
    reached the ECU, the tester has taken in every frame the ECU sent it,
    and no answer is owed any more: each request since the last settling
    has had its final answer (not a response pending), or the ECU's answer
    time has passed since the last frame either way (P2; P2* after a
    response pending; N_Cr within a multi-frame answer). A request the ECU
    does not answer (a suppressed positive response, one it ignored) costs
    that time once."""

    def __init__(self, impl):
        from scapy.contrib.isotp.isotp_soft_socket import ISOTP_IDLE, ISOTP_WAIT_DATA

        self.impl = impl
        self.idle, self.receiving = ISOTP_IDLE, ISOTP_WAIT_DATA
        self.lock = threading.Lock()
        self.queued = 0       # messages handed to the implementation to send
        self.begun = 0        # of them, taken up by its scheduler
        self.sent = 0         # frames it put on the bus (requests, flow controls)
        self.received = 0     # frames of rx_id it took in
        self.owed = 0         # requests without a final answer yet
        self.pending = False  # the last answer was a response pending
        self.bridge = None    # (next index into the bridge's frames, controller, tx_id, rx_id)
        self.injected = 0     # frames of tx_id the bridge put into the ECU
        self.answered = 0     # frames of rx_id the ECU sent
        self.last_ms = 0      # ECU time of the last of those frames either way
        self.closing = False  # the tester closes: nothing more reaches its rx_queue (stop())
        begin_send, can_send = impl.begin_send, impl.can_send
        on_can_recv, deliver = impl.on_can_recv, impl.rx_queue.send

        def counted(call, count):
            """`call`, counting each call it has taken up (failed or not) in `count`."""
            def wrapper(x):
                try:
                    call(x)
                finally:
                    with self.lock:
                        setattr(self, count, getattr(self, count) + 1)
            return wrapper

        def can_send_counted(load):
            can_send(load)  # a frame that could not be sent is not counted
            with self.lock:
                self.sent += 1

        def deliver_noted(item):
            msg = bytes(item[0])
            with self.lock:
                if self.closing:
                    return
                self.pending = len(msg) >= 3 and msg[0] == 0x7F and msg[2] == 0x78
                if not self.pending:
                    self.owed = max(self.owed - 1, 0)
                deliver(item)  # under the lock: none lands after stop()

        impl.begin_send = counted(begin_send, "begun")
        impl.on_can_recv = counted(on_can_recv, "received")
        impl.can_send = can_send_counted
        impl.rx_queue.send = deliver_noted

    def stop(self):
        """The tester closes: a message its implementation completes from
        here on (scapy's timer thread polls the tester's CAN socket on its
        own schedule) is dropped, not delivered to rx_queue."""
        with self.lock:
            self.closing = True

    def watch(self, frames, controller, tx_id, rx_id):
        """The bridge's record `frames` counts from now on (its lock held)."""
        self.bridge = (len(frames), controller, tx_id, rx_id)

    def queue(self):
        """A request about to be handed to the implementation."""
        with self.lock:
            self.queued += 1
            self.owed += 1
            self.pending = False

    def take(self, frames):
        """The bridge's frames recorded since the last call (its lock held)."""
        index, controller, tx_id, rx_id = self.bridge
        for f in frames[index:]:
            if f.controller != controller:
                continue
            ident = (f.can_id & 0x1FFFFFFF, bool(f.can_id & EXTENDED))
            if f.direction == "rx" and ident == (tx_id, tx_id > 0x7FF):
                self.injected += 1
            elif f.direction == "tx" and ident == (rx_id, rx_id > 0x7FF):
                self.answered += 1
            else:
                continue
            self.last_ms = max(self.last_ms, f.ecu_ms)
        self.bridge = (len(frames), controller, tx_id, rx_id)

    def settled(self, now):
        """True when settled; else what it waits for, which changes as the
        wait makes progress: the frames (their counts), or the ECU's time."""
        impl = self.impl
        with self.lock:
            if (self.begun < self.queued or impl.tx_state != self.idle or self.injected < self.sent
                    or self.received < self.answered):
                return ("frames", self.begun, impl.tx_state, self.sent, self.received, self.injected, self.answered)
            if impl.rx_state == self.receiving:
                bound = N_CR_MS
            elif self.owed:
                bound = P2_STAR_MS if self.pending else P2_MS
            else:
                bound = None
            if bound is None or now >= self.last_ms + bound + SLACK_MS:
                self.owed, self.pending = 0, False  # what is owed from here on is dropped
                return True
        return ("time", now)


@functools.cache
def _ecu_timed_class():
    """scapy's ISO-TP implementation, as a tester's: its time-outs count
    the ECU time of the tester's bridge (see EcuTimed)."""
    from scapy.contrib.isotp.isotp_soft_socket import (ISOTP_WAIT_DATA, ISOTP_WAIT_FC, ISOTP_WAIT_FIRST_FC,
                                                       ISOTPSocketImplementation, TimeoutScheduler)

    def armed(name):
        """The time-out handle scapy keeps as `name`: setting it, as scapy
        does when it arms the time-out, notes the bridge's ECU time then."""
        def get(impl):
            return impl.__dict__.get(name)

        def put(impl, handle):
            with _TIME_NOTES:
                impl.__dict__[name] = handle
                bridge = impl.bridge
                impl.__dict__[name + "_ms"] = None if handle is None or bridge is None else _ecu_now(bridge)
        return property(get, put)

    class EcuTimed(ISOTPSocketImplementation):
        """scapy's ISO-TP implementation, its fc_timeout (the wait for a
        flow control) and cf_timeout (for the next consecutive frame)
        counted in the ECU time of the tester's bridge: the ECU's frames
        come in ECU time, and a bridge that stands still for a while (a
        busy host, a halted bridge, a debugger) must not cost a message
        the ECU sent in time. scapy's timer counts wall time; when it
        fires, the time-out ends only if as much ECU time has passed since
        it was armed, and is armed again for what is left otherwise. So it
        ends once both have passed: on a paced bridge (ECU time at or
        behind wall time) when the ECU time has, on an unpaced one after
        the wall time, on a bridge halted or stepped by hand not while the
        ECU's time stands still. On a bridge whose ECU time will not
        advance any more (closed, failed, its ECU ended) and before the
        tester is on its bridge, scapy's wall time decides. The wait for the
        separation time between the tester's own consecutive frames is
        scapy's, in wall time."""

        rx_timeout_handle = armed("rx_timeout_handle")
        tx_timeout_handle = armed("tx_timeout_handle")
        bridge = None  # the tester's bridge, once the tester is on it (Tester._attach)

        def close(self):
            # scapy's finalizer closes the implementation again, at the
            # interpreter's end too: nothing is left to close then, and the
            # item the tester's close leaves in rx_queue is no message to
            # warn of ("RX queue not empty").
            if not self.closed:
                super().close()

        def can_send(self, load):
            # Frames go out on scapy's timer thread, which may have taken
            # one (a request from the queue, a flow control) just as the
            # tester closes: it goes out before the CAN socket leaves
            # scapy's pool, or not at all once the tester is closed (its
            # close waits here for a send under way), never onto a socket
            # gone from the pool, which scapy would warn of ("Socket ...
            # not found in pool").
            with self.sending:
                if not self.closed:
                    super().can_send(load)

        def _rx_timer_handler(self):
            if self.rx_state != ISOTP_WAIT_DATA or self._runs_out("rx_timeout_handle", self.cf_timeout,
                                                                  self._rx_timer_handler):
                super()._rx_timer_handler()

        def _tx_timer_handler(self):
            # Armed with fc_timeout in a wait for a flow control, with the
            # separation time while sending.
            if self.tx_state not in (ISOTP_WAIT_FC, ISOTP_WAIT_FIRST_FC) or self._runs_out(
                    "tx_timeout_handle", self.fc_timeout, self._tx_timer_handler):
                super()._tx_timer_handler()

        def _runs_out(self, name, timeout, handler):
            """Whether the time-out kept as `name`, whose wall time has
            passed, has its ECU time passed too; if not, it is armed again
            (as `name`, still counting from the ECU time it was first
            armed at) for the ECU time that is left."""
            with _TIME_NOTES:
                since = self.__dict__.get(name + "_ms")
                bridge = self.bridge
                now = None if self.closed or since is None or bridge is None else _ecu_now(bridge)
            if now is None:
                return True
            left_ms = timeout * 1000 - (now - since)
            if left_ms <= 0:
                return True
            handle = TimeoutScheduler.schedule(left_ms / 1000, handler)
            self.__dict__[name] = handle
            # Closed meanwhile: the close's _close_timers may have cancelled
            # the handle this one replaces.
            if self.closed:
                with contextlib.suppress(Exception):
                    handle.cancel()
            return False

    return EcuTimed


def _check_scapy():
    """What a tester relies on of scapy (the module's text): a version that
    no longer has it fails here, at the first tester, naming what is gone."""
    from scapy.automaton import ObjectPipe
    from scapy.contrib.isotp import isotp_soft_socket

    impl = getattr(isotp_soft_socket, "ISOTPSocketImplementation", None)
    wants = [(isotp_soft_socket, "ISOTPSocketImplementation"), (isotp_soft_socket, "ISOTP_WAIT_FC"),
             (isotp_soft_socket, "ISOTP_WAIT_FIRST_FC"), (isotp_soft_socket, "ISOTP_WAIT_DATA"),
             (isotp_soft_socket, "ISOTP_IDLE"), (ObjectPipe, "fileno"), (ObjectPipe, "recv")]
    if isinstance(impl, type):
        wants += [(impl, "_rx_timer_handler"), (impl, "_tx_timer_handler"), (impl, "can_send")]
    import can
    wants.append((can.BusABC, "_matches_filters"))  # python-can's test of a frame: the tester's filter
    gone = [f"{getattr(owner, '__name__', owner)}.{name}" for owner, name in wants if not hasattr(owner, name)]
    if gone:
        raise RuntimeError(f"this scapy lacks what a tester of vecuclient.canbridge relies on: {', '.join(gone)}")


_timer_checked = False


def _check_scapy_timer():
    """Once a tester runs, scapy's timer thread does: it has the name by
    which the script's end tells it from the script's threads (and closes
    the ISO-TP sockets it serves), or the first tester fails naming it."""
    global _timer_checked
    if _timer_checked:
        return
    if lifetime._scapy_timer() is None:
        raise RuntimeError(f"this scapy lacks what a tester of vecuclient.canbridge relies on: its ISO-TP timer "
                           f"thread named {lifetime.SCAPY_TIMER!r}, by which the script's end tells it from the "
                           f"script's threads")
    _timer_checked = True


@functools.cache
def _tester_class():
    """scapy's ISOTPSoftSocket, but for a Ctrl-C during its waits (see _waits)."""
    from scapy.automaton import ObjectPipe, select_objects
    from scapy.contrib.isotp import ISOTPSoftSocket

    _check_scapy()

    class Tester(ISOTPSoftSocket):
        """scapy's ISOTPSoftSocket, opened by CanBridge.tester(): a Ctrl-C
        during its waits is the script's KeyboardInterrupt, and an answer
        still owed to a request the Ctrl-C cut short is not taken for the
        next request's (see _drop_late_answers)."""

        sniff = _waits(ISOTPSoftSocket.sniff)
        sr = _requests(_waits(ISOTPSoftSocket.sr))
        sr1 = _requests(_waits(ISOTPSoftSocket.sr1))
        recv = _waits(ISOTPSoftSocket.recv)
        tshark = _waits(ISOTPSoftSocket.tshark)

        def __init__(self, *args, **kwargs):
            super().__init__(*args, **kwargs)
            # The time-outs the tester counts in ECU time, as scapy's
            # constructor sets them.
            gone = [name for name in ("rx_timeout_handle", "tx_timeout_handle") if name not in vars(self.impl)]
            if gone:
                ISOTPSoftSocket.close(self)
                raise RuntimeError(f"this scapy lacks what a tester of vecuclient.canbridge relies on: "
                                   f"{', '.join(type(self.impl).__name__ + '.' + n for n in gone)}, the time-outs "
                                   f"it counts in the bridge's ECU time")
            self.impl.sending = threading.Lock()  # held while it hands a frame to its CAN socket (EcuTimed.can_send)
            self.impl.__class__ = _ecu_timed_class()
            self._pid = os.getpid()  # the process that opened it (_refuse_if_forked())
            self._cut_short = False  # a Ctrl-C cut a wait short since the last send (_drop_late_answers())
            self._traffic = _Traffic(self.impl)

        def _attach(self, bridge, controller):
            """The bridge whose channel the tester is on (CanBridge.tester)."""
            with bridge.lock:
                self._traffic.watch(bridge.frames, controller, self.tx_id, self.rx_id)
            self.impl.bridge = bridge

        def send(self, x):
            _no_wait_once_interrupted()
            self._refuse_if_ended()
            self._drop_late_answers()
            with _whole():  # counted as queued once it is
                self._traffic.queue()
                sent = super().send(x)
            return sent

        def _refuse_if_ended(self):
            """A send on a tester that is closed, or whose ECU has ended,
            raises: scapy would queue the request and never send it, and
            the wait for its answer would end with nothing. (While
            follow_reset() carries the tester to the new start, the ECU
            has not ended; a forked child cannot tell its parent's ECU's
            end.) A forked child's copy of its parent's tester is refused
            (_refuse_if_forked())."""
            self._refuse_if_forked()
            bridge = self.__dict__.get("impl") and getattr(self.impl, "bridge", None)
            ended = bridge is not None and bridge._ecu_gone()
            if self.closed or ended:
                __tracebackhide__ = True  # its traceback ends in the caller's code (pytest)
                if ended:
                    raise _ecu_ended_error(self.tx_id, self.rx_id, self.closed)
                raise OSError(errno.EBADF, f"the tester (sending on {self.tx_id:#x}, receiving {self.rx_id:#x}) "
                                           f"is closed")

        def _forked(self):
            """Whether this is a forked child's copy of the tester of the
            process that opened it (a tester half made has no process)."""
            return self.__dict__.get("_pid", os.getpid()) != os.getpid()

        def _refuse_if_forked(self):
            """The tester's queues are pipes that a fork shares with the
            process that opened it: a child's read from them, or a write
            into them, the parent's readers would take for their own (an
            item without its byte, or a byte without its item). A forked
            child's call that would read or write them raises OSError
            (EBADF)."""
            if self._forked():
                __tracebackhide__ = True  # its traceback ends in the caller's code (pytest)
                raise OSError(errno.EBADF, f"the tester (sending on {self.tx_id:#x}, receiving {self.rx_id:#x}) is "
                                           f"process {self._pid}'s, which opened it: a forked child cannot use it")

        def _drop_late_answers(self):
            """At a send, when a Ctrl-C has come since the tester's previous
            send: the tester first waits, in ECU time, for the answer still
            owed to the request the Ctrl-C cut short (being received, or not
            sent yet), at most the ECU's answer time (see _Traffic); then
            what it has received and nobody read is dropped. Those are
            answers to requests the Ctrl-C cut short (in the wait for the
            answer, or between the send and the wait), never to this
            request, which has yet to go out. A Ctrl-C during the wait is
            the script's KeyboardInterrupt, and the next send waits anew."""
            if self.__dict__.get("_cut_short"):
                if self.impl.bridge is not None:
                    self.impl.bridge._await_answer_owed(self._traffic)
                _drop_queued(self.impl.rx_queue)
                self._cut_short = False

        def close(self):
            # Whole: its CAN socket closes too, and the bridge lets it go.
            # A CAN socket left open would stay in scapy's pool, and the
            # pool would go on queueing every frame of rx_id for it.
            #
            # What nobody read is dropped: scapy would report it in a
            # warning here, and again from its finalizer as the interpreter
            # shuts down, there as a logging traceback. First the reception
            # stops delivering: scapy's timer thread may complete a message
            # between the drop and scapy's look at the queue (the answer to
            # another tester on the same identifiers, which this one hears
            # too). Dropped once more after scapy's close, for a tester not
            # made whole, whose reception nothing stops. A tester whose
            # construction failed (a Ctrl-C in scapy's constructor) has no
            # implementation: nothing to close.
            #
            # Requests queued and not sent (its wait for a flow control on
            # a bridge that failed, say) are dropped too, for the same
            # warning's sake. Neither drop waits on the queue's pipe, which
            # scapy's timer thread or a wait in another thread may drain
            # meanwhile (_drop_queued). Last, the waits on the tester end: an item
            # put into its message pipe, never read, wakes them and keeps
            # the pipe readable, and they find the tester closed (select(),
            # recv_raw()). So does one put into the request queue for
            # scapy's timer thread, which reads it (no request) should the
            # drop have taken the request it had seen queued: either
            # reader's read, begun after its look, waits for an item. A
            # tester closed whole already is left as it is; one half made
            # (its constructor interrupted) has no waits and no requests.
            #
            # A forked child's copy is closed for the child alone: its
            # queues' pipes are the parent's too, and scapy's timers and
            # socket pool the parent's threads may have held locked at the
            # fork. It is marked closed, it and what scapy would close
            # again at the child's end, and nothing else is touched.
            impl = self.__dict__.get("impl")
            if impl is None:
                self.closed = True
                return
            if self._forked():
                self.closed = impl.closed = impl.can_socket.closed = True
                return
            if self.__dict__.get("_waits_ended"):
                return
            if "_traffic" in self.__dict__:
                self._traffic.stop()
            _drop_queued(impl.rx_queue)
            _drop_queued(impl.tx_queue)
            super().close()
            _drop_queued(impl.rx_queue)
            _close_timers(impl)
            if "_traffic" in self.__dict__:  # made whole: a frame being sent goes out first (EcuTimed.can_send)
                with impl.sending:
                    pass
            impl.can_socket.close()
            bridge = getattr(impl, "bridge", None)  # none before _attach (a Ctrl-C in the constructor, say)
            if bridge is not None:
                with contextlib.suppress(ValueError):  # let go already (the bridge's close, a close before)
                    bridge._testers.remove(self)
            self._waits_ended = True
            if "_traffic" in self.__dict__:  # made whole: its implementation closes once (EcuTimed.close)
                ObjectPipe.send(impl.rx_queue, None)  # not _Traffic's hook: no message
                impl.tx_queue.send(None)

        def recv_raw(self, x=0xffff):
            # scapy's waits for a message without end (its recv() reads
            # the message's pipe) end when the tester closes: EOFError,
            # the end of its stream, on which sniff() (and sr(), sr1())
            # drop the socket and return what they have. A forked child
            # reads nothing of its parent's (_refuse_if_forked()).
            self._refuse_if_forked()
            if not self.closed:
                select_objects([self.impl.rx_queue], None)
            if self.closed:
                raise EOFError("the tester is closed")
            with _whole():  # scapy's pipe reads a message's byte, then takes the message
                got = super().recv_raw(x)
            return got

        @staticmethod
        def select(sockets, remain=None):
            # scapy's waits select on the socket's class. A closed tester is
            # ready (its recv() raises EOFError), also when it closes during the wait.
            _no_wait_once_interrupted()
            closed = [s for s in sockets if isinstance(s, Tester) and s.closed]
            if closed:
                return closed
            try:
                ready = ISOTPSoftSocket.select(sockets, remain)  # leaves out a socket closed meanwhile
            except KeyboardInterrupt:
                _taken.interrupt = True  # scapy's wait takes it for "stop": raised once that has returned
                raise
            return ready + [s for s in sockets if isinstance(s, Tester) and s.closed]

    return Tester


class Uds:
    """A UDS tester for tests: a tester of a bridge (CanBridge.tester(),
    0x740/0x760 by default) with the two steps every suite writes.

        uds = Uds(bridge, key=lambda level, seed: bytes(4))
        assert uds.ask("3e 00") == "7e 00"
        uds.ask("10 03")
        uds.unlock(1)

    ask() sends one request and returns the final answer as hex text
    ("62 f1 90 ..."), or None when none came within `timeout` seconds
    (AssertionError naming the end when the ECU has ended by no act of the
    script, a crash say):
    after a response pending (7f xx 78) it waits on for the final answer
    (within the session's P2*, 5 s of ECU time), so the next request
    reaches an ECU that has finished the last one. It asks once.

    unlock(level) asks the seed of a security level (27 2n-1 00), has
    `key(level, seed)` compute the key and sends it (27 2n key); an answer
    other than the positive one raises AssertionError naming it. The key
    comes from the caller: this package holds none (the pytest plugin
    takes it from its --vecu-key setting, or from a vecu_key fixture of
    the suite's). Security access is served in the extended session
    (10 03) on CAN."""

    def __init__(self, bridge, tx_id=0x740, rx_id=0x760, key=None, **isotp):
        self.bridge = bridge
        self.tester = bridge.tester(tx_id, rx_id, **isotp)
        self._key = key

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()

    def close(self):
        self.tester.close()

    def ask(self, request, timeout=5):
        __tracebackhide__ = True
        from scapy.contrib.isotp import ISOTP
        data = bytes.fromhex(request) if isinstance(request, str) else bytes(request)
        try:
            answer = self.tester.sr1(ISOTP(data), timeout=timeout, verbose=False)
            while answer is not None and bytes(answer.data)[:3] == bytes([0x7F, data[0], 0x78]):
                got = self.tester.sniff(count=1, timeout=60)  # the final answer follows within P2* of ECU time
                answer = got[0] if got else None
        except OSError:  # the tester refused: its ECU has ended
            self._raise_if_crashed()
            raise
        if answer is None:
            self._raise_if_crashed()
            return None
        return bytes(answer.data).hex(" ")

    def _raise_if_crashed(self):
        """A request that met the end of the ECU that the script did not ask
        for (a crash, a kill from elsewhere) raises that end, named, as the
        end of the ECU's `with` block would: not a missing answer."""
        __tracebackhide__ = True
        bridge = self.bridge
        ecu = bridge.ecu
        if ecu.running() and not (bridge._ended or bridge.error is not None):
            return
        how = ecu._unasked_end(bridge._END_SEEN_S)
        if how is None:
            return
        ecu._end_raised()
        crash = AssertionError(how)
        crash.vecuclient_crash = True  # named should a stop's SystemExit hide it (lifetime)
        raise crash from None

    def unlock(self, level):
        __tracebackhide__ = True
        if self._key is None:
            raise LookupError(f"no key for security level {level}: give Uds a key(level, seed) function "
                              f"(under pytest: --vecu-key {level}=HEX, or a vecu_key fixture)")
        asked = 2 * level - 1
        answer = self.ask(bytes([0x27, asked, 0x00]))
        if answer is None or bytes.fromhex(answer)[:2] != bytes([0x67, asked]):
            raise AssertionError(f"security level {level}: the seed request 27 {asked:02x} 00 answered {answer}")
        seed = bytes.fromhex(answer)[2:]
        if not any(seed):
            return  # a zero seed: the level is unlocked already
        key = bytes(self._key(level, seed))
        answer = self.ask(bytes([0x27, asked + 1]) + key)
        if answer != f"67 {asked + 1:02x}":
            raise AssertionError(f"security level {level}: the key 27 {asked + 1:02x} {key.hex(' ')} "
                                 f"answered {answer}")
