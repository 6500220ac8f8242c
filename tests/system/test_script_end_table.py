"""How a user's script ends, as a table: the ways it ends (its last line,
an exception, sys.exit, Ctrl-C, SIGTERM, SIGHUP, two signals, SIGKILL)
against where its main thread is at that moment (the script's own code, a
wait in scapy, Python's wait for the script's threads, an exit handler)
and what it has started (an ECU, a CAN bridge and its tester, a
netns.TestNetwork, a thread still using the ECU, a multiprocessing worker
with an ECU of its own). Each row checks the exit code, what ran of the
script's clean-up (its `finally`, its `with` block's exit, its atexit
handler, each printing a "mark" line) and that nothing of the package's is
left once the script and the package's clean-up processes have ended: no
process of the script's session, no ECU (by process id and start time), no
folder in the script's TMPDIR, none of the TestNetwork's namespaces; and
that the clean-up processes had nothing to remove, unless the row says
what the script leaves to them (LEFT: why).

The test synchronises on the lines the script prints ("ready" once its
main thread is where the row says, seen from a thread of the script's that
looks at the main thread's frames); the scripts run a few at a time."""

import concurrent.futures
import contextlib
import dataclasses
import os
import queue
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import threading
import time
import unittest

import script_end as ends

# argv: what the script starts, where its main thread waits, and what it
# does itself ("last", "raise", "exit": it ends so; "wait": until the test's
# signal; "catch-int", "catch-exit": as "wait", and it catches the signal's
# exception and goes on; "hang": as "wait", and its `finally` never ends;
# "kill-at-folder": SIGKILL to its process group as soon as the folder of
# its first ECU, or of its worker's, is there; "wait-last": as "wait", and
# its last exit handler says so before Python's teardown).
SCRIPT = r'''
import atexit
import contextlib
import multiprocessing
import os
import shutil
import signal
import socket
import sys
import tempfile
import threading
import time
from concurrent.futures import ThreadPoolExecutor

if sys.argv[1] == "wakeup-taken":  # as an event loop or a toolkit does before the package is imported
    taken = socket.socketpair()
    for end in taken:
        end.setblocking(False)
    signal.set_wakeup_fd(taken[1].fileno())
if sys.argv[3] == "slow-end":  # registered before the package's: it runs after the package's own exit handler
    atexit.register(time.sleep, 1)
if sys.argv[3] == "wait-last":  # the first registered, so the last to run: Python's teardown comes next
    atexit.register(os.write, 1, b"mark exit-handlers-done\n")

from vecuclient import netns
from vecuclient.ecu import start_vecu  # canbridge only where a bridge is started: python-can imports asyncio

STARTED, WHERE, END = sys.argv[1:4]


def say(*words):
    print(*words, flush=True)


def start_time(pid):
    try:
        with open(f"/proc/{pid}/stat", encoding="ascii") as f:
            fields = f.read().rsplit(")", 1)[1].split()
    except FileNotFoundError:
        return None
    return None if fields[0] in ("Z", "X") else int(fields[19])


def identity(ecu):
    return ecu.proc.pid, start_time(ecu.proc.pid), ecu.workdir


def main_in(name):
    """Whether the main thread runs the function `name` (scapy's or Python's)."""
    frame = sys._current_frames().get(threading.main_thread().ident)
    while frame is not None and frame.f_code.co_name != name:
        frame = frame.f_back
    return frame is not None


def ready_when_main_in(name):
    """Says "ready" once the main thread runs `name`, from a thread that takes no signal."""
    def watch():
        signal.pthread_sigmask(signal.SIG_BLOCK, {signal.SIGINT, signal.SIGTERM, signal.SIGHUP})
        while not main_in(name):
            time.sleep(0.005)
        say("ready")

    threading.Thread(target=watch, daemon=True).start()


# The numbers of the system calls the main thread waits in.
CALLS = {"clock_nanosleep": {"x86_64": "230", "aarch64": "115"}, "wait4": {"x86_64": "61", "aarch64": "260"}}


def ready_when_main_calls(name):
    """Says "ready" once the main thread waits in the system call `name`
    (time.sleep(): clock_nanosleep, Popen.wait(): wait4) in the script's wait()."""
    main = threading.main_thread().native_id
    call = CALLS[name][os.uname().machine]

    def calls():
        with open(f"/proc/self/task/{main}/syscall", encoding="ascii") as f:
            return f.read().split()[0] == call

    def watch():
        signal.pthread_sigmask(signal.SIG_BLOCK, {signal.SIGINT, signal.SIGTERM, signal.SIGHUP})
        while not (main_in("wait") and calls()):
            time.sleep(0.005)
        say("ready")

    threading.Thread(target=watch, daemon=True).start()


done = threading.Event()  # the main thread's wait is over (set by the script's own SIGTERM handler)


def keep_busy(ecu, link=None):
    link = link or ecu.link
    while not done.is_set():
        link.echo()
        time.sleep(0.05)


def say_in_handler(*words):
    """say() for a signal handler: the main thread it interrupted may be
    printing itself (Python raises "reentrant call" for a print there)."""
    os.write(1, (" ".join(words) + "\n").encode())


def own_handler(signum, frame):
    """The script's own SIGTERM handler: the second one ends the main thread's wait."""
    say_in_handler("mark own")
    if own_handler.calls:
        done.set()
    own_handler.calls += 1


own_handler.calls = 0


def sleep():
    while True:
        time.sleep(0.05)


def kill_at_new_folder():
    """SIGKILL to the script's process group (the script and its workers)
    once a folder of an ECU's that was not there before is in the temporary
    folder, from a thread that looks every millisecond."""
    tmp = tempfile.gettempdir()
    before = set(os.listdir(tmp))

    def new_folder():
        names = set(os.listdir(tmp)) - before
        return any(name.startswith("vecu-") and not name.startswith("vecu-eth-") for name in names)

    def watch():
        while not new_folder():
            time.sleep(0.001)
        os.killpg(0, signal.SIGKILL)

    threading.Thread(target=watch, daemon=True).start()


def worker(box=None):
    """A multiprocessing worker's ECU, left running: its identity."""
    parent = os.getppid()
    if END == "kill-at-folder":
        kill_at_new_folder()
    ecu = start_vecu(directed=True)
    me = identity(ecu)
    say("ecu worker", *me)
    ecu.link.echo(b"w")
    if box is not None:
        box.put(me)
    if STARTED == "daemon":
        threading.Event().wait()  # until the parent's end terminates it
    elif STARTED.startswith("process-"):  # until its signal, or its parent has ended
        while os.getppid() == parent:
            time.sleep(0.05)
    return me


def check_worker(me, ecu):
    """Once the worker has ended: whether its ECU and folder are gone, and
    whether the parent's ECU answers and has its folder (unless both hold,
    "parent-" and what holds: "killed" (neither), "lost" (no answer),
    "no-folder")."""
    pid, start, folder = me
    left = [what for what, there in (("ecu", start_time(pid) == start), ("folder", os.path.exists(folder))) if there]
    say("mark", "worker-left-" + "-".join(left) if left else "worker-gone")
    try:
        answers = ecu.link.echo(b"p") == (0, b"p")
    except Exception:
        answers = False
    there = os.path.isdir(ecu.workdir)
    if not (answers and there):
        say("mark", "parent-" + ("no-folder" if answers else "lost" if there else "killed"))


def state(where):
    """Says whether the main ECU has been killed and its folder removed
    when the script's clean-up runs `where`."""
    ecu = globals().get("ecu")
    if ecu is not None:
        say("state", where, "killed" if ecu.proc.poll() is not None else "running",
            "there" if os.path.exists(ecu.workdir) else "removed")


def hold_worker(stack, ecu):
    """A Process, started by fork or spawn, whose ECU runs on until the
    worker's signal ends it: the script's `with` waits for it after a
    Ctrl-C, else ends it (terminate, join)."""
    context = multiprocessing.get_context(STARTED.split("-")[1])
    box = context.Queue()
    child = context.Process(target=worker, args=(box,))
    child.start()
    me = box.get()

    def end(kind, *_):
        if kind is not KeyboardInterrupt:  # a Ctrl-C to the process group has ended the worker too
            child.terminate()
        child.join()

    stack.callback(check_worker, me, ecu)  # once the worker has ended
    stack.push(end)


def script_thread(ecu):
    """A thread of the script's: it keeps the ECU busy once the main thread
    has finished until the test's signal comes then, else it makes ten
    requests then."""
    if WHERE == "threads" and END == "wait":
        while not main_in("_shutdown"):
            time.sleep(0.005)
        say("ready")
        keep_busy(ecu)
    threading.main_thread().join()
    try:
        for i in range(10):
            assert ecu.link.echo(b"%d" % i) == (0, b"%d" % i)
        say("mark answered")
    except Exception:
        say("mark lost")


def after_the_kill(ecu):
    """A thread of the script's that fails, uncaught, once a signal has
    killed the ECU and removed its folder: on a file of its own
    ("own-error"), on a python-can bus of its own that cannot be opened
    ("own-bus-error"), or connecting to the ECU again ("reconnect")."""
    if STARTED == "own-bus-error":
        import can
    while os.path.exists(ecu.workdir):
        time.sleep(0.01)
    if STARTED == "own-error":
        open("/nonexistent/config.json", encoding="utf-8")
    elif STARTED == "own-bus-error":
        can.Bus(interface="socketcan", channel="vecugone0")
    else:
        ecu.connect(timeout=5)


def rewrapping(ecu, link):
    """keep_busy() in a thread of the script's that raises an error of its
    own when the link fails."""
    from vecuclient.link import LinkError

    try:
        keep_busy(ecu, link)
    except LinkError:
        raise RuntimeError("the reader lost the ECU")


def answer_later(bridge):
    """Once the main thread has finished and the ECU has run on for 500 ms
    more: the frame the script's sniffing thread waits for."""
    import can

    threading.main_thread().join()
    bridge.advance(500)
    with can.Bus(interface="virtual", channel=bridge.channel(0)) as bus:
        bus.send(can.Message(arbitration_id=0x6F9, is_extended_id=False, data=bytes.fromhex("02 7e 00")))


def pool_task(ecu):
    while not main_in("_python_exit"):  # the pool's exit hook waits for this task
        time.sleep(0.005)
    say("ready")
    keep_busy(ecu)


def at_exit():
    say("mark atexit")
    state("atexit")
    if WHERE == "atexit":
        say("ready")
        threading.Event().wait()
    if WHERE == "atexit-thread":  # started while the package's end may be looking for threads to wait for
        threading.Thread(target=time.sleep, args=(0.2,)).start()


async def in_loop():
    """asyncio.run()'s coroutine: with the loop's own signal handlers, for
    "loop-handlers"; waits for the test's signal in "asyncio", returns at
    once in "asyncio-after"."""
    import asyncio

    stop = asyncio.Event()
    if STARTED == "loop-handlers":
        loop = asyncio.get_running_loop()
        for sig in (signal.SIGINT, signal.SIGTERM, signal.SIGHUP):
            loop.add_signal_handler(sig, lambda: (say("mark loop"), stop.set()))
    if WHERE == "asyncio":
        say("ready")
        await stop.wait()


class Block:
    """A `with` block of the script's."""

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        say("mark with")
        state("with")


def refuse_preexec_fn():
    """From here on subprocess.Popen refuses a preexec_fn, as Python 3.12.0
    to 3.12.2 do once the main thread has ended: the package starts the ECU
    without one, so without the parent-death signal."""
    import subprocess

    class Popen(subprocess.Popen):
        def __init__(self, *args, preexec_fn=None, **kwargs):
            if preexec_fn is not None:
                raise RuntimeError("preexec_fn not supported at interpreter shutdown")
            super().__init__(*args, **kwargs)

    subprocess.Popen = Popen


def start(stack):
    global net, pool
    # The package's end waits as long as it takes a stopped ECU to end.
    vecu = dict(directed=True, stop_timeout=3600 if WHERE == "package-exit" else 15)
    if STARTED == "netns":
        net = stack.enter_context(netns.TestNetwork())
        net.add_vlan(5)
    elif STARTED == "netns-peer":  # a peer tool that runs until it is ended
        net = stack.enter_context(netns.TestNetwork())
        net.peer(["sleep", "3600"])
    elif STARTED == "netns-open":  # never closed by the script
        net = netns.TestNetwork().create()
        net.enter()
        net.add_vlan(5)
    elif STARTED == "veth":  # the ECU from a copy of vecu, as on a test network (none here)
        from vecuclient.veth import veth_bin_folder

        os.environ["VECU_BIN"] = veth_bin_folder()
    if END == "kill-at-folder" and STARTED in ("ecu", "bridge"):
        kill_at_new_folder()
    sock = None
    if STARTED in ("bridge", "own-socket", "sniffer"):
        from scapy.contrib.cansocket_python_can import PythonCANSocket
        from vecuclient import canbridge
        from scapy.contrib.isotp import ISOTPSoftSocket

        bridge = canbridge.start(**vecu)
        ecu = bridge.ecu
        if STARTED in ("bridge", "sniffer"):
            sock = bridge.tester(0x6F1, 0x6F9)  # nobody answers 0x6F1
        else:
            sock = ISOTPSoftSocket(PythonCANSocket(bustype="virtual", channel=bridge.channel(0)),
                                   tx_id=0x6F1, rx_id=0x6F9)
    elif STARTED == "unsignalled":
        refuse_preexec_fn()
        ecu = start_vecu(**vecu)
    elif STARTED == "ecu-thread":  # the first ECU started by a thread that then ends
        box = []
        starter = threading.Thread(target=lambda: box.append(start_vecu(**vecu)))
        starter.start()
        starter.join()
        ecu = box[0]
    else:
        ecu = start_vecu(**vecu)
    say("ecu main", *identity(ecu))
    if STARTED == "own-handler":
        signal.signal(signal.SIGTERM, own_handler)
    elif STARTED == "reader":  # a thread of the script's on a connection of its own, until it fails
        threading.Thread(target=keep_busy, args=(ecu, ecu.connect())).start()
    elif STARTED == "rewrapping":  # the same, raising an error of its own from the failure
        threading.Thread(target=rewrapping, args=(ecu, ecu.connect())).start()
    elif STARTED in ("own-error", "own-bus-error", "reconnect"):
        threading.Thread(target=after_the_kill, args=(ecu,)).start()
    if STARTED in ("process", "daemon"):
        box = multiprocessing.Queue()
        child = multiprocessing.Process(target=worker, args=(box,), daemon=STARTED == "daemon")
        child.start()
        me = box.get()
        if STARTED == "process":
            child.join()
            check_worker(me, ecu)
    elif STARTED.startswith("pool"):  # "pool" (the default start method), "pool-fork", "pool-spawn"
        context = multiprocessing.get_context(STARTED.partition("-")[2] or None)
        done = []
        stack.callback(lambda: done and check_worker(done[0], ecu))  # once the pool has ended
        workers = stack.enter_context(context.Pool(1))
        # After a Ctrl-C, which has ended the worker too, the pool ends by itself before its `with` ends it.
        stack.push(lambda kind, *_: kind is KeyboardInterrupt and (workers.close(), workers.join()) and False)
        done.append(workers.apply(worker))
    elif STARTED.startswith("process-"):
        hold_worker(stack, ecu)
    elif STARTED == "closed-pool":  # closed and joined: its worker ends by itself
        workers = multiprocessing.Pool(1)
        me = workers.apply(worker)
        workers.close()
        workers.join()
        check_worker(me, ecu)
    if END == "slow":  # the package's own clean-up on a signal takes 4 s
        from vecuclient import lifetime

        lifetime.on_cleanup(lambda: time.sleep(4))
    if STARTED == "thread" or (WHERE == "threads" and END == "wait"):
        threading.Thread(target=script_thread, args=(ecu,)).start()
    if STARTED == "sniffer":  # scapy's own function as the thread's, the frame sent by a daemon thread
        sniff = dict(count=1, timeout=3600, prn=lambda _: say("mark sniffed"))
        threading.Thread(target=sock.sniff, kwargs=sniff).start()
        threading.Thread(target=answer_later, args=(bridge,), daemon=True).start()
    if WHERE == "pool-hook":
        pool = ThreadPoolExecutor(1)
        pool.submit(pool_task, ecu)
    return ecu, sock


def ready_when_deleting():
    """Says "ready" once the main thread deletes the TestNetwork and `ip
    netns del` runs. The first `ip netns del` is held until the namespace is
    gone or the script has ended, for 5 s at most (an end at once in
    another thread waits for the deletion the main thread runs): a signal
    comes while it runs, and its namespace is deleted by what the signal
    runs or not at all."""
    held = os.path.abspath("held")
    os.mkdir("bin")
    with open("bin/ip", "w", encoding="ascii") as f:
        f.write(f"""#!/bin/sh
if [ "$1 $2" = "netns del" ] && mkdir {held} 2>/dev/null; then
    end=$(($(date +%s) + 5))
    while [ -e "/run/netns/$3" ] && kill -0 $PPID 2>/dev/null && [ "$(date +%s)" -lt $end ]; do sleep 0.01; done
    if [ ! -e "/run/netns/$3" ] || ! kill -0 $PPID 2>/dev/null; then exit 1; fi
fi
exec {shutil.which("ip")} "$@"
""")
    os.chmod("bin/ip", 0o755)
    os.environ["PATH"] = os.path.abspath("bin") + os.pathsep + os.environ["PATH"]

    def watch():
        signal.pthread_sigmask(signal.SIG_BLOCK, {signal.SIGINT, signal.SIGTERM, signal.SIGHUP})
        while not (os.path.isdir(held) and main_in("delete")):
            time.sleep(0.005)
        say("ready")

    threading.Thread(target=watch, daemon=True).start()


def wait(ecu, sock):
    """Where the main thread waits for the test's signal."""
    if END == "os-exit":
        os._exit(5)
    if WHERE.startswith("net-"):  # the TestNetwork's deletion: by the `with` block, close() or the package's end
        ready_when_deleting()
        if WHERE == "net-close":
            net.close()
    elif WHERE == "code":
        try:
            say("ready")
            # A Ctrl-C cutting a request short breaks the link: the caught one comes in a sleep.
            sleep() if END == "catch-int" else keep_busy(ecu)
        except KeyboardInterrupt if END == "catch-int" else ():
            say("mark", "caught" if ecu.link.echo(b"on") == (0, b"on") else "caught-no-answer")
        except SystemExit if END == "catch-exit" else ():
            say("mark caught")
            threading.Event().wait()
    elif WHERE == "sniff":
        ready_when_main_in("select_objects")
        sock.sniff(count=1, timeout=3600)
        say("mark sniffed")
    elif WHERE == "sr1":
        from scapy.contrib.isotp import ISOTP

        ready_when_main_in("select_objects")
        sock.sr1(ISOTP(bytes.fromhex("3e 00")), timeout=3600, verbose=0)
        say("mark answer")
    elif WHERE in ("asyncio", "asyncio-after"):
        import asyncio

        asyncio.run(in_loop())
        if WHERE == "asyncio-after":
            say("ready")
            keep_busy(ecu)
    elif WHERE == "package-exit":  # the ECU stopped (SIGSTOP): the package's end waits for it to end
        os.kill(ecu.proc.pid, signal.SIGSTOP)
        ready_when_main_in("_at_exit")
    elif WHERE == "idle":
        say("ready")
        sleep()
    elif WHERE == "long-sleep":  # a thread of the script's takes the signals the main thread blocks
        threading.Thread(target=sleep, daemon=True).start()
        signal.pthread_sigmask(signal.SIG_BLOCK, {signal.SIGINT, signal.SIGTERM, signal.SIGHUP})
        ready_when_main_calls("clock_nanosleep")
        time.sleep(3600)
    elif WHERE == "proc-wait":  # for the ECU's process to end
        ready_when_main_calls("wait4")
        ecu.proc.wait()
    elif WHERE == "own-sigint":  # the script's own Ctrl-C handler, which ends it at the second
        calls = []

        def own(signum, frame):
            calls.append(signum)
            say_in_handler("mark own")

        signal.signal(signal.SIGINT, own)
        say("ready")
        while len(calls) < 2:
            time.sleep(0.05)
    elif WHERE == "retry":  # until an answer comes
        while True:
            ready_when_main_in("select_objects")
            if sock.sniff(count=1, timeout=3600):
                break
            say("mark sniffed")


if __name__ == "__main__":  # not in a worker that multiprocessing spawned
    atexit.register(at_exit)
    with Block(), contextlib.ExitStack() as stack:
        ecu, sock = start(stack)
        try:
            if END not in ("last", "raise", "exit"):
                wait(ecu, sock)
            if END == "raise":
                raise RuntimeError("the script's own error")
            if END == "exit":
                sys.exit(3)
        finally:
            state("finally")
            say("mark finally")
            if END == "hang":
                threading.Event().wait()
            if END == "slow":
                time.sleep(2)
            if END == "slow-end":  # 2 s of its own, and a clean-up call of the package's that takes 5 s
                from vecuclient import lifetime

                time.sleep(2)
                lifetime.on_cleanup(lambda: time.sleep(5))
'''

