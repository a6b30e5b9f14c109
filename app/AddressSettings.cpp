#include "app/AddressSettings.h"

#include <emscripten.h>

#include <string>

#include "platform/Host.h"

namespace {

TSaverSettings& Kept()
{
    static TSaverSettings* s = new TSaverSettings;
    return *s;
}

}  // namespace

const TSaverSettings& AddressSettings() { return Kept(); }

extern "C" EMSCRIPTEN_KEEPALIVE const char* WebSetting(const char* name, const char* value)
{
    // The last answer, kept for the page to read.
    static std::string error;
    const std::string n = name ? name : "", v = value ? value : "";
    try {
        if (n != "speed")
            throw EArgumentException("the page has no setting " + n);
        Kept().Speed = ParseSaverSpeed(v);
        return nullptr;
    } catch (const EArgumentException& e) {
        error = n + "=" + v + " (" + e.what() + ")";
        return error.c_str();
    }
}
