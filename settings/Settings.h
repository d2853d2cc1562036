// Every key of layout_cfg.ini as process-wide values, with their defaults,
// and the load and save groups of the settings file.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace plaquet {

struct Settings {
    // [layout_set]
    double layout_dis = 0.1;
    int32_t topwin_width = 0;
    int32_t auto_mark = 1;
    int32_t keep_data = 0;
    int32_t mouse_offsetx = 0;
    int32_t mirr_type = 0;
    int32_t flag_export = 0;
    int32_t take_mat = 0;
    int32_t rect_clr = 0;
    int32_t same_cnt = 1;
    int32_t txt_type = 0;
    std::string split_ch = "#";
    int32_t dat_name = 0;
    int32_t txt_clr = 16711680;
    int32_t use_camera = 0;
    std::string index_txt;
    double rotate_ang1 = 10;
    double rotate_ang2 = 1;
    int32_t fill_part = 0;
    int32_t auto_leftright = 0;
    int32_t show_txt = 1;
    int32_t show_grid = 0;
    int32_t language = 0;
    int32_t min_app = 1;
    int32_t sort_name = 0;
    int32_t sort_area = 0;
    int32_t sort_size = 0;
    int32_t check_area = 0;
    double min_area = 10;
    /// "自动填充": time limit (seconds), least gap (mm) and the turns a
    /// drawing without turns of its own allows (degrees, "0,180").
    double autofill_s = 30;
    double autofill_gap = 2;
    std::string autofill_turns = "0,180";
    /// iconv name of the narrow code page of record texts; read, never written.
    std::string ansi_code_page = "GBK";

    // [mark_size]
    double mark_width = 2.5;
    double mark_height = 2.5;
    double mark_dis = 2;
    double mark_hdis = 4;
    int32_t mark_val = 40;
    int32_t mark_inner = 1;
    int32_t mark_half = 0;

    // [import_set]
    int32_t combine_line = 0;
    int32_t auto_group = 0;
    int32_t dxf_txt = 0;
    int32_t plt_unit = 1016;
    int32_t pre_deal = 0;
    int32_t deal_inout = 0;
    int32_t deal_hole = 0;
    int32_t out_color = 3499673;
    int32_t in_color = 8012577;
    int32_t txt_color = 5093108;
    int32_t hole1_color = 65535;
    int32_t hole2_color = 16711935;
    int32_t hole3_color = 16776960;
    int32_t hole4_color = 65280;

    // [other_set]
    int32_t g_win_startx = -1;
    int32_t g_win_left = 0;
    int32_t g_win_top = 0;
    int32_t g_win_right = 0;
    int32_t g_win_bottom = 0;
    /// Seconds between recovery copies of a changed project; 0 switches them off.
    int32_t autosave_s = 60;

    // [prj_type]
    int32_t type = 0;

    /// `index_txt` parsed: the chosen name parts; {-1} means the whole text.
    std::vector<int32_t> chosenParts{-1};
    /// [recent_file] entries that are non-empty and name existing files.
    std::vector<std::string> recentFiles;

    /// Reads every key (defaults for what is missing) from `path`.
    void load(const std::string& path);
    /// Writes `txt_type`, `dat_name`, `split_ch`, `txt_clr` and, when
    /// `chosenParts` is not empty, `index_txt` built from it. One atomic write.
    bool saveDxfNamingKeys(const std::string& path);
    /// Writes the exit group: all of [mark_size], [import_set] except
    /// `plt_unit`, and [other_set]. One atomic write.
    bool saveExitGroup(const std::string& path) const;

    /// Resets the import processing switches and colours to their defaults
    /// (done at start-up before the file is read).
    void resetImportDefaults();
};

/// `index_txt` to the list of chosen parts: empty gives {-1}; text with "_"
/// not at its start is split at "_"; anything else is one integer.
std::vector<int32_t> parseIndexTxt(const std::string& text);
/// The list back to text: "%d" then "_%d" for each further part.
std::string formatIndexTxt(const std::vector<int32_t>& parts);

}  // namespace plaquet
