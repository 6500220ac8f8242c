// vecu-tool: a shell's view of a running ECU through its tool server: list the
// devices, show a device's information, actions and events, send an action
// and read an event's state, with values given and shown as text.
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "vecu_ByteOrder.h"
#include "woboECU.h"
#include "woboFormat.h"
#include "woboIPBase.h"

namespace {

enum Exit { kOk = 0, kRefused = 1, kUsage = 2 };

// The commands: the form the usage writes (the name, then the words it
// takes) and what each does.
struct Command {
  const char* form;
  const char* does;
};
const Command kCommands[] = {
    {"devices", "the devices and their ids"},
    {"info DEVICE", "the device's information"},
    {"actions DEVICE", "the device's actions and their parameters"},
    {"events DEVICE", "the device's events: state and request parameters"},
    {"action DEVICE ACTION [VALUE...]", "send an action with one value per parameter"},
    {"state DEVICE EVENT [VALUE...]", "read an event's state, one value per line"},
};

void printUsage(std::FILE* out) {
  std::fputs("usage: vecu-tool [--host HOST] [--port PORT] COMMAND [ARGUMENTS]\n\n", out);
  for (const Command& c : kCommands) std::fprintf(out, "  %-33s%s\n", c.form, c.does);
  std::fputs(
      "\n"
      "DEVICE, ACTION and EVENT are names or ids. Without --port the standard ports\n"
      "17185, 31765 and 26000 are tried. A byte-block value is a list of bytes such\n"
      "as \"1 2 0x10\"; without values a request carries no data.\n",
      out);
}

const char* text(const char* s) { return s != nullptr ? s : ""; }

// An id or a port: decimal digits only, nothing else, at most `limit`; a
// larger number is refused, not wrapped round to a small one.
bool decimal(const char* s, unsigned long limit, unsigned long& out) {
  if (s == nullptr || *s == '\0') return false;
  unsigned long v = 0;
  for (const char* p = s; *p != '\0'; ++p) {
    if (*p < '0' || *p > '9') return false;
    const auto d = static_cast<unsigned long>(*p - '0');
    if (v > (limit - d) / 10) return false;
    v = v * 10 + d;
  }
  out = v;
  return true;
}

// The id a device, action or event is given by, when the text is one.
bool idOf(const char* s, int& id) {
  unsigned long v = 0;
  if (!decimal(s, INT_MAX, v)) return false;
  id = static_cast<int>(v);
  return true;
}

// The causes for which the variable and function access devices answer 2
// to each of their requests; the device does not say which one it was.
struct RefusalCauses {
  const char* item;  // device.action or device.event
  const char* causes;
};
const RefusalCauses kAccessRefusals[] = {
    {"VECU_VarControl.SetVariable", "no such variable, an array, or a value without a number"},
    {"VECU_VarControl.GetVariable", "no such variable, or an array"},
    {"VECU_VarControl.SetArray",
     "no such variable, a variable that is not an array, a count of 0 or beyond the array, fewer elements than "
     "the count, or an empty element or one without a number"},
    {"VECU_VarControl.GetArray",
     "no such variable, a variable that is not an array, or a count of 0 or beyond the array"},
    {"VECU_FunControl.CallFunction",
     "no such function, a number of arguments other than it takes, or an argument without a number"},
};

// What an answer to `item` (device.action or device.event) means. The tool
// sends only to an action or event it found in the device's own listing, so
// a 2 is the device refusing what the request holds, not an unknown id; the
// access devices' causes are named.
std::string resultText(int result, const std::string& item) {
  switch (result) {
    case 2:
      for (const RefusalCauses& r : kAccessRefusals) {
        if (item == r.item) {
          return std::string("the device refused the request's values for a cause it does not name: ") + r.causes;
        }
      }
      return "the device refused the request's values";
    case 3:
      return "refused by the device";
    case 4:
      return "not connected";
    case 5:
      return "send failed";
    case 6:
      return "no reply";
    default:
      return "device error";
  }
}

// 4 to 6: the link failed (not connected, send failed, no reply); the other
// answers are the device's.
bool fromTheLink(int result) { return result >= 4 && result <= 6; }

// Whether `v` is a whole number the parameter's format reads completely: an
// optional sign, then decimal digits, or 0x with hex digits, or 0b with binary
// digits, nothing after them, and within 64 bits (signed ones within the
// signed range); an unsigned parameter takes no negative number (the format
// would read "-5" wrapped round 2^64). The format's own reading stops at the
// first character it cannot use and wraps what does not fit, so "abc" would
// become 0 and "12abc" 12. `magnitude` gets the value without its sign.
bool wholeInteger(const char* v, bool isSigned, const char*& why, uint64_t& magnitude) {
  const char* p = v;
  bool negative = false;
  if (*p == '+' || *p == '-') {
    negative = *p == '-';
    ++p;
  }
  unsigned base = 10;
  if (p[0] == '0' && (p[1] == 'x' || p[1] == 'X')) {
    base = 16;
    p += 2;
  } else if (p[0] == '0' && (p[1] == 'b' || p[1] == 'B')) {
    base = 2;
    p += 2;
  }
  if (*p == '\0') {
    why = "is not a number";
    return false;
  }
  const uint64_t limit = !isSigned ? UINT64_MAX : negative ? uint64_t{1} << 63 : (uint64_t{1} << 63) - 1;
  uint64_t value = 0;
  for (; *p != '\0'; ++p) {
    unsigned d = 0;
    if (*p >= '0' && *p <= '9') {
      d = static_cast<unsigned>(*p - '0');
    } else if (*p >= 'a' && *p <= 'f') {
      d = static_cast<unsigned>(*p - 'a' + 10);
    } else if (*p >= 'A' && *p <= 'F') {
      d = static_cast<unsigned>(*p - 'A' + 10);
    } else {
      d = 99;
    }
    if (d >= base) {
      why = "is not a number";
      return false;
    }
    if (value > (limit - d) / base) {
      why = "is out of range";
      return false;
    }
    value = value * base + d;
  }
  if (negative && !isSigned && value != 0) {
    why = "is negative";
    return false;
  }
  magnitude = value;
  return true;
}

bool wholeInteger(const char* v, bool isSigned, const char*& why) {
  uint64_t magnitude = 0;
  return wholeInteger(v, isSigned, why, magnitude);
}

// The parameter as the usage lists it: its name, or its number from 1.
std::string parameterName(woboFormatElement* e, std::size_t index) {
  if (e->Name() != nullptr && e->Name()[0] != '\0') return e->Name();
  return std::to_string(index + 1);
}

// What a parameter takes: its words, its range or its size.
std::string accepted(woboFormatConstraint* c) {
  std::string out;
  switch (c->Type()) {
    case 'e': {
      const auto* e = dynamic_cast<woboEnumConstraint*>(c);
      out = "one of";
      for (int i = 0; e != nullptr && i < e->Count(); ++i) {
        out += i == 0 ? " " : ", ";
        out += text((*e)[i]);
      }
      return out;
    }
    case 'd': {
      const auto* d = dynamic_cast<woboSignedConstraint*>(c);
      if (d == nullptr) return "a whole number";
      // The limits in force: the format's own, else those of the value size.
      int64_t lo = 0;
      int64_t hi = 0;
      (void)d->Min(lo);
      (void)d->Max(hi);
      return "a whole number from " + std::to_string(lo) + " to " + std::to_string(hi);
    }
    case 'f': {
      const auto* f = dynamic_cast<woboFloatConstraint*>(c);
      double lo = 0;
      double hi = 0;
      char bound[64];
      out = "a number";
      if (f != nullptr && f->Min(lo)) {
        std::snprintf(bound, sizeof bound, " from %g", lo);
        out += bound;
      }
      if (f != nullptr && f->Max(hi)) {
        std::snprintf(bound, sizeof bound, " up to %g", hi);
        out += bound;
      }
      return out;
    }
    case 's': {
      uint16_t n = 0;
      return c->ValSize(n) ? "a text of at most " + std::to_string(n) + " characters" : std::string("a text");
    }
    case 'a': {
      uint16_t n = 0;
      return c->ValSize(n) ? "a list of at most " + std::to_string(n) + " bytes from 0 to 255 such as \"1 2 0x10\""
                           : std::string("a list of bytes from 0 to 255 such as \"1 2 0x10\"");
    }
    default: {
      const auto* u = dynamic_cast<woboUnsignedConstraint*>(c);
      if (u == nullptr) return "a whole number";
      uint64_t lo = 0;
      uint64_t hi = 0;
      (void)u->Min(lo);
      (void)u->Max(hi);
      return "a whole number from " + std::to_string(lo) + " to " + std::to_string(hi);
    }
  }
}

// The length of the UTF-8 sequence that starts at `p` (1 to 4 bytes, each
// continuation byte present and in its range, so no overlong form, no
// surrogate and nothing beyond U+10FFFF), or 0 when the bytes there are not
// valid UTF-8. `code` gets the code point.
std::size_t utf8Sequence(const unsigned char* p, uint32_t& code) {
  const unsigned lead = p[0];
  std::size_t n = 0;
  unsigned lo = 0x80;
  unsigned hi = 0xbf;
  if (lead < 0x80) {
    code = lead;
    return 1;
  }
  if (lead >= 0xc2 && lead <= 0xdf) {
    n = 2;
    code = lead & 0x1fu;
  } else if (lead >= 0xe0 && lead <= 0xef) {
    n = 3;
    code = lead & 0x0fu;
    if (lead == 0xe0) lo = 0xa0;
    if (lead == 0xed) hi = 0x9f;
  } else if (lead >= 0xf0 && lead <= 0xf4) {
    n = 4;
    code = lead & 0x07u;
    if (lead == 0xf0) lo = 0x90;
    if (lead == 0xf4) hi = 0x8f;
  } else {
    return 0;
  }
  for (std::size_t i = 1; i < n; ++i) {
    const unsigned c = p[i];  // a NUL ends the text: it fails the check
    if (c < (i == 1 ? lo : 0x80u) || c > (i == 1 ? hi : 0xbfu)) return 0;
    code = (code << 6) | (c & 0x3fu);
  }
  return n;
}

// The bytes of the character at `p` as a message shows it: a valid UTF-8
// sequence, or a single byte that is not part of one.
std::size_t characterLength(const char* p) {
  uint32_t code = 0;
  const std::size_t n = utf8Sequence(reinterpret_cast<const unsigned char*>(p), code);
  return n != 0 ? n : 1;
}

// A text from the command line as a message quotes it: a line feed shown as
// \n, a carriage return as \r, a tab as \t and any other control character
// (C0, DEL and the C1 code points U+0080 to U+009F) as \xNN, as is every
// byte that is not part of valid UTF-8, so that the message stays one line
// and nothing in it reaches the terminal as a control; other UTF-8 text
// stays as it is.
std::string shown(const char* value) {
  std::string out;
  char escaped[8];
  const auto* p = reinterpret_cast<const unsigned char*>(value);
  while (*p != '\0') {
    uint32_t code = 0;
    const std::size_t n = utf8Sequence(p, code);
    if (n == 0) {
      std::snprintf(escaped, sizeof escaped, "\\x%02x", *p);
      out += escaped;
      ++p;
      continue;
    }
    if (code == '\n') {
      out += "\\n";
    } else if (code == '\r') {
      out += "\\r";
    } else if (code == '\t') {
      out += "\\t";
    } else if (code < 0x20 || (code >= 0x7f && code <= 0x9f)) {
      std::snprintf(escaped, sizeof escaped, "\\x%02x", static_cast<unsigned>(code));
      out += escaped;
    } else {
      out.append(reinterpret_cast<const char*>(p), n);
    }
    p += n;
  }
  return out;
}

// A refused value, with the parameter it was meant for and what that takes.
void refuse(woboFormatElement* e, std::size_t index, const char* value, const std::string& why) {
  std::fprintf(stderr, "vecu-tool: parameter %s: \"%s\" %s; it takes %s\n", parameterName(e, index).c_str(),
               shown(value).c_str(), why.c_str(), accepted(e->Constraint()).c_str());
}

// Each item of a byte list must be a whole number from 0 to 255 in one of
// the number forms; items are separated by blanks and commas, as the format
// reads them. The format itself keeps the low byte of what it reads of an
// item: "300" would be sent as 0x2c, "-1" as 0xff, "abc" and "0x" as 0.
bool wholeBytes(woboFormatElement* e, std::size_t index, const char* value) {
  std::size_t item = 0;
  for (const char* p = value; *p != '\0';) {
    while (*p == ' ' || *p == ',') ++p;
    const char* end = p;
    while (*end != '\0' && *end != ' ' && *end != ',') ++end;
    if (end == p) break;
    ++item;
    const std::string text(p, end);
    const char* why = nullptr;
    uint64_t byte = 0;
    if (wholeInteger(text.c_str(), false, why, byte) && byte > 255) why = "is out of range";
    if (why != nullptr) {
      std::fprintf(stderr, "vecu-tool: parameter %s: item %zu \"%s\" %s; it takes %s\n",
                   parameterName(e, index).c_str(), item, shown(text.c_str()).c_str(), why,
                   accepted(e->Constraint()).c_str());
      return false;
    }
    p = end;
  }
  return true;
}

bool wholeFloat(const char* v, const char*& why) {
  char* end = nullptr;
  errno = 0;
  const double d = std::strtod(v, &end);
  if (end == v || *end != '\0' || std::isnan(d)) {
    why = "is not a number";
    return false;
  }
  if (errno == ERANGE || std::isinf(d)) {
    why = "is out of range";
    return false;
  }
  return true;
}

// Every numeric value and every item of a byte list must be read completely;
// a value the format would read only in part is refused with the parameter it
// was meant for. A line feed would end a value in the request text and start
// the next parameter's, so no value may hold one.
bool wholeValues(woboFormatString& format, const std::vector<const char*>& values) {
  woboFormatElement* e = format.FirstDataElement();
  for (std::size_t i = 0; i < values.size() && e != nullptr; ++i, e = e->Next()) {
    const char type = e->Constraint()->Type();
    const char* why = nullptr;
    bool ok = true;
    if (std::strchr(values[i], '\n') != nullptr) {
      ok = false;
      why = "holds a line feed";
    } else if (type == 'a') {
      if (!wholeBytes(e, i, values[i])) return false;
    } else if (type == 'd') {
      ok = wholeInteger(values[i], true, why);
    } else if (type == 'f') {
      ok = wholeFloat(values[i], why);
    } else if (type != 's' && type != 'e') {
      ok = wholeInteger(values[i], false, why);
    }
    if (!ok) {
      refuse(e, i, values[i], why);
      return false;
    }
  }
  return true;
}

// The request text: one value per parameter, each ended by a line feed; byte
// blocks given as lists of numbers become blob texts. `pieces` gets each
// value's own text.
bool requestText(woboFormatString& format, const std::vector<const char*>& values, std::string& out,
                 std::vector<std::string>& pieces) {
  woboFormatElement* e = format.FirstDataElement();
  for (std::size_t i = 0; i < values.size(); ++i) {
    const char* v = values[i];
    const std::size_t start = out.size();
    std::size_t blobLen = 0;
    if (e != nullptr && e->Constraint()->Type() == 'a' && !woboIsBlobText(v, std::strlen(v), blobLen)) {
      woboFormatConstraint* c = e->Constraint();
      c->EmbeddedTransactionStart();
      std::size_t n = 0;
      const char* blob = c->SetEmbeddedValue(v, std::strlen(v)) ? c->GetEmbeddedValueAsString(n) : nullptr;
      if (blob == nullptr) {
        c->EmbeddedTransactionRollback();
        refuse(e, i, v, "refused (too much data)");
        return false;
      }
      out.append(blob, n);
      c->EmbeddedTransactionRollback();
    } else {
      out += v;
    }
    pieces.emplace_back(out, start);
    if (i + 1 < values.size()) out += '\n';
    if (e != nullptr) e = e->Next();
  }
  return true;
}

// Converts each value on its own with its parameter's format, so that a
// refusal names the parameter, the value and what the parameter takes, with
// the format's own reason ("bad value", "too big" ...).
// `sizes` gets each value's payload bytes.
bool eachValueFits(woboFormatString& format, const std::vector<const char*>& values,
                   const std::vector<std::string>& pieces, std::vector<std::size_t>& sizes) {
  woboFormatElement* e = format.FirstDataElement();
  for (std::size_t i = 0; i < pieces.size() && e != nullptr; ++i, e = e->Next()) {
    woboFormatConstraint* c = e->Constraint();
    const std::string& piece = pieces[i];
    try {
      const std::size_t size = c->DataSize(piece.data(), piece.size());
      std::vector<woboByte> scratch(size + 1);
      (void)c->StringToData(scratch.data(), piece.data(), piece.size());
      sizes.push_back(size);
    } catch (const woboFormatException& x) {
      refuse(e, i, values[i], std::string("refused (") + x.what() + ")");
      return false;
    }
  }
  return true;
}

// A request longer than one link message can carry is not sent (the link
// would only answer "send failed"): the message names the value that takes
// the most of it, with its start, its size and the limit.
void refuseTooLong(woboFormatString& format, const std::vector<const char*>& values,
                   const std::vector<std::size_t>& sizes, std::size_t total) {
  std::size_t largest = 0;
  for (std::size_t i = 1; i < sizes.size(); ++i) {
    if (sizes[i] > sizes[largest]) largest = i;
  }
  woboFormatElement* e = format.FirstDataElement();
  for (std::size_t i = 0; i < largest && e != nullptr; ++i) e = e->Next();
  const char* value = values[largest];
  // Its size as the user wrote it: items of a byte list, else characters as
  // a message shows them.
  std::size_t count = 0;
  const char* unit = "characters";
  std::size_t blobLen = 0;
  if (e != nullptr && e->Constraint()->Type() == 'a' && !woboIsBlobText(value, std::strlen(value), blobLen)) {
    unit = "items";
    for (const char* p = value; *p != '\0';) {
      while (*p == ' ' || *p == ',') ++p;
      if (*p == '\0') break;
      ++count;
      while (*p != '\0' && *p != ' ' && *p != ',') ++p;
    }
  } else {
    for (const char* p = value; *p != '\0'; p += characterLength(p)) ++count;
  }
  // Its first 20 characters.
  std::size_t cut = 0;
  for (std::size_t chars = 0; value[cut] != '\0' && chars < 20; ++chars) cut += characterLength(value + cut);
  const std::string start = shown(std::string(value, cut).c_str()) + (value[cut] != '\0' ? "..." : "");
  const std::string name = e != nullptr ? parameterName(e, largest) : std::to_string(largest + 1);
  std::fprintf(stderr,
               "vecu-tool: parameter %s: \"%s\" (%zu %s) is too long: the request would carry %zu bytes, and a "
               "request carries at most %zu\n",
               name.c_str(), start.c_str(), count, unit, total, RTVECU_MAX_DATA);
}

// One value per parameter: a missing value names the first parameter without
// one, an extra value says how many were given; both say how many values
// `item` (device.action or device.event) takes and which.
bool valueCountFits(const std::string& item, woboFormatString& format, const std::vector<const char*>& values) {
  std::vector<woboFormatElement*> params;
  for (woboFormatElement* e = format.FirstDataElement(); e != nullptr; e = e->Next()) params.push_back(e);
  if (values.size() == params.size()) return true;
  std::string takes = item + " takes ";
  if (params.empty()) {
    takes += "none";
  } else {
    takes += std::to_string(params.size()) + (params.size() == 1 ? " value (" : " values (");
    for (std::size_t i = 0; i < params.size(); ++i) takes += (i == 0 ? "" : ", ") + parameterName(params[i], i);
    takes += ")";
  }
  if (values.size() < params.size()) {
    const std::size_t i = values.size();
    std::fprintf(stderr, "vecu-tool: parameter %s: no value given; %s\n", parameterName(params[i], i).c_str(),
                 takes.c_str());
  } else {
    std::fprintf(stderr, "vecu-tool: too many values (%zu given); %s\n", values.size(), takes.c_str());
  }
  return false;
}

// The payload for the values; false (with a message) when they do not fit.
// Without values a request carries no data.
bool payload(const std::string& item, woboFormatString& format, const std::vector<const char*>& values,
             std::vector<woboByte>& data) {
  data.clear();
  if (values.empty()) return true;
  if (!valueCountFits(item, format, values)) return false;
  if (!wholeValues(format, values)) return false;
  std::string request;
  std::vector<std::string> pieces;
  if (!requestText(format, values, request, pieces)) return false;
  std::vector<std::size_t> sizes;
  if (!eachValueFits(format, values, pieces, sizes)) return false;
  woboByte initial[64];
  std::size_t length = sizeof(initial);
  try {
    woboByte* bytes = format.StringToData(request.data(), request.size(), initial, length);
    data.assign(bytes, bytes + length);
    if (bytes != initial) delete[] bytes;
  } catch (const woboFormatException& e) {
    std::fprintf(stderr, "vecu-tool: bad values: %s\n", e.what());
    return false;
  }
  if (data.size() > RTVECU_MAX_DATA) {
    refuseTooLong(format, values, sizes, data.size());
    return false;
  }
  return true;
}

std::string hexBytes(const woboByte* data, std::size_t length) {
  std::string s;
  char b[8];
  for (std::size_t i = 0; i < length; ++i) {
    std::snprintf(b, sizeof(b), i == 0 ? "0x%02x" : " 0x%02x", data[i]);
    s += b;
  }
  return s;
}

// Each state parameter's value as text; byte blocks as lists of bytes.
// `why` gets the format's reason when the data cannot be shown.
bool renderValues(woboFormatString& format, const woboByte* data, std::size_t length, std::vector<std::string>& out,
                  std::string& why) {
  std::vector<char> buffer(WOBO_MAX_TEXT + 1);
  std::size_t pos = 0;
  try {
    for (woboFormatElement* e = format.FirstDataElement(); e != nullptr; e = e->Next()) {
      std::size_t n = WOBO_MAX_TEXT;
      const std::size_t consumed = e->Constraint()->DataToString(buffer.data(), n, length - pos, data + pos);
      std::size_t blobLen = 0;
      if (e->Constraint()->Type() == 'a' && woboIsBlobText(buffer.data(), n, blobLen)) {
        out.push_back(hexBytes(reinterpret_cast<const woboByte*>(buffer.data()) + WOBO_BLOB_HEADER, blobLen));
      } else {
        out.emplace_back(buffer.data(), n);
      }
      pos += consumed < length - pos ? consumed : length - pos;
      if (pos >= length) break;
    }
  } catch (const woboFormatException& e) {
    why = e.what();
    return false;
  }
  return true;
}

// One line per state parameter.
bool render(woboFormatString& format, const woboByte* data, std::size_t length, std::string& out) {
  if (!format.HasData()) {
    out = hexBytes(data, length);
    return true;
  }
  std::vector<std::string> values;
  std::string why;
  if (!renderValues(format, data, length, values, why)) {
    std::fprintf(stderr, "vecu-tool: cannot show the state: %s\n", why.c_str());
    return false;
  }
  for (std::size_t i = 0; i < values.size(); ++i) out += (i == 0 ? "" : "\n") + values[i];
  return true;
}

// The device that records why `d` refuses: `d` itself when it has a "DET"
// event, else the nearest one up its chain of "_Parent" events that has one
// (a child device's refusals are recorded by its parent); null when none does.
woboECUDevice* reasonRecorder(woboECU& ecu, woboECUDevice* d) {
  for (int hops = 0; d != nullptr && hops < 8; ++hops) {
    if (d->Events()["DET"] != nullptr) return d;
    woboECUDeviceEvent* parent = d->Events()["_Parent"];
    if (parent == nullptr || parent->GetState() != 0) return nullptr;
    // The parent's id, least significant byte first, in one to four bytes
    // (the simulated drivers' child devices send two).
    const std::size_t length = parent->LastLen();
    if (length == 0 || length > 4) return nullptr;
    const uint64_t parentId = vecu::ReadLe(reinterpret_cast<const uint8_t*>(parent->LastState()), length);
    if (parentId >= ecu.Count()) return nullptr;
    d = ecu[static_cast<int>(parentId)];
  }
  return nullptr;
}

// The record of why a device refused, as it stood before a request: that of
// the device's reason recorder (its "DET" event), read again after a
// refusal. Only a record that changed across the request can be this
// refusal's reason; an unchanged one is an earlier request's, or nothing.
struct ReasonRecord {
  woboECUDevice* recorder = nullptr;
  woboECUDeviceEvent* event = nullptr;
  std::string before;
};

// Reads the record before a request that may be refused; nothing to compare
// when the device has no recorder or the record cannot be read. A request
// sent without the values it takes is reported without a reason (below), so
// it needs none.
ReasonRecord readReasonRecord(woboECU& ecu, woboECUDevice& d, woboFormatString& format,
                              const std::vector<const char*>& values) {
  ReasonRecord r;
  if (values.empty() && format.FirstDataElement() != nullptr) return r;
  woboECUDevice* recorder = reasonRecorder(ecu, &d);
  if (recorder == nullptr) return r;
  woboECUDeviceEvent* det = recorder->Events()["DET"];
  if (det->GetState() != 0) return r;
  r.recorder = recorder;
  r.event = det;
  r.before.assign(det->LastState() != nullptr ? det->LastState() : "", det->LastLen());
  return r;
}

// What the recorder recorded for this refusal, as "Name value" pairs, when
// its record changed across the request; empty otherwise (also when the
// record cannot be read or shown).
std::string recordedReason(ReasonRecord& r) {
  if (r.event == nullptr || r.event->GetState() != 0) return "";
  const std::string after(r.event->LastState() != nullptr ? r.event->LastState() : "", r.event->LastLen());
  if (after == r.before) return "";
  std::vector<std::string> values;
  std::string why;
  if (!renderValues(r.event->FormatOut(), reinterpret_cast<const woboByte*>(after.data()), after.size(), values, why)) {
    return "";
  }
  std::string reason;
  woboFormatElement* e = r.event->FormatOut().FirstDataElement();
  for (std::size_t i = 0; i < values.size() && e != nullptr; ++i, e = e->Next()) {
    reason += (i == 0 ? "" : ", ") + parameterName(e, i) + " " + shown(values[i].c_str());
  }
  return reason;
}

// A request the device did not carry out. A request sent without values
// that takes some is reported as missing its first value, whatever the
// device answered: without data the device cannot say anything more
// precise. A failed link (4 to 6) is reported as such. Otherwise the answer
// is named, and where a refusal (3) changed the record of the device that
// records why, the line shows what it recorded.
int report(const char* what, const std::string& item, woboFormatString& format, const std::vector<const char*>& values,
           int result, ReasonRecord& record) {
  if (values.empty() && format.FirstDataElement() != nullptr && !fromTheLink(result)) {
    (void)valueCountFits(item, format, values);
    return kRefused;
  }
  std::string why;
  if (result == 3) {
    const std::string reason = recordedReason(record);
    if (!reason.empty()) why = std::string("; ") + record.recorder->Name() + " recorded why: " + reason;
  }
  std::fprintf(stderr, "vecu-tool: %s %s answered %d (%s)%s\n", what, item.c_str(), result,
               resultText(result, item).c_str(), why.c_str());
  return kRefused;
}

woboECUDevice* findDevice(woboECU& ecu, const char* name) {
  woboECUDevice* d = ecu[name];
  int id = 0;
  if (d == nullptr && idOf(name, id)) d = ecu[id];
  if (d == nullptr) std::fprintf(stderr, "vecu-tool: no device %s\n", shown(name).c_str());
  return d;
}

int listDevices(woboECU& ecu) {
  for (int i = 0; i < ecu.Count(); ++i) std::printf("%d %s\n", i, ecu[i]->Name());
  return kOk;
}

int showInfo(woboECUDevice& d) {
  const woboOptStringlist& info = d.DeviceInfo();
  if (info.Count() == 0) {
    std::fprintf(stderr, "vecu-tool: no information for %s\n", d.Name());
    return kRefused;
  }
  for (int i = 0; i < info.Count(); ++i) {
    std::printf("%s=%s\n", text(info[i]->m_Name.Value()), text(info[i]->m_Value.Value()));
  }
  return kOk;
}

int showActions(woboECUDevice& d) {
  woboECUDeviceActions& actions = d.Actions();
  for (int id = 1; id <= actions.Count(); ++id) {
    woboECUDeviceAction* a = actions[id];
    std::printf("%d %s\n", id, a->Name());
    if (a->FormatIn().HasData()) std::printf("%s\n", a->FormatIn().ParamStr("  "));
  }
  return kOk;
}

int showEvents(woboECUDevice& d) {
  woboECUDeviceEvents& events = d.Events();
  for (int id = 1; id <= events.Count(); ++id) {
    woboECUDeviceEvent* e = events[id];
    std::printf("%d %s\n", id, e->Name());
    if (e->FormatOut().HasData()) std::printf("%s\n", e->FormatOut().ParamStr("  state "));
    if (e->FormatIn().HasData()) std::printf("%s\n", e->FormatIn().ParamStr("  request "));
  }
  return kOk;
}

int sendAction(woboECU& ecu, woboECUDevice& d, const char* name, const std::vector<const char*>& values) {
  woboECUDeviceAction* a = d.Actions()[name];
  int id = 0;
  if (a == nullptr && idOf(name, id)) a = d.Actions()[id];
  if (a == nullptr) {
    std::fprintf(stderr, "vecu-tool: %s has no action %s\n", d.Name(), shown(name).c_str());
    return kUsage;
  }
  const std::string item = std::string(d.Name()) + "." + a->Name();
  std::vector<woboByte> data;
  if (!payload(item, a->FormatIn(), values, data)) return kRefused;
  ReasonRecord record = readReasonRecord(ecu, d, a->FormatIn(), values);
  const int result = data.empty() ? a->SendAction() : a->SendAction(data.data(), data.size());
  return result == 0 ? kOk : report("action", item, a->FormatIn(), values, result, record);
}

int readState(woboECU& ecu, woboECUDevice& d, const char* name, const std::vector<const char*>& values) {
  woboECUDeviceEvent* e = d.Events()[name];
  int id = 0;
  if (e == nullptr && idOf(name, id)) e = d.Events()[id];
  if (e == nullptr) {
    std::fprintf(stderr, "vecu-tool: %s has no event %s\n", d.Name(), shown(name).c_str());
    return kUsage;
  }
  const std::string item = std::string(d.Name()) + "." + e->Name();
  std::vector<woboByte> data;
  if (!payload(item, e->FormatIn(), values, data)) return kRefused;
  ReasonRecord record = readReasonRecord(ecu, d, e->FormatIn(), values);
  const int result = data.empty() ? e->GetState() : e->GetState(data.data(), data.size());
  if (result != 0) return report("state", item, e->FormatIn(), values, result, record);
  std::string out;
  if (!render(e->FormatOut(), reinterpret_cast<const woboByte*>(e->LastState()), e->LastLen(), out)) {
    return kRefused;
  }
  std::printf("%s\n", out.c_str());
  return kOk;
}

// A command line the tool cannot read: what it could not read, then the usage.
int badCommandLine(const std::string& what) {
  std::fprintf(stderr, "vecu-tool: bad command line: %s\n", what.c_str());
  printUsage(stderr);
  return kUsage;
}

// Checks the arguments after the command against its form: a missing word is
// named by the form's word for it, an extra argument by its text.
int commandArguments(const std::string& command, const std::vector<const char*>& args) {
  for (const Command& c : kCommands) {
    std::vector<std::string> words;  // the name, then the words it takes
    std::istringstream form(c.form);
    for (std::string word; form >> word;) words.push_back(word);
    if (words[0] != command) continue;
    const bool takesValues = words.back() == "[VALUE...]";
    const std::size_t needed = words.size() - 1 - (takesValues ? 1 : 0);
    if (args.size() < needed) {
      return badCommandLine("no " + words[args.size() + 1] + " given (" + c.form + ")");
    }
    if (!takesValues && args.size() > needed) {
      return badCommandLine("unexpected " + shown(args[needed]) + " (" + c.form + ")");
    }
    return kOk;
  }
  return badCommandLine("unknown command " + shown(command.c_str()));
}

}  // namespace

