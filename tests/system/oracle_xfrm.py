"""The transformers against independent tools: the profile 2 protection's CRC
byte recomputed with python3-crccheck, and the SOME/IP serialisers' output,
framed as the socket adaptor frames it on the LdCom routes and put into UDP
datagrams of a capture file, decoded by tshark's SOME/IP dissector."""

import os
import struct
import subprocess
import tempfile
import unittest

from crccheck.crc import Crc8Autosar

from oracle_e2e import p06_frame
from protect_cli import LineCli

# LdCom PDU 0 (lamp request, SOME/IP only) and 8 (counters, SOME/IP and
# profile 6) and the message ids of their socket adaptor routes.
ROUTES = {0: 0x641C0001, 8: 0x64420001}
PORT = 40000
P02_DATA_IDS = [0x20 + i for i in range(16)]
P06_DATA_ID = 0x0106


class XfrmCli(LineCli):
    def __init__(self):
        super().__init__("xfrm_cli")

    def run(self, *words):
        code, out = self.answer(*words).split()
        return int(code, 16), bytes.fromhex(out)


def udp_frame(payload, sport=PORT + 1, dport=PORT):
    """Ethernet, IPv4 and UDP headers (checksum 0: none) around payload."""
    udp = struct.pack(">HHHH", sport, dport, 8 + len(payload), 0) + payload
    ip = struct.pack(">BBHHHBBH4s4s", 0x45, 0, 20 + len(udp), 1, 0, 64, 17, 0,
                     bytes([10, 0, 0, 1]), bytes([10, 0, 0, 2]))
    s = sum(struct.unpack(">10H", ip))
    s = (s & 0xFFFF) + (s >> 16)
    s = (s & 0xFFFF) + (s >> 16)
    ip = ip[:10] + struct.pack(">H", ~s & 0xFFFF) + ip[12:]
    return bytes(6) + bytes([2, 0, 0, 0, 0, 1]) + b"\x08\x00" + ip + udp


def write_pcap(path, frames):
    with open(path, "wb") as f:
        f.write(struct.pack("<IHHiIII", 0xA1B2C3D4, 2, 4, 0, 0, 65535, 1))
        for i, frame in enumerate(frames):
            f.write(struct.pack("<IIII", i, 0, len(frame), len(frame)) + frame)


class XfrmOracle(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.cli = XfrmCli()

    @classmethod
    def tearDownClass(cls):
        cls.cli.close()

    def test_profile2_protection_against_crccheck(self):
        data = bytes([0x10, 0x32, 0x54, 0x76, 0x98, 0xBA, 0xDC, 0xFE])
        for counter in range(18):
            with self.subTest(counter=counter):
                code, out = self.cli.run("p02", data.hex())
                self.assertEqual(code, 0)
                self.assertEqual(len(out), 10)
                self.assertEqual(out[1], 0xF0 | (counter % 16))
                self.assertEqual(out[2:], data)
                self.assertEqual(out[0], Crc8Autosar.calc(out[1:] + bytes([P02_DATA_IDS[counter % 16]])))

    def test_serialised_pdus_decode_in_tshark(self):
        lamp = bytes([1, 0, 1, 1, 0, 0, 1, 0, 1, 0, 1, 1, 0, 0x42, 0x07, 0x0E, 0x5C])
        code0, pdu0 = self.cli.run("uc2", 0xBEEF, lamp.hex())
        code8, pdu8 = self.cli.run("prof6", 1, 0x12, 0x3456, 0x789ABCDE)
        self.assertEqual((code0, code8), (0, 0))
        self.assertEqual(len(pdu0), 26)
        self.assertEqual(len(pdu8), 21)
        # The members where they belong.
        self.assertEqual(pdu0[8], 0xEF)
        self.assertEqual(pdu0[9:], lamp)
        self.assertEqual(pdu8[13:], bytes([0x01, 0x12, 0x56, 0x34, 0xDE, 0xBC, 0x9A, 0x78]))
        # The profile 6 header at bytes 8-12: CRC, length 21 and counter 0,
        # each byte bit-reversed, as an independent computation makes it.
        self.assertEqual(pdu8, p06_frame(pdu8, 64, P06_DATA_ID, 0))
        self.assertEqual(pdu8[10:13], bytes([0x00, 0xA8, 0x00]))

        frames = [udp_frame(struct.pack(">II", ROUTES[pdu], len(data)) + data)
                  for pdu, data in ((0, pdu0), (8, pdu8))]
        with tempfile.TemporaryDirectory() as tmp:
            path = os.path.join(tmp, "someip.pcap")
            write_pcap(path, frames)
            fields = ["someip.messageid", "someip.length", "someip.clientid", "someip.sessionid",
                      "someip.protoversion", "someip.interfaceversion", "someip.messagetype",
                      "someip.returncode", "_ws.malformed", "_ws.expert.severity"]
            cmd = ["tshark", "-r", path, "-d", f"udp.port=={PORT},someip", "-T", "fields", "-E", "separator=|"]
            for f in fields:
                cmd += ["-e", f]
            out = subprocess.run(cmd, capture_output=True, text=True, timeout=60, check=True).stdout
        rows = [line.split("|") for line in out.strip().splitlines()]
        self.assertEqual(len(rows), 2, out)
        for row, (msgid, length) in zip(rows, ((0x641C0001, 26), (0x64420001, 21))):
            values = dict(zip(fields, row))
            self.assertEqual(int(values["someip.messageid"], 16), msgid)
            self.assertEqual(int(values["someip.length"]), length)
            self.assertEqual(int(values["someip.clientid"], 16), 0)
            self.assertEqual(int(values["someip.sessionid"], 16), 0)
            self.assertEqual(int(values["someip.protoversion"], 0), 1)
            self.assertEqual(int(values["someip.interfaceversion"], 0), 1)
            self.assertEqual(int(values["someip.messagetype"], 16), 0x01)
            self.assertEqual(int(values["someip.returncode"], 16), 0)
            self.assertEqual(values["_ws.malformed"], "", row)
            self.assertNotIn("error", values["_ws.expert.severity"].lower(), row)


if __name__ == "__main__":
    unittest.main()
