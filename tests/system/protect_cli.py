"""Talks to protect_cli, the command-line access to the CRC, E2E and signal
conversion libraries that the oracle tests compare with independent code."""

import os
import subprocess


class ProtectCli:
    """One running protect_cli: one command line in, one answer line out."""

    def __init__(self):
        binary = os.path.join(os.environ.get("VECU_BIN", ""), "protect_cli")
        if not os.access(binary, os.X_OK):
            raise FileNotFoundError(
                f"protect_cli not found in VECU_BIN ({binary}): build the target protect_cli")
        self.proc = subprocess.Popen([binary], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                     text=True, bufsize=1)

    def ask(self, *words):
        line = " ".join(w if isinstance(w, str) else format(w, "x") for w in words)
        self.proc.stdin.write(line + "\n")
        self.proc.stdin.flush()
        answer = self.proc.stdout.readline().strip()
        if not answer or answer.startswith("ERR"):
            raise AssertionError(f"protect_cli refused {line!r}: {answer!r}")
        return answer.split()

    def close(self):
        self.proc.stdin.close()
        self.proc.wait(timeout=10)
        self.proc.stdout.close()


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
