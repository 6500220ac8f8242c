/*
 * Parameter formats of device actions and events: a format word per
 * parameter ("%u:16", "%s", "%a:8", "Off|On", ...) with its per-type checks,
 * turning a user's text into payload bytes and payload bytes back into text.
 *
 * Texts that carry several values separate them with line feeds. A blob value
 * travels inside a text as a blob text: "Blob", two zero bytes, the data
 * length (16 bits little-endian) and the data.
 */
#ifndef WOBO_CLIENT_FORMAT_H
#define WOBO_CLIENT_FORMAT_H

#include <cstddef>
#include <cstdint>
#include <exception>
#include <memory>

#include "woboText.h"

typedef uint8_t woboByte;

// Longest text a conversion produces: the data size of one link message.
constexpr std::size_t WOBO_MAX_TEXT = 60000;
constexpr std::size_t WOBO_BLOB_HEADER = 8;

// A failed conversion; what() is one of "no data", "too low", "too big",
// "bad value", "data too big", "too much data", "destLen too big",
// "Too much data".
class woboFormatException : public std::exception {
 public:
  explicit woboFormatException(const char* message) : m_Message(message) {}
  const char* what() const noexcept override { return m_Message; }

 private:
  const char* m_Message;
};

// Whether `text` (of `length` bytes) starts with a complete blob text; its
// data length goes to `dataLen`.
bool woboIsBlobText(const char* text, std::size_t length, std::size_t& dataLen);

// The per-type checks and conversions of one parameter.
class woboFormatConstraint {
 public:
  explicit woboFormatConstraint(char type) : m_Type(type) {}
  woboFormatConstraint(const woboFormatConstraint&) = delete;
  woboFormatConstraint& operator=(const woboFormatConstraint&) = delete;

  char Type() const { return m_Type; }

  // Options of the format word, each given as text.
  virtual void ValSize(const char* text, std::size_t length);
  virtual void StoreSize(const char* text, std::size_t length);
  virtual void Min(const char* text, std::size_t length);
  virtual void Max(const char* text, std::size_t length);
  // Fills the defaults once the options are read.
  virtual void Completed();
  virtual ~woboFormatConstraint() = default;

  // Whether the option is set; the value goes to `out`.
  virtual bool ValSize(uint16_t& out) const;
  virtual bool StoreSize(uint16_t& out) const;
  // Payload bytes the value at `text` (`length` bytes of text left) needs.
  virtual std::size_t DataSize(const char* text, std::size_t length) const;
  // Writes DataSize bytes to dest; answers where the next value's text starts.
  virtual const char* StringToData(woboByte* dest, const char* text, std::size_t length) = 0;
  // Renders from src (srcLen bytes left) into dest; destLen in: room, out:
  // characters written (no NUL). Answers the source bytes consumed.
  virtual std::size_t DataToString(char* dest, std::size_t& destLen, std::size_t srcLen,
                                   const woboByte* src) = 0;
  // The preset value as text (length out), or null when there is none.
  virtual const char* GetEmbeddedValueAsString(std::size_t& length) = 0;
  // Parses and checks without throwing; answers whether the value is valid.
  virtual bool SetEmbeddedValue(const char* text, std::size_t length) = 0;
  // Converts like StringToData into the preset value; answers the next text.
  virtual const char* StringToEmbeddedData(const char* text, std::size_t length) = 0;
  virtual void EmbeddedTransactionStart();
  virtual void EmbeddedTransactionRollback();

 protected:
  // Length of the value at `text`: up to a line feed or the end.
  static std::size_t ValueLength(const char* text, std::size_t length);
  // Where the next value starts: after the line feed that ended this one.
  static const char* NextValue(const char* text, std::size_t length, std::size_t valueLen);
  // Appends `len` characters to dest; "destLen too big" when they do not fit.
  static void Emit(char* dest, std::size_t room, std::size_t& used, const char* text, std::size_t len);

  char m_Type;
  bool m_HasValSize = false;
  bool m_HasStoreSize = false;
  bool m_HasMin = false;
  bool m_HasMax = false;
  uint16_t m_ValSize = 0;
  uint16_t m_StoreSize = 0;
  bool m_HasEmbeddedValue = false;
  bool m_HasEmbeddedValueBk = false;
  woboText m_EmbeddedString;
  woboText m_EmbeddedStringBk;
};

// %u, %x, %b and any other letter: an unsigned integer of V bits.
class woboUnsignedConstraint : public woboFormatConstraint {
 public:
  explicit woboUnsignedConstraint(char type) : woboFormatConstraint(type) {}
  void Min(const char* text, std::size_t length) override;
  void Max(const char* text, std::size_t length) override;
  void Completed() override;
  const char* StringToData(woboByte* dest, const char* text, std::size_t length) override;
  std::size_t DataToString(char* dest, std::size_t& destLen, std::size_t srcLen, const woboByte* src) override;
  const char* GetEmbeddedValueAsString(std::size_t& length) override;
  bool SetEmbeddedValue(const char* text, std::size_t length) override;
  const char* StringToEmbeddedData(const char* text, std::size_t length) override;
  void EmbeddedTransactionStart() override;
  void EmbeddedTransactionRollback() override;

