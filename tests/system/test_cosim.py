"""The co-simulation memory link of the running process.

The peer names ECU memory by address (the executable is position dependent,
so `nm` gives the run-time addresses) and reads or writes it in 8192-byte
frames. The link listens on a free port here (--cosim-port=0) and writes
the port it took to a file.
"""

import os
import shutil
import socket
import struct
import tempfile
import time
import unittest

from vecu import HANG_GUARD_S, start_vecu, symbols, wait_for_line, wait_until

FRAME = 8192
RECORD = struct.Struct("<B200s3xIIi7000si")  # bIsGet, name, offset, size, address, value, id
GET_VARIABLE = 1
SET_VARIABLE = 1


def frame(is_get, address, size, value=b"", name=b"Plant.u32", offset=0x1234, id_=77):
    record = RECORD.pack(is_get, name, offset, size, address, value, id_)
    return record + b"\xcc" * (FRAME - RECORD.size)


def listening_addresses(port):
    """Local IPv4 addresses (as text) with a socket listening on the port."""
    found = []
    with open("/proc/net/tcp", encoding="ascii") as f:
        for line in f.readlines()[1:]:
            fields = line.split()
            local, state = fields[1], fields[3]
            address, p = local.split(":")
            if int(p, 16) == port and state == "0A":
                found.append(socket.inet_ntoa(struct.pack("<I", int(address, 16))))
    return found


