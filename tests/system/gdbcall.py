"""A gdb session attached to the running process, for tests that must call
the ECU's own services or watch its functions from outside.

The session speaks gdb's machine interface in asynchronous mode, so the
process keeps running while gdb stays attached: dynamic printf points report
the arguments of watched functions without holding the process for long, and
a call stops the application thread where the idle task is about to wait for
work, runs the function there, puts everything back and lets the process go
on. Every request is bounded in time; a failure raises GdbError, it never
skips.
"""

import contextlib
import functools
import os
import queue
import re
import struct
import subprocess
import threading
import time

from vecu import DirectedCase, die_with_test

# The application thread is called on only at the entry of the library's
# idle wait, as called by the operating system's idle hook: there the thread
# runs the idle task's own code, outside every library lock and every
# uninterruptible section, with nothing of a task or an interrupt handler on
# its stack. (Inside the wait itself it may hold the library's mutex.)
IDLE_ENTRY = "woboIsIdle"
IDLE_CALLER = "Os_Cbk_Idle"

# Registers saved around a call made by hand.
SAVED_REGISTERS = ("rip", "rax", "rbx", "rcx", "rdx", "rsi", "rdi", "rbp", "rsp", "r8", "r9", "r10", "r11",
                   "r12", "r13", "r14", "r15", "eflags", "orig_rax")
ARGUMENT_REGISTERS = ("rdi", "rsi", "rdx", "rcx", "r8", "r9")
# Arguments passed on the stack after the six registers (they stay below the copy of data).
MAX_STACK_ARGUMENTS = 4

_RECORD = re.compile(r"^(\d*)([\^*=~@&])(.*)$")

# Every printf point's line ends with this tag and whether gdb_replays found
# it a replay (1) or a call (0); the tag is removed and replays dropped as the
# console is read.
_REPLAY_TAG = " @@"
_TAGGED_LINE = re.compile(re.escape(_REPLAY_TAG) + r"([01])$")
_REPLAYS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "gdb_replays.py")


class GdbError(Exception):
    """gdb could not attach, a request failed, or an answer did not come in time."""


def _c_string(text):
    """The contents of an MI C string (between the quotes)."""
    out = []
    i = 0
    while i < len(text):
        c = text[i]
        if c == "\\" and i + 1 < len(text):
            i += 1
            c = {"n": "\n", "t": "\t", '"': '"', "\\": "\\"}.get(text[i], text[i])
        out.append(c)
        i += 1
    return "".join(out)


def _stream_text(rest):
    rest = rest.strip()
    if rest.startswith('"') and rest.endswith('"'):
        return _c_string(rest[1:-1])
    return rest


def _without_replays(text):
    """Console text with the printf points' tags removed and their replayed
    lines left out (gdb ends a console record at a line's end)."""
    out = []
    for line in text.splitlines(keepends=True):
        body = line.rstrip("\n")
        m = _TAGGED_LINE.search(body)
        if m is None:
            out.append(line)
        elif m.group(1) == "0":
            out.append(body[:m.start()] + line[len(body):])
    return "".join(out)


# The OS's 1 ms counter, for printf points that note when a call came.
MS_COUNTER = "(unsigned)Os_const_counters[1].dynamic->value"


