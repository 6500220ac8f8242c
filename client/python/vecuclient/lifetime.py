"""How what the package starts ends: the one rule, and the one place that keeps it.

- An ECU with an owner (a `with Vecu(...)` block, a test given to
  start_vecu(), a caller's own stop() and cleanup()) ends with its owner.
- An ECU started without an owner (start_vecu() or canbridge.start() in a
  script or at a Python prompt) ends with the script: once its main thread
  has finished and then every other thread of the script has ended, as
  Python waits for them too (a thread left working on the ECU keeps it).
  Threads running scapy's code are not waited for: scapy's ISO-TP timer
  thread ends only when its sockets close, which the end does. The end then
  closes the CAN bridges still open (and the testers opened with them),
  every scapy ISO-TP socket still open on any channel, and stops the ECUs,
  the last started first, removing their folders. What it cannot end (a
  thread that still keeps the script alive) it names in one line on
  standard error. Python's own exit handlers are not held up by the wait:
  it runs in a thread of its own.
- Ctrl-C, SIGTERM or SIGHUP (a closed terminal) end it all at once: the
  ECUs are killed, their folders removed, and the process ends without a
  traceback (a SIGINT as Python's own Ctrl-C ends it, SIGTERM and SIGHUP
  with exit code 128 + the signal; the script's own exit handlers do not
  run). A further signal while that runs changes nothing. While the
  script's main thread runs, a Ctrl-C is Python's KeyboardInterrupt,
  which the script may catch; one that ends the main thread ends it all
  at once (at a prompt it is shown as usual and the prompt goes on).
- Every ECU process ends with the Python process, whichever of its threads
  started it and however the process ends (even by SIGKILL): processes are
  started by one thread of the package that lives as long as the process,
  and Linux's parent-death signal (SIGKILL) follows that thread. The
  process runs in the network namespace of the thread that asked for it.

Importing works in any thread at any time; handlers for signals are set
only from the main thread, and only where the signal has Python's default.
"""

import atexit
import contextlib
import ctypes
import functools
import gc
import os
import queue
import shutil
import signal
import subprocess
import sys
import threading
import time

# The signals that end it all at once.
_SIGNALS = (signal.SIGINT, signal.SIGTERM, signal.SIGHUP)


def signals_elsewhere():
    """Called first in each thread of the package: the kernel hands a signal
    sent to the process to a thread that does not block it, and Python runs
    the handler only once its main thread runs again, so a signal taken by
    a package thread while the main thread sleeps would wait as long."""
    signal.pthread_sigmask(signal.SIG_BLOCK, _SIGNALS)


# Processes started and not yet known to have ended (subprocess.Popen),
# and the temporary folders not yet removed.
running = set()
workdirs = set()

# Started without an owner, in the order of their starts (Vecu objects).
_ownerless = []
# Called at the script's end before the ECUs stop (the CAN bridges close),
# and when it all ends at once after the ECUs were killed (pcaps written).
end_calls = []
at_once_calls = []

# How long the end waits for a thread it expects to end by itself (scapy's
# timer thread, once its sockets are closed) before it says which one keeps
# the script alive; the wait goes on after the line.
_LEFT_THREAD_S = 5.0


def keep_tmp():
    return bool(os.environ.get("VECU_KEEP_TMP"))


def kill_running():
    for proc in list(running):
        if proc.poll() is None:
            with contextlib.suppress(OSError):
                proc.kill()
            with contextlib.suppress(Exception):
                proc.wait(60)  # a loaded disk can hold an ending process
        running.discard(proc)


def remove_workdirs():
    if not keep_tmp():
        for d in list(workdirs):
            shutil.rmtree(d, ignore_errors=True)
            workdirs.discard(d)


# ---- one thread starts every process -------------------------------------------


class _Starter:
    """Runs the calls that start processes in one daemon thread, which lives
    as long as the Python process: a child's parent-death signal is tied to
    the thread that forked it, so a child started by a thread that then ends
    would be killed with it."""

    def __init__(self):
        self._lock = threading.Lock()
        self._requests = queue.SimpleQueue()
        self._thread = None

    def call(self, start):
        with self._lock:
            if self._thread is None:
                self._thread = threading.Thread(target=self._serve, name="vecuclient-starter", daemon=True)
                self._thread.start()
        if threading.current_thread() is self._thread:
            return start()
        done = threading.Event()
        box = []
        self._requests.put((start, box, done))
        done.wait()
        ok, value = box[0]
        if not ok:
            raise value
        return value

    def _serve(self):
        signals_elsewhere()
        while True:
            start, box, done = self._requests.get()
            try:
                box.append((True, start()))
            except BaseException as e:  # raised again in the caller's thread
                box.append((False, e))
            finally:
                del start
                done.set()


_starter = _Starter()