// vecu-tool: reads the options (--host, --port) and the command, finds the
// tool server by probing, connects to the ECU behind it, then lists devices,
// shows a device's info, actions or events, sends an action or reads a state.
// A bad command line or an unreachable ECU ends with the usage status.
int main(int argc, char** argv) {
  const char* host = nullptr;
  int port = 0;
  int i = 1;
  // Everything before the command that starts with "-" is an option.
  for (; i < argc && argv[i][0] == '-'; ++i) {
    const std::string opt = argv[i];
    if (opt == "--help") {
      printUsage(stdout);
      return kOk;
    }
    // "--key=value" or "--key value".
    const char* key = nullptr;
    const char* value = nullptr;
    for (const char* k : {"--host", "--port"}) {
      const std::size_t n = std::strlen(k);
      if (opt.compare(0, n, k) != 0 || (opt.size() > n && opt[n] != '=')) continue;
      key = k;
      if (opt.size() > n) {
        value = argv[i] + n + 1;
      } else if (i + 1 < argc) {
        value = argv[++i];
      }
    }
    if (key == nullptr) return badCommandLine("unknown option " + shown(argv[i]));
    if (value == nullptr) return badCommandLine(std::string(key) + " needs a value");
    if (std::strcmp(key, "--host") == 0) {
      host = value;
    } else {
      unsigned long n = 0;
      if (!decimal(value, 65535, n) || n == 0) {
        std::fprintf(stderr, "vecu-tool: bad port %s\n", shown(value).c_str());
        return kUsage;
      }
      port = static_cast<int>(n);
    }
  }
  if (i >= argc) return badCommandLine("no command given");
  const std::string command = argv[i++];
  const std::vector<const char*> args(argv + i, argv + argc);
  if (commandArguments(command, args) != kOk) return kUsage;

  // Find the tool server (probed with an echo), then talk to the ECU behind it.
  woboServerLinkClient server;
  // Nothing can start a tool server from here (it lives in the ECU process),
  // so the link is probed without asking for the automatic start.
  if (!server.Connect(host, port, false)) {
    const std::string where = shown(text(host ? host : woboStandardHostName()));
    if (port != 0) {
      std::fprintf(stderr, "vecu-tool: no tool server answers on %s port %d\n", where.c_str(), port);
    } else {
      std::fprintf(stderr, "vecu-tool: no tool server answers on %s ports 17185, 31765, 26000\n", where.c_str());
    }
    return kUsage;
  }
  const int ecuPort = server.RemotePort();
  server.Disconnect();
  woboDiagnosticLinkClient link;
  if (!link.Connect(host, ecuPort)) {
    std::fprintf(stderr, "vecu-tool: cannot connect to port %d\n", ecuPort);
    return kUsage;
  }
  woboECU ecu;
  if (ecu.Load(&link) == 0) {
    std::fprintf(stderr, "vecu-tool: the ECU did not list its devices\n");
    return kUsage;
  }
  if (command == "devices") return listDevices(ecu);
  woboECUDevice* d = findDevice(ecu, args[0]);
  if (d == nullptr) return kUsage;
  if (command == "info") return showInfo(*d);
  if (command == "actions") return showActions(*d);
  if (command == "events") return showEvents(*d);
  const std::vector<const char*> values(args.begin() + 2, args.end());
  if (command == "action") return sendAction(ecu, *d, args[1], values);
  return readState(ecu, *d, args[1], values);
}
