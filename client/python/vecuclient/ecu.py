"""Starter and tool-side client for the virtual ECU process.

Vecu starts the real `vecu` executable in a fresh temporary directory with its
tool server on a free port (a context manager: `with Vecu(directed=True) as
ecu:` ends and removes it; start_vecu() does the same at the end of a test or,
without a test, at the end of the script, as vecuclient.lifetime tells);
EcuLink speaks the ECU messages to that server; EventReceiver takes the
events the process pushes to a subscribed tool.
DirectedClock drives the "SystemClock" device tick by tick; symbols() and
ProcessMemory reach the running process's variables at their link-time
addresses (the executable is position dependent).
Standard library only.
"""

import collections
import contextlib
import functools
import os
import shutil
import signal
import socket
import struct
import subprocess
import tempfile
import time
import unittest

from . import lifetime

ECU_MAGIC = 0x694A
SERVER_MAGIC = 0x6949
MAX_DATA = 60000

RTVECU_ACTION = 1000
RTVECU_READ_STATE = 1001
RTVECU_EVENT = 1002
RTVECU_EVENT_TERMINATE = 1003
RTVECU_ECHO = 9999

TOO_BIG = b"TooBigForCommsLink"
ANY = 0xFFFF

# Device 0, the virtual machine itself.
META_DEVICE = 0
META_DEVICES = 1
META_ACTIONS = 2
META_EVENTS = 3
META_INFO = 4
META_TERMINATE = 1
META_SUBSCRIBE = 2
META_UNSUBSCRIBE = 3

# The library's interrupt controller of core 0.
ICU_CORE0 = 1
ICU_RAISE = 1
ICU_CLEAR = 2
ICU_DISABLE = 3
ICU_ENABLE = 4
ICU_PENDING = 1

# Type, magic, device, id, error, length, time.
ECU_HEADER = struct.Struct("<HHHHHHI")
# Type, magic, error, length.
SERVER_HEADER = struct.Struct("<HHHH")


class LinkError(Exception):
    """The connection failed, closed, or a reply did not come in time."""


class _TimedOut(LinkError):
    """Nothing, or only part of a message, came in time; the stream is still in step."""


class Message:
    """One ECU message as received."""

    __slots__ = ("type", "magic", "dev", "id", "err", "time", "data")

    def __init__(self, type_, magic, dev, id_, err, time_, data):
        self.type = type_
        self.magic = magic
        self.dev = dev
        self.id = id_
        self.err = err
        self.time = time_
        self.data = data

    def __repr__(self):
        return (f"Message(type={self.type}, dev={self.dev}, id={self.id}, err={self.err}, "
                f"time={self.time}, {len(self.data)} bytes)")


def _as_bytes(data):
    if isinstance(data, str):
        return data.encode("latin-1")
    return bytes(data)


def ecu_message(type_, dev, id_, data=b"", magic=ECU_MAGIC, length=None):
    """The bytes of an ECU message; `length` and `magic` may lie on purpose."""
    data = _as_bytes(data)
    if length is None:
        length = len(data)
    return ECU_HEADER.pack(type_, magic, dev, id_, 0, length, 0) + data


def server_message(type_, data=b"", magic=SERVER_MAGIC, length=None):
    data = _as_bytes(data)
    if length is None:
        length = len(data)
    return SERVER_HEADER.pack(type_, magic, 0, length) + data


