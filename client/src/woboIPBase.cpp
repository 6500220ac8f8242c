/*
 * Carries length-framed messages over IPv4 sockets between tool clients and the processes they
 * talk to. The base class owns a socket, reusable send and receive buffers and the progress of a
 * partly read message; clients open a link and pair each request with one reply, while the server
 * side listens, accepts one peer at a time and reads from it. Timeouts are whole seconds handled
 * by poll, and the sockets that carry messages are otherwise left blocking. Read and send helpers
 * may drop the link themselves, so m_Connected after a failure tells a lost link from a slow one.
 * Since buffers are reused, a new message overwrites the previous one of its kind.
 */
#include "woboIPBase.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "vecu_ByteOrder.h"

// Sending writes header and payload as one run of bytes from the start of the struct, so padding
// between the two would shift the payload on the wire.
static_assert(offsetof(RTVECUMsg, MsgData) == sizeof(RTVECUMsgHeader), "ECU message layout");
static_assert(offsetof(RTVECUSMsg, MsgData) == sizeof(RTVECUSMsgHeader), "server message layout");

namespace {

constexpr std::size_t kEcuLengthOffset = offsetof(RTVECUMsgHeader, MsgLength);
constexpr std::size_t kServerLengthOffset = offsetof(RTVECUSMsgHeader, MsgLength);
// Shared by both message kinds, so the magic must stay at byte 2 of either header.
constexpr std::size_t kMagicOffset = 2;
constexpr char kTooBig[] = "TooBigForCommsLink";
constexpr std::size_t kChunkRequestMax = 200;
constexpr int kProbeTimeout = 3;
const char kProbeText[] = "Connection Test";  // sent with its NUL: 16 bytes

void pause100ms() { std::this_thread::sleep_for(std::chrono::milliseconds(100)); }

// Converts seconds to poll's milliseconds: 3 becomes 3000, and anything above 2147483 is capped at
// INT_MAX instead of overflowing. Zero and negative values give 0, an immediate check, because
// poll would take a negative timeout as "wait forever".
int pollMs(int timeout) {
  if (timeout <= 0) return 0;
  return timeout > INT_MAX / 1000 ? INT_MAX : timeout * 1000;
}

bool sameAddress(const sockaddr_in& a, const sockaddr_in& b) { return a.sin_addr.s_addr == b.sin_addr.s_addr; }

}  // namespace

const char* woboStandardHostName() { return "localhost"; }

// A null or empty host means the standard host. Only the first IPv4 result is used, and no service
// is passed to the lookup, so callers must fill in sin_port themselves.
bool woboResolveHost(const char* host, sockaddr_in& address) {
  if (host == nullptr || host[0] == '\0') host = woboStandardHostName();
  addrinfo hints{};
  hints.ai_family = AF_INET;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* list = nullptr;
  if (getaddrinfo(host, nullptr, &hints, &list) != 0 || list == nullptr) return false;
  std::memcpy(&address, list->ai_addr, sizeof(address));
  freeaddrinfo(list);
  return true;
}

// ---- woboIPBase -------------------------------------------------------------

woboIPBase::woboIPBase()
    : m_SocketType(SOCK_STREAM),
      m_SocketProtocol(IPPROTO_TCP),
      m_ECURxMsg(std::make_unique<RTVECUMsg>()),
      m_ECUTxMsg(std::make_unique<RTVECUMsg>()),
      m_ServerRxMsg(std::make_unique<RTVECUSMsg>()),
      m_ServerTxMsg(std::make_unique<RTVECUSMsg>()) {
  m_ECURxMsg->Header = RTVECUMsgHeader{};
  m_ECUTxMsg->Header = RTVECUMsgHeader{};
  m_ServerRxMsg->Header = RTVECUSMsgHeader{};
  m_ServerTxMsg->Header = RTVECUSMsgHeader{};
  m_ECURxMsg->MsgData[0] = '\0';
  m_ServerRxMsg->MsgData[0] = '\0';
  m_ECUTxMsg->Header.MsgMagic = RTVECU_MSG_MAGIC;
  m_ServerTxMsg->Header.MsgMagic = RTVECU_SMSG_MAGIC;
}

