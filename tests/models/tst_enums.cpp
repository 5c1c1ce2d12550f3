// The integer codes are shared with the server and with stored rows; this
// table is kept by hand so that a changed code shows up here.
#include "models/pos_enums.h"

#include <QTest>

using namespace quelby;
using namespace Qt::StringLiterals;

namespace {

// Reads a code with the named enumeration's converter and gives the text form.
QString readCode(const QString &e, qint64 code)
{
    // Each enumeration has its own converter type, so a name taken from a test row must be mapped
    // to a type by hand. A known code comes out as the enumeration name, a dot and the value name:
    // OrderStatus with 3 gives OrderStatus.paid. A new enumeration needs a line here, one in
    // writeValue and its rows in everyCode_data.
    if (e == u"OrderStatus"_s) return enumText(OrderStatusConverter::fromJson(code));
    if (e == u"OrderStatusKitchen"_s) return enumText(OrderStatusKitchenConverter::fromJson(code));
    if (e == u"OrderItemStatus"_s) return enumText(OrderItemStatusConverter::fromJson(code));
    if (e == u"OrderItemStatusKitchen"_s) return enumText(OrderItemStatusKitchenConverter::fromJson(code));
    // The converter drops the Pos prefix of its enumeration. It is also the lenient one: an
    // unknown code gives the text for none and does not throw, so it has no row among the strict
    // cases.
    if (e == u"PosPaymentMethod"_s) return enumText(PaymentMethodConverter::fromJson(code));
    if (e == u"OrderCloseReason"_s) return enumText(OrderCloseReasonConverter::fromJson(code));
    if (e == u"SplitType"_s) return enumText(SplitTypeConverter::fromJson(code));
    if (e == u"TaxType"_s) return enumText(TaxTypeConverter::fromJson(code));
    if (e == u"DiscountType"_s) return enumText(DiscountTypeConverter::fromJson(code));
    if (e == u"CourierType"_s) return enumText(CourierTypeConverter::fromJson(code));
    if (e == u"DeliveryPrint"_s) return enumText(DeliveryPrintConverter::fromJson(code));
    if (e == u"RestaurantIntegration"_s) return enumText(RestaurantIntegrationConverter::fromJson(code));
    if (e == u"ReceiptEmail"_s) return enumText(ReceiptEmailConverter::fromJson(code));
    // An unknown code throws inside the converter, and nothing here catches it.
    // strictUnknownCodesFail relies on the ModelError passing straight through this function.
    if (e == u"Role"_s) return enumText(RoleConverter::fromJson(code));
    // The converter is named after bookings, but the key must stay ReservationStatus: everyCode
    // puts the key in front of the value name and compares the result with enumText.
    if (e == u"ReservationStatus"_s) return enumText(BookingStatusConverter::fromJson(code));
    if (e == u"InvoiceStatus"_s) return enumText(InvoiceStatusConverter::fromJson(code));
    if (e == u"PrinterType"_s) return enumText(PrinterTypeConverter::fromJson(code));
    if (e == u"PrinterBluetoothOutType"_s) return enumText(PrinterBluetoothOutTypeConverter::fromJson(code));
    if (e == u"NotificationType"_s) return enumText(NotificationTypeConverter::fromJson(code));
    if (e == u"ShiftTransactionType"_s) return enumText(ShiftTransactionTypeConverter::fromJson(code));
    if (e == u"TransactionType"_s) return enumText(TransactionTypeConverter::fromJson(code));
    if (e == u"AccountType"_s) return enumText(AccountTypeConverter::fromJson(code));
    if (e == u"UsersQueueStatus"_s) return enumText(UsersQueueStatusConverter::fromJson(code));
    if (e == u"PromotionConditionType"_s) return enumText(PromotionConditionTypeConverter::fromJson(code));
    // The three promotion converters return an optional, so the value is tested before it is
    // dereferenced. An unknown code gives an empty string and no exception, which is why these
    // enumerations are tested apart from the strict ones.
    if (e == u"PromotionParticipants"_s) { const auto v = PromotionParticipantsConverter::fromJson(code); return v ? enumText(*v) : QString(); }
    if (e == u"PromotionCustomerReceive"_s) { const auto v = PromotionCustomerReceiveConverter::fromJson(code); return v ? enumText(*v) : QString(); }
    if (e == u"PromotionRewards"_s) { const auto v = PromotionRewardsConverter::fromJson(code); return v ? enumText(*v) : QString(); }
    // A misspelt enumeration name ends here. The empty result matches no expected text in
    // everyCode, and in the strict test the missing exception makes the row fail, so a typing
    // error in a table cannot pass.
    return {};
}

// Writes the value with the given text form through the converter.
qint64 writeValue(const QString &e, const QString &text)
{
    // Finds the enumerator by its text and lets the converter produce the number. The search does
    // not use the expected code, so the comparison in everyCode is a real check of toJson. The
    // text must be the full form: OrderStatus.paid leads to 3, while paid alone matches no entry.
    if (e == u"OrderStatus"_s) { for (const auto &entry : EnumInfo<OrderStatus>::entries) if (enumText(entry.value) == text) return OrderStatusConverter::toJson(entry.value); }
    if (e == u"OrderStatusKitchen"_s) { for (const auto &entry : EnumInfo<OrderStatusKitchen>::entries) if (enumText(entry.value) == text) return OrderStatusKitchenConverter::toJson(entry.value); }
    if (e == u"OrderItemStatus"_s) { for (const auto &entry : EnumInfo<OrderItemStatus>::entries) if (enumText(entry.value) == text) return OrderItemStatusConverter::toJson(entry.value); }
    if (e == u"OrderItemStatusKitchen"_s) { for (const auto &entry : EnumInfo<OrderItemStatusKitchen>::entries) if (enumText(entry.value) == text) return OrderItemStatusKitchenConverter::toJson(entry.value); }
    if (e == u"PosPaymentMethod"_s) { for (const auto &entry : EnumInfo<PosPaymentMethod>::entries) if (enumText(entry.value) == text) return PaymentMethodConverter::toJson(entry.value); }
    if (e == u"OrderCloseReason"_s) { for (const auto &entry : EnumInfo<OrderCloseReason>::entries) if (enumText(entry.value) == text) return OrderCloseReasonConverter::toJson(entry.value); }
    if (e == u"SplitType"_s) { for (const auto &entry : EnumInfo<SplitType>::entries) if (enumText(entry.value) == text) return SplitTypeConverter::toJson(entry.value); }
    if (e == u"TaxType"_s) { for (const auto &entry : EnumInfo<TaxType>::entries) if (enumText(entry.value) == text) return TaxTypeConverter::toJson(entry.value); }
    if (e == u"DiscountType"_s) { for (const auto &entry : EnumInfo<DiscountType>::entries) if (enumText(entry.value) == text) return DiscountTypeConverter::toJson(entry.value); }
    if (e == u"CourierType"_s) { for (const auto &entry : EnumInfo<CourierType>::entries) if (enumText(entry.value) == text) return CourierTypeConverter::toJson(entry.value); }
    if (e == u"DeliveryPrint"_s) { for (const auto &entry : EnumInfo<DeliveryPrint>::entries) if (enumText(entry.value) == text) return DeliveryPrintConverter::toJson(entry.value); }
    if (e == u"RestaurantIntegration"_s) { for (const auto &entry : EnumInfo<RestaurantIntegration>::entries) if (enumText(entry.value) == text) return RestaurantIntegrationConverter::toJson(entry.value); }
    if (e == u"ReceiptEmail"_s) { for (const auto &entry : EnumInfo<ReceiptEmail>::entries) if (enumText(entry.value) == text) return ReceiptEmailConverter::toJson(entry.value); }
    if (e == u"Role"_s) { for (const auto &entry : EnumInfo<Role>::entries) if (enumText(entry.value) == text) return RoleConverter::toJson(entry.value); }
    // The loop runs over the enumeration while the number comes from the converter, and here the
    // two names differ. Both must belong to the same enumeration.
    if (e == u"ReservationStatus"_s) { for (const auto &entry : EnumInfo<ReservationStatus>::entries) if (enumText(entry.value) == text) return BookingStatusConverter::toJson(entry.value); }
    if (e == u"InvoiceStatus"_s) { for (const auto &entry : EnumInfo<InvoiceStatus>::entries) if (enumText(entry.value) == text) return InvoiceStatusConverter::toJson(entry.value); }
    if (e == u"PrinterType"_s) { for (const auto &entry : EnumInfo<PrinterType>::entries) if (enumText(entry.value) == text) return PrinterTypeConverter::toJson(entry.value); }
    if (e == u"PrinterBluetoothOutType"_s) { for (const auto &entry : EnumInfo<PrinterBluetoothOutType>::entries) if (enumText(entry.value) == text) return PrinterBluetoothOutTypeConverter::toJson(entry.value); }
    if (e == u"NotificationType"_s) { for (const auto &entry : EnumInfo<NotificationType>::entries) if (enumText(entry.value) == text) return NotificationTypeConverter::toJson(entry.value); }
    if (e == u"ShiftTransactionType"_s) { for (const auto &entry : EnumInfo<ShiftTransactionType>::entries) if (enumText(entry.value) == text) return ShiftTransactionTypeConverter::toJson(entry.value); }
    if (e == u"TransactionType"_s) { for (const auto &entry : EnumInfo<TransactionType>::entries) if (enumText(entry.value) == text) return TransactionTypeConverter::toJson(entry.value); }
    if (e == u"AccountType"_s) { for (const auto &entry : EnumInfo<AccountType>::entries) if (enumText(entry.value) == text) return AccountTypeConverter::toJson(entry.value); }
    if (e == u"UsersQueueStatus"_s) { for (const auto &entry : EnumInfo<UsersQueueStatus>::entries) if (enumText(entry.value) == text) return UsersQueueStatusConverter::toJson(entry.value); }
    if (e == u"PromotionConditionType"_s) { for (const auto &entry : EnumInfo<PromotionConditionType>::entries) if (enumText(entry.value) == text) return PromotionConditionTypeConverter::toJson(entry.value); }
    // toJson receives a plain enumerator here, although fromJson of the same converter returns an
    // optional. Writing without a value is covered by optionalConvertersReadNoValueAndWriteZero.
    if (e == u"PromotionParticipants"_s) { for (const auto &entry : EnumInfo<PromotionParticipants>::entries) if (enumText(entry.value) == text) return PromotionParticipantsConverter::toJson(entry.value); }
    if (e == u"PromotionCustomerReceive"_s) { for (const auto &entry : EnumInfo<PromotionCustomerReceive>::entries) if (enumText(entry.value) == text) return PromotionCustomerReceiveConverter::toJson(entry.value); }
    if (e == u"PromotionRewards"_s) { for (const auto &entry : EnumInfo<PromotionRewards>::entries) if (enumText(entry.value) == text) return PromotionRewardsConverter::toJson(entry.value); }
    // Reached when the enumeration name is unknown or when no entry has the text, for instance
    // because a value is missing from EnumInfo. The result must be a number that no enumeration
    // uses; -1 would not do, since it is the code of ReservationStatus.draft.
    return -999;
}

} // namespace

