// Fakes behind the data identifiers: an NVRAM manager whose jobs end when
// the test says so, the function inhibition manager, and the RTE's data
// services and ports with answers the test sets.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "Dcm_Types.h"
#include "NvM.h"

namespace didfake {

struct Job {
  NvM_BlockIdType block;
  bool write;
  uint8* buffer;  // where the NVRAM manager reads into or writes from
};

struct Nvm {
  std::map<NvM_BlockIdType, std::vector<uint8>> stored;  // blocks ever written
  std::map<NvM_BlockIdType, NvM_RequestResultType> last;  // results of ended jobs
  std::map<NvM_BlockIdType, std::vector<uint8>> defaults;  // restored when a block never written is read
  std::vector<Job> jobs;                                  // every job accepted
  std::vector<Job> running;
  bool hold = false;  // jobs stay pending until End()
  Std_ReturnType accept = E_OK;
  std::vector<std::pair<NvM_BlockIdType, bool>> locks;
};
extern Nvm nvm;
// Ends the running jobs: reads copy the stored bytes (a block never written
// is restored from its defaults or fails), writes store the bytes their
// buffer holds now.
void EndJobs();

struct Rte {
  Std_ReturnType result = E_OK;  // of every data service
  int pendingCalls = 0;          // asynchronous calls answering pending first
  int pendingReads = 0;          // the same for the asynchronous reads only
  uint16 length = 8u;            // what the read-length service of 0x3000 reports
  std::vector<Dcm_OpStatusType> cancels;  // asynchronous calls with operation status 2
  std::vector<uint32> fe55, fe56;         // values written to the two ports
  std::vector<std::string> iocbi;         // control services of 0xFE88, 0xFE89 called
};
extern Rte rte;
extern boolean fimPermission;

void Reset();

}  // namespace didfake
