"""The clean-up process: removes what a Python process of the package made
once that process has ended, however it ended (its last line, os._exit, a
signal left at its default, SIGKILL, a crash in a C extension).

The first thing the package makes in a process (an ECU, its folder, a test
network) starts it, as that process's child, with this file as its program
(`python3 -I cleaner.py`: standard library only). It holds one end of a Unix
socket pair, and the package tells it, on the other, each thing it made (an
ECU or other process by process id and start time, a folder, a network
namespace, a veth pair) and each thing the script's own code removed again.
A folder or namespace is told before it is made, and the script does not
wait for the clean-up process to run: what is told waits in the socket
until it reads it, and it reads everything there before it takes the
socket's end for the process's. So no instant of the process's end leaves
a thing made, the first one included.
When the socket closes, which Linux does as the process ends (and the
package's exit handler does once it has removed everything itself, and then
waits for the clean-up process to end), it kills the processes still
running (by a pidfd opened while their start time matched, so that a
process id used again is never hit), deletes the veth pairs and namespaces
(a test network's peer namespace with every process still in it, whoever
started it: a namespace that is deleted lives on, out of sight, as long as
a process runs in it), removes the folders, and ends; each removal is
bounded in time and the whole within about 30 s. It is the guarantee
behind the package's own end in the process, which removes everything and
tells it so first: normally it finds nothing to remove.

It runs in a session of its own (a terminal's Ctrl-C and a signal to the
script's process group do not reach it), ignores SIGINT and SIGHUP, has `/`
as its folder, runs in the network namespace the process had when the
package was imported (not in a test network a thread has entered: a process
inside a namespace keeps it alive), and holds no descriptor of the
process's but its socket: standard input and output are /dev/null, and
standard error is the process's only when that is a terminal or a file; a
pipe or socket (a harness reading the script's output) it does not hold,
so that the reader sees its end with the script's. There it writes one line
for what it could not remove, and nothing else.

A forked child of the process closes its copy of the socket and starts a
clean-up process of its own when it makes something. Writes never raise
SIGPIPE (MSG_NOSIGNAL); one that finds the clean-up process gone starts
another and tells it everything still recorded, and so does one that finds
no room for 60 s (a clean-up process that reads nothing, which is ended).

Test hook: with VECU_CLEANER_LOG naming a file, the clean-up process
appends "pid <its process id>" to it once it runs, and "removed <what>" for
each thing it removed.
"""

import contextlib
import ctypes
import json
import os
import select
import shutil
import signal
import socket
import subprocess
import sys
import threading
import time

LOG_ENV = "VECU_CLEANER_LOG"

# The whole clean-up ends within this; each kind of removal within its share.
_TOTAL_S = 28.0
_KILL_WAIT_S = 5.0
_IP_S = 5.0
_FOLDER_S = 8.0
_CLONE_NEWNET = 0x40000000
_READY = b"R"  # the clean-up process's first message: it runs
# How long a message may wait for room in the socket (the clean-up process
# reads each at once once it runs; a loaded machine takes a second or so to start it).
_SEND_S = 60.0


def _namespace_of(pid):
    """The network namespace of process `pid` as (device, inode), or None
    when it has none (it has ended, or is a zombie)."""
    try:
        st = os.stat(f"/proc/{pid}/ns/net")
    except OSError:
        return None
    return st.st_dev, st.st_ino


def _parent_of(pid):
    """The id of process `pid`'s parent, or None when it has ended."""
    try:
        with open(f"/proc/{pid}/stat", encoding="ascii", errors="replace") as f:
            return int(f.read().rsplit(")", 1)[1].split()[1])
    except (OSError, IndexError, ValueError):
        return None


def _self_and_callers():
    """The ids of this process and of its ancestors (the shell that runs it,
    the terminal's, ...)."""
    found = []
    pid = os.getpid()
    while pid and pid not in found:
        found.append(pid)
        pid = _parent_of(pid)
    return found


