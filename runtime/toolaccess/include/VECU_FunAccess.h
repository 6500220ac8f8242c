// Tool access to selected ECU functions by name: the registry of signatures,
// calls through libffi with the arguments and the result as text, and the
// device "VECU_FunControl".
#pragma once

#include <map>
#include <string>
#include <vector>

#include <ffi.h>

#include "VECU_VarAccess.h"

using VECU_FunPtr = void (*)(void);
using VECU_ArgList_tv = std::vector<VECU_VarType>;

// One argument or result of a call.
class VECU_ffiArg : public VECU_Variable {
 public:
  VECU_ffiArg() = default;
  explicit VECU_ffiArg(VECU_VarType type) : VECU_Variable(type) {}
  ffi_type* GetffiType() const;
};

// A function's signature.
class VECU_FunInfo {
 public:
  explicit VECU_FunInfo(VECU_FunPtr address = nullptr) : mAddress(address) {}
  VECU_FunInfo& In(VECU_VarType type);
  VECU_FunInfo& Out(VECU_VarType type);
  VECU_FunPtr getAddress() const { return mAddress; }
  bool operator==(const VECU_FunInfo& other) const = default;

  VECU_FunPtr mAddress;
  VECU_ArgList_tv mArgList;
  VECU_VarType mOut = VAR_TYPE_UNDEF;
};

using VECU_FunInfoMap_tm = std::map<std::string, VECU_FunInfo>;

class VECU_Lib {
 public:
  static VECU_Lib& getInstance();
  // The text before the first delimiter; it and the delimiter leave the
  // source. Without a delimiter: the whole source, which becomes empty.
  std::string strtok(std::string& source, char delimiter) const;
};

// The registry of tool-callable functions; filled before the run starts.
class VECU_FunAccess {
 public:
  static constexpr const char* kDummyName = "VECU_FunAccess::DummyFunc";

  static VECU_FunAccess& getInstance();
  // The signature stored under the name, to be completed with In and Out; a
  // null address gets the placeholder entry, so nothing else changes.
  VECU_FunInfo& addFunInfo(std::string name, VECU_FunPtr address);
  VECU_ReturnType CallFunction(std::string name, std::string parameters, std::string& result);

  VECU_FunAccess(const VECU_FunAccess&) = delete;
  VECU_FunAccess& operator=(const VECU_FunAccess&) = delete;

 private:
  VECU_FunAccess();
  VECU_FunInfoMap_tm mFunInfoMap;
};

class VECU_FunControl : public VirtualDevice {
 public:
  explicit VECU_FunControl(const char* name);
  ~VECU_FunControl() override;

  void GetDeviceInfo(OptList& info) override;
  void GetDeviceActions(ActionList& actions) override;
  void GetDeviceEvents(EventList& events) override;

  woboErrType CallFunction(woboEvent& event);

 private:
  // The last answer handed out by reference (valid until the next poll).
  std::string answer_;
};

extern VECU_FunControl VECU_FunControlObj;

bool kvo_FunAccess_RegisterInfo();
extern uint8 kvo_Fun_Register;

extern "C" {
// Probe functions, reachable only through the registry.
sint32 TC_Inc(sint32 a);
sint32 TC_Sum(sint32 a, sint32 b);
}
