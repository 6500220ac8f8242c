// The tool server: one thread that accepts tool connections, assembles their
// messages, dispatches them one at a time to the machine, answers the queries
// of device 0 itself and pushes raised events to the tools' event receivers.
#include "ToolServer.h"

#include "ServerParts.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "vecu_ByteOrder.h"

namespace wobovm {

namespace {

// Wire format (little-endian).
constexpr uint16_t kEcuMagic = 0x694A;
constexpr uint16_t kServerMagic = 0x6949;
constexpr std::size_t kEcuHeader = 16;
constexpr std::size_t kServerHeader = 8;
constexpr std::size_t kMaxData = 60000;

constexpr uint16_t kMsgAction = 1000;
constexpr uint16_t kMsgReadState = 1001;
constexpr uint16_t kMsgEvent = 1002;
constexpr uint16_t kMsgEventTerminate = 1003;
constexpr uint16_t kMsgEcho = 9999;
constexpr uint16_t kMsgListLoaded = 2007;
constexpr uint16_t kMsgAttach = 2008;
// The alias of the one ECU this server hosts, and the server's answer for
// any other alias.
constexpr const char* kEcuAlias = "vecu";
constexpr uint16_t kErrNotLoaded = 7;

// Device 0.
constexpr woboActionID kMetaTerminate = 1;
constexpr woboActionID kMetaSubscribe = 2;
constexpr woboActionID kMetaUnsubscribe = 3;
constexpr woboEventID kMetaDevices = 1;
constexpr woboEventID kMetaActions = 2;
constexpr woboEventID kMetaEvents = 3;
constexpr woboEventID kMetaInfo = 4;
constexpr woboEventID kMetaCanPort = 5;
constexpr uint16_t kAny = 0xFFFF;

constexpr char kTooBig[] = "TooBigForCommsLink";

// A device may read up to the largest woboDataLen through the payload pointer
// whatever the actual length, so the buffer behind it covers all of them.
constexpr std::size_t kPayloadArea = 65536;

constexpr std::size_t kMaxClients = 16;
constexpr std::size_t kMaxPushConnections = 16;
constexpr std::size_t kMaxSubscriptions = 256;
constexpr std::size_t kQueueSize = 4096;
constexpr std::size_t kSlotReserve = 64;
constexpr int kWriteWaitMs = 2000;
constexpr int kConnectWaitMs = 2000;
// With every client place taken, a tool waiting to connect takes the place
// of the connection that has sent nothing for the longest time, once that
// has been quiet this long.
constexpr int64_t kIdleTakeoverMs = 1000;

// The 16-byte header of an ECU message.
void putEcuHeader(uint8_t* o, uint16_t type, woboDevID dev, uint16_t id, woboErrType err, std::size_t len,
                  woboTimestamp time) {
  vecu::WriteLe16(o, type);
  vecu::WriteLe16(o + 2, kEcuMagic);
  vecu::WriteLe16(o + 4, dev);
  vecu::WriteLe16(o + 6, id);
  vecu::WriteLe16(o + 8, err);
  vecu::WriteLe16(o + 10, static_cast<uint16_t>(len));
  vecu::WriteLe32(o + 12, time);
}

void closeFd(int& fd) {
  if (fd >= 0) ::close(fd);
  fd = -1;
}

void setNoDelay(int fd) {
  int on = 1;
  ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
}

// What a receive answered: the peer ended the stream or the connection failed
// (as opposed to data, or nothing to read yet).
bool streamEnded(ssize_t n) {
  return n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR);
}

// Closes and forgets the connection with the given key (a client's socket,
// a receiver's id).
template <class Connection, class Key>
void closeAndErase(std::vector<Connection>& list, Key Connection::*field, Key key) {
  for (auto it = list.begin(); it != list.end(); ++it) {
    if ((*it).*field == key) {
      ::close(it->fd);
      list.erase(it);
      return;
    }
  }
}

// Writes everything, waiting at most kWriteWaitMs for the peer to take it.
bool writeAll(int fd, const uint8_t* data, std::size_t len) {
  const int64_t deadline = monotonicMs() + kWriteWaitMs;
  while (len > 0) {
    ssize_t n = ::send(fd, data, len, MSG_NOSIGNAL | MSG_DONTWAIT);
    if (n > 0) {
      data += n;
      len -= static_cast<std::size_t>(n);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK) return false;
    const int64_t left = deadline - monotonicMs();
    if (left <= 0) return false;
    pollfd p{fd, POLLOUT, 0};
    int r = ::poll(&p, 1, static_cast<int>(left));
    if (r < 0 && errno != EINTR) return false;
    if (r > 0 && (p.revents & (POLLERR | POLLHUP | POLLNVAL))) return false;
  }
  return true;
}

struct Client {
  int fd = -1;
  int64_t lastHeard = 0;  // monotonic ms of the accept or the last bytes received
  in_addr peer{};
  std::vector<uint8_t> rx;  // assembly buffer: one whole message fits
  std::size_t have = 0;
};

struct PushConnection {
  int fd = -1;
  uint32_t addr = 0;  // network order
  uint16_t port = 0;
  uint64_t id = 0;
};

struct Subscription {
  uint64_t push;
  woboDevID dev;
  woboEventID event;
  bool matches(woboDevID d, woboEventID e) const {
    return (dev == kAny || dev == d) && (event == kAny || event == e);
  }
};

struct QueuedEvent {
  woboDevID dev = 0;
  woboEventID event = 0;
  woboTimestamp time = 0;
  std::vector<uint8_t> data;  // keeps its capacity from one use to the next
};

// The bytes of one state answer: borrowed from the device or held here.
struct StateAnswer {
  woboErrType err = WOBO_OK;
  const uint8_t* data = nullptr;
  std::size_t len = 0;
  std::string own;
  void hold(std::string text) {
    own = std::move(text);
    data = reinterpret_cast<const uint8_t*>(own.data());
    len = own.size();
  }
};

}  // namespace

