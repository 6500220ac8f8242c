// The assertion halt, run in a child process: interrupts masked first, one
// log line, then the child keeps spinning until it is killed.
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>

#include "Neighbours.h"
#include "woboVM.h"

namespace {

// Reads what the child reports until `records` NUL-terminated fields have
// arrived or the deadline passes.
std::string ReadReport(int fd, int fields) {
  std::string got;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  int seen = 0;
  while (seen < fields && std::chrono::steady_clock::now() < deadline) {
    pollfd p{fd, POLLIN, 0};
    // A timeout and a failed poll are both retried; the 100 ms limit lets the loop look at the
    // deadline again.
    if (poll(&p, 1, 100) <= 0) {
      continue;
    }
    char buf[4096];
    const ssize_t n = read(fd, buf, sizeof(buf));
    // Zero means that every write end is closed, as when the child has exited; what arrived so far
    // is still returned.
    if (n <= 0) {
      break;
    }
    // One read may bring part of a field or several fields, so terminators are counted rather than
    // reads.
    for (ssize_t i = 0; i < n; ++i) {
      if (buf[i] == '\0') {
        ++seen;
      }
    }
    got.append(buf, static_cast<std::size_t>(n));
  }
  return got;
}

struct Halted {
  std::string report;
  bool stillRunning = false;
};

Halted RunAssertInChild(unsigned long line, const std::string& file) {
  int fds[2];
  EXPECT_EQ(pipe(fds), 0);
  const pid_t child = fork();
  if (child == 0) {
    close(fds[0]);
    fakes::neighbours.reportFd = fds[1];
    vAssertCalled(line, file.c_str());
    _exit(3);  // only a debugger gets here
  }
  // While the parent held its own write end, the pipe would never report end of file after the
  // child's death.
  close(fds[1]);
  Halted h;
  h.report = ReadReport(fds[0], 2);
  close(fds[0]);
  // Gives a child whose assertion call returned the time to reach _exit and be noticed below.
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  int status = 0;
  // With WNOHANG a result of 0 means the child has not ended. An ended child is reaped by this
  // very call, so the second wait is only for one that was still running.
  h.stillRunning = waitpid(child, &status, WNOHANG) == 0;
  kill(child, SIGKILL);
  if (h.stillRunning) {
    EXPECT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
  }
  return h;
}

TEST(AssertionHalt, MasksInterruptsLogsOnceAndSpins) {
  const Halted h = RunAssertInChild(1234, "bsw/com/Com.cpp");
  // The terminators are appended as characters, since one inside a literal would cut the string
  // short.
  const std::string expected = std::string("D") + "E" + "VECU:" + '\0' +
                               "\nAssertion error at line: 1234 filename bsw/com/Com.cpp" + '\0';
  EXPECT_EQ(h.report, expected);
  EXPECT_TRUE(h.stillRunning);
}

TEST(AssertionHalt, AnOverlongFileNameIsCutSafely) {
  const std::string file(20000, 'f');
  const Halted h = RunAssertInChild(7, file);
  const std::string head = std::string("DE") + "VECU:" + '\0';
  // Stops the test on a report shorter than the head, for which substr below could throw.
  ASSERT_EQ(h.report.compare(0, head.size(), head), 0);
  // Drops the 8 bytes of the head and the closing terminator.
  const std::string text = h.report.substr(head.size(), h.report.size() - head.size() - 1);
  const std::string full = "\nAssertion error at line: 7 filename " + file;
  // The exact cut length is left open: some of the name must survive, some must be missing, and
  // what remains must be an unaltered prefix of the full line.
  EXPECT_GT(text.size(), std::string("\nAssertion error at line: 7 filename ").size());
  EXPECT_LT(text.size(), full.size());
  EXPECT_EQ(full.compare(0, text.size(), text), 0);
  EXPECT_TRUE(h.stillRunning);
}

}  // namespace
