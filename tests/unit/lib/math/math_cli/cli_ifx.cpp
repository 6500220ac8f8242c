// The fixed-point interpolation library in the math line tool: every public
// member (tables as comma-separated words, TableArgs.h), the search answering
// "<Index> <Ratio>", the version "<vendor> <module> <major> <minor> <patch>",
// and the interpolation step.
#include "Ifx.h"
#include "Ifx_Prv.h"
#include "TableArgs.h"

namespace {

// Expands the library's member-list macros into line-tool entries, pasting each type suffix into
// both the printed name and the function's address, so that the two cannot drift apart. Every
// entry macro ends in its own comma, which is why the lists stand side by side without separators.
// The search wrapper prefills its result, so a field the routine left unwritten would print as
// 57005 or 48879.
#define IFX_CLI_DPSEARCH_(t)                                                                       \
  mathcli::TableFn("Ifx_DPSearch_" #t, +[](IFX_T_##t Xin, IFX_T_##t N, const IFX_T_##t* X) {       \
    Ifx_DPResultU16_Type r{0xDEADu, 0xBEEFu};                                                      \
    Ifx_DPSearch_##t(&r, Xin, N, X);                                                               \
    return std::to_string(r.Index) + " " + std::to_string(r.Ratio);                                \
  }),
#define IFX_CLI_IPOCUR_(x, v) mathcli::TableFn("Ifx_IntIpoCur_" #x "_" #v, &Ifx_IntIpoCur_##x##_##v),
// The list passes a third argument, s, which has no part in the function's name.
#define IFX_CLI_LKUPCUR_(x, v, s) mathcli::TableFn("Ifx_IntLkUpCur_" #x "_" #v, &Ifx_IntLkUpCur_##x##_##v),
#define IFX_CLI_FIXCUR_(t)                                                                         \
  mathcli::TableFn("Ifx_IntIpoFixCur_" #t "_" #t, &Ifx_IntIpoFixCur_##t##_##t),                    \
      mathcli::TableFn("Ifx_IntIpoFixICur_" #t "_" #t, &Ifx_IntIpoFixICur_##t##_##t),
#define IFX_CLI_LKUPFIXCUR_(t)                                                                     \
  mathcli::TableFn("Ifx_IntLkUpFixCur_" #t "_" #t, &Ifx_IntLkUpFixCur_##t##_##t),                  \
      mathcli::TableFn("Ifx_IntLkUpFixICur_" #t "_" #t, &Ifx_IntLkUpFixICur_##t##_##t),
#define IFX_CLI_IPOMAP_(x, y, v)                                                                   \
  mathcli::TableFn("Ifx_IntIpoMap_" #x #y "_" #v, &Ifx_IntIpoMap_##x##y##_##v),
// Kind LkUpMap with type s16 gives "Ifx_IntLkUpMap_s16s16_s16": one type serves both axes and the
// values.
#define IFX_CLI_M_(Kind, t) mathcli::TableFn("Ifx_Int" #Kind "_" #t #t "_" #t, &Ifx_Int##Kind##_##t##t##_##t),
// One type yields eight entries, one for each kind of map named here.
#define IFX_CLI_MAP4_(t)                                                                           \
  IFX_CLI_M_(LkUpMap, t) IFX_CLI_M_(LkUpBaseMap, t) IFX_CLI_M_(IpoFixIMap, t) IFX_CLI_M_(IpoFixMap, t) \
  IFX_CLI_M_(LkUpFixIMap, t) IFX_CLI_M_(LkUpFixMap, t) IFX_CLI_M_(LkUpFixIBaseMap, t)              \
  IFX_CLI_M_(LkUpFixBaseMap, t)

}  // namespace

mathcli::MemberList mathcli::IfxMembers() {
  return {
      IFX_DPSEARCH_MEMBERS(IFX_CLI_DPSEARCH_)
      IFX_INTIPOCUR_MEMBERS(IFX_CLI_IPOCUR_)
      IFX_INTLKUPCUR_MEMBERS(IFX_CLI_LKUPCUR_)
      IFX_FIXCUR_MEMBERS(IFX_CLI_FIXCUR_)
      IFX_LKUPFIXCUR_MEMBERS(IFX_CLI_LKUPFIXCUR_)
      IFX_INTIPOMAP_MEMBERS(IFX_CLI_IPOMAP_)
      IFX_MAP4_MEMBERS(IFX_CLI_MAP4_)
      Fn("Ifx_Prv_IpoCalc_S32_Inl", &Ifx_Prv_IpoCalc_S32_Inl),
      TableFn("Ifx_GetVersionInfo", +[]() {
        // With no parameters the arity is 0, and the argument check, a fold over an empty pack, is
        // true. Zeroing v gives every printed field a defined value.
        Std_VersionInfoType v{};
        Ifx_GetVersionInfo(&v);
        // TableFn passes a string through as it stands, whereas Fn would try to format it as a
        // number.
        return std::to_string(v.vendorID) + " " + std::to_string(v.moduleID) + " " +
               std::to_string(v.sw_major_version) + " " + std::to_string(v.sw_minor_version) + " " +
               std::to_string(v.sw_patch_version);
      }),
  };
}
