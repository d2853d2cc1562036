// Scroll-bar actions of the library panels turned into the layout's own
// steps; Qt's step is overridden before the bar takes its new value.
#include "workspace/ui/LibraryScrollBars.h"

#include <QAbstractScrollArea>
#include <QScrollBar>

#include <algorithm>
#include <optional>

namespace plaquet {

namespace {

std::optional<ScrollAction> actionOf(int sliderAction) {
    switch (sliderAction) {
    case QAbstractSlider::SliderSingleStepSub:
        return ScrollAction::LineBack;
    case QAbstractSlider::SliderSingleStepAdd:
        return ScrollAction::LineForward;
    case QAbstractSlider::SliderPageStepSub:
        return ScrollAction::PageBack;
    case QAbstractSlider::SliderPageStepAdd:
        return ScrollAction::PageForward;
    case QAbstractSlider::SliderToMinimum:
        return ScrollAction::ToStart;
    case QAbstractSlider::SliderToMaximum:
        return ScrollAction::ToEnd;
    default:
        return std::nullopt; // thumb dragging moves directly
    }
}

void connectSteps(QObject* owner, QScrollBar* bar, const ScrollAxis& axis, ScrollSteps steps) {
    bar->setSingleStep(steps.line);
    // The bar has already taken Qt's step into its slider position but not
    // yet into its value, which the layout's position still equals.
    QObject::connect(bar, &QScrollBar::actionTriggered, owner, [bar, &axis, steps](int action) {
        if (const std::optional<ScrollAction> a = actionOf(action))
            bar->setSliderPosition(axis.positionAfter(*a, steps));
    });
}

} // namespace

LibraryScrollBars::LibraryScrollBars(QAbstractScrollArea& area, LibraryLayout& layout,
                                     ScrollSteps horizontal, ScrollSteps vertical)
    : QObject(&area), mArea(area), mLayout(layout) {
    connectSteps(this, area.horizontalScrollBar(), mLayout.horizontal, horizontal);
    connectSteps(this, area.verticalScrollBar(), mLayout.vertical, vertical);
}

void LibraryScrollBars::sync() {
    mSyncing = true;
    QScrollBar* h = mArea.horizontalScrollBar();
    QScrollBar* v = mArea.verticalScrollBar();
    h->setRange(0, mLayout.horizontal.maxPosition());
    h->setPageStep(std::max(mLayout.horizontal.page, 1));
    h->setValue(mLayout.horizontal.position);
    v->setRange(0, mLayout.vertical.maxPosition());
    v->setPageStep(std::max(mLayout.vertical.page, 1));
    v->setValue(mLayout.vertical.position);
    mSyncing = false;
}

bool LibraryScrollBars::follow() {
    if (mSyncing)
        return false;
    const bool h = mLayout.horizontal.scrollTo(mArea.horizontalScrollBar()->value());
    const bool v = mLayout.vertical.scrollTo(mArea.verticalScrollBar()->value());
    return h || v;
}

bool LibraryScrollBars::resized() {
    if (!mLayout.setClientSize(mArea.viewport()->width(), mArea.viewport()->height()))
        return false;
    sync();
    return true;
}

} // namespace plaquet
