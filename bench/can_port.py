#!/usr/bin/python3
"""The CAN port (socketcand's protocol) measured beside the CAN bridge, in
one run:

1. Frames from the ECU to 1 and to 4 python-can socketcand clients (each in
   a process of its own), beside the bridge moving the same frames to its
   virtual bus: the script writes `--frames` frames of 0x5F0 on can0 with
   the controller's "InjectWrite" action as fast as its tool link goes;
   each client counts what it hears and times it.
2. Frames from one client into the ECU: the client sends `--frames` frames
   back to back; the port's counter `frames_to_ecu` and the bridge's record
   (the frames its peers heard) count them.
3. The ECU's processor use (its process's user and system time over
   `--idle-s` seconds of wall time) with no client, one and four idle
   clients (raw mode on can2, which carries nothing unasked), on its own
   clock and on a directed clock nobody steps.
4. On its own clock, the time from the script's write request of a frame
   to its arrival at a client in this process (a raw socket): median and
   99th percentile of `--samples` frames, one every 5 ms.
5. A multi-frame request (`2E FE 91` with 50 data bytes: a first frame and
   seven consecutive frames at the ECU's flow control, back to back) from
   scapy's ISO-TP tester on a port client, `--requests` times, beside the
   same request from the bridge's tester; directed clock, paced bridge.
6. Five python-can clients joining can0 while another client sends 3,500
   frames a second of ECU time on it (35 in each 10 ms step): what each
   hears in the 2 s after its hold, and `dropped_not_reading`.
7. The ECU's clock against real time over `--idle-s` seconds, on its own
   clock and on a directed clock behind a paced bridge (with the median
   time of the bridge's tester's `22 F1 90`), with and without one client
   that writes `< send ... >` as fast as its socket takes them.
8. What a bus carries: three clients flooding can0 (500 kbit/s) with
   8-byte frames for `--flood-s` seconds of ECU time (directed clock, paced
   bridge): the frames a second a raw listener hears on can0 (all, and
   each flooder's), against what the bus carries of such frames; then
   scapy's tester's `2E FE 91` + 50 bytes `--requests` times beside one
   flooder and without it.

    VECU_BIN=$PWD/build/default/bin PYTHONPATH=client/python /usr/bin/python3 bench/can_port.py

Beside a flood of a frame the ECU receives (`--beside-received-flood`
runs only this, on both clocks): the multi-frame request of 5., `--requests`
times from scapy's tester on a port client, with no flood and beside a
client that sends 0x2A1 (a frame Com receives) at 500 and at 20,000 frames
a second of the host's time; the answers, their median time, and the
controller device's "LostFrames" count over each run.
"""

import argparse
import contextlib
import inspect
import os
import socket
import statistics
import struct
import subprocess
import sys
import threading
import time

from vecuclient.canbridge import CanBridge
from vecuclient.ecu import Vecu

A_INJECT_WRITE = 3
HTH, PDU = 50, 0  # a transmit object of controller 0

CLIENT = r"""
import sys, time, can
port, n = int(sys.argv[1]), int(sys.argv[2])
bus = can.Bus(interface="socketcand", channel="can0", host="127.0.0.1", port=port)
print("ready", flush=True)
count, first, last = 0, None, None
while True:
    msg = bus.recv(10)
    if msg is None or msg.arbitration_id == 0x5F1:
        break
    if msg.arbitration_id == 0x5F0:
        count += 1
        last = time.monotonic()
        first = first or last
print(count, first or 0, last or 0, flush=True)
bus.shutdown()
"""

SENDER = r"""
import sys, time, can
port, n = int(sys.argv[1]), int(sys.argv[2])
bus = can.Bus(interface="socketcand", channel="can0", host="127.0.0.1", port=port)
msg = can.Message(arbitration_id=0x5F0, data=bytes(8), is_extended_id=False)
t0 = time.monotonic()
for _ in range(n):
    bus.send(msg)
print(t0, time.monotonic(), flush=True)
bus.shutdown()
"""


def final(answer, tester):
    """The answer past "response pending" (7F xx 78)."""
    while answer is not None and bytes(answer)[:1] == b"\x7f" and bytes(answer)[2:3] == b"\x78":
        more = tester.sniff(count=1, timeout=10)
        answer = more[0] if more else None
    return answer