woboIPBase::~woboIPBase() { CloseSocket(false); }

// Can be called repeatedly, since the descriptor is marked invalid once closed. Resetting the
// receive state matters because half a message from the old connection must not be joined to bytes
// from the next one.
void woboIPBase::CloseSocket(bool shutdownFirst) {
  if (m_Socket != WOBO_INVALID_SOCKET) {
    // shutdown ends the connection for every holder of the socket, including a forked process,
    // whereas close only gives up this descriptor. That is the difference between Disconnect and
    // Detach.
    if (shutdownFirst) ::shutdown(m_Socket, SHUT_RDWR);
    ::close(m_Socket);
    m_Socket = WOBO_INVALID_SOCKET;
  }
  m_Connected = false;
  m_Local_Port = -1;
  ResetReceive();
}

// The result tells whether a link was up beforehand, so it has to be read before CloseSocket
// clears the flag.
bool woboIPBase::Disconnect() {
  const bool was = m_Connected;
  CloseSocket(true);
  return was;
}

bool woboIPBase::Detach() {
  const bool was = m_Connected;
  CloseSocket(false);
  return was;
}

// Call this once m_Socket is usable. The system picks a client's local port while connecting, so
// it can only be asked for afterwards.
void woboIPBase::ConnectionMade() {
  m_Connected = true;
  socklen_t len = sizeof(m_thisConnection);
  if (::getsockname(m_Socket, reinterpret_cast<sockaddr*>(&m_thisConnection), &len) == 0) {
    m_Local_Port = ntohs(m_thisConnection.sin_port);
  }
}

void woboIPBase::SocketType(int type, int protocol) {
  m_SocketType = type;
  m_SocketProtocol = protocol;
}

// Picks the code after a failed transfer: 4 if the helper dropped the link on the way, otherwise
// the caller's own code, meaning the link is still up.
int woboIPBase::LinkError(int code) { return m_Connected ? code : 4; }

const char* woboIPBase::LocalHost() {
  addrinfo hints{};
  hints.ai_family = AF_INET;
  hints.ai_flags = AI_CANONNAME;
  addrinfo* list = nullptr;
  if (getaddrinfo(woboStandardHostName(), nullptr, &hints, &list) == 0 && list != nullptr &&
      list->ai_canonname != nullptr) {
    m_LocalHostName.Value(list->ai_canonname);
  } else {
    m_LocalHostName.Value(woboStandardHostName());
  }
  if (list != nullptr) freeaddrinfo(list);
  return m_LocalHostName.Value();
}

int woboIPBase::LocalPort() { return m_Local_Port; }

// Asks the socket for its peer, then maps the address to a name. With no peer the result is an
// empty string, not null.
const char* woboIPBase::RemoteHost() {
  sockaddr_in peer{};
  socklen_t len = sizeof(peer);
  if (PeerSocket() == WOBO_INVALID_SOCKET ||
      ::getpeername(PeerSocket(), reinterpret_cast<sockaddr*>(&peer), &len) != 0) {
    m_RemoteHostName.Value("", 0);
    return m_RemoteHostName.Value();
  }
  sockaddr_in local{};
  // A peer with the standard host's address is reported under the local host name, without a
  // reverse lookup.
  if (woboResolveHost(woboStandardHostName(), local) && sameAddress(local, peer)) return LocalHost();
  char name[NI_MAXHOST];
  // NI_NAMEREQD makes the lookup fail when no name exists, instead of returning digits, so the
  // numeric fallback is chosen explicitly below.
  if (getnameinfo(reinterpret_cast<sockaddr*>(&peer), len, name, sizeof(name), nullptr, 0, NI_NAMEREQD) == 0) {
    m_RemoteHostName.Value(name);
  } else {
    m_RemoteHostName.Value(RemoteAddress());
  }
  return m_RemoteHostName.Value();
}