struct ToolServer::Impl {
  explicit Impl(ServerHost& h) : host(h) {}

  // The event queue is made with the first subscription (nothing is queued
  // before one), not at start-up: its slots are some 4000 allocations. Each
  // slot has room for the usual short payloads, so that publishing them does
  // not allocate; a longer one grows its slot once.
  static std::vector<QueuedEvent> MakeQueue() {
    std::vector<QueuedEvent> q(kQueueSize);
    for (QueuedEvent& e : q) e.data.reserve(kSlotReserve);
    return q;
  }

  ServerHost& host;
  std::atomic<uint16_t> boundPort{0};
  std::atomic<bool> stopRequested{false};
  std::atomic<std::size_t> subscriberCount{0};
  std::thread thread;
  std::atomic<std::thread::id> serverThreadId{};
  std::mutex lifecycle;  // start/stop
  bool started = false;

  int listenFd = -1;
  int wakeFd = -1;

  // Server-thread state.
  std::vector<Client> clients;
  std::vector<PushConnection> pushes;
  uint64_t nextPushId = 1;
  // Sized by the server thread when it starts (they are its own), not while
  // the process constructs its devices.
  std::vector<uint8_t> payload;
  std::size_t payloadUsed = 0;
  std::vector<uint8_t> tx;

  // Shared with publishers, under queueLock.
  std::mutex queueLock;
  std::vector<Subscription> subs;  // written only by the server thread
  std::vector<QueuedEvent> queue;
  std::size_t qHead = 0;
  std::size_t qCount = 0;

  void wake() {
    if (wakeFd < 0) return;
    uint64_t one = 1;
    ssize_t r = ::write(wakeFd, &one, sizeof one);
    (void)r;
  }

  // --- server thread ------------------------------------------------------

