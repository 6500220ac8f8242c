// Internal to the TCP/IP stack: the helpers' state.
#pragma once

// Puts the random source back to its seeds (called by TcpIp_Init).
void TcpIp_UtilReset(void);
