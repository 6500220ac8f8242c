#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "FakeVm.h"
#include "Logger.h"
#include "mcal_log.h"

namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAre;

std::string Slurp(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

std::string AsText(const std::vector<uint8_t>& bytes) { return std::string(bytes.begin(), bytes.end()); }

// Makes `dir` the working directory and a folder beside it, `outside`, the
// place a link in it may point to; both are undone at the end of the scope.
struct WorkingDirectoryWithOutside {
  explicit WorkingDirectoryWithOutside(const fs::path& dir)
      : before(fs::current_path()), outside(dir.string() + "-outside") {
    fs::current_path(dir);
    fs::create_directories(outside);
  }
  ~WorkingDirectoryWithOutside() {
    fs::current_path(before);
    fs::remove_all(outside);
  }
  const fs::path before;
  const fs::path outside;
};

class LoggerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("logger-test-" + std::to_string(getpid()) + "-" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(dir_);
    fakevm::ClearRecords();
  }
  void TearDown() override { fs::remove_all(dir_); }

  std::string File(const char* name) const { return (dir_ / name).string(); }

  static void Start(Logger& logger) { ASSERT_EQ(0, fakevm::Control(logger.GetID(), WOBO_CONTROL_START)); }

  // The texts of the raised Read events, in order.
  static std::vector<std::string> ReadEvents(const Logger& logger) {
    std::vector<std::string> out;
    for (const auto& r : fakevm::RaisedOf(logger.GetID())) {
      if (r.event == Logger::kEventRead) out.push_back(AsText(r.payload));
    }
    return out;
  }

  fs::path dir_;
};

TEST_F(LoggerTest, TextsGoToBothNamedFilesAndOnlyToStandardOutputWhenNoneIsOpen) {
  Logger logger("Both", File("primary.txt").c_str(), File("duplicate.txt").c_str());
  EXPECT_EQ(0, logger.print("before start\n"));  // names only stored: standard output
  Start(logger);
  ::testing::internal::CaptureStdout();
  EXPECT_EQ(0, logger.print("one\n"));
  EXPECT_EQ(0, logger.print("two"));
  EXPECT_EQ("", ::testing::internal::GetCapturedStdout());
  EXPECT_EQ("one\ntwo", Slurp(File("primary.txt")));
  EXPECT_EQ("one\ntwo", Slurp(File("duplicate.txt")));

  Logger bare("Bare");
  Start(bare);
  ::testing::internal::CaptureStdout();
  EXPECT_EQ(0, bare.print("to the console"));
  EXPECT_EQ("to the console", ::testing::internal::GetCapturedStdout());
}

TEST_F(LoggerTest, OutputFileActionAnswersForEveryKindOfName) {
  // A tool's names stay inside the working directory.
  const fs::path cwd = fs::current_path();
  fs::current_path(dir_);
  struct Restore {
    fs::path to;
    ~Restore() { fs::current_path(to); }
  } restore{cwd};
  Logger logger("Outputs");
  ASSERT_EQ(WOBO_OK, logger.setduplicate(File("dup.txt").c_str()));
  Start(logger);
  const std::string missing = File("no-such-dir/out.txt");
  const std::string tooLong = File(std::string(300, 'n').c_str());
  struct Case {
    std::string name;
    woboErrType result;
  } cases[] = {
      {"stdout", WOBO_OK}, {"stderr", WOBO_OK}, {File("out.txt"), WOBO_OK}, {missing, WOBO_E_MALFORMED},
  };
  for (const Case& c : cases) {
    const std::string payload = c.name + '\0';
    EXPECT_EQ(c.result, fakevm::ToolAction(logger.GetID(), Logger::kActionOutputFile, payload.data(), payload.size()))
        << c.name;
    EXPECT_STREQ(c.name.c_str(), logger.PrimaryName());
  }
  // Names outside the working directory are refused and change nothing.
  fs::create_directories(dir_ / "sub");
  for (const std::string& name : std::vector<std::string>{"../escaped.txt", "sub/../../escaped.txt",
                                                           "/tmp/escaped.txt", dir_.string() + "-twin/x.txt"}) {
    const std::string payload = name + '\0';
    EXPECT_EQ(WOBO_E_MALFORMED,
              fakevm::ToolAction(logger.GetID(), Logger::kActionOutputFile, payload.data(), payload.size()))
        << name;
    EXPECT_STREQ(missing.c_str(), logger.PrimaryName());
  }
  EXPECT_FALSE(fs::exists(dir_.parent_path() / "escaped.txt"));
  EXPECT_EQ(WOBO_OK, fakevm::ToolAction(logger.GetID(), Logger::kActionOutputFile, "sub/..x", 8));
  EXPECT_TRUE(fs::exists(dir_ / "sub" / "..x"));
  ASSERT_EQ(WOBO_E_MALFORMED, logger.setfile(missing.c_str()));  // back to the failed name

  // The primary output failed to open: the duplicate still gets the text.
  EXPECT_EQ(0, logger.print("after"));
  EXPECT_EQ("after", Slurp(File("dup.txt")));

  // A name longer than the name buffer is refused and changes nothing.
  ASSERT_EQ(WOBO_OK, logger.setfile(File("kept.txt").c_str()));
  EXPECT_EQ(WOBO_E_MALFORMED, logger.setfile(tooLong.c_str()));
  const std::string longPayload(400, 'x');  // no NUL at all
  EXPECT_EQ(WOBO_E_MALFORMED,
            fakevm::ToolAction(logger.GetID(), Logger::kActionDuplicate, longPayload.data(), longPayload.size()));
  EXPECT_STREQ(File("kept.txt").c_str(), logger.PrimaryName());
  EXPECT_EQ(0, logger.print("still here"));
  EXPECT_EQ("still here", Slurp(File("kept.txt")));
  EXPECT_EQ(WOBO_E_NO_HANDLER, fakevm::ToolAction(logger.GetID(), 4, "x", 2));
}