  void run() {
    payload.assign(kPayloadArea, 0);
    tx.assign(kEcuHeader + kMaxData, 0);
    std::vector<pollfd> fds;
    while (!stopRequested.load()) {
      fds.clear();
      fds.push_back({wakeFd, POLLIN, 0});
      // A tool that connects while every place is taken waits in the listen
      // backlog (it is never accepted only to be closed again) until a
      // place frees or the quietest connection can be let go.
      int timeout = -1;
      const Client* quietest = quietestClient();
      if (quietest != nullptr) {
        const int64_t wait = quietest->lastHeard + kIdleTakeoverMs - monotonicMs();
        if (wait > 0) timeout = static_cast<int>(wait);
      }
      fds.push_back({timeout < 0 ? listenFd : -1, POLLIN, 0});
      for (const Client& c : clients) fds.push_back({c.fd, POLLIN, 0});
      for (const PushConnection& p : pushes) fds.push_back({p.fd, POLLIN, 0});
      const std::size_t nClients = clients.size();
      // Remember the ids: handling a message may change both lists.
      std::vector<uint64_t> pushIds;
      for (const PushConnection& p : pushes) pushIds.push_back(p.id);

      int r = ::poll(fds.data(), fds.size(), timeout);
      if (r < 0) {
        if (errno == EINTR) continue;
        break;
      }
      if (fds[0].revents) {
        uint64_t v;
        ssize_t n = ::read(wakeFd, &v, sizeof v);
        (void)n;
      }
      flushEvents();
      if (stopRequested.load()) break;
      // Clients first: a tool that went away frees its place for one
      // that is waiting to be accepted.
      std::vector<int> readable;
      for (std::size_t i = 0; i < nClients; ++i)
        if (fds[2 + i].revents) readable.push_back(fds[2 + i].fd);
      for (int fd : readable) serviceClient(fd);
      if (fds[1].revents & POLLIN) acceptClient();

      for (std::size_t i = 0; i < pushIds.size(); ++i)
        if (fds[2 + nClients + i].revents) servicePush(pushIds[i]);
    }
    shutdownAll();
  }

  // With every place taken: the connection that has been quiet longest, or
  // null when there is a free place.
  const Client* quietestClient() const {
    if (clients.size() < kMaxClients) return nullptr;
    const Client* quietest = &clients.front();
    for (const Client& c : clients)
      if (c.lastHeard < quietest->lastHeard) quietest = &c;
    return quietest;
  }

  void acceptClient() {
    for (;;) {
      const Client* quietest = quietestClient();
      if (quietest != nullptr && monotonicMs() - quietest->lastHeard < kIdleTakeoverMs) return;  // the rest wait
      sockaddr_in peer{};
      socklen_t plen = sizeof peer;
      int fd = ::accept4(listenFd, reinterpret_cast<sockaddr*>(&peer), &plen,
                         SOCK_NONBLOCK | SOCK_CLOEXEC);
      if (fd < 0) {
        if (errno == EINTR) continue;
        return;  // EAGAIN, or a connection that went away while queued
      }
      if (quietest != nullptr) dropClient(quietest->fd);
      setNoDelay(fd);
      Client c;
      c.fd = fd;
      c.lastHeard = monotonicMs();
      c.peer = peer.sin_addr;
      c.rx.assign(kEcuHeader + kMaxData, 0);
      clients.push_back(std::move(c));
    }
  }

  Client* findClient(int fd) {
    for (Client& c : clients)
      if (c.fd == fd) return &c;
    return nullptr;
  }

  void dropClient(int fd) { closeAndErase(clients, &Client::fd, fd); }

