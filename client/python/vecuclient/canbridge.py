"""The ECU's CAN controllers on python-can's virtual bus.

CanBridge joins the process's CAN controller devices to python-can's
in-process virtual bus, one bus channel per controller, so that any
python-can peer in the test process (scapy's ISOTPSoftSocket through its
python-can socket, a plain can.Bus, ...) talks to the ECU as over a wire:

- Frames the ECU sends (the controllers' "Tx" events) go out on the
  controller's channel.
- Frames peers send on a channel are injected into the controller with its
  "ReceiveCanFrame" action, at most one per identifier per 10 ms step: the
  driver keeps one frame per receive object and reads them every 10 ms, so a
  second frame of the same identifier waits for the next step instead of
  being lost.
- Time is directed in 10 ms steps. A step ends once the ECU has done its
  work and the controllers have sent the frames written in it, so a loaded
  host never makes a frame late in ECU time. Paced (the default), ECU time is kept at
  or behind wall time, for peers whose timers run on wall time (scapy's);
  unpaced, the ECU is stepped as fast as it takes the steps, for peers
  without timers of their own.
- Every frame is recorded with the ECU time (ms since the ECU started) at
  which the ECU wrote it to its controller or the bridge injected it:
  `frames`, and a SocketCAN pcap file when `pcap` is given (for tshark;
  written by write_pcap() and at close()).

Identifiers carry bit 31 (EXTENDED) for extended frames on the controller
side; on the bus they are python-can messages with is_extended_id.

    ecu = start_vecu(self)
    with CanBridge(ecu, pcap="can.pcap") as bridge:
        bridge.run()                        # background stepping, paced
        sock = bridge.tester(0x740, 0x760)   # scapy's ISOTPSoftSocket on channel(0)
        ...
        bridge.wait_for(lambda: ..., ecu_ms=2000)

A tester (CanBridge.tester()) is closed with its bridge or by its own
close(), whole: its CAN socket with it, so that nothing of it is left on
the channel, and the bridge lets it go; testers opened and closed one after
another on one bridge are each answered as fast as the first. The waits
on it end then (sniff(), sr(), sr1() return what they have), and its
send(), sr() and sr1() raise OSError from then on. The testers close so
once their ECU's process has ended, however it ended (not a reset the
script announced), and tester() raises that OSError from then on. Its
fc_timeout and cf_timeout, scapy's 1 s unless set, count the bridge's ECU
time: a multi-frame message the ECU sends in time is taken whole however
long the bridge stands still between its frames (see _ecu_timed_class).

From a script or a Python prompt, without a test:

    bridge = canbridge.start(pcap="can.pcap")   # an ECU, and the bridge stepping it
    sock = bridge.tester(0x740, 0x760)          # scapy's ISO-TP socket on controller 0
    bus = can.Bus(interface="virtual", channel=bridge.channel(0))
    ...                                          # bridge.ecu is the Vecu

Both end with the script (or by bridge.close() and bridge.ecu.stop()), as
client/README.md tells: once the script's threads have finished, every
bridge still open is closed (its testers with it, its pcap written), then
the ECU stops. A bridge ends with its ECU, whoever owns the ECU: when the
ECU ends (the end of its `with` block or of its owner, its stop(), kill()
or wait()), the bridges still open on it close first, before stop() sends
SIGTERM, or once a killed ECU, or one that ended by itself, has ended; the
ECU's end does not fail on them (_close_with_ecu). An ECU that ended by no
act of the script (a crash, a kill from elsewhere) is named once, with how
it ended: a bridge's close(), halt() or wait_for() that the script calls
raises "CAN bridge failed: the ECU (process 4242) ended without the script
ending it: killed by SIGSEGV" (not chained to the link's errors the end
caused), and so does the end of the ECU's `with` block ("the ECU (process
4242) ended ..."); otherwise one line says it, the same whoever says it
first: a bridge's close with the ECU's end or the script's end, the ECU's
stop() or kill() (Vecu._unasked_end()), or the package's kill on a
signal that ends the script after it. A `with` block of the bridge's or
the ECU's that the script's own exception ends leaves that exception the
script's: a failure of the bridge's is said in one line. A bridge or a tester
left open never keeps the script from ending: at the script's end the
package closes every bridge still open, on any ECU. A tester closes with
its bridge, and with it the time-outs scapy keeps for it (_close_timers);
an ISO-TP socket the script opened itself (on any channel) and left open
is closed at the end as well.
When a signal kills the ECU, the pcap of each bridge still open is written
then, and the bridge's close() (in the script's clean-up) raises nothing for
the failure the kill caused. A forked child leaves its parent's bridges
alone (their pcaps are the parent's to write).

A request that resets the ECU restarts the process; the bridge follows it:

    bridge.expect_reset()
    ...                                          # send 11 01, take its answer
    bridge = bridge.follow_reset(pcap="can2.pcap")   # on the new start

follow_reset() closes the old bridge, but not its testers: the new bridge
is on the same channels, and the testers open on the old one go over to
it, as testers on a vehicle's bus stay on it while the ECU restarts. It
returns once the new start takes requests on CAN (_step_until_taken());
until then what the testers send waits in the bridge, so that a request
sent while the ECU restarts, or at once after follow_reset(), is answered
by the new start, once. A
tester hears the new start as it heard the old (the final answer of a
session change that restarts the ECU reaches the tester that asked, read
at once or later), asks it without being opened anew, counts its
time-outs in the new start's ECU time, and closes with the new bridge. A
tester opened on the new bridge works as well. Closing a bridge that is
closed already (a `with` block's end, say) does nothing, whoever closed
it. The new bridge is the ECU's as the old one was: it closes when the
ECU ends.

From expect_reset() on, the old start's link ends as announced: a close of
the bridge before follow_reset() (a `with` block that an error or a Ctrl-C
ends after the request, a pytest fixture's end after a failed check) takes
that end for no failure, so the script's own exception is what is shown
(_ended_as_expected()). A link that stops answering, or an ECU that ends
instead of resetting, is still the bridge's failure. A reset the script
gets wrong is named: one it did not announce (_unannounced_reset()), one
that does not come (follow_reset()'s `ecu_ms`), an ECU that ends during
it (as any end the script did not ask for), a step by hand across it
(_link_end_named()), a follow_reset() that the ECU's end cuts short.

Manual stepping (bridge.step(n)) and the background loop (run()/halt())
exclude each other; while the bridge steps, nothing else may tick the clock.
The bridge's waits (step(), wait_for(), advance(), wait_for_end(),
follow_reset()) cut the traceback of a signal that lands in them at the
script's call, as an ECU's start does: pytest names the script's line.
The bridge uses its own tool connection and event receiver.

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
- scapy's ObjectPipe (a tester's rx_queue and tx_queue) keeps its items
  in `_ObjectPipe__queue`, queues an item before it writes the item's
  byte to its pipe, and its recv() reads a byte, then takes an item; the
  implementation's timer thread reads tx_queue once it has selected it as
  readable, and takes an item that is no request (None) for none: a
  tester's close drops what they hold without waiting on the pipe, which
  another thread may drain meanwhile, and wakes a read it may have left
  waiting (_drop_queued;
  test_a_testers_close_never_waits_on_a_queue_another_thread_drains of
  tests/system/test_tester_ctrl_c.py).
- scapy's sniff(), and sr() and sr1() through it, waits in the select()
  of its socket's class and drops a socket whose recv() raises EOFError;
  ISOTPSoftSocket's select() waits on its implementation's `rx_queue`
  pipe, and its recv() reads through recv_raw(); the implementation's
  finalizer calls its close() again (a closed tester's waits end, and
  nothing is reported at the end:
  test_closing_a_tester_ends_the_waits_on_it_and_the_script_after_its_last_line
  of tests/system/test_script_end.py).
"""