def end_processes_in(netns_path, spare=(), timeout=_KILL_WAIT_S):
    """Kills (SIGKILL) every process in the network namespace `netns_path`
    names (a file of /run/netns), but those whose ids `spare` holds, and
    waits until they have ended, at most `timeout` seconds: what a test
    network ran in it goes with it (a namespace lives on, out of sight,
    as long as a process is in it). The calling process and its ancestors
    are always spared: one may run inside the namespace (a shell opened
    there with `ip netns exec`, and the clean-up it runs), and stays there,
    keeping the namespace alive, until it leaves. Each is killed through a
    pidfd opened while it was in the namespace, and the namespace is looked
    through again for what they started meanwhile. The ids of those that
    ended, and of those still running at the end."""
    try:
        st = os.stat(netns_path)
    except OSError:
        return [], []
    target = st.st_dev, st.st_ino
    spare = set(spare) | set(_self_and_callers())
    deadline = time.monotonic() + timeout
    ended, running = [], {}  # running: pid -> pidfd
    try:
        while time.monotonic() < deadline:
            found = False
            for name in os.listdir("/proc"):
                if not name.isdigit() or int(name) in spare or int(name) in running:
                    continue
                pid = int(name)
                if _namespace_of(pid) != target:
                    continue
                try:
                    fd = os.pidfd_open(pid)
                except OSError:
                    continue  # ended
                try:
                    if _namespace_of(pid) != target:
                        raise ProcessLookupError  # ended, and its id another's now
                    signal.pidfd_send_signal(fd, signal.SIGKILL)
                except OSError:
                    os.close(fd)
                    continue
                running[pid] = fd
                found = True
            if not found:
                break
            for pid, fd in list(running.items()):
                if select.select([fd], [], [], max(0.0, deadline - time.monotonic()))[0]:
                    os.close(running.pop(pid))
                    ended.append(pid)
    finally:
        for fd in running.values():
            os.close(fd)
    return ended, list(running)


def start_time(pid):
    """The start time of process `pid` (clock ticks since boot), or None
    when there is none (or only a zombie)."""
    try:
        with open(f"/proc/{pid}/stat", encoding="ascii", errors="replace") as f:
            fields = f.read().rsplit(")", 1)[1].split()
    except (OSError, IndexError):
        return None
    return None if fields[0] in ("Z", "X") else int(fields[19])


# ---- the script's side -------------------------------------------------------------


def _stderr_to_pass():
    """Standard error for the clean-up process: the script's own when it is
    a terminal, a file or a device, else (a pipe, a socket) none."""
    import stat
    try:
        mode = os.fstat(2).st_mode
    except OSError:
        return subprocess.DEVNULL
    if stat.S_ISFIFO(mode) or stat.S_ISSOCK(mode):
        return subprocess.DEVNULL
    return None


