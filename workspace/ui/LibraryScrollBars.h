// The two scroll bars of a library panel kept in step with its layout's
// scroll axes: the piece library and its projector twin share this handling
// (steps per axis, clamping, no feedback while the bars are being set).
#pragma once

#include "workspace/core/LibraryLayout.h"

#include <QObject>

class QAbstractScrollArea;

namespace plaquet {

class LibraryScrollBars : public QObject {
public:
    /// The bars of `area` step by `horizontal` and `vertical`; `layout` is
    /// the panel's own (both kept by reference).
    LibraryScrollBars(QAbstractScrollArea& area, LibraryLayout& layout, ScrollSteps horizontal,
                      ScrollSteps vertical);

    /// The layout's ranges, pages and positions go to the bars.
    void sync();
    /// The bars moved (the area's scrollContentsBy): the layout follows.
    /// False while `sync` sets the bars, or when nothing changed.
    bool follow();
    /// The viewport's size goes to the layout; true when it was taken (the
    /// positions are back at 0 and the bars synced).
    bool resized();

private:
    QAbstractScrollArea& mArea;
    LibraryLayout& mLayout;
    bool mSyncing = false;
};

} // namespace plaquet