WRITER = inspect.getsource(final) + r"""
import sys, time
from scapy.contrib.cansocket_python_can import PythonCANSocket
from scapy.contrib.isotp import ISOTP, ISOTPSoftSocket
port, n = int(sys.argv[1]), int(sys.argv[2])
sock = PythonCANSocket(interface="socketcand", channel="can0", host="127.0.0.1", port=port)
request = ISOTP(bytes.fromhex("2efe91") + bytes(range(50)))
with ISOTPSoftSocket(sock, tx_id=0x740, rx_id=0x760, padding=True) as tester:
    for r in ("1003", "2701aa", "270211223344"):
        tester.sr1(ISOTP(bytes.fromhex(r)), timeout=10, verbose=False)
    for _ in range(n):
        t0 = time.monotonic()
        answer = final(tester.sr1(request, timeout=10, verbose=False), tester)
        print(bytes(answer).hex() if answer is not None else "none", time.monotonic() - t0, flush=True)
sock.close()
"""

JOINER = r"""
import sys, time, can
port = int(sys.argv[1])
t0 = time.monotonic()
bus = can.Bus(interface="socketcand", channel="can0", host="127.0.0.1", port=port)
print("ready", flush=True)
count, first = 0, None
while True:
    msg = bus.recv(10)
    if msg is None or msg.arbitration_id == 0x5F1:
        break
    if msg.arbitration_id == 0x5F0:
        count += 1
        first = first or time.monotonic()
print(count, (first - t0) if first else -1, flush=True)
bus.shutdown()
"""


def inject(link, dev, can_id, data):
    payload = struct.pack("<IIIII8s", 0, HTH, PDU, can_id, len(data), data)
    return link.send_action(dev, A_INJECT_WRITE, payload)


def counters(ecu):
    err, data = ecu.link.read_state(0, 5)
    return dict(line.split("=") for line in data.decode().splitlines())


def cpu_s(pid):
    with open(f"/proc/{pid}/stat") as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


def to_clients(ecu, bridge, clients, frames):
    procs = [subprocess.Popen([sys.executable, "-c", CLIENT, str(ecu.can_port), str(frames)],
                              stdout=subprocess.PIPE, text=True) for _ in range(clients)]
    for p in procs:
        assert p.stdout.readline().strip() == "ready"
    time.sleep(0.7)  # past the port's hold after rawmode
    dev = ecu.link.device_id("CanController_0")
    before = len(bridge.sent(0x5F0))
    t0 = time.monotonic()
    busy = 0
    for i in range(frames):
        busy += inject(ecu.link, dev, 0x5F0, struct.pack("<Q", i)) != 0
    t1 = time.monotonic()
    time.sleep(0.5)
    inject(ecu.link, dev, 0x5F1, b"")
    results = []
    for p in procs:
        count, first, last = p.stdout.readline().split()
        p.wait()
        results.append((int(count), float(last) - t0))
    bridge.wait_for(lambda: False, ecu_ms=200)
    moved = len(bridge.sent(0x5F0)) - before
    return frames / (t1 - t0), moved, results


def from_client(ecu, bridge, frames):
    before = int(counters(ecu)["frames_to_ecu"])
    heard = len(bridge.sent(0x5F0, direction="rx"))
    r = subprocess.run([sys.executable, "-c", SENDER, str(ecu.can_port), str(frames)], capture_output=True,
                       text=True, check=True)
    t0, t_sent = map(float, r.stdout.split())
    deadline = time.monotonic() + 60
    while int(counters(ecu)["frames_to_ecu"]) - before < frames and time.monotonic() < deadline:
        time.sleep(0.001)
    t_taken = time.monotonic()
    bridge.wait_for(lambda: len(bridge.sent(0x5F0, direction="rx")) - heard >= frames, ecu_ms=5000)
    return (int(counters(ecu)["frames_to_ecu"]) - before, frames / (t_taken - t0),
            len(bridge.sent(0x5F0, direction="rx")) - heard)