TEST_F(LoggerTest, SymbolicLinksInAnOutputNameAreNotFollowed) {
  const WorkingDirectoryWithOutside wd(dir_);
  const fs::path& outside = wd.outside;
  std::ofstream(outside / "victim.txt") << "precious";
  fs::create_symlink(outside / "victim.txt", dir_ / "link.txt");
  fs::create_symlink(outside / "new.txt", dir_ / "dangling.txt");
  fs::create_directory_symlink(outside, dir_ / "linkdir");
  fs::create_directories(dir_ / "sub");

  Logger logger("Links", "current.txt");
  Start(logger);
  std::string written;
  for (const std::string& name : {std::string("link.txt"), std::string("./link.txt"), std::string("dangling.txt"),
                                  std::string("linkdir/victim.txt"), std::string("linkdir/new.txt"),
                                  File("link.txt"), File("linkdir/victim.txt")}) {
    const std::string payload = name + '\0';
    for (const woboActionID action : {Logger::kActionOutputFile, Logger::kActionDuplicate}) {
      EXPECT_EQ(WOBO_E_MALFORMED, fakevm::ToolAction(logger.GetID(), action, payload.data(), payload.size()))
          << name;
    }
    EXPECT_EQ(0, logger.print("written"));
    written += "written";
  }
  EXPECT_EQ("precious", Slurp(outside / "victim.txt"));
  EXPECT_FALSE(fs::exists(outside / "new.txt"));
  // A refused name changes nothing: the current output and its name stay.
  EXPECT_STREQ("current.txt", logger.PrimaryName());
  EXPECT_STREQ("", logger.DuplicateName());
  EXPECT_EQ(written, Slurp(dir_ / "current.txt"));

  // Plain files and directories inside still open, by relative or absolute name.
  EXPECT_EQ(WOBO_OK, fakevm::ToolAction(logger.GetID(), Logger::kActionOutputFile, "./sub/out.txt", 14));
  const std::string dup = File("sub/dup.txt") + '\0';
  EXPECT_EQ(WOBO_OK, fakevm::ToolAction(logger.GetID(), Logger::kActionDuplicate, dup.data(), dup.size()));
  EXPECT_EQ(0, logger.print("inside"));
  EXPECT_EQ("inside", Slurp(dir_ / "sub" / "out.txt"));
  EXPECT_EQ("inside", Slurp(dir_ / "sub" / "dup.txt"));
}

