/*
 * Text toolkit of the tool-side client: number parsing and printing, an owning
 * text, and the two list forms the device descriptions are read with.
 */
#ifndef WOBO_CLIENT_TEXT_H
#define WOBO_CLIENT_TEXT_H

#include <cstddef>
#include <cstdint>
#include <memory>

// A new buffer of length + 1 bytes: the first `length` bytes of `text` (zeros
// when text is null) and a NUL. Released with wobo_free_string.
char* wobo_alloc_string(const char* text, std::size_t length);
void wobo_free_string(char* text);

// Characters before the first NUL, terminator or line feed (or `limit`).
std::size_t wobo_extract_option(const char* start, char terminator);
std::size_t wobo_extract_option(const char* start, char terminator, std::size_t limit);

// At most `length` characters: [-|+] then 0x/0X hex, 0b/0B binary or decimal
// digits; stops at the first character that does not fit; modulo 2^64,
// negated after a "-". No white space is skipped.
uint64_t woboToUInt64(const char* text, std::size_t length);
uint32_t woboToUInt(const char* text, std::size_t length);
int64_t woboToSInt64(const char* text, std::size_t length);
// The first `length` characters (up to a NUL) through atof.
double woboToDouble(const char* text, std::size_t length);

// Writes `value` and a NUL to dest (at most 67 bytes) and returns the length:
// kind 'x' gives 0x and upper-case hex digits, 'b' gives 0b and binary digits,
// anything else decimal.
std::size_t woboUtoA(uint64_t value, char* dest, char kind);

// An owning text that may hold any bytes; Value() is null until the first
// allocation and always NUL-closed after it.
class woboText {
 public:
  woboText() = default;
  explicit woboText(const char* text) { Value(text); }
  woboText(const woboText& other);
  woboText(woboText&& other) noexcept;
  woboText& operator=(const woboText& other);
  woboText& operator=(woboText&& other) noexcept;
  virtual ~woboText();

  const char* Value() const { return m_Value; }
  std::size_t StrLen() const { return m_StrLen; }
  void Value(const char* text);
  void Value(const char* text, std::size_t length);
  void Append(const char* text);
  void Append(const char* text, std::size_t length);
  // Guarantees room for `length` characters; the content is lost when the
  // buffer has to be replaced.
  void Allocate(std::size_t length);
  void Clear();

 protected:
  char* m_Value = nullptr;
  std::size_t m_StrLen = 0;
  std::size_t m_AllocLen = 0;
};

// Entries split at a terminator, at line feeds and at the end; the list ends
// at the first empty entry.
class woboStringlist {
 public:
  woboStringlist() = default;
  woboStringlist(const woboStringlist&) = delete;
  woboStringlist& operator=(const woboStringlist&) = delete;
  virtual ~woboStringlist() = default;

  void Assign(const char* text, char terminator);
  void Unassign();
  int Count() const { return m_Count; }
  const woboText* operator[](int index) const;
  // Index of the first entry equal to the key, or -1.
  int operator[](const char* key) const;

 protected:
  int m_Count = 0;
  std::unique_ptr<woboText[]> m_Entries;
};

struct woboOptStringlistElement {
  woboText m_Name;
  woboText m_Value;
};

// One name=value element per line; the list ends at the first empty line.
class woboOptStringlist {
 public:
  woboOptStringlist() = default;
  woboOptStringlist(const woboOptStringlist&) = delete;
  woboOptStringlist& operator=(const woboOptStringlist&) = delete;
  virtual ~woboOptStringlist() = default;

  void Assign(const char* text);
  void Unassign();
  int Count() const { return m_Count; }
  const woboOptStringlistElement* operator[](int index) const;
  // The value of the first element with that name, or an empty text.
  const woboText& operator[](const char* key) const;

 protected:
  int m_Count = 0;
  std::unique_ptr<woboOptStringlistElement[]> m_Elements;
};

#endif
