"""What the package made in this process, and the few functions everything
above it needs: the bottom of the package's end (vecuclient.lifetime). It
imports nothing of the package's but vecuclient.cleaner.

- The registers of what the package made (its processes, folders, the
  processes the clean-up process ends, the ECUs without an owner) and of
  the calls made at the script's end and at the clean-up, with the
  functions that add to them and take from them (make_folder(),
  start_process(), on_cleanup(), forget(), ...), and _clean_up(), which
  kills the processes, makes the clean-up calls and removes the folders.
- The link to the clean-up process (vecuclient.cleaner), told of each
  thing made and removed.
- The thread that starts every process (vecuclient-starter), and what its
  children run before their program (in_child()).
- One line on standard error (_say()) and a daemon thread of the
  package's (_start_thread()).
- In a forked child the state is the parent's until the fork hook has
  dropped it (_after_fork_in_child()), here and in the modules above.
"""

import base64
import contextlib
import ctypes
import fcntl
import functools
import os
import queue
import select
import shutil
import signal
import socket
import subprocess
import sys
import tempfile
import threading
import time
import weakref

from . import cleaner

# The signals that end the script.
_SIGNALS = (signal.SIGINT, signal.SIGTERM, signal.SIGHUP)


def signals_elsewhere():
    """Called first in each thread of the package: the kernel hands a signal
    sent to the process to a thread that does not block it, and Python runs
    the handler only once its main thread runs again, so a signal taken by
    a package thread while the main thread sleeps would wait as long."""
    signal.pthread_sigmask(signal.SIG_BLOCK, _SIGNALS)


def signal_name(signum):
    """SIGTERM for 15, and so on; a real-time signal as SIGRTMIN+n (35 is
    SIGRTMIN+1 with glibc's SIGRTMIN of 34, as `kill -l` names it); the
    number for any other that Python does not name."""
    with contextlib.suppress(ValueError):
        return signal.Signals(signum).name
    if signal.SIGRTMIN < signum < signal.SIGRTMAX:
        return f"SIGRTMIN+{signum - signal.SIGRTMIN}"
    return str(signum)


def _say(text):
    """One line on standard error, in one write to its descriptor: a
    signal's handler says its lines in whatever thread it interrupted, and
    one that interrupted the script's own print to sys.stderr could not
    print there (Python raises "reentrant call")."""
    data = f"vecuclient: {text}\n".encode(errors="backslashreplace")
    with contextlib.suppress(Exception):
        while data:
            data = data[os.write(_say_fd, data):]


_say_fd = 2

class EndingOnSignal(RuntimeError):
    """What a follow_reset() that the package's kill on a stop cut short
    raises (in a thread, it ends the thread quietly)."""

    vecuclient_quiet = True


# ---- what the package made ------------------------------------------------------

_lock = threading.RLock()  # the registers below (a handler may run in a thread that holds it)
_processes = {}      # subprocess.Popen started and not known to have ended -> its clean-up process key
_folders = {}        # temporary folders not yet removed -> their clean-up process keys
_process_keys = {}   # other processes the clean-up process ends (track_process()) -> their keys
_ownerless = []      # Vecu started without an owner, in the order of their starts
# Calls (as keys, in the order registered): at the script's end, before its
# ECUs stop; and when what the package made is removed (see on_cleanup()).
_script_end_calls = {}
_cleanup_calls = {}
_calls_running = {}  # call -> the thread that makes it (_make_calls())
_calls_done = threading.Condition(_lock)

# Asks a socket for a descriptor of its network namespace (Linux's SIOCGSKNS).
_SIOCGSKNS = 0x894C


def _open_thread_netns():
    """A descriptor of the calling thread's network namespace (a namespace
    joined with setns() is the joining thread's, not the process's).

    Asked of a socket the thread makes, where the process may (CAP_NET_ADMIN),
    rather than opened under /proc/thread-self: that lookup leaves entries of
    the thread in the kernel's cache of /proc, which the kernel invalidates
    when the thread ends; when that happens as the process ends, while its
    parent reaps it on processors that are all busy, the parent's wait can
    spin in the kernel for minutes (seen with a forked child whose thread
    had started an ECU)."""
    try:
        with socket.socket(socket.AF_UNIX, socket.SOCK_DGRAM) as sock:
            return fcntl.ioctl(sock.fileno(), _SIOCGSKNS)
    except OSError:
        return os.open("/proc/thread-self/ns/net", os.O_RDONLY)


# The network namespace this process had when the package was imported:
# where its clean-up process runs.
_home_netns = _open_thread_netns()
# Removes what this process made once it has ended, however it ends (see
# vecuclient.cleaner); told of each thing made and removed.
_cleaner = cleaner.Link(_home_netns)


