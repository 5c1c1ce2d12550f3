#pragma once

#include <QtGlobal>

namespace quelby {

class PosOrder;
class PosOrderItem;

// The money totals of one order, added up one way wherever they are shown or
// printed (the open order, the orders list, the history and its receipt), so
// that the list never shows a cent the order does not.
struct OrderMoney
{
    double subtotal = 0;
    double discounts = 0;
    double discountsPromo = 0;
    double exclusiveTax = 0;
    double serviceCharge = 0;
    double total = 0;

    // One line or option into the running sums, each brought to cents.
    void add(const PosOrderItem &line);
    // The service charge (a percent of the subtotal before any discount; 0
    // where the order's channel takes none) and the total.
    void finish(double serviceChargePercent, double deliveryPrice, double deliveryExclusiveTax);

    static double serviceChargeOf(double subtotal, double percent);

    // Money a payment hands back: what is received above what is due (0 when
    // it is not above), worked out in whole cents so that sums of typed
    // amounts never show a cent off.
    static double changeOf(double received, double due);
    // Tips: what is paid above what is due (0 when it is not above), in
    // whole cents like the change.
    static double tipsOf(double paid, double due);
    // An amount in whole cents, halves away from zero as roundDouble takes
    // them.
    static qint64 centsOf(double amount);

    // The order pays the restaurant's own charges (service charge, delivery
    // tax): it is the restaurant's own, or an outside channel's handed to the
    // outside courier service.
    static bool ownCharges(const PosOrder &order);
    // The total a list shows for an order from the sums of its lines as the
    // store adds them: amounts (price × quantity) and adjustments (exclusive
    // tax less both discounts). Lines hold cents, so only the binary noise of
    // each sum is rounded away; the service charge is then taken from the
    // subtotal as the open order takes it, never line by line.
    static double listTotal(
        const PosOrder &order, double lineAmounts, double lineAdjustments, double serviceChargePercent);
};

} // namespace quelby
