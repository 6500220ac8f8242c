/*
 * Records what the flash driver reports to the error tracer and the event manager, and passes the
 * tests' device requests on to the shared fake virtual machine. The C functions at the end append
 * to one mutex-guarded state, which the tests read back as copies and empty between cases. A
 * static object moves the process into its temporary directory ahead of the other static objects,
 * so relative paths opened later resolve there.
 */
#include "FlsFakes.h"

#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <mutex>

#include "Dem_Types.h"
#include "Det.h"
#include "woboVM.h"

namespace flstest {
namespace {

struct State {
  std::recursive_mutex lock;
  std::vector<DetCall> det;
  std::vector<DemCall> dem;
};

// Created on first use: the driver may report during static construction.
State& S() {
  // Never deleted, so a report that arrives during static destruction still finds a live state.
  static State* s = new State;
  return *s;
}

// Entered before the flash's static objects are built (lower priority
// numbers construct first), left and removed after they are gone. Every
// thread counts as the application thread.
class TempWorkDir {
 public:
  TempWorkDir() {
    fakevm::SetAppThreadDefault(true);
    const char* base = std::getenv("TMPDIR");
    std::string templ = std::string(base != nullptr && base[0] != '\0' ? base : "/tmp") + "/vecu-fls-XXXXXX";
    // mkdtemp replaces the six X in place, so templ holds the real name afterwards. A failure
    // aborts: going on would leave the flash image in the caller's directory.
    if (::mkdtemp(templ.data()) == nullptr || ::chdir(templ.c_str()) != 0) std::abort();
    path_ = templ;
  }
  ~TempWorkDir() {
    std::error_code ec;
    // The error_code overload reports a failed removal without throwing, as an exception must not
    // leave a destructor.
    std::filesystem::remove_all(path_, ec);
  }
  const std::string& Path() const { return path_; }

 private:
  std::string path_;
};

// 101 is the lowest priority number that GCC leaves to programs; 0 to 100 are reserved.
__attribute__((init_priority(101))) TempWorkDir g_workDir;

// The member pointer picks which text to return; an unknown device gives an empty string.
std::string TextOf(const std::string& name, std::string fakevm::Device::*text) {
  const fakevm::Device* d = fakevm::Find(name);
  return d != nullptr ? d->*text : std::string();
}

}  // namespace

const std::string& WorkDir() { return g_workDir.Path(); }

woboDevID IdOf(const std::string& name) { return fakevm::IdOf(name); }
std::string InfoOf(const std::string& name) { return TextOf(name, &fakevm::Device::info); }
std::string ActionsOf(const std::string& name) { return TextOf(name, &fakevm::Device::actions); }
std::string EventsOf(const std::string& name) { return TextOf(name, &fakevm::Device::events); }

void Start(woboDevID dev) { (void)fakevm::Control(dev, WOBO_CONTROL_START); }

woboErrType ToolAction(woboDevID dev, woboActionID id, const std::vector<uint8_t>& payload) {
  return fakevm::ToolAction(dev, id, payload.data(), payload.size());
}

woboErrType ToolPoll(woboDevID dev, woboEventID id, const std::vector<uint8_t>& input, std::vector<uint8_t>& out) {
  return fakevm::ToolPoll(dev, id, input.data(), input.size(), out);
}

std::vector<Raised> RaisedEvents() { return fakevm::RaisedEvents(); }

std::vector<DetCall> DetCalls() {
  std::lock_guard<std::recursive_mutex> l(S().lock);
  // The copy is made under the lock, so a test can walk it while the driver goes on reporting.
  return S().det;
}

std::vector<DemCall> DemCalls() {
  std::lock_guard<std::recursive_mutex> l(S().lock);
  return S().dem;
}

void ClearRecords() {
  // The virtual machine's records go first, outside the lock. The two steps are not one atomic
  // clear, so a report from another thread can fall between them.
  fakevm::ClearRecords();
  std::lock_guard<std::recursive_mutex> l(S().lock);
  S().det.clear();
  S().dem.clear();
}

void SetRaiseHook(std::function<void(const Raised&)> hook) { fakevm::SetRaiseHook(std::move(hook)); }

int CoreSectionDepth() { return fakevm::CoreSectionDepth(); }

std::vector<uint8_t> Words(std::initializer_list<uint32_t> words) {
  std::vector<uint8_t> out(words.size() * 4);
  std::size_t i = 0;
  for (uint32_t w : words) {
    // Copies the word in host byte order, which is little-endian as promised only on a
    // little-endian host. Words({1, 2}) gives 01 00 00 00 02 00 00 00.
    std::memcpy(out.data() + i, &w, 4);
    i += 4;
  }
  return out;
}

}  // namespace flstest

using flstest::S;

extern "C" {

// C linkage gives these two the plain symbol names under which the driver's calls link to them.
Std_ReturnType Det_ReportError(uint16 ModuleId, uint8 InstanceId, uint8 ApiId, uint8 ErrorId) {
  std::lock_guard<std::recursive_mutex> l(S().lock);
  S().det.push_back({ModuleId, InstanceId, ApiId, ErrorId});
  return E_OK;
}

void Dem_ReportErrorStatus(Dem_EventIdType EventId, Dem_EventStatusType EventStatus) {
  std::lock_guard<std::recursive_mutex> l(S().lock);
  S().dem.push_back({EventId, EventStatus});
}

}  // extern "C"
