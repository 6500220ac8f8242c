/*
 * Runs the current GoogleTest case again in a fresh process of the same executable. Parent and
 * child enter the same function: the child finds the case's full name in an environment variable
 * and gets true, while the parent spawns it, drains its output through a pipe, reaps it and judges
 * the result. A failed pipe or spawn is reported as a failure of the case.
 */
#include "OwnProcess.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

extern char** environ;

namespace unittest {
namespace {

// Names the case a process runs alone.
constexpr char kVariable[] = "VECU_TEST_OWN_PROCESS";

// The result points into the strings, so they must outlive it unchanged. The null at the end is
// the terminator posix_spawn needs.
std::vector<char*> Pointers(std::vector<std::string>& strings) {
  std::vector<char*> out;
  for (std::string& s : strings) out.push_back(s.data());
  out.push_back(nullptr);
  return out;
}

}  // namespace

bool InOwnProcess() {
  const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
  const std::string test = std::string(info->test_suite_name()) + "." + info->name();
  const char* alone = std::getenv(kVariable);
  if (alone != nullptr && test == alone) return true;

  // GoogleTest's variables stay with this process (a report file named in
  // GTEST_OUTPUT would be written over).
  std::vector<std::string> env;
  for (char** e = environ; *e != nullptr; ++e) {
    if (std::strncmp(*e, "GTEST_", 6) == 0 || std::strncmp(*e, kVariable, sizeof kVariable - 1) == 0) continue;
    env.emplace_back(*e);
  }
  env.push_back(std::string(kVariable) + "=" + test);
  std::vector<std::string> args = {"/proc/self/exe", "--gtest_filter=" + test, "--gtest_color=no"};

  int out[2];
  if (pipe2(out, O_CLOEXEC) != 0) {
    ADD_FAILURE() << "no pipe for the process of " << test << ": " << std::strerror(errno);
    return false;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
  posix_spawn_file_actions_adddup2(&actions, out[1], STDERR_FILENO);
  pid_t pid = 0;
  std::vector<char*> argv = Pointers(args);
  std::vector<char*> envp = Pointers(env);
  const int spawned = posix_spawn(&pid, "/proc/self/exe", &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  // While the parent keeps its write end open, the read loop below never sees end of file.
  close(out[1]);
  if (spawned != 0) {
    close(out[0]);
    ADD_FAILURE() << "the process of " << test << " did not start: " << std::strerror(spawned);
    return false;
  }
  std::string output;
  char buffer[4096];
  // Drained before waitpid: a child blocked on a full pipe would never exit.
  for (;;) {
    const ssize_t n = read(out[0], buffer, sizeof buffer);
    if (n > 0) {
      output.append(buffer, static_cast<std::size_t>(n));
    } else if (n == 0 || errno != EINTR) {
      break;
    }
  }
  close(out[0]);
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  // Exit code 0 is not enough, since a filter that matches no case can also end with it. The
  // case's own OK line proves it ran.
  const bool ran = output.find("[       OK ] " + test + " (") != std::string::npos;
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || !ran) {
    std::string how = "the case did not pass there";
    if (!WIFEXITED(status)) {
      how = "ended by signal " + std::to_string(WTERMSIG(status));
    } else if (WEXITSTATUS(status) != 0) {
      how = "exit code " + std::to_string(WEXITSTATUS(status));
    }
    ADD_FAILURE() << "in a process of its own (" << how << "):\n" << output;
  }
  return false;
}

}  // namespace unittest
