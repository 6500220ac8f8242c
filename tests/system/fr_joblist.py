"""Plays the FlexRay interface's absolute-timer event in the running process.

Nothing in the ECU runs the interface's job list: the controller's absolute
timer sets the cluster's macrotick when it expires, but no interrupt handler
follows. A test that wants frames to flow brings the cluster online, then
calls `start()` here: it anchors the cluster's cycle, calls `FrIf_SyncJob`
and enables the timer interrupt, and from then on `run()` ticks the directed
clock to each job's cycle and macrotick and calls `FrIf_JobListExec_0` on
the application thread through gdb, as the timer's handler would.

The cluster's clock, as the virtual controller keeps it: a cycle lasts five
master ticks; a timer armed for the current cycle expires at the start of
the next tick, and that tick is then not counted in the cycle; a timer armed
for the next cycle expires with the tick that starts it. Each call also
reads `Fr_GetGlobalTime` in the same stop, so a job run at any other time
than its own fails the test instead of being reported by the interface.
"""

import struct

from gdbcall import Gdb
from vecu import RTVECU_EVENT, DirectedCase, EventReceiver

TICKS_PER_CYCLE = 5
CYCLES = 64
JOBS = 2 * CYCLES
DYNAMIC_MACROTICK = 4030  # the odd job of each cycle; the even one runs at 0
E_OK = 0


def job_time(job):
    """(cycle, macrotick) at which job runs."""
    return job // 2, 0 if job % 2 == 0 else DYNAMIC_MACROTICK


class JobListPlayer:
    """The job list of controller 0 run by hand. gdb is a gdbcall.Gdb
    attached to the process, ticks(n) the test's directed clock, memory a
    vecu.ProcessMemory of the process."""

    def __init__(self, gdb, ticks, memory):
        self.gdb = gdb
        self._ticks = ticks
        self.memory = memory
        self.cycle = None  # the cluster's cycle, once anchored
        self.phase = 0     # ticks counted in that cycle
        self.job = None    # the job the timer is armed for
        self.timer = None  # (cycle, macrotick) of the armed timer

    # ---- the cluster's clock -------------------------------------------------

    def global_time(self):
        """Fr_GetGlobalTime of controller 0: (result, cycle, macrotick)."""
        r, out = self.gdb.call_out("Fr_GetGlobalTime", 0, lambda a: a, lambda a: a + 2, data=bytes(4))
        cycle, macrotick = struct.unpack_from("<BxH", out)
        return r & 0xFF, cycle, macrotick

    def anchor(self):
        """Ticks one at a time to the start of the next cycle."""
        r, first, _ = self.global_time()
        if r != E_OK:
            raise AssertionError("the cluster's time cannot be read: is it online?")
        for _ in range(TICKS_PER_CYCLE + 1):
            self._ticks(1)
            _, now, _ = self.global_time()
            if now != first:
                self.cycle, self.phase = now, 0
                return
        raise AssertionError("the cluster's cycle did not advance")

    def ticks(self, n):
        """n ticks of the clock, the cluster's cycle followed."""
        for _ in range(n):
            self._tick_model()
        self._ticks(n)

    def _tick_model(self):
        if self.cycle is None:
            return
        if self.timer is not None and self.timer[0] == self.cycle:
            self.timer = None  # expires at the tick's start; the tick is not counted
            return
        self.phase += 1
        if self.phase == TICKS_PER_CYCLE:
            self.cycle, self.phase = (self.cycle + 1) % CYCLES, 0
            if self.timer is not None and self.timer[0] == self.cycle:
                self.timer = None

    def ticks_to(self, job):
        """Ticks until the timer armed for job has expired."""
        cycle, _ = job_time(job)
        n = 0
        while self.timer is not None:
            self._tick_model()
            n += 1
            if n > CYCLES * (TICKS_PER_CYCLE + 1):
                raise AssertionError(f"the timer for job {job} (cycle {cycle}) never expires")
        if n:
            self._ticks(n)
        return n

    # ---- the job list --------------------------------------------------------

    def start(self):
        """Anchors the cycle, synchronises the job list and enables the timer
        interrupt; the job the timer is armed for."""
        self.anchor()
        results = self.gdb.call_in_one_stop([("FrIf_SyncJob",), ("FrIf_EnableAbsoluteTimerIRQ", 0, 0)])
        if results[1] & 0xFF != E_OK:
            raise AssertionError("the timer interrupt was not enabled")
        self.job = self.memory.read("FrIf_cntJob_u8", "<B")
        expected = 2 * ((self.cycle + 2) % CYCLES)
        if self.job != expected:
            raise AssertionError(f"FrIf_SyncJob chose job {self.job} in cycle {self.cycle}, not {expected}")
        self.timer = job_time(self.job)
        return self.job

    def run(self, count=1):
        """Runs the next count jobs, each at its time; their numbers."""
        done = []
        for _ in range(count):
            job = self.job
            self.ticks_to(job)
            results, out = self.gdb.calls_out([("Fr_GetGlobalTime", 0, lambda a: a, lambda a: a + 2),
                                               ("FrIf_JobListExec_0",)], data=bytes(4))
            cycle, macrotick = struct.unpack_from("<BxH", out)
            if (results[0] & 0xFF, cycle, macrotick) != (E_OK, *job_time(job)):
                raise AssertionError(f"job {job} at {job_time(job)} found the cluster at "
                                     f"({cycle}, {macrotick}), result {results[0] & 0xFF}")
            done.append(job)
            self.job = (job + 1) % JOBS
            self.timer = job_time(self.job)
        return done

    def run_cycles(self, n):
        """Runs 2n jobs: n cycles from the next job on."""
        return self.run(2 * n)

    def off_time_run(self, deviation):
        """Runs the next job deviation macroticks after its time: its timer
        is re-armed that much later and the job list called when it expires.
        Returns the global time it ran at; the job list keeps its job and
        its timer is not armed again (call start() to go on)."""
        job = self.job
        cycle, macrotick = job_time(job)
        assert self.gdb.call("Fr_SetAbsoluteTimer", 0, 0, cycle, macrotick + deviation) & 0xFF == E_OK
        self.ticks_to(job)
        _, out = self.gdb.calls_out([("Fr_GetGlobalTime", 0, lambda a: a, lambda a: a + 2),
                                     ("FrIf_JobListExec_0",)], data=bytes(4))
        self.timer = None
        return struct.unpack_from("<BxH", out)


