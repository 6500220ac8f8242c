/*
 * Converts values between text, with one value per line, and packed binary data as a format string
 * describes it. woboFormatString splits the format at commas into a chain of woboFormatElement,
 * each owning one constraint that knows the sizes, limits and conversions of its kind. Both
 * directions walk the chain in order, and each constraint reports how far it read, so the next one
 * can go on from there. Constraints can also hold a preset ("embedded") value with one level of
 * start and rollback. Bad input in a conversion throws woboFormatException, while the
 * SetEmbeddedValue functions return false.
 */
#include "woboFormat.h"

#include <algorithm>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>

#include "vecu_ByteOrder.h"

namespace {

// Header and data together must stay within 65535 bytes.
constexpr std::size_t kMaxUserBlob = 65535 - WOBO_BLOB_HEADER;  // 65527
constexpr std::size_t kMaxEmbeddedText = 65535;

// Does not return, so code after a failed check may rely on the condition.
[[noreturn]] void fail(const char* message) { throw woboFormatException(message); }

// Bytes an integer of `valSize` bits occupies, bounded by the store size and
// by the 8 bytes of the value itself.
std::size_t integerBytes(uint16_t valSize, uint16_t storeSize) {
  // A 32-bit value in a 2-byte store gives 2 bytes; a 16-bit value in a 4-byte store also gives 2.
  return std::min<std::size_t>({static_cast<std::size_t>(valSize / 8), storeSize, 8});
}

// Reads min(valSize, 8 x srcLen) bits: 8, 16 and 32 as such, any other size
// from the bytes that hold it (at most 8, never beyond the source).
uint64_t readBits(const woboByte* src, std::size_t srcLen, uint16_t valSize, unsigned& bits) {
  // The source is capped at 8 bytes before the multiplication. A 32-bit value with only 2 bytes
  // left is read as 16 bits, and bits tells the caller this width for the sign.
  bits = static_cast<unsigned>(std::min<std::size_t>(valSize, 8 * std::min<std::size_t>(srcLen, 8)));
  if (bits == 0) return 0;
  // Rounds up to whole bytes: 12 bits need 2 bytes, and the mask 0xFFF below removes the upper 4
  // bits.
  const std::size_t bytes = std::min<std::size_t>((bits + 7) / 8, 8);
  uint64_t v = vecu::ReadLe(src, bytes);
  // A shift by 64 is undefined in C++, so a full-width value skips the mask.
  if (bits < 64) v &= (uint64_t{1} << bits) - 1;
  return v;
}

int64_t signExtend(uint64_t v, unsigned bits) {
  if (bits == 0 || bits >= 64) return static_cast<int64_t>(v);
  // Flipping the sign bit and subtracting it copies it upwards. With 8 bits, 0xFF becomes 0x7F and
  // then -1, while 0x05 becomes 0x85 and then 5 again.
  const uint64_t sign = uint64_t{1} << (bits - 1);
  return static_cast<int64_t>((v ^ sign) - sign);
}

// A double as a 64-bit integer without undefined conversions.
int64_t toInteger(double d) {
  if (std::isnan(d)) return 0;
  // The constant rounds to 2^63 as a double, so the test catches exactly the values that no longer
  // fit.
  if (d >= 9223372036854775807.0) return std::numeric_limits<int64_t>::max();
  if (d <= -9223372036854775808.0) return std::numeric_limits<int64_t>::min();
  return static_cast<int64_t>(d);
}

}  // namespace

bool woboIsBlobText(const char* text, std::size_t length, std::size_t& dataLen) {
  if (text == nullptr || length < WOBO_BLOB_HEADER) return false;
  // The header is "Blob", two zero bytes and a 2-byte little-endian length. memcmp is needed
  // because a string compare would stop at the first zero.
  if (std::memcmp(text, "Blob\0\0", 6) != 0) return false;
  const std::size_t n = vecu::ReadLe16(reinterpret_cast<const woboByte*>(text) + 6);
  // The subtraction cannot wrap, as the length was tested above. Text after the data is allowed,
  // since further values may follow.
  if (n > length - WOBO_BLOB_HEADER) return false;
  dataLen = n;
  return true;
}

// ---- woboFormatConstraint ---------------------------------------------------

void woboFormatConstraint::ValSize(const char* text, std::size_t length) {
  m_ValSize = static_cast<uint16_t>(woboToUInt(text, length));
  // The flag marks a size given by the format, so that Completed() does not replace it with a
  // default.
  m_HasValSize = true;
}

void woboFormatConstraint::StoreSize(const char* text, std::size_t length) {
  m_StoreSize = static_cast<uint16_t>(woboToUInt(text, length));
  m_HasStoreSize = true;
}

// Limits and completion have no effect in the base; a kind that needs them overrides these.
void woboFormatConstraint::Min(const char*, std::size_t) {}
void woboFormatConstraint::Max(const char*, std::size_t) {}
void woboFormatConstraint::Completed() {}

bool woboFormatConstraint::ValSize(uint16_t& out) const {
  // The size is delivered in both cases, a default from Completed() included; the result tells
  // whether the format itself named it.
  out = m_ValSize;
  return m_HasValSize;
}

bool woboFormatConstraint::StoreSize(uint16_t& out) const {
  out = m_StoreSize;
  return m_HasStoreSize;
}

// The size does not depend on the text here; texts and blobs without a size override this and look
// at it.
std::size_t woboFormatConstraint::DataSize(const char*, std::size_t) const { return m_StoreSize; }

// Holds a single saved state: a second start overwrites the first. Derived kinds call this and
// save their own value as well.
void woboFormatConstraint::EmbeddedTransactionStart() {
  m_HasEmbeddedValueBk = m_HasEmbeddedValue;
  m_EmbeddedStringBk = m_EmbeddedString;
}

void woboFormatConstraint::EmbeddedTransactionRollback() {
  m_HasEmbeddedValue = m_HasEmbeddedValueBk;
  m_EmbeddedString = m_EmbeddedStringBk;
}

// A value ends at the first line feed or at the end of the text: "12\n34" gives 2. Null gives 0,
// which the number parsers reject as no data.
std::size_t woboFormatConstraint::ValueLength(const char* text, std::size_t length) {
  if (text == nullptr) return 0;
  const void* lf = std::memchr(text, '\n', length);
  return lf != nullptr ? static_cast<std::size_t>(static_cast<const char*>(lf) - text) : length;
}

const char* woboFormatConstraint::NextValue(const char* text, std::size_t length, std::size_t valueLen) {
  // Steps over the line feed if there is one. In "12\n34" the value length 2 leads to "34"; after
  // the last value the result is the end of the text and not beyond it.
  return valueLen < length ? text + valueLen + 1 : text + length;
}

