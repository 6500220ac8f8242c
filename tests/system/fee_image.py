"""An independent reader and builder of the Fee's flash image.

Written from the on-flash format alone (sector markers, block headers,
big-endian fields, erased value 0x15), with the standard library's CRCs:
binascii.crc_hqx for the CRC-16 CCITT of markers and headers, zlib.crc32 for
the data checksum. It shares no code with the Fee.

    python3 fee_image.py IMAGE     lists sectors, markers and block copies
"""

import binascii
import sys
import zlib

BASE = 0xFF200400
SECTOR = 24448
SECTORS = 8
SIZE = SECTOR * SECTORS
MARKERS = 12
DATA = 0x60  # data area offset inside a sector
ERASED = 0x15
PREAMBLE = b"\xA5\x3C\x96"

M_ERASED, M_USED, M_FULL, M_ERASE_REQ, M_START, M_CLONE = 1, 2, 3, 4, 5, 6
UNDEF, S_ERASED, S_USED, S_FULL, S_REQUEST = 0, 1, 2, 3, 4
STATE_NAMES = {UNDEF: "undefined", S_ERASED: "erased", S_USED: "used", S_FULL: "full",
               S_REQUEST: "erase requested"}
ST_DOUBLE, ST_INVALID = 0x01, 0x08
NONE = 0xFFFFFFFF

# The configured blocks: (persistent id, length, flags), sorted by id.
BLOCKS = [
    (512, 48, 0x100), (897, 48, 0x100), (2999, 2, 0x100), (4106, 48, 0x100), (4491, 48, 0x100),
    (5427, 1, 0x100), (5810, 1, 0x100), (6545, 6, 0x100), (9367, 48, 0x100), (9494, 48, 0x100),
    (10677, 2050, 0x100), (10928, 3, 0x100), (13981, 48, 0x100), (14108, 48, 0x100),
    (19121, 16, 0x100), (20825, 95, 0x100), (20889, 4, 0x100), (21016, 4, 0x100),
    (24025, 82, 0x100), (24152, 82, 0x100), (25647, 188, 0x100), (29334, 5, 0x500),
    (30998, 50, 0x500), (31412, 160, 0x100), (32007, 1, 0x100), (32390, 1, 0x100),
    (33606, 4, 0x100), (34774, 17, 0x100), (36220, 4, 0x100), (36605, 4, 0x100),
    (36715, 1, 0x100), (38333, 72, 0x100), (38589, 72, 0x100), (42837, 1, 0x100),
    (43643, 9, 0x100), (45537, 2, 0x100), (45664, 2, 0x100), (46813, 2, 0x100),
    (51401, 18, 0x100), (51909, 8, 0x100), (53344, 2, 0x100), (54343, 3, 0x100),
    (55111, 3, 0x100), (55798, 1, 0x100), (56806, 7, 0x500), (58361, 2, 0x100),
    (60015, 1, 0x100), (60430, 80, 0x100), (60865, 2, 0x101), (62192, 3, 0x100),
    (63836, 8, 0x100),
]
LENGTH = {pid: length for (pid, length, _) in BLOCKS}
FLAGS = {pid: flags for (pid, _, flags) in BLOCKS}


def crc16(data):
    """CRC-16 CCITT, MSB first, register 0xCAFE, no final XOR."""
    return binascii.crc_hqx(bytes(data), 0xCAFE)


def data_crc(header_crc, data):
    """CRC-32 (IEEE) whose register starts at the header checksum."""
    return zlib.crc32(bytes(data), (~header_crc) & 0xFFFFFFFF)


def marker(ident, content):
    c = content.to_bytes(3, "big") if isinstance(content, int) else bytes(content)
    crc = crc16(b"\xFE\xCA" + bytes([ident]) + c)
    return b"\xCA\xFE" + bytes([ident]) + c + crc.to_bytes(2, "big")


def pad8(n):
    return (n + 7) & ~7


def block(pid, data, status=None, invalid=False):
    """The stored bytes of one block copy (header, data, padding with 0x15)."""
    if status is None:
        status = FLAGS.get(pid, 0) & 0x31
    if invalid:
        status |= ST_INVALID
        data = b""
    data = bytes(data)
    first = bytes(PREAMBLE) + bytes([status]) + pid.to_bytes(2, "big") + len(data).to_bytes(2, "big")
    hcrc = crc16(first)
    if invalid:
        head2 = b"\x00\x00"
    else:
        head2 = data[:2] + bytes([ERASED]) * (2 - min(2, len(data)))
    image = first + hcrc.to_bytes(2, "big") + data_crc(hcrc, data).to_bytes(4, "big") + head2 + data[2:]
    return image + bytes([ERASED]) * (max(16, pad8(len(image))) - len(image))