  bool Min(uint64_t& out) const;
  bool Max(uint64_t& out) const;
  bool GetEmbeddedValue(uint64_t& out) const;

 protected:
  uint64_t Parse(const char* text, std::size_t length, const char*& next) const;

  uint64_t m_Min = 0;
  uint64_t m_Max = 0;
  uint64_t m_EmbeddedValueBk = 0;
  uint64_t m_EmbeddedValue = 0;
};

// %d: a signed integer of V bits.
class woboSignedConstraint : public woboFormatConstraint {
 public:
  woboSignedConstraint() : woboFormatConstraint('d') {}
  void Min(const char* text, std::size_t length) override;
  void Max(const char* text, std::size_t length) override;
  void Completed() override;
  const char* StringToData(woboByte* dest, const char* text, std::size_t length) override;
  std::size_t DataToString(char* dest, std::size_t& destLen, std::size_t srcLen, const woboByte* src) override;
  const char* GetEmbeddedValueAsString(std::size_t& length) override;
  bool SetEmbeddedValue(const char* text, std::size_t length) override;
  const char* StringToEmbeddedData(const char* text, std::size_t length) override;
  void EmbeddedTransactionStart() override;
  void EmbeddedTransactionRollback() override;

  bool Min(int64_t& out) const;
  bool Max(int64_t& out) const;
  bool GetEmbeddedValue(int64_t& out) const;

 protected:
  int64_t Parse(const char* text, std::size_t length, const char*& next) const;

  int64_t m_Min = 0;
  int64_t m_Max = 0;
  int64_t m_EmbeddedValueBk = 0;
  int64_t m_EmbeddedValue = 0;
};

// %f: a double (V 64), a float (V 32) or an integer of V bits.
class woboFloatConstraint : public woboFormatConstraint {
 public:
  woboFloatConstraint() : woboFormatConstraint('f') {}
  void Min(const char* text, std::size_t length) override;
  void Max(const char* text, std::size_t length) override;
  void Completed() override;
  const char* StringToData(woboByte* dest, const char* text, std::size_t length) override;
  std::size_t DataToString(char* dest, std::size_t& destLen, std::size_t srcLen, const woboByte* src) override;
  const char* GetEmbeddedValueAsString(std::size_t& length) override;
  bool SetEmbeddedValue(const char* text, std::size_t length) override;
  const char* StringToEmbeddedData(const char* text, std::size_t length) override;
  void EmbeddedTransactionStart() override;
  void EmbeddedTransactionRollback() override;

  bool Min(double& out) const;
  bool Max(double& out) const;
  bool GetEmbeddedValue(double& out) const;

 protected:
  double Parse(const char* text, std::size_t length, const char*& next) const;

  double m_Min = 0;
  double m_Max = 0;
  double m_EmbeddedValueBk = 0;
  double m_EmbeddedValue = 0;
};

// %s: a fixed text of N characters (%s:N) or a NUL-closed text.
class woboStringConstraint : public woboFormatConstraint {
 public:
  woboStringConstraint() : woboFormatConstraint('s') {}
  void Completed() override;
  std::size_t DataSize(const char* text, std::size_t length) const override;
  const char* StringToData(woboByte* dest, const char* text, std::size_t length) override;
  std::size_t DataToString(char* dest, std::size_t& destLen, std::size_t srcLen, const woboByte* src) override;
  const char* GetEmbeddedValueAsString(std::size_t& length) override;
  bool SetEmbeddedValue(const char* text, std::size_t length) override;
  const char* StringToEmbeddedData(const char* text, std::size_t length) override;
  void EmbeddedTransactionStart() override;
  void EmbeddedTransactionRollback() override;

  bool GetEmbeddedValue(const char*& out) const;

 protected:
  bool Fixed() const { return m_HasValSize; }
  // The value's characters at `text` and where the next value starts.
  std::size_t Extent(const char* text, std::size_t length, const char*& next) const;

  woboText m_EmbeddedValueBk;
  woboText m_EmbeddedValue;
};

// %a: a byte block of at most V bytes (%a:V) or of any length.
class woboBlobConstraint : public woboFormatConstraint {
 public:
  woboBlobConstraint() : woboFormatConstraint('a') {}
  void Completed() override;
  std::size_t DataSize(const char* text, std::size_t length) const override;
  const char* StringToData(woboByte* dest, const char* text, std::size_t length) override;
  std::size_t DataToString(char* dest, std::size_t& destLen, std::size_t srcLen, const woboByte* src) override;
  const char* GetEmbeddedValueAsString(std::size_t& length) override;
  // A blob text, or a list of byte values separated by blanks and commas.
  bool SetEmbeddedValue(const char* text, std::size_t length) override;
  const char* StringToEmbeddedData(const char* text, std::size_t length) override;
  void EmbeddedTransactionStart() override;
  void EmbeddedTransactionRollback() override;