class Link:
    """The script's end: records what was made, tells the clean-up process
    (started at the first record; what is told waits in the socket until it
    runs). `home_netns`: a descriptor of the network namespace the clean-up
    process runs in (None: the caller's). Thread-safe, and reentrant for a
    signal handler that runs while a record is sent."""

    def __init__(self, home_netns=None):
        self._lock = threading.RLock()
        self._home_netns = home_netns
        self._records = {}   # key -> the message that makes it
        self._sock = None
        self.pid = None      # of the clean-up process started last, if any
        self._proc = None
        self._ran = False    # whether it has said it runs
        self._broken = None  # why no clean-up process could be started (said once)

    def add(self, kind, *args):
        """Tells of a thing made (or about to be): its key, for drop()."""
        key = json.dumps([kind, *args])
        with self._lock:
            self._records[key] = key
            self._send(b"+" + key.encode())
        return key

    def drop(self, key):
        """Tells that the thing of `key` is gone (removed by the script's code)."""
        if key is None:
            return
        with self._lock:
            if self._records.pop(key, None) is not None and self._sock is not None:
                self._send(b"-" + key.encode(), restart=False)

    def add_process(self, pid):
        """A process that runs (a child not yet waited for): its key."""
        return self.add("process", pid, start_time(pid))

    def forget_all(self):
        """In a forked child: the parent's records and clean-up process are
        the parent's (the socket is closed, nothing is said)."""
        self._lock = threading.RLock()
        self._records.clear()
        if self._proc is not None:
            self._proc.returncode = 0  # not this process's child: nothing to wait for, nothing to warn of
        if self._sock is not None:
            with contextlib.suppress(OSError):
                self._sock.close()
        self._sock = None
        self._proc = None
        self.pid = None

    def close(self, wait=None):
        """Closes the socket: the clean-up process removes what is recorded
        and ends; with `wait`, it is waited for (at most `wait` seconds)."""
        with self._lock:
            if self._sock is not None:
                self._sock.close()
                self._sock = None
            proc = self._proc
        if wait is not None and proc is not None:
            with contextlib.suppress(subprocess.TimeoutExpired):
                proc.wait(wait)

    def _send(self, message, restart=True):
        hung = None
        if self._sock is not None:
            try:
                self._sock.send(message, socket.MSG_NOSIGNAL)
                return
            except OSError as e:
                hung = self._lost(e)
                if not restart:
                    if hung is not None:
                        self._say(f"the clean-up process hung at its start (it read nothing for {hung:g} s) "
                                  f"and was ended: the package's next ECU, folder or test network starts another")
                    return
        if self._start():
            try:
                for key in list(self._records):
                    self._sock.send(b"+" + key.encode(), socket.MSG_NOSIGNAL)
            except OSError:
                return
            if hung is not None:
                self._say(f"the clean-up process hung at its start (it read nothing for {hung:g} s): "
                          f"another has taken its place")

    def _start(self):
        """Starts a clean-up process, without waiting for it to run (what is
        sent waits in the socket): whether it was started."""
        if self._proc is not None:
            self._proc.poll()  # one that died: waited for
        ours, theirs = socket.socketpair(socket.AF_UNIX, socket.SOCK_SEQPACKET)
        fds = [theirs.fileno()]
        args = [sys.executable, "-I", os.path.abspath(__file__), str(theirs.fileno()), str(os.getpid())]
        if self._home_netns is not None:
            fds.append(self._home_netns)
            args.append(str(self._home_netns))
        try:
            proc = subprocess.Popen(args, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                    stderr=_stderr_to_pass(), pass_fds=fds, cwd="/", start_new_session=True)
        except (OSError, subprocess.SubprocessError) as e:
            ours.close()
            return self._failed(e)
        finally:
            theirs.close()
        ours.settimeout(_SEND_S)  # a clean-up process that hangs (and reads nothing) must not hang the script
        self._sock = ours
        self._proc = proc  # waited for by subprocess (should it end before this process) once dropped
        self.pid = proc.pid
        self._ran = False
        return True

    def _lost(self, error):
        """The socket failed (`error`): its clean-up process has ended, or
        hangs without reading (the send timed out; killed: it has not read
        what is sent since). Said in one line when it ended before it ran.
        For one that hung before it ran, how long the send waited (the
        caller says what follows); else None."""
        waited = self._sock.gettimeout()
        with contextlib.suppress(OSError):
            self._sock.setblocking(False)
            self._ran = self._ran or self._sock.recv(1) == _READY
        self._sock.close()
        self._sock = None
        if self._proc.poll() is None:
            with contextlib.suppress(OSError):
                self._proc.kill()
        if self._ran:
            self._broken = None
        elif isinstance(error, TimeoutError):
            return waited
        else:
            self._failed("it ended at its start")
        return None

    def _failed(self, why):
        if self._broken is None:
            self._say(f"the clean-up process could not be started ({why}): what a SIGKILL leaves stays")
        self._broken = why
        return False

    @staticmethod
    def _say(text):
        with contextlib.suppress(Exception):
            print(f"vecuclient: {text}", file=sys.stderr, flush=True)


# ---- the clean-up process ------------------------------------------------------------


