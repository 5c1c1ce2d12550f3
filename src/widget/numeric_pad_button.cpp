/*
 * Paints one key by hand and runs its action from the button's pressed signal. reacts() decides
 * both whether a press runs the action and whether the key lights up while held. Colours are
 * worked out from the flags at each paint, so the setters only store a flag and ask for a repaint.
 */
#include "numeric_pad_button.h"

#include "assets.h"
#include "theme.h"

#include <QFontMetricsF>
#include <QPainter>

namespace quelby {

namespace {
constexpr qreal kRadius = 8;
// Both the strip left free under the tile and the shift of the shadow, so the shadow ends at the
// widget's lower edge.
constexpr int kShadow = 2;
constexpr qreal kFit = 0.6;
constexpr qreal kDisabledOpacity = 0.5;
} // namespace

NumericPadButton::NumericPadButton(Options options, QWidget *parent)
    : QAbstractButton(parent)
    , _options(std::move(options))
{
    setText(_options.text);
    // Without this a tap could take the keyboard focus away from the field being edited.
    setFocusPolicy(Qt::NoFocus);
    setCursor(_options.disabled ? Qt::ArrowCursor : Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    connect(this, &QAbstractButton::pressed, this, [this] {
        if (reacts())
            _options.onTap();
    });
}

void NumericPadButton::setDisabledFlag(bool disabled)
{
    // This flag is separate from QWidget::setEnabled: the button still emits pressed, and reacts()
    // holds the action back.
    if (disabled == _options.disabled)
        return;
    _options.disabled = disabled;
    setCursor(disabled ? Qt::ArrowCursor : Qt::PointingHandCursor);
    update();
}

void NumericPadButton::setSelectedFlag(bool selected)
{
    if (selected == _options.selected)
        return;
    _options.selected = selected;
    update();
}

QColor NumericPadButton::fillColor() const
{
    // Disabled wins over selected: a key with both flags gets the half-transparent background, not
    // the red.
    QColor fill = (_options.selected && !_options.disabled) ? Theme::red : Theme::background;
    if (_options.disabled)
        fill = Theme::withOpacity(fill, kDisabledOpacity);
    return fill;
}

QColor NumericPadButton::labelColor() const
{
    QColor label = (_options.selected && !_options.disabled) ? QColor(Qt::white) : Theme::text;
    if (_options.disabled)
        label = Theme::withOpacity(label, kDisabledOpacity);
    return label;
}

QFont NumericPadButton::labelFont(const QString &label, QSize key)
{
    QFont font = Theme::font(32, QFont::Light);
    const QFontMetricsF metrics(font);
    const qreal width = metrics.horizontalAdvance(label);
    const qreal height = metrics.height();
    // The scale starts at 1, so text is never enlarged. A label 60 pixels wide in a key 70 wide
    // gives 0.6 * 70 / 60 = 0.7, and 32 pixels become int(22.4) = 22, unless the height asks for
    // less.
    qreal scale = 1.0;
    if (width > 0)
        scale = qMin(scale, kFit * key.width() / width);
    if (height > 0)
        scale = qMin(scale, kFit * key.height() / height);
    if (scale < 1.0)
        font.setPixelSize(qMax(1, int(font.pixelSize() * scale)));
    return font;
}

QSize NumericPadButton::sizeHint() const
{
    return {70, 70};
}

void NumericPadButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF tile = QRectF(rect()).adjusted(0, 0, 0, -kShadow);
    painter.setPen(Qt::NoPen);
    if (!_options.disabled) {
        painter.setBrush(QColor(0, 0, 0, 40));
        painter.drawRoundedRect(tile.translated(0, kShadow), kRadius, kRadius);
    }
    QColor fill = fillColor();
    if (isDown() && reacts() && !_options.selected)
        fill = Qt::white;
    painter.setBrush(fill);
    painter.drawRoundedRect(tile, kRadius, kRadius);

    if (text().isEmpty()) {
        if (_options.icon.isEmpty())
            return;
        // A key of 70 by 70 has a tile of 70 by 68, so the picture's side is int(27.2) = 27.
        const int side = qMax(1, int(qMin(tile.width(), tile.height()) * 0.4));
        const QPixmap picture
            = Assets::pixmap(_options.icon, QSize(side, side), devicePixelRatioF(), labelColor());
        // The pixmap may hold more pixels than it covers on a dense screen; centring needs the
        // size in widget coordinates.
        const QSizeF size = picture.deviceIndependentSize();
        painter.drawPixmap(
            QPointF(tile.center().x() - size.width() / 2, tile.center().y() - size.height() / 2), picture);
        return;
    }
    painter.setPen(labelColor());
    painter.setFont(labelFont(text(), tile.size().toSize()));
    painter.drawText(tile, Qt::AlignCenter, text());
}

} // namespace quelby