class Gdb:
    """One gdb attached to process pid; use as a context manager."""

    # gdb's own start can take long on a loaded host; the time-outs only end
    # a session that would fail anyway.
    START_TIMEOUT = 180.0

    def __init__(self, pid, timeout=60.0):
        self.pid = pid
        self.timeout = timeout
        self.transcript = []
        self.console = []  # text of console stream records (dprintf output among it)
        self._lines = queue.Queue()
        self._token = 0
        self._stopped = threading.Event()
        self._changed = threading.Condition()
        self._runs = 0  # *running records seen
        self._lock = threading.Lock()
        self.app_thread = None
        self.proc = subprocess.Popen(
            ["gdb", "-nx", "-q", "--interpreter=mi2"],
            stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
            text=True, bufsize=1, preexec_fn=functools.partial(die_with_test, os.getpid()))
        self._reader = threading.Thread(target=self._read, daemon=True)
        self._reader.start()
        try:
            for command in ("-gdb-set mi-async on", "-gdb-set pagination off", "-gdb-set confirm off",
                            "-gdb-set print thread-events off",
                            "-gdb-set width 0"):
                self.mi(command, self.START_TIMEOUT)
            # The process's own signals (its interrupt emulation among them)
            # pass untouched; SIGINT stays gdb's way of stopping it and is
            # never handed on.
            self.console_command("handle SIG34 SIG35 SIG36 SIG37 SIG38 SIGPIPE SIGUSR1 SIGUSR2 SIGALRM "
                                 "SIGCHLD nostop noprint pass")
            self.console_command(f"source {_REPLAYS}")
            self._stopped.clear()
            self.mi(f"-target-attach {pid}", self.START_TIMEOUT)
            self._wait_stopped(self.START_TIMEOUT)
            self.resume()
        except BaseException:
            self.close()
            raise

    # ---- plumbing -----------------------------------------------------------

    def _read(self):
        for line in self.proc.stdout:
            line = line.rstrip("\n")
            self.transcript.append(line)
            m = _RECORD.match(line)
            if m and m.group(2) == "~":
                text = _stream_text(m.group(3))
                if _REPLAY_TAG in text:
                    text = _without_replays(text)
                if text:
                    self.console.append(text)
            if m and m.group(2) == "*":
                if m.group(3).startswith("stopped"):
                    self._stopped.set()
                elif m.group(3).startswith("running"):
                    self._stopped.clear()
                    with self._changed:
                        self._runs += 1
                        self._changed.notify_all()
            self._lines.put(line)
        self._lines.put(None)

    def _send(self, text):
        if self.proc.poll() is not None:
            raise GdbError("gdb has ended:\n" + self.tail())
        try:
            self.proc.stdin.write(text + "\n")
            self.proc.stdin.flush()
        except OSError as e:
            raise GdbError(f"gdb does not take commands: {e}") from e

    def tail(self, n=40):
        return "\n".join(self.transcript[-n:])

    def mi(self, command, timeout=None):
        """Runs one MI command; the text of its ^done result (after the comma)."""
        with self._lock:
            self._token += 1
            token = str(self._token)
            self._send(token + command)
            deadline = time.monotonic() + (self.timeout if timeout is None else timeout)
            while True:
                left = deadline - time.monotonic()
                if left <= 0:
                    raise GdbError(f"no answer to {command!r} in time:\n" + self.tail())
                try:
                    line = self._lines.get(timeout=left)
                except queue.Empty:
                    continue
                if line is None:
                    raise GdbError(f"gdb ended during {command!r}:\n" + self.tail())
                m = _RECORD.match(line)
                if m and m.group(1) == token and m.group(2) == "^":
                    result = m.group(3)
                    if result.startswith("error"):
                        raise GdbError(f"{command!r} failed: {result}")
                    return result.partition(",")[2]

    def console_command(self, text, timeout=None):
        """A CLI command; the console output it produced."""
        start = len(self.console)
        escaped = text.replace("\\", "\\\\").replace('"', '\\"')
        self.mi(f'-interpreter-exec console "{escaped}"', timeout)
        return "".join(self.console[start:])

    def _wait_stopped(self, timeout=None):
        if not self._stopped.wait(self.timeout if timeout is None else timeout):
            raise GdbError("the process did not stop:\n" + self.tail())

    # ---- process control ----------------------------------------------------

    def stop(self):
        """Stops every thread of the process."""
        self._stopped.clear()
        self.mi("-exec-interrupt --all")
        self._wait_stopped()

    def resume(self):
        self._stopped.clear()
        with self._changed:
            runs = self._runs
        self.mi("-exec-continue --all")
        with self._changed:
            if not self._changed.wait_for(lambda: self._runs > runs, self.timeout):
                raise GdbError("the process did not run on:\n" + self.tail())

    def at_idle(self, attempts=20):
        """Stops the process with its application thread at the entry of its
        idle wait, called from the idle hook; that thread is selected."""
        if not self._stopped.is_set():
            self.stop()
        for _ in range(attempts):
            bkpt = self.mi(f"-break-insert -t *{IDLE_ENTRY}")
            number = re.search(r'number="(\d+)"', bkpt).group(1)
            stop = self._run_to_breakpoint(number, "the application thread did not reach its idle wait")
            thread = re.search(r'thread-id="(\d+)"', stop).group(1)
            self.mi(f"-thread-select {thread}")
            frames = re.findall(r'func="([^"]*)"', self.mi("-stack-list-frames 0 1"))
            if frames[:2] == [IDLE_ENTRY, IDLE_CALLER]:
                self.app_thread = int(thread)
                return
        raise GdbError("the idle wait was not entered from the idle hook:\n" + self.tail())

    def settle(self):
        """Lets the application thread finish whatever is ready and reach its
        idle wait, then lets it run on: every line it printed on the way is in
        `console` afterwards."""
        self.at_idle()
        self.resume()

    def _set(self, lvalue, value):
        self.mi(f'-data-evaluate-expression --thread {self.app_thread} --frame 0 "{lvalue} = {value}"')

    def _value(self, expression):
        result = self.mi(f'-data-evaluate-expression --thread {self.app_thread} --frame 0 "{expression}"')
        m = re.match(r'value="(-?\d+)', result)
        if not m:
            raise GdbError(f"{expression}: {result}")
        return int(m.group(1))

    def call(self, function, *args, data=b""):
        """Calls function(args) on the application thread stopped at the entry
        of its idle wait; its return register (rax). An argument None stands
        for the address of a copy of data (bytes, or a function of that
        address that returns them), placed below the thread's stack pointer
        and above the called function's frames; an argument that is a
        function stands for its value at that address (a place inside the
        copy). Interrupts reach the function as they reach any code of the
        idle task.

        gdb's own inferior calls save and restore the processor's extended
        state, which this kernel refuses to have written back, so the call is
        made by hand with the general registers only: they are saved, the
        thread is sent into the function with a return address on a
        breakpoint at the program's entry point (never run again), and
        everything is restored afterwards.
        """
        return self.call_in_one_stop([(function, *args)], data=data)[0]

    def call_out(self, function, *args, data):
        """Calls function as `call` does; (its return register, the bytes of
        the copy of data after the call): what it wrote through the pointer."""
        results, out = self._calls([(function, *args)], data, len(data))
        return results[0], out

    def calls_out(self, calls, data):
        """Makes the calls as `call_in_one_stop` does; (their return
        registers, the bytes of the copy of data after the last call)."""
        return self._calls(calls, data, len(data))

    def call_in_one_stop(self, calls, data=b""):
        """Makes the calls [(function, args...), ...] one after the other on the
        application thread stopped at its idle wait, as `call` makes one,
        without letting the idle task run in between; their return registers.
        Nothing the calls make ready can run before the last returns unless a
        call dispatches it itself. An argument None stands for the address of
        the copy of data."""
        return self._calls(calls, data, 0)[0]

    def _calls(self, calls, data, read_back):
        """The calls of call_in_one_stop; also the first read_back bytes of
        the copy of data after the last call."""
        if any(len(args) > 6 + MAX_STACK_ARGUMENTS for _, *args in calls):
            raise ValueError(f"at most {6 + MAX_STACK_ARGUMENTS} arguments")
        self.at_idle()
        saved = {r: self._value(f"(long)(int)${r}" if r == "eflags" else f"(long)${r}") for r in SAVED_REGISTERS}
        results = []
        try:
            ret_addr = self._value("(long)&_start")
            scratch = (saved["rsp"] - 512) & ~15  # below the red zone, above the callee's frames
            sp = ((saved["rsp"] - 1024) & ~15) - 8
            if callable(data):
                data = data(scratch)
            if data:
                if len(data) > 256:
                    raise ValueError("at most 256 bytes of data")
                self.mi(f"-data-write-memory-bytes {scratch:#x} {bytes(data).hex()}")
            self.mi(f"-data-write-memory-bytes {sp:#x} {ret_addr.to_bytes(8, 'little').hex()}")
            for function, *args in calls:
                values = [scratch if a is None else a(scratch) if callable(a) else a for a in args]
                for reg, arg in zip(ARGUMENT_REGISTERS, values):
                    self._set(f"${reg}", arg)
                # Arguments beyond the sixth go on the stack above the return address.
                stack = b"".join((v & (2**64 - 1)).to_bytes(8, "little") for v in values[6:])
                if stack:
                    self.mi(f"-data-write-memory-bytes {sp + 8:#x} {stack.hex()}")
                self._set("$rax", 0)
                self._set("$rsp", sp)
                self._set("$pc", f"(long)&{function}")
                self._set("$orig_rax", -1)
                bkpt = self.mi(f"-break-insert -t *{ret_addr:#x}")
                number = re.search(r'number="(\d+)"', bkpt).group(1)
                self._run_to_breakpoint(number, f"{function} did not return")
                results.append(self._value("(long)$rax"))
            out = b""
            if read_back:
                answer = self.mi(f"-data-read-memory-bytes {scratch:#x} {read_back}")
                out = bytes.fromhex(re.search(r'contents="([0-9a-f]*)"', answer).group(1))
            return results, out
        finally:
            if not self._stopped.is_set():
                self.stop()
            self.mi(f"-thread-select {self.app_thread}")
            # The program counter first: writing it resets the system-call number.
            self._set("$pc", saved["rip"])
            for reg, value in saved.items():
                if reg != "rip":
                    self._set(f"${reg}", value)
            self.resume()

    def run_to(self, location, then=None, timeout=None):
        """Lets the process run until it reaches `location` (a one-time
        breakpoint, which gdb sets again in the new image of a process that
        executes itself anew), calling then() once it runs; the stop record.
        The process stays stopped there."""
        if not self._stopped.is_set():
            self.stop()
        bkpt = self.mi(f"-break-insert -t {location}")
        number = re.search(r'number="(\d+)"', bkpt).group(1)
        return self._run_to_breakpoint(number, f"the process did not reach {location}", timeout, then)

    def run_to_syscall(self, name, then=None, timeout=None):
        """Lets the process run until one of its threads enters the system
        call `name` (a catchpoint), calling then() once it runs; the id
        (LWP) of that thread. The process stays stopped there, the thread at
        the call's entry, and goes into the call once gdb lets it go."""
        if not self._stopped.is_set():
            self.stop()
        number = re.search(r"Catchpoint (\d+)", self.console_command(f"catch syscall {name}")).group(1)
        stop = self._run_to_breakpoint(number, f"the process did not enter {name}", timeout, then)
        thread = re.search(r'thread-id="(\d+)"', stop).group(1)
        return int(re.search(r"LWP (\d+)", self.mi(f"-thread-info {thread}")).group(1))

    def _run_to_breakpoint(self, number, what, timeout=None, then=None):
        """Lets the process run until breakpoint number stops it, calling
        then() once it runs; the stop record."""
        deadline = time.monotonic() + (self.timeout if timeout is None else timeout)
        start = len(self.transcript)
        self.resume()
        if then is not None:
            then()
        while True:
            for line in self.transcript[start:]:
                if line.startswith("*stopped"):
                    if f'bkptno="{number}"' in line:
                        return line
                    if "breakpoint-hit" not in line:
                        raise GdbError(f"{what}: the process stopped otherwise:\n" + self.tail())
            if time.monotonic() > deadline:
                self.stop()
                where = self.console_command("thread apply all bt 30")
                raise GdbError(f"{what} in time; the threads:\n" + where)
            self._stopped.wait(0.01)

    def dprintf(self, location, fmt, *args):
        """A dynamic printf point at a function's entry: each call prints a
        line (fmt ends with a newline); a report of the point that gdb repeats
        after a signal prints nothing (gdb_replays)."""
        if not fmt.endswith("\n") or "\n" in fmt[:-1]:
            raise ValueError("a printf point prints one line")
        fmt = fmt[:-1] + _REPLAY_TAG + "%d\n"
        args += ("$_vecu_replayed()",)
        escaped = fmt.replace("\\", "\\\\").replace('"', '\\"').replace("\n", "\\n")
        arglist = "".join(f",{a}" for a in args)
        self.stop()
        try:
            self.console_command(f'dprintf {location},"{escaped}"{arglist}')
        finally:
            self.resume()

    def sync(self):
        """Returns once every line gdb printed before the call has been read
        (gdb answers a command after what it printed before it)."""
        self.mi("-list-features")

    def lines(self, prefix):
        """The console lines that start with prefix, in order."""
        text = "".join(self.console)
        return [line for line in text.splitlines() if line.startswith(prefix)]

    def calls(self, prefix):
        """After settling, the fields after `prefix` of each dprintf line that
        starts with it, one tuple per call."""
        self.settle()
        return [tuple(line.split()[1:]) for line in self.lines(prefix + " ")]

    def wait_lines(self, prefix, count, timeout=60.0):
        """The console lines with prefix, once there are at least count of them
        (or what there is after the time)."""
        deadline = time.monotonic() + timeout
        while True:
            lines = self.lines(prefix)
            if len(lines) >= count or time.monotonic() > deadline:
                return lines
            time.sleep(0.02)

    def close(self):
        """Detaches (the process runs on) and ends gdb."""
        if self.proc.poll() is None:
            try:
                if not self._stopped.is_set():
                    self.stop()
                self.mi("-target-detach", timeout=10)
                self._send("-gdb-exit")
                self.proc.wait(10)
            except (GdbError, subprocess.TimeoutExpired):
                # Detached or not answering: killed, and its end waited for
                # with a bound that only a gdb that never ends reaches.
                self.proc.kill()
                self.proc.wait(120)
        self._reader.join(5)
        # gdb's pipes (its output only once the reader has read it to the end).
        for pipe in (self.proc.stdin,) + (() if self._reader.is_alive() else (self.proc.stdout,)):
            with contextlib.suppress(OSError):
                pipe.close()

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()


