/*
 * Converts numbers to and from text, and provides an owning, growing string and two lists that
 * split a text into entries. The unsigned and signed integer readers all go through woboToUInt64
 * and only cast its result. In woboText, m_AllocLen counts characters without the closing NUL, so
 * the buffer is one byte larger, and m_StrLen stays within it. Both lists drop their old content,
 * count the entries, allocate one array of that size and then fill it through woboText::Value.
 */
#include "woboText.h"

#include <cstdlib>
#include <cstring>
#include <string>

// The buffer is zeroed first, so a null text yields `length` NULs rather than stray bytes. The
// caller owns the result and releases it with wobo_free_string, which matches the new[] here.
char* wobo_alloc_string(const char* text, std::size_t length) {
  char* s = new char[length + 1]();
  if (text != nullptr && length != 0) std::memcpy(s, text, length);
  s[length] = '\0';
  return s;
}

void wobo_free_string(char* text) { delete[] text; }

// Has no bound of its own: the text must hold a NUL, the terminator or a line feed. "a=b" with '='
// gives 1.
std::size_t wobo_extract_option(const char* start, char terminator) {
  std::size_t n = 0;
  while (start[n] != '\0' && start[n] != terminator && start[n] != '\n') ++n;
  return n;
}

// The limit is tested before each read, so the text needs no closing NUL.
std::size_t wobo_extract_option(const char* start, char terminator, std::size_t limit) {
  std::size_t n = 0;
  while (n < limit && start[n] != '\0' && start[n] != terminator && start[n] != '\n') ++n;
  return n;
}

namespace {

int digitValue(char c, unsigned base) {
  int v;
  if (c >= '0' && c <= '9') {
    v = c - '0';
  } else if (c >= 'a' && c <= 'f') {
    v = c - 'a' + 10;
  } else if (c >= 'A' && c <= 'F') {
    v = c - 'A' + 10;
  } else {
    return -1;
  }
  // The letters are accepted up to 'f' above, so this check is what rejects '2' in base 2 or 'a'
  // in base 10.
  return static_cast<unsigned>(v) < base ? v : -1;
}

}  // namespace

// Reads as far as the digits go and reports no error: "12abc" gives 12 and "abc" gives 0. "0x1F"
// selects base 16 and gives 1 * 16 + 15 = 31. A value beyond 64 bits wraps.
uint64_t woboToUInt64(const char* text, std::size_t length) {
  if (text == nullptr) return 0;
  std::size_t i = 0;
  bool negative = false;
  if (i < length && (text[i] == '-' || text[i] == '+')) {
    negative = text[i] == '-';
    ++i;
  }
  unsigned base = 10;
  if (i + 1 < length && text[i] == '0') {
    if (text[i + 1] == 'x' || text[i + 1] == 'X') {
      base = 16;
      i += 2;
    } else if (text[i + 1] == 'b' || text[i + 1] == 'B') {
      base = 2;
      i += 2;
    }
  }
  uint64_t value = 0;
  for (; i < length; ++i) {
    const int d = digitValue(text[i], base);
    if (d < 0) break;
    value = value * base + static_cast<unsigned>(d);
  }
  // Unsigned negation wraps, so "-5" becomes 2^64 - 5; the cast in woboToSInt64 turns that back
  // into -5.
  return negative ? 0 - value : value;
}

// Keeps the low 32 bits: "4294967297" gives 1.
uint32_t woboToUInt(const char* text, std::size_t length) {
  return static_cast<uint32_t>(woboToUInt64(text, length));
}

int64_t woboToSInt64(const char* text, std::size_t length) {
  return static_cast<int64_t>(woboToUInt64(text, length));
}

double woboToDouble(const char* text, std::size_t length) {
  if (text == nullptr) return 0.0;
  // atof needs a closing NUL, which the caller's range may lack, so the range is copied up to its
  // first NUL or `length`.
  std::string s(text, strnlen(text, length));
  return std::atof(s.c_str());
}

