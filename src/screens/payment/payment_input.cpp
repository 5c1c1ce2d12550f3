/*
 * Puts one amount field together from a box and two small notes in its caption row, and keeps the
 * margins around it in step with the window. The margins depend on the window's width, the field's
 * position and the compact flag. A width change and a change of the compact flag both end in
 * applyWide, which sets all four margins anew.
 */
#include "screens/payment/payment_input.h"

#include "screens/payment/amount_box.h"
#include "widget/theme.h"
#include "widget/wide_watcher.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>
#include <QVBoxLayout>

namespace quelby {

namespace {
constexpr int kBelow = 12;
constexpr int kSideWide = 40;
constexpr int kSideNarrow = 47;
constexpr int kCompactFirst = 10;
constexpr int kCompactGap = 4;
} // namespace

PaymentInput::PaymentInput(Options options, QWidget *parent)
    : QWidget(parent)
    , _autofocus(options.autofocus)
    , _position(options.position)
{
    _box = new AmountBox(
        options.label, options.readOnly, options.inactive, options.controller, std::move(options.onFocus));
    _note = Theme::label(options.note, 13, Theme::darkGrey);
    _changeNote = Theme::label(options.changeNote, 13, Theme::red);
    _note->setVisible(!options.note.isEmpty());
    _changeNote->setVisible(!options.changeNote.isEmpty());
    _box->captionRow()->addWidget(_note);
    _box->captionRow()->addWidget(_changeNote);

    auto *column = new QVBoxLayout(this);
    column->setSpacing(0);
    column->addWidget(_box);
    _wide = new WideWatcher(this);
    connect(_wide, &WideWatcher::wideChanged, this, &PaymentInput::applyWide);
    // Sets the first margins. applyWide goes through layout(), so the column has to be installed
    // on this widget before.
    applyWide(_wide->wide());
}

int PaymentInput::spaceAbove(PaymentInputPosition position)
{
    return (position == PaymentInputPosition::single || position == PaymentInputPosition::top) ? 35 : 12;
}

void PaymentInput::setNote(const QString &note)
{
    _note->setText(note);
    _note->setVisible(!note.isEmpty());
}

void PaymentInput::setChangeNote(const QString &changeNote)
{
    _changeNote->setText(changeNote);
    _changeNote->setVisible(!changeNote.isEmpty());
}

void PaymentInput::setCompact(bool compact)
{
    // Without a change the box keeps its height untouched and the margins are not laid out again.
    if (compact == _compact)
        return;
    _compact = compact;
    _box->setFixedHeight(compact ? AmountBox::kCompactHeight : AmountBox::kHeight);
    applyWide(_wide->wide());
}

void PaymentInput::applyWide(bool wide)
{
    const int side = wide ? kSideWide : kSideNarrow;
    if (_compact) {
        // In a narrow window a compact middle field gets 47, 4, 47, 4 (left, top, right, bottom)
        // and a compact top one has 10 above. Not compact, the middle field gets 47, 12, 47, 12.
        const bool first
            = _position == PaymentInputPosition::single || _position == PaymentInputPosition::top;
        layout()->setContentsMargins(side, first ? kCompactFirst : kCompactGap, side, kCompactGap);
        return;
    }
    layout()->setContentsMargins(side, spaceAbove(_position), side, kBelow);
}

void PaymentInput::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Focus is taken on the first show only, so showing the field again does not pull it away from
    // another one.
    if (_autofocus && !_focusedOnce) {
        _focusedOnce = true;
        _box->edit()->setFocus(Qt::OtherFocusReason);
    }
}

} // namespace quelby