CTRL_C = "Ctrl-C"  # SIGINT to the script's process group, as a terminal sends it

# How the test ends the script: what the script does itself (its argument)
# and the signals the test sends, each once a line has come (None: at once).
WAYS = {
    "last line": ("last", []),
    "exception": ("raise", []),
    "sys.exit(3)": ("exit", []),
    "Ctrl-C": ("wait", [("ready", CTRL_C)]),
    "Ctrl-C, caught": ("catch-int", [("ready", CTRL_C)]),
    "SIGTERM": ("wait", [("ready", signal.SIGTERM)]),
    "SIGTERM, caught": ("catch-exit", [("ready", signal.SIGTERM)]),
    "SIGHUP": ("wait", [("ready", signal.SIGHUP)]),
    # The second once the script waits again (the first swallowed), or
    # once its clean-up runs (and hangs), or straight after the first.
    "Ctrl-C, again": ("wait", [("ready", CTRL_C), ("ready", CTRL_C)]),
    "SIGTERM, again": ("hang", [("ready", signal.SIGTERM), ("mark finally", signal.SIGTERM)]),
    "SIGTERM, Ctrl-C": ("hang", [("ready", signal.SIGTERM), ("mark finally", CTRL_C)]),
    "Ctrl-C+Ctrl-C": ("wait", [("ready", CTRL_C), (None, CTRL_C)]),
    "SIGHUP+SIGHUP": ("wait-last", [("ready", signal.SIGHUP), (None, signal.SIGHUP)]),
    "SIGKILL": ("wait", [("ready", signal.SIGKILL)]),
    # By the script itself, as soon as the first ECU's folder is there (inside the ECU's start).
    "SIGKILL, first folder": ("kill-at-folder", []),
    # The script's own handler takes both; the second ends its wait.
    "SIGTERM, own handler": ("wait", [("ready", signal.SIGTERM), ("mark own", signal.SIGTERM)]),
    "os._exit(5)": ("os-exit", []),
    # The script's own Ctrl-C handler takes both; the package's clean-up takes 4 s and the script's `finally` 2 s.
    "Ctrl-C, own handler": ("wait", [("ready", CTRL_C), ("mark own", CTRL_C)]),
    "SIGTERM, slow clean-ups": ("slow", [("ready", signal.SIGTERM)]),
    # The script's `finally` takes 2 s and registers a clean-up call of the package's, made after it, of 5 s;
    # an exit handler of the script's, registered before the package's import, takes 1 s after that call.
    "SIGTERM, slow finally": ("slow-end", [("ready", signal.SIGTERM)]),
}