// The caller provides the room: at worst 67 bytes for 'b' (prefix, 64 digits, NUL). A kind other
// than 'x' or 'b' means decimal. Digits come out lowest first and are then reversed: 26 with 'x'
// collects 'A', '1' and writes "0x1A". The returned length leaves out the NUL.
std::size_t woboUtoA(uint64_t value, char* dest, char kind) {
  char digits[65];
  std::size_t n = 0;
  std::size_t len = 0;
  if (kind == 'x' || kind == 'b') {
    const unsigned shift = kind == 'x' ? 4 : 1;
    const uint64_t mask = kind == 'x' ? 0xF : 0x1;
    // Testing after the first digit makes zero come out as "0x0" or "0b0" instead of a bare
    // prefix.
    do {
      digits[n++] = "0123456789ABCDEF"[value & mask];
      value >>= shift;
    } while (value != 0);
    dest[len++] = '0';
    dest[len++] = kind;
  } else {
    do {
      digits[n++] = static_cast<char>('0' + value % 10);
      value /= 10;
    } while (value != 0);
  }
  while (n != 0) dest[len++] = digits[--n];
  dest[len] = '\0';
  return len;
}

// ---- woboText ---------------------------------------------------------------

woboText::woboText(const woboText& other) {
  if (other.m_Value != nullptr) Value(other.m_Value, other.m_StrLen);
}

woboText::woboText(woboText&& other) noexcept
    : m_Value(other.m_Value), m_StrLen(other.m_StrLen), m_AllocLen(other.m_AllocLen) {
  // The buffer now has a new owner; leaving the pointer here would make both destructors delete
  // it.
  other.m_Value = nullptr;
  other.m_StrLen = 0;
  other.m_AllocLen = 0;
}

woboText& woboText::operator=(const woboText& other) {
  if (this != &other) {
    if (other.m_Value == nullptr) {
      // Clear keeps the buffer, so a target that had one ends up empty, not null.
      Clear();
    } else {
      Value(other.m_Value, other.m_StrLen);
    }
  }
  return *this;
}

woboText& woboText::operator=(woboText&& other) noexcept {
  if (this != &other) {
    delete[] m_Value;
    m_Value = other.m_Value;
    m_StrLen = other.m_StrLen;
    m_AllocLen = other.m_AllocLen;
    other.m_Value = nullptr;
    other.m_StrLen = 0;
    other.m_AllocLen = 0;
  }
  return *this;
}

woboText::~woboText() { delete[] m_Value; }

void woboText::Value(const char* text) { Value(text, text != nullptr ? std::strlen(text) : 0); }

// A null text stores an empty string, so m_Value is non-null afterwards. `text` may point into
// this object's own buffer, hence memmove when the buffer is reused.
void woboText::Value(const char* text, std::size_t length) {
  if (text == nullptr) length = 0;
  if (m_Value != nullptr && length <= m_AllocLen) {
    if (length != 0) std::memmove(m_Value, text, length);
  } else {
    char* fresh = new char[length + 1];
    if (length != 0) std::memcpy(fresh, text, length);
    // Deleted only after the copy, because `text` may lie inside the old buffer.
    delete[] m_Value;
    m_Value = fresh;
    m_AllocLen = length;
  }
  m_StrLen = length;
  m_Value[length] = '\0';
}

void woboText::Append(const char* text) { Append(text, text != nullptr ? std::strlen(text) : 0); }

void woboText::Append(const char* text, std::size_t length) {
  if (text == nullptr) length = 0;
  const std::size_t total = m_StrLen + length;
  // Growth is to the exact total, without spare room, so repeated appends reallocate each time
  // unless Allocate reserved enough beforehand.
  if (m_Value == nullptr || total > m_AllocLen) {
    char* fresh = new char[total + 1];
    if (m_StrLen != 0) std::memcpy(fresh, m_Value, m_StrLen);
    if (length != 0) std::memcpy(fresh + m_StrLen, text, length);
    delete[] m_Value;
    m_Value = fresh;
    m_AllocLen = total;
  } else if (length != 0) {
    std::memmove(m_Value + m_StrLen, text, length);
  }
  m_StrLen = total;
  m_Value[total] = '\0';
}

// A sufficient buffer is left alone together with its text; otherwise the old text is discarded,
// not carried over as in Append.
void woboText::Allocate(std::size_t length) {
  if (m_Value != nullptr && length <= m_AllocLen) return;
  delete[] m_Value;
  m_Value = new char[length + 1];
  m_Value[0] = '\0';
  m_AllocLen = length;
  m_StrLen = 0;
}

void woboText::Clear() {
  m_StrLen = 0;
  if (m_Value != nullptr) m_Value[0] = '\0';
}