const char* woboIPBase::RemoteAddress() {
  sockaddr_in peer{};
  socklen_t len = sizeof(peer);
  char text[INET_ADDRSTRLEN] = "";
  if (PeerSocket() != WOBO_INVALID_SOCKET &&
      ::getpeername(PeerSocket(), reinterpret_cast<sockaddr*>(&peer), &len) == 0) {
    ::inet_ntop(AF_INET, &peer.sin_addr, text, sizeof(text));
  }
  m_RemoteAddressText.Value(text);
  return m_RemoteAddressText.Value();
}

int woboIPBase::RemotePort() {
  sockaddr_in peer{};
  socklen_t len = sizeof(peer);
  if (PeerSocket() == WOBO_INVALID_SOCKET ||
      ::getpeername(PeerSocket(), reinterpret_cast<sockaddr*>(&peer), &len) != 0) {
    return -1;
  }
  return ntohs(peer.sin_port);
}

// With m_RetryOnTimeout set, this keeps waiting until the socket has something to report or poll
// fails. A positive poll result also covers hang-ups and socket errors; the following recv then
// finds out which it was.
bool woboIPBase::WaitForRead(int socket, int timeout) {
  for (;;) {
    pollfd p{socket, POLLIN, 0};
    const int r = ::poll(&p, 1, pollMs(timeout));
    if (r > 0) return true;
    if (r < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    if (!m_RetryOnTimeout) return false;
    pause100ms();
  }
}

// Unlike WaitForRead, a poll failure here drops the link. The caller decides on retrying, because
// server messages are sent without it whatever m_RetryOnTimeout says.
bool woboIPBase::WaitForWrite(int socket, int timeout, bool retry) {
  for (;;) {
    pollfd p{socket, POLLOUT, 0};
    const int r = ::poll(&p, 1, pollMs(timeout));
    if (r > 0) return true;
    if (r < 0) {
      if (errno == EINTR) continue;
      Disconnect();
      return false;
    }
    if (!retry) return false;
    pause100ms();
  }
}

// Returns the bytes read, which may be fewer than limit, or 0 for failure. An orderly close by the
// peer and a reset both disconnect; other errors leave the link up, and are tried again if
// m_RetryOnTimeout is set.
int woboIPBase::DoRead(int socket, void* dest, std::size_t limit) {
  for (;;) {
    const ssize_t n = ::recv(socket, dest, limit, 0);
    if (n > 0) return static_cast<int>(n);
    if (n == 0) {
      Disconnect();
      return 0;
    }
    if (errno == EINTR) continue;
    if (errno == ECONNRESET || errno == ECONNABORTED) {
      Disconnect();
      return 0;
    }
    if (!m_RetryOnTimeout) return 0;
    pause100ms();
  }
}

// The timeout covers only the wait until the socket first becomes writable; after that the loop
// goes on through partial sends, so 100 bytes may leave as 60 and then 40.
bool woboIPBase::SendAll(int socket, const void* bytes, std::size_t length, int timeout, bool retry) {
  if (socket == WOBO_INVALID_SOCKET) return false;
  if (!WaitForWrite(socket, timeout, retry)) return false;
  const char* p = static_cast<const char*>(bytes);
  std::size_t sent = 0;
  while (sent < length) {
    // MSG_NOSIGNAL turns a write to a closed peer into an error return; otherwise SIGPIPE would by
    // default end the process.
    const ssize_t n = ::send(socket, p + sent, length - sent, MSG_NOSIGNAL);
    if (n > 0) {
      sent += static_cast<std::size_t>(n);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno == ENOBUFS) return false;
    // The peer may hold part of a message by now, and anything sent next would be read as the rest
    // of it, so the connection is given up.
    Disconnect();
    return false;
  }
  return true;
}

bool woboIPBase::ECUSend(int socket, const RTVECUMsg& message, int timeout) {
  if (message.Header.MsgLength > RTVECU_MAX_DATA) return false;
  return SendAll(socket, &message, sizeof(RTVECUMsgHeader) + message.Header.MsgLength, timeout,
                 m_RetryOnTimeout);
}

// Builds the message in the shared transmit buffer, then hands it to the overload above. Payloads
// over RTVECU_MAX_DATA are refused before anything is copied, which also bounds the memcpy.
bool woboIPBase::ECUSend(int socket, uint16_t type, uint16_t device, uint16_t id, const void* data,
                         std::size_t length, int timeout) {
  if (length > RTVECU_MAX_DATA) return false;
  RTVECUMsgHeader& h = m_ECUTxMsg->Header;
  h.MsgType = type;
  h.MsgMagic = RTVECU_MSG_MAGIC;
  h.MsgDev = device;
  h.MsgID = id;
  h.MsgErr = 0;
  h.MsgLength = static_cast<uint16_t>(length);
  h.MsgTime = 0;
  if (length != 0 && data != nullptr) std::memcpy(m_ECUTxMsg->MsgData, data, length);
  // A length without data sends that many zero bytes, so leftovers from an earlier message in the
  // reused buffer never go out.
  if (length != 0 && data == nullptr) std::memset(m_ECUTxMsg->MsgData, 0, length);
  return ECUSend(socket, *m_ECUTxMsg, timeout);
}

bool woboIPBase::ServerSend(int socket, uint16_t type, const void* data, std::size_t length, int timeout) {
  if (length > RTVECU_MAX_DATA) return false;
  RTVECUSMsgHeader& h = m_ServerTxMsg->Header;
  h.MsgType = type;
  h.MsgMagic = RTVECU_SMSG_MAGIC;
  h.MsgErr = 0;
  h.MsgLength = static_cast<uint16_t>(length);
  if (length != 0 && data != nullptr) std::memcpy(m_ServerTxMsg->MsgData, data, length);
  if (length != 0 && data == nullptr) std::memset(m_ServerTxMsg->MsgData, 0, length);
  return SendAll(socket, m_ServerTxMsg.get(), sizeof(RTVECUSMsgHeader) + length, timeout, false);
}

void woboIPBase::ResetReceive() {
  m_CurRxDatalen = 0;
  m_InRxHeader = true;
}

// Throws away incoming bytes until the line stays quiet for the timeout. It writes over the
// current receive buffer, so the caller must reset the receive state afterwards.
void woboIPBase::Drain(int socket, int timeout) {
  char* scratch = m_RxBufPtr;
  // The smaller of the two message sizes, so a read fits whichever buffer m_RxBufPtr points to.
  const std::size_t size = sizeof(RTVECUSMsg) < sizeof(RTVECUMsg) ? sizeof(RTVECUSMsg) : sizeof(RTVECUMsg);
  // A plain wait: retrying on timeouts would never end the draining.
  for (;;) {
    pollfd p{socket, POLLIN, 0};
    const int r = ::poll(&p, 1, pollMs(timeout));
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) return;
    const ssize_t n = ::recv(socket, scratch, size, 0);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      Disconnect();
      return;
    }
  }
}

