// This ECU's crypto configuration tables.
#include "Cpl_Cfg.h"

extern "C" {

const Cpl_HashConfigType Cpl_Hash_2_kvoVTQ[CPL_HASH_ROWS] = {
    {kvo_VTQ_CAL_ID_SHA1, 20u, 64u},
    {kvo_VTQ_CAL_ID_SHA256, 32u, 64u},
    {kvo_VTQ_CAL_ID_RIPEMD160, 20u, 64u},
};

const Cpl_MacConfigType Cpl_Mac_2_kvoVTQ[CPL_MAC_ROWS] = {
    {0x1C01u, 16u},
    {0x1C03u, 16u},
};

const Cpl_SymConfigType Cpl_Sym_2_kvoVTQ[CPL_SYM_ROWS] = {
    {0x041u, 16u, 16u},
    {0x181u, 16u, 16u},
    {0x043u, 32u, 16u},
    {0x183u, 32u, 16u},
};

const Cpl_SymBlockConfigType Cpl_SymBlock_2_kvoVTQ[CPL_SYMBLOCK_ROWS] = {
    {0x01u, 16u, 16u},
    {0x03u, 32u, 16u},
};

// Rows 2k and 2k + 1 name one generator: the odd row reseeds it.
const Cpl_RandomConfigType Cpl_Rand_2_kvoVTQ[CPL_RAND_ROWS] = {
    {0x28018u}, {0x28018u}, {0x28008u}, {0x28008u}, {0x28028u}, {0x28028u},
};

const Cpl_SignatureConfigType Cpl_Sig_2_kvoVTQ[CPL_SIG_ROWS] = {
    {0x10000018u, 20u, 0x28018u}, {0x10000008u, 20u, 0x28008u}, {0x10000028u, 32u, 0x28028u},
    {0x08000018u, 20u, 0u},       {0x08000008u, 20u, 0u},       {0x08000028u, 32u, 0u},
};

// Certificate profile 0 with an RSA public key (key type 161).
const Cpl_CertificateConfigType Cpl_Cert_2_kvoVTQ[CPL_CERT_ROWS] = {
    {0u, 161u},
};
}
