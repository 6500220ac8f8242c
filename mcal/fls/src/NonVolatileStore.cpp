#include <fcntl.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <csignal>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "Fls_FakeHW.h"
#include "MappedAccess.h"

namespace {
uint8* const kNotMapped = static_cast<uint8*>(MAP_FAILED);

// A positive decimal number from the environment, 0 when unset or malformed.
unsigned long long CutSetting(const char* name) {
  const char* text = std::getenv(name);
  if (text == nullptr || *text == '\0') return 0;
  char* end = nullptr;
  errno = 0;
  const unsigned long long value = std::strtoull(text, &end, 10);
  if (errno != 0 || *end != '\0' || text[0] == '-') return 0;
  return value;
}


constexpr unsigned kLockWaitMs = 1000;

bool LockWithin(int fd, unsigned ms) {
  for (unsigned waited = 0;; waited += 10) {
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) return true;
    if (errno != EWOULDBLOCK && errno != EINTR) return false;
    if (waited >= ms) return false;
    const timespec step{0, 10 * 1000 * 1000L};
    (void)::nanosleep(&step, nullptr);
  }
}
}  // namespace

void NonVolatileStore::Refuse(const char* why) const {
  std::fprintf(stderr, "Fls: flash image %s not used: %s; every flash job fails\n", m_Filename, why);
}

// Opens and maps the flash image file of `size` bytes, created or extended
// with zeros as needed. A symbolic link, a file that is not regular, one that
// another opener holds locked or one replaced while being opened is refused
// with a message, and every flash job then fails.
NonVolatileStore::NonVolatileStore(const char* name, unsigned int size)
    : m_CutBytes(CutSetting("VECU_FLS_CUT_BYTES")),
      m_CutPages(CutSetting("VECU_FLS_CUT_PAGES")),
      m_Filename(name),
      m_MappedFile(kNotMapped),
      m_Size(size) {
  if (size == 0) return;
  // The image itself, never what a final symbolic link names.
  const int fd = ::open(m_Filename, O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0666);
  if (fd < 0) {
    Refuse(std::strerror(errno));
    return;
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    Refuse("not a regular file");
    return;
  }
  // No sharing: a second opener, in this process or another, is refused. A
  // process that was just killed may still hold the lock for a moment.
  if (!LockWithin(fd, kLockWaitMs)) {
    ::close(fd);
    Refuse("locked by another process");
    return;
  }
  // The mapping gets an open file of its own: the kernel may drop a dead
  // process's mappings (and with them their file) well after the process
  // is gone, and a lock taken on the mapped file would outlive it that
  // long, holding up the next start on this image. The lock's file is only
  // ever a descriptor, closed when the process ends.
  const int mapFd = ::open(m_Filename, O_RDWR | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
  struct stat mapSt {};
  if (mapFd < 0 || ::fstat(mapFd, &mapSt) != 0 || mapSt.st_dev != st.st_dev || mapSt.st_ino != st.st_ino) {
    if (mapFd >= 0) ::close(mapFd);
    ::close(fd);
    Refuse("replaced while being opened");
    return;
  }
  // Extends a shorter file with zero bytes (a longer one keeps its tail) and
  // allocates every block of the mapped range now.
  int err;
  do {
    err = ::posix_fallocate(mapFd, 0, static_cast<off_t>(size));
  } while (err == EINTR);
  if (err != 0) {
    ::close(mapFd);
    ::close(fd);
    Refuse(std::strerror(err));
    return;
  }
  void* view = ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, mapFd, 0);
  const int mapErr = errno;
  ::close(mapFd);  // the mapping keeps its file
  if (view == MAP_FAILED) {
    ::close(fd);
    Refuse(std::strerror(mapErr));
    return;
  }
  m_FileHandle = fd;
  m_MappedFile = static_cast<uint8*>(view);
#ifdef MADV_POPULATE_WRITE
  // A new (or extended) image is formatted by the NVRAM start-up, which
  // writes nearly every page of it: the pages are faulted in with one call here
  // rather than one fault each during the formatting. The bytes stay zero.
  if (st.st_size < static_cast<off_t>(size)) (void)::madvise(view, size, MADV_POPULATE_WRITE);
#endif
}

NonVolatileStore::~NonVolatileStore() {
  if (m_MappedFile != kNotMapped) (void)::munmap(m_MappedFile, m_Size);
  if (m_FileHandle >= 0) (void)::close(m_FileHandle);
  m_MappedFile = kNotMapped;
  m_FileHandle = -1;
}

bool NonVolatileStore::Exists() const { return m_MappedFile != kNotMapped; }

