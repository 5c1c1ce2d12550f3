// Taking units and whole lines out of the open order.
#include "orders/order_provider.h"
#include "orders/order_rows.h"

#include <stdexcept>

using namespace Qt::StringLiterals;

namespace quelby {

using namespace order_rows;

namespace {

// A line the menu grid may lower a unit of: nothing of it has gone to the
// kitchen, been paid or been given a promotion. With `bought`, also a line
// whose units are bound in a deal as the units bought (the menu card counts
// them as open).
bool isOpenLine(const PosOrderItem &line, bool bought = false)
{
    return isTopLevel(line) && !line.printed && !line.sentToPrint && line.status != OrderItemStatus::paid
        && line.promoId == 0 && (bought || line.promoRelated.isEmpty()) && !line.isFinal();
}

} // namespace

void OrderProvider::removeItemMembers(const PosOrderItem &line)
{
    const auto removeLine = [this](const PosOrderItem &gone) {
        const ItemId id = gone.getItemId();
        _items.removeIf([&id](const PosOrderItem &l) { return l.getItemId() == id; });
        removeItemOptions(gone, _options);
    };
    if (line.isMulti()) {
        if (auto group = _members.find(line.componentId); group != _members.end()) {
            for (const PosOrderItem &member : std::as_const(group->second))
                removeLine(member);
            _members.erase(group);
            return;
        }
    }
    removeLine(line);
}

QCoro::Task<bool> OrderProvider::removeOption(PosOrderItem option, QString orderId)
{
    const ItemId id = option.getItemId();
    const auto same = [&id](const PosOrderItem &o) { return o.getItemId() == id; };
    auto list = _options.find(parentKey(option));
    if (list == _options.end() || std::none_of(list->second.cbegin(), list->second.cend(), same))
        co_return false;
    OrderBatch batch;
    deletion(batch, option);
    auto writing = commit(std::move(batch), orderId);
    co_await std::move(writing);
    if (list = _options.find(parentKey(option)); list != _options.end())
        list->second.removeIf(same);
    co_return true;
}

QCoro::Task<qint64> OrderProvider::clcMinus(PosOrderItem line)
{
    auto lockCheck = requireUnlocked();
    co_await std::move(lockCheck);
    auto locking = _mutex.lock();
    AsyncMutex::Guard guard = co_await std::move(locking);
    requireChangeable(line);
    const QString orderId = line.orderId.isEmpty() ? _orderId : line.orderId;
    OrderBatch batch;
    bool bonusChanged = false;
    qint64 result = 0;
    if (isTopLevel(line)) {
        qsizetype index = indexOf(line);
        if (index < 0)
            co_return 0;
        PosOrderItem k = _items.at(index);
        const PosPromotion *promotion = findPromo(k.promoId);
        // The promotion goes before any unit does: the last unit of a
        // promotion line, any unit of a line that triggered promotions, and
        // any unit of a buy-X-get-Y-free line. A unit is one deal's: a line
        // that holds several deals gives back one of them.
        if ((k.quantity - 1 == 0 && k.promoId > 0) || !k.promoRelated.isEmpty()
            || (promotion && promotion->customerReceive == PromotionCustomerReceive::buyXGetYFree)) {
            auto removing = removePromocodeItemHeld(k, true);
            co_await std::move(removing);
            index = indexOf(k);
            if (index < 0)
                co_return 0;
            k = _items.at(index);
        }
        const qint64 old = k.quantity;
        const qint64 lowered = old - 1;
        const PosPromotion *kept = lowered >= 1 ? findPromo(k.promoId) : nullptr;
        LineEdits edits;
        for (qsizetype i = 0; i < _items.size(); ++i) {
            if (!k.isSame(_items.at(i)))
                continue;
            PosOrderItem l = _items.at(i);
            QList<PosOrderItem> opts = itemOptions(l, _options);
            if (lowered <= 0) {
                deletion(batch, l);
                for (const PosOrderItem &o : std::as_const(opts))
                    deletion(batch, o);
                continue;
            }
            l.quantity = lowered;
            l.prepareQtyParts();
            if (l.promoId > 0) {
                bonusChanged = bonusChanged || l.promoBonus > 0;
                l.calculateDiscountPromo(kept, lineCategory(l));
            }
            l.calculateDiscount(_discountPercent);
            l.calculateTax();
            quantityUpdate(batch, l);
            for (PosOrderItem &o : opts) {
                o.quantity = lowered * (old > 0 ? o.quantity / old : 0);
                o.prepareQtyParts(lowered);
                if (o.promoId > 0) {
                    bonusChanged = bonusChanged || o.promoBonus > 0;
                    o.calculateOptionDiscountPromo(kept);
                }
                o.calculateDiscount(_discountPercent);
                o.calculateTax();
                quantityUpdate(batch, o);
            }
            edits.options.append({l, opts});
            edits.lines.append({i, l});
        }
        auto writing = commit(std::move(batch), orderId);
        co_await std::move(writing);
        if (lowered > 0) {
            applyLineEdits(edits);
            result = lowered;
        } else {
            removeItemMembers(k);
        }
    } else {
        auto removing = removeOption(line, orderId);
        if (!co_await std::move(removing))
            co_return 0;
    }
    guard.release();
    auto finishing = finishChange(orderId, bonusChanged, true);
    co_await std::move(finishing);
    co_return result;
}

QCoro::Task<> OrderProvider::clcDismiss(PosOrderItem line)
{
    auto lockCheck = requireUnlocked();
    co_await std::move(lockCheck);
    auto locking = _mutex.lock();
    AsyncMutex::Guard guard = co_await std::move(locking);
    // What the guests paid stays as they paid it; a line of any quantity may go.
    requireChangeable(line, true);
    const QString orderId = line.orderId.isEmpty() ? _orderId : line.orderId;
    OrderBatch batch;
    if (isTopLevel(line)) {
        if (line.promoId > 0 || !line.promoRelated.isEmpty()) {
            auto removing = removePromocodeItemHeld(line);
            co_await std::move(removing);
        }
        for (const PosOrderItem &member : itemMembers(line, _members)) {
            for (const PosOrderItem &o : itemOptions(member, _options))
                deletion(batch, o);
            deletion(batch, member);
        }
        auto writing = commit(std::move(batch), orderId);
        co_await std::move(writing);
        removeItemMembers(line);
    } else {
        auto removing = removeOption(line, orderId);
        if (!co_await std::move(removing))
            co_return;
    }
    guard.release();
    auto finishing = finishChange(orderId, false, true);
    co_await std::move(finishing);
}

QCoro::Task<qint64> OrderProvider::removeMenuItem(PosMenu menu)
{
    for (const PosOrderItem &line : std::as_const(_items)) {
        if (line.menuId == menu.id && isOpenLine(line)) {
            auto lowering = clcMinus(line);
            co_return co_await std::move(lowering);
        }
    }
    // Every open unit is one bought for a deal: one unit goes as the order
    // screen's minus takes it, giving back one deal only, never the whole
    // line of the deal.
    for (const PosOrderItem &line : std::as_const(_items)) {
        if (line.menuId == menu.id && isOpenLine(line, true)) {
            auto lowering = clcMinus(line);
            co_return co_await std::move(lowering);
        }
    }
    for (const PosOrderItem &line : std::as_const(_items)) {
        if (line.menuId == menu.id && line.status != OrderItemStatus::paid
            && (line.printed || line.sentToPrint || line.promoId > 0 || !line.promoRelated.isEmpty()
                || line.isFinal())) {
            auto dismissing = clcDismiss(line);
            co_await std::move(dismissing);
            co_return 0;
        }
    }
    co_return 0;
}

} // namespace quelby