def keep_tmp():
    return bool(os.environ.get("VECU_KEEP_TMP"))


def make_folder(prefix):
    """A new folder in the temporary folder ($TMPDIR, else /tmp), named
    `prefix` and 8 random letters and digits, with mode 0700 (as
    tempfile.mkdtemp() makes one): its path. The clean-up process is told
    of it before it is made, so that no instant of the process's end
    leaves it; removed when the process ends (unless VECU_KEEP_TMP is set),
    or earlier by remove_folder()."""
    parent = tempfile.gettempdir()
    for _ in range(100):
        path = os.path.join(parent, prefix + base64.b32encode(os.urandom(5)).decode("ascii").lower())
        if os.path.lexists(path):
            continue  # another's: never told
        key = None if keep_tmp() else _cleaner.add("folder", path)
        try:
            os.mkdir(path, 0o700)
        except OSError as e:
            _cleaner.drop(key)
            if isinstance(e, FileExistsError):
                continue  # made by another since
            raise
        with _lock:
            _folders[path] = key
        return path
    raise FileExistsError(f"no free name {prefix}... in {parent}")


def track_folder(path):
    """A temporary folder the package made otherwise: removed when the
    process ends (unless VECU_KEEP_TMP is set), or earlier by
    remove_folder(). (Made before it is told, it is left should the process
    end in between: make_folder() leaves nothing.)"""
    key = None if keep_tmp() else _cleaner.add("folder", path)
    with _lock:
        _folders[path] = key


def remove_folder(path):
    """Removes a folder of make_folder() or track_folder() (unless
    VECU_KEEP_TMP is set) and forgets it."""
    if keep_tmp():
        return
    shutil.rmtree(path, ignore_errors=True)
    if os.path.lexists(path):
        return  # still there: removed at the end, or by the clean-up process
    with _lock:
        key = _folders.pop(path, None)
    _cleaner.drop(key)


def process_ended(proc):
    """A process of start_process() has ended (and been waited for): forgotten."""
    with _lock:
        key = _processes.pop(proc, None)
    _cleaner.drop(key)


def track(kind, *args):
    """Tells the clean-up process of a thing made, or about to be made
    (vecuclient.cleaner: "netns" name, "veth" namespace name): its key for
    untrack(), once the thing is gone."""
    return _cleaner.add(kind, *args)


def untrack(key):
    _cleaner.drop(key)


def track_process(proc):
    """A process started (and not yet waited for) that the clean-up process
    kills should this process end first; untrack_process() once it has ended."""
    key = _cleaner.add_process(proc.pid)
    with _lock:
        _process_keys[proc] = key


def untrack_process(proc):
    with _lock:
        key = _process_keys.pop(proc, None)
    _cleaner.drop(key)


def on_script_end(call):
    """call() once the script's threads have finished, before its ECUs stop
    (when there are ECUs without an owner, or end_runs_at_script_end() was
    called). Made once; forget(call) withdraws it."""
    with _lock:
        _script_end_calls[call] = object()  # this registration (see _make_calls())


def on_cleanup(call):
    """call() when what the package made is removed: after its processes were
    killed by a signal (whether the script then goes on to its own clean-up
    or ends at once), and at the process's exit; before the folders go. Made
    once; forget(call) withdraws it. A call that registers itself again
    while it is made (it could not finish its work) is made again at the
    next clean-up."""
    with _lock:
        _cleanup_calls[call] = object()  # this registration (see _make_calls())


def forget(call):
    """Withdraws a call of on_script_end() or on_cleanup()."""
    with _lock:
        _script_end_calls.pop(call, None)
        _cleanup_calls.pop(call, None)


# How long _make_calls() waits for a call another thread makes.
_OTHER_CALL_S = 15.0


def _make_calls(calls):
    """Makes each registered call once, in the order registered; a failure
    is one line. A call is dropped once it has been made (one cut short by
    an exception of a signal stays, for the clean-up that follows, and so
    does one that registered itself again while it was made). One that
    another thread makes is waited for (bounded), not made again; one this
    thread makes already (a signal's handler interrupted it) is made again
    here, as the one interrupted will not finish."""
    tried = set()
    me = threading.get_ident()
    deadline = None
    while True:
        with _lock:
            pending = [c for c in calls if c not in tried]
            if not pending:
                return
            mine = [c for c in pending if _calls_running.get(c) in (None, me)]
            if not mine:
                deadline = deadline or time.monotonic() + _OTHER_CALL_S
                left = deadline - time.monotonic()
                if left <= 0:
                    return
                _calls_done.wait(left)
                continue
            call = mine[0]
            registration = calls[call]
            tried.add(call)
            nested = call in _calls_running
            _calls_running[call] = me
        made = False
        try:
            call()
            made = True
        except Exception as e:
            made = True
            _say(e)
        finally:
            with _lock:
                if not nested:
                    _calls_running.pop(call, None)
                if made and calls.get(call) is registration:
                    calls.pop(call)
                _calls_done.notify_all()


