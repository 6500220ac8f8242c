// This ECU's communication-manager tables with one change, for the cases of
// the passive network-management variant: channel 4 (ComMChannel_CAN1) has
// it. No channel of the ECU's own tables does, so that variant's paths are
// reached only here.
#define ComM_ChanelList ComM_ChanelList_Ecu
#include "ComM_Cfg.cpp"
#undef ComM_ChanelList

namespace {
ComM_ChannelType Row(unsigned int i) {
  ComM_ChannelType r = ComM_ChanelList_Ecu[i];
  if (i == 4u) {
    r.ComMNmVariant_e = PASSIVE;
  }
  return r;
}
}  // namespace

extern "C" {
extern const ComM_ChannelType ComM_ChanelList[COMM_NO_OF_CHANNELS];
// Filled before main from the ECU's rows.
const ComM_ChannelType ComM_ChanelList[COMM_NO_OF_CHANNELS] = {
    Row(0), Row(1), Row(2), Row(3), Row(4), Row(5), Row(6), Row(7), Row(8), Row(9), Row(10),
};
}
static_assert(COMM_NO_OF_CHANNELS == 11u, "one Row() per channel");
