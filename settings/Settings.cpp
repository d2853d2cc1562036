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

}  // namespace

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
        parts.push_back(CIni::ParseInt(text.substr(start, next - start), 0));
        if (next == std::string::npos)
            break;
        start = next + 1;
    }
    return parts;
}

std::string formatIndexTxt(const std::vector<int32_t>& parts) {
    std::string out;
    for (size_t i = 0; i < parts.size(); ++i) {
        if (i)
            out += '_';
        out += std::to_string(parts[i]);
    }
    return out;
}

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

void Settings::load(const std::string& path) {
    IniDocument doc = IniDocument::load(path);
    Reader r{doc};
    const Settings d;
    const char* s = "layout_set";
    layout_dis = r.real(s, "layout_dis", d.layout_dis);
    topwin_width = r.integer(s, "topwin_width", d.topwin_width);
    auto_mark = r.flag(s, "auto_mark", d.auto_mark);
    keep_data = r.flag(s, "keep_data", d.keep_data);
    mouse_offsetx = r.integer(s, "mouse_offsetx", d.mouse_offsetx);
    mirr_type = r.integer(s, "mirr_type", d.mirr_type);
    flag_export = r.flag(s, "flag_export", d.flag_export);
    take_mat = r.integer(s, "take_mat", d.take_mat);
    rect_clr = r.integer(s, "rect_clr", d.rect_clr);
    same_cnt = r.flag(s, "same_cnt", d.same_cnt);
    txt_type = r.integer(s, "txt_type", d.txt_type);
    split_ch = r.text(s, "split_ch", d.split_ch);
    dat_name = r.flag(s, "dat_name", d.dat_name);
    txt_clr = r.integer(s, "txt_clr", d.txt_clr);
    use_camera = r.flag(s, "use_camera", d.use_camera);
    index_txt = r.text(s, "index_txt", d.index_txt);
    rotate_ang1 = r.real(s, "rotate_ang1", d.rotate_ang1);
    rotate_ang2 = r.real(s, "rotate_ang2", d.rotate_ang2);
    fill_part = r.flag(s, "fill_part", d.fill_part);
    auto_leftright = r.flag(s, "auto_leftright", d.auto_leftright);
    show_txt = r.flag(s, "show_txt", d.show_txt);
    show_grid = r.flag(s, "show_grid", d.show_grid);
    language = r.integer(s, "language", d.language);
    min_app = r.flag(s, "min_app", d.min_app);
    sort_name = r.flag(s, "sort_name", d.sort_name);
    sort_area = r.flag(s, "sort_area", d.sort_area);
    sort_size = r.flag(s, "sort_size", d.sort_size);
    check_area = r.flag(s, "check_area", d.check_area);
    min_area = r.real(s, "min_area", d.min_area);
    ansi_code_page = r.text(s, "ansi_code_page", d.ansi_code_page);
    chosenParts = parseIndexTxt(index_txt);

    s = "mark_size";
    mark_width = r.real(s, "mark_width", d.mark_width);
    mark_height = r.real(s, "mark_height", d.mark_height);
    mark_dis = r.real(s, "mark_dis", d.mark_dis);
    mark_hdis = r.real(s, "mark_hdis", d.mark_hdis);
    mark_val = r.integer(s, "mark_val", d.mark_val);
    mark_inner = r.flag(s, "mark_inner", d.mark_inner);
    mark_half = r.flag(s, "mark_half", d.mark_half);

    s = "import_set";
    combine_line = r.flag(s, "combine_line", d.combine_line);
    auto_group = r.flag(s, "auto_group", d.auto_group);
    dxf_txt = r.flag(s, "dxf_txt", d.dxf_txt);
    plt_unit = r.integer(s, "plt_unit", d.plt_unit);
    pre_deal = r.flag(s, "pre_deal", d.pre_deal);
    deal_inout = r.flag(s, "deal_inout", d.deal_inout);
    deal_hole = r.flag(s, "deal_hole", d.deal_hole);
    out_color = r.integer(s, "out_color", d.out_color);
    in_color = r.integer(s, "in_color", d.in_color);
    txt_color = r.integer(s, "txt_color", d.txt_color);
    hole1_color = r.integer(s, "hole1_color", d.hole1_color);
    hole2_color = r.integer(s, "hole2_color", d.hole2_color);
    hole3_color = r.integer(s, "hole3_color", d.hole3_color);
    hole4_color = r.integer(s, "hole4_color", d.hole4_color);

    s = "other_set";
    g_win_startx = r.integer(s, "g_win_startx", d.g_win_startx);
    g_win_left = r.integer(s, "g_win_left", d.g_win_left);
    g_win_top = r.integer(s, "g_win_top", d.g_win_top);
    g_win_right = r.integer(s, "g_win_right", d.g_win_right);
    g_win_bottom = r.integer(s, "g_win_bottom", d.g_win_bottom);
    autosave_s = r.integer(s, "autosave_s", d.autosave_s);

    type = r.flag("prj_type", "type", d.type);

    recentFiles.clear();
    int32_t count = r.integer("recent_file", "count", 0);
    for (int32_t i = 0; i < count && i < 64; ++i) {
        std::string f = r.text("recent_file", std::to_string(i).c_str(), "");
        std::error_code ec;
        if (!f.empty() && std::filesystem::is_regular_file(f, ec))
            recentFiles.push_back(f);
    }
}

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
    return doc.save(path) || settingsWriteFailed(path);
}

bool Settings::saveExitGroup(const std::string& path) const {
    IniDocument doc = IniDocument::load(path);
    if (!doc.writable())
        return settingsWriteFailed(path);
    const char* s = "mark_size";
    setReal(doc, s, "mark_width", mark_width);
    setReal(doc, s, "mark_height", mark_height);
    setReal(doc, s, "mark_dis", mark_dis);
    setReal(doc, s, "mark_hdis", mark_hdis);
    setInt(doc, s, "mark_val", mark_val);
    setInt(doc, s, "mark_inner", mark_inner ? 1 : 0);
    setInt(doc, s, "mark_half", mark_half ? 1 : 0);

    s = "import_set";
    setInt(doc, s, "combine_line", combine_line ? 1 : 0);
    setInt(doc, s, "auto_group", auto_group ? 1 : 0);
    setInt(doc, s, "dxf_txt", dxf_txt ? 1 : 0);
    setInt(doc, s, "pre_deal", pre_deal ? 1 : 0);
    setInt(doc, s, "deal_inout", deal_inout ? 1 : 0);
    setInt(doc, s, "deal_hole", deal_hole ? 1 : 0);
    setInt(doc, s, "out_color", out_color);
    setInt(doc, s, "in_color", in_color);
    setInt(doc, s, "txt_color", txt_color);
    setInt(doc, s, "hole1_color", hole1_color);
    setInt(doc, s, "hole2_color", hole2_color);
    setInt(doc, s, "hole3_color", hole3_color);
    setInt(doc, s, "hole4_color", hole4_color);

    s = "other_set";
    setInt(doc, s, "g_win_startx", g_win_startx);
    setInt(doc, s, "g_win_left", g_win_left);
    setInt(doc, s, "g_win_top", g_win_top);
    setInt(doc, s, "g_win_right", g_win_right);
    setInt(doc, s, "g_win_bottom", g_win_bottom);
    setInt(doc, s, "autosave_s", autosave_s);
    return doc.save(path) || settingsWriteFailed(path);
}

}  // namespace plaquet
