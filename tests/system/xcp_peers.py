"""XCP masters for the tests of who may hold the slave: plain sockets and
forged datagrams in the peer namespace of a test network, a master on CAN
through the CAN bridge, and the slave's session read from the process's
memory.

The peer side is one Python process driven by lines on its standard input:

    udp NAME SRC      an unconnected UDP socket bound to SRC (ICMP errors
                      after a closed port do not end it)
    tcp NAME SRC      a TCP connection from SRC to the XCP server, its SYN
                      sent before the next command is read; prints
                      "port NAME PORT" (its local port) and "ready NAME"
                      once connected, or "refused NAME" when it was refused
    send NAME HEX     sends on the socket; prints "sent NAME"
    close NAME        closes it; prints "closed NAME"
    forge SRC HEX     a UDP datagram to the slave from SRC, an address
                      nobody answers for, built with scapy and sent as a
                      frame on the peer's veth end; prints "sent forge"
    sync N            takes in what waits on its sockets (connections
                      made or refused too), then prints "synced N"
    ping N            an ICMP echo request to the slave, sequence number
                      N; prints "pong N" when its reply comes

and prints "rx NAME HEX" for every datagram or piece of stream (HEX "eof"
when the slave closed the connection).
"""

import concurrent.futures
import functools
import ipaddress
import os
import queue
import re
import struct
import subprocess
import threading
import time

from scapy.config import conf

conf.contribs["XCP"] = dict(conf.contribs.get("XCP", {}), byte_order=0, Address_Granularity_Byte=1,
                            allow_ag_change=False, allow_byte_order_change=False)

from scapy.contrib.automotive.xcp.cto_commands_master import Connect, Disconnect, GetStatus  # noqa: E402
from scapy.contrib.automotive.xcp.xcp import CTORequest  # noqa: E402

from gdbcall import CANIF_CS_STARTED, CANIF_GET_ONLINE, canif_state  # noqa: E402
from oracle_eth_veth import set_up_on_veth  # noqa: E402
from vecu import ProcessMemory, bin_dir  # noqa: E402
from vecuclient.canbridge import CanBridge  # noqa: E402

ECU_IP = "160.48.199.30"
ECU_MAC = "02:00:00:00:2a:10"
UDP_PORT, TCP_PORT = 37000, 39000
CAN_REQ, CAN_RES = 0x333, 0x777
UDP_TL, NO_TL = 2, 0xFF
MASTER_A = "160.48.199.100"
MASTER_B = "160.48.199.101"
CONNECT_ANSWER_ETH = bytes.fromhex("FF054032C8000101")
CONNECT_ANSWER_CAN = bytes.fromhex("FF05400808000101")
PEER_WAIT = 120.0  # s of host time for the peer's report; only ends a test that hangs
TCP_TABLE, TCP_SOCKETS = "kvo_EthTcp_DynSockTbl_ast", 100  # the ECU's TCP sockets
TCP_STATES = ("CLOSED", "LISTEN", "SYN_SENT", "SYN_RCVD", "ESTABLISHED", "FIN_WAIT_1", "FIN_WAIT_2", "CLOSE_WAIT",
              "CLOSING", "LAST_ACK", "TIME_WAIT")  # the ECU's connection states, by value
PEER_TCP_STATES = {1: "ESTAB", 2: "SYN-SENT", 3: "SYN-RECV", 4: "FIN-WAIT-1", 5: "FIN-WAIT-2", 6: "TIME-WAIT",
                   7: "CLOSE", 8: "CLOSE-WAIT", 9: "LAST-ACK", 10: "LISTEN", 11: "CLOSING"}  # Linux's, by value
FIN_ACKED = ("FIN-WAIT-2", "TIME-WAIT")  # a peer socket whose FIN the ECU has acknowledged (ss's names)
PING_MS = 5000  # ECU time within which the ECU answers a ping
# ECU time within which the ECU frees a connection whose master's FIN it has
# acknowledged; a healthy ECU takes a few 10 ms cycles (its FIN, the
# master's ACK of it).
RELEASE_MS = 1000

