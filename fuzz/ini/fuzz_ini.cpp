// Fuzz entry for the ini reader: parse, look up, update and serialise.
#include "settings/CIni.h"
#include "platform/IniDocument.h"

#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    auto doc = plaquet::IniDocument::fromBytes(bytes);
    for (const auto& section : doc.sections()) {
        for (const auto& key : doc.keys(section)) {
            auto v = doc.value(section, key);
            if (v) {
                plaquet::CIni::ParseInt(*v, 0);
                plaquet::CIni::ParseFlag(*v, 0);
                plaquet::CIni::ParseReal(*v, 0);
            }
        }
    }
    doc.setValue("layout_set", "layout_dis", "2.000000");
    doc.removeSection("other_set");
    auto again = plaquet::IniDocument::fromBytes(doc.toBytes());
    auto v = again.value("layout_set", "layout_dis");
    // The value written must read back unless the document is unusable.
    if (doc.writable() && (!v || *v != "2.000000"))
        __builtin_trap();
    return 0;
}