@dataclasses.dataclass
class Row:
    way: str      # a key of WAYS
    where: str    # where the main thread is: "code", "sniff", "sr1", "retry" (scapy), "threads", "atexit", "pool-hook",
                  # "asyncio" (in asyncio.run()), "asyncio-after" (once it has returned), "package-exit",
                  # "atexit-thread" (the script's exit handler starts a thread), "net-with", "net-close",
                  # "net-end" (deleting the TestNetwork), "start" (in the first ECU's start, the main thread's
                  # or a worker's)
    started: str  # "ecu", "bridge" (and its tester), "own-socket" (the script's own, on the bridge's channel),
                  # "netns", "netns-open" (never closed), "thread", "sniffer" (a Thread(target=sock.sniff)),
                  # "process", "pool", "daemon" (a multiprocessing worker with an ECU), "ecu-thread" (started by
                  # a thread that ended), "reader" (a thread reading the ECU that does not catch its failure),
                  # "rewrapping" (as "reader", but it catches the LinkError and raises a RuntimeError),
                  # "own-error", "own-bus-error", "reconnect" (a thread that, once the ECU is killed, fails on a
                  # file of its own, on a python-can bus of its own, or on connecting to the ECU again),
                  # "own-handler" (the script's own SIGTERM handler), "loop-handlers" (asyncio's), "wakeup-taken"
                  # (Python's wakeup descriptor set before the package's import), "netns-peer" (a TestNetwork
                  # and a peer process, net.peer()), "unsignalled" (an ECU started without the parent-death
                  # signal, as where Python refuses a preexec_fn), "veth" (an ECU run from a copy of
                  # veth.veth_bin_folder())
    exit: int     # the exit code (-n: ended by signal n)
    ran: str      # the script's "mark" lines, in any order ("?": whatever ran)
    stderr: str = "quiet"  # "quiet" (nothing but scapy's warnings), "line" (one line of the package's),
                           # "trace" (the traceback of the script's exception), "thread-trace" (that of its
                           # thread's own error, "own-error"), "any" (no traceback),
                           # "worker-trace" (as "quiet", but for the KeyboardInterrupt tracebacks that
                           # multiprocessing prints of its workers on a Ctrl-C to the process group)
    left: str = ""         # what the script may leave to the clean-up process (keys of LEFT)

    def __str__(self):
        return f"{self.way} | {self.where} | {self.started}"


