/*
 * Paints a rounded button by hand from one Options record. The widget is larger than the visible
 * box by a margin on the right and at the bottom that holds the shadow; boxRect() takes that
 * margin off again, and painting, fitting and eliding the label work inside it. Colours are looked
 * up from the style and the enabled state when painting, so a new style needs a repaint but no new
 * layout.
 */
#include "small_button.h"

#include "theme.h"

#include <QHBoxLayout>
#include <QPainter>

namespace quelby {

// The values stand in the order of Colors: fill, disabled fill, label. A disabled fill is the fill
// at half opacity, except that red and payRed name a colour of their own and none stays
// transparent.
SmallButton::Colors SmallButton::colors(BtnStyle style)
{
    const auto faded = [](const QColor &c) { return Theme::withOpacity(c, 0.5); };
    switch (style) {
    case BtnStyle::green:
        return {Theme::paleGreen, faded(Theme::paleGreen), Theme::navy};
    case BtnStyle::white:
        return {Qt::white, faded(Qt::white), Theme::darkGrey};
    case BtnStyle::violet:
        return {Theme::violet, faded(Theme::violet), Qt::white};
    case BtnStyle::yellow:
        return {Theme::yellow, faded(Theme::yellow), Qt::white};
    case BtnStyle::red:
        return {Theme::red, Theme::redLight, Qt::white};
    case BtnStyle::payRed:
        return {Theme::red, Theme::payRedDisabled, Qt::white};
    case BtnStyle::grey:
        return {Theme::grey, faded(Theme::grey), Qt::white};
    case BtnStyle::main:
        return {Theme::main, faded(Theme::main), Qt::white};
    case BtnStyle::none:
        return {Qt::transparent, Qt::transparent, Theme::darkGrey};
    }
    return {};
}

SmallButton::SmallButton(Options options, QWidget *parent)
    : QAbstractButton(parent)
    , _options(std::move(options))
{
    // From here on text() is what gets measured and drawn, not _options.text.
    setText(_options.text);
    setCursor(Qt::PointingHandCursor);
    setFont(Theme::font(_options.fontSize));
    setEnabled(!_options.disabled);
    // The action is looked up at the click, so setAction() takes effect without a new connection.
    connect(this, &QAbstractButton::clicked, this, [this] {
        if (_options.action)
            _options.action();
    });
    if (_options.child) {
        _child = _options.child;
        // Clicks on the child have to reach the button beneath it, or they would not press it.
        _child->setAttribute(Qt::WA_TransparentForMouseEvents);
        auto *layout = new QHBoxLayout(this);
        layout->addWidget(_child);
    }
    updateSizing();
}

void SmallButton::updateSizing()
{
    const int margin = shadowMargin();
    // The shadow margin is added on the right and at the bottom only, which centres the child in
    // the box rather than in the whole widget.
    if (auto *layout = this->layout())
        layout->setContentsMargins(sideSpace(), 0, sideSpace() + margin, margin);
    if (_options.width)
        setFixedWidth(*_options.width + margin);
    // With a width of 100, the default height of 48 and a shadow, the margin is 3 + 1 = 4: the
    // widget is 104 by 52 and the box stays 100 by 48.
    setFixedHeight(_options.height + margin);
    setSizePolicy(_options.width ? QSizePolicy::Fixed : QSizePolicy::Preferred, QSizePolicy::Fixed);
    updateGeometry();
    update();
}

void SmallButton::setButtonStyle(BtnStyle style)
{
    _options.style = style;
    update();
}

// The painting code asks isEnabled(), so the option alone would change nothing; it is kept in step
// for readers of options().
void SmallButton::setDisabledFlag(bool disabled)
{
    _options.disabled = disabled;
    setEnabled(!disabled);
    update();
}

QColor SmallButton::fillColor() const
{
    const Colors c = colors(_options.style);
    return isEnabled() ? c.fill : c.disabledFill;
}

// White, and green without strongBorder, have a fixed border colour that stays the same when
// disabled. Other styles take the current fill, so their border blends into the box and changes
// with it.
QColor SmallButton::borderColor() const
{
    if (_options.style == BtnStyle::white)
        return Theme::grey;
    if (_options.style == BtnStyle::green && !_options.strongBorder)
        return Theme::greenBorder;
    return fillColor();
}

QColor SmallButton::labelColor() const
{
    const QColor label = colors(_options.style).label;
    return isEnabled() ? label : Theme::withOpacity(label, 0.5);
}

QColor SmallButton::shadowColor() const
{
    if (_options.noShadow)
        return {};
    // The enabled fill is the base in both states; disabling only lowers the opacity from 0.5 to
    // 0.1.
    return Theme::withOpacity(colors(_options.style).fill, isEnabled() ? 0.5 : 0.1);
}

QRect SmallButton::boxRect() const
{
    const int margin = shadowMargin();
    return rect().adjusted(0, 0, -margin, -margin);
}

QSize SmallButton::sizeHint() const
{
    const int margin = shadowMargin();
    int width = 0;
    if (_options.width)
        width = *_options.width;
    else if (_child)
        width = _child->sizeHint().width() + 2 * sideSpace();
    else
        width = fontMetrics().horizontalAdvance(text()) + 2 * sideSpace() + 2;
    return {width + margin, _options.height + margin};
}

QSize SmallButton::minimumSizeHint() const
{
    const int margin = shadowMargin();
    // Without a fixed width the button may shrink below its label, down to about one line height
    // between the side spaces; the label is then elided.
    const int width = _options.width ? *_options.width : 2 * sideSpace() + fontMetrics().height();
    return {width + margin, _options.height + margin};
}

void SmallButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The half-pixel inset puts the middle of the one-pixel border on pixel centres, which keeps
    // it sharp under antialiasing and inside the box.
    const QRectF box = QRectF(boxRect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const qreal radius = _options.radius;
    if (const QColor shadow = shadowColor(); shadow.isValid() && shadow.alpha() > 0) {
        // One shadow, 3 right and 3 down, with a one-pixel soft edge.
        painter.setPen(Qt::NoPen);
        painter.setBrush(Theme::withOpacity(shadow, 0.5));
        painter.drawRoundedRect(
            box.translated(kShadowOffset, kShadowOffset).adjusted(-0.5, -0.5, 0.5, 0.5), radius, radius);
        painter.setBrush(shadow);
        painter.drawRoundedRect(box.translated(kShadowOffset, kShadowOffset), radius, radius);
    }
    painter.setPen(QPen(borderColor(), 1));
    painter.setBrush(fillColor());
    painter.drawRoundedRect(box, radius, radius);
    if (_child)
        return;
    const QRect textRect = boxRect().adjusted(sideSpace(), 0, -sideSpace(), 0);
    painter.setPen(labelColor());
    painter.setFont(labelFont());
    painter.drawText(textRect, Qt::AlignCenter, shownLabel());
}

QFont SmallButton::labelFont() const
{
    if (_options.smallestFontSize <= 0)
        return font();
    return Theme::fitted(font(), text(), boxRect().width() - 2 * sideSpace(), _options.smallestFontSize);
}

QString SmallButton::shownLabel() const
{
    // The room is measured with the font that labelFont() has already fitted, so letters are cut
    // only when that font is still too wide. A box of 120 with side space 16 leaves 88.
    const int room = boxRect().width() - 2 * sideSpace();
    return QFontMetrics(labelFont()).elidedText(text(), Qt::ElideRight, room);
}

} // namespace quelby