class _Stream:
    """A TCP connection with bounded reads of whole messages."""

    def __init__(self, sock):
        self.sock = sock
        self.closed = False
        self.ended = False  # the peer closed its end
        self._buf = bytearray()  # received, not yet read

    def close(self):
        if not self.closed:
            self.closed = True
            try:
                self.sock.close()
            except OSError:
                pass

    def send_raw(self, data):
        try:
            self.sock.sendall(_as_bytes(data))
        except OSError as e:
            raise LinkError(f"send failed: {e}") from e

    def _fill(self, n, deadline):
        """Reads until n bytes are buffered; LinkError on timeout or end of
        stream. What came before a time-out stays buffered for the next
        read: a message cut by a short read time-out is not lost half-read."""
        while len(self._buf) < n:
            left = deadline - time.monotonic()
            if left <= 0:
                raise _TimedOut(f"timed out after {len(self._buf)} of {n} bytes")
            self.sock.settimeout(left)
            try:
                chunk = self.sock.recv(max(n - len(self._buf), 65536))
            except socket.timeout as e:
                raise _TimedOut(f"timed out after {len(self._buf)} of {n} bytes") from e
            except OSError as e:
                raise LinkError(f"receive failed: {e}") from e
            if not chunk:
                self.ended = True
                raise LinkError("connection closed")
            self._buf += chunk

    def _take(self, n):
        out = bytes(self._buf[:n])
        del self._buf[:n]
        return out

    def _read_message(self, header, magic, timeout=None, deadline=None):
        """The header's fields (length last but for the ECU's time) and the
        data of the next whole message; taken only once all of it came."""
        if deadline is None:
            deadline = time.monotonic() + timeout
        self._fill(header.size, deadline)
        fields = header.unpack_from(self._buf)
        length = fields[5] if header is ECU_HEADER else fields[3]
        if fields[1] != magic:
            raise LinkError(f"wrong magic 0x{fields[1]:04x}")
        if length > MAX_DATA:
            raise LinkError(f"length {length} above {MAX_DATA}")
        self._fill(header.size + length, deadline)
        return fields, self._take(header.size + length)[header.size:]

    def read_ecu(self, timeout):
        (type_, magic, dev, id_, err, _length, time_), data = self._read_message(ECU_HEADER, ECU_MAGIC, timeout)
        return Message(type_, magic, dev, id_, err, time_, data)

    def is_closed(self, timeout=3.0):
        """True when the peer closes within the time (anything it sends is discarded)."""
        deadline = time.monotonic() + timeout
        while True:
            left = deadline - time.monotonic()
            if left <= 0:
                return False
            self.sock.settimeout(left)
            try:
                chunk = self.sock.recv(65536)
            except socket.timeout:
                return False
            except OSError:
                return True
            if not chunk:
                return True


