/*
 * C interface of the tool-side client: one link to the tool server per
 * process. Every text or array handed out is released with VesLibFreeMemory.
 */
#ifndef WOBO_CLIENT_VESLIB_H
#define WOBO_CLIENT_VESLIB_H

#ifdef __cplusplus
extern "C" {
#endif

typedef int VesLibStatusType;

typedef enum { VesLibSMAuto = 0, VesLibSMSlave = 1 } VesLibStartMode;
typedef enum { VesLibDMSilent = 0, VesLibDMGui = 1 } VesLibDisplayMode;

#define VESLIB_NAME_SIZE 260

typedef struct {
  char path[VESLIB_NAME_SIZE];
} VesLibEcuInfoType;

typedef struct {
  char name[VESLIB_NAME_SIZE];
} VesLibEcuAliasType;

/* 0 connected, 1 not connected and no server could be started, 2 not connected. */
VesLibStatusType VesLibInitialize(void);
VesLibStatusType VesLibExit(void);
int VesLibConnected(void);
/* Host (null or empty: the local machine) and port (0: the standard ports). */
VesLibStatusType VesLibSelectServer(const char* host, int port);

VesLibStatusType VesLibFindECUs(const char* directory, char** results);
VesLibStatusType VesLibFindFiles(const char* directory, const char* pattern, char** results);
VesLibStatusType VesLibCreateAlias(const VesLibEcuInfoType* ecu, VesLibEcuAliasType* alias);
VesLibStatusType VesLibGetAliases(const VesLibEcuInfoType* ecu, VesLibEcuAliasType** results, int* count);
VesLibStatusType VesLibListAliases(VesLibEcuAliasType** results, int* count);
VesLibStatusType VesLibListLoadedECUs(VesLibEcuAliasType** results, int* count);
VesLibStatusType VesLibFreeAlias(const VesLibEcuAliasType* alias);
VesLibStatusType VesLibGetInfo(const VesLibEcuAliasType* alias, char** results);
VesLibStatusType VesReadFile(const char* file, char** results);
VesLibStatusType VesLibLoadECU(const VesLibEcuAliasType* alias, VesLibStartMode startMode,
                               VesLibDisplayMode displayMode, const char* command, int* port);
VesLibStatusType VesLibAttachToECU(const VesLibEcuAliasType* alias, int* port);
void VesLibFreeMemory(void* memory);

#ifdef __cplusplus
}
#endif

#endif
