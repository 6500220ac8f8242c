// The virtual flash: a byte store kept in a memory-mapped file, and the flash
// hardware model that records one job at a time and executes it on the store
// when the driver's main function asks.
#pragma once

#include <atomic>

#include "Dem_Types.h"
#include "Fls.h"

// The flash image. The file is opened (created when missing) for reading and
// writing and locked exclusively, so a second process on the same file is
// refused; its blocks are allocated up front, so a full disk shows at start
// and never as a fault on a later write to the mapping. Nothing here checks a
// range: callers keep offset + length within the mapped size.
//
// Another process can still truncate the file: Intact() tells before a job,
// and an access that meets the cut end anyway stops there (reads give 0 from
// that byte on) and marks the store faulted instead of ending the process.
//
// The test cut: with VECU_FLS_CUT_BYTES=N in the environment the store kills
// its own process (SIGKILL) once N bytes have been stored, with
// VECU_FLS_CUT_PAGES=N once N 8-byte pages (counted by image offset) have
// been completed, counting every memset, memcpy and poke. The bytes before the
// cut are in the mapping, so the file keeps them. Off when unset or 0.
class NonVolatileStore {
 public:
  // name is not copied: it must live as long as the store.
  NonVolatileStore(const char* name, unsigned int size);
  ~NonVolatileStore();
  NonVolatileStore(const NonVolatileStore&) = delete;
  NonVolatileStore& operator=(const NonVolatileStore&) = delete;

  bool Exists() const;
  uint8* BaseAddress() const { return m_MappedFile; }
  unsigned int Size() const { return m_Size; }

  // Writes go byte by byte in ascending address order, so a process that dies
  // in the middle leaves a written prefix and the old bytes behind it.
  void memset(unsigned int start, uint8 value, unsigned int length);
  void memcpy(unsigned int start, const uint8* src, unsigned int length);
  void memcpy(uint8* dst, unsigned int start, unsigned int length) const;
  uint8 peek(unsigned int offset) const;
  // Whether the length bytes at start equal data (or value when data is
  // null), each byte read as peek reads it.
  bool Holds(unsigned int start, const uint8* data, uint8 value, unsigned int length) const;
  void poke(unsigned int offset, uint8 value);
  // Marks the end of a job's stores. The mapping is shared with the file, so
  // the stored bytes are in the file already (a killed process keeps them)
  // and the kernel writes the dirty pages back by itself; nothing is left to
  // do, and no system call is made.
  void Flush(unsigned int offset, unsigned int length);
  // The file still holds every mapped byte.
  bool Intact() const;
  // An access met the end of a truncated file since the last call.
  bool TakeFault() { return m_Faulted.exchange(false); }

  // Arms the cut as the environment would (0, 0: off); for programs that
  // fork after the store was made.
  void SetCut(unsigned long long bytes, unsigned long long pages);
  // 8-byte pages completed since the store was made (what the page cut counts).
  unsigned long long PagesStored() const { return m_PagesStored; }

 private:
  // How many of the length bytes at start may be stored before the cut.
  unsigned int BytesBeforeCut(unsigned int start, unsigned int length);
  void Store(unsigned int start, const uint8* src, uint8 value, unsigned int length);
  // Reports on standard error why the image is not used.
  void Refuse(const char* why) const;

  unsigned long long m_CutBytes = 0;  // bytes still allowed, 0: no byte cut
  unsigned long long m_CutPages = 0;  // page ends still allowed, 0: no page cut
  unsigned long long m_PagesStored = 0;
  const char* m_Filename;
  int m_FileHandle = -1;
  uint8* m_MappedFile;  // all bits set when not mapped
  unsigned int m_Size;
  mutable std::atomic<bool> m_Faulted{false};
};

typedef enum {
  FLS_NONE = 0,
  FLS_ERASE = 1,
  FLS_WRITE = 2,
  FLS_READ = 3,
  FLS_COMPARE = 4,
  FLS_BLANKCHECK = 5
} Fls_VAP_JobType;

// The flash hardware model. Status, job result, configuration and mode live
// here; the driver keeps no state of its own. Jobs run on the application
// thread; the fault switches are set by the flash device from a tool's thread.
class Fls_FakeHW {
 public:
  Fls_FakeHW(unsigned int FlsTotalSizeIn, uint8 FlsErasedValueIn, uint8 FlsDevErrDetect);
  ~Fls_FakeHW();
  Fls_FakeHW(const Fls_FakeHW&) = delete;
  Fls_FakeHW& operator=(const Fls_FakeHW&) = delete;

