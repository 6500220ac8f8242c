// Sizes of the service discovery's tables in this ECU.
#pragma once

#define SD_NUM_INSTANCES 1u
#define SD_NUM_SRVR_SRV 4u
#define SD_NUM_EVE_HDLR 6u
#define SD_NUM_CLNT_SRV 4u
#define SD_NUM_CNSE_EVE_GR 5u
// One socket slot per distinct connection the services name (6-9, 31-43).
#define SD_NUM_SOCK_SLOTS 17u
#define SD_NUM_SES_SLOTS 10u
#define SD_NUM_DELAY_CELLS 10u
#define SD_NUM_UNCFGD_ENTRIES 10u
