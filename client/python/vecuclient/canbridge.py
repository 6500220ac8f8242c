"""The ECU's CAN controllers on python-can's virtual bus.

CanBridge joins the process's CAN controller devices to python-can's
in-process virtual bus, one bus channel per controller, so that any
python-can peer in the test process (scapy's ISOTPSoftSocket through its
python-can socket, a plain can.Bus, ...) talks to the ECU as over a wire:

- Frames the ECU sends (the controllers' "Tx" events) go out on the
  controller's channel.
- Frames peers send on a channel are injected into the controller with its
  "ReceiveCanFrame" action at the start of the next 10 ms step, all of them,
  in the order sent, as frames that wait for their receive object: the
  driver keeps one frame per receive object and reads them every 10 ms, so
  the controller keeps a second frame of the same identifier until the
  driver's next read, as it keeps those of the CAN port's clients, instead
  of losing it.
- On a fresh ECU, peers' frames wait in the bridge, in the order sent,
  until the start takes requests on CAN (its controllers started, the
  diagnostic manager in full communication: some 30 ms in), as after a
  reset (vecuclient.resets): what reached a controller before would be
  dropped, and a script's first request would go unanswered
  (_start_still_coming()).
- Time is directed in 10 ms steps. A step ends once the ECU has done its
  work and the controllers have sent the frames written in it, so a loaded
  host never makes a frame late in ECU time. Paced (the default), ECU time is kept at
  or behind wall time, for peers whose timers run on wall time (scapy's);
  unpaced, the ECU is stepped as fast as it takes the steps, for peers
  without timers of their own.
- Frames a client of the ECU's CAN port sends (the controllers' "BusFrame"
  events) go out on the controller's channel too, and are recorded as
  frames into the ECU ("rx").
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
long the bridge stands still between its frames (see
testers._ecu_timed_class).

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
its bridge, and with it the time-outs scapy keeps for it
(testers._close_timers);
an ISO-TP socket the script opened itself (on any channel) and left open
is closed at the end as well.
When a stop (SIGTERM, SIGHUP) kills the ECU, the pcap of each bridge still
open is written then; the bridge's close() (in the script's clean-up)
raises nothing for the failure the kill caused, while its steps and a new
tester raise the stop's SystemExit again. A forked child leaves its
parent's bridges alone (their pcaps are the parent's to write): its close
of them, or of their testers, closes its copies alone, and its step,
tester() or request or read on a parent's tester raises OSError naming
the owner (_refuse_if_forked(), Tester._refuse_if_forked()).

A request that resets the ECU restarts the process; the bridge follows it:

    bridge.expect_reset()
    ...                                          # send 11 01, take its answer
    bridge = bridge.follow_reset(pcap="can2.pcap")   # on the new start

How it follows the reset (the testers go over to the new start's bridge),
and how it names a reset the script gets wrong, is told in
vecuclient.resets, whose ResetFollowing CanBridge inherits.

Manual stepping (bridge.step(n)) and the background loop (run()/halt())
exclude each other; while the bridge steps, nothing else may tick the clock.
The bridge's calls that wait (its construction, tester(), step(),
wait_for(), advance(), halt(), close(), wait_for_end(), follow_reset())
cut the traceback of a signal that lands in them at the script's call, as
an ECU's start does, and this module's frames hide themselves from
pytest's report of that signal or of a failure the bridge raises
(__tracebackhide__, as in vecuclient.ecu, link, testers and resets):
pytest names the script's line.
The bridge uses its own tool connection and event receiver.

CanBridge stands on two modules of its own below it, neither of which
imports it: vecuclient.testers (the testers, scapy's ISO-TP socket as
tester() opens it, and what they rely on of scapy and python-can) and
vecuclient.resets (following a reset).
"""

import collections
import contextlib
import errno
import functools
import operator
import os
import struct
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
from .ecu import DirectedClock, can_receive_frame, start_vecu
from .link import RTVECU_EVENT, EventReceiver, LinkError, hidden_from_reports
from .resets import _EXPECTED_RESET, RESET_MS, ResetFollowing, _requests_taken
from .testers import (EXTENDED, TesterHost, _built_apart, _ecu_ended_error, _no_scapy, _refused_keyword,
                      _refused_value)