def idle_client(port):
    s = socket.create_connection(("127.0.0.1", port))
    s.recv(64)
    s.sendall(b"< open can2 >")
    s.recv(64)
    s.sendall(b"< rawmode >")
    s.recv(64)
    return s


def cpu_use(ecu, idle_s):
    out = []
    for n in (0, 1, 4):
        socks = [idle_client(ecu.can_port) for _ in range(n)]
        time.sleep(0.5)
        c0, w0 = cpu_s(ecu.proc.pid), time.monotonic()
        time.sleep(idle_s)
        out.append((n, (cpu_s(ecu.proc.pid) - c0) / (time.monotonic() - w0) * 100))
        for s in socks:
            s.close()
    return out


def latency(ecu, samples):
    s = socket.create_connection(("127.0.0.1", ecu.can_port))
    s.recv(64)
    s.sendall(b"< open can0 >")
    s.recv(64)
    s.sendall(b"< rawmode >")
    s.recv(64)
    time.sleep(0.7)  # past the port's hold after rawmode
    arrived = {}
    stop = threading.Event()

    def reader():
        buf = b""
        while not stop.is_set():
            chunk = s.recv(65536)
            if not chunk:
                return
            now = time.monotonic()
            buf += chunk
            while b">" in buf:
                msg, buf = buf.split(b">", 1)
                if b"frame 5F2 " in msg:
                    arrived[int(msg.split()[-1], 16)] = now

    t = threading.Thread(target=reader, daemon=True)
    t.start()
    dev = ecu.link.device_id("CanController_0")
    sent = {}
    for i in range(samples):
        sent[i] = time.monotonic()
        inject(ecu.link, dev, 0x5F2, struct.pack(">I", i))
        time.sleep(0.005)
    time.sleep(0.5)
    stop.set()
    s.close()
    lat = sorted((arrived[i] - sent[i]) * 1000 for i in sent if i in arrived)
    return len(lat), statistics.median(lat), lat[int(len(lat) * 0.99) - 1]


def multi_frame(ecu, bridge, requests):
    """Median seconds per answered request: from a port client, then from the bridge's tester."""
    r = subprocess.run([sys.executable, "-c", WRITER, str(ecu.can_port), str(requests)], capture_output=True,
                       text=True, check=True)
    port = [(a, float(t)) for a, t in (line.split() for line in r.stdout.splitlines())]
    from scapy.contrib.isotp import ISOTP
    times = []
    answers = []
    with bridge.tester(0x740, 0x760) as tester:
        for q in ("1003", "2701aa", "270211223344"):
            tester.sr1(ISOTP(bytes.fromhex(q)), timeout=10, verbose=False)
        request = ISOTP(bytes.fromhex("2efe91") + bytes(range(50)))
        for _ in range(requests):
            t0 = time.monotonic()
            answer = final(tester.sr1(request, timeout=10, verbose=False), tester)
            times.append(time.monotonic() - t0)
            answers.append(bytes(answer).hex() if answer is not None else "none")
    return ((sum(a == "6efe91" for a, _ in port), statistics.median(t for _, t in port)),
            (sum(a == "6efe91" for a in answers), statistics.median(times)))


def flood_writer(port, steps_of, stop, per_step=35):
    """A client sending `per_step` frames of 0x5F0 in each 10 ms of ECU time (steps_of: the bridge)."""
    s = socket.create_connection(("127.0.0.1", port))
    s.recv(64)
    s.sendall(b"< open can0 >")
    s.recv(64)

    def run():
        step = steps_of.now()
        while not stop.is_set():
            s.sendall(b"< send 5F0 8 1 2 3 4 5 6 7 8 >" * per_step)
            step += 10
            steps_of.wait_for(lambda: stop.is_set() or steps_of.now() >= step, ecu_ms=1000)
        s.sendall(b"< send 5F1 1 1 >")
        s.close()

    t = threading.Thread(target=run, daemon=True)
    t.start()
    return t


