#pragma once
#include <cstring>

// A value's bits as another type of the same size: std::bit_cast, which not every standard
// library here has yet.
template <typename To, typename From>
inline To BitsAs(From v)
{
    static_assert(sizeof(To) == sizeof(From));
    To r;
    std::memcpy(&r, &v, sizeof r);
    return r;
}
