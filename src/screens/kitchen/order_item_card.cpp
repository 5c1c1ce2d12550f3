/*
 * Turns one order line into a widget whose shape depends on how far the line has come. The
 * constructor first settles the order's status and type, the time limit and the background, then
 * builds one of three layouts: a finished line that folds, a new line with its button underneath,
 * or a started line with its button beside the details. All three take their texts from details(),
 * which is static so that other widgets can use it without a card. The background is chosen once,
 * at construction, and paintEvent() only fills it in, so a changed line needs a new card.
 */
#include "screens/kitchen/order_item_card.h"

#include "models/pos_order.h"
#include "providers/kitchen_provider.h"
#include "providers/provider_tree.h"
#include "providers/restaurant_provider.h"
#include "screens/kitchen/kitchen_item_header.h"
#include "screens/kitchen/order_header.h"
#include "screens/kitchen/order_item_action.h"
#include "widget/expandable_item.h"
#include "widget/theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace quelby {

namespace {

// Plain text format shows a comment such as "<b>hot</b>" as typed instead of reading it as markup.
QLabel *detailLine(const QString &text, QWidget *parent, QFont::Weight weight = QFont::Normal)
{
    QLabel *label = Theme::label(text, 15, Theme::text, weight, parent);
    label->setWordWrap(true);
    label->setTextFormat(Qt::PlainText);
    return label;
}

} // namespace

OrderItemCard::OrderItemCard(KitchenContext context, const PosOrderItem &line, Options options, QWidget *parent)
    : QWidget(parent)
    , _line(line)
{
    KitchenProvider &store = *context.store;
    std::optional<OrderStatus> status = options.orderStatus;
    std::optional<qint64> type = options.orderType;
    if (options.showHeader) {
        // Values given in the options win; the store's order only fills those left empty. When the
        // order is not in the store they stay empty, and the type goes to the button as 0.
        const auto order = store.ordersById().constFind(line.orderId);
        if (order != store.ordersById().constEnd()) {
            if (!status)
                status = order->status;
            if (!type)
                type = order->orderType;
        }
    }
    const std::optional<PosConfig> &config = context.providers->restaurant().posConfig();
    // History cards and a restaurant without loaded settings get a limit of 0, the value with
    // which OrderItemTime never calls a line late.
    const qint64 limit = options.history || !config ? 0 : config->kitchenTime;
    const bool finished = KitchenItemHeader::isFinished(line);
    // A finished line in the history matches no branch, so its colour stays invalid and
    // paintEvent() draws nothing.
    if (line.statusKitchen == OrderItemStatusKitchen::isNew)
        _background = Qt::white;
    else if (!finished)
        _background = kActive;
    else if (!options.history)
        _background = KitchenItemHeader::kFinished;

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    if (options.showHeader) {
        _orderHeader = new OrderHeader(context, line.orderId, this);
        column->addWidget(_orderHeader);
    }
    auto *inner = new QVBoxLayout;
    inner->setContentsMargins(10, 8, 10, 8);
    inner->setSpacing(6);
    column->addLayout(inner);
    // A finished line ends here without a button, so action() is null for it, just as expandable()
    // is null for the two layouts below.
    if (finished) {
        _header = new KitchenItemHeader(context, line, options.history, limit);
        _expandable = new ExpandableItem(_header, details(context, line, true), this);
        inner->addWidget(_expandable);
        return;
    }
    _header = new KitchenItemHeader(context, line, false, limit, this);
    inner->addWidget(_header);
    // Only a new line passes on the order's status, since its tap opens the start dialog, where a
    // paid order offers no cancelling. A started line passes none.
    if (line.statusKitchen == OrderItemStatusKitchen::isNew) {
        inner->addWidget(details(context, line, true));
        _action = new OrderItemAction(context, line, status, type.value_or(0), this);
        inner->addWidget(_action);
        return;
    }
    auto *row = new QHBoxLayout;
    row->setSpacing(8);
    row->addWidget(details(context, line, true), 1);
    _action = new OrderItemAction(context, line, std::nullopt, type.value_or(0), this);
    _action->setFixedWidth(90);
    row->addWidget(_action, 0, Qt::AlignBottom);
    inner->addLayout(row);
}

// The returned box has no parent: the caller owns it until a layout or another widget takes it.
QWidget *OrderItemCard::details(KitchenContext context, const PosOrderItem &line, bool withComment)
{
    auto *box = new QWidget;
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    if (withComment && !line.comment.isEmpty())
        column->addWidget(detailLine(line.comment, box, QFont::DemiBold));
    KitchenProvider &store = *context.store;
    // Each course lists the extras the store files under it, as the kitchen
    // ticket does: by the course's own id or by the server's, whichever the
    // extra was written with.
    if (line.isMulti()) {
        for (const PosOrderItem &member : store.getItemMembers(line)) {
            column->addWidget(detailLine(member.getName(true) + u": "_s, box, QFont::DemiBold));
            // Extras of a member are worded with the member's quantity, not the line's; the plain
            // branch below uses the line's own.
            for (const PosOrderItem &option : store.getItemOptions(member))
                column->addWidget(detailLine(KitchenItemHeader::optionText(option, member.quantity), box));
        }
    } else {
        for (const PosOrderItem &option : store.getItemOptions(line))
            column->addWidget(detailLine(KitchenItemHeader::optionText(option, line.quantity), box));
    }
    return box;
}

void OrderItemCard::paintEvent(QPaintEvent *)
{
    if (!_background.isValid())
        return;
    QPainter painter(this);
    painter.fillRect(rect(), _background);
}

} // namespace quelby
