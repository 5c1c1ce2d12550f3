// The open order's money totals and tax summary, recomputed from the lines in
// memory with every running sum brought to cents.
#include "models/helpers/round_double.h"
#include "models/order_money.h"
#include "orders/order_provider.h"
#include "providers/restaurant_provider.h"

#include <algorithm>
#include <cmath>

namespace quelby {

void OrderProvider::calcTaxTotal(const PosOrderItem &line, QList<PosTaxData> &list)
{
    const double base = roundDouble(line.price * double(line.quantity) - line.discount - line.discountPromo);
    for (const PosTaxData &tax : line.taxData) {
        // The line's own tax of the base, already brought to cents.
        const double amount = PosOrderItem::calculateSingleTax(base, tax);
        PosTaxData::addTo(list, tax, amount, base);
    }
}

void OrderProvider::calcTotal()
{
    if (!_order)
        return;
    _subtotal = 0;
    _discounts = 0;
    _discountsPromo = 0;
    _serviceCharge = 0;
    _taxData.clear();
    OrderMoney money;
    qint64 unprocessed = 0;
    const bool counted = _order->orderType == 1 || _order->orderType == 2;
    const auto add = [&](const PosOrderItem &line) {
        if (counted && !line.printed)
            ++unprocessed;
        money.add(line);
        calcTaxTotal(line, _taxData);
    };
    // The options of a line in the order getItemOptions gives them, read in
    // place: the totals run after every edit, over every line.
    const auto addOptions = [&](const ItemId &key) {
        const auto found = _options.find(key);
        if (found == _options.end())
            return;
        for (const PosOrderItem &option : found->second)
            add(option);
    };
    for (const PosOrderItem &line : std::as_const(_items)) {
        add(line);
        const ItemId local = line.getItemId();
        addOptions(local);
        const ItemId server = line.getItemId(false);
        if (server != local)
            addOptions(server);
    }

    const bool ownCharges = OrderMoney::ownCharges(*_order);
    if (_order->orderType == 2 && _order->deliveryPrice > 0 && _deliveryConfig && _deliveryConfig->taxData
        && ownCharges) {
        const PosTaxData &tax = *_deliveryConfig->taxData;
        PosTaxData::addTo(_taxData, tax, PosOrderItem::calculateSingleTax(_order->deliveryPrice, tax),
            _order->deliveryPrice);
    }
    money.finish(ownCharges ? RestaurantProvider::serviceCharge() : 0, _order->deliveryPrice,
        _order->deliveryExclusiveTax);
    _subtotal = money.subtotal;
    _discounts = money.discounts;
    _discountsPromo = money.discountsPromo;
    _serviceCharge = money.serviceCharge;
    _total = money.total;
    // Counted in cents: what is due decides whether the order is paid.
    qint64 paid = 0;
    for (const PosInvoice &invoice : std::as_const(_invoices)) {
        if (invoice.status == InvoiceStatus::paid)
            paid += std::llround(invoice.amount * 100.0);
    }
    const qint64 total = std::llround(_total * 100.0);
    _totalDue = double(std::max<qint64>(0, total - paid)) / 100;
    // More received than the order costs (a charge approved after the order
    // was paid or made smaller, two tills paying at once) is shown, never
    // hidden behind a zero due.
    _overpaid = double(std::max<qint64>(0, paid - total)) / 100;
    _order->unprocessed = unprocessed;
}

} // namespace quelby