// A hard link in the working directory to a file elsewhere is refused before
// the file is touched: no truncation at the open, no text appended, and the
// current output stays. A file with one name still opens and is truncated.
TEST_F(LoggerTest, HardLinksInAnOutputNameAreRefusedUntouched) {
  const WorkingDirectoryWithOutside wd(dir_);
  const fs::path& outside = wd.outside;
  std::ofstream(outside / "victim.txt") << "precious";
  fs::create_hard_link(outside / "victim.txt", dir_ / "hard.txt");

  Logger logger("HardLinks", File("current.txt").c_str());
  Start(logger);
  for (const std::string& name : {std::string("hard.txt"), File("hard.txt")}) {
    const std::string payload = name + '\0';
    for (const woboActionID action : {Logger::kActionOutputFile, Logger::kActionDuplicate}) {
      EXPECT_EQ(WOBO_E_MALFORMED, fakevm::ToolAction(logger.GetID(), action, payload.data(), payload.size()))
          << name;
    }
  }
  EXPECT_EQ(0, logger.print("still here"));
  EXPECT_EQ("precious", Slurp(outside / "victim.txt"));
  EXPECT_EQ("still here", Slurp(dir_ / "current.txt"));

  // A name restored after a reset is opened for appending: a hard link is
  // refused there as well and nothing is appended to the file behind it.
  Logger restored("HardLinkRestored");
  std::vector<uint8_t> record(Logger::kPersistentSize, 0);
  const std::string name = File("hard.txt");
  std::memcpy(record.data(), name.c_str(), name.size() + 1);
  woboDataLen size = Logger::kPersistentSize;
  woboByte* data = record.data();
  ASSERT_EQ(WOBO_OK, fakevm::Control(restored.GetID(), WOBO_CONTROL_RESTORE, &size, &data));
  Start(restored);
  (void)restored.print("appended");
  EXPECT_EQ("precious", Slurp(outside / "victim.txt"));

  // With its second name gone the file has one link again: it opens and is
  // truncated as any output file is.
  fs::remove(dir_ / "hard.txt");
  fs::create_hard_link(outside / "victim.txt", dir_ / "single.txt");
  fs::remove(outside / "victim.txt");
  EXPECT_EQ(WOBO_OK, fakevm::ToolAction(logger.GetID(), Logger::kActionOutputFile, "single.txt", 11));
  EXPECT_EQ(0, logger.print("new"));
  EXPECT_EQ("new", Slurp(dir_ / "single.txt"));
}

// A FIFO or pipe output never holds the logger: without a reader it is
// refused at once; one whose reader does not read takes what fits and the
// rest is dropped and counted; one whose reader left fails the print without
// SIGPIPE ending the process.
TEST_F(LoggerTest, PipeOutputsNeverHoldTheLogger) {
  const std::string fifo = File("fifo");
  ASSERT_EQ(0, ::mkfifo(fifo.c_str(), 0600));
  Logger logger("Piped");
  Start(logger);
  EXPECT_EQ(WOBO_E_MALFORMED, logger.setfile(fifo.c_str())) << "no reader";

  const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  ASSERT_EQ(WOBO_OK, logger.setfile(fifo.c_str()));
  const std::string line = std::string(999, 'x') + "\n";
  const uint64_t droppedBefore = Logger::DroppedTexts();
  int failed = 0;
  for (int i = 0; i < 200; ++i) failed += logger.print(line.c_str()) != 0 ? 1 : 0;  // 200 KB, far beyond the pipe
  EXPECT_GT(failed, 0);
  EXPECT_EQ(Logger::DroppedTexts() - droppedBefore, static_cast<uint64_t>(failed));
  EXPECT_EQ(logger.LineCount(), 200u) << "every text still counted and raised";
  std::string got(256 * 1024, '\0');
  const ssize_t n = ::read(reader, got.data(), got.size());
  ASSERT_GT(n, 0);
  got.resize(static_cast<std::size_t>(n));
  EXPECT_EQ(got.substr(0, line.size()), line);
  EXPECT_EQ(0, logger.print("room again\n")) << "a drained pipe takes texts again";

  ::close(reader);
  EXPECT_EQ(-1, logger.print("nobody reads\n"));
  EXPECT_EQ(Logger::DroppedTexts() - droppedBefore, static_cast<uint64_t>(failed) + 1);
}

