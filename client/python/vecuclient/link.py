"""The tool server's wire protocol: EcuLink speaks the ECU messages to the
tool server of a running ECU, EventReceiver takes the events the process
pushes to a subscribed tool, ecu_message() and server_message() build the
bytes of one message. No process is started here (vecuclient.ecu starts
them and re-exports all of this). Standard library only.
"""

import collections
import contextlib
import os
import socket
import struct
import time

__all__ = [
    "ECU_MAGIC", "SERVER_MAGIC", "MAX_DATA", "RTVECU_ACTION", "RTVECU_READ_STATE", "RTVECU_EVENT",
    "RTVECU_EVENT_TERMINATE", "RTVECU_ECHO", "TOO_BIG", "ANY", "META_DEVICE", "META_DEVICES", "META_ACTIONS",
    "META_EVENTS", "META_INFO", "META_TERMINATE", "META_SUBSCRIBE", "META_UNSUBSCRIBE", "ECU_HEADER",
    "SERVER_HEADER", "LinkError", "Message", "ecu_message", "server_message", "EcuLink", "EventReceiver",
]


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

# Type, magic, device, id, error, length, time.
ECU_HEADER = struct.Struct("<HHHHHHI")
# Type, magic, error, length.
SERVER_HEADER = struct.Struct("<HHHH")


class LinkError(Exception):
    """The connection failed, closed, or a reply did not come in time."""


def hidden_from_reports(excinfo):
    """The package's modules' __tracebackhide__ for pytest (which calls it
    with the exception's info), as pytest's own helpers hide theirs: their
    frames stay out of the report of what the package raises to say what
    went wrong (its failures: AssertionError, LinkError, OSError,
    RuntimeError, EOFError) and of a signal's KeyboardInterrupt or
    SystemExit, so the report ends at the test's own line (`--full-trace`
    shows them). Any other exception is a fault of the package's own code,
    shown with its frames."""
    return excinfo is None or excinfo.errisinstance(
        (AssertionError, LinkError, OSError, RuntimeError, EOFError, KeyboardInterrupt, SystemExit))


__tracebackhide__ = hidden_from_reports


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
        self.ended = False  # the peer closed (or reset) its end
        self._buf = bytearray()  # received, not yet read
        # Bytes are off the socket (or a reply off the buffer) and not yet
        # where the stream's account of them says: an exception now leaves
        # the stream out of step.
        self._settling = False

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
                # The wait takes nothing off the socket: an interrupt while it
                # waits leaves the stream as it was.
                if not self.sock.recv(1, socket.MSG_PEEK):
                    self.ended = True
                    raise LinkError("connection closed")
                # Python raises a signal handler's exception (a Ctrl-C's
                # KeyboardInterrupt) between any two bytecodes: one that comes
                # after the bytes left the socket and before they are in the
                # buffer loses them. `_settling` says so until they are.
                self._settling = True
                self._buf += self.sock.recv(max(n - len(self._buf), 65536))
                self._settling = False
            except socket.timeout as e:
                self._settling = False  # nothing was taken
                raise _TimedOut(f"timed out after {len(self._buf)} of {n} bytes") from e
            except OSError as e:
                if isinstance(e, ConnectionError):
                    self.ended = True  # reset by the peer: its end is gone as well
                raise LinkError(f"receive failed: {e}") from e

    def _next_message(self, header, magic, deadline):
        """The header's fields (length last but for the ECU's time) and the
        size of the next message, once all of it is buffered; it stays there."""
        self._fill(header.size, deadline)
        fields = header.unpack_from(self._buf)
        length = fields[5] if header is ECU_HEADER else fields[3]
        if fields[1] != magic:
            raise LinkError(f"wrong magic 0x{fields[1]:04x}")
        if length > MAX_DATA:
            raise LinkError(f"length {length} above {MAX_DATA}")
        self._fill(header.size + length, deadline)
        return fields, header.size + length

    def read_ecu(self, timeout):
        fields, size = self._next_message(ECU_HEADER, ECU_MAGIC, time.monotonic() + timeout)
        (type_, magic, dev, id_, err, _length, time_) = fields
        data = bytes(self._buf[ECU_HEADER.size:size])
        del self._buf[:size]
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