def joining(ecu, bridge, clients=5):
    before = int(counters(ecu)["dropped_not_reading"])
    stop = threading.Event()
    writer = flood_writer(ecu.can_port, bridge, stop)
    bridge.advance(500)
    procs = [subprocess.Popen([sys.executable, "-c", JOINER, str(ecu.can_port)], stdout=subprocess.PIPE,
                              stderr=subprocess.DEVNULL, text=True)
             for _ in range(clients)]
    for p in procs:
        assert p.stdout.readline().strip() == "ready"
    bridge.advance(2500)  # the 500 ms hold, then 2 s
    stop.set()
    writer.join()
    results = []
    for p in procs:
        count, first = p.stdout.readline().split()
        p.wait()
        results.append((int(count), round(float(first), 2)))
    return results, int(counters(ecu)["dropped_not_reading"]) - before


def flooder(port):
    """A client that writes sends as fast as its socket takes them, until stopped."""
    s = socket.create_connection(("127.0.0.1", port))
    s.recv(64)
    s.sendall(b"< open can0 >")
    s.recv(64)
    chunk = b"< send 5F0 8 1 2 3 4 5 6 7 8 >" * 1000

    def run():
        try:
            while True:
                s.sendall(chunk)
        except OSError:
            pass

    t = threading.Thread(target=run, daemon=True)
    t.start()
    return s, t


def ecu_ms(ecu):
    clock = ecu.link.device_id("SystemClock")
    err, data = ecu.link.read_state(clock, 3)
    return struct.unpack_from("<I", data)[0]


def clock_pace(ecu, seconds, flood, bridge=None):
    """ECU ms per wall ms over `seconds` (and, behind a bridge, the median time of its tester's 22 F1 90)."""
    sock = thread = None
    if flood:
        sock, thread = flooder(ecu.can_port)
        time.sleep(0.2)
    now = bridge.now if bridge is not None else (lambda: ecu_ms(ecu))
    e0, w0 = now(), time.monotonic()
    asks = []
    if bridge is not None:
        from scapy.contrib.isotp import ISOTP
        with bridge.tester(0x740, 0x760) as tester:
            while time.monotonic() - w0 < seconds:
                t0 = time.monotonic()
                tester.sr1(ISOTP(bytes.fromhex("22f190")), timeout=10, verbose=False)
                asks.append(time.monotonic() - t0)
    else:
        time.sleep(seconds)
    pace = (now() - e0) / ((time.monotonic() - w0) * 1000)
    if sock is not None:
        sock.shutdown(socket.SHUT_RDWR)
        thread.join()
        sock.close()
    return pace, (statistics.median(asks) if asks else None)


def listener(port):
    """A raw client in raw mode on can0: (identifier, ECU ms) of every frame it hears, until stopped."""
    s = socket.create_connection(("127.0.0.1", port))
    for msg in (None, b"< open can0 >", b"< rawmode >"):
        if msg:
            s.sendall(msg)
        s.recv(64)
    heard = []

    def run():
        buf = b""
        while True:
            try:
                chunk = s.recv(65536)
            except OSError:
                return
            if not chunk:
                return
            *messages, buf = (buf + chunk).split(b">")
            for m in messages:
                w = m.split()
                if len(w) >= 4 and w[1] == b"frame":
                    heard.append((int(w[2], 16), round(float(w[3]) * 1000)))

    t = threading.Thread(target=run, daemon=True)
    t.start()
    return s, t, heard


def bus_rate(ecu, bridge, seconds, flooders=3):
    """Frames a second on can0 stamped within `seconds` of ECU time of
    `flooders` flooding clients: all of them, and each flooder's."""
    s, t, heard = listener(ecu.can_port)
    socks = []
    for i in range(flooders):
        c = socket.create_connection(("127.0.0.1", ecu.can_port))
        c.recv(64)
        c.sendall(b"< open can0 >")
        c.recv(64)
        chunk = f"< send {0x5F0 + i:03X} 8 1 2 3 4 5 6 7 8 >".encode() * 1000

        def run(c=c, chunk=chunk):
            try:
                while True:
                    c.sendall(chunk)
            except OSError:
                pass

        threading.Thread(target=run, daemon=True).start()
        socks.append(c)
    bridge.advance(600)  # past the listener's hold
    start = bridge.now()
    before = int(counters(ecu)["frames_to_ecu"])
    bridge.advance(int(seconds * 1000))
    end = bridge.now()
    to_ecu = int(counters(ecu)["frames_to_ecu"]) - before
    for c in socks:
        c.shutdown(socket.SHUT_RDWR)
        c.close()
    bridge.advance(200)
    s.shutdown(socket.SHUT_RDWR)
    t.join()
    s.close()
    window = [i for i, ms in heard if start < ms <= end]
    span = (end - start) / 1000
    return (len(window) / span, [window.count(0x5F0 + i) / span for i in range(flooders)], to_ecu / span,
            int(counters(ecu)["throttled"]))


