/*
 * Shows one promotion with buttons to add it or take it off, and passes clicks on to two callbacks
 * without counting anything itself. setState() is the single place where the name, count, enabled
 * buttons and dimming are derived, and the constructor ends with it. The owner calls it again
 * after the order changes; until then the shown count stays as it was.
 */
#include "screens/menu/promotion_card.h"

#include "widget/assets.h"
#include "widget/theme.h"
#include "widget/touch_target.h"

#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace quelby {

namespace {
// The drawn circle fills most of the button, so that what looks tappable is
// what a finger hits.
constexpr int kTarget = kTouchTarget + 4;
// The icon is 4 pixels smaller than the button, which leaves 2 pixels on each side.
constexpr int kIcon = kTarget - 4;
constexpr qreal kDimmed = 0.4;

QToolButton *roundButton(const QString &name)
{
    auto *button = new QToolButton;
    button->setObjectName(name);
    button->setIconSize(QSize(kIcon, kIcon));
    button->setFixedSize(kTarget, kTarget);
    button->setFocusPolicy(Qt::NoFocus);
    button->setCursor(Qt::PointingHandCursor);
    button->setStyleSheet(u"QToolButton { border: none; background: transparent; }"_s);
    return button;
}
} // namespace

PromotionCard::PromotionCard(const PosPromotion &promotion, std::function<void(const PosPromotion &)> onAdd,
    std::function<void(const PosPromotion &)> onRemove, QWidget *parent)
    : QFrame(parent)
    , _promotion(promotion)
    , _onAdd(std::move(onAdd))
    , _onRemove(std::move(onRemove))
{
    setObjectName(u"promotionCard"_s);
    setStyleSheet(u"QFrame#promotionCard { background: white; border-radius: 10px; }"_s);
    _name = Theme::label(promotion.name, 16, Theme::text, QFont::Bold);
    _name->setWordWrap(true);
    _name->setAlignment(Qt::AlignCenter);
    _minus = roundButton(u"minus"_s);
    _plus = roundButton(u"plus"_s);
    _count = Theme::label(u"0"_s, 20, Theme::text, QFont::Bold);
    _count->setAlignment(Qt::AlignCenter);
    _count->setMinimumWidth(32);
    // The callbacks receive _promotion as setState() last stored it, not the value given at
    // construction.
    connect(_minus, &QToolButton::clicked, this, [this] {
        if (_onRemove)
            _onRemove(_promotion);
    });
    connect(_plus, &QToolButton::clicked, this, [this] {
        if (_onAdd)
            _onAdd(_promotion);
    });

    auto *row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);
    row->addStretch();
    row->addWidget(_minus);
    row->addWidget(_count);
    row->addWidget(_plus);
    row->addStretch();
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(8, 8, 8, 4);
    column->setSpacing(2);
    column->addWidget(_name, 1);
    column->addLayout(row);

    // The effect stays attached for the card's whole life and is only switched on and off; its
    // enabled flag is also what isDimmed() reports.
    _dim = new QGraphicsOpacityEffect(this);
    _dim->setOpacity(1.0);
    _dim->setEnabled(false);
    setGraphicsEffect(_dim);
    // Comes last because it uses the labels, buttons and effect made above. The buttons have no
    // icons yet, so this call paints them for the first time.
    setState(promotion, 0);
}

void PromotionCard::setState(const PosPromotion &promotion, qint64 applied)
{
    _promotion = promotion;
    _name->setText(promotion.name);
    _count->setText(QString::number(applied));
    // A promotion applied twice that applies itself has its minus disabled; the same one without
    // automaticallyApply can be taken off.
    const bool minus = applied > 0 && !promotion.automaticallyApply;
    const bool plus = !promotion.notApplicable;
    // The icons are drawn again only when a button changes its state.
    const bool repaint
        = _minus->icon().isNull() || minus != _minus->isEnabled() || plus != _plus->isEnabled();
    // The comparison above needs the old enabled states, so the buttons are switched only after
    // it.
    _minus->setEnabled(minus);
    _plus->setEnabled(plus);
    // A promotion that is no longer applicable but is applied once stays at full opacity, since
    // the order still holds it.
    const bool dimmed = promotion.notApplicable && applied == 0;
    _dim->setOpacity(dimmed ? kDimmed : 1.0);
    _dim->setEnabled(dimmed);
    if (repaint)
        paintIcons();
}

// Picks the colours from the buttons' enabled flags, so it has to run after those are set.
void PromotionCard::paintIcons()
{
    _minus->setIcon(Assets::icon(
        u"remove_circle"_s, QSize(kIcon, kIcon), _minus->isEnabled() ? Theme::red : Theme::grey));
    _plus->setIcon(
        Assets::icon(u"add_circle"_s, QSize(kIcon, kIcon), _plus->isEnabled() ? Theme::main : Theme::grey));
}

QString PromotionCard::nameText() const
{
    return _name->text();
}

QString PromotionCard::countText() const
{
    return _count->text();
}

bool PromotionCard::isDimmed() const
{
    return _dim->isEnabled();
}

} // namespace quelby
