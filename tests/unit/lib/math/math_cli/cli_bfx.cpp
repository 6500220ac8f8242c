// The bit-function library in the math line tool: the bit routines (those
// that write through a pointer take the value in and answer the value
// written).
#include "Bfx.h"
#include "MathCli.h"

// Builds the member list of the bit routines. Those that return their result go to Fn directly;
// those that write through a pointer are wrapped in lambdas whose parameter d is a private copy,
// passed by address and then returned. The unary plus turns each lambda into a plain function
// pointer, which Fn needs to deduce the argument types and arity. Arguments are range-checked by
// those types, so 256 for a uint8 is answered with "ERR argument" before the routine runs.
mathcli::MemberList mathcli::BfxMembers() {
  return {
      Fn("Bfx_Prv_GetBit_u8u8_u8_Inl", &Bfx_Prv_GetBit_u8u8_u8_Inl),
      Fn("Bfx_Prv_GetBit_u16u8_u8_Inl", &Bfx_Prv_GetBit_u16u8_u8_Inl),
      Fn("Bfx_Prv_GetBits_u8u8u8_u8_Inl", &Bfx_Prv_GetBits_u8u8u8_u8_Inl),
      Fn("Bfx_Prv_GetBits_u16u8u8_u16_Inl", &Bfx_Prv_GetBits_u16u8u8_u16_Inl),
      Fn("Bfx_Prv_PutBit_u8u8u8_Inl", +[](uint8 d, uint8 pn, boolean st) -> uint8 {
           Bfx_Prv_PutBit_u8u8u8_Inl(&d, pn, st);
           return d;
         }),
      Fn("Bfx_Prv_PutBit_u16u8u8_Inl", +[](uint16 d, uint8 pn, boolean st) -> uint16 {
           Bfx_Prv_PutBit_u16u8u8_Inl(&d, pn, st);
           return d;
         }),
      Fn("Bfx_Prv_PutBits_u8u8u8u8_Inl", +[](uint8 d, uint8 start, uint8 len, uint8 pat) -> uint8 {
           Bfx_Prv_PutBits_u8u8u8u8_Inl(&d, start, len, pat);
           return d;
         }),
      Fn("Bfx_Prv_PutBits_u16u8u8u16_Inl", +[](uint16 d, uint8 start, uint8 len, uint16 pat) -> uint16 {
           Bfx_Prv_PutBits_u16u8u8u16_Inl(&d, start, len, pat);
           return d;
         }),
      Fn("Bfx_Prv_SetBit_u8u8_Inl", +[](uint8 d, uint8 pn) -> uint8 {
           Bfx_Prv_SetBit_u8u8_Inl(&d, pn);
           return d;
         }),
      Fn("Bfx_Prv_ClrBit_u8u8_Inl", +[](uint8 d, uint8 pn) -> uint8 {
           Bfx_Prv_ClrBit_u8u8_Inl(&d, pn);
           return d;
         }),
  };
}
