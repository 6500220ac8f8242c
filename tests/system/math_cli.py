"""Runs the math libraries' line tool (math_cli of the build's bin folder) on a
batch of calls: one "<name> <arguments>" line each, one answer line each."""

import os
import subprocess

TYPES = {
    "u8": (0, 255), "s8": (-128, 127), "u16": (0, 65535), "s16": (-32768, 32767),
    "u32": (0, 2**32 - 1), "s32": (-2**31, 2**31 - 1),
}


def run(calls, timeout=600):
    """The answers to calls, a list of (name, args...) tuples, as strings.
    The tool must end normally and write nothing on standard error (a
    sanitizer report fails the batch)."""
    binary = os.path.join(os.environ.get("VECU_BIN", ""), "math_cli")
    text = "".join(" ".join(str(w) for w in call) + "\n" for call in calls)
    proc = subprocess.run([binary], input=text, capture_output=True, text=True, timeout=timeout)
    if proc.returncode != 0 or proc.stderr:
        raise AssertionError(f"math_cli ended with {proc.returncode}: {proc.stderr[:4000]}")
    answers = proc.stdout.splitlines()
    if len(answers) != len(calls):
        raise AssertionError(f"{len(calls)} calls, {len(answers)} answers")
    return answers


def members():
    """Every name the tool knows."""
    return set(run([("list",)])[0].split())