# Reports to the diagnostic event manager. Every report passes the entry of
# Dem_ReportErrorStatusWithEnvData (Dem_ReportErrorStatus hands on to it with
# both debug bytes 0), where a dynamic printf shows its four arguments.
DEM_REPORT = "DEMREPORT "


def watch_dem_reports(gdb):
    """Makes every report to the Dem print a line from now on."""
    gdb.dprintf("*Dem_ReportErrorStatusWithEnvData", DEM_REPORT + "%u %u %u %u\n", "(unsigned)$rdi & 0xFFFF",
                "(unsigned)$rsi & 0xFF", "(unsigned)$rdx & 0xFF", "(unsigned)$rcx & 0xFF")


def dem_reports(gdb):
    """Every report printed so far, (event, status, debug0, debug1) in order,
    once the application thread has finished what was ready."""
    gdb.settle()
    return [tuple(int(v) for v in line.split()[1:]) for line in gdb.lines(DEM_REPORT)]


# The CAN interface's controller modes (device mode, PDU channel mode).
CANIF_CS_STARTED = 2
CANIF_SET_ONLINE = 5
CANIF_GET_ONLINE = 3


def canif_state(memory, controller):
    """(device mode, PDU channel mode) of a controller in the CAN interface,
    read from the process's memory (a vecu.ProcessMemory)."""
    return tuple(memory.read_bytes("CanIf_ControllerState_0", 2, 2 * controller))


