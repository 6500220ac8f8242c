/* CRC routines: CRC-8 SAE J1850, CRC-8H2F, CRC-16 CCITT, CRC-32 IEEE 802.3 and
 * CRC-64 ECMA-182. Pure functions without state. A block may be processed in
 * pieces: the first call with Crc_IsFirstCall TRUE, every later call with FALSE
 * and the previous result as start value; the result equals one call over the
 * whole block. */
#ifndef CRC_H
#define CRC_H

#include "Std_Types.h"

#define CRC_MODULE_ID         201u
#define CRC_VENDOR_ID         0x7FFFu
#define CRC_SW_MAJOR_VERSION  2u
#define CRC_SW_MINOR_VERSION  0u
#define CRC_SW_PATCH_VERSION  0u

/* Register values of a first call. */
#define CRC_INITIAL_VALUE8     0xFFu
#define CRC_INITIAL_VALUE8H2F  0xFFu
#define CRC_INITIAL_VALUE16    0xFFFFu
#define CRC_INITIAL_VALUE32    0xFFFFFFFFu
#define CRC_INITIAL_VALUE64    0xFFFFFFFFFFFFFFFFull

#ifdef __cplusplus
extern "C" {
#endif

/* Reflected ECMA-182 polynomial table: entry i is the register after shifting
 * byte value i through it eight times. */
extern const uint64 CRC_64_REV_ECMA182_Tbl[256];

uint8 Crc_CalculateCRC8(const uint8* Crc_DataPtr, uint32 Crc_Length, uint8 Crc_StartValue8,
                        boolean Crc_IsFirstCall);
uint8 Crc_CalculateCRC8H2F(const uint8* Crc_DataPtr, uint32 Crc_Length, uint8 Crc_StartValue8,
                           boolean Crc_IsFirstCall);
uint16 Crc_CalculateCRC16(const uint8* Crc_DataPtr, uint32 Crc_Length, uint16 Crc_StartValue16,
                          boolean Crc_IsFirstCall);
uint32 Crc_CalculateCRC32(const uint8* Crc_DataPtr, uint32 Crc_Length, uint32 Crc_StartValue32,
                          boolean Crc_IsFirstCall);
uint64 Crc_CalculateCRC64(const uint8* Crc_DataPtr, uint32 Crc_Length, uint64 Crc_StartValue64,
                          boolean Crc_IsFirstCall);

/* Fills module id, vendor id and software version; a NULL pointer is ignored. */
void Crc_GetVersionInfo(Std_VersionInfoType* VersionInfo);

#ifdef __cplusplus
}
#endif

#endif
