#pragma once

#include "models/helpers/record.h"

namespace quelby {

// The restaurant's experimental switches. Each must be a JSON boolean when
// given; absent or null is off.
struct PosExperimental : JsonRecord<PosExperimental>
{
    bool delivery = false;
    bool pickup = false;
    bool queue = false; // the wait list is shown
    bool appOnline = false;
    bool salary = false; // ask for the start of a waiter shift at sign-in
    bool qrPaymentEnabled = false; // receipts without a TicketBAI block carry a payment QR code
    bool specialDiscount = false; // the payment screen shows its discount input
    bool noFinalReceipt = false; // the receipt choice starts at none

    static const Fields<PosExperimental> &fields();
    bool operator==(const PosExperimental &) const = default;
};

} // namespace quelby
