// This ECU's CAN interface configuration, as generated for it: 68 transmit
// L-PDUs (64 static, 4 with a dynamic identifier for the J1939 network), 82
// receive L-PDUs behind 50 hardware receive handles, four transmit buffer
// groups and the callbacks to the state manager and the signal layer.
//
// Choices of this build where the generator left a value open: the targets
// of the two USER transmit PDUs 2 and 3 are 0 and 1 (no user callback is
// bound, so nothing is confirmed); unbuffered rows carry 0xFFFF as offset
// and group bounds and 0xFF as group flag; every mask is 0x1FFFFFFF.
// Transmit PDU 5 (0x7E8, the diagnostic responses) belongs to the CAN
// transport protocol with its confirmation slot 1, so that its frames are
// fetched from and confirmed to it like those of PDUs 4, 6 and 26.
#include "CanIf_Cfg.h"

#include "CanSM.h"
#include "ComScl_Appl.h"

namespace {
// Routes L-PDUs between the CAN driver's object handles and the upper modules through index-linked
// tables. A transmit PDU's number selects its row, which names the hardware handle, the
// identifier, an optional buffer slot, and the user with that user's own PDU number. On reception
// the hardware handle selects a row of CanIf_HrhConfig_0, which leads to a receive PDU directly or
// by way of the range table, and the PDU row names the user and its number. Rows are linked by
// position, so inserting one in the middle shifts the indexes that other tables hold.
constexpr PduIdType STAT = CANIF_STATIC_CANID;
// Buffered rows carry a byte offset into one shared transmit buffer, and a slot takes Dlc +
// MetaDataLength_u32 + 1 bytes. The 25 buffered static PDUs have 8 + 0 + 1 = 9 bytes each, which
// fills offsets 0 to 224. PDU 64 starts at 225 and takes 8 + 4 + 1 = 13, which ends at 238, the
// value of CANIF_CFG_TX_BUFFER_SIZE. A changed length or a new buffered row therefore moves the
// offsets after it and the total size; otherwise slots overlap or run past the end.
constexpr uint16 NB = CANIF_NOT_BUFFERED;
// A group is a run of consecutive PDUs that share one hardware handle, and StartIdx and EndIdx,
// both inclusive, repeat in each member. Flag 0 stands for PDUs 7 to 26 on handle 56, flag 1 for
// 30 to 32 on handle 60, flag 2 for 64 alone on handle 64, and flag 3 for 0 and 1 on handle 50.
// Identifiers rise within each group, so the first member has the highest priority on the bus.
// Each unbuffered PDU has a handle to itself.
constexpr uint8 NF = 0xFFu;  // no buffer group
// For such a handle PduIdx is the receive PDU itself and NumCanId is 1: handle 3 leads straight to
// PDU 54, identifier 0xFA, whose row goes to PDUR as its number 7. The link is kept in both
// directions, since HrhRef of PDU 54 holds 3 again, so both rows have to change together. The same
// numbering serves as object handle in the CAN driver's configuration, where the handles not
// marked this way, 0, 38, 42 and 46, are the basic objects.
constexpr CanIf_HrhType FULL = CANIF_FULL;
// One PDU takes a whole run of identifiers: PduIdx is that PDU, CanId the first identifier and
// NumCanId the length of the run. Handle 46 covers 0x580 to 0x580 + 128 - 1 = 0x5FF and leads to
// PDU 48; handle 0 covers 0xEC0000 to 0xECFFFF and leads to PDU 49. The run can be narrower than
// the driver's filter: 0x581 with mask 0x700 spans 0x500 to 0x5FF, so the lower half of that span
// lies outside this range.
constexpr CanIf_HrhType SINTGT = CANIF_BASIC_RANGE_SFON_SINTGT;
// Here PduIdx is not a PDU but the first row of a slice of CanIf_RxPduCanIdRangeConfig_0, and
// NumCanId is the number of rows. Handle 38 owns rows 0 to 30, handle 42 rows 31 to 33; identifier
// 0x464 on handle 42 is found in row 32, which gives PDU 43. An identifier between rows, such as
// 0x460 on handle 38, has no PDU. One more row for handle 38 raises its count to 32, moves the
// start of handle 42 to 32 and needs CANIF_CFG_NUM_RANGES at 35. Both slices are in ascending
// identifier order.
constexpr CanIf_HrhType MULTGT = CANIF_BASIC_RANGE_SFON_MULTGT;
}  // namespace

