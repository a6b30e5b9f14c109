#pragma once
// Screen-saver processes that show together, one on each monitor that has a figure of its own:
// the one the system started starts the others, and when any of them ends, all of them end.
// The Windows host waits on the processes with its other events and closes the form when one
// has ended.
#include <cstdint>
#include <string>

#include <windows.h>

// A handle of this process that a process started by StartCompanion inherits, as a number for
// its command line; 0 when there is none.
uint64_t HandleForCompanions();

// Starts this program again with `arguments` (what follows the program's name on the command
// line), watched from now on. False when it could not be started.
bool StartCompanion(const std::string& arguments);

// Watches the process behind a handle this process inherited (its command line gave it).
void WatchCompanion(uint64_t handle);

// True when handle is a handle of the process that started this one: a command line can name
// any number, and a process watching another that is not its starter would show on its own,
// a window nothing ends.
bool IsStarterHandle(uint64_t handle);

// True in a process that watches the one that started it (WatchCompanion was called): it shows
// on one more monitor, and the keyboard stays with the first process's window.
bool StartedAsCompanion();

// The handles of the processes watched and still running, for a wait; count is set to how many.
const HANDLE* CompanionHandles(DWORD& count);

// True once a watched process has ended (each end is reported once).
bool CompanionEnded();

// Ends the processes this one started, which have nothing to save, and waits a moment for them
// to go, so that their windows do not outlast this process's.
void EndCompanions();