TEST_F(LoggerTest, EveryTextRaisesReadThenLines) {
  Logger logger("Events", File("events.txt").c_str());
  Start(logger);
  const std::string twenty = "abcdefghijklmnopqrst";
  logger.print("abc");
  logger.print("");
  logger.print(twenty.c_str());
  const auto raised = fakevm::RaisedOf(logger.GetID());
  ASSERT_EQ(6u, raised.size());
  std::vector<std::pair<woboEventID, std::string>> seen;
  for (const auto& r : raised) seen.emplace_back(r.event, AsText(r.payload));
  EXPECT_THAT(seen, ElementsAre(std::pair<woboEventID, std::string>{1, std::string("abc", 4)},
                                std::pair<woboEventID, std::string>{2, std::string("\1\0\0\0", 4)},
                                std::pair<woboEventID, std::string>{1, ""},
                                std::pair<woboEventID, std::string>{2, std::string("\2\0\0\0", 4)},
                                std::pair<woboEventID, std::string>{1, twenty + '\0'},
                                std::pair<woboEventID, std::string>{2, std::string("\3\0\0\0", 4)}));

  std::vector<uint8_t> polled;
  ASSERT_EQ(WOBO_OK, fakevm::ToolPoll(logger.GetID(), Logger::kEventRead, nullptr, 0, polled));
  EXPECT_EQ(twenty, AsText(polled));
  ASSERT_EQ(WOBO_OK, fakevm::ToolPoll(logger.GetID(), Logger::kEventLines, nullptr, 0, polled));
  EXPECT_EQ(std::string("\3\0\0\0", 4), AsText(polled));
  EXPECT_EQ(WOBO_E_NO_HANDLER, fakevm::ToolPoll(logger.GetID(), 4, nullptr, 0, polled));
}

TEST_F(LoggerTest, TextsAreBoundedByTheBuffer) {
  Logger logger("Bounds", File("bounds.txt").c_str());
  Start(logger);
  logger.print("kept");
  const std::string huge(12000, 'h');
  EXPECT_EQ(-1, logger.print(huge.c_str(), 10000));
  EXPECT_STREQ("kept", logger.Text());
  EXPECT_EQ(1u, logger.LineCount());

  EXPECT_EQ(0, logger.print(huge.c_str()));
  EXPECT_EQ(9999u, std::strlen(logger.Text()));
  EXPECT_EQ(0, logger.print("abcdef", 3));
  EXPECT_STREQ("abc", logger.Text());
  EXPECT_EQ(9999, logger.printf("%s", huge.c_str()));
  EXPECT_EQ(9999u, std::strlen(logger.Text()));
  EXPECT_EQ(5, logger.printf("%d-%s", 42, "ab"));
  EXPECT_STREQ("42-ab", logger.Text());

  // A Print payload without a NUL is read up to its length only.
  const char unterminated[3] = {'x', 'y', 'z'};
  EXPECT_EQ(WOBO_OK, fakevm::ToolAction(logger.GetID(), Logger::kActionPrint, unterminated, sizeof unterminated));
  EXPECT_STREQ("xyz", logger.Text());
}

TEST_F(LoggerTest, PersistentDataRestoresNamesAndCountAndAppends) {
  {
    std::ofstream(File("kept.log")) << "old;";
  }
  Logger logger("Restored");
  std::vector<uint8_t> record(Logger::kPersistentSize, 0);
  const std::string name = File("kept.log");
  std::memcpy(record.data(), name.c_str(), name.size() + 1);
  const uint32_t lines = 41;
  std::memcpy(record.data() + 2 * Logger::kNameSize, &lines, 4);
  woboDataLen size = Logger::kPersistentSize;
  woboByte* data = record.data();
  ASSERT_EQ(WOBO_OK, fakevm::Control(logger.GetID(), WOBO_CONTROL_RESTORE, &size, &data));
  Start(logger);
  logger.print("new");
  EXPECT_EQ("old;new", Slurp(File("kept.log")));
  EXPECT_EQ(42u, logger.LineCount());

  // Names restored without a terminating NUL end inside their buffers.
  std::vector<uint8_t> garbage(Logger::kPersistentSize, 'g');
  logger.SetPersistentData(garbage.data(), static_cast<woboDataLen>(garbage.size()));
  EXPECT_EQ(Logger::kNameSize - 1, std::strlen(logger.PrimaryName()));
  EXPECT_EQ(Logger::kNameSize - 1, std::strlen(logger.DuplicateName()));

  // Saving hands out the names and the count.
  woboDataLen savedSize = 0;
  woboByte* saved = nullptr;
  ASSERT_EQ(WOBO_OK, fakevm::Control(logger.GetID(), WOBO_CONTROL_SAVE, &savedSize, &saved));
  EXPECT_EQ(Logger::kPersistentSize, savedSize);
  EXPECT_EQ(logger.GetPersistentData(), saved);
}

TEST_F(LoggerTest, StoppingClosesTheOutputsAndForgetsTheNames) {
  Logger logger("Stopped", File("a.txt").c_str(), File("b.txt").c_str());
  Start(logger);
  ASSERT_EQ(WOBO_OK, fakevm::Control(logger.GetID(), WOBO_CONTROL_STOP));
  EXPECT_STREQ("", logger.PrimaryName());
  EXPECT_STREQ("", logger.DuplicateName());
  ::testing::internal::CaptureStdout();
  logger.print("x");
  EXPECT_EQ("x", ::testing::internal::GetCapturedStdout());
}

