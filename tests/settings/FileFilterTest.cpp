// Filter lists converted for Qt's file dialogs.
#include "settings/FileFilter.h"
#include "settings/LanguageTable.h"

#include <gtest/gtest.h>

namespace plaquet {
namespace {

// Each "label|patterns" pair becomes one Qt filter, and pairs are joined by ";;". Semicolons
// between patterns become blanks. A label without its own parenthesised patterns gets "
// (patterns)" appended. Empty text, or a label with no bar, gives an empty filter.
TEST(FileFilter, BarListsBecomeQtFilters) {
    struct Case {
        const char* bar;
        const char* qt;
    };
    for (const Case& c : {
             Case{"PLQ file(*.PLQ)|*.PLQ||", "PLQ file(*.PLQ)"},
             Case{"PLQ file(*.PLQ)|*.PLQ|ZRPRJ Files(*.ZRPRJ)|*.ZRPRJ||",
                  "PLQ file(*.PLQ);;ZRPRJ Files(*.ZRPRJ)"},
             Case{"Supported file(*.plq;*.zrprj)|*.plq;*.zrprj|", "Supported file(*.plq *.zrprj)"},
             Case{"Drawings|*.dxf;*.plt;*.ai||", "Drawings (*.dxf *.plt *.ai)"},
             Case{"", ""},
             Case{"Dangling text", ""},
         })
        EXPECT_EQ(qtFileFilter(c.bar), c.qt) << c.bar;
}

// "Supported file" is replaced by text 100344. A "<kind> file" or "<kind> Files" label becomes
// text 100345 with %1 set to the kind. Every label with patterns gains a blank before the
// parenthesis. Unknown labels and text without patterns are kept as they are.
TEST(FileFilter, LabelsFollowTheInterfaceLanguage) {
    LanguageTable chinese;
    chinese.add(100344, "支持的文件");
    chinese.add(100345, "%1 文件");
    struct Case {
        const char* qt;
        const char* local;
    };
    for (const Case& c : {
             Case{"PLQ file(*.PLQ *.plq);;ZRPRJ Files(*.ZRPRJ *.zrprj)",
                  "PLQ 文件 (*.PLQ *.plq);;ZRPRJ 文件 (*.ZRPRJ *.zrprj)"},
             Case{"Supported file(*.dxf *.plt *.ai)", "支持的文件 (*.dxf *.plt *.ai)"},
             Case{"Drawings (*.dxf)", "Drawings (*.dxf)"},
             Case{"file(*.x)", "file (*.x)"},
             Case{"No patterns", "No patterns"},
             Case{"", ""},
         })
        EXPECT_EQ(localFileFilter(c.qt, chinese), c.local) << c.qt;
    // A text without "%1" keeps the label rather than lose the kind.
    LanguageTable odd;
    // This text has no "%1", so the English label is kept and only the blank is added.
    odd.add(100345, "Files");
    EXPECT_EQ(localFileFilter("DXF file(*.dxf)", odd), "DXF file (*.dxf)");
}

} // namespace
} // namespace plaquet
