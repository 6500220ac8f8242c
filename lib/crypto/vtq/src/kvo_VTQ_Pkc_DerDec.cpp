// A small DER decoder over one level of a byte stream at a time, and the
// value rules of the certificate data objects (octet, character and
// unsigned strings, dates, object identifiers). Every length read from the
// stream is checked against the bytes left before it is used.
#include "kvo_VTQ_Cvc.h"

namespace {

// For a valid header, headerLen + contentsLen is the size of the whole element and never exceeds
// the bytes left in the level.
struct Header {
  uint32 id;
  uint32 headerLen;
  uint32 contentsLen;
};

// The header at the current position; consumes nothing. Tags of one byte,
// or of two when the low five bits are all ones (second byte 0x1F to 0x7F);
// lengths short, 0x81 with 0x80 to 0xFF, or 0x82 with 256 to 65535.
bool ParseHeader(const kvo_VTQ_PkC_DerDec_Ctx_st* ctx, Header* h) {
  // Cleared first, so that on failure callers can add headerLen to the stream position and still
  // get that position.
  h->id = 0u;
  h->headerLen = 0u;
  h->contentsLen = 0u;
  const uint8* p = ctx->stream_pau8;
  const uint32 remain = ctx->remain_l;
  // The shortest element is one tag byte and a zero length byte.
  if (remain < 2u) return false;
  uint32 i = 1u;
  uint32 id = p[0];
  // For 7F 4E the low five bits of the first byte are all ones, so the second byte joins in and
  // the id becomes 0x7F4E. Three bytes must remain, so that the length byte read next exists.
  if ((p[0] & 0x1Fu) == 0x1Fu) {
    if (p[1] < 0x1Fu || p[1] > 0x7Fu || remain < 3u) return false;
    id = id * 256u + p[1];
    i = 2u;
  }
  const uint8 lb = p[i++];
  uint32 len;
  if (lb < 0x80u) {
    len = lb;
  } else if (lb == 0x81u) {
    // i is at most remain here, so the subtraction does not wrap.
    if (remain - i < 1u) return false;
    len = p[i++];
    // DER wants the shortest form: 81 7F is refused because 7F alone says the same.
    if (len < 0x80u) return false;
  } else if (lb == 0x82u) {
    if (remain - i < 2u) return false;
    // A zero high byte means a length below 256, which has a shorter form. 82 01 00 is the
    // smallest accepted here and gives 256.
    if (p[i] == 0u) return false;
    len = (static_cast<uint32>(p[i]) << 8) | p[i + 1u];
    i += 2u;
  } else {
    // Covers 0x80, the indefinite form that DER does not allow, and lengths of three or more
    // bytes.
    return false;
  }
  // Compared with what is left after the header, not by adding to a position, so a large length
  // cannot overflow the test.
  if (len > remain - i) return false;
  h->id = id;
  h->headerLen = i;
  h->contentsLen = len;
  return true;
}

// The mark is lasting: later successful reads do not clear it, so a caller may make several reads
// and check once with Finish.
void SetErr(kvo_VTQ_PkC_DerDec_Ctx_st* ctx) { ctx->parseErr_b = TRUE; }

// Consumes the element only if its tag matches; otherwise the position stays and *len is 0. An
// absent optional element can therefore be followed by a try for another tag at the same place. A
// malformed header is an error even for an optional element.
bool DecodeElement(kvo_VTQ_PkC_DerDec_Ctx_st* ctx, uint32 id, boolean optional, uint32* len, const uint8** contents) {
  Header h;
  const bool valid = ParseHeader(ctx, &h);
  *contents = ctx->stream_pau8 + h.headerLen;
  *len = h.contentsLen;
  if (!valid) {
    // The end of a level is a valid place for an absent optional element.
    if (!(optional == TRUE && ctx->remain_l == 0u)) SetErr(ctx);
    *len = 0u;
    return false;
  }
  if (h.id != id) {
    if (optional != TRUE) SetErr(ctx);
    *len = 0u;
    return false;
  }
  // ParseHeader has bounded both parts by remain_l, so neither the sum nor the subtraction below
  // can wrap.
  const uint32 total = h.headerLen + h.contentsLen;
  ctx->stream_pau8 += total;
  ctx->remain_l -= total;
  return true;
}

// Octet string: at least one byte.
bool OctetString(kvo_VTQ_PkC_DerDec_Ctx_st* ctx, uint32 id, boolean optional, uint32* len, const uint8** v) {
  if (!DecodeElement(ctx, id, optional, len, v)) return false;
  // The element is already consumed at this point; the error mark is what keeps the level from
  // passing Finish.
  if (*len == 0u) {
    SetErr(ctx);
    return false;
  }
  return true;
}

bool Unsigned(kvo_VTQ_PkC_DerDec_Ctx_st* ctx, uint32 id, boolean optional, uint32* len, const uint8** v) {
  if (!OctetString(ctx, id, optional, len, v)) return false;
  // One encoding per number: 00 stands for zero and is accepted, 00 80 is refused because 80 is
  // enough.
  if (*len > 1u && (*v)[0] == 0u) {
    SetErr(ctx);
    return false;
  }
  return true;
}

// A found element whose value breaks its rule.
boolean Refuse(kvo_VTQ_PkC_DerDec_Ctx_st* ctx) {
  // Applies to optional elements too, since being optional excuses absence but not a bad value.
  SetErr(ctx);
  return FALSE;
}

}  // namespace

