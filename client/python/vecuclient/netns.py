#!/usr/bin/python3
"""Network namespaces for the Ethernet tests (run as root).

Every Ethernet test runs in two network namespaces that it creates and
deletes itself, joined by one veth pair; frames never go anywhere else:

    ECU namespace                          peer namespace
    ----------------------------------     ----------------------------------
    the test process, the ECU (its tool     the peer tools (tshark, scapy,
    server and the test's event receiver    ping, arping, dnsmasq, ...)
    on this namespace's loopback)
    veth end `ecu_if`                <-->   veth end `peer_if` (untagged)
      MAC 02:00:00:00:2a:10, no IP,           optional IPv4 address
      IPv6 off, MTU 1508                      MTU 1508, IPv6 off unless asked,
                                            offloads off unless asked
                                            one TAP per VLAN a test asks for
                                            (`add_vlan`), joined to `peer_if`
                                            by a relay that tags and untags

The peer end's checksum and segmentation offloads are off: Linux leaves a
checksum it may offload to the device, and on a veth nobody fills it in,
so with "tx" on its UDP datagrams and TCP segments reach the ECU with
unfinished checksums and the ECU drops them (ARP and ping still pass, so
nothing else shows it); with "tso" and "gso" off each TCP segment is one
frame of at most the MTU. `TestNetwork(offloads_off=())` leaves them as
Linux sets them, `offloads_off=("tx",)` switches off only the checksums.

Both ends have MTU 1508, so frames of 1522 bytes (a 1500-byte payload with
an 802.1Q tag, or a 1508-byte payload) pass. These kernels have no 802.1Q
sub-interfaces: a VLAN peer is a TAP interface in the peer namespace whose
frames a small relay (`relay`, below) sends tagged with the VLAN id on
`peer_if`, and whose reverse direction it fills with the frames arriving on
`peer_if` with that VLAN id, untagged. Linux's own stack then runs on the
TAP unchanged. Single tagged frames come from scapy's Dot1Q.

Names carry the creating process's id, so parallel tests never collide:
namespaces "vecu<pid>e" and "vecu<pid>p", veth ends "ve<pid>e" and
"ve<pid>p", TAPs "vt<pid>v<vid>" (all at most 15 characters).

Use from a test:

    from vecuclient import netns
    net = netns.TestNetwork()           # names only
    net.create()                        # namespaces, veth pair, addresses, offloads off
    net.enter()                         # this process moves into the ECU namespace
    ...                                 # start the ECU, sockets, ...
    net.peer(["tshark", ...])           # argv run in the peer namespace (Popen)
    net.peer_run(["ip", "link"])        # ... and waited for (CompletedProcess)
    tap = net.add_vlan(5, ip="192.0.2.1/24")   # TAP of VLAN 5 in the peer namespace
    net.add_peer_ip("192.0.2.2/24")     # one more address on the peer's end
    net.offloads_off("tx", dev=tap)     # Linux's frames on the TAP leave with their checksums
    net.close()                         # leave, stop relays, delete everything

`TestNetwork` is also a context manager (create and enter, then close).
A network created and not yet closed is deleted when the process ends: at
exit, or on a signal that ends it (vecuclient.lifetime), and, whatever
ended the process (SIGKILL too), by its clean-up process (vecuclient.cleaner).
What runs in the peer namespace ends with the network: the peer processes
and relays, a peer_run() still under way (in another thread, or cut off by
the process's end) and whatever any of them started there are killed
before the namespace is deleted. (The ECU namespace holds the script's own
processes beside the ECU: they are left alone.)
`cleanup_stale()` deletes the namespaces of test processes that no longer
run, with what still runs in their peer namespaces, but itself and its
callers: run from a shell opened in such a namespace (`ip netns exec`, to
look around), it deletes the name and leaves the shell, which keeps the
namespace alive, out of sight, until it ends. From the shell:
`python3 client/python/vecuclient/netns.py cleanup`.
"""

import contextlib
import ctypes
import os
import re
import signal
import socket
import struct
import subprocess
import sys
import time

ECU_MAC = "02:00:00:00:2a:10"
MTU = 1508
# The peer end's offloads a new network switches off (ethtool -K names).
OFFLOADS_OFF = ("tx", "tso", "gso")
CLONE_NEWNET = 0x40000000
_NAME = re.compile(r"^vecu(\d+)[ep]$")


def _ip(*args, ns=None, check=True):
    cmd = ["ip"] + (["-n", ns] if ns else []) + list(args)
    return subprocess.run(cmd, check=check, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True, timeout=30)


def _sysctl(ns, key, value):
    subprocess.run(["ip", "netns", "exec", ns, "sysctl", "-q", "-w", f"{key}={value}"], check=True,
                   stdout=subprocess.DEVNULL, timeout=30)