// Known codes are checked in both directions from one table. Unknown codes are checked in three
// groups, because the converters differ in their answer: most of those tried throw, the payment
// method falls back to none, and the promotion converters return no value.
class TestEnums : public QObject
{
    Q_OBJECT
private slots:
    // One row stands for one enumerator. Nothing compares the number of rows with the entries of
    // EnumInfo, so an enumerator added without a row here goes untested and the test still passes.
    void everyCode_data()
    {
        QTest::addColumn<QString>("enumeration");
        QTest::addColumn<QString>("value");
        QTest::addColumn<qint64>("code");
        // The codes run from 0 to 8 without a gap, so 9 is the first unknown one and serves as
        // such in strictUnknownCodesFail_data.
        QTest::newRow("OrderStatus.isNew") << u"OrderStatus"_s << u"isNew"_s << qint64(0);
        QTest::newRow("OrderStatus.processed") << u"OrderStatus"_s << u"processed"_s << qint64(1);
        QTest::newRow("OrderStatus.ready2pay") << u"OrderStatus"_s << u"ready2pay"_s << qint64(2);
        QTest::newRow("OrderStatus.paid") << u"OrderStatus"_s << u"paid"_s << qint64(3);
        QTest::newRow("OrderStatus.removed") << u"OrderStatus"_s << u"removed"_s << qint64(4);
        QTest::newRow("OrderStatus.marked") << u"OrderStatus"_s << u"marked"_s << qint64(5);
        QTest::newRow("OrderStatus.paidSynced") << u"OrderStatus"_s << u"paidSynced"_s << qint64(6);
        QTest::newRow("OrderStatus.closedAuto") << u"OrderStatus"_s << u"closedAuto"_s << qint64(7);
        // The spelling has to match enumText exactly. This value has one l, while the kitchen
        // status of an item below is spelled cancelled.
        QTest::newRow("OrderStatus.canceled") << u"OrderStatus"_s << u"canceled"_s << qint64(8);
        // Several names recur from OrderStatus with other numbers: removed is 4 there and 5 here.
        // A code means nothing without its enumeration, so one converter cannot stand in for the
        // other.
        QTest::newRow("OrderStatusKitchen.isNew") << u"OrderStatusKitchen"_s << u"isNew"_s << qint64(0);
        QTest::newRow("OrderStatusKitchen.processed") << u"OrderStatusKitchen"_s << u"processed"_s << qint64(1);
        QTest::newRow("OrderStatusKitchen.ready") << u"OrderStatusKitchen"_s << u"ready"_s << qint64(2);
        QTest::newRow("OrderStatusKitchen.delivery") << u"OrderStatusKitchen"_s << u"delivery"_s << qint64(3);
        QTest::newRow("OrderStatusKitchen.delivered") << u"OrderStatusKitchen"_s << u"delivered"_s << qint64(4);
        QTest::newRow("OrderStatusKitchen.removed") << u"OrderStatusKitchen"_s << u"removed"_s << qint64(5);
        // The code for processing is the highest although processed is 1 and removed is 5. The
        // numbers do not follow the course of an order, so they must not be compared to find out
        // how far it has come.
        QTest::newRow("OrderStatusKitchen.processing") << u"OrderStatusKitchen"_s << u"processing"_s << qint64(6);
        // For an item, paid is 2 and removed is 3, each one less than the code of the same name in
        // OrderStatus.
        QTest::newRow("OrderItemStatus.isNew") << u"OrderItemStatus"_s << u"isNew"_s << qint64(0);
        QTest::newRow("OrderItemStatus.processing") << u"OrderItemStatus"_s << u"processing"_s << qint64(1);
        QTest::newRow("OrderItemStatus.paid") << u"OrderItemStatus"_s << u"paid"_s << qint64(2);
        QTest::newRow("OrderItemStatus.removed") << u"OrderItemStatus"_s << u"removed"_s << qint64(3);
        // Here none takes 0 and pushes isNew to 1, while the other order statuses have isNew at 0.
        // A stored 0 therefore means a new order in one column and no kitchen status in another.
        QTest::newRow("OrderItemStatusKitchen.none") << u"OrderItemStatusKitchen"_s << u"none"_s << qint64(0);
        QTest::newRow("OrderItemStatusKitchen.isNew") << u"OrderItemStatusKitchen"_s << u"isNew"_s << qint64(1);
        QTest::newRow("OrderItemStatusKitchen.processing") << u"OrderItemStatusKitchen"_s << u"processing"_s << qint64(2);
        QTest::newRow("OrderItemStatusKitchen.ready") << u"OrderItemStatusKitchen"_s << u"ready"_s << qint64(3);
        QTest::newRow("OrderItemStatusKitchen.delivered") << u"OrderItemStatusKitchen"_s << u"delivered"_s << qint64(4);
        QTest::newRow("OrderItemStatusKitchen.cancelled") << u"OrderItemStatusKitchen"_s << u"cancelled"_s << qint64(5);
        QTest::newRow("OrderItemStatusKitchen.removed") << u"OrderItemStatusKitchen"_s << u"removed"_s << qint64(6);
        // Code 0 has two uses: it is the regular code of none, and it is what an unrecognised
        // method becomes once it has been read and written again.
        QTest::newRow("PosPaymentMethod.none") << u"PosPaymentMethod"_s << u"none"_s << qint64(0);
        QTest::newRow("PosPaymentMethod.cash") << u"PosPaymentMethod"_s << u"cash"_s << qint64(1);
        QTest::newRow("PosPaymentMethod.card") << u"PosPaymentMethod"_s << u"card"_s << qint64(2);
        QTest::newRow("PosPaymentMethod.apple") << u"PosPaymentMethod"_s << u"apple"_s << qint64(3);
        QTest::newRow("PosPaymentMethod.google") << u"PosPaymentMethod"_s << u"google"_s << qint64(4);
        QTest::newRow("PosPaymentMethod.bonus") << u"PosPaymentMethod"_s << u"bonus"_s << qint64(5);
        QTest::newRow("PosPaymentMethod.wallet") << u"PosPaymentMethod"_s << u"wallet"_s << qint64(6);
        QTest::newRow("PosPaymentMethod.other") << u"PosPaymentMethod"_s << u"other"_s << qint64(7);
        QTest::newRow("OrderCloseReason.none") << u"OrderCloseReason"_s << u"none"_s << qint64(0);
        QTest::newRow("OrderCloseReason.guestLeft") << u"OrderCloseReason"_s << u"guestLeft"_s << qint64(1);
        QTest::newRow("OrderCloseReason.onTheHouse") << u"OrderCloseReason"_s << u"onTheHouse"_s << qint64(2);
        QTest::newRow("OrderCloseReason.waiterMistake") << u"OrderCloseReason"_s << u"waiterMistake"_s << qint64(3);
        QTest::newRow("OrderCloseReason.shiftClosed") << u"OrderCloseReason"_s << u"shiftClosed"_s << qint64(4);
        QTest::newRow("OrderCloseReason.waste") << u"OrderCloseReason"_s << u"waste"_s << qint64(5);
        // There is no none among the split types. Zero is a real choice, person, so a default of 0
        // cannot be told from a chosen one.
        QTest::newRow("SplitType.person") << u"SplitType"_s << u"person"_s << qint64(0);
        QTest::newRow("SplitType.equal") << u"SplitType"_s << u"equal"_s << qint64(1);
        // The codes begin at 1, and 0 is refused. A tax type that was never filled in and arrives
        // as 0 is thus an error, not a silent default.
        QTest::newRow("TaxType.sales") << u"TaxType"_s << u"sales"_s << qint64(1);
        QTest::newRow("TaxType.valueAdded") << u"TaxType"_s << u"valueAdded"_s << qint64(2);
        QTest::newRow("TaxType.turnover") << u"TaxType"_s << u"turnover"_s << qint64(3);
        QTest::newRow("DiscountType.none") << u"DiscountType"_s << u"none"_s << qint64(0);
        QTest::newRow("DiscountType.cashback") << u"DiscountType"_s << u"cashback"_s << qint64(1);
        QTest::newRow("DiscountType.bonus") << u"DiscountType"_s << u"bonus"_s << qint64(2);
        // A delivery rate without a courier type takes none, and it is written out as this 0. The
        // highest code is 4, which is why the delivery tests can use 9 as an unknown courier.
        QTest::newRow("CourierType.none") << u"CourierType"_s << u"none"_s << qint64(0);
        QTest::newRow("CourierType.onFoot") << u"CourierType"_s << u"onFoot"_s << qint64(1);
        QTest::newRow("CourierType.bicycle") << u"CourierType"_s << u"bicycle"_s << qint64(2);
        QTest::newRow("CourierType.car") << u"CourierType"_s << u"car"_s << qint64(3);
        QTest::newRow("CourierType.external") << u"CourierType"_s << u"external"_s << qint64(4);
        QTest::newRow("DeliveryPrint.duringPayment") << u"DeliveryPrint"_s << u"duringPayment"_s << qint64(0);
        QTest::newRow("DeliveryPrint.withCourier") << u"DeliveryPrint"_s << u"withCourier"_s << qint64(1);
        // Another enumeration without a zero: 0 fails in the strict table, so an integration
        // cannot be left blank by writing 0.
        QTest::newRow("RestaurantIntegration.menuOnly") << u"RestaurantIntegration"_s << u"menuOnly"_s << qint64(1);
        QTest::newRow("RestaurantIntegration.menuOrder") << u"RestaurantIntegration"_s << u"menuOrder"_s << qint64(2);
        QTest::newRow("RestaurantIntegration.onlinePaymentWithPOS") << u"RestaurantIntegration"_s << u"onlinePaymentWithPOS"_s << qint64(3);
        QTest::newRow("ReceiptEmail.none") << u"ReceiptEmail"_s << u"none"_s << qint64(0);
        QTest::newRow("ReceiptEmail.send") << u"ReceiptEmail"_s << u"send"_s << qint64(1);
        QTest::newRow("ReceiptEmail.done") << u"ReceiptEmail"_s << u"done"_s << qint64(2);
        QTest::newRow("ReceiptEmail.error") << u"ReceiptEmail"_s << u"error"_s << qint64(3);
        // The roles are not contiguous: 0 to 5, then 7, then 10. Codes 6, 8 and 9 belong to no
        // role and must not be read as a neighbouring one, since that would give a user the wrong
        // role.
        QTest::newRow("Role.user") << u"Role"_s << u"user"_s << qint64(0);
        QTest::newRow("Role.owner") << u"Role"_s << u"owner"_s << qint64(1);
        QTest::newRow("Role.manager") << u"Role"_s << u"manager"_s << qint64(2);
        QTest::newRow("Role.waiter") << u"Role"_s << u"waiter"_s << qint64(3);
        QTest::newRow("Role.courier") << u"Role"_s << u"courier"_s << qint64(4);
        QTest::newRow("Role.kitchen") << u"Role"_s << u"kitchen"_s << qint64(5);
        QTest::newRow("Role.reservation") << u"Role"_s << u"reservation"_s << qint64(7);
        QTest::newRow("Role.admin") << u"Role"_s << u"admin"_s << qint64(10);
        // The one negative code in the table. Codes therefore have to be read and stored as signed
        // integers, and a test for negative numbers cannot stand for a test for unknown ones.
        QTest::newRow("ReservationStatus.draft") << u"ReservationStatus"_s << u"draft"_s << qint64(-1);
        QTest::newRow("ReservationStatus.isNew") << u"ReservationStatus"_s << u"isNew"_s << qint64(0);
        QTest::newRow("ReservationStatus.success") << u"ReservationStatus"_s << u"success"_s << qint64(1);
        QTest::newRow("ReservationStatus.failure") << u"ReservationStatus"_s << u"failure"_s << qint64(2);
        QTest::newRow("ReservationStatus.canceled") << u"ReservationStatus"_s << u"canceled"_s << qint64(3);
        QTest::newRow("ReservationStatus.arrived") << u"ReservationStatus"_s << u"arrived"_s << qint64(4);
        QTest::newRow("InvoiceStatus.isNew") << u"InvoiceStatus"_s << u"isNew"_s << qint64(0);
        QTest::newRow("InvoiceStatus.paid") << u"InvoiceStatus"_s << u"paid"_s << qint64(1);
        QTest::newRow("InvoiceStatus.removed") << u"InvoiceStatus"_s << u"removed"_s << qint64(2);
        // The draft stands apart from 0 to 2. Its number also differs from the draft of a
        // reservation, which is -1, so the shared name is no guide to the code.
        QTest::newRow("InvoiceStatus.draft") << u"InvoiceStatus"_s << u"draft"_s << qint64(10);
        // Zero is Bluetooth, but a new printer starts as wifi with code 1. The default of the
        // record is therefore not the zero value of the enumeration.
        QTest::newRow("PrinterType.bluetooth") << u"PrinterType"_s << u"bluetooth"_s << qint64(0);
        QTest::newRow("PrinterType.wifi") << u"PrinterType"_s << u"wifi"_s << qint64(1);
        QTest::newRow("PrinterType.usb") << u"PrinterType"_s << u"usb"_s << qint64(2);
        QTest::newRow("PrinterType.utility") << u"PrinterType"_s << u"utility"_s << qint64(3);
        QTest::newRow("PrinterBluetoothOutType.ble") << u"PrinterBluetoothOutType"_s << u"ble"_s << qint64(0);
        QTest::newRow("PrinterBluetoothOutType.classic") << u"PrinterBluetoothOutType"_s << u"classic"_s << qint64(1);
        QTest::newRow("NotificationType.none") << u"NotificationType"_s << u"none"_s << qint64(0);
        QTest::newRow("NotificationType.userShiftStart") << u"NotificationType"_s << u"userShiftStart"_s << qint64(1);
        QTest::newRow("NotificationType.userShiftEnd") << u"NotificationType"_s << u"userShiftEnd"_s << qint64(2);
        QTest::newRow("NotificationType.onlineReservation") << u"NotificationType"_s << u"onlineReservation"_s << qint64(3);
        QTest::newRow("NotificationType.kitchenReady") << u"NotificationType"_s << u"kitchenReady"_s << qint64(4);
        // After none the codes jump to 101, so small numbers such as 1 are unknown here. The gap
        // keeps these codes apart from those of TransactionType, where income is 1.
        QTest::newRow("ShiftTransactionType.none") << u"ShiftTransactionType"_s << u"none"_s << qint64(0);
        QTest::newRow("ShiftTransactionType.income") << u"ShiftTransactionType"_s << u"income"_s << qint64(101);
        QTest::newRow("ShiftTransactionType.expense") << u"ShiftTransactionType"_s << u"expense"_s << qint64(102);
        QTest::newRow("ShiftTransactionType.safeDrop") << u"ShiftTransactionType"_s << u"safeDrop"_s << qint64(103);
        // Expense comes before income here, while ShiftTransactionType has income first.
        // Subtracting 100 from a shift code therefore does not give the matching transaction code.
        QTest::newRow("TransactionType.expense") << u"TransactionType"_s << u"expense"_s << qint64(0);
        QTest::newRow("TransactionType.income") << u"TransactionType"_s << u"income"_s << qint64(1);
        QTest::newRow("TransactionType.deposit") << u"TransactionType"_s << u"deposit"_s << qint64(2);
        QTest::newRow("TransactionType.open") << u"TransactionType"_s << u"open"_s << qint64(3);
        QTest::newRow("TransactionType.close") << u"TransactionType"_s << u"close"_s << qint64(4);
        // No account type means unknown or unset: 0 is a bank account. Cash is 2 here but 1 as a
        // payment method.
        QTest::newRow("AccountType.bankAccount") << u"AccountType"_s << u"bankAccount"_s << qint64(0);
        QTest::newRow("AccountType.bankCard") << u"AccountType"_s << u"bankCard"_s << qint64(1);
        QTest::newRow("AccountType.cash") << u"AccountType"_s << u"cash"_s << qint64(2);
        // As with the kitchen status of an item, none holds 0 and isNew follows at 1.
        QTest::newRow("UsersQueueStatus.none") << u"UsersQueueStatus"_s << u"none"_s << qint64(0);
        QTest::newRow("UsersQueueStatus.isNew") << u"UsersQueueStatus"_s << u"isNew"_s << qint64(1);
        QTest::newRow("UsersQueueStatus.notification") << u"UsersQueueStatus"_s << u"notification"_s << qint64(2);
        QTest::newRow("UsersQueueStatus.cancelClient") << u"UsersQueueStatus"_s << u"cancelClient"_s << qint64(3);
        QTest::newRow("UsersQueueStatus.cancelWaiter") << u"UsersQueueStatus"_s << u"cancelWaiter"_s << qint64(4);
        QTest::newRow("UsersQueueStatus.invitation") << u"UsersQueueStatus"_s << u"invitation"_s << qint64(5);
        QTest::newRow("UsersQueueStatus.seated") << u"UsersQueueStatus"_s << u"seated"_s << qint64(6);
        QTest::newRow("UsersQueueStatus.close") << u"UsersQueueStatus"_s << u"close"_s << qint64(7);
        // The words or and and are operator tokens in C++, so the enumerators cannot carry these
        // names themselves. The rows check that enumText still gives the plain words.
        QTest::newRow("PromotionConditionType.or") << u"PromotionConditionType"_s << u"or"_s << qint64(0);
        QTest::newRow("PromotionConditionType.and") << u"PromotionConditionType"_s << u"and"_s << qint64(1);
        // The promotion enumerations begin at 1. For this one and for the rewards, 0 is read as no
        // value, and so 0 can be written when nothing is set.
        QTest::newRow("PromotionParticipants.allVisitors") << u"PromotionParticipants"_s << u"allVisitors"_s << qint64(1);
        QTest::newRow("PromotionParticipants.onlyNotRegisteredVisitors") << u"PromotionParticipants"_s << u"onlyNotRegisteredVisitors"_s << qint64(2);
        QTest::newRow("PromotionParticipants.onlyRegisteredCustomers") << u"PromotionParticipants"_s << u"onlyRegisteredCustomers"_s << qint64(3);
        QTest::newRow("PromotionParticipants.separateCustomerGroups") << u"PromotionParticipants"_s << u"separateCustomerGroups"_s << qint64(4);
        // Codes 1 to 6 are in use. Code 7, just above them, is the unknown one tried in
        // optionalConvertersReadNoValueAndWriteZero.
        QTest::newRow("PromotionCustomerReceive.rewardsForSpecificProducts") << u"PromotionCustomerReceive"_s << u"rewardsForSpecificProducts"_s << qint64(1);
        QTest::newRow("PromotionCustomerReceive.fixedDiscountForEachPromotionalProduct") << u"PromotionCustomerReceive"_s << u"fixedDiscountForEachPromotionalProduct"_s << qint64(2);
        QTest::newRow("PromotionCustomerReceive.discountRateForPromotionalProducts") << u"PromotionCustomerReceive"_s << u"discountRateForPromotionalProducts"_s << qint64(3);
        QTest::newRow("PromotionCustomerReceive.fixedPricesForPromotionProducts") << u"PromotionCustomerReceive"_s << u"fixedPricesForPromotionProducts"_s << qint64(4);
        QTest::newRow("PromotionCustomerReceive.buyXGetYFree") << u"PromotionCustomerReceive"_s << u"buyXGetYFree"_s << qint64(5);
        QTest::newRow("PromotionCustomerReceive.freeDelivery") << u"PromotionCustomerReceive"_s << u"freeDelivery"_s << qint64(6);
        QTest::newRow("PromotionRewards.discountRateForBonusProducts") << u"PromotionRewards"_s << u"discountRateForBonusProducts"_s << qint64(1);
        QTest::newRow("PromotionRewards.fixedDiscountForBonusProducts") << u"PromotionRewards"_s << u"fixedDiscountForBonusProducts"_s << qint64(2);
        QTest::newRow("PromotionRewards.fixedBonusGoodsPrice") << u"PromotionRewards"_s << u"fixedBonusGoodsPrice"_s << qint64(3);
    }
    void everyCode()
    {
        QFETCH(QString, enumeration);
        QFETCH(QString, value);
        QFETCH(qint64, code);
        // Builds the form that enumText gives, so one string serves both as the expected result of
        // reading and as the search text for writing. For Role and admin it is Role.admin, which
        // must be read from 10 and written as 10.
        const QString text = enumeration + u'.' + value;
        QCOMPARE(readCode(enumeration, code), text);
        // Reading alone would not notice a converter that accepts the right code but writes
        // another one, and such a code would end up in stored rows.
        QCOMPARE(writeValue(enumeration, text), code);
    }

