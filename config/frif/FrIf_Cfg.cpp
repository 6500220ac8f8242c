// The FlexRay interface's configuration of this ECU: frames, their I-PDU placements,
// the transmit and receive I-PDUs and the upper layers' callbacks. The placement rows
// are derived from the I-PDU tables (docs/config-notes.md, "FlexRay interface").
#include "FrIf_Cfg.h"

#include "FrNm.h"
#include "FrTSyn.h"
#include "FrTp.h"
#include "PduR.h"

extern "C" {

// One data buffer per frame, whole 32-bit words long.
alignas(4) static uint8 FrIf_Buff_FrIfFrameTriggering_FRAME_30_0_1_TX_30_0_1_0_au8[44];
// The buffers stand in the order of FrIf_FrameConfig_a, this one being frame 1. A 42-byte frame
// gets 44 bytes, the next multiple of 4.
alignas(4) static uint8 FrIf_Buff_FrameTriggering_Gateway_Tx_0_au8[44];
alignas(4) static uint8 FrIf_Buff_FrIfFrameTriggering_FrNm_Tx_0_au8[44];
// Despite TSyn in its name, this buffer belongs to frame 3, whose only I-PDU (transmit I-PDU 12)
// is confirmed and filled through the FrTp callbacks. The same holds on the receive side for
// TSyn_9, while TSyn_4 does go to FrTSyn.
alignas(4) static uint8 FrIf_Buff_FrIfFrameTriggering_TSyn_8_0_1_0_au8[44];
alignas(4) static uint8 FrIf_Buff_FrameTriggering_SGGateway_Tx_0_au8[44];
alignas(4) static uint8 FrIf_Buff_FrameTriggering_PDUGateway_Tx_0_au8[44];
alignas(4) static uint8 FrIf_Buff_FrIfFrameTriggering_SBTLwiRte_Fr_Tx_0_0_au8[44];
alignas(4) static uint8 FrIf_Buff_SBTLwiRte_FR_Test3_Signal1_0_au8[44];
alignas(4) static uint8 FrIf_Buff_SBTLwiRte_FR_Test4_Tx_0_au8[44];
alignas(4) static uint8 FrIf_Buff_SBTLwiRte_FR_Test5_Signal1_0_au8[44];
// In these names the first three numbers are slot, base cycle and repetition: 35_1_2 is slot 35 in
// the odd cycles, which LPdu 39 states as repetition 2 and base cycle 1.
alignas(4) static uint8 FrIf_Buff_FrIfFrameTriggering_FRAME_35_1_2_TX_35_1_2_0_au8[44];
alignas(4) static uint8 FrIf_Buff_FrIfFrameTriggering_FRAME_35_0_2_TX_35_0_2_0_au8[44];
alignas(4) static uint8 FrIf_Buff_SBTLwiRte_FR_Test7_Signal1_0_au8[44];
alignas(4) static uint8 FrIf_Buff_FrIfFrameTriggering_FRAME_36_1_8_TX_36_1_8_0_au8[44];
alignas(4) static uint8 FrIf_Buff_FrIfFrameTriggering_FRAME_36_3_8_TX_36_3_8_0_au8[44];
alignas(4) static uint8 FrIf_Buff_FrIfFrameTriggering_FRAME_36_5_8_TX_36_5_8_0_au8[44];
alignas(4) static uint8 FrIf_Buff_FrIfFrameTriggering_FRAME_36_0_4_TX_36_0_4_0_au8[44];
alignas(4) static uint8 FrIf_Buff_FrIfFrameTriggering_FRAME_36_2_8_TX_36_2_8_0_au8[44];
alignas(4) static uint8 FrIf_Buff_SBTLwiRte_FR_Test6_Tx_0_au8[44];
alignas(4) static uint8 FrIf_Buff_SBTLwiRte_FR_Test8_Tx_0_au8[44];
alignas(4) static uint8 FrIf_Buff_FrIfFrameTriggering_FRAME_71_0_1_TX_71_0_1_0_au8[32];
// Frames of other lengths round up the same way: 194 bytes take 196 and 50 take 52, while 32 is
// already a whole number of words.
alignas(4) static uint8 FrIf_Buff_FrIfFrameTriggering_FRAME_88_0_2_TX_88_0_2_0_au8[196];
alignas(4) static uint8 FrIf_Buff_FrIfFrameTriggering_SBTLwoRte_Fr_Tx_Dyn_0_0_au8[52];
// Receive buffers start here with frame 23; the 23 before them belong to transmit frames 0 to 22.
alignas(4) static uint8 FrIf_Buff_FrIfFrameTriggering_FRAME_1_0_1_RX_1_0_1_0_au8[44];
alignas(4) static uint8 FrIf_Buff_FrIfFrameTriggering_TSyn_4_0_1_0_au8[44];
alignas(4) static uint8 FrIf_Buff_FrIfFrameTriggering_FRAME_5_0_2_RX_5_0_2_0_au8[44];
alignas(4) static uint8 FrIf_Buff_FrIfFrameTriggering_FRAME_5_1_2_RX_5_1_2_0_au8[44];
alignas(4) static uint8 FrIf_Buff_FrIfFrameTriggering_FrNm_Rx_0_au8[44];
alignas(4) static uint8 FrIf_Buff_FrIfFrameTriggering_FRAME_6_0_4_RX_6_0_4_0_au8[44];
alignas(4) static uint8 FrIf_Buff_FrIfFrameTriggering_FRAME_6_5_8_RX_6_5_8_0_au8[44];
alignas(4) static uint8 FrIf_Buff_FrIfFrameTriggering_FRAME_6_3_8_RX_6_3_8_0_au8[44];
alignas(4) static uint8 FrIf_Buff_FrIfFrameTriggering_FRAME_6_2_8_RX_6_2_8_0_au8[44];
alignas(4) static uint8 FrIf_Buff_FrIfFrameTriggering_FRAME_6_1_8_RX_6_1_8_0_au8[44];
alignas(4) static uint8 FrIf_Buff_FrameTriggering_Gateway_Rx_0_au8[44];
alignas(4) static uint8 FrIf_Buff_FrIfFrameTriggering_FRAME_7_2_4_RX_7_2_4_0_au8[44];
alignas(4) static uint8 FrIf_Buff_FrIfFrameTriggering_FRAME_7_3_4_RX_7_3_4_0_au8[44];
alignas(4) static uint8 FrIf_Buff_FrIfFrameTriggering_FRAME_7_1_4_RX_7_1_4_0_au8[44];
alignas(4) static uint8 FrIf_Buff_FrIfFrameTriggering_FRAME_7_0_4_RX_7_0_4_0_au8[44];
alignas(4) static uint8 FrIf_Buff_FrIfFrameTriggering_TSyn_9_0_1_0_au8[44];
alignas(4) static uint8 FrIf_Buff_FrameTriggering_SGGateway_Rx_0_au8[44];
alignas(4) static uint8 FrIf_Buff_FrameTriggering_PDUGateway_Rx_0_au8[44];
alignas(4) static uint8 FrIf_Buff_FrIfFrameTriggering_SBTLwiRte_Fr_Rx_0_0_au8[44];
alignas(4) static uint8 FrIf_Buff_FrIfFrameTriggering_FRAME_70_0_1_RX_70_0_1_0_au8[32];
alignas(4) static uint8 FrIf_Buff_FrIfFrameTriggering_FRAME_89_0_2_RX_89_0_2_0_au8[196];
alignas(4) static uint8 FrIf_Buff_FrIfFrameTriggering_SBTLwoRte_Fr_Rx_Dyn_0_0_au8[52];

// Writable per-frame state, in contrast to the const tables around it. Row i of FrIf_FrameConfig_a
// points to element i, so no two frames share an element.
Fr_Buffer_t FrIf_FrmBuffer_as[FRIF_NUM_FRAMES];

// Only groups eight flags into a nested brace list; nothing checks their order, so swapped
// arguments compile silently. In the rows below, txm and cfg are 1 for frames 0 to 22 and 0 for
// the receive frames. cha is 1 and chb 0 throughout, in line with the cluster's channel A. nme is
// 1 for frames 2 and 27 alone, whose I-PDUs go to FrNm and whose LPdus 20 and 19 have the payload
// preamble set.
#define FRIF_BITS(mbi, txm, nme, cfg, chb, cha, adl, nmd) {mbi, txm, nme, cfg, chb, cha, adl, nmd}

// After the pointers come a running position in 32-bit words, the slot, the first and last
// placement row, the flags, the frame's own index, the LPdu id, a cycle code and the length in
// bytes. The position grows by the buffer size: 184 + 11 = 195 for 44 bytes. The cycle code is
// repetition plus base cycle: frame 13 uses LPdu 36 with repetition 8 and base 1, hence 9. The job
// lists name frames by their row here, not by LPdu id, so reordering rows means rewriting those
// lists too.
const FrIf_FrameConfig_t FrIf_FrameConfig_a[FRIF_NUM_FRAMES] = {
    /*  0 */ {FrIf_Buff_FrIfFrameTriggering_FRAME_30_0_1_TX_30_0_1_0_au8, &FrIf_FrmBuffer_as[0], 184u, 30u, 13u, 17u,
            FRIF_BITS(0u, 1u, 0u, 1u, 0u, 1u, 0u, 0u), 0u, 35u, 1u, 42u},
    /*  1 */ {FrIf_Buff_FrameTriggering_Gateway_Tx_0_au8, &FrIf_FrmBuffer_as[1], 195u, 5u, 8u, 8u,
            FRIF_BITS(0u, 1u, 0u, 1u, 0u, 1u, 0u, 0u), 1u, 10u, 2u, 42u},
    /*  2 */ {FrIf_Buff_FrIfFrameTriggering_FrNm_Tx_0_au8, &FrIf_FrmBuffer_as[2], 206u, 7u, 12u, 12u,
            FRIF_BITS(0u, 1u, 1u, 1u, 0u, 1u, 0u, 0u), 2u, 20u, 1u, 42u},
    /*  3 */ {FrIf_Buff_FrIfFrameTriggering_TSyn_8_0_1_0_au8, &FrIf_FrmBuffer_as[3], 217u, 8u, 11u, 11u,
            FRIF_BITS(0u, 1u, 0u, 1u, 0u, 1u, 0u, 0u), 3u, 17u, 1u, 42u},
    /*  4 */ {FrIf_Buff_FrameTriggering_SGGateway_Tx_0_au8, &FrIf_FrmBuffer_as[4], 228u, 9u, 9u, 9u,
            FRIF_BITS(0u, 1u, 0u, 1u, 0u, 1u, 0u, 0u), 4u, 12u, 2u, 42u},
    /*  5 */ {FrIf_Buff_FrameTriggering_PDUGateway_Tx_0_au8, &FrIf_FrmBuffer_as[5], 239u, 13u, 10u, 10u,
            FRIF_BITS(0u, 1u, 0u, 1u, 0u, 1u, 0u, 0u), 5u, 14u, 2u, 42u},
    /*  6 */ {FrIf_Buff_FrIfFrameTriggering_SBTLwiRte_Fr_Tx_0_0_au8, &FrIf_FrmBuffer_as[6], 250u, 32u, 0u, 0u,
            FRIF_BITS(0u, 1u, 0u, 1u, 0u, 1u, 0u, 0u), 6u, 0u, 1u, 42u},
    /*  7 */ {FrIf_Buff_SBTLwiRte_FR_Test3_Signal1_0_au8, &FrIf_FrmBuffer_as[7], 261u, 33u, 1u, 1u,
            FRIF_BITS(0u, 1u, 0u, 1u, 0u, 1u, 0u, 0u), 7u, 2u, 1u, 42u},
    /*  8 */ {FrIf_Buff_SBTLwiRte_FR_Test4_Tx_0_au8, &FrIf_FrmBuffer_as[8], 272u, 34u, 4u, 4u,
            FRIF_BITS(0u, 1u, 0u, 1u, 0u, 1u, 0u, 0u), 8u, 5u, 1u, 42u},
    /*  9 */ {FrIf_Buff_SBTLwiRte_FR_Test5_Signal1_0_au8, &FrIf_FrmBuffer_as[9], 283u, 35u, 2u, 2u,
            FRIF_BITS(0u, 1u, 0u, 1u, 0u, 1u, 0u, 0u), 9u, 3u, 1u, 42u},
    /* 10 */ {FrIf_Buff_FrIfFrameTriggering_FRAME_35_1_2_TX_35_1_2_0_au8, &FrIf_FrmBuffer_as[10], 294u, 35u, 23u, 26u,
            FRIF_BITS(0u, 1u, 0u, 1u, 0u, 1u, 0u, 0u), 10u, 39u, 3u, 42u},
    /* 11 */ {FrIf_Buff_FrIfFrameTriggering_FRAME_35_0_2_TX_35_0_2_0_au8, &FrIf_FrmBuffer_as[11], 305u, 35u, 29u, 32u,
            FRIF_BITS(0u, 1u, 0u, 1u, 0u, 1u, 0u, 0u), 11u, 41u, 2u, 42u},
    /* 12 */ {FrIf_Buff_SBTLwiRte_FR_Test7_Signal1_0_au8, &FrIf_FrmBuffer_as[12], 316u, 36u, 3u, 3u,
            FRIF_BITS(0u, 1u, 0u, 1u, 0u, 1u, 0u, 0u), 12u, 4u, 1u, 42u},
    /* 13 */ {FrIf_Buff_FrIfFrameTriggering_FRAME_36_1_8_TX_36_1_8_0_au8, &FrIf_FrmBuffer_as[13], 327u, 36u, 18u, 18u,
            FRIF_BITS(0u, 1u, 0u, 1u, 0u, 1u, 0u, 0u), 13u, 36u, 9u, 42u},
    /* 14 */ {FrIf_Buff_FrIfFrameTriggering_FRAME_36_3_8_TX_36_3_8_0_au8, &FrIf_FrmBuffer_as[14], 338u, 36u, 19u, 20u,
            FRIF_BITS(0u, 1u, 0u, 1u, 0u, 1u, 0u, 0u), 14u, 37u, 11u, 42u},
    /* 15 */ {FrIf_Buff_FrIfFrameTriggering_FRAME_36_5_8_TX_36_5_8_0_au8, &FrIf_FrmBuffer_as[15], 349u, 36u, 21u, 22u,
            FRIF_BITS(0u, 1u, 0u, 1u, 0u, 1u, 0u, 0u), 15u, 38u, 13u, 42u},
    /* 16 */ {FrIf_Buff_FrIfFrameTriggering_FRAME_36_0_4_TX_36_0_4_0_au8, &FrIf_FrmBuffer_as[16], 360u, 36u, 27u, 28u,
            FRIF_BITS(0u, 1u, 0u, 1u, 0u, 1u, 0u, 0u), 16u, 40u, 4u, 42u},
    /* 17 */ {FrIf_Buff_FrIfFrameTriggering_FRAME_36_2_8_TX_36_2_8_0_au8, &FrIf_FrmBuffer_as[17], 371u, 36u, 35u, 35u,
            FRIF_BITS(0u, 1u, 0u, 1u, 0u, 1u, 0u, 0u), 17u, 44u, 10u, 42u},
    /* 18 */ {FrIf_Buff_SBTLwiRte_FR_Test6_Tx_0_au8, &FrIf_FrmBuffer_as[18], 382u, 37u, 5u, 5u,
            FRIF_BITS(0u, 1u, 0u, 1u, 0u, 1u, 0u, 0u), 18u, 6u, 1u, 42u},
    /* 19 */ {FrIf_Buff_SBTLwiRte_FR_Test8_Tx_0_au8, &FrIf_FrmBuffer_as[19], 393u, 38u, 6u, 6u,
            FRIF_BITS(0u, 1u, 0u, 1u, 0u, 1u, 0u, 0u), 19u, 7u, 1u, 42u},
    /* 20 */ {FrIf_Buff_FrIfFrameTriggering_FRAME_71_0_1_TX_71_0_1_0_au8, &FrIf_FrmBuffer_as[20], 404u, 71u, 34u, 34u,
            FRIF_BITS(0u, 1u, 0u, 1u, 0u, 1u, 1u, 0u), 20u, 43u, 1u, 32u},
    /* 21 */ {FrIf_Buff_FrIfFrameTriggering_FRAME_88_0_2_TX_88_0_2_0_au8, &FrIf_FrmBuffer_as[21], 412u, 88u, 33u, 33u,
            FRIF_BITS(0u, 1u, 0u, 1u, 0u, 1u, 0u, 0u), 21u, 42u, 2u, 194u},
    /* 22 */ {FrIf_Buff_FrIfFrameTriggering_SBTLwoRte_Fr_Tx_Dyn_0_0_au8, &FrIf_FrmBuffer_as[22], 461u, 102u, 7u, 7u,
            FRIF_BITS(0u, 1u, 0u, 1u, 0u, 1u, 1u, 0u), 22u, 8u, 2u, 50u},
    /* 23 */ {FrIf_Buff_FrIfFrameTriggering_FRAME_1_0_1_RX_1_0_1_0_au8, &FrIf_FrmBuffer_as[23], 474u, 1u, 44u, 44u,
            FRIF_BITS(0u, 0u, 0u, 0u, 0u, 1u, 0u, 0u), 23u, 21u, 1u, 42u},
    /* 24 */ {FrIf_Buff_FrIfFrameTriggering_TSyn_4_0_1_0_au8, &FrIf_FrmBuffer_as[24], 485u, 4u, 41u, 41u,
            FRIF_BITS(0u, 0u, 0u, 0u, 0u, 1u, 0u, 0u), 24u, 16u, 1u, 42u},
    /* 25 */ {FrIf_Buff_FrIfFrameTriggering_FRAME_5_0_2_RX_5_0_2_0_au8, &FrIf_FrmBuffer_as[25], 496u, 5u, 47u, 51u,
            FRIF_BITS(0u, 0u, 0u, 0u, 0u, 1u, 0u, 0u), 25u, 23u, 2u, 42u},
    /* 26 */ {FrIf_Buff_FrIfFrameTriggering_FRAME_5_1_2_RX_5_1_2_0_au8, &FrIf_FrmBuffer_as[26], 507u, 5u, 55u, 58u,
            FRIF_BITS(0u, 0u, 0u, 0u, 0u, 1u, 0u, 0u), 26u, 26u, 3u, 42u},
    /* 27 */ {FrIf_Buff_FrIfFrameTriggering_FrNm_Rx_0_au8, &FrIf_FrmBuffer_as[27], 518u, 6u, 42u, 42u,
            FRIF_BITS(0u, 0u, 1u, 0u, 0u, 1u, 0u, 0u), 27u, 19u, 1u, 42u},
    /* 28 */ {FrIf_Buff_FrIfFrameTriggering_FRAME_6_0_4_RX_6_0_4_0_au8, &FrIf_FrmBuffer_as[28], 529u, 6u, 54u, 54u,
            FRIF_BITS(0u, 0u, 0u, 0u, 0u, 1u, 0u, 0u), 28u, 25u, 4u, 42u},
    /* 29 */ {FrIf_Buff_FrIfFrameTriggering_FRAME_6_5_8_RX_6_5_8_0_au8, &FrIf_FrmBuffer_as[29], 540u, 6u, 59u, 59u,
            FRIF_BITS(0u, 0u, 0u, 0u, 0u, 1u, 0u, 0u), 29u, 27u, 13u, 42u},
    /* 30 */ {FrIf_Buff_FrIfFrameTriggering_FRAME_6_3_8_RX_6_3_8_0_au8, &FrIf_FrmBuffer_as[30], 551u, 6u, 60u, 60u,
            FRIF_BITS(0u, 0u, 0u, 0u, 0u, 1u, 0u, 0u), 30u, 28u, 11u, 42u},
    /* 31 */ {FrIf_Buff_FrIfFrameTriggering_FRAME_6_2_8_RX_6_2_8_0_au8, &FrIf_FrmBuffer_as[31], 562u, 6u, 63u, 63u,
            FRIF_BITS(0u, 0u, 0u, 0u, 0u, 1u, 0u, 0u), 31u, 31u, 10u, 42u},
    /* 32 */ {FrIf_Buff_FrIfFrameTriggering_FRAME_6_1_8_RX_6_1_8_0_au8, &FrIf_FrmBuffer_as[32], 573u, 6u, 67u, 67u,
            FRIF_BITS(0u, 0u, 0u, 0u, 0u, 1u, 0u, 0u), 32u, 34u, 9u, 42u},
    /* 33 */ {FrIf_Buff_FrameTriggering_Gateway_Rx_0_au8, &FrIf_FrmBuffer_as[33], 584u, 7u, 38u, 38u,
            FRIF_BITS(0u, 0u, 0u, 0u, 0u, 1u, 0u, 0u), 33u, 11u, 2u, 42u},
    /* 34 */ {FrIf_Buff_FrIfFrameTriggering_FRAME_7_2_4_RX_7_2_4_0_au8, &FrIf_FrmBuffer_as[34], 595u, 7u, 45u, 46u,
            FRIF_BITS(0u, 0u, 0u, 0u, 0u, 1u, 0u, 0u), 34u, 22u, 6u, 42u},
    /* 35 */ {FrIf_Buff_FrIfFrameTriggering_FRAME_7_3_4_RX_7_3_4_0_au8, &FrIf_FrmBuffer_as[35], 606u, 7u, 52u, 53u,
            FRIF_BITS(0u, 0u, 0u, 0u, 0u, 1u, 0u, 0u), 35u, 24u, 7u, 42u},
    /* 36 */ {FrIf_Buff_FrIfFrameTriggering_FRAME_7_1_4_RX_7_1_4_0_au8, &FrIf_FrmBuffer_as[36], 617u, 7u, 64u, 65u,
            FRIF_BITS(0u, 0u, 0u, 0u, 0u, 1u, 0u, 0u), 36u, 32u, 5u, 42u},
    /* 37 */ {FrIf_Buff_FrIfFrameTriggering_FRAME_7_0_4_RX_7_0_4_0_au8, &FrIf_FrmBuffer_as[37], 628u, 7u, 66u, 66u,
            FRIF_BITS(0u, 0u, 0u, 0u, 0u, 1u, 0u, 0u), 37u, 33u, 4u, 42u},
    /* 38 */ {FrIf_Buff_FrIfFrameTriggering_TSyn_9_0_1_0_au8, &FrIf_FrmBuffer_as[38], 639u, 9u, 43u, 43u,
            FRIF_BITS(0u, 0u, 0u, 0u, 0u, 1u, 0u, 0u), 38u, 18u, 1u, 42u},
    /* 39 */ {FrIf_Buff_FrameTriggering_SGGateway_Rx_0_au8, &FrIf_FrmBuffer_as[39], 650u, 11u, 39u, 39u,
            FRIF_BITS(0u, 0u, 0u, 0u, 0u, 1u, 0u, 0u), 39u, 13u, 2u, 42u},
    /* 40 */ {FrIf_Buff_FrameTriggering_PDUGateway_Rx_0_au8, &FrIf_FrmBuffer_as[40], 661u, 15u, 40u, 40u,
            FRIF_BITS(0u, 0u, 0u, 0u, 0u, 1u, 0u, 0u), 40u, 15u, 2u, 42u},
    /* 41 */ {FrIf_Buff_FrIfFrameTriggering_SBTLwiRte_Fr_Rx_0_0_au8, &FrIf_FrmBuffer_as[41], 672u, 42u, 36u, 36u,
            FRIF_BITS(0u, 0u, 0u, 0u, 0u, 1u, 0u, 0u), 41u, 1u, 1u, 42u},
    /* 42 */ {FrIf_Buff_FrIfFrameTriggering_FRAME_70_0_1_RX_70_0_1_0_au8, &FrIf_FrmBuffer_as[42], 683u, 70u, 62u, 62u,
            FRIF_BITS(0u, 0u, 0u, 0u, 0u, 1u, 1u, 0u), 42u, 30u, 1u, 32u},
    /* 43 */ {FrIf_Buff_FrIfFrameTriggering_FRAME_89_0_2_RX_89_0_2_0_au8, &FrIf_FrmBuffer_as[43], 691u, 89u, 61u, 61u,
            FRIF_BITS(0u, 0u, 0u, 0u, 0u, 1u, 0u, 0u), 43u, 29u, 2u, 194u},
    /* 44 */ {FrIf_Buff_FrIfFrameTriggering_SBTLwoRte_Fr_Rx_Dyn_0_0_au8, &FrIf_FrmBuffer_as[44], 740u, 104u, 37u, 37u,
            FRIF_BITS(0u, 0u, 0u, 0u, 0u, 1u, 1u, 0u), 44u, 9u, 3u, 50u},
};

// A frame's rows must be contiguous, since its configuration holds just the first and last: frame
// 0 uses LPdu 35 and rows 13 to 17, five I-PDUs at offsets 0 to 32. Update bits count from the
// start of the frame, so 335 is the last bit of 42 bytes (42 * 8 - 1), and -1 means none. Rows
// below FRIF_FIRST_RX_PDUSPERFRAME index the transmit I-PDUs, the others the receive I-PDUs.
// Inserting a row shifts that limit, the frames' row ranges and the placement rows of the transmit
// I-PDUs.
const FrIf_PDUsperFrameConfig_t FrIf_PDUsperFrameConfig_as[FRIF_NUM_PDUSPERFRAME] = {
    // row, update bit, I-PDU, frame (LPdu id), byte offset
    {0u, -1, 0u, 0u, 0u},
    {1u, -1, 1u, 2u, 0u},
    {2u, -1, 2u, 3u, 0u},
    {3u, -1, 3u, 4u, 0u},
    {4u, -1, 4u, 5u, 0u},
    {5u, -1, 5u, 6u, 0u},
    {6u, -1, 6u, 7u, 0u},
    {7u, -1, 7u, 8u, 0u},
    {8u, -1, 8u, 10u, 0u},
    {9u, -1, 9u, 12u, 0u},
    {10u, -1, 10u, 14u, 0u},
    {11u, 333, 12u, 17u, 0u},
    {12u, -1, 11u, 20u, 0u},
    {13u, 335, 13u, 35u, 0u},
    {14u, 334, 14u, 35u, 8u},
    {15u, 333, 15u, 35u, 16u},
    {16u, 332, 16u, 35u, 24u},
    {17u, 331, 17u, 35u, 32u},
    {18u, 335, 18u, 36u, 0u},
    {19u, 335, 19u, 37u, 0u},
    {20u, 334, 18u, 37u, 8u},
    {21u, 335, 20u, 38u, 0u},
    {22u, 334, 18u, 38u, 8u},
    {23u, 335, 21u, 39u, 0u},
    {24u, 334, 22u, 39u, 8u},
    {25u, 333, 23u, 39u, 16u},
    {26u, 332, 24u, 39u, 24u},
    {27u, 335, 25u, 40u, 0u},
    {28u, 320, 26u, 40u, 10u},
    {29u, 335, 27u, 41u, 0u},
    {30u, 334, 22u, 41u, 8u},
    {31u, 333, 23u, 41u, 16u},
    {32u, 332, 24u, 41u, 24u},
    {33u, 1551, 28u, 42u, 0u},
    {34u, 0, 29u, 43u, 0u},
    {35u, 335, 30u, 44u, 0u},
    {36u, -1, 0u, 1u, 0u},
    {37u, -1, 1u, 9u, 0u},
    {38u, -1, 2u, 11u, 0u},
    {39u, -1, 3u, 13u, 0u},
    {40u, -1, 4u, 15u, 0u},
    {41u, 333, 5u, 16u, 0u},
    {42u, -1, 6u, 19u, 0u},
    {43u, 333, 7u, 18u, 0u},
    {44u, 334, 8u, 21u, 8u},
    {45u, 335, 10u, 22u, 0u},
    {46u, 334, 9u, 22u, 8u},
    {47u, 335, 13u, 23u, 0u},
    {48u, 334, 12u, 23u, 8u},
    {49u, 333, 14u, 23u, 16u},
    {50u, 332, 11u, 23u, 24u},
    {51u, 320, 15u, 23u, 28u},
    {52u, 335, 16u, 24u, 0u},
    {53u, 334, 9u, 24u, 8u},
    {54u, 335, 17u, 25u, 0u},
    {55u, 335, 18u, 26u, 0u},
    {56u, 334, 12u, 26u, 8u},
    {57u, 333, 14u, 26u, 16u},
    {58u, 332, 11u, 26u, 24u},
    {59u, 335, 19u, 27u, 0u},
    {60u, 335, 20u, 28u, 0u},
    {61u, 1551, 21u, 29u, 0u},
    {62u, 0, 22u, 30u, 0u},
    {63u, 335, 23u, 31u, 0u},
    {64u, 335, 24u, 32u, 0u},
    {65u, 334, 9u, 32u, 8u},
    {66u, 335, 9u, 33u, 0u},
    {67u, 335, 25u, 34u, 0u},
};

// The placement row is the first one carrying the I-PDU; there may be more: I-PDU 18 names row 18
// but also sits in rows 20 and 22. I-PDUs 11 and 12 are placed crosswise, in rows 12 and 11.
// Confirmation and trigger transmit are indices into FrIf_TxCallbacks and FrIf_TxTriggCallbacks,
// where 0 selects the null entry. Targets are numbered separately for each upper layer, so target
// 0 occurs twice: I-PDU 12 goes to FrTp and I-PDU 13 to PduR.
const FrIf_TxIPDUConfig_t FrIf_TxIPDUConfig_as[FRIF_NUM_TX_IPDUS] = {
    // notification, id, target, placement row, limit, confirmation, trigger transmit, bytes
    {nullptr, 0u, 21u, 0u, 1u, 1u, 1u, 8u},
    {nullptr, 1u, 25u, 1u, 1u, 1u, 1u, 8u},
    {nullptr, 2u, 26u, 2u, 1u, 1u, 1u, 8u},
    {nullptr, 3u, 27u, 3u, 1u, 1u, 1u, 8u},
    {nullptr, 4u, 22u, 4u, 1u, 1u, 1u, 8u},
    {nullptr, 5u, 23u, 5u, 1u, 1u, 1u, 8u},
    {nullptr, 6u, 24u, 6u, 1u, 1u, 1u, 8u},
    {nullptr, 7u, 28u, 7u, 1u, 1u, 0u, 50u},
    {nullptr, 8u, 19u, 8u, 1u, 1u, 1u, 8u},
    {nullptr, 9u, 20u, 9u, 1u, 1u, 1u, 8u},
    {nullptr, 10u, 18u, 10u, 1u, 1u, 0u, 8u},
    {nullptr, 11u, 64u, 12u, 1u, 2u, 0u, 8u},
    {nullptr, 12u, 0u, 11u, 3u, 3u, 2u, 16u},
    {nullptr, 13u, 0u, 13u, 1u, 1u, 1u, 8u},
    {nullptr, 14u, 1u, 14u, 1u, 1u, 1u, 8u},
    {nullptr, 15u, 2u, 15u, 1u, 1u, 1u, 8u},
    {nullptr, 16u, 3u, 16u, 1u, 1u, 1u, 8u},
    {nullptr, 17u, 4u, 17u, 1u, 1u, 1u, 8u},
    {nullptr, 18u, 11u, 18u, 1u, 1u, 1u, 4u},
    {nullptr, 19u, 13u, 19u, 1u, 1u, 1u, 8u},
    {nullptr, 20u, 14u, 21u, 1u, 1u, 1u, 8u},
    {nullptr, 21u, 6u, 23u, 1u, 1u, 1u, 8u},
    {nullptr, 22u, 7u, 24u, 1u, 1u, 1u, 8u},
    {nullptr, 23u, 8u, 25u, 1u, 1u, 1u, 4u},
    {nullptr, 24u, 9u, 26u, 1u, 1u, 1u, 4u},
    {nullptr, 25u, 10u, 27u, 1u, 1u, 1u, 4u},
    {nullptr, 26u, 17u, 28u, 1u, 1u, 1u, 10u},
    {nullptr, 27u, 5u, 29u, 1u, 1u, 1u, 8u},
    {nullptr, 28u, 16u, 33u, 1u, 1u, 1u, 192u},
    {nullptr, 29u, 15u, 34u, 1u, 1u, 1u, 32u},
    {nullptr, 30u, 12u, 35u, 1u, 1u, 1u, 8u},
};

// There is no placement row here; the I-PDU column of placement rows 36 to 67 leads to these
// entries. Frame 38, for example, has row 43, which names I-PDU 7 with callback 2, so its 16 bytes
// belong to FrTp as target 0. One entry can serve several frames: I-PDU 9 sits in rows 46, 53, 65
// and 66, whose LPdus repeat every 4 cycles from bases 2, 3, 1 and 0, so it has a place in every
// cycle.
const FrIf_RxIPDUConfig_t FrIf_RxIPDUConfig_as[FRIF_NUM_RX_IPDUS] = {
    // id, target, reception callback, bytes
    {0u, 21u, 1u, 8u},
    {1u, 22u, 1u, 50u},
    {2u, 19u, 1u, 8u},
    {3u, 20u, 1u, 8u},
    {4u, 18u, 1u, 8u},
    {5u, 0u, 4u, 16u},
    {6u, 64u, 3u, 8u},
    {7u, 0u, 2u, 16u},
    {8u, 0u, 1u, 8u},
    {9u, 11u, 1u, 8u},
    {10u, 13u, 1u, 7u},
    {11u, 5u, 1u, 4u},
    {12u, 3u, 1u, 8u},
    {13u, 1u, 1u, 8u},
    {14u, 4u, 1u, 4u},
    {15u, 17u, 1u, 12u},
    {16u, 14u, 1u, 7u},
    {17u, 6u, 1u, 5u},
    {18u, 2u, 1u, 8u},
    {19u, 10u, 1u, 8u},
    {20u, 9u, 1u, 8u},
    {21u, 16u, 1u, 192u},
    {22u, 15u, 1u, 32u},
    {23u, 8u, 1u, 8u},
    {24u, 12u, 1u, 7u},
    {25u, 7u, 1u, 4u},
};

// Positions are the confirmation values of the transmit I-PDUs, so a new callback belongs at the
// end. The numbering is private to each table: 2 is FrNm here but FrTp in the two tables below.
const FrIf_TxConfCallback_t FrIf_TxCallbacks[FRIF_NUM_TX_CALLBACKS] = {nullptr, PduR_FrIfTxConfirmation,
                                                                     FrNm_TxConfirmation, FrTp_TxConfirmation};
// I-PDUs 7, 10 and 11 use index 0 and so have no trigger function. FrNm has no entry, which moves
// FrTp to 2 although its confirmation index is 3.
const FrIf_TxTriggCallback_t FrIf_TxTriggCallbacks[FRIF_NUM_TXTRIGG_CALLBACKS] = {
    nullptr, PduR_FrIfTriggerTransmit, FrTp_TriggerTransmit};
// The receive I-PDUs use indices 1 to 4; the null entries at 0 and 5 are not selected by any row,
// so a row given either value would have no function to call.
const FrIf_RxCallback_t FrIf_RxCallbacks[FRIF_NUM_RX_CALLBACKS] = {
    nullptr, PduR_FrIfRxIndication, FrTp_RxIndication, FrNm_RxIndication, FrTSyn_RxIndication, nullptr};

// Lists, by frame index and not LPdu id, the transmit frames with at least one placement row whose
// update bit is not -1. Frame 3 is here because its row 11 has bit 333, and frame 20 because bit 0
// is a real position; frame 1 is absent because its row 8 has -1. Receive frames with update bits
// are left out. Giving a transmit frame its first update bit means adding it here and raising
// FRIF_NUM_PAD_UPDATEBIT.
const FrIf_PaddingUnusedBit_t FrIf_PadUpdateBit_a[FRIF_NUM_PAD_UPDATEBIT] = {
    {0u}, {3u}, {10u}, {11u}, {13u}, {14u}, {15u}, {16u}, {17u}, {20u}, {21u}};

}  // extern "C"