class _Cleanup:
    def __init__(self, log, parent):
        self.log = log
        self.parent = parent  # the process's id (it may still run: its exit closes the socket first)
        self.processes = {}  # key -> pidfd of the process, opened while its start time matched
        self.things = {}     # key -> (kind, args) of the rest, in the order told
        self.left = []       # what could not be removed

    def note(self, line):
        if self.log:
            with contextlib.suppress(OSError), open(self.log, "a", encoding="utf-8") as f:
                f.write(line + "\n")

    def told(self, message):
        op, key = message[:1], message[1:].decode("utf-8", "replace")
        if op == b"-":
            self.things.pop(key, None)
            fd = self.processes.pop(key, None)
            if fd is not None:
                os.close(fd)
            return
        kind, *args = json.loads(key)
        if kind != "process":
            self.things[key] = (kind, args)
            return
        pid, start = args
        if key in self.processes or start is None:
            return
        try:
            fd = os.pidfd_open(pid)
        except OSError:
            return  # ended already
        if start_time(pid) != start:
            os.close(fd)  # ended, and its id is another process's now
            return
        self.processes[key] = fd

    def run_out(self):
        """Removes everything recorded, within _TOTAL_S."""
        deadline = time.monotonic() + _TOTAL_S

        def remaining(share):
            return max(0.0, min(share, deadline - time.monotonic()))

        killed = []
        for key, fd in self.processes.items():
            try:
                signal.pidfd_send_signal(fd, signal.SIGKILL)
                killed.append((key, fd))
            except ProcessLookupError:
                os.close(fd)  # it has ended
        wait_until = time.monotonic() + remaining(_KILL_WAIT_S)
        for key, fd in killed:
            gone = bool(select.select([fd], [], [], max(0.0, wait_until - time.monotonic()))[0])
            os.close(fd)
            pid = json.loads(key)[1]
            if gone:
                self.note(f"removed process {pid}")
            else:
                self.left.append(f"process {pid}")
        order = {"veth": 0, "netns": 1, "folder": 2}
        for key, (kind, args) in sorted(self.things.items(), key=lambda item: order.get(item[1][0], 3)):
            what = f"{kind} {' '.join(str(a) for a in args)}"
            try:
                done = getattr(self, f"_remove_{kind}")(*args, remaining=remaining)
            except Exception:
                done = False
            if done:
                self.note(f"removed {what}")
            elif done is False:
                self.left.append(what)

    @staticmethod
    def _ip(args, remaining):
        try:
            return subprocess.run(["ip", *args], stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                  stderr=subprocess.DEVNULL, timeout=remaining(_IP_S)).returncode == 0
        except (OSError, subprocess.SubprocessError):
            return False

    def _remove_veth(self, ns, name, *, remaining):
        """True: deleted; None: not there (gone with its namespace)."""
        if not os.path.exists(f"/run/netns/{ns}"):
            return None
        if subprocess.run(["ip", "-n", ns, "link", "show", name], stdin=subprocess.DEVNULL,
                          stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                          timeout=remaining(_IP_S)).returncode != 0:
            return None
        return self._ip(["-n", ns, "link", "del", name], remaining)

    def _remove_netns(self, name, what=None, *, remaining):
        """`what` "with-processes": the processes in it are killed first."""
        path = f"/run/netns/{name}"
        if not os.path.exists(path):
            return None
        if what == "with-processes":
            ended, running = end_processes_in(path, spare=(self.parent,), timeout=remaining(_KILL_WAIT_S))
            for pid in ended:
                self.note(f"removed process {pid}")
            self.left += [f"process {pid}" for pid in running]
        self._ip(["netns", "del", name], remaining)
        return not os.path.exists(path)

    @staticmethod
    def _remove_folder(path, *, remaining):
        if not os.path.lexists(path):
            return None
        worker = threading.Thread(target=shutil.rmtree, args=(path, True), daemon=True)
        worker.start()
        worker.join(remaining(_FOLDER_S))
        return not os.path.lexists(path)


def _join_netns(fd):
    libc = ctypes.CDLL(None, use_errno=True)
    if libc.setns(fd, _CLONE_NEWNET) != 0:
        raise OSError(ctypes.get_errno(), "setns")
    os.close(fd)


def main(argv):
    for sig in (signal.SIGINT, signal.SIGHUP):
        signal.signal(sig, signal.SIG_IGN)
    signal.pthread_sigmask(signal.SIG_SETMASK, [])
    parent = argv[2]  # (it may have ended before this process ran)
    sock = socket.socket(fileno=int(argv[1]))
    with contextlib.suppress(OSError, IndexError, ValueError):
        _join_netns(int(argv[3]))
    cleanup = _Cleanup(os.environ.get(LOG_ENV), int(parent))
    cleanup.note(f"pid {os.getpid()}")
    with contextlib.suppress(OSError):
        sock.send(_READY, socket.MSG_NOSIGNAL)
    while True:
        try:
            message = sock.recv(65536)
        except InterruptedError:
            continue
        except ConnectionResetError:
            # The script closed its end with the ready byte unread (it never
            # reads it): said once, ahead of what it sent before, still to read.
            continue
        if not message:
            break
        with contextlib.suppress(Exception):
            cleanup.told(message)
    sock.close()
    cleanup.run_out()
    if cleanup.left:
        with contextlib.suppress(Exception):
            print(f"vecuclient: the clean-up after process {parent} could not remove: "
                  f"{', '.join(cleanup.left)}", file=sys.stderr, flush=True)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