# The last line of standard error of a row whose script's exception is shown.
TRACES = {
    "trace": "RuntimeError: the script's own error",
    "thread-trace": "FileNotFoundError: [Errno 2] No such file or directory: '/nonexistent/config.json'",
}

# What a row may leave, and why.
LEFT = {
    "cleaned": "what the script made, to the package's clean-up process, which removes it once the script's "
               "process has ended: a SIGKILLed process, or one that ends by os._exit, cleans nothing up itself",
}

# The main thread in "code" talks to the ECU and sleeps; "sniff" and "sr1"
# wait for an answer that never comes, "retry" in a loop that sniffs again
# when scapy returns nothing; "threads": a thread of the script's keeps the
# ECU busy after the main thread's last line; "atexit": the script's exit
# handler waits; "pool-hook": a thread pool's exit hook waits for its task.
# In "pool" the worker's ECU runs on in the worker, whose pool is ended by
# the script's `with` (or, killed, by the pool's pipe that closes).
# "package-exit": the script stops its ECU with SIGSTOP before its last
# line, so the package's exit handler waits for the end that stops it.
# "long-sleep": the main thread blocks the ending signals and sleeps for an
# hour, and a thread of the script's takes them; "proc-wait": the main
# thread waits for the ECU's process to end (Popen.wait()); "own-sigint":
# the script sets its own SIGINT handler; "idle": the main thread sleeps in
# a loop while a worker ("process-fork", "process-spawn": a Process, ended
# by the script's `with`; "pool-fork", "pool-spawn": as "pool") holds its ECU.
# "closed-pool": a pool's worker starts an ECU, and the pool is closed and
# joined (its worker ends by itself).
ROWS = [
    #   way                where        started       exit ran                                stderr   left
    # -- the script ends by itself: its threads are served, then the ECUs stop
    Row("last line",       "code",      "ecu",        0,   "finally with atexit"),
    Row("last line",       "code",      "bridge",     0,   "finally with atexit"),
    Row("last line",       "code",      "netns",      0,   "finally with atexit"),
    Row("last line",       "threads",   "thread",     0,   "finally with answered atexit"),
    Row("last line",       "threads",   "sniffer",    0,   "finally with sniffed atexit"),
    Row("last line",       "code",      "process",    0,   "worker-gone finally with atexit"),
    Row("last line",       "code",      "pool",       0,   "finally worker-gone with atexit"),
    Row("exception",       "code",      "bridge",     1,   "finally with atexit",             "trace"),
    Row("exception",       "threads",   "thread",     1,   "finally with answered atexit",    "trace"),
    Row("exception",       "code",      "veth",       1,   "finally with atexit",             "trace"),
    Row("sys.exit(3)",     "code",      "netns",      3,   "finally with atexit"),
    Row("sys.exit(3)",     "threads",   "thread",     3,   "finally with answered atexit"),
    # -- Ctrl-C: the script's KeyboardInterrupt while its main thread runs, in a tester's wait too; uncaught,
    #    it kills the ECUs and Python's exit goes on (every exit handler runs) and ends by SIGINT; once the main
    #    thread has left the script's code, it ends it all at once (no exit handler runs)
    Row("Ctrl-C",          "code",      "ecu",        -2,  "finally with atexit"),
    Row("Ctrl-C",          "code",      "netns",      -2,  "finally with atexit"),
    Row("Ctrl-C, caught",  "code",      "ecu",        0,   "caught finally with atexit"),
    Row("Ctrl-C",          "sniff",     "bridge",     -2,  "finally with atexit"),
    Row("Ctrl-C",          "sr1",       "bridge",     -2,  "finally with atexit"),
    Row("Ctrl-C",          "threads",   "thread",     -2,  "finally with"),
    Row("Ctrl-C",          "atexit",    "ecu",        -2,  "finally with atexit"),
    Row("Ctrl-C",          "pool-hook", "ecu",        -2,  "finally with"),
    # -- SIGTERM, SIGHUP in the script's code: the ECUs killed, SystemExit(128 + signal); later: at once
    Row("SIGTERM",         "code",      "ecu",        143, "finally with atexit"),
    Row("SIGTERM",         "code",      "netns",      143, "finally with atexit"),
    Row("SIGTERM",         "code",      "thread",     143, "finally with lost atexit"),
    Row("SIGTERM",         "code",      "daemon",     143, "finally with atexit"),
    Row("SIGTERM, caught", "code",      "ecu",        143, "caught",                          "line"),
    Row("SIGTERM",         "sniff",     "bridge",     143, "finally with atexit"),
    Row("SIGTERM",         "threads",   "thread",     143, "finally with"),
    Row("SIGTERM",         "pool-hook", "bridge",     143, "finally with"),
    Row("SIGHUP",          "code",      "bridge",     129, "finally with atexit"),
    Row("SIGHUP",          "sr1",       "bridge",     129, "finally with atexit"),
    Row("SIGHUP",          "threads",   "netns-open", 129, "finally with"),
    Row("SIGHUP",          "atexit",    "ecu",        129, "finally with atexit"),
    # -- two signals: the second ends it all at once, with a line
    Row("Ctrl-C, again",   "retry",     "own-socket", -2,  "sniffed",                         "line"),
    Row("SIGTERM, again",  "code",      "netns",      143, "finally",                         "line"),
    Row("SIGTERM, Ctrl-C", "code",      "bridge",     143, "finally",                         "line"),
    Row("Ctrl-C+Ctrl-C",   "code",      "bridge",     -2,  "?",                               "any"),
    Row("SIGHUP+SIGHUP",   "code",      "ecu",        129, "?",                               "any"),
    # -- SIGKILL: nothing of the script's runs any more; the package's clean-up process removes what it made
    Row("SIGKILL",         "code",      "ecu",        -9,  "",                                "quiet", "cleaned"),
    Row("SIGKILL",         "code",      "netns",      -9,  "",                                "quiet", "cleaned"),
    Row("SIGKILL",         "code",      "pool",       -9,  "",                                "quiet", "cleaned"),
    Row("SIGKILL",         "code",      "veth",       -9,  "",                                "quiet", "cleaned"),
    Row("SIGKILL, first folder", "start", "ecu",      -9,  "",                                "quiet", "cleaned"),
    Row("SIGKILL, first folder", "start", "bridge",   -9,  "",                                "quiet", "cleaned"),
    Row("SIGKILL, first folder", "start", "pool",     -9,  "",                                "quiet", "cleaned"),
    # -- a signal while `ip netns del` runs, in the `with` block's exit, in close(), in the package's end
    #    for a TestNetwork left open: what the signal runs deletes the namespaces
    Row("SIGTERM",         "net-with",  "netns",      143, "finally with atexit"),
    Row("Ctrl-C",          "net-with",  "netns",      -2,  "finally with atexit"),
    Row("SIGTERM",         "net-close", "netns-open", 143, "finally with atexit"),
    Row("Ctrl-C",          "net-end",   "netns-open", -2,  "finally with atexit"),
    Row("SIGHUP",          "net-end",   "netns-open", 129, "finally with atexit"),
    # -- os._exit: the script's process cleans nothing up
    Row("os._exit(5)",     "code",      "netns",      5,   "",                                "quiet", "cleaned"),
    # -- what only one row shows: a SIGKILL while `ip netns del` runs (the namespaces stay the clean-up
    #    process's until they are gone); a peer process, and an ECU that no parent-death signal ends, which
    #    only the clean-up process ends; the package's clean-up after the script's own, not counted in its 5 s
    Row("SIGKILL",         "net-with",  "netns",       -9,  "finally",                        "quiet", "cleaned"),
    Row("SIGKILL",         "code",      "netns-peer",  -9,  "",                               "quiet", "cleaned"),
    Row("SIGKILL",         "code",      "unsignalled", -9,  "",                               "quiet", "cleaned"),
    Row("SIGTERM, slow finally", "code", "ecu",        143, "finally with atexit"),
    # -- signals and the script's own handling of them: asyncio's loop, its own handler, a descriptor taken
    #    before the package's import; an ECU first started by another thread; a thread of the script's that
    #    fails once the ECU is killed (quiet when the kill caused it, and on an OSError in python-can's or scapy's
    #    code, whoever's the bus; its own error shown); the package's exit handler
    Row("SIGTERM",         "asyncio",       "ecu",           143, "finally with atexit"),
    Row("Ctrl-C",          "asyncio",       "ecu",           -2,  "finally with atexit"),
    Row("SIGTERM",         "asyncio",       "loop-handlers", 0,   "loop finally with atexit"),
    Row("SIGTERM",         "asyncio-after", "ecu",           143, "finally with atexit"),
    Row("SIGTERM",         "asyncio-after", "loop-handlers", 143, "finally with atexit"),
    Row("SIGHUP",          "asyncio-after", "loop-handlers", 129, "finally with atexit"),
    Row("Ctrl-C",          "asyncio-after", "loop-handlers", -2,  "finally with atexit"),
    Row("SIGTERM, own handler", "code",     "own-handler",   0,   "own own finally with atexit"),
    Row("SIGTERM",         "code",          "wakeup-taken",  143, "finally with atexit"),
    Row("SIGTERM, caught", "code",          "wakeup-taken",  143, "caught",                    "line"),
    Row("SIGTERM",         "code",          "ecu-thread",    143, "finally with atexit"),
    Row("Ctrl-C",          "code",          "ecu-thread",    -2,  "finally with atexit"),
    Row("SIGTERM",         "code",          "reader",        143, "finally with atexit"),
    Row("SIGHUP",          "code",          "reader",        129, "finally with atexit"),
    Row("SIGTERM",         "code",          "rewrapping",    143, "finally with atexit"),
    Row("SIGTERM",         "code",          "reconnect",     143, "finally with atexit"),
    Row("SIGTERM",         "code",          "own-error",     143, "finally with atexit",       "thread-trace"),
    Row("SIGTERM",         "code",          "own-bus-error", 143, "finally with atexit"),
    Row("SIGTERM",         "package-exit",  "ecu",           143, "finally with atexit"),
    Row("Ctrl-C",          "package-exit",  "ecu",           -2,  "finally with atexit"),
    Row("SIGTERM",         "package-exit",  "bridge",        143, "finally with atexit"),
    Row("last line",       "atexit-thread", "ecu",           0,   "finally with atexit"),
    # -- what the rule relies on: a signal that another thread takes while the main thread sleeps, or that
    #    lands while it waits for an ECU's process, is acted on; the script's own handler is left to run; the
    #    script's 5 s count from the end of the package's clean-up; a worker, forked or spawned, ends with its
    #    own end or signal and leaves the parent's ECU and folder alone
    Row("SIGTERM",         "long-sleep",  "ecu",           143, "finally with atexit"),
    Row("Ctrl-C",          "long-sleep",  "ecu",           -2,  "finally with atexit"),
    Row("SIGTERM",         "proc-wait",   "ecu",           143, "finally with atexit"),
    Row("Ctrl-C, own handler", "own-sigint", "ecu",        0,   "own own finally with atexit"),
    Row("SIGTERM, slow clean-ups", "code", "ecu",          143, "finally with atexit"),
    Row("last line",       "code",        "closed-pool",   0,   "worker-gone finally with atexit"),
    Row("Ctrl-C",          "idle",        "process-fork",  -2,  "finally worker-gone with atexit",    "worker-trace"),
    Row("Ctrl-C",          "idle",        "process-spawn", -2,  "finally worker-gone with atexit",    "worker-trace"),
    Row("Ctrl-C",          "idle",        "pool-fork",     -2,  "finally worker-gone with atexit",    "worker-trace"),
    Row("Ctrl-C",          "idle",        "pool-spawn",    -2,  "finally worker-gone with atexit",    "worker-trace"),
    Row("SIGTERM",         "idle",        "process-fork",  143, "finally worker-gone parent-killed with atexit"),
    Row("SIGTERM",         "idle",        "process-spawn", 143, "finally worker-gone parent-killed with atexit"),
    Row("SIGTERM",         "idle",        "pool-fork",     143, "finally worker-gone parent-killed with atexit"),
    Row("SIGTERM",         "idle",        "pool-spawn",    143, "finally worker-gone parent-killed with atexit"),
]