void woboFormatConstraint::Emit(char* dest, std::size_t room, std::size_t& used, const char* text,
                                std::size_t len) {
  // used never exceeds room, so the subtraction cannot wrap. The check comes before the copy, so a
  // text that does not fit is not written in part.
  if (len > room - used) fail("destLen too big");
  std::memcpy(dest + used, text, len);
  used += len;
}

// ---- woboUnsignedConstraint -------------------------------------------------

void woboUnsignedConstraint::Min(const char* text, std::size_t length) {
  m_Min = woboToUInt64(text, length);
  m_HasMin = true;
}

void woboUnsignedConstraint::Max(const char* text, std::size_t length) {
  m_Max = woboToUInt64(text, length);
  m_HasMax = true;
}

void woboUnsignedConstraint::Completed() {
  // Runs after the options were read and fills only what they left open: "%u:16" gets a store size
  // of 2 bytes and a maximum of 65535.
  if (!m_HasValSize) m_ValSize = 32;
  if (!m_HasStoreSize) m_StoreSize = static_cast<uint16_t>(m_ValSize / 8);
  if (!m_HasMin) m_Min = 0;
  if (!m_HasMax) {
    switch (m_ValSize) {
      case 8: m_Max = 255; break;
      case 16: m_Max = 65535; break;
      case 32: m_Max = 4294967295u; break;
      // Other sizes get the full 64-bit range as their limit.
      default: m_Max = std::numeric_limits<uint64_t>::max(); break;
    }
  }
}

// Shared by the binary and the preset path, so both apply the same limits. next is set only when
// the value is accepted.
uint64_t woboUnsignedConstraint::Parse(const char* text, std::size_t length, const char*& next) const {
  const std::size_t n = ValueLength(text, length);
  if (n == 0) fail("no data");
  const uint64_t v = woboToUInt64(text, n);
  if (v < m_Min) fail("too low");
  // A text such as "-1" wraps to 2^64 - 1 and is therefore refused here when the maximum is that
  // of 32 bits.
  if (v > m_Max) fail("too big");
  next = NextValue(text, length, n);
  return v;
}

const char* woboUnsignedConstraint::StringToData(woboByte* dest, const char* text, std::size_t length) {
  const char* next = nullptr;
  const uint64_t v = Parse(text, length, next);
  // dest must have room for the store size, which the caller gets from DataSize().
  vecu::WriteLe(dest, v, integerBytes(m_ValSize, m_StoreSize));
  return next;
}

std::size_t woboUnsignedConstraint::DataToString(char* dest, std::size_t& destLen, std::size_t srcLen,
                                                 const woboByte* src) {
  unsigned bits = 0;
  const uint64_t v = readBits(src, srcLen, m_ValSize, bits);
  // The longest output is 0b, 64 digits and a NUL, 67 bytes in total.
  char text[80];
  // The letter of the format chooses the notation: x prints hex, b binary and other letters
  // decimal.
  const std::size_t n = woboUtoA(v, text, m_Type);
  std::size_t used = 0;
  Emit(dest, destLen, used, text, n);
  // On entry destLen is the room, on return the number of characters written.
  destLen = used;
  // The result is the number of source bytes used up: the whole store, even when the value is
  // narrower, but never more than was there.
  return std::min<std::size_t>(m_StoreSize, srcLen);
}

const char* woboUnsignedConstraint::GetEmbeddedValueAsString(std::size_t& length) {
  length = 0;
  if (!m_HasEmbeddedValue) return nullptr;
  woboByte bytes[8];
  // Passes the value through DataToString() as eight source bytes, so a preset prints in the same
  // notation and width as received data.
  vecu::WriteLe64(bytes, m_EmbeddedValue);
  char text[80];
  std::size_t n = sizeof(text);
  DataToString(text, n, sizeof(bytes), bytes);
  // The returned pointer belongs to this member and holds until the text is built again.
  m_EmbeddedString.Value(text, n);
  length = n;
  return m_EmbeddedString.Value();
}

bool woboUnsignedConstraint::SetEmbeddedValue(const char* text, std::size_t length) {
  m_EmbeddedValue = woboToUInt64(text, ValueLength(text, length));
  // No exception here: a value outside the limits is stored but marked as not present, so the
  // earlier preset is lost.
  m_HasEmbeddedValue = m_EmbeddedValue >= m_Min && m_EmbeddedValue <= m_Max;
  return m_HasEmbeddedValue;
}

const char* woboUnsignedConstraint::StringToEmbeddedData(const char* text, std::size_t length) {
  const char* next = nullptr;
  // Parse() throws before the assignment, so a refused text leaves the old preset in place.
  m_EmbeddedValue = Parse(text, length, next);
  m_HasEmbeddedValue = true;
  return next;
}

void woboUnsignedConstraint::EmbeddedTransactionStart() {
  // The base saves the presence flag and the printed text, and this class adds its value; a
  // rollback has to restore the three together.
  woboFormatConstraint::EmbeddedTransactionStart();
  m_EmbeddedValueBk = m_EmbeddedValue;
}

void woboUnsignedConstraint::EmbeddedTransactionRollback() {
  woboFormatConstraint::EmbeddedTransactionRollback();
  m_EmbeddedValue = m_EmbeddedValueBk;
}

bool woboUnsignedConstraint::Min(uint64_t& out) const {
  // out also receives a limit that Completed() filled in; the result is true only for one named in
  // the format.
  out = m_Min;
  return m_HasMin;
}

bool woboUnsignedConstraint::Max(uint64_t& out) const {
  out = m_Max;
  return m_HasMax;
}

bool woboUnsignedConstraint::GetEmbeddedValue(uint64_t& out) const {
  out = m_EmbeddedValue;
  return m_HasEmbeddedValue;
}

// ---- woboSignedConstraint ---------------------------------------------------

void woboSignedConstraint::Min(const char* text, std::size_t length) {
  m_Min = woboToSInt64(text, length);
  m_HasMin = true;
}

void woboSignedConstraint::Max(const char* text, std::size_t length) {
  m_Max = woboToSInt64(text, length);
  m_HasMax = true;
}

void woboSignedConstraint::Completed() {
  if (!m_HasValSize) m_ValSize = 32;
  if (!m_HasStoreSize) m_StoreSize = static_cast<uint16_t>(m_ValSize / 8);
  // Both limits are worked out from the value size first and then used only where the format gave
  // none: "%d:8" allows -128 to 127, and "%d:8;0" allows 0 to 127.
  int64_t lo;
  int64_t hi;
  switch (m_ValSize) {
    case 8: lo = -128; hi = 127; break;
    case 16: lo = -32768; hi = 32767; break;
    case 32: lo = -2147483648LL; hi = 2147483647LL; break;
    default:
      lo = std::numeric_limits<int64_t>::min();
      hi = std::numeric_limits<int64_t>::max();
      break;
  }
  if (!m_HasMin) m_Min = lo;
  if (!m_HasMax) m_Max = hi;
}

