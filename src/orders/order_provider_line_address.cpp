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

QCoro::Task<std::optional<double>> OrderProvider::clcPriceAt(LineAddress at, double price)
{
    const std::optional<PosOrderItem> line = lineAt(at);
    if (!line)
        co_return std::nullopt;
    auto repricing = clcPrice(*line, price);
    co_return co_await std::move(repricing);
}

QCoro::Task<std::optional<qint64>> OrderProvider::clcWeightAt(LineAddress at, qint64 weight)
{
    const std::optional<PosOrderItem> line = lineAt(at);
    if (!line)
        co_return std::nullopt;
    auto weighing = clcWeight(*line, weight);
    co_return co_await std::move(weighing);
}

} // namespace quelby
