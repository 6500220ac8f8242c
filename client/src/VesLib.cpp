/*
 * Turns C calls into text requests to a server and maps the answers to small status numbers.
 * Requests go through the one shared vesServerLink: a call joins its arguments into one text,
 * sends it, checks the error code and then copies what it needs out of the reply, with lists and
 * longer texts in malloc memory that the caller returns through VesLibFreeMemory. Host, port and
 * the initialized flag are shared state too. VesLibInitialize opens the link, VesLibSelectServer
 * may change the target before or after that, and VesLibExit closes it.
 */
#include "VesLib.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "woboIPBase.h"

namespace {

std::string VesLibServerHostName = woboStandardHostName();
int VesLibServerPort = 0;
bool vesInitialized = false;
woboServerLinkClient vesServerLink;

// A null text gives an empty string; null comes back only when malloc fails. malloc is needed
// because VesLibFreeMemory releases with free.
char* copyText(const char* text) {
  const std::size_t n = text != nullptr ? std::strlen(text) : 0;
  auto* s = static_cast<char*>(std::malloc(n + 1));
  if (s == nullptr) return nullptr;
  if (n != 0) std::memcpy(s, text, n);
  s[n] = '\0';
  return s;
}

// Cuts the text so that the NUL still fits: a text of VESLIB_NAME_SIZE characters loses its last
// one.
void copyName(char* dest, const char* text, std::size_t textLen) {
  const std::size_t n = textLen < VESLIB_NAME_SIZE - 1 ? textLen : VESLIB_NAME_SIZE - 1;
  if (n != 0) std::memcpy(dest, text, n);
  dest[n] = '\0';
}

// strnlen keeps the read inside the array even when the name fills it without a NUL; a null alias
// becomes an empty request.
std::string nameOf(const VesLibEcuAliasType* alias) {
  return alias != nullptr ? std::string(alias->name, strnlen(alias->name, VESLIB_NAME_SIZE)) : std::string();
}

std::string pathOf(const VesLibEcuInfoType* ecu) {
  return ecu != nullptr ? std::string(ecu->path, strnlen(ecu->path, VESLIB_NAME_SIZE)) : std::string();
}

// 0 when connected; on failure ConnectFailedStart() decides between 1 and 2.
VesLibStatusType connect() {
  if (vesServerLink.Connect(VesLibServerHostName.c_str(), VesLibServerPort, true)) return 0;
  return vesServerLink.ConnectFailedStart() ? 1 : 2;
}

// A text reply: 0 with a copy, 3 on a server error (when `errorIs3`), 2 on link failure.
VesLibStatusType textReply(RTVECUSMsgType type, const std::string& request, char** results, bool errorIs3) {
  // Cleared first, so the early returns below leave the caller with null and not an old pointer.
  if (results != nullptr) *results = nullptr;
  if (!vesServerLink.Send(type, request.c_str())) return 2;
  const bool failed = vesServerLink.ReceivedErrorCode() != 0;
  if (failed && errorIs3) return 3;
  // Reached with a server error only when errorIs3 is false; the caller then gets status 0 and an
  // empty text.
  if (results != nullptr) *results = copyText(failed ? "" : vesServerLink.ReceivedData());
  return 0;
}

// The reply lines up to the first empty one, as alias records.
void aliasList(VesLibEcuAliasType** results, int* count) {
  std::vector<VesLibEcuAliasType> names;
  const char* p = vesServerLink.ReceivedData();
  while (*p != '\0') {
    const std::size_t n = std::strcspn(p, "\n");
    // The position is on a line feed here, so the line is empty: "a\nb\n\nc" gives a and b.
    if (n == 0) break;
    VesLibEcuAliasType a;
    copyName(a.name, p, n);
    names.push_back(a);
    p += n;
    // Without this step the next pass would start on the line feed and take it for the empty line.
    if (*p == '\n') ++p;
  }
  // The outputs keep the null and 0 that aliasReply gave them.
  if (names.empty()) return;
  // One flat block, so the caller frees the whole list with a single call.
  auto* array = static_cast<VesLibEcuAliasType*>(std::malloc(names.size() * sizeof(VesLibEcuAliasType)));
  if (array == nullptr) return;
  std::memcpy(array, names.data(), names.size() * sizeof(VesLibEcuAliasType));
  if (results != nullptr) {
    *results = array;
  } else {
    // A caller that passes no results pointer still gets the count below.
    std::free(array);
  }
  if (count != nullptr) *count = static_cast<int>(names.size());
}

VesLibStatusType aliasReply(RTVECUSMsgType type, const std::string& request, VesLibEcuAliasType** results,
                            int* count, bool errorIs3) {
  if (results != nullptr) *results = nullptr;
  if (count != nullptr) *count = 0;
  if (!vesServerLink.Send(type, request.c_str())) return 2;
  const bool failed = vesServerLink.ReceivedErrorCode() != 0;
  if (failed && errorIs3) return 3;
  if (!failed) aliasList(results, count);
  return 0;
}

}  // namespace

