// The value holder of tool access: a private copy of one value and its text
// forms.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "VECU_VarAccess.h"

namespace {

// Bytes a value of the type occupies; 0 for arrays and for the markers.
uint16_t WidthOf(VECU_VarType type) {
  // The callers handle uBYTE_ARRAY before they ask for a width, so they take a 0 as a type without
  // a value and refuse it.
  switch (type) {
    case BOOL:
    case uBYTE:
    case BYTE:
      return 1;
    case uSHORT:
    case SHORT:
      return 2;
    case uLONG:
    case LONG:
    case FLOAT:
      return 4;
    case DOUBLE:
      return 8;
    default:
      return 0;
  }
}

// The "%lli" conversion: optional white space and sign, then a decimal, 0x
// hexadecimal or 0 octal number. False when no number is there.
bool ParseInteger(const char* text, long long& value) {
  // Base 0 lets the prefix choose the radix: "0x1F" gives 31 and "010" gives 8. Text after the
  // number is ignored, so "12abc" gives 12.
  char* end = nullptr;
  errno = 0;
  const long long v = std::strtoll(text, &end, 0);
  if (end == text) return false;
  value = v;
  return true;
}

template <class T>
T Read(const uint8_t* p) {
  // Copying the bytes avoids reading the buffer through a pointer of another type and asks nothing
  // of the alignment of p.
  T v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

}  // namespace

// This relies on the order of the enumerators: a new value type must lie between BOOL and
// uBYTE_ARRAY to count as usable.
bool VECU_IsUsableType(VECU_VarType type) { return type >= BOOL && type <= uBYTE_ARRAY; }

// ---- VECU_Mem ---------------------------------------------------------------

VECU_Mem::VECU_Mem(const VECU_Mem& other) {
  // This is the member memset, not the C function: it allocates a buffer and copies into it, so
  // both objects own separate memory and each destructor frees its own.
  if (other.IsValid()) (void)memset(other.mAddress, other.mSize);
}

VECU_Mem& VECU_Mem::operator=(const VECU_Mem& other) {
  if (this == &other) return *this;
  if (other.IsValid()) {
    (void)memset(other.mAddress, other.mSize);
  } else {
    delete[] mAddress;
    mAddress = nullptr;
    mSize = 0;
  }
  return *this;
}

VECU_Mem::~VECU_Mem() { delete[] mAddress; }

bool VECU_Mem::reSize(uint16_t size) {
  // The old contents are lost even when the size stays the same, and the new bytes start at zero.
  // Size 0 succeeds and leaves the object empty, as does a failed allocation, which returns false.
  delete[] mAddress;
  mAddress = nullptr;
  mSize = 0;
  if (size == 0) return true;
  mAddress = new (std::nothrow) uint8_t[size]();
  if (mAddress == nullptr) return false;
  mSize = size;
  return true;
}

bool VECU_Mem::memget(void* dst, uint16_t len) const {
  if (dst == nullptr || !IsValid() || len > mSize) return false;
  std::memcpy(dst, mAddress, len);
  return true;
}

bool VECU_Mem::memset(const void* src, uint16_t size) {
  if (src == nullptr) return false;
  // A large enough buffer is reused and only mSize shrinks. Otherwise the new block is allocated
  // before the old one is freed, so a failed allocation keeps the old value.
  if (mAddress == nullptr || mSize < size) {
    uint8_t* fresh = new (std::nothrow) uint8_t[size == 0 ? 1 : size]();
    if (fresh == nullptr) return false;
    delete[] mAddress;
    mAddress = fresh;
  }
  std::memmove(mAddress, src, size);
  mSize = size;
  return true;
}

// ---- VECU_Variable ------------------------------------------------------------

VECU_ReturnType VECU_Variable::SetType(VECU_VarType type) {
  // Only the tag changes; buffer and mLen stay as they were. Set the type before the length,
  // because SetLen does nothing unless the type is already uBYTE_ARRAY.
  mType = type;
  return E_OK;
}

VECU_ReturnType VECU_Variable::SetLen(uint16_t len) {
  if (mType != uBYTE_ARRAY) return E_OK;
  if (!reSize(len)) {
    mLen = 0;
    return E_NOT_OK;
  }
  mLen = len;
  return E_OK;
}

bool VECU_Variable::IsVariableValid() const {
  if (!IsValid()) return false;
  return !(mType == uBYTE_ARRAY && mLen == 0);
}

// Only arrays use len. For a scalar, src must offer the full width of the type, eight bytes for
// DOUBLE, whatever len says. src must not point into this object's own buffer, since reSize frees
// that before the copy.
VECU_ReturnType VECU_Variable::SetVar(const void* src, uint16_t len) {
  if (src == nullptr) return E_NOT_OK;
  const auto* bytes = static_cast<const uint8_t*>(src);
  if (mType == BOOL) {
    if (!reSize(1)) return E_NOT_OK;
    mAddress[0] = bytes[0] != 0 ? 1 : 0;
    return E_OK;
  }
  if (mType == uBYTE_ARRAY) {
    if (len == 0 || !reSize(len)) return E_NOT_OK;
    std::memcpy(mAddress, bytes, len);
    mLen = len;
    return E_OK;
  }
  const uint16_t width = WidthOf(mType);
  if (width == 0 || !reSize(width)) return E_NOT_OK;
  std::memcpy(mAddress, bytes, width);
  return E_OK;
}

VECU_ReturnType VECU_Variable::GetVar(void* dst, uint16_t len) const {
  if (!IsVariableValid() || dst == nullptr) return E_NOT_OK;
  auto* out = static_cast<uint8_t*>(dst);
  if (mType == BOOL) {
    out[0] = mAddress[0] != 0 ? 1 : 0;
    return E_OK;
  }
  if (mType == uBYTE_ARRAY) {
    // A shorter request gets the first len elements. Both limits are checked because mLen and
    // mSize can differ: the inherited memset changes mSize alone.
    if (len > mLen || len > mSize) return E_NOT_OK;
    std::memcpy(out, mAddress, len);
    return E_OK;
  }
  // For scalars len is not consulted, so dst must have room for the whole type.
  const uint16_t width = WidthOf(mType);
  if (width == 0 || mSize < width) return E_NOT_OK;
  std::memcpy(out, mAddress, width);
  return E_OK;
}

VECU_ReturnType VECU_Variable::Serialize(std::string& text) const {
  text.clear();
  if (!IsValid()) return E_NOT_OK;
  // The longest text is a DOUBLE near its limit: with "%f" it takes a sign, 309 digits, the point
  // and six decimals, 317 characters in all.
  char buffer[512] = {};
  const uint8_t* p = mAddress;
  if (mType == uBYTE_ARRAY) {
    const uint16_t n = mLen < mSize ? mLen : mSize;
    for (uint16_t i = 0; i < n; ++i) {
      // The precision is a minimum digit count, so 7 gives "07" and 200 stays "200". Every element
      // is followed by a blank, the last one too: 1, 2, 10 gives "01 02 10 ".
      std::snprintf(buffer, sizeof buffer, "%.2u ", static_cast<unsigned>(p[i]));
      text += buffer;
    }
    return E_OK;
  }
  const uint16_t width = WidthOf(mType);
  if (width == 0 || mSize < width) return E_NOT_OK;
  switch (mType) {
    case BOOL:
    case uBYTE:
      std::snprintf(buffer, sizeof buffer, "%.2u", static_cast<unsigned>(p[0]));
      break;
    case uSHORT:
      std::snprintf(buffer, sizeof buffer, "%.4u", static_cast<unsigned>(Read<uint16_t>(p)));
      break;
    case uLONG:
      std::snprintf(buffer, sizeof buffer, "%.8u", static_cast<unsigned>(Read<uint32_t>(p)));
      break;
    case BYTE:
      // The sign does not count towards the precision: -5 gives "-05" here and "-0005" as a SHORT.
      std::snprintf(buffer, sizeof buffer, "%.2d", static_cast<int>(Read<int8_t>(p)));
      break;
    case SHORT:
      std::snprintf(buffer, sizeof buffer, "%.4d", static_cast<int>(Read<int16_t>(p)));
      break;
    case LONG:
      std::snprintf(buffer, sizeof buffer, "%.8d", static_cast<int>(Read<int32_t>(p)));
      break;
    case FLOAT:
      std::snprintf(buffer, sizeof buffer, "%f", static_cast<double>(Read<float>(p)));
      break;
    case DOUBLE:
      std::snprintf(buffer, sizeof buffer, "%f", Read<double>(p));
      break;
    default:
      return E_NOT_OK;
  }
  text = buffer;
  return E_OK;
}

VECU_ReturnType VECU_Variable::DeSerialize(const std::string& text) {
  if (mType == uBYTE_ARRAY) {
    if (mLen == 0) return E_NOT_OK;
    if (mSize < mLen && !reSize(mLen)) return E_NOT_OK;
    // One piece per element, up to the next single blank; an empty or
    // missing piece, or one without a number, refuses the whole text.
    std::size_t pos = 0;
    // Turns false once the last piece is taken; later elements then get an empty piece, which
    // ParseInteger refuses. Pieces beyond mLen are never read, so "1 2 3" with mLen 2 stores 1 and
    // 2.
    bool more = true;
    for (uint16_t i = 0; i < mLen; ++i) {
      long long v = 0;
      std::string piece;
      if (more) {
        const std::size_t blank = text.find(' ', pos);
        if (blank == std::string::npos) {
          piece = text.substr(pos);
          more = false;
        } else {
          piece = text.substr(pos, blank - pos);
          pos = blank + 1;
        }
      }
      if (!ParseInteger(piece.c_str(), v)) {
        // Clears the elements already converted as well, so no half-converted array remains.
        std::memset(mAddress, 0, mSize);
        return E_NOT_OK;
      }
      // Keeps the low eight bits: 300 is stored as 44 and -1 as 255.
      mAddress[i] = static_cast<uint8_t>(v);
    }
    return E_OK;
  }
  const uint16_t width = WidthOf(mType);
  // The buffer is renewed before the text is parsed, so a refused text leaves a zero value here,
  // not the previous one.
  if (width == 0 || !reSize(width)) return E_NOT_OK;
  const char* s = text.c_str();
  char* end = nullptr;
  if (mType == FLOAT) {
    const float f = std::strtof(s, &end);
    if (end == s) return E_NOT_OK;
    std::memcpy(mAddress, &f, sizeof f);
    return E_OK;
  }
  if (mType == DOUBLE) {
    const double d = std::strtod(s, &end);
    if (end == s) return E_NOT_OK;
    std::memcpy(mAddress, &d, sizeof d);
    return E_OK;
  }
  // One signed 64-bit parse serves all integer types, since even the largest uLONG, 4294967295,
  // fits. The copy then keeps the type's width: -1 becomes 65535 in a uSHORT.
  long long v = 0;
  if (!ParseInteger(s, v)) return E_NOT_OK;
  // The low-order bytes of the 64-bit value (little-endian host).
  std::memcpy(mAddress, &v, width);
  if (mType == BOOL) mAddress[0] = mAddress[0] != 0 ? 1 : 0;
  return E_OK;
}
