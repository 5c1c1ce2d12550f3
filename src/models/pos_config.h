#pragma once

#include "models/helpers/record.h"

namespace quelby {

// The restaurant's point-of-sale behaviour settings.
struct PosConfig : PosRecord<PosConfig>
{
    // An authorization setting of this value protects its action.
    static constexpr qint64 kProtected = 100;

    QString id;
    QString restaurantId;
    bool showFloorPlan = false;
    bool showGuestCount = false;
    bool quickWaiterChange = false;
    bool forbidPrecheck = false;
    bool forbidWaiterPay = false;
    bool roundWhole = false;
    bool duplicateReceipt = false;
    bool hideClientsInTerminal = false;
    bool usesCashShiftsClosing = false;
    qint64 passRemoveProduct = 0; // removing a line, clearing or writing off the order
    qint64 passAddDiscount = 0;
    qint64 passRemovePromotion = 0;
    qint64 passMakeReport = 0;
    qint64 passSplitOrder = 0;
    qint64 passCloseOrder = 0; // closing an order without payment
    qint64 passAddClient = 0;
    qint64 passPrintReceipt = 0; // printing the pre-bill
    qint64 passChangeWaiter = 0; // changing the order's waiter
    bool showFullNameOnPosProductsCards = false;
    bool tableRedirect = false;
    bool onlineReceipt = false;
    qint64 kitchenTime = 0; // minutes before a line in preparation is marked late; 0 = off
    bool menuShowPrice = true;
    qint64 menuButtonFontSize = 18;
    bool enabledGrouping = false;
    bool menuNameTwoRows = false;
    bool useOptionCategories = false;
    bool kitchenReceiptFontBig = false;
    bool deliveryWarnings = false;
    bool kitchenWarnings = false;
    bool kitchenReceiptAllStations = false;
    qint64 printerDisconnectDelay = 100; // milliseconds
    bool paymentWarnings = false;
    QString created;

    // The settings that hold while the restaurant has no record: every flag
    // off (the prices on menu cards too), font size 18, delay 100 ms.
    static PosConfig withoutRecord();

    // Whether an action under the authorization `setting` asks a user of
    // `role` for a PIN first: only a waiter, only for a protected setting.
    static bool needsAuthorization(qint64 setting, Role role);

    static const Fields<PosConfig> &fields();
    bool operator==(const PosConfig &) const = default;
};

} // namespace quelby
