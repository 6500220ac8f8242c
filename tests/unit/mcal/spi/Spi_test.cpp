// The SPI driver through its services and its devices as a tool reaches
// them. A tool's answer to a transmitted channel is given at the waiting
// caller's next yield, so every exchange is deterministic.
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "Dem_Types.h"
#include "FakeVm.h"
#include "OwnProcess.h"
#include "Spi.h"
#include "SpiDevice.h"

namespace {

struct DetCall {
  uint32_t api, error;
  bool operator==(const DetCall&) const = default;
};
// Guards g_det; hold it for every access, as DetCalls, Clear and Det_ReportError do.
std::mutex g_lock;
std::vector<DetCall> g_det;

// Returns a copy, so a test can compare the list without holding the lock.
std::vector<DetCall> DetCalls() {
  std::lock_guard<std::mutex> l(g_lock);
  return g_det;
}

// Controller device.
enum : woboEventID {
  kEvStatus = 1,
  kEvHwStatus = 2,
  kEvJobResult = 3,
  kEvSequenceResult = 4,
  kEvDet = 5,
  kEvDem = 6,
  kEvTxStatusRegister = 7
};
enum : woboActionID { kActInjectTxStatusRegister = 1 };
// Slave devices.
enum : woboEventID { kEvJobStart = 1, kEvJobEnd = 2, kEvChannel = 3, kEvParent = 4 };
enum : woboActionID { kActChannel = 1, kActReady = 2, kActNotReady = 3 };

// The order is not that of the sequences: in the generated configuration sequences 0 to 6 use
// CanTrcv0, CanTrcv1, EEPROM, Loopback and SpiExternalDevice_0 to SpiExternalDevice_2. The
// position does match the third field of kAsyncJobs, where 4 is SpiExternalDevice_0.
const char* const kSlaves[7] = {"EEPROM",   "CanTrcv0",           "CanTrcv1",           "Loopback",
                                "SpiExternalDevice_0", "SpiExternalDevice_1", "SpiExternalDevice_2"};

woboDevID SpiId() { return fakevm::IdOf("Spi"); }
woboDevID SlaveId(const char* name) { return fakevm::IdOf(name); }

woboErrType Act(woboDevID dev, woboActionID id, const std::vector<uint8_t>& payload = {}) {
  return fakevm::ToolAction(dev, id, payload.data(), payload.size());
}

// The bytes are returned and the result code is optional. Pass result where a refusal is expected,
// since it is otherwise dropped.
std::vector<uint8_t> Poll(woboDevID dev, woboEventID id, woboErrType* result = nullptr,
                          std::vector<uint8_t> input = {}) {
  std::vector<uint8_t> out;
  const woboErrType r = fakevm::ToolPoll(dev, id, input.data(), input.size(), out);
  if (result != nullptr) *result = r;
  return out;
}

// Low byte first whatever the host's byte order: Word(3) gives {3, 0, 0, 0}.
std::vector<uint8_t> Word(uint32_t v) {
  return {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v >> 16),
          static_cast<uint8_t>(v >> 24)};
}

std::vector<uint32_t> Words(const std::vector<uint8_t>& bytes) {
  std::vector<uint32_t> out;
  // Adding before comparing keeps the unsigned test right for inputs under 4 bytes, where size
  // minus 4 would wrap. One to three trailing bytes are dropped.
  for (std::size_t i = 0; i + 4 <= bytes.size(); i += 4) {
    // The top byte is widened to unsigned before the shift, so values from 0x80 up do not reach
    // the sign bit of an int.
    out.push_back(bytes[i] | bytes[i + 1] << 8 | bytes[i + 2] << 16 | static_cast<uint32_t>(bytes[i + 3]) << 24);
  }
  return out;
}

// The raised events of a device as words (Channel events: count only).
std::vector<std::vector<uint32_t>> RaisedWords(woboDevID dev, woboEventID id) {
  std::vector<std::vector<uint32_t>> out;
  for (auto& r : fakevm::RaisedOf(dev, id)) out.push_back(Words(r.payload));
  return out;
}

// Pairs of service position and error position; the event's leading word is left out.
std::vector<std::pair<uint32_t, uint32_t>> DetEvents() {
  std::vector<std::pair<uint32_t, uint32_t>> out;
  for (auto& r : fakevm::RaisedOf(SpiId(), kEvDet)) out.emplace_back(r.Word(1), r.Word(2));
  return out;
}

// What the tool does when a slave shows a transmitted channel: answer with
// bytes, or declare the slave not ready.
struct Answer {
  // For a successful exchange the length must equal the channel's. Not used when notReady is set.
  std::vector<uint8_t> bytes;
  bool notReady = false;
};

// Answers every new "Channel" event of the slaves that have an answer, at
// the next yield of a waiting caller (or at Respond()).
class Tool {
 public:
  // Replaces the answer but keeps the count of events seen, so a new answer applies to later
  // channels only.
  void Set(const char* slave, Answer a) { answers_[slave] = std::move(a); }
  void Respond() {
    for (auto& [name, answer] : answers_) {
      // Works on a copy of the records, so a channel shown as a result of an answer waits for the
      // next call.
      const auto raised = fakevm::RaisedOf(SlaveId(name.c_str()), kEvChannel);
      std::size_t& seen = seen_[name];
      while (seen < raised.size()) {
        // Counted before the action, so an event is not answered twice if the action fails or
        // leads back here.
        ++seen;
        if (answer.notReady) {
          ASSERT_EQ(Act(SlaveId(name.c_str()), kActNotReady), WOBO_OK);
        } else {
          ASSERT_EQ(Act(SlaveId(name.c_str()), kActChannel, answer.bytes), WOBO_OK);
        }
      }
    }
  }
  // Has to go together with clearing the fake's records. Counts left behind would exceed the fresh
  // list and new channels would go unanswered; records left behind would be answered a second
  // time.
  void Reset() {
    answers_.clear();
    seen_.clear();
  }

