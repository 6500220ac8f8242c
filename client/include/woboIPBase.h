/*
 * Transport of the tool-side client: framed messages over TCP.
 *
 * ECU messages (16-byte header, magic 0x694A) reach one ECU's device
 * interface: send an action, read a state. Server messages (8-byte header,
 * magic 0x6949) reach the tool server. Both carry at most 60000 data bytes;
 * all header fields are little-endian.
 */
#ifndef WOBO_CLIENT_IPBASE_H
#define WOBO_CLIENT_IPBASE_H

#include <netinet/in.h>

#include <bit>
#include <cstddef>
#include <cstdint>
#include <memory>

#include "woboText.h"

static_assert(std::endian::native == std::endian::little, "message headers are sent as they lie in memory");

constexpr uint16_t RTVECU_MSG_MAGIC = 0x694A;
constexpr uint16_t RTVECU_SMSG_MAGIC = 0x6949;
constexpr std::size_t RTVECU_MAX_DATA = 60000;
// Room behind the data, so that a received payload can always be NUL-closed.
constexpr std::size_t RTVECU_SPARE = 100;

// The standard ports of the tool server, tried in this order.
constexpr int WOBO_SERVER_PORTS[] = {17185, 31765, 26000};

enum RTVECUMsgType : uint16_t {
  RTVECUAction = 1000,
  RTVECUReadState = 1001,
  RTVECUEvent = 1002,
  RTVECUEventTerminate = 1003,
};

enum RTVECUSMsgType : uint16_t {
  RTVECUFindECUs = 2000,
  RTVECUCreateAlias = 2001,
  RTVECUGetAlias = 2002,
  RTVECUListAliases = 2003,
  RTVECUReleaseAlias = 2004,
  RTVECUVersion = 2005,
  RTVECULoad = 2006,
  RTVECUListLoaded = 2007,
  RTVECUAttach = 2008,
  RTVECUFindFiles = 2009,
  RTVECUReadFile = 2010,
  RTVECUAnnounce = 3000,
  RTVECUTerminating = 3001,
  RTVECUEcho = 9999,
};

struct RTVECUMsgHeader {
  uint16_t MsgType;
  uint16_t MsgMagic;
  uint16_t MsgDev;
  uint16_t MsgID;
  uint16_t MsgErr;
  uint16_t MsgLength;
  uint32_t MsgTime;
};
static_assert(sizeof(RTVECUMsgHeader) == 16, "ECU message header");

struct RTVECUMsg {
  RTVECUMsgHeader Header;
  char MsgData[RTVECU_MAX_DATA + RTVECU_SPARE];
};

struct RTVECUSMsgHeader {
  uint16_t MsgType;
  uint16_t MsgMagic;
  uint16_t MsgErr;
  uint16_t MsgLength;
};
static_assert(sizeof(RTVECUSMsgHeader) == 8, "server message header");

struct RTVECUSMsg {
  RTVECUSMsgHeader Header;
  char MsgData[RTVECU_MAX_DATA + RTVECU_SPARE];
};

constexpr int WOBO_INVALID_SOCKET = -1;

// A socket link with one message buffer per direction and kind. Timeouts are
// in seconds; 0 polls.
class woboIPBase {
 public:
  woboIPBase();
  woboIPBase(const woboIPBase&) = delete;
  woboIPBase& operator=(const woboIPBase&) = delete;
  virtual ~woboIPBase();

  // Shut down both directions and close; false when not connected.
  virtual bool Disconnect();
  // Close without shutdown; false when not connected.
  virtual bool Detach();
  virtual bool Connected() = 0;
  virtual const char* LocalHost();
  virtual int LocalPort();
  virtual const char* RemoteHost();
  virtual const char* RemoteAddress();
  virtual int RemotePort();

  bool ECUSend(int socket, const RTVECUMsg& message, int timeout);
  bool ECUSend(int socket, uint16_t type, uint16_t device, uint16_t id, const void* data, std::size_t length,
               int timeout);
  bool ServerSend(int socket, uint16_t type, const void* data, std::size_t length, int timeout);
  // One whole framed message into the matching receive buffer. A message that
  // arrives in pieces over several calls is assembled.
  bool ECUReceive(int socket, int timeout);
  bool ServerReceive(int socket, int timeout);
  bool WaitForRead(int socket, int timeout);
  // One read; 0 after an orderly close, a reset or an error.
  int DoRead(int socket, void* dest, std::size_t limit);

  void ConnectionMade();
  void SocketType(int type, int protocol);
  // `code` while connected, else 4.
  int LinkError(int code);

  const RTVECUMsg& ECURxMsg() const { return *m_ECURxMsg; }
  const RTVECUSMsg& ServerRxMsg() const { return *m_ServerRxMsg; }

 protected:
  // The connected socket whose peer RemoteHost and friends describe.
  virtual int PeerSocket() const { return m_Socket; }
  bool Receive(int socket, int timeout, char* buffer, std::size_t headerSize, std::size_t lengthOffset,
               uint16_t magic);
  void ResetReceive();
  // Discards whatever keeps arriving within the timeout.
  void Drain(int socket, int timeout);
  bool SendAll(int socket, const void* bytes, std::size_t length, int timeout, bool retry);
  bool WaitForWrite(int socket, int timeout, bool retry);
  void CloseSocket(bool shutdownFirst);

