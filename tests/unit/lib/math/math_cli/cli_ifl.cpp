// The floating-point interpolation library in the math line tool: every
// public member (tables as comma-separated words, TableArgs.h; a search
// result as the two words "<Index> <Ratio>"), the search answering
// "<Index> <Ratio>" and the version "<vendor> <module> <major> <minor> <patch>".
#include "Ifl.h"
#include "TableArgs.h"

mathcli::MemberList mathcli::IflMembers() {
  return {
      TableFn("Ifl_DPSearch_f32", +[](float32 Xin, uint32 N, const float32* X) {
        Ifl_DPResultF32_Type r{0xDEADu, -1.0f};
        Ifl_DPSearch_f32(&r, Xin, N, X);
        return std::to_string(r.Index) + " " + Format(r.Ratio);
      }),
      TableFn("Ifl_IpoCur_f32", +[](uint32 index, float32 ratio, const float32* Val) {
        const Ifl_DPResultF32_Type r{index, ratio};
        return Ifl_IpoCur_f32(&r, Val);
      }),
      TableFn("Ifl_IpoMap_f32", +[](uint32 ix, float32 rx, uint32 iy, float32 ry, uint32 num_value,
                                    const float32* Val) {
        const Ifl_DPResultF32_Type x{ix, rx};
        const Ifl_DPResultF32_Type y{iy, ry};
        return Ifl_IpoMap_f32(&x, &y, num_value, Val);
      }),
      TableFn("Ifl_IntIpoCur_f32_f32", &Ifl_IntIpoCur_f32_f32),
      TableFn("Ifl_IntIpoMap_f32f32_f32", &Ifl_IntIpoMap_f32f32_f32),
      Fn("Ifl_Interpolate_f32", &Ifl_Interpolate_f32),
      TableFn("Ifl_GetVersionInfo", +[]() {
        Std_VersionInfoType v{};
        Ifl_GetVersionInfo(&v);
        return std::to_string(v.vendorID) + " " + std::to_string(v.moduleID) + " " +
               std::to_string(v.sw_major_version) + " " + std::to_string(v.sw_minor_version) + " " +
               std::to_string(v.sw_patch_version);
      }),
  };
}