def _lifetime():
    # Imported here: this file also runs as a program of its own (the relay).
    from . import lifetime
    return lifetime


def _cleaner():
    # This file also runs as a program of its own (`cleanup`), beside cleaner.py.
    if __package__:
        from . import cleaner
    else:
        import cleaner
    return cleaner


def _setns(path):
    libc = ctypes.CDLL(None, use_errno=True)
    fd = os.open(path, os.O_RDONLY)
    try:
        if libc.setns(fd, CLONE_NEWNET) != 0:
            err = ctypes.get_errno()
            raise OSError(err, f"setns {path}: {os.strerror(err)}")
    finally:
        os.close(fd)


def _end_peer(p):
    """Ends a peer process (SIGTERM, then SIGKILL), each wait bounded: a
    signal's handler may call this while the call it cut waits."""
    if p.poll() is None:
        p.terminate()
        try:
            p.wait(timeout=5)
        except subprocess.TimeoutExpired:
            p.kill()
            with contextlib.suppress(subprocess.TimeoutExpired):
                p.wait(timeout=5)


def _close_stream(stream):
    """Closes a pipe to or from a peer process. What is still buffered for
    a peer that has ended cannot reach it: BrokenPipeError then is no
    failure (Python closes the stream all the same)."""
    with contextlib.suppress(BrokenPipeError):
        stream.close()


