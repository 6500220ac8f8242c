// The flash EEPROM emulation's tables for this ECU: eight sectors of 24448
// bytes from the start of the data flash, each with a 96-byte marker area,
// and the 51 blocks sorted by persistent id.
#include "Fee.h"

// Gives first and last address of sector k, then first and last address behind its 0x60-byte
// marker area. Sector 1 runs from 0xFF206380 to 0xFF20C2FF, with its data from 0xFF2063E0.
#define FEE_SECTOR(k)                                                        \
  {0xFF200400u + (k) * 24448u, 0xFF200400u + (k) * 24448u + 24447u,          \
   0xFF200400u + (k) * 24448u + 0x60u, 0xFF200400u + (k) * 24448u + 24447u}

extern "C" {

// The sectors adjoin without a gap: sector 0 ends at 0xFF20637F, one byte before sector 1, and
// sector 7 ends at 0xFF22FFFF.
const Fee_FlashProp_tst Fee_FlashProp_st[FEE_NUM_FLASH_BANKS] = {
    FEE_SECTOR(0u), FEE_SECTOR(1u), FEE_SECTOR(2u), FEE_SECTOR(3u),
    FEE_SECTOR(4u), FEE_SECTOR(5u), FEE_SECTOR(6u), FEE_SECTOR(7u),
};

const uint8 Fee_NumFlashBanksUsed_u8 = FEE_NUM_FLASH_BANKS;

// The last two members are null for each block of this ECU.
#define FEE_BLOCK(id, flags, length) {id, flags, length, nullptr, nullptr}

// Ids rise strictly from 512 to 63836, so a new block goes in at its sorted place, which shifts
// the index of the rows behind it, and FEE_NUM_BLOCKS grows with it. Flags are 0x0100 except for
// 29334, 30998 and 56806 with 0x0500 and 60865 with 0x0101. The longest block, 10677 with 2050
// bytes, fits well into the 24352 bytes a sector has behind its marker area.
const Fee_BlockPropertiesType_tst Fee_BlockProperties_st[FEE_NUM_BLOCKS] = {
    FEE_BLOCK(512u, 0x0100u, 48u),    FEE_BLOCK(897u, 0x0100u, 48u),    FEE_BLOCK(2999u, 0x0100u, 2u),
    FEE_BLOCK(4106u, 0x0100u, 48u),   FEE_BLOCK(4491u, 0x0100u, 48u),   FEE_BLOCK(5427u, 0x0100u, 1u),
    FEE_BLOCK(5810u, 0x0100u, 1u),    FEE_BLOCK(6545u, 0x0100u, 6u),    FEE_BLOCK(9367u, 0x0100u, 48u),
    FEE_BLOCK(9494u, 0x0100u, 48u),   FEE_BLOCK(10677u, 0x0100u, 2050u), FEE_BLOCK(10928u, 0x0100u, 3u),
    FEE_BLOCK(13981u, 0x0100u, 48u),  FEE_BLOCK(14108u, 0x0100u, 48u),  FEE_BLOCK(19121u, 0x0100u, 16u),
    FEE_BLOCK(20825u, 0x0100u, 95u),  FEE_BLOCK(20889u, 0x0100u, 4u),   FEE_BLOCK(21016u, 0x0100u, 4u),
    FEE_BLOCK(24025u, 0x0100u, 82u),  FEE_BLOCK(24152u, 0x0100u, 82u),  FEE_BLOCK(25647u, 0x0100u, 188u),
    FEE_BLOCK(29334u, 0x0500u, 5u),   FEE_BLOCK(30998u, 0x0500u, 50u),  FEE_BLOCK(31412u, 0x0100u, 160u),
    FEE_BLOCK(32007u, 0x0100u, 1u),   FEE_BLOCK(32390u, 0x0100u, 1u),   FEE_BLOCK(33606u, 0x0100u, 4u),
    FEE_BLOCK(34774u, 0x0100u, 17u),  FEE_BLOCK(36220u, 0x0100u, 4u),   FEE_BLOCK(36605u, 0x0100u, 4u),
    FEE_BLOCK(36715u, 0x0100u, 1u),   FEE_BLOCK(38333u, 0x0100u, 72u),  FEE_BLOCK(38589u, 0x0100u, 72u),
    FEE_BLOCK(42837u, 0x0100u, 1u),   FEE_BLOCK(43643u, 0x0100u, 9u),   FEE_BLOCK(45537u, 0x0100u, 2u),
    FEE_BLOCK(45664u, 0x0100u, 2u),   FEE_BLOCK(46813u, 0x0100u, 2u),   FEE_BLOCK(51401u, 0x0100u, 18u),
    FEE_BLOCK(51909u, 0x0100u, 8u),   FEE_BLOCK(53344u, 0x0100u, 2u),   FEE_BLOCK(54343u, 0x0100u, 3u),
    FEE_BLOCK(55111u, 0x0100u, 3u),   FEE_BLOCK(55798u, 0x0100u, 1u),   FEE_BLOCK(56806u, 0x0500u, 7u),
    FEE_BLOCK(58361u, 0x0100u, 2u),   FEE_BLOCK(60015u, 0x0100u, 1u),   FEE_BLOCK(60430u, 0x0100u, 80u),
    FEE_BLOCK(60865u, 0x0101u, 2u),   FEE_BLOCK(62192u, 0x0100u, 3u),   FEE_BLOCK(63836u, 0x0100u, 8u),
};

}  // extern "C"