PEERS = r"""
import errno, os, select, socket, struct, sys
from scapy.all import Ether, IP, UDP, Raw, sendp
ecu, ecu_mac, iface, udp_port, tcp_port = sys.argv[1], sys.argv[2], sys.argv[3], int(sys.argv[4]), int(sys.argv[5])
socks, kinds, names, connecting, pending = {}, {}, {}, {}, b""
icmp, ident = socket.socket(socket.AF_INET, socket.SOCK_RAW, socket.IPPROTO_ICMP), os.getpid() & 0xFFFF
def ping(seq):
    body = struct.pack("!HH", ident, seq) + bytes(32)
    total = sum(struct.unpack("!%dH" % ((len(body) + 4) // 2), b"\x08\x00" + b"\x00\x00" + body))
    while total >> 16:
        total = (total & 0xFFFF) + (total >> 16)
    icmp.sendto(struct.pack("!BBH", 8, 0, ~total & 0xFFFF) + body, (ecu, 0))
def pong():
    data = icmp.recv(65536)
    at = (data[0] & 15) * 4
    if len(data) >= at + 8 and data[at] == 0 and struct.unpack_from("!H", data, at + 4)[0] == ident:
        say("pong", struct.unpack_from("!H", data, at + 6)[0])
def say(*words):
    print(*words, flush=True)
def forget(name):
    s = socks.pop(name)
    names.pop(s.fileno(), None)
    if kinds[name] == "tcp":
        # What has come is read first: a socket closed with unread data
        # ends with a reset instead of FIN, and a reset the slave misses is
        # not sent again (its connection would hold the one-connection
        # server until it sends).
        s.setblocking(False)
        try:
            while True:
                data = s.recv(65536)
                if not data:
                    break
                say("rx", name, data.hex())
        except OSError:
            pass
    s.close()
def take(name):
    try:
        data = socks[name].recv(65536)
    except OSError:
        data = b""
    say("rx", name, data.hex() if data else "eof")
    if not data:
        forget(name)
def connected(fd):
    name, s = connecting.pop(fd)
    err = s.getsockopt(socket.SOL_SOCKET, socket.SO_ERROR)
    if err == errno.ECONNREFUSED:
        s.close()
        say("refused", name)
        return
    if err:
        raise OSError(err, os.strerror(err))
    s.settimeout(300)
    say("port", name, s.getsockname()[1])
    opened(name, s, "tcp")
def opened(name, s, kind):
    socks[name], kinds[name] = s, kind
    names[s.fileno()] = name
    say("ready", name)
def handle(words):
    cmd, name = words[0], words[1]
    if cmd == "sync":
        # What reached the sockets before the command is reported before
        # the reply.
        ready, done, _ = select.select([icmp] + list(names), list(connecting), [], 0)
        for fd in done:
            connected(fd)
        for fd in ready:
            if fd is icmp:
                pong()
            elif fd in names:
                take(names[fd])
        say("synced", name)
    elif cmd == "ping":
        ping(int(name))
    elif cmd == "udp":
        s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
        s.bind((words[2], 0))
        opened(name, s, "udp")
    elif cmd == "tcp":
        s = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
        s.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
        s.bind((words[2], 0))
        s.setblocking(False)
        # The SYN is sent here; the host steps the ECU for its answer.
        err = s.connect_ex((ecu, tcp_port))
        if err not in (0, errno.EINPROGRESS):
            raise OSError(err, os.strerror(err))
        connecting[s.fileno()] = (name, s)
    elif cmd == "send":
        data = bytes.fromhex(words[2])
        try:
            if kinds[name] == "udp":
                socks[name].sendto(data, (ecu, udp_port))
            elif name in socks:  # a TCP connection the slave has ended is gone
                socks[name].send(data)
        except OSError:
            pass
        say("sent", name)
    elif cmd == "close":
        if name in socks:
            forget(name)
        say("closed", name)
    elif cmd == "forge":
        frame = Ether(dst=ecu_mac, src="02:00:00:00:99:99") / IP(src=name, dst=ecu) / \
            UDP(sport=40000, dport=udp_port) / Raw(bytes.fromhex(words[2]))
        sendp(frame, iface=iface, verbose=0)
        say("sent", "forge")
    else:
        raise SystemExit("unknown command " + cmd)
while True:
    ready, done, _ = select.select([0, icmp] + list(names), list(connecting), [])
    for fd in done:
        connected(fd)
    # The sockets first: a command may take in or close a socket that is
    # in the list.
    for fd in sorted(ready, key=lambda fd: fd == 0):
        if fd is icmp:
            pong()
        elif fd == 0:
            chunk = os.read(0, 65536)
            if not chunk:
                raise SystemExit(0)
            pending += chunk
            while b"\n" in pending:
                line, pending = pending.split(b"\n", 1)
                handle(line.decode().split())
        elif fd in names:
            take(names[fd])
"""