class TestNetwork:
    """The two namespaces of one test process and the veth pair between them."""

    def __init__(self, ecu_mac=ECU_MAC, mtu=MTU, peer_ip=None, peer_ipv6=False, offloads_off=OFFLOADS_OFF):
        pid = self._pid = os.getpid()  # the process whose network it is (a forked child's copy is not the child's)
        self.ecu_ns = f"vecu{pid}e"
        self.peer_ns = f"vecu{pid}p"
        self.ecu_if = f"ve{pid}e"
        self.peer_if = f"ve{pid}p"
        self.ecu_mac = ecu_mac
        self.mtu = mtu
        self.peer_ip = peer_ip
        self.peer_ipv6 = peer_ipv6
        self.peer_offloads_off = tuple(offloads_off)  # switched off by create()
        self._home = None
        self._relays = {}
        self._procs = []
        self._keys = []  # the clean-up process's keys of the namespaces and the veth pair
        self.created = False

    # ---- life cycle ---------------------------------------------------------

    def create(self):
        """Creates both namespaces and the veth pair, one end in each, up,
        the peer end's offloads `offloads_off` switched off. Until close()
        or delete(), they are deleted when the process ends (at exit, or on
        a signal: vecuclient.lifetime)."""
        lifetime = _lifetime()
        lifetime.refuse_if_ending("a test network")
        lifetime.on_cleanup(self.delete)
        try:
            # Told to the clean-up process before they are made.
            self._keys = [lifetime.track("netns", self.ecu_ns),
                          lifetime.track("netns", self.peer_ns, "with-processes"),
                          lifetime.track("veth", self.ecu_ns, self.ecu_if)]
            _ip("netns", "add", self.ecu_ns)
            _ip("netns", "add", self.peer_ns)
            self.created = True
            _ip("link", "add", self.ecu_if, "netns", self.ecu_ns, "type", "veth", "peer", "name", self.peer_if,
                "netns", self.peer_ns)
            _sysctl(self.ecu_ns, "net.ipv6.conf.all.disable_ipv6", 1)
            _sysctl(self.ecu_ns, "net.ipv6.conf.default.disable_ipv6", 1)
            _sysctl(self.ecu_ns, f"net.ipv6.conf.{self.ecu_if}.disable_ipv6", 1)
            if not self.peer_ipv6:
                _sysctl(self.peer_ns, "net.ipv6.conf.all.disable_ipv6", 1)
                _sysctl(self.peer_ns, "net.ipv6.conf.default.disable_ipv6", 1)
                _sysctl(self.peer_ns, f"net.ipv6.conf.{self.peer_if}.disable_ipv6", 1)
            _ip("link", "set", self.ecu_if, "address", self.ecu_mac, "mtu", str(self.mtu), "up", ns=self.ecu_ns)
            _ip("link", "set", "lo", "up", ns=self.ecu_ns)
            _ip("link", "set", self.peer_if, "mtu", str(self.mtu), "up", ns=self.peer_ns)
            _ip("link", "set", "lo", "up", ns=self.peer_ns)
            if self.peer_offloads_off:
                self.offloads_off(*self.peer_offloads_off)
            if self.peer_ip:
                _ip("addr", "add", self.peer_ip, "dev", self.peer_if, ns=self.peer_ns)
        except BaseException:
            self.delete()
            raise
        return self

    def enter(self):
        """Moves this process (its calling thread and everything it starts
        from now on) into the ECU namespace."""
        if self._home is None:
            self._home = os.open(f"/proc/{os.getpid()}/ns/net", os.O_RDONLY)
        _setns(f"/run/netns/{self.ecu_ns}")

    def leave(self):
        if self._home is not None:
            _setns(f"/proc/self/fd/{self._home}")
            os.close(self._home)
            self._home = None

    def _refuse_if_forked(self):
        if self._pid != os.getpid():
            __tracebackhide__ = True
            raise ChildProcessError(f"the test network {self.ecu_ns}/{self.peer_ns} is process {self._pid}'s, which "
                                    f"made it: a forked child (process {os.getpid()}) cannot use it")

    def delete(self):
        """Stops relays and peer processes, kills whatever else still runs
        in the peer namespace (a peer_run() of another thread, what a peer
        process started), deletes both namespaces (the veth pair and the
        TAPs go with them). Each step runs whatever an earlier one raised,
        and the first failure is raised once all have run; a pipe to a
        peer that has ended and left its input unread (BrokenPipeError as
        its stdin is flushed) is no failure, as in subprocess's
        communicate(). Until both namespaces are gone it stays the clean-up
        call of the process's end (a signal may cut it short), and may be
        made again."""
        self._refuse_if_forked()
        lifetime = _lifetime()
        failures = []

        def step(call, *args, **kwargs):
            try:
                call(*args, **kwargs)
            except BaseException as e:  # raised once every step has run
                failures.append(e)

        for p in list(self._relays.values()) + self._procs:
            step(_end_peer, p)
            for stream in (p.stdin, p.stdout, p.stderr):
                if stream is not None:
                    step(_close_stream, stream)
            if p.poll() is not None:
                lifetime.untrack_process(p)
        self._relays.clear()
        self._procs.clear()
        step(lambda: _cleaner().end_processes_in(f"/run/netns/{self.peer_ns}", spare=(os.getpid(),)))
        for ns in (self.ecu_ns, self.peer_ns):
            step(_ip, "netns", "del", ns, check=False)
        if any(os.path.exists(f"/run/netns/{ns}") for ns in (self.ecu_ns, self.peer_ns)):
            lifetime.on_cleanup(self.delete)  # still there: made again at the end
        else:
            for key in self._keys:
                lifetime.untrack(key)
            self._keys = []
            lifetime.forget(self.delete)
            self.created = False
        if failures:
            raise failures[0]

    def close(self):
        try:
            self.leave()
        finally:
            self.delete()

    def __enter__(self):
        self.create()
        self.enter()
        return self

    def __exit__(self, *exc):
        if self._pid == os.getpid():  # a forked child leaves its parent's network alone
            self.close()

    # ---- the peer side ------------------------------------------------------

    def peer(self, argv, **kwargs):
        """Starts argv in the peer namespace (subprocess.Popen); the process is
        ended at close() if it still runs."""
        self._refuse_if_forked()
        p = subprocess.Popen(["ip", "netns", "exec", self.peer_ns] + list(argv), **kwargs)
        self._procs.append(p)
        _lifetime().track_process(p)
        return p

    def peer_run(self, argv, timeout=60, **kwargs):
        """Runs argv in the peer namespace to its end (subprocess.run)."""
        __tracebackhide__ = _lifetime().hidden_from_a_signal  # a signal's traceback ends at the script's line
        with _lifetime().cut_at_the_call():
            self._refuse_if_forked()
            kwargs.setdefault("stdout", subprocess.PIPE)
            kwargs.setdefault("stderr", subprocess.PIPE)
            return subprocess.run(["ip", "netns", "exec", self.peer_ns] + list(argv), timeout=timeout, **kwargs)

    def add_peer_ip(self, ip, dev=None):
        """One more IPv4 address ("a.b.c.d/n") on the peer's end (or on dev,
        a TAP of add_vlan)."""
        _ip("addr", "add", ip, "dev", dev or self.peer_if, ns=self.peer_ns)

    def offloads_off(self, *features, dev=None):
        """Switches the peer end's (or dev's) offloads off (ethtool -K names:
        "tx" for the checksums, "tso", "gso" for TCP segmentation). Linux
        leaves those to the device, and on a veth nobody does them: with "tx"
        off Linux's frames leave with their checksums filled in (the ECU drops
        the others), with "tso" and "gso" off one segment per frame. create()
        switches the peer end's `offloads_off` off already; this is for more,
        or for a TAP of add_vlan."""
        argv = ["ethtool", "-K", dev or self.peer_if]
        for f in features:
            argv += [f, "off"]
        r = self.peer_run(argv, text=True)
        if r.returncode != 0:
            raise RuntimeError(f"{' '.join(argv)}: {r.stderr.strip()}")

    def peer_mac(self):
        out = _ip("-o", "link", "show", self.peer_if, ns=self.peer_ns).stdout
        return re.search(r"link/ether ([0-9a-f:]{17})", out).group(1)

    def add_vlan(self, vid, mac=None, ip=None, timeout=10.0):
        """A TAP interface of VLAN vid in the peer namespace, up, with an
        optional MAC and IPv4 address ("a.b.c.d/n"); its name."""
        if not 1 <= vid <= 4094:
            raise ValueError(f"VLAN id {vid}")
        tap = f"vt{os.getpid()}v{vid}"[:15]
        relay = self.peer([sys.executable, os.path.abspath(__file__), "relay", self.peer_if, tap, str(vid)],
                          stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        self._relays[vid] = relay
        line = relay.stdout.readline().decode().strip()  # "ready" once the TAP exists
        if line != "ready":
            raise RuntimeError(f"VLAN relay {vid} did not start: {line} {relay.stderr.read().decode()}")
        if mac:
            _ip("link", "set", tap, "address", mac, ns=self.peer_ns)
        _ip("link", "set", tap, "mtu", str(self.mtu - 4 if self.mtu > 1504 else self.mtu), "up", ns=self.peer_ns)
        if ip:
            _ip("addr", "add", ip, "dev", tap, ns=self.peer_ns)
        return tap


# ---- the VLAN relay (runs in the peer namespace) -------------------------------

TUNSETIFF = 0x400454CA
IFF_TAP = 0x0002
IFF_NO_PI = 0x1000
ETH_P_ALL = 0x0003
ETH_P_8021Q = 0x8100
SOL_PACKET = 263
PACKET_AUXDATA = 8
TP_STATUS_VLAN_VALID = 1 << 4
_AUX = struct.Struct("IIIHHHH")  # tpacket_auxdata


def _tagged_vid(frame, ancdata):
    """The VLAN id of a frame read from the raw socket and the frame without
    its tag, or (None, frame). The kernel may have moved the tag into the
    frame's metadata (then it comes as auxiliary data)."""
    for level, kind, data in ancdata:
        if level == SOL_PACKET and kind == PACKET_AUXDATA and len(data) >= _AUX.size:
            status, _, _, _, _, tci, _ = _AUX.unpack_from(data)
            if status & TP_STATUS_VLAN_VALID:
                return tci & 0x0FFF, frame
    if len(frame) >= 18 and struct.unpack_from("!H", frame, 12)[0] == ETH_P_8021Q:
        return struct.unpack_from("!H", frame, 14)[0] & 0x0FFF, frame[:12] + frame[16:]
    return None, frame


def relay(veth, tap, vid):
    """Joins TAP `tap` (created here) to `veth` as VLAN `vid` until killed."""
    import fcntl
    import select
    fd = os.open("/dev/net/tun", os.O_RDWR)
    fcntl.ioctl(fd, TUNSETIFF, struct.pack("16sH", tap.encode(), IFF_TAP | IFF_NO_PI))
    raw = socket.socket(socket.AF_PACKET, socket.SOCK_RAW, socket.htons(ETH_P_ALL))
    raw.setsockopt(SOL_PACKET, PACKET_AUXDATA, 1)
    raw.bind((veth, 0))
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(0))
    print("ready", flush=True)
    tag = struct.pack("!HH", ETH_P_8021Q, vid & 0x0FFF)
    while True:
        ready, _, _ = select.select([fd, raw], [], [])
        if fd in ready:
            frame = os.read(fd, 65536)
            if len(frame) >= 14:
                try:
                    raw.send(frame[:12] + tag + frame[12:])
                except OSError:
                    pass  # refused by the veth end (a test's egress rule): lost as on a wire
        if raw in ready:
            frame, ancdata, _, addr = raw.recvmsg(65536, socket.CMSG_SPACE(_AUX.size))
            if addr[2] == socket.PACKET_OUTGOING:
                continue  # what this relay (or a peer tool) sent itself
            got, inner = _tagged_vid(frame, ancdata)
            if got == vid:
                os.write(fd, inner)


def cleanup_stale():
    """Deletes the namespaces of test processes that no longer run; what
    runs in a peer namespace is killed first, but the calling process and
    its ancestors (cleaner.end_processes_in())."""
    out = _ip("netns", "list", check=False).stdout
    for line in out.splitlines():
        name = line.split()[0] if line.split() else ""
        m = _NAME.match(name)
        if m and not os.path.exists(f"/proc/{m.group(1)}"):
            if name.endswith("p"):
                _cleaner().end_processes_in(f"/run/netns/{name}")
            _ip("netns", "del", name, check=False)


def main(argv):
    if len(argv) == 5 and argv[1] == "relay":
        relay(argv[2], argv[3], int(argv[4]))
        return 0
    if len(argv) == 2 and argv[1] == "cleanup":
        cleanup_stale()
        return 0
    print(f"usage: {argv[0]} cleanup | relay <veth> <tap> <vid>", file=sys.stderr)
    return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv))
