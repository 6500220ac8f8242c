// The system logger: the ECU side's console. Every text printed is kept in a
// buffer, written to a primary and a duplicate output (standard output when
// neither is open), counted, and raised as an event so that tools see the
// output live.
#pragma once

#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "woboDevice.h"

class Logger : public woboDevice {
 public:
  static constexpr std::size_t kTextSize = 10000;  // text buffer, NUL included
  static constexpr std::size_t kNameSize = 260;    // file name, NUL included
  static constexpr woboDataLen kPersistentSize = 2 * kNameSize + 4;

  // Action and event ids.
  static constexpr woboActionID kActionPrint = 1;
  static constexpr woboActionID kActionOutputFile = 2;
  static constexpr woboActionID kActionDuplicate = 3;
  static constexpr woboEventID kEventRead = 1;
  static constexpr woboEventID kEventLines = 2;
  static constexpr woboEventID kEventParent = 3;

  explicit Logger(const char* name);
  Logger(const char* name, Logger& parent);
  Logger(const char* name, const char* file);
  Logger(const char* name, const char* file, const char* duplicate);
  ~Logger() override;

  // 0, or -1 when a write to an output failed (print(text, len): also when
  // len is above 9999).
  int print(const char* text);
  int print(const char* text, unsigned len);
  // The formatted length, or -1 when a write failed.
  int printf(const char* format, ...) __attribute__((format(printf, 2, 3)));
  int printf(const char* format, va_list args) __attribute__((format(printf, 2, 0)));

  // 0 when the output is open or only named (before the start); 3 when it
  // cannot be opened or the name does not fit.
  woboErrType setfile(const char* name);
  woboErrType setduplicate(const char* name);

  void Starting() override;
  void Stopping() override;
  woboErrType OnAction(const woboAction* action) override;
  woboErrType AsyncGetState(woboEvent* event) override;
  woboDataLen GetPersistentDataSize() override { return kPersistentSize; }
  woboByte* GetPersistentData() override { return reinterpret_cast<woboByte*>(&persist_); }
  void SetPersistentData(woboByte* data, woboDataLen len) override;

  uint32_t LineCount() const { return persist_.lines; }
  // Texts (or their rests) that a full or reader-less pipe did not take, over
  // every logger of the process: the logger never waits for an output.
  static uint64_t DroppedTexts();
  const char* Text() const { return text_; }
  const char* PrimaryName() const { return persist_.primary; }
  const char* DuplicateName() const { return persist_.duplicate; }

 private:
  struct Persistent {
    char primary[kNameSize];
    char duplicate[kNameSize];
    uint32_t lines;
  };
  static_assert(sizeof(Persistent) == kPersistentSize, "persistent record layout");

  // One output: its name lives in the persistent record.
  woboErrType SetOutput(std::FILE*& stream, char* name, const char* newName);
  std::FILE* Open(const char* name, bool& refusedLink) const;
  // With the section held: the text buffer holds the new text.
  int UpdateOutputs();
  // Prints the text buffer of this logger to the parents.
  int PrintToParents(int result);

  Logger* parent_ = nullptr;
  int disabled_ = 0;
  std::FILE* primary_ = nullptr;
  std::FILE* duplicate_ = nullptr;
  char text_[kTextSize] = {};
  char copy_[kTextSize] = {};
  Persistent persist_ = {};
  bool started_ = false;
};

// The one system logger, "SystemLogger".
extern Logger SysLogger;

extern "C" {
// Formats into the system logger; the formatted length or -1.
int woboPrintf(const char* format, ...) __attribute__((format(printf, 1, 2)));
}