class EcuLink(_Stream):
    """A tool's connection to one ECU's tool server.

    The server answers every request once, in the order of the requests, and
    a reply names only the kind of its request (type, device, id), not the
    request itself. A request whose reply does not come within `timeout`
    raises LinkError; its reply is still owed, and when it comes late it is
    read and dropped before the reply of the next request, so no request is
    ever answered with an earlier one's reply. Once the stream is out of step
    (a reply of another kind, a malformed header, a send failed or cut off by
    a Ctrl-C, the server gone), the link is broken: every later request
    raises LinkError saying why (`broken`), and a new connection is needed."""

    def __init__(self, port, host="127.0.0.1", timeout=20.0):
        self.timeout = timeout
        sock = socket.create_connection((host, port), timeout=timeout)
        sock.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
        super().__init__(sock)
        self.broken = None  # why the link can take no more requests
        # Requests sent whose replies have not been read, oldest first: the
        # header their reply comes with and the kind it must name.
        self._owed = collections.deque()

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()

    def _exchange(self, message, header, magic, kind, what):
        """Sends a request and reads its reply: (header fields, data).
        Replies still owed to earlier requests come first and are dropped."""
        if self.broken is not None:
            raise LinkError(f"the link is broken ({self.broken}); connect again")
        try:
            # Owed from before its first byte goes out, so that a Ctrl-C just
            # after the send cannot leave its reply to answer a later request.
            self._owed.append((header, magic, kind))
            self.send_raw(message)
        except BaseException as e:
            # A send cut off by anything, a Ctrl-C too, may have sent part of
            # the request: the server would take the next one's bytes for the rest.
            self.broken = f"a send failed: {e}" if isinstance(e, LinkError) else f"a send was cut off by {e!r}"
            raise
        deadline = time.monotonic() + self.timeout
        while True:
            header, magic, kind = self._owed[0]
            try:
                fields, data = self._read_message(header, magic, deadline=deadline)
            except _TimedOut as e:
                raise LinkError(f"no reply to {what} within {self.timeout} s ({e}); "
                                f"a late reply is dropped when it comes") from e
            except LinkError as e:
                self.broken = str(e)
                raise
            self._owed.popleft()
            got = fields[:1] + fields[2:4] if header is ECU_HEADER else fields[:1]
            if got != kind:
                self.broken = f"a reply to {got} came for a request {kind}"
                raise LinkError(f"reply {fields} does not answer {what}: the link is broken")
            if not self._owed:
                return fields, data

    def request(self, type_, dev, id_, data=b""):
        data = _as_bytes(data)
        if len(data) > MAX_DATA:
            raise ValueError(f"{len(data)} data bytes do not fit one message")
        (type_, magic, dev, id_, err, _length, time_), data = self._exchange(
            ecu_message(type_, dev, id_, data), ECU_HEADER, ECU_MAGIC, (type_, dev, id_), f"{type_} {dev}/{id_}")
        return Message(type_, magic, dev, id_, err, time_, data)

    def send_action(self, dev, id_, data=b""):
        """The device's result (MsgErr)."""
        return self.request(RTVECU_ACTION, dev, id_, data).err

    def read_state(self, dev, id_, data=b""):
        """(MsgErr, state bytes)."""
        reply = self.request(RTVECU_READ_STATE, dev, id_, data)
        return reply.err, reply.data

    def read_chunked_state(self, dev, id_, text=b""):
        """(MsgErr, state bytes), fetching a state too long for one message in pieces."""
        text = _as_bytes(text)
        err, data = self.read_state(dev, id_, text)
        if err != 0 or not data.startswith(TOO_BIG):
            return err, data
        pieces = []
        n = 0
        while True:
            err, piece = self.read_state(dev, id_, b"[%d]" % n + text)
            if err != 0:
                return err, b"".join(pieces)
            pieces.append(piece)
            if len(piece) < MAX_DATA:
                return 0, b"".join(pieces)
            n += 1

    def server_request(self, type_, data=b""):
        """A server message: (MsgType, MsgErr, data) of the reply."""
        (type_, _magic, err, _length), data = self._exchange(
            server_message(type_, data), SERVER_HEADER, SERVER_MAGIC, (type_,), f"server message {type_}")
        return type_, err, data

    def echo(self, data=b"Connection Test\0"):
        _, err, reply = self.server_request(RTVECU_ECHO, data)
        return err, reply

    def _text(self, query, name):
        err, data = self.read_chunked_state(META_DEVICE, query, name)
        if err != 0:
            raise LinkError(f"query {query} for {name!r} answered {err}")
        return data.decode("latin-1")

    def devices(self):
        """Device names; index n is device id n."""
        names = self._text(META_DEVICES, b"").split("\n")
        if "" in names:
            names = names[:names.index("")]
        return names

    def device_id(self, name):
        """The id of the device called `name`."""
        names = self.devices()
        if name not in names:
            raise LinkError(f"no device {name!r} in {names}")
        return names.index(name)

    def actions(self, name):
        return self._text(META_ACTIONS, name)

    def events(self, name):
        return self._text(META_EVENTS, name)

    def info(self, name):
        return self._text(META_INFO, name)

    def subscribe(self, port, dev=ANY, event=ANY):
        return self.send_action(META_DEVICE, META_SUBSCRIBE, struct.pack("<HHH", port, dev, event))

    def unsubscribe(self, port, dev=ANY, event=ANY):
        return self.send_action(META_DEVICE, META_UNSUBSCRIBE, struct.pack("<HHH", port, dev, event))


