/*
 * Keeps the lines of one or more orders in a form the staff can edit, and works out what an
 * order's detail page shows. Loading clears the cart, then adds for each listed order a header,
 * its lines and the info rows, with options kept apart under their line's id. Edits change a row's
 * count while its stored count keeps the last known server quantity; removed rows are remembered
 * with their places. From these the cart can go back to the stored state, or give the quantities
 * to send and then take them over as stored.
 */
#include "screens/online/online_cart.h"

#include "models/helpers/round_double.h"

#include <QCoreApplication>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace quelby {

namespace {

// Marked as info, which makes find and remove pass over the row.
OrderItem infoRow(const QString &title, double price)
{
    OrderItem row;
    row.isInfo = true;
    row.title = title;
    row.price = price;
    return row;
}

// The text after the first blank of a server date-time ("05-03-2024 13:40").
QString timeOfDay(const QString &created)
{
    // "05-03-2024 13:40" gives "13:40"; a text without a blank gives an empty time.
    const qsizetype blank = created.indexOf(u' ');
    return blank < 0 ? QString() : created.mid(blank + 1);
}

// Whether an order that is ready to pay still gets its rows on a table's page. It is so for online
// payment with POS whatever the order type, for menu orders of type 1 or 2, and not when no
// integration is set.
bool takesReceiptRows(std::optional<RestaurantIntegration> integration, qint64 orderType)
{
    return integration == RestaurantIntegration::onlinePaymentWithPOS
        || (integration == RestaurantIntegration::menuOrder && (orderType == 1 || orderType == 2));
}

} // namespace

// ---- OnlineCart

OnlineCart::Titles OnlineCart::currentTitles()
{
    return {OnlineCart::tr("Order #"), OnlineCart::tr("Discount"), OnlineCart::tr("Delivery cost")};
}

// retitle depends on this shape: the translated words, one blank, then the code.
QString OnlineCart::headerTitle(const QString &code)
{
    return OnlineCart::tr("Order #") + u" "_s + code;
}

// Has to run before another answer is added: the line ids seen so far would otherwise make
// addLines skip lines that come again. The titles in use are noted here so that retitle can
// recognise them later.
void OnlineCart::clear()
{
    items = {};
    options = {};
    components = {};
    _removed.clear();
    _taken.clear();
    _lineIds.clear();
    _titles = currentTitles();
}

void OnlineCart::addHeader(const OrderOut &order)
{
    OrderItem header;
    header.isOrder = true;
    header.orderId = order.id;
    header.title = headerTitle(order.code);
    items.append(header);
}

// Splits the answer's lines into rows and options, then closes the order with its info rows. Call
// it right after addHeader, as the position in `items` is what puts the lines under their header.
void OnlineCart::addLines(const OrderOut &order, const QList<OrderItemOut> &lines)
{
    double discounts = 0;
    for (const OrderItemOut &line : lines) {
        // A line sent twice is taken once, also across the orders of one table. Lines with id 0
        // cannot be told apart by id, so they are let through.
        if (line.id != 0 && _lineIds.contains(line.id))
            continue;
        _lineIds.insert(line.id);
        // A parent below 1 makes the line a row of its own; otherwise it is an option, filed under
        // the parent's id whether or not that row has come yet.
        if (line.itemParentId < 1) {
            OrderItem row;
            row.id = line.id;
            row.orderId = line.orderId;
            row.title = line.name;
            row.price = line.price;
            row.count = line.quantity;
            // Starts equal to the count; edits move the count alone, and this one changes when a
            // save is confirmed.
            row.countStore = line.quantity;
            // Raised to at least 1, since amount divides by it.
            row.split = line.split > 0 ? line.split : 1;
            row.menuId = line.menuId;
            row.discount = line.discount;
            row.discountPromo = line.discountPromo;
            row.componentId = line.componentId;
            // The first row with a component id opens the group and later ones are marked as
            // fragments of it. The group holds copies: plus, minus and remove work on `items` and
            // `options` and leave these as they were loaded.
            if (!row.componentId.isEmpty()) {
                auto group = components.find(row.componentId);
                if (group == components.end())
                    group = components.insert(row.componentId, {});
                else
                    row.isFragment = true;
                group->append(row);
            }
            items.append(row);
            // Rounded at each step so that small binary errors do not add up. The discounts count
            // once per line, whatever its quantity.
            discounts = roundDouble(discounts + line.discount + line.discountPromo);
        } else {
            OrderItem option;
            option.id = line.id;
            option.title = line.name;
            option.price = line.price;
            option.count = line.quantity;
            option.countStore = line.quantity;
            option.split = line.split > 0 ? line.split : 1;
            option.itemParentId = line.itemParentId;
            option.menuId = line.menuId;
            options[line.itemParentId].append(option);
        }
    }
    if (discounts > 0)
        items.append(infoRow(_titles.discount, discounts));
    // Orders of type 2 get the delivery row even when the price is 0, unlike the discount row,
    // which needs a sum above 0.
    if (order.orderType == 2)
        items.append(infoRow(_titles.delivery, order.deliveryPrice));
}

