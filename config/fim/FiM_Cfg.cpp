// This ECU's function inhibition configuration: six links between Dem events
// and functions, sorted by event, and the per-event offsets into them.
#include <array>

#include "FiM_Cfg.h"

namespace {

// Builds the inhibition tables at compile time from one list of links, so offsets, functions and
// masks cannot drift apart. Offsets() counts links per event, Column() splits the fields into
// parallel arrays, and a static_assert rejects a badly ordered or out-of-range list. FiMConfigSet
// publishes pointers to the three arrays.
struct Link {
  uint16 event;
  FiM_FunctionIdType fid;
  FiM_InhibitionMaskType mask;
};

constexpr Link kLinks[] = {
    {15u, 3u, FIM_TESTED_AND_FAILED},  // 0
    {16u, 4u, FIM_TESTED},             // 1
    {17u, 5u, FIM_NOT_TESTED},         // 2
    {18u, 6u, FIM_LAST_FAILED},        // 3
    {19u, 2u, FIM_TESTED_AND_FAILED},  // 4
    {77u, 1u, FIM_TESTED_AND_FAILED},  // 5
};
constexpr std::size_t kNumLinks = sizeof(kLinks) / sizeof(kLinks[0]);

// Row e: the number of links of the events below e.
constexpr std::array<uint32, FIM_CFG_OFFSET_ROWS> Offsets() {
  std::array<uint32, FIM_CFG_OFFSET_ROWS> out{};
  for (std::size_t e = 0; e < FIM_CFG_OFFSET_ROWS; ++e) {
    uint32 n = 0;
    for (const Link& l : kLinks) {
      // Strictly less, so event e owns the links from row e up to but not including row e + 1:
      // event 77 has rows 5 and 6, hence link 5; event 20 has 5 and 5, hence none.
      n += (l.event < e) ? 1u : 0u;
    }
    out[e] = n;
  }
  return out;
}

template <typename T, T Link::*field>
constexpr std::array<T, kNumLinks> Column() {
  std::array<T, kNumLinks> out{};
  for (std::size_t i = 0; i < kNumLinks; ++i) out[i] = kLinks[i].*field;
  return out;
}

constexpr bool SortedAndInRange() {
  for (std::size_t i = 0; i < kNumLinks; ++i) {
    if (kLinks[i].event < 1u || kLinks[i].event > FIM_CFG_NUMBER_OF_DEM_EVENTS) return false;
    if (kLinks[i].fid < 1u || kLinks[i].fid > FIM_CFG_NUMBER_OF_FIDS) return false;
    // Equal neighbours pass, so one event may have several links. A falling id would leave the
    // counts unchanged but make the ranges select other events' links.
    if (i > 0 && kLinks[i - 1].event > kLinks[i].event) return false;
  }
  return true;
}
static_assert(SortedAndInRange(), "links sorted by event, with configured events and functions");

constexpr auto kOffsets = Offsets();
constexpr auto kSources = Column<FiM_FunctionIdType, &Link::fid>();
constexpr auto kMasks = Column<FiM_InhibitionMaskType, &Link::mask>();
static_assert(kOffsets[15] == 0u && kOffsets[16] == 1u && kOffsets[77] == 5u && kOffsets[78] == 6u &&
              kOffsets[95] == 6u);

}  // namespace

const FiM_ConfigType FiMConfigSet = {kOffsets.data(), kSources.data(), kMasks.data()};
