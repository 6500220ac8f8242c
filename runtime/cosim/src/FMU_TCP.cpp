// The co-simulation memory link: settings, the listener and the frames.
#include "FMU_TCP.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>

#include "VirtualDevice.h"
#include "woboVM.h"

// Linker symbols around the executable's initialised and zero-initialised
// data.
extern "C" char __data_start[];
// Just the addresses of these two symbols are used, never their contents: they bound the range
// that FMU_InStaticData accepts.
extern "C" char _end[];

namespace {

constexpr char kTraceFile[] = "program_ecu.txt";
// 7220 bytes, as the header asserts, so a record leaves 972 bytes of an 8192-byte frame unused.
constexpr uint32_t kRecordSize = sizeof(FMU_AddressMapType);

// The listener that replies go through.
FMU_Listener* listener = nullptr;

// Whether the listener came up, for the process's start line.
struct ListenState {
  std::mutex mutex;
  std::condition_variable changed;
  // Set once the outcome is known, good or bad. FMU_WaitListening waits on this flag and not on
  // `listening`, so a failed start also ends the wait.
  bool settled = false;
  bool listening = false;
  uint16_t port = 0;
  int socket = -1;
};

// The state is allocated once and never freed. The listener thread is detached and may still run
// while the process destroys its static objects, so the mutex in here must outlive them.
ListenState& Listening() {
  static ListenState* const state = new ListenState;
  return *state;
}

// The first result stands and later calls change nothing. ListenerThread relies on this: it
// reports failure unconditionally after Listen, which has no effect when Open has already reported
// success.
void SettleListening(bool listening, uint16_t port, int socket) {
  ListenState& s = Listening();
  {
    std::lock_guard<std::mutex> lock(s.mutex);
    if (s.settled) return;
    s.settled = true;
    s.listening = listening;
    s.port = port;
    s.socket = socket;
  }
  // Notified after the inner block has released the mutex, so a woken waiter need not block on it
  // at once.
  s.changed.notify_all();
}

// Leaves `rest` untouched when the prefix does not match. A string shorter than the prefix
// compares unequal and is no error.
bool StartsWith(const std::string& s, const char* prefix, std::string& rest) {
  const std::size_t n = std::strlen(prefix);
  if (s.compare(0, n, prefix) != 0) return false;
  rest = s.substr(n);
  return true;
}

// Accepts one to five decimal digits without sign or spaces. The length limit keeps v at 99999 or
// below, so the sum cannot overflow before the range check: "65535" passes, "70000" is refused.
// `port` is written on success only.
bool ParsePort(const std::string& text, uint16_t& port) {
  if (text.empty() || text.size() > 5) return false;
  unsigned long v = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    v = v * 10 + static_cast<unsigned long>(c - '0');
  }
  if (v > 65535) return false;
  port = static_cast<uint16_t>(v);
  return true;
}

// The process's own arguments, without the program name. Read with plain
// system calls: a first file stream would set up the C++ locale machinery,
// and the start line waits for this thread to listen.
std::vector<std::string> CommandLine() {
  std::string all;
  const int fd = ::open("/proc/self/cmdline", O_RDONLY | O_CLOEXEC);
  if (fd >= 0) {
    char chunk[4096];
    for (;;) {
      const ssize_t n = ::read(fd, chunk, sizeof chunk);
      if (n > 0) {
        all.append(chunk, static_cast<std::size_t>(n));
      } else if (n == 0 || errno != EINTR) {
        // Reached at end of file or on a real read error; an interrupted read goes round the loop
        // again. Whatever was read so far is still parsed.
        break;
      }
    }
    ::close(fd);
  }
  std::vector<std::string> args;
  bool first = true;
  // The arguments arrive as one block, each ended by a zero byte. For "ecu\0--cosim-port=0\0" the
  // first round finds the end at 3 and skips the program name, and the second starts at 4 and
  // stores "--cosim-port=0". Empty arguments are kept as empty strings.
  for (std::size_t at = 0; at < all.size();) {
    std::size_t end = all.find('\0', at);
    if (end == std::string::npos) end = all.size();
    if (!first) args.emplace_back(all, at, end - at);
    first = false;
    at = end + 1;
  }
  return args;
}

void ListenerThread(int port) {
  std::vector<std::string> problems;
  const CoSimSettings settings =
      CoSimSettings::FromArguments(CommandLine(), problems, static_cast<uint16_t>(port));
  for (const std::string& p : problems) std::fprintf(stderr, "%s\n", p.c_str());
  // The listener holds a whole frame buffer, so it lives on the heap and not on this thread's
  // stack. It is destroyed when the thread function returns, which closes its sockets and the
  // trace file.
  auto link = std::make_unique<FMU_Listener>(settings);
  link->Listen();
  // Reached when Open failed, or after Accept has returned. In the first case this releases a
  // waiter early; in the second the success is already recorded and this call is ignored.
  SettleListening(false, 0, -1);
  link->Run();
}

}  // namespace

