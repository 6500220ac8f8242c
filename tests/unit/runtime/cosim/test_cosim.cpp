// The co-simulation link: its settings, the frames it serves over a loopback
// connection, and what it refuses.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <future>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "FMU_TCP.h"

// Symbols supplied by the linker. Only their addresses mean something: __data_start is where the
// initialised data begins and _end is one past the zero-initialised data.
extern "C" char __data_start[];
extern "C" char _end[];

namespace {

namespace fs = std::filesystem;

// Targets in the test program's static data.
int32_t g_target = 0x11223344;
// Having no initialiser, this block lands in the zero-initialised part of the static data, while
// g_target lies in the initialised part, so the tests reach both.
uint8_t g_block[64];

// Reads the whole file in binary mode. A file that can't be opened gives an empty string, the same
// as an empty file.
std::string Slurp(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The frame carries a 32-bit address, so the pointer is cut to its low 32 bits. The result names
// the same object only while the program's static data is loaded at addresses that fit.
int32_t AddressOf(const void* p) { return static_cast<int32_t>(reinterpret_cast<uintptr_t>(p)); }

TEST(CoSimSettingsTest, CommandLineOptions) {
  struct Case {
    std::vector<std::string> args;
    uint16_t port;
    const char* bind;
    const char* traceDir;
    const char* portFile;
    std::size_t problems;
  };
  // Each row gives the arguments, the resulting settings and the number of problems reported. A
  // rejected value leaves the default in place: 65536 is one above the largest port, so the port
  // stays 5000 and one problem is counted. An unknown name that starts with --cosim- is a problem,
  // whereas "other" and a bare --cosim are passed over.
  const Case cases[] = {
      {{}, 5000, "127.0.0.1", "", "", 0},
      {{"--vm-port=0", "other", "--cosim"}, 5000, "127.0.0.1", "", "", 0},  // not ours
      {{"--cosim-port=0", "--cosim-bind=0.0.0.0"}, 0, "0.0.0.0", "", "", 0},
      {{"--cosim-port=6001", "--cosim-port=6002"}, 6002, "127.0.0.1", "", "", 0},  // the last counts
      {{"--cosim-trace-dir=/tmp/x", "--cosim-port-file=p"}, 5000, "127.0.0.1", "/tmp/x", "p", 0},
      {{"--cosim-port=65536"}, 5000, "127.0.0.1", "", "", 1},
      {{"--cosim-port=-1", "--cosim-port=", "--cosim-port=12x"}, 5000, "127.0.0.1", "", "", 3},
      {{"--cosim-bind=localhost", "--cosim-bind=1.2.3"}, 5000, "127.0.0.1", "", "", 2},
      {{"--cosim-trace-dir=", "--cosim-port-file=", "--cosim-speed=2"}, 5000, "127.0.0.1", "", "", 3},
  };
  for (const Case& c : cases) {
    std::vector<std::string> problems;
    const CoSimSettings s = CoSimSettings::FromArguments(c.args, problems);
    // The address is held in binary form, so it is turned back into text to compare it with the
    // table.
    char bind[INET_ADDRSTRLEN] = {};
    inet_ntop(AF_INET, &s.bindAddress, bind, sizeof bind);
    SCOPED_TRACE(c.args.empty() ? std::string("(none)") : c.args.front());
    EXPECT_EQ(c.port, s.port);
    EXPECT_STREQ(c.bind, bind);
    EXPECT_EQ(c.traceDir, s.traceDir);
    EXPECT_EQ(c.portFile, s.portFile);
    EXPECT_EQ(c.problems, problems.size());
  }
  std::vector<std::string> problems;
  // Without a trace directory the path is the bare file name; with one, the directory and a slash
  // go in front.
  EXPECT_EQ("program_ecu.txt", CoSimSettings::FromArguments({}, problems).TracePath());
  EXPECT_EQ("/d/program_ecu.txt", CoSimSettings::FromArguments({"--cosim-trace-dir=/d"}, problems).TracePath());
  // The third argument replaces the default port when no option names one.
  EXPECT_EQ(7000, CoSimSettings::FromArguments({}, problems, 7000).port);
}

TEST(CoSimStaticDataTest, OnlyTheExecutablesStaticDataIsReachable) {
  const auto begin = reinterpret_cast<uintptr_t>(__data_start);
  const auto end = reinterpret_cast<uintptr_t>(_end);
  int onStack = 0;
  // Stack and heap memory is valid and writable, yet must be refused: the rule is about static
  // data, not about what can be accessed.
  const auto heap = std::make_unique<int>(0);
  struct Case {
    uint64_t address;
    uint64_t size;
    bool inside;
  };
  // The range is half open, from begin up to but not including end. Four bytes at end - 4 just
  // fit; four at end - 2 run two bytes over. In the last row begin + UINT64_MAX wraps round to
  // begin - 1, so a check that only compared that sum with end would let it through.
  const Case cases[] = {
      {reinterpret_cast<uintptr_t>(&g_target), 4, true},
      {reinterpret_cast<uintptr_t>(g_block), sizeof g_block, true},
      {begin, 1, true},
      {end - 4, 4, true},
      {end - 2, 4, false},  // runs past the end
      {end, 1, false},
      {begin - 1, 2, false},
      {reinterpret_cast<uintptr_t>(&Slurp), 4, false},  // code
      {reinterpret_cast<uintptr_t>(&onStack), 4, false},
      {reinterpret_cast<uintptr_t>(heap.get()), 4, false},
      {0, 4, false},
      {begin, UINT64_MAX, false},
  };
  for (const Case& c : cases) EXPECT_EQ(c.inside, FMU_InStaticData(c.address, c.size)) << std::hex << c.address;
}

// A listener on a free loopback port, served on its own thread, and the
// peer's connection to it.
class CoSimLinkTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id and test name keep the directories of tests running side by side apart.
    dir_ = fs::temp_directory_path() / ("cosim-test-" + std::to_string(getpid()) + "-" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(dir_);
    std::vector<std::string> problems;
    settings_ = CoSimSettings::FromArguments(
        {"--cosim-port=0", "--cosim-trace-dir=" + dir_.string(), "--cosim-port-file=" + (dir_ / "port").string()},
        problems);
    ASSERT_TRUE(problems.empty());
    // Tests write to these statics, and they outlive a single test in the process, so both get
    // known content again.
    g_target = 0x11223344;
    std::memset(g_block, 0xA5, sizeof g_block);
  }

  // Opens the listener, serves it on a second thread and connects the peer. Open has to come first
  // because port 0 lets the kernel choose, and the real port is known only afterwards.
  void Start() {
    listener_ = std::make_unique<FMU_Listener>(settings_);
    ASSERT_TRUE(listener_->Open());
    // The port file must be complete by the time Open returns: the decimal port and a newline.
    ASSERT_EQ(std::to_string(listener_->BoundPort()) + "\n", Slurp(dir_ / "port"));
    served_ = std::async(std::launch::async, [this] {
      if (listener_->Accept()) listener_->Run();
    });
    peer_ = ::socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_GE(peer_, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(listener_->BoundPort());
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // The kernel completes a connection to a listening socket without waiting for accept, so the
    // serving thread needn't have got that far.
    ASSERT_EQ(0, ::connect(peer_, reinterpret_cast<sockaddr*>(&a), sizeof a));
    // A missing reply makes recv fail after five seconds instead of blocking the test for good.
    timeval tv{5, 0};
    ::setsockopt(peer_, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
  }

  // The order matters: closing the peer ends the service, the wait lets the thread finish, and
  // only then is the listener it uses destroyed. A test that never called Start has no valid
  // future and skips the wait.
  void TearDown() override {
    if (peer_ >= 0) ::close(peer_);
    if (served_.valid()) {
      EXPECT_EQ(std::future_status::ready, served_.wait_for(std::chrono::seconds(5)));
    }
    listener_.reset();
    fs::remove_all(dir_);
  }

  // Builds one full frame with the record at its front. Name, offset and id get distinctive values
  // so that a reply can be checked for having returned them unchanged.
  static std::vector<uint8_t> Frame(uint8_t isGet, int32_t address, uint32_t size, const void* value = nullptr,
                                    std::size_t valueLen = 0) {
    FMU_AddressMapType r{};
    r.bIsGet = isGet;
    std::strcpy(r.name, "Plant.speed");
    r.offset = 0xA0B0C0D0;
    r.size = size;
    r.address = address;
    if (value != nullptr) std::memcpy(r.value, value, valueLen);
    r.id = -42;
    std::vector<uint8_t> frame(FMU_FRAME_SIZE, 0xCC);  // filler the link must not care about
    std::memcpy(frame.data(), &r, sizeof r);
    return frame;
  }

  // A stream socket may take only part of the data, so this repeats until all is sent.
  // MSG_NOSIGNAL turns a write to a closed connection into an error return instead of a SIGPIPE
  // that would end the program.
  void SendAll(const uint8_t* p, std::size_t n) {
    while (n > 0) {
      const ssize_t sent = ::send(peer_, p, n, MSG_NOSIGNAL);
      ASSERT_GT(sent, 0);
      p += sent;
      n -= static_cast<std::size_t>(sent);
    }
  }

  FMU_AddressMapType Exchange(const std::vector<uint8_t>& frame) {
    SendAll(frame.data(), frame.size());
    return ReadReply();
  }

  // Collects one whole frame, which may arrive in several pieces. A timeout or a closed connection
  // fails the test and ends the loop; the part not received stays zero.
  FMU_AddressMapType ReadReply() {
    std::vector<uint8_t> reply(FMU_FRAME_SIZE);
    std::size_t got = 0;
    while (got < reply.size()) {
      const ssize_t n = ::recv(peer_, reply.data() + got, reply.size() - got, 0);
      EXPECT_GT(n, 0) << "reply cut after " << got << " bytes";
      if (n <= 0) break;
      got += static_cast<std::size_t>(n);
    }
    FMU_AddressMapType r{};
    std::memcpy(&r, reply.data(), sizeof r);
    return r;
  }

  void ExpectPeerFieldsUnchanged(const FMU_AddressMapType& r) {
    EXPECT_STREQ("Plant.speed", r.name);
    EXPECT_EQ(0xA0B0C0D0u, r.offset);
    EXPECT_EQ(-42, r.id);
  }

  std::string Trace() { return Slurp(dir_ / "program_ecu.txt"); }

  fs::path dir_;
  CoSimSettings settings_;
  std::unique_ptr<FMU_Listener> listener_;
  std::future<void> served_;
  int peer_ = -1;
};

TEST_F(CoSimLinkTest, GetAndSetReachTheVariable) {
  Start();
  FMU_AddressMapType r = Exchange(Frame(1, AddressOf(&g_target), 4));
  ExpectPeerFieldsUnchanged(r);
  EXPECT_EQ(4u, r.size);
  int32_t value = 0;
  std::memcpy(&value, r.value, 4);
  EXPECT_EQ(0x11223344, value);

  const int32_t written = -7;
  r = Exchange(Frame(0, AddressOf(&g_target), 4, &written, 4));
  ExpectPeerFieldsUnchanged(r);
  // Read only after the reply has arrived, which tells the test that the set has been carried out.
  EXPECT_EQ(-7, g_target);

  // bIsGet 2 is a set too, and its reply is traced like a get.
  const int32_t again = 99;
  (void)Exchange(Frame(2, AddressOf(&g_target), 4, &again, 4));
  EXPECT_EQ(99, g_target);

  // Size 0 changes nothing and still answers.
  const uint8_t zeros[8] = {};
  // The value bytes are zeros while the block holds 0xA5, so a write of even one byte would show.
  r = Exchange(Frame(0, AddressOf(g_block), 0, zeros, sizeof zeros));
  EXPECT_EQ(0u, r.size);
  EXPECT_EQ(0xA5, g_block[0]);

  // A larger block both ways.
  std::vector<uint8_t> pattern(sizeof g_block);
  // The bytes count up from 0, so the first four read as a little-endian integer are 0x03020100,
  // or 50462976, the last number in the trace below.
  for (std::size_t i = 0; i < pattern.size(); ++i) pattern[i] = static_cast<uint8_t>(i);
  (void)Exchange(Frame(0, AddressOf(g_block), sizeof g_block, pattern.data(), pattern.size()));
  r = Exchange(Frame(1, AddressOf(g_block), sizeof g_block));
  EXPECT_EQ(0, std::memcmp(pattern.data(), r.value, pattern.size()));

  // Six frames give six "Received 8192" lines. Only the two gets and the frame with bIsGet 2 add a
  // "data sent" line, which shows the first four value bytes as a decimal integer: 287454020 is
  // 0x11223344.
  EXPECT_EQ(
      "Received 8192\ndata sent: 287454020\nReceived 8192\nReceived 8192\ndata sent: 99\n"
      "Received 8192\nReceived 8192\nReceived 8192\ndata sent: 50462976\n",
      Trace());
}

TEST_F(CoSimLinkTest, RefusedFramesTouchNoMemory) {
  Start();
  // Oversized requests: nothing read or written, the reply says 0 bytes.
  std::vector<uint8_t> big(FMU_VALUE_SIZE, 0x5A);
  // One byte above the capacity, the size of a whole frame, and the largest 32-bit value.
  for (uint32_t size : {FMU_VALUE_SIZE + 1, 8192u, 0xFFFFFFFFu}) {
    FMU_AddressMapType r = Exchange(Frame(0, AddressOf(&g_target), size, big.data(), big.size()));
    ExpectPeerFieldsUnchanged(r);
    EXPECT_EQ(0u, r.size);
    EXPECT_EQ(0x11223344, g_target);
  }
  // Addresses outside the static data: code, null, negative, past the end.
  // A set into code would fault if it were carried out.
  const int32_t value = 1;
  // The last entry starts inside the static data, but its four bytes run two past the end.
  const int32_t outside[] = {AddressOf(reinterpret_cast<const void*>(&Slurp)), 0, -4,
                             AddressOf(_end) - 2};
  for (int32_t address : outside) {
    FMU_AddressMapType r = Exchange(Frame(0, address, 4, &value, 4));
    EXPECT_EQ(0u, r.size) << std::hex << address;
    r = Exchange(Frame(1, address, 4, &value, 4));
    EXPECT_EQ(0u, r.size) << std::hex << address;
    EXPECT_EQ(1, r.value[0]);  // the peer's own bytes come back
  }
  // The link still serves afterwards.
  FMU_AddressMapType r = Exchange(Frame(1, AddressOf(&g_target), 4));
  // A refusal must not end the connection; the next valid request gets its four bytes.
  EXPECT_EQ(4u, r.size);
}

TEST_F(CoSimLinkTest, SplitFrameIsServedOnceAfterItsLastByte) {
  Start();
  const int32_t written = 1234;
  const auto frame = Frame(2, AddressOf(&g_target), 4, &written, 4);
  SendAll(frame.data(), 100);
  // The pause lets the receiver take the first piece by itself; without it the kernel could join
  // the pieces and the split would go untested.
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  SendAll(frame.data() + 100, 5000);
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  // 5100 of the 8192 bytes have been sent, and nothing may be carried out before the rest.
  EXPECT_EQ(0x11223344, g_target);
  SendAll(frame.data() + 5100, frame.size() - 5100);
  const FMU_AddressMapType r = ReadReply();
  ExpectPeerFieldsUnchanged(r);
  EXPECT_EQ(1234, g_target);
  // Three pieces, but a single "Received" line: the count is of the frame, not of each read.
  EXPECT_EQ("Received 8192\ndata sent: 1234\n", Trace());
}

TEST_F(CoSimLinkTest, ServiceEndsWhenThePeerGoes) {
  Start();
  (void)Exchange(Frame(1, AddressOf(&g_target), 4));
  // Half a frame, then the peer is gone: nothing is processed, and the
  // listener stops instead of trying again.
  const auto frame = Frame(0, AddressOf(&g_target), 4, "\0\0\0\0", 4);
  // The 1000 bytes stay an incomplete frame, so the set to zero must not happen and the trace ends
  // with "Received 0".
  SendAll(frame.data(), 1000);
  ::close(peer_);
  // Keeps TearDown from closing the same descriptor number a second time, when it may already
  // belong to another socket.
  peer_ = -1;
  // Waiting doesn't use up the future, so TearDown can wait on it again.
  ASSERT_EQ(std::future_status::ready, served_.wait_for(std::chrono::seconds(5)));
  EXPECT_EQ(0x11223344, g_target);
  EXPECT_EQ("Received 8192\ndata sent: 287454020\nReceived 0\n", Trace());
  // No second client: the listening socket is closed.
  const int second = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(listener_->BoundPort());
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  EXPECT_NE(0, ::connect(second, reinterpret_cast<sockaddr*>(&a), sizeof a));
  ::close(second);
}

TEST_F(CoSimLinkTest, ServesWithoutATraceFile) {
  std::vector<std::string> problems;
  settings_ = CoSimSettings::FromArguments({"--cosim-port=0", "--cosim-trace-dir=" + (dir_ / "missing").string()},
                                           problems);
  // This listener exists only to show that a missing directory leaves the trace closed. Start
  // builds its own from the settings as changed below.
  listener_ = std::make_unique<FMU_Listener>(settings_);
  EXPECT_FALSE(listener_->TraceOpen());
  listener_.reset();
  // Start compares the port file with the bound port, so that file has to go into a directory that
  // exists.
  settings_.portFile = (dir_ / "port").string();
  settings_.traceDir = (dir_ / "missing").string();
  Start();
  const FMU_AddressMapType r = Exchange(Frame(1, AddressOf(&g_target), 4));
  EXPECT_EQ(4u, r.size);
  EXPECT_FALSE(fs::exists(dir_ / "missing"));
}

TEST_F(CoSimLinkTest, ListenerThatCannotListenStopsAtOnce) {
  // Another socket holds the port.
  const int holder = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // The port is still 0 here, so the kernel picks a free one; getsockname then tells which, and
  // the listener is given that same port.
  ASSERT_EQ(0, ::bind(holder, reinterpret_cast<sockaddr*>(&a), sizeof a));
  ASSERT_EQ(0, ::listen(holder, 1));
  socklen_t len = sizeof a;
  ASSERT_EQ(0, ::getsockname(holder, reinterpret_cast<sockaddr*>(&a), &len));
  settings_.port = ntohs(a.sin_port);
  FMU_Listener l(settings_);
  l.Listen();
  // The future is declared after the listener and so is destroyed first. Its destructor waits for
  // the thread, which keeps the listener alive for as long as Run uses it.
  auto done = std::async(std::launch::async, [&l] { l.Run(); });
  EXPECT_EQ(std::future_status::ready, done.wait_for(std::chrono::seconds(5)));
  // With no connection made, a receive must report failure instead of blocking.
  EXPECT_FALSE(l.Receive(1));
  EXPECT_EQ("", Trace());
  ::close(holder);
}

}  // namespace
