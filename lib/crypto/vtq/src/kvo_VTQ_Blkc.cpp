// Block cipher family: table, factory, dispatch and AES-128/256 on 32-bit
// column words (row r of a column in bits 8r..8r+7), with no tables besides
// the S-box and its inverse.
#include "kvo_VTQ_Blkc.h"

#include "kvo_VTQ_Core.h"
#include "vecu_ByteOrder.h"

extern "C" {

// Both key sizes have their own S-box and inverse (the names the family's
// descriptors refer to); the values are written once.
#define KVO_VTQ_AES_SBOX \
  { \
    0x63, 0x7C, 0x77, 0x7B, 0xF2, 0x6B, 0x6F, 0xC5, 0x30, 0x01, 0x67, 0x2B, 0xFE, 0xD7, 0xAB, 0x76, \
    0xCA, 0x82, 0xC9, 0x7D, 0xFA, 0x59, 0x47, 0xF0, 0xAD, 0xD4, 0xA2, 0xAF, 0x9C, 0xA4, 0x72, 0xC0, \
    0xB7, 0xFD, 0x93, 0x26, 0x36, 0x3F, 0xF7, 0xCC, 0x34, 0xA5, 0xE5, 0xF1, 0x71, 0xD8, 0x31, 0x15, \
    0x04, 0xC7, 0x23, 0xC3, 0x18, 0x96, 0x05, 0x9A, 0x07, 0x12, 0x80, 0xE2, 0xEB, 0x27, 0xB2, 0x75, \
    0x09, 0x83, 0x2C, 0x1A, 0x1B, 0x6E, 0x5A, 0xA0, 0x52, 0x3B, 0xD6, 0xB3, 0x29, 0xE3, 0x2F, 0x84, \
    0x53, 0xD1, 0x00, 0xED, 0x20, 0xFC, 0xB1, 0x5B, 0x6A, 0xCB, 0xBE, 0x39, 0x4A, 0x4C, 0x58, 0xCF, \
    0xD0, 0xEF, 0xAA, 0xFB, 0x43, 0x4D, 0x33, 0x85, 0x45, 0xF9, 0x02, 0x7F, 0x50, 0x3C, 0x9F, 0xA8, \
    0x51, 0xA3, 0x40, 0x8F, 0x92, 0x9D, 0x38, 0xF5, 0xBC, 0xB6, 0xDA, 0x21, 0x10, 0xFF, 0xF3, 0xD2, \
    0xCD, 0x0C, 0x13, 0xEC, 0x5F, 0x97, 0x44, 0x17, 0xC4, 0xA7, 0x7E, 0x3D, 0x64, 0x5D, 0x19, 0x73, \
    0x60, 0x81, 0x4F, 0xDC, 0x22, 0x2A, 0x90, 0x88, 0x46, 0xEE, 0xB8, 0x14, 0xDE, 0x5E, 0x0B, 0xDB, \
    0xE0, 0x32, 0x3A, 0x0A, 0x49, 0x06, 0x24, 0x5C, 0xC2, 0xD3, 0xAC, 0x62, 0x91, 0x95, 0xE4, 0x79, \
    0xE7, 0xC8, 0x37, 0x6D, 0x8D, 0xD5, 0x4E, 0xA9, 0x6C, 0x56, 0xF4, 0xEA, 0x65, 0x7A, 0xAE, 0x08, \
    0xBA, 0x78, 0x25, 0x2E, 0x1C, 0xA6, 0xB4, 0xC6, 0xE8, 0xDD, 0x74, 0x1F, 0x4B, 0xBD, 0x8B, 0x8A, \
    0x70, 0x3E, 0xB5, 0x66, 0x48, 0x03, 0xF6, 0x0E, 0x61, 0x35, 0x57, 0xB9, 0x86, 0xC1, 0x1D, 0x9E, \
    0xE1, 0xF8, 0x98, 0x11, 0x69, 0xD9, 0x8E, 0x94, 0x9B, 0x1E, 0x87, 0xE9, 0xCE, 0x55, 0x28, 0xDF, \
    0x8C, 0xA1, 0x89, 0x0D, 0xBF, 0xE6, 0x42, 0x68, 0x41, 0x99, 0x2D, 0x0F, 0xB0, 0x54, 0xBB, 0x16, \
  }

// Undoes KVO_VTQ_AES_SBOX: 0x00 maps to 0x63 there, and entry 0x63 here is 0x00. The two lists
// must stay matched, or DecryptBlock no longer reverses EncryptBlock.
#define KVO_VTQ_AES_INV_SBOX \
  { \
    0x52, 0x09, 0x6A, 0xD5, 0x30, 0x36, 0xA5, 0x38, 0xBF, 0x40, 0xA3, 0x9E, 0x81, 0xF3, 0xD7, 0xFB, \
    0x7C, 0xE3, 0x39, 0x82, 0x9B, 0x2F, 0xFF, 0x87, 0x34, 0x8E, 0x43, 0x44, 0xC4, 0xDE, 0xE9, 0xCB, \
    0x54, 0x7B, 0x94, 0x32, 0xA6, 0xC2, 0x23, 0x3D, 0xEE, 0x4C, 0x95, 0x0B, 0x42, 0xFA, 0xC3, 0x4E, \
    0x08, 0x2E, 0xA1, 0x66, 0x28, 0xD9, 0x24, 0xB2, 0x76, 0x5B, 0xA2, 0x49, 0x6D, 0x8B, 0xD1, 0x25, \
    0x72, 0xF8, 0xF6, 0x64, 0x86, 0x68, 0x98, 0x16, 0xD4, 0xA4, 0x5C, 0xCC, 0x5D, 0x65, 0xB6, 0x92, \
    0x6C, 0x70, 0x48, 0x50, 0xFD, 0xED, 0xB9, 0xDA, 0x5E, 0x15, 0x46, 0x57, 0xA7, 0x8D, 0x9D, 0x84, \
    0x90, 0xD8, 0xAB, 0x00, 0x8C, 0xBC, 0xD3, 0x0A, 0xF7, 0xE4, 0x58, 0x05, 0xB8, 0xB3, 0x45, 0x06, \
    0xD0, 0x2C, 0x1E, 0x8F, 0xCA, 0x3F, 0x0F, 0x02, 0xC1, 0xAF, 0xBD, 0x03, 0x01, 0x13, 0x8A, 0x6B, \
    0x3A, 0x91, 0x11, 0x41, 0x4F, 0x67, 0xDC, 0xEA, 0x97, 0xF2, 0xCF, 0xCE, 0xF0, 0xB4, 0xE6, 0x73, \
    0x96, 0xAC, 0x74, 0x22, 0xE7, 0xAD, 0x35, 0x85, 0xE2, 0xF9, 0x37, 0xE8, 0x1C, 0x75, 0xDF, 0x6E, \
    0x47, 0xF1, 0x1A, 0x71, 0x1D, 0x29, 0xC5, 0x89, 0x6F, 0xB7, 0x62, 0x0E, 0xAA, 0x18, 0xBE, 0x1B, \
    0xFC, 0x56, 0x3E, 0x4B, 0xC6, 0xD2, 0x79, 0x20, 0x9A, 0xDB, 0xC0, 0xFE, 0x78, 0xCD, 0x5A, 0xF4, \
    0x1F, 0xDD, 0xA8, 0x33, 0x88, 0x07, 0xC7, 0x31, 0xB1, 0x12, 0x10, 0x59, 0x27, 0x80, 0xEC, 0x5F, \
    0x60, 0x51, 0x7F, 0xA9, 0x19, 0xB5, 0x4A, 0x0D, 0x2D, 0xE5, 0x7A, 0x9F, 0x93, 0xC9, 0x9C, 0xEF, \
    0xA0, 0xE0, 0x3B, 0x4D, 0xAE, 0x2A, 0xF5, 0xB0, 0xC8, 0xEB, 0xBB, 0x3C, 0x83, 0x53, 0x99, 0x61, \
    0x17, 0x2B, 0x04, 0x7E, 0xBA, 0x77, 0xD6, 0x26, 0xE1, 0x69, 0x14, 0x63, 0x55, 0x21, 0x0C, 0x7D, \
  }

const uint8 kvo_VTQ_Blkc_Aes128v21_sbox_au8[256] = KVO_VTQ_AES_SBOX;
const uint8 kvo_VTQ_Blkc_Aes128v21_invSbox_au8[256] = KVO_VTQ_AES_INV_SBOX;
const uint8 kvo_VTQ_Blkc_Aes256v21_sbox_au8[256] = KVO_VTQ_AES_SBOX;
const uint8 kvo_VTQ_Blkc_Aes256v21_invSbox_au8[256] = KVO_VTQ_AES_INV_SBOX;

}  // extern "C"