    // The codes are picked where a careless check would fail: in gaps between valid codes, just
    // below the lowest and just above the highest.
    void strictUnknownCodesFail_data()
    {
        QTest::addColumn<QString>("enumeration");
        QTest::addColumn<qint64>("code");
        // Lies in the gap between kitchen at 5 and reservation at 7, so comparing with the lowest
        // and highest role would accept it.
        QTest::newRow("Role 6") << u"Role"_s << qint64(6);
        QTest::newRow("Role 8") << u"Role"_s << qint64(8);
        // This is a valid code of TransactionType, income. Reading it with the converter for
        // shifts has to fail, so a mix-up of the two enumerations does not go unnoticed.
        QTest::newRow("ShiftTransactionType 1") << u"ShiftTransactionType"_s << qint64(1);
        QTest::newRow("TaxType 0") << u"TaxType"_s << qint64(0);
        QTest::newRow("RestaurantIntegration 0") << u"RestaurantIntegration"_s << qint64(0);
        // The next number after removed, yet still below draft at 10, so it is a gap and not the
        // end of the range.
        QTest::newRow("InvoiceStatus 3") << u"InvoiceStatus"_s << qint64(3);
        // One below draft, the lowest code: -1 is accepted, but that does not open the way for
        // other negative numbers.
        QTest::newRow("ReservationStatus -2") << u"ReservationStatus"_s << qint64(-2);
        QTest::newRow("OrderStatus 9") << u"OrderStatus"_s << qint64(9);
    }
    void strictUnknownCodesFail()
    {
        QFETCH(QString, enumeration);
        QFETCH(qint64, code);
        // The returned text does not matter. The row passes only if the converter throws
        // ModelError before enumText can produce any text.
        QVERIFY_THROWS_EXCEPTION(ModelError, readCode(enumeration, code));
    }

