// The tool server against a fake machine, over real loopback sockets.
#include "ToolServer.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <new>
#include <optional>
#include <string>
#include <thread>
#include <vector>

// Allocation counter for the calling thread, to show that publishing with
// nobody subscribed does no work.
namespace {
// Thread-local, so allocations made by the server thread while a test is counting do not disturb
// the result. A test sets it only around the calls it measures, which keeps the allocations of its
// own checks out as well.
thread_local bool tCounting = false;
std::atomic<long> gAllocations{0};
}  // namespace

// malloc(0) may return null, but operator new must return a usable pointer or throw, so a request
// for zero bytes asks for one. The array form below forwards here, so each allocation is counted
// once.
void* operator new(std::size_t n) {
  if (tCounting) gAllocations.fetch_add(1);
  if (void* p = std::malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t n) { return operator new(n); }
// Kept out of line: inlined, the compiler would see free() meet new.
__attribute__((noinline)) void operator delete(void* p) noexcept { std::free(p); }
__attribute__((noinline)) void operator delete[](void* p) noexcept { std::free(p); }
// The compiler may choose the sized or the plain form of delete, so both are replaced. Each must
// end in free(), because both forms of new take their memory from malloc().
__attribute__((noinline)) void operator delete(void* p, std::size_t) noexcept { std::free(p); }
__attribute__((noinline)) void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

namespace wobovm {
namespace {

using Bytes = std::vector<uint8_t>;
constexpr woboTimestamp kNow = 12345;

Bytes bytesOf(const std::string& s) { return Bytes(s.begin(), s.end()); }
std::string textOf(const Bytes& b) { return std::string(b.begin(), b.end()); }

// Test data in which a shifted or repeated block shows up. i * 7 alone repeats every 256 bytes;
// the i / 251 term breaks that. With seed 0, byte 0 is 0 and byte 256 is 1 (1792 & 0xFF is 0, plus
// 256 / 251). Byte 60000, where a second piece starts, is 143, so a piece sent twice does not
// compare equal.
Bytes pattern(std::size_t n, unsigned seed = 0) {
  Bytes b(n);
  for (std::size_t i = 0; i < n; ++i) b[i] = static_cast<uint8_t>((i * 7 + seed + i / 251) & 0xFF);
  return b;
}

// Low byte first, whatever the host's byte order. The caller must have made b at least at + 2
// bytes long, since nothing is appended here.
void put16(Bytes& b, std::size_t at, uint16_t v) {
  b[at] = static_cast<uint8_t>(v);
  b[at + 1] = static_cast<uint8_t>(v >> 8);
}
uint16_t get16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
// The bytes are promoted to int before shifting. Only the top one could reach the sign bit when
// shifted by 24, hence its cast to an unsigned type.
uint32_t get32(const uint8_t* p) {
  return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

// Sixteen bytes: type, magic, device, id, error (offset 8), length (10) and time (12), with error
// and time left zero in a request. The length is a parameter of its own so that a test can
// announce a payload it never sends, such as 60001 bytes.
Bytes ecuHeader(uint16_t type, uint16_t dev, uint16_t id, std::size_t len, uint16_t magic = 0x694A) {
  Bytes h(16, 0);
  put16(h, 0, type);
  put16(h, 2, magic);
  put16(h, 4, dev);
  put16(h, 6, id);
  put16(h, 10, static_cast<uint16_t>(len));
  return h;
}

Bytes ecuMessage(uint16_t type, uint16_t dev, uint16_t id, const Bytes& data = {}) {
  Bytes m = ecuHeader(type, dev, id, data.size());
  m.insert(m.end(), data.begin(), data.end());
  return m;
}

Bytes u16s(std::initializer_list<uint16_t> values) {
  Bytes b;
  for (uint16_t v : values) {
    b.push_back(static_cast<uint8_t>(v));
    b.push_back(static_cast<uint8_t>(v >> 8));
  }
  return b;
}

// readEcu() fills this by position, so the order of the members has to match the order of its
// initialisers. The length field is not kept; data.size() stands for it.
struct Msg {
  uint16_t type = 0, magic = 0, dev = 0, id = 0, err = 0;
  uint32_t time = 0;
  Bytes data;
};

// A blocking TCP peer with bounded waits.
class Peer {
 public:
  explicit Peer(int fd) : fd_(fd) {}
  // The source gives up its descriptor, so its destructor closes nothing. Declaring the move also
  // rules out copies, so one Peer owns each descriptor while Peers pass through return values,
  // std::optional and a growing vector.
  Peer(Peer&& o) noexcept : fd_(o.fd_) { o.fd_ = -1; }
  ~Peer() {
    if (fd_ >= 0) ::close(fd_);
  }
  static Peer connectTo(uint16_t port) {
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // EXPECT rather than ASSERT, because the fatal form returns without a value and so works only
    // in functions returning void.
    EXPECT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
    return Peer(fd);
  }
  void send(const Bytes& b) const {
    std::size_t off = 0;
    while (off < b.size()) {
      // The kernel may take only part of the buffer, so the loop goes on from off. MSG_NOSIGNAL
      // turns a write to a closed connection into an error return; otherwise SIGPIPE would end the
      // whole test program.
      ssize_t n = ::send(fd_, b.data() + off, b.size() - off, MSG_NOSIGNAL);
      ASSERT_GT(n, 0);
      off += static_cast<std::size_t>(n);
    }
  }
  // False on timeout or end of stream.
  bool readExact(uint8_t* p, std::size_t n, int timeoutMs = 5000) const {
    std::size_t got = 0;
    while (got < n) {
      pollfd pf{fd_, POLLIN, 0};
      // The timeout starts afresh for each wait, so it bounds the silence between chunks and not
      // the whole read. On failure the bytes already received are gone from the stream.
      if (::poll(&pf, 1, timeoutMs) <= 0) return false;
      ssize_t r = ::recv(fd_, p + got, n - got, 0);
      if (r <= 0) return false;
      got += static_cast<std::size_t>(r);
    }
    return true;
  }
  std::optional<Msg> readEcu(int timeoutMs = 5000) const {
    uint8_t h[16];
    if (!readExact(h, 16, timeoutMs)) return std::nullopt;
    Msg m{get16(h), get16(h + 2), get16(h + 4), get16(h + 6), get16(h + 8), get32(h + 12), {}};
    // The payload length comes from offset 10 of the header and does not count the header itself.
    // A timeout before the first header byte consumes nothing, so a caller can try again later and
    // still be in step with the stream.
    m.data.resize(get16(h + 10));
    if (!m.data.empty() && !readExact(m.data.data(), m.data.size(), timeoutMs)) return std::nullopt;
    return m;
  }
  // True when the other side closes within the time.
  bool closedWithin(int timeoutMs) const {
    // The end of the stream becomes visible only after all data before it has been read, so
    // whatever arrives is thrown away. An orderly close (0) and a reset (negative) both count as
    // closed. The 50 ms slices let the loop notice its deadline.
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    uint8_t sink[4096];
    while (std::chrono::steady_clock::now() < end) {
      pollfd pf{fd_, POLLIN, 0};
      if (::poll(&pf, 1, 50) <= 0) continue;
      ssize_t r = ::recv(fd_, sink, sizeof sink, 0);
      if (r <= 0) return true;
    }
    return false;
  }
  // One message out, one message in: this relies on no earlier reply still waiting on the
  // connection. A missing reply is recorded as a failure, and the caller gets an empty Msg whose
  // type and err are 0.
  Msg request(uint16_t type, uint16_t dev, uint16_t id, const Bytes& data = {}) const {
    send(ecuMessage(type, dev, id, data));
    auto m = readEcu();
    EXPECT_TRUE(m.has_value()) << "no reply to " << type << " " << dev << "/" << id;
    return m.value_or(Msg{});
  }
  uint16_t action(uint16_t dev, uint16_t id, const Bytes& data = {}) const {
    Msg m = request(1000, dev, id, data);
    EXPECT_EQ(m.type, 1000);
    EXPECT_EQ(m.dev, dev);
    EXPECT_EQ(m.id, id);
    EXPECT_TRUE(m.data.empty());
    return m.err;
  }
  Msg state(uint16_t dev, uint16_t id, const Bytes& data = {}) const { return request(1001, dev, id, data); }
  // The tool's side of a long state: "TooBigForCommsLink", then "[n]" pieces.
  std::pair<uint16_t, Bytes> chunkedState(uint16_t dev, uint16_t id, const std::string& text,
                                          std::vector<std::size_t>* pieces = nullptr) const {
    // The plain request comes first, and its answer decides the way: an error or a state that fits
    // is returned as it is, with pieces left empty. Only the marker text starts the numbered
    // requests.
    Msg m = state(dev, id, bytesOf(text));
    if (m.err != 0 || textOf(m.data).rfind("TooBigForCommsLink", 0) != 0) return {m.err, m.data};
    Bytes all;
    for (int n = 0; n < 10; ++n) {
      Msg p = state(dev, id, bytesOf("[" + std::to_string(n) + "]" + text));
      if (p.err != 0) return {p.err, all};
      if (pieces) pieces->push_back(p.data.size());
      all.insert(all.end(), p.data.begin(), p.data.end());
      // A piece shorter than 60000 bytes is the last one. A state of 150000 bytes arrives as
      // 60000, 60000 and 30000; one of exactly 120000 needs a third, empty piece to show its end.
      if (p.data.size() < 60000) break;
    }
    return {0, all};
  }
  int fd() const { return fd_; }

 private:
  int fd_;
};

// A tool's event receiver.
class Receiver {
 public:
  // Binding to port 0 lets the kernel choose a free port, which getsockname() then reads back.
  // Once the socket listens, the kernel completes incoming connections by itself, so the server
  // can connect before the test calls accept().
  Receiver() {
    fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    EXPECT_EQ(::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
    EXPECT_EQ(::listen(fd_, 4), 0);
    socklen_t l = sizeof a;
    ::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &l);
    port_ = ntohs(a.sin_port);
  }
  ~Receiver() { ::close(fd_); }
  uint16_t port() const { return port_; }
  // A listening socket polls as readable when a connection waits to be accepted. Nothing is taken
  // from the queue, so a test can also use this to show that no second connection was made.
  bool pending(int timeoutMs) const {
    pollfd pf{fd_, POLLIN, 0};
    return ::poll(&pf, 1, timeoutMs) > 0;
  }
  std::optional<Peer> accept(int timeoutMs = 5000) const {
    if (!pending(timeoutMs)) return std::nullopt;
    return Peer(::accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC));
  }

 private:
  int fd_;
  uint16_t port_ = 0;
};

// A port where nobody listens (bound once, then released).
uint16_t deadPort() {
  // The port is read before the destructor of r closes the socket, so the number returned no
  // longer has a listener behind it.
  Receiver r;
  return r.port();
}

woboEvent eventOf(uint16_t dev, uint16_t id, woboTimestamp time) {
  woboEvent e{};
  e.devID = dev;
  e.devEvent = id;
  e.devTimeStamp = time;
  return e;
}

// What a device handler saw, copied while it ran so that the test can compare it afterwards. The
// initial 0xAA and false are values the test does not expect, so a handler that never ran cannot
// pass for a correct one.
struct RecordedAction {
  woboDevID dev = 0;
  woboAction record{};
  Bytes viaPointer;
  uint8_t lastAreaByte = 0xAA;
  bool tailZero = false;
};

// A device's number is its index in devices: 0 is VirtualMachine, 2 is Probe and 3 is Texts, the
// numbers the tests send. Reordering the list breaks them.
class FakeHost : public ServerHost {
 public:
  struct Device {
    std::string name, info, actions, events;
  };
  std::vector<Device> devices{
      {"VirtualMachine", "Type=VirtualMachine", "Terminate\nSubscribeEvents\nUnsubscribeEvents",
       "Devices\nActions\nEvents\nInfo"},
      {"ICU_Core0", "Type=ICU", "Raise\nClear\nDisable\nEnable", "Pending"},
      {"Probe", "Type=Probe\nVersion=0.0.1", "Poke=%a Data{}", "Peek=%a Data{}(%a Request{})"},
      {"Texts", "Type=Texts", "", ""},
  };

  // The server thread calls these without a lock, so a test sets them before it sends the request
  // that leads to the call. While one is unset, actions and states answer WOBO_E_NO_HANDLER.
  std::function<woboErrType(woboDevID, woboAction&)> onAction;
  std::function<woboErrType(woboDevID, woboEvent&)> onState;
  std::function<void()> onTerminate;
  std::atomic<int> actionCalls{0};
  std::atomic<int> terminations{0};

  woboErrType toolAction(woboDevID dev, woboAction& a) override {
    ++actionCalls;
    return onAction ? onAction(dev, a) : WOBO_E_NO_HANDLER;
  }
  woboErrType toolState(woboDevID dev, woboEvent& e) override {
    return onState ? onState(dev, e) : WOBO_E_NO_HANDLER;
  }
  std::size_t deviceCount() override { return devices.size(); }
  bool deviceText(woboDevID dev, Text which, std::string& out) override {
    // False is for a device number past the end of the list, and out then stays untouched. An
    // empty text is a valid answer and returns true.
    if (dev >= devices.size()) return false;
    const Device& d = devices[dev];
    switch (which) {
      case Text::Name: out = d.name; break;
      case Text::Info: out = d.info; break;
      case Text::Actions: out = d.actions; break;
      case Text::Events: out = d.events; break;
    }
    return true;
  }
  void terminateRun() override {
    ++terminations;
    if (onTerminate) onTerminate();
  }
  woboTimestamp now() override { return kNow; }
};

class ToolServerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    // Port 0 asks for any free port, so tests running side by side do not collide; tool() connects
    // to whatever port() then reports.
    ASSERT_TRUE(server.start(ServerOptions{"127.0.0.1", 0, ""}, error)) << error;
    ASSERT_NE(server.port(), 0);
  }
  void TearDown() override { server.stop(); }
  Peer tool() { return Peer::connectTo(server.port()); }
  // Action 2 of device 0 takes three 16-bit words: the receiver's port, the device and the event.
  // 0xFFFF in place of a device or event matches any of them.
  uint16_t subscribe(const Peer& t, uint16_t port, uint16_t dev, uint16_t ev) {
    return t.action(0, 2, u16s({port, dev, ev}));
  }

  // The server holds a reference to the host, so the host is declared first: it is built before
  // the server and destroyed after it.
  FakeHost host;
  ToolServer server{host};
};

TEST_F(ToolServerTest, DeviceZeroListsDevicesAndTheirTexts) {
  Peer t = tool();
  Msg list = t.state(0, 1);
  EXPECT_EQ(list.type, 1001);
  EXPECT_EQ(list.magic, 0x694A);
  EXPECT_EQ(list.err, 0);
  EXPECT_EQ(list.time, kNow);
  EXPECT_EQ(textOf(list.data), "VirtualMachine\nICU_Core0\nProbe\nTexts");

  // Queries 2, 3 and 4 give a device's actions, events and info. An unknown device name answers 3
  // and an unknown query 2, while a known device with an empty text answers 0 with no data.
  struct Case {
    uint16_t query;
    std::string request;
    uint16_t err;
    std::string text;
  } cases[] = {
      {2, "Probe", 0, "Poke=%a Data{}"},
      {3, "Probe", 0, "Peek=%a Data{}(%a Request{})"},
      {4, "Probe", 0, "Type=Probe\nVersion=0.0.1"},
      {2, std::string("Probe\0", 6), 0, "Poke=%a Data{}"},  // with its NUL
      {2, "Texts", 0, ""},
      {4, "VirtualMachine", 0, "Type=VirtualMachine"},
      {2, "probe", 3, ""},   // names are exact
      {3, "", 3, ""},
      {4, "[0]Probe", 0, "Type=Probe\nVersion=0.0.1"},  // polled once, a short state whole
      {9, "Probe", 2, ""},   // no such query
  };
  for (const Case& c : cases) {
    Msg m = t.state(0, c.query, bytesOf(c.request));
    EXPECT_EQ(m.err, c.err) << c.query << " " << c.request;
    EXPECT_EQ(textOf(m.data), c.text) << c.query << " " << c.request;
  }
}

TEST_F(ToolServerTest, ActionPayloadIsLibraryOwnedAtEveryLength) {
  std::mutex m;
  RecordedAction rec;
  host.onAction = [&](woboDevID dev, woboAction& a) {
    std::lock_guard<std::mutex> lk(m);
    rec.dev = dev;
    rec.record = a;
    // Copied inside the handler through the pointer the device gets, so the comparison below
    // covers what a device would read and not only the record's embedded bytes.
    rec.viaPointer.assign(a.devActionData, a.devActionData + a.devActionLen);
    // A device may read as far as any length it believes in.
    rec.lastAreaByte = a.devActionData[65534];
    rec.tailZero = true;
    for (std::size_t i = a.devActionLen; i < 65535; ++i)
      if (a.devActionData[i] != 0) rec.tailZero = false;
    // An error code that depends on the length shows that the handler's own result reaches the
    // tool: 60000 % 7 is 3, giving 43, and 16 % 7 is 2, giving 42.
    return static_cast<woboErrType>(40 + a.devActionLen % 7);
  };
  Peer t = tool();
  // Longest first: the shorter payloads that follow must not see its bytes.
  for (std::size_t len : {60000u, 17u, 16u, 4u, 1u, 0u}) {
    Bytes data = pattern(len, static_cast<unsigned>(len));
    EXPECT_EQ(t.action(2, 9, data), 40 + len % 7) << len;
    std::lock_guard<std::mutex> lk(m);
    EXPECT_EQ(rec.dev, 2);
    EXPECT_EQ(rec.record.devID, 2);
    EXPECT_EQ(rec.record.devAction, 9);
    EXPECT_EQ(rec.record.devActionLen, len);
    EXPECT_EQ(rec.record.devTimeStamp, kNow);
    EXPECT_EQ(rec.viaPointer, data) << len;
    EXPECT_TRUE(rec.tailZero) << len;
    EXPECT_EQ(rec.lastAreaByte, 0);
    Bytes embedded(rec.record.devEmbeddedData.bVal, rec.record.devEmbeddedData.bVal + 16);
    Bytes expected(16, 0);
    // A payload of up to 16 bytes is also present in the embedded field, padded with zeros. At 17
    // bytes nothing is embedded, not even the first 16.
    if (len <= 16) std::copy(data.begin(), data.end(), expected.begin());
    EXPECT_EQ(embedded, expected) << len;
  }
}

TEST_F(ToolServerTest, ControlActionFromAToolIsRefused) {
  // The handler accepts everything, so the answer 2 for action 0 has to come from the server
  // itself. The call count staying at 0 confirms that the device was not asked.
  host.onAction = [](woboDevID, woboAction&) -> woboErrType { return 0; };
  Peer t = tool();
  EXPECT_EQ(t.action(2, 0, Bytes(24, 0xFF)), 2);
  EXPECT_EQ(t.action(0, 0), 2);
  EXPECT_EQ(host.actionCalls.load(), 0);
  EXPECT_EQ(t.action(2, 1), 0);
  EXPECT_EQ(host.actionCalls.load(), 1);
  EXPECT_EQ(t.action(0, 7), 2);  // device 0 has three actions
}

TEST_F(ToolServerTest, StateRequestAndAnswerFollowThePayloadRule) {
  // Static because the handler hands out a pointer to it, and the server reads the bytes after the
  // handler has returned.
  static const Bytes big = pattern(300, 3);
  struct Seen {
    bool pointerSet = false;
    Bytes viaPointer, embedded;
  } seen;
  std::mutex m;
  host.onState = [&](woboDevID, woboEvent& e) -> woboErrType {
    {
      std::lock_guard<std::mutex> lk(m);
      seen.pointerSet = e.devEventData != nullptr;
      seen.viaPointer.assign(e.devEventData, e.devEventData + e.devEventLen);
      seen.embedded.assign(e.devEmbeddedData.bVal, e.devEmbeddedData.bVal + 16);
    }
    // Each event answers in a different way. In case 2 the value 0x11223344 travels low byte
    // first, as 44 33 22 11. In case 3 the claimed 40 bytes are cut to the 16 that exist. In case
    // 4 the record still describes the request, so the request comes back as the answer.
    switch (e.devEvent) {
      case 1:  // answer by pointer
        e.devEventData = const_cast<woboByte*>(big.data());
        e.devEventLen = static_cast<woboDataLen>(big.size());
        return 0;
      case 2:  // answer embedded
        e.devEventData = nullptr;
        e.devEventLen = 4;
        e.devEmbeddedData.uVal = 0x11223344;
        return 0;
      case 3:  // an embedded answer claiming more than fits
        e.devEventData = nullptr;
        e.devEventLen = 40;
        for (int i = 0; i < 16; ++i) e.devEmbeddedData.bVal[i] = static_cast<woboByte>(i);
        return 0;
      case 4:  // leaves the record alone
        return 0;
      default:
        return 3;
    }
  };
  Peer t = tool();
  struct Case {
    uint16_t event;
    Bytes request;
    uint16_t err;
    Bytes answer;
  } cases[] = {
      {1, {}, 0, big},
      {2, {9, 0, 0, 0}, 0, {0x44, 0x33, 0x22, 0x11}},
      {3, {}, 0, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}},
      {4, bytesOf("echo me"), 0, bytesOf("echo me")},
      {4, pattern(40), 0, pattern(40)},
      {5, bytesOf("x"), 3, {}},  // an error carries no data
  };
  for (const Case& c : cases) {
    Msg r = t.state(2, c.event, c.request);
    EXPECT_EQ(r.type, 1001);
    EXPECT_EQ(r.dev, 2);
    EXPECT_EQ(r.id, c.event);
    EXPECT_EQ(r.err, c.err) << c.event;
    EXPECT_EQ(r.data, c.answer) << c.event;
    std::lock_guard<std::mutex> lk(m);
    // The pointer is set even for an empty request, so a handler can tell the length from
    // devEventLen alone and need not test for null.
    EXPECT_TRUE(seen.pointerSet);
    EXPECT_EQ(seen.viaPointer, c.request);
    Bytes embedded(16, 0);
    if (c.request.size() <= 16) std::copy(c.request.begin(), c.request.end(), embedded.begin());
    EXPECT_EQ(seen.embedded, embedded) << c.event;
  }
}