class EventReceiver:
    """Listens on 127.0.0.1 for the connection the ECU opens to push events."""

    def __init__(self, host="127.0.0.1"):
        self.listener = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
        self.listener.bind((host, 0))
        self.listener.listen(4)
        self.port = self.listener.getsockname()[1]
        self.stream = None

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()

    def close(self):
        if self.stream:
            self.stream.close()
        self.listener.close()

    def accept(self, timeout=5.0):
        self.listener.settimeout(timeout)
        try:
            sock, _ = self.listener.accept()
        except socket.timeout as e:
            raise LinkError("the ECU did not connect") from e
        self.stream = _Stream(sock)
        return self.stream

    def pending(self, timeout=0.2):
        """Whether another connection is waiting to be accepted."""
        self.listener.settimeout(timeout)
        try:
            sock, _ = self.listener.accept()
        except socket.timeout:
            return False
        sock.close()
        return True

    def read(self, timeout=5.0):
        """The next RTVECUEvent or RTVECUEventTerminate message."""
        if self.stream is None:
            self.accept(timeout)
        msg = self.stream.read_ecu(timeout)
        if msg.type not in (RTVECU_EVENT, RTVECU_EVENT_TERMINATE):
            raise LinkError(f"unexpected {msg!r} on the event connection")
        return msg

    def drain(self, quiet=0.3):
        """The messages read until nothing came for `quiet` seconds."""
        got = []
        while True:
            try:
                got.append(self.read(quiet))
            except LinkError:
                return got

    def is_closed(self, timeout=3.0):
        return self.stream is not None and self.stream.is_closed(timeout)


def die_with_test(parent=os.getpid()):
    """For Popen's preexec_fn: the child gets SIGKILL when the thread that
    started it ends, however the process ends (a ctest time-out kills the
    test with SIGKILL, so no clean-up of its own runs), and no ECU keeps
    spinning on the cores after its test is gone. Vecu starts its process
    from the package's starting thread, which lives as long as the process
    (vecuclient.lifetime)."""
    lifetime.in_child(parent)


# client/python/vecuclient/ecu.py -> the repository root.
_SOURCE_ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__)))))


def bin_dir():
    """The build's bin folder: VECU_BIN when set (the tests set it), else the
    first of the source tree's build/default/bin and build/asan/bin that
    holds a vecu."""
    path = os.environ.get("VECU_BIN")
    if path:
        return path
    for preset in ("default", "asan"):
        candidate = os.path.join(_SOURCE_ROOT, "build", preset, "bin")
        if os.access(os.path.join(candidate, "vecu"), os.X_OK):
            return candidate
    raise RuntimeError("no vecu found: build it (make build) or set VECU_BIN to the build's bin folder")


