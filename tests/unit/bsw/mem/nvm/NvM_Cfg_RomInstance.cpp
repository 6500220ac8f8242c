// This ECU's NVRAM tables with one change, for the tests of ROM instances: the
// dataset block 49 has a ROM instance behind its one NV instance. The ECU's
// own tables have no ROM instance anywhere, so its ROM path is reached only
// here.
#define NvM_Prv_BlockDescriptors_acst NvM_Prv_BlockDescriptors_acst_Ecu
#include "NvM_Cfg.cpp"
#undef NvM_Prv_BlockDescriptors_acst

extern "C" const uint8 NvM_Test_RomOfBlock49[2] = {0xC4u, 0x9Bu};

namespace {
NvM_Prv_BlockDescriptor_tst Row(unsigned int i) {
  NvM_Prv_BlockDescriptor_tst r = NvM_Prv_BlockDescriptors_acst_Ecu[i];
  if (i == 49u) {
    r.nrRomBlocks_u8 = 1u;
    r.adrRomBlock_pcv = NvM_Test_RomOfBlock49;
  }
  return r;
}
}  // namespace

extern "C" {
extern const NvM_Prv_BlockDescriptor_tst NvM_Prv_BlockDescriptors_acst[NVM_CFG_NUM_BLOCKS];
// Filled before main from the ECU's rows.
const NvM_Prv_BlockDescriptor_tst NvM_Prv_BlockDescriptors_acst[NVM_CFG_NUM_BLOCKS] = {
    Row(0),  Row(1),  Row(2),  Row(3),  Row(4),  Row(5),  Row(6),  Row(7),  Row(8),  Row(9),  Row(10),
    Row(11), Row(12), Row(13), Row(14), Row(15), Row(16), Row(17), Row(18), Row(19), Row(20), Row(21),
    Row(22), Row(23), Row(24), Row(25), Row(26), Row(27), Row(28), Row(29), Row(30), Row(31), Row(32),
    Row(33), Row(34), Row(35), Row(36), Row(37), Row(38), Row(39), Row(40), Row(41), Row(42), Row(43),
    Row(44), Row(45), Row(46), Row(47), Row(48), Row(49), Row(50), Row(51), Row(52),
};
}
static_assert(NVM_CFG_NUM_BLOCKS == 53u, "one Row() per block");