extern "C" {

// CanTxPduId, TargetTxPduId, CanTxPduIdType, HthRefId, ControllerRefId,
// CanIdType, TxUser, ReadTxPduNotifyStatus, CbkIdx, TxBufferOffset, StartIdx,
// EndIdx, HTHStatusFlagIdx, CanId, Dlc, MetaDataLength_u32, TxPduCanIdMask_u32
const CanIf_TxPduInfo CanIf_TxPduConfig_0[CANIF_CFG_NUM_TX_PDUS] = {
    {0, 36, STAT, 50, 0, 0, PDUR, FALSE, 0, 0, 0, 1, 3, 0x500, 8, 0, 0x1FFFFFFF},
    {1, 37, STAT, 50, 0, 0, PDUR, FALSE, 0, 9, 0, 1, 3, 0x502, 8, 0, 0x1FFFFFFF},
    {2, 0, STAT, 51, 0, 0, USER, FALSE, 0, NB, NB, NB, NF, 0x51A, 8, 0, 0x1FFFFFFF},
    {3, 1, STAT, 52, 1, 0, USER, FALSE, 0, NB, NB, NB, NF, 0x50B, 8, 0, 0x1FFFFFFF},
    {4, 0, STAT, 53, 0, 0, CANTP, FALSE, 0, NB, NB, NB, NF, 0x760, 0, 0, 0x1FFFFFFF},
    {5, 1, STAT, 54, 0, 0, CANTP, FALSE, 0, NB, NB, NB, NF, 0x7E8, 8, 0, 0x1FFFFFFF},
    {6, 2, STAT, 55, 0, 0, CANTP, FALSE, 0, NB, NB, NB, NF, 0x781, 8, 0, 0x1FFFFFFF},
    {7, 43, STAT, 56, 0, 0, PDUR, FALSE, 0, 18, 7, 26, 0, 0x440, 8, 0, 0x1FFFFFFF},
    {8, 42, STAT, 56, 0, 0, PDUR, FALSE, 0, 27, 7, 26, 0, 0x441, 8, 0, 0x1FFFFFFF},
    {9, 45, STAT, 56, 0, 0, PDUR, FALSE, 0, 36, 7, 26, 0, 0x442, 8, 0, 0x1FFFFFFF},
    {10, 44, STAT, 56, 0, 0, PDUR, FALSE, 0, 45, 7, 26, 0, 0x443, 8, 0, 0x1FFFFFFF},
    {11, 46, STAT, 56, 0, 0, PDUR, FALSE, 0, 54, 7, 26, 0, 0x470, 8, 0, 0x1FFFFFFF},
    {12, 49, STAT, 56, 0, 0, PDUR, FALSE, 0, 63, 7, 26, 0, 0x471, 8, 0, 0x1FFFFFFF},
    {13, 50, STAT, 56, 0, 0, PDUR, FALSE, 0, 72, 7, 26, 0, 0x472, 8, 0, 0x1FFFFFFF},
    {14, 51, STAT, 56, 0, 0, PDUR, FALSE, 0, 81, 7, 26, 0, 0x473, 8, 0, 0x1FFFFFFF},
    {15, 52, STAT, 56, 0, 0, PDUR, FALSE, 0, 90, 7, 26, 0, 0x474, 8, 0, 0x1FFFFFFF},
    {16, 53, STAT, 56, 0, 0, PDUR, FALSE, 0, 99, 7, 26, 0, 0x475, 8, 0, 0x1FFFFFFF},
    {17, 47, STAT, 56, 0, 0, PDUR, FALSE, 0, 108, 7, 26, 0, 0x476, 8, 0, 0x1FFFFFFF},
    {18, 48, STAT, 56, 0, 0, PDUR, FALSE, 0, 117, 7, 26, 0, 0x477, 8, 0, 0x1FFFFFFF},
    {19, 55, STAT, 56, 0, 0, PDUR, FALSE, 0, 126, 7, 26, 0, 0x478, 8, 0, 0x1FFFFFFF},
    {20, 54, STAT, 56, 0, 0, PDUR, FALSE, 0, 135, 7, 26, 0, 0x479, 8, 0, 0x1FFFFFFF},
    {21, 34, STAT, 56, 0, 0, PDUR, FALSE, 0, 144, 7, 26, 0, 0x481, 8, 0, 0x1FFFFFFF},
    {22, 2, STAT, 56, 0, 0, PDUR, FALSE, 0, 153, 7, 26, 0, 0x483, 8, 0, 0x1FFFFFFF},
    {23, 0, STAT, 56, 0, 0, PDUR, FALSE, 0, 162, 7, 26, 0, 0x485, 8, 0, 0x1FFFFFFF},
    {24, 7, STAT, 56, 0, 0, PDUR, FALSE, 0, 171, 7, 26, 0, 0x491, 8, 0, 0x1FFFFFFF},
    {25, 57, STAT, 56, 0, 0, PDUR, FALSE, 0, 180, 7, 26, 0, 0x4A0, 8, 0, 0x1FFFFFFF},
    {26, 3, STAT, 56, 0, 0, CANTP, FALSE, 0, 189, 7, 26, 0, 0x4A1, 8, 0, 0x1FFFFFFF},
    {27, 56, STAT, 57, 0, 0, PDUR, FALSE, 0, NB, NB, NB, NF, 0x650, 8, 0, 0x1FFFFFFF},
    {28, 58, STAT, 58, 0, 0, PDUR, FALSE, 0, NB, NB, NB, NF, 0x7E9, 8, 0, 0x1FFFFFFF},
    {29, 59, STAT, 59, 1, 0, PDUR, FALSE, 0, NB, NB, NB, NF, 0x7EA, 8, 0, 0x1FFFFFFF},
    {30, 35, STAT, 60, 1, 0, PDUR, FALSE, 0, 198, 30, 32, 1, 0x482, 8, 0, 0x1FFFFFFF},
    {31, 3, STAT, 60, 1, 0, PDUR, FALSE, 0, 207, 30, 32, 1, 0x484, 8, 0, 0x1FFFFFFF},
    {32, 1, STAT, 60, 1, 0, PDUR, FALSE, 0, 216, 30, 32, 1, 0x486, 8, 0, 0x1FFFFFFF},
    {33, 38, STAT, 61, 1, 0, PDUR, FALSE, 0, NB, NB, NB, NF, 0x41A, 8, 0, 0x1FFFFFFF},
    {34, 39, STAT, 62, 1, 0, PDUR, FALSE, 0, NB, NB, NB, NF, 0x41C, 8, 0, 0x1FFFFFFF},
    {35, 40, STAT, 63, 1, 0, PDUR, FALSE, 0, NB, NB, NB, NF, 0x41E, 8, 0, 0x1FFFFFFF},
    {36, 41, STAT, 68, 0, 0, PDUR, FALSE, 0, NB, NB, NB, NF, 0x570, 8, 0, 0x1FFFFFFF},
    {37, 13, STAT, 69, 0, 0, PDUR, FALSE, 0, NB, NB, NB, NF, 0x64, 8, 0, 0x1FFFFFFF},
    {38, 14, STAT, 70, 0, 0, PDUR, FALSE, 0, NB, NB, NB, NF, 0x65, 8, 0, 0x1FFFFFFF},
    {39, 15, STAT, 71, 0, 0, PDUR, FALSE, 0, NB, NB, NB, NF, 0x66, 8, 0, 0x1FFFFFFF},
    {40, 16, STAT, 72, 0, 0, PDUR, FALSE, 0, NB, NB, NB, NF, 0x67, 8, 0, 0x1FFFFFFF},
    {41, 21, STAT, 73, 0, 2, PDUR, FALSE, 0, NB, NB, NB, NF, 0x10000302, 4, 0, 0x1FFFFFFF},
    {42, 24, STAT, 74, 0, 0, PDUR, FALSE, 0, NB, NB, NB, NF, 0x305, 8, 0, 0x1FFFFFFF},
    {43, 25, STAT, 75, 0, 0, PDUR, FALSE, 0, NB, NB, NB, NF, 0x30C, 8, 0, 0x1FFFFFFF},
    {44, 26, STAT, 76, 0, 0, PDUR, FALSE, 0, NB, NB, NB, NF, 0x30D, 8, 0, 0x1FFFFFFF},
    {45, 29, STAT, 77, 0, 0, PDUR, FALSE, 0, NB, NB, NB, NF, 0x12C, 8, 0, 0x1FFFFFFF},
    {46, 30, STAT, 78, 0, 0, PDUR, FALSE, 0, NB, NB, NB, NF, 0xC9, 8, 0, 0x1FFFFFFF},
    {47, 31, STAT, 79, 0, 0, PDUR, FALSE, 0, NB, NB, NB, NF, 0x190, 8, 0, 0x1FFFFFFF},
    {48, 32, STAT, 80, 0, 0, PDUR, FALSE, 0, NB, NB, NB, NF, 0x6A, 8, 0, 0x1FFFFFFF},
    {49, 33, STAT, 81, 0, 0, PDUR, FALSE, 0, NB, NB, NB, NF, 0x6B, 8, 0, 0x1FFFFFFF},
    {50, 8, STAT, 82, 1, 0, PDUR, FALSE, 0, NB, NB, NB, NF, 0xFA, 8, 0, 0x1FFFFFFF},
    {51, 9, STAT, 83, 1, 0, PDUR, FALSE, 0, NB, NB, NB, NF, 0x7B, 8, 0, 0x1FFFFFFF},
    {52, 10, STAT, 84, 1, 0, PDUR, FALSE, 0, NB, NB, NB, NF, 0x7C, 8, 0, 0x1FFFFFFF},
    {53, 11, STAT, 85, 1, 0, PDUR, FALSE, 0, NB, NB, NB, NF, 0x125, 8, 0, 0x1FFFFFFF},
    {54, 12, STAT, 86, 1, 0, PDUR, FALSE, 0, NB, NB, NB, NF, 0x126, 8, 0, 0x1FFFFFFF},
    {55, 17, STAT, 87, 1, 0, PDUR, FALSE, 0, NB, NB, NB, NF, 0x168, 8, 0, 0x1FFFFFFF},
    {56, 18, STAT, 88, 1, 0, PDUR, FALSE, 0, NB, NB, NB, NF, 0x169, 8, 0, 0x1FFFFFFF},
    {57, 19, STAT, 89, 1, 0, PDUR, FALSE, 0, NB, NB, NB, NF, 0x16A, 8, 0, 0x1FFFFFFF},
    {58, 20, STAT, 90, 1, 0, PDUR, FALSE, 0, NB, NB, NB, NF, 0x16B, 8, 0, 0x1FFFFFFF},
    {59, 22, STAT, 91, 1, 0, PDUR, FALSE, 0, NB, NB, NB, NF, 0x303, 4, 0, 0x1FFFFFFF},
    {60, 23, STAT, 92, 1, 0, PDUR, FALSE, 0, NB, NB, NB, NF, 0x304, 8, 0, 0x1FFFFFFF},
    {61, 27, STAT, 93, 1, 0, PDUR, FALSE, 0, NB, NB, NB, NF, 0x30E, 8, 0, 0x1FFFFFFF},
    {62, 28, STAT, 94, 1, 2, PDUR, FALSE, 0, NB, NB, NB, NF, 0x1000030F, 8, 0, 0x1FFFFFFF},
    {63, 0, STAT, 95, 0, 0, XCP, FALSE, 0, NB, NB, NB, NF, 0x777, 8, 0, 0x1FFFFFFF},
    {64, 0, 0, 64, 2, 2, J1939NM, FALSE, 0, 225, 64, 64, 2, 0xEC0000, 8, 4, 0x1FFFFFFF},
    {65, 6, 1, 65, 2, 2, PDUR, FALSE, 0, NB, NB, NB, NF, 0xEA0000, 8, 4, 0x1FFFFFFF},
    {66, 4, 2, 66, 2, 2, PDUR, FALSE, 0, NB, NB, NB, NF, 0xE80000, 8, 4, 0x1FFFFFFF},
    {67, 5, 3, 67, 2, 2, PDUR, FALSE, 0, NB, NB, NB, NF, 0x10C5, 8, 4, 0x1FFFFFFF},
};

// TargetRxPduId, RxPduId, HrhRef, CbkIdx, User, CanIdType, Dlc,
// MetaDataLength_u32, RxPduCanId_u32
const CanIf_RxPduConfigType CanIf_RxPduConfig_0[CANIF_CFG_NUM_RX_PDUS] = {
    {0, 0, 30, 0, USER, 0x20, 8, 0, 0x518},
    {1, 1, 31, 0, USER, 0x20, 8, 0, 0x50D},
    {0, 2, 32, 0, CANTP, 0x20, 0, 0, 0x740},
    {1, 3, 33, 0, CANTP, 0x20, 1, 0, 0x741},
    {2, 4, 34, 0, CANTP, 0x20, 1, 0, 0x742},
    {3, 5, 35, 0, CANTP, 0x20, 1, 0, 0x743},
    {0, 6, 36, 0, CAN_TSYN, 0x20, 8, 0, 0x667},
    {4, 7, 37, 0, CANTP, 0x20, 1, 0, 0x780},
    {1, 8, 38, 0, CAN_TSYN, 0x20, 8, 0, 0x435},
    {41, 9, 38, 0, PDUR, 0x20, 1, 0, 0x450},
    {55, 10, 38, 0, PDUR, 0x20, 1, 0, 0x451},
    {56, 11, 38, 0, PDUR, 0x20, 1, 0, 0x452},
    {57, 12, 38, 0, PDUR, 0x20, 1, 0, 0x453},
    {58, 13, 38, 0, PDUR, 0x20, 1, 0, 0x454},
    {59, 14, 38, 0, PDUR, 0x20, 1, 0, 0x455},
    {42, 15, 38, 0, PDUR, 0x20, 0, 0, 0x456},
    {43, 16, 38, 0, PDUR, 0x20, 0, 0, 0x457},
    {44, 17, 38, 0, PDUR, 0x20, 0, 0, 0x458},
    {52, 18, 38, 0, PDUR, 0x20, 1, 0, 0x459},
    {53, 19, 38, 0, PDUR, 0x20, 1, 0, 0x45A},
    {54, 20, 38, 0, PDUR, 0x20, 1, 0, 0x45B},
    {61, 21, 38, 0, PDUR, 0x20, 8, 0, 0x45C},
    {60, 22, 38, 0, PDUR, 0x20, 8, 0, 0x45D},
    {34, 23, 38, 0, PDUR, 0x20, 8, 0, 0x461},
    {2, 24, 38, 0, PDUR, 0x20, 8, 0, 0x463},
    {0, 25, 38, 0, PDUR, 0x20, 8, 0, 0x465},
    {45, 26, 38, 0, PDUR, 0x20, 0, 0, 0x467},
    {46, 27, 38, 0, PDUR, 0x20, 0, 0, 0x468},
    {47, 28, 38, 0, PDUR, 0x20, 0, 0, 0x469},
    {48, 29, 38, 0, PDUR, 0x20, 0, 0, 0x46A},
    {49, 30, 38, 0, PDUR, 0x20, 0, 0, 0x46B},
    {50, 31, 38, 0, PDUR, 0x20, 0, 0, 0x46C},
    {51, 32, 38, 0, PDUR, 0x20, 0, 0, 0x46D},
    {6, 33, 38, 0, PDUR, 0x20, 8, 0, 0x46E},
    {62, 34, 38, 0, PDUR, 0x20, 1, 0, 0x490},
    {64, 35, 38, 0, PDUR, 0x20, 8, 0, 0x495},
    {63, 36, 38, 0, PDUR, 0x20, 8, 0, 0x498},
    {65, 37, 38, 0, PDUR, 0x20, 1, 0, 0x4A5},
    {5, 38, 38, 0, CANTP, 0x20, 1, 0, 0x4A6},
    {40, 39, 39, 0, PDUR, 0x20, 8, 0, 0x630},
    {66, 40, 40, 0, PDUR, 0x20, 0, 0, 0x7E1},
    {67, 41, 41, 0, PDUR, 0x20, 0, 0, 0x7E2},
    {35, 42, 42, 0, PDUR, 0x20, 8, 0, 0x462},
    {3, 43, 42, 0, PDUR, 0x20, 8, 0, 0x464},
    {1, 44, 42, 0, PDUR, 0x20, 8, 0, 0x466},
    {36, 45, 43, 0, PDUR, 0x20, 8, 0, 0x41B},
    {37, 46, 44, 0, PDUR, 0x20, 8, 0, 0x41D},
    {38, 47, 45, 0, PDUR, 0x20, 8, 0, 0x41F},
    {39, 48, 46, 0, PDUR, 0x20, 8, 0, 0x580},
    {0, 49, 0, 0, J1939NM, 0x22, 8, 4, 0xEC0000},
    {5, 50, 1, 0, PDUR, 0x22, 3, 4, 0xEA0001},
    {4, 51, 2, 0, PDUR, 0x22, 8, 4, 0xE80001},
    {0, 52, 47, 0, J1939TP, 0x22, 8, 0, 0x10C7},
    {1, 53, 48, 0, J1939TP, 0x22, 8, 0, 0x10C8},
    {7, 54, 3, 0, PDUR, 0x20, 8, 0, 0xFA},
    {8, 55, 4, 0, PDUR, 0x20, 8, 0, 0xFB},
    {9, 56, 5, 0, PDUR, 0x20, 8, 0, 0xFC},
    {10, 57, 6, 0, PDUR, 0x20, 8, 0, 0xFD},
    {11, 58, 7, 0, PDUR, 0x20, 8, 0, 0x1CC},
    {12, 59, 8, 0, PDUR, 0x20, 8, 0, 0x1CD},
    {13, 60, 9, 0, PDUR, 0x20, 8, 0, 0x1CE},
    {14, 61, 10, 0, PDUR, 0x22, 8, 0, 0x100001CF},
    {15, 62, 11, 0, PDUR, 0x20, 4, 0, 0x29E},
    {18, 63, 12, 0, PDUR, 0x20, 4, 0, 0x2A1},
    {23, 64, 13, 0, PDUR, 0x20, 7, 0, 0x2BC},
    {24, 65, 14, 0, PDUR, 0x20, 7, 0, 0x2BD},
    {27, 66, 15, 0, PDUR, 0x20, 8, 0, 0x7B},
    {28, 67, 16, 0, PDUR, 0x20, 8, 0, 0x7C},
    {29, 68, 17, 0, PDUR, 0x20, 8, 0, 0x125},
    {30, 69, 18, 0, PDUR, 0x20, 8, 0, 0x126},
    {31, 70, 19, 0, PDUR, 0x20, 8, 0, 0x68},
    {32, 71, 20, 0, PDUR, 0x20, 8, 0, 0x128},
    {33, 72, 21, 0, PDUR, 0x22, 8, 0, 0x1A4},
    {16, 73, 22, 0, PDUR, 0x20, 4, 0, 0x29F},
    {17, 74, 23, 0, PDUR, 0x20, 4, 0, 0x2A0},
    {19, 75, 24, 0, PDUR, 0x20, 8, 0, 0x2A1},
    {20, 76, 25, 0, PDUR, 0x20, 8, 0, 0x2AB},
    {21, 77, 26, 0, PDUR, 0x20, 8, 0, 0x2A8},
    {22, 78, 27, 0, PDUR, 0x20, 8, 0, 0x2A9},
    {25, 79, 28, 0, PDUR, 0x20, 7, 0, 0x2BE},
    {26, 80, 29, 0, PDUR, 0x20, 7, 0, 0x2BF},
    {0, 81, 49, 0, XCP, 0x30, 0, 0, 0x333},
};

// HrhInfo, PduIdx, NumCanId, ControllerId, CanId, HrhRangeMask
const CanIf_HrhConfigType CanIf_HrhConfig_0[CANIF_CFG_NUM_HRHS] = {
    {SINTGT, 49, 65536, 2, 0xEC0000, 0x1FFFFFFF},  // 0
    {FULL, 50, 1, 2, 0xEA0001, 0x1FFFFFFF},  // 1
    {FULL, 51, 1, 2, 0xE80001, 0x1FFFFFFF},  // 2
    {FULL, 54, 1, 0, 0xFA, 0x1FFFFFFF},  // 3
    {FULL, 55, 1, 0, 0xFB, 0x1FFFFFFF},  // 4
    {FULL, 56, 1, 0, 0xFC, 0x1FFFFFFF},  // 5
    {FULL, 57, 1, 0, 0xFD, 0x1FFFFFFF},  // 6
    {FULL, 58, 1, 0, 0x1CC, 0x1FFFFFFF},  // 7
    {FULL, 59, 1, 0, 0x1CD, 0x1FFFFFFF},  // 8
    {FULL, 60, 1, 0, 0x1CE, 0x1FFFFFFF},  // 9
    {FULL, 61, 1, 0, 0x100001CF, 0x1FFFFFFF},  // 10
    {FULL, 62, 1, 0, 0x29E, 0x1FFFFFFF},  // 11
    {FULL, 63, 1, 0, 0x2A1, 0x1FFFFFFF},  // 12
    {FULL, 64, 1, 0, 0x2BC, 0x1FFFFFFF},  // 13
    {FULL, 65, 1, 0, 0x2BD, 0x1FFFFFFF},  // 14
    {FULL, 66, 1, 0, 0x7B, 0x1FFFFFFF},  // 15
    {FULL, 67, 1, 0, 0x7C, 0x1FFFFFFF},  // 16
    {FULL, 68, 1, 0, 0x125, 0x1FFFFFFF},  // 17
    {FULL, 69, 1, 0, 0x126, 0x1FFFFFFF},  // 18
    {FULL, 70, 1, 0, 0x68, 0x1FFFFFFF},  // 19
    {FULL, 71, 1, 0, 0x128, 0x1FFFFFFF},  // 20
    {FULL, 72, 1, 0, 0x1A4, 0x1FFFFFFF},  // 21
    {FULL, 73, 1, 1, 0x29F, 0x1FFFFFFF},  // 22
    {FULL, 74, 1, 1, 0x2A0, 0x1FFFFFFF},  // 23
    {FULL, 75, 1, 1, 0x2A1, 0x1FFFFFFF},  // 24
    {FULL, 76, 1, 1, 0x2AB, 0x1FFFFFFF},  // 25
    {FULL, 77, 1, 1, 0x2A8, 0x1FFFFFFF},  // 26
    {FULL, 78, 1, 1, 0x2A9, 0x1FFFFFFF},  // 27
    {FULL, 79, 1, 1, 0x2BE, 0x1FFFFFFF},  // 28
    {FULL, 80, 1, 1, 0x2BF, 0x1FFFFFFF},  // 29
    {FULL, 0, 1, 0, 0x518, 0x1FFFFFFF},  // 30
    {FULL, 1, 1, 1, 0x50D, 0x1FFFFFFF},  // 31
    {FULL, 2, 1, 0, 0x740, 0x1FFFFFFF},  // 32
    {FULL, 3, 1, 0, 0x741, 0x1FFFFFFF},  // 33
    {FULL, 4, 1, 0, 0x742, 0x1FFFFFFF},  // 34
    {FULL, 5, 1, 0, 0x743, 0x1FFFFFFF},  // 35
    {FULL, 6, 1, 1, 0x667, 0x1FFFFFFF},  // 36
    {FULL, 7, 1, 0, 0x780, 0x1FFFFFFF},  // 37
    {MULTGT, 0, 31, 0, 0x435, 0x1FFFFFFF},  // 38
    {FULL, 39, 1, 0, 0x630, 0x1FFFFFFF},  // 39
    {FULL, 40, 1, 0, 0x7E1, 0x1FFFFFFF},  // 40
    {FULL, 41, 1, 1, 0x7E2, 0x1FFFFFFF},  // 41
    {MULTGT, 31, 3, 1, 0x462, 0x1FFFFFFF},  // 42
    {FULL, 45, 1, 1, 0x41B, 0x1FFFFFFF},  // 43
    {FULL, 46, 1, 1, 0x41D, 0x1FFFFFFF},  // 44
    {FULL, 47, 1, 1, 0x41F, 0x1FFFFFFF},  // 45
    {SINTGT, 48, 128, 0, 0x580, 0x1FFFFFFF},  // 46
    {FULL, 52, 1, 2, 0x10C7, 0x1FFFFFFF},  // 47
    {FULL, 53, 1, 2, 0x10C8, 0x1FFFFFFF},  // 48
    {FULL, 81, 1, 0, 0x333, 0x1FFFFFFF},  // 49
};

// LowerCanId, UpperCanId, PduIdx: one identifier per row.
const CanIf_RxPduCanIdRangeConfigType CanIf_RxPduCanIdRangeConfig_0[CANIF_CFG_NUM_RANGES] = {
    {0x435, 0x435, 8},  // 0
    {0x450, 0x450, 9},  // 1
    {0x451, 0x451, 10},  // 2
    {0x452, 0x452, 11},  // 3
    {0x453, 0x453, 12},  // 4
    {0x454, 0x454, 13},  // 5
    {0x455, 0x455, 14},  // 6
    {0x456, 0x456, 15},  // 7
    {0x457, 0x457, 16},  // 8
    {0x458, 0x458, 17},  // 9
    {0x459, 0x459, 18},  // 10
    {0x45A, 0x45A, 19},  // 11
    {0x45B, 0x45B, 20},  // 12
    {0x45C, 0x45C, 21},  // 13
    {0x45D, 0x45D, 22},  // 14
    {0x461, 0x461, 23},  // 15
    {0x463, 0x463, 24},  // 16
    {0x465, 0x465, 25},  // 17
    {0x467, 0x467, 26},  // 18
    {0x468, 0x468, 27},  // 19
    {0x469, 0x469, 28},  // 20
    {0x46A, 0x46A, 29},  // 21
    {0x46B, 0x46B, 30},  // 22
    {0x46C, 0x46C, 31},  // 23
    {0x46D, 0x46D, 32},  // 24
    {0x46E, 0x46E, 33},  // 25
    {0x490, 0x490, 34},  // 26
    {0x495, 0x495, 35},  // 27
    {0x498, 0x498, 36},  // 28
    {0x4A5, 0x4A5, 37},  // 29
    {0x4A6, 0x4A6, 38},  // 30
    {0x462, 0x462, 42},  // 31
    {0x464, 0x464, 43},  // 32
    {0x466, 0x466, 44},  // 33
};

// Every transmit row holds CbkIdx 0, so entry 0 is the one they name, and entry 1 is not referred
// to by a row. The index has meaning only for the USER rows, PDUs 2 and 3, because the other rows
// name a module as their user. Calling through a null entry is undefined behaviour in C++, so code
// that uses the table has to test the pointer first.
const CanIf_TxCbkType CanIf_TxCbk_0[CANIF_CFG_NUM_TX_CBKS] = {{nullptr}, {nullptr}};
// Receive PDUs 0 and 1 (0x518 and 0x50D) are the two rows with USER as their target. Both hold
// CbkIdx 0, so a function placed in entry 0 would stand for both, and only the target numbers 0
// and 1 would tell them apart. To give PDU 1 a function of its own, its CbkIdx must change to 1 as
// well.
const CanIf_RxCbkType CanIf_RxCbk_0[CANIF_CFG_NUM_RX_CBKS] = {{nullptr}, {nullptr}};

// Entries are matched to members by position alone, so a null has to stay in place for each event
// without a receiver; leaving one out would shift the later functions to other events, which the
// compiler notices only where the function types differ. Bus-off and both mode indications go to
// the CAN state manager, and length errors go to the signal layer. The two wake-up entries are
// null, in line with the CAN driver's configuration, which has wake-up switched off for all three
// controllers.
const CanIf_CallbackFuncType CanIf_Callback = {
    CanSM_ControllerBusOff,          // User_ControllerBusOff
    nullptr,                         // CanSM_ControllerErrorPassive
    CanSM_ControllerModeIndication,  // CanSM_ControllerModeIndication
    nullptr,                         // User_SetWakeupEvent
    nullptr,                         // User_ValidateWakeupEvent
    CanSM_TransceiverModeIndication, // User_TransceiverModeIndication
    ComScl_Appl_DlcErrorNotification,  // Dlc_Error_Notification
};

// The bound comes from CANIF_CFG_NUM_TRCVS. Raising that count without adding a value here still
// compiles and fills the new entry with 0, which cannot be told from the entry already present, so
// the count and the list have to be edited together.
const uint8 CanIf_Trcv_LUT[CANIF_CFG_NUM_TRCVS] = {0u};

// One row for each controller, in controller order, and at present all three are equal. A fourth
// controller needs a row here together with a higher CANIF_CFG_NUM_CONTROLLERS; with the count
// raised alone, its row would be all zero and differ from the others.
const CanIf_WakeupLUT_Type CanIf_Wakeup_LUT_0[CANIF_CFG_NUM_CONTROLLERS] = {
    {0x20u, 0u}, {0x20u, 0u}, {0x20u, 0u}};

// The 64 counts the static transmit PDUs only, although the table it goes with has 68 rows: the
// four dynamic ones follow as PDUs 64 to 67, and their type column holds 0 to 3, the PDU number
// less 64. A new static PDU must therefore go in before row 64, which renumbers the dynamic ones
// and changes the group bounds of PDU 64. The numbers are literals, so they have to be kept equal
// to the counts in the header by hand. The range, callback and wake-up tables are not reachable
// from this structure and are used by name.
const CanIf_ConfigType CanIfInitCfg_0 = {
    CanIf_TxPduConfig_0, CanIf_RxPduConfig_0, CanIf_HrhConfig_0, 64u, 82u, 4u, 3u};

}  // extern "C"
