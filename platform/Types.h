/*
 * Defines the window and input enums, and a set that packs shift flags into one byte. Flags enter
 * through the initializer list or chained <<, and Contains tests them.
 */
#pragma once
#include <cstdint>
#include <initializer_list>

#include "gfx/GraphicsTypes.h"

enum TShiftFlag : uint8_t { ssShift, ssAlt, ssCtrl, ssLeft, ssRight, ssMiddle };

// A small set of TShiftFlag values: modifier keys and held mouse buttons.
class TShiftState {
public:
    TShiftState() = default;
    TShiftState(std::initializer_list<TShiftFlag> flags)
    {
        for (TShiftFlag s : flags)
            Bits |= Bit(s);
    }
    bool Contains(TShiftFlag s) const { return (Bits & Bit(s)) != 0; }
    TShiftState& operator<<(TShiftFlag s)
    {
        Bits |= Bit(s);
        return *this;
    }
    bool operator==(const TShiftState&) const = default;

private:
    // A flag's value is its bit position: ssRight is 4, so its bit is 16. One byte holds values up
    // to 7.
    static uint8_t Bit(TShiftFlag s) { return uint8_t(1u << s); }
    uint8_t Bits = 0;
};

enum TMouseButton { mbLeft, mbRight, mbMiddle };
enum TCloseAction { caNone, caHide, caFree, caMinimize };
enum TBorderStyle { bsNone, bsSingle, bsSizeable };
enum TWindowState { wsNormal, wsMinimized, wsMaximized };
