#include "gfx/PixelMemory.h"

#include <cstdlib>
#include <new>
#include <utility>

#if defined(_WIN32)
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#elif !defined(__EMSCRIPTEN__)
#include <sys/mman.h>
#endif

namespace {

// From this size on, a block is mapped on its own: a window's worth of pixels (a 256x256 one
// and up). Smaller ones are the heap's, which serves them faster and returns them well enough.
constexpr size_t MapFromBytes = size_t(256) * 1024;

#if defined(__EMSCRIPTEN__)
// The page's memory only grows: nothing to give back, so the heap serves every size.
constexpr bool CanMap = false;
void* Map(size_t) { return nullptr; }
void Unmap(void*, size_t) {}
#elif defined(_WIN32)
constexpr bool CanMap = true;
void* Map(size_t bytes) { return VirtualAlloc(nullptr, bytes, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE); }
void Unmap(void* p, size_t) { VirtualFree(p, 0, MEM_RELEASE); }
#else
constexpr bool CanMap = true;
void* Map(size_t bytes)
{
    void* p = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    return p == MAP_FAILED ? nullptr : p;
}
void Unmap(void* p, size_t bytes) { munmap(p, bytes); }
#endif

}  // namespace

TPixelMemory::TPixelMemory(TPixelMemory&& other) noexcept
    : Pixels(std::exchange(other.Pixels, nullptr)),
      CountValue(std::exchange(other.CountValue, 0)),
      Mapped(std::exchange(other.Mapped, false))
{
}

TPixelMemory& TPixelMemory::operator=(TPixelMemory&& other) noexcept
{
    if (this != &other) {
        Free();
        Pixels = std::exchange(other.Pixels, nullptr);
        CountValue = std::exchange(other.CountValue, 0);
        Mapped = std::exchange(other.Mapped, false);
    }
    return *this;
}

void TPixelMemory::Allocate(size_t count)
{
    Free();
    if (count == 0)
        return;
    if (count > SIZE_MAX / sizeof(uint32_t))
        throw std::bad_alloc();
    const size_t bytes = count * sizeof(uint32_t);
    void* p = nullptr;
    bool mapped = false;
    if (CanMap && bytes >= MapFromBytes) {
        // Fresh pages from the system read as zeros.
        p = Map(bytes);
        mapped = p != nullptr;
    } else {
        p = std::calloc(count, sizeof(uint32_t));
    }
    if (!p)
        throw std::bad_alloc();
    Pixels = static_cast<uint32_t*>(p);
    CountValue = count;
    Mapped = mapped;
}

void TPixelMemory::Free() noexcept
{
    if (!Pixels)
        return;
    if (Mapped)
        Unmap(Pixels, CountValue * sizeof(uint32_t));
    else
        std::free(Pixels);
    Pixels = nullptr;
    CountValue = 0;
    Mapped = false;
}