// Returns a pointer into the lists, good until rows are added or taken out. Id 0 finds nothing, so
// rows without an id cannot be edited.
OrderItem *OnlineCart::find(qint64 id, bool option)
{
    if (id == 0)
        return nullptr;
    if (!option) {
        for (OrderItem &row : items) {
            if (row.id == id && !row.isOrder && !row.isInfo)
                return &row;
        }
        return nullptr;
    }
    for (QList<OrderItem> &list : options) {
        for (OrderItem &row : list) {
            if (row.id == id)
                return &row;
        }
    }
    return nullptr;
}

// For a line, its quantity and that of its options rise together; an option at 0 was taken off and
// stays off. A line of 2 with options at 2 and 0 becomes 3 with 3 and 0.
void OnlineCart::plus(qint64 id, bool option)
{
    OrderItem *row = find(id, option);
    if (!row)
        return;
    if (!option) {
        row->count += 1;
    } else {
        // A returned option follows its line's quantity again.
        const OrderItem *line = find(row->itemParentId, false);
        if (!line)
            return;
        // Adding back an option of a line that stands at 3 sets the option to 3 in one step, not
        // to 1.
        row->count = line->count;
    }
    const auto under = options.find(row->id);
    if (under == options.end())
        return;
    for (OrderItem &each : *under) {
        if (each.count > 0)
            each.count += 1;
    }
}

// Lowers a line and its options by one, but drops an option to 0 at once. A count never goes below
// 0, and a row at 0 stays in its list, so saveData still reports it.
void OnlineCart::minus(qint64 id, bool option)
{
    OrderItem *row = find(id, option);
    if (!row || row->count <= 0)
        return;
    if (!option)
        row->count -= 1;
    else
        row->count = 0;
    const auto under = options.find(row->id);
    if (under == options.end())
        return;
    for (OrderItem &each : *under) {
        if (each.count > 0)
            each.count -= 1;
    }
}

// Undoes removals first, then quantities. Of rows A, B, C, removing A and then B notes index 0
// both times; going backwards puts B before C and then A before B.
void OnlineCart::restore()
{
    // Put back in the reverse order of taking, so each row finds its place.
    for (auto taken = _taken.crbegin(); taken != _taken.crend(); ++taken) {
        if (taken->parent == 0) {
            // The list may be shorter than when the row was taken, for instance after merge
            // dropped a header, so the index is held to its end.
            items.insert(std::min(taken->index, items.size()), taken->row);
            if (!taken->options.isEmpty())
                options.insert(taken->row.id, taken->options);
        } else {
            QList<OrderItem> &list = options[taken->parent];
            list.insert(std::min(taken->index, list.size()), taken->row);
        }
    }
    _taken.clear();
    _removed.clear();
    for (OrderItem &row : items) {
        // Rows with id 0 are skipped; find does not reach them, so plus and minus have not changed
        // them.
        if (row.id != 0)
            row.count = row.countStore;
    }
    for (QList<OrderItem> &list : options) {
        for (OrderItem &row : list)
            row.count = row.countStore;
    }
}

// Takes the row out but remembers it, with its place, for restore, and its id for saveData.
void OnlineCart::remove(qint64 id, bool option)
{
    if (!option) {
        for (qsizetype i = 0; i < items.size(); ++i) {
            if (items.at(i).id == id && !items.at(i).isOrder && !items.at(i).isInfo) {
                // Parent 0 marks a line rather than an option. Its options leave with it, so none
                // are left behind under an id that is no longer listed.
                Taken taken {.parent = 0, .index = i, .row = items.takeAt(i), .options = options.take(id)};
                _removed.insert(id);
                // The options' ids are noted too, so the server is told 0 for each of them and not
                // just for the line.
                for (const OrderItem &each : std::as_const(taken.options))
                    _removed.insert(each.id);
                _taken.append(std::move(taken));
                return;
            }
        }
        return;
    }
    for (auto list = options.begin(); list != options.end(); ++list) {
        for (qsizetype i = 0; i < list->size(); ++i) {
            if (list->at(i).id == id) {
                // The map's key is the id of the line the option belongs to, which restore needs
                // to file it again.
                _taken.append({.parent = list.key(), .index = i, .row = list->takeAt(i), .options = {}});
                _removed.insert(id);
                return;
            }
        }
    }
}

