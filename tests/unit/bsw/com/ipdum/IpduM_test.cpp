// The I-PDU multiplexer with this ECU's tables: a static and a dynamic part
// merged into the PDU for CAN id 0x491, confirmations in their order, and
// received multiplexed PDUs split by their selector.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "Det.h"
#include "IpduM.h"
#include "IpduM_Cfg.h"
#include "OwnProcess.h"
#include "PduR.h"

namespace {

using Bytes = std::vector<uint8>;

struct Event {
  std::string what;
  PduIdType id;
  Bytes bytes;
  bool operator==(const Event&) const = default;
};

std::vector<Event> events;
std::vector<uint8> detErrors;
std::vector<uint8> detServices;
std::map<PduIdType, Bytes> upperContent;  // what Com hands out by trigger transmit, per router handle
Std_ReturnType transmitResult = E_OK;

// Copies the bytes at the time of the call, so a recorded event stays as it was when the module
// later changes its buffer.
Bytes Of(const PduInfoType* p) { return Bytes(p->SduDataPtr, p->SduDataPtr + p->SduLength); }

}  // namespace

extern "C" {

// Both lists grow together: the same index in detServices and detErrors belongs to one report.
Std_ReturnType Det_ReportError(uint16 ModuleId, uint8 InstanceId, uint8 ApiId, uint8 ErrorId) {
  EXPECT_EQ(ModuleId, 52u);
  EXPECT_EQ(InstanceId, 0u);
  detServices.push_back(ApiId);
  detErrors.push_back(ErrorId);
  return E_OK;
}

// The event is recorded before the result is returned, so a refused transmission still counts as
// one event.
Std_ReturnType PduR_IpduMTransmit(PduIdType id, const PduInfoType* ptr) {
  events.push_back({"transmit", id, Of(ptr)});
  return transmitResult;
}

void PduR_IpduMTxConfirmation(PduIdType id) { events.push_back({"confirm", id, {}}); }

void PduR_IpduMRxIndication(PduIdType id, const PduInfoType* ptr) { events.push_back({"indicate", id, Of(ptr)}); }

// A handle without an entry in upperContent gets an empty one from the map and answers with length
// 0 and E_OK.
Std_ReturnType PduR_IpduMTriggerTransmit(PduIdType id, PduInfoType* ptr) {
  events.push_back({"fetch", id, {}});
  const Bytes& b = upperContent[id];
  for (size_t i = 0; i < b.size(); ++i) ptr->SduDataPtr[i] = b[i];
  ptr->SduLength = static_cast<PduLengthType>(b.size());
  return E_OK;
}

}  // extern "C"

namespace {

Std_ReturnType Transmit(PduIdType id, Bytes b) {
  const PduInfoType info = {b.data(), static_cast<PduLengthType>(b.size())};
  return IpduM_Transmit(id, &info);
}

void Receive(PduIdType id, Bytes b) {
  const PduInfoType info = {b.data(), static_cast<PduLengthType>(b.size())};
  IpduM_RxIndication(id, &info);
}

class IpduMTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Must be set before IpduM_Init, which fetches from it. Handle 0 supplies the static part in
    // byte 0, handle 1 the dynamic part from byte 1 on.
    upperContent = {{0, {0x10, 0, 0, 0, 0, 0, 0, 0}}, {1, {0, 0x21, 0x22, 0x23, 0x24, 0x25, 0x26, 0x27}}};
    transmitResult = E_OK;
    IpduM_Init(nullptr);
    events.clear();
    detErrors.clear();
    detServices.clear();
  }
};

// Before IpduM_Init, which no process can take back: in a process of its own.
TEST(IpduMUninit, ServicesRefuseBeforeInit) {
  if (!unittest::InOwnProcess()) return;
  uint8 b[8] = {};
  const PduInfoType info = {b, 8};
  EXPECT_EQ(IpduM_Transmit(0, &info), E_NOT_OK);
  IpduM_RxIndication(0, &info);
  IpduM_TxConfirmation(0);
  IpduM_MainFunction();
  // The error 0x11 comes from this call under service 0x00; the 0x20 from IpduM_TriggerTransmit
  // below then shows that the module did not become initialised.
  IpduM_Init(&IpduMConfig);  // a configuration is refused: still uninitialised
  EXPECT_EQ(detErrors, (std::vector<uint8>{0x20, 0x20, 0x20, 0x20, 0x11}));
  EXPECT_EQ(detServices, (std::vector<uint8>{0x03, 0x42, 0x40, 0x10, 0x00}));
  uint8 out[8] = {};
  PduInfoType fetch = {out, 8};
  EXPECT_EQ(IpduM_TriggerTransmit(0, &fetch), E_NOT_OK);
  EXPECT_EQ(detServices.back(), 0x41);
  EXPECT_EQ(detErrors.back(), 0x20);
  EXPECT_EQ(IpduM_Transmit(0, &info), E_NOT_OK);
  EXPECT_TRUE(events.empty());
}

TEST_F(IpduMTest, InitFillsTheBufferFromTheInitialDynamicAndTheStaticPart) {
  // Initialises again because SetUp has already cleared the events of its own call; the dynamic
  // part is fetched first, then the static one.
  IpduM_Init(nullptr);
  EXPECT_EQ(events, (std::vector<Event>{{"fetch", 1, {}}, {"fetch", 0, {}}}));
  uint8 out[8] = {};
  PduInfoType info = {out, 0};
  EXPECT_EQ(IpduM_TriggerTransmit(0, &info), E_OK);
  // Byte 7 belongs to neither part: the upper layer delivers 0x27 there, yet the PDU keeps 0x00.
  EXPECT_EQ(Bytes(out, out + 8), (Bytes{0x10, 0x21, 0x22, 0x23, 0x24, 0x25, 0x26, 0x00}));
  EXPECT_EQ(info.SduLength, 8u);
}

