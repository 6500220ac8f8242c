// The transport test upper layer: its transmit source, its bounded receive
// area and its one result slot.
#include <gtest/gtest.h>

#include <vector>

#include "CDDtoLinTP.h"

namespace {

TEST(CDDtoLinTP, TransmitSourceIsConsumedPieceByPiece) {
  uint8 src[11] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
  CDDtoLinTP_TxDataByte_Info_Appl(PduInfoType{src, 11u});
  uint8 out[6] = {};
  PduInfoType window = {out, 6u};
  PduLengthType left = 0u;
  ASSERT_EQ(CDDtoLinTP_CopyTxData(0u, &window, nullptr, &left), BUFREQ_OK);
  EXPECT_EQ(left, 5u);
  EXPECT_EQ(out[5], 5u);
  // Six more than are left: refused, nothing consumed.
  EXPECT_EQ(CDDtoLinTP_CopyTxData(0u, &window, nullptr, &left), BUFREQ_E_NOT_OK);
  window.SduLength = 0u;
  EXPECT_EQ(CDDtoLinTP_CopyTxData(0u, &window, nullptr, &left), BUFREQ_OK);
  EXPECT_EQ(left, 5u);
  RetryInfoType retry = {TP_DATARETRY, 3u};
  window.SduLength = 5u;
  EXPECT_EQ(CDDtoLinTP_CopyTxData(0u, &window, &retry, &left), BUFREQ_E_NOT_OK);
  ASSERT_EQ(CDDtoLinTP_CopyTxData(0u, &window, nullptr, &left), BUFREQ_OK);
  EXPECT_EQ(left, 0u);
  EXPECT_EQ(out[4], 10u);
}

TEST(CDDtoLinTP, ReceptionStaysInsideItsArea) {
  PduInfoType info = {nullptr, 0u};
  PduLengthType room = 0u;
  EXPECT_EQ(CDDtoLinTP_StartOfReception(0u, &info, 0u, &room), BUFREQ_E_NOT_OK);
  // One byte more than the longest LIN transport message (4,095 bytes).
  EXPECT_EQ(CDDtoLinTP_StartOfReception(0u, &info, 4096u, &room), BUFREQ_E_NOT_OK);
  ASSERT_EQ(CDDtoLinTP_StartOfReception(0u, &info, 20u, &room), BUFREQ_OK);
  EXPECT_EQ(room, 20u);
  std::vector<uint8> piece(6u, 0xAAu);
  PduInfoType p = {piece.data(), 6u};
  for (PduLengthType want : {14u, 8u, 2u}) {
    ASSERT_EQ(CDDtoLinTP_CopyRxData(0u, &p, &room), BUFREQ_OK);
    EXPECT_EQ(room, want);
  }
  // More than the announced message is refused, and so is a zero-length
  // query.
  EXPECT_EQ(CDDtoLinTP_CopyRxData(0u, &p, &room), BUFREQ_E_NOT_OK);
  p.SduLength = 0u;
  EXPECT_EQ(CDDtoLinTP_CopyRxData(0u, &p, &room), BUFREQ_E_NOT_OK);
  EXPECT_EQ(room, 2u);
  // A new start of reception gives the whole area again, for the longest message.
  ASSERT_EQ(CDDtoLinTP_StartOfReception(0u, &info, 4095u, &room), BUFREQ_OK);
  EXPECT_EQ(room, 4095u);
  std::vector<uint8> big(4095u, 1u);
  p = {big.data(), static_cast<PduLengthType>(big.size())};
  EXPECT_EQ(CDDtoLinTP_CopyRxData(0u, &p, &room), BUFREQ_OK);
  EXPECT_EQ(room, 0u);
}

TEST(CDDtoLinTP, NotifyFunctionsReportTheLastResultOnce) {
  uint8 id = 0xFFu;
  uint8 result = 0xFFu;
  CDDtoLinTP_TxConfirmation(0u, 0u);
  CDDtoLinTP_TxConfirmation_Notify_Appl(&id, &result);
  EXPECT_EQ(id, 0u);
  EXPECT_EQ(result, 0u);
  CDDtoLinTP_RxIndication(0x102u, 5u);
  CDDtoLinTP_TxConfirmation_Notify_Appl(&id, &result);
  EXPECT_EQ(id, 2u);
  EXPECT_EQ(result, 5u);
  CDDtoLinTP_RxIndication_Notify_Appl(&id, &result);
  EXPECT_EQ(id, 0u);
  EXPECT_EQ(result, 0u);
}

}  // namespace
