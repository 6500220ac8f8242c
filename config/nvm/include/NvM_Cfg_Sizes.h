// The sizes of this ECU's NVRAM configuration: blocks (the reserved blocks
// below the first user block included), persistent ids and the RAM mirror of
// the explicitly synchronised blocks.
#pragma once

#define NVM_CFG_NUM_BLOCKS 53u
#define NVM_CFG_FIRST_USER_BLOCK 2u
#define NVM_CFG_NUM_PERS_IDS 51u
#define NVM_CFG_RAM_MIRROR_SIZE 188u