def bring_can_online(gdb, memory, controllers=range(3)):
    """Starts each controller and sets its PDU channel online through the CAN
    interface's own services, where the ECU has not done so already."""
    for c in controllers:
        device, channel = canif_state(memory, c)
        if device != CANIF_CS_STARTED:
            assert gdb.call("CanIf_SetControllerMode", c, CANIF_CS_STARTED) & 0xFF == 0, c
        if channel != CANIF_GET_ONLINE:
            assert gdb.call("CanIf_SetPduMode", c, CANIF_SET_ONLINE) & 0xFF == 0, c


def pdu_info(sdu):
    """The `data` of a Gdb call whose argument None is a PduInfoType
    {SduDataPtr, SduLength} over sdu: the structure, then the SDU after it."""
    sdu = bytes(sdu)
    return lambda base: struct.pack("<QH6x", base + 16, len(sdu)) + sdu


def print_soad_transmissions(gdb, printed):
    """A dynamic printf on SoAd_IfTransmit: "SOADTX id length" and the
    first `printed` bytes of each PDU handed to the socket adaptor."""
    data = ",".join(f"(unsigned)(*(unsigned char**)$rsi)[{i}]" for i in range(printed))
    gdb.dprintf("*SoAd_IfTransmit", "SOADTX %u %u" + " %02x" * printed + "\n",
                "(unsigned)$rdi", "(unsigned)((unsigned short*)$rsi)[4]", data)


