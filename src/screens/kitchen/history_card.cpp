/*
 * Builds the card of one order in the kitchen history. The constructor takes everything it shows
 * from the order and the providers: the header first, then the comment if there is one, then the
 * order lines in a scrolling area filled by OrderCard::addLines(). The text getters read the
 * labels back, and fitTo() sets the width afterwards from the window's width.
 */
#include "screens/kitchen/history_card.h"

#include "providers/provider_tree.h"
#include "providers/restaurant_provider.h"
#include "screens/kitchen/order_card.h"
#include "screens/kitchen/order_comment.h"
#include "screens/kitchen/order_item_card.h"
#include "widget/rounded_box.h"
#include "widget/theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace quelby {

namespace {

// A dine-in order's known table, else its order type's name.
QString historyTitle(ProviderTree &providers, const PosOrder &order)
{
    // Types 1 and 2 have no table to look up. An order of another type whose table is not in the
    // map falls through to the type name.
    if (order.orderType != 1 && order.orderType != 2) {
        const auto table = providers.restaurant().tableMap().constFind(order.tableId);
        if (table != providers.restaurant().tableMap().constEnd())
            return table->name;
    }
    return kitchenTypeName(providers, order.orderType);
}

} // namespace

HistoryCard::HistoryCard(KitchenContext context, const PosOrder &order, QWidget *parent)
    : QWidget(parent)
    , _waiter(Theme::label(kitchenWaiterName(*context.providers, order.userId), 14, Theme::darkGrey))
    , _title(Theme::label(historyTitle(*context.providers, order), 18, Theme::text, QFont::DemiBold))
    , _code(Theme::label(u"#"_s + order.code, 15, Theme::text, QFont::DemiBold))
{
    // The height may shrink but does not grow past the size hint, so a card is not stretched to
    // fill its column.
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Maximum);
    auto *box = new RoundedBox(Qt::white, 8, RoundedBox::Corners::all, this);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(box);
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(10, 8, 10, 8);
    column->setSpacing(6);
    auto *header = new QHBoxLayout;
    auto *left = new QVBoxLayout;
    left->setSpacing(2);
    left->addWidget(_waiter);
    _waiter->setVisible(!_waiter->text().isEmpty());
    _title->setWordWrap(true);
    left->addWidget(_title);
    header->addLayout(left, 1);
    header->addWidget(_code, 0, Qt::AlignTop);
    column->addLayout(header);
    if (!order.comment.isEmpty())
        column->addWidget(new OrderComment(order.comment, QColor(), box));

    QVBoxLayout *linesColumn = nullptr;
    QScrollArea *scroll = kitchenLinesArea(box, 4, &linesColumn);
    QWidget *lines = scroll->widget();
    // The factory lambda holds the order by reference, so it may be called only while that order
    // lives; here it serves the addLines() call. The context is a few pointers and is copied.
    OrderCard::addLines(
        context, order, linesColumn,
        [context, &order](const PosOrderItem &line) -> QWidget * {
            return new OrderItemCard(context, line, {.history = true, .orderType = order.orderType});
        },
        nullptr); // the servings follow each other without headings here
    // The lines sit on the card's white, not on the page's grey.
    scroll->viewport()->setAutoFillBackground(false);
    // QScrollArea::setWidget() switches this on, so it has to be switched off after
    // kitchenLinesArea() has placed the widget.
    lines->setAutoFillBackground(false);
    scroll->setMaximumHeight(kLinesHeight);
    scroll->setMinimumHeight(std::min(kLinesHeight, lines->sizeHint().height()));
    column->addWidget(scroll);
}

// A window of 300 gives a card of 280; one of 400 would give 380 and is held to 350.
int HistoryCard::widthFor(int windowWidth)
{
    return std::min(350, windowWidth - 20);
}

void HistoryCard::fitTo(int windowWidth)
{
    setFixedWidth(widthFor(windowWidth));
}

QString HistoryCard::waiterText() const
{
    return _waiter->isHidden() ? QString() : _waiter->text();
}

QString HistoryCard::titleText() const
{
    return _title->text();
}

QString HistoryCard::codeText() const
{
    return _code->text();
}

// The search is recursive, as the line cards sit deep inside the scroll area.
QList<OrderItemCard *> HistoryCard::lineCards() const
{
    return findChildren<OrderItemCard *>();
}

} // namespace quelby