class Vecu:
    """The real process in a temporary working directory, with a link to its tool server."""

    def __init__(self, args=(), env=None, start_timeout=60.0, stop_timeout=15.0, workdir=None, directed=False,
                 stdout=None):
        """`workdir`: a folder of the caller's to run in, kept afterwards
        (default: a fresh temporary one, removed by cleanup()). `stdout`: what
        the process's standard output is instead of stdout.txt (e.g.
        subprocess.PIPE, then read from proc.stdout). `directed`:
        the clock starts in directed mode ("--clock-directed"), so the ECU
        gets no tick until the test directs one and its start-up does not
        depend on how fast the host is."""
        self.args = (["--clock-directed"] if directed else []) + list(args)
        self.env = dict(env or {})
        self.start_timeout = start_timeout
        self.stop_timeout = stop_timeout
        self.fixed_workdir = workdir
        self.stdout_to = stdout
        self.workdir = None
        self.proc = None
        self.port = None
        self.link = None
        self.killed = False
        self.returncode = None

    def __enter__(self):
        self.start()
        return self

    def __exit__(self, *exc):
        self.stop()
        self.cleanup()

    @property
    def stdout_path(self):
        return os.path.join(self.workdir, "stdout.txt")

    @property
    def stderr_path(self):
        return os.path.join(self.workdir, "stderr.txt")

    def stdout(self):
        with open(self.stdout_path, "r", encoding="utf-8", errors="replace") as f:
            return f.read()

    def stderr(self):
        with open(self.stderr_path, "r", encoding="utf-8", errors="replace") as f:
            return f.read()

    def start(self):
        self._sanitizers_checked = False
        if self.fixed_workdir is None:
            self.workdir = tempfile.mkdtemp(prefix="vecu-")
            lifetime.workdirs.add(self.workdir)
        else:
            self.workdir = self.fixed_workdir
            for name in ("port", "stdout.txt", "stderr.txt"):
                with contextlib.suppress(FileNotFoundError):
                    os.unlink(os.path.join(self.workdir, name))
        port_file = os.path.join(self.workdir, "port")
        cmd = [os.path.join(bin_dir(), "vecu"), "--vm-port=0", f"--vm-port-file={port_file}",
               "--vm-stop-grace-ms=200", "--cosim-port=0"] + self.args
        env = dict(os.environ)
        env.update(self.env)
        with open(self.stdout_path, "wb") as out, open(self.stderr_path, "wb") as err:
            # Started by the package's starting thread: the process ends
            # with this one, not with the thread that asked for it.
            self.proc = lifetime.start_process(
                cmd, cwd=self.workdir, env=env, stdin=subprocess.DEVNULL,
                stdout=out if self.stdout_to is None else self.stdout_to, stderr=err, process_group=0)
        deadline = time.monotonic() + self.start_timeout
        try:
            self._wait_for_port(port_file, deadline, "before listening", "did not write its port file")
        except RuntimeError:
            self.kill()
            raise
        self.link = self.connect()
        self._wait_for_os(deadline)
        return self

    def _wait_for_port(self, port_file, deadline, exited, late):
        """Waits until the port file of this start is complete; raises when
        the process ends first (`exited`) or the deadline passes (`late`)."""
        while True:
            text = ""
            with contextlib.suppress(FileNotFoundError):
                with open(port_file, "r", encoding="ascii") as f:
                    text = f.read()
            if text.endswith("\n"):
                self.port = int(text)
                return
            if self.proc.poll() is not None:
                raise RuntimeError(f"vecu exited with {self.proc.returncode} {exited}:\n" + self.stderr())
            if time.monotonic() > deadline:
                raise RuntimeError(f"vecu {late} in time:\n" + self.stderr())
            time.sleep(0.02)

    def expect_restart(self):
        """Before a request that makes the ECU reset itself: the port file of
        this start goes, so that follow_restart() waits for the next one."""
        with contextlib.suppress(FileNotFoundError):
            os.unlink(os.path.join(self.workdir, "port"))

    def follow_restart(self, timeout=None):
        """After the ECU has reset itself (the process re-executes itself with
        its arguments, same process id): the tool link of the new start, once
        it listens and its OS runs; the old link is closed. Call
        expect_restart() before the request that causes the reset."""
        self._close_link()
        port_file = os.path.join(self.workdir, "port")
        deadline = time.monotonic() + (self.start_timeout if timeout is None else timeout)
        pid = self.proc.pid
        self._wait_for_port(port_file, deadline, "instead of restarting", "did not restart")
        if self.proc.pid != pid:
            raise RuntimeError("the restarted ECU runs in another process")
        self.link = self.connect()
        self._wait_for_os(deadline)
        return self

    # The OS monitor's schedule-table event: (state, next expiry, counter);
    # state 3 is running, started by the OS's initialisation task.
    OS_MONITOR_TABLE = 24
    TABLE_RUNNING = 3

    def _wait_for_os(self, deadline):
        """The tool server answers before the ECU has started its OS: wait,
        within the start time-out, until the schedule table runs, so that every
        test begins with the ECU started."""
        names = self.link.devices()
        if "OsMonitor" not in names:
            return
        monitor = names.index("OsMonitor")
        while True:
            err, data = self.link.read_state(monitor, self.OS_MONITOR_TABLE)
            if err == 0 and len(data) >= 4 and struct.unpack_from("<I", data)[0] == self.TABLE_RUNNING:
                return
            if time.monotonic() > deadline:
                self.kill()
                raise RuntimeError("the ECU did not start its OS in time:\n" + self.stderr())
            time.sleep(0.01)

    def connect(self, timeout=20.0):
        """Another tool connection."""
        return EcuLink(self.port, timeout=timeout)

    def running(self):
        return self.proc is not None and self.proc.poll() is None

    def wait(self, timeout=None):
        """The exit code once the process has ended on its own; kills it on timeout."""
        try:
            self.returncode = self.proc.wait(self.stop_timeout if timeout is None else timeout)
        except subprocess.TimeoutExpired:
            self.kill()
        lifetime.running.discard(self.proc)
        self._close_link()
        self._check_sanitizers()
        return self.returncode

    # What AddressSanitizer, LeakSanitizer and UndefinedBehaviorSanitizer
    # write on standard error when they find something.
    SANITIZER_MARKS = ("ERROR: AddressSanitizer", "ERROR: LeakSanitizer", "AddressSanitizer:DEADLYSIGNAL",
                       "runtime error:")

    def sanitizer_findings(self):
        """The lines of standard error in which a sanitizer reports a finding."""
        if self.workdir is None or not os.path.exists(self.stderr_path):
            return []
        return [line for line in self.stderr().splitlines() if any(m in line for m in self.SANITIZER_MARKS)]

    def _check_sanitizers(self):
        """Fails (once) when the ended process reported a sanitizer finding,
        so that a sanitizer build's finding fails the test that caused it."""
        if getattr(self, "_sanitizers_checked", False):
            return
        self._sanitizers_checked = True
        if self.sanitizer_findings():
            raise AssertionError("the ECU process reported a sanitizer finding:\n" + self.stderr())

    def stop(self, timeout=None):
        """SIGTERM, then a bounded wait; the exit code (or the kill's, when it had to be killed)."""
        if self.proc is None:
            return None
        self._close_link()
        if self.proc.poll() is None:
            try:
                self.proc.send_signal(signal.SIGTERM)
            except ProcessLookupError:
                pass
        return self.wait(timeout)

    def kill(self):
        if self.proc.poll() is None:
            self.killed = True
            self.proc.kill()
        self.returncode = self.proc.wait(60)  # a loaded disk can hold an ending process
        lifetime.running.discard(self.proc)
        self._close_link()
        self._check_sanitizers()

    def cleanup(self):
        if self.workdir and self.fixed_workdir is None and not lifetime.keep_tmp():
            shutil.rmtree(self.workdir, ignore_errors=True)
            lifetime.workdirs.discard(self.workdir)

    def _close_link(self):
        if self.link:
            self.link.close()
            self.link = None