def framed(payload, ctr=0):
    """One packet behind its LEN/CTR header, least significant byte first."""
    return struct.pack("<HH", len(payload), ctr) + payload


def request(layer):
    return bytes(CTORequest() / layer)


CONNECT = request(Connect(connection_mode=0))
DISCONNECT = request(Disconnect())
GET_STATUS = request(GetStatus())


def bound_tl(memory):
    """The transport layer the slave's protocol layer is bound to (0xFF:
    none): the byte behind the session's state and disconnect request."""
    return memory.read_bytes("Xcp_NoInit", 1, 5)[0]


@functools.lru_cache(maxsize=None)
def tcp_table_layout():
    """(size, offset of the socket state, of the remote address, of the
    remote port, of the connection state) of an entry of the ECU's TCP
    socket table, from the executable's debug information."""
    field = "(long)&((kvo_EthTcp_DynSockTblType_tst*)0)->"
    prints = ["sizeof(kvo_EthTcp_DynSockTblType_tst)", field + "SockState_en", field + "RemoteIPv4Addr_u32",
              field + "RemotePort_u16", field + "State_en"]
    argv = ["gdb", "-batch", "-nx"] + [a for p in prints for a in ("-ex", "print " + p)]
    out = subprocess.run(argv + [os.path.join(bin_dir(), "vecu")], capture_output=True, text=True, timeout=300)
    values = [int(v) for v in re.findall(r"^\$\d+ = (\d+)$", out.stdout, re.M)]
    if len(values) != len(prints):
        raise AssertionError(f"gdb did not show the TCP table's layout: {out.stdout}{out.stderr}")
    return tuple(values)


def ecu_tcp_connections(memory, layout):
    """The ECU's TCP table entries in use: their connection state's name
    by remote (address, port)."""
    size, state, address, port, conn = layout
    table = memory.read_bytes(TCP_TABLE, size * TCP_SOCKETS)
    return {(str(ipaddress.IPv4Address(struct.unpack_from("<I", table, e + address)[0])),
             struct.unpack_from("<H", table, e + port)[0]):
            TCP_STATES[table[e + conn]] if table[e + conn] < len(TCP_STATES) else str(table[e + conn])
            for e in range(0, size * TCP_SOCKETS, size) if table[e + state] != 0}


def fin_retry_span(net):
    """Host seconds within which the peer namespace's Linux has its FIN on
    a closed (orphaned) socket acknowledged or gives the connection up.
    It sends the FIN again tcp_orphan_retries times (0: 8), and gives up
    at the first retransmission timer after the time its model allots to
    that many retries, doubling from 200 ms and each gap at most
    tcp_rto_max_ms; that timer comes at most one longest gap later (with
    the defaults 102.2 s + 120 s)."""
    r = net.peer_run(["sysctl", "-n", "net.ipv4.tcp_orphan_retries", "net.ipv4.tcp_rto_max_ms"], text=True)
    values = [int(v) for v in r.stdout.split()]
    retries = values[0] or 8
    rto_max = (values[1] if len(values) > 1 else 120000) / 1000  # the setting is newer than the retries
    doublings = min(retries, int(rto_max / 0.2).bit_length() - 1)
    model = (2 ** (doublings + 1) - 1) * 0.2 + (retries - doublings) * rto_max
    return model + rto_max


