"""The CAN interface and the PDU router in the running process.

Frames are injected into the controller devices ("ReceiveCanFrame") and
transmitted frames are read from the controllers' transmit events. The test
attaches gdb: where the CAN state manager has not brought a controller
online, it calls the interface's own controller and PDU-mode services on the
application thread, and it calls the interface's transmit service there; it
watches the router's entry from the interface, the upper layers the router
hands the PDUs to and the DLC callback with dynamic printf points. Time is
directed: the 10 ms task that runs the driver's main functions runs only
when the test ticks. The signal layer sends its own frames meanwhile; the
test looks only at the PDUs it sent or caused.
"""

import struct
import time
import unittest

from gdbcall import CANIF_CS_STARTED, CANIF_GET_ONLINE, CanOnlineCase, canif_state, pdu_info
from vecu import can_receive_frame, EventReceiver, RTVECU_EVENT
EV_STATE, EV_TX = 1, 4            # controller device events
A_RECEIVE = 5                     # controller device action "ReceiveCanFrame"
STARTED = 2                       # controller device state
EXTENDED = 0x80000000
E_OK, E_NOT_OK = 0, 1

# Development error reports: module, instance, service, error.
CANIF_MODULE_ID, CANIF_INSTANCE_ID = 60, 1
CANIF_SID_RX_INDICATION, CANIF_SID_TRANSMIT = 20, 5
CANIF_E_INVALID_DLC, CANIF_E_DATA_LENGTH_MISMATCH = 63, 62

# Frames and where the interface and the router deliver them: controller,
# identifier, DLC, the router's handle from the interface, and the upper
# module's entry with its handle (None: a gateway row, nothing goes up).
ROUTES = [
    (0, 0x459, 1, 52, ("Com_RxIndication", 32)),        # range reception on a BASIC handle
    (0, 0x5D0, 8, 39, ("IpduM_RxIndication", 1)),       # inside a single-target identifier range
    (0, 0x580, 8, 39, ("IpduM_RxIndication", 1)),       # the range's lower bound
    (0, 0x29E, 4, 15, ("Com_RxIndication", 67)),        # a FULL handle, DLC as configured
    (1, 0x41B, 8, 36, ("Com_RxIndication", 2)),         # controller 1
    (0, 0x7E1, 0, 66, ("kvo_SBTLwoRte_CanStack_RxIndication", 0)),  # no DLC check
    (0, 0x461, 8, 34, None),                            # gateway to controller 1
    (1, 0x462, 8, 35, None),                            # gateway to controller 0
    (2, 0xEA0001 | EXTENDED, 3, 5, ("J1939Rm_RxIndication", 0)),  # J1939, with 4 bytes of metadata
]
UPPER = sorted({r[4][0] for r in ROUTES if r[4]})


