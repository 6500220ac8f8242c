/*
 * Replaces the DIO, OS stopwatch, interrupt-lock, Det and EcuM calls with in-memory versions that
 * share the state in namespace fake. Pin reads and writes go through one map, so code that drives
 * a pin reads its own level back. Time moves only when the stopwatch is read or a test changes it.
 */
#include "TrcvFakes.h"

#include "Det.h"
#include "Dio.h"
#include "EcuM.h"
#include "Os.h"

namespace fake {
std::map<uint32, uint8> pins;
std::vector<Write> writes;
std::vector<std::string> det;
std::vector<uint32> wakeups;
uint32 now = 0u;
uint32 step = 80u;
int lockDepth = 0;
std::function<void(uint32)> onRead;

// Keeps now and lockDepth, so the clock runs on from one test to the next.
void Reset() {
  pins.clear();
  writes.clear();
  det.clear();
  wakeups.clear();
  step = 80u;
  onRead = nullptr;
}
std::vector<Write> WritesTo(uint32 pin) {
  std::vector<Write> out;
  for (const Write& w : writes) {
    if (w.pin == pin) {
      out.push_back(w);
    }
  }
  return out;
}
}  // namespace fake

extern "C" {
Dio_LevelType Dio_ReadChannel(Dio_ChannelType ChannelId) {
  // Runs before the lookup, so a level the hook sets is what this very read returns.
  if (fake::onRead) {
    fake::onRead(ChannelId);
  }
  auto it = fake::pins.find(ChannelId);
  return it == fake::pins.end() ? STD_LOW : it->second;
}
void Dio_WriteChannel(Dio_ChannelType ChannelId, Dio_LevelType Level) {
  fake::pins[ChannelId] = Level;
  // 80 ticks make one µs: a write at tick 2400 is logged at 30.
  fake::writes.push_back({ChannelId, Level, fake::now / 80u});
}
Os_StopwatchTickType Os_Cbk_GetStopwatch(void) {
  fake::now += fake::step;
  return fake::now;
}
void Os_SuspendAllInterrupts(void) { ++fake::lockDepth; }
void Os_ResumeAllInterrupts(void) { --fake::lockDepth; }
Std_ReturnType Det_ReportError(uint16 m, uint8 i, uint8 a, uint8 e) {
  fake::det.push_back("(" + std::to_string(m) + "," + std::to_string(i) + "," + std::to_string(a) + "," +
                      std::to_string(e) + ")");
  return E_OK;
}
void EcuM_SetWakeupEvent(EcuM_WakeupSourceType sources) { fake::wakeups.push_back(sources); }
}
