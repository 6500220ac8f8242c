// This ECU's generated routine and dynamic-DID glue: which buffer entries
// reach which routine, what comes back where, and what the glue refuses.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "DcmFakes.h"
#include "Dcm_RoutineGlue.h"
#include "Dcm_Services.h"

namespace {

// Fills the routine input signals with distinct values and clears the outputs, so that a test can
// call the generated glue directly, without the dispatcher. The fakes record each routine call as
// text with its arguments, which shows the buffer entries that were passed. Results come back
// through shared globals: the output buffers, the block length and the negative response code.
// Because those globals outlive a call, tests reset the ones they compare.
class DcmGlueTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dcmfake::Reset();
    Dcm_DDDI_Ini();  // no dynamic DID defined (the periodic tests define some)
    std::memset(Dcm_RCSigIn_au8, 0, sizeof Dcm_RCSigIn_au8);
    std::memset(Dcm_RCSigOut_au8, 0, sizeof Dcm_RCSigOut_au8);
    std::memset(Dcm_RCSigOut_as16, 0, sizeof Dcm_RCSigOut_as16);
    std::memset(Dcm_RCSigOut_au32, 0, sizeof Dcm_RCSigOut_au32);
    // Entry i holds 0x10 + i, so an argument names its source: 16 is entry 0 and 21 is entry 5.
    for (uint8 i = 0u; i < DCM_RC_SIGIN_U8; ++i) {
      Dcm_RCSetSigVal(DCM_RC_UINT8, i, 0x10u + i);
    }
    // The setter takes 32 bits for every kind, so -5 travels as 0xFFFFFFFB and is narrowed to the
    // signed byte on storing.
    Dcm_RCSetSigVal(DCM_RC_SINT8, 0u, static_cast<uint32>(-5));
    Dcm_RCSetSigVal(DCM_RC_SINT8, 1u, 7u);
    Dcm_RCSetSigVal(DCM_RC_UINT16, 0u, 0x1234u);
    Dcm_RCSetSigVal(DCM_RC_UINT16, 1u, 0xABCDu);
    // The operation status is handed on as an argument, which is the 1 in the expected call texts.
    Dcm_RCOpStatus_u8 = 1u;  // pending
    Dcm_RCNegResCode_u8 = 0u;
  }
};

struct Call {
  Dcm_CallRoutine_fp fn;
  uint8 sub;
  std::string callee;  // empty: the sub-function is refused
};

TEST_F(DcmGlueTest, EachRoutineGetsItsInputsAndFillsItsOutputs) {
  // Start of routine 0x0200 expects 19 and 20, the unsigned byte entries 3 and 4, while its stop
  // takes entries 1 and 2. The erase routine's 4660 and 43981 are 0x1234 and 0xABCD in decimal.
  const Call calls[] = {
      {Dcm_Dsp_RC_SBTLwiRte_DcmDspRoutine_0x0200_Func, 1u, "0200Start(19,20,1)"},
      {Dcm_Dsp_RC_SBTLwiRte_DcmDspRoutine_0x0200_Func, 2u, "0200Stop(17,18,1)"},
      {Dcm_Dsp_RC_SBTLwiRte_DcmDspRoutine_0x0200_Func, 3u, "0200Results(1)"},
      {Dcm_Dsp_RC_SBTLwiRte_DcmDspRoutine_0x0200_Func, 4u, ""},
      {Dcm_Dsp_RC_DcmDspRoutine_SBTLwoRte_Diagnosis_SetFault_Func, 1u, "DiagnosisSetFault(21,1)"},
      {Dcm_Dsp_RC_DcmDspRoutine_SBTLwoRte_Diagnosis_SetFault_Func, 2u, ""},
      {Dcm_Dsp_RC_DcmDspRoutine_SetFault_Func, 1u, "DcmAppl_DcmSetFault(16,1)"},
      {Dcm_Dsp_RC_DcmDspRoutine_SetFault_Func, 3u, ""},
      {Dcm_Dsp_RC_DcmDspRoutine_ReqResultEraseFlash_Func, 1u, "StartEraseFlash(-5,7,1)"},
      {Dcm_Dsp_RC_DcmDspRoutine_ReqResultEraseFlash_Func, 2u, "StopEraseFlash(4660,43981,1)"},
      {Dcm_Dsp_RC_DcmDspRoutine_ReqResultEraseFlash_Func, 3u, "RqResEraseFlash(1)"},
      {Dcm_Dsp_RC_DcmDspRoutine_ReqResultEraseFlash_Func, 0u, ""},
      {Dcm_Dsp_RC_DcmDspRoutine_ChecksumCalculation_Func, 2u, ""},
  };
  for (const Call& c : calls) {
    dcmfake::calls.clear();
    // Cleared for each call, so a 0x12 found afterwards was set by this very refusal.
    Dcm_RCNegResCode_u8 = 0u;
    const Std_ReturnType r = c.fn(c.sub);
    if (c.callee.empty()) {
      EXPECT_EQ(r, E_NOT_OK) << c.sub;
      EXPECT_EQ(Dcm_RCNegResCode_u8, 0x12u) << c.sub;
      EXPECT_TRUE(dcmfake::calls.empty()) << c.sub;
    } else {
      EXPECT_EQ(r, E_OK) << c.callee;
      // Comparing the whole list also rules out a second routine being called.
      EXPECT_EQ(dcmfake::Take(), std::vector<std::string>{c.callee});
    }
  }
  // Outputs land where the routine's output signals are read from.
  const uint8 u8[DCM_RC_SIGOUT_U8] = {0xD1u, 0xD2u, 0xB1u, 0xB2u, 0xA1u, 0xA2u, 0xC1u, 0xC2u};
  // Read only after all the calls have been made, so a routine that wrote over another's entries
  // would show up here.
  for (uint16 i = 0u; i < DCM_RC_SIGOUT_U8; ++i) {
    EXPECT_EQ(Dcm_RCGetSigVal_u32(DCM_RC_UINT8, i), u8[i]) << i;
  }
  // Signed 16-bit outputs are widened with their sign: -2 is 0xFFFE in the buffer and 0xFFFFFFFE
  // as returned, while 300 comes back unchanged.
  EXPECT_EQ(Dcm_RCGetSigVal_u32(DCM_RC_SINT16, 0u), 0xFFFFFFFEu);  // -2, sign-extended
  EXPECT_EQ(Dcm_RCGetSigVal_u32(DCM_RC_SINT16, 1u), 300u);
  EXPECT_EQ(Dcm_RCGetSigVal_u32(DCM_RC_UINT32, 0u), 0x01020304u);
  EXPECT_EQ(Dcm_RCGetSigVal_u32(DCM_RC_UINT32, 1u), 0xFFFFFFFFu);
}

