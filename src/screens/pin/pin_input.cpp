/*
 * Paints the progress of a PIN entry without showing its characters. PinInput compares each
 * square's index with the entry's length and passes on just a filled flag, and each PinDigit
 * repaints itself when its flag changes. The digits themselves are not stored here.
 */
#include "screens/pin/pin_input.h"

#include "widget/theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPen>
#include <QVBoxLayout>

namespace quelby {

PinDigit::PinDigit(QWidget *parent)
    : QWidget(parent)
{
    setFixedSize(kSide, kSide);
}

void PinDigit::setFilled(bool filled)
{
    // setPin() addresses all squares on each change, so this check limits repainting to those that
    // differ.
    if (filled == _filled)
        return;
    _filled = filled;
    update();
}

void PinDigit::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // An empty square is outlined: the narrow page has the keypad's pale
    // colour behind it and would swallow a bare one.
    painter.setPen(_filled ? QPen(Qt::NoPen) : QPen(QColor(0xB9, 0xBE, 0xBD), 1));
    painter.setBrush(_filled ? Theme::red : Theme::background);
    // The half-pixel inset keeps the 1-pixel outline inside the widget: it is centred on the edge
    // at 0.5 and so covers 0 to 1.
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 3, 3);
}

PinInput::PinInput(QWidget *parent)
    : QWidget(parent)
    , _title(Theme::label(QString(), 20, Theme::text, QFont::Medium))
{
    _title->setAlignment(Qt::AlignCenter);
    _title->setWordWrap(true);
    // 15 pixels of space above and below the title.
    _title->setContentsMargins(0, 15, 0, 15);
    // A hidden label takes no room in the layout, so an entry without a title starts with its
    // squares; setTitle() shows the label once there is text.
    _title->hide();

    auto *row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    row->addStretch();
    for (int i = 0; i < kDigits; ++i) {
        auto *digit = new PinDigit;
        _digits.append(digit);
        row->addWidget(digit);
    }
    row->addStretch();

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(_title);
    layout->addLayout(row);
}

void PinInput::setTitle(const QString &title)
{
    _title->setText(title);
    _title->setVisible(!title.isEmpty());
}

void PinInput::setPin(const QString &pin)
{
    // With an entry of 2 characters, squares 0 and 1 are filled and 2 and 3 emptied. An entry
    // longer than the row simply fills all of it.
    for (int i = 0; i < _digits.size(); ++i)
        _digits.at(i)->setFilled(i < pin.size());
}

int PinInput::filledCount() const
{
    return int(
        std::count_if(_digits.cbegin(), _digits.cend(), [](const PinDigit *d) { return d->filled(); }));
}

} // namespace quelby