    // Unknown methods are tolerated on both sides of the range. The original number is not kept: a
    // 9 that is read and written again becomes 0.
    void paymentMethodReadsUnknownAsNone()
    {
        QCOMPARE(PaymentMethodConverter::fromJson(9), PosPaymentMethod::none);
        QCOMPARE(PaymentMethodConverter::fromJson(-1), PosPaymentMethod::none);
        QCOMPARE(PaymentMethodConverter::toJson(PosPaymentMethod::none), 0);
    }

    void optionalConvertersReadNoValueAndWriteZero()
    {
        // Zero means that nothing was chosen, not a damaged record, so the result is an empty
        // optional and no exception.
        QVERIFY(!PromotionRewardsConverter::fromJson(0).has_value());
        QVERIFY(!PromotionParticipantsConverter::fromJson(0).has_value());
        // A code above the range is treated the same way. Callers cannot tell an unset value from
        // an unknown one, and writing the result back replaces the 7 with 0.
        QVERIFY(!PromotionCustomerReceiveConverter::fromJson(7).has_value());
        // Writing no value gives 0, which the first check above reads as no value again, so an
        // unset reward stays unset over a round trip.
        QCOMPARE(PromotionRewardsConverter::toJson(std::nullopt), 0);
        QCOMPARE(PromotionParticipantsConverter::toJson(std::nullopt), 0);
        QCOMPARE(PromotionCustomerReceiveConverter::toJson(std::nullopt), 0);
    }
};

// The checks need no window system, so the generated main creates only a core application. The moc
// include has to follow the class, because the generated code refers to its complete definition.
QTEST_GUILESS_MAIN(TestEnums)
#include "tst_enums.moc"
