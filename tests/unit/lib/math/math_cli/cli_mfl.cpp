// The floating-point library in the math line tool: the elementary
// functions, rounding and conversions, and one step of each controller and
// filter, which takes the state before the step in and answers the output
// after it (the ramp answers its state and direction).
#include <string>

#include "MathCli.h"
#include "Mfl_Prv.h"

// Builds the member list from three sources: macros that make an entry out of a function name,
// wrappers that run one controller or filter step, and a hand-written member for the ramp. The
// wrappers put the parsed words into structures local to the call, run the step on them and return
// one field. No state is kept here between calls, so simulating several steps means supplying the
// previous state on each line.
#define MFL_CLI_STR_(s) #s
#define MFL_CLI_STR(s) MFL_CLI_STR_(s)
// The pasting is done while this macro is substituted, so MFL_CLI_STR receives one finished name:
// a and b give "Mfl_Cvrt_a_b". The trailing comma lets the list macros set entries side by side.
#define MFL_CLI_CVRT_(i, o) Fn(MFL_CLI_STR(Mfl_Cvrt_##i##_##o), &Mfl_Cvrt_##i##_##o),
#define MFL_CLI_F2I_(i, o) Fn(MFL_CLI_STR(Mfl_FloatToIntCvrt_##i##_##o), &Mfl_FloatToIntCvrt_##i##_##o),
#define MFL_CLI_I2F_(i, o) Fn(MFL_CLI_STR(Mfl_IntToFloatCvrt_##i##_##o), &Mfl_IntToFloatCvrt_##i##_##o),
#define MFL_CLI_FN_(name) Fn(#name, &name),

namespace {

using F = float32;

// PI and PID steps: gain, times, state and limits in, Y1 out.
template <void (*Step)(F, Mfl_StatePI_Type*, const Mfl_ParamPI_Type*, F)>
F PiStep(F x, F x1, F y1, F k, F tnrec, F dt) {
  // The structures are filled by position, and all values are floats, so swapping two of them
  // would still compile. The step is a template argument because Fn takes a plain function
  // pointer, to which a capturing lambda does not convert.
  Mfl_StatePI_Type s{x1, y1};
  const Mfl_ParamPI_Type p{k, tnrec};
  Step(x, &s, &p, dt);
  return s.Y1;
}
// The limits come between tnrec and dt, which makes eight words on the line.
template <void (*Step)(F, Mfl_StatePI_Type*, const Mfl_ParamPI_Type*, const Mfl_Limits_Type*, F)>
F PiLimStep(F x, F x1, F y1, F k, F tnrec, F mn, F mx, F dt) {
  Mfl_StatePI_Type s{x1, y1};
  const Mfl_ParamPI_Type p{k, tnrec};
  const Mfl_Limits_Type l{mn, mx};
  Step(x, &s, &p, &l, dt);
  return s.Y1;
}
// This also takes eight floats, but in another order than PiLimStep, so a line laid out for the
// wrong one parses without an error.
template <void (*Step)(F, Mfl_StatePID_Type*, const Mfl_ParamPID_Type*, F)>
F PidStep(F x, F x1, F x2, F y1, F k, F tv, F tnrec, F dt) {
  Mfl_StatePID_Type s{x1, x2, y1};
  const Mfl_ParamPID_Type p{k, tv, tnrec};
  Step(x, &s, &p, dt);
  return s.Y1;
}
template <void (*Step)(F, Mfl_StatePID_Type*, const Mfl_ParamPID_Type*, const Mfl_Limits_Type*, F)>
F PidLimStep(F x, F x1, F x2, F y1, F k, F tv, F tnrec, F mn, F mx, F dt) {
  Mfl_StatePID_Type s{x1, x2, y1};
  const Mfl_ParamPID_Type p{k, tv, tnrec};
  const Mfl_Limits_Type l{mn, mx};
  Step(x, &s, &p, &l, dt);
  return s.Y1;
}

}  // namespace

