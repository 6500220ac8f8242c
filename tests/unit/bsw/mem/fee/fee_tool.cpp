// Runs the Fee, the memory interface and the real flash driver and store on
// the image "vecu_mcal_fls.bin" of the working directory, step by step as
// the ECU does (main functions in a loop, no flush at the end: a killed
// process keeps what its mapping stored). The system tests drive it with a
// list of commands and compare what it reports with the image reader.
//
//   init             Fls_Init, Fee_Init, Fee_Qx_EndInit
//   init0            Fls_Init, Fee_Init (no background work)
//   write IDX HEX    Fee_Write of block IDX; HEX, or @N: bytes (i * 7 + N) & 0xFF
//   read IDX         Fee_Read of the whole block
//   readall          read of every block
//   inval IDX        Fee_InvalidateBlock
//   maint IDX        Fee_Qx_BlockMaintenance
//   idle N           N main-function calls
//   settle           main-function calls until nothing is left to do in the background
//   fault NAME 0|1   a fault switch of the flash (read, write, compare, erase, verify)
//   trace            from now on, reports each main function that stored 64 pages or
//                    more ("stored BEFORE AFTER") or exactly one page ("page N")
//   sweep FILE CMDS  the crash sweep: for every line "N SAVE RECUT UNIT" of FILE, a child
//                    runs CMDS on a fresh copy of the image and is cut after page N
//                    (UNIT p) or byte N (UNIT b);
//                    then the recovery (init readall write 7 @99 read 7) runs here.
//                    SAVE 1: the cut image goes to cut_N.bin; RECUT K > 0: a first
//                    recovery is cut after page K and its image saved to recut_N.bin.
//                    Output: "cut N", the child's lines, "end N SIGNAL", the
//                    recovery's lines, "done N".
//
// Each finished job prints "<cmd> <idx> <result> [hex]" on a line of its own,
// flushed at once, so that a test that cuts the process knows what was
// acknowledged.
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "Dem_Types.h"
#include "Det.h"
#include "FakeVm.h"
#include "Fee.h"
#include "Fls.h"
#include "Fls_FakeHW.h"
#include "MemIf.h"

extern "C" {
Std_ReturnType Det_ReportError(uint16, uint8, uint8, uint8) { return E_OK; }
void Dem_ReportErrorStatus(Dem_EventIdType, Dem_EventStatusType) {}
void Os_SuspendAllInterrupts(void) {}
void Os_ResumeAllInterrupts(void) {}
}

namespace {

bool g_trace = false;

void Main() {
  const unsigned long long before = fls_hw.Store().PagesStored();
  MemIf_Qx_MainFunction();
  const unsigned long long after = fls_hw.Store().PagesStored();
  if (g_trace && after - before >= 64u) std::printf("stored %llu %llu\n", before, after);
  if (g_trace && after - before == 1u) std::printf("page %llu\n", after);
}

MemIf_JobResultType Wait() {
  for (long i = 0; i < 10000000L; ++i) {
    const MemIf_JobResultType r = Fee_GetJobResult();
    if (r != MEMIF_JOB_PENDING) return r;
    Main();
  }
  return MEMIF_JOB_PENDING;
}

std::string Hex(const uint8* p, std::size_t n) {
  std::string s;
  char b[3];
  for (std::size_t i = 0; i < n; ++i) {
    std::snprintf(b, sizeof(b), "%02x", p[i]);
    s += b;
  }
  return s;
}

std::vector<uint8> Data(uint16 idx, const char* text) {
  const uint16 len = idx < FEE_NUM_BLOCKS ? Fee_BlockProperties_st[idx].Length_u16 : 1u;
  std::vector<uint8> d(len, 0);
  if (text[0] == '@') {
    const unsigned seed = static_cast<unsigned>(std::strtoul(text + 1, nullptr, 0));
    for (uint16 i = 0; i < len; ++i) d[i] = static_cast<uint8>(i * 7u + seed);
  } else {
    for (uint16 i = 0; i < len && text[2 * i] != '\0' && text[2 * i + 1] != '\0'; ++i) {
      const char pair[3] = {text[2 * i], text[2 * i + 1], '\0'};
      d[i] = static_cast<uint8>(std::strtoul(pair, nullptr, 16));
    }
  }
  return d;
}

void Report(const char* what, unsigned idx, MemIf_JobResultType r, const std::string& extra = "") {
  std::printf("%s %u %u%s%s\n", what, idx, static_cast<unsigned>(r), extra.empty() ? "" : " ", extra.c_str());
  std::fflush(stdout);
}

void Read(uint16 idx) {
  const uint16 len = idx < FEE_NUM_BLOCKS ? Fee_BlockProperties_st[idx].Length_u16 : 1u;
  std::vector<uint8> buf(len, 0);
  if (Fee_Read(idx, 0, buf.data(), len) != E_OK) {
    Report("read", idx, 0xFF);
    return;
  }
  const MemIf_JobResultType r = Wait();
  Report("read", idx, r, r == MEMIF_JOB_OK ? Hex(buf.data(), len) : "");
}

void Fault(const char* name, int on) {
  if (std::strcmp(name, "read") == 0) Fls_InjectReadTimeoutError(on);
  if (std::strcmp(name, "write") == 0) Fls_InjectWriteTimeoutError(on);
  if (std::strcmp(name, "compare") == 0) Fls_InjectCompareTimeoutError(on);
  if (std::strcmp(name, "erase") == 0) Fls_InjectEraseTimeoutError(on);
  if (std::strcmp(name, "verify") == 0) Fls_InjectWriteVerifyError(on);
}

}  // namespace

int Commands(int argc, char** argv, int from);

