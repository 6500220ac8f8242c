"""A client of the ECU's CAN port in a process of its own, on python-can's
socketcand bus (Debian's python3-can), for tests/system/test_can_port*.py.

    can_port_peer.py PORT hear BUS UNTIL_ID [COUNT]
        prints "ready" once the bus is open, then every frame heard as
        "ID DATA" (hex) until UNTIL_ID has been heard COUNT times (1).
    can_port_peer.py PORT ask BUS TX_ID DATA UNTIL_ID
        the same, after sending one frame TX_ID DATA once ready (UNTIL_ID
        "-": the frame sent, the client ends).
    can_port_peer.py PORT tally BUS UNTIL_ID
        the same, but prints only at the end: "ID COUNT" for every
        identifier heard (for a busy bus: what it hears is not held up by
        its own output).
    can_port_peer.py PORT uds
        scapy's ISO-TP socket over the bus can0 as a UDS tester (0x740 to
        the ECU, 0x760 back): prints each answer in hex, one a line.
    can_port_peer.py PORT write COUNT
        the UDS tester, in the extended session at security level 1,
        writes 0xFE91 with 50 bytes (a first frame and seven consecutive
        frames, at the ECU's flow control) COUNT times: prints each final
        answer (past "response pending") in hex, one a line.
    can_port_peer.py PORT tester
        the UDS tester, asked by the test: prints "ready", then for each
        line of hex on standard input sends that request and prints its
        final answer (past "response pending" ones), or "none".
    can_port_peer.py PORT xcp ADDRESS
        scapy's XCP layers on can0 (0x333 to the ECU, 0x777 back): CONNECT,
        then SHORT_UPLOAD of 4 bytes at ADDRESS; prints both answers.

Every wait is bounded only to end a run that fails anyway.
"""

import sys

import can

GIVE_UP_S = 60


def bus(port, channel):
    return can.Bus(interface="socketcand", channel=channel, host="127.0.0.1", port=port)


def hear(b, until, count):
    import time
    deadline = time.monotonic() + GIVE_UP_S
    seen = 0
    while seen < count and time.monotonic() < deadline:
        msg = b.recv(0.5)
        if msg is None:
            continue
        print(f"{msg.arbitration_id:X} {bytes(msg.data).hex()}", flush=True)
        if msg.arbitration_id == until:
            seen += 1
    return seen == count


def tally(b, until):
    import collections
    import time
    deadline = time.monotonic() + GIVE_UP_S
    seen = collections.Counter()
    while not seen[until] and time.monotonic() < deadline:
        msg = b.recv(0.5)
        if msg is not None:
            seen[msg.arbitration_id] += 1
    for can_id, n in sorted(seen.items()):
        print(f"{can_id:X} {n}", flush=True)
    return bool(seen[until])


def uds(port):
    from scapy.contrib.cansocket_python_can import PythonCANSocket
    can_socket = PythonCANSocket(interface="socketcand", channel="can0", host="127.0.0.1", port=port)
    with _isotp(can_socket) as sock:
        for request in ("22f190", "1003", "2701aa"):
            answer = sock.sr1(_raw(request), timeout=10, verbose=False)
            print(bytes(answer).hex() if answer is not None else "none", flush=True)
            if request == "2701aa" and answer is not None:
                key = sock.sr1(_raw("2702" + "11223344"), timeout=10, verbose=False)
                print(bytes(key).hex() if key is not None else "none", flush=True)
    can_socket.close()


def _final(sock, request, timeout):
    """The answer to request past "response pending" ones, or None."""
    answer = sock.sr1(_raw(request), timeout=timeout, verbose=False)
    while answer is not None and bytes(answer)[:1] == b"\x7f" and bytes(answer)[2:3] == b"\x78":
        more = sock.sniff(count=1, timeout=timeout)
        answer = more[0] if more else None
    return answer