mathcli::MemberList mathcli::MflMembers() {
  // Kept in a variable so that the ramp can be appended: it answers two values, while Fn formats a
  // single result.
  MemberList list = {
      MFL_CLI_FN_(Mfl_Sin_f32) MFL_CLI_FN_(Mfl_Cos_f32) MFL_CLI_FN_(Mfl_Tan_f32) MFL_CLI_FN_(Mfl_ArcSin_f32)
      MFL_CLI_FN_(Mfl_ArcCos_f32) MFL_CLI_FN_(Mfl_ArcTan_f32) MFL_CLI_FN_(Mfl_ArcTan2_f32)
      MFL_CLI_FN_(Mfl_Exp_f32) MFL_CLI_FN_(Mfl_Log_f32) MFL_CLI_FN_(Mfl_Pow_f32) MFL_CLI_FN_(Mfl_Sqrt_f32)
      MFL_CLI_FN_(Mfl_Hypot_f32f32_f32) MFL_CLI_FN_(Mfl_Ceil_f32) MFL_CLI_FN_(Mfl_Floor_f32)
      MFL_CLI_FN_(Mfl_Trunc_f32) MFL_CLI_FN_(Mfl_Round_f32) MFL_CLI_FN_(Mfl_Sign_f32)
      MFL_CVRT_F2I_MEMBERS(MFL_CLI_CVRT_) MFL_CVRT_I2F_MEMBERS(MFL_CLI_CVRT_) MFL_F2I_MEMBERS(MFL_CLI_F2I_)
      MFL_I2F_MEMBERS(MFL_CLI_I2F_)
      Fn("Mfl_PCalc", +[](F x, F k) -> F {
        F p = 0.0f;
        Mfl_PCalc(x, &p, k);
        return p;
      }),
      Fn("Mfl_ICalc", +[](F x, F x1, F y1, F k, F dt) -> F {
        Mfl_StateI_Type s{x1, y1};
        Mfl_ICalc(x, &s, k, dt);
        return s.Y1;
      }),
      Fn("Mfl_ILimCalc", +[](F x, F x1, F y1, F k, F mn, F mx, F dt) -> F {
        Mfl_StateI_Type s{x1, y1};
        const Mfl_Limits_Type l{mn, mx};
        Mfl_ILimCalc(x, &s, k, &l, dt);
        return s.Y1;
      }),
      Fn("Mfl_PDCalc", +[](F x, F x1, F y1, F k, F tv, F dt) -> F {
        Mfl_StatePD_Type s{x1, y1};
        const Mfl_ParamPD_Type p{k, tv};
        Mfl_PDCalc(x, &s, &p, dt);
        return s.Y1;
      }),
      Fn("Mfl_PITyp1Calc", &PiStep<Mfl_PITyp1Calc>),
      Fn("Mfl_PITyp2Calc", &PiStep<Mfl_PITyp2Calc>),
      Fn("Mfl_PITyp1LimCalc", &PiLimStep<Mfl_PITyp1LimCalc>),
      Fn("Mfl_PITyp2LimCalc", &PiLimStep<Mfl_PITyp2LimCalc>),
      Fn("Mfl_PIDTyp1Calc", &PidStep<Mfl_PIDTyp1Calc>),
      Fn("Mfl_PIDTyp2Calc", &PidStep<Mfl_PIDTyp2Calc>),
      Fn("Mfl_PIDTyp1LimCalc", &PidLimStep<Mfl_PIDTyp1LimCalc>),
      Fn("Mfl_PIDTyp2LimCalc", &PidLimStep<Mfl_PIDTyp2LimCalc>),
      Fn("Mfl_PT1Calc", +[](F x, F x1, F y1, F k, F teq) -> F {
        Mfl_StatePT1_Type s{x1, y1};
        Mfl_PT1Calc(x, &s, k, teq);
        return s.Y1;
      }),
      Fn("Mfl_DT1Typ1Calc", +[](F x, F x1, F x2, F y1, F k, F teq, F dt) -> F {
        // This state has three fields, against two for Mfl_DT1Typ2Calc below, so the line needs
        // one word more.
        Mfl_StateDT1Typ1_Type s{x1, x2, y1};
        Mfl_DT1Typ1Calc(x, &s, k, teq, dt);
        return s.Y1;
      }),
      Fn("Mfl_DT1Typ2Calc", +[](F x, F x1, F y1, F k, F teq, F dt) -> F {
        Mfl_StateDT1Typ2_Type s{x1, y1};
        Mfl_DT1Typ2Calc(x, &s, k, teq, dt);
        return s.Y1;
      }),
  };
  // the ramp: "<state> <dir>" after the step
  list.push_back(Member{"Mfl_RampCalc", 6, [](const Words& w) -> std::string {
                          // The indexes follow the word order x, state, direction, pos, neg, dt.
                          // They are read without a size check and rely on the arity of 6 given
                          // above.
                          const auto x = Parse<F>(w[0]), st = Parse<F>(w[1]), pos = Parse<F>(w[3]),
                                     neg = Parse<F>(w[4]), dt = Parse<F>(w[5]);
                          // The direction is the one integer among the words, so "1.0" is refused
                          // here.
                          const auto dir = Parse<sint8>(w[2]);
                          // Every word must have parsed before any is dereferenced below.
                          if (!x || !st || !dir || !pos || !neg || !dt) return "ERR argument";
                          // The third field is not taken from the line; each call starts it at 0.
                          Mfl_StateRamp_Type s{*st, *dir, 0};
                          const Mfl_ParamRamp_Type p{*pos, *neg};
                          Mfl_RampCalc(*x, &s, &p, *dt);
                          // The state is written in hexadecimal and the direction in decimal, so
                          // 1.0 and -1 read "0x1p+0 -1".
                          return Format(s.State) + " " + Format(static_cast<int>(s.Dir));
                        }});
  return list;
}
