"""The package's clean-up process (vecuclient.cleaner): what it kills and
removes once the process that told it has ended, and what keeps it working
when things go wrong around it: a process id used again, the terminal's
signals, a clean-up process that died or hangs at its start, a forked
child, a thread in a test network's namespace, an `ip` that never ends.
Each script is ended by SIGKILL, so that only the clean-up process removes
anything. And `netns.py cleanup`, the command for what is left, run from
inside what it removes."""

import contextlib
import io
import os
import select
import signal
import subprocess
import sys
import tempfile
import threading
import time
import unittest
from unittest import mock

import script_end as ends
from vecuclient import cleaner, netns

GUARD_S = ends.GUARD_S

# Starts an ECU (in the namespace argv[1] names, when given, joined by the
# main thread first), says "ecu PID FOLDER CLEANER-PID", and once it reads
# a line starts another and says the same; then waits. SIGPIPE is left at
# its default: a write to a clean-up process that died must not end it.
# argv[2] "fork": a forked child starts the second ECU and waits.
REPLACED_SCRIPT = r'''
import os
import signal
import sys
import time

from vecuclient import lifetime, netns
from vecuclient.ecu import start_vecu

signal.signal(signal.SIGPIPE, signal.SIG_DFL)
if sys.argv[1] != "-":
    netns._setns(f"/run/netns/{sys.argv[1]}")


def started():
    ecu = start_vecu(directed=True)
    print("ecu", ecu.proc.pid, ecu.workdir, lifetime._cleaner.pid, flush=True)
    return ecu


first = started()
sys.stdin.readline()
if sys.argv[2] == "fork" and os.fork() == 0:
    second = started()
    time.sleep(3600)
if sys.argv[2] != "fork":
    second = started()
time.sleep(3600)
'''


# A test network, and a thread of the script in its peer_run() of a
# `sleep`; says "net CLEANER-PID" and waits for the test's signal.
PEER_RUN_SCRIPT = r'''
import threading
import time

from vecuclient import lifetime, netns

net = netns.TestNetwork().create()
threading.Thread(target=net.peer_run, args=(["sleep", "3600"],), kwargs={"timeout": 7200}).start()
print("net", lifetime._cleaner.pid, flush=True)
time.sleep(3600)
'''

# A shell opened in a stale peer namespace (as one does to debug it, with
# `ip netns exec`), with a leftover of the network running in it, that runs
# `netns.py cleanup` and then says how its children ended and whether the
# namespace's name is left. It runs in a mount namespace of its own whose
# /run (and so /run/netns) holds only the test's namespace, so the command
# sees no other process's networks. argv: the namespace's name, netns.py,
# python.
STALE_SHELL = r'''
set -e
mount -t tmpfs vecu-test /run
mkdir /run/netns
ip netns add "$1"
exec ip netns exec "$1" sh -c '
sleep 3600 &
leftover=$!
set +e
"$0" "$1" cleanup
echo "cleanup $?"
wait $leftover
echo "leftover $?"
test -e "/run/netns/$2" && echo "name left" || echo "name gone"
' "$3" "$2" "$1"
'''

# What the package started in a test network's namespace is gone this long
# after the script's end at the latest (a guard: the process decides).
NETWORK_END_S = 10


def running(pid, start):
    return ends.start_time(pid) == start


