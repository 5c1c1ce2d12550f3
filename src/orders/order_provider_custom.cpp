// A product line's entered price, its weight and its comment for the kitchen.
#include "models/helpers/round_double.h"
#include "models/helpers/uuid_gen.h"
#include "orders/line_limits.h"
#include "orders/order_provider.h"
#include "orders/order_rows.h"
#include "providers/restaurant_provider.h"
#include "sync/sync_provider.h"

using namespace Qt::StringLiterals;

namespace quelby {

using namespace order_rows;

// Shared path of clcPrice and clcWeight. The plan is given the line as it stands in _items under
// the mutex and answers with a new price and weight, or nothing to leave the line alone. The
// returned line is what the order holds afterwards, so a caller sees the old values when no change
// was made.
QCoro::Task<PosOrderItem> OrderProvider::repriceLine(PosOrderItem line, bool withWeight,
    std::function<std::optional<std::pair<double, qint64>>(const PosOrderItem &)> plan)
{
    auto lockCheck = requireUnlocked();
    co_await std::move(lockCheck);
    if (!isTopLevel(line))
        co_return line;
    auto locking = _mutex.lock();
    AsyncMutex::Guard guard = co_await std::move(locking);
    // The lock check and the mutex can both wait, so the caller's copy may be stale by now. The
    // line is looked up again and the stored copy is used from here on.
    const qsizetype index = indexOf(line);
    if (index < 0)
        co_return line;
    const PosOrderItem found = _items.at(index);
    requireChangeable(found);
    if (isBlocked(found, findPromo(found.promoId)))
        co_return found;
    // Runs before anything is written, so an exception thrown by the plan leaves both rows and
    // memory as they were, and the guard frees the mutex.
    const std::optional<std::pair<double, qint64>> values = plan(found);
    if (!values)
        co_return found;
    // Changes go to a copy that replaces _items only after the commit. If the write throws, the
    // lines in memory still match the database.
    QList<PosOrderItem> working = _items;
    OrderBatch batch;
    bool bonusChanged = false;
    PosOrderItem result = found;
    for (PosOrderItem &l : working) {
        if (!found.isSame(l))
            continue;
        l.price = values->first;
        if (withWeight)
            l.weight = values->second;
        if (l.promoId > 0) {
            // Read before the promo discount is recalculated, because that call may change the
            // bonus and finishChange must know that there was one.
            bonusChanged = bonusChanged || l.promoBonus > 0;
            l.calculateDiscountPromo(findPromo(l.promoId), lineCategory(l));
        }
        l.calculateDiscount(_discountPercent);
        l.calculateTax();
        if (withWeight) {
            batch.execute(u"UPDATE pos_order_item SET weight = ?, price = ?, discount = ?, promo_id = ?, "
                          "discount_promo = ?, promo_bonus = ?, inclusive_tax = ?, exclusive_tax = ?"_s
                    + keyCondition(l),
                QVariantList {l.weight, l.price, l.discount, l.promoId, l.discountPromo, l.promoBonus,
                    l.inclusiveTax, l.exclusiveTax}
                    + keyValues(l));
        } else {
            priceUpdate(batch, l);
        }
        // Several lines can match isSame; the one handed back is the line with the id that was
        // asked for.
        if (l.getItemId() == found.getItemId())
            result = l;
    }
    const QString orderId = found.orderId.isEmpty() ? _orderId : found.orderId;
    auto writing = commit(std::move(batch), orderId);
    co_await std::move(writing);
    // Replaces the whole list, so any other code that changes _items has to hold the mutex too, or
    // its change is lost here.
    _items = std::move(working);
    updateItemMembers();
    guard.release();
    auto finishing = finishChange(orderId, bonusChanged);
    co_await std::move(finishing);
    co_return result;
}

QCoro::Task<double> OrderProvider::clcPrice(PosOrderItem line, double price)
{
    requireLinePrice(price);
    auto repricing = repriceLine(
        line, false, [price](const PosOrderItem &found) -> std::optional<std::pair<double, qint64>> {
            const auto &menu = RestaurantProvider::menuMap();
            auto entry = menu.constFind(found.menuId);
            // A product that left the menu keeps what it was sold at.
            if (entry == menu.constEnd())
                return std::nullopt;
            // A weighed product's entered price is per weight unit. A line
            // stored without a weight (another till's, an old row) would
            // become free: it is weighed first.
            if (entry->isWeight)
                requireLineWeight(found.weight, true);
            // The entered price is for 100 units of stored weight: 12.50 with a weight of 350
            // gives 12.50 * 350 / 100 = 43.75. Without isWeight the entered price is taken as it
            // is.
            const double set = entry->isWeight ? roundDouble(price * double(found.weight) / 100) : price;
            // The weight only fills the pair here; repriceLine ignores it when withWeight is
            // false.
            return std::pair {set, found.weight};
        });
    const PosOrderItem now = co_await std::move(repricing);
    co_return now.price;
}

QCoro::Task<qint64> OrderProvider::clcWeight(PosOrderItem line, qint64 weight)
{
    requireLineWeight(weight, true);
    auto repricing = repriceLine(
        line, true, [weight](const PosOrderItem &found) -> std::optional<std::pair<double, qint64>> {
            const auto &menu = RestaurantProvider::menuMap();
            // A variant's own price counts, and the price always comes from the
            // menu again, whatever was entered before.
            const QString id = isUsableUuid(found.menuSubId) ? found.menuSubId : found.menuId;
            auto entry = menu.constFind(id);
            if (entry == menu.constEnd())
                return std::nullopt;
            // A menu price of 8.40 and a weight of 250 give 8.40 * 250 / 100 = 21.00.
            return std::pair {roundDouble(entry->price * double(weight) / 100), weight};
        });
    const PosOrderItem now = co_await std::move(repricing);
    co_return now.weight;
}

QCoro::Task<bool> OrderProvider::updateOrderItemComment(PosOrderItem line, QString comment)
{
    auto lockCheck = requireUnlocked();
    co_await std::move(lockCheck);
    // Under the mutex like every other line write: a change running meanwhile
    // swaps in copies of the lines taken before, which would drop a comment
    // put on the lines in memory while it ran.
    auto locking = _mutex.lock();
    AsyncMutex::Guard guard = co_await std::move(locking);
    const qsizetype index = indexOf(line);
    if (index < 0)
        co_return false;
    const PosOrderItem found = _items.at(index);
    // Matches the line's own row by whichever id column it uses.
    QString condition = found.getItemIdName() + u" = ?"_s;
    QVariantList args {itemIdToVariant(found.getItemId())};
    if (found.isMulti()) {
        // A multi line also covers the rows that share its component_id, but only those without a
        // parent, where an empty or all-zero local_parent_id counts as none.
        condition += u" OR (component_id = ? AND item_parent_id = 0 AND (local_parent_id = '' OR "
                     "local_parent_id = '00000000-0000-0000-0000-000000000000'))"_s;
        args.append(found.componentId);
    }
    OrderBatch batch;
    // The values must follow the placeholders: the comment first, then the id, then the component
    // id if there is one.
    batch.execute(u"UPDATE pos_order_item SET comment = ? WHERE "_s + restaurant_rows::within(condition),
        restaurant_rows::bind(QVariantList {comment} + args, found.restaurantId));
    // Copied before the waits below, so that the commit and the sync mark name the same order even
    // if another one is opened meanwhile.
    const QString orderId = _orderId;
    auto writing = commit(std::move(batch), orderId);
    co_await std::move(writing);
    // Memory follows only once the commit has succeeded, and takes just the comment, leaving the
    // other fields alone.
    for (PosOrderItem &l : _items) {
        if (found.isSame(l))
            l.comment = comment;
    }
    updateItemMembers();
    guard.release();
    notify();
    auto marking = SyncProvider::skipOrder(orderId);
    co_await std::move(marking);
    renewLock();
    co_return true;
}

} // namespace quelby