// Same order as for unsigned numbers: an empty value, one below the minimum or one above the
// maximum throws before next is set.
int64_t woboSignedConstraint::Parse(const char* text, std::size_t length, const char*& next) const {
  const std::size_t n = ValueLength(text, length);
  if (n == 0) fail("no data");
  const int64_t v = woboToSInt64(text, n);
  if (v < m_Min) fail("too low");
  if (v > m_Max) fail("too big");
  next = NextValue(text, length, n);
  return v;
}

const char* woboSignedConstraint::StringToData(woboByte* dest, const char* text, std::size_t length) {
  const char* next = nullptr;
  const int64_t v = Parse(text, length, next);
  // The low bytes of the two's complement form are written: -2 in 16 bits becomes FE FF.
  vecu::WriteLe(dest, static_cast<uint64_t>(v), integerBytes(m_ValSize, m_StoreSize));
  return next;
}

std::size_t woboSignedConstraint::DataToString(char* dest, std::size_t& destLen, std::size_t srcLen,
                                               const woboByte* src) {
  unsigned bits = 0;
  const uint64_t raw = readBits(src, srcLen, m_ValSize, bits);
  // The sign is taken at the width really read: the bytes FE FF are 65534 as raw bits and -2 after
  // this step.
  const int64_t v = signExtend(raw, bits);
  // The longest number, -9223372036854775808, has 20 characters, so it fits with its NUL.
  char text[32];
  const int n = std::snprintf(text, sizeof(text), "%" PRId64, v);
  std::size_t used = 0;
  Emit(dest, destLen, used, text, static_cast<std::size_t>(n));
  destLen = used;
  return std::min<std::size_t>(m_StoreSize, srcLen);
}

const char* woboSignedConstraint::GetEmbeddedValueAsString(std::size_t& length) {
  length = 0;
  if (!m_HasEmbeddedValue) return nullptr;
  woboByte bytes[8];
  // Eight bytes are offered, but only the value size of them is read and sign-extended again on
  // the way to the text.
  vecu::WriteLe64(bytes, static_cast<uint64_t>(m_EmbeddedValue));
  char text[32];
  std::size_t n = sizeof(text);
  DataToString(text, n, sizeof(bytes), bytes);
  m_EmbeddedString.Value(text, n);
  length = n;
  return m_EmbeddedString.Value();
}

bool woboSignedConstraint::SetEmbeddedValue(const char* text, std::size_t length) {
  m_EmbeddedValue = woboToSInt64(text, ValueLength(text, length));
  // As with unsigned numbers, a value outside the limits replaces the old one and counts as
  // absent.
  m_HasEmbeddedValue = m_EmbeddedValue >= m_Min && m_EmbeddedValue <= m_Max;
  return m_HasEmbeddedValue;
}

const char* woboSignedConstraint::StringToEmbeddedData(const char* text, std::size_t length) {
  const char* next = nullptr;
  m_EmbeddedValue = Parse(text, length, next);
  m_HasEmbeddedValue = true;
  return next;
}

void woboSignedConstraint::EmbeddedTransactionStart() {
  woboFormatConstraint::EmbeddedTransactionStart();
  m_EmbeddedValueBk = m_EmbeddedValue;
}

void woboSignedConstraint::EmbeddedTransactionRollback() {
  woboFormatConstraint::EmbeddedTransactionRollback();
  m_EmbeddedValue = m_EmbeddedValueBk;
}

bool woboSignedConstraint::Min(int64_t& out) const {
  out = m_Min;
  return m_HasMin;
}

bool woboSignedConstraint::Max(int64_t& out) const {
  out = m_Max;
  return m_HasMax;
}

bool woboSignedConstraint::GetEmbeddedValue(int64_t& out) const {
  out = m_EmbeddedValue;
  return m_HasEmbeddedValue;
}

// ---- woboFloatConstraint ----------------------------------------------------

void woboFloatConstraint::Min(const char* text, std::size_t length) {
  m_Min = woboToDouble(text, length);
  m_HasMin = true;
}

void woboFloatConstraint::Max(const char* text, std::size_t length) {
  m_Max = woboToDouble(text, length);
  m_HasMax = true;
}

void woboFloatConstraint::Completed() {
  // A float without a size is a double in 8 bytes. No limits are filled in, which is why the
  // checks elsewhere also look at m_HasMin and m_HasMax.
  if (!m_HasValSize) m_ValSize = 64;
  if (!m_HasStoreSize) m_StoreSize = static_cast<uint16_t>(m_ValSize / 8);
}

double woboFloatConstraint::Parse(const char* text, std::size_t length, const char*& next) const {
  const std::size_t n = ValueLength(text, length);
  if (n == 0) fail("no data");
  const double d = woboToDouble(text, n);
  if (m_HasMin && d < m_Min) fail("too low");
  if (m_HasMax && d > m_Max) fail("too big");
  next = NextValue(text, length, n);
  return d;
}

const char* woboFloatConstraint::StringToData(woboByte* dest, const char* text, std::size_t length) {
  const char* next = nullptr;
  const double d = Parse(text, length, next);
  if (m_ValSize == 64) {
    // The smaller of value and store size bounds the copy, so a short store is not overrun.
    std::memcpy(dest, &d, std::min<std::size_t>(sizeof(d), m_StoreSize));
  } else if (m_ValSize == 32) {
    const float f = static_cast<float>(d);
    std::memcpy(dest, &f, std::min<std::size_t>(sizeof(f), m_StoreSize));
  } else {
    // Sizes other than 32 and 64 hold an integer and lose the fraction: "2.7" with 16 bits is
    // written as 02 00.
    vecu::WriteLe(dest, static_cast<uint64_t>(toInteger(d)), integerBytes(m_ValSize, m_StoreSize));
  }
  return next;
}

std::size_t woboFloatConstraint::DataToString(char* dest, std::size_t& destLen, std::size_t srcLen,
                                              const woboByte* src) {
  // The value's bytes, zero-padded when the source is short.
  woboByte raw[8] = {};
  // The copy goes to a buffer of full size, so the reads below stay in bounds even when the source
  // ends early.
  std::memcpy(raw, src, std::min<std::size_t>(srcLen, 8));
  double d;
  if (m_ValSize == 64) {
    std::memcpy(&d, raw, sizeof(d));
  } else if (m_ValSize == 32) {
    float f;
    std::memcpy(&f, raw, sizeof(f));
    d = f;
  } else if (m_ValSize == 16) {
    // 16-bit data holds a signed integer, so FE FF prints as -2.
    d = static_cast<int16_t>(vecu::ReadLe16(raw));
  } else {
    d = raw[0];
  }
  char text[64];
  // %g keeps six significant digits: 1234567 prints as 1.23457e+06, so the text may not give back
  // the exact value.
  const int n = std::snprintf(text, sizeof(text), "%g", d);
  std::size_t used = 0;
  Emit(dest, destLen, used, text, static_cast<std::size_t>(n));
  destLen = used;
  return std::min<std::size_t>(m_StoreSize, srcLen);
}