class CleanerTest(unittest.TestCase):
    run_script = ends.ScriptEndTest.run_script
    read_line = ends.ScriptEndTest.read_line
    read_until = ends.ScriptEndTest.read_until
    fail_hung = ends.ScriptEndTest.fail_hung
    end = staticmethod(ends.ScriptEndTest.end)

    def setUp(self):
        folder = tempfile.mkdtemp(prefix="vecu-cleaner-")
        self.addCleanup(subprocess.run, ["rm", "-rf", folder])
        self.log = os.path.join(folder, "log")
        saved = os.environ.get(cleaner.LOG_ENV)
        os.environ[cleaner.LOG_ENV] = self.log
        self.addCleanup(lambda: os.environ.pop(cleaner.LOG_ENV) if saved is None
                        else os.environ.update({cleaner.LOG_ENV: saved}))
        self.tmp = folder

    def removed(self):
        with open(self.log, encoding="utf-8") as f:
            return sorted(line.split(" ", 1)[1] for line in f.read().splitlines() if line.startswith("removed "))

    def wait_running(self, pid):
        """Until clean-up process `pid` runs (the script does not wait for
        that): it has said so in the log, its signals and namespace set."""
        deadline = time.monotonic() + GUARD_S
        while True:
            with contextlib.suppress(FileNotFoundError), open(self.log, encoding="utf-8") as f:
                if f"pid {pid}" in f.read().splitlines():
                    return
            self.assertLess(time.monotonic(), deadline, f"the clean-up process did not run in {GUARD_S} s")
            time.sleep(0.01)

    def ecu(self, proc):
        """(pid, start time, folder, clean-up process id) of the script's next "ecu" line."""
        _, pid, folder, cleaner_pid = self.read_line(proc).split()
        ecu = (int(pid), ends.start_time(int(pid)), folder, int(cleaner_pid))
        self.assertTrue(running(*ecu[:2]) and os.path.isdir(folder))
        return ecu

    def assert_removed_after_sigkill(self, proc, cleaner_pid, *ecus):
        proc.kill()
        proc.wait()
        self.assertTrue(ends.wait_gone(cleaner_pid), f"the clean-up process did not end in {GUARD_S} s")
        for pid, start, folder, _ in ecus:
            self.assertFalse(running(pid, start), "an ECU runs on")
            self.assertFalse(os.path.exists(folder), "an ECU's folder is left")

    def test_it_kills_only_the_process_it_was_told_of_and_takes_no_terminal_signal(self):
        # Two processes of this test: one told with its start time, one as
        # though its process id were another's now (started again since);
        # a folder told, one told and then said removed.
        link = cleaner.Link()
        told, reused = (subprocess.Popen(["sleep", "600"]) for _ in range(2))
        for p in (told, reused):
            self.addCleanup(p.wait)
            self.addCleanup(p.kill)
        link.add_process(told.pid)
        link.add("process", reused.pid, ends.start_time(reused.pid) + 1)
        left, kept = (tempfile.mkdtemp(dir=self.tmp) for _ in range(2))
        link.add("folder", left)
        link.drop(link.add("folder", kept))
        # What reaches it as the script's terminal closes or is interrupted
        # changes nothing: it still removes what it was told of, after them.
        self.wait_running(link.pid)
        for sig in (signal.SIGINT, signal.SIGHUP):
            os.kill(link.pid, sig)
        link.close()
        self.assertEqual(link._proc.wait(GUARD_S), 0)
        self.assertEqual(told.wait(GUARD_S), -signal.SIGKILL)
        self.assertIsNone(reused.poll())
        self.assertFalse(os.path.exists(left))
        self.assertTrue(os.path.isdir(kept))
        self.assertEqual(self.removed(), sorted([f"process {told.pid}", f"folder {left}"]))

    def test_what_is_told_before_the_script_goes_is_removed_though_it_is_read_after(self):
        # The script never reads the clean-up process's ready byte: when its
        # end closes (or the kernel closes it at a SIGKILL), the clean-up
        # process's next read reports the connection reset once, ahead of
        # what it has not read yet. Held here (SIGSTOP) from the moment the
        # byte is sent, it reads the second folder only after the close.
        link = cleaner.Link()
        first, second = (tempfile.mkdtemp(dir=self.tmp) for _ in range(2))
        link.add("folder", first)
        self.wait_running(link.pid)
        self.assertTrue(select.select([link._sock], [], [], GUARD_S)[0], "no ready byte")
        os.kill(link.pid, signal.SIGSTOP)
        try:
            link.add("folder", second)
            link.close()
        finally:
            os.kill(link.pid, signal.SIGCONT)
        self.assertEqual(link._proc.wait(GUARD_S), 0)
        self.assertEqual([os.path.exists(first), os.path.exists(second)], [False, False])
        self.assertEqual(self.removed(), sorted([f"folder {first}", f"folder {second}"]))

    def test_a_clean_up_process_that_stops_reading_is_replaced_and_the_script_goes_on(self):
        # Held (SIGSTOP) once it runs, it reads nothing more: the script's
        # send that finds no room left in the socket waits out the send
        # time-out (shortened here from its 60 s), then the held one is
        # killed, and a new one is started and told what is recorded: the
        # folder, which it removes.
        self.enterContext(mock.patch.object(cleaner, "_SEND_S", 1.0))
        link = cleaner.Link()
        self.addCleanup(link.close)
        folder = tempfile.mkdtemp(dir=self.tmp)
        link.add("folder", folder)
        self.wait_running(link.pid)
        self.assertTrue(select.select([link._sock], [], [], GUARD_S)[0], "no ready byte")
        held = link.pid
        pidfd = os.pidfd_open(held)
        self.addCleanup(os.close, pidfd)
        self.addCleanup(self.kill_by_pidfd, pidfd)  # lets a send that hangs go on
        os.kill(held, signal.SIGSTOP)

        def fill():  # records of folders never made, until the socket is full
            for i in range(100000):
                if link.pid != held:
                    return
                link.add("folder", os.path.join(self.tmp, f"never-made-{i:06d}-" + "x" * 200))

        filler = threading.Thread(target=fill, daemon=True)
        filler.start()
        filler.join(GUARD_S)
        self.assertFalse(filler.is_alive(), "a send to a clean-up process that reads nothing hangs the script")
        self.assertNotEqual(link.pid, held)
        self.assertTrue(select.select([pidfd], [], [], GUARD_S)[0], "the held clean-up process was not killed")
        link.close()
        self.assertEqual(link._proc.wait(GUARD_S), 0)
        self.assertFalse(os.path.exists(folder))

    @staticmethod
    def kill_by_pidfd(fd):
        with contextlib.suppress(ProcessLookupError):
            signal.pidfd_send_signal(fd, signal.SIGKILL)

    def test_an_ip_that_hangs_holds_it_no_longer_than_its_bound(self):
        # `ip` on the clean-up process's PATH never ends: each of its calls
        # is cut short, it names in one line what it could not remove,
        # removes the rest, and ends. (Its bound is about 30 s; the guard
        # here is generous, the line and the log decide.)
        ns = f"vecuhang{os.getpid()}"
        subprocess.run(["ip", "netns", "add", ns], check=True)
        self.addCleanup(subprocess.run, ["ip", "netns", "del", ns])
        bin_dir = os.path.join(self.tmp, "bin")
        os.mkdir(bin_dir)
        pids = os.path.join(self.tmp, "ip-pids")
        self.addCleanup(self.kill_listed, pids)
        with open(os.path.join(bin_dir, "ip"), "w", encoding="ascii") as f:
            f.write(f"#!/bin/sh\necho $$ >> {pids}\nexec sleep 3600\n")
        os.chmod(os.path.join(bin_dir, "ip"), 0o755)
        folder = tempfile.mkdtemp(dir=self.tmp)
        err_path = os.path.join(self.tmp, "stderr")
        with open(err_path, "wb") as err, \
                mock.patch.dict(os.environ, PATH=bin_dir + os.pathsep + os.environ["PATH"]), \
                mock.patch.object(cleaner, "_stderr_to_pass", return_value=err):
            link = cleaner.Link()
            link.add("netns", ns)
            link.add("folder", folder)
        self.addCleanup(lambda: link._proc.poll() is None and link._proc.kill())
        link.close()
        try:
            link._proc.wait(ends.GUARD_S)
        except subprocess.TimeoutExpired:
            self.fail(f"the clean-up process did not end in {ends.GUARD_S} s")
        with open(err_path, encoding="utf-8") as f:
            lines = f.read().splitlines()
        self.assertEqual(lines, [f"vecuclient: the clean-up after process {os.getpid()} could not remove: "
                                 f"netns {ns}"])
        self.assertEqual(self.removed(), [f"folder {folder}"])
        self.assertTrue(os.path.exists(f"/run/netns/{ns}"))

    @staticmethod
    def kill_listed(path):
        """Kills the processes whose ids the file `path` lists (the hanging `ip`s)."""
        with contextlib.suppress(FileNotFoundError), open(path, encoding="ascii") as f:
            for pid in f.read().split():
                with contextlib.suppress(ProcessLookupError):
                    os.kill(int(pid), signal.SIGKILL)

    def test_a_clean_up_process_that_died_is_replaced_and_told_everything(self):
        # The script's main thread runs in a namespace of this test's: each
        # clean-up process runs in the script's first one, from "/", with
        # no descriptor of the script's but its socket.
        ns = f"vecuclean{os.getpid()}"
        subprocess.run(["ip", "netns", "add", ns], check=True)
        self.addCleanup(subprocess.run, ["ip", "netns", "del", ns])
        subprocess.run(["ip", "-n", ns, "link", "set", "lo", "up"], check=True)
        proc = self.run_script(REPLACED_SCRIPT, ns, "-")
        first = self.ecu(proc)
        self.assert_alone(first[3], proc.pid)
        os.kill(first[3], signal.SIGKILL)
        self.assertTrue(ends.wait_gone(first[3]))
        proc.stdin.write(b"\n")
        second = self.ecu(proc)
        self.assertNotEqual(second[3], first[3])
        self.assert_alone(second[3], proc.pid)
        self.assertEqual(os.stat(f"/proc/{first[0]}/ns/net").st_ino, os.stat(f"/run/netns/{ns}").st_ino)
        self.assert_removed_after_sigkill(proc, second[3], first, second)
        # (The ECUs may have died by their parent-death signal first.)
        self.assertEqual([what for what in self.removed() if what.startswith("folder ")],
                         sorted(f"folder {ecu[2]}" for ecu in (first, second)))

    def test_one_that_hangs_at_its_start_is_replaced_and_told_everything_and_the_line_says_so(self):
        # The first clean-up process never runs (an executable that only
        # waits): it reads nothing, and the send that finds its socket full
        # waits out its bound (60 s; here, for the first one alone, 1 s).
        # The process is ended and another told everything; the line says
        # that, not that nothing removes what a SIGKILL leaves.
        stub = os.path.join(self.tmp, "python3")
        with open(stub, "w", encoding="ascii") as f:
            f.write("#!/bin/sh\nexec sleep 3600\n")
        os.chmod(stub, 0o755)
        told = tempfile.mkdtemp(dir=self.tmp)
        err = io.StringIO()
        with contextlib.redirect_stderr(err):
            with mock.patch.object(sys, "executable", stub), mock.patch.object(cleaner, "_SEND_S", 1.0):
                link = cleaner.Link()
                link.add("folder", told)
            hung = link._proc
            self.addCleanup(lambda: hung.poll() is None and hung.kill())
            for n in range(10000):  # the socket takes some dozens
                if link.pid != hung.pid:
                    break
                link.add("folder", os.path.join(self.tmp, f"not-made-{n}"))
        self.assertNotEqual(link.pid, hung.pid, "the clean-up process that hangs was never replaced")
        self.assertEqual(hung.wait(GUARD_S), -signal.SIGKILL)
        later = tempfile.mkdtemp(dir=self.tmp)
        link.add("folder", later)
        link.close()
        self.assertEqual(link._proc.wait(GUARD_S), 0)
        self.assertEqual(self.removed(), sorted([f"folder {told}", f"folder {later}"]))
        self.assertEqual(err.getvalue(), "vecuclient: the clean-up process hung at its start (it read nothing "
                                         "for 1 s): another has taken its place\n")

    def assert_alone(self, pid, script):
        """The clean-up process `pid` runs in the script's first namespace
        (this test's), in "/", and holds only /dev/null, one socket and the
        pidfds of the processes it was told of."""
        self.wait_running(pid)
        self.assertEqual(os.readlink(f"/proc/{pid}/ns/net"), os.readlink(f"/proc/{os.getpid()}/ns/net"))
        self.assertEqual(os.readlink(f"/proc/{pid}/cwd"), "/")
        # What it opens for a moment as it takes in what it is told (its log,
        # a process's start time) is waited out; what it keeps is not.
        deadline = time.monotonic() + GUARD_S
        while True:
            fds = {}
            for fd in os.listdir(f"/proc/{pid}/fd"):
                with contextlib.suppress(FileNotFoundError):  # closed since
                    fds[int(fd)] = os.readlink(f"/proc/{pid}/fd/{fd}")
            std = {fds.pop(fd, None) for fd in (0, 1, 2)}
            sockets = [target for target in fds.values() if target.startswith("socket:")]
            rest = set(fds.values()) - set(sockets)
            if (std, len(sockets), rest) == ({"/dev/null"}, 1, {"anon_inode:[pidfd]"}) or time.monotonic() > deadline:
                break
            time.sleep(0.01)
        self.assertEqual(std, {"/dev/null"})
        self.assertEqual(len(sockets), 1, fds)
        self.assertEqual(rest, {"anon_inode:[pidfd]"}, fds)
        self.assertNotEqual(os.getsid(pid), os.getsid(script))

    def test_a_forked_child_has_a_clean_up_process_of_its_own(self):
        # The parent's ends when the parent is killed, though its child runs
        # on; the child's when the child is.
        proc = self.run_script(REPLACED_SCRIPT, "-", "fork")
        parent = self.ecu(proc)
        proc.stdin.write(b"\n")
        child = self.ecu(proc)
        self.assertNotEqual(child[3], parent[3])
        with open(f"/proc/{child[3]}/stat", encoding="ascii") as f:
            child_pid = int(f.read().rsplit(")", 1)[1].split()[1])  # the clean-up process's parent
        self.assert_removed_after_sigkill(proc, parent[3], parent)
        self.assertTrue(running(*child[:2]) and os.path.isdir(child[2]), "the child's ECU was removed")
        os.kill(child_pid, signal.SIGKILL)
        self.assertTrue(ends.wait_gone(child[3]), f"the child's clean-up process did not end in {GUARD_S} s")
        self.assertFalse(running(*child[:2]) or os.path.exists(child[2]))

    def test_what_runs_in_a_test_networks_namespace_ends_with_the_network(self):
        # A peer_run() under way in a thread as the script ends: killed
        # (SIGKILL), only the clean-up process removes it; ended by SIGTERM,
        # the script's own end at once 5 s later would leave it.
        for sig in (signal.SIGKILL, signal.SIGTERM):
            with self.subTest(signal=sig.name):
                proc = self.run_script(PEER_RUN_SCRIPT)
                _, cleaner_pid = self.read_line(proc).split()
                peer_ns = f"vecu{proc.pid}p"
                pid = self.sleep_in(peer_ns)
                pidfd = os.pidfd_open(pid)
                self.addCleanup(os.close, pidfd)
                proc.send_signal(sig)
                self.assertTrue(select.select([pidfd], [], [], NETWORK_END_S)[0],
                                f"the peer_run() process runs on {NETWORK_END_S} s after the script's "
                                f"{sig.name}")
                if sig == signal.SIGKILL:
                    self.assertTrue(ends.wait_gone(int(cleaner_pid)))
                    self.assertIn(f"process {pid}", self.removed())
                else:  # a script that starts no ECU keeps SIGTERM's default action
                    self.assertEqual(proc.wait(GUARD_S), -sig)
                    self.assertTrue(ends.wait_gone(int(cleaner_pid)))
                self.assertFalse(os.path.exists(f"/run/netns/{peer_ns}"))

    def test_cleanup_run_from_a_shell_in_a_stale_namespace_spares_the_shell(self):
        # The command and the shell that runs it are in the namespace: they
        # stay (the namespace lives on, without its name, until they leave),
        # the leftover goes. No process runs with the id of the name.
        with open("/proc/sys/kernel/pid_max", encoding="ascii") as f:
            name = f"vecu{int(f.read())}p"
        run = subprocess.run(["unshare", "--mount", "--propagation", "private", "sh", "-c", STALE_SHELL, "-",
                              name, os.path.abspath(netns.__file__), sys.executable],
                             stdin=subprocess.DEVNULL, capture_output=True, text=True, timeout=GUARD_S)
        self.assertEqual((run.returncode, run.stdout),
                         (0, f"cleanup 0\nleftover {128 + signal.SIGKILL}\nname gone\n"), run.stderr)

    def sleep_in(self, ns):
        """The id of the `sleep` that runs in the namespace `ns`, once it does."""
        deadline = time.monotonic() + GUARD_S
        while True:
            pids = subprocess.run(["ip", "netns", "pids", ns], stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
                                  text=True).stdout.split()
            for pid in pids:
                with contextlib.suppress(FileNotFoundError, ProcessLookupError), \
                        open(f"/proc/{pid}/cmdline", "rb") as f:
                    if f.read().split(b"\0")[0] == b"sleep":
                        return int(pid)
            self.assertLess(time.monotonic(), deadline, f"no sleep ran in {ns} in {GUARD_S} s")
            time.sleep(0.01)