 private:
  std::map<std::string, Answer> answers_;
  std::map<std::string, std::size_t> seen_;
};

Tool g_tool;

class SpiTest : public ::testing::Test {
 protected:
  // Runs once per suite, and again for SpiAsyncTest, which inherits it.
  static void SetUpTestSuite() {
    fakevm::SetGlobalSectionLock(true);
    for (std::size_t i = 0; i < fakevm::DeviceCount(); ++i) {
      (void)fakevm::Control(static_cast<woboDevID>(i + 2), WOBO_CONTROL_START);
    }
    // Spi_SyncTransmit waits on the test's own thread and yields while it does, so the answer has
    // to come from this hook.
    fakevm::SetYieldHook([] { g_tool.Respond(); });
  }
  void SetUp() override {
    // Fresh tables: no channel keeps a buffer of an earlier test.
    if (Spi_GetStatus() != SPI_UNINIT) {
      // Reached only when initialised, as DeInit refuses otherwise. Success also requires that the
      // earlier test left the driver idle.
      ASSERT_EQ(Spi_DeInit(), E_OK);
    }
    Spi_Init(nullptr);
    // A register error left by an earlier test would make transmissions fail without a report.
    Spi_SetStatusRegister_Internal(SPI_STATUS_REGISTER_NORMAL);
    // An earlier test may have left a slave not ready. Clear follows last, so the events of these
    // steps do not reach the test.
    for (const char* s : kSlaves) ASSERT_EQ(Act(SlaveId(s), kActReady), WOBO_OK);
    g_tool.Reset();
    Clear();
  }
  void TearDown() override { g_tool.Reset(); }
  // Static, because the captureless lambda in RefusalsReportTheirErrors calls it. It leaves
  // g_tool's counts alone, so a test that has already answered channels must reset the tool too.
  static void Clear() {
    fakevm::ClearRecords();
    std::lock_guard<std::mutex> l(g_lock);
    g_det.clear();
  }
};

}  // namespace

extern "C" {
// Module and instance are checked here, so the recorded entry needs only service and error.
Std_ReturnType Det_ReportError(uint16 ModuleId, uint8 InstanceId, uint8 ApiId, uint8 ErrorId) {
  EXPECT_EQ(ModuleId, SPI_MODULE_ID);
  EXPECT_EQ(InstanceId, 0u);
  std::lock_guard<std::mutex> l(g_lock);
  g_det.push_back({ApiId, ErrorId});
  return E_OK;
}
void Dem_ReportErrorStatus(Dem_EventIdType, Dem_EventStatusType) { ADD_FAILURE() << "no production errors"; }
}

// ---- Devices before and after initialisation ------------------------------------------

// Before any job has run on a slave (the slaves keep their last job for the
// process's life): the case runs in a process of its own.
TEST_F(SpiTest, SlavesBeforeAnyJobAndTheirParent) {
  if (!unittest::InOwnProcess()) return;
  for (const char* s : kSlaves) {
    // All ones in both words mean that no job has run on this slave yet.
    EXPECT_EQ(Words(Poll(SlaveId(s), kEvJobStart)), (std::vector<uint32_t>{0xFFFFFFFFu, 0xFFFFFFFFu})) << s;
    EXPECT_EQ(Words(Poll(SlaveId(s), kEvJobEnd)), (std::vector<uint32_t>{0xFFFFFFFFu, 0xFFFFFFFFu})) << s;
    const auto parent = Poll(SlaveId(s), kEvParent);
    ASSERT_EQ(parent.size(), 2u) << s;
    // The parent's id is two bytes, low byte first.
    EXPECT_EQ(parent[0] | parent[1] << 8, SpiId()) << s;
  }
  EXPECT_EQ(Words(Poll(SpiId(), kEvStatus)), std::vector<uint32_t>{SPI_IDLE});
  // One word per hardware unit, each idle.
  EXPECT_EQ(Words(Poll(SpiId(), kEvHwStatus)), (std::vector<uint32_t>{1, 1, 1, 1}));
  EXPECT_EQ(Words(Poll(SpiId(), kEvDem)), (std::vector<uint32_t>{0, 0}));
}