QMap<qint64, qint64> OnlineCart::saveData() const
{
    QMap<qint64, qint64> data;
    for (const qint64 id : _removed)
        data.insert(id, 0);
    for (const OrderItem &row : items) {
        if (row.id != 0)
            data.insert(row.id, row.count);
    }
    for (const QList<OrderItem> &list : options) {
        for (const OrderItem &row : list)
            data.insert(row.id, row.count);
    }
    return data;
}

// Takes the quantities that were sent, not the present counts. If 2 was sent and the count has
// since risen to 3, the stored count becomes 2, the 3 stays as an unsaved change, and restore goes
// back to 2.
void OnlineCart::saved(const QMap<qint64, qint64> &data)
{
    const auto store = [&data](OrderItem &row) {
        const auto sent = data.constFind(row.id);
        if (sent != data.cend())
            row.countStore = *sent;
    };
    for (OrderItem &row : items) {
        if (row.id != 0)
            store(row);
    }
    for (QList<OrderItem> &list : options) {
        for (OrderItem &row : list)
            store(row);
    }
    for (auto it = data.cbegin(); it != data.cend(); ++it)
        _removed.remove(it.key());
    // A removal that was saved is final: once the row is forgotten here, restore no longer brings
    // it back.
    _taken.removeIf([&data](const Taken &taken) { return data.contains(taken.row.id); });
}

// Leaves one header for the merged order and drops those of the others, while the lines stay where
// they are. Merging orders 1 and 2 into a new order 9 turns the first header into that of 9 and
// drops the second; merging 2 into 1 keeps the header of 1 as it is.
void OnlineCart::merge(const QString &mergeId, const QString &mergeCode, const QStringList &mergedIds)
{
    const auto isHeaderOf
        = [](const OrderItem &row, const QString &orderId) { return row.isOrder && row.orderId == orderId; };
    const bool hasOwn = std::any_of(
        items.cbegin(), items.cend(), [&](const OrderItem &row) { return isHeaderOf(row, mergeId); });
    if (!hasOwn) {
        for (OrderItem &row : items) {
            if (row.isOrder && mergedIds.contains(row.orderId)) {
                row.title = headerTitle(mergeCode);
                row.orderId = mergeId;
                // One header is enough; the remaining ones are filtered out below because their
                // ids are still among the merged.
                break;
            }
        }
    }
    QList<OrderItem> kept;
    for (const OrderItem &row : std::as_const(items)) {
        // The test for `mergeId` comes before the one for `mergedIds`, so the surviving header
        // stays even if its id is in that list.
        if (!row.isOrder || row.orderId == mergeId || !mergedIds.contains(row.orderId))
            kept.append(row);
    }
    items = kept;
}

// Swaps the translated words in place, so that a change of language keeps unsaved edits.
void OnlineCart::retitle()
{
    const Titles now = currentTitles();
    const QString oldPrefix = _titles.order + u" "_s;
    for (OrderItem &row : items) {
        // The code after the prefix is carried over: "Order # A12" keeps its "A12" behind the new
        // words.
        if (row.isOrder && row.title.startsWith(oldPrefix))
            row.title = now.order + u" "_s + row.title.mid(oldPrefix.size());
        else if (row.isInfo && row.title == _titles.discount)
            row.title = now.discount;
        else if (row.isInfo && row.title == _titles.delivery)
            row.title = now.delivery;
    }
    // Set last, since the loop recognises rows by the former titles.
    _titles = now;
}

// A price of 12.00 with count 1 and split 3 gives 4.00. A split below 1 counts as 1, so there is
// no division by zero.
double OnlineCart::amount(const OrderItem &row)
{
    const qint64 split = row.split > 0 ? row.split : 1;
    return roundDouble(row.price * double(row.count) / double(split));
}

// ---- OnlineDetail

QColor OnlineDetail::statusColorOf(qint64 statusCode)
{
    switch (statusCode) {
    case 0:
        return QColor(0xF9, 0xC8, 0x4E);
    case 1:
        return QColor(0xFF, 0xAD, 0x00);
    case 2:
        return QColor(0x66, 0x4C, 0xFB);
    case 3:
    case 6:
    case 7:
        return QColor(0x2C, 0x5C, 0x5D);
    case 4:
        return QColor(0xED, 0x43, 0x21);
    default:
        // Marked, cancelled and codes the table does not know: grey.
        return QColor(0xAD, 0xAD, 0xAD);
    }
}

QString OnlineDetail::minutesUnit()
{
    return OnlineCart::tr("min(s)");
}

// Minutes win over the date; loadOrder clears them for an order that can no longer be acted on.
QString OnlineDetail::waitingText() const
{
    if (waitingMinutes)
        return QString::number(*waitingMinutes) + u" "_s + minutesUnit();
    return waitingDate;
}

QString OnlineDetail::itemsCountText() const
{
    return QString::number(itemCount) + u" "_s
        + (itemCount < 2 ? OnlineCart::tr("item") : OnlineCart::tr("items"));
}

