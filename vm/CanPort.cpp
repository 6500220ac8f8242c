// The CAN port: one thread that accepts clients, reads their messages, hands
// their frames to the controllers and writes every frame on a bus to the
// clients in raw mode on it, all in one order.
#include "CanPort.h"

#include "ServerParts.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <deque>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace wobovm {

namespace {

// The buses, in the order of their names. A controller that takes standard
// identifiers only refuses an extended one from a client.
struct BusInfo {
  const char* name;
  const char* device;
  bool extended;
};
constexpr std::array<BusInfo, 3> kBuses{{
    {"can0", "CanController_0", true},
    {"can1", "CanController_1", false},
    {"can2", "CanController_J1939_Can0", true},
}};
constexpr const char* kClockDevice = "SystemClock";
constexpr woboDevID kNoDevice = 0xFFFF;

constexpr std::size_t kMaxClients = 16;
// The longest message taken, '<' to '>' (a send of 8 bytes is 44).
constexpr std::size_t kMaxMessage = 256;
// Bytes waiting for a client beyond what its socket holds: a client that
// lets more pile up does not read, and is dropped.
constexpr std::size_t kMaxQueued = 64 * 1024;
constexpr int kSendBuffer = 128 * 1024;
// Frames between the raising threads and the port thread.
constexpr std::size_t kRingSize = 8192;
// After "< ok >" to "< rawmode >", frames wait this long: a client reads that
// answer on its own and takes nothing else in the same read.
constexpr int64_t kRawHoldMs = 500;
// What waits for a client during that hold: frames past it are skipped, so
// that a client joining a busy bus hears it from the end of its hold on.
constexpr std::size_t kMaxHeld = 16 * 1024;
// What a bus carries: the controllers run at 500 kbit/s (config/can), where
// the shortest frame with the space after it takes 50 bits, 10 frames a
// millisecond. A client's frames go to its controller at that rate in ECU
// time, up to kBurst at once; the rest wait in the port, in order. A client
// with kMaxPending frames waiting is told and read no more until half of
// them have gone.
constexpr uint32_t kFramesPerMs = 10;
constexpr uint32_t kBurst = 64;
constexpr std::size_t kMaxPending = 4096;
// One read of a client per round of the port's thread.
constexpr std::size_t kReadChunk = 4096;
constexpr uint32_t kExtendedFlag = 0x80000000u;
constexpr uint32_t kMaxExtended = 0x1FFFFFFFu;
constexpr uint32_t kMaxStandard = 0x7FFu;

struct Frame {
  uint64_t sender = 0;  // the client that sent it; 0: the ECU or a tool
  uint8_t bus = 0;
  uint8_t length = 0;
  uint32_t id = 0;  // bit 31: extended
  uint32_t ms = 0;  // ECU time
  uint8_t data[8] = {};
};

enum class Mode { Greeted, Open, Raw };

// Everything the port keeps of one connection.
struct Client {
  int fd = -1;
  uint64_t serial = 0;
  Mode mode = Mode::Greeted;
  std::size_t bus = 0;
  int64_t holdUntil = 0;  // monotonic ms: no frames written before
  std::string in;
  std::string out;
  std::size_t outOff = 0;
  std::string held;  // frames that wait for holdUntil (at most kMaxHeld)
  // The client's frames that wait for the bus, and the frames it may still
  // put on it (kBurst at most; kFramesPerMs more each ms of ECU time since
  // creditMs).
  std::deque<Frame> pending;
  uint32_t credit = kBurst;
  uint32_t creditMs = 0;
  bool throttled = false;  // told; not read until half its frames have gone
  bool ending = false;     // closed by the client: closed here once its frames have gone
  bool dead = false;
  std::size_t queued() const { return out.size() - outOff; }
};

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Hexadecimal of at most maxDigits digits; false for anything else.
bool parseHex(std::string_view text, std::size_t maxDigits, uint32_t& out) {
  if (text.empty() || text.size() > maxDigits) return false;
  uint32_t v = 0;
  for (char c : text) {
    const int d = hexDigit(c);
    if (d < 0) return false;
    v = (v << 4) | static_cast<uint32_t>(d);
  }
  out = v;
  return true;
}

// A client's word in an answer: at most 32 characters, every one outside
// printable ASCII shown as '?'.
std::string shown(std::string_view word) {
  std::string out(word.substr(0, 32));
  for (char& ch : out)
    if (ch < 0x21 || ch > 0x7E) ch = '?';
  return out;
}

std::vector<std::string_view> words(std::string_view text) {
  std::vector<std::string_view> out;
  std::size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && isBlank(text[i])) ++i;
    const std::size_t start = i;
    while (i < text.size() && !isBlank(text[i])) ++i;
    if (i > start) out.push_back(text.substr(start, i - start));
  }
  return out;
}

}  // namespace

