// Piece properties panel widgets; every decision is in PiecePropertyEditor.
#include "CPartPropertyDlg.h"
#include "settings/MessageTexts.h"

#include "settings/LanguageTable.h"
#include "platform/qt/TextIds.h"

#include <QApplication>
#include <QCheckBox>
#include <QEvent>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace plaquet {

namespace {
QLabel* label(int controlId, int textId) {
    auto* l = new QLabel;
    l->setObjectName(QString::number(controlId));
    setTextId(l, textId);
    return l;
}
} // namespace

std::function<void(QWidget*, const QString&, const QString&)> CPartPropertyDlg::showMessage =
    [](QWidget* parent, const QString& caption, const QString& message) {
        QMessageBox::information(parent, caption, message);
    };

// mEditor is built in the initialiser list before any widget exists. Every handler connected below
// calls into it, and the closing showFields() reads its fields. mEditor is declared before mTexts,
// so the initialisation order matches the list.
CPartPropertyDlg::CPartPropertyDlg(Project& project, Settings& settings, std::string settingsPath,
                                   const LanguageTable& texts, QWidget* parent)
    : QWidget(parent), mEditor(project, settings, std::move(settingsPath)), mTexts(texts) {
    auto* grid = new QGridLayout;
    grid->addWidget(label(1017, 1017), 0, 0);
    // Name and size each span grid columns 1 and 2, the same two columns the left and right counts
    // take in the rows below.
    grid->addWidget(mName = addEdit(1002, Field::Name), 0, 1, 1, 2);
    grid->addWidget(label(1076, 1076), 1, 0);
    grid->addWidget(mSize = addEdit(1044, Field::Size), 1, 1, 1, 2);
    grid->addWidget(label(1020, 1020), 2, 1);
    grid->addWidget(label(1021, 1021), 2, 2);

    // Puts an edit and an up/down arrow pair into one margin-free box. Both arrows get upId, and
    // addSpin tells them apart by an "up" or "down" suffix on the object name. showFields finds
    // the planned arrows by that prefix.
    auto withSpin = [&](QLineEdit* edit, int upId) {
        auto* box = new QWidget;
        auto* line = new QHBoxLayout(box);
        line->setContentsMargins(0, 0, 0, 0);
        line->setSpacing(0);
        line->addWidget(edit);
        auto* arrows = new QVBoxLayout;
        arrows->setSpacing(0);
        arrows->addWidget(addSpin(upId, edit, +1));
        arrows->addWidget(addSpin(upId, edit, -1));
        line->addLayout(arrows);
        box->setObjectName(QString::number(upId));
        return box;
    };
    grid->addWidget(label(1018, textid::kPlannedCount), 3, 0);
    mLeftPlanned = addEdit(1003, Field::LeftPlanned);
    mRightPlanned = addEdit(1005, Field::RightPlanned);
    grid->addWidget(withSpin(mLeftPlanned, 1108), 3, 1);
    grid->addWidget(withSpin(mRightPlanned, 1110), 3, 2);
    grid->addWidget(label(1019, textid::kCompletedCount), 4, 0);
    mLeftCompleted = addEdit(1004, Field::LeftCompleted);
    mRightCompleted = addEdit(1006, Field::RightCompleted);
    // The two completed boxes are kept so that showFields can enable or disable their arrows
    // together with the completed lock.
    grid->addWidget(mCompletedSpins[0] = withSpin(mLeftCompleted, 1109), 4, 1);
    grid->addWidget(mCompletedSpins[1] = withSpin(mRightCompleted, 1111), 4, 2);
    // Unlocking only lifts the editor's lock. showFields then turns the completed fields and their
    // arrows editable; nothing is emitted, because no record changed.
    auto* unlock = new QPushButton;
    setTextId(unlock, 1114);
    grid->addWidget(unlock, 4, 3);
    grid->addWidget(label(1130, 1130), 5, 0);
    // Remaining counts are display-only. They are not made through addEdit, so no textChanged
    // handler sends them to the editor.
    mLeftRemaining = new QLineEdit;
    mLeftRemaining->setObjectName("1112");
    mLeftRemaining->setReadOnly(true);
    mRightRemaining = new QLineEdit;
    mRightRemaining->setObjectName("1113");
    mRightRemaining->setReadOnly(true);
    grid->addWidget(mLeftRemaining, 5, 1);
    grid->addWidget(mRightRemaining, 5, 2);

    mSameCount = new QCheckBox;
    setTextId(mSameCount, 1132);
    // The check box starts from settings.same_cnt, where any nonzero value means on. A click goes
    // only to setSameCount: no redisplay and no piecesChanged, unlike the foot and radio handlers.
    mSameCount->setChecked(settings.same_cnt != 0);
    mFoot = new QCheckBox;
    setTextId(mFoot, 1015);
    mThisPiece = new QRadioButton;
    mThisPiece->setObjectName("1054");
    setTextId(mThisPiece, textid::kApplyToPiece);
    mGroup = new QRadioButton;
    mGroup->setObjectName("1055");
    setTextId(mGroup, textid::kApplyToDrawing);
    // Only the starting state; showFields at the end replaces it with the editor's applyToGroup.
    mThisPiece->setChecked(true);

    auto* box = new QVBoxLayout(this);
    box->addLayout(grid);
    box->addWidget(mSameCount);
    box->addWidget(mFoot);
    box->addWidget(mThisPiece);
    box->addWidget(mGroup);
    box->addStretch();

    // Name and size are settled only when editing ends, on Return or focus loss. Each keystroke
    // still reaches the editor through addEdit's textChanged handler.
    for (QLineEdit* e : {mName, mSize})
        connect(e, &QLineEdit::editingFinished, this, &CPartPropertyDlg::settleName);
    connect(unlock, &QPushButton::clicked, this, [this] {
        mEditor.unlockCompleted();
        showFields();
    });
    connect(mSameCount, &QCheckBox::clicked, this, [this](bool on) { mEditor.setSameCount(on); });
    // The editor calls return whether quantity records changed; changed() redisplays and signals
    // the library only in that case.
    connect(mFoot, &QCheckBox::clicked, this, [this](bool on) { changed(mEditor.setFootOn(on)); });
    connect(mThisPiece, &QRadioButton::clicked, this,
            [this] { changed(mEditor.setApplyToGroup(false)); });
    connect(mGroup, &QRadioButton::clicked, this,
            [this] { changed(mEditor.setApplyToGroup(true)); });

    applyTexts(this, 141, [&texts](int id) { return QString::fromStdString(texts.text(id)); });
    // Every child is filtered and mouse-tracked so that a move over any child, not only over the
    // bare panel, reaches eventFilter. Children made after this loop would not be watched.
    for (QWidget* w : findChildren<QWidget*>()) {
        w->installEventFilter(this);
        w->setMouseTracking(true);
    }
    installEventFilter(this);
    setMouseTracking(true);
    // mShowing is raised inside showFields, so filling the fields here does not go back into the
    // editor as typing.
    showFields();
}