def write(port, count):
    from scapy.contrib.cansocket_python_can import PythonCANSocket
    can_socket = PythonCANSocket(interface="socketcand", channel="can0", host="127.0.0.1", port=port)
    fifty = bytes((i * 37 + 11) & 0xFF for i in range(50)).hex()
    with _isotp(can_socket) as sock:
        for request in ("1003", "2701aa", "2702" + "11223344"):
            sock.sr1(_raw(request), timeout=10, verbose=False)
        for _ in range(count):
            answer = _final(sock, "2efe91" + fifty, 10)
            print(bytes(answer).hex() if answer is not None else "none", flush=True)
    can_socket.close()


def tester(port):
    from scapy.contrib.cansocket_python_can import PythonCANSocket
    can_socket = PythonCANSocket(interface="socketcand", channel="can0", host="127.0.0.1", port=port)
    with _isotp(can_socket) as sock:
        print("ready", flush=True)
        for line in sys.stdin:
            answer = _final(sock, line.strip(), GIVE_UP_S)
            print(bytes(answer).hex() if answer is not None else "none", flush=True)
    can_socket.close()


def _isotp(can_socket):
    """scapy's ISO-TP tester on 0x740/0x760. Its flow-control and
    consecutive-frame waits count the host's time (1 s by default), which a
    loaded host can spend between two steps of the ECU: made long enough
    never to decide, so that the ECU's own timers are what a test sees."""
    from scapy.contrib.isotp import ISOTPSoftSocket
    sock = ISOTPSoftSocket(can_socket, tx_id=0x740, rx_id=0x760, padding=True)
    sock.impl.fc_timeout = sock.impl.cf_timeout = GIVE_UP_S
    return sock


def _raw(text):
    from scapy.contrib.isotp import ISOTP
    return ISOTP(bytes.fromhex(text))


def xcp(port, address):
    from scapy.config import conf
    conf.contribs["XCP"] = dict(conf.contribs.get("XCP", {}), byte_order=0, Address_Granularity_Byte=1,
                                allow_ag_change=False, allow_byte_order_change=False)
    from scapy.contrib.automotive.xcp.cto_commands_master import Connect, ShortUpload
    from scapy.contrib.automotive.xcp.xcp import CTORequest, XCPOnCAN
    import time
    b = bus(port, "can0")
    try:
        for layer in (Connect(connection_mode=0), ShortUpload(nr_of_data_elements=4, address=address)):
            data = bytes((XCPOnCAN(identifier=0x333) / CTORequest() / layer).payload)[:8]
            b.send(can.Message(arbitration_id=0x333, data=data, is_extended_id=False))
            deadline = time.monotonic() + GIVE_UP_S
            while time.monotonic() < deadline:
                msg = b.recv(0.5)
                if msg is not None and msg.arbitration_id == 0x777 and msg.data[:1] not in (b"\xFD", b"\xFC"):
                    print(bytes(msg.data).hex(), flush=True)
                    break
    finally:
        b.shutdown()


def main():
    port, mode = int(sys.argv[1]), sys.argv[2]
    if mode == "uds":
        return uds(port)
    if mode == "write":
        return write(port, int(sys.argv[3]))
    if mode == "tester":
        return tester(port)
    if mode == "xcp":
        return xcp(port, int(sys.argv[3], 0))
    b = bus(port, sys.argv[3])
    try:
        print("ready", flush=True)
        if mode == "ask":
            tx, data = int(sys.argv[4], 16), bytes.fromhex(sys.argv[5])
            b.send(can.Message(arbitration_id=tx, data=data, is_extended_id=tx > 0x7FF))
            ok = sys.argv[6] == "-" or hear(b, int(sys.argv[6], 16), 1)
        elif mode == "tally":
            ok = tally(b, int(sys.argv[4], 16))
        else:
            ok = hear(b, int(sys.argv[4], 16), int(sys.argv[5]) if len(sys.argv) > 5 else 1)
    finally:
        b.shutdown()
    sys.exit(0 if ok else 1)


if __name__ == "__main__":
    main()