TEST_F(DcmGlueTest, RoutineRefusalsPassThroughWithTheirNrc) {
  dcmfake::project.routineResult = DCM_E_PENDING;
  EXPECT_EQ(Dcm_Dsp_RC_DcmDspRoutine_SetFault_Func(1u), DCM_E_PENDING);
  // A failing routine supplies its own code, and the glue must not replace it with one of its own.
  dcmfake::project.routineResult = E_NOT_OK;
  dcmfake::project.routineNrc = 0x31u;
  EXPECT_EQ(Dcm_Dsp_RC_SBTLwiRte_DcmDspRoutine_0x0200_Func(1u), E_NOT_OK);
  EXPECT_EQ(Dcm_RCNegResCode_u8, 0x31u);
}

TEST_F(DcmGlueTest, BlockRoutinesReportAtMostTheBlockBuffer) {
  struct Block {
    Dcm_CallRoutine_fp fn;
    uint8 sub;
  };
  const Block blocks[] = {{Dcm_Dsp_RC_SBTLwiRte_DcmDspRoutine_0x0201_Func, 1u},
                          {Dcm_Dsp_RC_SBTLwiRte_DcmDspRoutine_0x0201_Func, 2u},
                          {Dcm_Dsp_RC_SBTLwiRte_DcmDspRoutine_0x0201_Func, 3u},
                          {Dcm_Dsp_RC_DcmDspRoutine_ChecksumCalculation_Func, 1u}};
  Dcm_InParameterBuf_au8[0] = 0x5Au;
  // The length variable is both input and output: 3 goes in and the routine's 10 comes out. Ten
  // bytes is the most the buffer holds, so a reported 11 turns the routine's success into a
  // refusal with 0x10.
  for (const Block& b : blocks) {
    dcmfake::project.routineBlockLength = 10u;
    Dcm_RCCurrDataLength_u16 = 3u;
    Dcm_RCNegResCode_u8 = 0u;
    EXPECT_EQ(b.fn(b.sub), E_OK);
    EXPECT_EQ(Dcm_RCCurrDataLength_u16, 10u);
    dcmfake::project.routineBlockLength = 11u;
    EXPECT_EQ(b.fn(b.sub), E_NOT_OK);
    EXPECT_EQ(Dcm_RCNegResCode_u8, 0x10u);
  }
  // The block input and its length reach the routine.
  EXPECT_TRUE(dcmfake::Called("0201Start(90,1,3)"));
  EXPECT_TRUE(dcmfake::Called("StartChecksum(90,1,3)"));
  // A refusal with a long block keeps the routine's own NRC.
  dcmfake::project.routineResult = E_NOT_OK;
  dcmfake::project.routineNrc = 0x22u;
  EXPECT_EQ(Dcm_Dsp_RC_SBTLwiRte_DcmDspRoutine_0x0201_Func(1u), E_NOT_OK);
  EXPECT_EQ(Dcm_RCNegResCode_u8, 0x22u);
}

