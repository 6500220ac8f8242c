// The CAN port: one thread that accepts clients, reads their messages, hands
// their frames to the controllers and writes every frame on a bus to the
// clients in raw mode on it, all in one order.
#include "CanPort.h"

#include "ServerParts.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/eventfd.h>
#include <sys/mman.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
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
// What a bus carries: its controller's bit rate (its "Baudrate" event, in
// kbit/s: bits a millisecond of ECU time), less what the frames the port
// does not pace take of it (the ECU's own and a tool's), each frame counted
// by its bits on the wire (frameBits()). The clients' frames share the
// rest in turns (sendPending()); what does not fit waits in the port, in
// order. A bus that stood idle holds kIdleBurstMs of its time for the
// clients; while their frames wait, the time the port's thread took to
// come round is made up, up to kCatchUpMs. A client with kMaxPending frames
// waiting is told and read no more until half of them have gone.
constexpr uint32_t kIdleBurstMs = 10;
constexpr uint32_t kCatchUpMs = 200;
constexpr std::size_t kMaxPending = 4096;
// One read of a client per round of the port's thread.
constexpr std::size_t kReadChunk = 4096;
constexpr uint32_t kExtendedFlag = 0x80000000u;
constexpr uint32_t kMaxExtended = 0x1FFFFFFFu;
constexpr uint32_t kMaxStandard = 0x7FFu;
// A controller's "State" event: the state "Started".
constexpr uint32_t kControllerStarted = 2;
constexpr uint32_t kNotYet = 0xFFFFFFFFu;
// What the new start takes on a bus: the carried clients' frames wait for
// its controller's start and then this much ECU time, in which the
// communication stack comes up behind it (the diagnostic manager enters
// full communication one 10 ms cycle after the controller starts).
constexpr uint32_t kStartMarginMs = 50;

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
  // The client's frames that wait for the bus, and the bits of its turn it
  // has not used yet (below kMaxDeficit).
  std::deque<Frame> pending;
  uint32_t deficit = 0;
  bool throttled = false;  // told; not read until half its frames have gone
  bool ending = false;     // closed by the client: closed here once its frames have gone
  bool dead = false;
  // What the client sends stays unread while the ECU resets and, carried
  // over the reset, until the new start takes frames on its bus; its
  // waiting frames stay in pending meanwhile.
  bool waitsForStart = false;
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

// The bits a classic CAN data frame takes on the bus with the interframe
// space after it, stuff bits counted exactly: start of frame, arbitration
// (11-bit identifier, RTR, IDE, r0; or 11 bits, SRR, IDE, 18 bits, RTR, r1,
// r0), DLC, data and the 15-bit CRC are stuffed (after five equal bits one
// of the other level, which counts in the next run); CRC delimiter, ACK
// slot and delimiter, end of frame (7) and interframe space (3) are not.
uint32_t frameBits(uint32_t id, uint8_t length, const uint8_t* data) {
  const bool extended = (id & kExtendedFlag) != 0;
  const uint32_t raw = id & kMaxExtended;
  length = std::min<uint8_t>(length, 8);
  uint8_t bits[1 + 32 + 6 + 64 + 15];
  std::size_t n = 0;
  auto put = [&bits, &n](uint32_t value, unsigned count) {
    for (unsigned i = count; i-- > 0;) bits[n++] = static_cast<uint8_t>((value >> i) & 1u);
  };
  put(0, 1);  // start of frame
  if (extended) {
    put(raw >> 18, 11);
    put(1, 1);  // SRR
    put(1, 1);  // IDE
    put(raw & 0x3FFFFu, 18);
    put(0, 3);  // RTR, r1, r0
  } else {
    put(raw, 11);
    put(0, 3);  // RTR, IDE, r0
  }
  put(length, 4);
  for (unsigned i = 0; i < length; ++i) put(data[i], 8);
  uint32_t crc = 0;
  for (std::size_t i = 0; i < n; ++i) {
    const uint32_t top = ((crc >> 14) & 1u) ^ bits[i];
    crc = (crc << 1) & 0x7FFFu;
    if (top) crc ^= 0x4599u;
  }
  put(crc, 15);
  uint32_t stuffed = 0;
  unsigned run = 0;
  uint8_t level = 2;
  for (std::size_t i = 0; i < n; ++i) {
    run = bits[i] == level ? run + 1 : 1;
    level = bits[i];
    if (run == 5) {
      ++stuffed;  // the stuff bit, of the other level, starts the next run
      level ^= 1u;
      run = 1;
    }
  }
  return static_cast<uint32_t>(n) + stuffed + 13;
}

