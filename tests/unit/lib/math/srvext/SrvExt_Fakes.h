// Fakes shared by the service-extension tests.
#pragma once

#include <functional>

// Runs once, the next time a locked section is left (as an interrupting
// context would run right after the lock is released).
extern std::function<void()> g_onUnlock;
extern int g_lockDepth;
