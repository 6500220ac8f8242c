// A small tool server for the client's tests: listens on 127.0.0.1 (a free
// port), answers the connection test, and hands every other message to the
// test's handler, serving one connection at a time.
#ifndef CLIENT_TEST_FAKE_SERVER_H
#define CLIENT_TEST_FAKE_SERVER_H

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace clienttest {

// Low byte first: 0x694A becomes the bytes 4A 69.
inline std::string le16(uint16_t v) { return std::string{static_cast<char>(v & 0xFF), static_cast<char>(v >> 8)}; }

inline uint16_t get16(const std::string& s, std::size_t at) {
  // Without the casts to uint8_t a byte such as 0xFF could be sign-extended and set the high byte
  // too. The caller must make sure that at + 1 is inside the string.
  return static_cast<uint16_t>(static_cast<uint8_t>(s[at]) | (static_cast<uint8_t>(s[at + 1]) << 8));
}

// Builds a 16-byte header (type, magic, device, id, error, length, four zero bytes) and the data.
// A length of 0 or more replaces only the length field, so a test can announce a size that differs
// from the data sent.
inline std::string ecuMessage(uint16_t type, uint16_t dev, uint16_t id, uint16_t err, const std::string& data,
                              uint16_t magic = 0x694A, int length = -1) {
  const uint16_t n = length < 0 ? static_cast<uint16_t>(data.size()) : static_cast<uint16_t>(length);
  return le16(type) + le16(magic) + le16(dev) + le16(id) + le16(err) + le16(n) + std::string(4, '\0') + data;
}

// The header is 8 bytes here: type, magic, error and length, with no device or id.
inline std::string serverMessage(uint16_t type, uint16_t err, const std::string& data, uint16_t magic = 0x6949) {
  return le16(type) + le16(magic) + le16(err) + le16(static_cast<uint16_t>(data.size())) + data;
}

inline void sendAll(int fd, const std::string& bytes) {
  std::size_t sent = 0;
  while (sent < bytes.size()) {
    // send may take only part of the bytes, hence the loop. MSG_NOSIGNAL turns a connection closed
    // by the client into an error return; otherwise SIGPIPE could end the test process.
    const ssize_t n = ::send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
    if (n <= 0) return;
    sent += static_cast<std::size_t>(n);
  }
}

// The time-out applies to each wait for data, not to the whole read. On false, out holds whatever
// arrived before the time-out, close or error.
inline bool recvExact(int fd, std::size_t n, std::string& out, int timeoutMs) {
  out.clear();
  while (out.size() < n) {
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, timeoutMs) <= 0) return false;
    char buf[65536];
    const std::size_t want = std::min(n - out.size(), sizeof(buf));
    const ssize_t got = ::recv(fd, buf, want, 0);
    if (got <= 0) return false;
    out.append(buf, static_cast<std::size_t>(got));
  }
  return true;
}

// A listening socket on 127.0.0.1 and a free port.
struct Listener {
  int fd = -1;
  int port = 0;
  Listener() {
    fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // The port stays 0, which lets the system choose a free one; getsockname then reads back the
    // number it chose.
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof(a));
    ::listen(fd, 8);
    socklen_t len = sizeof(a);
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
    port = ntohs(a.sin_port);
  }
  Listener(const Listener&) = delete;
  Listener& operator=(const Listener&) = delete;
  ~Listener() {
    if (fd >= 0) ::close(fd);
  }
  // Returns -1 on time-out; otherwise the caller owns the descriptor and must close it.
  int Accept(int timeoutMs = 5000) const {
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, timeoutMs) <= 0) return -1;
    return ::accept4(fd, nullptr, nullptr, SOCK_CLOEXEC);
  }
};

// A port on which nothing listens (it was free a moment ago).
inline int closedPort() {
  Listener l;
  // The number is copied out before the listener's destructor closes the socket.
  return l.port;
}

// For a server message, ecu is false and dev and id stay 0, because its header has neither.
struct Request {
  bool ecu;
  uint16_t type;
  uint16_t dev;
  uint16_t id;
  std::string data;
};

// If raw is set it is sent even when silent is true.
struct Reply {
  uint16_t err = 0;
  std::string data;
  bool silent = false;             // send nothing
  std::optional<std::string> raw;  // send these bytes instead of a reply
};

class FakeServer {
 public:
  using Handler = std::function<Reply(const Request&)>;

  explicit FakeServer(Handler handler) : handler_(std::move(handler)), thread_([this] { Run(); }) {}
  FakeServer(const FakeServer&) = delete;
  FakeServer& operator=(const FakeServer&) = delete;
  ~FakeServer() {
    // The loops wait at most 50 ms for a connection or a new message before they look at stop_
    // again. A message under way or a running handler is finished first, so join can take longer.
    stop_ = true;
    thread_.join();
  }

  int Port() const { return listener_.port; }

  // Returns a copy made under the lock, as the server thread may be appending.
  std::vector<Request> Requests() {
    std::lock_guard<std::mutex> lock(mutex_);
    return requests_;
  }

 private:
  void Run() {
    while (!stop_) {
      const int conn = listener_.Accept(50);
      if (conn < 0) continue;
      Serve(conn);
      ::close(conn);
    }
  }

  void Serve(int conn) {
    while (!stop_) {
      pollfd p{conn, POLLIN, 0};
      const int r = ::poll(&p, 1, 50);
      if (r == 0) continue;
      std::string head;
      // The first 4 bytes hold type and magic, and the magic decides how much header follows: 12
      // more bytes for an ECU message, 4 for a server message.
      if (r < 0 || !recvExact(conn, 4, head, 2000)) return;
      const bool ecu = get16(head, 2) == 0x694A;
      std::string rest;
      if (!recvExact(conn, ecu ? 12 : 4, rest, 2000)) return;
      head += rest;
      Request req{ecu, get16(head, 0), 0, 0, {}};
      if (ecu) {
        req.dev = get16(head, 4);
        req.id = get16(head, 6);
      }
      const uint16_t length = get16(head, ecu ? 10 : 6);
      if (length != 0 && !recvExact(conn, length, req.data, 2000)) return;
      // The connection test gets its own data back and is not recorded, so Requests() lists only
      // what the handler was given.
      if (!ecu && req.type == 9999) {
        sendAll(conn, serverMessage(9999, 0, req.data));
        continue;
      }
      {
        std::lock_guard<std::mutex> lock(mutex_);
        requests_.push_back(req);
      }
      // Runs on the server thread with the mutex released, so a handler may call Requests() and
      // will find the current request in it.
      const Reply reply = handler_(req);
      if (reply.raw) {
        sendAll(conn, *reply.raw);
      } else if (!reply.silent) {
        sendAll(conn, ecu ? ecuMessage(req.type, req.dev, req.id, reply.err, reply.data)
                          : serverMessage(req.type, reply.err, reply.data));
      }
    }
  }

  Listener listener_;
  Handler handler_;
  std::atomic<bool> stop_{false};
  std::mutex mutex_;
  std::vector<Request> requests_;
  // Must stay the last member: members are built in this order, and the thread uses the others as
  // soon as it starts.
  std::thread thread_;
};

}  // namespace clienttest

#endif
