// The registry of tool-visible variables. Every read or write goes through a
// private working copy, so an ECU variable is written only once its whole
// text has converted.
#include "VECU_VarAccess.h"

// Ties names to the address, type and length of ECU variables and moves their values to and from
// text. Registration fills the map through addVarInfo; the get and set methods then look the name
// up with find and refuse an unknown name or the wrong kind, scalar or array. Reads go from memory
// through a VECU_Variable to text, writes the other way round.
VECU_VarAccess& VECU_VarAccess::getInstance() {
  // Created on first use (registration runs during static construction) and
  // never destroyed.
  static VECU_VarAccess* instance = new VECU_VarAccess;
  return *instance;
}

const VECU_VarInfo* VECU_VarAccess::find(const std::string& name) const {
  const auto it = mVarInfoMap.find(name);
  return it == mVarInfoMap.end() ? nullptr : &it->second;
}

VECU_ReturnType VECU_VarAccess::addVarInfo(std::string name, void* address, VECU_VarType type, uint16_t len) {
  if (address == nullptr || !VECU_IsUsableType(type)) return E_NOT_OK;
  if (type == uBYTE_ARRAY && len == 0) return E_NOT_OK;
  const VECU_VarInfo info{address, type, len};
  const auto [it, inserted] = mVarInfoMap.emplace(std::move(name), info);
  if (inserted) return E_OK;
  // Registering the same name again with identical data succeeds; with different data it fails and
  // the first entry stays.
  return it->second == info ? E_OK : E_NOT_OK;
}

VECU_ReturnType VECU_VarAccess::getVariable(std::string name, std::string& value) {
  const VECU_VarInfo* info = find(name);
  // Type codes below uBYTE_ARRAY are the scalars; addVarInfo has already kept out VAR_TYPE_UNDEF.
  if (info == nullptr || info->mType >= uBYTE_ARRAY) return E_NOT_OK;
  VECU_Variable work(info->mType);
  if (work.SetVar(info->mAddress, 0) != E_OK) return E_NOT_OK;
  return work.Serialize(value);
}

VECU_ReturnType VECU_VarAccess::getArray(std::string name, std::string& value, uint16_t len) {
  const VECU_VarInfo* info = find(name);
  // A shorter length than registered is allowed and covers the first bytes: for a 100-byte array,
  // 10 is accepted, 0 and 101 are refused.
  if (info == nullptr || info->mType != uBYTE_ARRAY || len == 0 || info->mLen < len) return E_NOT_OK;
  VECU_Variable work(uBYTE_ARRAY);
  if (work.SetVar(info->mAddress, len) != E_OK) return E_NOT_OK;
  return work.Serialize(value);
}

VECU_ReturnType VECU_VarAccess::setVariable(std::string name, std::string value) {
  const VECU_VarInfo* info = find(name);
  if (info == nullptr || info->mType >= uBYTE_ARRAY) return E_NOT_OK;
  VECU_Variable work(info->mType);
  if (work.DeSerialize(value) != E_OK) return E_NOT_OK;
  return work.GetVar(info->mAddress, 0);
}

VECU_ReturnType VECU_VarAccess::setArray(std::string name, std::string value, uint16_t len) {
  const VECU_VarInfo* info = find(name);
  if (info == nullptr || info->mType != uBYTE_ARRAY || len == 0 || info->mLen < len) return E_NOT_OK;
  VECU_Variable work(uBYTE_ARRAY);
  // The length is set before the text is converted, and memory is touched only after both steps
  // have succeeded.
  if (work.SetLen(len) != E_OK) return E_NOT_OK;
  if (work.DeSerialize(value) != E_OK) return E_NOT_OK;
  return work.GetVar(info->mAddress, len);
}