namespace {

// k counts bytes, not bits. With row 0 in the low byte, a left rotation by 3 moves row r+1 into
// row r.
inline uint32 Rotl8(uint32 x, uint32 k) { return kvo_VTQ_Core_BitOps_Rol8(x, k); }

// The four bytes multiplied by x in GF(2^8) at once.
inline uint32 Xtime4(uint32 x) { return ((x ^ (x & 0x80808080u)) << 1) ^ (((x >> 7) & 0x01010101u) * 0x1Bu); }

// Row r of the result is 2*a[r] ^ 3*a[r+1] ^ a[r+2] ^ a[r+3], indices modulo 4. Since 3*a is 2*a ^
// a, one doubling of a[r] ^ a[r+1] covers both products. For the column DB 13 53 45, row 0 doubles
// DB ^ 13 = C8 to 8B, and 8B ^ 13 ^ 53 ^ 45 = 8E.
inline uint32 MixColumn(uint32 x) {
  const uint32 r3 = Rotl8(x, 3);
  return r3 ^ Rotl8(x, 2) ^ Rotl8(x, 1) ^ Xtime4(r3 ^ x);
}

// Reuses MixColumn after a correction that turns row r into 5*a[r] ^ 4*a[r+2]. The forward mix
// then yields the factors 0E, 0B, 0D and 09 for a[r] to a[r+3]; for a[r] that is 2*5 ^ 1*4 = 0A ^
// 04 = 0E.
inline uint32 InvMixColumn(uint32 x) {
  x ^= Xtime4(Xtime4(x ^ kvo_VTQ_Core_BitOps_Ror8(x, 2)));
  return MixColumn(x);
}

// The substituted byte returns to its own row and the other 24 bits are zero, so callers can OR
// four results into a column. row must be 0 to 3, as a shift by 32 or more is undefined.
inline uint32 SubByteAt(const uint8* box, uint32 col, uint32 row) {
  return (uint32)box[(col >> (8u * row)) & 0xFFu] << (8u * row);
}

// Each new word is the one before it XOR the word nk places back. nk is the key length in words
// and total is 4 * (rounds + 1): 44 for 10 rounds, 60 for 14.
void KeyExpansion(uint32* w, const uint8* key, uint32 nk, uint32 total, const uint8* sbox) {
  for (uint32 i = 0; i < nk; i++) w[i] = vecu::ReadLe32(key + 4u * i);
  uint32 rcon = 1u;
  for (uint32 i = nk; i < total; i += 4u) {
    uint32 word = w[i - 1u];
    // With nk = 4 this branch runs on every pass. With nk = 8 it runs at 8, 16 and so on up to 56,
    // while the passes at 12, 20 up to 52 take the other branch.
    if (i % nk == 0u) {
      // RotWord and SubWord: new row r = S(old row r+1)
      word = SubByteAt(sbox, word, 1u) >> 8 | SubByteAt(sbox, word, 2u) >> 8 | SubByteAt(sbox, word, 3u) >> 8 |
             SubByteAt(sbox, word, 0u) << 24;
      word ^= rcon;
      // Doubling in GF(2^8): after 0x80 the shift gives 0x100 and the XOR with 0x11B leaves 0x1B,
      // then 0x36. AES-128 needs these two for its ninth and tenth constants; AES-256 uses only
      // seven.
      rcon = (rcon << 1) ^ ((rcon & 0x80u) != 0u ? 0x11Bu : 0u);
    } else if (nk == 8u && i % 8u == 4u) {
      // 256-bit keys get this extra substitution halfway through each group of eight words,
      // without rotation or round constant.
      word = SubByteAt(sbox, word, 0u) | SubByteAt(sbox, word, 1u) | SubByteAt(sbox, word, 2u) |
             SubByteAt(sbox, word, 3u);
    }
    // word carries over from one j to the next, which supplies the w[i + j - 1] term.
    for (uint32 j = 0; j < 4u && (i + j) < total; j++) {
      word ^= w[i + j - nk];
      w[i + j] = word;
    }
  }
}

// rk holds 4 * (nr + 1) words. The whole block is read into s before out is written, so in and out
// may be the same buffer.
void EncryptBlock(const uint32* rk, uint32 nr, const uint8* sbox, const uint8* in, uint8* out) {
  uint32 s[4];
  for (uint32 c = 0; c < 4u; c++) s[c] = vecu::ReadLe32(in + 4u * c) ^ rk[c];
  for (uint32 round = 1; round <= nr; round++) {
    uint32 t[4];
    for (uint32 c = 0; c < 4u; c++) {
      // Substitution and ShiftRows in one step: row r comes from column c + r, so c = 3 draws on
      // columns 3, 0, 1 and 2. Other columns still need the old s, hence the separate t.
      t[c] = SubByteAt(sbox, s[c], 0u) | SubByteAt(sbox, s[(c + 1u) & 3u], 1u) |
             SubByteAt(sbox, s[(c + 2u) & 3u], 2u) | SubByteAt(sbox, s[(c + 3u) & 3u], 3u);
    }
    for (uint32 c = 0; c < 4u; c++) {
      // The last round has no MixColumn; DecryptBlock relies on this when it starts with a bare
      // key addition.
      s[c] = ((round != nr) ? MixColumn(t[c]) : t[c]) ^ rk[4u * round + c];
    }
  }
  for (uint32 c = 0; c < 4u; c++) vecu::WriteLe32(out + 4u * c, s[c]);
}

// Runs the rounds backwards on the schedule made for encryption, so one key schedule serves both
// directions.
void DecryptBlock(const uint32* rk, uint32 nr, const uint8* invSbox, const uint8* in, uint8* out) {
  uint32 s[4];
  for (uint32 c = 0; c < 4u; c++) s[c] = vecu::ReadLe32(in + 4u * c) ^ rk[4u * nr + c];
  // The test comes before the decrement, so the body sees nr - 1 down to 0 and never the wrapped
  // value.
  for (uint32 round = nr; round-- > 0u;) {
    uint32 t[4];
    for (uint32 c = 0; c < 4u; c++) {
      // Row r comes from column c - r, written as + 3, + 2 and + 1 to stay unsigned; c = 0 draws
      // on columns 0, 3, 2 and 1.
      t[c] = SubByteAt(invSbox, s[c], 0u) | SubByteAt(invSbox, s[(c + 3u) & 3u], 1u) |
             SubByteAt(invSbox, s[(c + 2u) & 3u], 2u) | SubByteAt(invSbox, s[(c + 1u) & 3u], 3u);
    }
    for (uint32 c = 0; c < 4u; c++) {
      // The round key comes off before the inverse mix. Swapping the two would need round keys
      // that had themselves gone through InvMixColumn.
      const uint32 v = t[c] ^ rk[4u * round + c];
      s[c] = (round != 0u) ? InvMixColumn(v) : v;
    }
  }
  for (uint32 c = 0; c < 4u; c++) vecu::WriteLe32(out + 4u * c, s[c]);
}

}  // namespace