TEST_F(ToolServerTest, LongStatesTravelInPieces) {
  static Bytes hostState;
  host.onState = [&](woboDevID, woboEvent& e) -> woboErrType {
    // The request names the size; a "[n]" request would name nothing.
    std::string req(reinterpret_cast<const char*>(e.devEventData), e.devEventLen);
    // A request that still carried its "[n]" prefix would be refused here, and chunkedState()
    // would return 3. The pieced device case passes only if the server keeps the prefix from the
    // device.
    if (req.empty() || req[0] == '[') return 3;
    hostState = pattern(std::stoul(req), 5);
    e.devEventData = hostState.data();
    e.devEventLen = static_cast<woboDataLen>(hostState.size());
    return 0;
  };
  Peer t = tool();
  struct Case {
    const char* what;
    std::size_t size;
    bool viaDeviceZero;
    std::vector<std::size_t> pieces;  // empty: one plain answer
  } cases[] = {
      {"exactly one message", 60000, true, {}},
      {"one byte more", 60001, true, {60000, 1}},
      {"two full pieces", 120000, true, {60000, 60000, 0}},
      {"three pieces", 150000, true, {60000, 60000, 30000}},
      {"device state, full length field", 65535, false, {60000, 5535}},
      {"device state, one message", 60000, false, {}},
  };
  for (const Case& c : cases) {
    std::vector<std::size_t> pieces;
    std::pair<uint16_t, Bytes> got;
    Bytes expected;
    // Device 0 answers from a std::string and so can go past 65535 bytes, which the longer cases
    // need. The text is replaced between two requests, while the server has nothing of this tool's
    // to answer.
    if (c.viaDeviceZero) {
      const std::string text = textOf(pattern(c.size, 1));
      host.devices[3].actions = text;
      expected = bytesOf(text);
      got = t.chunkedState(0, 2, "Texts", &pieces);
    } else {
      expected = pattern(c.size, 5);
      got = t.chunkedState(2, 1, std::to_string(c.size), &pieces);
    }
    EXPECT_EQ(got.first, 0) << c.what;
    EXPECT_EQ(pieces, c.pieces) << c.what;
    EXPECT_TRUE(got.second == expected) << c.what << ": " << got.second.size() << " bytes";
  }
  // Pieces asked for directly: only a long state is sliced, and a piece
  // beyond the end names nothing.
  struct Piece {
    std::size_t size;
    const char* request;
    uint16_t err;
    std::size_t len;
  } pieces[] = {
      {60001, "[1]Texts", 0, 1},       {60001, "[2]Texts", 3, 0},
      {119999, "[1]Texts", 0, 59999},  {119999, "[2]Texts", 3, 0},
      {120000, "[2]Texts", 0, 0},      {60000, "[0]Texts", 0, 60000},
      {60001, "[00]Texts", 0, 60000},  {60001, "[x]Texts", 3, 0},
  };
  // Piece n starts at n * 60000. For 120000 bytes, piece 2 starts exactly at the end and is empty
  // but valid; for 119999 it starts past the end and answers 3. A 60000-byte text counts as short
  // and comes back whole.
  for (const Piece& p : pieces) {
    host.devices[3].actions = textOf(pattern(p.size, 1));
    Msg m = t.state(0, 2, bytesOf(p.request));
    EXPECT_EQ(m.err, p.err) << p.size << " " << p.request;
    EXPECT_EQ(m.data.size(), p.len) << p.size << " " << p.request;
  }
}

