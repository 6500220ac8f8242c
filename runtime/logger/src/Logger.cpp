#include "Logger.h"

#include <fcntl.h>
#include <poll.h>
#include <stdio_ext.h>
#include <pthread.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstring>

#include "VirtualDevice.h"
#include "vecu_init_order.h"

namespace {

constexpr std::size_t kMaxText = Logger::kTextSize - 1;

const char kInfo[] =
    "Type=Logger\n"
    "Version=5.5.8\n"
    "Action Print=Sends a string to the logger (Raises Read and Lines Events)\n"
    "Action OutputFile=Sets the name of the primary logger output file\n"
    "Action Duplicate=Sets the name of the duplicate logger output file\n"
    "Event Read=Content of logger text buffer (Raise,Poll)\n"
    "Event Lines=Number of lines in logger text buffer (Raise,Poll)\n";
const char kEvents[] =
    "Read=%s Text{Content of logger text buffer}\n"
    "Lines=%u Count{Number of lines in logger text buffer}\n"
    "_Parent=%u";
const char kActions[] =
    "Print=%s Text{Text to write}\n"
    "OutputFile=%s File{Name of primary output file}\n"
    "Duplicate=%s File{Name of secondary output file}\n";

// Texts that a full or reader-less pipe did not take, over every logger.
std::atomic<uint64_t> droppedTexts{0};

bool IsStandardStream(const std::FILE* stream) { return stream == stdout || stream == stderr; }

// write() on a pipe without SIGPIPE: the signal of a pipe without reader is
// held back and taken here (unless one was pending already).
ssize_t WriteWithoutSigpipe(int fd, const char* p, std::size_t n) {
  sigset_t pipeSignal;
  sigset_t old;
  sigemptyset(&pipeSignal);
  sigaddset(&pipeSignal, SIGPIPE);
  pthread_sigmask(SIG_BLOCK, &pipeSignal, &old);
  sigset_t pending;
  sigpending(&pending);
  const bool wasPending = sigismember(&pending, SIGPIPE) == 1;
  const ssize_t written = ::write(fd, p, n);
  const int err = errno;
  if (written < 0 && err == EPIPE && !wasPending) {
    const timespec none{0, 0};
    (void)sigtimedwait(&pipeSignal, nullptr, &none);
  }
  pthread_sigmask(SIG_SETMASK, &old, nullptr);
  errno = err;
  return written;
}

// The bytes of an action's payload: by pointer, or embedded when short.
const char* PayloadOf(const woboAction* action) {
  if (action->devActionData != nullptr) return reinterpret_cast<const char*>(action->devActionData);
  if (action->devActionLen <= WOBO_EMBED_SIZE) return reinterpret_cast<const char*>(action->devEmbeddedData.bVal);
  return nullptr;
}

// Writes a text to a pipe or FIFO without ever waiting for it: a pipe whose
// reader does not read (or that has none) can hold a writer for good. Each
// piece of at most PIPE_BUF bytes is written only when the pipe has room for
// it; what the pipe cannot take now is dropped and counted.
bool HasRoom(int fd) {
  pollfd room{fd, POLLOUT, 0};
  return ::poll(&room, 1, 0) == 1 && (room.revents & POLLOUT) != 0;
}

bool WriteToPipe(int fd, const char* text) {
  for (std::size_t left = std::strlen(text); left > 0;) {
    if (!HasRoom(fd)) break;
    const ssize_t n = WriteWithoutSigpipe(fd, text, left < PIPE_BUF ? left : PIPE_BUF);
    if (n > 0) {
      text += n;
      left -= static_cast<std::size_t>(n);
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else {
      break;
    }
    if (left == 0) return true;
  }
  droppedTexts.fetch_add(1, std::memory_order_relaxed);
  return false;
}

// Writes one text to a stream; false when the write or the flush failed.
bool WriteText(std::FILE* stream, const char* text) {
  const int fd = ::fileno(stream);
  struct stat st {};
  if (fd >= 0 && ::fstat(fd, &st) == 0 && S_ISFIFO(st.st_mode)) {
    // What the C library still holds for the stream (text written past the
    // logger) goes first when the pipe can take it at once.
    const std::size_t held = __fpending(stream);
    if (held != 0 && held <= PIPE_BUF && HasRoom(fd) && std::fflush(stream) != 0) std::clearerr(stream);
    return *text == '\0' || WriteToPipe(fd, text);
  }
  const bool written = std::fputs(text, stream) >= 0;
  return std::fflush(stream) == 0 && written;
}

// Opens a name without following a symbolic link in any of its components:
// a link placed in the working directory must not make the ECU create or
// truncate a file elsewhere. A name below the working directory is walked
// from there, any other absolute name from the root.
int OpenWithoutLinks(const char* name, int flags, bool& refusedLink) {
  int dir = AT_FDCWD;
  const char* rest = name;
  if (name[0] == '/') {
    char cwd[PATH_MAX];
    const std::size_t n = getcwd(cwd, sizeof cwd) != nullptr ? std::strlen(cwd) : 0;
    if (n > 1 && std::strncmp(name, cwd, n) == 0 && name[n] == '/') {
      rest = name + n;
    } else {
      dir = ::open("/", O_PATH | O_DIRECTORY | O_CLOEXEC);
      if (dir < 0) return -1;
    }
  }
  int fd = -1;
  while (true) {
    while (*rest == '/') ++rest;
    const char* end = std::strchr(rest, '/');
    const std::size_t n = end != nullptr ? static_cast<std::size_t>(end - rest) : std::strlen(rest);
    char part[NAME_MAX + 1];
    if (n == 0 || n > NAME_MAX) break;  // no last component, or one too long
    std::memcpy(part, rest, n);
    part[n] = '\0';
    rest += n;
    while (*rest == '/') ++rest;
    if (*rest == '\0') {
      // A trailing "/" names a directory: the open below refuses it.
      fd = ::openat(dir, part, flags | O_NOFOLLOW | (end != nullptr ? O_DIRECTORY : 0), 0666);
      if (fd < 0 && errno == ELOOP) refusedLink = true;
      break;
    }
    int next = ::openat(dir, part, O_PATH | O_NOFOLLOW | O_CLOEXEC);
    struct stat st {};
    if (next >= 0 && (::fstat(next, &st) != 0 || !S_ISDIR(st.st_mode))) {
      if (S_ISLNK(st.st_mode)) refusedLink = true;
      ::close(next);
      next = -1;
    }
    if (dir != AT_FDCWD) ::close(dir);
    dir = next;
    if (dir < 0) return -1;
  }
  if (dir != AT_FDCWD) ::close(dir);
  return fd;
}

// Opens a named output without waiting: a FIFO without a reader is refused
// at once. A regular file with a second name is refused before anything is
// written to it (a hard link in the working directory can name a file
// anywhere on the same file system), so a file is truncated only after the
// link count of the opened file was checked. `refusedLink` tells a refusal
// for a link, symbolic or hard, from a name that does not open.
std::FILE* OpenFile(const char* name, bool append, bool& refusedLink) {
  const int fd = OpenWithoutLinks(name, O_WRONLY | O_CREAT | O_NONBLOCK | O_CLOEXEC | (append ? O_APPEND : 0),
                                  refusedLink);
  if (fd < 0) return nullptr;
  struct stat st {};
  if (::fstat(fd, &st) != 0) {
    ::close(fd);
    return nullptr;
  }
  if (S_ISREG(st.st_mode) && (st.st_nlink > 1 || (!append && ::ftruncate(fd, 0) != 0))) {
    refusedLink = st.st_nlink > 1;
    ::close(fd);
    return nullptr;
  }
  if (!S_ISFIFO(st.st_mode)) (void)::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  std::FILE* stream = ::fdopen(fd, append ? "a" : "w");
  if (stream == nullptr) ::close(fd);
  return stream;
}

// A tool's output files stay inside the working directory: an absolute name
// must lie below it, and no ".." component may climb out of it.
bool InsideWorkingDirectory(const char* name) {
  if (name[0] == '/') {
    char cwd[PATH_MAX];
    if (getcwd(cwd, sizeof cwd) == nullptr) return false;
    const std::size_t n = std::strlen(cwd);
    if (std::strncmp(name, cwd, n) != 0 || (n > 1 && name[n] != '/')) return false;
  }
  for (const char* p = name; *p != '\0';) {
    const char* end = std::strchr(p, '/');
    const std::size_t n = end != nullptr ? static_cast<std::size_t>(end - p) : std::strlen(p);
    if (n == 2 && p[0] == '.' && p[1] == '.') return false;
    if (end == nullptr) break;
    p = end + 1;
  }
  return true;
}

// Set by the system logger's constructor: a text printed earlier in the static
// construction goes straight to standard output.
bool sysLoggerConstructed = false;

}  // namespace

Logger::Logger(const char* name) : woboDevice(name, kInfo, kEvents, kActions) { PersistThroughReset(1); }

Logger::Logger(const char* name, Logger& parent) : Logger(name) { parent_ = &parent; }

Logger::Logger(const char* name, const char* file) : Logger(name) { (void)setfile(file); }

Logger::Logger(const char* name, const char* file, const char* duplicate) : Logger(name) {
  (void)setfile(file);
  (void)setduplicate(duplicate);
}

Logger::~Logger() {
  if (primary_ != nullptr && !IsStandardStream(primary_)) std::fclose(primary_);
  if (duplicate_ != nullptr && !IsStandardStream(duplicate_)) std::fclose(duplicate_);
}

std::FILE* Logger::Open(const char* name, bool& refusedLink) const {
  // "CON" is the console on the ECU's original platform; here it is the
  // process's standard output, like "stdout" and "con".
  if (std::strcmp(name, "stdout") == 0 || std::strcmp(name, "con") == 0 || std::strcmp(name, "CON") == 0) {
    return stdout;
  }
  if (std::strcmp(name, "stderr") == 0) return stderr;
  return OpenFile(name, DataHasPersisted(), refusedLink);
}

woboErrType Logger::SetOutput(std::FILE*& stream, char* name, const char* newName) {
  // A name that does not fit the buffer is refused; the output stays as it is.
  if (newName != nullptr && std::strlen(newName) >= kNameSize) return WOBO_E_MALFORMED;
  // The new name is opened before the current output is closed: a name
  // refused for a link changes nothing, the current output and its name
  // stay. Every text was flushed when it was printed, so opening the
  // current file again loses nothing.
  std::FILE* opened = nullptr;
  if (newName != nullptr && started_) {
    bool refusedLink = false;
    opened = Open(newName, refusedLink);
    if (refusedLink) return WOBO_E_MALFORMED;
  }
  std::FILE* old = nullptr;
  {
    // Texts may be printed from other threads at any time: the stream is
    // taken out of use under the section before it is closed.
    VECUAutoLock lock;
    old = stream;
    stream = nullptr;
    name[0] = '\0';
    if (newName != nullptr) std::memcpy(name, newName, std::strlen(newName) + 1);
  }
  if (old != nullptr && !IsStandardStream(old)) std::fclose(old);
  if (newName == nullptr || !started_) return WOBO_OK;
  if (opened == nullptr) return WOBO_E_MALFORMED;
  VECUAutoLock lock;
  stream = opened;
  return WOBO_OK;
}

woboErrType Logger::setfile(const char* name) { return SetOutput(primary_, persist_.primary, name); }

woboErrType Logger::setduplicate(const char* name) { return SetOutput(duplicate_, persist_.duplicate, name); }

void Logger::Starting() {
  if (persist_.primary[0] != '\0') {
    bool refusedLink = false;
    std::FILE* opened = Open(persist_.primary, refusedLink);
    VECUAutoLock lock;
    primary_ = opened;
  }
  if (persist_.duplicate[0] != '\0') {
    bool refusedLink = false;
    std::FILE* opened = Open(persist_.duplicate, refusedLink);
    VECUAutoLock lock;
    duplicate_ = opened;
  }
  started_ = true;
}

void Logger::Stopping() {
  (void)setfile(nullptr);
  (void)setduplicate(nullptr);
}

void Logger::SetPersistentData(woboByte* data, woboDataLen len) {
  if (data == nullptr) return;
  const std::size_t n = len < kPersistentSize ? len : kPersistentSize;
  std::memcpy(&persist_, data, n);
  // Restored names are used as C strings: they end inside their buffers.
  persist_.primary[kNameSize - 1] = '\0';
  persist_.duplicate[kNameSize - 1] = '\0';
}

int Logger::UpdateOutputs() {
  ++persist_.lines;
  bool failed = false;
  if (duplicate_ != nullptr && !WriteText(duplicate_, text_)) failed = true;
  if (primary_ != nullptr && !WriteText(primary_, text_)) failed = true;
  if (duplicate_ == nullptr && primary_ == nullptr) (void)WriteText(stdout, text_);

  woboEvent read{};
  read.devID = m_ID;
  read.devEvent = kEventRead;
  const std::size_t length = std::strlen(text_);
  if (length == 0) {
    read.devEventLen = 0;
  } else if (length + 1 <= WOBO_EMBED_SIZE) {
    read.devEventLen = static_cast<woboDataLen>(length + 1);
    std::memcpy(read.devEmbeddedData.bVal, text_, length + 1);
  } else {
    read.devEventLen = static_cast<woboDataLen>(length + 1);
    read.devEventData = reinterpret_cast<woboByte*>(text_);
  }
  (void)RaiseEvent(read);

  woboEvent lines{};
  lines.devID = m_ID;
  lines.devEvent = kEventLines;
  Answer(&lines, persist_.lines);
  (void)RaiseEvent(lines);
  return failed ? -1 : 0;
}

int Logger::PrintToParents(int result) {
  // Once to each ancestor in turn: each gets the text on its own outputs
  // only, the walk up the chain happens here.
  for (Logger* p = parent_; p != nullptr; p = p->parent_) {
    if (p->disabled_ != 0) break;
    const std::size_t n = strnlen(text_, kMaxText);
    std::memcpy(p->text_, text_, n);
    p->text_[n] = '\0';
    result = p->UpdateOutputs();
  }
  return result;
}

int Logger::print(const char* text) {
  if (disabled_ != 0) return 0;
  if (text == nullptr) text = "";
  int result;
  {
    VECUAutoLock lock;
    const std::size_t n = strnlen(text, kMaxText);
    std::memcpy(text_, text, n);
    text_[n] = '\0';
    result = UpdateOutputs();
    result = PrintToParents(result);
  }
  return result;
}

int Logger::print(const char* text, unsigned len) {
  if (len > kMaxText) return -1;
  if (disabled_ != 0) return 0;
  if (text == nullptr) text = "";
  VECUAutoLock lock;
  const std::size_t n = strnlen(text, len);
  std::memcpy(text_, text, n);
  text_[n] = '\0';
  return PrintToParents(UpdateOutputs());
}

int Logger::printf(const char* format, va_list args) {
  if (disabled_ != 0) return 0;
  if (format == nullptr) return print("");
  VECUAutoLock lock;
  // A longer text is cut at the end of the buffer.
  const int formatted = std::vsnprintf(text_, kTextSize, format, args);
  if (formatted < 0) text_[0] = '\0';
  // The formatted length, also when an output failed to take the text.
  (void)PrintToParents(UpdateOutputs());
  return static_cast<int>(std::strlen(text_));
}

int Logger::printf(const char* format, ...) {
  va_list args;
  va_start(args, format);
  const int result = printf(format, args);
  va_end(args);
  return result;
}

woboErrType Logger::OnAction(const woboAction* action) {
  const unsigned id = action->devAction;
  if (id != kActionPrint && id != kActionOutputFile && id != kActionDuplicate) return WOBO_E_NO_HANDLER;
  // The payload is a text that should end with a NUL; nothing beyond its
  // length is read.
  const char* payload = PayloadOf(action);
  const std::size_t len = payload != nullptr ? action->devActionLen : 0;
  if (id == kActionPrint) {
    const std::size_t n = len < kMaxText ? len : kMaxText;
    (void)print(payload != nullptr ? payload : "", static_cast<unsigned>(n));
    return WOBO_OK;
  }
  char name[kNameSize + 1];
  const std::size_t n = strnlen(payload != nullptr ? payload : "", len < kNameSize ? len : kNameSize);
  if (n != 0) std::memcpy(name, payload, n);
  name[n] = '\0';
  if (!InsideWorkingDirectory(name)) return WOBO_E_MALFORMED;
  return id == kActionOutputFile ? setfile(name) : setduplicate(name);
}

woboErrType Logger::AsyncGetState(woboEvent* event) {
  switch (event->devEvent) {
    case kEventRead: {
      {
        VECUAutoLock lock;
        std::memcpy(copy_, text_, std::strlen(text_) + 1);
      }
      event->devEventData = reinterpret_cast<woboByte*>(copy_);
      event->devEventLen = static_cast<woboDataLen>(std::strlen(copy_));
      return WOBO_OK;
    }
    case kEventLines:
      Answer(event, persist_.lines);
      return WOBO_OK;
    case kEventParent:
      Answer(event, parent_ != nullptr ? parent_->GetID() : 0u);
      return WOBO_OK;
    default:
      return WOBO_E_NO_HANDLER;
  }
}

uint64_t Logger::DroppedTexts() { return droppedTexts.load(std::memory_order_relaxed); }

VECU_INIT_ORDER(VECU_INIT_LOGGER) Logger SysLogger("SystemLogger", "CON");

namespace {
// Marks the system logger as usable once its constructor has run (it is the
// first object of this unit).
struct SysLoggerReady {
  SysLoggerReady() { sysLoggerConstructed = true; }
};
VECU_INIT_ORDER(VECU_INIT_LOGGER) SysLoggerReady sysLoggerReady;
}  // namespace

extern "C" int woboPrintf(const char* format, ...) {
  va_list args;
  va_start(args, format);
  int result;
  if (sysLoggerConstructed) {
    result = SysLogger.printf(format, args);
  } else {
    result = std::vprintf(format, args);
    std::fflush(stdout);
  }
  va_end(args);
  return result;
}