TEST_F(DcmGlueTest, SignalAccessorsStayInsideTheirBuffers) {
  EXPECT_EQ(Dcm_RCSigIn_as8[0], -5);
  EXPECT_EQ(Dcm_RCSigIn_au16[1], 0xABCDu);
  // Kinds without a buffer here, and indexes beyond one, change and give nothing.
  const uint8 before[DCM_RC_SIGIN_U8] = {Dcm_RCSigIn_au8[0], Dcm_RCSigIn_au8[1], Dcm_RCSigIn_au8[2],
                                         Dcm_RCSigIn_au8[3], Dcm_RCSigIn_au8[4], Dcm_RCSigIn_au8[5]};
  // An index equal to the entry count is the first one outside, the place where a wrong comparison
  // would write past the buffer.
  Dcm_RCSetSigVal(DCM_RC_UINT8, DCM_RC_SIGIN_U8, 0xEEu);
  Dcm_RCSetSigVal(DCM_RC_UINT32, 0u, 0xEEu);
  Dcm_RCSetSigVal(DCM_RC_SINT8, DCM_RC_SIGIN_S8, 0xEEu);
  Dcm_RCSetSigVal(DCM_RC_UINT16, 0xFFFFu, 0xEEu);
  EXPECT_EQ(std::memcmp(before, Dcm_RCSigIn_au8, sizeof before), 0);
  EXPECT_EQ(Dcm_RCSigIn_as8[1], 7);
  EXPECT_EQ(Dcm_RCGetSigVal_u32(DCM_RC_UINT8, DCM_RC_SIGOUT_U8), 0u);
  // There is no unsigned 16-bit output buffer, so even index 0 gives zero.
  EXPECT_EQ(Dcm_RCGetSigVal_u32(DCM_RC_UINT16, 0u), 0u);
  EXPECT_EQ(Dcm_RCGetSigVal_u32(DCM_RC_UINT32, DCM_RC_SIGOUT_U32), 0u);
}

TEST_F(DcmGlueTest, DynamicDidsReadAsUndefinedUntilDefined) {
  using Read = Std_ReturnType (*)(uint8*, Dcm_NegativeResponseCodeType*);
  using Cond = Std_ReturnType (*)(Dcm_NegativeResponseCodeType*);
  using Len = Std_ReturnType (*)(uint32*);
  // The three tables are in the same identifier order, so index i means the same dynamic DID in
  // each of them.
  const Read reads[] = {Dcm_DDDI_ReadDDDI_F200, Dcm_DDDI_ReadDDDI_F300, Dcm_DDDI_ReadDDDI_F301, Dcm_DDDI_ReadDDDI_F302,
                        Dcm_DDDI_ReadDDDI_F303};
  const Cond conds[] = {Dcm_DDDI_readCond_F200, Dcm_DDDI_readCond_F300, Dcm_DDDI_readCond_F301, Dcm_DDDI_readCond_F302,
                        Dcm_DDDI_readCond_F303};
  const Len lens[] = {Dcm_DDDI_ReadLen_F200, Dcm_DDDI_ReadLen_F300, Dcm_DDDI_ReadLen_F301, Dcm_DDDI_ReadLen_F302,
                      Dcm_DDDI_ReadLen_F303};
  ASSERT_EQ(Dcm_DddiCalculateTableSize_u16(), 5u);
  for (int i = 0; i < 5; ++i) {
    uint8 data[4] = {};
    // The code and the length start at values the glue would not return here, so the zeros below
    // prove that they were written.
    Dcm_NegativeResponseCodeType nrc = 0x99u;
    uint32 length = 77u;
    // Without a definition only the read itself fails. The condition check passes and the length
    // call succeeds with 0, so a caller cannot take their E_OK as a sign that the DID is defined.
    EXPECT_EQ(reads[i](data, &nrc), E_NOT_OK) << i;
    EXPECT_EQ(conds[i](&nrc), E_OK) << i;
    EXPECT_EQ(nrc, 0u) << i;
    EXPECT_EQ(lens[i](&length), E_OK) << i;
    EXPECT_EQ(length, 0u) << i;
  }
}

}  // namespace
