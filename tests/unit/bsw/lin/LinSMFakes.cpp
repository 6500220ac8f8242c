// The state manager's confirmation callbacks, recorded.
#include "LinFakes.h"

extern "C" {
// Nothing is passed on; the call becomes one string holding its arguments and the value of
// fake::call at that moment, so a test can compare order and timing: channel 9, schedule 6 at call
// 1 gives Sched(9,6)@1.
void LinSM_ScheduleRequestConfirmation(NetworkHandleType channel, LinIf_SchHandleType Schedule) {
  fake::log.push_back("Sched(" + std::to_string(channel) + "," + std::to_string(Schedule) + ")@" +
                      std::to_string(fake::call));
}
void LinSM_GotoSleepConfirmation(NetworkHandleType channel, LinSm_ConfirmationType ok) {
  fake::log.push_back("Gts(" + std::to_string(channel) + "," + std::to_string(ok) + ")@" + std::to_string(fake::call));
}
void LinSM_WakeUpConfirmation(NetworkHandleType channel, LinSm_ConfirmationType ok) {
  fake::log.push_back("Wake(" + std::to_string(channel) + "," + std::to_string(ok) + ")@" +
                      std::to_string(fake::call));
}
}