import collections
import contextlib
import errno
import functools
import operator
import os
import struct
import subprocess
import sys
import threading
import time

try:
    import can
except ModuleNotFoundError as e:
    if e.name != "can":
        raise
    raise ModuleNotFoundError(
        f"vecuclient.canbridge needs python-can (module 'can'), which this Python ({sys.executable}) "
        f"does not have: Debian's /usr/bin/python3 with python3-can and python3-scapy has both "
        f"(apt install python3-can python3-scapy)", name="can") from None

from . import lifetime
from .ecu import DirectedClock, ProcessMemory, can_receive_frame, start_vecu, symbol_addresses
from .link import RTVECU_EVENT, EventReceiver, LinkError

CONTROLLERS = ("CanController_0", "CanController_1", "CanController_J1939_Can0")
EXTENDED = 0x80000000
STEP_MS = 10

# Controller device: the "Write" and "Tx" events, the "ReceiveCanFrame" action.
_EV_WRITE = 3
_EV_TX = 4
_WRITE_OK = 1
_A_RECEIVE_CAN_FRAME = 5
# SystemClock: the "Ticks" event (ticks delivered, one per ms) and the
# "Remaining" event, raised once the ECU has done the work of a directed tick
# request and is idle again.
_EV_TICKS = 3
_EV_REMAINING = 5
_TX_RECORD = struct.Struct("<IIIII")  # source, Hth, CanTxPduId, Id, Length; then the data
_WRITE_RECORD = struct.Struct("<IIIIII")  # source, result, Hth, CanTxPduId, Id, Length; then the data

# How much ECU time follow_reset() gives the ECU to reset itself, and its
# new start to take requests: a reset takes 20 to 60 ms of the old start's
# time after the request's answer, the new start about 30 ms.
RESET_MS = 5000

# What a step of the bridge says once the ECU has reset itself as
# expect_reset() announced.
_EXPECTED_RESET = ("the ECU has reset itself, as bridge.expect_reset() announced: the link to its old start has "
                   "ended, and this bridge steps it no more; bridge.follow_reset() follows the reset and returns "
                   "the bridge on the new start (docs/can-bridge.md, \"Following an ECU reset\")")

# A controller's "State" event: (state, name); the state "Started".
_EV_STATE = 1
_STARTED = 2
# The diagnostic manager's communication mode per channel, as the
# communication manager last told it: (channel id, pad, mode) records,
# the first the channel of its CAN connections (config/dcm); a request
# reaches it only in full communication.
_DCM_CHANNELS = "Dcm_active_commode_e"
_DCM_CAN_MODE = struct.Struct("<4xI")
_DCM_FULL_COM = 2

# A frame seen by the bridge: ECU time in ms, controller index, "tx" (sent by
# the ECU) or "rx" (injected into it), identifier (bit 31: extended), data.
Frame = collections.namedtuple("Frame", "ecu_ms controller direction can_id data")


