/*
 * Adds up an order's money, rounding after each step. An order's lines go through `add` one by
 * one, then `finish` takes the service charge and the total from the sums, so it has to come last.
 * `listTotal` starts from sums already made and ends in the same `finish`.
 */
#include "models/order_money.h"

#include "models/helpers/round_double.h"
#include "models/pos_order.h"
#include "models/pos_order_item.h"

#include <algorithm>
#include <cmath>

namespace quelby {

void OrderMoney::add(const PosOrderItem &line)
{
    subtotal = roundDouble(subtotal + line.price * double(line.quantity));
    discounts = roundDouble(discounts + line.discount);
    discountsPromo = roundDouble(discountsPromo + line.discountPromo);
    exclusiveTax = roundDouble(exclusiveTax + line.exclusiveTax);
}

bool OrderMoney::ownCharges(const PosOrder &order)
{
    return order.externalSystem.isEmpty() || order.courierType == CourierType::external;
}

double OrderMoney::listTotal(
    const PosOrder &order, double lineAmounts, double lineAdjustments, double serviceChargePercent)
{
    const bool own = ownCharges(order);
    // The delivery price counts for every delivery order, its tax only when the order also pays
    // its own charges.
    const bool delivery = order.orderType == 2;
    OrderMoney money;
    money.subtotal = roundDouble(lineAmounts);
    // The adjustments are already less both discounts, so those stay 0 here.
    money.exclusiveTax = roundDouble(lineAdjustments);
    money.finish(own ? serviceChargePercent : 0, delivery ? order.deliveryPrice : 0,
        delivery && own ? order.deliveryExclusiveTax : 0);
    return money.total;
}

double OrderMoney::serviceChargeOf(double subtotal, double percent)
{
    return roundDouble(subtotal / 100 * percent);
}

qint64 OrderMoney::centsOf(double amount)
{
    // In binary 1.15 * 100 is slightly below 115; a plain cast would lose that cent.
    return std::llround(roundDouble(amount) * 100.0);
}

double OrderMoney::changeOf(double received, double due)
{
    return double(std::max<qint64>(0, centsOf(received) - centsOf(due))) / 100.0;
}

double OrderMoney::tipsOf(double paid, double due)
{
    return double(std::max<qint64>(0, centsOf(paid) - centsOf(due))) / 100.0;
}

void OrderMoney::finish(double serviceChargePercent, double deliveryPrice, double deliveryExclusiveTax)
{
    // A subtotal of 200 with 50 off at 10 percent is still charged 20, total 170.
    serviceCharge = serviceChargeOf(subtotal, serviceChargePercent);
    total = roundDouble(subtotal + exclusiveTax - discounts - discountsPromo + deliveryPrice
        + deliveryExclusiveTax + serviceCharge);
}

} // namespace quelby