extern "C" {

void kvo_VTQ_PkC_DerDec_Start(kvo_VTQ_PkC_DerDec_Ctx_st* ctx, uint32 streamLen, const uint8* stream) {
  ctx->stream_pau8 = stream;
  ctx->remain_l = streamLen;
  ctx->parseErr_b = FALSE;
}

kvo_VTQ_Ret_t kvo_VTQ_PkC_DerDec_Finish(const kvo_VTQ_PkC_DerDec_Ctx_st* ctx) {
  // Demands that the level is used up and that no read marked an error. It changes nothing, so it
  // may be called repeatedly.
  return (ctx->remain_l == 0u && ctx->parseErr_b != TRUE) ? kvo_VTQ_RET_OK : kvo_VTQ_ERR_INVALID;
}

boolean kvo_VTQ_PkC_DerDec_DecodePrimitive(kvo_VTQ_PkC_DerDec_Ctx_st* ctx, uint32 id, boolean optional,
                                           uint32* len, const uint8** contents) {
  return DecodeElement(ctx, id, optional, len, contents) ? TRUE : FALSE;
}

// Moves ctx past the whole element and opens its contents as a separate level. Errors inside do
// not reach ctx, so inner needs its own Finish.
boolean kvo_VTQ_PkC_DerDec_DecodeConstructed(kvo_VTQ_PkC_DerDec_Ctx_st* ctx, uint32 id, boolean optional,
                                             kvo_VTQ_PkC_DerDec_Ctx_st* inner) {
  uint32 len;
  const uint8* contents;
  const bool found = DecodeElement(ctx, id, optional, &len, &contents);
  inner->stream_pau8 = contents;
  inner->remain_l = len;
  // An element that was not found gives an empty level marked as failed, so reads on it fail and
  // its Finish does too.
  inner->parseErr_b = found ? FALSE : TRUE;
  return found ? TRUE : FALSE;
}

// Neither moves the position nor marks an error, even when the header is malformed; id and len are
// then 0.
boolean kvo_VTQ_PkC_DerDec_Peek(const kvo_VTQ_PkC_DerDec_Ctx_st* ctx, uint32* id, uint32* len,
                                const uint8** contents) {
  Header h;
  const bool valid = ParseHeader(ctx, &h);
  *id = h.id;
  *len = h.contentsLen;
  *contents = ctx->stream_pau8 + h.headerLen;
  return valid ? TRUE : FALSE;
}

// Unlike Peek, the range begins at the tag and includes the header, as needed when the encoded
// element itself is wanted.
boolean kvo_VTQ_PkC_DerDec_PeekDataValue(const kvo_VTQ_PkC_DerDec_Ctx_st* ctx, uint32* len, const uint8** element) {
  Header h;
  const bool valid = ParseHeader(ctx, &h);
  *element = ctx->stream_pau8;
  *len = valid ? h.headerLen + h.contentsLen : 0u;
  return valid ? TRUE : FALSE;
}

boolean kvo_VTQ_PkC_DerDec_DecodeAsn1ObjectIdentifierAsPau8(kvo_VTQ_PkC_DerDec_Ctx_st* ctx, uint32 id,
                                                            boolean optional, uint32* len, const uint8** value) {
  if (!DecodeElement(ctx, id, optional, len, value)) return FALSE;
  bool ok = *len > 0u;
  for (uint32 i = 0; i < *len; i++) ok = ok && (*value)[i] != 0x80u;
  return ok ? TRUE : Refuse(ctx);
}

boolean kvo_VTQ_PkC_DerDec_DecodeTr03110OctetStringAsPau8(kvo_VTQ_PkC_DerDec_Ctx_st* ctx, uint32 id,
                                                          boolean optional, uint32* len, const uint8** value) {
  return OctetString(ctx, id, optional, len, value) ? TRUE : FALSE;
}

boolean kvo_VTQ_PkC_DerDec_DecodeTr03110CharacterStringAsPau8(kvo_VTQ_PkC_DerDec_Ctx_st* ctx, uint32 id,
                                                              boolean optional, uint32* len, const uint8** value) {
  if (!OctetString(ctx, id, optional, len, value)) return FALSE;
  for (uint32 i = 0; i < *len; i++) {
    const uint8 b = (*value)[i];
    // Accepts 0x20 to 0x7E and 0xA0 to 0xFF, the printable ranges of ISO 8859-1; control codes
    // such as 0x0A, 0x7F and 0x85 are refused.
    if (!((b >= 0x20u && b <= 0x7Eu) || b >= 0xA0u)) return Refuse(ctx);
  }
  return TRUE;
}

boolean kvo_VTQ_PkC_DerDec_DecodeTr03110UnsignedAsPau8(kvo_VTQ_PkC_DerDec_Ctx_st* ctx, uint32 id, boolean optional,
                                                       uint32* len, const uint8** value) {
  return Unsigned(ctx, id, optional, len, value) ? TRUE : FALSE;
}

boolean kvo_VTQ_PkC_DerDec_DecodeTr03110UnsignedAsU32(kvo_VTQ_PkC_DerDec_Ctx_st* ctx, uint32 id, boolean optional,
                                                      uint32* value) {
  uint32 len;
  const uint8* v;
  if (!Unsigned(ctx, id, optional, &len, &v)) return FALSE;
  // Leading zeros are already excluded, so five bytes or more always exceed 32 bits.
  if (len > 4u) return Refuse(ctx);
  uint32 x = 0u;
  // Big-endian: 01 00 gives 256. The caller's value is written only on success, which BodyHead
  // relies on with its preset of 1.
  for (uint32 i = 0; i < len; i++) x = (x << 8) | v[i];
  *value = x;
  return TRUE;
}

boolean kvo_VTQ_PkC_DerDec_DecodeTr03110UnsignedAsMpi(kvo_VTQ_PkC_DerDec_Ctx_st* ctx, uint32 id, boolean optional,
                                                      uint16 limbs, kvo_VTQ_PkC_Mpi_Limb_t* number) {
  uint32 len;
  const uint8* v;
  if (!Unsigned(ctx, id, optional, &len, &v)) return FALSE;
  // A number the conversion does not accept for this limb count is marked as a parse error of the
  // level.
  if (kvo_VTQ_PkC_Mpi_FromOS(limbs, len, v, number) != kvo_VTQ_RET_OK) return Refuse(ctx);
  return TRUE;
}

boolean kvo_VTQ_PkC_DerDec_DecodeTr03110DateAsU32(kvo_VTQ_PkC_DerDec_Ctx_st* ctx, uint32 id, boolean optional,
                                                  uint32* date) {
  uint32 len;
  const uint8* v;
  if (!DecodeElement(ctx, id, optional, &len, &v)) return FALSE;
  // Six bytes, each holding one digit as a value from 0 to 9, in the order YYMMDD.
  if (len != 6u) return Refuse(ctx);
  // 32-bit arithmetic: a digit byte such as 0x1A must not wrap into range.
  const uint32 year = 10u * v[0] + v[1];
  // The parts are packed as year, month, day from the top, so dates compare in order as plain
  // integers. 02 04 00 02 02 09 becomes 0x07E8021D, 29 February 2024.
  const uint32 month = 10u * v[2] + v[3];
  const uint32 day = 10u * v[4] + v[5];
  *date = (((2000u + year) & 0xFFFFu) << 16) | ((month & 0xFFu) << 8) | (day & 0xFFu);
  // The upper digits are bounded by the sums, but a low digit is not: 00 0F would read as year 15.
  // The day limit is 31 for every month.
  const bool ok = year <= 99u && month >= 1u && month <= 12u && day >= 1u && day <= 31u && v[1] <= 9u &&
                  v[3] <= 9u && v[5] <= 9u;
  // The date has already been written by now, so a caller must not use it after a refusal.
  return ok ? TRUE : Refuse(ctx);
}

}  // extern "C"