# Rows run at once: each mostly waits for its script, but a script's start
# takes a second or two of CPU (its imports, its ECU's start, its clean-up
# process's): on few cores the starts of rows run at once would crowd each
# other out. One row for each core this test may run on, four at most.
PARALLEL = max(1, min(4, len(os.sched_getaffinity(0))))


def namespaces():
    out = subprocess.run(["ip", "netns", "list"], capture_output=True, text=True, check=True).stdout
    return {line.split()[0] for line in out.splitlines() if line.strip()}


class Script:
    """A row's script, running: its standard output read line by line."""

    def __init__(self, row, folder):
        self.row = row
        self.tmp = os.path.join(folder, "tmp")  # the script's TMPDIR: its ECUs' folders
        os.mkdir(self.tmp)
        path = os.path.join(folder, "script.py")
        with open(path, "w", encoding="utf-8") as f:
            f.write(SCRIPT)
        env = ends.package_env()
        env["TMPDIR"] = self.tmp
        self.cleaner_log = os.path.join(folder, "cleaner.log")  # what the package's clean-up processes did
        env["VECU_CLEANER_LOG"] = self.cleaner_log
        # A session of its own: what it leaves is found by the session.
        self.proc = ends.start_script([sys.executable, path, row.started, row.where, WAYS[row.way][0]], cwd=folder,
                                      env=env, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                                      stderr=subprocess.PIPE)
        self.lines = queue.Queue()
        self.awaited = None    # the line the test waits for
        self.started_at = time.monotonic()
        self.sent_at = None    # when the test sent its last signal
        self.exited_at = None  # when the test saw the script's process end
        self.seen = {}         # when each line of standard output came first
        self.out = []
        self.err = []
        self.ended = None
        self.readers = [threading.Thread(target=self._read, args=(self.proc.stdout, True)),
                        threading.Thread(target=self._read, args=(self.proc.stderr, False))]
        for t in self.readers:
            t.start()

    def _read(self, stream, is_out):
        for line in stream:
            line = line.decode(errors="replace").rstrip("\n")
            (self.out if is_out else self.err).append(line)
            if is_out:
                self.seen.setdefault(line, time.monotonic())
                self.lines.put(line)
        if is_out:
            self.lines.put(None)

    def until(self, wanted):
        """Reads up to the line `wanted`: False when the script ended before
        it (queue.Empty when no line came in GUARD_S)."""
        self.awaited = wanted
        while True:
            line = self.lines.get(timeout=ends.GUARD_S)
            if line is None:
                self.lines.put(None)
                return False
            if line == wanted:
                return True

    def hung(self, what):
        """What is wrong with a script that printed nothing in time or did
        not end: where it is (ends.abort(): the stacks of its threads on its
        standard error) and all its output."""
        how = ends.abort(self.proc)
        self.end()
        return [f"{what} ({time.monotonic() - self.started_at:.0f} s after its start); {how}",
                "standard output:\n  " + ("\n  ".join(self.out) or "(nothing)"),
                "standard error:\n  " + ("\n  ".join(self.err) or "(nothing)")]

    def send(self, sig):
        self.sent_at = time.monotonic()
        with contextlib.suppress(ProcessLookupError):
            if sig == CTRL_C:
                os.killpg(self.proc.pid, signal.SIGINT)
            else:
                self.proc.send_signal(sig)

    def ecus(self):
        """(who, pid, start time, folder) of each ECU the script said it started."""
        found = []
        for line in self.out:
            if line.startswith("ecu "):
                _, who, pid, start, folder = line.split()
                found.append((who, int(pid), int(start), folder))
        return found

    def cleaner_lines(self):
        with contextlib.suppress(FileNotFoundError), open(self.cleaner_log, encoding="utf-8") as f:
            return f.read().splitlines()
        return []

    def wait_for_cleaners(self):
        """Until the package's clean-up processes (one per process of the
        script's that made something) have ended: those still running. Each
        is found by its line in the log and, should it not have run so far
        (the script does not wait for that), by the log its environment names."""
        pids = {int(line.split()[1]) for line in self.cleaner_lines() if line.startswith("pid ")}
        entry = f"VECU_CLEANER_LOG={self.cleaner_log}".encode()
        for pid in filter(str.isdigit, os.listdir("/proc")):
            with contextlib.suppress(OSError), open(f"/proc/{pid}/cmdline", "rb") as cmdline, \
                    open(f"/proc/{pid}/environ", "rb") as environ:
                args = cmdline.read().split(b"\0")
                if len(args) > 2 and args[2].endswith(b"/vecuclient/cleaner.py") and \
                        entry in environ.read().split(b"\0"):
                    pids.add(int(pid))
        return [pid for pid in sorted(pids) if not ends.wait_gone(pid)]

    def end(self):
        """Kills what is left of the script's session, deletes its
        namespaces and reads its output to the end: {pid: (start time,
        command line)} of the processes that were still running."""
        if self.ended is not None:
            return self.ended
        sid = self.proc.pid
        self.ended = {pid: (ends.start_time(pid), command) for pid, command in ends.session_processes(sid).items()}
        for pid in self.ended:
            with contextlib.suppress(ProcessLookupError):
                os.kill(pid, signal.SIGKILL)
        self.proc.wait()
        for t in self.readers:
            t.join()
        self.proc.stdout.close()
        self.proc.stderr.close()
        self.namespaces = {f"vecu{sid}e", f"vecu{sid}p"} & namespaces()  # its TestNetwork's
        for ns in self.namespaces:
            subprocess.run(["ip", "netns", "del", ns], capture_output=True, check=True)
        return self.ended