// Every refusal: what the service returns, the tracer's call and the
// device's "DET" (API position = service id + 1, error position in the list).
TEST_F(SpiTest, RefusalsReportTheirErrors) {
  // One byte more than the longest channel, so the call with length 65 still points at real
  // memory.
  uint8_t buf[65] = {};
  struct Case {
    const char* name;
    std::function<int()> call;
    int result;
    uint32_t api, error;  // error 0: a silent refusal
  };
  // Void services return 0 here so that one result type fits all. The lambdas are called later,
  // inside run, against the state the driver has at that time.
  const std::vector<Case> initialised = {
      {"Init again", [] { Spi_Init(nullptr); return 0; }, 0, SPI_SID_INIT, SPI_E_ALREADY_INITIALIZED},
      {"AsyncTransmit(0)", [] { return Spi_AsyncTransmit(0); }, E_NOT_OK, SPI_SID_ASYNCTRANSMIT, SPI_E_PARAM_SEQ},
      {"SyncTransmit(7)", [] { return Spi_SyncTransmit(7); }, E_NOT_OK, SPI_SID_SYNCTRANSMIT, SPI_E_PARAM_SEQ},
      {"SetupEB length 0", [&] { return Spi_SetupEB(3, buf, buf, 0); }, E_NOT_OK, SPI_SID_SETUPEB, SPI_E_PARAM_LENGTH},
      {"SetupEB length 65", [&] { return Spi_SetupEB(3, buf, buf, 65); }, E_NOT_OK, SPI_SID_SETUPEB,
       SPI_E_PARAM_LENGTH},
      {"SetupEB channel 7", [&] { return Spi_SetupEB(7, buf, buf, 4); }, E_NOT_OK, SPI_SID_SETUPEB,
       SPI_E_PARAM_CHANNEL},
      {"WriteIB external", [&] { return Spi_Impl_WriteIB(0, buf); }, E_NOT_OK, SPI_SID_WRITEIB, SPI_E_PARAM_CHANNEL},
      {"ReadIB external", [&] { return Spi_Impl_ReadIB(0, buf); }, E_NOT_OK, SPI_SID_READIB, SPI_E_PARAM_CHANNEL},
      {"GetHWUnitStatus(4)", [] { return Spi_GetHWUnitStatus(4); }, SPI_UNINIT, SPI_SID_GETHWUNITSTATUS,
       SPI_E_PARAM_UNIT},
      {"GetJobResult(7)", [] { return Spi_GetJobResult(7); }, SPI_JOB_FAILED, SPI_SID_GETJOBRESULT, SPI_E_PARAM_JOB},
      {"GetSequenceResult(7)", [] { return Spi_GetSequenceResult(7); }, SPI_SEQ_FAILED, SPI_SID_GETSEQUENCERESULT,
       SPI_E_PARAM_SEQ},
      {"GetVersionInfo(null)", [] { Spi_GetVersionInfo(nullptr); return 0; }, 0, SPI_SID_GETVERSIONINFO,
       SPI_E_PARAM_POINTER},
      {"Cancel(9)", [] { Spi_Impl_Cancel(9); return 0; }, 0, SPI_SID_CANCEL, SPI_E_PARAM_SEQ},
      // Sequence 6 before any buffer set-up of channel 6: silent.
      {"SyncTransmit without buffers", [] { return Spi_SyncTransmit(6); }, E_NOT_OK, 0, 0},
  };
  // These run after DeInit. Init takes no pointer at all: even the generated configuration is
  // refused and the driver stays uninitialised.
  const std::vector<Case> uninitialised = {
      {"Init with a pointer", [] { Spi_Init(&Spi_ConfigData); return Spi_GetStatus(); }, SPI_UNINIT, SPI_SID_INIT,
       SPI_E_PARAM_POINTER},
      {"DeInit", [] { return Spi_DeInit(); }, E_NOT_OK, SPI_SID_DEINIT, SPI_E_UNINIT},
      {"SyncTransmit", [] { return Spi_SyncTransmit(3); }, E_NOT_OK, SPI_SID_SYNCTRANSMIT, SPI_E_UNINIT},
      {"SetupEB", [&] { return Spi_SetupEB(3, buf, buf, 4); }, E_NOT_OK, SPI_SID_SETUPEB, SPI_E_UNINIT},
      {"GetHWUnitStatus(0)", [] { return Spi_GetHWUnitStatus(0); }, SPI_UNINIT, SPI_SID_GETHWUNITSTATUS,
       SPI_E_UNINIT},
      {"SetAsyncMode", [] { return Spi_SetAsyncMode(SPI_POLLING_MODE); }, E_NOT_OK, SPI_SID_SETASYNCMODE,
       SPI_E_UNINIT},
  };
  auto run = [](const std::vector<Case>& cases) {
    for (const auto& c : cases) {
      Clear();
      EXPECT_EQ(c.call(), c.result) << c.name;
      // A silent refusal shows in the return value alone; neither the tracer nor the device may
      // report it.
      if (c.error == 0) {
        EXPECT_TRUE(DetCalls().empty()) << c.name;
        EXPECT_TRUE(DetEvents().empty()) << c.name;
        continue;
      }
      EXPECT_EQ(DetCalls(), (std::vector<DetCall>{{c.api, c.error}})) << c.name;
      // An error not named here falls through to 0, so a case with a new error needs its position
      // added. SyncTransmit(7) fails with SPI_E_PARAM_SEQ and therefore expects the pair
      // SPI_SID_SYNCTRANSMIT + 1 and 3.
      const uint32_t errorPosition = c.error == SPI_E_PARAM_CHANNEL         ? 1
                                     : c.error == SPI_E_PARAM_JOB           ? 2
                                     : c.error == SPI_E_PARAM_SEQ           ? 3
                                     : c.error == SPI_E_PARAM_LENGTH        ? 4
                                     : c.error == SPI_E_PARAM_UNIT          ? 5
                                     : c.error == SPI_E_PARAM_POINTER       ? 6
                                     : c.error == SPI_E_UNINIT              ? 7
                                     : c.error == SPI_E_ALREADY_INITIALIZED ? 10
                                                                            : 0;
      EXPECT_EQ(DetEvents(), (std::vector<std::pair<uint32_t, uint32_t>>{{c.api + 1, errorPosition}})) << c.name;
    }
  };
  run(initialised);
  ASSERT_EQ(Spi_DeInit(), E_OK);
  EXPECT_EQ(Words(Poll(SpiId(), kEvStatus)), std::vector<uint32_t>{SPI_UNINIT});
  // Without initialisation a unit reads 0, where 1 is idle and 2 is busy.
  EXPECT_EQ(Words(Poll(SpiId(), kEvHwStatus)), (std::vector<uint32_t>{0, 0, 0, 0}));
  run(uninitialised);
  // Polls of jobs and sequences without a configuration answer 3.
  woboErrType r = WOBO_OK;
  (void)Poll(SpiId(), kEvJobResult, &r, Word(3));
  EXPECT_EQ(r, WOBO_E_MALFORMED);
  Spi_Init(nullptr);
  EXPECT_EQ(Spi_GetStatus(), SPI_IDLE);
  Std_VersionInfoType v{};
  Spi_GetVersionInfo(&v);
  EXPECT_EQ(v.vendorID, 0x7FFFu);
  EXPECT_EQ(v.moduleID, 83u);
}

// ---- Synchronous transmission ---------------------------------------------------------

