// This ECU's crypto configuration: the rows each service's cfgId selects.
#pragma once

#include "Cpl.h"

// Publishes seven constant tables with C linkage, each bounded by its own row count. Surplus rows
// in a definition stop the build, but a count raised alone compiles and leaves zero-filled rows at
// the table's end.
#define CPL_HASH_ROWS 3u
#define CPL_MAC_ROWS 2u
#define CPL_SYM_ROWS 4u
#define CPL_SYMBLOCK_ROWS 2u
#define CPL_RAND_ROWS 6u
#define CPL_SIG_ROWS 6u
#define CPL_CERT_ROWS 1u

extern "C" {
extern const Cpl_HashConfigType Cpl_Hash_2_kvoVTQ[CPL_HASH_ROWS];
extern const Cpl_MacConfigType Cpl_Mac_2_kvoVTQ[CPL_MAC_ROWS];
extern const Cpl_SymConfigType Cpl_Sym_2_kvoVTQ[CPL_SYM_ROWS];
extern const Cpl_SymBlockConfigType Cpl_SymBlock_2_kvoVTQ[CPL_SYMBLOCK_ROWS];
extern const Cpl_RandomConfigType Cpl_Rand_2_kvoVTQ[CPL_RAND_ROWS];
extern const Cpl_SignatureConfigType Cpl_Sig_2_kvoVTQ[CPL_SIG_ROWS];
extern const Cpl_CertificateConfigType Cpl_Cert_2_kvoVTQ[CPL_CERT_ROWS];
}