  // Reads what is there and handles every complete message. The connection
  // is closed on end of stream, a read error, a malformed header or a reply
  // the tool does not take.
  void serviceClient(int fd) {
    Client* c = findClient(fd);
    if (!c) return;
    ssize_t n = ::recv(c->fd, c->rx.data() + c->have, c->rx.size() - c->have, 0);
    if (streamEnded(n)) {
      dropClient(fd);
      return;
    }
    if (n < 0) return;
    c->have += static_cast<std::size_t>(n);
    c->lastHeard = monotonicMs();

    std::size_t off = 0;
    for (;;) {
      c = findClient(fd);
      if (!c) return;
      const uint8_t* m = c->rx.data() + off;
      const std::size_t avail = c->have - off;
      if (avail < 4) break;
      const uint16_t magic = vecu::ReadLe16(m + 2);
      std::size_t header;
      if (magic == kEcuMagic) {
        header = kEcuHeader;
      } else if (magic == kServerMagic) {
        header = kServerHeader;
      } else {
        dropClient(fd);
        return;
      }
      if (avail < header) break;
      const std::size_t len = vecu::ReadLe16(m + (header == kEcuHeader ? 10 : 6));
      if (len > kMaxData) {
        dropClient(fd);
        return;
      }
      if (avail < header + len) break;
      // The message stays where it is while it is handled: the buffer is
      // not touched until the loop goes on.
      const in_addr peer = c->peer;
      bool ok = header == kEcuHeader ? handleEcuMessage(fd, peer, m, len)
                                     : handleServerMessage(fd, m, len);
      if (!ok) {
        dropClient(fd);
        return;
      }
      off += header + len;
    }
    if (off > 0) {
      std::memmove(c->rx.data(), c->rx.data() + off, c->have - off);
      c->have -= off;
    }
  }

  bool handleServerMessage(int fd, const uint8_t* m, std::size_t len) {
    const uint16_t type = vecu::ReadLe16(m);
    uint8_t* o = tx.data();
    vecu::WriteLe16(o, type);
    vecu::WriteLe16(o + 2, kServerMagic);
    std::size_t outLen = 0;
    if (type == kMsgEcho) {
      vecu::WriteLe16(o + 4, 0);
      outLen = len;
      std::memcpy(o + kServerHeader, m + kServerHeader, len);
    } else if (type == kMsgListLoaded) {
      // This server hosts exactly one ECU: the process it runs in.
      vecu::WriteLe16(o + 4, 0);
      outLen = std::strlen(kEcuAlias);
      std::memcpy(o + kServerHeader, kEcuAlias, outLen);
    } else if (type == kMsgAttach) {
      const std::string_view alias(reinterpret_cast<const char*>(m + kServerHeader), len);
      if (alias == kEcuAlias) {
        vecu::WriteLe16(o + 4, 0);
        const std::string text = std::to_string(boundPort.load());
        outLen = text.size();
        std::memcpy(o + kServerHeader, text.data(), outLen);
      } else {
        vecu::WriteLe16(o + 4, kErrNotLoaded);
      }
    } else {
      vecu::WriteLe16(o + 4, 1);
    }
    vecu::WriteLe16(o + 6, static_cast<uint16_t>(outLen));
    return writeAll(fd, o, kServerHeader + outLen);
  }

  bool reply(int fd, uint16_t type, woboDevID dev, uint16_t id, woboErrType err,
             const uint8_t* data, std::size_t len) {
    uint8_t* o = tx.data();
    putEcuHeader(o, type, dev, id, err, len, host.now());
    if (len > 0) std::memcpy(o + kEcuHeader, data, len);
    return writeAll(fd, o, kEcuHeader + len);
  }

  bool handleEcuMessage(int fd, in_addr peer, const uint8_t* m, std::size_t len) {
    const uint16_t type = vecu::ReadLe16(m);
    const woboDevID dev = vecu::ReadLe16(m + 4);
    const uint16_t id = vecu::ReadLe16(m + 6);
    const uint8_t* data = m + kEcuHeader;
    if (type == kMsgAction) {
      woboErrType err = action(peer, dev, id, data, len);
      return reply(fd, type, dev, id, err, nullptr, 0);
    }
    if (type == kMsgReadState) return readState(fd, dev, id, data, len);
    return reply(fd, type, dev, id, WOBO_E_NO_HANDLER, nullptr, 0);
  }