def start_vecu(owner=None, *args, **kwargs):
    """A started Vecu (Vecu's arguments) that is stopped and removed when `owner`
    ends: a TestCase instance (after the test) or a TestCase class (after the
    class's tests); without an owner (a script, a Python prompt), when the
    script ends, or earlier by its stop() and cleanup(). The script ends once
    its main thread and then its other threads have finished; a Ctrl-C,
    SIGTERM or SIGHUP ends it all at once, without a traceback. The whole
    rule is in vecuclient.lifetime."""
    ecu = Vecu(*args, **kwargs)
    if owner is None:
        lifetime.end_with_script(ecu)
    elif isinstance(owner, type) and issubclass(owner, unittest.TestCase):
        owner.addClassCleanup(ecu.cleanup)
        owner.addClassCleanup(ecu.stop)
    else:
        owner.addCleanup(ecu.cleanup)
        owner.addCleanup(ecu.stop)
    return ecu.start()


class DirectedClock:
    """The "SystemClock" device driven by the tool. The first directed tick
    leaves automatic mode; from then on time moves only with directed ticks.

    ticks(n) returns once the ECU has done the work of the n ticks: the
    "EventedDirectTick" poll answers only when the request is settled, that is
    when every tick was delivered and the tasks they activated have run
    (docs/runtime.md, "When the ECU has done the work of directed ticks"). A
    test reads the ECU's state right after it, without sleeping or polling."""

    NAME = "SystemClock"
    EVENTED_DIRECT_TICK = 7  # state: ticks n times from the idle loop, answers once their work is done
    DIRECT_TICK_YIELD = 8    # action: whether the idle loop hands idle time to the library between requests

    def __init__(self, link):
        self.link = link
        self.dev = link.device_id(self.NAME)

    def set_yield(self, on):
        """With yield off, directed ticks are served as fast as the ECU takes them."""
        err = self.link.send_action(self.dev, self.DIRECT_TICK_YIELD, struct.pack("<I", 1 if on else 0))
        if err != 0:
            raise AssertionError(f"DirectTickYield {int(on)} answered {err}")

    # Ticks per request: a long run is asked for in pieces, so each answer
    # comes within the link's time-out however slowly a loaded host lets the
    # ECU run (a request that times out fails the run, although the ECU still
    # does its ticks). The ticks and their work are the same.
    MAX_TICKS_PER_REQUEST = 250

    def ticks(self, n):
        """Ticks n times; returns once the ECU has done the work of the ticks."""
        while True:
            step = min(n, self.MAX_TICKS_PER_REQUEST)
            err, data = self.link.read_state(self.dev, self.EVENTED_DIRECT_TICK, struct.pack("<I", step))
            if err != 0 or len(data) < 4 or struct.unpack_from("<I", data)[0] != step:
                raise AssertionError(f"EventedDirectTick {step} answered {err}, {data!r}")
            n -= step
            if n <= 0:
                return