class CoSimTest(unittest.TestCase):

    @classmethod
    def setUpClass(cls):
        cls.symbols = symbols()

    def start(self, *args):
        ecu = start_vecu(self, args=["--cosim-port=0", "--cosim-port-file=cosim-port", *args])
        port = int(wait_for_line(os.path.join(ecu.workdir, "cosim-port")))
        return ecu, port

    def connect(self, port):
        peer = socket.create_connection(("127.0.0.1", port), timeout=HANG_GUARD_S)
        self.addCleanup(peer.close)
        return peer

    def exchange(self, peer, data):
        peer.sendall(data)
        reply = b""
        while len(reply) < FRAME:
            chunk = peer.recv(FRAME - len(reply))
            self.assertTrue(chunk, "the link closed the connection")
            reply += chunk
        is_get, name, offset, size, address, value, id_ = RECORD.unpack_from(reply)
        return {"is_get": is_get, "name": name, "offset": offset, "size": size, "address": address,
                "value": value, "id": id_}

    def var_get(self, ecu, name):
        dev = ecu.link.devices().index("VECU_VarControl")
        err, data = ecu.link.read_state(dev, GET_VARIABLE, name.encode() + b"\0")
        self.assertEqual(0, err)
        return data.decode()

    def var_set(self, ecu, name, value):
        dev = ecu.link.devices().index("VECU_VarControl")
        self.assertEqual(0, ecu.link.send_action(dev, SET_VARIABLE, f"{name}\n{value}\0".encode()))

    def test_get_and_set_round_trip(self):
        ecu, port = self.start()
        # Listening on the loopback address only, until the one client comes.
        self.assertEqual(["127.0.0.1"], listening_addresses(port))
        address = self.symbols["VECU_TC_UInt32"]
        peer = self.connect(port)

        self.var_set(ecu, "TC_UInt32", "123456")
        r = self.exchange(peer, frame(1, address, 4))
        self.assertEqual(123456, struct.unpack_from("<I", r["value"])[0])
        self.assertEqual((b"Plant.u32", 0x1234, 77, 4, address),
                         (r["name"].rstrip(b"\0"), r["offset"], r["id"], r["size"], r["address"]))

        r = self.exchange(peer, frame(0, address, 4, struct.pack("<I", 0xCAFEBABE), name=b"x", offset=9, id_=-3))
        self.assertEqual((b"x", 9, -3), (r["name"].rstrip(b"\0"), r["offset"], r["id"]))
        self.assertEqual("3405691582", self.var_get(ecu, "TC_UInt32"))

        # Several variables in one block: TC_ByteArray's first bytes.
        array = self.symbols["VECU_TC_ByteArray"]
        r = self.exchange(peer, frame(1, array, 10))
        self.assertEqual(bytes(range(1, 11)), r["value"][:10])

        self.assertEqual([], listening_addresses(port))  # no second client
        with open(os.path.join(ecu.workdir, "program_ecu.txt"), encoding="ascii") as f:
            trace = f.read()
        self.assertEqual("Received 8192\ndata sent: 123456\nReceived 8192\nReceived 8192\n"
                         "data sent: 67305985\n", trace)

    def test_refusals_leave_memory_alone(self):
        ecu, port = self.start()
        peer = self.connect(port)
        self.var_set(ecu, "TC_Int32", "-77")
        address = self.symbols["VECU_TC_Int32"]
        # Larger than the value field.
        r = self.exchange(peer, frame(0, address, 7001, b"\x01" * 7000))
        self.assertEqual(0, r["size"])
        # Outside the executable's static data: code, null, the end of the data.
        for outside in (self.symbols["main"], 0, self.symbols["_end"] - 2, -8):
            with self.subTest(address=outside):
                r = self.exchange(peer, frame(0, outside, 4, b"\x90\x90\x90\x90"))
                self.assertEqual(0, r["size"])
                r = self.exchange(peer, frame(1, outside, 4, b"peer"))
                self.assertEqual((0, b"peer"), (r["size"], r["value"][:4]))
        self.assertEqual("-00000077", self.var_get(ecu, "TC_Int32"))
        r = self.exchange(peer, frame(1, address, 4))
        self.assertEqual(-77, struct.unpack_from("<i", r["value"])[0])
        self.assertTrue(ecu.running())

    def test_raw_copies_span_variables(self):
        # A read over several neighbouring variables (and whatever lies
        # between them) is the link's job, also in a sanitized build.
        ecu, port = self.start()
        peer = self.connect(port)
        address = self.symbols["VECU_TC_UInt32"]
        r = self.exchange(peer, frame(1, address, 4096))
        self.assertEqual(4096, r["size"])
        self.assertIn("SystemClock", ecu.link.devices())

    def test_link_stops_once_its_client_is_gone(self):
        ecu, port = self.start()
        peer = self.connect(port)
        self.exchange(peer, frame(1, self.symbols["VECU_TC_UInt8"], 1))
        peer.close()
        trace_path = os.path.join(ecu.workdir, "program_ecu.txt")
        def ended():
            with open(trace_path, encoding="ascii") as f:
                return f.read().endswith("Received 0\n")
        wait_until(ended, "the link did not see its client go", pause=0.02)
        time.sleep(0.5)
        with open(trace_path, encoding="ascii") as f:
            self.assertEqual("Received 8192\ndata sent: 0\nReceived 0\n", f.read())
        with self.assertRaises(OSError):
            socket.create_connection(("127.0.0.1", port), timeout=2).close()
        self.assertTrue(ecu.running())
        self.assertNotIn("FMU socket invalid", ecu.stdout())

    def test_settings_widen_the_address_and_move_the_trace(self):
        traces = tempfile.mkdtemp(prefix="cosim-trace-")
        self.addCleanup(shutil.rmtree, traces, True)
        ecu, port = self.start("--cosim-bind=0.0.0.0", f"--cosim-trace-dir={traces}")
        self.assertEqual(["0.0.0.0"], listening_addresses(port))
        peer = self.connect(port)
        r = self.exchange(peer, frame(1, self.symbols["VECU_TC_UInt16"], 2))
        self.assertEqual(2, r["size"])
        self.assertFalse(os.path.exists(os.path.join(ecu.workdir, "program_ecu.txt")))
        with open(os.path.join(traces, "program_ecu.txt"), encoding="ascii") as f:
            self.assertEqual("Received 8192\ndata sent: 0\n", f.read())

if __name__ == "__main__":
    unittest.main()