def judge(row, script, left_running):
    """What is wrong with how the row's script ended: a list of lines.
    `left_running`: {pid: (start time, command line)} of its session's
    processes that ran on after it (Script.end())."""
    problems = []
    proc = script.proc
    if proc.returncode != row.exit and not (proc.returncode == IN_TEARDOWN.get(row.way)
                                            and "mark exit-handlers-done" in script.out):
        problems.append(f"exit code {proc.returncode}, not {row.exit}")
    marks = sorted(line.split()[1] for line in script.out if line.startswith("mark "))
    if row.ran != "?" and marks != sorted(row.ran.split()):
        problems.append(f"ran {' '.join(marks) or 'nothing'}, not {row.ran or 'nothing'}")
    err = [line for line in script.err if not line.startswith("WARNING: ")]  # scapy's
    if row.stderr == "worker-trace":
        err = without_worker_interrupts(err)
    text = "\n".join(err)
    if row.stderr in TRACES:
        if "Traceback" not in text or err[-1] != TRACES[row.stderr]:
            problems.append(f"no traceback of the script's exception ({TRACES[row.stderr]})")
    elif "Traceback" in text or "Exception ignored" in text:
        problems.append("a traceback")
    elif row.stderr in ("quiet", "worker-trace") and err:
        problems.append("standard error not empty")
    elif row.stderr == "line" and (len(err) != 1 or not err[0].startswith("vecuclient: ")):
        problems.append("not one line of the package's on standard error")

    left = set(row.left.split())
    ecus = script.ecus()
    for who, pid, start, _ in ecus:
        if left_running.get(pid, (None,))[0] == start:
            problems.append(f"the {who}'s ECU ran on")
    others = sorted(command for pid, (_, command) in left_running.items() if pid not in {pid for _, pid, _, _ in ecus})
    if others:
        problems.append(f"processes ran on: {others}")
    folders = set(os.listdir(script.tmp))
    if folders:
        problems.append(f"folders left: {sorted(folders)}")
    if script.namespaces:
        problems.append(f"namespaces left: {sorted(script.namespaces)}")
    removed = [line for line in script.cleaner_lines() if line.startswith("removed ")]
    if removed and "cleaned" not in left:
        problems.append(f"the clean-up process had to remove: {removed}")
    problems += how_it_ended(row, script, err)
    if problems:
        problems.append("standard output:\n  " + "\n  ".join(script.out))
        problems.append("standard error:\n  " + "\n  ".join(script.err[-15:]))
    return problems