TEST_F(SpiTest, LoopbackExchangeAsAToolSeesIt) {
  const uint8_t src[4] = {0x11, 0x22, 0x33, 0x44};
  uint8_t dst[4] = {};
  ASSERT_EQ(Spi_SetupEB(3, src, dst, 4), E_OK);
  g_tool.Set("Loopback", {{0xA1, 0xB2, 0xC3, 0xD4}});
  const woboDevID loop = SlaveId("Loopback");
  // The count may already be above 0 from earlier tests, so it is read first and only the increase
  // by one is checked.
  const uint32_t countBefore = Words(Poll(loop, kEvChannel))[0];

  // Returns after the yield hook has answered, and the receive buffer is filled by then.
  EXPECT_EQ(Spi_SyncTransmit(3), E_OK);
  EXPECT_EQ(std::vector<uint8_t>(dst, dst + 4), (std::vector<uint8_t>{0xA1, 0xB2, 0xC3, 0xD4}));
  EXPECT_EQ(RaisedWords(loop, kEvJobStart), (std::vector<std::vector<uint32_t>>{{3, 3}}));
  EXPECT_EQ(RaisedWords(loop, kEvJobEnd), (std::vector<std::vector<uint32_t>>{{3, 3}}));
  const auto channel = fakevm::RaisedOf(loop, kEvChannel);
  ASSERT_EQ(channel.size(), 1u);
  // A count word comes before the transmitted bytes, which makes 8 bytes for a 4-byte channel. The
  // three zero bytes hold while the count is below 256.
  EXPECT_EQ(channel[0].payload, (std::vector<uint8_t>{static_cast<uint8_t>(countBefore + 1), 0, 0, 0, 0x11, 0x22,
                                                      0x33, 0x44}));
  const woboDevID spi = SpiId();
  // Both transitions in order: a job that skipped PENDING or reported a state twice fails here.
  EXPECT_EQ(RaisedWords(spi, kEvJobResult), (std::vector<std::vector<uint32_t>>{{3, SPI_JOB_PENDING}, {3, SPI_JOB_OK}}));
  EXPECT_EQ(RaisedWords(spi, kEvSequenceResult),
            (std::vector<std::vector<uint32_t>>{{3, SPI_SEQ_PENDING}, {3, SPI_SEQ_OK}}));
  EXPECT_EQ(RaisedWords(spi, kEvStatus), (std::vector<std::vector<uint32_t>>{{SPI_BUSY}, {SPI_IDLE}}));
  // Only unit 0 changes, to 2 for busy and back to 1; each event carries the state of all four
  // units.
  EXPECT_EQ(RaisedWords(spi, kEvHwStatus), (std::vector<std::vector<uint32_t>>{{2, 1, 1, 1}, {1, 1, 1, 1}}));
  EXPECT_EQ(Spi_GetJobResult(3), SPI_JOB_OK);
  EXPECT_EQ(Spi_GetSequenceResult(3), SPI_SEQ_OK);
  EXPECT_EQ(Words(Poll(spi, kEvSequenceResult, nullptr, Word(3))), (std::vector<uint32_t>{3, SPI_SEQ_OK}));
  EXPECT_TRUE(DetCalls().empty());
}

// The longest channel: its 64 bytes are shown and taken whole (a tool's
// record that long travels by pointer, not embedded).
TEST_F(SpiTest, LongestChannelBothWays) {
  std::vector<uint8_t> src(64), dst(64), answer(64);
  for (std::size_t i = 0; i < 64; ++i) {
    src[i] = static_cast<uint8_t>(i);
    // Gives 0xC0 to 0xFF, which share no value with the sent 0 to 63, so an echo of the source
    // cannot pass as the answer.
    answer[i] = static_cast<uint8_t>(0xC0 ^ i);
  }
  ASSERT_EQ(Spi_SetupEB(3, src.data(), dst.data(), 64), E_OK);
  g_tool.Set("Loopback", {answer});
  EXPECT_EQ(Spi_SyncTransmit(3), E_OK);
  const auto shown = fakevm::RaisedOf(SlaveId("Loopback"), kEvChannel);
  ASSERT_EQ(shown.size(), 1u);
  // The first 4 bytes are the count, not channel data.
  EXPECT_EQ(std::vector<uint8_t>(shown[0].payload.begin() + 4, shown[0].payload.end()), src);
  EXPECT_EQ(dst, answer);
}