TEST_F(ToolServerTest, MalformedHeaderClosesOnlyThatConnection) {
  // The second case sends only type and magic, so the server has to judge the magic before the
  // header is complete. The last one is an 8-byte server header: type 9999, magic 0x6949, and 0x61
  // 0xEA for 60001, one more than a message may carry.
  struct Case {
    const char* what;
    Bytes bytes;
  } cases[] = {
      {"wrong magic", ecuHeader(1001, 0, 1, 0, 0x1234)},
      {"wrong magic, first bytes only", {0xE9, 0x03, 0x00, 0x00}},
      {"ECU length 60001", ecuHeader(1001, 0, 1, 60001)},
      {"server length 60001", {0x0F, 0x27, 0x49, 0x69, 0x00, 0x00, 0x61, 0xEA}},
  };
  Peer bystander = tool();
  for (const Case& c : cases) {
    Peer bad = tool();
    bad.send(c.bytes);
    EXPECT_TRUE(bad.closedWithin(3000)) << c.what;
    EXPECT_EQ(bystander.state(0, 1).err, 0) << c.what;
    EXPECT_EQ(tool().state(0, 1).err, 0) << c.what;
  }
}

TEST_F(ToolServerTest, MessagesAreAssembledFromAnyPieces) {
  Peer t = tool();
  const Bytes req = ecuMessage(1001, 0, 4, bytesOf("Probe"));
  // Byte by byte, with pauses so that every piece arrives on its own.
  for (uint8_t b : req) {
    t.send({b});
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  auto r = t.readEcu();
  ASSERT_TRUE(r);
  EXPECT_EQ(textOf(r->data), "Type=Probe\nVersion=0.0.1");

  // Two whole messages and half a third in one write.
  Bytes batch = req;
  const Bytes list = ecuMessage(1001, 0, 1);
  batch.insert(batch.end(), list.begin(), list.end());
  // The request is 16 header bytes and 5 of text, so 19 bytes end after "Pro". The server has the
  // full header but has to wait for the last two bytes.
  batch.insert(batch.end(), req.begin(), req.begin() + 19);
  t.send(batch);
  auto r1 = t.readEcu(), r2 = t.readEcu();
  ASSERT_TRUE(r1 && r2);
  EXPECT_EQ(r1->id, 4);
  EXPECT_EQ(r2->id, 1);
  // Half a message gets no answer. The wait ends without having read anything, so the reply that
  // follows is still read from its start.
  EXPECT_FALSE(t.readEcu(200));
  t.send(Bytes(req.begin() + 19, req.end()));
  auto r3 = t.readEcu();
  ASSERT_TRUE(r3);
  EXPECT_EQ(textOf(r3->data), "Type=Probe\nVersion=0.0.1");
}

TEST_F(ToolServerTest, ServerMessagesAndUnknownTypes) {
  Peer t = tool();
  const std::string probe("Connection Test\0", 16);
  // Server messages have a shorter header of 8 bytes: type, magic, error and length, all low byte
  // first. Type 9999 sends its payload back unchanged, including the final NUL.
  Bytes echo = {0x0F, 0x27, 0x49, 0x69, 0, 0, 16, 0};
  echo.insert(echo.end(), probe.begin(), probe.end());
  t.send(echo);
  uint8_t h[8];
  ASSERT_TRUE(t.readExact(h, 8));
  EXPECT_EQ(get16(h), 9999);
  EXPECT_EQ(get16(h + 2), 0x6949);
  EXPECT_EQ(get16(h + 4), 0);
  ASSERT_EQ(get16(h + 6), 16);
  Bytes body(16);
  ASSERT_TRUE(t.readExact(body.data(), 16));
  EXPECT_EQ(textOf(body), probe);

  t.send({0xD6, 0x07, 0x49, 0x69, 0, 0, 3, 0, 'a', 'b', 'c'});  // a load request
  ASSERT_TRUE(t.readExact(h, 8));
  EXPECT_EQ(get16(h), 2006);
  EXPECT_EQ(get16(h + 4), 1);
  EXPECT_EQ(get16(h + 6), 0);

  // 1002 is the type the server itself uses to push events. As a request it is unknown: the answer
  // repeats type, device and id with error 2.
  Msg r = t.request(1002, 2, 3, bytesOf("xyz"));
  EXPECT_EQ(r.type, 1002);
  EXPECT_EQ(r.dev, 2);
  EXPECT_EQ(r.id, 3);
  EXPECT_EQ(r.err, 2);
  EXPECT_TRUE(r.data.empty());
  EXPECT_EQ(t.state(0, 1).err, 0);  // the connection goes on
}

// Sixteen places: a tool that connects while all are taken is not turned
// away; it waits until a place frees, or takes the place of the connection
// that has been quiet longest once that has been quiet for a while.
TEST_F(ToolServerTest, AtMostSixteenToolsAndTheQuietestGivesWay) {
  std::vector<Peer> tools;
  for (int i = 0; i < 16; ++i) tools.push_back(tool());
  // A finished connect() only means that the kernel has queued the connection. A reply from each
  // tool proves that all sixteen places are taken before the extra one arrives.
  for (const Peer& t : tools) ASSERT_EQ(t.state(0, 1).err, 0);
  Peer extra = tool();
  extra.send(ecuMessage(1001, 0, 1));
  // Tools 1 to 15 stay busy; tool 0 has been quiet since its first request.
  std::optional<Msg> answer;
  // Each round gives tools 1 to 15 fresh activity and then waits up to 50 ms for the extra tool,
  // so about 20 seconds of waiting in all. Without these requests another tool could become the
  // quietest.
  for (int round = 0; round < 400 && !answer; ++round) {
    for (std::size_t i = 1; i < tools.size(); ++i) ASSERT_EQ(tools[i].state(0, 1).err, 0);
    answer = extra.readEcu(50);
  }
  ASSERT_TRUE(answer.has_value()) << "the waiting tool was never served";
  EXPECT_EQ(answer->err, 0);
  EXPECT_TRUE(tools[0].closedWithin(3000)) << "the quietest connection gave way";
  for (std::size_t i = 1; i < tools.size(); ++i) EXPECT_EQ(tools[i].state(0, 1).err, 0);
  EXPECT_EQ(extra.state(0, 1).err, 0);
}

// A burst of short-lived tools, more than there are places: every one is
// served (none is reset for arriving while the places were taken).
TEST_F(ToolServerTest, ABurstOfToolsIsServedWhole) {
  constexpr int kTools = 48;
  std::atomic<int> served{0};
  std::vector<std::thread> burst;
  for (int i = 0; i < kTools; ++i) {
    burst.emplace_back([&] {
      Peer t = tool();
      t.send(ecuMessage(1001, 0, 1));
      // A longer wait than usual, since a tool may have to queue until others finish. Each Peer
      // closes when its thread's function returns, which frees a place for the next one.
      const auto m = t.readEcu(20000);
      if (m && m->err == 0) ++served;
    });
  }
  for (std::thread& th : burst) th.join();
  EXPECT_EQ(served.load(), kTools);
}

TEST_F(ToolServerTest, TerminateActionEndsTheRun) {
  // A machine that stops the server from inside the terminate does not hang.
  host.onTerminate = [&] { server.stop(); };
  Peer t = tool();
  EXPECT_EQ(t.action(0, 1), 0);
  EXPECT_EQ(host.terminations.load(), 1);
  server.stop();
  EXPECT_TRUE(t.closedWithin(3000));
}

TEST_F(ToolServerTest, SubscribedEventsArePushedUntilTheEnd) {
  Receiver rx;
  Peer t = tool();
  EXPECT_FALSE(server.hasSubscribers());
  ASSERT_EQ(subscribe(t, rx.port(), 2, 5), 0);
  auto push = rx.accept();
  ASSERT_TRUE(push);
  ASSERT_EQ(subscribe(t, rx.port(), 0xFFFF, 7), 0);  // same receiver, same connection
  EXPECT_FALSE(rx.pending(200));
  EXPECT_TRUE(server.hasSubscribers());

  const Bytes longPayload = pattern(100, 9);
  // More than one message can carry: the subscriber is to receive only the first 60000 bytes.
  const Bytes hugePayload = pattern(65535, 4);
  woboEvent e = eventOf(2, 5, 111);
  e.devEventData = const_cast<woboByte*>(longPayload.data());
  e.devEventLen = 100;
  server.publish(e);
  server.publish(eventOf(2, 6, 112));  // nobody wants it
  e = eventOf(3, 7, 113);
  e.devEventLen = 4;
  e.devEmbeddedData.uVal = 0xCAFEF00D;
  server.publish(e);
  e = eventOf(2, 5, 114);  // claims more than the embedded bytes hold
  e.devEventLen = 30;
  std::memset(e.devEmbeddedData.bVal, 0x5A, 16);
  server.publish(e);
  e = eventOf(2, 7, 115);  // matches both subscriptions: sent once
  server.publish(e);
  e = eventOf(2, 5, 116);
  e.devEventData = const_cast<woboByte*>(hugePayload.data());
  e.devEventLen = 65535;
  server.publish(e);

  struct Expect {
    uint16_t dev, id;
    uint32_t time;
    Bytes data;
  } expected[] = {
      {2, 5, 111, longPayload},
      {3, 7, 113, {0x0D, 0xF0, 0xFE, 0xCA}},
      {2, 5, 114, Bytes(16, 0x5A)},
      {2, 7, 115, {}},
      {2, 5, 116, Bytes(hugePayload.begin(), hugePayload.begin() + 60000)},
  };
  // The timestamps serve as serial numbers. Event 112 matches no subscription; had it been sent,
  // it would be read here in place of 113.
  for (const Expect& x : expected) {
    auto m = push->readEcu();
    ASSERT_TRUE(m) << x.time;
    EXPECT_EQ(m->type, 1002);
    EXPECT_EQ(m->magic, 0x694A);
    EXPECT_EQ(m->dev, x.dev);
    EXPECT_EQ(m->id, x.id);
    EXPECT_EQ(m->err, 0);
    EXPECT_EQ(m->time, x.time);
    EXPECT_TRUE(m->data == x.data) << x.time;
  }

  EXPECT_EQ(t.action(0, 3, u16s({rx.port(), 0xFFFF, 7})), 0);
  // The first unsubscribe removed the entry, so the same request now finds nothing and answers 3.
  // The subscription to device 2, event 5 is separate and stays.
  EXPECT_EQ(t.action(0, 3, u16s({rx.port(), 0xFFFF, 7})), 3);
  server.publish(eventOf(3, 7, 120));  // no longer wanted
  server.publish(eventOf(2, 5, 121));
  auto m = push->readEcu();
  ASSERT_TRUE(m);
  EXPECT_EQ(m->time, 121u);

  // A subscriber is told of the end: a message of type 1003 with no payload comes before the
  // connection closes.
  server.stop();
  m = push->readEcu();
  ASSERT_TRUE(m);
  EXPECT_EQ(m->type, 1003);
  EXPECT_EQ(m->magic, 0x694A);
  EXPECT_EQ(m->dev, 0);
  EXPECT_EQ(m->id, 0);
  EXPECT_EQ(m->err, 0);
  EXPECT_EQ(m->time, kNow);
  EXPECT_TRUE(m->data.empty());
  EXPECT_TRUE(push->closedWithin(3000));
  EXPECT_FALSE(server.hasSubscribers());
}

TEST_F(ToolServerTest, SubscriptionErrors) {
  Peer t = tool();
  // The answer is already an error when nobody listens on the port, so the server has to try the
  // connection before it replies to the subscription.
  EXPECT_EQ(subscribe(t, deadPort(), 0xFFFF, 0xFFFF), 3);
  EXPECT_EQ(t.action(0, 2, u16s({1234, 1})), 3);  // too short
  EXPECT_EQ(subscribe(t, 0, 1, 1), 3);
  EXPECT_EQ(t.action(0, 3, u16s({deadPort(), 1, 1})), 3);
  EXPECT_FALSE(server.hasSubscribers());
}

TEST_F(ToolServerTest, LastUnsubscribeOrReceiverCloseReleasesTheConnection) {
  Peer t = tool();
  {
    Receiver rx;
    ASSERT_EQ(subscribe(t, rx.port(), 2, 1), 0);
    auto push = rx.accept();
    ASSERT_TRUE(push);
    EXPECT_EQ(t.action(0, 3, u16s({rx.port(), 2, 1})), 0);
    EXPECT_TRUE(push->closedWithin(3000));
    EXPECT_FALSE(server.hasSubscribers());
  }
  Receiver rx;
  ASSERT_EQ(subscribe(t, rx.port(), 2, 1), 0);
  auto push = rx.accept();
  ASSERT_TRUE(push);
  // Destroying the Peer closes the receiving end. The server gets no request about it and has to
  // notice by itself, so the loop below allows it up to about two seconds (100 times 20 ms).
  push.reset();  // the tool goes away
  bool released = false;
  for (int i = 0; i < 100 && !released; ++i) {
    released = !server.hasSubscribers();
    if (!released) std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  EXPECT_TRUE(released);
}

TEST_F(ToolServerTest, PublishingIsCheap) {
  Bytes payload = pattern(1000);
  woboEvent e = eventOf(2, 5, 1);
  e.devEventData = payload.data();
  e.devEventLen = 1000;
  gAllocations.store(0);
  tCounting = true;
  // Keeping a copy of a 1000-byte payload would be expected to allocate, so a count of zero over
  // 10000 calls shows that none is made while nobody is subscribed.
  for (int i = 0; i < 10000; ++i) server.publish(e);
  tCounting = false;
  EXPECT_EQ(gAllocations.load(), 0);

  // Nothing of that was kept for a later subscriber.
  Receiver rx;
  Peer t = tool();
  ASSERT_EQ(subscribe(t, rx.port(), 2, 5), 0);
  auto push = rx.accept();
  ASSERT_TRUE(push);
  // The earlier events had time 1. If one of them had been queued, the read below would return 1
  // and not 2.
  e.devTimeStamp = 2;
  server.publish(e);
  auto m = push->readEcu();
  ASSERT_TRUE(m);
  EXPECT_EQ(m->time, 2u);

  // Short payloads go into the queue's own room, also with a subscriber.
  woboEvent small = eventOf(2, 5, 3);
  small.devEventLen = 4;
  gAllocations.store(0);
  tCounting = true;
  for (int i = 0; i < 100; ++i) server.publish(small);
  tCounting = false;
  EXPECT_EQ(gAllocations.load(), 0);
  for (int i = 0; i < 100; ++i) ASSERT_TRUE(push->readEcu()) << i;
}

TEST_F(ToolServerTest, FullQueueDropsTheOldest) {
  Receiver rx;
  Peer t = tool();
  ASSERT_EQ(subscribe(t, rx.port(), 2, 0xFFFF), 0);
  auto push = rx.accept();
  ASSERT_TRUE(push);

  // Hold the server thread inside a device handler while events pile up.
  std::mutex m;
  std::condition_variable cv;
  bool entered = false, release = false;
  host.onAction = [&](woboDevID, woboAction&) -> woboErrType {
    std::unique_lock<std::mutex> lk(m);
    entered = true;
    cv.notify_all();
    // The wait releases m, so the test can lock it to see entered and later to set release. Both
    // flags are tested as predicates, so a notification sent before the other side waits is not
    // lost.
    cv.wait(lk, [&] { return release; });
    return 0;
  };
  t.send(ecuMessage(1000, 2, 1));
  {
    std::unique_lock<std::mutex> lk(m);
    ASSERT_TRUE(cv.wait_for(lk, std::chrono::seconds(5), [&] { return entered; }));
  }
  // Each event carries its number as id and time. Of 5000 events the queue keeps the last 4096, so
  // 0 to 903 are dropped and the first one read below is 904.
  for (uint16_t id = 0; id < 5000; ++id) server.publish(eventOf(2, id, id));
  {
    std::lock_guard<std::mutex> lk(m);
    release = true;
  }
  cv.notify_all();
  ASSERT_TRUE(t.readEcu());
  for (uint16_t id = 5000 - 4096; id < 5000; ++id) {
    auto ev = push->readEcu();
    ASSERT_TRUE(ev);
    ASSERT_EQ(ev->id, id);
  }
  // Nothing follows event 4999, so the queue kept exactly the newest 4096.
  EXPECT_FALSE(push->readEcu(200));
}

TEST(ToolServerStart, PortFileBindErrorsAndStop) {
  namespace fs = std::filesystem;
  // mkdtemp() writes the final name over the XXXXXX in place, so this has to be a writable string,
  // and dir can be built from it only afterwards.
  std::string tmpl = (fs::temp_directory_path() / "vm_server_XXXXXX").string();
  ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
  const fs::path dir(tmpl);
  struct RemovedAtEnd {  // also when a check below ends the test early
    fs::path path;
    ~RemovedAtEnd() {
      // The overload with an error code does not throw when a file cannot be removed; an exception
      // leaving a destructor would end the program.
      std::error_code ec;
      fs::remove_all(path, ec);
    }
  } removed{dir};
  FakeHost host;
  ToolServer a(host);
  std::string error;
  ASSERT_TRUE(a.start(ServerOptions{"127.0.0.1", 0, (dir / "port").string()}, error)) << error;
  std::ifstream f(dir / "port");
  // Read straight after start() returns, so the file has to be complete by then: the port in
  // decimal and a newline.
  std::string content((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  EXPECT_EQ(content, std::to_string(a.port()) + "\n");

  ToolServer b(host);
  // Server a still holds this port, so the bind fails. The text is checked here because the two
  // failures below reuse the same error string.
  EXPECT_FALSE(b.start(ServerOptions{"127.0.0.1", a.port(), ""}, error));
  EXPECT_NE(error.find("cannot listen"), std::string::npos) << error;
  EXPECT_FALSE(b.start(ServerOptions{"not-an-address", 0, ""}, error));
  // The port file cannot be created in a directory that does not exist, and that alone makes
  // start() fail. port() is 0 afterwards, as for a server that never ran.
  EXPECT_FALSE(b.start(ServerOptions{"127.0.0.1", 0, (dir / "missing" / "port").string()}, error));
  EXPECT_EQ(b.port(), 0);
  b.stop();  // never started: nothing to do

  Peer t = Peer::connectTo(a.port());
  a.stop();
  // A second stop() has to be harmless, since both a test and the fixture's TearDown may call it.
  a.stop();
  EXPECT_TRUE(t.closedWithin(3000));
}

}  // namespace
}  // namespace wobovm
