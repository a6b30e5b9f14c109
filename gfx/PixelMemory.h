#pragma once
#include <cstddef>
#include <cstdint>

// Memory for a buffer's pixels, zeroed when taken. An image of a screen is megabytes, and its
// size changes with the screen: memory of that size taken from the C library's heap stays with
// the heap after it is freed (the allocator raises its threshold for mapping memory of its own
// each time it frees such a block, so the next ones come from the heap), and a process that
// went through a few large screens kept tens of megabytes after its screen became small. Large
// blocks are therefore mapped from the system directly, and go back to it when freed; small
// ones come from the heap.
class TPixelMemory {
public:
    TPixelMemory() = default;
    ~TPixelMemory() { Free(); }
    TPixelMemory(const TPixelMemory&) = delete;
    TPixelMemory& operator=(const TPixelMemory&) = delete;
    TPixelMemory(TPixelMemory&& other) noexcept;
    TPixelMemory& operator=(TPixelMemory&& other) noexcept;

    // Count zeroed pixels, in place of what was held. Raises std::bad_alloc when the memory
    // cannot be had (what was held is freed either way).
    void Allocate(size_t count);
    void Free() noexcept;
    uint32_t* Data() const { return Pixels; }
    size_t Count() const { return CountValue; }

private:
    uint32_t* Pixels = nullptr;
    size_t CountValue = 0;
    bool Mapped = false;
};