void NonVolatileStore::SetCut(unsigned long long bytes, unsigned long long pages) {
  m_CutBytes = bytes;
  m_CutPages = pages;
}

// Page ends (offset % 8 == 7) among the n bytes stored from start.
static unsigned long long PageEnds(unsigned int start, unsigned long long n) {
  const unsigned long long first = 8u - (start % 8u);
  return n >= first ? 1u + (n - first) / 8u : 0u;
}

unsigned int NonVolatileStore::BytesBeforeCut(unsigned int start, unsigned int length) {
  unsigned long long allowed = length;
  if (m_CutBytes != 0 && m_CutBytes <= allowed) allowed = m_CutBytes;
  if (m_CutPages != 0) {
    // Page ends in the range lie at start + first - 1, + 8, ...
    const unsigned long long first = 8u - (start % 8u);
    if (PageEnds(start, length) >= m_CutPages) {
      const unsigned long long upto = first + 8u * (m_CutPages - 1u);
      if (upto < allowed) allowed = upto;
    }
  }
  return static_cast<unsigned int>(allowed);
}

// Stores src[i] (or value when src is null) byte by byte in ascending order;
// a cut reached inside the range ends the process right after its last byte.
void NonVolatileStore::Store(unsigned int start, const uint8* src, uint8 value, unsigned int length) {
  volatile uint8* p = m_MappedFile + start;
  auto storeBytes = [p, src, value](unsigned int n) {
    return vecu::MappedAccess([p, src, value, n] {
      for (unsigned int i = 0; i < n; ++i) p[i] = src != nullptr ? src[i] : value;
    });
  };
  if (m_CutBytes == 0 && m_CutPages == 0) {
    if (!storeBytes(length)) m_Faulted = true;
    m_PagesStored += PageEnds(start, length);
    return;
  }
  const unsigned int n = BytesBeforeCut(start, length);
  if (!storeBytes(n)) m_Faulted = true;
  m_PagesStored += PageEnds(start, n);
  bool cut = false;
  if (m_CutBytes != 0) {
    if (n >= m_CutBytes) cut = true;
    m_CutBytes -= n < m_CutBytes ? n : m_CutBytes;
  }
  if (m_CutPages != 0) {
    const unsigned long long ends = PageEnds(start, n);
    if (ends >= m_CutPages) cut = true;
    m_CutPages -= ends < m_CutPages ? ends : m_CutPages;
  }
  if (cut) {
    (void)::kill(::getpid(), SIGKILL);
    for (;;) (void)::pause();
  }
}

void NonVolatileStore::memset(unsigned int start, uint8 value, unsigned int length) {
  Store(start, nullptr, value, length);
}

void NonVolatileStore::memcpy(unsigned int start, const uint8* src, unsigned int length) {
  Store(start, src, 0, length);
}

void NonVolatileStore::memcpy(uint8* dst, unsigned int start, unsigned int length) const {
  if (length == 0) return;
  // What lies beyond a cut end reads 0.
  std::memset(dst, 0, length);
  if (!vecu::CopyMapped(dst, m_MappedFile + start, length)) m_Faulted = true;
}

uint8 NonVolatileStore::peek(unsigned int offset) const {
  uint8 value = 0;
  memcpy(&value, offset, 1);
  return value;
}

bool NonVolatileStore::Holds(unsigned int start, const uint8* data, uint8 value, unsigned int length) const {
  // A guarded copy per chunk rather than per byte: a byte past a cut end
  // reads 0 either way, and every later byte is past it too.
  uint8 chunk[256];
  while (length != 0) {
    const unsigned int n = length < sizeof chunk ? length : static_cast<unsigned int>(sizeof chunk);
    memcpy(chunk, start, n);
    for (unsigned int i = 0; i < n; ++i) {
      if (chunk[i] != (data != nullptr ? data[i] : value)) return false;
    }
    if (data != nullptr) data += n;
    start += n;
    length -= n;
  }
  return true;
}

bool NonVolatileStore::Intact() const {
  struct stat st {};
  return Exists() && ::fstat(m_FileHandle, &st) == 0 && st.st_size >= static_cast<off_t>(m_Size);
}

void NonVolatileStore::poke(unsigned int offset, uint8 value) { Store(offset, nullptr, value, 1); }

void NonVolatileStore::Flush(unsigned int, unsigned int) {
  // An asynchronous msync of a shared file mapping only starts what the
  // kernel's write-back does anyway, and on Linux not even that: it was a
  // system call per flash job (about 170 of them during the read-all after a
  // new image) for nothing a reader or a killed process could see. Only a
  // crash of the host loses what the write-back has not reached yet, as
  // before.
}