class TestNetworkDeleteTest(unittest.TestCase):
    @unittest.skipUnless(os.geteuid() == 0, "a test network needs root")
    def test_a_failed_step_of_delete_is_raised_once_every_step_has_run(self):
        # A Ctrl-C in the first namespace's deletion: the second one is
        # deleted all the same, and the Ctrl-C is the caller's.
        net = netns.TestNetwork().create()
        real = netns._ip

        def cut(*args, **kwargs):
            result = real(*args, **kwargs)
            if args[:3] == ("netns", "del", net.ecu_ns):
                raise KeyboardInterrupt
            return result

        with mock.patch.object(netns, "_ip", cut), self.assertRaises(KeyboardInterrupt):
            net.delete()
        for ns in (net.ecu_ns, net.peer_ns):
            self.assertFalse(os.path.exists(f"/run/netns/{ns}"), ns)

    @unittest.skipUnless(os.geteuid() == 0, "a test network needs root")
    def test_a_forked_child_leaves_its_parents_network_alone(self):
        # Refused by name, and left whole by the child's leaving its block.
        with netns.TestNetwork() as net:
            r, w = os.pipe()
            pid = os.fork()
            if pid == 0:
                try:
                    try:
                        net.delete()
                        os.write(w, b"deleted")
                    except ChildProcessError as e:
                        os.write(w, str(e).encode())
                    net.__exit__(None, None, None)
                finally:
                    os._exit(0)
            os.close(w)
            os.waitpid(pid, 0)
            with os.fdopen(r, "rb") as f:
                said = f.read().decode()
            self.assertIn(f"is process {os.getpid()}'s", said)
            self.assertIn(f"a forked child (process {pid})", said)
            for ns in (net.ecu_ns, net.peer_ns):
                self.assertTrue(os.path.exists(f"/run/netns/{ns}"), ns)


if __name__ == "__main__":
    unittest.main()