# ---- bringing the cluster online ---------------------------------------------

FR_USER, FR_CHANNEL = 13, 7
FULLCOM = 2
FRSM_ONLINE, FRSM_KEYSLOT_ONLY = 5, 12


def bring_cluster_online(gdb, memory, ticks, limit=200):
    """The communication manager's request for the FlexRay channel, and all
    slots once the state manager has the cluster in key-slot-only mode:
    ticks until the state manager is online."""
    assert gdb.call("ComM_RequestComMode", FR_USER, FULLCOM) & 0xFF == E_OK
    asked = False
    for _ in range(limit):
        state = memory.read("FrSM_State", "<B")
        if state == FRSM_ONLINE:
            return
        if state == FRSM_KEYSLOT_ONLY and not asked:
            assert gdb.call("FrSM_AllSlots", FR_CHANNEL) & 0xFF == E_OK
            asked = True
        ticks(1)
    raise AssertionError(f"the FlexRay state manager is not online after {limit} ticks")


# ---- the controller device ----------------------------------------------------

# "KEL_FlexRay": event "Tx" (Source, LPdu, Length, data), action "InjectRx"
# (RxLPduId, PayloadPreamble, Length, Data).
EV_TX, EV_RX = 4, 5
A_INJECT_RX = 4


def inject_rx(lpdu, data, preamble=0):
    """The payload of an "InjectRx" action."""
    return struct.pack("<III", lpdu, preamble, len(data)) + bytes(data)


def frames(messages, dev, event=EV_TX):
    """(LPdu, data) of each frame event of the device among the messages
    read from an EventReceiver."""
    out = []
    for m in messages:
        if m.type == RTVECU_EVENT and (m.dev, m.id) == (dev, event):
            _, lpdu, length = struct.unpack_from("<III", m.data)
            out.append((lpdu, m.data[12:12 + length]))
    return out


class FlexRayCase(DirectedCase):
    """One ECU on the directed clock with the cluster's events subscribed
    (`events`), gdb attached (`gdb`, a missing gdb or a refused attach fails
    the test; it never skips) and the development errors printed ("DET")."""
    DIRECTED_START = True
    WRITABLE = True

    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        cls.clock.set_yield(False)
        cls.fr = cls.link.devices().index("KEL_FlexRay")
        cls.events = EventReceiver()
        cls.addClassCleanup(cls.events.close)
        assert cls.link.subscribe(cls.events.port, cls.fr) == 0
        cls.gdb = Gdb(cls.ecu.proc.pid)
        cls.addClassCleanup(cls.gdb.close)
        cls.gdb.dprintf("*Det_ReportError", "DET %u %u %u %u\n", "(unsigned)$rdi & 0xFFFF",
                        "(unsigned)$rsi & 0xFF", "(unsigned)$rdx & 0xFF", "(unsigned)$rcx & 0xFF")