// The preset value is held as a double; the parameter's own sizes stay as the
// format gave them.
const char* woboFloatConstraint::GetEmbeddedValueAsString(std::size_t& length) {
  length = 0;
  if (!m_HasEmbeddedValue) return nullptr;
  char text[64];
  const int n = std::snprintf(text, sizeof(text), "%g", m_EmbeddedValue);
  m_EmbeddedString.Value(text, static_cast<std::size_t>(n));
  length = static_cast<std::size_t>(n);
  return m_EmbeddedString.Value();
}

bool woboFloatConstraint::SetEmbeddedValue(const char* text, std::size_t length) {
  m_EmbeddedValue = woboToDouble(text, ValueLength(text, length));
  // A limit counts only if the format named it; without limits a number is accepted whatever its
  // size.
  m_HasEmbeddedValue = !(m_HasMin && m_EmbeddedValue < m_Min) && !(m_HasMax && m_EmbeddedValue > m_Max);
  return m_HasEmbeddedValue;
}

const char* woboFloatConstraint::StringToEmbeddedData(const char* text, std::size_t length) {
  const char* next = nullptr;
  m_EmbeddedValue = Parse(text, length, next);
  m_HasEmbeddedValue = true;
  return next;
}

void woboFloatConstraint::EmbeddedTransactionStart() {
  woboFormatConstraint::EmbeddedTransactionStart();
  m_EmbeddedValueBk = m_EmbeddedValue;
}

void woboFloatConstraint::EmbeddedTransactionRollback() {
  woboFormatConstraint::EmbeddedTransactionRollback();
  m_EmbeddedValue = m_EmbeddedValueBk;
}

bool woboFloatConstraint::Min(double& out) const {
  // Floats get no default limits, so out has a meaning only when the result is true.
  out = m_Min;
  return m_HasMin;
}

bool woboFloatConstraint::Max(double& out) const {
  out = m_Max;
  return m_HasMax;
}

bool woboFloatConstraint::GetEmbeddedValue(double& out) const {
  out = m_EmbeddedValue;
  return m_HasEmbeddedValue;
}

// ---- woboStringConstraint ---------------------------------------------------

void woboStringConstraint::Completed() {
  // Text sizes count bytes, not bits, so the store size is taken over without dividing by 8.
  // Without a size nothing is filled in.
  if (m_HasValSize && !m_HasStoreSize) m_StoreSize = m_ValSize;
}

std::size_t woboStringConstraint::Extent(const char* text, std::size_t length, const char*& next) const {
  if (Fixed()) {
    // A fixed text is one line of the input, so other values can follow it.
    const std::size_t n = ValueLength(text, length);
    next = NextValue(text, length, n);
    return n;
  }
  // A variable text takes the rest, line feeds included.
  const std::size_t n = text != nullptr ? strnlen(text, length) : 0;
  next = text + n;
  return n;
}

std::size_t woboStringConstraint::DataSize(const char* text, std::size_t length) const {
  if (Fixed()) return m_StoreSize;
  const char* next = nullptr;
  // The extra byte is for the NUL that StringToData() writes. The two must agree, because the
  // buffer is sized from this result.
  return Extent(text, length, next) + 1;
}

const char* woboStringConstraint::StringToData(woboByte* dest, const char* text, std::size_t length) {
  const char* next = nullptr;
  const std::size_t n = Extent(text, length, next);
  if (Fixed()) {
    // A text may be exactly as long as the value size; it then fills the field and may have no NUL
    // after it.
    if (n > m_ValSize) fail("data too big");
    // Pads a short text with zeros, which lets DataToString() find its end, and removes what the
    // buffer held before.
    std::memset(dest, 0, m_StoreSize);
    std::memcpy(dest, text, std::min<std::size_t>(n, m_StoreSize));
  } else {
    if (n != 0) std::memcpy(dest, text, n);
    dest[n] = 0;
  }
  return next;
}

std::size_t woboStringConstraint::DataToString(char* dest, std::size_t& destLen, std::size_t srcLen,
                                               const woboByte* src) {
  const char* s = reinterpret_cast<const char*>(src);
  std::size_t used = 0;
  std::size_t consumed;
  if (Fixed()) {
    // Ends at the first NUL, the value size or the end of the data, whichever comes first, as a
    // full field has no NUL.
    const std::size_t n = strnlen(s, std::min<std::size_t>(m_ValSize, srcLen));
    Emit(dest, destLen, used, s, n);
    // The whole field is used up even if the text is shorter: "ab" in an 8-byte field still moves
    // on by 8.
    consumed = std::min<std::size_t>(m_StoreSize, srcLen);
  } else {
    const std::size_t n = strnlen(s, srcLen);
    Emit(dest, destLen, used, s, n);
    // Counts the NUL too, so "ab" uses 3 bytes, but only if the source still has it.
    consumed = std::min(n + 1, srcLen);
  }
  destLen = used;
  return consumed;
}

const char* woboStringConstraint::GetEmbeddedValueAsString(std::size_t& length) {
  length = 0;
  if (!m_HasEmbeddedValue) return nullptr;
  // The pointer leads to the stored text itself, so it holds only until the preset changes.
  length = m_EmbeddedValue.StrLen();
  return m_EmbeddedValue.Value();
}

bool woboStringConstraint::SetEmbeddedValue(const char* text, std::size_t length) {
  if (text == nullptr) length = 0;
  // Refused before anything is changed, so the old preset survives. Unlike StringToEmbeddedData(),
  // this takes the full length, line feeds included.
  if ((Fixed() && length > m_ValSize) || length > kMaxEmbeddedText) return false;
  m_EmbeddedValue.Value(text != nullptr ? text : "", length);
  m_HasEmbeddedValue = true;
  return true;
}

const char* woboStringConstraint::StringToEmbeddedData(const char* text, std::size_t length) {
  const char* next = nullptr;
  // Uses the same rule as StringToData() for where the text ends, so a preset and a sent value
  // split the input alike.
  const std::size_t n = Extent(text, length, next);
  if (Fixed() && n > m_ValSize) fail("data too big");
  m_EmbeddedValue.Value(text != nullptr ? text : "", n);
  m_HasEmbeddedValue = true;
  return next;
}

void woboStringConstraint::EmbeddedTransactionStart() {
  woboFormatConstraint::EmbeddedTransactionStart();
  m_EmbeddedValueBk = m_EmbeddedValue;
}

void woboStringConstraint::EmbeddedTransactionRollback() {
  woboFormatConstraint::EmbeddedTransactionRollback();
  m_EmbeddedValue = m_EmbeddedValueBk;
}

