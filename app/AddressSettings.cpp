/*
 * Parses the page's name and value pairs into one settings object, which the program later reads.
 */
#include "app/AddressSettings.h"

#include <emscripten.h>

#include <string>

#include "platform/Host.h"

namespace {

TSettings& Kept()
{
    static TSettings* s = new TSettings;
    return *s;
}

}  // namespace

const TSettings& AddressSettings() { return Kept(); }

extern "C" EMSCRIPTEN_KEEPALIVE const char* WebSetting(const char* name, const char* value)
{
    // The last answer, kept for the page to read.
    static std::string error;
    const std::string n = name ? name : "", v = value ? value : "";
    const TSettingRow* row = FindSetting(n);
    if (!row || !row->Apply)
        return "";
    try {
        row->Set(Kept(), ParseSettingValue(*row, v));
        return nullptr;
    } catch (const EArgumentException& e) {
        error = e.what();
        // The pointer is good only until the next refused value overwrites error, so the page must
        // read the text before calling again.
        return error.c_str();
    }
}