  bool GetEmbeddedValue(const woboByte*& data, std::size_t& length) const;
  std::size_t ReadEmbeddedValueFromFile(const char* fileName);
  std::size_t WriteEmbeddedValueToFile(const char* fileName) const;
  // Each byte as "0x%02x " (five characters per byte); null without a value.
  const char* GetEmbeddedValueAsUserString();

 protected:
  // Checks a blob text at `text` and answers its data length.
  std::size_t Check(const char* text, std::size_t length) const;
  void StoreData(const woboByte* data, std::size_t length);

  std::size_t m_EmbeddedLenBk = 0;
  woboText m_EmbeddedValueBk;  // blob text
  woboText m_EmbeddedUserValueBk;
  std::size_t m_EmbeddedLen = 0;
  woboText m_EmbeddedValue;  // blob text
  woboText m_EmbeddedUserValue;
};

// A format word without "%": names joined by "|", travelling as their index.
class woboEnumConstraint : public woboFormatConstraint {
 public:
  woboEnumConstraint(const char* names, std::size_t length);
  void Completed() override;
  const char* StringToData(woboByte* dest, const char* text, std::size_t length) override;
  std::size_t DataToString(char* dest, std::size_t& destLen, std::size_t srcLen, const woboByte* src) override;
  const char* GetEmbeddedValueAsString(std::size_t& length) override;
  bool SetEmbeddedValue(const char* text, std::size_t length) override;
  const char* StringToEmbeddedData(const char* text, std::size_t length) override;
  void EmbeddedTransactionStart() override;
  void EmbeddedTransactionRollback() override;

  bool GetEmbeddedValue(uint32_t& index) const;
  int Count() const { return m_Values.Count(); }
  const char* operator[](int index) const;
  int operator[](const char* name) const { return m_Values[name]; }

 protected:
  int Find(const char* text, std::size_t length) const;
  uint32_t Parse(const char* text, std::size_t length, const char*& next) const;

  woboStringlist m_Values;
  uint32_t m_EmbeddedValueBk = 0;
  uint32_t m_EmbeddedValue = 0;
};

// One parameter: its format word, name{description} and constraint. An
// element owns its constraint and the rest of the chain.
class woboFormatElement {
 public:
  // Parses at most `length` characters of `text` and links itself behind
  // `previous` (which then owns it).
  woboFormatElement(const char* text, std::size_t length, woboFormatElement* previous);
  woboFormatElement(const woboFormatElement&) = delete;
  woboFormatElement& operator=(const woboFormatElement&) = delete;
  virtual ~woboFormatElement();

  const char* Text() const { return m_Text.Value(); }
  const char* Name() const { return m_Name.Value(); }
  const char* Description() const { return m_Description.Value(); }
  // Whether the parameter came with a name{description} part.
  bool HasNamePart() const { return m_HasNamePart; }
  woboFormatConstraint* Constraint() const { return m_Constraint.get(); }
  woboFormatElement* Next() const { return m_Next.get(); }
  const char* GetEmbeddedValueAsString(std::size_t& length) {
    return m_Constraint->GetEmbeddedValueAsString(length);
  }

 protected:
  void ParseOptions(const char* options, std::size_t length);

  woboText m_Text;
  woboText m_Name;
  woboText m_Description;
  bool m_HasNamePart = false;
  std::unique_ptr<woboFormatConstraint> m_Constraint;
  std::unique_ptr<woboFormatElement> m_Next;
};

// The whole format of an action's input, an event's input or an event's output.
class woboFormatString {
 public:
  woboFormatString() = default;
  woboFormatString(const woboFormatString&) = delete;
  woboFormatString& operator=(const woboFormatString&) = delete;
  virtual ~woboFormatString() = default;

  // Parameters separated by commas (a comma inside {} belongs to a description).
  void Assign(const char* format, std::size_t length);
  bool HasData() const { return m_HasData; }
  const char* Format() const { return m_Format.Value(); }
  woboFormatElement* FirstDataElement() const { return m_HasData ? m_First.get() : nullptr; }

  // The payload for the values in `text` (one per parameter, each ended by a
  // line feed). `buffer` holds `length` bytes on entry; when it is too small a
  // new buffer replaces it (the caller releases it with delete[] when it
  // differs from `buffer`). On return `length` is the payload size.
  woboByte* StringToData(const char* text, std::size_t textLen, woboByte* buffer, std::size_t& length);
  woboByte* StringToData(const char* text, woboByte* buffer, std::size_t& length);
  // Renders a payload, values separated by line feeds. dest holds destLen
  // bytes on entry (the text and its NUL); destLen out and the answer are the
  // text's length.
  std::size_t DataToString(char* dest, std::size_t& destLen, std::size_t srcLen, const woboByte* src);
  // One usage line per parameter.
  const char* ParamStr(const char* prefix);

  bool SetEmbeddedValue(const char* text, std::size_t length);
  const char* GetEmbeddedValueAsString(std::size_t& length);
  void EmbeddedTransactionStart();
  void EmbeddedTransactionRollback();

 protected:
  bool m_HasData = false;
  woboText m_Format;
  std::unique_ptr<woboFormatElement> m_First;
  woboText m_EmbeddedStringBk;
  woboText m_EmbeddedString;
  woboText m_ParamStr;
};

#endif
