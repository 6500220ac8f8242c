"""The network-namespace helper of the Ethernet tests (vecuclient.netns):
the two namespaces and their veth pair as the tests rely on them, a VLAN
peer's TAP joined to the peer end by the relay (frames tagged by scapy's
Dot1Q on the ECU's end arrive untagged on the TAP, and the TAP's frames
arrive tagged), the peer end's offloads as the network was asked for, and
nothing left behind."""

import socket
import subprocess
import sys
import unittest

from vecuclient import netns as vecu_netns
from scapy.all import ARP, Dot1Q, Ether, Raw

ETH_P_ALL = 3


def namespaces():
    out = subprocess.run(["ip", "netns", "list"], capture_output=True, text=True, check=True).stdout
    return {line.split()[0] for line in out.splitlines() if line.strip()}


class NetnsTest(unittest.TestCase):

    def test_namespaces_veth_and_vlan_relay(self):
        net = vecu_netns.TestNetwork()
        with net:
            self.assertTrue({net.ecu_ns, net.peer_ns} <= namespaces())
            # This process is in the ECU namespace: only its end and loopback.
            links = subprocess.run(["ip", "-o", "link"], capture_output=True, text=True, check=True).stdout
            self.assertEqual(sorted(line.split(":")[1].strip().split("@")[0] for line in links.splitlines()),
                             sorted(["lo", net.ecu_if]))
            self.assertIn("link/ether 02:00:00:00:2a:10", links)
            self.assertIn("mtu 1508", links)
            addrs = subprocess.run(["ip", "-o", "addr", "show", net.ecu_if], capture_output=True, text=True).stdout
            self.assertEqual(addrs.strip(), "", "no address (and no IPv6) on the ECU's end")

            tap = net.add_vlan(5, mac="02:00:00:00:05:01", ip="192.0.2.1/24")
            raw = socket.socket(socket.AF_PACKET, socket.SOCK_RAW, socket.htons(ETH_P_ALL))
            raw.setsockopt(vecu_netns.SOL_PACKET, vecu_netns.PACKET_AUXDATA, 1)
            raw.bind((net.ecu_if, 0))
            raw.settimeout(10)
            # ECU -> VLAN 5: a tagged ARP request for the TAP's address is
            # answered by the peer's own stack, tagged with VLAN 5; a frame of
            # VLAN 6 reaches nobody.
            for vid in (6, 5):
                frame = (Ether(src="02:00:00:00:2a:10", dst="ff:ff:ff:ff:ff:ff") / Dot1Q(vlan=vid)
                         / ARP(op=1, hwsrc="02:00:00:00:2a:10", psrc="192.0.2.16", pdst="192.0.2.1"))
                raw.send(bytes(frame))
            while True:
                data, anc, _, addr = raw.recvmsg(2048, socket.CMSG_SPACE(vecu_netns._AUX.size))
                if addr[2] == socket.PACKET_OUTGOING:
                    continue
                vid, inner = vecu_netns._tagged_vid(data, anc)
                reply = Ether(inner)
                if ARP in reply and reply[ARP].op == 2:
                    break
            self.assertEqual(vid, 5)
            self.assertEqual((reply[ARP].hwsrc, reply[ARP].psrc, reply.dst),
                             ("02:00:00:00:05:01", "192.0.2.1", "02:00:00:00:2a:10"))
            # A full-size frame of the TAP (MTU 1504) crosses tagged as 1522 bytes.
            r = net.peer_run([sys.executable, "-c",
                              "from scapy.all import Ether, Raw, sendp\n"
                              f"sendp(Ether(src='02:00:00:00:05:01', dst='02:00:00:00:2a:10', type=0x88b5)"
                              f"/Raw(bytes(1504)), iface={tap!r}, verbose=0)"])
            self.assertEqual(r.returncode, 0, r.stderr)
            while True:
                data, anc, _, addr = raw.recvmsg(2048, socket.CMSG_SPACE(vecu_netns._AUX.size))
                vid, inner = vecu_netns._tagged_vid(data, anc)
                if Ether(inner).type == 0x88B5:
                    break
            self.assertEqual((vid, len(inner) + 4), (5, 1522))
            raw.close()
        self.assertFalse({net.ecu_ns, net.peer_ns} & namespaces())

    def test_the_peer_ends_offloads_are_off_unless_told_otherwise(self):
        features = ("tx-checksumming", "tcp-segmentation-offload", "generic-segmentation-offload")
        for kwargs, off in (({}, features), ({"offloads_off": ()}, ()),
                            ({"offloads_off": ("tx",)}, ("tx-checksumming",))):
            with self.subTest(**kwargs):
                net = vecu_netns.TestNetwork(**kwargs).create()
                try:
                    out = net.peer_run(["ethtool", "-k", net.peer_if], text=True).stdout
                finally:
                    net.close()
                state = dict(line.split(": ")[:2] for line in out.splitlines() if line.split(":")[0] in features)
                self.assertEqual(state, {f: "off" if f in off else "on" for f in features})

    def test_the_close_runs_whole_over_a_peer_that_left_its_input_unread(self):
        # What the ended peer's stdin still buffers cannot be flushed
        # (BrokenPipeError); the peers after it end, the namespaces go.
        with vecu_netns.TestNetwork() as net:
            gone = net.peer(["true"], stdin=subprocess.PIPE, text=True)
            gone.wait()
            gone.stdin.write("x\n")
            later = net.peer(["sleep", "600"])
        self.assertIsNotNone(later.poll())
        self.assertFalse({net.ecu_ns, net.peer_ns} & namespaces())


if __name__ == "__main__":
    unittest.main()