struct CanPort::Impl {
  explicit Impl(PortHost& h) : host(h) {
    for (auto& d : devs) d.store(kNoDevice);
  }

  PortHost& host;
  std::atomic<uint16_t> boundPort{0};
  std::atomic<bool> stopRequested{false};
  std::atomic<bool> running{false};
  std::thread thread;
  std::mutex lifecycle;
  int listenFd = -1;
  int wakeFd = -1;

  // Read by the raising threads.
  std::array<std::atomic<woboDevID>, kBuses.size()> devs;
  std::atomic<woboDevID> clockDev{kNoDevice};
  std::atomic<uint32_t> ecuMs{0};
  // Clients in raw mode per bus: frames of a bus nobody listens to are not queued.
  std::array<std::atomic<uint32_t>, kBuses.size()> listeners{};

  // Between the raising threads and the port thread, under ringLock.
  std::mutex ringLock;
  std::vector<Frame> ring;  // sized by start(), not while the process constructs its devices
  std::size_t ringHead = 0;
  std::size_t ringCount = 0;

  // Port thread.
  std::atomic<std::thread::id> portThread{};
  uint64_t sending = 0;  // the client whose frame the port hands to a controller
  std::vector<Client> clients;
  uint64_t nextSerial = 1;

  // Counters.
  std::atomic<uint32_t> open{0};  // connections
  std::atomic<uint64_t> accepted{0}, refused{0}, errors{0}, closedBadInput{0}, endedMidMessage{0},
      droppedNotReading{0}, throttledClients{0}, fromEcu{0}, toEcu{0}, lost{0};
  // Frames of clients that wait for ECU time to pass: its ticks wake the port.
  std::atomic<bool> framesWaiting{false};

  void wake() {
    if (wakeFd < 0) return;
    uint64_t one = 1;
    ssize_t r = ::write(wakeFd, &one, sizeof one);
    (void)r;
  }

  void resolveDevices() {
    for (std::size_t i = 0; i < kBuses.size(); ++i) {
      woboDevID id = kNoDevice;
      if (devs[i].load() == kNoDevice && host.findDevice(kBuses[i].device, id)) devs[i].store(id);
    }
    woboDevID id = kNoDevice;
    if (clockDev.load() == kNoDevice && host.findDevice(kClockDevice, id)) clockDev.store(id);
  }

  // --- any thread -----------------------------------------------------------

  void enqueue(std::size_t bus, uint32_t id, uint32_t length, const uint8_t* data, uint64_t sender = 0) {
    if (listeners[bus].load(std::memory_order_relaxed) == 0) return;
    Frame f;
    f.sender = sender;
    f.bus = static_cast<uint8_t>(bus);
    f.id = id;
    f.length = static_cast<uint8_t>(std::min<uint32_t>(length, 8));
    f.ms = ecuMs.load(std::memory_order_relaxed);
    std::memcpy(f.data, data, f.length);
    bool wasEmpty;
    {
      SignalBlock sb;
      std::lock_guard<std::mutex> lk(ringLock);
      if (ringCount == kRingSize) {
        lost.fetch_add(1);
        return;
      }
      ring[(ringHead + ringCount) % kRingSize] = f;
      wasEmpty = ringCount == 0;
      ++ringCount;
    }
    if (wasEmpty) wake();
  }

  std::size_t busOf(woboDevID dev) const {
    for (std::size_t i = 0; i < kBuses.size(); ++i)
      if (devs[i].load(std::memory_order_relaxed) == dev) return i;
    return kBuses.size();
  }