bool woboStringConstraint::GetEmbeddedValue(const char*& out) const {
  out = m_EmbeddedValue.Value();
  return m_HasEmbeddedValue;
}

// ---- woboBlobConstraint -----------------------------------------------------

void woboBlobConstraint::Completed() {
  // Blob sizes are bytes as well: "%a:16" means 16 bytes of data in a 16-byte store.
  if (m_HasValSize && !m_HasStoreSize) m_StoreSize = m_ValSize;
}

std::size_t woboBlobConstraint::DataSize(const char* text, std::size_t length) const {
  if (m_HasValSize || m_HasStoreSize) return m_StoreSize;
  std::size_t n = 0;
  // Without a size the header decides. Text that is no blob gives 0 here, and StringToData() then
  // throws for it.
  return woboIsBlobText(text, length, n) ? n : 0;
}

// Returns the data length after testing it against both limits: the value size bounds the data,
// the store size the room it is copied to.
std::size_t woboBlobConstraint::Check(const char* text, std::size_t length) const {
  std::size_t n = 0;
  if (!woboIsBlobText(text, length, n)) fail("no data");
  if (m_HasValSize && n > m_ValSize) fail("too much data");
  if ((m_HasValSize || m_HasStoreSize) && n > m_StoreSize) fail("too much data");
  return n;
}

const char* woboBlobConstraint::StringToData(woboByte* dest, const char* text, std::size_t length) {
  const std::size_t n = Check(text, length);
  // A blob with a size always fills its store, so the part behind shorter data has to be zero.
  if (m_HasValSize || m_HasStoreSize) std::memset(dest, 0, m_StoreSize);
  if (n != 0) std::memcpy(dest, text + WOBO_BLOB_HEADER, n);
  const char* next = text + WOBO_BLOB_HEADER + n;
  // The end comes from the header length, not from a search, because the data may contain line
  // feeds itself. The separator is skipped only when it is there.
  if (next < text + length && *next == '\n') ++next;
  return next;
}

std::size_t woboBlobConstraint::DataToString(char* dest, std::size_t& destLen, std::size_t srcLen,
                                             const woboByte* src) {
  std::size_t n;
  std::size_t consumed;
  if (m_HasValSize) {
    n = std::min<std::size_t>(m_ValSize, srcLen);
    consumed = std::min<std::size_t>(m_StoreSize, srcLen);
  } else {
    // Without a value size the blob takes the rest of the source, so nothing remains for elements
    // after it.
    n = srcLen;
    consumed = srcLen;
  }
  // The length field of the header has two bytes and cannot express more than 65535.
  if (n > 0xFFFF) fail("destLen too big");
  char header[WOBO_BLOB_HEADER] = {'B', 'l', 'o', 'b', 0, 0, 0, 0};
  // Little-endian at positions 6 and 7: 300 bytes of data are written as 2C 01.
  vecu::WriteLe(reinterpret_cast<woboByte*>(header) + 6, n, 2);
  std::size_t used = 0;
  Emit(dest, destLen, used, header, sizeof(header));
  Emit(dest, destLen, used, reinterpret_cast<const char*>(src), n);
  destLen = used;
  return consumed;
}

// Keeps header and data together, so the preset can be handed out as blob text without building it
// again. Callers must have limited the length to what two bytes hold.
void woboBlobConstraint::StoreData(const woboByte* data, std::size_t length) {
  char header[WOBO_BLOB_HEADER] = {'B', 'l', 'o', 'b', 0, 0, 0, 0};
  vecu::WriteLe(reinterpret_cast<woboByte*>(header) + 6, length, 2);
  m_EmbeddedValue.Value(header, sizeof(header));
  m_EmbeddedValue.Append(reinterpret_cast<const char*>(data), length);
  m_EmbeddedLen = length;
  // The printed form belongs to the old bytes and is dropped with them.
  m_EmbeddedUserValue.Clear();
  m_HasEmbeddedValue = true;
}

const char* woboBlobConstraint::GetEmbeddedValueAsString(std::size_t& length) {
  length = 0;
  if (!m_HasEmbeddedValue) return nullptr;
  // The length must be passed along, since header and data can contain zeros.
  length = m_EmbeddedLen + WOBO_BLOB_HEADER;
  return m_EmbeddedValue.Value();
}

bool woboBlobConstraint::SetEmbeddedValue(const char* text, std::size_t length) {
  if (text == nullptr) length = 0;
  // Text with a blob header is judged as a blob only: if its length does not match exactly, it is
  // refused and not tried as a number list.
  if (length >= WOBO_BLOB_HEADER && std::memcmp(text, "Blob\0\0", 6) == 0) {
    const std::size_t n = vecu::ReadLe16(reinterpret_cast<const woboByte*>(text) + 6);
    if (n != length - WOBO_BLOB_HEADER || (m_HasValSize && n > m_ValSize)) return false;
    StoreData(reinterpret_cast<const woboByte*>(text) + WOBO_BLOB_HEADER, n);
    return true;
  }
  // A user list: numbers separated by blanks and commas, one byte each.
  std::string bytes;
  std::size_t i = 0;
  while (i < length) {
    while (i < length && (text[i] == ' ' || text[i] == ',')) ++i;
    std::size_t j = i;
    while (j < length && text[j] != ' ' && text[j] != ',') ++j;
    // Empty only when separators end the text, so "1, 2, " gives two bytes and not three.
    if (j > i) {
      // Checked before adding, so exactly the permitted number passes. Returning here leaves the
      // old preset untouched, as StoreData() has not run yet.
      if (bytes.size() == kMaxUserBlob || (m_HasValSize && bytes.size() == m_ValSize)) return false;
      // Numbers may be decimal, 0x or 0b, and the low byte is kept: "1, 0x10 255" gives 01 10 FF.
      bytes.push_back(static_cast<char>(woboToUInt(text + i, j - i)));
    }
    i = j;
  }
  StoreData(reinterpret_cast<const woboByte*>(bytes.data()), bytes.size());
  return true;
}

const char* woboBlobConstraint::StringToEmbeddedData(const char* text, std::size_t length) {
  // Throws on bad text before StoreData() runs, so the previous preset remains.
  const std::size_t n = Check(text, length);
  StoreData(reinterpret_cast<const woboByte*>(text) + WOBO_BLOB_HEADER, n);
  const char* next = text + WOBO_BLOB_HEADER + n;
  if (next < text + length && *next == '\n') ++next;
  return next;
}

void woboBlobConstraint::EmbeddedTransactionStart() {
  woboFormatConstraint::EmbeddedTransactionStart();
  // Length, bytes and printed form describe the same data and have to be saved and restored
  // together.
  m_EmbeddedLenBk = m_EmbeddedLen;
  m_EmbeddedValueBk = m_EmbeddedValue;
  m_EmbeddedUserValueBk = m_EmbeddedUserValue;
}

