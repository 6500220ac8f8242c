// Stand-in while the monitor is not built: there is no monitor device.
#include "OsMonitor.h"

OsMonitor* EnableOsMonitor() { return nullptr; }
