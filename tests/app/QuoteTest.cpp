#include <gtest/gtest.h>

#include <string>

#include "app/Quote.h"

namespace {

using namespace std::string_literals;

TEST(Quote, ShowsPrintableTextAndEscapesTheRest)
{
    const struct {
        std::string Word;
        const char* Shown;
    } cases[] = {
        {"jump", "'jump'"},
        {"", "''"},
        {"it's a\\b", "'it\\'s a\\\\b'"},
        {"\x1b[2J\a"s, "'\\x1b[2J\\x07'"},
        {"a\0b"s, "'a\\x00b'"},
        {"del\x7f", "'del\\x7f'"},
        // An e with an accent, the euro sign and an emoji stay as they are.
        {"caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x99\x82", "'caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x99\x82'"},
        {"\xc2\x9b" "1m", "'\\xc2\\x9b1m'"},            // U+009B, the 8-bit CSI, is a C1 control
        {"\x9b" "31m", "'\\x9b31m'"},                   // a stray continuation byte
        {"\xc0\xaf", "'\\xc0\\xaf'"},                   // an overlong '/'
        {"\xed\xa0\x80", "'\\xed\\xa0\\x80'"},          // a surrogate
        {"\xf4\x90\x80\x80", "'\\xf4\\x90\\x80\\x80'"},  // past U+10FFFF
        {"\xe2\x82", "'\\xe2\\x82'"},                   // cut short by the end
    };
    for (const auto& c : cases)
        EXPECT_EQ(Quote(c.Word), c.Shown) << c.Shown;
}

TEST(Quote, CutsLongWordsAtACharacterBoundary)
{
    EXPECT_EQ(Quote(std::string(10'000'000, 'x'), 8), "'xxxxxxxx'... (10000000 bytes)");
    EXPECT_EQ(Quote("abcdefgh", 8), "'abcdefgh'");
    // The euro sign's three bytes would end past the limit: it goes whole or not at all.
    EXPECT_EQ(Quote("abcdefg\xe2\x82\xac", 8), "'abcdefg'... (10 bytes)");
    EXPECT_EQ(Quote(std::string(100, '\x1b'), 2), "'\\x1b\\x1b'... (100 bytes)");
}

}  // namespace