class SocketCanPcap:
    """A pcap file of SocketCAN frames (link type 227), time-stamped by the caller."""

    LINKTYPE_CAN_SOCKETCAN = 227
    CAN_EFF_FLAG = 0x80000000

    def __init__(self, path):
        self.file = open(path, "wb")
        self.file.write(struct.pack("<IHHiIII", 0xA1B2C3D4, 2, 4, 0, 0, 65535, self.LINKTYPE_CAN_SOCKETCAN))
        self.lock = threading.Lock()

    def write(self, ms, can_id, data):
        data = bytes(data)
        ident = (can_id & 0x1FFFFFFF) | (self.CAN_EFF_FLAG if can_id & EXTENDED else 0)
        record = struct.pack(">IB3x", ident, len(data)) + data.ljust(8, b"\0")
        with self.lock:
            self.file.write(struct.pack("<IIII", ms // 1000, (ms % 1000) * 1000, len(record), len(record)))
            self.file.write(record)
            self.file.flush()

    def close(self):
        with self.lock:
            self.file.close()


class CanBridge:
    """See the module text. `ecu` is a started vecuclient.ecu.Vecu."""

    def __init__(self, ecu, paced=True, pcap=None, prefix=None, controllers=CONTROLLERS, _channels_of=None):
        # _channels_of: (channels, buses, frames pending) of the bridge on
        # the ECU's start before a reset, which this one takes over
        # (follow_reset()).
        lifetime.refuse_if_ending("a CAN bridge")
        self.paced = paced
        self.ecu = ecu
        self.controllers = controllers
        self.link = ecu.connect()
        names = self.link.devices()
        self.devs = [names.index(n) for n in controllers]
        self.clock = DirectedClock(self.link)
        if _channels_of is None:
            prefix = prefix or f"vecu-{os.getpid()}-{ecu.port}"
            self.channels = [f"{prefix}-can{i}" for i in range(len(controllers))]
            self.buses = [can.Bus(interface="virtual", channel=c, receive_own_messages=False) for c in self.channels]
        self.pcap_path = pcap
        self.frames = []
        self.pending = [collections.deque() for _ in controllers]
        if _channels_of is not None:
            self.channels, self.buses, self.pending = _channels_of
        self.lock = threading.Condition()
        self.ecu_ms = None  # ticks delivered: read when the bridge attaches, then told by the "Ticks" events
        self.error = None
        self._error_raised = False  # the caller has been told of the error
        self._ecu_end = None  # the failure is the ECU's end the script did not ask for, in words
        self._killed = False        # a signal killed the ECU: its failure is no news
        self._stop = threading.Event()
        self._loop = None
        self._ended = False     # the ECU's event connection has closed
        self._halt = threading.Event()
        self._link_lock = threading.RLock()  # one request on the tool connection at a time
        self._closed = False    # close() has run to its end
        self._waits_ended = False  # the ECU's process has ended: its testers are closed (_end_testers_waits)
        self._handing_over = False  # follow_reset() carries the testers to the new start
        self._ctrl_c_at_open = lifetime.interrupt_count()  # for the end of its `with` block (__exit__)

        self.events = EventReceiver()
        # A frame is stamped with the time the ECU wrote it (the "Write"
        # event, raised in the driver's write call, in order with the clock's
        # ticks); it reaches the bus when the controller reports it sent.
        self._written = collections.defaultdict(collections.deque)
        self._unstamped = collections.defaultdict(collections.deque)
        self._idle = 0          # "Remaining" events seen
        self._unsent = 0        # frames written in this step and not yet reported sent
        for event in (_EV_TICKS, _EV_REMAINING):
            if self.link.subscribe(self.events.port, self.clock.dev, event) != 0:
                raise LinkError("subscribing to the clock's events failed")
        # The ECU may be running on its own clock until the first step, and
        # a frame it writes meanwhile may be reported before any "Ticks"
        # event: the count read here, after subscribing to the clock's events
        # and before subscribing to the controllers', stamps it. Every tick
        # after this read comes as an event, so the time never goes unknown.
        err, data = self.link.read_state(self.clock.dev, _EV_TICKS)
        if err != 0 or len(data) < 4:
            raise LinkError(f"reading the clock's tick count answered {err}, {data!r}")
        self.ecu_ms = struct.unpack_from("<I", data)[0]
        # "Tx" before "Write": every written frame the bridge sees then has
        # its report of being sent seen as well.
        for dev in self.devs:
            for event in (_EV_TX, _EV_WRITE):
                if self.link.subscribe(self.events.port, dev, event) != 0:
                    raise LinkError("subscribing to the controllers' events failed")
        self.events.accept()
        self._reader = threading.Thread(target=self._read_events, name="can-bridge-events", daemon=True)
        self._reader.start()
        self.clock.set_yield(False)
        self._tick(1)  # directed from here on
        self._testers = []  # the testers opened by tester() and not closed yet
        # Until closed: closed when its ECU ends (the ECU knows it), and at
        # the script's end, whoever owns the ECU; its pcap written when a
        # signal kills the ECU (vecuclient.lifetime; a forked child forgets
        # it, and leaves the ECU's bridges to the parent).
        self._pid = os.getpid()
        ecu._bridge_opened(self)
        lifetime.on_script_end(self._close_at_script_end)
        lifetime.on_cleanup(self._write_pcap_killed)
        lifetime.end_runs_at_script_end()

    # ---- public ------------------------------------------------------------------

    def __enter__(self):
        return self

    def __exit__(self, kind, value, tb):
        if kind is None and lifetime.interrupt_count() == self._ctrl_c_at_open:
            self.close()
        else:
            # The script's own exception goes on: a failure of the bridge's
            # (an ECU that crashed, say) is said beside it in one line,
            # unless the script has been told of it already. So it is
            # after a Ctrl-C in the block that something else took
            # (pytest, which tears its fixtures down after it).
            self._close_at_script_end()

    def channel(self, controller):
        """The virtual-bus channel name of a controller (index into CONTROLLERS)."""
        return self.channels[controller]

    def tester(self, tx_id, rx_id, controller=0, **isotp):
        """A tester on a controller's channel: scapy's ISOTPSoftSocket sending
        on `tx_id` and receiving `rx_id` (an identifier above 0x7FF is an
        extended one). Its CAN socket passes only `rx_id`'s frames, so the
        other frames on the channel neither reach it nor make scapy warn
        about a missing filter; the filter is the socket's alone, never
        the bus scapy shares among its sockets on the channel, to which the
        socket reports a filter that passes every frame: a socket of the
        script's own on the channel, with a filter or without, open or
        closed, never keeps the tester's frames from it. `isotp`: more
        of ISOTPSoftSocket's keyword arguments (padding, bs, stmin, ...); one
        it does not take is the TypeError scapy's class raises, from this
        call, and nothing is built. So is a value it could not send with:
        an identifier beyond CAN's 29 bits, a controller the bridge does not
        join, an ext_address, rx_ext_address, bs or stmin beyond a byte
        (ValueError), or any of them not a whole number (TypeError).

        The tester closes whole, with the bridge or by its own close(): its
        CAN socket with it (it leaves scapy's socket pool and the channel),
        the bridge no longer holds it, and what it had received and nobody
        read is dropped, with what it had queued and not sent. The waits
        on it end, in any thread: sniff(), sr() and sr1() return what they
        have, recv() raises EOFError. A closed tester's send(), sr() and
        sr1() raise OSError (EBADF), as do those of a tester whose ECU has
        ended. The testers close so when the ECU's process ends, however
        it ends (not in a reset the script announced; see
        _end_testers_waits()), and tester() on a bridge whose ECU has
        ended raises that OSError, before anything is built. Its
        fc_timeout and cf_timeout (scapy's 1 s by default) count the
        bridge's ECU time (see _ecu_timed_class).

        A Ctrl-C while the script's main thread waits in the tester's
        sniff(), sr(), sr1(), recv() or tshark() is a KeyboardInterrupt
        once the call has ended (at once, retries and all), never an empty
        answer: scapy's own sniff() takes the Ctrl-C for "stop" and
        returns what it has. After a Ctrl-C, the tester's next send (or
        sr(), sr1() before they begin) first waits for the answer still
        owed to the request the Ctrl-C cut short, within the ECU's answer
        times, and drops it with whatever else it had received and nobody
        read (Tester._drop_late_answers).

        A Ctrl-C while scapy builds the tester's sockets is the script's
        KeyboardInterrupt, and what was built is closed: the main thread,
        which takes Ctrl-C, has them built by a thread of their own
        (_built_apart), since a KeyboardInterrupt inside scapy's
        constructors would leave a half-made socket whose timer polls on."""
        __tracebackhide__ = True  # pytest shows a refused keyword at the caller's line
        refused = _no_scapy() or _refused_keyword(isotp) or _refused_value(tx_id, rx_id, controller,
                                                                             len(self.channels), isotp)
        if refused is None and self._ecu_gone():
            refused = _ecu_ended_error(tx_id, rx_id, closed=False)
        if refused is not None:
            raise refused
        build = functools.partial(self._build_tester, tx_id, rx_id, controller, isotp)
        if threading.current_thread() is threading.main_thread():
            sock = _built_apart(build, operator.methodcaller("close"))
        else:
            sock = build()
        with self.lock:
            gone = self._waits_ended
            if not gone:
                self._testers.append(sock)
        if gone:  # the ECU ended while it was built: no wait of it would end
            sock.close()
            raise _ecu_ended_error(tx_id, rx_id, closed=False)
        sock._attach(self, controller)
        return sock

    def _ecu_gone(self):
        """Whether the bridge's ECU has ended for the script, as its testers
        take it (Tester._refuse_if_ended()): not while follow_reset()
        carries them to the new start, nor in a forked child, which cannot
        tell its parent's ECU's end."""
        return not self._handing_over and self._pid == os.getpid() and not self.ecu.running()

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
            return _tester_class()(can_socket, tx_id=tx_id, rx_id=rx_id, **isotp)
        except BaseException:
            can_socket.close()
            raise

    def run(self):
        """Steps the ECU in the background until halt() or close()."""
        if self._loop is not None:
            raise RuntimeError("the bridge is already running")
        self._halt.clear()
        self._loop = threading.Thread(target=self._run, name="can-bridge-steps", daemon=True)
        self._loop.start()

    def halt(self):
        """Stops background stepping after the step in progress."""
        if self._loop is not None:
            self._halt.set()
            self._loop.join()
            self._loop = None
        self._raise_error()

    def step(self, n=1):
        """n steps of 10 ms, in this thread (not while running)."""
        __tracebackhide__ = lifetime.hidden_from_a_signal  # a signal's traceback ends at the script's line
        with lifetime.cut_at_the_call():
            if self._loop is not None:
                raise RuntimeError("the bridge steps in the background")
            for _ in range(n):
                self._step_here()

    def now(self):
        """ECU time in ms."""
        with self.lock:
            return self.ecu_ms

    def wait_for(self, predicate, ecu_ms, wall_s=120.0):
        """Waits until predicate() holds, at most `ecu_ms` of ECU time from
        now; steps itself when not running in the background. True when it
        held. (The wall-time limit only stops a test whose ECU hangs: it
        counts from the last step the ECU took, so a slow host, however
        slow, never ends a wait that still makes progress.)"""
        __tracebackhide__ = lifetime.hidden_from_a_signal  # a signal's traceback ends at the script's line
        with lifetime.cut_at_the_call():
            end = self.now() + ecu_ms
            seen = self.now()
            deadline = time.monotonic() + wall_s
            while not predicate():
                now = self.now()
                if now >= end:
                    return predicate()
                if now != seen:
                    seen, deadline = now, time.monotonic() + wall_s
                elif time.monotonic() > deadline:
                    raise AssertionError(f"the ECU did not advance past {now} ms in {wall_s} s "
                                         f"({end - now} ms of the wait left)")
                if self._loop is None:
                    self._step_here()
                else:
                    self._raise_error()
                    time.sleep(0.002)
            return True

    def advance(self, ecu_ms):
        """Lets `ecu_ms` of ECU time pass."""
        __tracebackhide__ = lifetime.hidden_from_a_signal  # a signal's traceback ends at the script's line
        with lifetime.cut_at_the_call():
            self.wait_for(lambda: False, ecu_ms)

    def sent(self, can_id=None, controller=None, direction="tx"):
        """Frames recorded so far, optionally of one identifier/controller/direction."""
        with self.lock:
            return [f for f in self.frames if (can_id is None or f.can_id == can_id)
                    and (controller is None or f.controller == controller)
                    and (direction is None or f.direction == direction)]

    def inject(self, controller, can_id, data):
        """Puts a frame straight into a controller, outside the pacing of
        peers' frames (for tests of what the driver does with it)."""
        data = bytes(data)
        self._receive(controller, can_id, data)

    def wait_for_end(self, wall_s=10.0):
        """After the ECU's process has ended or restarted itself: waits until
        its event connection has closed, so that every frame it reported
        before is recorded. True when it closed in time. (The event thread
        then looks a while longer for the process's end, see
        _end_testers_waits(): not waited for.)"""
        __tracebackhide__ = lifetime.hidden_from_a_signal  # a signal's traceback ends at the script's line
        with lifetime.cut_at_the_call():
            with self.lock:
                return self.lock.wait_for(lambda: self._ended, timeout=wall_s)

    def expect_reset(self):
        """Before a request that makes the ECU reset itself (an ECU reset,
        a jump to the programming session): see follow_reset(). From here
        on, the end of the old start's link is no failure of the bridge's,
        also when the bridge is closed before follow_reset()."""
        self.ecu.expect_restart()

    def follow_reset(self, pcap=None, wall_s=120.0, ecu_ms=None):
        """After a request that resets the ECU (expect_reset() called before
        it): steps on until the ECU has reset itself, closes this bridge (its
        pcap written) and returns a bridge on the new start of the same
        process, stepping in the background if this one did, on the same
        channels, once the new start takes requests (_step_until_taken()).
        The testers open on this bridge stay open and go over to
        the new one, as testers on a vehicle's bus stay on it while the ECU
        restarts: the new start's frames reach them (the final answer to
        the request that reset the ECU, say), what they send reaches the
        new start (a frame sent while the ECU restarted, once the new start
        takes it), their time-outs count the new start's ECU time (and
        stand still while the ECU restarts), and they close with the new
        bridge (see _carry()).

        `ecu_ms`: how much of the old start's ECU time the reset may take
        from here (RESET_MS, by default); `wall_s` ends a wait in which the
        ECU's time stands still (a hung ECU). An ECU that ends instead of
        resetting is named as its end is anywhere else (a crash as "the ECU
        (process 4242) ended without the script ending it: killed by
        SIGKILL"); so is a bridge the script (or its end) closes meanwhile."""
        __tracebackhide__ = lifetime.hidden_from_a_signal  # a signal's traceback ends at the script's line
        with lifetime.cut_at_the_call():
            return self._follow_reset(pcap, wall_s, ecu_ms)

    def _follow_reset(self, pcap, wall_s, ecu_ms):
        if not self.ecu._restart_expected:
            raise RuntimeError("follow_reset() follows a reset announced by bridge.expect_reset() before the "
                               "request that resets the ECU; there was none (docs/can-bridge.md, \"Following an "
                               "ECU reset\")")
        running = self._loop is not None
        self._handing_over = True  # the testers' time-outs stand still from the old start's end (_ecu_now)
        try:
            if not running:
                self.run()
            self._await_reset(RESET_MS if ecu_ms is None else ecu_ms, wall_s, running)
        except BaseException:
            self._handing_over = False
            raise
        self.wait_for_end()
        testers, self._testers = self._testers, []
        buses, self.buses = self.buses, []  # the new bridge's, with the frames still on them
        try:
            with contextlib.suppress(Exception):  # the loop's error: the link that ended
                self.close()
            try:
                self.ecu.follow_restart()
                bridge = CanBridge(self.ecu, paced=self.paced, pcap=pcap, controllers=self.controllers,
                                   _channels_of=(self.channels, buses, self.pending))
            except Exception as e:
                named = self._follow_failure(e)
                if named is None:
                    raise
                raise named from None
        except BaseException:
            self._handing_over = False
            for tester in testers:
                with contextlib.suppress(Exception):
                    tester.close()
            for bus in buses:
                bus.shutdown()
            raise
        bridge._carry(testers, self)
        try:
            bridge._step_until_taken(RESET_MS if ecu_ms is None else ecu_ms)
        except BaseException:
            with contextlib.suppress(Exception):  # its failure is what is raised
                bridge.close()
            raise
        if running:
            bridge.run()
        return bridge

    def write_pcap(self):
        """Writes the frames recorded so far to the pcap file (when one was
        given), in the order of their ECU times."""
        if not self.pcap_path:
            return
        with self.lock:
            frames = sorted(self.frames, key=lambda f: f.ecu_ms)
        pcap = SocketCanPcap(self.pcap_path)
        try:
            for f in frames:
                pcap.write(f.ecu_ms, f.can_id, f.data)
        finally:
            pcap.close()

    def close(self):
        """Closes the testers, ends the stepping and the link, writes the
        pcap; the bridge's failure, if any, is raised. Once that is done,
        by close(), follow_reset() or the script's end, a further close()
        does nothing."""
        if self._closed:
            return
        lifetime.forget(self._close_at_script_end)
        lifetime.forget(self._write_pcap_killed)
        self.ecu._bridge_closed(self)
        end_told = self.ecu._end_told  # before this close names it (_raise_error())
        while self._testers:
            with contextlib.suppress(Exception):
                self._testers.pop().close()  # whole: its CAN socket too
        try:
            self.halt()
        except Exception:
            # Once a signal has killed the ECU (and whatever else of the
            # package's end closes the bridge then), its failure is no news;
            # nor is a link the ECU ended as the script expects.
            if not (self._killed or lifetime.killed_on_signal() or self._ended_as_expected(end_told)):
                raise
        finally:
            self._stop.set()
            self.events.close()
            self._reader.join(5)
            for bus in self.buses:
                bus.shutdown()
            self.link.close()
            self.write_pcap()
            self._closed = True

    # ---- inside ------------------------------------------------------------------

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

    def _carry(self, testers, old):
        """follow_reset(): the testers of `old`, the bridge on the ECU's
        start before the reset, are this bridge's from here on. What they
        count in ECU time goes over to the new start's: a time-out armed
        (and the last frame of their traffic seen) some time before the old
        start's last instant is as long before this bridge's first."""
        testers = [t for t in testers if not t.closed]
        with _TIME_NOTES:
            with old.lock:
                then_ms = old.ecu_ms
                for tester in testers:
                    tester._traffic.take(old.frames)
            with self.lock:
                now_ms = self.ecu_ms
                for tester in testers:
                    traffic, impl = tester._traffic, tester.impl
                    _, controller, tx_id, rx_id = traffic.bridge
                    traffic.watch(self.frames, controller, tx_id, rx_id)
                    traffic.last_ms = now_ms - (then_ms - traffic.last_ms)
                    for name in ("rx_timeout_handle", "tx_timeout_handle"):
                        since = impl.__dict__.get(name + "_ms")
                        if since is not None:
                            impl.__dict__[name + "_ms"] = now_ms - (then_ms - since)
                    impl.bridge = self
            self._testers.extend(testers)
            old._handing_over = False

    def _await_reset(self, ecu_ms, wall_s, running):
        """follow_reset(): waits until the old start's tool link has ended
        with the reset, which ends the stepping loop. Raises, naming what
        happened, when `ecu_ms` of ECU time pass first (the bridge is halted
        again unless it was `running`), when the ECU's time stands still for
        `wall_s`, or when the loop ends for another cause (a halt() or
        close() meanwhile, a link that stopped answering)."""
        loop = self._loop
        began = seen = self.now()
        deadline = time.monotonic() + wall_s
        while loop.is_alive():
            now = self.now()
            if now - began >= ecu_ms:
                if not running:
                    with contextlib.suppress(Exception):  # a failure of the loop's: the link went on
                        self.halt()
                raise AssertionError(
                    f"the ECU did not reset itself: follow_reset() waited {now - began} ms of ECU time for it "
                    f"(from {began} to {now} ms of this start; ecu_ms={ecu_ms}), and the old start's link went on. "
                    f"The request that resets it (11 01, or 10 02, 10 41, 10 42 from a session that allows them) "
                    f"is sent after bridge.expect_reset() and before follow_reset() (docs/can-bridge.md, "
                    f"\"Following an ECU reset\")")
            if now != seen:
                seen, deadline = now, time.monotonic() + wall_s
            elif time.monotonic() > deadline:
                raise AssertionError(f"the ECU did not advance past {now} ms in {wall_s} s while follow_reset() "
                                     f"waited for it to reset itself")
            loop.join(0.005)
        if self.error is None:
            why = self._follow_failure(None)
            raise why or RuntimeError(
                "follow_reset() did not finish: the bridge was halted or closed (its halt() or close(), the "
                "ECU's end or the script's end) before the ECU reset itself")
        if not self._link_ended_by_ecu():
            self._raise_error()  # a link that stopped answering: the bridge's failure

    def _follow_failure(self, error):
        """follow_reset(): the exception that names why the ECU's new start
        could not be followed, when the ECU ended meanwhile: a crash (an end
        the script did not ask for) as the bridge's failure, an end the
        script or the package asked for as that; None while it runs (the
        failure `error` is what is raised then)."""
        ecu = self.ecu
        why = ecu._end_while_restarting(self._END_SEEN_S)
        if why is None:
            return None
        if ecu._unasked_end() is not None:
            return AssertionError(f"CAN bridge failed: {why}")
        return RuntimeError(f"follow_reset() did not finish: {why}")

    def _step_until_taken(self, ecu_ms):
        """follow_reset(), on the new start's bridge: steps the new start
        until its CAN communication takes requests (_requests_taken()), at
        most `ecu_ms` of ECU time. Meanwhile the frames peers send are held
        in the bridge, in the order sent, and reach the ECU with the first
        step after it: a frame reaching a controller not yet started, or
        a diagnostic manager not yet in full communication, would be
        dropped by the ECU."""
        taken = _requests_taken(self)
        began = self.now()
        while True:
            try:
                missing = taken()
                if missing is None:
                    return
                self._step_here(hold=True)
            except (LinkError, OSError) as e:  # the link, or the process's memory, gone
                named = self._follow_failure(e)
                if named is None and self._stop.is_set():
                    named = RuntimeError("follow_reset() did not finish: the bridge on the new start was closed "
                                         "(the ECU's end or the script's end) before the new start took requests")
                if named is None:
                    raise
                raise named from None
            if self.now() - began >= ecu_ms:
                raise AssertionError(f"the ECU's new start did not take requests on CAN within {ecu_ms} ms of its "
                                     f"ECU time (from {began} to {self.now()} ms): {missing}")

    def _step_here(self, hold=False):
        """A step in the caller's thread (step(), wait_for(), follow_reset()):
        when the ECU has ended the bridge's link, the error names why
        (_link_end_named()), not the link's bare error."""
        try:
            self._step(hold)
        except (LinkError, OSError) as e:
            named = self._link_end_named(e)
            if named is None:
                raise
            raise named from None

    def _link_end_named(self, error):
        """For a step that failed with `error` in the caller's thread: an
        AssertionError that says why the ECU ended the bridge's link (a
        reset that expect_reset() announced, which follow_reset() follows;
        an end or a reset the script did not ask for, as _raise_error()
        says them), or None when it did not end it."""
        events = self.events.stream
        if not (self.link.ended or (events is not None and events.ended) or self._ended
                or isinstance(error, ConnectionError) or isinstance(error.__cause__, ConnectionError)):
            return None
        ecu = self.ecu
        if ecu._restart_expected and ecu.running():
            return AssertionError(_EXPECTED_RESET)
        self._error_raised = True
        ended = ecu._unasked_end(self._END_SEEN_S)
        if ended is not None:
            ecu._end_told = True
            self._ecu_end = ended
            return AssertionError(f"CAN bridge failed: {ended}")
        restarted = self._unannounced_reset()
        if restarted is not None:
            return AssertionError(f"CAN bridge failed: {restarted}")
        return None

    # How long a bridge whose link the ECU closed while it runs on waits for
    # the ECU's new start to write its port (a reset the script did not
    # announce; on an idle host the new start writes it within 0.3 s).
    _RESTART_SEEN_S = 10.0

    def _unannounced_reset(self):
        """The ECU's reset that the script did not announce (no
        expect_reset()), in words, when the bridge's link ended because the
        process restarted itself: it runs on, and its new start has written
        another port to the port file; else None."""
        ecu = self.ecu
        if ecu._restart_expected or ecu._end_asked or lifetime.killed_on_signal() or ecu.workdir is None:
            return None
        port_file = os.path.join(ecu.workdir, "port")
        deadline = time.monotonic() + self._RESTART_SEEN_S
        while ecu.running():
            text = ""
            with contextlib.suppress(OSError):
                with open(port_file, "r", encoding="ascii") as f:
                    text = f.read()
            if text.endswith("\n") and text.strip().isdigit() and int(text) != ecu.port:
                return (f"the ECU (process {ecu.proc.pid}) reset itself (restarted by a request, an ECU reset or a "
                        f"session that jumps to the boot loader), and the script had not announced it: a script "
                        f"whose request resets the ECU calls bridge.expect_reset() before the request and "
                        f"bridge.follow_reset() after it, which returns the bridge on the new start "
                        f"(docs/can-bridge.md, \"Following an ECU reset\")")
            if time.monotonic() > deadline:
                return None
            time.sleep(0.02)
        return None

    def _close_at_script_end(self):
        """At the script's end: closed (the stepping and event threads end,
        the testers close, the pcap is written). A bridge that had failed
        says so in a line, unless the script has been told already; a
        failure that is the ECU's end the script did not ask for is said
        as that end, the line the ECU's stop() would say, whether or not
        the stepping had met the broken link before the close."""
        told = self._error_raised
        try:
            self.close()
        except Exception as e:
            if not told and self._ecu_end is not None:
                self.ecu._say_end(self._ecu_end)  # or held, for the ECU's `with` block to raise
            elif not told:
                print(f"vecuclient: {e}", file=sys.stderr, flush=True)

    def _close_with_ecu(self):
        """When its ECU ends (Vecu.stop(), kill(), wait(), the end of its
        `with` block or of its owner): closed as at the script's end, before
        the ECU stops or once it has ended. The ECU's end is no failure of
        the bridge's: a failure from before it is said in one line, and
        raised to no one. The link an ECU's end breaks is the end's, not a
        failure (_ended_as_expected()); an ECU that had ended before, by
        no act of the script, is named in that line."""
        self._close_at_script_end()

    def _write_pcap_killed(self):
        """When a signal has killed the ECU: the pcap file, with what was
        recorded; the bridge's failures from here on are the kill's."""
        self._killed = True
        self.write_pcap()

    def _link_ended_by_ecu(self):
        """Whether the bridge failed because the ECU closed its end of the
        bridge's connections (its process ended, or reset itself): not a
        link that stopped answering (a hung ECU) nor any other failure."""
        error = self.error
        if not isinstance(error, (LinkError, OSError)):
            return False
        events = self.events.stream
        return (self.link.ended or (events is not None and events.ended) or self._ended
                or isinstance(error.__cause__, ConnectionError) or isinstance(error, ConnectionError))

    def _ended_as_expected(self, end_told):
        """Whether the bridge's failure is a link the ECU ended as the
        script expects: the old start's, in a reset announced by
        expect_reset() (the process runs on; follow_reset() takes the new
        start), or an ECU's end the script asked for (stop(), kill(),
        wait()) or was told of before this close (`end_told`)."""
        if not self._link_ended_by_ecu():
            return False
        ecu = self.ecu
        if ecu._restart_expected and ecu.running():
            return True
        return not ecu.running() and (ecu._end_asked or end_told)

    # How long a bridge whose link the ECU closed waits to see the ECU's
    # process ended (the kernel closes its connections first).
    _END_SEEN_S = 2.0

    def _raise_error(self):
        """Raises the bridge's failure, if any: when an end of the ECU
        that the script did not ask for (a crash, a kill from elsewhere)
        broke the link, the failure names that end, and the ECU counts it
        as named (Vecu._unasked_end()). In the stepping loop it tells no
        one: the loop ends on the error itself."""
        error = self.error
        if error is None:
            return
        if threading.current_thread() is self._loop:
            raise error  # the loop's failure, kept as it is
        if self._killed or lifetime.killed_on_signal():
            lifetime.raise_held_exit()  # the script's outcome is the signal's, not this failure
        self._error_raised = True
        ecu = self.ecu
        if self._link_ended_by_ecu() and ecu._restart_expected and ecu.running():
            raise AssertionError(_EXPECTED_RESET) from error
        if self._link_ended_by_ecu():
            ended = ecu._unasked_end(self._END_SEEN_S)
            if ended is not None:
                ecu._end_told = True
                self._ecu_end = ended
                # The end says it all: the link's errors it caused
                # (ConnectionResetError, "connection closed") are left out.
                raise AssertionError(f"CAN bridge failed: {ended}") from None
            restarted = self._unannounced_reset()
            if restarted is not None:
                raise AssertionError(f"CAN bridge failed: {restarted}") from None
        raise AssertionError(f"CAN bridge failed: {error!r}") from error

    def _read_events(self):
        lifetime.signals_elsewhere()
        try:
            while not self._stop.is_set():
                try:
                    msg = self.events.read(0.2)
                except LinkError:
                    if self.events.stream is not None and (self.events.stream.closed or self.events.stream.ended):
                        return
                    continue
                if msg.type != RTVECU_EVENT:
                    return
                if msg.dev == self.clock.dev and msg.id == _EV_TICKS:
                    with self.lock:
                        # Events of ticks before the count read at the start
                        # may still come in.
                        self.ecu_ms = max(self.ecu_ms, struct.unpack_from("<I", msg.data)[0])
                        self.lock.notify_all()
                elif msg.dev == self.clock.dev and msg.id == _EV_REMAINING:
                    with self.lock:
                        self._idle += 1
                        self.lock.notify_all()
                elif msg.id == _EV_WRITE and msg.dev in self.devs:
                    _, result, hth, _, can_id, length = _WRITE_RECORD.unpack_from(msg.data)
                    if result == _WRITE_OK:
                        data = bytes(msg.data[_WRITE_RECORD.size:_WRITE_RECORD.size + min(length, 64)])
                        self._stamp_written((msg.dev, hth, can_id, data))
                elif msg.id == _EV_TX and msg.dev in self.devs:
                    self._sent_by_ecu(msg.dev, msg.data)
        except Exception as e:  # reported to the test by the stepping side
            if not self._stop.is_set():
                self.error = e
        finally:
            with self.lock:
                self._ended = True
                self.lock.notify_all()
            self._end_testers_waits()

    def _end_testers_waits(self):
        """Once the ECU's event connection has ended: when its process has
        ended (however: a crash, a kill, its own exit, the package's kill;
        not a reset, in which the process runs on), the bridge's testers
        close, as their close() ends the waits on them, in any thread:
        sniff() and sr1() return what they have at once, and what comes
        after raises as on a closed tester; tester() raises from then on.
        The kernel closes the connection before it reports the process
        ended: it is looked at for a while (_END_SEEN_S), until the bridge
        is closed or follow_reset() takes its testers over."""
        if self._pid != os.getpid():
            return
        proc = self.ecu.proc
        deadline = time.monotonic() + self._END_SEEN_S
        while True:
            if self._stop.is_set() or self._handing_over:
                return
            with contextlib.suppress(Exception):  # a wait of another thread's holds the process
                if proc.poll() is not None:
                    break
            if time.monotonic() > deadline:
                return
            time.sleep(0.01)
        with self.lock:
            self._waits_ended = True
        while True:
            try:
                tester = self._testers.pop()  # taken by one thread: a close of the bridge may take others
            except IndexError:
                return
            with contextlib.suppress(Exception):
                tester.close()

    def _stamp_written(self, key):
        """A frame written: it stamps the frame already reported sent, or
        waits for it (the controller's worker may report a frame sent before
        the write call has raised its event)."""
        with self.lock:
            unstamped = self._unstamped.get(key)
            if unstamped:
                index = unstamped.popleft()
                self.frames[index] = self.frames[index]._replace(ecu_ms=self.ecu_ms)
            else:
                self._written[key].append(self.ecu_ms)
                self._unsent += 1

    def _sent_by_ecu(self, dev, record):
        controller = self.devs.index(dev)
        _, hth, _, can_id, length = _TX_RECORD.unpack_from(record)
        data = bytes(record[_TX_RECORD.size:_TX_RECORD.size + min(length, 64)])
        key = (dev, hth, can_id, data)
        with self.lock:
            written = self._written.get(key)
            if written:
                ms = written.popleft()
                self._unsent -= 1
                self.lock.notify_all()
            else:
                ms = self.ecu_ms
                self._unstamped[key].append(len(self.frames))
            self.frames.append(Frame(ms, controller, "tx", can_id, data))
        self.buses[controller].send(can.Message(arbitration_id=can_id & 0x1FFFFFFF,
                                                is_extended_id=bool(can_id & EXTENDED), data=data))

    def _receive(self, controller, can_id, data):
        with self.lock:
            frame = Frame(self.ecu_ms, controller, "rx", can_id, data)
            self.frames.append(frame)
        try:
            with self._link_lock:
                err = self.link.send_action(self.devs[controller], _A_RECEIVE_CAN_FRAME,
                                            can_receive_frame(can_id, len(data), data.ljust(8, b"\0")))
        except LinkError:
            with self.lock:  # not taken: no record of it
                for i in range(len(self.frames) - 1, -1, -1):
                    if self.frames[i] is frame:
                        del self.frames[i]
                        break
            raise
        if err != 0:
            raise AssertionError(f"ReceiveCanFrame 0x{can_id:x} answered {err}")

    def _tick(self, n):
        with self.lock:
            target = self.ecu_ms + n
            idle = self._idle
        with self._link_lock:
            self.clock.ticks(n)
        # The step is over once the ECU is idle again (every frame it wrote in
        # the step has been reported before that) and the controllers'
        # workers have sent those frames: the driver sees them sent in its
        # next write pass, whatever the host's load, so the ECU's timers
        # never see a frame take longer than it takes in ECU time.
        with self.lock:
            ok = self.lock.wait_for(lambda: self.error is not None or self._ended or (
                self.ecu_ms >= target and self._idle > idle),
                timeout=30)
            if ok:
                # Only a hung worker ends this wait: on two busy cores a
                # starved worker took more than 5 s, and the next step then
                # saw its frames late in ECU time. An ECU that has ended
                # (killed between a frame's write and its report of being
                # sent) reports nothing more.
                self.lock.wait_for(lambda: self.error is not None or self._ended or self._unsent == 0,
                                   timeout=60)
                self._end_of_step()
        self._raise_error()
        if not ok:
            self._raise_error()
            raise AssertionError("the clock's Ticks events did not arrive")
        if self._ended:
            if lifetime.killed_on_signal():
                lifetime.raise_held_exit()  # the script's outcome is the signal's, not this failure
            raise LinkError("the ECU's event connection has ended")

    def _end_of_step(self):
        """Every write of the step has been matched with its report, or never
        will be: a frame still unsent now did not go out (a stopped
        controller), and a report still unmatched had its write before the
        bridge subscribed (the step's writes were all reported before the
        ECU went idle). Neither is carried into the next step, where a later
        frame of the same identifier and data would be paired with it. The
        tables are emptied whole: kept keys, one per distinct frame ever
        written (a counter in the data makes each new), would make every
        step slower than the last."""
        self._written.clear()
        self._unstamped.clear()
        self._unsent = 0

    def _step(self, hold=False):
        """A step of 10 ms; the frames peers sent go to the ECU first, at
        most one per identifier, unless `hold`: then they wait in the
        bridge (_step_until_taken())."""
        for controller, bus in enumerate(self.buses):
            while True:
                msg = bus.recv(timeout=0)
                if msg is None:
                    break
                can_id = msg.arbitration_id | (EXTENDED if msg.is_extended_id else 0)
                self.pending[controller].append((can_id, bytes(msg.data)))
        for controller, queue in enumerate([] if hold else self.pending):
            taken = set()
            kept = collections.deque()
            try:
                while queue:
                    can_id, data = queue[0]
                    if can_id in taken:
                        kept.append(queue.popleft())
                        continue
                    taken.add(can_id)
                    self._receive(controller, can_id, data)
                    queue.popleft()
            finally:
                # A frame the ECU did not take (its link ended with a reset)
                # waits, in order, for the new start (follow_reset()).
                kept.extend(queue)
                self.pending[controller] = kept
        self._tick(STEP_MS)

    def _run(self):
        lifetime.signals_elsewhere()
        try:
            wall0 = time.monotonic()
            ecu0 = self.now()
            while not self._halt.is_set() and not self._stop.is_set():
                self._step()
                if self.paced:
                    ahead = (self.now() - ecu0) / 1000.0 - (time.monotonic() - wall0)
                    if ahead > 0:
                        time.sleep(ahead)
        except Exception as e:
            self.error = e


def _requests_taken(bridge):
    """A test of whether the ECU's start under `bridge` takes requests on
    CAN: None once it does, else what it still lacks, in words. It does
    once every controller the bridge joins has started (its "State") and,
    in a build with the diagnostic manager, the manager is in full
    communication on its CAN channel, read from the process's memory
    (without nm, or in a build without it, the controllers alone decide)."""
    pid = bridge.ecu.proc.pid
    try:
        address = _symbols_of(pid).get(_DCM_CHANNELS)
    except (OSError, RuntimeError, subprocess.SubprocessError):  # no nm (or the process gone: the step says so)
        address = None

    def lacks():
        for controller, dev in enumerate(bridge.devs):
            with bridge._link_lock:
                err, data = bridge.link.read_state(dev, _EV_STATE)
            if err != 0 or len(data) < 4:
                raise LinkError(f"reading the state of {bridge.controllers[controller]} answered {err}, {data!r}")
            if struct.unpack_from("<I", data)[0] != _STARTED:
                return f"{bridge.controllers[controller]} has not started"
        if address is not None:
            with ProcessMemory(pid, addresses={_DCM_CHANNELS: address}) as memory:
                if memory.read(_DCM_CHANNELS, _DCM_CAN_MODE) != _DCM_FULL_COM:
                    return "the diagnostic manager is not in full communication on CAN"
        return None
    return lacks


@functools.lru_cache(maxsize=4)
def _symbols_by_file(key):
    return symbol_addresses(key[0])


def _symbols_of(pid):
    """The symbols of the executable process `pid` runs (nm), read once per
    file; none for a position-independent one, whose symbols are no
    addresses (the build links `vecu` at fixed addresses)."""
    path = f"/proc/{pid}/exe"
    with open(path, "rb") as f:
        header = f.read(18)
    if len(header) < 18 or header[:4] != b"\x7fELF" or struct.unpack_from("<H", header, 16)[0] != _ET_EXEC:
        return {}
    st = os.stat(path)
    return _symbols_by_file((os.path.realpath(path), st.st_dev, st.st_ino, st.st_mtime_ns))


_ET_EXEC = 2  # an ELF file's type: an executable at fixed addresses


# ---- the tester -----------------------------------------------------------------

def _built_apart(build, close):
    """build()'s result, built in a thread of its own for the main thread:
    a Ctrl-C (a KeyboardInterrupt in the main thread) reaches the caller
    while it waits, and never cuts the build short. What the build makes
    after the caller has taken a Ctrl-C is closed (close(result)), by
    whichever of the two threads has it."""
    lock = threading.Lock()
    box = {}

    def run():
        lifetime.signals_elsewhere()
        try:
            result = build()
        except BaseException as e:
            box["error"] = e
            return
        with lock:
            if not box.get("left"):
                box["result"] = result
                return
        close(result)

    builder = threading.Thread(target=run, name="can-bridge-build")
    try:
        try:
            builder.start()
        except RuntimeError:  # Python starts no more threads (some versions, once the main thread has ended)
            return build()
        builder.join()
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
    if lifetime.killed_on_signal():
        lifetime.raise_held_exit()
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
    tx_queue) holds, without ever waiting. Its own clear() looks whether an
    item is queued and then reads the item's byte from the pipe: another
    thread that takes the item in between (scapy's timer thread sending a
    queued request, a wait on the tester in another thread) leaves that
    read waiting for good. Here each byte is read from a descriptor of the
    pipe's own, opened anew without blocking, so a byte another thread took
    first ends the drop; the item is taken after its byte, as
    ObjectPipe.recv() takes it (its send() queues the item before it writes
    the byte, so the item is there)."""
    if pipe.closed:
        return
    try:
        fd = os.open(f"/proc/self/fd/{pipe.fileno()}", os.O_RDONLY | os.O_NONBLOCK | os.O_CLOEXEC)
    except OSError:
        return  # no /proc: left as it is (scapy warns of it at the close)
    try:
        while True:
            try:
                if not os.read(fd, 1):
                    return
            except BlockingIOError:
                return
            pipe._ObjectPipe__queue.popleft()
    finally:
        os.close(fd)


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


# The package's count of Ctrl-Cs when the main thread's outermost wait on a
# tester began; None while it waits on none.
_wait_began = None


def _interrupted():
    """Whether a Ctrl-C came while the main thread waits on a tester (only
    the main thread takes Ctrl-C)."""
    return (_wait_began is not None and threading.current_thread() is threading.main_thread()
            and lifetime.interrupt_count() != _wait_began)


def _waits(call):
    """A tester's call that waits: scapy takes a Ctrl-C during its wait for
    "stop" (sniff() returns what it has, sr() and sr1() go on with their
    retries); once it has ended, the Ctrl-C is the script's
    KeyboardInterrupt. Inside such a call, the tester neither waits nor
    sends once the Ctrl-C came, so that scapy's retries end at once."""
    @functools.wraps(call)
    def wait(self, *args, **kwargs):
        global _wait_began
        if threading.current_thread() is not threading.main_thread() or _wait_began is not None:
            return call(self, *args, **kwargs)  # another thread's, or a call inside the wait
        try:
            _wait_began = lifetime.interrupt_count()
            result = call(self, *args, **kwargs)
            if _interrupted():
                __tracebackhide__ = True  # its traceback ends in the caller's code (pytest; signals.py)
                raise KeyboardInterrupt
            return result
        finally:
            _wait_began = None
    return wait


def _requests(call):
    """A tester's call that sends and waits for the answers (sr, sr1): late
    answers are waited for and dropped before scapy's wait begins, as at a
    send (see Tester._drop_late_answers), since with threaded=True scapy
    sends from a thread of its own once its wait has begun, and a late
    answer would reach that wait."""
    @functools.wraps(call)
    def request(self, *args, **kwargs):
        __tracebackhide__ = True  # a wrapper: a traceback ends in the caller's code or further in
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
                self.pending = len(msg) >= 3 and msg[0] == 0x7F and msg[2] == 0x78
                if not self.pending:
                    self.owed = max(self.owed - 1, 0)
            deliver(item)

        impl.begin_send = counted(begin_send, "begun")
        impl.on_can_recv = counted(on_can_recv, "received")
        impl.can_send = can_send_counted
        impl.rx_queue.send = deliver_noted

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


@functools.cache
def _tester_class():
    """scapy's ISOTPSoftSocket, but for a Ctrl-C during its waits (see _waits)."""
    from scapy.automaton import ObjectPipe, select_objects
    from scapy.contrib.isotp import ISOTPSoftSocket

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
            self.impl.__class__ = _ecu_timed_class()
            self._ctrl_c_at_send = lifetime.interrupt_count()
            self._traffic = _Traffic(self.impl)

        def _attach(self, bridge, controller):
            """The bridge whose channel the tester is on (CanBridge.tester)."""
            with bridge.lock:
                self._traffic.watch(bridge.frames, controller, self.tx_id, self.rx_id)
            self.impl.bridge = bridge

        def send(self, x):
            if _interrupted():
                __tracebackhide__ = True  # its traceback ends in the caller's code (pytest; signals.py)
                raise KeyboardInterrupt
            self._refuse_if_ended()
            self._drop_late_answers()
            self._traffic.queue()
            return super().send(x)

        def _refuse_if_ended(self):
            """A send on a tester that is closed, or whose ECU has ended,
            raises: scapy would queue the request and never send it, and
            the wait for its answer would end with nothing. (While
            follow_reset() carries the tester to the new start, the ECU
            has not ended; a forked child cannot tell its parent's ECU's
            end.)"""
            bridge = self.__dict__.get("impl") and getattr(self.impl, "bridge", None)
            ended = bridge is not None and bridge._ecu_gone()
            if self.closed or ended:
                __tracebackhide__ = True  # its traceback ends in the caller's code (pytest)
                if ended:
                    raise _ecu_ended_error(self.tx_id, self.rx_id, self.closed)
                raise OSError(errno.EBADF, f"the tester (sending on {self.tx_id:#x}, receiving {self.rx_id:#x}) "
                                           f"is closed")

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
            count = lifetime.interrupt_count()
            if count != self._ctrl_c_at_send:
                if self.impl.bridge is not None:
                    self.impl.bridge._await_answer_owed(self._traffic)
                _drop_queued(self.impl.rx_queue)
                self._ctrl_c_at_send = count

        def close(self):
            # Whole: its CAN socket closes too, and the bridge lets it go.
            # A CAN socket left open would stay in scapy's pool, and the
            # pool would go on queueing every frame of rx_id for it.
            #
            # What nobody read is dropped: scapy would report it in a
            # warning here, and again from its finalizer as the interpreter
            # shuts down, there as a logging traceback. Dropped once more
            # after scapy's close, for a frame delivered while it stopped
            # the reception. A tester whose construction failed (a Ctrl-C in
            # scapy's constructor) has no implementation: nothing to close.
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
            impl = self.__dict__.get("impl")
            if impl is None:
                self.closed = True
                return
            if self.__dict__.get("_waits_ended"):
                return
            _drop_queued(impl.rx_queue)
            _drop_queued(impl.tx_queue)
            super().close()
            _drop_queued(impl.rx_queue)
            _close_timers(impl)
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
            # drop the socket and return what they have.
            if not self.closed:
                select_objects([self.impl.rx_queue], None)
            if self.closed:
                raise EOFError("the tester is closed")
            return super().recv_raw(x)

        @staticmethod
        def select(sockets, remain=None):
            # scapy's waits select on the socket's class; a wait that has
            # taken a Ctrl-C ends. A closed tester is ready (its recv()
            # raises EOFError), also when it closes during the wait.
            if _interrupted():
                __tracebackhide__ = True  # its traceback ends in the caller's code (pytest; signals.py)
                raise KeyboardInterrupt
            closed = [s for s in sockets if isinstance(s, Tester) and s.closed]
            if closed:
                return closed
            ready = ISOTPSoftSocket.select(sockets, remain)  # leaves out a socket closed meanwhile
            return ready + [s for s in sockets if isinstance(s, Tester) and s.closed]

    return Tester


def start(paced=True, pcap=None, **vecu_kwargs):
    """For a script or a Python prompt: a fresh ECU (Vecu's keyword
    arguments) and a running bridge on it (`bridge.ecu`); the bridge is
    closed and the ECU ended when the script ends (see the module text)."""
    ecu = start_vecu(None, **vecu_kwargs)
    bridge = CanBridge(ecu, paced=paced, pcap=pcap)
    bridge.run()
    return bridge