_PR_SET_PDEATHSIG = 1
_CLONE_NEWNET = 0x40000000
# Looked up here: the child of a fork should do as little as it can.
_libc = ctypes.CDLL(None, use_errno=True)
_prctl = _libc.prctl
_setns = _libc.setns


def in_child(parent, netns_fd=None):
    """For Popen's preexec_fn, in the child before it runs its program: it
    joins the network namespace `netns_fd` when given, gets SIGKILL when the
    thread that started it ends, and kills itself at once when its parent
    `parent` has ended before that."""
    signal.pthread_sigmask(signal.SIG_UNBLOCK, _SIGNALS)  # the starting thread blocks them
    if netns_fd is not None and _setns(netns_fd, _CLONE_NEWNET) != 0:
        err = ctypes.get_errno()
        raise OSError(err, f"joining the caller's network namespace: {os.strerror(err)}")
    _prctl(_PR_SET_PDEATHSIG, int(signal.SIGKILL), 0, 0, 0)
    if os.getppid() != parent:
        os.kill(os.getpid(), signal.SIGKILL)


def _namespace(path_or_fd):
    st = os.stat(path_or_fd)
    return st.st_dev, st.st_ino


def start_process(args, **popen):
    """subprocess.Popen(args, **popen) made by the package's starting thread,
    the child in the network namespace of the calling thread (a namespace
    joined with setns() is the joining thread's, not the process's), with
    in_child() as its preexec_fn; the process is counted as running."""
    caller_netns = os.open("/proc/thread-self/ns/net", os.O_RDONLY)
    try:
        def started():
            same = _namespace(caller_netns) == _namespace("/proc/thread-self/ns/net")
            proc = subprocess.Popen(args, preexec_fn=functools.partial(
                in_child, os.getpid(), None if same else caller_netns), **popen)
            running.add(proc)
            return proc

        return _starter.call(started)
    finally:
        os.close(caller_netns)


# ---- the end of the script ------------------------------------------------------

_end_lock = threading.Lock()
_end_thread = None
_end_done = threading.Event()
_ending_now = False  # it all ends at once


def end_with_script(ecu):
    """`ecu` (a started Vecu without an owner) is stopped and removed at the script's end."""
    global _end_thread
    _ownerless.append(ecu)
    with _end_lock:
        if _end_thread is None:
            _end_thread = threading.Thread(target=_end_of_script, name="vecuclient-end", daemon=True)
            _end_thread.start()
    if sys.excepthook is sys.__excepthook__:
        sys.excepthook = _interrupt_ends_script
    _install_signal_handlers()


def _is_prompt():
    return bool(sys.flags.interactive) or hasattr(sys, "ps1")


def _runs_scapy(thread, frames):
    """Whether the thread runs scapy's code: its outermost frame outside
    the threading module belongs to scapy."""
    frame = frames.get(thread.ident)
    outermost = None
    while frame is not None:
        name = frame.f_globals.get("__name__") or ""
        if name != "threading":
            outermost = name
        frame = frame.f_back
    return outermost is not None and (outermost == "scapy" or outermost.startswith("scapy."))


def _other_threads():
    """The threads Python waits for before it exits, but for this one."""
    me = threading.current_thread()
    main = threading.main_thread()
    return [t for t in threading.enumerate() if t is not me and t is not main and not t.daemon]


def _wait_for_script_threads():
    while True:
        frames = sys._current_frames()
        waiting = [t for t in _other_threads() if not _runs_scapy(t, frames)]
        del frames
        if not waiting:
            return
        # Bounded, so that a thread seen before it runs scapy's code is looked at again.
        waiting[0].join(0.2)


def _close_scapy_sockets():
    """Closes the scapy ISO-TP sockets still open, on any channel: each keeps
    scapy's timer thread running, and Python waits for that thread."""
    isotp = sys.modules.get("scapy.contrib.isotp")
    kind = getattr(isotp, "ISOTPSoftSocket", None)
    if not isinstance(kind, type):
        return
    for obj in gc.get_objects():
        try:
            if not isinstance(obj, kind) or obj.closed:
                continue
            obj.close()
        except Exception as e:
            print(f"vecuclient: an ISO-TP socket left open could not be closed: {e}", file=sys.stderr)


def _tell_threads_left():
    """Names, in one line, the threads that keep the script from ending."""
    deadline = time.monotonic() + _LEFT_THREAD_S
    for t in _other_threads():
        t.join(max(deadline - time.monotonic(), 0))
    left = [t for t in _other_threads() if t.is_alive()]
    if left:
        frames = sys._current_frames()
        names = ", ".join(f"{t.name!r}" + (" (scapy)" if _runs_scapy(t, frames) else "") for t in left)
        del frames
        print(f"vecuclient: the script's ECUs have ended, but the script cannot end while thread {names} runs: "
              f"close the sockets it serves (scapy's timer thread runs until every scapy socket is closed)",
              file=sys.stderr, flush=True)


