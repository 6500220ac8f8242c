"""The loops of the transformer adapters in the running process, at the
router's boundary with the socket adaptor.

A 10-byte Com I-PDU 128 with a profile 2 header is handed to the router as
socket-adaptor reception 23 through gdb. Com's group callback runs the
receive chain (end-to-end check, then the COM-based deserialiser), the
end-to-end test component copies the record to its sender with the chain's
error code as its response, and the send chain protects the record anew and
sends it as signal group 35 (Com Tx I-PDU 105, socket-adaptor PDU 43); the
response is signal 252 (Tx I-PDU 102, socket-adaptor PDU 23). What leaves
is read from a dynamic printf of gdb on the socket adaptor's transmit entry
(the Ethernet routes behind it are not set up, so nothing needs a wire).
The CRCs are computed with python3-crccheck, independently of the ECU.

The SOME/IP element UC2_00 is built with scapy's SOME/IP layer and handed
over as LdCom reception 0 (socket-adaptor reception 14); the component sends
it back with its reserved field raised by 0x205B as LdCom PDU 0
(socket-adaptor PDU 41), of which the wire carries only the low byte. The
echo, behind its message id and length in UDP of a pcap, is read by tshark's
SOME/IP dissector. The profile 6 element goes in as socket-adaptor reception
24 and comes back as socket-adaptor PDU 39 with a header of its own.
"""

import os
import subprocess
import tempfile

import unittest

from crccheck.crc import Crc8Autosar

from scapy.contrib.automotive.someip import SOMEIP
from scapy.layers.inet import IP, UDP
from scapy.layers.l2 import Ether
from scapy.utils import wrpcap

from gdbcall import Gdb, pdu_info, print_soad_transmissions, soad_transmissions, start_ipdu_groups
from oracle_e2e import p06_frame
from vecu import DirectedCase

SOAD_RX_PROF2 = 23              # routed to Com I-PDU 128
SOAD_TX_PROF2, SOAD_TX_RESP = 43, 23
SOAD_RX_UC2, SOAD_TX_UC2 = 14, 41
SOAD_RX_PROF6, SOAD_TX_PROF6 = 24, 39
UC2_MESSAGE_ID = 0x641C0001
UC2_ERROR = "IC_Pilot_UC2_00_Sig1_Srlzd_XfrmErr_st"
PROF6_ERROR = "IC_Pilot_UC4_Prof6_Srlzd_XfrmErr_st"
PROF6_DATA_ID = 0x0106
CLASS_SERIALIZER = 1
MALFORMED = 0x89
SOMEIP_PORT = 30501
# The most bytes printed of a transmission: the longest PDU here is 26.
PRINTED = 28
# The Com I-PDU groups of I-PDU 128 and of Tx I-PDUs 102 and 105.
GROUPS = (69, 70)
DATA_IDS = [0x20 + c for c in range(16)]
RX_ERROR = "IC_Pilot_UC4_Prof2_6e22x7w8czhojuzgner4ccuba_XfrmErr_st"
CLASS_E2E = 2
STARTUP_CODE = 0x32
# The check's status ERROR (3) in state INVALID (4).
WRONG_CRC_CODE = 0x43
# The passes of the 10 ms tasks the loop takes at most: the receive chain
# and the component, the send chain, Com's transmission.
LOOP_MS = 30


def p02(payload, counter):
    """A 10-byte profile 2 message: CRC in byte 0, counter in the low nibble
    of byte 1, the CRC over bytes 1..9 and the counter's data id."""
    d = bytearray(10)
    d[1:] = payload
    d[1] = (d[1] & 0xF0) | counter
    d[0] = Crc8Autosar.calc(bytes(d[1:]) + bytes([DATA_IDS[counter]]))
    return bytes(d)


def p02_valid(frame):
    counter = frame[1] & 0x0F
    return frame[0] == Crc8Autosar.calc(bytes(frame[1:]) + bytes([DATA_IDS[counter]]))


