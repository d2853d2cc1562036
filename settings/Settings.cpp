// Loading and saving the keys of layout_cfg.ini.
#include "Settings.h"

#include "CIni.h"
#include "WriteFailures.h"
#include "platform/IniDocument.h"

#include <filesystem>

namespace plaquet {

namespace {

// Reads through one parsed document instead of reopening the file per key.
struct Reader {
    // Each getter returns `def` when the key is absent, and passes `def` to the parser for text
    // that does not parse.
    const IniDocument& doc;
    std::string text(const char* s, const char* k, const std::string& def) const {
        auto v = doc.value(s, k);
        return v ? *v : def;
    }
    int32_t integer(const char* s, const char* k, int32_t def) const {
        auto v = doc.value(s, k);
        return v ? CIni::ParseInt(*v, def) : def;
    }
    int32_t flag(const char* s, const char* k, int32_t def) const {
        auto v = doc.value(s, k);
        return v ? CIni::ParseFlag(*v, def) : def;
    }
    double real(const char* s, const char* k, double def) const {
        auto v = doc.value(s, k);
        return v ? CIni::ParseReal(*v, def) : def;
    }
};

void setInt(IniDocument& d, const char* s, const char* k, int32_t v) {
    d.setValue(s, k, std::to_string(v));
}
void setReal(IniDocument& d, const char* s, const char* k, double v) {
    d.setValue(s, k, CIni::FormatReal(v));
}

// One key of the file and the member it fills. Flags are integers read as
// switches and written back as 0 or 1.
struct Key {
    // Exactly one member pointer is set, the one matching `kind`. Integer and Flag share
    // `integer`.
    enum Kind { Integer, Flag, Real, Text } kind;
    const char* section;
    const char* name;
    int32_t Settings::*integer = nullptr;
    double Settings::*real = nullptr;
    std::string Settings::*text = nullptr;
    bool writtenAtExit = false; ///< part of saveExitGroup
};

constexpr bool kWrittenAtExit = true;

// These helpers fill the pointer that matches the kind and leave the others null, which the
// switches in load and saveExitGroup rely on.
constexpr Key intKey(const char* s, const char* k, int32_t Settings::*m, bool atExit = false) {
    return {Key::Integer, s, k, m, nullptr, nullptr, atExit};
}
constexpr Key flagKey(const char* s, const char* k, int32_t Settings::*m, bool atExit = false) {
    return {Key::Flag, s, k, m, nullptr, nullptr, atExit};
}
constexpr Key realKey(const char* s, const char* k, double Settings::*m, bool atExit = false) {
    return {Key::Real, s, k, nullptr, m, nullptr, atExit};
}
// A text key has no exit flag, so saveExitGroup never meets the Text kind.
constexpr Key textKey(const char* s, const char* k, std::string Settings::*m) {
    return {Key::Text, s, k, nullptr, nullptr, m, false};
}

// Every single-valued key, section by section; the exit group is written in
// this order.
constexpr Key kKeys[] = {
    realKey("layout_set", "layout_dis", &Settings::layout_dis),
    intKey("layout_set", "topwin_width", &Settings::topwin_width),
    flagKey("layout_set", "auto_mark", &Settings::auto_mark),
    flagKey("layout_set", "keep_data", &Settings::keep_data),
    intKey("layout_set", "mouse_offsetx", &Settings::mouse_offsetx),
    intKey("layout_set", "mirr_type", &Settings::mirr_type),
    flagKey("layout_set", "flag_export", &Settings::flag_export),
    intKey("layout_set", "take_mat", &Settings::take_mat),
    intKey("layout_set", "rect_clr", &Settings::rect_clr),
    flagKey("layout_set", "same_cnt", &Settings::same_cnt),
    intKey("layout_set", "txt_type", &Settings::txt_type),
    textKey("layout_set", "split_ch", &Settings::split_ch),
    flagKey("layout_set", "dat_name", &Settings::dat_name),
    intKey("layout_set", "txt_clr", &Settings::txt_clr),
    flagKey("layout_set", "use_camera", &Settings::use_camera),
    textKey("layout_set", "index_txt", &Settings::index_txt),
    realKey("layout_set", "rotate_ang1", &Settings::rotate_ang1),
    realKey("layout_set", "rotate_ang2", &Settings::rotate_ang2),
    flagKey("layout_set", "fill_part", &Settings::fill_part),
    flagKey("layout_set", "auto_leftright", &Settings::auto_leftright),
    flagKey("layout_set", "show_txt", &Settings::show_txt),
    flagKey("layout_set", "show_grid", &Settings::show_grid),
    intKey("layout_set", "language", &Settings::language),
    flagKey("layout_set", "min_app", &Settings::min_app),
    flagKey("layout_set", "sort_name", &Settings::sort_name),
    flagKey("layout_set", "sort_area", &Settings::sort_area),
    flagKey("layout_set", "sort_size", &Settings::sort_size),
    flagKey("layout_set", "check_area", &Settings::check_area),
    realKey("layout_set", "min_area", &Settings::min_area),
    textKey("layout_set", "ansi_code_page", &Settings::ansi_code_page),
    realKey("layout_set", "autofill_s", &Settings::autofill_s),
    realKey("layout_set", "autofill_gap", &Settings::autofill_gap),
    textKey("layout_set", "autofill_turns", &Settings::autofill_turns),
    realKey("mark_size", "mark_width", &Settings::mark_width, kWrittenAtExit),
    realKey("mark_size", "mark_height", &Settings::mark_height, kWrittenAtExit),
    realKey("mark_size", "mark_dis", &Settings::mark_dis, kWrittenAtExit),
    realKey("mark_size", "mark_hdis", &Settings::mark_hdis, kWrittenAtExit),
    intKey("mark_size", "mark_val", &Settings::mark_val, kWrittenAtExit),
    flagKey("mark_size", "mark_inner", &Settings::mark_inner, kWrittenAtExit),
    flagKey("mark_size", "mark_half", &Settings::mark_half, kWrittenAtExit),
    flagKey("import_set", "combine_line", &Settings::combine_line, kWrittenAtExit),
    flagKey("import_set", "auto_group", &Settings::auto_group, kWrittenAtExit),
    flagKey("import_set", "dxf_txt", &Settings::dxf_txt, kWrittenAtExit),
    intKey("import_set", "plt_unit", &Settings::plt_unit),
    flagKey("import_set", "pre_deal", &Settings::pre_deal, kWrittenAtExit),
    flagKey("import_set", "deal_inout", &Settings::deal_inout, kWrittenAtExit),
    flagKey("import_set", "deal_hole", &Settings::deal_hole, kWrittenAtExit),
    intKey("import_set", "out_color", &Settings::out_color, kWrittenAtExit),
    intKey("import_set", "in_color", &Settings::in_color, kWrittenAtExit),
    intKey("import_set", "txt_color", &Settings::txt_color, kWrittenAtExit),
    intKey("import_set", "hole1_color", &Settings::hole1_color, kWrittenAtExit),
    intKey("import_set", "hole2_color", &Settings::hole2_color, kWrittenAtExit),
    intKey("import_set", "hole3_color", &Settings::hole3_color, kWrittenAtExit),
    intKey("import_set", "hole4_color", &Settings::hole4_color, kWrittenAtExit),
    intKey("other_set", "g_win_startx", &Settings::g_win_startx, kWrittenAtExit),
    intKey("other_set", "g_win_left", &Settings::g_win_left, kWrittenAtExit),
    intKey("other_set", "g_win_top", &Settings::g_win_top, kWrittenAtExit),
    intKey("other_set", "g_win_right", &Settings::g_win_right, kWrittenAtExit),
    intKey("other_set", "g_win_bottom", &Settings::g_win_bottom, kWrittenAtExit),
    intKey("other_set", "autosave_s", &Settings::autosave_s, kWrittenAtExit),
    flagKey("prj_type", "type", &Settings::type),
};

}  // namespace

// Empty text gives {-1}. Text with no '_', or one starting with '_', is parsed whole as one value.
// Otherwise each '_'-separated piece is parsed. Example: "3_0_2" gives {3, 0, 2}, and "5" gives
// {5}.
std::vector<int32_t> parseIndexTxt(const std::string& text) {
    if (text.empty())
        return {-1};
    size_t us = text.find('_');
    if (us == std::string::npos || us == 0)
        return {CIni::ParseInt(text, 0)};
    std::vector<int32_t> parts;
    size_t start = 0;
    while (true) {
        size_t next = text.find('_', start);
        // On the last piece `next` is npos. substr clamps the too-large length to the end of the
        // text.
        parts.push_back(CIni::ParseInt(text.substr(start, next - start), 0));
        if (next == std::string::npos)
            break;
        start = next + 1;
    }
    return parts;
}

// The pieces are joined with '_', so {3, 0, 2} gives "3_0_2", and an empty list gives "".
std::string formatIndexTxt(const std::vector<int32_t>& parts) {
    std::string out;
    for (size_t i = 0; i < parts.size(); ++i) {
        if (i)
            out += '_';
        out += std::to_string(parts[i]);
    }
    return out;
}

// A default-constructed Settings supplies the values. plt_unit is not reset and keeps its current
// value.
void Settings::resetImportDefaults() {
    Settings d;
    combine_line = d.combine_line;
    auto_group = d.auto_group;
    dxf_txt = d.dxf_txt;
    pre_deal = d.pre_deal;
    deal_inout = d.deal_inout;
    deal_hole = d.deal_hole;
    out_color = d.out_color;
    in_color = d.in_color;
    txt_color = d.txt_color;
    hole1_color = d.hole1_color;
    hole2_color = d.hole2_color;
    hole3_color = d.hole3_color;
    hole4_color = d.hole4_color;
}

// Every table key is read from one parsed document. A missing key, or a missing file, gives the
// default-constructed value, not the value held before the call.
void Settings::load(const std::string& path) {
    IniDocument doc = IniDocument::load(path);
    Reader r{doc};
    const Settings d;
    for (const Key& k : kKeys) {
        switch (k.kind) {
        case Key::Integer:
            this->*k.integer = r.integer(k.section, k.name, d.*k.integer);
            break;
        case Key::Flag:
            this->*k.integer = r.flag(k.section, k.name, d.*k.integer);
            break;
        case Key::Real:
            this->*k.real = r.real(k.section, k.name, d.*k.real);
            break;
        case Key::Text:
            this->*k.text = r.text(k.section, k.name, d.*k.text);
            break;
        }
    }
    // This is derived after the table loop, because index_txt is only read there.
    chosenParts = parseIndexTxt(index_txt);

    recentFiles.clear();
    // At most 64 entries are read. Empty names and names that are not existing regular files are
    // skipped, so the list can be shorter than `count`.
    int32_t count = r.integer("recent_file", "count", 0);
    for (int32_t i = 0; i < count && i < 64; ++i) {
        std::string f = r.text("recent_file", std::to_string(i).c_str(), "");
        std::error_code ec;
        if (!f.empty() && std::filesystem::is_regular_file(f, ec))
            recentFiles.push_back(f);
    }
}

// Loading the file first keeps the other keys it holds. The method is non-const because index_txt
// is refreshed from chosenParts; when chosenParts is empty, the stored index_txt is left as it is.
bool Settings::saveDxfNamingKeys(const std::string& path) {
    IniDocument doc = IniDocument::load(path);
    if (!doc.writable())
        return settingsWriteFailed(path);
    const char* s = "layout_set";
    setInt(doc, s, "txt_type", txt_type);
    setInt(doc, s, "dat_name", dat_name ? 1 : 0);
    doc.setValue(s, "split_ch", split_ch);
    setInt(doc, s, "txt_clr", txt_clr);
    if (!chosenParts.empty()) {
        index_txt = formatIndexTxt(chosenParts);
        doc.setValue(s, "index_txt", index_txt);
    }
    // settingsWriteFailed is called only when the save fails, and its result then becomes the
    // return value.
    return doc.save(path) || settingsWriteFailed(path);
}

// Only keys marked writtenAtExit are written, in table order, into the existing document. Flags
// are written as 0 or 1, and the last branch covers Integer keys only.
bool Settings::saveExitGroup(const std::string& path) const {
    IniDocument doc = IniDocument::load(path);
    if (!doc.writable())
        return settingsWriteFailed(path);
    for (const Key& k : kKeys) {
        if (!k.writtenAtExit)
            continue;
        if (k.kind == Key::Real)
            setReal(doc, k.section, k.name, this->*k.real);
        else if (k.kind == Key::Flag)
            setInt(doc, k.section, k.name, this->*k.integer ? 1 : 0);
        else
            setInt(doc, k.section, k.name, this->*k.integer);
    }
    return doc.save(path) || settingsWriteFailed(path);
}

}  // namespace plaquet
