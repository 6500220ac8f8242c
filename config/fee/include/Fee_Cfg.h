// The sizes of this ECU's flash EEPROM emulation tables: the flash banks
// described and the configured blocks.
#pragma once

#define FEE_NUM_FLASH_BANKS 8u
#define FEE_NUM_BLOCKS 51u