// Reads one message in two stages, header then payload, and can resume. If a wait times out after
// 5 bytes, m_CurRxDatalen stays 5 and the next call with the same buffer continues at offset 5.
// True means a complete message is in the buffer; false covers timeout, lost link and bad header
// alike.
bool woboIPBase::Receive(int socket, int timeout, char* buffer, std::size_t headerSize, std::size_t lengthOffset,
                         uint16_t magic) {
  const auto* bytes = reinterpret_cast<const uint8_t*>(buffer);
  // Progress belongs to one buffer. Switching between ECU and server messages discards the count,
  // since those bytes lie in the other buffer.
  if (m_RxBufPtr != buffer) {
    ResetReceive();
    m_RxBufPtr = buffer;
  }
  if (m_InRxHeader) {
    while (m_CurRxDatalen < headerSize) {
      if (!WaitForRead(socket, timeout)) return false;
      const int n = DoRead(socket, buffer + m_CurRxDatalen, headerSize - m_CurRxDatalen);
      if (n <= 0) return false;
      m_CurRxDatalen += static_cast<std::size_t>(n);
    }
    const uint16_t length = vecu::ReadLe16(bytes + lengthOffset);
    // The length is checked before any payload is read, as it decides how far the buffer is
    // filled. With a bad header there is no telling where the next message starts, hence the
    // drain.
    if (vecu::ReadLe16(bytes + kMagicOffset) != magic || length > RTVECU_MAX_DATA) {
      Drain(socket, timeout);
      ResetReceive();
      return false;
    }
    m_InRxHeader = false;
  }
  // Recomputed from the stored header so that a resumed call, which skips the header stage, gets
  // the same total. The length was already checked when m_InRxHeader was cleared.
  const std::size_t total = headerSize + vecu::ReadLe16(bytes + lengthOffset);
  while (m_CurRxDatalen < total) {
    if (!WaitForRead(socket, timeout)) return false;
    const int n = DoRead(socket, buffer + m_CurRxDatalen, total - m_CurRxDatalen);
    if (n <= 0) return false;
    m_CurRxDatalen += static_cast<std::size_t>(n);
  }
  // Lets text payloads be used as C strings. The terminator is not counted in MsgLength, so a full
  // payload needs one spare byte after RTVECU_MAX_DATA in the buffer.
  buffer[total] = '\0';
  ResetReceive();
  return true;
}