// Puts a table's orders into one cart, in the order of the answer. The time and the waiting
// minutes come from the first order, the colour from the one with the lowest status, and the order
// type from the last.
void OnlineDetail::loadTable(const OrderFullList &answer, std::optional<RestaurantIntegration> integration)
{
    tableOrders = answer;
    actionsEnabled = true;
    tableMode = true;
    cart.clear();
    if (integration == RestaurantIntegration::onlinePaymentWithPOS)
        hideEdit = true;
    // An order the answer repeats is shown, and its receipt printed, once.
    QSet<QString> seen;
    // Only the copy is emptied; it is then refilled from `answer` with the first entry of each id.
    tableOrders->items.clear();
    for (const OrderOut &h : answer.items) {
        if (!seen.contains(h.id)) {
            seen.insert(h.id);
            tableOrders->items.append(h);
        }
    }
    std::optional<qint64> lowest;
    for (const OrderOut &h : std::as_const(tableOrders->items)) {
        orderType = h.orderType;
        // An unset `lowest` also tells that this is the first order, so this test has to come
        // before the one that sets it. For statuses 2, 1, 3 the colour is that of 1.
        if (!lowest) {
            waitingMinutes = h.timeAgo;
            time = timeOfDay(h.created);
        }
        if (!lowest || h.status < *lowest) {
            lowest = h.status;
            statusColor = statusColorOf(h.status);
        }
        if (h.readyToPay) {
            showPayment = true;
            paymentMethod = h.paymentMethod == 1 ? PosPaymentMethod::cash : PosPaymentMethod::card;
            // Leaves this order without header and lines, after its time, colour and payment
            // method have been taken into account.
            if (!takesReceiptRows(integration, h.orderType))
                continue;
        }
        cart.addHeader(h);
        QList<OrderItemOut> lines;
        // The answer holds the lines of the whole table in one list, so those of this order are
        // picked out by its id.
        for (const OrderItemOut &line : answer.subItems) {
            if (line.orderId == h.id)
                lines.append(line);
        }
        cart.addLines(h, lines);
    }
    // `orderType` is that of the last order by now, so this has to follow the loop.
    if (integration == RestaurantIntegration::menuOrder && (orderType == 1 || orderType == 2))
        hideEdit = true;
}

void OnlineDetail::loadOrder(const OrderFull &answer, std::optional<RestaurantIntegration> integration)
{
    const OrderOut &h = answer.item;
    order = answer;
    isExternal = !h.externalSystem.isEmpty();
    cart.clear();
    orderType = h.orderType;
    // Leaves out the first digit: 1042 is shown as "042".
    orderNumber = QString::number(h.orderNumber).mid(1);
    comment = h.comment;
    // A client without an id counts as no client.
    client = answer.client && !answer.client->id.isEmpty() ? answer.client : std::nullopt;
    deliveryAddress
        = h.orderType == 2 && answer.clientAddress ? answer.clientAddress->addressStringReverse() : QString();
    itemCount = h.itemsCount;
    // Open for action at status 0, or at status 1 when the order is ready to pay.
    actionsEnabled = h.status == 0 || (h.readyToPay && h.status == 1);
    externalInProgress = isExternal && h.status != 0;
    paid = h.paid;
    due = h.due;
    // Opens the actions but not editing while the kitchen status is 0. It must stand before the
    // choice of minutes or date below, which reads `actionsEnabled`.
    if (takesReceiptRows(integration, h.orderType) && h.statusKitchen == 0) {
        actionsEnabled = true;
        hideEdit = true;
    }
    if (integration == RestaurantIntegration::onlinePaymentWithPOS && h.status == 0 && h.readyToPay
        && !isExternal)
        showPendingPayment = true;
    if (actionsEnabled) {
        waitingMinutes = h.timeAgo;
    } else {
        waitingMinutes.reset();
        // "05-03-2024 13:40" becomes "05.03.2024", shown in place of the minutes.
        waitingDate = h.created.section(u' ', 0, 0).replace(u'-', u'.');
    }
    time = timeOfDay(h.created);
    statusColor = statusColorOf(h.status);
    // An order that is ready to pay, not external and at status 1 or 2 gets no rows, and editing
    // is hidden with them. At status 0, or from 3 on, the rows are listed even when it is ready to
    // pay.
    if (!h.readyToPay || h.status == 0 || h.status >= 3 || isExternal) {
        cart.addHeader(h);
        cart.addLines(h, answer.items);
    } else {
        hideEdit = true;
    }
    // Independent of the branch above: an order can show its rows and the payment together, for
    // example at status 0.
    if (h.readyToPay && !isExternal) {
        showPayment = true;
        paymentMethod = h.paymentMethod == 1 ? PosPaymentMethod::cash : PosPaymentMethod::card;
    }
}

} // namespace quelby
