/*
 * Puts a percent/currency switch inside an AmountBox and sets the margins around it. A press only
 * reports the choice through _onPercentChanged; the switch changes its look when the owner answers
 * with setPercent(). Margins depend on both the window's width and the compact state, so each
 * change goes through applyWide().
 */
#include "screens/payment/payment_discount.h"

#include "screens/payment/amount_box.h"
#include "widget/follow_language.h"
#include "widget/theme.h"
#include "widget/wide_watcher.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace quelby {

namespace {
constexpr int kAboveBelow = 12;
constexpr int kSideWide = 40;
constexpr int kSideNarrow = 47;
constexpr int kCompactGap = 4;

QPushButton *toggle(QWidget *parent)
{
    auto *button = new QPushButton(parent);
    button->setFlat(true);
    button->setCursor(Qt::PointingHandCursor);
    // A press must not take the focus from the amount field: losing it would turn an empty text
    // into "0" and a keyboard user would have to tap back.
    button->setFocusPolicy(Qt::NoFocus);
    button->setMinimumSize(44, 44);
    return button;
}
} // namespace

PaymentDiscount::PaymentDiscount(Options options, QWidget *parent)
    : QWidget(parent)
    , _isPercent(options.isPercent)
    , _onPercentChanged(std::move(options.onPercentChanged))
{
    _box = new AmountBox(
        options.label, options.readOnly, options.inactive, options.controller, std::move(options.onFocus));
    auto *percent = toggle(_box);
    auto *currency = toggle(_box);
    _percent = percent;
    _currency = currency;
    followLanguage(percent, [percent] { percent->setText(PaymentDiscount::tr("%")); });
    currency->setText(options.currency);
    _box->captionRow()->addWidget(percent);
    _box->captionRow()->addWidget(currency);
    // Acts on the press, not the release. _isPercent stays as it is here, so an owner that refuses
    // the change leaves the switch showing the old choice.
    connect(percent, &QPushButton::pressed, this, [this] {
        if (_onPercentChanged)
            _onPercentChanged(true);
    });
    connect(currency, &QPushButton::pressed, this, [this] {
        if (_onPercentChanged)
            _onPercentChanged(false);
    });
    styleSwitch();

    auto *column = new QVBoxLayout(this);
    column->setSpacing(0);
    column->addWidget(_box);
    auto *wide = new WideWatcher(this);
    connect(wide, &WideWatcher::wideChanged, this, &PaymentDiscount::applyWide);
    // wideChanged tells of later changes only, so the first margins are set here, after the column
    // exists, because applyWide() uses layout().
    applyWide(wide->wide());
}

void PaymentDiscount::setPercent(bool isPercent)
{
    // Does not call _onPercentChanged, so the owner can call this from that callback without a
    // loop.
    _isPercent = isPercent;
    styleSwitch();
}

void PaymentDiscount::setCompact(bool compact)
{
    if (compact == _compact)
        return;
    _compact = compact;
    _box->setFixedHeight(compact ? AmountBox::kCompactHeight : AmountBox::kHeight);
    // The width has not changed, but the vertical margins have. Box and margins together take 56 +
    // 2 * 12 = 80 pixels normally and 44 + 2 * 4 = 52 when compact.
    applyWide(_wideNow);
}

void PaymentDiscount::applyWide(bool wide)
{
    _wideNow = wide;
    const int side = wide ? kSideWide : kSideNarrow;
    const int space = _compact ? kCompactGap : kAboveBelow;
    layout()->setContentsMargins(side, space, side, space);
}

void PaymentDiscount::styleSwitch()
{
    const auto look = [](QAbstractButton *button, bool chosen) {
        const QColor colour = chosen ? Theme::red : Theme::darkGrey;
        button->setFont(Theme::font(18, chosen ? QFont::Bold : QFont::Normal));
        button->setStyleSheet(
            u"QPushButton { color: %1; border: none; background: transparent; padding: 0 6px; }"_s.arg(
                colour.name()));
    };
    // Both buttons are styled from the one flag, so exactly one looks chosen.
    look(_percent, _isPercent);
    look(_currency, !_isPercent);
}

} // namespace quelby
