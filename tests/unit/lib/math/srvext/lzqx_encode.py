#!/usr/bin/python3
"""Test-side LZQX encoder, written from the stream format alone.

Usage: lzqx_encode.py SEED COUNT
Prints COUNT lines "<original hex> <stream hex> <longest token>": random,
repetitive and run-heavy data, coded with literals, back references through
all eight offset selectors (lengths 2 to 2048, reaching up to 2048 bytes
back) and either end marker. "-" stands for empty data."""
import random
import sys


class Bits:
    def __init__(self):
        self.bits = []

    def put(self, value, n):
        for i in range(n - 1, -1, -1):
            self.bits.append((value >> i) & 1)

    def data(self):
        b = self.bits + [0] * (-len(self.bits) % 8)
        return bytes(int("".join(map(str, b[i:i + 8])), 2) for i in range(0, len(b), 8))


def selectors(v):
    """Offset selectors able to code the raw value v (offset v + 1)."""
    out = []
    for m in range(7):
        base = ((1 << m) - 1) * 8
        if base <= v < base + (1 << (m + 3)):
            out.append(m)
    if v < 2048:
        out.append(7)
    return out


def put_offset(bits, v, rng):
    m = rng.choice(selectors(v))
    bits.put(1, 1)
    bits.put(m, 3)
    if m == 7:
        bits.put(v, 11)
    else:
        bits.put(v - ((1 << m) - 1) * 8, m + 3)


def put_length(bits, length):
    k = length - 1
    n = k.bit_length() - 1
    bits.put(0, n)
    bits.put(1, 1)
    bits.put(k - (1 << n), n)


def encode(data, rng):
    bits = Bits()
    longest = 1
    table = {}
    i = 0
    while i < len(data):
        best_len, best_off = 0, 0
        key = data[i:i + 2]
        for p in reversed(table.get(key, [])[-24:]):
            off = i - p
            if off > 2048:
                break
            limit = min(off, 2048, len(data) - i)
            n = 0
            while n < limit and data[p + n] == data[i + n]:
                n += 1
            if n > best_len:
                best_len, best_off = n, off
        if best_len >= 2 and rng.random() < 0.97:
            if rng.random() < 0.2 and best_len > 2:
                best_len = rng.randint(2, best_len)
            put_offset(bits, best_off - 1, rng)
            put_length(bits, best_len)
            longest = max(longest, best_len)
            step = best_len
        else:
            bits.put(0, 1)
            bits.put(data[i], 8)
            step = 1
        for j in range(i, i + step):
            table.setdefault(data[j:j + 2], []).append(j)
        i += step
    if rng.random() < 0.5:
        bits.put(0b1000000, 7)
    else:
        bits.put(0b1111, 4)
        bits.put(0, 11)
    return bits.data(), longest


def sample(rng, kind):
    n = rng.choice([0, 1, 5, 300, 2100, 4100, 6000])
    if kind == 0:
        return bytes(rng.randrange(256) for _ in range(n))
    if kind == 1:
        period = rng.choice([2, 3, 17, 500, 2048])
        pat = bytes(rng.randrange(256) for _ in range(period))
        return (pat * (n // period + 1))[:n]
    out = bytearray()
    while len(out) < n:
        out += bytes([rng.randrange(4)]) * rng.randint(1, 3000)
    return bytes(out[:n])


def main():
    rng = random.Random(int(sys.argv[1]))
    for k in range(int(sys.argv[2])):
        data = sample(rng, k % 3)
        stream, longest = encode(data, rng)
        print(data.hex() or "-", stream.hex(), longest)


main()