  // Copies a request payload into the library-owned area; the bytes after it
  // are zero.
  woboByte* stagePayload(const uint8_t* data, std::size_t len) {
    if (len > 0) std::memcpy(payload.data(), data, len);
    if (payloadUsed > len) std::memset(payload.data() + len, 0, payloadUsed - len);
    payloadUsed = len;
    return payload.data();
  }

  woboErrType action(in_addr peer, woboDevID dev, woboActionID id, const uint8_t* data,
                     std::size_t len) {
    // The control action carries raw pointers: never from a tool.
    if (id == 0) return WOBO_E_NO_HANDLER;
    if (dev == WOBO_META_DEVICE_ID) return metaAction(peer, id, data, len);
    woboAction a{};
    a.devID = dev;
    a.devAction = id;
    a.devActionLen = static_cast<woboDataLen>(len);
    a.devActionData = stagePayload(data, len);
    if (len <= WOBO_EMBED_SIZE) std::memcpy(a.devEmbeddedData.bVal, data, len);
    a.devTimeStamp = host.now();
    return host.toolAction(dev, a);
  }

  bool readState(int fd, woboDevID dev, woboEventID id, const uint8_t* data,
                 std::size_t len) {
    // "[n]request": piece n of a state too long for one message.
    unsigned piece = 0;
    std::size_t prefix = 0;
    if (parsePiecePrefix(data, len, piece, prefix)) {
      // One poll per request: a state that fits one message is answered
      // whole (polls may have effects, such as directed ticks).
      StateAnswer whole = poll(dev, id, data + prefix, len - prefix);
      if (whole.len > kMaxData) {
        const std::size_t start = static_cast<std::size_t>(piece) * kMaxData;
        if (start > whole.len) return reply(fd, kMsgReadState, dev, id, WOBO_E_MALFORMED, nullptr, 0);
        const std::size_t n = std::min(kMaxData, whole.len - start);
        return reply(fd, kMsgReadState, dev, id, whole.err, whole.data + start, n);
      }
      return reply(fd, kMsgReadState, dev, id, whole.err, whole.data, whole.len);
    }
    StateAnswer a = poll(dev, id, data, len);
    if (a.len > kMaxData)
      return reply(fd, kMsgReadState, dev, id, a.err, reinterpret_cast<const uint8_t*>(kTooBig),
                   sizeof kTooBig - 1);
    return reply(fd, kMsgReadState, dev, id, a.err, a.data, a.len);
  }

  static bool parsePiecePrefix(const uint8_t* data, std::size_t len, unsigned& piece,
                               std::size_t& prefix) {
    if (len < 3 || data[0] != '[') return false;
    unsigned n = 0;
    std::size_t i = 1;
    while (i < len && i <= 6 && data[i] >= '0' && data[i] <= '9') {
      n = n * 10 + static_cast<unsigned>(data[i] - '0');
      ++i;
    }
    if (i == 1 || i >= len || data[i] != ']') return false;
    piece = n;
    prefix = i + 1;
    return true;
  }

  StateAnswer poll(woboDevID dev, woboEventID id, const uint8_t* data, std::size_t len) {
    StateAnswer a;
    if (dev == WOBO_META_DEVICE_ID) {
      metaState(id, data, len, a);
      return a;
    }
    woboEvent e{};
    e.devID = dev;
    e.devEvent = id;
    e.devEventLen = static_cast<woboDataLen>(len);
    e.devEventData = stagePayload(data, len);
    if (len <= WOBO_EMBED_SIZE) std::memcpy(e.devEmbeddedData.bVal, data, len);
    e.devTimeStamp = host.now();
    a.err = host.toolState(dev, e);
    if (a.err != WOBO_OK) return a;
    if (e.devEventData) {
      a.data = e.devEventData;
      a.len = e.devEventLen;
    } else {
      a.own.assign(reinterpret_cast<const char*>(e.devEmbeddedData.bVal),
                   std::min<std::size_t>(e.devEventLen, WOBO_EMBED_SIZE));
      a.data = reinterpret_cast<const uint8_t*>(a.own.data());
      a.len = a.own.size();
    }
    return a;
  }