# Names of this module's that moved below it, where a script may still look for them.
from .testers import N_CR_MS, P2_MS, P2_STAR_MS, SLACK_MS  # noqa: F401

# pytest leaves this module's frames out of the report of a failure it
# raises, or of a signal's exception (vecuclient.link.hidden_from_reports()).
__tracebackhide__ = hidden_from_reports

CONTROLLERS = ("CanController_0", "CanController_1", "CanController_J1939_Can0")
STEP_MS = 10

# Controller device: the "Write" and "Tx" events, the "ReceiveCanFrame" action.
_EV_WRITE = 3
_EV_TX = 4
_EV_BUS_FRAME = 6  # a frame another tool (a client of the ECU's CAN port) put on the bus
_BUS_RECORD = struct.Struct("<IB")  # Id, Length; then the data
_WRITE_OK = 1
_A_RECEIVE_CAN_FRAME = 5
# SystemClock: the "Ticks" event (ticks delivered, one per ms) and the
# "Remaining" event, raised once the ECU has done the work of a directed tick
# request and is idle again.
_EV_TICKS = 3
_EV_REMAINING = 5
_TX_RECORD = struct.Struct("<IIIII")  # source, Hth, CanTxPduId, Id, Length; then the data
_WRITE_RECORD = struct.Struct("<IIIIII")  # source, result, Hth, CanTxPduId, Id, Length; then the data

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


