"""Tool side of the shared-memory command channel of "SystemClock".

The peer creates the block and the two named semaphores, the process attaches
to them with the "CSLIF" action; then the peer writes batches of 12-byte
command records, releases semaphore 1 and waits on semaphore 2 for the
monitored event values. Standard library only (ctypes for the semaphores).
"""

import ctypes
import ctypes.util
import mmap
import os
import struct
import time

SEM1_NAME = 0
SEM2_NAME = 260
COMMAND_OFFSET = 520
COMMAND_COUNT = 528
ROUNDS = 532
RESULT_OFFSET = 536
RESULT_COUNT = 548
HANDSHAKE = 552
RECORD = struct.Struct("<HHQ")

_libc = ctypes.CDLL(ctypes.util.find_library("c"), use_errno=True)
_libc.sem_open.restype = ctypes.c_void_p
_libc.sem_open.argtypes = [ctypes.c_char_p, ctypes.c_int, ctypes.c_uint, ctypes.c_uint]
_libc.sem_post.argtypes = [ctypes.c_void_p]
_libc.sem_trywait.argtypes = [ctypes.c_void_p]
_libc.sem_close.argtypes = [ctypes.c_void_p]
_libc.sem_unlink.argtypes = [ctypes.c_char_p]
SEM_FAILED = ctypes.c_void_p(0).value
O_CREAT = os.O_CREAT
O_EXCL = os.O_EXCL


def record(dev, action, value, wide=False):
    return RECORD.pack(dev | (0x8000 if wide else 0), action, value)


def directed_tick(n):
    return RECORD.pack(0, 0, n)


class Peer:
    """Owns the block and the semaphores; removes them on close."""

    def __init__(self, size=4096, command_offset=1024, result_offset=2048):
        tag = f"vecu_cslif_{os.getpid()}_{time.monotonic_ns() % 1000000}"
        self.name = tag
        self.size = size
        self.sem_names = [f"{tag}_cmd", f"{tag}_res"]
        self.fd = os.open(f"/dev/shm/{tag}", os.O_CREAT | os.O_EXCL | os.O_RDWR, 0o600)
        os.ftruncate(self.fd, size)
        self.block = mmap.mmap(self.fd, size, mmap.MAP_SHARED, mmap.PROT_READ | mmap.PROT_WRITE)
        self.block[SEM1_NAME:SEM1_NAME + len(self.sem_names[0]) + 1] = self.sem_names[0].encode() + b"\0"
        self.block[SEM2_NAME:SEM2_NAME + len(self.sem_names[1]) + 1] = self.sem_names[1].encode() + b"\0"
        self.put(COMMAND_OFFSET, command_offset)
        self.put(RESULT_OFFSET, result_offset)
        self.put(HANDSHAKE, 0x12345678)
        self.command_offset = command_offset
        self.result_offset = result_offset
        self.sems = []
        for n in self.sem_names:
            _libc.sem_unlink(b"/" + n.encode())
            s = _libc.sem_open(b"/" + n.encode(), O_CREAT | O_EXCL, 0o600, 0)
            if s in (None, SEM_FAILED) or s == ctypes.c_void_p(-1).value:
                raise OSError(ctypes.get_errno(), "sem_open failed")
            self.sems.append(s)

    def attach_text(self, with_size=True):
        return (f"{self.name}:{self.size}" if with_size else self.name).encode() + b"\0"

    def put(self, offset, value):
        self.block[offset:offset + 4] = struct.pack("<I", value)

    def get(self, offset):
        return struct.unpack_from("<I", self.block, offset)[0]

    def run_batch(self, records):
        data = b"".join(records)
        start = self.command_offset + 8
        self.block[start:start + len(data)] = data
        self.put(COMMAND_COUNT, len(records))
        _libc.sem_post(self.sems[0])

    def wait_results(self, timeout=120.0):
        """The monitored values of one completion, or None on time-out (the
        channel's thread runs in host time: the time-out only ends a wait on
        one that hangs)."""
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            if _libc.sem_trywait(self.sems[1]) == 0:
                n = self.get(RESULT_COUNT)
                return [struct.unpack_from("<Q", self.block, self.result_offset + 8 * i)[0] for i in range(n)]
            time.sleep(0.001)
        return None

    def completion_pending(self):
        if _libc.sem_trywait(self.sems[1]) == 0:
            _libc.sem_post(self.sems[1])
            return True
        return False

    def close(self):
        for s in self.sems:
            _libc.sem_close(s)
        for n in self.sem_names:
            _libc.sem_unlink(b"/" + n.encode())
        self.block.close()
        os.close(self.fd)
        try:
            os.unlink(f"/dev/shm/{self.name}")
        except FileNotFoundError:
            pass