def soad_transmissions(gdb, pdu, printed):
    """The bytes (at most `printed` of each) handed to the socket adaptor for
    pdu so far, as print_soad_transmissions prints them."""
    gdb.settle()
    out = []
    for line in gdb.lines("SOADTX"):
        words = line.split()
        if int(words[1]) == pdu:
            n = int(words[2])
            out.append(bytes(int(w, 16) for w in words[3:3 + min(n, printed)]))
    return out


# Com's I-PDU group vector: one bit per group, in 10 bytes.
IPDU_GROUP_VECTOR = "Com_IpduGrpVector"
IPDU_GROUP_VECTOR_SIZE = 10


def ipdu_group_vector(groups, base=bytes(IPDU_GROUP_VECTOR_SIZE)):
    """The group vector base with the bits of groups set."""
    vector = bytearray(base)
    for g in groups:
        vector[g // 8] |= 1 << (g % 8)
    return bytes(vector)


def start_ipdu_groups(gdb, memory, groups, initialize):
    """Starts Com's I-PDU groups besides those already running through
    Com_IpduGroupControl (initialize: whether their I-PDUs start from their
    init values) and checks that Com took the vector over."""
    vector = ipdu_group_vector(groups, memory.read_bytes(IPDU_GROUP_VECTOR, IPDU_GROUP_VECTOR_SIZE))
    gdb.call("Com_IpduGroupControl", None, 1 if initialize else 0, data=vector)
    assert memory.read_bytes(IPDU_GROUP_VECTOR, IPDU_GROUP_VECTOR_SIZE) == vector


class CanOnlineCase(DirectedCase):
    """DirectedCase with gdb attached and the CAN controllers of CONTROLLERS
    started with their PDU channels online. A subclass's setUpClass calls
    start_process(), direct_time() and go_online() in that order (as this
    one does), with its own set-up in between where it must; gdb detaches
    before the process is stopped."""

    CONTROLLERS = ("CanController_0", "CanController_1", "CanController_J1939_Can0")

    @classmethod
    def setUpClass(cls):
        cls.start_process()
        cls.direct_time()
        cls.go_online()

    @classmethod
    def start_process(cls):
        """Besides the process: the ids of the controller devices (cls.dev)."""
        super().start_process()
        names = cls.link.devices()
        cls.dev = [names.index(n) for n in cls.CONTROLLERS]

    @classmethod
    def direct_time(cls):
        """Leaves automatic mode; tick requests are served at once."""
        cls.clock.set_yield(False)
        cls.ticks(1)

    @classmethod
    def go_online(cls):
        """Attaches gdb (cls.gdb) and, where the CAN state manager has not
        brought a controller and its PDU channel online, the interface's own
        services do."""
        # A missing gdb or a refused attach fails the test; it never skips.
        cls.gdb = Gdb(cls.ecu.proc.pid)
        cls.addClassCleanup(cls.gdb.close)
        cls.ticks(100)
        bring_can_online(cls.gdb, cls.memory, range(len(cls.CONTROLLERS)))