def _not_connected(e, host, port, timeout):
    """The error of a connection to a tool server that failed (e): of e's
    own class, so that callers catching it still do, with a message that
    names where the link looked and what likely went wrong."""
    where = f"{host} port {port}"
    if isinstance(e, (ConnectionRefusedError, socket.timeout)):
        why = "connection refused" if isinstance(e, ConnectionRefusedError) else f"no answer within {timeout} s"
        text = (f"no tool server answers on {where} ({why}): no ECU runs there, or its tool server "
                f"has another port (an ECU's start line names it: \"tool server on 127.0.0.1 port N\")")
    else:
        text = f"cannot connect to a tool server on {where}: {e.strerror or e}"
    return type(e)(e.errno, text) if e.errno is not None else type(e)(text)


class EcuLink(_Stream):
    """A tool's connection to one ECU's tool server.

    The server answers every request once, in the order of the requests, and
    a reply names only the kind of its request (type, device, id), not the
    request itself. A request whose reply does not come within `timeout`
    raises LinkError; its reply is still owed, and when it comes late it is
    read and dropped before the reply of the next request, so no request is
    ever answered with an earlier one's reply. A Ctrl-C (or any exception a
    signal handler raises) while a request waits for its reply leaves the
    reply owed in the same way. Once the stream is out of step (a reply of
    another kind, a malformed header, a send failed or cut off by a Ctrl-C,
    a reply's read cut off by one, the server gone), the link is broken:
    every later request raises LinkError saying why (`broken`) without being
    sent, and a new connection is needed.

    A connection that cannot be made raises the OSError of its cause
    (ConnectionRefusedError when nothing listens on the port), whose message
    names the host and the port and what likely went wrong.

    `ended_why`: None, or a callable that says (a text) why the server's
    process has ended, else None; a LinkError of a request then begins with
    that text, without the connection's errors the end caused (the
    package's Vecu sets it on its links: an ECU the package killed as a
    signal ended the script, or one that crashed)."""

    ended_why = None
    # None, or a callable called before each request (the package's Vecu
    # sets one that raises a stop's SystemExit again once it has killed the ECU).
    before_request = None

    def __init__(self, port, host="127.0.0.1", timeout=20.0):
        self.timeout = timeout
        self.port = port
        self._pid = os.getpid()  # the process that connected (a forked child's copy is its parent's)
        try:
            sock = socket.create_connection((host, port), timeout=timeout)
        except OSError as e:
            raise _not_connected(e, host, port, timeout) from None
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
        if self._pid != os.getpid():
            # The connection is shared with the process that made it: its
            # replies would reach whichever of the two reads first.
            raise LinkError(f"the link to port {self.port} is process {self._pid}'s, which connected it: a forked "
                            f"child (process {os.getpid()}) cannot use it; connect anew")
        if self.before_request is not None:
            self.before_request()
        try:
            return self._exchange_in_step(message, header, magic, kind, what)
        except LinkError as e:
            why = None
            with contextlib.suppress(Exception):
                why = self.ended_why and self.ended_why()
            if why:
                # The end says it all: the connection's errors it caused
                # (ConnectionResetError, "connection closed") are left out.
                e.args = (f"{why}: {e}",)
                e.__cause__, e.__suppress_context__ = None, True
            raise

    def _exchange_in_step(self, message, header, magic, kind, what):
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
        try:
            while True:
                header, magic, kind = self._owed[0]
                try:
                    fields, size = self._next_message(header, magic, deadline)
                except _TimedOut as e:
                    raise LinkError(f"no reply to {what} within {self.timeout} s ({e}); "
                                    f"a late reply is dropped when it comes") from e
                except LinkError as e:
                    self.broken = str(e)
                    raise
                got = fields[:1] + fields[2:4] if header is ECU_HEADER else fields[:1]
                if got != kind:
                    self.broken = f"a reply to {got} came for a request {kind}"
                    raise LinkError(f"reply {fields} does not answer {what}: the link is broken")
                data = bytes(self._buf[header.size:size])
                # The reply leaves the buffer and its request the owed ones together.
                self._settling = True
                del self._buf[:size]
                self._owed.popleft()
                self._settling = False
                if not self._owed:
                    return fields, data
        except BaseException as e:
            # A Ctrl-C while the link waits leaves the reply owed, to be
            # dropped when it comes; one that lands while a reply is being
            # taken may have lost its bytes or kept its request owed.
            if self._settling and not isinstance(e, LinkError):
                self.broken = f"a read was cut off by {e!r}"
            raise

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
            if query != META_DEVICES:  # about one device: say so when there is none of that name
                self.device_id(_as_bytes(name).decode("latin-1"))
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
