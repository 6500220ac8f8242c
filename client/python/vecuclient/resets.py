"""Following an ECU reset, for a CAN bridge (vecuclient.canbridge):
ResetFollowing is the part of CanBridge that follows a reset (its
expect_reset() and follow_reset(), and the naming of a reset the script
gets wrong), which CanBridge inherits; _requests_taken() reads from the
ECU's controllers and from the process's memory whether a start takes
requests on CAN. This module stands below vecuclient.canbridge and imports
nothing that imports it: the new start's bridge is made by the bridge it
follows (CanBridge._on_new_start()).

A request that resets the ECU restarts the process; the bridge follows it:

    bridge.expect_reset()
    ...                                          # send 11 01, take its answer
    bridge = bridge.follow_reset(pcap="can2.pcap")   # on the new start

follow_reset() closes the old bridge, but not its testers: the new bridge
is on the same channels, and the testers open on the old one go over to
it, as testers on a vehicle's bus stay on it while the ECU restarts. It
returns once the new start takes requests on CAN (_step_until_taken());
from the old start's link's end until then what the testers send waits in
the bridge, so that a request sent while the ECU restarts, or at once
after follow_reset(), is answered by the new start, once (one sent before
the old start's link has ended, the old start takes, and may lose in its
reset). A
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
"""

import contextlib
import functools
import os
import struct
import subprocess
import time

from . import lifetime
from .ecu import ProcessMemory, symbol_addresses
from .link import LinkError, hidden_from_reports
from .testers import _TIME_NOTES

# pytest leaves this module's frames out of the report of a failure it
# raises, or of a signal's exception (vecuclient.link.hidden_from_reports()).
__tracebackhide__ = hidden_from_reports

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


class ResetFollowing:
    """CanBridge's following of a reset (see the module text). CanBridge
    inherits it; it uses the bridge's stepping, close and failure, and
    _END_SEEN_S (see vecuclient.canbridge)."""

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
                bridge = self._on_new_start(pcap, buses)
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
            raise why or _not_finished(
                "the bridge was halted or closed (its halt() or close(), the ECU's end or the script's end) "
                "before the ECU reset itself", self)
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
        return _not_finished(why, self)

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
                    named = _not_finished("the bridge on the new start was closed (the ECU's end or the script's "
                                          "end) before the new start took requests", self)
                if named is None:
                    raise
                raise named from None
            if self.now() - began >= ecu_ms:
                raise AssertionError(f"the ECU's new start did not take requests on CAN within {ecu_ms} ms of its "
                                     f"ECU time (from {began} to {self.now()} ms): {missing}")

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
            ecu._end_raised()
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
        if ecu._restart_expected or ecu._end_asked or lifetime.stopped() or ecu.workdir is None:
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


def _not_finished(why, bridge):
    """The error of a follow_reset() that an end cut short (`why`):
    EndingOnSignal once the package has killed its ECUs on a signal, as
    its kill cut it (a thread that ends on it ends without a traceback,
    as on the kill's other failures), else RuntimeError."""
    kind = lifetime.EndingOnSignal if lifetime.stopped() else RuntimeError
    error = kind(f"follow_reset() did not finish: {why}")
    # In a thread of the script's, an end the script or a stop made (a
    # Ctrl-C that ended the ECU's `with` block, say) ends it quietly.
    error.vecuclient_quiet = bool(lifetime.stopped() or bridge.ecu._end_asked or bridge._stop.is_set())
    return error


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