class Peers:
    """The peer process and what reached its sockets: per name the packets
    (the stream of a TCP socket cut into packets as it arrives)."""

    def __init__(self, net):
        self.proc = net.peer(["/usr/bin/python3", "-c", PEERS, ECU_IP, ECU_MAC, net.peer_if, str(UDP_PORT),
                              str(TCP_PORT)],
                             stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
        self.lines = queue.Queue()
        threading.Thread(target=self._read, daemon=True).start()
        self.status = []
        self.packets = {}
        self.streams = {}
        self.ports = {}  # local port of each TCP connection
        self.synced = 0  # the number of the last sync the peer answered
        self.pongs = set()  # the sequence numbers of the pings the ECU answered
        self.output = []

    def _read(self):
        for line in self.proc.stdout:
            self.lines.put(line.split())

    def command(self, *words):
        self.proc.stdin.write(" ".join(words) + "\n")
        self.proc.stdin.flush()

    def pump(self):
        """Takes in what the peer printed so far; fails on anything unknown
        (a traceback)."""
        while True:
            try:
                words = self.lines.get_nowait()
            except queue.Empty:
                return
            self.output.append(" ".join(words))
            if words[:1] == ["synced"] and len(words) == 2:
                self.synced = int(words[1])
            elif words[:1] == ["pong"] and len(words) == 2:
                self.pongs.add(int(words[1]))
            elif words[:1] in (["ready"], ["sent"], ["refused"], ["closed"]):
                self.status.append(tuple(words))
            elif words[:1] == ["rx"] and len(words) == 3:
                self._take(words[1], words[2])
            elif words[:1] == ["port"] and len(words) == 3:
                self.ports[words[1]] = int(words[2])
            else:
                raise AssertionError("peer: " + "\n".join(self.output[-20:]))

    def _take(self, name, data):
        if data == "eof":
            self.status.append(("eof", name))
            return
        data = bytes.fromhex(data)
        got = self.packets.setdefault(name, [])
        if name in self.streams:
            data = self.streams[name] + data
        r = 0
        while r + 4 <= len(data):
            length = struct.unpack_from("<H", data, r)[0]
            if r + 4 + length > len(data):
                break
            got.append(data[r + 4:r + 4 + length])
            r += 4 + length
        if name in self.streams:
            self.streams[name] = data[r:]

    def received(self, name):
        self.pump()
        return self.packets.get(name, [])

    def close(self):
        if self.proc.poll() is None:
            self.proc.stdin.close()
            try:
                self.proc.wait(10)
            except subprocess.TimeoutExpired:
                self.proc.kill()
                self.proc.wait()


class Masters:
    """The masters of one test class: `peers` on Ethernet (in the peer
    namespace of `net`), `bus` on the CAN bridge's channel of controller 0,
    `bridge` stepping the ECU, `memory` its process's memory, `tcp_layout`
    and `fin_span` those of tcp_table_layout() and fin_retry_span(net)."""

    def __init__(self, net, peers, bridge, bus, memory, tcp_layout, fin_span):
        self.net, self.peers, self.bridge, self.bus, self.memory = net, peers, bridge, bus, memory
        self.can_rx = []
        self.tcp_src = {}
        self.tcp_layout = tcp_layout  # tcp_table_layout()
        self.fin_span = fin_span  # fin_retry_span(net)
        self.closing = {}  # remote: (master, ECU time its FIN was acknowledged), until the ECU frees it
        self.syncs = 0  # syncs asked of the peer
        self.pings = 0  # pings sent to the ECU

    def seen(self):
        """Steps until the ECU has answered a ping sent now, then 10 steps
        more: every frame sent to it before has been taken and handled
        (frames are taken in order)."""
        self.pings = (self.pings + 1) & 0xFFFF
        seq = self.pings
        # Stepped only once the request is on the wire, each step's reply
        # taken in before the next: a slow host costs no ECU time. Sent
        # again after each second of ECU time without a reply (a request
        # that came while the ECU resolved the master's address).
        for i in range(PING_MS // 10):
            if i % 100 == 0:
                self.peers.command("ping", str(seq))
                self.synced()
            if seq in self.peers.pongs:
                break
            self.bridge.step(1)
            self.synced()
        else:
            raise AssertionError(f"the ECU did not answer a ping within {PING_MS} ms of ECU time")
        self.bridge.step(10)

    def step_until(self, pred, ecu_ms):
        """Steps until pred() holds, at most ecu_ms of ECU time; pred()'s last value."""
        for _ in range(ecu_ms // 10):
            if pred():
                return True
            self.bridge.step(1)
        return bool(pred())

    def answered_at_once(self, name, packet):
        """The answer to one packet sent once (None: none), once the ECU has
        taken it, within a second of ECU time."""
        since = len(self.answers(name))
        if name == "can":
            self.can_send(packet)
        else:
            self.send(name, framed(packet))
            self.seen()
        return self.answer(name, since, 1000)

    def synced(self):
        """Waits until the peer has reported what reached its sockets by
        now: what the ECU sent in the steps so far is then in (its frames
        are on the veth pair when its step ends)."""
        self.syncs += 1
        self.peers.command("sync", str(self.syncs))
        self.until(lambda: self.peers.synced == self.syncs, step=False, what="the peer did not answer a sync")

    def answer(self, name, since, ecu_ms):
        """The master's first answer after its `since` answers, stepping at
        most ecu_ms of ECU time (None: none by then). Each step's frames
        are taken in from the peer before the next step: ECU time decides,
        however late the host runs the peer."""
        for _ in range(ecu_ms // 10):
            got = self.answers(name)
            if len(got) > since:
                return got[since]
            self.bridge.step(1)
            if name != "can":
                self.synced()
        got = self.answers(name)
        return got[since] if len(got) > since else None

    def until(self, pred, step=True, what="the peer did not report", paced=False, host_s=PEER_WAIT, synced=False):
        """Steps the ECU 10 ms at a time (or only waits) until pred() holds;
        host_s seconds of host time bound only a peer that hangs (`what`, or
        what it returns when callable, then fails the test). `paced`: a step
        at most every 10 ms of host time, for what the host's clock decides
        (the ECU's time then never runs ahead of it). `synced`: after each
        step the peer takes in what reached its sockets before pred() is
        looked at (the peer's slowness then costs no ECU time)."""
        deadline = time.monotonic() + host_s
        stepped = None
        while not pred():
            now = time.monotonic()
            if now > deadline:
                raise AssertionError(what() if callable(what) else f"{what}: {self.peers.output[-5:]}")
            if step and (not paced or stepped is None or now - stepped >= 0.01):
                self.bridge.step(1)
                stepped = now
                if synced:
                    self.synced()
            else:
                time.sleep(0.002)
            self.peers.pump()

    def _reported(self, *words):
        count = self.peers.status.count(words)
        return lambda: self.peers.status.count(words) > count

    def udp(self, name, src):
        done = self._reported("ready", name)
        self.peers.command("udp", name, src)
        self.until(done, step=False)

    def tcp(self, name, src, attempts=50):
        """A TCP connection; a refused one is tried again after 100 ms of
        ECU time. The ECU is stepped once the SYN is on the wire, each
        step's answer taken in by the peer before the next (a slow host
        costs no ECU time), at most a step per 10 ms of host time (a SYN
        the ECU missed comes again on Linux's back-off, on the host's
        clock). A refusal while the ECU still holds a connection whose
        master's FIN it acknowledged RELEASE_MS of ECU time ago fails
        naming that connection (whoever closed it did not wait for it).
        Returns the ECU's time at the start of the step after which the
        master saw the connection accepted: the ECU takes the connection up
        no earlier (on the master's answer to its SYN-ACK), whatever ECU
        time passed before while the host sent a SYN again."""
        self.peers.streams[name] = b""
        self.tcp_src[name] = src
        for _ in range(attempts):
            ready, refused = self._reported("ready", name), self._reported("refused", name)
            self.peers.command("tcp", name, src)
            self.synced()
            before = [self.bridge.now()]  # the ECU's time before the last step

            def answered():
                if ready() or refused():
                    return True
                before[0] = self.bridge.now()
                return False

            self.until(answered, paced=True, synced=True)
            if ready():
                return before[0]
            self.released()
            self.bridge.step(10)
        ss = self.net.peer_run(["ss", "-tan"], text=True).stdout
        held = sorted(ecu_tcp_connections(self.memory, self.tcp_layout).items())
        raise AssertionError(f"{name}: connection refused {attempts} times; the peer's last lines "
                             f"{self.peers.output[-8:]}; the remotes of the ECU's TCP sockets {held}; "
                             f"the peer's sockets:\n{ss}")

    def close(self, name):
        """Closes the master's socket; a TCP connection is then waited for
        until it is gone on both sides, the ECU stepped only as the peer
        keeps up (each step's frames taken in before the next, and at most
        a step per 10 ms of host time: a slow host costs no ECU time, and
        the ECU's time never runs ahead of the host's). First the master's
        side: its FIN acknowledged (its socket in FIN-WAIT-2, TIME-WAIT or
        gone), on the host's clock (a FIN the ECU missed comes again on
        Linux's back-off), within the span of Linux's FIN retries. Then the
        ECU's: its entry for the connection freed within RELEASE_MS of ECU
        time. Each fails naming the side that still holds the
        connection."""
        done = self._reported("closed", name)
        self.peers.command("close", name)
        self.until(done, step=False)
        port = self.peers.ports.pop(name, None)
        if port is None:
            return
        remote = (self.tcp_src[name], port)
        self.until(lambda: all(s in FIN_ACKED for s in self.peer_states(*remote)), paced=True, synced=True,
                   host_s=self.fin_span,
                   what=lambda: self._held(name, remote, "master's", f"{self.fin_span:g} s of host time after it "
                                                                     "closed its socket"))
        self.closing[remote] = (name, self.bridge.now())
        self.until(self.released, paced=True, synced=True)

    def released(self):
        """Whether the ECU has freed every connection whose master's FIN
        it acknowledged; fails naming one it still holds RELEASE_MS of ECU
        time after."""
        held = ecu_tcp_connections(self.memory, self.tcp_layout)
        for remote, (name, since) in list(self.closing.items()):
            if remote not in held:
                del self.closing[remote]
            elif self.bridge.now() - since >= RELEASE_MS:
                raise AssertionError(self._held(name, remote, "ECU's", f"{self.bridge.now() - since} ms of ECU "
                                                                       "time after it acknowledged the master's FIN"))
        return not self.closing

    def ecu_connections(self):
        """The ECU's TCP connections (its listening socket left out): their
        state's name by remote (address, port)."""
        return {r: s for r, s in ecu_tcp_connections(self.memory, self.tcp_layout).items() if s != "LISTEN"}

    def _held(self, name, remote, side, after):
        ecu = ecu_tcp_connections(self.memory, self.tcp_layout).get(remote, "none")
        peer = self.net.peer_run(["ss", "-Htanoi", "src", "%s:%d" % remote], text=True).stdout.strip()
        return (f"{name}: the {side} side still holds the connection from {remote[0]}:{remote[1]}, {after}; "
                f"the ECU's entry for it: {ecu}; the master's socket: {' '.join(peer.split()) or 'none'}")

    def syns_resent(self):
        """The SYNs the peer's kernel has sent again so far (on its own
        back-off, in host time)."""
        with open(f"/proc/{self.peers.proc.pid}/net/netstat", encoding="ascii") as table:
            names, values = (line.split() for line in table.readlines()[:2])
        return int(values[names.index("TCPSynRetrans")])

    def peer_states(self, src, port):
        """The states of the peer's TCP sockets from src:port (ss's names),
        read from its namespace's socket table (a file read: this is polled)."""
        local = "%08X:%04X" % (struct.unpack("<I", ipaddress.IPv4Address(src).packed)[0], port)
        with open(f"/proc/{self.peers.proc.pid}/net/tcp", encoding="ascii") as table:
            next(table)
            return [PEER_TCP_STATES.get(int(w[3], 16), w[3]) for w in map(str.split, table) if w[1] == local]

    def send(self, name, data):
        """Sends bytes from an Ethernet master as they are."""
        done = self._reported("sent", name)
        self.peers.command("send", name, data.hex())
        self.until(done, step=False)

    def forge(self, src, data):
        done = self._reported("sent", "forge")
        self.peers.command("forge", src, data.hex())
        self.until(done, step=False)

    def can_send(self, packet):
        import can
        self.bus.send(can.Message(arbitration_id=CAN_REQ, data=packet, is_extended_id=False))

    def can_take(self):
        while True:
            msg = self.bus.recv(timeout=0)
            if msg is None:
                return self.can_rx
            if msg.arbitration_id == CAN_RES:
                self.can_rx.append(bytes(msg.data))

    def answers(self, name):
        """Responses and error packets (0xFE, 0xFF) that reached a master so far."""
        got = self.can_take() if name == "can" else self.peers.received(name)
        return [p for p in got if p[0] >= 0xFE]

    def ask(self, name, packet, ecu_ms=500):
        """Sends the command and steps until its answer (None: none within
        ecu_ms of ECU time)."""
        since = len(self.answers(name))
        if name == "can":
            self.can_send(packet)
        else:
            self.send(name, framed(packet))
        return self.answer(name, since, ecu_ms)


def set_up(owner):
    """The set-up of a test class (owner): the ECU on the veth pair, the
    peer's end at MASTER_A and MASTER_B, owner.memory, owner.bridge stepping
    the clock (CAN online), owner.m the Masters, with UDP masters "a" (at
    MASTER_A) and "b" (at MASTER_B) open. All closed when the class ends.
    gdb and the peer's settings are read while the ECU starts."""
    with concurrent.futures.ThreadPoolExecutor(2) as pool:
        layout = pool.submit(tcp_table_layout)
        _set_up(owner, layout, pool)


def _set_up(owner, layout, pool):
    set_up_on_veth(owner, peer_ip=f"{MASTER_A}/16", more_peer_ips=[f"{MASTER_B}/16"],
                   offloads_off=("tx", "tso", "gso"), clock=False, gdb=False)
    fin_span = pool.submit(fin_retry_span, owner.net)
    owner.memory = ProcessMemory(owner.ecu.proc.pid)
    owner.addClassCleanup(owner.memory.close)
    owner.bridge = CanBridge(owner.ecu, paced=False)
    owner.addClassCleanup(owner.bridge.close)
    if not owner.bridge.wait_for(lambda: canif_state(owner.memory, 0) == (CANIF_CS_STARTED, CANIF_GET_ONLINE),
                                 5000):
        raise AssertionError("CAN controller 0 did not come online")
    import can
    bus = can.Bus(interface="virtual", channel=owner.bridge.channel(0))
    owner.addClassCleanup(bus.shutdown)
    peers = Peers(owner.net)
    owner.addClassCleanup(peers.close)
    owner.m = Masters(owner.net, peers, owner.bridge, bus, owner.memory, layout.result(), fin_span.result())
    owner.bridge.step(30)
    owner.m.udp("a", MASTER_A)
    owner.m.udp("b", MASTER_B)