  // --- device 0 -----------------------------------------------------------

  void metaState(woboEventID id, const uint8_t* data, std::size_t len, StateAnswer& a) {
    ServerHost::Text which = ServerHost::Text::Name;
    switch (id) {
      case kMetaDevices: {
        std::string list, name;
        const std::size_t count = host.deviceCount();
        for (std::size_t d = 0; d < count; ++d) {
          if (d > 0) list += '\n';
          name.clear();
          if (host.deviceText(static_cast<woboDevID>(d), ServerHost::Text::Name, name)) list += name;
        }
        a.hold(std::move(list));
        return;
      }
      case kMetaActions: which = ServerHost::Text::Actions; break;
      case kMetaEvents: which = ServerHost::Text::Events; break;
      case kMetaInfo: which = ServerHost::Text::Info; break;
      case kMetaCanPort: a.hold(host.canPortState()); return;
      default: a.err = WOBO_E_NO_HANDLER; return;
    }
    // The name may come with its terminating NUL.
    std::string_view wanted(reinterpret_cast<const char*>(data), len);
    while (!wanted.empty() && wanted.back() == '\0') wanted.remove_suffix(1);
    const std::size_t count = host.deviceCount();
    std::string name;
    for (std::size_t d = 0; d < count; ++d) {
      name.clear();
      if (!host.deviceText(static_cast<woboDevID>(d), ServerHost::Text::Name, name)) continue;
      if (name != wanted) continue;
      std::string text;
      if (!host.deviceText(static_cast<woboDevID>(d), which, text)) break;
      a.hold(std::move(text));
      return;
    }
    a.err = WOBO_E_MALFORMED;
  }

  woboErrType metaAction(in_addr peer, woboActionID id, const uint8_t* data, std::size_t len) {
    switch (id) {
      case kMetaTerminate:
        host.terminateRun();
        return WOBO_OK;
      case kMetaSubscribe:
      case kMetaUnsubscribe: {
        if (len != 6) return WOBO_E_MALFORMED;
        const uint16_t port = vecu::ReadLe16(data);
        const woboDevID dev = vecu::ReadLe16(data + 2);
        const woboEventID event = vecu::ReadLe16(data + 4);
        if (port == 0) return WOBO_E_MALFORMED;
        return id == kMetaSubscribe ? subscribe(peer, port, dev, event)
                                    : unsubscribe(peer, port, dev, event);
      }
      default:
        return WOBO_E_NO_HANDLER;
    }
  }

  PushConnection* findPush(uint32_t addr, uint16_t port) {
    for (PushConnection& p : pushes)
      if (p.addr == addr && p.port == port) return &p;
    return nullptr;
  }

