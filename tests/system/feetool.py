"""Runs the Fee program (bin/fee_tool) on an image in a folder of its own."""

import os
import shutil
import subprocess

import fee_image

IMAGE = "vecu_mcal_fls.bin"
JOB_OK, JOB_FAILED, PENDING, INCONSISTENT, INVALID, REFUSED = 0, 1, 2, 4, 5, 255


def tool_path():
    return os.path.join(os.environ.get("VECU_BIN", "build/default/bin"), "fee_tool")


class Run:
    """What one run reported: its job lines, in order, and how it ended."""

    def __init__(self, returncode, out):
        self.returncode = returncode
        self.lines = [line.split() for line in out.splitlines() if line.strip()]

    def jobs(self, cmd=None):
        """(cmd, idx, result, data or None) of every finished job."""
        out = []
        for f in self.lines:
            if f[0] in ("stored", "pages", "page"):
                continue
            if cmd is None or f[0] == cmd:
                data = bytes.fromhex(f[3]) if len(f) > 3 else None
                out.append((f[0], int(f[1]), int(f[2]), data))
        return out

    def result(self, cmd, idx):
        found = [r for (c, i, r, _) in self.jobs(cmd) if i == idx]
        return found[-1] if found else None

    def reads(self):
        """idx -> (result, data) of the reads, the last one per block."""
        return {i: (r, d) for (c, i, r, d) in self.jobs("read")}

    def stored(self):
        """(before, after) page counts of the main functions that stored many pages (trace)."""
        return [(int(f[1]), int(f[2])) for f in self.lines if f[0] == "stored"]

    def single_pages(self):
        """The pages stored by main functions that stored exactly one page (trace)."""
        return [int(f[1]) for f in self.lines if f[0] == "page"]

    def pages(self):
        found = [int(f[1]) for f in self.lines if f[0] == "pages"]
        return found[-1] if found else None


def run(folder, *cmds, env=None, timeout=120):
    full = dict(os.environ)
    full.update(env or {})
    p = subprocess.run([tool_path()] + [str(c) for c in cmds], cwd=folder, env=full, capture_output=True,
                       text=True, timeout=timeout)
    if p.returncode not in (0, -9):
        raise RuntimeError(f"fee_tool {cmds} ended {p.returncode}:\n{p.stderr}")
    return Run(p.returncode, p.stdout)


def image_path(folder):
    return os.path.join(folder, IMAGE)


def put_image(folder, data):
    os.makedirs(folder, exist_ok=True)
    with open(image_path(folder), "wb") as f:
        f.write(bytes(data))


def copy_image(src_folder, dst_folder):
    os.makedirs(dst_folder, exist_ok=True)
    shutil.copyfile(image_path(src_folder), image_path(dst_folder))


def read_image(folder):
    with open(image_path(folder), "rb") as f:
        return f.read()


def reader(folder):
    return fee_image.Image(read_image(folder))


def expected(idx, seed):
    """The bytes fee_tool writes for "write IDX @seed"."""
    length = fee_image.BLOCKS[idx][1]
    return bytes((i * 7 + seed) & 0xFF for i in range(length))


def pid(idx):
    return fee_image.BLOCKS[idx][0]