def _kill_processes():
    with _lock:
        procs = list(_processes)
    for proc in procs:
        if proc.poll() is None:
            ending = _ending_by(proc.pid)
            if ending:
                # Already on its way out (a crash dumping core, a SIGKILL
                # from elsewhere): it ends by that, should it end in a
                # while; a kill now would have its exit code say SIGKILL.
                _wait_ended(proc, _ENDING_S)
        if proc.poll() is None:
            _own_kills[proc] = ending  # known before the kill's end can be seen
            with contextlib.suppress(OSError):
                proc.kill()
            _wait_ended(proc, 60)  # a loaded disk can hold an ending process
        process_ended(proc)


# How long the package's kill waits for a process that is ending already
# to end by itself (a core dump is written in well under a second).
_ENDING_S = 2.0


# The processes the package's own kill ended (a signal's, the exit's), each
# with what _ending_by() found ending it as the kill was sent.
_own_kills = weakref.WeakKeyDictionary()

# The signals whose default action ends a process.
_NOT_FATAL = {signal.SIGCHLD, signal.SIGCONT, signal.SIGSTOP, signal.SIGTSTP, signal.SIGTTIN, signal.SIGTTOU,
              signal.SIGURG, signal.SIGWINCH}
# A task's flags (/proc/PID/stat's ninth field): it is on its way out.
_PF_EXITING = 0x4


def _ending_by(pid):
    """What was ending process `pid` already, as /proc shows it just before
    the package kills it: a signal pending that ends it (neither caught nor
    ignored; SIGKILL from elsewhere, a SIGSEGV not yet taken) by its
    number, -1 when it is on its way out (exiting, dumping core, a zombie),
    0 when nothing was. A kill that finds something ending the process is
    not what ended it."""
    try:
        with open(f"/proc/{pid}/status", encoding="ascii", errors="replace") as f:
            fields = dict(line.split(":", 1) for line in f.read().splitlines() if ":" in line)
        with open(f"/proc/{pid}/stat", encoding="ascii", errors="replace") as f:
            flags = int(f.read().rpartition(")")[2].split()[6])
    except (OSError, ValueError, IndexError):
        return -1  # gone already
    if fields.get("State", "").split()[:1] in (["Z"], ["X"]) or flags & _PF_EXITING or \
            fields.get("CoreDumping", "0").strip() == "1":
        return -1
    try:
        pending = int(fields["SigPnd"], 16) | int(fields["ShdPnd"], 16)
        pending &= ~(int(fields["SigCgt"], 16) | int(fields["SigIgn"], 16))
    except (KeyError, ValueError):
        return 0
    for signum in (signal.SIGKILL, *range(1, signal.SIGRTMAX + 1)):
        if pending & (1 << (signum - 1)) and signum not in _NOT_FATAL:
            return signum
    return 0


def own_kill(proc):
    """How the package's own kill (_kill_processes()) found `proc`, a
    process of start_process(): None when the package did not kill it
    (it had ended before, or the script ended it), 0 when the kill found
    nothing else ending it (an end by SIGKILL is then the package's), else
    the signal that was ending it already, or -1 for an end under way."""
    return _own_kills.get(proc)


def _wait_ended(proc, timeout):
    """Until the process `proc` has ended, at most `timeout` seconds. Not
    with proc.wait(): a signal's handler runs this in the thread it
    interrupted, which may be inside a wait for that very process (the
    script's own, or the package's stop of an ECU) and hold the lock that
    proc.wait() takes; that wait reaps the process once the handler is done."""
    try:
        fd = os.pidfd_open(proc.pid)
    except OSError:  # reaped already
        return
    try:
        select.select([fd], [], [], timeout)
    finally:
        os.close(fd)
    with contextlib.suppress(Exception):
        proc.poll()


def _remove_folders():
    if keep_tmp():
        return
    with _lock:
        folders = list(_folders)
    for path in folders:
        remove_folder(path)


def _clean_up():
    """Kills the processes, makes the clean-up calls, removes the folders."""
    _own_state()
    _kill_processes()
    _make_calls(_cleanup_calls)
    _remove_folders()


# ---- one thread starts every process -------------------------------------------


def _start_thread(target, name, what):
    """A started daemon thread of the package, or None (said in one line)
    when Python refuses to start one."""
    thread = threading.Thread(target=target, name=name, daemon=True)
    try:
        thread.start()
    except RuntimeError as e:
        _say(f"cannot start the thread that {what} ({e})")
        return None
    return thread