void woboBlobConstraint::EmbeddedTransactionRollback() {
  woboFormatConstraint::EmbeddedTransactionRollback();
  m_EmbeddedLen = m_EmbeddedLenBk;
  m_EmbeddedValue = m_EmbeddedValueBk;
  m_EmbeddedUserValue = m_EmbeddedUserValueBk;
}

bool woboBlobConstraint::GetEmbeddedValue(const woboByte*& data, std::size_t& length) const {
  // Points behind the header into the stored preset, so it becomes invalid when the preset
  // changes.
  data = m_HasEmbeddedValue ? reinterpret_cast<const woboByte*>(m_EmbeddedValue.Value()) + WOBO_BLOB_HEADER
                            : nullptr;
  length = m_HasEmbeddedValue ? m_EmbeddedLen : 0;
  return m_HasEmbeddedValue;
}

std::size_t woboBlobConstraint::ReadEmbeddedValueFromFile(const char* fileName) {
  std::FILE* f = fileName != nullptr ? std::fopen(fileName, "rb") : nullptr;
  if (f == nullptr) return 0;
  // At most 65527 bytes are read; the rest of a longer file is ignored.
  std::string data(kMaxUserBlob, '\0');
  std::size_t n = std::fread(data.data(), 1, data.size(), f);
  std::fclose(f);
  if (m_HasValSize) {
    // With a value size the file must hold at least that many bytes, and only the first ones are
    // used. The 0 returned on failure leaves the old preset as it was.
    if (n < m_ValSize) return 0;
    n = m_ValSize;
  }
  if (n == 0) return 0;
  StoreData(reinterpret_cast<const woboByte*>(data.data()), n);
  return n;
}

std::size_t woboBlobConstraint::WriteEmbeddedValueToFile(const char* fileName) const {
  if (!m_HasEmbeddedValue || fileName == nullptr) return 0;
  std::FILE* f = std::fopen(fileName, "wb");
  if (f == nullptr) return 0;
  const std::size_t n = std::fwrite(m_EmbeddedValue.Value() + WOBO_BLOB_HEADER, 1, m_EmbeddedLen, f);
  // Buffered bytes may reach the disk only on closing, so a failed close counts as a failed write
  // and gives 0.
  const bool closed = std::fclose(f) == 0;
  return n == m_EmbeddedLen && closed ? n : 0;
}

const char* woboBlobConstraint::GetEmbeddedValueAsUserString() {
  if (!m_HasEmbeddedValue) return nullptr;
  const auto* data = reinterpret_cast<const woboByte*>(m_EmbeddedValue.Value()) + WOBO_BLOB_HEADER;
  // Each byte prints as five characters, such as "0x1f ", so the room is reserved once before the
  // loop.
  m_EmbeddedUserValue.Allocate(5 * m_EmbeddedLen);
  // Starts from an empty text, since Append() would otherwise add to an earlier result; it also
  // makes an empty blob print as "" and not as null.
  m_EmbeddedUserValue.Value("", 0);
  for (std::size_t i = 0; i < m_EmbeddedLen; ++i) {
    char text[8];
    // The result, for example "0x01 0xff ", is a list that SetEmbeddedValue() can read again.
    std::snprintf(text, sizeof(text), "0x%02x ", data[i]);
    m_EmbeddedUserValue.Append(text, 5);
  }
  return m_EmbeddedUserValue.Value();
}

// ---- woboEnumConstraint -----------------------------------------------------

woboEnumConstraint::woboEnumConstraint(const char* names, std::size_t length) : woboFormatConstraint('e') {
  std::size_t n = 0;
  while (n < length && names[n] != '\0' && std::strchr("(,) :", names[n]) == nullptr) ++n;
  // The names end at the first separator, so options are not taken for a name: "off|on:8" gives
  // off with index 0 and on with index 1.
  const std::string words(names, n);
  m_Values.Assign(words.c_str(), '|');
}

void woboEnumConstraint::Completed() {
  // An enum travels as its index, in 32 bits and 4 bytes unless the format says otherwise.
  if (!m_HasValSize) m_ValSize = 32;
  if (!m_HasStoreSize) m_StoreSize = static_cast<uint16_t>(m_ValSize / 8);
}

const char* woboEnumConstraint::operator[](int index) const {
  const woboText* t = m_Values[index];
  return t != nullptr ? t->Value() : nullptr;
}

int woboEnumConstraint::Find(const char* text, std::size_t length) const {
  for (int i = 0; i < m_Values.Count(); ++i) {
    const woboText* t = m_Values[i];
    // Lengths are compared first, so "on" does not match "one". Case matters, and of two equal
    // names the first index wins.
    if (t->StrLen() == length && std::memcmp(t->Value(), text, length) == 0) return i;
  }
  return -1;
}

uint32_t woboEnumConstraint::Parse(const char* text, std::size_t length, const char*& next) const {
  const std::size_t n = ValueLength(text, length);
  if (n == 0) fail("no data");
  const int index = Find(text, n);
  // Only a listed name is accepted; the number of an entry is refused unless it is itself a name.
  if (index < 0) fail("bad value");
  next = NextValue(text, length, n);
  return static_cast<uint32_t>(index);
}

const char* woboEnumConstraint::StringToData(woboByte* dest, const char* text, std::size_t length) {
  const char* next = nullptr;
  const uint32_t index = Parse(text, length, next);
  // With "off|on" the text "on" is written as 01 00 00 00.
  vecu::WriteLe(dest, index, integerBytes(m_ValSize, m_StoreSize));
  return next;
}

std::size_t woboEnumConstraint::DataToString(char* dest, std::size_t& destLen, std::size_t srcLen,
                                             const woboByte* src) {
  unsigned bits = 0;
  const uint64_t index = readBits(src, srcLen, m_ValSize, bits);
  // Data can hold an index beyond the list; refusing it here is what makes the use of name below
  // valid.
  if (index >= static_cast<uint64_t>(m_Values.Count())) fail("bad value");
  const woboText* name = m_Values[static_cast<int>(index)];
  std::size_t used = 0;
  Emit(dest, destLen, used, name->Value(), name->StrLen());
  destLen = used;
  return std::min<std::size_t>(m_StoreSize, srcLen);
}

const char* woboEnumConstraint::GetEmbeddedValueAsString(std::size_t& length) {
  length = 0;
  // Without a value this kind gives an empty text, where the other kinds give null.
  if (!m_HasEmbeddedValue) return "";
  const woboText* name = m_Values[static_cast<int>(m_EmbeddedValue)];
  if (name == nullptr) return "";
  length = name->StrLen();
  return name->Value();
}

bool woboEnumConstraint::SetEmbeddedValue(const char* text, std::size_t length) {
  const int index = text != nullptr ? Find(text, ValueLength(text, length)) : -1;
  // An unknown name or null changes nothing, so an earlier preset stays valid.
  if (index < 0) return false;
  m_EmbeddedValue = static_cast<uint32_t>(index);
  m_HasEmbeddedValue = true;
  return true;
}