@functools.lru_cache(maxsize=None)
def can_receive_frame(msg_id, dlc, data=b""):
    """Payload of a CAN controller device's "ReceiveCanFrame" action: the
    identifier, the length and 8 data bytes."""
    return struct.pack("<IB8s3x", msg_id, dlc, bytes(data))


def _nm(path):
    nm = shutil.which("nm")
    if nm is None:
        raise RuntimeError("nm (binutils) is needed to find the variables' addresses")
    out = subprocess.run([nm, "--defined-only", path], check=True, capture_output=True, text=True).stdout
    table = {}
    for line in out.splitlines():
        parts = line.split()
        if len(parts) == 3:
            table[parts[2]] = int(parts[0], 16)
    return table


def symbol_addresses(path=None):
    """Defined symbols of an executable (default: the vecu under test) -> address."""
    return dict(_nm(path or os.path.join(bin_dir(), "vecu")))


def symbols():
    """Defined symbols of the vecu under test -> address."""
    return symbol_addresses()


def symbol_address(name, path=None):
    address = _nm(path or os.path.join(bin_dir(), "vecu")).get(name)
    if address is None:
        raise RuntimeError(f"symbol {name} not found")
    return address


class ProcessMemory:
    """The memory of a running process through /proc/<pid>/mem. A place is a
    symbol name (looked up in `addresses`, by default the vecu's symbols) or an
    address, plus an offset."""

    def __init__(self, pid, addresses=None, writable=False):
        self.addresses = symbols() if addresses is None else addresses
        self.fd = os.open(f"/proc/{pid}/mem", os.O_RDWR if writable else os.O_RDONLY)

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()

    def close(self):
        if self.fd is not None:
            os.close(self.fd)
            self.fd = None

    def address(self, where, offset=0):
        return (self.addresses[where] if isinstance(where, str) else where) + offset

    def read_bytes(self, where, size, offset=0):
        data = os.pread(self.fd, size, self.address(where, offset))
        if len(data) != size:
            raise OSError(f"read {len(data)} of {size} bytes at {where!r}+{offset}")
        return data

    def unpack(self, where, fmt, offset=0):
        """All values of `fmt` (a format text or a struct.Struct) at the place."""
        layout = fmt if isinstance(fmt, struct.Struct) else struct.Struct(fmt)
        return layout.unpack(self.read_bytes(where, layout.size, offset))

    def read(self, where, fmt, offset=0):
        """The first value of `fmt` at the place."""
        return self.unpack(where, fmt, offset)[0]

    def write(self, where, data, offset=0):
        data = bytes(data)
        if os.pwrite(self.fd, data, self.address(where, offset)) != len(data):
            raise OSError(f"short write at {where!r}+{offset}")

    @contextlib.contextmanager
    def patched(self, where, data, offset=0):
        """`data` written over the place for the duration; the original bytes back afterwards."""
        original = self.read_bytes(where, len(data), offset)
        self.write(where, data, offset)
        try:
            yield original
        finally:
            self.write(where, original, offset)