TEST_F(LoggerTest, AChildPrintsToItsParentToo) {
  Logger parent("Parent", File("parent.txt").c_str());
  Logger child("Child", parent);
  Start(parent);
  Start(child);
  ::testing::internal::CaptureStdout();
  child.print("shared");
  EXPECT_EQ("shared", ::testing::internal::GetCapturedStdout());
  EXPECT_EQ("shared", Slurp(File("parent.txt")));
  EXPECT_THAT(ReadEvents(parent), ElementsAre(std::string("shared", 7)));

  std::vector<uint8_t> id;
  ASSERT_EQ(WOBO_OK, fakevm::ToolPoll(child.GetID(), Logger::kEventParent, nullptr, 0, id));
  ASSERT_EQ(4u, id.size());
  EXPECT_EQ(parent.GetID(), id[0] | (id[1] << 8));
  ASSERT_EQ(WOBO_OK, fakevm::ToolPoll(parent.GetID(), Logger::kEventParent, nullptr, 0, id));
  EXPECT_EQ(std::vector<uint8_t>(4, 0), id);
}

// A text reaches each ancestor once, in order up the chain, and printf
// answers the formatted length even when an output does not take the text.
TEST_F(LoggerTest, AChainOfParentsGetsEachTextOnce) {
  Logger top("Top");
  Logger middle("Middle", top);
  Logger bottom("Bottom", middle);
  for (Logger* l : {&top, &middle, &bottom}) Start(*l);
  ASSERT_EQ(WOBO_OK, middle.setfile(File("middle.txt").c_str()));
  ASSERT_EQ(WOBO_OK, bottom.setfile(File("bottom.txt").c_str()));
  ASSERT_EQ(WOBO_OK, top.setduplicate(File("top.txt").c_str()));
  ASSERT_EQ(WOBO_OK, top.setfile("/dev/full"));  // takes no text
  EXPECT_EQ(-1, bottom.print("a"));
  EXPECT_EQ(5, bottom.printf("b%d", 1234));
  EXPECT_EQ("ab1234", Slurp(File("bottom.txt")));
  EXPECT_EQ("ab1234", Slurp(File("middle.txt")));
  EXPECT_EQ("ab1234", Slurp(File("top.txt")));
  EXPECT_THAT(ReadEvents(top), ElementsAre(std::string("a", 2), std::string("b1234", 6)));
}

// The driver logging calls print through the system logger.
class DriverLogTest : public LoggerTest {
 protected:
  void SetUp() override {
    LoggerTest::SetUp();
    Start(SysLogger);
    ASSERT_EQ(WOBO_OK, SysLogger.setfile(File("sys.txt").c_str()));
    fakevm::ClearRecords();
    linesBefore_ = SysLogger.LineCount();
  }
  void TearDown() override {
    (void)SysLogger.setfile("CON");
    LoggerTest::TearDown();
  }
  uint32_t linesBefore_ = 0;
};

TEST_F(DriverLogTest, ErrorPutsThePrefixOnALineOfItsOwn) {
  mcal_error("Can", "controller %d failed", 3);
  EXPECT_THAT(ReadEvents(SysLogger), ElementsAre(std::string("Can Error: ", 12), std::string("\n", 2),
                                                 std::string("controller 3 failed", 20)));
  EXPECT_EQ(linesBefore_ + 3, SysLogger.LineCount());
  EXPECT_EQ("Can Error: \ncontroller 3 failed", Slurp(File("sys.txt")));
}

TEST_F(DriverLogTest, MessagesAreNeverFormattedTwice) {
  mcal_printf("Eth", "%s", "50%s %n done");
  mcal_warn("Fls", "100% %d");
  EXPECT_EQ("Eth: 50%s %n doneFls: 100% %d", Slurp(File("sys.txt")));
  EXPECT_EQ(linesBefore_ + 4, SysLogger.LineCount());
  const std::string huge(3000, 'm');
  mcal_printf("Spi", "%s", huge.c_str());
  EXPECT_EQ(1023u, std::strlen(SysLogger.Text()));
}

TEST_F(DriverLogTest, WoboPrintfFormatsIntoTheSystemLogger) {
  EXPECT_EQ(7, woboPrintf("n=%05d", 42));
  EXPECT_STREQ("n=00042", SysLogger.Text());
}

}  // namespace
