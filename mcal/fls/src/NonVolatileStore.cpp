#include <fcntl.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <unistd.h>

#include <csignal>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "Fls_FakeHW.h"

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
}

NonVolatileStore::NonVolatileStore(const char* name, unsigned int size)
    : m_CutBytes(CutSetting("VECU_FLS_CUT_BYTES")),
      m_CutPages(CutSetting("VECU_FLS_CUT_PAGES")),
      m_Filename(name),
      m_MappedFile(kNotMapped),
      m_Size(size) {
  if (size == 0) return;
  const int fd = ::open(m_Filename, O_RDWR | O_CREAT | O_CLOEXEC, 0666);
  if (fd < 0) return;
  // No sharing: a second opener, in this process or another, is refused.
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    ::close(fd);
    return;
  }
  // Extends a shorter file with zero bytes (a longer one keeps its tail) and
  // allocates every block of the mapped range now.
  int err;
  do {
    err = ::posix_fallocate(fd, 0, static_cast<off_t>(size));
  } while (err == EINTR);
  if (err != 0) {
    ::close(fd);
    return;
  }
  void* view = ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
  if (view == MAP_FAILED) {
    ::close(fd);
    return;
  }
  m_FileHandle = fd;
  m_MappedFile = static_cast<uint8*>(view);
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
  if (m_CutBytes == 0 && m_CutPages == 0) {
    for (unsigned int i = 0; i < length; ++i) p[i] = src != nullptr ? src[i] : value;
    m_PagesStored += PageEnds(start, length);
    return;
  }
  const unsigned int n = BytesBeforeCut(start, length);
  for (unsigned int i = 0; i < n; ++i) p[i] = src != nullptr ? src[i] : value;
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
  if (length != 0) std::memcpy(dst, m_MappedFile + start, length);
}

uint8 NonVolatileStore::peek(unsigned int offset) const { return m_MappedFile[offset]; }

void NonVolatileStore::poke(unsigned int offset, uint8 value) { Store(offset, nullptr, value, 1); }

void NonVolatileStore::Flush(unsigned int offset, unsigned int length) {
  if (!Exists() || length == 0) return;
  // msync wants a page-aligned start.
  const uintptr_t page = static_cast<uintptr_t>(::sysconf(_SC_PAGESIZE));
  const uintptr_t first = reinterpret_cast<uintptr_t>(m_MappedFile + offset) & ~(page - 1);
  const uintptr_t end = reinterpret_cast<uintptr_t>(m_MappedFile + offset) + length;
  (void)::msync(reinterpret_cast<void*>(first), end - first, MS_SYNC);
}
