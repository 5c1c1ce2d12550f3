#include "models/api/order_print.h"

#include <QStringList>

#include <algorithm>

namespace quelby {

namespace {

QStringList sortedMenuIds(const QList<OrderItem> &lines)
{
    QStringList ids;
    ids.reserve(lines.size());
    for (const OrderItem &line : lines)
        ids.append(line.menuId);
    std::sort(ids.begin(), ids.end());
    return ids;
}

void addCounts(OrderItem &into, const OrderItem &from)
{
    into.count += from.count;
    into.countStore += from.countStore;
}

} // namespace

OrderPrint OrderPrint::modifyItems() const
{
    OrderPrint out;
    // Ids of the dish lines met since the last line without a dish; lines merge
    // only within one such block, so a header or summary line separates them.
    QList<qint64> block;

    for (const OrderItem &line : items) {
        if (line.menuId.isEmpty()) {
            block.clear();
        } else {
            block.append(line.id);
            const auto lineOptions = options.constFind(line.id);
            const bool lineHasOptions = lineOptions != options.constEnd();

            bool merged = false;
            for (OrderItem &kept : out.items) {
                if (!block.contains(kept.id) || kept.menuId.isEmpty() || kept.menuId != line.menuId
                    || kept.title != line.title || kept.price != line.price)
                    continue;
                const auto keptOptions = out.options.find(kept.id);
                const bool keptHasOptions = keptOptions != out.options.end();

                if (!lineHasOptions && !keptHasOptions) {
                    if (kept.split != line.split)
                        continue;
                    addCounts(kept, line);
                    merged = true;
                    break;
                }
                if (lineHasOptions != keptHasOptions)
                    continue;
                // Both carry options: equal when they hold the same dishes in
                // any order; the guest does not matter here.
                if (lineOptions->size() != keptOptions->size()
                    || sortedMenuIds(*lineOptions) != sortedMenuIds(*keptOptions))
                    continue;
                addCounts(kept, line);
                for (OrderItem &option : *keptOptions)
                    addCounts(option, line);
                merged = true;
                break;
            }
            if (merged)
                continue;
        }

        out.items.append(line.copy());
        const auto lineOptions = options.constFind(line.id);
        if (lineOptions != options.constEnd()) {
            QList<OrderItem> copies;
            copies.reserve(lineOptions->size());
            for (const OrderItem &option : *lineOptions)
                copies.append(option.copy());
            out.options.insert(line.id, copies);
        }
    }
    return out;
}

} // namespace quelby
