// The co-simulation memory link: a TCP server for one co-simulation peer,
// which reads and writes the ECU's static data by address in fixed frames of
// 8192 bytes. It runs on a thread of its own, outside the virtual machine,
// and traces its traffic in a text file.
#pragma once

#include <netinet/in.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "vecu_CommandLine.h"
#include "woboVM_Types.h"

#define FMU_FRAME_SIZE 8192u
#define FMU_VALUE_SIZE 7000u
#define FMU_DEFAULT_PORT 5000

// The request and reply record at the start of every frame.
struct FMU_AddressMapType {
  uint8_t bIsGet;  // 1: read (get); any other value: write (set)
  char name[200];
  uint8_t reserved[3];
  uint32_t offset;
  uint32_t size;
  int32_t address;
  uint8_t value[FMU_VALUE_SIZE];
  int32_t id;
};
static_assert(sizeof(FMU_AddressMapType) == 7220, "frame record");
static_assert(offsetof(FMU_AddressMapType, offset) == 204 && offsetof(FMU_AddressMapType, size) == 208 &&
                  offsetof(FMU_AddressMapType, address) == 212 && offsetof(FMU_AddressMapType, value) == 216 &&
                  offsetof(FMU_AddressMapType, id) == 7216,
              "frame record layout");

// The link's settings, from the process's command line.
struct CoSimSettings {
  uint16_t port = FMU_DEFAULT_PORT;  // 0 picks a free port
  in_addr bindAddress{htonl(INADDR_LOOPBACK)};  // listen on this IPv4 address only
  std::string traceDir;  // empty: the working directory
  std::string portFile;  // empty: none

  // Reads the "--cosim-" arguments and ignores all others; what it cannot
  // use is described in `problems` and leaves the default.
  static CoSimSettings FromArguments(const std::vector<std::string>& args, std::vector<std::string>& problems,
                                     uint16_t defaultPort = FMU_DEFAULT_PORT);
  // Reads one argument into `s` when it is a well-formed "--cosim-" option;
  // for a malformed one `expects` says what the option takes.
  static VecuArgument ReadArgument(const std::string& arg, CoSimSettings& s, std::string& expects);
  std::string TracePath() const;
};

// True when [address, address + size) lies in the executable's static data.
bool FMU_InStaticData(uint64_t address, uint64_t size);

class FMU_Listener {
 public:
  explicit FMU_Listener(const CoSimSettings& settings);  // opens the trace file
  ~FMU_Listener();
  FMU_Listener(const FMU_Listener&) = delete;
  FMU_Listener& operator=(const FMU_Listener&) = delete;

  // Binds and listens (then writes the port file); Accept takes the one
  // client and closes the listening socket. Listen does both.
  bool Open();
  bool Accept();
  void Listen();
  // Reads one frame and answers it; false when the connection is gone or
  // the socket is invalid.
  bool Receive(woboUInt timeout);
  int receivefull(void* buffer, std::size_t len, int flags);
  void Send(const char* pBytes, uint16_t numBytes);
  // Serves the client until it goes or the application has finished.
  void Run();

  uint16_t BoundPort() const { return boundPort_; }
  bool TraceOpen() const { return fptr != nullptr; }

 private:
  void Trace(const char* format, int value);
  void Fail();

  CoSimSettings settings_;
  char m_Data[FMU_FRAME_SIZE] = {};
  sockaddr_in remoteAddr{};
  int m_Socket = -1;
  int m_ReceiveSocket = -1;
  bool valid_ = true;
  uint16_t boundPort_ = 0;
  std::FILE* fptr = nullptr;
};

// Executes one received frame and sends the reply through the listener.
void ProcessData_Callback(uint16_t len, uint8_t* pData);
void FMUApp_IpTransmit(const char* pBytes, uint16_t numBytes);

// Waits up to waitMs for the listener to bind; true with its port and
// listening socket when it listens, false when it could not (or has not yet).
bool FMU_WaitListening(unsigned waitMs, uint16_t& port, int& socket);

// The link object: starts the listener thread on construction.
class FMU_TCP {
 public:
  explicit FMU_TCP(int port);
  ~FMU_TCP();
  FMU_TCP(const FMU_TCP&) = delete;
  FMU_TCP& operator=(const FMU_TCP&) = delete;

 private:
  int m_port;
  std::thread m_thread;
};