// A wrong length, a slave that becomes not ready during the wait, and one
// never made ready each fail the call; the driver is idle again afterwards.
TEST_F(SpiTest, FailedExchanges) {
  struct Case {
    const char* name;
    Answer answer;
    bool ready;
    // 0 where the slave is not ready from the start, as the exchange then fails before a channel
    // is shown. The other cases fail on the tool's reaction to the one channel shown.
    std::size_t channelsShown;
  };
  const Case cases[] = {
      {"3-byte answer", {{1, 2, 3}}, true, 1},
      {"5-byte answer", {{1, 2, 3, 4, 5}}, true, 1},
      {"not ready during the wait", {{}, true}, true, 1},
      {"never ready", {{1, 2, 3, 4}}, false, 0},
  };
  const uint8_t src[4] = {1, 2, 3, 4};
  for (const auto& c : cases) {
    // A filler that no answer contains, so even a partly copied answer would show in dst.
    uint8_t dst[4] = {0xEE, 0xEE, 0xEE, 0xEE};
    ASSERT_EQ(Spi_SetupEB(4, src, dst, 4), E_OK);
    if (!c.ready) {
      ASSERT_EQ(Act(SlaveId("SpiExternalDevice_0"), kActNotReady), WOBO_OK);
    }
    // The tool's counts and the fake's records go back to zero together for each case, here and in
    // the Clear below.
    g_tool.Reset();
    g_tool.Set("SpiExternalDevice_0", c.answer);
    Clear();
    EXPECT_EQ(Spi_SyncTransmit(4), E_NOT_OK) << c.name;
    EXPECT_EQ(Spi_GetJobResult(4), SPI_JOB_FAILED) << c.name;
    EXPECT_EQ(Spi_GetSequenceResult(4), SPI_SEQ_FAILED) << c.name;
    EXPECT_EQ(std::vector<uint8_t>(dst, dst + 4), (std::vector<uint8_t>{0xEE, 0xEE, 0xEE, 0xEE})) << c.name;
    EXPECT_EQ(fakevm::RaisedOf(SlaveId("SpiExternalDevice_0"), kEvChannel).size(), c.channelsShown) << c.name;
    // A failed job raises no JobEnd; its outcome is read from the job and sequence results.
    EXPECT_TRUE(fakevm::RaisedOf(SlaveId("SpiExternalDevice_0"), kEvJobEnd).empty()) << c.name;
    EXPECT_EQ(Spi_GetStatus(), SPI_IDLE) << c.name;
    EXPECT_EQ(Spi_GetHWUnitStatus(0), SPI_IDLE) << c.name;
    EXPECT_TRUE(DetCalls().empty()) << c.name;
    // Ready again, or the cases after this one would fail before showing a channel.
    ASSERT_EQ(Act(SlaveId("SpiExternalDevice_0"), kActReady), WOBO_OK);
  }
  // The next exchange works.
  uint8_t dst[4] = {};
  // The failures must leave nothing pending: the same sequence completes now that its slave is
  // ready and answers with the right length.
  ASSERT_EQ(Spi_SetupEB(4, src, dst, 4), E_OK);
  g_tool.Reset();
  g_tool.Set("SpiExternalDevice_0", {{9, 8, 7, 6}});
  EXPECT_EQ(Spi_SyncTransmit(4), E_OK);
  EXPECT_EQ(Spi_GetSequenceResult(4), SPI_SEQ_OK);
  EXPECT_EQ(std::vector<uint8_t>(dst, dst + 4), (std::vector<uint8_t>{9, 8, 7, 6}));
}

TEST_F(SpiTest, DefaultDataWithoutTransmitBuffer) {
  uint8_t dst[4] = {};
  // Without a source buffer the driver sends the channel's default data, here 0xFF in each byte.
  ASSERT_EQ(Spi_SetupEB(0, nullptr, dst, 4), E_OK);
  ASSERT_EQ(Spi_SetupEB(2, nullptr, nullptr, 3), E_OK);  // no receive buffer: the answer is dropped
  g_tool.Set("CanTrcv0", {{5, 6, 7, 8}});
  g_tool.Set("EEPROM", {{5, 6, 7}});
  // Sequence 0 carries channel 0 to CanTrcv0, and sequence 2 carries channel 2 to EEPROM.
  EXPECT_EQ(Spi_SyncTransmit(0), E_OK);
  EXPECT_EQ(Spi_SyncTransmit(2), E_OK);
  const auto ch0 = fakevm::RaisedOf(SlaveId("CanTrcv0"), kEvChannel);
  const auto ch2 = fakevm::RaisedOf(SlaveId("EEPROM"), kEvChannel);
  ASSERT_EQ(ch0.size(), 1u);
  ASSERT_EQ(ch2.size(), 1u);
  EXPECT_EQ(std::vector<uint8_t>(ch0[0].payload.begin() + 4, ch0[0].payload.end()),
            (std::vector<uint8_t>{0xFF, 0xFF, 0xFF, 0xFF}));
  EXPECT_EQ(std::vector<uint8_t>(ch2[0].payload.begin() + 4, ch2[0].payload.end()),
            (std::vector<uint8_t>{0xFF, 0xFF, 0xFF}));
  EXPECT_EQ(std::vector<uint8_t>(dst, dst + 4), (std::vector<uint8_t>{5, 6, 7, 8}));
}

TEST_F(SpiTest, TransmitStatusRegisterInErrorRefusesSilently) {
  uint8_t buf[4] = {};
  // The buffers are in place, so the refusals below come from the register and not from a missing
  // set-up, which is silent too.
  ASSERT_EQ(Spi_SetupEB(5, buf, buf, 4), E_OK);
  const woboDevID spi = SpiId();
  EXPECT_EQ(Act(spi, kActInjectTxStatusRegister, Word(1)), WOBO_OK);
  EXPECT_EQ(RaisedWords(spi, kEvTxStatusRegister), (std::vector<std::vector<uint32_t>>{{1}}));
  EXPECT_EQ(Spi_SyncTransmit(5), E_NOT_OK);
  EXPECT_EQ(Spi_AsyncTransmit(5), E_NOT_OK);
  EXPECT_TRUE(DetCalls().empty());
  // The refusal comes before the slave is shown a job start.
  EXPECT_TRUE(fakevm::RaisedOf(SlaveId("SpiExternalDevice_1"), kEvJobStart).empty());

  // Another value changes nothing; a short record answers 3.
  EXPECT_EQ(Act(spi, kActInjectTxStatusRegister, Word(2)), WOBO_OK);
  EXPECT_EQ(Act(spi, kActInjectTxStatusRegister, {1, 0}), WOBO_E_MALFORMED);
  // Still the one event raised for value 1, as neither later action changed the register.
  EXPECT_EQ(RaisedWords(spi, kEvTxStatusRegister).size(), 1u);
  EXPECT_EQ(Spi_GetStatusRegister_Internal(), SPI_STATUS_REGISTER_ERROR);
  EXPECT_EQ(Words(Poll(spi, kEvTxStatusRegister)), std::vector<uint32_t>{1});

  EXPECT_EQ(Act(spi, kActInjectTxStatusRegister, Word(0)), WOBO_OK);
  g_tool.Set("SpiExternalDevice_1", {{1, 2, 3, 4}});
  // Runs with the buffers set up at the start; the refused calls did not use them up.
  EXPECT_EQ(Spi_SyncTransmit(5), E_OK);
}

