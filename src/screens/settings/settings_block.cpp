/*
 * Stacks a title bar and body inside _card, with an optional footer below, and paints the coloured
 * background itself. The layouts decide the card's geometry, and paintEvent() reads it back, so
 * the colours follow the content's size. Switching the inactive state changes only the colours and
 * needs a repaint, not a new layout.
 */
#include "screens/settings/settings_block.h"

#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace quelby {

namespace {

const QColor kBody {0xE3, 0xF9, 0xF2};
const QColor kTitle {0xA2, 0xE2, 0xD0};
const QColor kInactiveBody {0xF2, 0xF0, 0xF0};
const QColor kInactiveTitle {0xB9, 0xBE, 0xBD};

} // namespace

SettingsBlock::SettingsBlock(QWidget *header, QWidget *body, bool inactive, QWidget *footer, QWidget *parent)
    : QWidget(parent)
    , _card(new QWidget(this))
    , _inactive(inactive)
{
    auto *titleBar = new QWidget(_card);
    titleBar->setFixedHeight(kTitleHeight);
    auto *titleLayout = new QHBoxLayout(titleBar);
    titleLayout->setContentsMargins(12, 0, 12, 0);
    // Without a header the title bar stays, empty, at its fixed height.
    if (header)
        titleLayout->addWidget(header);

    auto *cardLayout = new QVBoxLayout(_card);
    cardLayout->setContentsMargins(0, 0, 0, 0);
    cardLayout->setSpacing(0);
    cardLayout->addWidget(titleBar);
    if (body)
        cardLayout->addWidget(body);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(_card);
    if (footer)
        layout->addWidget(footer);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
}

void SettingsBlock::setInactive(bool inactive)
{
    if (_inactive == inactive)
        return;
    _inactive = inactive;
    update();
}

QColor SettingsBlock::titleColor() const
{
    return _inactive ? kInactiveTitle : kTitle;
}

QColor SettingsBlock::bodyColor() const
{
    return _inactive ? kInactiveBody : kBody;
}

QRect SettingsBlock::cardRect() const
{
    return _card->geometry();
}

void SettingsBlock::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // QRectF::bottom() is top plus height, whereas QRect::bottom() is one less. A card at 0 and
    // 100 high gives 100, so in a block 130 high the white band covers exactly the last 30.
    const QRectF card = cardRect();
    // The footer stands on white; the card's rounded corners show the page.
    painter.fillRect(QRectF(0, card.bottom(), width(), height() - card.bottom()), Qt::white);
    QPainterPath shape;
    shape.addRoundedRect(card, kRadius, kRadius);
    painter.fillPath(shape, bodyColor());
    painter.save();
    // The title strip is a plain rectangle; clipping to the card's shape rounds its upper corners
    // and leaves its lower edge straight against the body.
    painter.setClipPath(shape);
    painter.fillRect(QRectF(card.left(), card.top(), card.width(), kTitleHeight), titleColor());
    painter.restore();
}

} // namespace quelby
