// The software extended type against the x87: an operation and two operands from the input,
// each operand's 80 bits taken as they come (made canonical: the integer bit agrees with the
// exponent), so the fuzzer reaches every exponent, significand, sign and special value. Any
// difference in the result's bits is a finding.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "support/X87Reference.h"

namespace {

TSoftExtended Operand(const uint8_t* p)
{
    uint64_t m;
    uint16_t se;
    std::memcpy(&m, p, 8);
    std::memcpy(&se, p + 8, 2);
    return X87Reference::Canonical(se, m);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace X87Reference;
    // Each record: an operation byte and two 10-byte operands.
    for (; size >= 21; data += 21, size -= 21) {
        const TOp op = TOp(data[0] % uint8_t(TOp::Count));
        const std::string diff = Check(op, Operand(data + 1), Operand(data + 11));
        if (!diff.empty()) {
            std::fprintf(stderr, "software and x87 differ: %s\n", diff.c_str());
            std::abort();
        }
    }
    return 0;
}