def _end_ownerless():
    for call in list(end_calls):
        try:
            call()
        except Exception as e:
            print(f"vecuclient: {e}", file=sys.stderr)
    _close_scapy_sockets()
    while _ownerless:
        ecu = _ownerless.pop()
        try:
            ecu.stop()
        except Exception as e:  # a sanitizer finding of a sanitizer build
            print(f"vecuclient: {e}", file=sys.stderr)
        finally:
            ecu.cleanup()


def _end_of_script():
    signals_elsewhere()
    try:
        threading.main_thread().join()
        _wait_for_script_threads()
        _end_ownerless()
    finally:
        _end_done.set()  # the exit's wait is over; the line below may take its while
    _tell_threads_left()


@atexit.register
def _at_exit():
    """After Python has waited for the script's threads: the end has run
    (it is waited for, should it still run), and nothing of the package's
    is left: ECUs still running are killed, folders removed."""
    if _end_thread is not None and not threading.main_thread().is_alive():
        _end_done.wait()
    kill_running()
    remove_workdirs()


# ---- signals ----------------------------------------------------------------------

_interrupts = 0


def interrupt_count():
    """How many Ctrl-Cs (SIGINT) the package's handler has taken in this process."""
    return _interrupts


def end_at_once(signum):
    """Kills every ECU, removes the folders and ends the process, without a
    traceback; a second call (a signal that follows) does nothing."""
    global _ending_now
    if _ending_now:
        return
    _ending_now = True
    # The script's threads that still use the ECUs fail once they are
    # killed: the process ends, and they say nothing.
    threading.excepthook = lambda args: None
    on_main = threading.current_thread() is threading.main_thread()
    if on_main:
        for sig in _SIGNALS:
            with contextlib.suppress(Exception):
                if signal.getsignal(sig) in _OURS:
                    signal.signal(sig, signal.SIG_IGN)
    try:
        kill_running()
        for call in list(at_once_calls):
            with contextlib.suppress(Exception):
                call()
        remove_workdirs()
        for stream in (sys.stdout, sys.stderr):
            with contextlib.suppress(Exception):
                stream.flush()
    finally:
        if signum == signal.SIGINT and on_main:
            # As Python ends on a Ctrl-C it was not told to catch.
            signal.signal(signal.SIGINT, signal.SIG_DFL)
            os.kill(os.getpid(), signal.SIGINT)
        os._exit(128 + signum)


def _script_code_finished(frame):
    """Whether the main thread has left the script's code: it has ended, or
    it runs Python's exit (the frame the signal came in is called from
    threading's shutdown, which runs the threading module's exit hooks and
    then waits for the script's threads)."""
    if not threading.main_thread().is_alive():
        return True
    while frame is not None and frame.f_back is not None:
        frame = frame.f_back
    return (frame is not None and frame.f_code.co_name == "_shutdown"
            and frame.f_globals.get("__name__") == "threading")


def _on_interrupt(signum, frame):
    global _interrupts
    _interrupts += 1
    if _ending_now:
        return
    if not _script_code_finished(frame):
        signal.default_int_handler(signum, frame)  # KeyboardInterrupt, for the script to catch or not
    end_at_once(signum)  # while Python waits for the script's threads, or the end runs


def _on_termination(signum, frame):
    end_at_once(signum)


def _interrupt_ends_script(kind, value, tb):
    """A script's Ctrl-C that ends its main thread ends it all at once,
    without a traceback; every other exception, and everything at a
    prompt, is shown as before."""
    if issubclass(kind, KeyboardInterrupt) and not _is_prompt():
        end_at_once(signal.SIGINT)
        return  # already ending at once
    sys.__excepthook__(kind, value, tb)


_OURS = (_on_interrupt, _on_termination)


def _install_signal_handlers():
    if threading.current_thread() is not threading.main_thread():
        return
    with contextlib.suppress(ValueError, OSError):
        if signal.getsignal(signal.SIGINT) is signal.default_int_handler:
            signal.signal(signal.SIGINT, _on_interrupt)
        for sig in (signal.SIGTERM, signal.SIGHUP):
            if signal.getsignal(sig) in (signal.SIG_DFL, None):
                signal.signal(sig, _on_termination)


def _after_fork_in_child():
    """A forked child has none of the parent's threads, and its ECUs are
    the parent's to end: it starts afresh."""
    global _starter, _end_lock, _end_thread, _end_done, _ending_now
    _starter = _Starter()
    _end_lock = threading.Lock()
    _end_thread = None
    _end_done = threading.Event()
    _ending_now = False
    running.clear()
    workdirs.clear()
    _ownerless.clear()


os.register_at_fork(after_in_child=_after_fork_in_child)
_install_signal_handlers()