class CanIfTest(CanOnlineCase):

    @classmethod
    def setUpClass(cls):
        cls.start_process()
        cls.events = EventReceiver()
        cls.addClassCleanup(cls.events.close)
        for d in cls.dev:
            assert cls.link.subscribe(cls.events.port, d, EV_TX) == 0
        cls.direct_time()
        cls.go_online()
        cls.ticks(10)
        for c in range(3):
            assert cls.canif_state(c) == (CANIF_CS_STARTED, CANIF_GET_ONLINE), (c, cls.canif_state(c))
        cls.gdb.dprintf("*PduR_CanIfRxIndication", "RX %u %u\n", "(unsigned)$rdi & 0xFFFF",
                        "((PduInfoType*)$rsi)->SduLength")
        for name in UPPER:
            cls.gdb.dprintf(f"*{name}", f"UP {name} %u\n", "(unsigned)$rdi & 0xFFFF")
        cls.gdb.dprintf("*ComScl_Appl_DlcErrorNotification", "DLC %u %u\n", "(unsigned)$rdi & 0xFFFF",
                        "(unsigned)$rsi & 0xFF")

    @classmethod
    def canif_state(cls, controller):
        """(device mode, PDU channel mode) of a controller in the interface."""
        return canif_state(cls.memory, controller)

    def restart_det(self):
        """The tracer keeps ten reports; start-up and the other modules' main
        functions may have filled them."""
        self.gdb.call("Det_Start")

    def canif_reports(self):
        """The CAN interface's reports among those the tracer holds."""
        count = self.memory.read("Det_BufferIndex_u16", "<H")
        self.assertLess(count, 10, "the tracer's buffer filled up: reports may be lost")
        raw = self.memory.read_bytes("Det_ErrorEntryBuffer", 6 * count)
        reports = [struct.unpack_from("<HBBB", raw, 6 * i) for i in range(count)]
        return [r for r in reports if r[0] == CANIF_MODULE_ID]

    def drain(self):
        """The transmit events pushed so far, as (device, payload)."""
        out = []
        self.link.echo()
        while True:
            try:
                msg = self.events.read(timeout=0.3)
            except Exception:  # noqa: BLE001 - nothing more within the time
                return out
            if msg.type == RTVECU_EVENT:
                out.append((msg.dev, msg.data))

    def sent(self, controller, pdus, count, timeout=60.0):
        """The frames of the given transmit PDUs that the controller sends, as
        (Hth, CanTxPduId, identifier, length, data), once count of them came
        (the CAN worker raises them on its own thread; the signal layer's own
        frames are left out). Ticks on while waiting, so confirmations come."""
        out = []
        deadline = time.monotonic() + timeout
        while len(out) < count and time.monotonic() < deadline:
            for dev, payload in self.drain():
                frame = struct.unpack("<IIIII8s", payload)[1:]
                if dev == self.dev[controller] and frame[1] in pdus:
                    out.append(frame)
            if len(out) < count:
                self.ticks(10)
        return out

    def receive(self, controller, frame_id, dlc, data=b""):
        self.assertEqual(self.link.send_action(self.dev[controller], A_RECEIVE,
                                               can_receive_frame(frame_id, dlc, data)), 0)
        self.ticks(10)  # the read main function hands the frame up
        self.gdb.settle()  # and what it handed up has been printed

    def setUp(self):
        for c in range(3):
            err, data = self.link.read_state(self.dev[c], EV_STATE)
            self.assertEqual((err, struct.unpack_from("<I", data)[0]), (0, STARTED), self.CONTROLLERS[c])
        self.ticks(20)  # whatever is pending is sent and confirmed
        self.drain()

    def test_frames_reach_the_router_and_the_upper_layers_with_their_handles(self):
        for controller, frame_id, dlc, handle, upper in ROUTES:
            with self.subTest(controller=controller, frame_id=hex(frame_id)):
                rx_before, up_before = len(self.gdb.lines("RX ")), len(self.gdb.lines("UP "))
                self.receive(controller, frame_id, dlc, bytes(range(0x10, 0x10 + dlc)))
                meta = 4 if frame_id & EXTENDED else 0
                rx = self.gdb.wait_lines("RX ", rx_before + 1)[rx_before:]
                self.assertEqual(rx, [f"RX {handle} {dlc + meta}"])
                # The router's call comes first; what the upper layer does
                # with the PDU (the multiplexer hands its parts on) follows.
                up = self.gdb.wait_lines("UP ", up_before + 1, timeout=60.0 if upper else 1.0)[up_before:]
                self.assertEqual(up[:1], [f"UP {upper[0]} {upper[1]}"] if upper else [])
        self.ticks(20)
        self.drain()

    def test_frames_for_other_users_or_filtered_do_not_reach_the_router(self):
        rx_before = len(self.gdb.lines("RX "))
        self.receive(0, 0x740, 8)           # the transport protocol's reception
        self.receive(0, 0x5D0 | EXTENDED, 8)  # the range holds standard identifiers only
        self.receive(0, 0x7E3, 8)           # no receive object accepts it
        self.assertEqual(self.gdb.wait_lines("RX ", rx_before + 1, timeout=1.0)[rx_before:], [])

    def test_gateway_forwards_unchanged_to_the_other_controller(self):
        data = bytes([0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88])
        self.assertEqual(self.link.send_action(self.dev[0], A_RECEIVE, can_receive_frame(0x461, 8, data)), 0)
        self.ticks(10)
        self.assertEqual(self.sent(1, {30}, 1), [(60, 30, 0x482, 8, data)])
        self.assertEqual(self.sent(1, {30}, 1, timeout=0.5), [])  # once

    def test_dlc_below_the_configured_length_goes_to_the_callback_with_an_error(self):
        self.restart_det()
        dlc_before, rx_before = len(self.gdb.lines("DLC ")), len(self.gdb.lines("RX "))
        self.receive(0, 0x741, 0)  # configured DLC 1, transport-protocol reception 3
        self.assertEqual(self.gdb.wait_lines("DLC ", dlc_before + 1)[dlc_before:], ["DLC 3 0"])
        self.assertEqual(self.canif_reports(),
                         [(CANIF_MODULE_ID, CANIF_INSTANCE_ID, CANIF_SID_RX_INDICATION, CANIF_E_INVALID_DLC)])
        # A range PDU of the router below its length: the same path, nothing routed.
        self.restart_det()
        self.receive(0, 0x45C, 7)  # reception 21, configured DLC 8
        self.assertEqual(self.gdb.wait_lines("DLC ", dlc_before + 2)[dlc_before + 1:], ["DLC 21 7"])
        self.assertEqual(self.gdb.lines("RX ")[rx_before:], [])
        self.assertEqual(len(self.canif_reports()), 1)

    def transmit(self, pdu, sdu):
        """CanIf_Transmit(pdu, {sdu}) on the application thread; its result."""
        return self.gdb.call("CanIf_Transmit", pdu, None, data=pdu_info(sdu)) & 0xFF

    def test_buffer_group_drains_lowest_pdu_first(self):
        # PDUs 7 to 26 share one transmit handle on controller 0; while it is
        # busy, requests wait in their slots, and each confirmation sends the
        # lowest waiting PDU id next.
        for pdu in (9, 8, 7):
            self.assertEqual(self.transmit(pdu, bytes([pdu] * 8)), E_OK)
        sent = self.sent(0, {7, 8, 9}, 3)
        self.assertEqual([(pdu, frame_id, data) for _, pdu, frame_id, _, data in sent],
                         [(9, 0x442, bytes([9] * 8)), (7, 0x440, bytes([7] * 8)), (8, 0x441, bytes([8] * 8))])

    def test_j1939_transmission_takes_its_identifier_from_the_metadata(self):
        data = bytes([0xA1, 0xA2, 0xA3, 0xA4, 0xA5, 0xA6, 0xA7, 0xA8])
        sdu = data + bytes([0x01, 0x00, 0xEC, 0x18])
        self.assertEqual(self.transmit(64, sdu), E_OK)
        self.assertEqual(self.sent(2, {64}, 1), [(64, 64, 0x98EC0001, 8, data)])

        # An SDU shorter than its metadata is refused with a development error.
        self.restart_det()
        self.assertEqual(self.transmit(64, b"\x01\x00\xEC"), E_NOT_OK)
        self.assertEqual(self.canif_reports(),
                         [(CANIF_MODULE_ID, CANIF_INSTANCE_ID, CANIF_SID_TRANSMIT, CANIF_E_DATA_LENGTH_MISMATCH)])
        self.assertEqual(self.sent(2, {64}, 1, timeout=0.5), [])


if __name__ == "__main__":
    unittest.main()
