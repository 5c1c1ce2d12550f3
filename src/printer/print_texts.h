/*
 * Holds the fixed wording of printed documents as constants that double as lookup keys.
 * QT_TRANSLATE_NOOP leaves a literal as it is and only marks it for Qt's extraction tool, so these
 * pointers hold the English source, and the translation is looked up when a document is built. Qt
 * finds a translation by context and source text: rewording a literal here detaches it from its
 * existing translations until they are updated too. The texts carry no leading or trailing spaces,
 * so the code that joins them to a value adds its own.
 */
#pragma once

#include <QtGlobal>

namespace quelby::print_texts {

// The texts printed on documents, in English; PrintContext::text gives them
// in the document's language. Marked for the translation tools in the
// context "PrintReceiptHelper".

inline const char *const kProformaInvoice = QT_TRANSLATE_NOOP("PrintReceiptHelper", "Proforma invoice");
inline const char *const kPhone = QT_TRANSLATE_NOOP("PrintReceiptHelper", "Phone:");
// The receipt joins the table's name with a space, so a table named 5 prints "Table 5".
inline const char *const kTable = QT_TRANSLATE_NOOP("PrintReceiptHelper", "Table");
// The receipt adds " #" and the order's code behind the colon: code 15 prints "Order: #15".
inline const char *const kOrder = QT_TRANSLATE_NOOP("PrintReceiptHelper", "Order:");
inline const char *const kZone = QT_TRANSLATE_NOOP("PrintReceiptHelper", "Zone:");
inline const char *const kInvoice = QT_TRANSLATE_NOOP("PrintReceiptHelper", "Invoice:");
inline const char *const kWaiter = QT_TRANSLATE_NOOP("PrintReceiptHelper", "Waiter:");
inline const char *const kGuests = QT_TRANSLATE_NOOP("PrintReceiptHelper", "Guests:");
inline const char *const kCustomer = QT_TRANSLATE_NOOP("PrintReceiptHelper", "Customer:");
inline const char *const kAddress = QT_TRANSLATE_NOOP("PrintReceiptHelper", "Address:");
inline const char *const kFiscalRegime = QT_TRANSLATE_NOOP("PrintReceiptHelper", "Fiscal regime");
inline const char *const kPostalCode = QT_TRANSLATE_NOOP("PrintReceiptHelper", "Postal code");
inline const char *const kComment = QT_TRANSLATE_NOOP("PrintReceiptHelper", "Comment");
// The number sign belongs to the text and the receipt still adds a space: "Guest # 2".
inline const char *const kGuest = QT_TRANSLATE_NOOP("PrintReceiptHelper", "Guest #");
inline const char *const kSum = QT_TRANSLATE_NOOP("PrintReceiptHelper", "Sum:");
inline const char *const kDiscount = QT_TRANSLATE_NOOP("PrintReceiptHelper", "Discount");
inline const char *const kSubtotal = QT_TRANSLATE_NOOP("PrintReceiptHelper", "Subtotal:");
inline const char *const kDelivery = QT_TRANSLATE_NOOP("PrintReceiptHelper", "Delivery");
// The receipt appends a comma and the percentage, as in "Service charge, 10.0%", so this label has
// no colon.
inline const char *const kServiceCharge = QT_TRANSLATE_NOOP("PrintReceiptHelper", "Service charge");
inline const char *const kTotal = QT_TRANSLATE_NOOP("PrintReceiptHelper", "Total");
inline const char *const kTips = QT_TRANSLATE_NOOP("PrintReceiptHelper", "Tips");
// Followed by a space and the name of the payment method, one row for each payment received.
inline const char *const kReceived = QT_TRANSLATE_NOOP("PrintReceiptHelper", "Received");
inline const char *const kChange = QT_TRANSLATE_NOOP("PrintReceiptHelper", "Change");
inline const char *const kGratuityNotIncluded
    = QT_TRANSLATE_NOOP("PrintReceiptHelper", "A Gratuity is not included");
inline const char *const kSuggestedGratuity
    = QT_TRANSLATE_NOOP("PrintReceiptHelper", "Suggested Gratuity Calculations");
inline const char *const kForYourConvenience
    = QT_TRANSLATE_NOOP("PrintReceiptHelper", "For Your Convenience");
// Joined directly between the percentage and its amount, with nothing added: 10 and 5.00 print
// "10% is....5.00". A translation has to bring the percent sign and any spacing itself.
inline const char *const kPercentIs = QT_TRANSLATE_NOOP("PrintReceiptHelper", "% is....");
inline const char *const kPayYourServer
    = QT_TRANSLATE_NOOP("PrintReceiptHelper", "-- Please pay your server --");
inline const char *const kThankYou = QT_TRANSLATE_NOOP("PrintReceiptHelper", "Thank you!");
// The caption of the payment code when the order is already paid; kScanToPay stands there for
// every other status.
inline const char *const kScanForInvoice
    = QT_TRANSLATE_NOOP("PrintReceiptHelper", "Scan to get digital invoice");
inline const char *const kScanToPay
    = QT_TRANSLATE_NOOP("PrintReceiptHelper", "Scan to pay and get digital invoice");
inline const char *const kWifiAccess = QT_TRANSLATE_NOOP("PrintReceiptHelper", "Wifi access:");
inline const char *const kLogin = QT_TRANSLATE_NOOP("PrintReceiptHelper", "Login:");
inline const char *const kPassword = QT_TRANSLATE_NOOP("PrintReceiptHelper", "Password:");

inline const char *const kReceipt = QT_TRANSLATE_NOOP("PrintReceiptHelper", "Receipt");
inline const char *const kItem = QT_TRANSLATE_NOOP("PrintReceiptHelper", "item");
inline const char *const kItems = QT_TRANSLATE_NOOP("PrintReceiptHelper", "items");
inline const char *const kPickUp = QT_TRANSLATE_NOOP("PrintReceiptHelper", "Pick-up");
inline const char *const kDeliveryInfo = QT_TRANSLATE_NOOP("PrintReceiptHelper", "Delivery info:");
inline const char *const kPickUpInfo = QT_TRANSLATE_NOOP("PrintReceiptHelper", "Pick-up info:");
inline const char *const kTimeAtTheTable = QT_TRANSLATE_NOOP("PrintReceiptHelper", "Time at the table");

inline const char *const kDailyResume = QT_TRANSLATE_NOOP("PrintReceiptHelper", "Daily Resume");
inline const char *const kCouriersReport = QT_TRANSLATE_NOOP("PrintReceiptHelper", "Couriers report");

} // namespace quelby::print_texts