// ---- woboStringlist ---------------------------------------------------------

namespace {

// Length of the entry at `p`: up to the terminator, a line feed or the end.
std::size_t entryLength(const char* p, char terminator) {
  std::size_t n = 0;
  while (p[n] != '\0' && p[n] != terminator && p[n] != '\n') ++n;
  return n;
}

}  // namespace

// An empty entry ends the list: "a,b,,c" with ',' gives two entries, and so does "a,b,". `text`
// must not point into this list's own entries, since Unassign frees them before it is read.
void woboStringlist::Assign(const char* text, char terminator) {
  Unassign();
  if (text == nullptr) return;
  int count = 0;
  for (const char* p = text;;) {
    const std::size_t n = entryLength(p, terminator);
    if (n == 0) break;
    ++count;
    if (p[n] == '\0') break;
    p += n + 1;
  }
  if (count == 0) return;
  m_Entries = std::make_unique<woboText[]>(static_cast<std::size_t>(count));
  const char* p = text;
  for (int i = 0; i < count; ++i) {
    const std::size_t n = entryLength(p, terminator);
    m_Entries[static_cast<std::size_t>(i)].Value(p, n);
    // After a last entry that ends at the NUL this steps past it, which is harmless because the
    // count stops the loop before another read.
    p += n + 1;
  }
  m_Count = count;
}

void woboStringlist::Unassign() {
  m_Entries.reset();
  m_Count = 0;
}

const woboText* woboStringlist::operator[](int index) const {
  if (index < 0 || index >= m_Count) return nullptr;
  return &m_Entries[static_cast<std::size_t>(index)];
}

// Returns the index of the first exact match, case included, or -1; later duplicates are not
// reached.
int woboStringlist::operator[](const char* key) const {
  if (key == nullptr) return -1;
  for (int i = 0; i < m_Count; ++i) {
    if (std::strcmp(m_Entries[static_cast<std::size_t>(i)].Value(), key) == 0) return i;
  }
  return -1;
}

// ---- woboOptStringlist ------------------------------------------------------

void woboOptStringlist::Assign(const char* text) {
  Unassign();
  if (text == nullptr) return;
  int count = 0;
  for (const char* p = text;;) {
    const std::size_t n = entryLength(p, '\n');
    // An empty line ends the list, even when more lines follow it.
    if (n == 0) break;
    ++count;
    if (p[n] == '\0') break;
    p += n + 1;
  }
  if (count == 0) return;
  m_Elements = std::make_unique<woboOptStringlistElement[]>(static_cast<std::size_t>(count));
  const char* p = text;
  for (int i = 0; i < count; ++i) {
    const std::size_t n = entryLength(p, '\n');
    // The search is bounded by the line, so an '=' in a later line is not picked up. The first '='
    // splits: "path=a=b" gives the name "path" and the value "a=b".
    const char* eq = static_cast<const char*>(std::memchr(p, '=', n));
    auto& e = m_Elements[static_cast<std::size_t>(i)];
    if (eq == nullptr) {
      e.m_Name.Value(p, n);
      e.m_Value.Value("", 0);
    } else {
      e.m_Name.Value(p, static_cast<std::size_t>(eq - p));
      // For "id=42", n is 5 and the name takes 2, leaving 5 - 2 - 1 = 2 characters for the value.
      e.m_Value.Value(eq + 1, n - static_cast<std::size_t>(eq - p) - 1);
    }
    p += n + 1;
  }
  m_Count = count;
}

void woboOptStringlist::Unassign() {
  m_Elements.reset();
  m_Count = 0;
}

// The pointer is valid until the next Assign or Unassign, which frees the array.
const woboOptStringlistElement* woboOptStringlist::operator[](int index) const {
  if (index < 0 || index >= m_Count) return nullptr;
  return &m_Elements[static_cast<std::size_t>(index)];
}

// An unknown key and a key with an empty value both give an empty text. The fallback is static so
// that the returned reference outlives the call.
const woboText& woboOptStringlist::operator[](const char* key) const {
  static const woboText empty("");
  if (key == nullptr) return empty;
  for (int i = 0; i < m_Count; ++i) {
    const auto& e = m_Elements[static_cast<std::size_t>(i)];
    if (std::strcmp(e.m_Name.Value(), key) == 0) return e.m_Value;
  }
  return empty;
}
