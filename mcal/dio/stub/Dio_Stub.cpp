// Stand-in for the digital I/O driver until it lands: its services
// answer what an uninitialised module answers.
#include "Dio.h"
#include "vecu_Stub.h"

extern "C" void Dio_WriteChannel(Dio_ChannelType ChannelId, Dio_LevelType Level) {
  (void)ChannelId;
  (void)Level;
  VECU_STUB_RECORD();
}

extern "C" Dio_LevelType Dio_ReadChannel(Dio_ChannelType ChannelId) {
  (void)ChannelId;
  VECU_STUB_RECORD();
  return STD_LOW;
}
