// Tool access to the ECU's global variables by name, as text: the typed value
// holder VECU_Variable, the registry VECU_VarAccess filled at start-up, and the
// device "VECU_VarControl" through which tools read and write.
#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "Std_Types.h"
#include "VirtualDevice.h"

// Results of the registry and the value holder: E_OK or E_NOT_OK.
using VECU_ReturnType = uint8;

enum VECU_VarType : uint8_t {
  VAR_TYPE_UNDEF = 0,
  BOOL = 1,
  uBYTE = 2,
  uSHORT = 3,
  uLONG = 4,
  BYTE = 5,
  SHORT = 6,
  LONG = 7,
  FLOAT = 8,
  DOUBLE = 9,
  uBYTE_ARRAY = 10,
  VAR_TYPE_END = 11,
};

// True for BOOL to uBYTE_ARRAY, the types a variable or an argument can have.
bool VECU_IsUsableType(VECU_VarType type);

// A sized memory window on a heap buffer owned by its holder.
class VECU_Mem {
 public:
  VECU_Mem() = default;
  VECU_Mem(const VECU_Mem& other);
  VECU_Mem& operator=(const VECU_Mem& other);
  ~VECU_Mem();

  bool IsValid() const { return mAddress != nullptr && mSize != 0; }
  // Replaces the buffer by a zero-filled one of size bytes.
  bool reSize(uint16_t size);
  bool memget(void* dst, uint16_t len) const;
  bool memset(const void* src, uint16_t size);
  uint16_t Size() const { return mSize; }

 protected:
  uint8_t* mAddress = nullptr;
  uint16_t mSize = 0;
};

// A private copy of one value of a VECU_VarType, with its text forms.
class VECU_Variable : public VECU_Mem {
 public:
  VECU_Variable() = default;
  explicit VECU_Variable(VECU_VarType type) : mType(type) {}

  VECU_ReturnType SetType(VECU_VarType type);
  VECU_VarType GetType() const { return mType; }
  uint16_t GetLen() const { return mLen; }
  VECU_ReturnType SetLen(uint16_t len);
  bool IsArray() const { return mType == uBYTE_ARRAY; }
  bool IsVariableValid() const;

  // Takes the value from memory (len: element count of an array).
  VECU_ReturnType SetVar(const void* src, uint16_t len);
  // Puts the held value into memory (len: element count of an array).
  VECU_ReturnType GetVar(void* dst, uint16_t len) const;
  VECU_ReturnType Serialize(std::string& text) const;
  // E_NOT_OK, with the held value cleared, when the text does not convert.
  VECU_ReturnType DeSerialize(const std::string& text);

  // The value buffer (libffi reads arguments and writes results there).
  void* Buffer() { return mAddress; }

 protected:
  VECU_VarType mType = VAR_TYPE_UNDEF;
  uint16_t mLen = 0;
};

struct VECU_VarInfo {
  void* mAddress = nullptr;
  VECU_VarType mType = VAR_TYPE_UNDEF;
  uint16_t mLen = 0;
  bool operator==(const VECU_VarInfo& other) const = default;
};

// The registry of tool-visible variables; filled before the run starts and
// only read afterwards.
class VECU_VarAccess {
 public:
  static VECU_VarAccess& getInstance();

  VECU_ReturnType addVarInfo(std::string name, void* address, VECU_VarType type, uint16_t len);
  VECU_ReturnType getVariable(std::string name, std::string& value);
  VECU_ReturnType getArray(std::string name, std::string& value, uint16_t len);
  VECU_ReturnType setVariable(std::string name, std::string value);
  VECU_ReturnType setArray(std::string name, std::string value, uint16_t len);

  VECU_VarAccess(const VECU_VarAccess&) = delete;
  VECU_VarAccess& operator=(const VECU_VarAccess&) = delete;

 private:
  VECU_VarAccess() = default;
  const VECU_VarInfo* find(const std::string& name) const;

  std::map<std::string, VECU_VarInfo> mVarInfoMap;
};

class VECU_VarControl : public VirtualDevice {
 public:
  explicit VECU_VarControl(const char* name);
  ~VECU_VarControl() override;

  void GetDeviceInfo(OptList& info) override;
  void GetDeviceActions(ActionList& actions) override;
  void GetDeviceEvents(EventList& events) override;

  woboErrType SetVariable(const woboAction& action);
  woboErrType SetArray(const woboAction& action);
  woboErrType GetVariable(woboEvent& event);
  woboErrType GetArray(woboEvent& event);

 private:
  // The last answer handed out by reference; it stays valid until the next
  // poll of this device (polls are dispatched one at a time).
  std::string answer_;
};

extern VECU_VarControl VECU_VarAccessObj;

// The registration of the tool-visible variables, run at start-up.
bool VECU_VarAccess_RegisterInfo();
extern uint8 VECU_Var_Register;

extern "C" {
// Probe variables, reachable only through the registry.
extern bool VECU_TC_Bool;
extern uint8 VECU_TC_UInt8;
extern uint16 VECU_TC_UInt16;
extern uint32 VECU_TC_UInt32;
extern sint8 VECU_TC_Int8;
extern sint16 VECU_TC_Int16;
extern sint32 VECU_TC_Int32;
extern float VECU_TC_Float;
extern double VECU_TC_Double;
extern uint8 VECU_TC_ByteArray[100];
}