const char* woboEnumConstraint::StringToEmbeddedData(const char* text, std::size_t length) {
  const char* next = nullptr;
  m_EmbeddedValue = Parse(text, length, next);
  m_HasEmbeddedValue = true;
  return next;
}

void woboEnumConstraint::EmbeddedTransactionStart() {
  woboFormatConstraint::EmbeddedTransactionStart();
  m_EmbeddedValueBk = m_EmbeddedValue;
}

void woboEnumConstraint::EmbeddedTransactionRollback() {
  woboFormatConstraint::EmbeddedTransactionRollback();
  m_EmbeddedValue = m_EmbeddedValueBk;
}

bool woboEnumConstraint::GetEmbeddedValue(uint32_t& index) const {
  index = m_EmbeddedValue;
  return m_HasEmbeddedValue;
}

// ---- woboFormatElement ------------------------------------------------------

woboFormatElement::woboFormatElement(const char* text, std::size_t length, woboFormatElement* previous) {
  if (text == nullptr) text = "";
  // From here on length ends at the first NUL, so the searches below do not look past it.
  length = strnlen(text, length);
  // The blank separates the type from the name part: "%u:8 speed{km/h}" gives the text "%u:8", the
  // name "speed" and the description "km/h".
  const char* blank = static_cast<const char*>(std::memchr(text, ' ', length));
  const std::size_t wordLen = blank != nullptr ? static_cast<std::size_t>(blank - text) : length;
  m_Text.Value(text, wordLen);

  if (blank != nullptr) {
    const char* rest = blank + 1;
    const std::size_t restLen = length - wordLen - 1;
    const char* open = static_cast<const char*>(std::memchr(rest, '{', restLen));
    // Without a "{" the words after the blank are ignored and the element counts as unnamed.
    if (open != nullptr) {
      m_HasNamePart = true;
      m_Name.Value(rest, static_cast<std::size_t>(open - rest));
      const char* d = open + 1;
      const std::size_t left = restLen - static_cast<std::size_t>(d - rest);
      const char* close = static_cast<const char*>(std::memchr(d, '}', left));
      // An unclosed description runs to the end of the element.
      m_Description.Value(d, close != nullptr ? static_cast<std::size_t>(close - d) : left);
    }
  }
  // A woboText is null until its first allocation; this makes name and description usable as texts
  // in each case.
  if (m_Name.Value() == nullptr) m_Name.Value("", 0);
  if (m_Description.Value() == nullptr) m_Description.Value("", 0);

  const char* word = m_Text.Value();
  if (wordLen != 0 && word[0] == '%') {
    // A lone "%" is treated like "%u".
    const char letter = wordLen > 1 ? word[1] : 'u';
    switch (letter) {
      case 's': m_Constraint = std::make_unique<woboStringConstraint>(); break;
      case 'a': m_Constraint = std::make_unique<woboBlobConstraint>(); break;
      case 'd': m_Constraint = std::make_unique<woboSignedConstraint>(); break;
      case 'f': m_Constraint = std::make_unique<woboFloatConstraint>(); break;
      // The letter is passed on because it later selects the notation, as with x and b.
      default: m_Constraint = std::make_unique<woboUnsignedConstraint>(letter); break;
    }
  } else {
    m_Constraint = std::make_unique<woboEnumConstraint>(word, wordLen);
  }
  // Searched only in the type word, so a colon in the name or description does not start options.
  const char* colon = static_cast<const char*>(std::memchr(word, ':', wordLen));
  if (colon != nullptr) ParseOptions(colon + 1, wordLen - static_cast<std::size_t>(colon + 1 - word));
  // Has to follow ParseOptions(), because it derives missing sizes and limits from those already
  // given.
  m_Constraint->Completed();

  // The previous element becomes the owner, so an element with a predecessor must come from new
  // and must not be deleted by its creator.
  if (previous != nullptr) previous->m_Next.reset(this);
}

woboFormatElement::~woboFormatElement() {
  // Release the rest of the chain without recursion.
  std::unique_ptr<woboFormatElement> next = std::move(m_Next);
  while (next) next = std::move(next->m_Next);
}

// value size [ "!" store size ] [ ";" minimum [ ";" maximum ] ]
void woboFormatElement::ParseOptions(const char* options, std::size_t length) {
  // For "16!4;0;100" the pieces are value size 16, store size 4, minimum 0 and maximum 100.
  enum Piece { kValSize, kStoreSize, kMin, kMax, kIgnored };
  Piece piece = kValSize;
  std::size_t start = 0;
  const auto commit = [&](std::size_t end) {
    const char* t = options + start;
    const std::size_t n = end - start;
    // An empty piece sets nothing, so "16;;100" keeps the default minimum and sets only the
    // maximum.
    if (n == 0) return;
    switch (piece) {
      case kValSize: m_Constraint->ValSize(t, n); break;
      case kStoreSize: m_Constraint->StoreSize(t, n); break;
      case kMin: m_Constraint->Min(t, n); break;
      case kMax: m_Constraint->Max(t, n); break;
      case kIgnored: break;
    }
  };
  for (std::size_t i = 0; i < length; ++i) {
    if (options[i] == '!') {
      if (piece == kValSize) {
        commit(i);
        piece = kStoreSize;
      }
      start = i + 1;  // a further "!" discards what came before it
    } else if (options[i] == ';') {
      commit(i);
      // Either size is followed by the minimum, so the store size can be left out; pieces after
      // the maximum are ignored.
      piece = piece == kValSize || piece == kStoreSize ? kMin : piece == kMin ? kMax : kIgnored;
      start = i + 1;
    }
  }
  // The last piece has no separator behind it and is stored here.
  commit(length);
}

// ---- woboFormatString -------------------------------------------------------

void woboFormatString::Assign(const char* format, std::size_t length) {
  // Elements of the former format are destroyed, and with them their presets and pointers obtained
  // from them.
  m_First.reset();
  length = format != nullptr ? strnlen(format, length) : 0;
  m_Format.Value(format != nullptr ? format : "", length);
  m_HasData = true;
  const char* text = m_Format.Value();
  woboFormatElement* last = nullptr;
  std::size_t start = 0;
  bool inDescription = false;
  // Runs one past the last character so that the end closes an element like a comma does. An empty
  // format therefore still makes one element.
  for (std::size_t i = 0; i <= length; ++i) {
    if (i < length) {
      if (text[i] == '{') inDescription = true;
      if (text[i] == '}') inDescription = false;
      // A comma inside a {description} belongs to it and does not split.
      if (text[i] != ',' || inDescription) continue;
    }
    // Ownership goes to m_First for the first element and, inside the constructor, to the previous
    // element for later ones.
    auto* element = new woboFormatElement(text + start, i - start, last);
    if (last == nullptr) m_First.reset(element);
    last = element;
    start = i + 1;
  }
}

