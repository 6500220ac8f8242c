// NVRAM block 15, the test data that the data identifier 0xFD00 reads and
// writes: its permanent RAM block and its ROM default.
#include "NvM_TestData.h"

extern "C" {

uint8 RamMirror_NVMWriteData[NVM_TEST_DATA_SIZE];

// Byte i is 0xA0 + i (docs/config-notes.md): neither the Fee's erased value
// nor a zero image, and every position tells itself apart.
#define NVM_TD8(b) 0xA0u + (b), 0xA1u + (b), 0xA2u + (b), 0xA3u + (b), 0xA4u + (b), 0xA5u + (b), 0xA6u + (b), 0xA7u + (b)
const uint8 NvmTestDataDefault[NVM_TEST_DATA_SIZE] = {
    NVM_TD8(0u), NVM_TD8(8u), NVM_TD8(16u), NVM_TD8(24u), NVM_TD8(32u),
    NVM_TD8(40u), NVM_TD8(48u), NVM_TD8(56u), NVM_TD8(64u), NVM_TD8(72u),
};

}  // extern "C"
