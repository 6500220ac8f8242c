// Index sort: the fixed orders of the all-equal table, an ascending list with
// duplicates, random and adversarial lists, and the refused sizes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <sstream>
#include <string>
#include <numeric>
#include <random>
#include <vector>

#include "kvo_SrvExt.h"

namespace {

// Sorts lists through an array of indices and checks that array, while the list itself stays in
// place. The function id passed to the sort picks the comparison in the fake table, so the same
// code runs with real ordering or with nothing but ties. Sort makes the call, and
// ExpectSortedPermutation checks any correct result; the tests with fixed or scripted orders also
// pin how ties come out.
constexpr uint8 kEqual = 0u;      // this ECU's table: all compare equal
constexpr uint8 kAscending = 1u;  // the test's table

std::vector<uint32> Sort(std::vector<sint32> list, uint8 funcId) {
  // The fill value is no valid index for these list sizes, so an entry the sort never wrote is
  // noticed.
  std::vector<uint32> idx(list.size(), 0xDEADu);
  EXPECT_EQ(0, kvo_SrvExt_SortIndices_s8(idx.data(), (uint32)list.size(), funcId, list.data()));
  return idx;
}

void ExpectSortedPermutation(const std::vector<sint32>& list, const std::vector<uint32>& idx) {
  std::vector<uint32> seen(idx);
  std::sort(seen.begin(), seen.end());
  std::vector<uint32> all(list.size());
  std::iota(all.begin(), all.end(), 0u);
  // Each index must occur exactly once. This assertion also ends the helper before a bad index
  // could reach into the list below.
  ASSERT_EQ(all, seen);
  for (size_t i = 1; i < idx.size(); ++i) {
    ASSERT_LE(list[idx[i - 1]], list[idx[i]]) << "at " << i;
  }
}

// With only ties, the result shows nothing but the moves of the algorithm, so another correct sort
// could fail here.
TEST(SrvExtSort, AllEqualComparisonsGiveTheFixedOrders) {
  struct Case {
    size_t n;
    std::vector<uint32> order;
  } cases[] = {
      {1, {0}},
      {7, {0, 1, 2, 3, 4, 5, 6}},  // insertion sort alone keeps the order
      {8, {4, 7, 6, 5, 3, 0, 2, 1}},
      {10, {5, 9, 8, 7, 6, 4, 0, 3, 2, 1}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.order, Sort(std::vector<sint32>(c.n, 0), kEqual)) << "N = " << c.n;
  }
}

TEST(SrvExtSort, AscendingListWithDuplicates) {
  const std::vector<sint32> list{5, 3, 9, 1, 7, 3, 8, 2, 6, 4};
  // The sort is not stable: the two 3s sit at 1 and 5, and index 5 comes out first.
  EXPECT_EQ((std::vector<uint32>{3, 7, 5, 1, 9, 0, 8, 4, 6, 2}), Sort(list, kAscending));
}

TEST(SrvExtSort, RandomAndAdversarialListsComeOutOrdered) {
  // A stack overflow would drop a range and leave it unsorted.
  std::mt19937 rng(90);
  std::vector<std::vector<sint32>> lists;
  for (size_t n : {2u, 9u, 31u, 257u, 999u, 1000u}) {
    std::vector<sint32> l(n);
    for (auto& v : l) v = (sint32)(rng() % (n / 2 + 1));  // many duplicates
    lists.push_back(l);
    std::vector<sint32> sorted(n), reversed(n), organ(n);
    for (size_t i = 0; i < n; ++i) {
      sorted[i] = (sint32)i;
      reversed[i] = (sint32)(n - i);
      // Rises to the middle and falls again; nine entries give 0 1 2 3 4 3 2 1 0.
      organ[i] = (sint32)std::min(i, n - 1 - i);
    }
    lists.push_back(sorted);
    lists.push_back(reversed);
    lists.push_back(organ);
  }
  for (const auto& l : lists) {
    SCOPED_TRACE(l.size());
    ExpectSortedPermutation(l, Sort(l, kAscending));
  }
}

TEST(SrvExtSort, RandomListsArePermutedAsTheModelPermutesThem) {
  const std::string cmd = std::string(SRVEXT_PYTHON) + " " + SRVEXT_SORT_MODEL + " 90 40";
  FILE* p = popen(cmd.c_str(), "r");
  ASSERT_NE(nullptr, p);
  std::string text;
  char buf[65536];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0) text.append(buf, n);
  ASSERT_EQ(0, pclose(p));
  std::istringstream lines(text);
  std::string line;
  int count = 0;
  while (std::getline(lines, line)) {
    // The list stands before the semicolon and the expected indices after it, as in 5 3 9;1 0 2.
    const size_t sep = line.find(';');
    std::istringstream l(line.substr(0, sep)), e(line.substr(sep + 1));
    std::vector<sint32> list;
    std::vector<uint32> expected;
    for (sint32 v; l >> v;) list.push_back(v);
    for (uint32 v; e >> v;) expected.push_back(v);
    SCOPED_TRACE(list.size());
    const std::vector<uint32> got = Sort(list, kAscending);
    ExpectSortedPermutation(list, got);
    EXPECT_EQ(expected, got);
    ++count;
  }
  EXPECT_EQ(40, count);
}

TEST(SrvExtSort, RefusedSizesLeaveTheArrayUntouched) {
  std::vector<uint32> idx(1002, 0xA5A5A5A5u);
  std::vector<sint32> list(1002, 0);
  EXPECT_EQ(-1, kvo_SrvExt_SortIndices_s8(idx.data(), 1001u, kAscending, list.data()));
  EXPECT_EQ(0, kvo_SrvExt_SortIndices_s8(idx.data(), 0u, kAscending, list.data()));
  // Has to run before the last call, which accepts 1000 entries, the largest size, and fills the
  // array.
  EXPECT_TRUE(std::all_of(idx.begin(), idx.end(), [](uint32 v) { return v == 0xA5A5A5A5u; }));
  EXPECT_EQ(0, kvo_SrvExt_SortIndices_s8(idx.data(), 1000u, kEqual, list.data()));
}

}  // namespace