  int connectReceiver(in_addr addr, uint16_t port) {
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_addr = addr;
    to.sin_port = htons(port);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to) == 0) return fd;
    if (errno != EINPROGRESS) {
      ::close(fd);
      return -1;
    }
    pollfd p{fd, POLLOUT, 0};
    int r;
    do {
      r = ::poll(&p, 1, kConnectWaitMs);
    } while (r < 0 && errno == EINTR);
    int soErr = 0;
    socklen_t sl = sizeof soErr;
    if (r <= 0 || ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &soErr, &sl) != 0 || soErr != 0) {
      ::close(fd);
      return -1;
    }
    setNoDelay(fd);
    return fd;
  }

  woboErrType subscribe(in_addr peer, uint16_t port, woboDevID dev, woboEventID event) {
    PushConnection* p = findPush(peer.s_addr, port);
    if (!p) {
      if (pushes.size() >= kMaxPushConnections) return WOBO_E_MALFORMED;
      int fd = connectReceiver(peer, port);
      if (fd < 0) return WOBO_E_MALFORMED;
      pushes.push_back({fd, peer.s_addr, port, nextPushId++});
      p = &pushes.back();
    }
    const uint64_t pid = p->id;
    for (const Subscription& s : subs)
      if (s.push == pid && s.dev == dev && s.event == event) return WOBO_OK;
    if (subs.size() >= kMaxSubscriptions) return WOBO_E_MALFORMED;
    std::vector<QueuedEvent> made;
    if (queue.empty()) made = MakeQueue();  // only this thread sizes the queue
    SignalBlock sb;
    std::lock_guard<std::mutex> lk(queueLock);
    if (queue.empty()) queue.swap(made);
    subs.push_back({pid, dev, event});
    subscriberCount.store(subs.size());
    return WOBO_OK;
  }

  woboErrType unsubscribe(in_addr peer, uint16_t port, woboDevID dev, woboEventID event) {
    PushConnection* p = findPush(peer.s_addr, port);
    if (!p) return WOBO_E_MALFORMED;
    const uint64_t pid = p->id;
    bool found = false;
    bool others = false;
    {
      SignalBlock sb;
      std::lock_guard<std::mutex> lk(queueLock);
      for (auto it = subs.begin(); it != subs.end();) {
        if (it->push == pid && it->dev == dev && it->event == event) {
          it = subs.erase(it);
          found = true;
        } else {
          others = others || it->push == pid;
          ++it;
        }
      }
      subscriberCount.store(subs.size());
    }
    if (!found) return WOBO_E_MALFORMED;
    // The last subscription of a receiver releases its connection.
    if (!others) dropPush(pid);
    return WOBO_OK;
  }

  void dropPush(uint64_t pid) {
    {
      SignalBlock sb;
      std::lock_guard<std::mutex> lk(queueLock);
      subs.erase(std::remove_if(subs.begin(), subs.end(),
                                [pid](const Subscription& s) { return s.push == pid; }),
                 subs.end());
      subscriberCount.store(subs.size());
    }
    closeAndErase(pushes, &PushConnection::id, pid);
  }

  // A receiver sends nothing; whatever comes is discarded, and its end of
  // the stream ends the connection.
  void servicePush(uint64_t pid) {
    for (PushConnection& p : pushes) {
      if (p.id != pid) continue;
      uint8_t sink[512];
      ssize_t n = ::recv(p.fd, sink, sizeof sink, MSG_DONTWAIT);
      if (streamEnded(n)) dropPush(pid);
      return;
    }
  }

  // --- event push -----------------------------------------------------------

  bool popEvent(QueuedEvent& out) {
    SignalBlock sb;
    std::lock_guard<std::mutex> lk(queueLock);
    if (qCount == 0) return false;
    QueuedEvent& q = queue[qHead];
    out.dev = q.dev;
    out.event = q.event;
    out.time = q.time;
    std::swap(out.data, q.data);
    qHead = (qHead + 1) % kQueueSize;
    --qCount;
    return true;
  }

  void flushEvents() {
    QueuedEvent e;  // trades its buffer with the queue's slots
    e.data.reserve(kSlotReserve);
    std::vector<uint64_t> failed;
    while (popEvent(e)) {
      uint8_t* o = tx.data();
      putEcuHeader(o, kMsgEvent, e.dev, e.event, WOBO_OK, e.data.size(), e.time);
      if (!e.data.empty()) std::memcpy(o + kEcuHeader, e.data.data(), e.data.size());
      failed.clear();
      for (const PushConnection& p : pushes) {
        bool wanted = false;
        for (const Subscription& s : subs)
          if (s.push == p.id && s.matches(e.dev, e.event)) wanted = true;
        if (wanted && !writeAll(p.fd, o, kEcuHeader + e.data.size())) failed.push_back(p.id);
      }
      for (uint64_t id : failed) dropPush(id);
    }
  }

  void shutdownAll() {
    flushEvents();
    {
      SignalBlock sb;
      std::lock_guard<std::mutex> lk(queueLock);
      subs.clear();
      subscriberCount.store(0);
      qCount = 0;
    }
    uint8_t term[kEcuHeader];
    putEcuHeader(term, kMsgEventTerminate, 0, 0, WOBO_OK, 0, host.now());
    for (PushConnection& p : pushes) {
      writeAll(p.fd, term, sizeof term);
      ::shutdown(p.fd, SHUT_RDWR);
      closeFd(p.fd);
    }
    pushes.clear();
    for (Client& c : clients) closeFd(c.fd);
    clients.clear();
    closeFd(listenFd);
  }

  // --- any thread -------------------------------------------------------------

  void publish(const woboEvent& ev) {
    const uint8_t* src = ev.devEventData ? ev.devEventData : ev.devEmbeddedData.bVal;
    std::size_t len = ev.devEventLen;
    if (!ev.devEventData) len = std::min<std::size_t>(len, WOBO_EMBED_SIZE);
    len = std::min(len, kMaxData);
    bool wasEmpty;
    {
      SignalBlock sb;
      std::lock_guard<std::mutex> lk(queueLock);
      bool wanted = false;
      for (const Subscription& s : subs)
        if (s.matches(ev.devID, ev.devEvent)) {
          wanted = true;
          break;
        }
      if (!wanted) return;
      if (qCount == kQueueSize) {  // drop the oldest
        qHead = (qHead + 1) % kQueueSize;
        --qCount;
      }
      QueuedEvent& q = queue[(qHead + qCount) % kQueueSize];
      q.dev = ev.devID;
      q.event = ev.devEvent;
      q.time = ev.devTimeStamp;
      q.data.assign(src, src + len);
      wasEmpty = qCount == 0;
      ++qCount;
    }
    if (wasEmpty) wake();
  }
};