  char* m_RxBufPtr = nullptr;
  std::size_t m_CurRxDatalen = 0;
  bool m_InRxHeader = true;
  bool m_Connected = false;
  int m_Socket = WOBO_INVALID_SOCKET;
  int m_SocketType;
  int m_SocketProtocol;
  std::unique_ptr<RTVECUMsg> m_ECURxMsg;
  std::unique_ptr<RTVECUMsg> m_ECUTxMsg;
  std::unique_ptr<RTVECUSMsg> m_ServerRxMsg;
  std::unique_ptr<RTVECUSMsg> m_ServerTxMsg;
  int m_DefTimeout = 20;
  bool m_RetryOnTimeout = false;
  sockaddr_in m_thisConnection{};
  int m_Local_Port = -1;
  woboText m_LocalHostName;
  woboText m_RemoteHostName;
  woboText m_RemoteAddressText;
};

class woboClientBase : public woboIPBase {
 public:
  bool Connected() override { return m_Connected; }

 protected:
  // A connected stream socket to host:port within `timeout` seconds, or
  // WOBO_INVALID_SOCKET.
  int OpenConnection(const sockaddr_in& address, int timeout);
};

// The link to the tool server.
class woboServerLinkClient : public woboClientBase {
 public:
  // Tries the forced port, or the standard ports in turn, each probed with an
  // echo; when none answers, starts the server (when allowed) and tries again.
  bool Connect(const char* host, int forcedPort, bool allowAutoStart);
  // Sends `text` without its NUL and waits for the reply.
  bool Send(uint16_t type, const char* text);
  bool Receive() const;
  uint16_t ReceivedErrorCode() const { return m_ServerRxMsg->Header.MsgErr; }
  const char* ReceivedData() const { return m_ServerRxMsg->MsgData; }
  bool ConnectFailedStart() const { return m_FailedStart; }

  virtual bool AutostartWOBOServer(const char* host);
  bool AutoStartWoboServerService(const char* host);
  bool AutoStartWoboServerExecutable(const char* host);
  bool IsLocal(const char* host);

 protected:
  bool TryPort(const sockaddr_in& address, int port);

  bool m_Rx = false;
  bool m_FailedStart = false;
};

// One ECU's device interface, as the ECU model uses it. Results: 0 done,
// 4 no link, 5 send failed, 6 no reply, otherwise the device's result.
class woboECULink {
 public:
  woboECULink() = default;
  woboECULink(const woboECULink&) = delete;
  woboECULink& operator=(const woboECULink&) = delete;
  virtual ~woboECULink();

  virtual int SendAction(uint16_t device, uint16_t action) = 0;
  virtual int SendAction(uint16_t device, uint16_t action, const void* data, std::size_t length) = 0;
  virtual int GetState(uint16_t device, uint16_t event) = 0;
  virtual int GetState(uint16_t device, uint16_t event, const void* data, std::size_t length) = 0;
  virtual const char* GetStateData() { return nullptr; }
  virtual std::size_t GetStateDataLen() { return 0; }
  // A state that may be too long for one message, fetched in pieces when the
  // ECU answers "TooBigForCommsLink".
  virtual int GetChunkableState(uint16_t device, uint16_t event, const char* text);
  virtual const char* GetChunkableStateData();
  virtual std::size_t GetChunkableStateDataLen();
  virtual void FreeChunkableStateData();

 protected:
  const char* m_ChunkData = nullptr;  // the plain reply or m_ChunkBuffer
  std::size_t m_ChunkLen = 0;
  char* m_ChunkBuffer = nullptr;  // an assembled long state (owned)
};

// The ECU link over an ECU message connection.
class woboDiagnosticLinkClient : public woboClientBase, public woboECULink {
 public:
  bool Connect(const char* host, int port);

  int SendAction(uint16_t device, uint16_t action) override;
  int SendAction(uint16_t device, uint16_t action, const char* text);
  int SendAction(uint16_t device, uint16_t action, const void* data, std::size_t length) override;
  int GetState(uint16_t device, uint16_t event) override;
  int GetState(uint16_t device, uint16_t event, const char* text);
  int GetState(uint16_t device, uint16_t event, const void* data, std::size_t length) override;
  const char* GetStateData() override { return m_ECURxMsg->MsgData; }
  std::size_t GetStateDataLen() override { return m_ECURxMsg->Header.MsgLength; }

 protected:
  int Request(uint16_t type, uint16_t device, uint16_t id, const void* data, std::size_t length);
};

// The listening side: accepts one connection and receives ECU messages on it.
class woboServerBase : public woboIPBase {
 public:
  woboServerBase() = default;
  // Wraps an accepted connection.
  explicit woboServerBase(int acceptedSocket);
  ~woboServerBase() override;

  // Listens on the port (0: any free one) at the bind address.
  bool Listen(int port, const char* bindAddress = "127.0.0.1");
  bool Connected() override;
  bool Receive();
  const RTVECUMsg* GetECUMsg() const { return m_HaveMsg ? m_ECURxMsg.get() : nullptr; }
  bool Detach() override;
  bool Disconnect() override;

 protected:
  bool CloseAll(bool shutdownFirst);
  int PeerSocket() const override { return m_RxSocket; }

  int m_RxSocket = WOBO_INVALID_SOCKET;
  bool m_Blocking = false;
  bool m_HaveMsg = false;
};

// Receives the events an ECU pushes to a tool.
class woboEventReceiver : public woboServerBase {
 public:
  using woboServerBase::woboServerBase;
  // The received message when it is an event or the end of the pushes.
  const RTVECUMsg* GetEvent() const;
};

// Resolves a host name to its first IPv4 address (null or empty: the local machine).
bool woboResolveHost(const char* host, sockaddr_in& address);
// The standard host name of the local machine.
const char* woboStandardHostName();

#endif
