/*
 * Lays out one order as a title band, an optional comment and a scrolling column of lines.
 * Everything but the serving headings is fixed at construction from the order and the store, so
 * changed data needs a new card. addLines() is static and takes a factory for the line widgets,
 * which lets it fill a column without an OrderCard. The text getters read back from the labels
 * what the card shows.
 */
#include "screens/kitchen/order_card.h"

#include "providers/kitchen_provider.h"
#include "screens/kitchen/order_comment.h"
#include "screens/kitchen/order_item_card.h"
#include "widget/follow_language.h"
#include "widget/rounded_box.h"
#include "widget/theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace quelby {

OrderCard::OrderCard(KitchenContext context, const PosOrder &order, QWidget *parent)
    : QWidget(parent)
    , _order(order)
    , _waiter(Theme::label(kitchenWaiterName(*context.providers, order.userId), 14, Qt::white))
    , _place(Theme::label(kitchenPlace(*context.providers, order), 20, Qt::white, QFont::DemiBold))
    , _code(Theme::label(u"#"_s + order.code, 15, Qt::white, QFont::DemiBold))
    , _customer(Theme::label({}, 14, Qt::white))
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);

    auto *band = new RoundedBox(Theme::main, 8, RoundedBox::Corners::top, this);
    auto *bandRow = new QHBoxLayout(band);
    bandRow->setContentsMargins(12, 8, 12, 8);
    auto *left = new QVBoxLayout;
    left->setSpacing(2);
    left->addWidget(_waiter);
    _waiter->setVisible(!_waiter->text().isEmpty());
    _place->setWordWrap(true);
    left->addWidget(_place);
    bandRow->addLayout(left, 1);
    auto *right = new QVBoxLayout;
    right->setSpacing(2);
    right->addWidget(_code, 0, Qt::AlignRight);
    // The client's name is shown for order types 1 and 2, and only when there is one; otherwise
    // the label stays hidden and customerText() returns an empty string.
    if ((order.orderType == 1 || order.orderType == 2) && !order.clientName.isEmpty()) {
        // One line; a long name is cut at the card's edge rather than wrapped.
        _customer->setText(order.clientName);
        _customer->setMaximumWidth(140);
        _customer->setAlignment(Qt::AlignRight);
        right->addWidget(_customer, 0, Qt::AlignRight);
    } else {
        // Out of the layout, so owned here: the card deletes it with itself.
        _customer->setParent(band);
        _customer->hide();
    }
    right->addStretch(1);
    bandRow->addLayout(right);
    column->addWidget(band);

    if (!order.comment.isEmpty()) {
        _comment = new OrderComment(order.comment, QColor(), this);
        column->addWidget(_comment);
    }

    QVBoxLayout *linesColumn = nullptr;
    QScrollArea *scroll = kitchenLinesArea(this, 6, &linesColumn);
    // The factory holds the order by reference, which is sound because addLines() calls it before
    // returning and does not keep it.
    addLines(
        context, order, linesColumn,
        [context, &order](const PosOrderItem &line) -> QWidget * {
            return new OrderItemCard(context, line, {.orderStatus = order.status, .orderType = order.orderType});
        },
        &_headings);
    // Takes up the spare height, so a short order's lines stay at the top.
    linesColumn->addStretch(1);
    column->addWidget(scroll, 1);
    followLanguage(this, [this] {
        // The number is read back from the label's property, so a language change can rebuild the
        // whole text: a stored 2 gives "Serving #2".
        for (QLabel *heading : std::as_const(_headings))
            heading->setText(tr("Serving #") + heading->property("serving").toString());
    });
}

// The feeds list decides which servings appear and in what order; the lines come from the store's
// map under the same numbers. A listed serving without lines still gets its heading. An order the
// store has nothing for adds no widgets.
void OrderCard::addLines(KitchenContext context, const PosOrder &order, QVBoxLayout *column,
    const std::function<QWidget *(const PosOrderItem &)> &card, QList<QLabel *> *headings)
{
    const KitchenProvider::Servings servings = context.store->items().value(order.id);
    const QList<qint64> feeds = context.store->feeds().value(order.id);
    // Without serving numbers the lines sit under key 0 and no heading is made, even if a list for
    // headings was passed.
    if (feeds.isEmpty()) {
        for (const PosOrderItem &line : servings.value(0))
            column->addWidget(card(line));
        return;
    }
    for (qint64 serving : feeds) {
        if (headings) {
            QLabel *heading = Theme::label({}, 16, Theme::text, QFont::DemiBold);
            heading->setProperty("serving", serving);
            heading->setContentsMargins(4, 6, 4, 0);
            column->addWidget(heading);
            headings->append(heading);
        }
        for (const PosOrderItem &line : servings.value(serving))
            column->addWidget(card(line));
    }
}

int OrderCard::widthFor(int windowWidth)
{
    // A window of 1024 gives min(350, 1004) = 350, one of 320 gives 300.
    return std::min(kWidth, windowWidth - 20);
}

void OrderCard::fitTo(int windowWidth)
{
    setFixedWidth(widthFor(windowWidth));
}

QString OrderCard::waiterText() const
{
    // isHidden() tells whether the label itself was hidden. isVisible() would also be false while
    // the card is off screen and would lose the text.
    return _waiter->isHidden() ? QString() : _waiter->text();
}

QString OrderCard::placeText() const
{
    return _place->text();
}

QString OrderCard::codeText() const
{
    return _code->text();
}

QString OrderCard::customerText() const
{
    return _customer->isHidden() ? QString() : _customer->text();
}

QStringList OrderCard::headings() const
{
    QStringList out;
    for (const QLabel *heading : _headings)
        out << heading->text();
    return out;
}

QList<OrderItemCard *> OrderCard::lineCards() const
{
    // The search is recursive, which it must be: the line cards sit inside the scroll area and are
    // not direct children.
    return findChildren<OrderItemCard *>();
}

} // namespace quelby