ToolServer::ToolServer(ServerHost& host) : impl_(std::make_unique<Impl>(host)) {}

ToolServer::~ToolServer() {
  stop();
  if (impl_->thread.joinable()) impl_->thread.detach();
  closeFd(impl_->wakeFd);
}

// Binds and listens on the configured address and port, writes the port
// actually bound to the port file (through a temporary name) when one is set,
// and starts the server thread with asynchronous signals blocked. false, with
// the reason in `error`, when any step fails.
bool ToolServer::start(const ServerOptions& options, std::string& error) {
  Impl& s = *impl_;
  std::lock_guard<std::mutex> lk(s.lifecycle);
  if (s.started) {
    error = "the tool server is already running";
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
  s.listenFd = fd;
  s.boundPort.store(port);
  s.stopRequested.store(false);

  try {
    s.thread = threadWithoutAsyncSignals([&s] {
      s.serverThreadId.store(std::this_thread::get_id());
      s.run();
    });
  } catch (const std::exception& e) {
    error = std::string("cannot start the server thread: ") + e.what();
    closeFd(s.listenFd);
    s.boundPort.store(0);
    return false;
  }
  s.started = true;
  return true;
}

uint16_t ToolServer::port() const { return impl_->boundPort.load(); }

void ToolServer::stop() {
  Impl& s = *impl_;
  s.stopRequested.store(true);
  s.wake();
  // Called from a device handler on the server thread itself (a terminate
  // that stops at once): the loop ends after the current message, and a
  // later stop from another thread joins it.
  if (std::this_thread::get_id() == s.serverThreadId.load()) return;
  std::lock_guard<std::mutex> lk(s.lifecycle);
  if (s.thread.joinable()) s.thread.join();
  s.serverThreadId.store(std::thread::id{});
  s.started = false;
}

void ToolServer::publish(const woboEvent& event) {
  if (impl_->subscriberCount.load(std::memory_order_relaxed) == 0) return;
  impl_->publish(event);
}

bool ToolServer::hasSubscribers() const {
  return impl_->subscriberCount.load(std::memory_order_relaxed) != 0;
}

}  // namespace wobovm