  void onEvent(woboDevID dev, const woboEvent& ev) {
    if (dev == kNoDevice) return;
    const uint8_t* src = ev.devEventData ? ev.devEventData : ev.devEmbeddedData.bVal;
    const std::size_t len = ev.devEventData ? ev.devEventLen : std::min<std::size_t>(ev.devEventLen, WOBO_EMBED_SIZE);
    if (ev.devEvent == kClockTicksEvent && dev == clockDev.load(std::memory_order_relaxed)) {
      if (len >= 4) {
        uint32_t ms;
        std::memcpy(&ms, src, 4);
        ecuMs.store(ms, std::memory_order_relaxed);
        if (framesWaiting.load(std::memory_order_relaxed)) wake();
      }
      return;
    }
    if (ev.devEvent == kBusFrameEvent) {
      // A client's frame, raised as the controller takes it: in one order
      // with the frames the ECU sends. Raised on the port's thread for its
      // own clients (sending names the client), elsewhere for a tool's.
      const std::size_t bus = busOf(dev);
      if (bus == kBuses.size() || len < 5 || src[4] > 8 || len < 5u + src[4]) return;
      uint32_t id;
      std::memcpy(&id, src, 4);
      const bool here = std::this_thread::get_id() == portThread.load(std::memory_order_relaxed);
      enqueue(bus, id, src[4], src + 5, here ? sending : 0);
      return;
    }
    if (ev.devEvent != kTxEvent) return;
    const std::size_t bus = busOf(dev);
    if (bus == kBuses.size()) return;
    // Source, Hth, CanTxPduId, Id, Length, then the data.
    if (len < 20) return;
    uint32_t id, length;
    std::memcpy(&id, src + 12, 4);
    std::memcpy(&length, src + 16, 4);
    length = std::min<uint32_t>(length, 8);
    if (len < 20 + length) return;
    fromEcu.fetch_add(1, std::memory_order_relaxed);
    enqueue(bus, id, length, src + 20);
  }

  void onToolAction(woboDevID dev, const woboAction& a) {
    if (a.devAction != kReceiveCanFrame) return;
    const std::size_t bus = busOf(dev);
    if (bus == kBuses.size()) return;
    const uint8_t* src = a.devActionData ? a.devActionData : a.devEmbeddedData.bVal;
    if (a.devActionLen < 5) return;
    uint32_t id;
    std::memcpy(&id, src, 4);
    const uint32_t length = src[4];
    if (length > 8 || a.devActionLen < 5 + length) return;
    enqueue(bus, id, length, src + 5);
  }

  // --- port thread ----------------------------------------------------------

  void run() {
    std::vector<pollfd> fds;
    std::vector<Frame> batch;
    batch.reserve(256);
    while (!stopRequested.load()) {
      const int64_t now = monotonicMs();
      int timeout = -1;
      fds.clear();
      fds.push_back({wakeFd, POLLIN, 0});
      fds.push_back({listenFd, POLLIN, 0});
      for (Client& c : clients) {
        if (!c.held.empty()) {
          if (c.holdUntil > now) {
            const int64_t wait = c.holdUntil - now;
            if (timeout < 0 || wait < timeout) timeout = static_cast<int>(wait);
          } else {
            c.out += c.held;
            c.held.clear();
          }
        }
        short events = c.throttled || c.ending ? 0 : POLLIN;
        if (c.out.size() > c.outOff) events |= POLLOUT;
        fds.push_back({c.fd, events, 0});
      }
      const std::size_t n = clients.size();
      int r = ::poll(fds.data(), fds.size(), timeout);
      if (r < 0) {
        if (errno == EINTR) continue;
        break;
      }
      if (fds[0].revents) {
        uint64_t v;
        ssize_t k = ::read(wakeFd, &v, sizeof v);
        (void)k;
      }
      if (stopRequested.load()) break;
      drainRing(batch);
      // One read of each client, then each client's frames within what its
      // bus carries: a client that floods holds back no other.
      for (std::size_t i = 0; i < n; ++i) {
        if (clients[i].dead) continue;
        if (fds[2 + i].revents & (POLLIN | POLLHUP | POLLERR)) serviceClient(i);
      }
      drainRing(batch);
      sendPending();
      drainRing(batch);
      if (fds[1].revents & POLLIN) acceptClients();
      flushAll();
      reap();
    }
    for (Client& c : clients) ::close(c.fd);
    clients.clear();
    open.store(0);
    for (auto& l : listeners) l.store(0);
    if (listenFd >= 0) ::close(listenFd);
    listenFd = -1;
  }

