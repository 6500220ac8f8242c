// The host adapter's mapping lines, read through the stream override, and
// its start when no interface carries the wanted address.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "EthFakes.h"
#include "Eth_Real.h"

namespace {

using Mac = std::vector<uint8_t>;

// The addresses the lines give the 16 hardware ids.
std::vector<Mac> Parse(const std::string& text) {
  // The stream reads the string's own buffer, so text has to outlive f. Mode "r" means nothing is
  // written through the const_cast.
  FILE* f = fmemopen(const_cast<char*>(text.data()), text.size(), "r");
  if (f == nullptr) {
    ADD_FAILURE() << "cannot open the list text as a stream";
    return std::vector<Mac>(16, Mac(6, 0xEE));  // 16 entries all the same: the callers index them
  }
  auto* d = new Eth_Real_Driver;  // large: not on the stack
  Eth_MacAddr_TestFlag = true;
  // Flag and stream are process-wide. They are set for this one call and taken back before fclose,
  // so no later reader finds a closed stream.
  Eth_MacListfp = f;
  d->GetPhyAddressFromList();
  Eth_MacAddr_TestFlag = false;
  Eth_MacListfp = nullptr;
  std::fclose(f);
  std::vector<Mac> out;
  // Copies six bytes per id out of the driver before it is deleted.
  for (unsigned i = 0; i < 16; ++i) out.emplace_back(d->Binding(i).phyAddr, d->Binding(i).phyAddr + 6);
  delete d;
  return out;
}

const Mac kZero(6, 0);

std::string Lines(unsigned n, const std::string& line) {
  std::string s;
  for (unsigned i = 0; i < n; ++i) s += line + "\n";
  return s;
}

// The table pins the limits. 0x1FF keeps its low byte 0xFF and a seventh token is dropped; four
// tokens leave the last two bytes 0. Sixty-four EthCtrl15 lines use up the reading limit, so
// EthCtrl5 on the 65th stays zero, while 64 comment lines use up none of it. The long lines are 22
// characters of mapping plus filler: 22 + 278 and 260 + 22 + 18, both 300.
TEST(EthMappingFile, LinesGiveHardwareIdsTheirAddresses) {
  struct Case {
    const char* what;
    std::string text;
    unsigned id;
    Mac mac;
  } cases[] = {
      {"EthCtrl1 then EthCtrl10", "EthCtrl1 = 02:00:00:00:00:01\nEthCtrl10 = 02:00:00:00:00:0a\n", 1,
       {2, 0, 0, 0, 0, 1}},
      {"EthCtrl1 then EthCtrl10, id 10", "EthCtrl1 = 02:00:00:00:00:01\nEthCtrl10 = 02:00:00:00:00:0a\n", 10,
       {2, 0, 0, 0, 0, 10}},
      {"EthCtrl10 then EthCtrl1", "EthCtrl10 = 02:00:00:00:00:0a\nEthCtrl1 = 02:00:00:00:00:01\n", 1,
       {2, 0, 0, 0, 0, 1}},
      {"EthCtrl10 then EthCtrl1, id 10", "EthCtrl10 = 02:00:00:00:00:0a\nEthCtrl1 = 02:00:00:00:00:01\n", 10,
       {2, 0, 0, 0, 0, 10}},
      {"later line wins", "EthCtrl2 = 02:00:00:00:00:01\nEthCtrl2 = 02:00:00:00:00:02\n", 2, {2, 0, 0, 0, 0, 2}},
      {"blanks, hyphens, mixed case", "EthCtrl3 = 00-1a-2B-3c-4D-5e\n", 3, {0x00, 0x1A, 0x2B, 0x3C, 0x4D, 0x5E}},
      {"four tokens", "EthCtrl4=12:34:56:78\n", 4, {0x12, 0x34, 0x56, 0x78, 0, 0}},
      {"0x prefixes and tabs, low 8 bits", "  EthCtrl9\t=\t0x02 0x1FF 3 4 5 6 7\n", 9, {2, 0xFF, 3, 4, 5, 6}},
      {"id above 15 binds nothing", "EthCtrl16 = 02:00:00:00:00:10\n", 1, kZero},
      {"65th line is not read", Lines(64, "EthCtrl15 = 1:1:1:1:1:1") + "EthCtrl5 = 2:2:2:2:2:2\n", 5, kZero},
      {"other lines do not count", Lines(64, "# comment") + "EthCtrl5 = 2:2:2:2:2:2\n", 5, {2, 2, 2, 2, 2, 2}},
      {"300 characters: the first piece", "EthCtrl7 = 7:7:7:7:7:7" + std::string(278, ' ') + "\n", 7,
       {7, 7, 7, 7, 7, 7}},
      {"300 characters: a name in the second piece",
       std::string(260, '#') + "EthCtrl8 = 8:8:8:8:8:8" + std::string(18, ' ') + "\n", 8, {8, 8, 8, 8, 8, 8}},
      {"no equals sign", "EthCtrl6 02:00:00:00:00:06\n", 6, kZero},
  };
  // Each case parses with a new driver object, so no binding carries over from the case before.
  for (const Case& k : cases) EXPECT_EQ(Parse(k.text)[k.id], k.mac) << k.what;
}

TEST(EthHostAdapter, AnAddressNoInterfaceHasBindsNothing) {
  ethfake::StartDevices();
  std::string text = "EthCtrl0 = 02:00:5e:ff:ff:fe\nEthCtrl5 = 02:00:5e:ff:ff:fd\n";
  FILE* f = fmemopen(text.data(), text.size(), "r");
  // The override has to be in place before the first query below, because that query starts the
  // adapter and the start reads the list.
  Eth_MacAddr_TestFlag = true;
  Eth_MacListfp = f;
  EXPECT_FALSE(Eth_Real.IsControllerPresent(0));
  EXPECT_FALSE(Eth_Real.IsControllerPresent(5));
  EXPECT_FALSE(Eth_Real.IsInitialised());
  Eth_MacAddr_TestFlag = false;
  std::fclose(f);
  // The start is not repeated.
  EXPECT_FALSE(Eth_Real.IsControllerPresent(0));
  // With the override off, a second start would look for the real mapping file and log that it is
  // missing; no such line shows that the list was read just once.
  for (const auto& line : ethfake::Logged()) EXPECT_EQ(line.find("file not found"), std::string::npos) << line;
}

}  // namespace
