// The client's text toolkit and the parameter formats.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "woboFormat.h"
#include "woboText.h"

namespace {

using Bytes = std::vector<woboByte>;

// Prints n bytes as two-digit uppercase hex with a blank before each one but the first, so three
// bytes read "01 02 10" and zero bytes give an empty string.
std::string hex(const woboByte* data, std::size_t n) {
  std::string s;
  // Room for the longest piece: a blank, two digits and the NUL.
  char b[4];
  for (std::size_t i = 0; i < n; ++i) {
    std::snprintf(b, sizeof(b), i == 0 ? "%02X" : " %02X", data[i]);
    s += b;
  }
  return s;
}

// Reverses hex() by taking two digits at every third position: "FF 00" is read at 0 and 3. The
// character in between is skipped without a check, and std::stoul throws if a pair does not start
// with a number.
Bytes unhex(const std::string& text) {
  Bytes b;
  for (std::size_t i = 0; i < text.size(); i += 3) {
    b.push_back(static_cast<woboByte>(std::stoul(text.substr(i, 2), nullptr, 16)));
  }
  return b;
}

// Builds the text form of a blob: "Blob", two NULs, the data length in two bytes with the low one
// first, then the data. Three data bytes therefore give 4 + 2 + 2 + 3 = 11 characters. Two length
// bytes hold at most 65535, so data must not be longer.
std::string blob(const std::string& data) {
  // The explicit 6 is needed because a string built from the bare literal would end at its first
  // NUL.
  std::string s("Blob\0\0", 6);
  s += static_cast<char>(data.size() & 0xFF);
  s += static_cast<char>(data.size() >> 8);
  return s + data;
}

// The payload for `text`, or the error message.
std::string encode(const char* format, const std::string& text) {
  woboFormatString f;
  f.Assign(format, std::strlen(format));
  std::size_t length = 0;
  try {
    // With no buffer and a length of 0, StringToData has to allocate one. It then belongs to the
    // caller, hence the delete[] once the bytes are printed.
    woboByte* data = f.StringToData(text.data(), text.size(), nullptr, length);
    std::string out = hex(data, length);
    delete[] data;
    return out;
  } catch (const woboFormatException& e) {
    return std::string("error: ") + e.what();
  }
}

// The text for `bytes`, or the error message.
std::string decode(const char* format, const Bytes& bytes) {
  woboFormatString f;
  f.Assign(format, std::strlen(format));
  std::vector<char> text(WOBO_MAX_TEXT + 1);
  // The length goes in as the capacity of the buffer and comes back as the number of characters
  // written.
  std::size_t length = text.size();
  try {
    f.DataToString(text.data(), length, bytes.size(), bytes.data());
    // Built from pointer and length because blob texts contain NULs, which would cut a plain C
    // string short.
    return std::string(text.data(), length);
  } catch (const woboFormatException& e) {
    return std::string("error: ") + e.what();
  }
}

TEST(ClientNumbers, ParsingAndPrinting) {
  struct Case {
    const char* text;
    std::size_t length;
    uint64_t value;
  } cases[] = {
      {"1234", 4, 1234},       {"1234", 2, 12},      {"0x1aF", 5, 0x1AF},      {"0X10", 4, 16},
      {"0b101", 5, 5},         {"0B11", 4, 3},       {"-1", 2, ~uint64_t{0}},  {"+7", 2, 7},
      {"12ab", 4, 12},         {" 5", 2, 0},         {"0x", 2, 0},             {"0b102", 5, 2},
      {"18446744073709551617", 20, 1},  // modulo 2^64
  };
  // The length bounds the parse, not the NUL: "1234" with length 2 is 12. Parsing stops at the
  // first character that does not fit, so "0b102" gives 0b10 = 2, and a leading blank gives 0. The
  // last case is 2^64 + 1, which wraps to 1.
  for (const auto& c : cases) EXPECT_EQ(woboToUInt64(c.text, c.length), c.value) << c.text;
  // Nine hex digits need more than 32 bits; the low 32 remain, so the leading 1 is lost.
  EXPECT_EQ(woboToUInt("0x123456789", 11), 0x23456789u);
  EXPECT_EQ(woboToSInt64("-32769", 6), -32769);
  // The five characters are "2.5e1", so the exponent counts and "xyz" is not looked at.
  EXPECT_DOUBLE_EQ(woboToDouble("2.5e1xyz", 5), 25.0);
  EXPECT_DOUBLE_EQ(woboToDouble("1.25", 3), 1.2);

  // No size is passed to woboUtoA, so the buffer must be large enough for the longest output. In
  // binary that is "0b", 64 digits and the NUL, 67 characters.
  char text[80];
  // The result counts the characters without the NUL: "0xFF" is 4.
  EXPECT_EQ(woboUtoA(255, text, 'x'), 4u);
  EXPECT_STREQ(text, "0xFF");
  woboUtoA(5, text, 'b');
  EXPECT_STREQ(text, "0b101");
  woboUtoA(0, text, 'x');
  EXPECT_STREQ(text, "0x0");
  woboUtoA(0, text, 'b');
  EXPECT_STREQ(text, "0b0");
  woboUtoA(~uint64_t{0}, text, 'u');
  EXPECT_STREQ(text, "18446744073709551615");

  // The result is the length of the first entry. It ends at the given separator, at a newline even
  // if that is not the separator, or at the limit passed as third argument.
  EXPECT_EQ(wobo_extract_option("abc;def", ';'), 3u);
  EXPECT_EQ(wobo_extract_option("ab\ncd", ';'), 2u);
  EXPECT_EQ(wobo_extract_option("abcdef", ';', 4), 4u);
  // Copies three characters and adds a NUL. The string has to go back through wobo_free_string.
  char* s = wobo_alloc_string("abcdef", 3);
  EXPECT_STREQ(s, "abc");
  wobo_free_string(s);
  // A null source still yields a buffer for two characters, closed with a NUL at index 2.
  s = wobo_alloc_string(nullptr, 2);
  EXPECT_EQ(s[2], '\0');
  wobo_free_string(s);
}

TEST(ClientText, BufferReuseAndLists) {
  woboText t;
  EXPECT_EQ(t.Value(), nullptr);
  t.Value("hello");
  // The address is kept to tell a reused buffer from a newly allocated one.
  const char* buffer = t.Value();
  t.Value("hi");
  EXPECT_EQ(t.Value(), buffer);  // reused: it fits
  t.Append(" there");
  EXPECT_STREQ(t.Value(), "hi there");
  EXPECT_EQ(t.StrLen(), 8u);
  // Offset 3 of "hi there" is "there". Source and destination overlap, so the old content must not
  // be released or overwritten before it has been copied.
  t.Value(t.Value() + 3, 5);  // from its own buffer
  EXPECT_STREQ(t.Value(), "there");
  t.Clear();
  // Clearing leaves an empty string, whereas a text that was never set has a null Value().
  EXPECT_EQ(t.StrLen(), 0u);
  EXPECT_STREQ(t.Value(), "");
  // The temporary string is gone after this statement, so the checks below hold only if the text
  // took a copy.
  t.Value(std::string("a\0b", 3).data(), 3);  // any bytes
  EXPECT_EQ(t.StrLen(), 3u);
  EXPECT_EQ(t.Value()[2], 'b');

  woboStringlist list;
  list.Assign("a||b", '|');
  EXPECT_EQ(list.Count(), 1);  // ends at the first empty entry
  // A newline separates entries just as the given '|' does, which makes four entries here.
  list.Assign("Paused|Auto\nDirected|IdleTicked", '|');
  ASSERT_EQ(list.Count(), 4);
  EXPECT_STREQ(list[2]->Value(), "Directed");
  // An index outside 0 to Count() - 1, negative ones included, gives null instead of reading past
  // the list.
  EXPECT_EQ(list[4], nullptr);
  EXPECT_EQ(list[-1], nullptr);
  EXPECT_EQ(list["IdleTicked"], 3);
  // Names must match in full: "Idle" is only the start of "IdleTicked" and is not found.
  EXPECT_EQ(list["Idle"], -1);
  list.Unassign();
  EXPECT_EQ(list.Count(), 0);

  woboOptStringlist opts;
  // A line is split at its first "=", so the second value keeps its own "=". A line without one
  // becomes a name with an empty value.
  opts.Assign("Type=SystemClock\nAction Scale=Change the tick = duration\nNoValue\n\nVersion=5.5.8");
  ASSERT_EQ(opts.Count(), 3);  // ends at the empty line
  EXPECT_STREQ(opts["Type"].Value(), "SystemClock");
  EXPECT_STREQ(opts["Action Scale"].Value(), "Change the tick = duration");
  EXPECT_STREQ(opts[2]->m_Name.Value(), "NoValue");
  EXPECT_STREQ(opts[2]->m_Value.Value(), "");
  // "Version" comes after the empty line and was not taken in. Looking up an absent name gives an
  // empty text, while an index past the end gives null.
  EXPECT_EQ(opts["Version"].StrLen(), 0u);
  EXPECT_EQ(opts[3], nullptr);
}

// Text to payload and payload to text, with the checks of each type.
TEST(ClientFormat, ConversionTable) {
  struct Case {
    const char* format;
    bool toData;         // text -> bytes, else bytes -> text
    std::string input;   // text, or bytes as hex
    std::string expect;  // bytes as hex, or text, or "error: <message>"
  };
  // Multi-byte values are stored low byte first, so 100 in 16 bits is "64 00". In "%u:8" the text
  // "-1" wraps to 2^64 - 1 before the range check, which is why it is too big and not too low.
  // "%f:16" holds a signed 16-bit integer: -3 is 0xFFFD, stored as "FD FF". Enumerations store the
  // index of the name, in four bytes unless a size is given.
  const std::vector<Case> cases = {
      // unsigned: range by value size, values wrap before the check
      {"%u:8", true, "256", "error: too big"},
      {"%u:8", true, "0x1F", "1F"},
      {"%u:8", true, "-1", "error: too big"},
      {"%u", true, "4294967295", "FF FF FF FF"},
      {"%u", true, "4294967296", "error: too big"},
      {"%u:64", true, "0xFFFFFFFFFFFFFFFF", "FF FF FF FF FF FF FF FF"},
      {"%u", true, "", "error: no data"},
      {"%u", true, "5\n6", "error: Too much data"},
      {"%u:8;1;100", true, "0", "error: too low"},
      {"%u:16;0;100;", true, "101", "error: too big"},  // a trailing ";" changes nothing
      {"%u:16;0;100;", true, "100", "64 00"},
      {"%x:16", true, "0x1g", "01 00"},  // stops at the first character that does not fit
      {"%u:8,%u:8", true, "1\n2\n", "01 02"},
      {"%u:8,%u:8", true, "1", "error: no data"},
      {"%u:16!4", true, "1", "01 00 00 00"},  // store size beyond the value
      {"%x", false, "FF 00 00 00", "0xFF"},
      {"%b", false, "05 00 00 00", "0b101"},
      {"%u:16,%u:8", false, "01 00 02", "1\n2"},
      {"%u", false, "05 00", "5"},      // a short source is read as far as it goes
      {"%u:8,%u:8", false, "07", "7"},  // the walk ends with the source
      // signed
      {"%d:16", true, "-32769", "error: too low"},
      {"%d:16", true, "-32768", "00 80"},
      {"%d:8", true, "128", "error: too big"},
      {"%d", true, "-2", "FE FF FF FF"},
      {"%d:16", false, "FF FF", "-1"},
      {"%d:8", false, "80", "-128"},
      // float
      {"%f:32", true, "1.5", "00 00 C0 3F"},
      {"%f", true, "-2", "00 00 00 00 00 00 00 C0"},
      {"%f:64;0;1", true, "2", "error: too big"},
      {"%f:16", true, "-3", "FD FF"},
      {"%f", false, "00 00 00 00 00 00 04 40", "2.5"},
      {"%f:32", false, "00 00 C0 3F", "1.5"},
      {"%f:16", false, "FD FF", "-3"},
      // strings: fixed length, or the rest of the text with its NUL
      {"%s:4", true, "abcde", "error: data too big"},
      {"%s:4", true, "ab", "61 62 00 00"},
      {"%s:2,%u:8", true, "ab\n9", "61 62 09"},
      {"%u:16 Length{},%s VarName{}", true, "3\nabc", "03 00 61 62 63 00"},
      {"%s", true, "a\nb", "61 0A 62 00"},
      {"%s", false, "61 62 63 00", "abc"},
      {"%s:4,%u:8", false, "61 62 00 00 05", "ab\n5"},
      {"%u:8,%s", false, "01 68 69", "1\nhi"},  // no NUL: up to the end of the source
      // enumerations
      {"Off|On", true, "On", "01 00 00 00"},
      {"Off|On", true, "on", "error: bad value"},
      {"Off|On", true, "", "error: no data"},
      {"Off|On:8", true, "On", "01"},
      {"Off|On", false, "01 00 00 00", "On"},
      {"Off|On", false, "02 00 00 00", "error: bad value"},
      // blobs travel as blob texts
      {"%a", true, blob("\x01\x02\x03"), "01 02 03"},
      {"%a:4", true, blob("\x01\x02"), "01 02 00 00"},
      {"%a:4", true, blob("12345"), "error: too much data"},
      {"%a", true, "12", "error: no data"},
      {"%a:2,%u:8", true, blob("\x01\x02") + "\n7", "01 02 07"},
      {"%a", false, "01 02 03", blob("\x01\x02\x03")},
      {"%a:2,%u:8", false, "01 02 09", blob("\x01\x02") + "\n9"},
  };
  for (const auto& c : cases) {
    // Errors come back as text from both helpers, so a refused input is compared just like a
    // converted one.
    const std::string got = c.toData ? encode(c.format, c.input) : decode(c.format, unhex(c.input));
    EXPECT_EQ(got, c.expect) << c.format << (c.toData ? " from text " : " from bytes ") << c.input;
  }
}

TEST(ClientFormat, ElementsOptionsAndUsage) {
  woboFormatString f;
  EXPECT_EQ(f.FirstDataElement(), nullptr);
  // The four parameters cover a range with name and description, a bare type, a named enumeration,
  // and a string with its own store size.
  const char* format = "%u:8;1;100 Level{Level, in percent},%x,Off|On State{},%s:20!24;3";
  f.Assign(format, std::strlen(format));
  woboFormatElement* e = f.FirstDataElement();
  ASSERT_NE(e, nullptr);
  EXPECT_STREQ(e->Text(), "%u:8;1;100");
  EXPECT_STREQ(e->Name(), "Level");
  EXPECT_STREQ(e->Description(), "Level, in percent");  // a comma inside {} stays
  // The cast is unchecked. It is valid because this element is "%u"; for the others Type() tells
  // which constraint is behind the pointer.
  auto* u = static_cast<woboUnsignedConstraint*>(e->Constraint());
  uint16_t v = 0;
  uint64_t lo = 0;
  uint64_t hi = 0;
  EXPECT_TRUE(u->ValSize(v));
  EXPECT_EQ(v, 8);
  // The result says whether the format gave a store size. Without one the default is still filled
  // in: 8 bits make 1 byte.
  EXPECT_FALSE(u->StoreSize(v));
  EXPECT_EQ(v, 1);
  EXPECT_TRUE(u->Min(lo));
  EXPECT_TRUE(u->Max(hi));
  EXPECT_EQ(lo, 1u);
  EXPECT_EQ(hi, 100u);

  e = e->Next();
  EXPECT_EQ(e->Constraint()->Type(), 'x');
  EXPECT_FALSE(e->HasNamePart());
  e = e->Next();
  // An enumeration has no "%" letter and reports 'e' as its type.
  EXPECT_EQ(e->Constraint()->Type(), 'e');
  EXPECT_STREQ(e->Name(), "State");
  e = e->Next();
  EXPECT_EQ(e->Constraint()->Type(), 's');
  // For strings the value size counts bytes, not bits as for numbers: 20 bytes of value in 24
  // bytes of store.
  EXPECT_TRUE(e->Constraint()->ValSize(v));
  EXPECT_EQ(v, 20);
  EXPECT_TRUE(e->Constraint()->StoreSize(v));
  EXPECT_EQ(v, 24);
  EXPECT_EQ(e->Next(), nullptr);

  // A parameter without a name is listed by its position, counted from 1. An indent, as in the
  // next check, is put before each line and turns "Parameter" into lower case.
  EXPECT_STREQ(f.ParamStr(nullptr),
               "Parameter Level: Level, in percent (%u:8;1;100)\n"
               "Parameter 2  (%x)\n"
               "Parameter State:  (Off|On)\n"
               "Parameter 4  (%s:20!24;3)");
  EXPECT_STREQ(f.ParamStr("  "),
               "  parameter Level: Level, in percent (%u:8;1;100)\n"
               "  parameter 2  (%x)\n"
               "  parameter State:  (Off|On)\n"
               "  parameter 4  (%s:20!24;3)");

  // A further "!" discards what came before it in the store-size piece;
  // pieces after the maximum are ignored.
  woboFormatString g;
  g.Assign("%u:16!7!2;;9;5", 14);
  auto* c = static_cast<woboUnsignedConstraint*>(g.FirstDataElement()->Constraint());
  EXPECT_TRUE(c->StoreSize(v));
  EXPECT_EQ(v, 2);
  // Nothing stands between the two semicolons, so there is no minimum, and the 9 in the next place
  // is the maximum.
  EXPECT_FALSE(c->Min(lo));
  EXPECT_TRUE(c->Max(hi));
  EXPECT_EQ(hi, 9u);
}

TEST(ClientFormat, EnumerationNames) {
  woboFormatString f;
  f.Assign("Paused|Auto|Directed|IdleTicked Value{Mode}", 43);
  auto* e = static_cast<woboEnumConstraint*>(f.FirstDataElement()->Constraint());
  EXPECT_EQ(e->Count(), 4);
  EXPECT_STREQ((*e)[0], "Paused");
  EXPECT_STREQ((*e)[3], "IdleTicked");
  EXPECT_EQ((*e)[4], nullptr);
  // Lookup by name is the reverse of lookup by index and gives the number stored in the payload,
  // or -1 for an unknown name.
  EXPECT_EQ((*e)["Directed"], 2);
  EXPECT_EQ((*e)["Manual"], -1);
  uint16_t store = 0;
  e->StoreSize(store);
  EXPECT_EQ(store, 4);
}

TEST(ClientFormat, PayloadBuffers) {
  woboFormatString f;
  f.Assign("%u:16,%s", 8);
  // Fits: the caller's buffer is used.
  woboByte initial[16];
  std::size_t length = sizeof(initial);
  // The result needs 2 bytes for the number, 3 for "xyz" and 1 for the NUL, 6 in all. The length
  // goes in as the capacity and comes back as the size used.
  woboByte* data = f.StringToData("7\nxyz", initial, length);
  EXPECT_EQ(data, initial);
  EXPECT_EQ(hex(data, length), "07 00 78 79 7A 00");
  // Too small: a new buffer with what was written so far.
  woboByte small[3];
  length = sizeof(small);
  data = f.StringToData("7\nxyz", small, length);
  // This must stop the test on failure: if the stack array came back, delete[] below would be
  // applied to it.
  ASSERT_NE(data, small);
  EXPECT_EQ(hex(data, length), "07 00 78 79 7A 00");
  delete[] data;
  // Long variable texts grow the buffer as well.
  const std::string longText = "1\n" + std::string(50000, 'q');
  length = 0;
  data = f.StringToData(longText.c_str(), nullptr, length);
  // Two bytes for the number, then 50000 characters and their NUL.
  EXPECT_EQ(length, 2u + 50001u);
  EXPECT_EQ(data[length - 1], 0);
  delete[] data;

  // Output beyond 60000 characters is refused.
  woboFormatString s;
  s.Assign("%a", 2);
  // A blob text adds 8 characters in front of the data, so 60000 bytes would need 60008 and are
  // refused. The 59992 bytes used further down come to exactly 60000 and still fit.
  Bytes big(60000, 0x41);
  std::vector<char> text(WOBO_MAX_TEXT + 1);
  std::size_t n = text.size();
  EXPECT_THROW(s.DataToString(text.data(), n, big.size(), big.data()), woboFormatException);
  // The length is both input and output, so the capacity is set again before the next call.
  n = text.size();
  EXPECT_EQ(s.DataToString(text.data(), n, 59992, big.data()), 60000u);
}

TEST(ClientFormat, EmbeddedValues) {
  woboFormatString f;
  const char* format = "%u:8;1;100,%d:16,%f:32,%s:3,%a:4,Off|On";
  f.Assign(format, std::strlen(format));
  std::vector<woboFormatConstraint*> c;
  // Collected in the order of the format: c[0] is "%u" and c[5] the enumeration. The pointers
  // belong to f's elements and are not freed here.
  for (auto* e = f.FirstDataElement(); e != nullptr; e = e->Next()) c.push_back(e->Constraint());
  std::size_t n = 0;
  // The format as a whole has no text while its parameters hold no values.
  EXPECT_EQ(f.GetEmbeddedValueAsString(n), nullptr);
  EXPECT_STREQ(c[5]->GetEmbeddedValueAsString(n), "");  // an enumeration gives an empty text

  // Range checks answer without throwing; the flag follows the answer.
  EXPECT_FALSE(c[0]->SetEmbeddedValue("101", 3));
  EXPECT_EQ(c[0]->GetEmbeddedValueAsString(n), nullptr);
  EXPECT_TRUE(c[0]->SetEmbeddedValue("0x40", 4));
  EXPECT_FALSE(c[3]->SetEmbeddedValue("abcd", 4));
  EXPECT_TRUE(c[3]->SetEmbeddedValue("abc", 3));
  EXPECT_FALSE(c[5]->SetEmbeddedValue("Maybe", 5));

  // A blob from a user list, at most V bytes.
  auto* b = static_cast<woboBlobConstraint*>(c[4]);
  // Commas and blanks both separate bytes, which may be decimal or hex. The three found here stay
  // within the limit of four.
  EXPECT_TRUE(b->SetEmbeddedValue("1, 2,0x10", 9));
  const woboByte* bytes = nullptr;
  EXPECT_TRUE(b->GetEmbeddedValue(bytes, n));
  EXPECT_EQ(hex(bytes, n), "01 02 10");
  // A blank follows each byte, the last one included.
  EXPECT_STREQ(b->GetEmbeddedValueAsUserString(), "0x01 0x02 0x10 ");
  const char* text = b->GetEmbeddedValueAsString(n);
  EXPECT_EQ(std::string(text, n), blob("\x01\x02\x10"));
  EXPECT_FALSE(b->SetEmbeddedValue("1 2 3 4 5", 9));
  // The full text is 10 characters. Cut to 9, it announces two data bytes but carries one, and is
  // refused.
  const std::string wrongLength = blob("\x01\x02").substr(0, 9);
  EXPECT_FALSE(b->SetEmbeddedValue(wrongLength.data(), wrongLength.size()));
  const std::string given = blob("\x07\x08");
  EXPECT_TRUE(b->SetEmbeddedValue(given.data(), given.size()));  // a blob text as it is
  text = b->GetEmbeddedValueAsString(n);
  EXPECT_EQ(std::string(text, n), given);

  // The whole format, fed value by value; a transaction undoes it.
  f.EmbeddedTransactionStart();
  // One line per parameter, in the order of the format. The size is passed along because the blob
  // text contains NULs.
  const std::string all = "5\n-7\n0.5\nxy\n" + blob("\x09") + "\nOn";
  EXPECT_TRUE(f.SetEmbeddedValue(all.data(), all.size()));
  text = f.GetEmbeddedValueAsString(n);
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(std::string(text, n), "5\n-7\n0.5\nxy\n" + blob("\x09") + "\nOn");
  f.EmbeddedTransactionRollback();
  // The value was set as "0x40", but "%u" prints it in decimal.
  EXPECT_STREQ(c[0]->GetEmbeddedValueAsString(n), "64");
  EXPECT_STREQ(c[3]->GetEmbeddedValueAsString(n), "abc");
  EXPECT_EQ(c[2]->GetEmbeddedValueAsString(n), nullptr);
  text = b->GetEmbeddedValueAsString(n);
  EXPECT_EQ(std::string(text, n), given);
  EXPECT_FALSE(f.SetEmbeddedValue("500", 3));  // too big

  // Holding a float preset leaves the parameter's own size alone.
  uint16_t v = 0;
  EXPECT_TRUE(c[2]->SetEmbeddedValue("1.5", 3));
  EXPECT_STREQ(c[2]->GetEmbeddedValueAsString(n), "1.5");
  c[2]->StringToEmbeddedData("2.5", 3);
  c[2]->ValSize(v);
  EXPECT_EQ(v, 32);
  EXPECT_EQ(c[2]->DataSize("", 0), 4u);
}

TEST(ClientFormat, BlobFiles) {
  // The process id keeps test runs that overlap from sharing a directory.
  const auto dir = std::filesystem::temp_directory_path() / ("wobo-blob-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  const std::string in = (dir / "in.bin").string();
  const std::string out = (dir / "out.bin").string();
  std::FILE* fp = std::fopen(in.c_str(), "wb");
  ASSERT_NE(fp, nullptr);
  // Five bytes: one more than "%a:4" takes and three fewer than "%a:8" needs.
  std::fwrite("\x01\x02\x03\x04\x05", 1, 5, fp);
  std::fclose(fp);

  woboFormatString f;
  f.Assign("%a:4", 4);
  auto* b = static_cast<woboBlobConstraint*>(f.FirstDataElement()->Constraint());
  // The file functions return the number of bytes moved, with 0 for no value, a missing file or
  // too little data.
  EXPECT_EQ(b->WriteEmbeddedValueToFile(out.c_str()), 0u);  // no value yet
  EXPECT_EQ(b->ReadEmbeddedValueFromFile(in.c_str()), 4u);  // exactly V bytes
  EXPECT_EQ(b->WriteEmbeddedValueToFile(out.c_str()), 4u);
  EXPECT_EQ(std::filesystem::file_size(out), 4u);
  EXPECT_EQ(b->ReadEmbeddedValueFromFile((dir / "missing").c_str()), 0u);

  woboFormatString g;
  g.Assign("%a:8", 4);
  auto* c = static_cast<woboBlobConstraint*>(g.FirstDataElement()->Constraint());
  EXPECT_EQ(c->ReadEmbeddedValueFromFile(in.c_str()), 0u);  // shorter than V
  std::size_t n = 0;
  // A file that is too short leaves no partial value behind.
  EXPECT_EQ(c->GetEmbeddedValueAsString(n), nullptr);
  std::filesystem::remove_all(dir);
}

}  // namespace
