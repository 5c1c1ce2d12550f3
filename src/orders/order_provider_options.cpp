// What hangs on a product line: its extras (option lines), its variant, and
// the prices of a multi-component product under the round-up rule.
#include "models/helpers/round_double.h"
#include "models/helpers/uuid_gen.h"
#include "orders/line_limits.h"
#include "orders/order_provider.h"
#include "orders/order_rows.h"
#include "providers/restaurant_provider.h"

#include <map>

using namespace Qt::StringLiterals;

namespace quelby {

using namespace order_rows;

namespace {

std::optional<double> menuPrice(const QString &id)
{
    const auto &menu = RestaurantProvider::menuMap();
    auto entry = menu.constFind(id);
    if (entry == menu.constEnd())
        return std::nullopt;
    return entry->price;
}

// A weighed entry's price is per 100 weight units.
double weighedPrice(double unit, qint64 weight)
{
    return roundDouble(unit * double(weight) / 100);
}

void optionUpdate(OrderBatch &batch, const PosOrderItem &option)
{
    batch.execute(u"UPDATE pos_order_item SET quantity = ?, weight = ?, price = ?, discount = ?, "
                  "inclusive_tax = ?, exclusive_tax = ?, parts = ?"_s
            + keyCondition(option),
        QVariantList {option.quantity, option.weight, option.price, option.discount, option.inclusiveTax,
            option.exclusiveTax, partsText(option)}
            + keyValues(option));
}

// An option's count per unit of its product. A product line stored without a
// quantity (another till or the server can send one) has none, rather than
// stopping the terminal on a division by zero.
qint64 perUnit(const PosOrderItem &option, const PosOrderItem &line)
{
    return line.quantity > 0 ? option.quantity / line.quantity : 0;
}

} // namespace

void OrderProvider::plusExtra(const PosOrderItem &line, const PosMenu &menu, qint64 weight, double price,
    OptionMap &working, OrderBatch &batch) const
{
    const auto [key, index] = itemOptionIndex(line, menu.id, working);
    const double unit = menu.isCustomPrice ? price : menu.price;
    if (index < 0) {
        PosOrderItem option;
        option.menuId = menu.id;
        // As a reload fills it from the menu: the line's category.
        option.menuParentId = menu.parentId;
        option.name = menu.getName(RestaurantProvider::lang());
        option.price = menu.isWeight ? weighedPrice(unit, weight) : unit;
        // One per unit of the product.
        option.quantity = line.quantity;
        option.split = 1;
        option.restaurantId = _session ? _session->restaurantId : QString();
        option.localId = newTimeUuid();
        option.localParentId = line.localId;
        option.orderId = _orderId;
        option.itemParentId = line.id;
        option.componentId = line.componentId;
        option.weight = menu.isWeight ? weight : 0;
        option.grouping = line.grouping;
        option.taxData = menu.taxData;
        option.created = now();
        option.prepareQtyParts(line.quantity);
        option.calculateDiscount(_discountPercent);
        option.calculateTax();
        batch.insert(kLineTable, option.toJsonDB());
        working[line.getItemId()].append(option);
        return;
    }
    PosOrderItem &option = working[key][index];
    if (menu.isWeight) {
        // A weighed extra is weighed again, never counted twice.
        option.weight = weight;
        option.price = weighedPrice(unit, weight);
    } else {
        option.quantity = line.quantity * (perUnit(option, line) + 1);
        option.price = unit;
    }
    option.prepareQtyParts(line.quantity);
    option.calculateDiscount(_discountPercent);
    option.calculateTax();
    optionUpdate(batch, option);
}

bool OrderProvider::minusExtra(
    const PosOrderItem &line, const QString &menuId, OptionMap &working, OrderBatch &batch) const
{
    const auto [key, index] = itemOptionIndex(line, menuId, working);
    if (index < 0 || working[key].at(index).quantity < 1)
        return false;
    QList<PosOrderItem> &list = working[key];
    PosOrderItem &option = list[index];
    option.quantity = line.quantity * (perUnit(option, line) - 1);
    // An option holding less than one per unit of its product goes too,
    // rather than being stored with a negative quantity.
    if (option.quantity <= 0) {
        deletion(batch, option);
        list.removeAt(index);
        return true;
    }
    option.prepareQtyParts(line.quantity);
    option.calculateDiscount(_discountPercent);
    option.calculateTax();
    plainQuantityUpdate(batch, option);
    return true;
}

bool OrderProvider::adjustMulticomponentPrices(const PosOrderItem &line, QList<PosOrderItem> &working,
    OptionMap &workingOptions, OrderBatch &batch, bool &bonusChanged) const
{
    // Only the component of the highest menu value (its price and its
    // options per unit) is charged; an earlier one wins a tie.
    QString crown;
    double best = 0;
    std::map<QString, double> current;
    for (const PosOrderItem &x : std::as_const(working)) {
        if (!line.isSame(x) || x.quantity == 0)
            continue;
        double reference = menuPrice(x.menuSubId).value_or(x.price);
        double value = x.price;
        for (const PosOrderItem &o : itemOptions(x, workingOptions)) {
            const double perUnit = double(o.quantity) / double(x.quantity);
            reference += menuPrice(o.menuId).value_or(o.price) * perUnit;
            value += o.price * perUnit;
        }
        current[x.menuSubId] = value;
        if (reference > best) {
            best = reference;
            crown = x.menuSubId;
        }
    }
    const bool needed = std::any_of(current.cbegin(), current.cend(),
        [&crown](const auto &entry) { return entry.first == crown ? entry.second == 0 : entry.second != 0; });
    if (!needed)
        return false;
    const PosPromotion *promotion = findPromo(line.promoId);
    const auto reprice = [&](PosOrderItem &l, double target, bool option) {
        if (l.price == target)
            return false;
        l.price = target;
        if (l.promoId > 0) {
            bonusChanged = bonusChanged || l.promoBonus > 0;
            if (option)
                l.calculateOptionDiscountPromo(promotion);
            else
                l.calculateDiscountPromo(promotion, lineCategory(l));
        }
        l.calculateDiscount(_discountPercent);
        l.calculateTax();
        priceUpdate(batch, l);
        return true;
    };
    for (PosOrderItem &l : working) {
        if (!line.isSame(l))
            continue;
        const bool crowned = l.menuSubId == crown;
        reprice(l, crowned ? menuPrice(l.menuSubId).value_or(0) : 0, false);
        QList<PosOrderItem> opts = itemOptions(l, workingOptions);
        for (PosOrderItem &o : opts)
            reprice(o, crowned ? menuPrice(o.menuId).value_or(0) : 0, true);
        replaceItemOptions(l, opts, workingOptions);
    }
    return true;
}

QCoro::Task<bool> OrderProvider::changeOptions(
    PosOrderItem line, std::function<bool(const PosOrderItem &, OptionMap &, OrderBatch &)> change)
{
    auto lockCheck = requireUnlocked();
    co_await std::move(lockCheck);
    auto locking = _mutex.lock();
    AsyncMutex::Guard guard = co_await std::move(locking);
    const qsizetype index = indexOf(line);
    if (index < 0)
        co_return false;
    const PosOrderItem product = _items.at(index);
    requireChangeable(product);
    // Extras are counted per unit of their product: a line that holds no
    // unit (a server's line may come without its quantity) takes none, and
    // has no count to divide by.
    if (product.quantity < 1)
        co_return false;
    OptionMap workingOptions = _options;
    OrderBatch batch;
    if (!change(product, workingOptions, batch))
        co_return false;
    QList<PosOrderItem> working = _items;
    bool bonusChanged = false;
    // The round-up goes into the same transaction as the option change it
    // follows, so the product is never stored half repriced.
    if (product.isMulti() && _here.multicomponentRoundUp)
        adjustMulticomponentPrices(product, working, workingOptions, batch, bonusChanged);
    const QString orderId = product.orderId.isEmpty() ? _orderId : product.orderId;
    auto writing = commit(std::move(batch), orderId);
    co_await std::move(writing);
    _items = std::move(working);
    updateItemMembers();
    _options = std::move(workingOptions);
    guard.release();
    auto finishing = finishChange(orderId, bonusChanged);
    co_await std::move(finishing);
    co_return true;
}

QCoro::Task<bool> OrderProvider::clcPlusExtra(PosOrderItem line, PosMenu menu, qint64 weight, double price)
{
    // A weighed extra is priced by its weight: without one it would be free.
    requireLineWeight(weight, menu.isWeight);
    requireLinePrice(price);
    auto changing
        = changeOptions(line, [&](const PosOrderItem &product, OptionMap &working, OrderBatch &batch) {
              plusExtra(product, menu, weight, price, working, batch);
              return true;
          });
    co_return co_await std::move(changing);
}

QCoro::Task<bool> OrderProvider::clcMinusExtra(PosOrderItem line, PosMenu menu)
{
    auto changing
        = changeOptions(line, [&](const PosOrderItem &product, OptionMap &working, OrderBatch &batch) {
              return minusExtra(product, menu.id, working, batch);
          });
    co_return co_await std::move(changing);
}

QCoro::Task<bool> OrderProvider::clcReplaceExtra(
    PosOrderItem line, PosMenu replaced, PosMenu menu, qint64 weight, double price)
{
    requireLineWeight(weight, menu.isWeight);
    requireLinePrice(price);
    auto changing
        = changeOptions(line, [&](const PosOrderItem &product, OptionMap &working, OrderBatch &batch) {
              minusExtra(product, replaced.id, working, batch);
              plusExtra(product, menu, weight, price, working, batch);
              return true;
          });
    co_return co_await std::move(changing);
}

QCoro::Task<bool> OrderProvider::clcSelectOption(
    PosOrderItem line, PosMenu variant, PosMenu product, qint64 weight, double price)
{
    requireLineWeight(weight, false);
    requireLinePrice(price);
    auto lockCheck = requireUnlocked();
    co_await std::move(lockCheck);
    auto locking = _mutex.lock();
    AsyncMutex::Guard guard = co_await std::move(locking);
    const qsizetype index = indexOf(line);
    if (index < 0)
        co_return false;
    PosOrderItem k = _items.at(index);
    // Another variant is another price: what the guests paid keeps its own.
    requireChangeable(k);
    if (k.menuSubId == variant.id)
        co_return false;
    const double unit = variant.isCustomPrice ? price : variant.price;
    k.menuSubId = variant.id;
    if (product.isWeight) {
        // The variant is sold by the line's weight: no weight is asked for a
        // variant that is not weighed itself, and a weight typed for one that
        // is becomes the line's.
        if (weight > 0)
            k.weight = weight;
        // A line stored without a weight (another till's, an old row) has no
        // price by weight: refused, keeping its price, rather than stored
        // free. The line editor asks for the weight first.
        requireLineWeight(k.weight, true);
        k.price = weighedPrice(unit, k.weight);
    } else {
        k.price = unit;
    }
    const QString lang = RestaurantProvider::lang();
    k.name = product.getName(lang) + u' ' + variant.getName(lang);
    k.taxData = variant.taxData;
    k.calculateDiscount(_discountPercent);
    k.calculateTax();
    OrderBatch batch;
    batch.updateWhere(kLineTable, keyCondition(k), keyValues(k), k.toJsonDB());
    const QString orderId = k.orderId.isEmpty() ? _orderId : k.orderId;
    auto writing = commit(std::move(batch), orderId);
    co_await std::move(writing);
    _items[index] = k;
    updateItemMembers();
    guard.release();
    auto finishing = finishChange(orderId, false);
    co_await std::move(finishing);
    co_return true;
}

} // namespace quelby
