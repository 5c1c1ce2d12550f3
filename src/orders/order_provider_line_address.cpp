// Line edits confirmed in a dialog (an approval, a prompt): they name the
// line by its address, so that they reach the open order whatever became of
// the widget that asked.
#include "helpers/exceptions.h"
#include "orders/order_provider.h"

using namespace Qt::StringLiterals;

namespace quelby {

LineAddress OrderProvider::addressOf(const PosOrderItem &line) const
{
    // The live line's own restaurant: a copy may have been made before the
    // line was stored.
    const qsizetype index = indexOf(line);
    const QString restaurant = index >= 0 ? _items.at(index).restaurantId : line.restaurantId;
    return {line.orderId.isEmpty() ? _orderId : line.orderId, restaurant, line.getItemId()};
}

std::optional<PosOrderItem> OrderProvider::lineAt(const LineAddress &at) const
{
    // Order ids are UUIDs; a line's id is matched within its restaurant, as
    // two restaurants' lines may share a server id.
    if (!_order || _orderId != at.orderId)
        throw HandledException(u"order_invalid"_s);
    for (const PosOrderItem &line : _items) {
        if (line.getItemId() == at.id && line.restaurantId == at.restaurantId)
            return line;
    }
    return std::nullopt;
}

QCoro::Task<qint64> OrderProvider::clcMinusAt(LineAddress at)
{
    const std::optional<PosOrderItem> line = lineAt(at);
    if (!line)
        co_return 0;
    auto lowering = clcMinus(*line);
    co_return co_await std::move(lowering);
}

QCoro::Task<bool> OrderProvider::clcDismissAt(LineAddress at)
{
    const std::optional<PosOrderItem> line = lineAt(at);
    if (!line)
        co_return false;
    auto dismissing = clcDismiss(*line);
    co_await std::move(dismissing);
    co_return true;
}

namespace {

// An edit of the live line that answers a value; none when the line left.
template <class T>
QCoro::Task<std::optional<T>> editLive(
    std::optional<PosOrderItem> line, std::function<QCoro::Task<T>(PosOrderItem)> edit)
{
    if (!line)
        co_return std::nullopt;
    auto editing = edit(std::move(*line));
    co_return co_await std::move(editing);
}

} // namespace

QCoro::Task<std::optional<double>> OrderProvider::clcPriceAt(LineAddress at, double price)
{
    auto editing
        = editLive<double>(lineAt(at), [this, price](PosOrderItem line) { return clcPrice(line, price); });
    co_return co_await std::move(editing);
}

QCoro::Task<std::optional<qint64>> OrderProvider::clcWeightAt(LineAddress at, qint64 weight)
{
    auto editing
        = editLive<qint64>(lineAt(at), [this, weight](PosOrderItem line) { return clcWeight(line, weight); });
    co_return co_await std::move(editing);
}

} // namespace quelby