// Each text change is sent to the editor for its field, then changed() redisplays. While
// showFields writes the fields (mShowing), the echo is dropped, otherwise the panel's own setText
// would count as an edit.
QLineEdit* CPartPropertyDlg::addEdit(int id, Field field) {
    auto* e = new QLineEdit;
    e->setObjectName(QString::number(id));
    connect(e, &QLineEdit::textChanged, this, [this, field](const QString& t) {
        if (!mShowing)
            changed(mEditor.edit(field, t.toStdString()));
    });
    return e;
}

QToolButton* CPartPropertyDlg::addSpin(int id, QLineEdit* edit, int delta) {
    auto* b = new QToolButton;
    b->setObjectName(QString::number(id) + (delta > 0 ? "up" : "down"));
    b->setArrowType(delta > 0 ? Qt::UpArrow : Qt::DownArrow);
    b->setFixedSize(16, 11);
    // The new text comes from PiecePropertyEditor::spin applied to the current text with +1 or -1.
    // setText then fires textChanged, so a spin goes through the same addEdit path as typing.
    connect(b, &QToolButton::clicked, this, [edit, delta] {
        edit->setText(
            QString::fromStdString(PiecePropertyEditor::spin(edit->text().toStdString(), delta)));
    });
    return b;
}

void CPartPropertyDlg::Refresh(const PiecePropertyEditor::PieceRefs& multiSelection) {
    // Settling first makes a pending name or size edit apply to the piece it was typed for, before
    // the editor switches to the new selection.
    settleName(); // an edit left by picking another piece ends here
    mEditor.refresh(multiSelection);
    showFields();
}

