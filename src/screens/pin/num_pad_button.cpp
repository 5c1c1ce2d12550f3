/*
 * Draws one keypad key and computes the sizes it needs. The static heightFor() and labelFont()
 * depend only on their arguments, so the pad can plan its rows with the same formula that the
 * key's size hint uses. Painting goes from shadow to tile to content, and picks the label or the
 * picture anew each time.
 */
#include "screens/pin/num_pad_button.h"

#include "widget/assets.h"
#include "widget/theme.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

namespace quelby {

namespace {
constexpr qreal kRadius = 7;
constexpr int kShadow = 2; // how far the tile stands above the page
constexpr qreal kFit = 0.6;
} // namespace

NumPadButton::NumPadButton(
    const QString &label, const QString &icon, bool large, std::function<void()> onPressed, QWidget *parent)
    : QAbstractButton(parent)
    , _icon(icon)
    , _large(large)
    , _action(std::move(onPressed))
{
    setText(label);
    setAttribute(Qt::WA_Hover);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::NoFocus);
    // An empty action is never connected, so the lambda can call _action unchecked.
    if (_action)
        connect(this, &QAbstractButton::pressed, this, [this] { _action(); });
}

void NumPadButton::setLarge(bool large)
{
    if (large == _large)
        return;
    _large = large;
    updateGeometry();
    update();
}

int NumPadButton::heightFor(int width, bool large)
{
    // A small key 77 wide is 57.75 high, rounded to 58.
    return large ? width : qRound(width * 3.0 / 4.0);
}

QFont NumPadButton::labelFont(const QString &label, QSize key)
{
    // The spacing is set before measuring because it counts in the advance width.
    const bool single = label.size() == 1;
    QFont font = Theme::font(single ? 32 : 18);
    font.setLetterSpacing(QFont::AbsoluteSpacing, single ? 1.0 : -0.7);
    const QFontMetricsF metrics(font);
    const qreal width = metrics.horizontalAdvance(label);
    const qreal height = metrics.height();
    // Starting at 1 and only taking minimums means a font is shrunk but never enlarged. A text
    // measured 60 wide in a key 77 wide gives 0.6 * 77 / 60 = 0.77, which turns 18 pixels into 13.
    qreal scale = 1.0;
    if (width > 0)
        scale = qMin(scale, kFit * key.width() / width);
    if (height > 0)
        scale = qMin(scale, kFit * key.height() / height);
    if (scale < 1.0)
        font.setPixelSize(qMax(1, int(font.pixelSize() * scale)));
    return font;
}

QSize NumPadButton::sizeHint() const
{
    const int width = 77;
    return {width, heightFor(width, _large)};
}

void NumPadButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The tile is 2 pixels shorter than the widget, so the shadow, the same shape moved 2 down,
    // still ends inside it.
    const QRectF tile = QRectF(rect()).adjusted(0, 0, 0, -kShadow);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0, 0, 0, 40));
    painter.drawRoundedRect(tile.translated(0, kShadow), kRadius, kRadius);
    // isDown() keeps the tile white during a press even when the pointer does not count as over
    // it.
    const bool hovered = underMouse() || isDown();
    painter.setBrush(hovered ? QColor(Qt::white) : Theme::background);
    painter.drawRoundedRect(tile, kRadius, kRadius);

    if (text().isEmpty()) {
        if (_icon.isEmpty())
            return;
        // The picture takes 40 % of the tile's shorter side: a key of 77 by 58 has a tile 56 high
        // and a picture of 22.
        const int side = qMax(1, int(qMin(tile.width(), tile.height()) * 0.4));
        const QPixmap picture = Assets::pixmap(_icon, QSize(side, side), devicePixelRatioF(), Theme::text);
        // Centring needs the logical size, as the pixmap may hold more pixels than that on a
        // high-density screen.
        const QSizeF size = picture.deviceIndependentSize();
        painter.drawPixmap(
            QPointF(tile.center().x() - size.width() / 2, tile.center().y() - size.height() / 2), picture);
        return;
    }
    painter.setPen(Theme::text);
    painter.setFont(labelFont(text(), tile.size().toSize()));
    painter.drawText(tile, Qt::AlignCenter, text());
}

} // namespace quelby
