// The DTC-side services: the DTC status byte and its service, the DTC
// filter with its evaluation budget and readers, the record readers by DTC
// on their copy made in the Dem cycle, the snapshot-record filter and the
// memory walk, and the event-related readers.
#include <cstring>
#include <vector>

#include "Dem_DtcInfo.h"
#include "EvMemFakes.h"

namespace {

using Bytes = std::vector<uint8>;
using Errors = std::vector<demfake::Error>;

constexpr Dem_EventIdType kEvent1 = 1u;  // DTC 1, 0x100001, severity 0x80, primary and mirror
constexpr uint32 kDtc1 = 0x100001u;
constexpr Dem_EventIdType kTestEvent = 10u;  // DTC 66, 0xFF0011, primary only
constexpr uint32 kDtc66 = 0xFF0011u;

class DtcInfo : public DemEvMemTest {
 protected:
  void SetUp() override {
    DemEvMemTest::SetUp();
    StartUp();
    (void)TakeErrors();
  }
};

}  // namespace

TEST_F(DtcInfo, TheDtcByteIsTheOrOfItsEventsWithNotCompletedOnlyWhereNothingFailed) {
  struct Case {
    Dem_UdsStatusByteType event;
    boolean suppressed;
    Dem_UdsStatusByteType dtc;
  };
  const Case cases[] = {
      {0x52u, FALSE, 0x12u},  // failed this cycle: not "not completed this cycle"
      {0x30u, FALSE, 0x20u},  // failed since clear: not "not completed since clear"
      {0x50u, FALSE, 0x50u},
      {0x2Fu, FALSE, 0x2Fu},
      {0xFFu, FALSE, 0xAFu},
      {0x2Fu, TRUE, 0x50u},  // no contributing event
  };
  const Dem_DtcIdType dtc = Dem_DtcIdFromEventId(kEvent1);
  for (const Case& c : cases) {
    Dem_AllEventsStatusByte[kEvent1] = c.event;
    Dem_AllEventsState[kEvent1].state =
        static_cast<uint16>(c.suppressed ? DEM_EVTSTATE_SUPPRESSED : 0u);
    EXPECT_EQ(Dem_DtcStatusByteRetrieve(dtc), c.dtc) << std::hex << int(c.event) << " suppressed " << int(c.suppressed);
  }
  EXPECT_EQ(Dem_DtcStatusByteRetrieve(0u), 0x50u);
  EXPECT_EQ(Dem_DtcStatusByteRetrieve(DEM_CFG_NUMBER_OF_DTCS + 1u), 0x50u);
  EXPECT_TRUE(TakeErrors().empty()) << "an id outside the table is not walked";
}

TEST_F(DtcInfo, StatusOfDtcChecksCodeOriginUseAndKindInThisOrderBeforeWriting) {
  Dem_AllEventsStatusByte[kEvent1] = 0x2Fu;
  struct Case {
    uint32 dtc;
    Dem_DTCKindType kind;
    Dem_DTCOriginType origin;
    Dem_ReturnGetStatusOfDTCType result;
  };
  const Case cases[] = {
      {kDtc1, 1u, 1u, DEM_STATUS_OK},
      {kDtc1, 1u, 2u, DEM_STATUS_OK},  // mirror reads the events' bytes too
      {0x123456u, 2u, 3u, DEM_STATUS_WRONG_DTC},  // the code first
      {0x000000u, 1u, 1u, DEM_STATUS_WRONG_DTC},
      {kDtc1, 2u, 3u, DEM_STATUS_WRONG_DTCORIGIN},  // then the origin
      {kDtc1, 1u, 0u, DEM_STATUS_WRONG_DTCORIGIN},  // 0 reads as secondary
      {kDtc1, 1u, 4u, DEM_STATUS_WRONG_DTCORIGIN},
      {kDtc66, 2u, 2u, DEM_STATUS_WRONG_DTC},  // then whether the DTC uses it
      {kDtc1, 2u, 1u, DEM_STATUS_WRONG_DTCKIND},  // then the kind
      {kDtc1, 0u, 1u, DEM_STATUS_WRONG_DTCKIND},
  };
  for (const Case& c : cases) {
    Dem_UdsStatusByteType out = 0xA5u;
    EXPECT_EQ(Dem_GetStatusOfDTC(c.dtc, c.kind, c.origin, &out), c.result) << std::hex << c.dtc << " " << int(c.origin);
    EXPECT_EQ(out, c.result == DEM_STATUS_OK ? 0x2Fu : 0xA5u);
  }
  EXPECT_EQ(Dem_GetStatusOfDTC(kDtc1, 1u, 1u, nullptr), DEM_STATUS_FAILED);
  EXPECT_TRUE(TakeErrors().empty());
}