TEST_F(SpiTest, ChannelActionOnlyWhileASequenceWaits) {
  uint8_t dst[4] = {};
  ASSERT_EQ(Spi_SetupEB(6, nullptr, dst, 4), E_OK);
  const woboDevID dev = SlaveId("SpiExternalDevice_2");
  // Nothing waits: ignored, nothing stored.
  EXPECT_EQ(Act(dev, kActChannel, {1, 2, 3, 4}), WOBO_OK);
  // dst is already registered for channel 6, so an answer taken by mistake would show here.
  EXPECT_EQ(std::vector<uint8_t>(dst, dst + 4), (std::vector<uint8_t>{0, 0, 0, 0}));
  // Polls of ids that are not configured answer 3; so does a short input.
  woboErrType r = WOBO_OK;
  (void)Poll(SpiId(), kEvJobResult, &r, Word(7));
  EXPECT_EQ(r, WOBO_E_MALFORMED);
  (void)Poll(SpiId(), kEvSequenceResult, &r, Word(0xFFFFFFFFu));
  EXPECT_EQ(r, WOBO_E_MALFORMED);
  (void)Poll(SpiId(), kEvSequenceResult, &r, {6});
  // One byte of input instead of the four of an id.
  EXPECT_EQ(r, WOBO_E_MALFORMED);
  // Job 6 has not run since Init and reports OK. r still holds the previous refusal, so the OK
  // below must come from this poll.
  EXPECT_EQ(Words(Poll(SpiId(), kEvJobResult, &r, Word(6))), (std::vector<uint32_t>{6, SPI_JOB_OK}));
  EXPECT_EQ(r, WOBO_OK);
}

// A synchronous transmission keeps the driver busy: DeInit is refused until
// the tool has answered.
TEST_F(SpiTest, DeInitRefusedWhileBusy) {
  uint8_t dst[4] = {};
  ASSERT_EQ(Spi_SetupEB(1, nullptr, dst, 4), E_OK);
  // Starts as E_OK, so the check below fails if the hook never ran.
  Std_ReturnType deinit = E_OK;
  int yields = 0;
  g_tool.Set("CanTrcv1", {{4, 3, 2, 1}});
  // Captures locals by reference and so must be replaced before the test returns. DeInit is tried
  // at the first yield, before the tool answers, and only once, which keeps the tracer's list to
  // one entry.
  fakevm::SetYieldHook([&] {
    if (++yields == 1) deinit = Spi_DeInit();
    g_tool.Respond();
  });
  EXPECT_EQ(Spi_SyncTransmit(1), E_OK);
  // Back to the suite's hook, which is installed only once per suite and which later tests rely
  // on.
  fakevm::SetYieldHook([] { g_tool.Respond(); });
  EXPECT_EQ(deinit, E_NOT_OK);
  EXPECT_EQ(DetCalls(), (std::vector<DetCall>{{SPI_SID_DEINIT, SPI_E_SEQ_PENDING}}));
  EXPECT_EQ(std::vector<uint8_t>(dst, dst + 4), (std::vector<uint8_t>{4, 3, 2, 1}));
}

// ---- Asynchronous transmission (a configuration of the engine's own) ------------------
// This ECU's sequences all use the synchronous unit; these tests load the
// engine with sequences on unit 1, end notifications and an internal-buffer
// channel.

namespace {

// Notifications in call order: J for a job or S for a sequence, followed by its id.
std::vector<std::string> g_notes;
// Lets a test call a service from inside job 0's notification; empty otherwise.
std::function<void()> g_onJob0;

void NoteJob0() {
  // Noted before the hook runs, so J0 precedes whatever the hook sets off.
  g_notes.push_back("J0");
  if (g_onJob0) g_onJob0();
}
void NoteJob1() { g_notes.push_back("J1"); }
void NoteJob2() { g_notes.push_back("J2"); }
void NoteSeq0() { g_notes.push_back("S0"); }
void NoteSeq1() { g_notes.push_back("S1"); }
void NoteSeq2() { g_notes.push_back("S2"); }
void NoteSeq3() { g_notes.push_back("S3"); }

// Channels 0 to 2 use buffers passed to Spi_SetupEB. Channel 3 has an internal buffer of 2 bytes,
// written through Spi_Impl_WriteIB.
const Spi_ChannelConfigType kAsyncChannels[4] = {
    {0, TRUE, 0xFF, 8, 0}, {1, TRUE, 0xFF, 8, 0}, {2, TRUE, 0xFF, 8, 0}, {3, FALSE, 0xEE, 0, 2}};
const Spi_ChannelType kAsyncJobChannels[4] = {0, 1, 2, 3};
// The second field is the priority, and the larger number runs first. The third selects the slave
// by its position in kSlaves, and the fourth is the hardware unit. Job 3 has no notification, so
// only S3 appears for its sequence.
const Spi_JobConfigType kAsyncJobs[4] = {
    {0, 1, 4, 1, &NoteJob0, &kAsyncJobChannels[0], 1},
    {1, 2, 5, 1, &NoteJob1, &kAsyncJobChannels[1], 1},
    {2, 3, 6, 1, &NoteJob2, &kAsyncJobChannels[2], 1},
    {3, 0, 3, 1, nullptr, &kAsyncJobChannels[3], 1},
};
const Spi_JobType kAsyncSeqJobs[4] = {0, 1, 2, 3};
// Each sequence has the one job with its own id, so a test can name either by the same number.
const Spi_SequenceConfigType kAsyncSequences[4] = {
    {0, FALSE, &NoteSeq0, &kAsyncSeqJobs[0], 1, 2},
    {1, FALSE, &NoteSeq1, &kAsyncSeqJobs[1], 1, 2},
    {2, FALSE, &NoteSeq2, &kAsyncSeqJobs[2], 1, 2},
    {3, FALSE, &NoteSeq3, &kAsyncSeqJobs[3], 1, 2},
};
const Spi_ConfigType kAsyncConfig = {kAsyncChannels, 4, 3, kAsyncJobs, 4, 3, kAsyncSequences, 4, 3};

class SpiAsyncTest : public SpiTest {
 protected:
  void SetUp() override {
    SpiTest::SetUp();
    ASSERT_EQ(Spi_DeInit(), E_OK);
    // Spi_Init refuses a configuration pointer, so the engine is loaded directly. SpiTest's set-up
    // has already initialised the driver, hence the DeInit before it.
    Spi.Initialize(&kAsyncConfig);
    // Buffers do not outlast a DeInit, so they are set up after the configuration is loaded.
    for (Spi_ChannelType c = 0; c < 3; ++c) ASSERT_EQ(Spi_SetupEB(c, nullptr, rx_[c].data(), 2), E_OK);
    ASSERT_EQ(Spi_Impl_WriteIB(3, nullptr), E_OK);
    g_notes.clear();
    g_onJob0 = nullptr;
    Clear();
  }
  void TearDown() override {
    g_onJob0 = nullptr;
    // The driver holds pointers into rx_, which goes with the fixture, so it is shut down first.
    // Success requires that the test left it idle. The generated configuration is then loaded for
    // the tests that follow.
    EXPECT_EQ(Spi_DeInit(), E_OK);
    Spi_Init(nullptr);
    SpiTest::TearDown();
  }
  // Answers what the slaves show and runs the main function until the
  // driver is idle (a bounded number of rounds).
  static void RunToIdle() {
    // An asynchronous transmission has no waiting caller to yield, so the answer is given by hand
    // and the main function then takes it up. The limit of 20 rounds turns a hang into a failed
    // check.
    for (int i = 0; i < 20 && Spi_GetStatus() != SPI_IDLE; ++i) {
      g_tool.Respond();
      Spi_MainFunction_Handling();
    }
    EXPECT_EQ(Spi_GetStatus(), SPI_IDLE);
  }
  // The sequence ids in the order their jobs started on the slaves.
  static std::vector<uint32_t> StartOrder() {
    std::vector<uint32_t> out;
    // Walks one list for all devices, since separate lists per slave would lose the order between
    // them.
    for (auto& r : fakevm::RaisedEvents()) {
      for (const char* s : {"SpiExternalDevice_0", "SpiExternalDevice_1", "SpiExternalDevice_2", "Loopback"}) {
        if (r.dev == SlaveId(s) && r.event == kEvJobStart) out.push_back(r.Word(0));
      }
    }
    return out;
  }
  // Two bytes per external channel, matching the length given to Spi_SetupEB and the answers the
  // tests use.
  std::array<std::array<uint8_t, 2>, 3> rx_{};
};

}  // namespace