  void Init(const Fls_ConfigType* ConfigPtr);
  Std_ReturnType Erase(Fls_AddressType TargetAddress, Fls_LengthType Length);
  Std_ReturnType Write(Fls_AddressType TargetAddress, const uint8* SourceAddressPtr, Fls_LengthType Length);
  Std_ReturnType Read(Fls_AddressType SourceAddress, uint8* TargetAddressPtr, Fls_LengthType Length);
  Std_ReturnType Compare(Fls_AddressType SourceAddress, const uint8* TargetAddressPtr, Fls_LengthType Length);
  Std_ReturnType BlankCheck(Fls_AddressType TargetAddress, Fls_LengthType Length);
  void MainFunction(boolean fromAction);
  void Cancel();
  void SetMode(MemIf_ModeType mode_in) { Mode = mode_in; }
  MemIf_StatusType GetStatus() const { return Status; }
  MemIf_JobResultType GetJobResult() const { return JobResult; }
  uint8* GetBaseAddress() const { return m_Store->BaseAddress(); }
  bool StoreExists() const { return m_Store->Exists(); }
  NonVolatileStore& Store() { return *m_Store; }

  MemIf_StatusType Status = MEMIF_UNINIT;
  MemIf_JobResultType JobResult = MEMIF_JOB_FAILED;
  const Fls_ConfigType* Config = nullptr;
  uint8 ErrorCode = 0;  // last development error of the driver or the job engine
  uint8 DemError = 0;   // 1 once a job reported a production error
  MemIf_ModeType Mode = MEMIF_MODE_SLOW;

  // Fault switches (non-zero = on); they keep their value across Init.
  std::atomic<int> HardwareError{0};
  std::atomic<int> EraseVerifyError{0};
  std::atomic<int> WriteVerifyError{0};
  std::atomic<int> ReadTimeoutError{0};
  std::atomic<int> WriteTimeoutError{0};
  std::atomic<int> CompareTimeoutError{0};
  std::atomic<int> EraseTimeoutError{0};

  const Fls_LengthType FlsTotalSize;
  const uint8 FlsErasedValue;

 private:
  void StartJob(Fls_VAP_JobType job, Fls_AddressType address, Fls_LengthType length);
  void DoErase(boolean fromAction);
  void DoWrite(boolean fromAction);
  void DoRead(boolean fromAction);
  void DoCompare(boolean fromAction);
  void DoBlankCheck(boolean fromAction);
  void FailOnHardware(Dem_EventIdType event);
  void FailOnTimeout(boolean fromAction);
  void Report(uint8 err, boolean fromAction);
  void EndOk();
  void EndWithError();
  void End();
  void CheckErased(bool timeout, boolean fromAction);
  bool RangeHolds(const uint8* data) const;
  void NotifyJobEnd();
  void NotifyJobError();
  // The running job meets a truncated image: fails it with its production error.
  void FailOnLostImage();

  Fls_VAP_JobType m_currentJob = FLS_NONE;
  bool m_ImageChecked = false;  // the current job has found the image whole
  const uint8* m_sourceDataBufferPtr = nullptr;
  uint8* m_targetDataBufferPtr = nullptr;
  const uint8* m_DataBufferPtr = nullptr;
  Fls_AddressType m_FlashAddress = 0;
  Fls_LengthType m_Length = 0;
  uint8 m_FlsDevErrDetect;
  NonVolatileStore* m_Store;
};

// The process's one virtual flash, on "vecu_mcal_fls.bin" in the working
// directory.
extern Fls_FakeHW fls_hw;

extern "C" {
void Fls_InjectHardwareError(int on);
void Fls_InjectEraseVerifyError(int on);
void Fls_InjectWriteVerifyError(int on);
void Fls_InjectReadTimeoutError(int on);
void Fls_InjectWriteTimeoutError(int on);
void Fls_InjectCompareTimeoutError(int on);
void Fls_InjectEraseTimeoutError(int on);
int Fls_InternalHardwareErrorState(void);
int Fls_InternalEraseVerifyErrorState(void);
int Fls_InternalWriteVerifyErrorState(void);
int Fls_InternalReadTimeoutErrorState(void);
int Fls_InternalWriteTimeoutErrorState(void);
int Fls_InternalCompareTimeoutErrorState(void);
int Fls_InternalEraseTimeoutErrorState(void);
MemIf_JobResultType Fls_InternalJobResult(void);
MemIf_StatusType Fls_InternalMemStatus(void);
void Fls_SetInternalMemStatus(MemIf_StatusType s);
const Fls_ConfigType* Fls_GetInternalConfig(void);
MemIf_ModeType Fls_GetInternalMode(void);
}