class CanBridge(TesterHost, ResetFollowing):
    """See the module text. `ecu` is a started vecuclient.ecu.Vecu."""

    def __init__(self, ecu, paced=True, pcap=None, prefix=None, controllers=CONTROLLERS, _channels_of=None):
        # _channels_of: (channels, buses, frames pending) of the bridge on
        # the ECU's start before a reset, which this one takes over
        # (follow_reset()).
        __tracebackhide__ = lifetime.hidden_from_a_signal  # a signal's traceback ends at the script's line
        with lifetime.cut_at_the_call():
            lifetime.refuse_if_ending("a CAN bridge")
            self.paced = paced
            self.ecu = ecu
            self.controllers = controllers
            self.pcap_path = pcap
            self.frames = []
            self.pending = [collections.deque() for _ in controllers]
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
            self._testers = []  # the testers opened by tester() and not closed yet
            # The process the bridge is of: a forked child leaves its
            # parent's bridges alone. Known before any thread of the
            # bridge's runs (its event thread looks at it as it ends).
            self._pid = os.getpid()
            self.link = self.events = self._reader = None
            self.buses = []
            # A fresh start's readiness: until its CAN communication takes
            # requests, peers' frames wait in the bridge (_start_still_coming()).
            # On a new start after a reset, follow_reset() waits for it.
            self._start_unseen = None
            try:
                self._attach(prefix, _channels_of)
                if _channels_of is None:
                    self._attached_ms = self.ecu_ms
                    self._start_unseen = _requests_taken(self)
            except BaseException as e:
                self._abandon(own_buses=_channels_of is None)
                ended = self._ended_during_build(e)
                if ended is not None:
                    raise AssertionError(f"CAN bridge failed: {ended}") from None
                raise
            # Until closed: closed when its ECU ends (the ECU knows it), and at
            # the script's end, whoever owns the ECU; its pcap written when a
            # signal kills the ECU (vecuclient.lifetime; a forked child forgets
            # it, and leaves the ECU's bridges to the parent).
            ecu._bridge_opened(self)
            lifetime.on_script_end(self._close_at_script_end)
            lifetime.on_cleanup(self._write_pcap_killed)
            lifetime.end_runs_at_script_end()

    def _attach(self, prefix, channels_of):
        """The bridge's link, channels, event receiver and event thread,
        its subscriptions, and the ECU's clock directed from here on."""
        ecu = self.ecu
        self.link = ecu._own_link()
        names = self.link.devices()
        self.devs = [names.index(n) for n in self.controllers]
        self.clock = DirectedClock(self.link)
        if channels_of is None:
            prefix = prefix or f"vecu-{os.getpid()}-{ecu.port}"
            self.channels = [f"{prefix}-can{i}" for i in range(len(self.controllers))]
            for c in self.channels:
                self.buses.append(can.Bus(interface="virtual", channel=c, receive_own_messages=False))
        else:
            self.channels, self.buses, self.pending = channels_of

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
            for event in (_EV_TX, _EV_WRITE, _EV_BUS_FRAME):
                if self.link.subscribe(self.events.port, dev, event) != 0:
                    raise LinkError("subscribing to the controllers' events failed")
        self.events.accept()
        self._reader = threading.Thread(target=self._read_events, name="can-bridge-events", daemon=True)
        self._reader.start()
        self.clock.set_yield(False)
        self._tick(1)  # directed from here on

    def _abandon(self, own_buses):
        """A construction that failed: what it had made is closed (the
        buses only when they are its own, not the old start's that
        follow_reset() hands over, which it shuts down itself)."""
        self._stop.set()
        with contextlib.suppress(Exception):
            if self.events is not None:
                self.events.close()
            if self._reader is not None:
                self._reader.join(5)
            if own_buses:
                for bus in self.buses:
                    bus.shutdown()
            if self.link is not None:
                self.link.close()

    def _ended_during_build(self, error):
        """For a construction that failed with `error`: the ECU's end the
        script did not ask for, in words, when that end closed the link
        (the bridge's failure names it, as at any other moment, and the
        ECU counts it as named); else None."""
        if not isinstance(error, (LinkError, OSError)):
            return None
        closed = (isinstance(error, ConnectionError) or isinstance(error.__cause__, ConnectionError)
                  or (self.link is not None and self.link.ended) or self._ended)
        ended = self.ecu._unasked_end(self._END_SEEN_S) if closed else None
        if ended is not None:
            self.ecu._end_raised()
            self._error_raised = True
            self._ecu_end = ended
        return ended

    # ---- public ------------------------------------------------------------------

    def __enter__(self):
        return self

    def __exit__(self, kind, value, tb):
        if kind is None and not self.ecu._outside_its_test():
            self.close()
        else:
            # The script's own exception goes on: a failure of the bridge's
            # (an ECU that crashed, say) is said beside it in one line,
            # unless the script has been told of it already. So it is at
            # pytest's end of a run a Ctrl-C stopped (Vecu._outside_its_test()).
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
        bridge's ECU time (see testers._ecu_timed_class).

        A Ctrl-C while the script's main thread waits in the tester's
        sniff(), sr(), sr1(), recv() or tshark() is a KeyboardInterrupt
        once the call has ended (at once, retries and all), never an empty
        answer: scapy's own sniff() takes the Ctrl-C for "stop" and
        returns what it has. After a Ctrl-C, the tester's next send (or
        sr(), sr1() before they begin) first waits for the answer still
        owed to the request the Ctrl-C cut short, within the ECU's answer
        times, and drops it with whatever else it had received and nobody
        read (testers' Tester._drop_late_answers).

        A Ctrl-C while scapy builds the tester's sockets is the script's
        KeyboardInterrupt, and what was built is closed: the main thread,
        which takes Ctrl-C, has them built by a thread of their own
        (testers._built_apart), since a KeyboardInterrupt inside scapy's
        constructors would leave a half-made socket whose timer polls on."""
        __tracebackhide__ = True  # pytest shows a refused keyword at the caller's line
        self._refuse_if_forked()
        lifetime.raise_if_stopped()
        refused = _no_scapy() or _refused_keyword(isotp) or _refused_value(tx_id, rx_id, controller,
                                                                             len(self.channels), isotp)
        if refused is None and self._ecu_gone():
            refused = _ecu_ended_error(tx_id, rx_id, closed=False)
        if refused is not None:
            raise refused
        build = functools.partial(self._build_tester, tx_id, rx_id, controller, isotp)
        if threading.current_thread() is threading.main_thread():
            with lifetime.cut_at_the_call():  # a Ctrl-C's traceback ends at the script's line, not in threading's wait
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
        take it (testers' Tester._refuse_if_ended()): not while follow_reset()
        carries them to the new start, nor in a forked child, which cannot
        tell its parent's ECU's end."""
        return not self._handing_over and self._pid == os.getpid() and not self.ecu.running()

    def run(self):
        """Steps the ECU in the background until halt() or close()."""
        self._refuse_if_forked()
        if self._loop is not None:
            raise RuntimeError("the bridge is already running")
        self._halt.clear()
        self._loop = threading.Thread(target=self._run, name="can-bridge-steps", daemon=True)
        self._loop.start()

    def halt(self):
        """Stops background stepping after the step in progress. An end of
        the ECU's that the script did not ask for is the bridge's failure,
        raised here, also when the halt finds the loop between two steps,
        before a step has met the link that end broke (_end_stepping())."""
        __tracebackhide__ = lifetime.hidden_from_a_signal  # a signal's traceback ends at the script's line
        with lifetime.cut_at_the_call():
            self._end_stepping()
            self._raise_error()

    def _end_stepping(self):
        """Ends the background stepping after the step in progress. A loop
        that the halt finds between two steps, its ECU's process ended by
        no act of the script (a crash, a kill from elsewhere), ends as its
        next step would have: on the event connection that end closed
        (_tick()), once the event thread has seen it closed. So halt(),
        close() and the ECU's end name that end in one wording whenever
        they come (_raise_error())."""
        if self._loop is None:
            return
        self._halt.set()
        self._loop.join()
        self._loop = None
        if self.error is None and self._pid == os.getpid() and self.ecu._unasked_end() is not None:
            # The process has ended: the kernel has closed its connections,
            # and the event thread's next read sees it (the bound only keeps
            # a hung event thread from holding the halt).
            with self.lock:
                if self.lock.wait_for(lambda: self._ended or self.error is not None, timeout=30):
                    if self.error is None:
                        self.error = LinkError("the ECU's event connection has ended")

    def step(self, n=1):
        """n steps of 10 ms, in this thread (not while running)."""
        __tracebackhide__ = lifetime.hidden_from_a_signal  # a signal's traceback ends at the script's line
        with lifetime.cut_at_the_call():
            self._refuse_if_forked()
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
        """Puts a frame straight into a controller, without the wait of
        peers' frames for their receive object: a frame for one that holds
        an unread frame overruns it (for tests of what the driver does with
        it)."""
        self._refuse_if_forked()
        data = bytes(data)
        self._receive(controller, can_id, data)

    def _refuse_if_forked(self):
        """A forked child's copy of its parent's bridge shares the parent's
        link and buses: its steps and testers would take the parent's frames."""
        if self._pid != os.getpid():
            __tracebackhide__ = True
            raise OSError(errno.EBADF, f"the CAN bridge on the ECU (process {self.ecu.proc.pid}) is process "
                                       f"{self._pid}'s, which opened it: a forked child (process {os.getpid()}) "
                                       f"cannot use it")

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
        does nothing. A forked child's copy of its parent's bridge closes
        for the child alone: its testers' copies close (Tester.close()),
        and the parent's stepping, link and pcap are left as they are."""
        if self._closed:
            return
        if self._pid != os.getpid():
            while self._testers:
                self._testers.pop().close()
            self._closed = True
            return
        lifetime.forget(self._close_at_script_end)
        lifetime.forget(self._write_pcap_killed)
        self.ecu._bridge_closed(self)
        end_told = self.ecu._told_here()  # before this close names it (_raise_error())
        while self._testers:
            with contextlib.suppress(Exception):
                self._testers.pop().close()  # whole: its CAN socket too
        try:
            with lifetime.cut_at_the_call():
                self._end_stepping()
            # Once a stop has killed the ECU, its failure is no news; nor is
            # a link the ECU ended as the script expects.
            if not (self._killed or lifetime.stopped()):
                self._raise_error()
        except Exception:
            if not self._ended_as_expected(end_told):
                raise
        finally:
            self._stop.set()
            self.events.close()
            with lifetime.cut_at_the_call():
                self._reader.join(5)
            for bus in self.buses:
                bus.shutdown()
            self.link.close()
            self.write_pcap()
            self._closed = True

    # ---- inside ------------------------------------------------------------------

    def _on_new_start(self, pcap, buses):
        """follow_reset() (vecuclient.resets): the bridge on the ECU's new
        start, on this bridge's channels, taking over its buses (with the
        frames still on them) and the frames it holds."""
        return CanBridge(self.ecu, paced=self.paced, pcap=pcap, controllers=self.controllers,
                         _channels_of=(self.channels, buses, self.pending))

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
        if self._killed or lifetime.stopped():
            lifetime.raise_if_stopped()  # the script's outcome is the stop's, not this failure
        self._error_raised = True
        ecu = self.ecu
        if self._link_ended_by_ecu() and ecu._restart_expected and ecu.running():
            raise AssertionError(_EXPECTED_RESET) from error
        if self._link_ended_by_ecu():
            ended = ecu._unasked_end(self._END_SEEN_S)
            if ended is not None:
                ecu._end_raised()
                self._ecu_end = ended
                # The end says it all: the link's errors it caused
                # (ConnectionResetError, "connection closed") are left out.
                crash = AssertionError(f"CAN bridge failed: {ended}")
                crash.vecuclient_crash = True  # named should a stop's SystemExit hide it (lifetime)
                raise crash from None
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
                elif msg.id == _EV_BUS_FRAME and msg.dev in self.devs:
                    self._sent_by_other_tool(msg.dev, msg.data)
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

    def _sent_by_other_tool(self, dev, record):
        """A frame a client of the ECU's CAN port sent: on the bus for the
        bridge's peers too, and recorded as a frame into the ECU."""
        controller = self.devs.index(dev)
        can_id, length = _BUS_RECORD.unpack_from(record)
        data = bytes(record[_BUS_RECORD.size:_BUS_RECORD.size + min(length, 8)])
        with self.lock:
            self.frames.append(Frame(self.ecu_ms, controller, "rx", can_id, data))
        self.buses[controller].send(can.Message(arbitration_id=can_id & 0x1FFFFFFF,
                                                is_extended_id=bool(can_id & EXTENDED), data=data))

    def _receive(self, controller, can_id, data, wait=False):
        with self.lock:
            frame = Frame(self.ecu_ms, controller, "rx", can_id, data)
            self.frames.append(frame)
        try:
            with self._link_lock:
                err = self.link.send_action(self.devs[controller], _A_RECEIVE_CAN_FRAME,
                                            can_receive_frame(can_id, len(data), data.ljust(8, b"\0"), wait))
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
            lifetime.raise_if_stopped()  # the script's outcome is the stop's, not this failure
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

    def _start_still_coming(self):
        """Whether the ECU's start has yet to take requests on CAN: a
        controller not yet started, or a diagnostic manager not yet in full
        communication, drops what reaches it, so a script's first request
        on a fresh ECU would go unanswered. Looked at before each step
        until the start takes them, at most RESET_MS of ECU time from the
        bridge's attach (an ECU whose CAN communication a test holds off on
        purpose gets peers' frames after that, as it would on a bus); on an
        ECU that has long been running the first look says so."""
        if self.now() - self._attached_ms < RESET_MS and self._start_unseen() is not None:
            return True
        self._start_unseen = None
        return False

    def _step(self, hold=False):
        """A step of 10 ms; the frames peers sent go to the ECU first, in
        the order sent, each waiting in its controller for its receive
        object, unless `hold`, or while the ECU's start does not take
        requests yet (_start_still_coming()): then they wait in the bridge,
        in the order sent (_step_until_taken())."""
        if not hold and self._start_unseen is not None:
            hold = self._start_still_coming()
        for controller, bus in enumerate(self.buses):
            while True:
                msg = bus.recv(timeout=0)
                if msg is None:
                    break
                can_id = msg.arbitration_id | (EXTENDED if msg.is_extended_id else 0)
                self.pending[controller].append((can_id, bytes(msg.data)))
        for controller, queue in enumerate([] if hold else self.pending):
            # A frame the ECU did not take (its link ended with a reset)
            # stays, in order, for the new start (follow_reset()).
            while queue:
                can_id, data = queue[0]
                self._receive(controller, can_id, data, wait=True)
                queue.popleft()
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


def start(paced=True, pcap=None, **vecu_kwargs):
    """For a script or a Python prompt: a fresh ECU (Vecu's keyword
    arguments) and a running bridge on it (`bridge.ecu`); the bridge is
    closed and the ECU ended when the script ends (see the module text)."""
    ecu = start_vecu(None, **vecu_kwargs)
    bridge = CanBridge(ecu, paced=paced, pcap=pcap)
    bridge.run()
    return bridge