extern "C" {

VesLibStatusType VesLibInitialize(void) {
  if (vesInitialized) VesLibExit();
  // Set before connecting and kept on failure, so a later VesLibSelectServer tries to connect
  // again.
  vesInitialized = true;
  return connect();
}

VesLibStatusType VesLibExit(void) {
  if (vesInitialized) {
    vesServerLink.Disconnect();
    vesInitialized = false;
  }
  return 0;
}

int VesLibConnected(void) { return vesServerLink.Connected() ? 1 : 0; }

VesLibStatusType VesLibSelectServer(const char* host, int port) {
  VesLibServerHostName = host != nullptr && host[0] != '\0' ? host : woboStandardHostName();
  VesLibServerPort = port;
  // Before initialization the target is only stored; VesLibInitialize uses it later.
  return vesInitialized ? connect() : 0;
}

VesLibStatusType VesLibFindECUs(const char* directory, char** results) {
  return textReply(RTVECUFindECUs, directory != nullptr ? directory : "", results, false);
}

VesLibStatusType VesLibFindFiles(const char* directory, const char* pattern, char** results) {
  std::string request = directory != nullptr ? directory : "";
  // Directory and pattern travel as one text: "dir" and "*.x" become "dir|*.x", and two nulls
  // become "|".
  request += '|';
  request += pattern != nullptr ? pattern : "";
  return textReply(RTVECUFindFiles, request, results, false);
}

VesLibStatusType VesLibCreateAlias(const VesLibEcuInfoType* ecu, VesLibEcuAliasType* alias) {
  if (alias != nullptr) alias->name[0] = '\0';
  if (!vesServerLink.Send(RTVECUCreateAlias, pathOf(ecu).c_str())) return 2;
  if (vesServerLink.ReceivedErrorCode() != 0) return 3;
  const char* reply = vesServerLink.ReceivedData();
  if (alias != nullptr) copyName(alias->name, reply, std::strlen(reply));
  return 0;
}

VesLibStatusType VesLibGetAliases(const VesLibEcuInfoType* ecu, VesLibEcuAliasType** results, int* count) {
  return aliasReply(RTVECUGetAlias, pathOf(ecu), results, count, true);
}

VesLibStatusType VesLibListAliases(VesLibEcuAliasType** results, int* count) {
  return aliasReply(RTVECUListAliases, std::string(), results, count, false);
}

VesLibStatusType VesLibListLoadedECUs(VesLibEcuAliasType** results, int* count) {
  return aliasReply(RTVECUListLoaded, std::string(), results, count, false);
}

VesLibStatusType VesLibFreeAlias(const VesLibEcuAliasType* alias) {
  if (!vesServerLink.Send(RTVECUReleaseAlias, nameOf(alias).c_str())) return 2;
  return vesServerLink.ReceivedErrorCode() != 0 ? 3 : 0;
}

VesLibStatusType VesLibGetInfo(const VesLibEcuAliasType* alias, char** results) {
  return textReply(RTVECUVersion, nameOf(alias), results, true);
}

VesLibStatusType VesReadFile(const char* file, char** results) {
  return textReply(RTVECUReadFile, file != nullptr ? file : "", results, true);
}

VesLibStatusType VesLibLoadECU(const VesLibEcuAliasType* alias, VesLibStartMode startMode,
                               VesLibDisplayMode displayMode, const char* command, int* port) {
  if (port != nullptr) *port = 0;
  std::string request = nameOf(alias);
  // Options follow the alias on lines of their own: alias A with both options and command x is
  // sent as "A\n-slave\n-silent\nx".
  if (startMode != VesLibSMAuto) request += "\n-slave";
  if (displayMode != VesLibDMGui) request += "\n-silent";
  if (command != nullptr && command[0] != '\0') {
    request += '\n';
    request += command;
  }
  if (!vesServerLink.Send(RTVECULoad, request.c_str())) return 2;
  // Server codes 1 and 6 become status 3 and 4; with other codes the reply is read as the port.
  switch (vesServerLink.ReceivedErrorCode()) {
    case 1: return 3;
    case 6: return 4;
    default: break;
  }
  // atoi reads decimal digits and gives 0 for a reply that starts with none.
  if (port != nullptr) *port = std::atoi(vesServerLink.ReceivedData());
  return 0;
}

VesLibStatusType VesLibAttachToECU(const VesLibEcuAliasType* alias, int* port) {
  if (port != nullptr) *port = 0;
  if (!vesServerLink.Send(RTVECUAttach, nameOf(alias).c_str())) return 2;
  switch (vesServerLink.ReceivedErrorCode()) {
    case 1: return 3;
    case 7: return 5;
    default: break;
  }
  if (port != nullptr) *port = std::atoi(vesServerLink.ReceivedData());
  return 0;
}

void VesLibFreeMemory(void* memory) { std::free(memory); }

}  // extern "C"