# How long a script may take to end after the test's last signal (or, when
# the test sends none, after its `finally`, where it has one): the longest
# path, the 5 s a script has after a SIGTERM (plus the package's clean-up),
# with every core busy. It tells a bound that holds from one that does not
# (a 60 s one); which path ended the script is told by what ran and by the
# line.
END_LIMIT_S = 15

# A second signal sent straight after the first lands in Python's teardown
# when the script's end was over by then (its last exit handler had
# returned): Python has given the signals their default action back, and
# the process is killed by it (the exit code in place of the row's).
IN_TEARDOWN = {"SIGHUP+SIGHUP": -signal.SIGHUP}

# The package's line, for the rows that expect one.
LINES = {
    "Ctrl-C, again": r"^vecuclient: a second Ctrl-C within 5 s: the script ends now$",
    "SIGTERM, caught": r"^vecuclient: the script has not ended 5 s after SIGTERM: it ends now$",
    "SIGTERM, again": r"^vecuclient: SIGTERM while the script ends on SIGTERM: it ends now$",
    "SIGTERM, Ctrl-C": r"^vecuclient: SIGINT while the script ends on SIGTERM: it ends now$",
}

# Where the main thread runs the script's own code when the test's signal comes.
IN_CODE = ("code", "sniff", "sr1", "retry", "long-sleep", "proc-wait", "idle", "asyncio", "asyncio-after")


