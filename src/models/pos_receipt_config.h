#pragma once

#include "models/helpers/record.h"

namespace quelby {

// What receipts print besides the order: company and address block, order
// number, comment, delivery address, guest Wi-Fi login and suggested tips.
struct PosReceiptConfig : PosRecord<PosReceiptConfig>
{
    QString id;
    QString restaurantId;
    bool printAuto = false;
    bool printNumber = false;
    bool printComment = false;
    bool printClient = false;
    bool printWifi = false;
    QString wifiLogin;
    QString wifiPassword;
    QString companyName;
    bool printAddress = false;
    QString city;
    QString zip;
    QString address;
    QString phone;
    QString language;
    bool tipsAmounts = false;
    QString created;

    static const Fields<PosReceiptConfig> &fields();
    bool operator==(const PosReceiptConfig &) const = default;
};

} // namespace quelby