// ---- Settings -----------------------------------------------------------------

VecuArgument CoSimSettings::ReadArgument(const std::string& a, CoSimSettings& s, std::string& expects) {
  // The prefix decides ownership: anything else belongs to other parts of the program, while an
  // unrecognised name behind this prefix is reported as Unknown.
  if (a.compare(0, 8, "--cosim-") != 0) return VecuArgument::NotMine;
  std::string v;
  bool ok = false;
  if (StartsWith(a, "--cosim-port=", v)) {
    ok = ParsePort(v, s.port);
    expects = "a port number, 0 to 65535";
  } else if (StartsWith(a, "--cosim-bind=", v)) {
    in_addr addr{};
    // inet_pton returns 1 only for a valid dotted address. Parsing into a local keeps the previous
    // bind address when the text is bad.
    ok = inet_pton(AF_INET, v.c_str(), &addr) == 1;
    if (ok) s.bindAddress = addr;
    expects = "an IPv4 address such as 127.0.0.1";
  } else if (StartsWith(a, "--cosim-trace-dir=", v)) {
    ok = !v.empty();
    if (ok) s.traceDir = v;
    expects = "a folder name";
  } else if (StartsWith(a, "--cosim-port-file=", v)) {
    ok = !v.empty();
    if (ok) s.portFile = v;
    // An option given without "=" matched none of the prefixes above, so `ok` is still false and
    // the result is Malformed, not Unknown.
    expects = "a file name";
  } else if (a == "--cosim-port" || a == "--cosim-bind" || a == "--cosim-trace-dir" || a == "--cosim-port-file") {
    expects = "a value after \"=\"";
  } else {
    return VecuArgument::Unknown;
  }
  return ok ? VecuArgument::Known : VecuArgument::Malformed;
}

CoSimSettings CoSimSettings::FromArguments(const std::vector<std::string>& args, std::vector<std::string>& problems,
                                           uint16_t defaultPort) {
  CoSimSettings s;
  // The caller's default goes in first, so a well-formed port option overrides it. When an option
  // is repeated, the last well-formed one wins.
  s.port = defaultPort;
  for (const std::string& a : args) {
    std::string expects;
    switch (ReadArgument(a, s, expects)) {
      case VecuArgument::Unknown:
        problems.push_back("cosim: unknown option " + a);
        break;
      case VecuArgument::Malformed:
        problems.push_back("cosim: malformed option " + a);
        break;
      case VecuArgument::NotMine:
      case VecuArgument::Known:
        break;
    }
  }
  return s;
}

std::string CoSimSettings::TracePath() const {
  if (traceDir.empty()) return kTraceFile;
  return traceDir + "/" + kTraceFile;
}

bool FMU_InStaticData(uint64_t address, uint64_t size) {
  const auto begin = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(__data_start));
  const auto end = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(_end));
  if (address < begin || address > end) return false;
  // Compares against the room left instead of adding address and size, which could wrap around.
  // With an end of 0x5000 and an address of 0x4FF0, a size of 0x10 passes and 0x11 does not.
  return size <= end - address;
}

namespace {
// A raw copy of static data: a read or write may span several variables
// (and the redzones the address sanitizer puts between them), which is the
// link's job. The range was checked against the static data beforehand.
// Byte by byte through volatile pointers, so that it is not turned into a
// (sanitizer-checked) library call.
__attribute__((no_sanitize("address"), noinline)) void CopyRaw(void* to, const void* from, std::size_t n) {
  auto* d = static_cast<volatile unsigned char*>(to);
  const auto* s = static_cast<const volatile unsigned char*>(from);
  for (std::size_t i = 0; i < n; ++i) d[i] = s[i];
}
}  // namespace

// ---- Listener -----------------------------------------------------------------

FMU_Listener::FMU_Listener(const CoSimSettings& settings) : settings_(settings) {
  const std::string path = settings_.TracePath();
  // Mode "w" empties a trace left by an earlier run. A failed open is not fatal: fptr stays null
  // and the places that write to it check for that.
  fptr = std::fopen(path.c_str(), "w");
  if (fptr == nullptr) {
    std::fprintf(stderr, "cosim: cannot open the trace file %s: %s\n", path.c_str(), std::strerror(errno));
  } else {
    // One line at a time, so that the trace survives an abrupt end.
    std::setvbuf(fptr, nullptr, _IOLBF, 0);
  }
  // From here on FMUApp_IpTransmit sends replies through this object; a listener constructed later
  // takes over.
  listener = this;
}