def phys(addr):
    return addr - BASE


def sector_of(addr):
    return phys(addr) // SECTOR


def sector_start(k):
    return BASE + k * SECTOR


def data_start(k):
    return sector_start(k) + DATA


def data_end(k):
    """First address behind the sector."""
    return sector_start(k) + SECTOR


class Image:
    """Reads an image: sectors, their order, every block copy."""

    def __init__(self, data):
        if len(data) < SIZE:
            raise ValueError(f"image of {len(data)} bytes, want {SIZE}")
        self.data = bytes(data[:SIZE])
        self.sectors = [self._sector(k) for k in range(SECTORS)]
        self.order = self._order()
        self.copies = self._copies()

    @classmethod
    def load(cls, path):
        with open(path, "rb") as f:
            return cls(f.read())

    def at(self, addr, n):
        p = phys(addr)
        return self.data[p:p + n]

    def _sector(self, k):
        markers, counter, start = [], NONE, NONE
        counts = {i: 0 for i in range(1, 7)}
        for slot in range(MARKERS):
            raw = self.at(sector_start(k) + 8 * slot, 8)
            if raw == bytes([ERASED]) * 8:
                markers.append((slot, "blank", None, None))
                continue
            ident, content = raw[2], int.from_bytes(raw[3:6], "big")
            ok = raw[:2] == b"\xCA\xFE" and raw == marker(ident, raw[3:6])
            markers.append((slot, "ok" if ok else "bad", ident, content))
            if not ok or ident not in counts:
                continue
            counts[ident] += 1
            if ident in (M_ERASED, M_USED, M_FULL):
                counter = content if counter == NONE else max(counter, content)
            elif ident == M_START:
                start = (sector_start(k) & 0xFF000000) | content
        if counts[M_ERASE_REQ]:
            state, counter = S_REQUEST, NONE
        elif counts[M_FULL]:
            state = S_FULL
        elif counts[M_USED] or counts[M_START]:
            state = S_USED
        elif counts[M_ERASED] and not counts[M_CLONE]:
            state = S_ERASED
        else:
            state, counter = UNDEF, NONE
        return {"index": k, "markers": markers, "state": state, "counter": counter, "start": start}

    def _order(self):
        """Physical indices, oldest first: by counter, equal counters by index; sectors without one last."""
        counted = sorted((s["counter"], s["index"]) for s in self.sectors if s["counter"] != NONE)
        rest = [s["index"] for s in self.sectors if s["counter"] == NONE]
        return [k for (_, k) in counted] + rest

    def in_use(self, k):
        return self.sectors[k]["state"] in (S_USED, S_FULL)

    def _data_bytes(self, addr, n, k):
        """n bytes from addr in sector k, continuing behind the markers of the next used or full sectors."""
        out = bytearray()
        pos = self.order.index(k)
        while n > 0:
            take = min(n, data_end(k) - addr)
            out += self.at(addr, take)
            n -= take
            if n == 0:
                break
            nxt = [j for j in self.order[pos + 1:] if self.in_use(j)]
            if not nxt:
                return None
            k = nxt[0]
            pos = self.order.index(k)
            addr = data_start(k)
        return bytes(out)

    def _copies(self):
        """Every valid header in the used and full sectors, oldest first, with its verdict."""
        copies = []
        for k in self.order:
            if not self.in_use(k):
                continue
            for addr in range(data_start(k), data_end(k) - 15, 8):
                head = self.at(addr, 16)
                if head[:3] != PREAMBLE or head[3] & 0x80:
                    continue
                # A header whose second page was never written is listed as torn.
                blank2 = head[8:16] == bytes([ERASED]) * 8
                if not blank2 and int.from_bytes(head[8:10], "big") != crc16(head[:8]):
                    continue
                pid = int.from_bytes(head[4:6], "big")
                length = int.from_bytes(head[6:8], "big")
                c = {"addr": addr, "sector": k, "pid": pid, "status": head[3], "length": length,
                     "torn": blank2 or head[12:16] == bytes([ERASED]) * 4, "good": False, "data": None}
                if not c["torn"]:
                    rest = self._data_bytes(addr + 16, max(0, length - 2), k)
                    if rest is not None:
                        data = head[14:14 + min(2, length)] + rest
                        if data_crc(int.from_bytes(head[8:10], "big"), data) == int.from_bytes(head[10:14], "big"):
                            c["good"], c["data"] = True, data
                copies.append(c)
        return copies

    def copies_of(self, pid):
        return [c for c in self.copies if c["pid"] == pid]

    def newest(self, pid):
        """The newest usable copy of pid, or None."""
        good = [c for c in self.copies_of(pid) if c["good"]]
        return good[-1] if good else None

    def content(self, pid):
        """What a read of pid gives: its data, "invalid", or None when never written."""
        c = self.newest(pid)
        if c is None:
            return None
        return "invalid" if c["status"] & ST_INVALID else c["data"]

    def contents(self):
        return {pid: self.content(pid) for (pid, _, _) in BLOCKS}

    def report(self):
        lines = []
        for s in self.sectors:
            counter = "-" if s["counter"] == NONE else s["counter"]
            lines.append(f"sector {s['index']} (order {self.order.index(s['index'])}): "
                         f"{STATE_NAMES[s['state']]}, counter {counter}")
            for slot, verdict, ident, content in s["markers"]:
                if verdict != "blank":
                    lines.append(f"  slot {slot}: id {ident} content {content:#08x} {verdict}")
        for pid, _, _ in BLOCKS:
            copies = self.copies_of(pid)
            if not copies:
                continue
            newest = self.newest(pid)
            lines.append(f"pid {pid}:")
            for c in copies:
                flag = "torn" if c["torn"] else ("good" if c["good"] else "bad")
                mark = " newest" if c is newest else ""
                lines.append(f"  {c['addr']:#x} sector {c['sector']} status {c['status']:#04x} "
                             f"length {c['length']} {flag}{mark}")
        return "\n".join(lines)