extern "C" {

// Reads 16 key bytes and must run before Encrypt or Decrypt, which use the 44 words written here.
void kvo_VTQ_Blkc_Aes128v21_KeySchedule(kvo_VTQ_Blkc_Cal_Ctx_ut* ctx, const uint8* key_pau8) {
  KeyExpansion(ctx->aes128_s.keySchedule_au32, key_pau8, 4u, 44u, kvo_VTQ_Blkc_Aes128v21_sbox_au8);
}

// Reads 32 key bytes and fills 60 words, enough for the initial key addition and 14 rounds.
void kvo_VTQ_Blkc_Aes256v21_KeySchedule(kvo_VTQ_Blkc_Cal_Ctx_ut* ctx, const uint8* key_pau8) {
  KeyExpansion(ctx->aes256_s.keySchedule_au32, key_pau8, 8u, 60u, kvo_VTQ_Blkc_Aes256v21_sbox_au8);
}

void kvo_VTQ_Blkc_Aes128v21_Encrypt(const kvo_VTQ_Blkc_Cal_Ctx_ut* ctx, const uint8* plain_pau8, uint8* cipher_pau8) {
  EncryptBlock(ctx->aes128_s.keySchedule_au32, 10u, kvo_VTQ_Blkc_Aes128v21_sbox_au8, plain_pau8, cipher_pau8);
}

void kvo_VTQ_Blkc_Aes256v21_Encrypt(const kvo_VTQ_Blkc_Cal_Ctx_ut* ctx, const uint8* plain_pau8, uint8* cipher_pau8) {
  EncryptBlock(ctx->aes256_s.keySchedule_au32, 14u, kvo_VTQ_Blkc_Aes256v21_sbox_au8, plain_pau8, cipher_pau8);
}

void kvo_VTQ_Blkc_Aes128v21_Decrypt(const kvo_VTQ_Blkc_Cal_Ctx_ut* ctx, const uint8* cipher_pau8, uint8* plain_pau8) {
  DecryptBlock(ctx->aes128_s.keySchedule_au32, 10u, kvo_VTQ_Blkc_Aes128v21_invSbox_au8, cipher_pau8, plain_pau8);
}

void kvo_VTQ_Blkc_Aes256v21_Decrypt(const kvo_VTQ_Blkc_Cal_Ctx_ut* ctx, const uint8* cipher_pau8, uint8* plain_pau8) {
  DecryptBlock(ctx->aes256_s.keySchedule_au32, 14u, kvo_VTQ_Blkc_Aes256v21_invSbox_au8, cipher_pau8, plain_pau8);
}

// The nullptr is Init_pf: nothing needs setting up before the key schedule, so Factory2 skips that
// call.
const kvo_VTQ_Blkc_Cal_Descr_st kvo_VTQ_Blkc_Aes128v21_calDescr_s = {
    {sizeof(kvo_VTQ_Blkc_Aes128v21_Ctx_st), "Aes128[21]", 0x21u},
    16u,
    16u,
    nullptr,
    kvo_VTQ_Blkc_Aes128v21_KeySchedule,
    kvo_VTQ_Blkc_Aes128v21_Encrypt,
    kvo_VTQ_Blkc_Aes128v21_Decrypt,
};

const kvo_VTQ_Blkc_Cal_Descr_st kvo_VTQ_Blkc_Aes256v21_calDescr_s = {
    {sizeof(kvo_VTQ_Blkc_Aes256v21_Ctx_st), "Aes256[21]", 0x21u},
    16u,
    32u,
    nullptr,
    kvo_VTQ_Blkc_Aes256v21_KeySchedule,
    kvo_VTQ_Blkc_Aes256v21_Encrypt,
    kvo_VTQ_Blkc_Aes256v21_Decrypt,
};

// The lookup stops at the row with a null descriptor, so new ciphers go above it.
const kvo_VTQ_Cal_DescrTabEntry_st kvo_VTQ_Blkc_Cal_descrTable_as[] = {
    {kvo_VTQ_CAL_ID_AES128, &kvo_VTQ_Blkc_Aes128v21_calDescr_s},
    {kvo_VTQ_CAL_ID_AES256, &kvo_VTQ_Blkc_Aes256v21_calDescr_s},
    {0u, nullptr},
};

kvo_VTQ_Ret_t kvo_VTQ_Blkc_Cal_Factory(kvo_VTQ_Blkc_Cal_Ctx_ut* ctx, const kvo_VTQ_Cal_Id_t id) {
  return kvo_VTQ_Blkc_Cal_Factory2(
      ctx, kvo_VTQ_Cal_FindDescrTabEntry(id, kvo_VTQ_CAL_ID_MASK_LOOKUP, kvo_VTQ_Blkc_Cal_descrTable_as));
}

// Clearing descr_ps first means an unsupported id leaves no descriptor from an earlier use. The
// functions below call through descr_ps unchecked, so they need a context for which this returned
// kvo_VTQ_RET_OK.
kvo_VTQ_Ret_t kvo_VTQ_Blkc_Cal_Factory2(kvo_VTQ_Blkc_Cal_Ctx_ut* ctx, const kvo_VTQ_Cal_DescrTabEntry_st* entry_ps) {
  ctx->descr_ps = nullptr;
  if (entry_ps == nullptr) return kvo_VTQ_ERR_UNSUPPORTED;
  // The cast relies on every row of the table pointing to a block cipher descriptor.
  const auto* d = static_cast<const kvo_VTQ_Blkc_Cal_Descr_st*>(entry_ps->descr_p);
  ctx->descr_ps = d;
  if (d->Init_pf != nullptr) d->Init_pf(ctx);
  return kvo_VTQ_RET_OK;
}

// key_pau8 must supply as many bytes as kvo_VTQ_Blkc_Cal_GetKeyLen reports, since no length is
// passed.
void kvo_VTQ_Blkc_Cal_KeySchedule(kvo_VTQ_Blkc_Cal_Ctx_ut* ctx, const uint8* key_pau8) {
  ctx->descr_ps->KeySchedule_pf(ctx, key_pau8);
}

// Handles exactly one block; splitting longer data, chaining and padding are up to the caller.
void kvo_VTQ_Blkc_Cal_Encrypt(const kvo_VTQ_Blkc_Cal_Ctx_ut* ctx, const uint8* plain_pau8, uint8* cipher_pau8) {
  ctx->descr_ps->Encrypt_pf(ctx, plain_pau8, cipher_pau8);
}

void kvo_VTQ_Blkc_Cal_Decrypt(const kvo_VTQ_Blkc_Cal_Ctx_ut* ctx, const uint8* cipher_pau8, uint8* plain_pau8) {
  ctx->descr_ps->Decrypt_pf(ctx, cipher_pau8, plain_pau8);
}

uint32 kvo_VTQ_Blkc_Cal_GetBlockLen(const kvo_VTQ_Blkc_Cal_Ctx_ut* ctx) { return ctx->descr_ps->blockLen_u8; }

uint32 kvo_VTQ_Blkc_Cal_GetKeyLen(const kvo_VTQ_Blkc_Cal_Ctx_ut* ctx) { return ctx->descr_ps->keyLen_u8; }

}  // extern "C"