  void drainRing(std::vector<Frame>& batch) {
    for (;;) {
      batch.clear();
      {
        SignalBlock sb;
        std::lock_guard<std::mutex> lk(ringLock);
        while (ringCount > 0 && batch.size() < batch.capacity()) {
          batch.push_back(ring[ringHead]);
          ringHead = (ringHead + 1) % kRingSize;
          --ringCount;
        }
      }
      if (batch.empty()) return;
      for (const Frame& f : batch) deliver(f, f.sender);
    }
  }

  // Every client in raw mode on the frame's bus but its sender hears it.
  void deliver(const Frame& f, uint64_t sender) {
    char text[64];
    const uint32_t raw = f.id & kMaxExtended;
    int len = (f.id & kExtendedFlag) ? std::snprintf(text, sizeof text, "\n< frame %08X %u.%06u ", raw, f.ms / 1000,
                                                     (f.ms % 1000) * 1000)
                                     : std::snprintf(text, sizeof text, "\n< frame %03X %u.%06u ", raw, f.ms / 1000,
                                                     (f.ms % 1000) * 1000);
    static const char kHex[] = "0123456789ABCDEF";
    for (unsigned i = 0; i < f.length; ++i) {
      text[len++] = kHex[f.data[i] >> 4];
      text[len++] = kHex[f.data[i] & 15];
    }
    std::memcpy(text + len, " >", 2);
    len += 2;
    for (Client& c : clients) {
      if (c.dead || c.serial == sender || c.mode != Mode::Raw || c.bus != f.bus) continue;
      if (c.queued() + static_cast<std::size_t>(len) > kMaxQueued) {
        droppedNotReading.fetch_add(1);
        std::fprintf(stderr, "woboVM: CAN port: a client on %s does not read; dropped\n", kBuses[c.bus].name);
        kill(c);
        continue;
      }
      if (!c.held.empty() || c.holdUntil > monotonicMs()) {
        if (c.held.size() + static_cast<std::size_t>(len) <= kMaxHeld)
          c.held.append(text, static_cast<std::size_t>(len));
      } else {
        c.out.append(text, static_cast<std::size_t>(len));
      }
    }
  }

  void kill(Client& c) {
    if (c.dead) return;
    if (c.mode == Mode::Raw) listeners[c.bus].fetch_sub(1);
    c.dead = true;
  }

  void reap() {
    for (auto it = clients.begin(); it != clients.end();) {
      if (it->dead) {
        ::close(it->fd);
        it = clients.erase(it);
        open.fetch_sub(1);
      } else {
        ++it;
      }
    }
  }