class Builder:
    """Builds test images: a log over sectors in a chosen order, as the Fee writes it."""

    def __init__(self, fill=0x00):
        self.data = bytearray([fill]) * SIZE
        self.counter = 0
        self.order = []  # physical sectors opened so far, oldest first
        self.wr = None  # next free address of the open sector

    def put(self, addr, raw):
        p = phys(addr)
        self.data[p:p + len(raw)] = raw

    def erase(self, k):
        self.put(sector_start(k), bytes([ERASED]) * SECTOR)

    def add_marker(self, k, ident, content=None):
        """Appends a marker in the first blank slot of sector k; content defaults to the counter."""
        for slot in range(MARKERS):
            addr = sector_start(k) + 8 * slot
            if self.data[phys(addr):phys(addr) + 8] == bytes([ERASED]) * 8:
                self.put(addr, marker(ident, self.counter if content is None else content))
                return addr
        raise ValueError("no blank marker slot")

    def prepare(self, k):
        """Erases sector k and gives it an erased marker with a new counter."""
        self.erase(k)
        self.counter += 1
        self.add_marker(k, M_ERASED)

    def open(self, k, start=None):
        """Prepares sector k, marks it used with a start marker and writes there next."""
        self.prepare(k)
        self.use(k, start)

    def use(self, k, start=None):
        self.add_marker(k, M_USED)
        start = data_start(k) if start is None else start
        self.add_marker(k, M_START, start & 0xFFFFFF)
        self.order.append(k)
        self.wr = data_start(k)

    def close(self):
        self.add_marker(sector_of(self.wr), M_FULL)

    def next_sector(self):
        used = set(self.order)
        for j in range(1, SECTORS + 1):
            k = (self.order[-1] + j) % SECTORS
            if k not in used:
                return k
        raise ValueError("no sector left")

    def write(self, pid, data=None, invalid=False, status=None, copies=None):
        """Appends a block as the Fee's writer does (double storage: two copies); returns the addresses."""
        if data is None and not invalid:
            raise ValueError("data needed")
        if copies is None:
            copies = 2 if FLAGS.get(pid, 0) & 1 else 1
        return [self.append(block(pid, data or b"", status=status, invalid=invalid)) for _ in range(copies)]

    def append(self, raw):
        k = sector_of(self.wr)
        if data_end(k) - self.wr < 16:
            self.close()
            self.open(self.next_sector())
            k = sector_of(self.wr)
        addr = self.wr
        room = data_end(k) - addr
        if len(raw) <= room:
            self.put(addr, raw)
            self.wr = addr + len(raw)
            return addr
        self.put(addr, raw[:room])
        rest = raw[room:]
        self.close()
        k2 = self.next_sector()
        behind = data_start(k2) + len(rest)
        self.open(k2, behind if behind < data_end(k2) else NONE)
        self.put(data_start(k2), rest)
        self.wr = data_start(k2) + len(rest)
        return addr

    def save(self, path):
        with open(path, "wb") as f:
            f.write(self.data)
        return path


def main(argv):
    if len(argv) != 2:
        print(__doc__)
        return 2
    print(Image.load(argv[1]).report())
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
