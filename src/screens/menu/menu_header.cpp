/*
 * Builds the row above the menu grid and shows or hides its parts as the category and the search
 * state change. The setters store the new state in the options and call arrange(), which works out
 * visibility from that state alone. The promotions badge follows a separate path: the order's
 * change signal leads to refreshBadge(), which counts, sets the text and places the badge. Presses
 * are passed on to the callbacks in the options, and the arrow and "Back" both ask for no
 * category.
 */
#include "screens/menu/menu_header.h"

#include "orders/order_provider.h"
#include "screens/menu/menu_search_form.h"
#include "widget/assets.h"
#include "widget/badged_button.h"
#include "widget/count_badge.h"
#include "widget/follow_language.h"
#include "widget/small_button.h"
#include "widget/theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>

using namespace Qt::StringLiterals;

namespace quelby {

MenuHeader::MenuHeader(OrderProvider *order, Options options, QWidget *parent)
    : QWidget(parent)
    , _order(order)
    , _options(std::move(options))
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(8, 6, 8, 6);
    row->setSpacing(10);

    _arrow = new QToolButton;
    QPixmap arrow = Assets::pixmap(u"arrow"_s, QSize(24, 24), devicePixelRatioF(), Theme::text);
    _arrow->setIcon(QIcon(arrow));
    _arrow->setIconSize(QSize(24, 24));
    _arrow->setFixedSize(48, 48);
    _arrow->setCursor(Qt::PointingHandCursor);
    _arrow->setFocusPolicy(Qt::NoFocus);
    _arrow->setStyleSheet(u"QToolButton { border: none; background: transparent; }"_s);
    connect(_arrow, &QToolButton::clicked, this, [this] {
        if (_options.onSelect)
            _options.onSelect(std::nullopt);
    });
    row->addWidget(_arrow);
    _title = Theme::label({}, 20, Theme::text, QFont::Bold);
    _title->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    _title->setMinimumWidth(40);
    row->addWidget(_title, 1);

    // The form gets its own copies of these options, so a later change of the search state has to
    // be passed to it through setOpen().
    _search = new MenuSearchForm({.onChange = _options.onSearch,
        .onToggle = _options.onToggle,
        .open = _options.searchOpen,
        .timer = _options.timer});
    row->addWidget(_search);

    _promotions = new BadgedButton({}, {}, [this] {
        if (_options.onPromotions)
            _options.onPromotions();
    });
    // The badge is a child of the button and in no layout, so placeBadge() has to position it by
    // hand.
    _badge = new CountBadge({}, QColor(0xF2, 0xF0, 0xF0), _promotions);
    _badge->hide();
    row->addWidget(_promotions);

    _back = new SmallButton({.action = [this] {
        if (_options.onSelect)
            _options.onSelect(std::nullopt);
    },
        .style = BtnStyle::white,
        .fontSize = 16});
    row->addWidget(_back);

    followLanguage(this, [this] {
        _promotions->setText(tr("Promotions"));
        _back->setText(tr("Back"));
        arrange();
    });
    if (_order)
        connect(_order, &OrderProvider::changed, this, &MenuHeader::refreshBadge);
    refreshBadge();
}

void MenuHeader::setCategory(std::optional<PosMenu> category)
{
    _options.category = std::move(category);
    arrange();
}

void MenuHeader::setSearchOpen(bool open)
{
    _options.searchOpen = open;
    _search->setOpen(open);
    arrange();
}

// Derives the row from the category and the search state. Inside a category with the search open,
// the arrow and title are hidden, and "Back" stays only on the stand-alone page.
void MenuHeader::arrange()
{
    const bool inCategory = _options.category.has_value();
    const bool searchOpen = _options.searchOpen;
    _arrow->setVisible(!searchOpen && inCategory);
    _title->setVisible(!searchOpen);
    _title->setText(inCategory ? _options.category->name : tr("All products"));
    _back->setVisible(inCategory && (!searchOpen || !_options.embedded));
    QHBoxLayout *row = static_cast<QHBoxLayout *>(layout());
    // The open search takes the width the hidden title gives up; closed, it keeps its own size and
    // the title stretches.
    row->setStretchFactor(_search, searchOpen ? 1 : 0);
}

// No value means that promotions don't apply (no order, or a split between several people), as
// opposed to a count of 0. Of three promotions with one outside its hours, the result is 2.
std::optional<qint64> MenuHeader::availablePromotions(OrderProvider *order)
{
    if (!order)
        return std::nullopt;
    if (order->order() && order->order()->splitPerson > 1)
        return std::nullopt;
    qint64 count = 0;
    for (const PosPromotion &promotion : order->promo()) {
        if (!promotion.unavailable && !promotion.outsideHours && !promotion.notApplicable)
            ++count;
    }
    return count;
}

void MenuHeader::refreshBadge()
{
    const std::optional<qint64> count = availablePromotions(_order);
    // No value and 0 both hide the badge.
    const bool shown = count && *count > 0;
    _badge->setText(shown ? QString::number(*count) : QString());
    _badge->setVisible(shown);
    placeBadge();
}

void MenuHeader::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    placeBadge();
}

void MenuHeader::placeBadge()
{
    // The size depends on the text, so it is settled before the right-aligned position is
    // computed; a badge wider than the button starts at 0.
    _badge->adjustSize();
    _badge->move(qMax(0, _promotions->width() - _badge->width()), 0);
    _badge->raise();
}

} // namespace quelby
