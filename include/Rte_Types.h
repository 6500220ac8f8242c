/* Result codes of the RTE and the transformer error record. */
#ifndef RTE_TYPES_H
#define RTE_TYPES_H

#include "Std_Types.h"

/* Std_ReturnType values of RTE calls; 1 and 64 combine on reads. */
#define RTE_E_OK 0u
#define RTE_E_INVALID 1u
#define RTE_E_MAX_AGE_EXCEEDED 64u
#define RTE_E_LOST_DATA 64u
#define RTE_E_COM_STOPPED 128u
#define RTE_E_LIMIT 130u
#define RTE_E_NO_DATA 131u
#define RTE_E_UNCONNECTED 134u

typedef uint8 Rte_TransformerErrorCode;

typedef uint8 Rte_TransformerClass;
#define RTE_TRANSFORMER_UNSPECIFIED 0u
#define RTE_TRANSFORMER_SERIALIZER 1u
#define RTE_TRANSFORMER_SAFETY 2u

/* Last error of a transformer chain; {0, 0} when it succeeded. */
typedef struct {
  Rte_TransformerErrorCode errorCode;
  Rte_TransformerClass transformerClass;
} Rte_TransformerError;

#endif
