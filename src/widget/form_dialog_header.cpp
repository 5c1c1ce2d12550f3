/*
 * Lays out a fixed-height title bar by hand: resizeEvent places the title and the optional close
 * button whenever the width changes.
 */
#include "form_dialog_header.h"

#include "assets.h"
#include "theme.h"

#include <QLabel>
#include <QToolButton>

namespace quelby {

namespace {
constexpr int kCloseSide = 48;
constexpr qreal kRadius = 5;
} // namespace

FormDialogHeader::FormDialogHeader(
    const QString &title, int width, std::function<void()> close, QWidget *parent)
    : RoundedBox(Theme::paleGreen, kRadius, Corners::top, parent)
    , _width(width)
    , _title(Theme::label(title, 20, Theme::darkGrey, QFont::Normal, this))
{
    _title->setAlignment(Qt::AlignCenter);
    _title->setWordWrap(true);
    if (close) {
        _close = new QToolButton(this);
        _close->setAutoRaise(true);
        _close->setCursor(Qt::PointingHandCursor);
        _close->setIcon(Assets::icon(QStringLiteral("close"), QSize(24, 24), Theme::grey));
        _close->setIconSize(QSize(24, 24));
        _close->setFixedSize(kCloseSide, kCloseSide);
        connect(_close, &QToolButton::clicked, this, [close = std::move(close)] { close(); });
    }
    setFixedHeight(kHeight);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

QSize FormDialogHeader::sizeHint() const
{
    // Leaves 50 pixels of the window free: a width of 900 in an 800 wide window becomes 750.
    return {qMin(_width, window()->width() - 50), kHeight};
}

void FormDialogHeader::resizeEvent(QResizeEvent *event)
{
    RoundedBox::resizeEvent(event);
    // The same space is kept on both sides, though the button stands only at the right, so the
    // title stays centred. At width 400 it gets 304 pixels with a button and 368 without.
    const int side = _close ? kCloseSide : 16;
    // Two lines at the most.
    const int twoLines = 2 * _title->fontMetrics().lineSpacing();
    const int titleHeight = qMin(kHeight, twoLines);
    _title->setGeometry(side, (kHeight - titleHeight) / 2, qMax(0, width() - 2 * side), titleHeight);
    if (_close)
        _close->move(width() - kCloseSide - 4, 4);
}

} // namespace quelby