// The first sequence runs at once; the waiting ones follow by their job's
// priority; every end notification comes from the main function, job first.
TEST_F(SpiAsyncTest, SequencesRunByPriorityWithNotifications) {
  g_tool.Set("SpiExternalDevice_0", {{0x10, 0x11}});
  g_tool.Set("SpiExternalDevice_1", {{0x20, 0x21}});
  g_tool.Set("SpiExternalDevice_2", {{0x30, 0x31}});
  EXPECT_EQ(Spi_SyncTransmit(0), E_NOT_OK);  // not on the synchronous unit
  EXPECT_EQ(DetCalls(), (std::vector<DetCall>{{SPI_SID_SYNCTRANSMIT, SPI_E_PARAM_SEQ}}));
  // Sequence 0 finds the unit free and goes on the bus inside this loop; 1 and 2 are queued behind
  // it.
  for (Spi_SequenceType s : {0, 1, 2}) ASSERT_EQ(Spi_AsyncTransmit(s), E_OK);
  EXPECT_EQ(Spi_GetJobResult(0), SPI_JOB_PENDING);
  EXPECT_EQ(Spi_GetJobResult(1), SPI_JOB_QUEUED);
  EXPECT_EQ(Spi_GetHWUnitStatus(1), SPI_BUSY);
  // Refused while the unit is busy, but without a report: the call does not appear in the tracer's
  // list below.
  EXPECT_EQ(Spi_SetAsyncMode(SPI_INTERRUPT_MODE), E_NOT_OK);
  EXPECT_EQ(Spi_AsyncTransmit(0), E_NOT_OK);
  EXPECT_EQ(Spi_DeInit(), E_NOT_OK);
  EXPECT_EQ(DetCalls(), (std::vector<DetCall>{{SPI_SID_SYNCTRANSMIT, SPI_E_PARAM_SEQ},
                                              {SPI_SID_ASYNCTRANSMIT, SPI_E_SEQ_PENDING},
                                              {SPI_SID_DEINIT, SPI_E_SEQ_PENDING}}));
  // Nothing is notified from within Spi_AsyncTransmit, and the main function has not run yet.
  EXPECT_TRUE(g_notes.empty());

  RunToIdle();
  // Job 2 has priority 3 and job 1 has 2, so sequence 2 overtakes sequence 1 although it was
  // queued later.
  EXPECT_EQ(StartOrder(), (std::vector<uint32_t>{0, 2, 1}));
  EXPECT_EQ(g_notes, (std::vector<std::string>{"J0", "S0", "J2", "S2", "J1", "S1"}));
  for (Spi_SequenceType s : {0, 1, 2}) EXPECT_EQ(Spi_GetSequenceResult(s), SPI_SEQ_OK) << int(s);
  EXPECT_EQ(rx_[2], (std::array<uint8_t, 2>{0x30, 0x31}));
  // The request refused above is accepted once the driver is idle.
  EXPECT_EQ(Spi_SetAsyncMode(SPI_INTERRUPT_MODE), E_OK);
}

