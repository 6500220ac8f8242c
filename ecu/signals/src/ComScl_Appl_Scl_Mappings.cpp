// Factor rows of the rational conversions (ShiftFactor, A, B, C, D) and their
// working copy. Rows 0 to 72 serve the receive scaling, rows 73 to 133 the
// transmit scaling; the comment names the signal that reads the row.
#include <cstring>

#include "ComScl_Appl_Ports.h"

extern "C" {

// Rows whose factors this configuration does not carry are all zero here,
// except the rows computed as A + B x, which read C 1 and D 0; ShiftFactor is
// 0 where it is not known (no conversion reads it).
const ComScl_Appl_Scl_Factors_tst ComScl_Appl_Scl_Factors_acst[COMSCL_APPL_SCL_NUM_FACTORS] = {
    {0, -1, 1, 1, 0},                             //   0 Msg00Sig08Bit
    {0, 0, 0, 0, 0},                              //   1 Msg00Sig09Bit
    {0, 0, 0, 0, 0},                              //   2 Msg00Sig12Bit
    {0, 0, 0, 0, 0},                              //   3 Msg00Sig12Bit
    {0, 0, 0, 0, 0},                              //   4 Msg00Sig12Bit
    {0, 0, 0, 0, 0},                              //   5 Msg00Sig12Bit
    {0, -2147483648, 65537, 1, 0},                //   6 Msg00Sig16Bit
    {0, 0, 0, 0, 0},                              //   7 NMSG_Sas_ST.SteeringWheelAngle_SW
    {0, 0, 0, 0, 0},                              //   8 Msg01Sig03Bit
    {0, 0, 0, 0, 0},                              //   9 Msg01Sig03Bit
    {0, 0, 0, 0, 0},                              //  10 Msg01Sig03Bit
    {0, 0, 0, 0, 0},                              //  11 Msg01Sig04Bit
    {0, 124, 1, 1, 0},                            //  12 Msg01Sig08Bit
    {0, 256, 1, 1, 0},                            //  13 Msg01Sig09Bit
    {0, 0, 0, 0, 0},                              //  14 Msg01Sig12Bit
    {0, 0, 0, 0, 0},                              //  15 Msg02Sig03Bit
    {0, -8, 1, 1, 0},                             //  16 Msg02Sig04Bit
    {0, 0, 0, 0, 0},                              //  17 Msg02Sig05Bit
    {0, 0, 0, 0, 0},                              //  18 Msg02Sig05Bit
    {0, 0, 0, 0, 0},                              //  19 Msg02Sig05Bit
    {0, 0, 0, 0, 0},                              //  20 Msg02Sig12Bit
    {0, 0, 0, 0, 0},                              //  21 Msg02Sig16Bit
    {0, 0, 0, 0, 0},                              //  22 Msg03Sig08Bit
    {0, 0, 0, 0, 0},                              //  23 Msg03Sig08Bit
    {14, 0, 59035, 16384, 0},                     //  24 Msg09Sig16Bit
    {0, 0, 0, 0, 0},                              //  25 Msg10Sig16Bit
    {0, 0, 0, 0, 0},                              //  26 Msg11Sig16Bit
    {0, 0, 0, 0, 0},                              //  27 Msg12Sig03Bit
    {26, 0, 241591910, 67108864, 0},              //  28 Msg12Sig02Bit
    {0, 0, 0, 0, 0},                              //  29 Msg12Sig05Bit
    {19, 0, 6291456, 11324621, 6501171},          //  30 Msg14Sig12Bit
    {23, 0, 8388608, 60397978, -8388608},         //  31 Msg14Sig08Bit
    {0, 0, 0, 0, 0},                              //  32 Msg14Sig09Bit
    {0, 0, 0, 0, 0},                              //  33 Msg14Sig05Bit
    {0, 0, 0, 0, 0},                              //  34 Msg16Sig32Bit
    {0, 0, 0, 0, 0},                              //  35 Msg16Sig24Bit
    {0, 0, 0, 0, 0},                              //  36 Msg20Sig12Bit
    {0, 100, 50, 1, 0},                           //  37 Msg20Sig20Bit
    {0, 0, 0, 0, 0},                              //  38 Msg21Sig12Bit
    {0, 0, 0, 0, 0},                              //  39 Msg21Sig32Bit
    {0, -10, -5, 1, 0},                           //  40 Msg21Sig20Bit
    {0, 0, 0, 0, 0},                              //  41 Msg22Sig08Bit
    {0, 0, 0, 0, 0},                              //  42 Msg22Sig10Bit
    {0, 0, 0, 0, 0},                              //  43 Msg23Sig16Bit
    {1, 0, 2, 4, 0},                              //  44 FrPdu01Sig12Bit
    {0, 0, 0, 0, 0},                              //  45 unused
    {0, 0, 0, 0, 0},                              //  46 unused
    {0, 0, 0, 0, 0},                              //  47 unused
    {0, 0, 0, 0, 0},                              //  48 unused
    {0, 0, 0, 0, 0},                              //  49 unused
    {0, 0, 0, 0, 0},                              //  50 unused
    {0, 0, 0, 0, 0},                              //  51 unused
    {0, 0, 0, 0, 0},                              //  52 FrPdu12Sig09Bit
    {0, 0, 0, 0, 0},                              //  53 FrPdu12Sig09Bit
    {0, 0, 0, 0, 0},                              //  54 FrPdu12Sig12Bit
    {0, 0, 0, 0, 0},                              //  55 FrPdu12Sig16Bit
    {0, 0, 0, 0, 0},                              //  56 FrPdu12Sig16Bit
    {0, 0, 0, 0, 0},                              //  57 FrPdu12Sig16Bit
    {0, 0, 0, 0, 0},                              //  58 FrPdu12Sig16Bit
    {0, 0, 0, 0, 0},                              //  59 FrPdu15Sig05Bit
    {0, 0, 0, 0, 0},                              //  60 FrPdu15Sig09Bit
    {0, 0, 0, 0, 0},                              //  61 FrPdu15Sig16Bit
    {0, 0, 0, 0, 0},                              //  62 FrPdu16Sig24Bit
    {0, 0, 0, 0, 0},                              //  63 FrPdu16Sig32Bit
    {0, 0, 0, 0, 0},                              //  64 FrPdu17Sig24Bit
    {0, 0, 0, 0, 0},                              //  65 FrPdu17Sig32Bit
    {0, 0, 0, 0, 0},                              //  66 FrPdu17Sig32Bit
    {0, 0, 0, 0, 0},                              //  67 FrPdu18Sig24Bit
    {0, 0, 0, 0, 0},                              //  68 FrPdu18Sig32Bit
    {0, 0, 0, 0, 0},                              //  69 FrPdu21Sig08Bit
    {0, 0, 0, 0, 0},                              //  70 FrPdu21Sig16Bit
    {0, 0, 0, 0, 0},                              //  71 FrPdu21Sig24Bit
    {0, 0, 0, 0, 0},                              //  72 FrPdu21Sig32Bit
    {0, 1, 1, 1, 0},                              //  73 Msg00Sig08Bit Tx
    {0, 3, 4, 1, 0},                              //  74 Msg00Sig09Bit Tx
    {0, 0, 0, 0, 0},                              //  75 Msg00Sig12Bit Tx
    {0, 0, 0, 0, 0},                              //  76 Msg00Sig12Bit Tx
    {0, 0, 0, 0, 0},                              //  77 Msg00Sig12Bit Tx
    {0, -159, 10, 1, 0},                          //  78 Msg00Sig12Bit Tx
    {0, -2147483648, -1, -65537, 0},              //  79 Msg00Sig16Bit Tx
    {0, 0, 0, 0, 0},                              //  80 Msg20Sig12Bit Tx
    {0, 0, 0, 0, 0},                              //  81 Msg20Sig20Bit Tx
    {0, 2621, 524288, -5243, 0},                  //  82 Msg21Sig12Bit Tx
    {0, 0, 0, 0, 0},                              //  83 Msg21Sig20Bit Tx
    {0, 0, 0, 0, 0},                              //  84 Msg21Sig32Bit Tx
    {0, 0, 0, 0, 0},                              //  85 Msg22Sig08Bit Tx
    {0, 0, 0, 0, 0},                              //  86 Msg22Sig10Bit Tx
    {0, 0, 16384, 8205, 0},                       //  87 Msg23Sig16Bit Tx
    {0, 0, 4, 16, 0},                             //  88 Msg50Sig08Bit Tx
    {0, 0, 209715, 2097152, 0},                   //  89 Msg51Sig08Bit Tx
    {0, 0, 12, 16, 0},                            //  90 Msg52Sig09Bit Tx
    {0, 0, 1, 1, 0},                              //  91 Msg53Sig02Bit Tx
    {0, 0, 0, 0, 0},                              //  92 Msg53Sig05Bit Tx
    {0, 0, 1, 1, 0},                              //  93 Msg53Sig16Bit Tx
    {0, 0, 0, 0, 0},                              //  94 Msg59Sig16Bit Tx
    {0, 0, 0, 0, 0},                              //  95 Msg59Sig15Bit Tx
    {0, 0, 1, 1, 0},                              //  96 Msg64Sig32Bit Tx
    {0, 0, 0, 0, 0},                              //  97 Msg66Sig14Bit Tx
    {0, 0, 0, 0, 0},                              //  98 Msg66Sig15Bit Tx
    {0, 0, 0, 0, 0},                              //  99 Msg67Sig08Bit Tx
    {0, 0, 0, 0, 0},                              // 100 Msg67Sig12Bit Tx
    {0, 0, 0, 0, 0},                              // 101 unused
    {0, 0, 0, 0, 0},                              // 102 Msg68Sig11Bit Tx
    {0, 0, 0, 0, 0},                              // 103 Msg69Sig10Bit Tx
    {0, 0, 1, 2, -1},                             // 104 Msg69Sig11Bit Tx
    {0, 0, 6400, 14720, 0},                       // 105 FrPdu50Sig12Bit Tx
    {0, 0, 0, 0, 0},                              // 106 FrPdu51Sig05Bit Tx
    {0, 0, 0, 0, 0},                              // 107 FrPdu51Sig05Bit Tx
    {0, 0, 0, 0, 0},                              // 108 FrPdu51Sig09Bit Tx
    {0, 0, 0, 0, 0},                              // 109 FrPdu53Sig05Bit Tx
    {0, 0, 0, 0, 0},                              // 110 FrPdu53Sig08Bit Tx
    {0, 0, 0, 0, 0},                              // 111 FrPdu53Sig09Bit Tx
    {0, 0, 0, 0, 0},                              // 112 FrPdu53Sig16Bit Tx
    {0, 0, 0, 0, 0},                              // 113 FrPdu54Sig14Bit Tx
    {0, 0, 0, 0, 0},                              // 114 FrPdu55Sig10Bit Tx
    {0, 0, 0, 0, 0},                              // 115 FrPdu55Sig14Bit Tx
    {0, 0, 0, 0, 0},                              // 116 FrPdu56Sig14Bit Tx
    {0, 0, 0, 0, 0},                              // 117 FrPdu57Sig14Bit Tx
    {0, 0, 0, 0, 0},                              // 118 FrPdu58Sig16Bit Tx
    {0, 0, 0, 0, 0},                              // 119 FrPdu58Sig15Bit Tx
    {0, 0, 0, 0, 0},                              // 120 FrPdu59Sig16Bit Tx
    {0, 0, 0, 0, 0},                              // 121 FrPdu59Sig16Bit Tx
    {0, 0, 0, 0, 0},                              // 122 FrPdu59Sig15Bit Tx
    {0, 0, 0, 0, 0},                              // 123 FrPdu60Sig16Bit Tx
    {0, 0, 0, 0, 0},                              // 124 FrPdu60Sig16Bit Tx
    {0, 0, 0, 0, 0},                              // 125 FrPdu60Sig15Bit Tx
    {0, 0, 0, 0, 0},                              // 126 FrPdu61Sig16Bit Tx
    {0, 0, 0, 0, 0},                              // 127 FrPdu61Sig15Bit Tx
    {0, 0, 0, 0, 0},                              // 128 FrPdu62Sig32Bit Tx
    {0, 0, 0, 0, 0},                              // 129 FrPdu63Sig32Bit Tx
    {0, 0, 0, 0, 0},                              // 130 FrPdu64Sig32Bit Tx
    {0, 0, 0, 0, 0},                              // 131 FrPdu65Sig32Bit Tx
    {0, 0, 0, 0, 0},                              // 132 FrPdu66Sig16Bit Tx
    {0, 0, 0, 0, 0},                              // 133 FrPdu67Sig16Bit Tx
};

ComScl_Appl_Scl_Factors_tst ComScl_Appl_Scl_Factors[COMSCL_APPL_SCL_NUM_FACTORS];

void ComScl_Appl_InitABCDFactors(void) {
  std::memcpy(ComScl_Appl_Scl_Factors, ComScl_Appl_Scl_Factors_acst, sizeof(ComScl_Appl_Scl_Factors));
}

}  // extern "C"

static_assert(sizeof(ComScl_Appl_Scl_Factors_acst) == sizeof(ComScl_Appl_Scl_Factors));
