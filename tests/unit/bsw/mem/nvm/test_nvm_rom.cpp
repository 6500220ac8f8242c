// The NVRAM manager's ROM instances, on the tables of NvM_Cfg_RomInstance.cpp
// (block 49 with a ROM instance). The fakes and the fixture are those of
// test_nvm.cpp, whose own tests this binary filters out (CMakeLists.txt).
#include "test_nvm.cpp"

extern "C" const uint8 NvM_Test_RomOfBlock49[2];

namespace {

TEST_F(NvMTest, RomInstanceOfADatasetIsReadButNeverWritten) {
  // The first ROM instance's index is the number of NV instances.
  ASSERT_EQ(NvM_SetDataIndex(49u, 1u), E_OK);
  EXPECT_EQ(NvM_SetDataIndex(49u, 2u), E_NOT_OK);
  uint8 buf[2] = {0x11u, 0x22u};
  EXPECT_EQ(NvM_WriteBlock(49u, buf), E_NOT_OK);
  EXPECT_NE(NvM_Qx_stBlockErrors_au8[49] & NVM_QX_E_WRITE_PROTECTED, 0u);
  ASSERT_EQ(NvM_ReadBlock(49u, buf), E_OK);
  RunIdle();
  EXPECT_EQ(buf[0], NvM_Test_RomOfBlock49[0]);
  EXPECT_EQ(buf[1], NvM_Test_RomOfBlock49[1]);
  EXPECT_EQ(g_fee, std::vector<std::string>{}) << "a ROM instance is not read from the Fee";
  // The NV instance is written as before.
  ASSERT_EQ(NvM_SetDataIndex(49u, 0u), E_OK);
  EXPECT_EQ(NvM_WriteBlock(49u, buf), E_OK);
  RunIdle();
  EXPECT_EQ(g_fee, std::vector<std::string>{"W2"});
}

}  // namespace