woboByte* woboFormatString::StringToData(const char* text, woboByte* buffer, std::size_t& length) {
  return StringToData(text, text != nullptr ? std::strlen(text) : 0, buffer, length);
}

woboByte* woboFormatString::StringToData(const char* text, std::size_t textLen, woboByte* buffer,
                                         std::size_t& length) {
  if (text == nullptr) {
    text = "";
    textLen = 0;
  }
  // Work starts in the caller's buffer and moves to a new array when that is missing or too small.
  // If the result differs from buffer, the caller owns it and releases it with delete[].
  woboByte* data = buffer;
  std::size_t capacity = buffer != nullptr ? length : 0;
  std::size_t used = 0;
  const char* pos = text;
  const char* const end = text + textLen;
  try {
    for (woboFormatElement* e = FirstDataElement(); e != nullptr; e = e->Next()) {
      woboFormatConstraint* c = e->Constraint();
      // The size is asked for before converting, because the constraints write without knowing the
      // room that is left.
      const std::size_t need = c->DataSize(pos, static_cast<std::size_t>(end - pos));
      if (data == nullptr || used + need > capacity) {
        // The new array is zeroed, and the extra byte makes it non-empty even when no data is
        // needed.
        auto* bigger = new woboByte[used + need + 1]();
        if (used != 0) std::memcpy(bigger, data, used);
        // Only arrays made here are deleted; the caller's buffer is left alone.
        if (data != buffer) delete[] data;
        data = bigger;
        capacity = used + need + 1;
      }
      // Each call returns the start of the next value: with "%u:8,%u:8" and "1\n2" the position
      // goes from 0 to 2 and then to 3, the end.
      pos = c->StringToData(data + used, pos, static_cast<std::size_t>(end - pos));
      used += need;
    }
    // Text left over after the last element means it does not match the format.
    if (pos < end) fail("Too much data");
  } catch (...) {
    // Releases an array made here before passing the exception on; length keeps its old value, as
    // it is set only on success.
    if (data != buffer) delete[] data;
    throw;
  }
  length = used;
  return data;
}

std::size_t woboFormatString::DataToString(char* dest, std::size_t& destLen, std::size_t srcLen,
                                           const woboByte* src) {
  if (destLen == 0) fail("destLen too big");
  // One byte is kept back for the closing NUL.
  const std::size_t room = std::min(destLen - 1, WOBO_MAX_TEXT);
  std::size_t used = 0;
  std::size_t pos = 0;
  woboFormatElement* first = FirstDataElement();
  for (woboFormatElement* e = first; e != nullptr; e = e->Next()) {
    if (e != first) {
      if (used == room) fail("destLen too big");
      // Line feeds stand between values only, which is the form StringToData() reads.
      dest[used++] = '\n';
    }
    // n carries the free room into the call and the number of characters written out of it.
    std::size_t n = room - used;
    const std::size_t consumed = e->Constraint()->DataToString(dest + used, n, srcLen - pos, src + pos);
    used += n;
    // The step is bounded by what is left, so srcLen - pos cannot wrap in the next round.
    pos += std::min(consumed, srcLen - pos);
    // Short data is no error: the elements after it print nothing. The first element is converted
    // even when the source is empty.
    if (pos >= srcLen) break;
  }
  dest[used] = '\0';
  destLen = used;
  return used;
}

const char* woboFormatString::ParamStr(const char* prefix) {
  m_ParamStr.Value("", 0);
  // Numbers start at 1 and count named elements too, so an unnamed element shows its real place in
  // the format.
  int number = 1;
  for (woboFormatElement* e = FirstDataElement(); e != nullptr; e = e->Next(), ++number) {
    if (number > 1) m_ParamStr.Append("\n");
    // A prefix comes before a lower-case "parameter"; without one the line itself starts with a
    // capital.
    if (prefix != nullptr && prefix[0] != '\0') {
      m_ParamStr.Append(prefix);
      m_ParamStr.Append("parameter ");
    } else {
      m_ParamStr.Append("Parameter ");
    }
    if (e->HasNamePart()) {
      m_ParamStr.Append(e->Name());
      m_ParamStr.Append(": ");
      m_ParamStr.Append(e->Description());
    } else {
      m_ParamStr.Append(std::to_string(number).c_str());
      m_ParamStr.Append(" ");
    }
    m_ParamStr.Append(" (");
    m_ParamStr.Append(e->Text());
    m_ParamStr.Append(")");
  }
  return m_ParamStr.Value();
}

bool woboFormatString::SetEmbeddedValue(const char* text, std::size_t length) {
  if (text == nullptr) {
    text = "";
    length = 0;
  }
  const char* pos = text;
  const char* const end = text + length;
  for (woboFormatElement* e = FirstDataElement(); e != nullptr; e = e->Next()) {
    try {
      pos = e->Constraint()->StringToEmbeddedData(pos, static_cast<std::size_t>(end - pos));
    } catch (const woboFormatException&) {
      // Elements before the failing one keep their new values; EmbeddedTransactionStart()
      // beforehand and a rollback afterwards undo them.
      return false;
    }
    // A text with fewer values than elements is accepted, and the remaining elements keep their
    // presets.
    if (pos >= end) break;
  }
  return true;
}

const char* woboFormatString::GetEmbeddedValueAsString(std::size_t& length) {
  length = 0;
  m_EmbeddedString.Value("", 0);
  for (woboFormatElement* e = FirstDataElement(); e != nullptr; e = e->Next()) {
    std::size_t n = 0;
    const char* t = e->GetEmbeddedValueAsString(n);
    // One null makes the whole result null, and length stays 0, so a partly filled set is not
    // returned as complete.
    if (t == nullptr) return nullptr;
    if (e != m_First.get()) m_EmbeddedString.Append("\n", 1);
    m_EmbeddedString.Append(t, n);
  }
  length = m_EmbeddedString.StrLen();
  return m_EmbeddedString.Value();
}

void woboFormatString::EmbeddedTransactionStart() {
  // Saves the joined text and has each element save its own state; one level only, so a second
  // start replaces the first.
  m_EmbeddedStringBk = m_EmbeddedString;
  for (woboFormatElement* e = FirstDataElement(); e != nullptr; e = e->Next()) {
    e->Constraint()->EmbeddedTransactionStart();
  }
}

void woboFormatString::EmbeddedTransactionRollback() {
  // Restores the elements now in the chain, so Assign() must not run between start and rollback.
  m_EmbeddedString = m_EmbeddedStringBk;
  for (woboFormatElement* e = FirstDataElement(); e != nullptr; e = e->Next()) {
    e->Constraint()->EmbeddedTransactionRollback();
  }
}
