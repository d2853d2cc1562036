// Filter lists converted for Qt's file dialogs.
#include "settings/FileFilter.h"

#include <gtest/gtest.h>

namespace plaquet {
namespace {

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

} // namespace
} // namespace plaquet
