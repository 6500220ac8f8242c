// The transformers on the command line (protocol in LineCli.h). Commands,
// each answered with the result code and the output bytes:
//   p02 <6 bytes>                       profile 2 protect (counter goes on)
//   prof6 <toggle> <c8> <c16> <c32>     SOME/IP serialise, then profile 6 protect
//   uc2 <reserved> <17 bytes>           SOME/IP serialise of the lamp request
#include <cstddef>
#include <cstring>

#include "LineCli.h"
#include "Xfrm_Cfg.h"

namespace {

using linecli::Bytes;

std::string Answer(uint8 code, const uint8* out, uint16 length) {
  return linecli::HexNum(code) + " " + linecli::HexBytes(Bytes(out, out + length));
}

std::string Run(const std::string& line) {
  linecli::Args a(line);
  const std::string cmd = a.word();
  uint8 out[64] = {};
  uint16 length = 0u;
  if (cmd == "p02") {
    const Bytes in = a.bytes();
    if (!a.ok) return "ERR args";
    const uint8 code = E2EXf_Com_G_Eth_Pilot_UC4_Prof2_b68vzq7kop5j4vzy2jhgwj6mf(
        out, &length, in.data(), static_cast<uint16>(in.size()));
    return Answer(code, out, length);
  }
  if (cmd == "prof6") {
    REC_BP_BC_Counter_3_18w7ytpzz0l1b8logn6qa2gjf rec{};
    rec.BP_BC_01BitToggle_3 = static_cast<boolean>(a.num());
    rec.BP_BC_08BitCounter_3 = static_cast<uint8>(a.num());
    rec.BP_BC_16BitCounter_3 = static_cast<uint16>(a.num());
    rec.BP_BC_32BitCounter_3 = static_cast<uint32>(a.num());
    if (!a.ok) return "ERR args";
    uint8 serialised[16];
    uint16 serialisedLength = 0u;
    (void)SomeIpXf_LdCom_G_Eth_Pilot_UC4_Prof6(serialised, &serialisedLength, &rec);
    const uint8 code = E2EXf_LdCom_G_Eth_Pilot_UC4_Prof6(out, &length, serialised, serialisedLength);
    return Answer(code, out, length);
  }
  if (cmd == "uc2") {
    REC_ExtLgt_Lmp_On_Rq_Pr2_1hpstplriukdblrgry0860d7o rec{};
    rec.Rsrv1_ExtLgt_Lmp_On_Rq_Pr2 = static_cast<uint16>(a.num());
    const Bytes members = a.bytes();
    if (!a.ok || members.size() != 17u) return "ERR args";
    // The 17 one-byte members lie in order from the second member on.
    using Rec = REC_ExtLgt_Lmp_On_Rq_Pr2_1hpstplriukdblrgry0860d7o;
    constexpr size_t kFirst = offsetof(Rec, LoBm_IndLmp_On_Rq);
    static_assert(offsetof(Rec, CRC_ExtLgt_Lmp_On_Rq_Pr2) == kFirst + 16u, "one-byte members in a row");
    std::memcpy(reinterpret_cast<uint8*>(&rec) + kFirst, members.data(), 17u);
    const uint8 code = SomeIpXf_LdCom_G_Eth_Pilot_UC2_00(out, &length, &rec);
    return Answer(code, out, length);
  }
  return "ERR unknown command";
}

}  // namespace

int main() {
  E2EXf_Init(nullptr);
  return linecli::AnswerLines(Run);
}