bool woboIPBase::ECUReceive(int socket, int timeout) {
  return Receive(socket, timeout, reinterpret_cast<char*>(m_ECURxMsg.get()), sizeof(RTVECUMsgHeader),
                 kEcuLengthOffset, RTVECU_MSG_MAGIC);
}

bool woboIPBase::ServerReceive(int socket, int timeout) {
  return Receive(socket, timeout, reinterpret_cast<char*>(m_ServerRxMsg.get()), sizeof(RTVECUSMsgHeader),
                 kServerLengthOffset, RTVECU_SMSG_MAGIC);
}

// ---- woboClientBase ---------------------------------------------------------

int woboClientBase::OpenConnection(const sockaddr_in& address, int timeout) {
  const int s = ::socket(AF_INET, m_SocketType | SOCK_CLOEXEC, m_SocketProtocol);
  if (s < 0) return WOBO_INVALID_SOCKET;
  // Non-blocking mode is what allows a time limit on connect: the call returns EINPROGRESS and
  // poll does the waiting. The saved flags are restored on success, because the send and read
  // loops expect a blocking socket.
  const int flags = ::fcntl(s, F_GETFL, 0);
  ::fcntl(s, F_SETFL, flags | O_NONBLOCK);
  bool ok = ::connect(s, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0;
  if (!ok && errno == EINPROGRESS) {
    pollfd p{s, POLLOUT, 0};
    int r;
    do {
      r = ::poll(&p, 1, pollMs(timeout));
    } while (r < 0 && errno == EINTR);
    int error = 0;
    socklen_t len = sizeof(error);
    // A refused connection also makes the socket writable, so SO_ERROR has to be read to learn how
    // the attempt ended. A poll timeout leaves r at 0 and counts as failure.
    ok = r > 0 && ::getsockopt(s, SOL_SOCKET, SO_ERROR, &error, &len) == 0 && error == 0;
  }
  if (!ok) {
    ::close(s);
    return WOBO_INVALID_SOCKET;
  }
  ::fcntl(s, F_SETFL, flags);
  const int one = 1;
  // Small requests go out at once instead of being held back to be merged with later data.
  if (m_SocketProtocol == IPPROTO_TCP) ::setsockopt(s, IPPROTO_TCP, TCP_NODELAY, &one, sizeof(one));
  return s;
}

// ---- woboServerLinkClient ---------------------------------------------------

bool woboServerLinkClient::TryPort(const sockaddr_in& address, int port) {
  sockaddr_in a = address;
  a.sin_port = htons(static_cast<uint16_t>(port));
  const int s = OpenConnection(a, kProbeTimeout);
  if (s == WOBO_INVALID_SOCKET) return false;
  // Stored before the probe so that the send and receive helpers, and CloseSocket below, act on
  // this descriptor if the probe fails.
  m_Socket = s;
  ResetReceive();
  if (ServerSend(s, RTVECUEcho, kProbeText, sizeof(kProbeText), kProbeTimeout) && ServerReceive(s, kProbeTimeout)) {
    ConnectionMade();
    return true;
  }
  CloseSocket(false);
  return false;
}

// A forcedPort of 0 tries WOBO_SERVER_PORTS in order and keeps the first that answers; any other
// value is the single port tried. m_FailedStart is set when the ports fail and no server was
// started, but not when the host cannot be resolved.
bool woboServerLinkClient::Connect(const char* host, int forcedPort, bool allowAutoStart) {
  if (m_Connected) Disconnect();
  m_FailedStart = false;
  m_Rx = false;
  sockaddr_in address{};
  if (!woboResolveHost(host, address)) return false;
  const auto tryPorts = [&] {
    if (forcedPort != 0) return TryPort(address, forcedPort);
    for (const int port : WOBO_SERVER_PORTS) {
      if (TryPort(address, port)) return true;
    }
    return false;
  };
  if (tryPorts()) return true;
  if (!allowAutoStart || !AutostartWOBOServer(host)) {
    m_FailedStart = true;
    return false;
  }
  return tryPorts();
}

// Sends one request and waits for its reply; m_Rx records the outcome for Receive(), which does no
// reading itself. Null text sends an empty payload, and the terminating NUL is not sent.
bool woboServerLinkClient::Send(uint16_t type, const char* text) {
  m_Rx = false;
  if (!m_Connected) return false;
  const std::size_t length = text != nullptr ? std::strlen(text) : 0;
  if (!ServerSend(m_Socket, type, text, length, 0)) return false;
  m_Rx = ServerReceive(m_Socket, m_DefTimeout);
  return m_Rx;
}

bool woboServerLinkClient::Receive() const { return m_Connected && m_Rx; }

// There is no service manager and no server executable on this platform: the
// tool server lives inside each ECU process.
bool woboServerLinkClient::AutostartWOBOServer(const char* host) {
  const bool started = AutoStartWoboServerService(host) || AutoStartWoboServerExecutable(host);
  if (!started) {
    std::fprintf(stderr,
                 "woboClient: cannot start a tool server on this platform; start the ECU process, "
                 "whose tool server the client then reaches\n");
  }
  return started;
}

bool woboServerLinkClient::AutoStartWoboServerService(const char*) { return false; }

bool woboServerLinkClient::AutoStartWoboServerExecutable(const char* host) {
  if (!IsLocal(host)) return false;
  return false;
}

// Compares resolved IPv4 addresses, not names. A null host counts as local, while this machine's
// own network address does not unless the standard host resolves to it.
bool woboServerLinkClient::IsLocal(const char* host) {
  sockaddr_in a{};
  sockaddr_in local{};
  return woboResolveHost(host, a) && woboResolveHost(woboStandardHostName(), local) && sameAddress(a, local);
}

// ---- woboECULink ------------------------------------------------------------

woboECULink::~woboECULink() { woboECULink::FreeChunkableStateData(); }

// Fetches a state that may exceed one message. A reply starting with the marker text means it must
// be fetched again in numbered pieces, "[0]text", "[1]text" and so on; any other reply is passed
// through. The old result is freed first, so text must not point into it.
int woboECULink::GetChunkableState(uint16_t device, uint16_t event, const char* text) {
  FreeChunkableStateData();
  if (text == nullptr) text = "";
  int result = GetState(device, event, text, std::strlen(text));
  // Here the data still belongs to the link. FreeChunkableStateData frees m_ChunkBuffer alone,
  // which is set only once pieces have been joined.
  m_ChunkData = GetStateData();
  m_ChunkLen = GetStateDataLen();
  const std::size_t marker = sizeof(kTooBig) - 1;
  if (result != 0 || m_ChunkData == nullptr || m_ChunkLen < marker ||
      std::memcmp(m_ChunkData, kTooBig, marker) != 0) {
    return result;
  }
  std::size_t capacity = RTVECU_MAX_DATA;
  auto* buffer = static_cast<char*>(std::malloc(capacity + 1));
  if (buffer == nullptr) return result;
  std::size_t length = 0;
  for (int n = 0;; ++n) {
    char request[kChunkRequestMax + 1];
    const int k = std::snprintf(request, sizeof(request), "[%d]%s", n, text);
    // snprintf returns the length it wanted, not what it wrote. For a 250-character text and n = 0
    // that is 253, and the cap limits the request to the 200 characters present in the buffer.
    result = GetState(device, event, request, std::min<std::size_t>(static_cast<std::size_t>(k), kChunkRequestMax));
    if (result != 0) break;
    const std::size_t piece = GetStateDataLen();
    if (length + piece > capacity) {
      capacity = length + piece;
      auto* bigger = static_cast<char*>(std::realloc(buffer, capacity + 1));
      if (bigger == nullptr) break;
      buffer = bigger;
    }
    if (piece != 0) std::memcpy(buffer + length, GetStateData(), piece);
    length += piece;
    // A piece shorter than the maximum is the last. A state of exactly two full pieces therefore
    // takes a third request, which comes back empty.
    if (piece < RTVECU_MAX_DATA) break;
  }
  // Every allocation has one byte beyond capacity for this terminator. If a piece was refused, the
  // earlier pieces are still handed over along with the error code.
  buffer[length] = '\0';
  m_ChunkBuffer = buffer;
  m_ChunkData = buffer;
  m_ChunkLen = length;
  return result;
}

const char* woboECULink::GetChunkableStateData() { return m_ChunkData; }

std::size_t woboECULink::GetChunkableStateDataLen() { return m_ChunkLen; }

void woboECULink::FreeChunkableStateData() {
  std::free(m_ChunkBuffer);
  m_ChunkBuffer = nullptr;
  m_ChunkData = nullptr;
  m_ChunkLen = 0;
}

// ---- woboDiagnosticLinkClient -----------------------------------------------

bool woboDiagnosticLinkClient::Connect(const char* host, int port) {
  if (m_Connected) Disconnect();
  sockaddr_in address{};
  // The range is checked before the cast to 16 bits, where 65537 would otherwise turn into port 1.
  if (port <= 0 || port > 65535 || !woboResolveHost(host, address)) return false;
  address.sin_port = htons(static_cast<uint16_t>(port));
  const int s = OpenConnection(address, m_DefTimeout);
  if (s == WOBO_INVALID_SOCKET) return false;
  m_Socket = s;
  ResetReceive();
  ConnectionMade();
  return Connected();
}

// One request, one reply. Returns 4 when not connected or when the link was lost on the way, 5 if
// sending failed, 6 if no valid reply came, and otherwise the MsgErr the peer put in its reply,
// which stays in m_ECURxMsg.
int woboDiagnosticLinkClient::Request(uint16_t type, uint16_t device, uint16_t id, const void* data,
                                      std::size_t length) {
  if (!m_Connected) return 4;
  if (!ECUSend(m_Socket, type, device, id, data, length, 0)) return LinkError(5);
  if (!ECUReceive(m_Socket, m_DefTimeout)) return LinkError(6);
  return m_ECURxMsg->Header.MsgErr;
}

int woboDiagnosticLinkClient::SendAction(uint16_t device, uint16_t action) {
  return Request(RTVECUAction, device, action, nullptr, 0);
}

int woboDiagnosticLinkClient::SendAction(uint16_t device, uint16_t action, const char* text) {
  return Request(RTVECUAction, device, action, text, text != nullptr ? std::strlen(text) : 0);
}

int woboDiagnosticLinkClient::SendAction(uint16_t device, uint16_t action, const void* data, std::size_t length) {
  return Request(RTVECUAction, device, action, data, length);
}

int woboDiagnosticLinkClient::GetState(uint16_t device, uint16_t event) {
  return Request(RTVECUReadState, device, event, nullptr, 0);
}

int woboDiagnosticLinkClient::GetState(uint16_t device, uint16_t event, const char* text) {
  return Request(RTVECUReadState, device, event, text, text != nullptr ? std::strlen(text) : 0);
}

int woboDiagnosticLinkClient::GetState(uint16_t device, uint16_t event, const void* data, std::size_t length) {
  return Request(RTVECUReadState, device, event, data, length);
}

// ---- woboServerBase ---------------------------------------------------------

woboServerBase::woboServerBase(int acceptedSocket) {
  m_RxSocket = acceptedSocket;
  m_Connected = acceptedSocket != WOBO_INVALID_SOCKET;
}

woboServerBase::~woboServerBase() { CloseAll(false); }

// Closes the peer socket and the listener together, so after Detach or Disconnect a new Listen is
// needed before another peer can be accepted.
bool woboServerBase::CloseAll(bool shutdownFirst) {
  const bool was = m_Connected;
  if (m_RxSocket != WOBO_INVALID_SOCKET) {
    if (shutdownFirst) ::shutdown(m_RxSocket, SHUT_RDWR);
    ::close(m_RxSocket);
    m_RxSocket = WOBO_INVALID_SOCKET;
  }
  m_HaveMsg = false;
  CloseSocket(false);
  return was;
}

bool woboServerBase::Detach() { return CloseAll(false); }

bool woboServerBase::Disconnect() { return CloseAll(true); }

// Existing sockets are closed first, even if the new attempt then fails. bindAddress must be a
// numeric IPv4 address; null or a host name is refused instead of falling back to all interfaces.
bool woboServerBase::Listen(int port, const char* bindAddress) {
  CloseAll(false);
  const int s = ::socket(AF_INET, m_SocketType | SOCK_CLOEXEC, m_SocketProtocol);
  if (s < 0) return false;
  const int one = 1;
  ::setsockopt(s, SOL_SOCKET, SO_REUSEADDR, &one, sizeof(one));
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(static_cast<uint16_t>(port));
  if (bindAddress == nullptr || ::inet_pton(AF_INET, bindAddress, &a.sin_addr) != 1 ||
      ::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof(a)) != 0 || ::listen(s, SOMAXCONN) != 0) {
    ::close(s);
    return false;
  }
  // This decides whether accept4 in Connected() waits for a peer or returns at once.
  if (!m_Blocking) ::fcntl(s, F_SETFL, ::fcntl(s, F_GETFL, 0) | O_NONBLOCK);
  m_Socket = s;
  socklen_t len = sizeof(m_thisConnection);
  // Port 0 lets the system choose a free port, so the real number is read back from the socket.
  if (::getsockname(s, reinterpret_cast<sockaddr*>(&m_thisConnection), &len) == 0) {
    m_Local_Port = ntohs(m_thisConnection.sin_port);
  }
  return true;
}

// More than a query: without a peer it tries to accept one, and blocks there if the listener is
// blocking. While a peer is connected, further ones wait in the listen queue.
bool woboServerBase::Connected() {
  if (!m_Connected && m_Socket != WOBO_INVALID_SOCKET) {
    const int s = ::accept4(m_Socket, nullptr, nullptr, SOCK_CLOEXEC);
    if (s >= 0) {
      m_RxSocket = s;
      m_Connected = true;
      ResetReceive();
    }
  }
  return m_Connected;
}

bool woboServerBase::Receive() {
  // Cleared first so that a failed call does not leave an earlier message marked as current.
  m_HaveMsg = false;
  if (!Connected()) return false;
  m_HaveMsg = ECUReceive(m_RxSocket, m_DefTimeout);
  return m_HaveMsg;
}

// Filters the current message by type: null means either that there is none or that it is not an
// event.
const RTVECUMsg* woboEventReceiver::GetEvent() const {
  const RTVECUMsg* m = GetECUMsg();
  if (m == nullptr) return nullptr;
  return m->Header.MsgType == RTVECUEvent || m->Header.MsgType == RTVECUEventTerminate ? m : nullptr;
}