def without_worker_interrupts(err):
    """Standard error without the tracebacks multiprocessing prints of a
    worker that a Ctrl-C ended ("Process NAME:", the traceback, "KeyboardInterrupt")."""
    kept = []
    i = 0
    while i < len(err):
        if re.fullmatch(r"Process \S+:", err[i]) and i + 1 < len(err) and err[i + 1].startswith("Traceback "):
            end = i + 2
            while end < len(err) and err[end].startswith(" "):
                end += 1
            if end < len(err) and err[end] == "KeyboardInterrupt":
                i = end + 1
                continue
        kept.append(err[i])
        i += 1
    return kept


def how_it_ended(row, script, err):
    """What is wrong with the time the script took to end, the package's
    line, and the state of the ECU that the script's clean-up found after a
    SIGTERM or SIGHUP in its code (the ECU killed, its folder removed)."""
    problems = []
    start = script.sent_at or script.seen.get("mark finally")
    took = script.exited_at - (start or script.exited_at)
    if took > END_LIMIT_S:
        problems.append(f"ended {took:.1f} s after the test's last signal (or its `finally`), "
                        f"not within {END_LIMIT_S} s")
    if row.stderr == "line" and row.way in LINES and not (err and re.match(LINES[row.way], err[0])):
        problems.append(f"not the line {LINES[row.way]!r}")
    signals = WAYS[row.way][1]
    if signals and signals[0][1] in (signal.SIGTERM, signal.SIGHUP) and row.where in IN_CODE and row.exit in (143, 129):
        states = [line for line in script.out if line.startswith("state ")]
        found = [line for line in states if not line.endswith(" killed removed")]
        if found or ("finally" in row.ran.split() and not any(line.startswith("state finally ") for line in states)):
            problems.append(f"the ECU not killed and removed when the script's clean-up ran: {found}")
    return problems


def run_row(row):
    """The row's script run and ended its way: what is wrong."""
    folder = tempfile.mkdtemp(prefix="vecu-table-")
    script = None
    try:
        script = Script(row, folder)
        for line, sig in WAYS[row.way][1]:
            if line is not None and not script.until(line):
                break  # it ended before; what it did is judged below
            script.send(sig)
        try:
            script.proc.wait(ends.GUARD_S)
        except subprocess.TimeoutExpired:
            return script.hung(f"the script did not end in {ends.GUARD_S} s")
        script.exited_at = time.monotonic()
        # multiprocessing's resource tracker (of a spawning script) ends once the script's end of its pipe closes;
        # a process that is ending already shows no command line any more (its memory is gone); the `ip netns
        # del` that ready_when_deleting() holds ends once it sees the script gone.
        held = os.path.join(folder, "bin", "ip")
        for pid, command in ends.session_processes(script.proc.pid).items():
            if "resource_tracker" in command or held in command or not command:
                ends.wait_gone(pid)
        running = script.wait_for_cleaners()  # what they remove is gone once they have ended
        if running:
            return [f"the clean-up processes {running} did not end in {ends.GUARD_S} s"]
        if row.way.startswith("SIGKILL"):  # what dies by it dies after the script
            for pid in ends.session_processes(script.proc.pid):
                ends.wait_gone(pid)
        # What runs on is ended before the output is read to its end (it may hold the pipes).
        left_running = script.end()
        return judge(row, script, left_running)
    except queue.Empty:
        return script.hung(f"the script printed no line in {ends.GUARD_S} s, waited for {script.awaited!r}")
    finally:
        if script is not None:
            script.end()
        shutil.rmtree(folder, ignore_errors=True)


class ScriptEndTableTest(unittest.TestCase):
    def test_every_way_a_script_ends(self):
        with concurrent.futures.ThreadPoolExecutor(PARALLEL) as pool:
            results = list(pool.map(run_row, ROWS))
        for row, problems in zip(ROWS, results):
            with self.subTest(str(row)):
                if problems:
                    self.fail("\n".join(problems))


if __name__ == "__main__":
    unittest.main()
