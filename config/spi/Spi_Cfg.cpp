// The SPI configuration of this ECU: seven external-buffer channels, each
// with one job and one sequence of the same id on hardware unit 0, one per
// slave device.
#include "Spi.h"

namespace {

constexpr Spi_NumberOfDataType kMaxEB = 64;
constexpr Spi_NumberOfDataType kIBBuffers = 128;

const Spi_ChannelConfigType kChannels[7] = {
    {0, TRUE, 0xFFFFu, kMaxEB, kIBBuffers}, {1, TRUE, 0xFFFFu, kMaxEB, kIBBuffers},
    {2, TRUE, 0xFFu, kMaxEB, kIBBuffers},   {3, TRUE, 0xFFu, kMaxEB, kIBBuffers},
    {4, TRUE, 0xFFu, kMaxEB, kIBBuffers},   {5, TRUE, 0xFFu, kMaxEB, kIBBuffers},
    {6, TRUE, 0xFFu, kMaxEB, kIBBuffers},
};

const Spi_ChannelType kJobChannels[7] = {0, 1, 2, 3, 4, 5, 6};
const Spi_JobType kSequenceJobs[7] = {0, 1, 2, 3, 4, 5, 6};

// Slave device index of each job: 0 "EEPROM", 1 "CanTrcv0", 2 "CanTrcv1",
// 3 "Loopback", 4 to 6 "SpiExternalDevice_0" to "_2".
const Spi_JobConfigType kJobs[7] = {
    /* Spi_CanTrcv_Job0 */ {0, 0, 1, 0, nullptr, &kJobChannels[0], 1},
    /* Spi_CanTrcv_Job1 */ {1, 1, 2, 0, nullptr, &kJobChannels[1], 1},
    /* Spi_Eeprom_Job1 */ {2, 1, 0, 0, nullptr, &kJobChannels[2], 1},
    /* Spi_SpiJob_0 */ {3, 1, 3, 0, nullptr, &kJobChannels[3], 1},
    /* Spi_SpiJob_1 */ {4, 1, 4, 0, nullptr, &kJobChannels[4], 1},
    /* Spi_SpiJob_2 */ {5, 1, 5, 0, nullptr, &kJobChannels[5], 1},
    /* Spi_SpiJob_3 */ {6, 1, 6, 0, nullptr, &kJobChannels[6], 1},
};

const Spi_SequenceConfigType kSequences[7] = {
    /* Spi_CanTrcv_Seq0 */ {0, FALSE, nullptr, &kSequenceJobs[0], 1, 1},
    /* Spi_CanTrcv_Seq1 */ {1, FALSE, nullptr, &kSequenceJobs[1], 1, 1},
    /* Spi_Eeprom_Seq1 */ {2, FALSE, nullptr, &kSequenceJobs[2], 1, 1},
    /* Spi_SpiSequence_0 */ {3, FALSE, nullptr, &kSequenceJobs[3], 1, 1},
    /* Spi_SpiSequence_1 */ {4, FALSE, nullptr, &kSequenceJobs[4], 1, 1},
    /* Spi_SpiSequence_2 */ {5, FALSE, nullptr, &kSequenceJobs[5], 1, 1},
    /* Spi_SpiSequence_3 */ {6, FALSE, nullptr, &kSequenceJobs[6], 1, 1},
};

}  // namespace

const Spi_ConfigType Spi_ConfigData = {kChannels, 7, 6, kJobs, 7, 6, kSequences, 7, 6};