TEST_F(IpduMTest, StaticThenDynamicPartGiveOnePduAndConfirmDynamicFirst) {
  EXPECT_EQ(Transmit(0, {0xA5, 1, 1, 1, 1, 1, 1, 1}), E_OK);  // static: buffer only
  EXPECT_TRUE(events.empty());
  // The 0xFF in bytes 0 and 7 must not show up in the PDU: byte 0 keeps 0xA5 from the static part
  // and byte 7 stays 0x00.
  EXPECT_EQ(Transmit(2, {0xFF, 0xB1, 0xB2, 0xB3, 0xB4, 0xB5, 0xB6, 0xFF}), E_OK);
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0], (Event{"transmit", 0, {0xA5, 0xB1, 0xB2, 0xB3, 0xB4, 0xB5, 0xB6, 0x00}}));
  IpduM_TxConfirmation(0);
  EXPECT_EQ(events, (std::vector<Event>{events[0], {"confirm", 2, {}}, {"confirm", 0, {}}}));
  IpduM_TxConfirmation(0);  // nothing left to confirm
  EXPECT_EQ(events.size(), 3u);

  // A refused transmission forgets the parts to confirm.
  transmitResult = E_NOT_OK;
  // This attempt is the fourth event. The confirmation that follows must add none, so the count
  // stays at 4.
  EXPECT_EQ(Transmit(1, {0, 1, 2, 3, 4, 5, 6, 7}), E_NOT_OK);
  IpduM_TxConfirmation(0);
  EXPECT_EQ(events.size(), 4u);
  EXPECT_TRUE(detErrors.empty());
}

TEST_F(IpduMTest, ReceivedPdusAreSplitBySelector) {
  Receive(0, {0x01, 0x11, 0x12, 0x13, 0x14, 0x15, 0x16, 0x17});
  EXPECT_EQ(events, (std::vector<Event>{{"indicate", 5, {0, 0x11, 0x12, 0x13, 0x14, 0x15, 0x16, 0}},
                                        {"indicate", 3, {0x01, 0, 0, 0, 0, 0, 0, 0}}}));
  events.clear();
  Receive(0, {0x02, 0x21, 0x22, 0x23, 0x24, 0x25, 0x26, 0x27});
  EXPECT_EQ(events, (std::vector<Event>{{"indicate", 4, {0, 0x21, 0x22, 0x23, 0x24, 0x25, 0x26, 0}},
                                        {"indicate", 3, {0x02, 0, 0, 0, 0, 0, 0, 0}}}));
  // PDU 1, selector 1: no dynamic part matches; the static part is bit 0.
  events.clear();
  Receive(1, {0xFF, 0x31, 0x32, 0x33, 0x34, 0x35, 0x36, 0x37});
  EXPECT_EQ(events, (std::vector<Event>{{"indicate", 0, {0x01, 0, 0, 0, 0, 0, 0, 0}}}));
}

TEST_F(IpduMTest, ShortFramesAreIgnoredOrCopiedAsFarAsPresent) {
  Receive(0, {0x00, 0x41, 0x42, 0x43, 0x44, 0x45, 0x46, 0x47});
  events.clear();
  // The byte holds a valid selector value although the length is 0; if it were read, handles 5 and
  // 3 would be indicated.
  uint8 none = 0x01;
  const PduInfoType empty = {&none, 0};
  IpduM_RxIndication(0, &empty);
  EXPECT_TRUE(events.empty());  // no selector byte
  Receive(0, {0x00, 0x51, 0x52});
  ASSERT_EQ(events.size(), 2u);
  // Only bytes 1 and 2 are new. Bytes 3 to 6 still hold 0x43 to 0x46 from the full frame received
  // before, so the receive buffer keeps its content between frames.
  EXPECT_EQ(events[0], (Event{"indicate", 4, {0, 0x51, 0x52, 0x43, 0x44, 0x45, 0x46, 0}}));
  EXPECT_TRUE(detErrors.empty());
}

TEST_F(IpduMTest, InvalidIdsAndPointers) {
  uint8 b[8] = {};
  const PduInfoType info = {b, 8};
  const PduInfoType noData = {nullptr, 8};
  uint8 out[8] = {};
  PduInfoType fetch = {out, 8};
  EXPECT_EQ(IpduM_Transmit(3, &info), E_NOT_OK);
  EXPECT_EQ(IpduM_Transmit(0, nullptr), E_NOT_OK);
  IpduM_RxIndication(2, &info);
  IpduM_TxConfirmation(1);
  IpduM_RxIndication(0, &noData);
  EXPECT_EQ(IpduM_TriggerTransmit(1, &fetch), E_NOT_OK);
  EXPECT_EQ(IpduM_TriggerTransmit(0, nullptr), E_NOT_OK);
  // A pointer fault is reported before a handle out of range.
  EXPECT_EQ(IpduM_Transmit(3, &noData), E_NOT_OK);
  // 0x10 stands for a handle out of range and 0x11 for a pointer fault, in the order of the calls
  // above. The last call has both faults and reports only 0x11.
  EXPECT_EQ(detErrors, (std::vector<uint8>{0x10, 0x11, 0x10, 0x10, 0x11, 0x10, 0x11, 0x11}));
  EXPECT_EQ(detServices, (std::vector<uint8>{0x03, 0x03, 0x42, 0x40, 0x42, 0x41, 0x41, 0x03}));
  EXPECT_TRUE(events.empty());
}

}  // namespace