def beside_flooder(ecu, bridge, requests, flood):
    """Scapy's multi-frame request from a port client, with or without a flooder beside it:
    (answered, median s)."""
    sock = thread = None
    if flood:
        sock, thread = flooder(ecu.can_port)
        bridge.advance(200)
    r = subprocess.run([sys.executable, "-c", WRITER, str(ecu.can_port), str(requests)], capture_output=True,
                       text=True, check=True)
    port = [(a, float(t)) for a, t in (line.split() for line in r.stdout.splitlines())]
    if sock is not None:
        sock.shutdown(socket.SHUT_RDWR)
        thread.join()
        sock.close()
    return sum(a == "6efe91" for a, _ in port), statistics.median(t for _, t in port)


def lost_frames(ecu):
    err, data = ecu.link.read_state(ecu.link.device_id("CanController_0"), 8)
    return struct.unpack("<I", data)[0]


def received_flood(port, per_second, stop):
    """A client sending 0x2A1 at `per_second` frames a second of host time, until stopped."""
    s = socket.create_connection(("127.0.0.1", port))
    s.recv(64)
    s.sendall(b"< open can0 >")
    s.recv(64)
    batch = b"< send 2A1 8 1 2 3 4 5 6 7 8 >" * (per_second // 100)

    def run():
        due = time.monotonic()
        try:
            while not stop.is_set():
                s.sendall(batch)
                due += 0.01
                time.sleep(max(0.0, due - time.monotonic()))
        except OSError:
            pass

    t = threading.Thread(target=run, daemon=True)
    t.start()
    return s, t


def beside_received_flood(requests):
    """scapy's 2E FE 91 + 50 bytes without and beside a flood of 0x2A1, on both clocks."""
    for directed in (False, True):
        with Vecu(directed=directed) as ecu, (CanBridge(ecu) if directed else contextlib.nullcontext()) as bridge:
            if bridge is not None:
                bridge.run()
                bridge.wait_for(lambda: bridge.sent(controller=0), ecu_ms=5000)
            else:
                time.sleep(1.0)
            for rate in (0, 500, 20_000):
                stop = threading.Event()
                sock = None
                if rate:
                    sock, thread = received_flood(ecu.can_port, rate, stop)
                    time.sleep(2.5)  # past what one queue of 1,024 frames per controller held at 500 a second
                lost = lost_frames(ecu)
                r = subprocess.run([sys.executable, "-c", WRITER, str(ecu.can_port), str(requests)],
                                   capture_output=True, text=True, check=True)
                lost = lost_frames(ecu) - lost
                if sock is not None:
                    stop.set()
                    sock.shutdown(socket.SHUT_RDWR)
                    thread.join()
                    sock.close()
                runs = [(a, float(t)) for a, t in (line.split() for line in r.stdout.splitlines())]
                print(f"2E FE 91 + 50 bytes, {'directed, paced bridge' if directed else 'own clock'}, "
                      f"{'no flood' if not rate else f'0x2A1 at {rate}/s'}: {sum(a == '6efe91' for a, _ in runs)} "
                      f"of {requests} answered, median {statistics.median(t for _, t in runs) * 1000:.0f} ms; "
                      f"LostFrames +{lost}")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--frames", type=int, default=4000)
    parser.add_argument("--idle-s", type=float, default=3.0)
    parser.add_argument("--samples", type=int, default=500)
    parser.add_argument("--requests", type=int, default=20)
    parser.add_argument("--flood-s", type=float, default=10.0)
    parser.add_argument("--beside-received-flood", action="store_true")
    args = parser.parse_args()
    if args.beside_received_flood:
        return beside_received_flood(args.requests)

    with Vecu(directed=True) as ecu, CanBridge(ecu) as bridge:
        bridge.run()
        bridge.wait_for(lambda: bridge.sent(controller=0), ecu_ms=5000)
        for clients in (1, 4):
            rate, moved, results = to_clients(ecu, bridge, clients, args.frames)
            print(f"ECU -> {clients} client(s): {args.frames} frames written at {rate:.0f}/s; the bridge moved "
                  f"{moved}; each client heard (frames, s after the first write): {results}")
        taken, rate, heard = from_client(ecu, bridge, args.frames)
        print(f"client -> ECU: {taken} of {args.frames} taken, {rate:.0f}/s; the bridge's peers heard {heard}")
        print("counters:", counters(ecu))
    for directed in (False, True):
        with Vecu(directed=directed) as ecu:
            time.sleep(1.0)
            for n, pct in cpu_use(ecu, args.idle_s):
                print(f"CPU, {'directed, waiting' if directed else 'own clock'}, {n} idle client(s): {pct:.1f} %")
    with Vecu(directed=False) as ecu:
        time.sleep(1.0)
        n, median, p99 = latency(ecu, args.samples)
        print(f"latency, own clock, write request to a client's read: {n} frames, median {median:.2f} ms, "
              f"99th percentile {p99:.2f} ms")
        for flood in (False, True):
            pace, _ = clock_pace(ecu, args.idle_s, flood)
            print(f"own clock, {'one client flooding' if flood else 'no flood'}: ECU time / real time {pace:.3f}")
        print("counters:", counters(ecu))
    with Vecu(directed=True) as ecu, CanBridge(ecu) as bridge:
        bridge.run()
        bridge.wait_for(lambda: bridge.sent(controller=0), ecu_ms=5000)
        (port_ok, port_s), (bridge_ok, bridge_s) = multi_frame(ecu, bridge, args.requests)
        print(f"2E FE 91 + 50 bytes, directed, paced bridge: port client {port_ok} of {args.requests} answered, "
              f"median {port_s * 1000:.0f} ms; the bridge's tester {bridge_ok} of {args.requests}, "
              f"median {bridge_s * 1000:.0f} ms")
        results, dropped = joining(ecu, bridge)
        print(f"5 clients joining can0 at 3,500 frames/s: (frames of 0x5F0 heard, s from connect to the first) "
              f"{results}; dropped_not_reading +{dropped}")
        for flood in (False, True):
            pace, ask = clock_pace(ecu, args.idle_s, flood, bridge)
            print(f"directed, paced bridge, {'one client flooding' if flood else 'no flood'}: ECU time / real "
                  f"time {pace:.3f}, the bridge's tester's 22 F1 90 median {ask * 1000:.0f} ms")
        print("counters:", counters(ecu))
    # What a bus carries: can0 at 500 kbit/s; 0x5F0..0x5F2 with the bytes 1..8 take 120 or 121 bits each
    # with the space after them (docs/interfaces.md), about 4,150 a second.
    with Vecu(directed=True) as ecu, CanBridge(ecu) as bridge:
        bridge.run()
        bridge.wait_for(lambda: bridge.sent(controller=0), ecu_ms=5000)
        total, each, to_ecu, throttled = bus_rate(ecu, bridge, args.flood_s)
        print(f"3 clients flooding can0 for {args.flood_s:.0f} s of ECU time: a listener heard {total:.0f} frames/s "
              f"(the flooders' {', '.join(f'{r:.0f}' for r in each)}/s; the port handed {to_ecu:.0f}/s to the "
              f"controller, throttled {throttled}); the bus carries about 4,150/s of these frames")
    with Vecu(directed=True) as ecu, CanBridge(ecu) as bridge:
        bridge.run()
        bridge.wait_for(lambda: bridge.sent(controller=0), ecu_ms=5000)
        for flood in (False, True):
            ok, median = beside_flooder(ecu, bridge, args.requests, flood)
            print(f"2E FE 91 + 50 bytes from scapy on the port, directed, paced bridge, "
                  f"{'beside one flooder' if flood else 'no flood'}: {ok} of {args.requests} answered, "
                  f"median {median * 1000:.0f} ms")


if __name__ == "__main__":
    main()
