/* Address and length types of the flash driver. */
#ifndef FLS_TYPES_H
#define FLS_TYPES_H

#include "Std_Types.h"

/* Byte offset into the emulated flash (or an address inside its data-flash window). */
typedef uint32 Fls_AddressType;
/* Length in bytes. */
typedef uint32 Fls_LengthType;

#endif