class XfAdpLoops(DirectedCase):

    WRITABLE = True
    last_counter = None

    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        cls.ticks(100)
        cls.gdb = Gdb(cls.ecu.proc.pid)
        cls.addClassCleanup(cls.gdb.close)
        print_soad_transmissions(cls.gdb, PRINTED)
        start_ipdu_groups(cls.gdb, cls.memory, GROUPS, initialize=False)

    def transmissions(self, pdu):
        """The bytes handed to the socket adaptor for pdu so far."""
        return soad_transmissions(self.gdb, pdu, PRINTED)

    def loop(self, frame, rx=SOAD_RX_PROF2, tx=(SOAD_TX_PROF2, SOAD_TX_RESP)):
        """Hands frame to the router as reception rx and runs the loop's
        passes; the new transmissions of each PDU of tx."""
        before = [len(self.transmissions(t)) for t in tx]
        self.gdb.call("PduR_SoAdIfRxIndication", rx, None, data=pdu_info(frame))
        self.ticks(LOOP_MS)
        return [self.transmissions(t)[n:] for t, n in zip(tx, before)]

    def rx_error(self, record=RX_ERROR):
        code, cls = self.memory.read_bytes(record, 2)
        return code, cls

    def assertEcho(self, sent, echoes):
        """One transmission of the echo, with a header of its own that the
        check accepts (the sender's counter one on from its last) and every
        byte behind the header as sent: the record's CRC and counter members,
        the three 2-bit signals, the 6-bit and the 40-bit reserved fields."""
        self.assertEqual(len(echoes), 1, [e.hex() for e in echoes])
        echo = echoes[0]
        self.assertTrue(p02_valid(echo), f"echo {echo.hex()} fails its CRC")
        self.assertEqual(echo[1] >> 4, 0xF, "the header's unused bits")
        counter = echo[1] & 0x0F
        if type(self).last_counter is not None:
            self.assertEqual(counter, (type(self).last_counter + 1) % 16, "the sender's counter")
        type(self).last_counter = counter
        self.assertEqual(echo[2:].hex(), sent[2:].hex(), "the record behind the header")

    def test_loop(self):
        # One method: the check's state runs on from message to message.
        payload = bytes([0x40, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88])
        first = p02(payload, 1)
        echoes, responses = self.loop(first)
        self.assertEcho(first, echoes)
        self.assertEqual([r[0] for r in responses], [STARTUP_CODE], "the check's start-up code")
        self.assertEqual(self.rx_error(), (STARTUP_CODE, CLASS_E2E))

        # The three 2-bit signals (byte 3 bits 4-5 and 6-7, byte 4 bits 0-1)
        # with three different values, so that one sent back in another's
        # place shows.
        second = p02(bytes([0xF0, 0x3C, 0x97, 0xFB, 0xA1, 0xB2, 0xC3, 0xD4, 0xE5]), 2)
        echoes, responses = self.loop(second)
        self.assertEcho(second, echoes)
        self.assertEqual([r[0] for r in responses], [0])
        self.assertEqual(self.rx_error(), (0, 0))

        # The same counter again: a soft error, still echoed.
        repeated = p02(bytes([0x50, 0x09, 0x0A, 0x0B, 0x0C, 0x0D, 0x0E, 0x0F, 0x10]), 2)
        echoes, responses = self.loop(repeated)
        self.assertEcho(repeated, echoes)
        code, cls = self.rx_error()
        self.assertEqual(cls, CLASS_E2E)
        self.assertTrue(0 < code < 0x80, hex(code))
        self.assertEqual([r[0] for r in responses], [code])

        # A wrong CRC: the check reports ERROR in state INVALID, 0x43. Below
        # 0x80 that is a soft error: the record is still delivered and echoed
        # under a new header, and the response carries the code.
        broken = bytearray(p02(payload, 3))
        broken[0] ^= 0x5A
        echoes, responses = self.loop(bytes(broken))
        self.assertEcho(bytes(broken), echoes)
        self.assertEqual(self.rx_error(), (WRONG_CRC_CODE, CLASS_E2E))
        self.assertEqual([r[0] for r in responses], [WRONG_CRC_CODE])

    def test_someip_loop_raises_only_the_reserved_byte(self):
        for reserved, back in ((0x10, 0x6B), (0xFF, 0x5A)):
            with self.subTest(reserved=reserved):
                payload = bytes([reserved]) + bytes(range(0x31, 0x31 + 17))
                message = bytes(SOMEIP(srv_id=UC2_MESSAGE_ID >> 16, method_id=UC2_MESSAGE_ID & 0x7FFF,
                                       msg_type=0x01, client_id=0, session_id=0) / payload)
                self.assertEqual(len(message), 8 + 26)
                element = message[8:]
                (echoes,) = self.loop(element, SOAD_RX_UC2, (SOAD_TX_UC2,))
                self.assertEqual(self.rx_error(UC2_ERROR), (0, 0))
                self.assertEqual(len(echoes), 1, echoes)
                want = bytearray(element)
                want[8] = back
                self.assertEqual(echoes[0].hex(), want.hex())
                self.assertTrue(self.tshark_decodes(echoes[0]))

    def tshark_decodes(self, element):
        """Whether tshark's SOME/IP dissector reads the element behind its
        message id and length in a UDP datagram without a malformed field."""
        message = UC2_MESSAGE_ID.to_bytes(4, "big") + (len(element)).to_bytes(4, "big") + element
        with tempfile.TemporaryDirectory() as d:
            path = os.path.join(d, "uc2.pcap")
            wrpcap(path, [Ether() / IP(src="127.0.0.1", dst="127.0.0.1") /
                          UDP(sport=SOMEIP_PORT, dport=SOMEIP_PORT) / message])
            out = subprocess.run(["tshark", "-r", path, "-d", f"udp.port=={SOMEIP_PORT},someip", "-V"],
                                 capture_output=True, text=True, timeout=120, check=True).stdout
        self.assertNotIn("Malformed", out)
        for field in ("Service ID: 0x641c", "Method ID: 0x0001", f"Length: {len(element)}",
                      "Message Type: 0x01", "Return Code: 0x00"):
            self.assertIn(field, out)
        return "SOME/IP Protocol" in out

    def test_too_long_someip_element_is_refused(self):
        element = bytes(SOMEIP(msg_type=0x01) / bytes(21))[8:]
        self.assertEqual(len(element), 29)
        (echoes,) = self.loop(element, SOAD_RX_UC2, (SOAD_TX_UC2,))
        self.assertEqual(echoes, [])
        self.assertEqual(self.rx_error(UC2_ERROR), (MALFORMED, CLASS_SERIALIZER))

    def test_profile6_loop_comes_back_with_a_header_the_check_accepts(self):
        members = bytes([0x01, 0x42, 0x34, 0x12, 0x78, 0x56, 0x34, 0x12])
        header = bytes([0, 0, 0, 0, 1, 1, 1, 0])
        frame = p06_frame(header + bytes(5) + members, 64, PROF6_DATA_ID, 1)
        (echoes,) = self.loop(frame, SOAD_RX_PROF6, (SOAD_TX_PROF6,))
        self.assertLess(self.rx_error(PROF6_ERROR)[0], 0x80)
        self.assertEqual(len(echoes), 1, echoes)
        echo = echoes[0]
        self.assertEqual(len(echo), 21)
        self.assertEqual(echo[:8], header)
        self.assertEqual(echo[13:], members)
        counter = int(f"{echo[12]:08b}"[::-1], 2)
        self.assertEqual(p06_frame(echo, 64, PROF6_DATA_ID, counter), echo, "its CRC and length")


if __name__ == "__main__":
    unittest.main()
