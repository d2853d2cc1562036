// Key table of the settings written by the dialogs, and their one-write save.
#include "SettingsKeys.h"

#include "CIni.h"
#include "WriteFailures.h"
#include "platform/IniDocument.h"

#include <cmath>
#include <variant>

namespace plaquet {

namespace {

// Flag keys are written as "1" for any non-zero value and "0" otherwise, while Integer keys keep
// their exact decimal value (-1 stays "-1").
enum class Kind { Integer, Flag, Real, Text };

// The variant alternative must match `kind`: Integer and Flag hold an int32_t member, Real a
// double and Text a string; any other pairing makes the std::get in `format` throw
// std::bad_variant_access.
struct KeyInfo {
    const char* section;
    const char* key;
    Kind kind;
    std::variant<int32_t Settings::*, double Settings::*, std::string Settings::*> member;
};

// Only the keys listed here can be saved by `saveSettingsKeys` or read by `settingsKeyText`; key
// names must be unique, since lookups return the first match.
const KeyInfo kKeys[] = {
    {"layout_set", "layout_dis", Kind::Real, &Settings::layout_dis},
    {"layout_set", "flag_export", Kind::Flag, &Settings::flag_export},
    {"layout_set", "rect_clr", Kind::Integer, &Settings::rect_clr},
    {"layout_set", "same_cnt", Kind::Flag, &Settings::same_cnt},
    {"layout_set", "txt_type", Kind::Integer, &Settings::txt_type},
    {"layout_set", "split_ch", Kind::Text, &Settings::split_ch},
    {"layout_set", "dat_name", Kind::Flag, &Settings::dat_name},
    {"layout_set", "txt_clr", Kind::Integer, &Settings::txt_clr},
    {"layout_set", "use_camera", Kind::Flag, &Settings::use_camera},
    {"layout_set", "rotate_ang1", Kind::Real, &Settings::rotate_ang1},
    {"layout_set", "rotate_ang2", Kind::Real, &Settings::rotate_ang2},
    {"layout_set", "fill_part", Kind::Flag, &Settings::fill_part},
    {"layout_set", "auto_leftright", Kind::Flag, &Settings::auto_leftright},
    {"layout_set", "show_txt", Kind::Flag, &Settings::show_txt},
    {"layout_set", "show_grid", Kind::Flag, &Settings::show_grid},
    {"layout_set", "language", Kind::Integer, &Settings::language},
    {"layout_set", "min_app", Kind::Flag, &Settings::min_app},
    {"layout_set", "sort_name", Kind::Flag, &Settings::sort_name},
    {"layout_set", "sort_area", Kind::Flag, &Settings::sort_area},
    {"layout_set", "sort_size", Kind::Flag, &Settings::sort_size},
    {"layout_set", "check_area", Kind::Flag, &Settings::check_area},
    {"layout_set", "min_area", Kind::Real, &Settings::min_area},
    {"layout_set", "autofill_s", Kind::Real, &Settings::autofill_s},
    {"layout_set", "autofill_gap", Kind::Real, &Settings::autofill_gap},
    {"layout_set", "autofill_turns", Kind::Text, &Settings::autofill_turns},
    {"other_set", "g_win_startx", Kind::Integer, &Settings::g_win_startx},
    {"other_set", "g_win_left", Kind::Integer, &Settings::g_win_left},
    {"other_set", "g_win_top", Kind::Integer, &Settings::g_win_top},
    {"other_set", "g_win_right", Kind::Integer, &Settings::g_win_right},
    {"other_set", "g_win_bottom", Kind::Integer, &Settings::g_win_bottom},
};

// A linear search by key name alone, ignoring the section; a name not in the table gives nullptr.
const KeyInfo* findKey(std::string_view key) {
    for (const KeyInfo& k : kKeys)
        if (key == k.key)
            return &k;
    return nullptr;
}

// Produces exactly the text that goes into the file, e.g. a Flag member holding 5 gives "1", and a
// Real is formatted by CIni::FormatReal.
std::string format(const Settings& s, const KeyInfo& k) {
    switch (k.kind) {
    case Kind::Integer:
        return std::to_string(s.*std::get<int32_t Settings::*>(k.member));
    case Kind::Flag:
        return s.*std::get<int32_t Settings::*>(k.member) ? "1" : "0";
    case Kind::Real:
        return CIni::FormatReal(s.*std::get<double Settings::*>(k.member));
    case Kind::Text:
        return s.*std::get<std::string Settings::*>(k.member);
    }
    // Reached only for a value outside the four enumerators.
    return {};
}

} // namespace

std::string settingsKeyText(const Settings& settings, std::string_view key) {
    const KeyInfo* k = findKey(key);
    // An unknown key and a Text key whose value is empty both give "", so callers cannot tell the
    // two apart by the result.
    return k ? format(settings, *k) : std::string();
}

bool saveSettingsKeys(const Settings& settings, const std::string& path,
                      std::initializer_list<std::string_view> keys) {
    // The existing file is loaded so that keys not named in `keys` keep their current values; a
    // document that cannot be written is reported before anything is changed.
    IniDocument doc = IniDocument::load(path);
    if (!doc.writable())
        return settingsWriteFailed(path);
    for (std::string_view key : keys) {
        const KeyInfo* k = findKey(key);
        // An unknown key ends the save before `doc.save`, so values already set in `doc` are
        // discarded and the file stays as it was.
        if (!k)
            return false;
        doc.setValue(k->section, k->key, format(settings, *k));
    }
    // `settingsWriteFailed` always returns false, so the result is that of `doc.save`, with a
    // report added when it fails.
    return doc.save(path) || settingsWriteFailed(path);
}

double decimalValue(std::string_view text) {
    double v = CIni::ParseReal(text, 0.0);
    // Non-finite results such as nan or inf are turned into 0 here.
    return std::isfinite(v) ? v : 0.0;
}

} // namespace plaquet