class _Starter:
    """Runs the calls that start processes in one daemon thread, which lives
    as long as the Python process: a child's parent-death signal is tied to
    the thread that forked it, so a child started by a thread that then ends
    would be killed with it. When that thread cannot be started, or no
    longer serves, each call runs in the thread that makes it."""

    # How often a caller that waits for its call looks whether the thread still serves.
    _LOOK_S = 1.0

    def __init__(self):
        self._lock = threading.Lock()
        self._requests = queue.SimpleQueue()
        self._thread = None
        self._failed = False

    def call(self, start):
        with self._lock:
            if self._thread is None and not self._failed:
                self._thread = _start_thread(self._serve, "vecuclient-starter",
                                             "starts ECUs: each ECU is started by the thread that asks for it")
                self._failed = self._thread is None
            thread = self._thread
        if thread is None or threading.current_thread() is thread:
            return start()
        done = threading.Event()
        box = []
        taken = []  # "taken" by the thread, or "given up" by the caller, whichever comes first

        def served():
            with self._lock:
                if taken:
                    return None  # the caller makes it itself
                taken.append("taken")
            return start()

        self._requests.put((served, box, done))
        # A call returns: Popen once the child runs its program (or has failed
        # to); a clean-up process's start does not wait for it to run. What could
        # leave the caller waiting for good is a thread that serves no more:
        # one that has ended, or that Python's end has stopped (as it stops
        # every daemon thread once the exit handlers have run; a finalizer may
        # still start a process). Then a call it has not taken is made here,
        # and one cut off in it raises.
        while not done.wait(self._LOOK_S):
            if thread.is_alive() and not sys.is_finalizing():
                continue
            with self._lock:
                was_taken = bool(taken)
                taken.append("given up")
                if self._thread is thread:  # each later call runs in the thread that makes it
                    self._thread = None
                    self._failed = True
            if done.is_set():
                break
            if was_taken:
                raise RuntimeError("the package's thread that starts processes stopped while it started one")
            return start()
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
    in_child() as its preexec_fn; the process is killed when the package
    cleans up, unless process_ended() was told first, and by the clean-up
    process should this one end first.

    Where Python refuses a preexec_fn (3.12.0 to 3.12.2 do once the main
    thread has ended), the calling thread starts it without one, with the
    ending signals unblocked: in the caller's namespace, without the
    parent-death signal (the clean-up process is then what ends it)."""
    caller_netns = _open_thread_netns()
    try:
        def started():
            own = _open_thread_netns()
            try:
                same = _namespace(caller_netns) == _namespace(own)
            finally:
                os.close(own)
            try:
                proc = subprocess.Popen(args, preexec_fn=functools.partial(
                    in_child, os.getpid(), None if same else caller_netns), **popen)
            except RuntimeError as e:
                if "preexec_fn" not in str(e):
                    raise
                return None
            _record_process(proc)
            return proc

        proc = _starter.call(started)
    finally:
        os.close(caller_netns)
    if proc is None:
        mask = signal.pthread_sigmask(signal.SIG_UNBLOCK, _SIGNALS)
        try:
            proc = subprocess.Popen(args, **popen)
        finally:
            signal.pthread_sigmask(signal.SIG_SETMASK, mask)
        _record_process(proc)
    return proc


def _record_process(proc):
    key = _cleaner.add_process(proc.pid)
    with _lock:
        _processes[proc] = key


# ---- a forked child -----------------------------------------------------------

# What the modules above drop in a forked child, called in this order after
# this module's own (vecuclient.lifetime sets it).
_child_resets = []


def _own_state():
    """In a forked child whose handler runs before the package's fork hook
    (in an earlier hook of another module), the state is still the parent's."""
    if _state_pid != os.getpid():
        _after_fork_in_child()


def _after_fork_in_child():
    """A forked child has none of the parent's threads, and what the parent
    made is the parent's to end: it starts afresh (run in every fork of the
    process, a process's start too, so it only drops state and descriptors)."""
    global _state_pid, _starter, _lock, _calls_done
    _state_pid = os.getpid()
    _starter = _Starter()
    _lock = threading.RLock()
    _processes.clear()
    _folders.clear()
    _process_keys.clear()
    _own_kills.clear()
    _calls_running.clear()
    _calls_done = threading.Condition(_lock)
    _cleaner.forget_all()
    _ownerless.clear()
    _script_end_calls.clear()
    _cleanup_calls.clear()
    for reset in _child_resets:
        reset()


_state_pid = os.getpid()  # the process whose state this is
