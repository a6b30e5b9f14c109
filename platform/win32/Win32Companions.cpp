#include "platform/win32/Win32Companions.h"

#include <tlhelp32.h>

namespace {

// Plain arrays of handles, trivially destructible: EndCompanions may run from a static
// destructor, after any vector here would have gone.
constexpr DWORD MaxCompanions = MAXIMUM_WAIT_OBJECTS - 1;

struct TCompanions {
    HANDLE Watched[MaxCompanions];
    DWORD WatchedCount;
    // The processes this one started, to end with it.
    HANDLE Started[MaxCompanions];
    DWORD StartedCount;
    // Inheritable, for the companions' command lines: they wait on it and check that it names
    // the process that started them.
    HANDLE Self;
    bool Companion;  // started by another, which it watches
};

TCompanions Companions{};

}  // namespace

uint64_t HandleForCompanions()
{
    if (!Companions.Self &&
        !DuplicateHandle(GetCurrentProcess(), GetCurrentProcess(), GetCurrentProcess(),
                         &Companions.Self, SYNCHRONIZE | PROCESS_QUERY_LIMITED_INFORMATION,
                         TRUE, 0))
        Companions.Self = nullptr;
    return uint64_t(uintptr_t(Companions.Self));
}

bool StartCompanion(const std::string& arguments)
{
    if (Companions.StartedCount == MaxCompanions || !HandleForCompanions())
        return false;
    wchar_t path[MAX_PATH + 1];
    const DWORD n = GetModuleFileNameW(nullptr, path, MAX_PATH + 1);
    if (n == 0 || n > MAX_PATH)
        return false;
    std::wstring line = L"\"" + std::wstring(path, n) + L"\" ";
    line.append(arguments.begin(), arguments.end());
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    // Inheriting handles passes it this process's handle (and standard error, for its messages).
    if (!CreateProcessW(path, line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup,
                        &process))
        return false;
    CloseHandle(process.hThread);
    Companions.Started[Companions.StartedCount++] = process.hProcess;
    Companions.Watched[Companions.WatchedCount++] = process.hProcess;
    return true;
}

void WatchCompanion(uint64_t handle)
{
    Companions.Companion = true;
    if (Companions.WatchedCount < MaxCompanions)
        Companions.Watched[Companions.WatchedCount++] = reinterpret_cast<HANDLE>(uintptr_t(handle));
}

bool IsStarterHandle(uint64_t handle)
{
    // The process the handle names (0 for a handle that names no process)...
    const DWORD named = GetProcessId(reinterpret_cast<HANDLE>(uintptr_t(handle)));
    if (named == 0)
        return false;
    // ... and this process's parent, as the system's process list has it.
    DWORD parent = 0;
    const DWORD self = GetCurrentProcessId();
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (snapshot == INVALID_HANDLE_VALUE)
        return false;
    PROCESSENTRY32W entry{};
    entry.dwSize = sizeof entry;
    for (BOOL more = Process32FirstW(snapshot, &entry); more; more = Process32NextW(snapshot, &entry))
        if (entry.th32ProcessID == self) {
            parent = entry.th32ParentProcessID;
            break;
        }
    CloseHandle(snapshot);
    return parent != 0 && parent == named;
}

bool StartedAsCompanion() { return Companions.Companion; }

const HANDLE* CompanionHandles(DWORD& count)
{
    count = Companions.WatchedCount;
    return Companions.Watched;
}

bool CompanionEnded()
{
    for (DWORD i = 0; i < Companions.WatchedCount; ++i) {
        // An ended process, or a handle that is none (WAIT_FAILED): either way it shows nothing.
        if (WaitForSingleObject(Companions.Watched[i], 0) != WAIT_TIMEOUT) {
            Companions.Watched[i] = Companions.Watched[--Companions.WatchedCount];
            return true;
        }
    }
    return false;
}

void EndCompanions()
{
    for (DWORD i = 0; i < Companions.StartedCount; ++i)
        TerminateProcess(Companions.Started[i], 0);
    if (Companions.StartedCount)
        WaitForMultipleObjects(Companions.StartedCount, Companions.Started, TRUE, 2000);
    for (DWORD i = 0; i < Companions.StartedCount; ++i)
        CloseHandle(Companions.Started[i]);
    Companions.StartedCount = 0;
    Companions.WatchedCount = 0;
}
