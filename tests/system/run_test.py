"""ctest's command for every Python test:

    run_test.py BUILD SCRIPT [ARGS...]

runs SCRIPT as its own main module, as `python3 SCRIPT ARGS...` would, and
watches every program the test starts (subprocess.Popen, which the harness,
the CAN bridge and the tools' helpers all go through). A program that lies in
the build folder BUILD but is not built ends the test with one line on
standard error that names it and the command that builds it, and exit code 1,
instead of a traceback ending in FileNotFoundError. After `make run` only
the ECU, its library and vecu-tool are built; the tests need `make build`.

The command comes from BUILD/test-programs.txt (the build writes it: each
program's path, a tab, the command); a program that is not listed there is
built by `make build`. Before the process ends, the handlers registered for
its exit run as at any end: the ECU processes still running are killed and
their temporary folders removed.

The programs a test starts begin with Ctrl-C at its default action, also
when the tests run in the background of a non-interactive shell, which has
SIGINT ignored (ctrl_c_default_for_programs()).
"""

import atexit
import os
import runpy
import signal
import subprocess
import sys

PROGRAM_MAP = "test-programs.txt"


def build_commands(build):
    """Program path (real) -> the command that builds it, as the build listed them."""
    commands = {}
    try:
        with open(os.path.join(build, PROGRAM_MAP), encoding="utf-8") as f:
            for line in f:
                path, sep, command = line.rstrip("\n").partition("\t")
                if sep:
                    commands[os.path.realpath(path)] = command
    except FileNotFoundError:
        pass
    return commands


def missing_program(build, filename):
    """The real path of `filename` when it names a file inside the build
    folder that does not exist, else None."""
    path = os.path.realpath(os.fsdecode(filename))
    if os.path.commonpath([path, build]) != build or os.path.exists(path):
        return None
    return path


def not_built_line(build, program):
    """The one line that tells what is missing and how to build it."""
    command = build_commands(build).get(program, "make build")
    source = os.path.dirname(os.path.dirname(os.path.dirname(os.path.realpath(__file__))))
    shown = os.path.relpath(program, source) if os.path.commonpath([program, source]) == source else program
    return f"{shown} is not built: `{command}` builds it (`make build` builds every program the tests start)"


def watch_starts(build):
    """Makes every start of a program of the build that is not built end the test with its line."""
    start = subprocess.Popen.__init__

    def checked_start(self, *args, **kwargs):
        try:
            start(self, *args, **kwargs)
        except FileNotFoundError as e:
            program = missing_program(build, e.filename) if e.filename else None
            if program is None:
                raise
            sys.stdout.flush()
            sys.stderr.write(not_built_line(build, program) + "\n")
            sys.stderr.flush()
            # A traceback would bury the line, and the test could only fail
            # the same way again: the process ends here, after the clean-ups
            # registered for its exit.
            atexit._run_exitfuncs()
            os._exit(1)

    subprocess.Popen.__init__ = checked_start


def ctrl_c_default_for_programs():
    """A test run in the background of a non-interactive shell inherits
    SIGINT ignored, and so would every program it starts: an ECU keeps an
    ignored SIGINT ignored, and a test that stops its ECU with one would
    fail by how the tests were started. A handler that does nothing takes
    its place: the test still takes no Ctrl-C, and what it starts begins
    with the default action (exec keeps an ignored signal, not a handler).
    A test that wants its program to start with SIGINT ignored ignores it
    itself around the start."""
    if signal.getsignal(signal.SIGINT) == signal.SIG_IGN:
        signal.signal(signal.SIGINT, lambda signum, frame: None)


def main():
    if len(sys.argv) < 3:
        sys.exit("usage: run_test.py BUILD SCRIPT [ARGS...]")
    build = os.path.realpath(sys.argv[1])
    script = sys.argv[2]
    sys.argv = sys.argv[2:]
    sys.path[0] = os.path.dirname(os.path.abspath(script))
    ctrl_c_default_for_programs()
    watch_starts(build)
    runpy.run_path(script, run_name="__main__")


if __name__ == "__main__":
    main()
