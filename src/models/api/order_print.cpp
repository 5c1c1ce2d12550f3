#include "models/api/order_print.h"

#include <QHash>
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

// What makes two dish lines the same dish to a guest: the dish, its title and
// price, and then either the guest it is for (a line without options) or the
// dishes of its options in any order (a line with options, whatever guest).
struct MergeKey
{
    qsizetype block = 0;
    QString menuId;
    QString title;
    double price = 0;
    bool hasOptions = false;
    qint64 split = 0;
    QStringList optionMenuIds;

    bool operator==(const MergeKey &) const = default;
};

size_t qHash(const MergeKey &key, size_t seed = 0)
{
    // -0.0 equals 0.0 and must hash alike; a NaN price equals nothing and so
    // never merges, as before.
    const double price = key.price == 0 ? 0.0 : key.price;
    return qHashMulti(
        seed, key.block, key.menuId, key.title, price, key.hasOptions, key.split, key.optionMenuIds);
}

MergeKey mergeKey(qsizetype block, const OrderItem &line, const QList<OrderItem> *lineOptions)
{
    MergeKey key {block, line.menuId, line.title, line.price, lineOptions != nullptr, 0, {}};
    if (lineOptions)
        key.optionMenuIds = sortedMenuIds(*lineOptions);
    else
        key.split = line.split;
    return key;
}

} // namespace

OrderPrint OrderPrint::modifyItems() const
{
    OrderPrint out;
    out.items.reserve(items.size());
    // The kept dish lines by their block and what they merge on; a line
    // without a dish (a header or summary line) closes the block, so lines
    // merge only within one block. Each line is looked up once, so a job of
    // thousands of lines costs what it reads.
    QHash<MergeKey, qsizetype> kept;
    kept.reserve(items.size());
    qsizetype block = 0;

    for (const OrderItem &line : items) {
        const auto lineOptions = options.constFind(line.id);
        const bool lineHasOptions = lineOptions != options.constEnd();
        if (line.menuId.isEmpty()) {
            ++block;
        } else {
            MergeKey key = mergeKey(block, line, lineHasOptions ? &*lineOptions : nullptr);
            const auto found = kept.constFind(key);
            if (found != kept.constEnd()) {
                OrderItem &into = out.items[*found];
                addCounts(into, line);
                if (lineHasOptions) {
                    const auto keptOptions = out.options.find(into.id);
                    if (keptOptions != out.options.end()) {
                        for (OrderItem &option : *keptOptions)
                            addCounts(option, line);
                    }
                }
                continue;
            }
            kept.insert(std::move(key), out.items.size());
        }

        out.items.append(line.copy());
        if (lineHasOptions) {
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
