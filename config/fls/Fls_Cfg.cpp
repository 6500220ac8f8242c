// Configuration of the flash driver: one group of 3056 sectors of 64 bytes
// (pages of 4 bytes), 195584 bytes from offset 0; no job notifications, so
// the flash EEPROM emulation polls the job result.
#include "Fls.h"

extern "C" {

const Fls_SectorType Fls_SectorList[] = {
    {0u, 4u, 64u, 3056u, 48896u},
};

const Fls_ConfigType FlsConfigData[] = {
    {nullptr, nullptr, Fls_SectorList, 1u, MEMIF_MODE_SLOW},
};

}  // extern "C"