// A cancelled waiting sequence ends CANCELED; a slave that drops out fails
// the current one and calls its notifications; a service called from a
// notification asks for another pass instead of running one inside it.
TEST_F(SpiAsyncTest, CancelFailureAndCallsFromNotifications) {
  g_tool.Set("SpiExternalDevice_0", {{0x10, 0x11}});
  ASSERT_EQ(Spi_AsyncTransmit(0), E_OK);
  ASSERT_EQ(Spi_AsyncTransmit(1), E_OK);
  // Sequence 1 is still queued behind 0, so it ends at once. Its job counts as failed although it
  // never reached the bus.
  Spi_Impl_Cancel(1);
  EXPECT_EQ(Spi_GetSequenceResult(1), SPI_SEQ_CANCELED);
  EXPECT_EQ(Spi_GetJobResult(1), SPI_JOB_FAILED);
  Spi_Impl_Cancel(0);  // on the bus already: finished first
  // Job 0's notification starts sequence 3 (internal buffer, "Loopback").
  const uint8_t ib[2] = {0xAB, 0xCD};
  ASSERT_EQ(Spi_Impl_WriteIB(3, ib), E_OK);
  // Called while the main function is dealing with job 0. The new sequence waits its turn: S0 is
  // still noted before S3.
  g_onJob0 = [] { EXPECT_EQ(Spi_AsyncTransmit(3), E_OK); };
  g_tool.Set("Loopback", {{0x01, 0x02}});
  RunToIdle();
  EXPECT_EQ(Spi_GetSequenceResult(0), SPI_SEQ_OK);
  EXPECT_EQ(Spi_GetSequenceResult(3), SPI_SEQ_OK);
  // S1 comes without J1, since the cancelled job never ran, and S3 comes alone because job 3 has
  // no notification.
  EXPECT_EQ(g_notes, (std::vector<std::string>{"S1", "J0", "S0", "S3"}));
  const auto shown = fakevm::RaisedOf(SlaveId("Loopback"), kEvChannel);
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(std::vector<uint8_t>(shown[0].payload.begin() + 4, shown[0].payload.end()),
            (std::vector<uint8_t>{0xAB, 0xCD}));
  uint8_t got[2] = {};
  // After the exchange ReadIB returns the slave's answer, not the bytes that WriteIB stored.
  ASSERT_EQ(Spi_Impl_ReadIB(3, got), E_OK);
  EXPECT_EQ(std::vector<uint8_t>(got, got + 2), (std::vector<uint8_t>{0x01, 0x02}));

  // The slave becomes not ready while sequence 2 waits: FAILED, with the
  // job's and the sequence's notifications.
  g_notes.clear();
  g_onJob0 = nullptr;
  // No Clear is needed with this Reset: SpiExternalDevice_2 has shown no channel in this test, so
  // a count of 0 is right for it.
  g_tool.Reset();
  g_tool.Set("SpiExternalDevice_2", {{}, true});
  ASSERT_EQ(Spi_AsyncTransmit(2), E_OK);
  RunToIdle();
  EXPECT_EQ(Spi_GetSequenceResult(2), SPI_SEQ_FAILED);
  EXPECT_EQ(Spi_GetJobResult(2), SPI_JOB_FAILED);
  EXPECT_EQ(g_notes, (std::vector<std::string>{"J2", "S2"}));
  // The failed sequence must release the unit, or later sequences would stay queued behind it.
  EXPECT_EQ(Spi_GetHWUnitStatus(1), SPI_IDLE);
  ASSERT_EQ(Act(SlaveId("SpiExternalDevice_2"), kActReady), WOBO_OK);
}

// Waiting sequences whose jobs have the same priority run in the order they
// were queued, whatever their ids.
TEST_F(SpiAsyncTest, EqualPrioritiesRunOldestFirst) {
  // Job 2 gets priority 2 like job 1; the rest equals kAsyncJobs. Static, because the driver still
  // uses these tables in TearDown, after this body has ended.
  static const Spi_JobConfigType jobs[4] = {kAsyncJobs[0],
                                            {1, 2, 5, 1, &NoteJob1, &kAsyncJobChannels[1], 1},
                                            {2, 2, 6, 1, &NoteJob2, &kAsyncJobChannels[2], 1},
                                            kAsyncJobs[3]};
  static const Spi_ConfigType config = {kAsyncChannels, 4, 3, jobs, 4, 3, kAsyncSequences, 4, 3};
  // Loading anew drops the buffers of the fixture's set-up, so they are set again below. Channel 3
  // is left out because sequence 3 does not run here.
  ASSERT_EQ(Spi_DeInit(), E_OK);
  Spi.Initialize(&config);
  for (Spi_ChannelType c = 0; c < 3; ++c) ASSERT_EQ(Spi_SetupEB(c, nullptr, rx_[c].data(), 2), E_OK);
  // Both orders are tried, so a tie broken by the lower or the higher id would fail in one of
  // them.
  for (const std::vector<Spi_SequenceType>& queued : {std::vector<Spi_SequenceType>{1, 2}, {2, 1}}) {
    SCOPED_TRACE("queued " + std::to_string(queued[0]) + ", then " + std::to_string(queued[1]));
    // Records and counts go back to zero together, otherwise the second round would find the first
    // round's job starts in StartOrder.
    Clear();
    g_tool.Reset();
    for (const char* s : {"SpiExternalDevice_0", "SpiExternalDevice_1", "SpiExternalDevice_2"}) {
      g_tool.Set(s, {{0x5A, 0xA5}});
    }
    // Keeps the unit occupied, so both following sequences really wait and the tie has to be
    // decided.
    ASSERT_EQ(Spi_AsyncTransmit(0), E_OK);  // on the bus at once
    for (Spi_SequenceType s : queued) ASSERT_EQ(Spi_AsyncTransmit(s), E_OK);
    RunToIdle();
    EXPECT_EQ(StartOrder(), (std::vector<uint32_t>{0, queued[0], queued[1]}));
    for (Spi_SequenceType s : {0, 1, 2}) EXPECT_EQ(Spi_GetSequenceResult(s), SPI_SEQ_OK) << int(s);
  }
  EXPECT_TRUE(DetCalls().empty());
}
