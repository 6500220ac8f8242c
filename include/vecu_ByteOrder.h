// Unsigned integers in byte buffers, in a stated byte order: big-endian
// (most significant byte first: IP, UDP and TCP headers, DoIP, service
// discovery, diagnostic identifiers, the flash records) or little-endian
// (least significant byte first: the tool messages, XCP, J1939).
//
// Every access goes byte by byte, so a field needs no alignment and the
// host's own byte order never shows. Callers check the buffer's length; the
// functions read or write exactly the bytes their width names.
#pragma once

#include <cstddef>
#include <cstdint>

namespace vecu {

// Big-endian reads.
constexpr std::uint16_t ReadBe16(const std::uint8_t* p) {
  return static_cast<std::uint16_t>((std::uint32_t{p[0]} << 8) | p[1]);
}
constexpr std::uint32_t ReadBe24(const std::uint8_t* p) {
  return (std::uint32_t{p[0]} << 16) | (std::uint32_t{p[1]} << 8) | p[2];
}
constexpr std::uint32_t ReadBe32(const std::uint8_t* p) {
  return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) | p[3];
}
constexpr std::uint64_t ReadBe64(const std::uint8_t* p) { return (std::uint64_t{ReadBe32(p)} << 32) | ReadBe32(p + 4); }

// Little-endian reads.
constexpr std::uint16_t ReadLe16(const std::uint8_t* p) {
  return static_cast<std::uint16_t>(p[0] | (std::uint32_t{p[1]} << 8));
}
constexpr std::uint32_t ReadLe24(const std::uint8_t* p) {
  return p[0] | (std::uint32_t{p[1]} << 8) | (std::uint32_t{p[2]} << 16);
}
constexpr std::uint32_t ReadLe32(const std::uint8_t* p) {
  return p[0] | (std::uint32_t{p[1]} << 8) | (std::uint32_t{p[2]} << 16) | (std::uint32_t{p[3]} << 24);
}
constexpr std::uint64_t ReadLe64(const std::uint8_t* p) { return ReadLe32(p) | (std::uint64_t{ReadLe32(p + 4)} << 32); }

// Big-endian writes.
constexpr void WriteBe16(std::uint8_t* p, std::uint16_t v) {
  p[0] = static_cast<std::uint8_t>(v >> 8);
  p[1] = static_cast<std::uint8_t>(v);
}
constexpr void WriteBe24(std::uint8_t* p, std::uint32_t v) {  // the low 24 bits of v
  p[0] = static_cast<std::uint8_t>(v >> 16);
  p[1] = static_cast<std::uint8_t>(v >> 8);
  p[2] = static_cast<std::uint8_t>(v);
}
constexpr void WriteBe32(std::uint8_t* p, std::uint32_t v) {
  p[0] = static_cast<std::uint8_t>(v >> 24);
  p[1] = static_cast<std::uint8_t>(v >> 16);
  p[2] = static_cast<std::uint8_t>(v >> 8);
  p[3] = static_cast<std::uint8_t>(v);
}
constexpr void WriteBe64(std::uint8_t* p, std::uint64_t v) {
  WriteBe32(p, static_cast<std::uint32_t>(v >> 32));
  WriteBe32(p + 4, static_cast<std::uint32_t>(v));
}

// Little-endian writes.
constexpr void WriteLe16(std::uint8_t* p, std::uint16_t v) {
  p[0] = static_cast<std::uint8_t>(v);
  p[1] = static_cast<std::uint8_t>(v >> 8);
}
constexpr void WriteLe24(std::uint8_t* p, std::uint32_t v) {  // the low 24 bits of v
  p[0] = static_cast<std::uint8_t>(v);
  p[1] = static_cast<std::uint8_t>(v >> 8);
  p[2] = static_cast<std::uint8_t>(v >> 16);
}
constexpr void WriteLe32(std::uint8_t* p, std::uint32_t v) {
  p[0] = static_cast<std::uint8_t>(v);
  p[1] = static_cast<std::uint8_t>(v >> 8);
  p[2] = static_cast<std::uint8_t>(v >> 16);
  p[3] = static_cast<std::uint8_t>(v >> 24);
}
constexpr void WriteLe64(std::uint8_t* p, std::uint64_t v) {
  WriteLe32(p, static_cast<std::uint32_t>(v));
  WriteLe32(p + 4, static_cast<std::uint32_t>(v >> 32));
}

// Fields of n bytes, n chosen at run time. A read gives the value of the n
// bytes modulo 2^64 (beyond 8 bytes the most significant ones drop out); a
// write stores v zero-extended to n bytes. n = 0 reads 0 and writes nothing.
constexpr std::uint64_t ReadBe(const std::uint8_t* p, std::size_t n) {
  std::uint64_t v = 0;
  for (std::size_t i = 0; i < n; ++i) v = (v << 8) | p[i];
  return v;
}
constexpr std::uint64_t ReadLe(const std::uint8_t* p, std::size_t n) {
  std::uint64_t v = 0;
  for (std::size_t i = n; i > 0; --i) v = (v << 8) | p[i - 1];
  return v;
}
constexpr void WriteBe(std::uint8_t* p, std::uint64_t v, std::size_t n) {
  for (std::size_t i = n; i > 0; --i, v >>= 8) p[i - 1] = static_cast<std::uint8_t>(v);
}
constexpr void WriteLe(std::uint8_t* p, std::uint64_t v, std::size_t n) {
  for (std::size_t i = 0; i < n; ++i, v >>= 8) p[i] = static_cast<std::uint8_t>(v);
}

}  // namespace vecu
