/*
 * Checks how the command line becomes an Options value and a list of problems. Each case passes an
 * argument array to parseOptions, with the program name first, then looks at the fields and the
 * list. A malformed option is reported and otherwise ignored, so parsing always yields a usable
 * value.
 */
#include "Options.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using wobovm::Delivery;
using wobovm::Options;

// None of these arguments starts with "--vm-", so they are neither used nor reported; the last one
// lacks the dashes.
TEST(Options, DefaultsWhenNoneIsGiven) {
  std::vector<std::string> problems;
  const char* argv[] = {"vecu", "--other", "-x", "vm-port=1"};
  const Options o = wobovm::parseOptions(4, argv, problems);
  EXPECT_TRUE(problems.empty());
  EXPECT_EQ(o.port, 17185);
  EXPECT_EQ(o.bindAddress, "127.0.0.1");
  EXPECT_EQ(o.portFile, "");
  EXPECT_TRUE(o.server);
  EXPECT_EQ(o.delivery, Delivery::Async);
  EXPECT_EQ(o.runLimitMs, 0u);
  EXPECT_EQ(o.stopGraceMs, 10000u);
}

// Numbers are tried on both sides of their limits: port 65535 is accepted and 65536 is not, and
// 4294967296 is one more than 32 bits can hold. An option that needs a value is refused without
// one, and a plain switch is refused with one.
TEST(Options, EachOptionAndItsMalformedForms) {
  struct Case {
    const char* arg;
    bool ok;
    // Empty for malformed arguments; calling it then would throw, so it is used only when ok is
    // true.
    std::function<bool(const Options&)> check;
  };
  const std::vector<Case> cases = {
      {"--vm-port=0", true, [](const Options& o) { return o.port == 0; }},
      {"--vm-port=65535", true, [](const Options& o) { return o.port == 65535; }},
      {"--vm-port=65536", false, nullptr},
      {"--vm-port=-1", false, nullptr},
      {"--vm-port=12x", false, nullptr},
      {"--vm-port=", false, nullptr},
      {"--vm-port", false, nullptr},
      {"--vm-bind=0.0.0.0", true, [](const Options& o) { return o.bindAddress == "0.0.0.0"; }},
      {"--vm-bind=localhost", false, nullptr},
      {"--vm-bind=::1", false, nullptr},
      {"--vm-port-file=/tmp/p", true, [](const Options& o) { return o.portFile == "/tmp/p"; }},
      {"--vm-port-file=", false, nullptr},
      {"--vm-no-server", true, [](const Options& o) { return !o.server; }},
      {"--vm-no-server=1", false, nullptr},
      {"--vm-can-port=0", true, [](const Options& o) { return o.canPortNumber == 0 && o.canPort; }},
      {"--vm-can-port=65536", false, nullptr},
      {"--vm-can-port-file=cp", true, [](const Options& o) { return o.canPortFile == "cp"; }},
      {"--vm-can-port-file=", false, nullptr},
      {"--vm-no-can-port", true, [](const Options& o) { return !o.canPort && o.server; }},
      {"--vm-no-can-port=yes", false, nullptr},
      {"--vm-delivery=points", true,
       [](const Options& o) { return o.delivery == Delivery::Points; }},
      {"--vm-delivery=async", true, [](const Options& o) { return o.delivery == Delivery::Async; }},
      {"--vm-delivery=fast", false, nullptr},
      {"--vm-run-limit-ms=250", true, [](const Options& o) { return o.runLimitMs == 250; }},
      {"--vm-run-limit-ms=4294967296", false, nullptr},
      {"--vm-stop-grace-ms=0", true, [](const Options& o) { return o.stopGraceMs == 0; }},
      {"--vm-stop-grace-ms=1.5", false, nullptr},
      {"--vm-colour=red", false, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arg);
    // New for each argument, so one case's problems do not count in the next.
    std::vector<std::string> problems;
    const char* argv[] = {"vecu", c.arg};
    const Options o = wobovm::parseOptions(2, argv, problems);
    if (c.ok) {
      EXPECT_TRUE(problems.empty());
      EXPECT_TRUE(c.check(o));
    } else {
      // ASSERT leaves the test here if the list is empty, before the next line reads its first
      // element.
      ASSERT_EQ(problems.size(), 1u);
      EXPECT_NE(problems[0].find(c.arg), std::string::npos);
      // Ignored: everything keeps its default.
      const Options d;
      EXPECT_EQ(o.port, d.port);
      EXPECT_EQ(o.bindAddress, d.bindAddress);
      EXPECT_EQ(o.portFile, d.portFile);
      EXPECT_EQ(o.server, d.server);
      EXPECT_EQ(o.delivery, d.delivery);
      EXPECT_EQ(o.runLimitMs, d.runLimitMs);
      EXPECT_EQ(o.stopGraceMs, d.stopGraceMs);
    }
  }
}

// The null entry is skipped and does not end the list: the second port after it still counts and
// wins. A null array gives the defaults even with a count of 3.
TEST(Options, LaterOptionsWinAndNullArgumentsAreSkipped) {
  std::vector<std::string> problems;
  const char* argv[] = {"vecu", "--vm-port=1", nullptr, "--vm-port=2"};
  const Options o = wobovm::parseOptions(4, argv, problems);
  EXPECT_TRUE(problems.empty());
  EXPECT_EQ(o.port, 2);
  EXPECT_EQ(wobovm::parseOptions(3, nullptr, problems).port, 17185);
}

}  // namespace
