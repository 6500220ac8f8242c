#include <fcntl.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>

#include "Fls_FakeHW.h"

namespace {
uint8* const kNotMapped = static_cast<uint8*>(MAP_FAILED);
}

NonVolatileStore::NonVolatileStore(const char* name, unsigned int size)
    : m_Filename(name), m_MappedFile(kNotMapped), m_Size(size) {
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

void NonVolatileStore::memset(unsigned int start, uint8 value, unsigned int length) {
  volatile uint8* p = m_MappedFile + start;
  for (unsigned int i = 0; i < length; ++i) p[i] = value;
}

void NonVolatileStore::memcpy(unsigned int start, const uint8* src, unsigned int length) {
  volatile uint8* p = m_MappedFile + start;
  for (unsigned int i = 0; i < length; ++i) p[i] = src[i];
}

void NonVolatileStore::memcpy(uint8* dst, unsigned int start, unsigned int length) const {
  if (length != 0) std::memcpy(dst, m_MappedFile + start, length);
}

uint8 NonVolatileStore::peek(unsigned int offset) const { return m_MappedFile[offset]; }

void NonVolatileStore::poke(unsigned int offset, uint8 value) { m_MappedFile[offset] = value; }

void NonVolatileStore::Flush(unsigned int offset, unsigned int length) {
  if (!Exists() || length == 0) return;
  // msync wants a page-aligned start.
  const uintptr_t page = static_cast<uintptr_t>(::sysconf(_SC_PAGESIZE));
  const uintptr_t first = reinterpret_cast<uintptr_t>(m_MappedFile + offset) & ~(page - 1);
  const uintptr_t end = reinterpret_cast<uintptr_t>(m_MappedFile + offset) + length;
  (void)::msync(reinterpret_cast<void*>(first), end - first, MS_SYNC);
}
