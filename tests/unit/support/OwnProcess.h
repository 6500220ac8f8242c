// Cases that need a process in which nothing has run yet: a module before
// its first initialisation (most have no de-initialisation), a device before
// its first job. Such a case begins with
//
//   if (!unittest::InOwnProcess()) return;
//
// and then runs, in any order of the cases, in a new process of the test
// program that runs that case alone.
#pragma once

namespace unittest {

// True in the process that runs the current case alone: the case goes on.
// Anywhere else the call runs the case in a new process of this program
// (standard output and error captured, GoogleTest's own environment
// variables left out), fails the current case with that process's output
// when the case failed there or did not run, and returns false: the case
// returns at once.
bool InOwnProcess();

}  // namespace unittest
