#pragma once
#include <cstdint>

// Virtual-key codes, as the key handlers receive them. Each host translates its own key symbols
// into these once, in its backend; everything above the backend compares with the names.
// The letters and digits are their upper-case ASCII codes.
enum TVirtualKey : uint16_t {
    vkBack = 0x08,
    vkTab = 0x09,
    vkReturn = 0x0D,
    vkEscape = 0x1B,
    vkSpace = 0x20,
    vk0 = 0x30, vk1, vk2, vk3, vk4, vk5, vk6, vk7, vk8, vk9,
    vkA = 0x41, vkB, vkC, vkD, vkE, vkF, vkG, vkH, vkI, vkJ, vkK, vkL, vkM,
    vkN, vkO, vkP, vkQ, vkR, vkS, vkT, vkU, vkV, vkW, vkX, vkY, vkZ,
};
