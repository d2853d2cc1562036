// The export-and-cut panel: the question, the placed-pieces check and the
// five-second pause between presses.
#include "io/ui/CTransFormDlg.h"
#include "settings/LanguageTable.h"

#include "../../WidgetFind.h"

#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

using namespace plaquet;

namespace {
const LanguageTable kTexts; // empty: ids stand for the texts
}
using namespace std::chrono_literals;

// The clock, the question and the placed-pieces check are replaced by lambdas, so presses can be
// timed and answered without waiting.
TEST(CTransFormDlg, PressesAskConfirmAndPauseFiveSeconds) {
    CTransFormDlg panel(kTexts);
    panel.show();
    auto* button = test::byControlId<QPushButton>(&panel, 1046);
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(textId(button), 143);

    const auto t0 = ExportGuard::Clock::now();
    ExportGuard::Clock::duration at{};
    bool answer = true, placed = true;
    int asked = 0;
    // The panel reads time only through now, so setting at moves its clock.
    panel.now = [&] { return t0 + at; };
    panel.confirm = [&] { return ++asked, answer; };
    panel.hasPlacedPieces = [&] { return placed; };
    QSignalSpy requested(&panel, &CTransFormDlg::exportAndCutRequested);

    struct Press {
        const char* what;
        std::chrono::milliseconds at;
        bool answer, placed;
        bool asks, requests;
    } presses[] = {
        {"first press of the run", 0ms, true, true, true, true},
        {"within 5 s of the confirmed export", 4900ms, true, true, false, false},
        {"5 s after it", 5000ms, false, true, true, false},
        {"nothing placed: no export, no restart", 5100ms, true, false, true, false},
        {"a No and nothing placed left the pause alone", 5200ms, true, true, true, true},
        {"pause restarted by that export", 9000ms, true, true, false, false},
        {"and over again", 10200ms, true, true, true, true},
    };
    // Trace: the confirmed export at 0 ms blocks 4900 ms. At 5000 ms the user is asked but answers
    // No, and at 5100 ms nothing is placed, so neither restarts the pause. The export at 5200 ms
    // blocks 9000 ms (3.8 s later). At 10200 ms, exactly 5 s after it, the export is allowed
    // again.
    for (const auto& p : presses) {
        at = p.at;
        answer = p.answer;
        placed = p.placed;
        int askedBefore = asked;
        qsizetype requestsBefore = requested.size();
        QTest::mouseClick(button, Qt::LeftButton);
        EXPECT_EQ(asked - askedBefore, p.asks ? 1 : 0) << p.what;
        EXPECT_EQ(requested.size() - requestsBefore, p.requests ? 1 : 0) << p.what;
    }
}
