/*
 * Builds the argument list without the program's name. On Windows the wide command line is split
 * and converted piece by piece, with argv as the fallback; elsewhere argv is copied.
 */
#include "platform/CommandLine.h"

#if defined(_WIN32)
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
#include <shellapi.h>

namespace {

std::string Utf8(const wchar_t* text)
{
    const int n = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
    // The length counts the terminating zero: "ab" gives 3, an empty string 1, a failure 0.
    if (n <= 1)
        return {};
    std::string narrow(size_t(n), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text, -1, narrow.data(), n, nullptr, nullptr);
    narrow.pop_back();  // the terminating zero
    return narrow;
}

}  // namespace

std::vector<std::string> CommandLineArguments(int argc, char** argv)
{
    int count = 0;
    wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
    if (!wide)
        return std::vector<std::string>(argv + (argc > 0), argv + argc);
    std::vector<std::string> args;
    for (int i = 1; i < count; ++i)
        args.push_back(Utf8(wide[i]));
    // Frees the whole array, so the strings must be converted before this.
    LocalFree(wide);
    return args;
}

#else

std::vector<std::string> CommandLineArguments(int argc, char** argv)
{
    // With argc 0 nothing is skipped, which keeps the range valid.
    return std::vector<std::string>(argv + (argc > 0), argv + argc);
}

#endif