int Sweep(const char* file, int argc, char** argv, int from) {
  std::FILE* f = std::fopen(file, "r");
  if (f == nullptr) return 2;
  std::vector<uint8> base(FLS_TOTAL_SIZE);
  NonVolatileStore& store = fls_hw.Store();
  store.memcpy(base.data(), 0, FLS_TOTAL_SIZE);
  static char rec0[] = "fee_tool", rec1[] = "init", rec2[] = "readall", rec3[] = "write", rec4[] = "7",
              rec5[] = "@99", rec6[] = "read", rec7[] = "7";
  char* recovery[] = {rec0, rec1, rec2, rec3, rec4, rec5, rec6, rec7};
  unsigned long long n = 0;
  int save = 0;
  unsigned long long recut = 0;
  char unit = 'p';
  while (std::fscanf(f, "%llu %d %llu %c", &n, &save, &recut, &unit) == 4) {
    store.memcpy(0, base.data(), FLS_TOTAL_SIZE);
    // A child runs cmds and is cut after page `cut`; false when it was not cut.
    auto cutRun = [&](unsigned long long cut, bool bytes, int cargc, char** cargv, int cfrom) {
      std::fflush(stdout);
      const pid_t child = ::fork();
      if (child == 0) {
        fls_hw.Store().SetCut(bytes ? cut : 0, bytes ? 0 : cut);
        (void)Commands(cargc, cargv, cfrom);
        std::fflush(stdout);
        ::_exit(0);
      }
      int status = 0;
      (void)::waitpid(child, &status, 0);
      return WIFSIGNALED(status) ? WTERMSIG(status) : 0;
    };
    auto saveAs = [&](const char* prefix) {
      char name[64];
      std::snprintf(name, sizeof(name), "%s_%c%llu.bin", prefix, unit, n);
      std::FILE* out = std::fopen(name, "wb");
      if (out == nullptr) return;
      std::vector<uint8> now(FLS_TOTAL_SIZE);
      store.memcpy(now.data(), 0, FLS_TOTAL_SIZE);
      (void)std::fwrite(now.data(), 1, now.size(), out);
      std::fclose(out);
    };
    std::printf("cut %c%llu\n", unit, n);
    const int sig = cutRun(n, unit == 'b', argc, argv, from);
    std::printf("end %c%llu %d\n", unit, n, sig);
    if (save != 0) saveAs("cut");
    if (recut != 0) {
      std::printf("recut %c%llu\n", unit, n);
      const int sig2 = cutRun(recut, false, 8, recovery, 1);
      std::printf("reend %c%llu %d\n", unit, n, sig2);
      saveAs("recut");
    }
    std::fflush(stdout);
    (void)Commands(8, recovery, 1);
    std::printf("done %c%llu\n", unit, n);
    std::fflush(stdout);
  }
  std::fclose(f);
  return 0;
}

int main(int argc, char** argv) {
  fakevm::SetAppThreadDefault(true);
  if (argc > 2 && std::strcmp(argv[1], "sweep") == 0) return Sweep(argv[2], argc, argv, 3);
  const int r = Commands(argc, argv, 1);
  if (r != 0) return r;
  std::printf("pages %llu\n", fls_hw.Store().PagesStored());
  std::fflush(stdout);
  return 0;
}

int Commands(int argc, char** argv, int from) {
  for (int i = from; i < argc; ++i) {
    const std::string cmd = argv[i];
    auto arg = [&](int k) -> const char* { return i + k < argc ? argv[i + k] : "0"; };
    if (cmd == "init" || cmd == "init0") {
      Fls_Init(nullptr);
      Fee_Init();
      if (cmd == "init") Fee_Qx_EndInit();
      Report(cmd.c_str(), 0, MEMIF_JOB_OK);
    } else if (cmd == "write") {
      const uint16 idx = static_cast<uint16>(std::atoi(arg(1)));
      const std::vector<uint8> d = Data(idx, arg(2));
      i += 2;
      Report("write", idx, Fee_Write(idx, d.data()) == E_OK ? Wait() : 0xFF);
    } else if (cmd == "read") {
      Read(static_cast<uint16>(std::atoi(arg(1))));
      i += 1;
    } else if (cmd == "readall") {
      for (uint16 idx = 0; idx < FEE_NUM_BLOCKS; ++idx) Read(idx);
    } else if (cmd == "inval" || cmd == "maint") {
      const uint16 idx = static_cast<uint16>(std::atoi(arg(1)));
      i += 1;
      const Std_ReturnType ok = cmd == "inval" ? Fee_InvalidateBlock(idx) : Fee_Qx_BlockMaintenance(idx);
      Report(cmd.c_str(), idx, ok == E_OK ? Wait() : 0xFF);
    } else if (cmd == "idle") {
      const long n = std::atol(arg(1));
      i += 1;
      for (long k = 0; k < n; ++k) Main();
    } else if (cmd == "settle") {
      // Background work shows as a busy status or as stores into the flash.
      int quiet = 0;
      for (long k = 0; k < 1000000L && quiet < 200; ++k) {
        const unsigned long long before = fls_hw.Store().PagesStored();
        Main();
        const bool busy = Fee_GetStatus() != MEMIF_IDLE || fls_hw.Store().PagesStored() != before;
        quiet = busy ? 0 : quiet + 1;
      }
      Report("settle", 0, MEMIF_JOB_OK);
    } else if (cmd == "fault") {
      Fault(arg(1), std::atoi(arg(2)));
      i += 2;
    } else if (cmd == "trace") {
      g_trace = true;
    } else {
      std::fprintf(stderr, "unknown command %s\n", cmd.c_str());
      return 2;
    }
  }
  return 0;
}
