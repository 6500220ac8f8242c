#!/usr/bin/env python3
"""Reference values for the TCP/IP helpers, computed independently.

  tcpip_helpers_ref.py rand N       the first N numbers of the xorshift
                                    generator seeded with 100 and 200
  tcpip_helpers_ref.py sum FILE     per line of FILE "hexdata [proto local
                                    remote]": the Internet checksum (RFC 1071)
                                    of the data, with the IPv4 pseudo header
                                    (RFC 768) when the three numbers are given
"""
import sys

M = 0xFFFFFFFF


def rand(n):
    s1, s2 = 100, 200
    for _ in range(n):
        t = (s1 ^ (s1 << 23)) & M
        s1, s2 = s2, (s2 ^ (s2 >> 17) ^ t ^ (t >> 5)) & M
        yield s2


def checksum(data, pseudo):
    words = data + (b"\0" if len(data) % 2 else b"")
    if pseudo is not None:
        # the pseudo header carries the transport length: the data's own
        # length, before any padding
        proto, local, remote = pseudo
        words += local.to_bytes(4, "big") + remote.to_bytes(4, "big")
        words += bytes([0, proto]) + len(data).to_bytes(2, "big")
    total = sum(int.from_bytes(words[i:i + 2], "big") for i in range(0, len(words), 2))
    while total >> 16:
        total = (total & 0xFFFF) + (total >> 16)
    return ~total & 0xFFFF


def main():
    if sys.argv[1] == "rand":
        for v in rand(int(sys.argv[2])):
            print(v)
        return
    with open(sys.argv[2]) as f:
        for line in f:
            parts = line.split()
            data = bytes.fromhex(parts[0]) if parts[0] != "-" else b""
            pseudo = tuple(int(p) for p in parts[1:]) if len(parts) == 4 else None
            print(checksum(data, pseudo))


if __name__ == "__main__":
    main()
