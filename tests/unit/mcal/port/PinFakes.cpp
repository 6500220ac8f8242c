/*
 * Records the tracer's calls in one mutex-guarded list and wraps the virtual-machine fake so that
 * tests address devices by name. Drivers call the C functions at the end, tests read the list back
 * with DetCalls, and Action and Poll turn words into bytes and back. Call StartDevices before
 * expecting raised events, and Clear to separate one step's records from the next.
 */
#include "PinFakes.h"

#include <cstring>
#include <mutex>

#include "Dem_Types.h"
#include "Std_Types.h"

namespace pinfake {
namespace {

std::mutex g_lock;
std::vector<DetCall>& Calls() {
  // Allocated once and never deleted, so the list is usable from other static constructors and
  // destructors whatever their order.
  static auto* calls = new std::vector<DetCall>;
  return *calls;
}

// The drivers' callers and the playback ticker exclude each other through
// the global section, as with the library.
struct SectionLocks {
  SectionLocks() { fakevm::SetGlobalSectionLock(true); }
};
// Lower priorities are constructed first, so the section lock is on before objects of default
// priority exist.
__attribute__((init_priority(102))) SectionLocks g_sectionLocks;

}  // namespace

std::vector<DetCall> DetCalls() {
  std::lock_guard<std::mutex> l(g_lock);
  return Calls();
}

void Clear() {
  fakevm::ClearRecords();
  std::lock_guard<std::mutex> l(g_lock);
  Calls().clear();
}

void StartDevices() {
  static bool started = false;
  if (started) return;
  started = true;
  const std::size_t n = fakevm::DeviceCount();
  // Device ids start at 2, so index 0 is device 2.
  for (std::size_t i = 0; i < n; ++i) (void)fakevm::Control(static_cast<woboDevID>(i + 2), WOBO_CONTROL_START);
}

woboDevID Id(const std::string& name) { return fakevm::IdOf(name); }

woboErrType Action(const std::string& device, woboActionID id, std::vector<uint32_t> words) {
  return fakevm::ToolAction(Id(device), id, words.data(), words.size() * 4u);
}

woboErrType ActionBytes(const std::string& device, woboActionID id, const std::vector<uint8_t>& bytes) {
  return fakevm::ToolAction(Id(device), id, bytes.data(), bytes.size());
}

woboErrType Poll(const std::string& device, woboEventID id, std::vector<uint32_t>& words, const uint32_t* input,
                 std::vector<uint8_t>* bytes) {
  std::vector<uint8_t> out;
  const woboErrType r = fakevm::ToolPoll(Id(device), id, input, input != nullptr ? 4u : 0u, out);
  words.assign(out.size() / 4u, 0u);
  if (!words.empty()) std::memcpy(words.data(), out.data(), words.size() * 4u);
  if (bytes != nullptr) *bytes = out;
  return r;
}

std::vector<fakevm::Raised> Raised(const std::string& device, woboEventID id) {
  return fakevm::RaisedOf(Id(device), id);
}

}  // namespace pinfake

extern "C" {

Std_ReturnType Det_ReportError(uint16 ModuleId, uint8 InstanceId, uint8 ApiId, uint8 ErrorId) {
  std::lock_guard<std::mutex> l(pinfake::g_lock);
  pinfake::Calls().push_back({ModuleId, InstanceId, ApiId, ErrorId});
  return E_OK;
}

void Dem_ReportErrorStatus(Dem_EventIdType, Dem_EventStatusType) {}

}  // extern "C"