// The most bits a frame takes (29-bit identifier, 8 bytes, every stuff bit
// the worst case has): a client's turn gives it that much, so that each turn
// puts at least one of its frames on the bus.
constexpr uint32_t kQuantum = 67 + 64 + (54 + 64 - 1) / 4;
constexpr uint32_t kMaxDeficit = 2 * kQuantum;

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
    for (auto& r : rateKbps) r.store(0);
    for (auto& b : unpacedBits) b.store(0);
    for (auto& t : takesFromMs) t.store(kNotYet);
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
  // After an ECU reset: the ECU time from which the new start takes the
  // carried clients' frames on each bus (none before its controller has
  // started), and whether that time has come.
  std::array<std::atomic<uint32_t>, kBuses.size()> takesFromMs{};
  std::array<std::atomic<bool>, kBuses.size()> busTakes{};
  // The ECU resets: what the clients send waits for the next start.
  std::atomic<bool> resetting{false};
  // Each bus's bit rate as its controller last raised it (kbit/s; 0: not
  // set, the bus carries none of the clients' frames), and the bits of the
  // frames on it that the port does not pace: the ECU's and a tool's.
  std::array<std::atomic<uint32_t>, kBuses.size()> rateKbps{};
  std::array<std::atomic<uint64_t>, kBuses.size()> unpacedBits{};
  // The port's time at this start's ECU time 0: the times of the starts
  // before it, so that frame times keep rising across ECU resets.
  uint32_t timeOffsetMs = 0;
  // handOver(): the port thread ends without closing the connections.
  std::atomic<bool> handingOver{false};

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
  // What each bus may still carry of the clients' frames, counted on in the
  // port's time (port thread).
  struct BusTime {
    bool started = false;
    int64_t bits = 0;         // at most kCatchUpMs of the bus; below 0 the bus is busy with others' frames
    uint32_t ms = 0;          // the port's time of `bits`
    uint64_t unpacedSeen = 0;  // unpacedBits counted into `bits`
    bool backlog = false;     // clients' frames were left waiting at `ms`
    uint64_t turn = 0;        // the serial of the client whose turn it is (that one or the next after it)
  };
  std::array<BusTime, kBuses.size()> busTime{};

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
        noteTakes(ms);
      }
      return;
    }
    if (ev.devEvent == kBaudrateEvent) {
      const std::size_t bus = busOf(dev);
      uint32_t kbps = 0;
      if (bus == kBuses.size() || len < 4) return;
      std::memcpy(&kbps, src, 4);
      rateKbps[bus].store(kbps);
      wake();
      return;
    }
    if (ev.devEvent == kStateEvent) {
      const std::size_t bus = busOf(dev);
      uint32_t state = 0;
      if (bus == kBuses.size() || len < 4) return;
      std::memcpy(&state, src, 4);
      if (state == kControllerStarted && takesFromMs[bus].load() == kNotYet) {
        takesFromMs[bus].store(ecuMs.load() + kStartMarginMs);
        noteTakes(ecuMs.load());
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
      if (!here) unpacedBits[bus].fetch_add(frameBits(id, src[4], src + 5), std::memory_order_relaxed);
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
    unpacedBits[bus].fetch_add(frameBits(id, static_cast<uint8_t>(length), src + 20), std::memory_order_relaxed);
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
    unpacedBits[bus].fetch_add(frameBits(id, static_cast<uint8_t>(length), src + 5), std::memory_order_relaxed);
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
        const bool reads = readsInput(c);
        short events = reads && !c.throttled && !c.ending ? POLLIN : 0;
        if (c.out.size() > c.outOff) events |= POLLOUT;
        // A client that has closed is not looked at: its frames go on.
        fds.push_back({c.ending ? -1 : c.fd, events, 0});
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
        const short in = clients[i].waitsForStart || resetting.load() ? 0 : POLLIN;
        if (fds[2 + i].revents & (in | POLLHUP | POLLERR)) serviceClient(i);
      }
      drainRing(batch);
      sendPending();
      drainRing(batch);
      if (fds[1].revents & POLLIN) acceptClients();
      flushAll();
      reap();
    }
    if (handingOver.load()) return;  // the connections go on in the next start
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
    const uint32_t ms = timeOffsetMs + f.ms;
    int len = (f.id & kExtendedFlag) ? std::snprintf(text, sizeof text, "\n< frame %08X %u.%06u ", raw, ms / 1000,
                                                     (ms % 1000) * 1000)
                                     : std::snprintf(text, sizeof text, "\n< frame %03X %u.%06u ", raw, ms / 1000,
                                                     (ms % 1000) * 1000);
    static const char kHex[] = "0123456789ABCDEF";
    for (unsigned i = 0; i < f.length; ++i) {
      text[len++] = kHex[f.data[i] >> 4];
      text[len++] = kHex[f.data[i] & 15];
    }
    std::memcpy(text + len, " >", 2);
    len += 2;
    for (Client& c : clients) {
      if (c.dead || c.ending || c.serial == sender || c.mode != Mode::Raw || c.bus != f.bus) continue;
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
      if (c.dead || c.ending || c.out.size() == c.outOff) continue;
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
        if (k == 0 || (k < 0 && errno == ECONNRESET)) {
          endClient(c);  // its frames still go to the bus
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
        // The frames it sent before its end still go to the bus, also
        // when it closed with frames it had not read (a reset: python-can's
        // client ends so).
        if ((k == 0 || errno == ECONNRESET) && !c.pending.empty()) {
          endClient(c);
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

  // A client that closed with frames waiting: they go to the bus, and then
  // it is closed here; nothing more is read of it or written to it.
  void endClient(Client& c) {
    c.ending = true;
    c.in.clear();
    c.out.clear();
    c.outOff = 0;
    c.held.clear();
  }

  // The port's time: this start's ECU time counted on from the starts before
  // it, so that it keeps rising across ECU resets.
  uint32_t portMs() const { return timeOffsetMs + ecuMs.load(std::memory_order_relaxed); }

  // Whether a client's frames go to its bus now (after readsInput() this
  // round): not while the ECU resets (the old start would lose them), nor,
  // after the reset, before the new start takes frames on its bus. They
  // wait in pending, carried over the reset.
  bool sendsNow(const Client& c) const { return !c.dead && !c.waitsForStart && !resetting.load(); }

  // What the bus carries of the clients' frames from its last count up to
  // the port's time `ms`: its rate's bits for the time gone by, less the
  // bits of the frames that the port does not pace.
  void countBusTime(std::size_t bus, uint32_t ms) {
    BusTime& b = busTime[bus];
    const int64_t rate = rateKbps[bus].load(std::memory_order_relaxed);
    const uint64_t unpaced = unpacedBits[bus].load(std::memory_order_relaxed);
    if (!b.started) {
      b = BusTime{};
      b.started = true;
      b.bits = rate * kIdleBurstMs;
      b.ms = ms;
      b.unpacedSeen = unpaced;
      return;
    }
    if (ms < b.ms) b.ms = ms;  // a clock set back: from now on
    const int64_t limit = rate * (b.backlog ? kCatchUpMs : kIdleBurstMs);
    b.bits += rate * static_cast<int64_t>(ms - b.ms) - static_cast<int64_t>(unpaced - b.unpacedSeen);
    b.bits = std::clamp<int64_t>(b.bits, -rate * static_cast<int64_t>(kCatchUpMs), limit);
    b.ms = ms;
    b.unpacedSeen = unpaced;
  }

  // The clients' waiting frames, as far as what their bus carries goes,
  // shared in turns: a client's turn gives it kQuantum bits more, and it
  // sends its frames while its bits cover the next; what is left it keeps
  // for its next turn while frames of it wait. A frame the bus has no room
  // for yet waits, and its client's turn goes on when there is. Counted in
  // the port's time, so that the time a reset takes is time the bus had.
  void sendPending() {
    const uint32_t ms = portMs();
    std::array<bool, kBuses.size()> sends{};
    bool any = false;
    for (Client& c : clients) {
      if (c.dead || !readsInput(c) || c.pending.empty()) continue;
      any = true;
      sends[c.bus] = true;
    }
    for (std::size_t bus = 0; bus < kBuses.size(); ++bus) countBusTime(bus, ms);
    if (!any) {
      for (BusTime& b : busTime) b.backlog = false;
      framesWaiting.store(false, std::memory_order_relaxed);
      return;
    }
    bool stopped = false;
    for (std::size_t bus = 0; bus < kBuses.size() && !stopped; ++bus) {
      if (sends[bus]) stopped = !serveBus(bus);
    }
    bool waiting = false;
    std::array<bool, kBuses.size()> left{};
    for (Client& c : clients) {
      if (!sendsNow(c)) continue;
      if (c.throttled && c.pending.size() <= kMaxPending / 2) c.throttled = false;
      if (c.ending && c.pending.empty()) {
        kill(c);
        continue;
      }
      if (!c.pending.empty()) waiting = left[c.bus] = true;
    }
    for (std::size_t bus = 0; bus < kBuses.size(); ++bus) busTime[bus].backlog = left[bus];
    framesWaiting.store(waiting, std::memory_order_relaxed);
  }

  // One bus's turns; false when the ECU's reset began while a frame waited
  // for the dispatcher (it stays, with the rest).
  bool serveBus(std::size_t bus) {
    BusTime& b = busTime[bus];
    for (;;) {
      // The client whose turn it is: the first that sends at or after the
      // turn's serial, else the first that sends.
      std::size_t at = clients.size();
      for (std::size_t i = 0; i < clients.size(); ++i) {
        const Client& c = clients[i];
        if (c.bus != bus || c.pending.empty() || !sendsNow(c)) continue;
        if (at == clients.size()) at = i;
        if (c.serial >= b.turn) {
          at = i;
          break;
        }
      }
      if (at == clients.size()) return true;
      Client& c = clients[at];
      b.turn = c.serial;
      const Frame f = c.pending.front();
      const uint32_t bits = frameBits(f.id, f.length, f.data);
      if (c.deficit < bits) c.deficit += kQuantum;  // its turn begins
      if (b.bits < static_cast<int64_t>(bits)) return true;  // the bus is busy
      if (!toController(at, f)) return false;
      Client& sent = clients[at];
      sent.pending.pop_front();
      sent.deficit -= bits;
      b.bits -= bits;
      if (sent.pending.empty()) {
        sent.deficit = 0;
        b.turn = sent.serial + 1;
      } else {
        const Frame& next = sent.pending.front();
        if (sent.deficit < frameBits(next.id, next.length, next.data)) b.turn = sent.serial + 1;
      }
    }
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
  // with the tool server's; false when the ECU's reset began while it
  // waited for that (nothing is dispatched).
  bool toController(std::size_t index, const Frame& f) {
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
    woboErrType err = WOBO_OK;
    const bool dispatched = host.portAction(a.devID, a, resetting, err);
    sending = 0;
    if (!dispatched) return false;
    if (err != WOBO_OK) {
      error(clients[index], "the controller did not take the frame");
      return true;
    }
    toEcu.fetch_add(1, std::memory_order_relaxed);
    return true;
  }

  // Across an ECU reset (below).
  void noteTakes(uint32_t ms);
  bool readsInput(Client& c);
  void holdInput();
  bool handOver();
  int takeOver(const CanPortOptions& options, uint16_t& port);
};

// --- across an ECU reset ------------------------------------------------------
//
// An ECU reset re-executes the process. The port lives through it as a bus
// lives through a reset of one of its nodes: the listening socket and every
// connection stay open across the exec, and the new start serves them on.
// The old start writes what it holds into a sealed memory file, which is
// open across the exec as well; the environment variable kCarryName names
// it as "<process id>:<descriptor>". The new start reads that when the
// library is loaded and takes the connections over in start(). The record
// is checked as any input from outside is: a start of another process, a
// record that is malformed or that names descriptors that are not this
// port's sockets, takes nothing over; the sockets it names are closed
// (a fixed port can then be bound anew) and the port listens as at any
// start.
//
// Frame times keep rising: the new start's times count on from the last
// ECU time of the old start (timeOffsetMs).

namespace {

constexpr char kCarryName[] = "VECU_CAN_PORT_CARRY";
constexpr uint32_t kCarryMagic = 0x56435048u;  // "VCPH"
constexpr uint32_t kCarryVersion = 3;
// What a client may carry: its partial message, what waits to be written to
// it (a client with more is not carried: it is closed) and its frames that
// wait for the bus (one read past kMaxPending adds fewer frames than it
// reads bytes).
constexpr std::size_t kCarryMaxIn = kMaxMessage;
constexpr std::size_t kCarryMaxOut = 4 * kMaxQueued;
constexpr std::size_t kCarryMaxPending = kMaxPending + kReadChunk;
constexpr std::size_t kCarriedFrameSize = 16;
constexpr std::size_t kCarryMaxSize =
    64 + kMaxClients * (64 + kCarryMaxIn + kCarryMaxOut + kCarryMaxPending * kCarriedFrameSize);
// A carried client's flags.
constexpr uint32_t kCarryThrottled = 1;
constexpr uint32_t kCarryEnding = 2;

struct CarriedClient {
  int fd = -1;
  Mode mode = Mode::Greeted;
  uint8_t bus = 0;
  uint32_t holdMs = 0;
  uint32_t flags = 0;  // kCarryThrottled, kCarryEnding
  uint32_t deficit = 0;  // bits of its turn left
  std::string in, out, held;
  std::vector<Frame> pending;
};

struct CarryRecord {
  uint16_t port = 0;
  int listenFd = -1;
  uint32_t timeMs = 0;
  std::vector<CarriedClient> clients;
  std::vector<int> named;  // every descriptor the record names, as far as it was read
};

// The carried record's descriptor, as the environment named it when the
// library was loaded (-1: none, or not this process's).
int takeCarriedAtLoad() {
  const char* value = std::getenv(kCarryName);
  if (value == nullptr) return -1;
  char* end = nullptr;
  const long pid = std::strtol(value, &end, 10);
  long fd = -1;
  if (end != value && *end == ':') {
    const char* fdText = end + 1;
    fd = std::strtol(fdText, &end, 10);
    if (end == fdText || *end != '\0') fd = -1;
  }
  (void)::unsetenv(kCarryName);
  if (pid != static_cast<long>(::getpid()) || fd <= 2 || fd > 65535) return -1;
  return static_cast<int>(fd);
}

int s_carriedFd = takeCarriedAtLoad();

void put32(std::string& out, uint32_t v) { out.append(reinterpret_cast<const char*>(&v), 4); }

void putText(std::string& out, const std::string& text) {
  put32(out, static_cast<uint32_t>(text.size()));
  out += text;
}

class Reader {
 public:
  explicit Reader(std::string_view data) : data_(data) {}
  bool u32(uint32_t& v) {
    if (data_.size() - pos_ < 4) return false;
    std::memcpy(&v, data_.data() + pos_, 4);
    pos_ += 4;
    return true;
  }
  bool text(std::string& out, std::size_t max) {
    uint32_t n = 0;
    if (!u32(n) || n > max || data_.size() - pos_ < n) return false;
    out.assign(data_.data() + pos_, n);
    pos_ += n;
    return true;
  }
  bool bytes(uint8_t* out, std::size_t n) {
    if (data_.size() - pos_ < n) return false;
    std::memcpy(out, data_.data() + pos_, n);
    pos_ += n;
    return true;
  }
  bool atEnd() const { return pos_ == data_.size(); }

 private:
  std::string_view data_;
  std::size_t pos_ = 0;
};

// Layout, in this machine's byte order: magic, version, process id, port,
// listening descriptor, time (ms), client count; per client descriptor,
// mode, bus, hold left (ms), flags, the bits left of its turn,
// then its partial input, what waits to be written and what waits for the
// hold, each as a length and the bytes, then the count of its frames that
// wait for the bus and each as identifier (bit 31: extended), length and
// 8 data bytes.
std::string encodeCarry(const CarryRecord& r) {
  std::string out;
  put32(out, kCarryMagic);
  put32(out, kCarryVersion);
  put32(out, static_cast<uint32_t>(::getpid()));
  put32(out, r.port);
  put32(out, static_cast<uint32_t>(r.listenFd));
  put32(out, r.timeMs);
  put32(out, static_cast<uint32_t>(r.clients.size()));
  for (const CarriedClient& c : r.clients) {
    put32(out, static_cast<uint32_t>(c.fd));
    put32(out, static_cast<uint32_t>(c.mode));
    put32(out, c.bus);
    put32(out, c.holdMs);
    put32(out, c.flags);
    put32(out, c.deficit);
    putText(out, c.in);
    putText(out, c.out);
    putText(out, c.held);
    put32(out, static_cast<uint32_t>(c.pending.size()));
    for (const Frame& f : c.pending) {
      put32(out, f.id);
      put32(out, f.length);
      out.append(reinterpret_cast<const char*>(f.data), sizeof f.data);
    }
  }
  return out;
}

bool decodeCarry(std::string_view data, CarryRecord& r, std::string& why) {
  Reader in(data);
  uint32_t magic = 0, version = 0, pid = 0, port = 0, listenFd = 0, count = 0;
  if (!in.u32(magic) || magic != kCarryMagic || !in.u32(version) || version != kCarryVersion) {
    why = "not a record of this port";
    return false;
  }
  if (!in.u32(pid) || pid != static_cast<uint32_t>(::getpid()) || !in.u32(port) || port == 0 || port > 65535 ||
      !in.u32(listenFd) || !in.u32(r.timeMs) || !in.u32(count)) {
    why = "a malformed header";
    return false;
  }
  r.port = static_cast<uint16_t>(port);
  r.listenFd = static_cast<int>(listenFd);
  r.named.push_back(r.listenFd);
  if (count > kMaxClients) {
    why = "more clients than the port takes";
    return false;
  }
  for (uint32_t i = 0; i < count; ++i) {
    CarriedClient c;
    uint32_t fd = 0, mode = 0, bus = 0;
    if (!in.u32(fd) || !in.u32(mode) || !in.u32(bus) || !in.u32(c.holdMs) || !in.u32(c.flags) ||
        !in.u32(c.deficit)) {
      why = "a malformed client";
      return false;
    }
    c.fd = static_cast<int>(fd);
    r.named.push_back(c.fd);
    uint32_t frames = 0;
    if (mode > static_cast<uint32_t>(Mode::Raw) || bus >= kBuses.size() || c.holdMs > kRawHoldMs ||
        c.flags > (kCarryThrottled | kCarryEnding) || c.deficit >= kMaxDeficit ||
        !in.text(c.in, kCarryMaxIn) || !in.text(c.out, kCarryMaxOut) ||
        !in.text(c.held, std::min(kMaxHeld, kCarryMaxOut - c.out.size())) || !in.u32(frames) ||
        frames > kCarryMaxPending || (frames > 0 && mode == static_cast<uint32_t>(Mode::Greeted))) {
      why = "a malformed client";
      return false;
    }
    c.mode = static_cast<Mode>(mode);
    c.bus = static_cast<uint8_t>(bus);
    c.pending.reserve(frames);
    for (uint32_t k = 0; k < frames; ++k) {
      // A frame as the client's bus takes it from a client (sendFrame()).
      Frame f;
      uint32_t length = 0;
      const bool read = in.u32(f.id) && in.u32(length) && in.bytes(f.data, sizeof f.data);
      const bool extended = (f.id & kExtendedFlag) != 0;
      const uint32_t id = f.id & ~kExtendedFlag;
      if (!read || length > 8 || (extended ? !kBuses[bus].extended || id > kMaxExtended : id > kMaxStandard)) {
        why = "a malformed frame of a client";
        return false;
      }
      f.bus = c.bus;
      f.length = static_cast<uint8_t>(length);
      std::fill(f.data + length, f.data + sizeof f.data, uint8_t{0});
      c.pending.push_back(f);
    }
    r.clients.push_back(std::move(c));
  }
  if (!in.atEnd()) {
    why = "bytes past the record";
    return false;
  }
  return true;
}

bool isSocket(int fd) {
  struct stat st {};
  return fd > 2 && ::fstat(fd, &st) == 0 && S_ISSOCK(st.st_mode);
}

int intOption(int fd, int level, int name) {
  int v = -1;
  socklen_t len = sizeof v;
  return ::getsockopt(fd, level, name, &v, &len) == 0 ? v : -1;
}

// A TCP socket over IPv4 on `address`:`port`, listening or not.
bool isPortSocket(int fd, bool listening, const in_addr& address, uint16_t port) {
  if (!isSocket(fd) || intOption(fd, SOL_SOCKET, SO_TYPE) != SOCK_STREAM ||
      intOption(fd, SOL_SOCKET, SO_ACCEPTCONN) != (listening ? 1 : 0))
    return false;
  sockaddr_in local{};
  socklen_t len = sizeof local;
  if (::getsockname(fd, reinterpret_cast<sockaddr*>(&local), &len) != 0 || local.sin_family != AF_INET) return false;
  return ntohs(local.sin_port) == port && local.sin_addr.s_addr == address.s_addr;
}

// The descriptors of the record are this port's: the listening socket on
// the address and port the options ask for, each client a connection
// accepted on it, none named twice.
bool checkCarriedSockets(const CarryRecord& r, const CanPortOptions& options, std::string& why) {
  in_addr address{};
  if (::inet_pton(AF_INET, options.bindAddress.c_str(), &address) != 1 || (options.port != 0 && options.port != r.port)) {
    why = "another address or port than this start's";
    return false;
  }
  if (!isPortSocket(r.listenFd, true, address, r.port)) {
    why = "no listening socket of the port";
    return false;
  }
  std::vector<int> seen{r.listenFd, s_carriedFd};
  for (const CarriedClient& c : r.clients) {
    if (std::find(seen.begin(), seen.end(), c.fd) != seen.end() || !isPortSocket(c.fd, false, address, r.port)) {
      why = "a client that is no connection of the port";
      return false;
    }
    seen.push_back(c.fd);
  }
  return true;
}

bool setCloseOnExec(int fd, bool on) {
  const int flags = ::fcntl(fd, F_GETFD);
  return flags >= 0 && ::fcntl(fd, F_SETFD, on ? (flags | FD_CLOEXEC) : (flags & ~FD_CLOEXEC)) == 0;
}

bool writeAll(int fd, const std::string& data) {
  std::size_t done = 0;
  while (done < data.size()) {
    const ssize_t k = ::write(fd, data.data() + done, data.size() - done);
    if (k < 0 && errno == EINTR) continue;
    if (k <= 0) return false;
    done += static_cast<std::size_t>(k);
  }
  return true;
}

bool readCarried(int fd, std::string& data, std::string& why) {
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size <= 0 ||
      static_cast<std::size_t>(st.st_size) > kCarryMaxSize) {
    why = "no record of this port";
    return false;
  }
  // Sealed by the start that wrote it: nothing changes it meanwhile.
  constexpr int kSealed = F_SEAL_WRITE | F_SEAL_SHRINK | F_SEAL_GROW;
  const int seals = ::fcntl(fd, F_GET_SEALS);
  if (seals < 0 || (seals & kSealed) != kSealed) {
    why = "no sealed record";
    return false;
  }
  data.resize(static_cast<std::size_t>(st.st_size));
  std::size_t done = 0;
  while (done < data.size()) {
    const ssize_t k = ::pread(fd, data.data() + done, data.size() - done, static_cast<off_t>(done));
    if (k < 0 && errno == EINTR) continue;
    if (k <= 0) {
      why = "a record that cannot be read";
      return false;
    }
    done += static_cast<std::size_t>(k);
  }
  return true;
}

}  // namespace

// Any thread: the carried clients of a bus are read once the new start
// takes their frames.
void CanPort::Impl::noteTakes(uint32_t ms) {
  for (std::size_t bus = 0; bus < kBuses.size(); ++bus) {
    const uint32_t from = takesFromMs[bus].load(std::memory_order_relaxed);
    if (from == kNotYet || ms < from || busTakes[bus].load(std::memory_order_relaxed)) continue;
    busTakes[bus].store(true);
    wake();
  }
}

// Port thread: whether the client's input is read and its frames sent now.
bool CanPort::Impl::readsInput(Client& c) {
  if (resetting.load(std::memory_order_relaxed)) {
    c.waitsForStart = true;
  } else if (c.waitsForStart && busTakes[c.bus].load()) {
    c.waitsForStart = false;
  }
  return !c.waitsForStart;
}

// The application thread, as the ECU's reset begins (the answer to the
// request that resets it is out): what a client sends from here on stays
// unread, for the next start.
void CanPort::Impl::holdInput() {
  resetting.store(true);
  wake();
}

bool CanPort::Impl::handOver() {
  std::lock_guard<std::mutex> lk(lifecycle);
  if (!running.load() || !thread.joinable()) return false;
  resetting.store(true);  // a frame that waits for the dispatcher gives up
  handingOver.store(true);
  stopRequested.store(true);
  wake();
  thread.join();
  running.store(false);  // from here on the events are not taken
  // What was raised up to here reaches the clients, now or in the next start.
  std::vector<Frame> batch;
  batch.reserve(256);
  drainRing(batch);
  flushAll();
  reap();
  CarryRecord r;
  r.port = boundPort.load();
  r.listenFd = listenFd;
  r.timeMs = timeOffsetMs + ecuMs.load();
  const int64_t now = monotonicMs();
  for (Client& c : clients) {
    CarriedClient k;
    k.fd = c.fd;
    k.mode = c.mode;
    k.bus = static_cast<uint8_t>(c.bus);
    k.holdMs = c.holdUntil > now ? static_cast<uint32_t>(std::min<int64_t>(c.holdUntil - now, kRawHoldMs)) : 0u;
    k.flags = (c.throttled ? kCarryThrottled : 0u) | (c.ending ? kCarryEnding : 0u);
    k.deficit = c.deficit;
    k.in = c.in;
    k.out = c.out.substr(c.outOff);
    k.held = c.held;
    // What the client sent and the old start did not take yet, in order:
    // the new start puts it on the bus before anything the client sends
    // from there on.
    k.pending.assign(c.pending.begin(), c.pending.end());
    if (k.in.size() > kCarryMaxIn || k.out.size() + k.held.size() > kCarryMaxOut || k.held.size() > kMaxHeld ||
        k.pending.size() > kCarryMaxPending) {
      ::close(c.fd);  // a client this far behind is dropped, as one that does not read
      droppedNotReading.fetch_add(1);
      continue;
    }
    r.clients.push_back(std::move(k));
  }
  const int fd = ::memfd_create("vecu-can-port", MFD_CLOEXEC | MFD_ALLOW_SEALING);
  bool ok = fd >= 0 && writeAll(fd, encodeCarry(r)) &&
            ::fcntl(fd, F_ADD_SEALS, F_SEAL_WRITE | F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_SEAL) == 0;
  // Open across the exec, and only across it: the next start sets
  // close-on-exec again on what it takes.
  ok = ok && setCloseOnExec(fd, false) && setCloseOnExec(r.listenFd, false);
  for (const CarriedClient& c : r.clients) ok = ok && setCloseOnExec(c.fd, false);
  if (ok) {
    char value[32];
    std::snprintf(value, sizeof value, "%ld:%d", static_cast<long>(::getpid()), fd);
    ok = ::setenv(kCarryName, value, 1) == 0;
  }
  if (!ok) {
    std::fprintf(stderr, "woboVM: CAN port: the connections cannot be kept across the reset (%s)\n",
                 std::strerror(errno));
    if (fd >= 0) ::close(fd);
    for (const CarriedClient& c : r.clients) ::close(c.fd);
    ::close(r.listenFd);
  }
  clients.clear();
  listenFd = -1;
  open.store(0);
  for (auto& l : listeners) l.store(0);
  return ok;
}

int CanPort::Impl::takeOver(const CanPortOptions& options, uint16_t& port) {
  const int recordFd = s_carriedFd;
  s_carriedFd = -1;
  if (recordFd < 0) return -1;
  std::string data, why;
  CarryRecord r;
  const bool ok = readCarried(recordFd, data, why) && decodeCarry(data, r, why) &&
                  checkCarriedSockets(r, options, why);
  if (ok && !options.portFile.empty() && !writePortFile(options.portFile, r.port, why)) {
    why = "cannot write the port file";
  }
  // The record's memory file is done with (a descriptor of anything else
  // that the variable named is left alone).
  if (::fcntl(recordFd, F_GET_SEALS) >= 0) ::close(recordFd);
  if (!ok || !why.empty()) {
    std::fprintf(stderr, "woboVM: CAN port: the connections of the start before the reset are not taken over "
                 "(%s); listening anew\n", why.c_str());
    std::vector<int> closed;
    for (const int fd : r.named) {
      if (fd != recordFd && isSocket(fd) && std::find(closed.begin(), closed.end(), fd) == closed.end()) {
        ::close(fd);
        closed.push_back(fd);
      }
    }
    return -1;
  }
  setCloseOnExec(r.listenFd, true);
  timeOffsetMs = r.timeMs;
  const int64_t now = monotonicMs();
  for (CarriedClient& k : r.clients) {
    setCloseOnExec(k.fd, true);
    if ((k.flags & kCarryEnding) != 0 && k.pending.empty()) {
      ::close(k.fd);  // closed by the client, with nothing left for the bus
      continue;
    }
    Client c;
    c.fd = k.fd;
    c.serial = nextSerial++;
    c.mode = k.mode;
    c.bus = k.bus;
    c.holdUntil = now + k.holdMs;
    c.in = std::move(k.in);
    c.out = std::move(k.out);
    c.held = std::move(k.held);
    c.throttled = (k.flags & kCarryThrottled) != 0;
    c.ending = (k.flags & kCarryEnding) != 0;
    c.deficit = k.deficit;
    for (Frame& f : k.pending) {
      f.sender = c.serial;
      c.pending.push_back(f);
    }
    c.waitsForStart = true;
    if (c.mode == Mode::Raw) listeners[c.bus].fetch_add(1);
    clients.push_back(std::move(c));
    open.fetch_add(1);
  }
  port = r.port;
  return r.listenFd;
}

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
  // After an ECU reset, the port of the start before it, with its clients.
  int fd = s.takeOver(options, port);
  if (fd < 0) fd = listenTcp(options.bindAddress, options.port, options.portFile, port, error);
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

void CanPort::holdInput() { impl_->holdInput(); }

bool CanPort::handOver() { return impl_->handOver(); }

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