void CPartPropertyDlg::Clear() {
    // As in Refresh: a pending name or size edit is settled before the editor drops the piece.
    settleName();
    mEditor.clear();
    showFields();
}

void CPartPropertyDlg::settleName() {
    // A false return means nothing was refused. On true, the fields are redisplayed and the
    // library signalled before the message, so both already show the restored name while the modal
    // box is open.
    if (!mEditor.settleName())
        return;
    showFields();
    emit piecesChanged(); // the library shows the name it went back to
    showMessage(this, QString::fromStdString(mTexts.text(textid::kNotice)),
                QString::fromStdString(mTexts.text(textid::kDuplicateRectangle)));
}

void CPartPropertyDlg::changed(bool recordsChanged) {
    // Always redisplays, since one edit can change other fields such as the remaining counts; the
    // signal goes out only when records changed.
    showFields();
    if (recordsChanged)
        emit piecesChanged();
}

void CPartPropertyDlg::showFields() {
    const auto& f = mEditor.fields();
    mShowing = true;
    // Writes only when the text differs. While the user types, the editor returns the text already
    // in the edit, so that edit is not rewritten and keeps its cursor.
    auto set = [](QLineEdit* e, const std::string& s) {
        QString t = QString::fromStdString(s);
        if (e->text() != t)
            e->setText(t);
    };
    set(mName, f.name);
    set(mSize, f.size);
    // Red while the name and size typed are another piece's (not stored).
    for (QLineEdit* e : {mName, mSize}) {
        QPalette palette = e->palette();
        // Red when nameTaken; otherwise the application's default text colour for that widget, so
        // the colour returns once the clash is gone.
        palette.setColor(QPalette::Text, f.nameTaken
                                             ? QColor(200, 0, 0)
                                             : QApplication::palette(e).color(QPalette::Text));
        e->setPalette(palette);
    }
    set(mLeftPlanned, f.leftPlanned);
    set(mRightPlanned, f.rightPlanned);
    set(mLeftCompleted, f.leftCompleted);
    set(mRightCompleted, f.rightCompleted);
    set(mLeftRemaining, f.leftRemaining);
    set(mRightRemaining, f.rightRemaining);
    // With no piece shown there is nothing an edit could change: the fields
    // take no typing rather than drop it.
    const bool cleared = mEditor.mode() == PiecePropertyEditor::Mode::Cleared;
    for (QLineEdit* e : {mName, mSize, mLeftPlanned, mRightPlanned})
        e->setReadOnly(cleared);
    // Completed fields are read-only while locked or cleared. Their arrows are disabled under the
    // same rule, because an arrow sets the text directly and would get round read-only.
    mLeftCompleted->setReadOnly(f.completedLocked || cleared);
    mRightCompleted->setReadOnly(f.completedLocked || cleared);
    for (QWidget* spins : mCompletedSpins)
        for (QToolButton* b : spins->findChildren<QToolButton*>())
            b->setEnabled(!f.completedLocked && !cleared);
    // Planned arrows are found by the 1108 and 1110 name prefixes given in withSpin. They are
    // disabled only when cleared; the completed lock does not touch them.
    for (QToolButton* b : findChildren<QToolButton*>())
        if (b->objectName().startsWith("1108") || b->objectName().startsWith("1110"))
            b->setEnabled(!cleared);
    mFoot->setChecked(f.footOn);
    (f.applyToGroup ? mGroup : mThisPiece)->setChecked(true);
    mThisPiece->setEnabled(f.radiosEnabled);
    mGroup->setEnabled(f.radiosEnabled);
    mShowing = false;
}

bool CPartPropertyDlg::eventFilter(QObject* watched, QEvent* event) {
    // Enter and FocusIn always touch the editor and emit used. A move does so only while the
    // editor is not yet touched, so used is not emitted on every move. The base result is
    // returned, so no event is consumed.
    switch (event->type()) {
    case QEvent::Enter:
        mEditor.touch();
        emit used();
        break;
    case QEvent::MouseMove:
    case QEvent::HoverMove:
        if (!mEditor.touched()) {
            mEditor.touch();
            emit used();
        }
        break;
    case QEvent::FocusIn:
        // Reached with Tab, the panel takes typing as it does after the
        // pointer came over it: an edit is never dropped unseen.
        mEditor.touch();
        emit used();
        break;
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace plaquet
