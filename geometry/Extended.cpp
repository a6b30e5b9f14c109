#include "geometry/Extended.h"

#include <limits>

int32_t TruncToInt(TExtended v)
{
#if TESSARINE_EXTENDED_IN_SOFTWARE
    return v.TruncToInt32();
#else
    // The comparisons are false for NaN, which therefore falls through to the lowest value.
    if (v >= static_cast<TExtended>(std::numeric_limits<int32_t>::max()))
        return std::numeric_limits<int32_t>::max();
    if (v > static_cast<TExtended>(std::numeric_limits<int32_t>::min()) - 1)
        return static_cast<int32_t>(v);
    return std::numeric_limits<int32_t>::min();
#endif
}
