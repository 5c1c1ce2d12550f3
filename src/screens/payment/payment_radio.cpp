/*
 * Paints one radio row for a close reason and reports a tap to its owner. The row does not change
 * its own mark: isChosen compares two values fixed at construction, so a new choice shows only on
 * rows built with the new groupValue.
 */
#include "screens/payment/payment_radio.h"

#include "widget/theme.h"

#include <QPainter>
#include <QPainterPath>

namespace quelby {

namespace {
constexpr int kBoxHeight = 56;
constexpr int kDot = 22;
} // namespace

PaymentRadio::PaymentRadio(Options options, bool wide, QWidget *parent)
    : QAbstractButton(parent)
    , _options(std::move(options))
    , _wide(wide)
{
    setText(_options.label);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFont(Theme::font(17));
    connect(this, &QAbstractButton::clicked, this, [this] {
        if (_options.onChanged)
            _options.onChanged(_options.value);
    });
}

QMargins PaymentRadio::space() const
{
    // The margins are part of the widget, so a tap on them counts as a tap on the row. A top row
    // in a wide window gets 40, 35, 40, 12.
    const int side = _wide ? 40 : 47;
    return QMargins(side, _options.position == PaymentRadioPosition::top ? 35 : 12, side,
        _options.position == PaymentRadioPosition::bottom ? 35 : 12);
}

QSize PaymentRadio::sizeHint() const
{
    const QMargins m = space();
    // A middle row in a wide window asks for 380 by 80, a top row in a narrow one for 394 by 103.
    return QSize(300 + m.left() + m.right(), kBoxHeight + m.top() + m.bottom());
}

void PaymentRadio::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Pulled in by 1 so that the 2-pixel border is not cut off at the edge.
    const QRectF box = QRectF(rect().marginsRemoved(space())).adjusted(1, 1, -1, -1);
    p.setPen(QPen(isChosen() ? Theme::text : Qt::white, 2));
    p.setBrush(Qt::white);
    p.drawRoundedRect(box, 10, 10);
    const QRectF dot(box.left() + 16, box.center().y() - kDot / 2.0, kDot, kDot);
    p.setPen(QPen(isChosen() ? Theme::red : Theme::grey, 2));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(dot);
    if (isChosen()) {
        p.setPen(Qt::NoPen);
        p.setBrush(Theme::red);
        p.drawEllipse(dot.adjusted(5, 5, -5, -5));
    }
    p.setPen(Theme::text);
    p.setFont(font());
    // The text starts 52 pixels into the box, 14 past the ring.
    const QRectF label = box.adjusted(16 + kDot + 14, 0, -12, 0);
    p.drawText(label, Qt::AlignVCenter | Qt::AlignLeft | Qt::TextWordWrap, text());
}

} // namespace quelby