  void acceptClients() {
    for (;;) {
      int fd = ::accept4(listenFd, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
      if (fd < 0) {
        if (errno == EINTR) continue;
        return;
      }
      std::size_t live = 0;
      for (const Client& c : clients) live += c.dead ? 0 : 1;
      if (live >= kMaxClients) {
        static const char kFull[] = "< error too many clients >";
        ssize_t k = ::send(fd, kFull, sizeof kFull - 1, MSG_NOSIGNAL | MSG_DONTWAIT);
        (void)k;
        ::close(fd);
        refused.fetch_add(1);
        continue;
      }
      int on = 1;
      ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
      ::setsockopt(fd, SOL_SOCKET, SO_SNDBUF, &kSendBuffer, sizeof kSendBuffer);
      Client c;
      c.fd = fd;
      c.serial = nextSerial++;
      c.out = "< hi >";
      accepted.fetch_add(1);
      clients.push_back(std::move(c));
      open.fetch_add(1);
    }
  }

  void flushAll() {
    for (Client& c : clients) {
      if (c.dead || c.out.size() == c.outOff) continue;
      for (;;) {
        ssize_t k = ::send(c.fd, c.out.data() + c.outOff, c.out.size() - c.outOff, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (k > 0) {
          c.outOff += static_cast<std::size_t>(k);
          if (c.out.size() == c.outOff) break;
          continue;
        }
        if (k < 0 && errno == EINTR) continue;
        if (k < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;
        kill(c);
        break;
      }
      if (c.out.size() == c.outOff) {
        c.out.clear();
        c.outOff = 0;
      } else if (c.outOff > kMaxQueued) {
        c.out.erase(0, c.outOff);
        c.outOff = 0;
      }
    }
  }

  // A reply to a command: written alone, without a separator (a client reads
  // "< hi >" and "< ok >" each with one read that holds nothing else). Frames
  // and errors start with one line feed: a client that drops one character
  // past the last message it parsed drops that, never the next message's
  // '<', and a read that ends with a message leaves nothing behind it.
  void reply(Client& c, std::string_view text) { c.out.append(text); }

  void error(Client& c, std::string_view what) {
    errors.fetch_add(1);
    c.out.append("\n< error ");
    c.out.append(what);
    c.out.append(" >");
  }

  // One read of a client's input; its frames join its queue.
  void serviceClient(std::size_t index) {
    char buf[kReadChunk];
    for (;;) {
      Client& c = clients[index];
      if (c.ending) return;
      if (c.throttled) {
        // Only an end or an error of its socket is looked at.
        ssize_t k = ::recv(c.fd, buf, 1, MSG_DONTWAIT | MSG_PEEK);
        if (k == 0) {
          c.ending = true;  // its frames still go to the bus
        } else if (k < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) {
          kill(c);
        }
        return;
      }
      ssize_t k = ::recv(c.fd, buf, sizeof buf, MSG_DONTWAIT);
      if (k == 0 || (k < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)) {
        // Anything but blanks left over is a message cut off by the close.
        if (std::any_of(c.in.begin(), c.in.end(), [](char ch) { return !isBlank(ch); }))
          endedMidMessage.fetch_add(1);
        // The frames it sent before its end still go to the bus.
        if (k == 0 && !c.pending.empty()) {
          c.ending = true;
          c.in.clear();
        } else {
          kill(c);
        }
        return;
      }
      if (k < 0) {
        if (errno == EINTR) continue;
        return;
      }
      c.in.append(buf, static_cast<std::size_t>(k));
      parse(index);
      Client& p = clients[index];
      if (!p.dead && !p.throttled && p.pending.size() >= kMaxPending) {
        p.throttled = true;
        throttledClients.fetch_add(1);
        error(p, std::string("sending faster than ") + kBuses[p.bus].name +
                     " carries: the port reads on once half of its frames have gone");
      }
      return;
    }
  }

  // The clients' waiting frames, one client after the other, as far as each
  // client's share of the bus goes.
  void sendPending() {
    const uint32_t ms = ecuMs.load(std::memory_order_relaxed);
    bool any = false;
    for (Client& c : clients) {
      if (c.dead || c.pending.empty()) continue;
      any = true;
      if (ms < c.creditMs) c.creditMs = ms;  // a clock that started again
      const uint64_t more = static_cast<uint64_t>(ms - c.creditMs) * kFramesPerMs;
      if (more > 0) {
        c.credit = static_cast<uint32_t>(std::min<uint64_t>(kBurst, c.credit + more));
        c.creditMs = ms;
      }
    }
    if (!any) {
      framesWaiting.store(false, std::memory_order_relaxed);
      return;
    }
    for (bool progress = true; progress;) {
      progress = false;
      for (std::size_t i = 0; i < clients.size(); ++i) {
        Client& c = clients[i];
        if (c.dead || c.pending.empty() || c.credit == 0) continue;
        const Frame f = c.pending.front();
        c.pending.pop_front();
        --c.credit;
        handOver(i, f);
        progress = true;
      }
    }
    bool waiting = false;
    for (Client& c : clients) {
      if (c.dead) continue;
      if (c.throttled && c.pending.size() <= kMaxPending / 2) c.throttled = false;
      if (c.ending && c.pending.empty()) {
        kill(c);
        continue;
      }
      if (!c.pending.empty()) waiting = true;
      // Idle credit refills from now on, not from when it was last spent.
      if (c.pending.empty()) c.creditMs = ms;
    }
    framesWaiting.store(waiting, std::memory_order_relaxed);
  }

  // Takes every complete message of the client's input.
  void parse(std::size_t index) {
    std::size_t pos = 0;
    for (;;) {
      Client& c = clients[index];
      if (c.dead) return;
      std::string& in = c.in;
      while (pos < in.size() && isBlank(in[pos])) ++pos;
      if (pos == in.size()) break;
      if (in[pos] != '<') {
        // Not a message: skipped up to the next one.
        const std::size_t next = in.find('<', pos);
        error(c, "not a message");
        pos = next == std::string::npos ? in.size() : next;
        continue;
      }
      const std::size_t close = in.find('>', pos + 1);
      const std::size_t reopen = in.find('<', pos + 1);
      if (reopen != std::string::npos && (close == std::string::npos || reopen < close)) {
        // A message without its '>': the next one starts over.
        error(c, "message without its end");
        pos = reopen;
        continue;
      }
      if (close == std::string::npos) {
        if (in.size() - pos > kMaxMessage) {
          error(c, "message too long");
          closedBadInput.fetch_add(1);
          pos = in.size();
          flushOne(c);
          kill(c);
          return;
        }
        break;  // the rest comes later
      }
      if (close - pos + 1 > kMaxMessage) {
        error(c, "message too long");
        pos = close + 1;
        continue;
      }
      const std::string message = in.substr(pos + 1, close - pos - 1);
      pos = close + 1;
      handle(index, message);
    }
    Client& c = clients[index];
    c.in.erase(0, pos);
  }

  // What can be written now before a connection is closed (its last error).
  void flushOne(Client& c) {
    if (c.out.size() == c.outOff) return;
    ssize_t k = ::send(c.fd, c.out.data() + c.outOff, c.out.size() - c.outOff, MSG_NOSIGNAL | MSG_DONTWAIT);
    (void)k;
  }

  void handle(std::size_t index, const std::string& message) {
    Client& c = clients[index];
    const std::vector<std::string_view> w = words(message);
    if (w.empty()) {
      error(c, "empty message");
      return;
    }
    const std::string_view cmd = w[0];
    if (cmd == "open") {
      if (w.size() != 2) return error(c, "open takes one bus name");
      if (c.mode != Mode::Greeted) return error(c, "a bus is open already");
      for (std::size_t i = 0; i < kBuses.size(); ++i) {
        if (w[1] != kBuses[i].name) continue;
        if (devs[i].load() == kNoDevice) resolveDevices();
        if (devs[i].load() == kNoDevice) break;
        c.bus = i;
        c.mode = Mode::Open;
        return reply(c, "< ok >");
      }
      return error(c, "unknown bus " + shown(w[1]) + " (can0, can1, can2)");
    }
    if (cmd == "echo") return reply(c, "< echo >");
    if (cmd == "rawmode") {
      if (c.mode == Mode::Greeted) return error(c, "no bus open");
      if (c.mode == Mode::Raw) return reply(c, "< ok >");
      c.mode = Mode::Raw;
      listeners[c.bus].fetch_add(1);
      c.holdUntil = monotonicMs() + kRawHoldMs;
      return reply(c, "< ok >");
    }
    if (cmd == "send") {
      if (c.mode == Mode::Greeted) return error(c, "no bus open");
      return sendFrame(index, w);
    }
    if (cmd == "bcmmode" || cmd == "controlmode" || cmd == "isotpmode" || cmd == "add" || cmd == "update" ||
        cmd == "delete" || cmd == "filter" || cmd == "statistics" || cmd == "subscribe" || cmd == "unsubscribe")
      return error(c, "not supported: " + shown(cmd) + " (raw mode only)");
    return error(c, "unknown command " + shown(cmd));
  }

  void sendFrame(std::size_t index, const std::vector<std::string_view>& w) {
    Client& c = clients[index];
    if (w.size() < 3) return error(c, "send takes an identifier, a length and the data");
    uint32_t id = 0, length = 0;
    if (!parseHex(w[1], 8, id)) return error(c, "bad identifier");
    if (id > kMaxExtended) return error(c, "identifier over 29 bits");
    const bool extended = id > kMaxStandard || w[1].size() == 8;
    if (extended && !kBuses[c.bus].extended)
      return error(c, std::string("identifier over 11 bits: ") + kBuses[c.bus].name + " takes standard ones only");
    if (!parseHex(w[2], 2, length)) return error(c, "bad length");
    if (length > 8) return error(c, "length over 8");
    if (w.size() - 3 != length) return error(c, "length does not match the data");
    Frame f;
    f.bus = static_cast<uint8_t>(c.bus);
    f.id = id | (extended ? kExtendedFlag : 0u);
    f.length = static_cast<uint8_t>(length);
    for (uint32_t i = 0; i < length; ++i) {
      uint32_t b = 0;
      if (!parseHex(w[3 + i], 2, b)) return error(c, "bad data byte");
      f.data[i] = static_cast<uint8_t>(b);
    }
    f.sender = c.serial;
    c.pending.push_back(f);
  }

  // One frame of a client to its controller, one action dispatched serially
  // with the tool server's.
  void handOver(std::size_t index, const Frame& f) {
    woboAction a{};
    a.devID = devs[f.bus].load();
    a.devAction = kReceiveBusFrame;
    a.devActionLen = 16;
    std::memcpy(a.devEmbeddedData.bVal, &f.id, 4);
    a.devEmbeddedData.bVal[4] = f.length;
    std::memcpy(a.devEmbeddedData.bVal + 5, f.data, 8);
    // The other clients hear it through the controller's BusFrame event,
    // raised within the action.
    sending = f.sender;
    const woboErrType err = host.portAction(a.devID, a);
    sending = 0;
    if (err != WOBO_OK) return error(clients[index], "the controller did not take the frame");
    toEcu.fetch_add(1, std::memory_order_relaxed);
  }
};

CanPort::CanPort(PortHost& host) : impl_(std::make_unique<Impl>(host)) {}

CanPort::~CanPort() {
  stop();
  if (impl_->thread.joinable()) impl_->thread.detach();
  if (impl_->wakeFd >= 0) ::close(impl_->wakeFd);
}

bool CanPort::start(const CanPortOptions& options, std::string& error) {
  Impl& s = *impl_;
  std::lock_guard<std::mutex> lk(s.lifecycle);
  if (s.running.load()) {
    error = "the CAN port is already running";
    return false;
  }
  uint16_t port = 0;
  const int fd = listenTcp(options.bindAddress, options.port, options.portFile, port, error);
  if (fd < 0) return false;
  if (s.wakeFd < 0) s.wakeFd = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
  if (s.wakeFd < 0) {
    error = std::string("eventfd: ") + std::strerror(errno);
    ::close(fd);
    return false;
  }
  if (s.ring.empty()) s.ring.assign(kRingSize, Frame{});
  s.resolveDevices();
  s.listenFd = fd;
  s.stopRequested.store(false);
  try {
    s.thread = threadWithoutAsyncSignals([&s] {
      s.portThread.store(std::this_thread::get_id());
      s.run();
    });
  } catch (const std::exception& e) {
    error = std::string("cannot start the CAN port thread: ") + e.what();
    ::close(s.listenFd);
    s.listenFd = -1;
    return false;
  }
  s.boundPort.store(port);
  s.running.store(true);
  return true;
}

uint16_t CanPort::port() const { return impl_->boundPort.load(); }

void CanPort::stop() {
  Impl& s = *impl_;
  s.stopRequested.store(true);
  s.wake();
  std::lock_guard<std::mutex> lk(s.lifecycle);
  if (s.thread.joinable()) s.thread.join();
  s.running.store(false);
  s.boundPort.store(0);
}

void CanPort::onEvent(woboDevID dev, const woboEvent& event) {
  if (!impl_->running.load(std::memory_order_relaxed)) return;
  impl_->onEvent(dev, event);
}

void CanPort::onToolAction(woboDevID dev, const woboAction& action) {
  if (!impl_->running.load(std::memory_order_relaxed)) return;
  impl_->onToolAction(dev, action);
}

std::string CanPort::counters() const {
  const Impl& s = *impl_;
  const uint16_t port = s.boundPort.load();
  std::string out = port != 0 ? "port=" + std::to_string(port) : std::string("port=off");
  uint32_t raw = 0;
  for (const auto& l : s.listeners) raw += l.load();
  auto add = [&out](const char* name, uint64_t v) {
    out += '\n';
    out += name;
    out += '=';
    out += std::to_string(v);
  };
  add("clients", s.open.load());
  add("raw_clients", raw);
  add("accepted", s.accepted.load());
  add("refused", s.refused.load());
  add("errors", s.errors.load());
  add("closed_bad_input", s.closedBadInput.load());
  add("ended_mid_message", s.endedMidMessage.load());
  add("dropped_not_reading", s.droppedNotReading.load());
  add("throttled", s.throttledClients.load());
  add("frames_from_ecu", s.fromEcu.load());
  add("frames_to_ecu", s.toEcu.load());
  add("frames_lost", s.lost.load());
  return out;
}

}  // namespace wobovm