FMU_Listener::~FMU_Listener() {
  // Cleared only if no later listener has replaced this one.
  if (listener == this) listener = nullptr;
  if (m_ReceiveSocket >= 0) ::close(m_ReceiveSocket);
  if (m_Socket >= 0) ::close(m_Socket);
  if (fptr != nullptr) std::fclose(fptr);
}

void FMU_Listener::Fail() {
  // errno is printed first, because the calls that follow may change it.
  std::printf("socket failed with error: %ld\n", static_cast<long>(errno));
  std::fflush(stdout);
  if (m_Socket >= 0) ::close(m_Socket);
  m_Socket = -1;
  valid_ = false;
}

bool FMU_Listener::Open() {
  m_Socket = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (m_Socket < 0) {
    Fail();
    return false;
  }
  const int one = 1;
  (void)::setsockopt(m_Socket, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  sockaddr_in local{};
  local.sin_family = AF_INET;
  local.sin_port = htons(settings_.port);
  local.sin_addr = settings_.bindAddress;
  if (::bind(m_Socket, reinterpret_cast<const sockaddr*>(&local), sizeof local) != 0) {
    // Saved before Fail, whose output and close calls may overwrite errno.
    const int error = errno;
    Fail();
    if (error == EADDRINUSE) {
      // The link's own line above gives only the number; say what it means
      // and what to do, before the start line reports the link off.
      char address[INET_ADDRSTRLEN] = "?";
      (void)::inet_ntop(AF_INET, &local.sin_addr, address, sizeof address);
      std::fprintf(stderr,
                   "cosim: port %u on %s is held by another process; --cosim-port=0 picks a free one\n",
                   static_cast<unsigned>(settings_.port), address);
    }
    return false;
  }
  if (::listen(m_Socket, 5) != 0) {
    Fail();
    return false;
  }
  sockaddr_in bound{};
  socklen_t len = sizeof bound;
  // With a requested port of 0 the system picks one at bind time, so the real number has to be
  // read back from the socket.
  if (::getsockname(m_Socket, reinterpret_cast<sockaddr*>(&bound), &len) == 0) boundPort_ = ntohs(bound.sin_port);
  // Reported before Accept, which blocks until a client connects; otherwise the start line would
  // wait for the peer. The port file follows once the socket listens, so a peer that reads the
  // port from it can connect.
  SettleListening(true, boundPort_, m_Socket);
  if (!settings_.portFile.empty()) {
    std::FILE* f = std::fopen(settings_.portFile.c_str(), "w");
    if (f == nullptr) {
      std::fprintf(stderr, "cosim: cannot write the port file %s\n", settings_.portFile.c_str());
    } else {
      std::fprintf(f, "%u\n", static_cast<unsigned>(boundPort_));
      std::fclose(f);
    }
  }
  return true;
}

bool FMU_Listener::Accept() {
  if (!valid_ || m_Socket < 0) return false;
  socklen_t len = sizeof remoteAddr;
  do {
    m_ReceiveSocket = ::accept4(m_Socket, reinterpret_cast<sockaddr*>(&remoteAddr), &len, SOCK_CLOEXEC);
  } while (m_ReceiveSocket < 0 && errno == EINTR);
  if (m_ReceiveSocket < 0) {
    Fail();
    return false;
  }
  // One client for the whole run.
  ::close(m_Socket);
  // Marks the socket as closed, so that the destructor does not close the same number again.
  m_Socket = -1;
  return true;
}

void FMU_Listener::Listen() {
  if (Open()) (void)Accept();
}

// TCP keeps no frame boundaries, so one frame may arrive in pieces, say 5000 bytes and then 3192.
// Returns len when complete, 0 when the peer closed, even in mid-frame, and -1 on an error.
int FMU_Listener::receivefull(void* buffer, std::size_t len, int flags) {
  auto* p = static_cast<char*>(buffer);
  std::size_t got = 0;
  while (got < len) {
    const ssize_t n = ::recv(m_ReceiveSocket, p + got, len - got, flags);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return static_cast<int>(n);
    got += static_cast<std::size_t>(n);
  }
  return static_cast<int>(got);
}

bool FMU_Listener::Receive(woboUInt) {
  if (!valid_ || m_ReceiveSocket < 0) {
    std::printf("FMU socket invalid\n");
    std::fflush(stdout);
    return false;
  }
  const int got = receivefull(m_Data, sizeof m_Data, 0);
  if (fptr != nullptr) std::fprintf(fptr, "Received %d\n", got);
  // A closed or failed connection gives 0 or -1 here; a partial frame is never executed.
  if (got != static_cast<int>(sizeof m_Data)) return false;
  ProcessData_Callback(static_cast<uint16_t>(sizeof m_Data), reinterpret_cast<uint8_t*>(m_Data));
  return true;
}

void FMU_Listener::Send(const char* pBytes, uint16_t numBytes) {
  // 216 is the offset of `value`, and 4 more bytes are needed for the number traced below. The
  // first byte is bIsGet, so replies to writes with 0 there are not traced.
  if (numBytes >= 216 + 4 && pBytes[0] != 0 && fptr != nullptr) {
    int32_t first = 0;
    std::memcpy(&first, pBytes + offsetof(FMU_AddressMapType, value), sizeof first);
    std::fprintf(fptr, "data sent: %d\n", static_cast<int>(first));
  }
  if (m_ReceiveSocket < 0) return;
  std::size_t sent = 0;
  while (sent < numBytes) {
    // MSG_NOSIGNAL turns a vanished peer into an error return; without it, SIGPIPE would by
    // default end the whole process. A send may take fewer bytes than offered, hence the loop.
    const ssize_t n = ::send(m_ReceiveSocket, pBytes + sent, numBytes - sent, MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;  // the next receive finds the connection gone
    sent += static_cast<std::size_t>(n);
  }
}

void FMU_Listener::Run() {
  // A connection that is gone, or a socket that never listened, ends the
  // service: no second client can connect.
  while (!woboIsAppFinished()) {
    if (!Receive(1)) break;
  }
  if (m_ReceiveSocket >= 0) {
    ::close(m_ReceiveSocket);
    m_ReceiveSocket = -1;
  }
}

// ---- Frames -------------------------------------------------------------------

void ProcessData_Callback(uint16_t len, uint8_t* pData) {
  if (pData == nullptr || len < kRecordSize) return;
  FMU_AddressMapType record;
  // Copied into a properly aligned local, which then also serves as the reply, so name, address
  // and id go back unchanged. A request of size 0 touches no memory and is simply echoed.
  std::memcpy(&record, pData, sizeof record);
  if (record.size != 0) {
    // The size limit keeps the copy inside record.value. The sign test comes before the cast,
    // which would turn -1 into a huge unsigned address.
    const bool allowed = record.size <= FMU_VALUE_SIZE && record.address >= 0 &&
                         FMU_InStaticData(static_cast<uint64_t>(record.address), record.size);
    if (!allowed) {
      // Refused without touching memory: the reply says 0 bytes.
      record.size = 0;
    } else {
      void* target = reinterpret_cast<void*>(static_cast<uintptr_t>(record.address));
      // Held for the copy alone: the block ends before the reply is built and sent, so a slow peer
      // does not prolong it.
      VECUAutoLock lock;
      if (record.bIsGet == 1) {
        CopyRaw(record.value, target, record.size);
      } else {
        CopyRaw(target, record.value, record.size);
      }
    }
  }
  static_assert(FMU_FRAME_SIZE <= 0xFFFFu, "frame fits the length");
  auto reply = std::make_unique<char[]>(FMU_FRAME_SIZE);
  // Clears the bytes behind the record, which are sent as well.
  std::memset(reply.get(), 0, FMU_FRAME_SIZE);
  std::memcpy(reply.get(), &record, sizeof record);
  FMUApp_IpTransmit(reply.get(), static_cast<uint16_t>(FMU_FRAME_SIZE));
}

void FMUApp_IpTransmit(const char* pBytes, uint16_t numBytes) {
  // Without a listener the reply is dropped.
  if (listener != nullptr) listener->Send(pBytes, numBytes);
}

bool FMU_WaitListening(unsigned waitMs, uint16_t& port, int& socket) {
  ListenState& s = Listening();
  std::unique_lock<std::mutex> lock(s.mutex);
  (void)s.changed.wait_for(lock, std::chrono::milliseconds(waitMs), [&s] { return s.settled; });
  // Read while the mutex is still held. After a timeout these are the initial values, port 0 and
  // socket -1, and the result is false.
  port = s.port;
  socket = s.socket;
  return s.listening;
}

// ---- Link object --------------------------------------------------------------

FMU_TCP::FMU_TCP(int port) : m_port(port) {
  try {
    m_thread = std::thread(ListenerThread, m_port);
    // A std::thread that is still joinable when destroyed terminates the program, so it is
    // detached here and the default destructor suffices.
    m_thread.detach();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "cosim: cannot start the listener: %s\n", e.what());
    ListenState& s = Listening();
    const std::lock_guard<std::mutex> lock(s.mutex);
    // `listening` stays false, so FMU_WaitListening returns false at once instead of using up its
    // full wait.
    s.settled = true;  // no listener: nobody waits for one
    s.changed.notify_all();
  }
}

// The thread is not stopped: it ends with its client or with the process.
FMU_TCP::~FMU_TCP() = default;
