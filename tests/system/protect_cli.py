"""Talks to the command-line tools of the build that the oracle tests compare
with independent code: protect_cli (the CRC, E2E and signal conversion
libraries) and com_pack_cli (Com's packing routines)."""

import os
import subprocess


class LineCli:
    """One running tool of the build's bin folder: one command line in, one
    answer line out."""

    def __init__(self, name):
        self.name = name
        binary = os.path.join(os.environ.get("VECU_BIN", ""), name)
        self.proc = subprocess.Popen([binary], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                     text=True, bufsize=1)

    def answer(self, *words):
        """The answer line to the words (numbers in hexadecimal); a refusal fails."""
        line = " ".join(w if isinstance(w, str) else format(w, "x") for w in words)
        self.proc.stdin.write(line + "\n")
        self.proc.stdin.flush()
        reply = self.proc.stdout.readline().strip()
        if not reply or reply.startswith("ERR"):
            raise AssertionError(f"{self.name} refused {line!r}: {reply!r}")
        return reply

    def close(self):
        self.proc.stdin.close()
        self.proc.wait(timeout=120)  # only ends a wait on a hung tool
        self.proc.stdout.close()


class ProtectCli(LineCli):
    """protect_cli, whose answers are lists of words."""

    def __init__(self):
        super().__init__("protect_cli")

    def ask(self, *words):
        return self.answer(*words).split()


def hexstr(data):
    return data.hex() if data else "-"


def bit_flips(data):
    """Every copy of data with exactly one bit changed."""
    for i in range(len(data) * 8):
        flipped = bytearray(data)
        flipped[i // 8] ^= 1 << (i % 8)
        yield i, bytes(flipped)


def reverse_bits(b):
    return int(f"{b:08b}"[::-1], 2)
