/*
 * Makes any byte string printable by walking it character by character, copying what is
 * well-formed UTF-8 and escaping the rest.
 */
#include "app/Quote.h"

#include <cstdio>

namespace {

// The length of the well-formed UTF-8 sequence at text[at] that encodes a printable character
// (not a C1 control), or 0.
size_t PrintableSequence(const std::string& text, size_t at)
{
    // Past the end this gives 0, which is no continuation byte, so a sequence cut off by the end
    // of text counts as malformed.
    const auto byte = [&](size_t i) {
        return i < text.size() ? static_cast<unsigned char>(text[i]) : 0u;
    };
    const auto continuation = [&](size_t i) { return (byte(i) & 0xC0u) == 0x80u; };
    const unsigned b = byte(at);
    if (b >= 0x20 && b < 0x7F)
        return 1;
    if (b >= 0xC2 && b <= 0xDF && continuation(at + 1))
        return (b == 0xC2 && byte(at + 1) < 0xA0) ? 0 : 2;  // U+0080..U+009F are C1 controls
    if (b >= 0xE0 && b <= 0xEF && continuation(at + 1) && continuation(at + 2)) {
        const unsigned b1 = byte(at + 1);
        if ((b == 0xE0 && b1 < 0xA0) || (b == 0xED && b1 >= 0xA0))  // overlong, or a surrogate
            return 0;
        return 3;
    }
    if (b >= 0xF0 && b <= 0xF4 && continuation(at + 1) && continuation(at + 2) &&
        continuation(at + 3)) {
        const unsigned b1 = byte(at + 1);
        if ((b == 0xF0 && b1 < 0x90) || (b == 0xF4 && b1 >= 0x90))  // overlong, or past U+10FFFF
            return 0;
        return 4;
    }
    return 0;
}

}  // namespace

std::string Quote(const std::string& word, size_t limit)
{
    std::string quoted = "'";
    size_t at = 0;
    while (at < word.size()) {
        const char c = word[at];
        const size_t length = PrintableSequence(word, at);
        // limit counts bytes of word, not of the output, and a character that would cross it is
        // left out whole: at 63 with a limit of 64, a two-byte character gives 65 and stops the
        // loop.
        if (at + (length ? length : 1) > limit)
            break;
        if (c == '\'' || c == '\\') {
            quoted += '\\';
            quoted += c;
        } else if (length) {
            quoted.append(word, at, length);
        } else {
            char escape[8];
            // Without the cast to unsigned char, a negative char would print as eight hex digits.
            std::snprintf(escape, sizeof escape, "\\x%02x", unsigned(static_cast<unsigned char>(c)));
            quoted += escape;
        }
        at += length ? length : 1;
    }
    quoted += '\'';
    if (at < word.size())
        quoted += "... (" + std::to_string(word.size()) + " bytes)";
    return quoted;
}
