// Calls of registered ECU functions with text arguments, through libffi.
#include "VECU_FunAccess.h"

// Calls a function known only by its registered signature, with its arguments given as text.
// CallFunction looks up the name, splits the text with strtok, converts each piece into a
// VECU_ffiArg of the registered type, and lets GetffiType describe these values to libffi. The
// signature must therefore match the real function exactly, because libffi passes and reads values
// as described. A result, if declared, is turned back into text.
ffi_type* VECU_ffiArg::GetffiType() const {
  if (!IsVariableValid()) return &ffi_type_void;
  switch (mType) {
    case BOOL:
    case uBYTE:
      return &ffi_type_uint8;
    case uSHORT:
      return &ffi_type_uint16;
    case uLONG:
      return &ffi_type_uint32;
    case BYTE:
      return &ffi_type_sint8;
    case SHORT:
      return &ffi_type_sint16;
    case LONG:
      return &ffi_type_sint32;
    case FLOAT:
      return &ffi_type_float;
    case DOUBLE:
      return &ffi_type_double;
    case uBYTE_ARRAY:
      return &ffi_type_pointer;
    default:
      return &ffi_type_void;
  }
}

VECU_FunInfo& VECU_FunInfo::In(VECU_VarType type) {
  if (VECU_IsUsableType(type)) mArgList.push_back(type);
  return *this;
}

VECU_FunInfo& VECU_FunInfo::Out(VECU_VarType type) {
  if (VECU_IsUsableType(type)) mOut = type;
  return *this;
}

VECU_Lib& VECU_Lib::getInstance() {
  static VECU_Lib instance;
  return instance;
}

// Two pieces in a row come out as "3" and then "4" for the source "3,4"; the second call leaves
// the source empty, so a third returns an empty piece.
std::string VECU_Lib::strtok(std::string& source, char delimiter) const {
  const std::size_t at = source.find(delimiter);
  std::string piece;
  if (at == std::string::npos) {
    piece.swap(source);
    source.clear();
  } else {
    piece = source.substr(0, at);
    source.erase(0, at + 1);
  }
  return piece;
}

VECU_FunAccess& VECU_FunAccess::getInstance() {
  static VECU_FunAccess* instance = new VECU_FunAccess;
  return *instance;
}

VECU_FunAccess::VECU_FunAccess() { mFunInfoMap.emplace(kDummyName, VECU_FunInfo(nullptr)); }

VECU_FunInfo& VECU_FunAccess::addFunInfo(std::string name, VECU_FunPtr address) {
  if (address == nullptr) return mFunInfoMap.find(kDummyName)->second;
  // A name already present keeps its first address, and its stored entry is returned. References
  // to map elements stay valid while later names are added, so In and Out can be chained on them.
  return mFunInfoMap.try_emplace(std::move(name), VECU_FunInfo(address)).first->second;
}

VECU_ReturnType VECU_FunAccess::CallFunction(std::string name, std::string parameters, std::string& result) {
  const auto it = mFunInfoMap.find(name);
  if (it == mFunInfoMap.end()) return E_NOT_OK;
  const VECU_FunInfo info = it->second;
  // An entry without an address (the placeholder) is never called.
  if (info.mAddress == nullptr) return E_NOT_OK;

  // Argument texts, from the left, up to the first empty piece.
  std::vector<std::string> texts;
  for (;;) {
    std::string piece = VECU_Lib::getInstance().strtok(parameters, ',');
    // Both an exhausted text and an empty field end the list: "3,4" and "3,4," each give two
    // arguments, while "3,,4" gives one.
    if (piece.empty()) break;
    texts.push_back(std::move(piece));
  }
  if (texts.size() != info.mArgList.size()) return E_NOT_OK;

  // Every argument must convert before anything is called.
  std::vector<VECU_ffiArg> args;
  args.reserve(texts.size());
  for (std::size_t i = 0; i < texts.size(); ++i) {
    args.emplace_back(info.mArgList[i]);
    if (args.back().DeSerialize(texts[i]) != E_OK) return E_NOT_OK;
  }
  std::vector<ffi_type*> types(args.size());
  std::vector<void*> values(args.size());
  for (std::size_t i = 0; i < args.size(); ++i) {
    types[i] = args[i].GetffiType();
    // The buffer addresses are taken only once args is complete, because each element owns its
    // buffer and the pointers must stay good until the call.
    values[i] = args[i].Buffer();
  }

  VECU_ffiArg out(info.mOut);
  // libffi widens small integer results to a full ffi_arg, so the return buffer must hold at least
  // that much, even for a one-byte result; 16 bytes also holds a double.
  if (!out.reSize(16)) return E_NOT_OK;
  ffi_type* rtype = info.mOut == VAR_TYPE_UNDEF ? &ffi_type_void : out.GetffiType();

  ffi_cif cif;
  if (ffi_prep_cif(&cif, FFI_DEFAULT_ABI, static_cast<unsigned>(args.size()), rtype,
                   types.empty() ? nullptr : types.data()) != FFI_OK) {
    return E_NOT_OK;
  }
  ffi_call(&cif, info.mAddress, out.Buffer(), values.empty() ? nullptr : values.data());

  result.clear();
  // A function without a declared result succeeds with an empty text.
  if (info.mOut != VAR_TYPE_UNDEF) (void)out.Serialize(result);
  return E_OK;
}
