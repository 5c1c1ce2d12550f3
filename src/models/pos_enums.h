/*
 * Gives each enumeration of the protocol a compile-time table of value, code and name, and
 * converts both ways by searching that table. The converters, knownCode and enumText are templates
 * that read only EnumInfo, so a new enumeration needs a table but no new search code. A received
 * code goes through fromJson, where an unknown one throws, falls back or becomes no value; toJson
 * finds the code again by value. The aliases at the end settle which converter an enumeration
 * uses, and they must agree with its kind. The tables are constant, so the conversions share no
 * changing state.
 */
#pragma once

// Every enumeration that travels to the server and into rows, with its fixed
// integer codes. Codes are part of the protocol and of the file format: they
// are not positions.

#include "models/helpers/model_error.h"

#include <QString>

#include <array>
#include <optional>
#include <string_view>

namespace quelby {

// EnumConverter tests only for Lenient, so the Optional behaviour comes from
// OptionalEnumConverter. An Optional enumeration read through EnumConverter would throw like a
// Strict one.
enum class EnumKind {
    Strict,   // an unknown code fails the reading of the record
    Lenient,  // an unknown code reads as the first value
    Optional, // an unknown code reads as no value; no value writes 0
};

// One row of a table. The name is a view that owns nothing, so it must point to text that lives as
// long as the table, as the string literals below do.
template <class E>
struct EnumEntry
{
    E value;
    qint64 code;
    std::string_view name;
};

// Declared without a body, so that converting an enumeration that has no table fails to compile
// instead of failing at run time.
template <class E>
struct EnumInfo; // specialised for every enumeration below

// Codes equal positions here, but that is not a rule to build on: a value inserted in the middle
// must take the unused code 9, not shift the codes 0 to 8 that rows may hold.
enum class OrderStatus { isNew, processed, ready2pay, paid, removed, marked, paidSynced, closedAuto, canceled };
template <>
struct EnumInfo<OrderStatus>
{
    static constexpr std::string_view name = "OrderStatus";
    static constexpr EnumKind kind = EnumKind::Strict;
    // The row count is written by hand. Too many rows fail to compile, but a count larger than the
    // list fills the rest with zeroed rows, so both must change together.
    static constexpr std::array<EnumEntry<OrderStatus>, 9> entries{{
        {OrderStatus::isNew, 0, "isNew"},
        {OrderStatus::processed, 1, "processed"},
        {OrderStatus::ready2pay, 2, "ready2pay"},
        {OrderStatus::paid, 3, "paid"},
        {OrderStatus::removed, 4, "removed"},
        {OrderStatus::marked, 5, "marked"},
        {OrderStatus::paidSynced, 6, "paidSynced"},
        {OrderStatus::closedAuto, 7, "closedAuto"},
        {OrderStatus::canceled, 8, "canceled"},
    }};
};

// The code of processing is 6, above ready, delivered and removed, so a larger code cannot be read
// as a later stage.
enum class OrderStatusKitchen { isNew, processed, ready, delivery, delivered, removed, processing };
template <>
struct EnumInfo<OrderStatusKitchen>
{
    static constexpr std::string_view name = "OrderStatusKitchen";
    static constexpr EnumKind kind = EnumKind::Strict;
    static constexpr std::array<EnumEntry<OrderStatusKitchen>, 7> entries{{
        {OrderStatusKitchen::isNew, 0, "isNew"},
        {OrderStatusKitchen::processed, 1, "processed"},
        {OrderStatusKitchen::ready, 2, "ready"},
        {OrderStatusKitchen::delivery, 3, "delivery"},
        {OrderStatusKitchen::delivered, 4, "delivered"},
        {OrderStatusKitchen::removed, 5, "removed"},
        {OrderStatusKitchen::processing, 6, "processing"},
    }};
};

// The same word has another code than in OrderStatus: paid is 2 here and 3 there. Both tables know
// 2 and 3, so reading with the wrong converter gives a wrong status and no error.
enum class OrderItemStatus { isNew, processing, paid, removed };
template <>
struct EnumInfo<OrderItemStatus>
{
    static constexpr std::string_view name = "OrderItemStatus";
    static constexpr EnumKind kind = EnumKind::Strict;
    static constexpr std::array<EnumEntry<OrderItemStatus>, 4> entries{{
        {OrderItemStatus::isNew, 0, "isNew"},
        {OrderItemStatus::processing, 1, "processing"},
        {OrderItemStatus::paid, 2, "paid"},
        {OrderItemStatus::removed, 3, "removed"},
    }};
};

// Here 0 is none and isNew is 1, while OrderStatusKitchen starts with isNew at 0. Code 2 therefore
// means processing for an item but ready for an order.
enum class OrderItemStatusKitchen { none, isNew, processing, ready, delivered, cancelled, removed };
template <>
struct EnumInfo<OrderItemStatusKitchen>
{
    static constexpr std::string_view name = "OrderItemStatusKitchen";
    static constexpr EnumKind kind = EnumKind::Strict;
    static constexpr std::array<EnumEntry<OrderItemStatusKitchen>, 7> entries{{
        {OrderItemStatusKitchen::none, 0, "none"},
        {OrderItemStatusKitchen::isNew, 1, "isNew"},
        {OrderItemStatusKitchen::processing, 2, "processing"},
        {OrderItemStatusKitchen::ready, 3, "ready"},
        {OrderItemStatusKitchen::delivered, 4, "delivered"},
        {OrderItemStatusKitchen::cancelled, 5, "cancelled"},
        {OrderItemStatusKitchen::removed, 6, "removed"},
    }};
};

enum class PosPaymentMethod { none, cash, card, apple, google, bonus, wallet, other };
template <>
struct EnumInfo<PosPaymentMethod>
{
    static constexpr std::string_view name = "PosPaymentMethod";
    // The one Lenient enumeration: an unknown code 8 reads as none instead of failing the record.
    // Writing that record back sends 0, so the received code is lost.
    static constexpr EnumKind kind = EnumKind::Lenient;
    // The row for none must stay first, because the Lenient fallback takes the front row and does
    // not look for code 0.
    static constexpr std::array<EnumEntry<PosPaymentMethod>, 8> entries{{
        {PosPaymentMethod::none, 0, "none"},
        {PosPaymentMethod::cash, 1, "cash"},
        {PosPaymentMethod::card, 2, "card"},
        {PosPaymentMethod::apple, 3, "apple"},
        {PosPaymentMethod::google, 4, "google"},
        {PosPaymentMethod::bonus, 5, "bonus"},
        {PosPaymentMethod::wallet, 6, "wallet"},
        {PosPaymentMethod::other, 7, "other"},
    }};
};

enum class OrderCloseReason { none, guestLeft, onTheHouse, waiterMistake, shiftClosed, waste };
template <>
struct EnumInfo<OrderCloseReason>
{
    static constexpr std::string_view name = "OrderCloseReason";
    static constexpr EnumKind kind = EnumKind::Strict;
    static constexpr std::array<EnumEntry<OrderCloseReason>, 6> entries{{
        {OrderCloseReason::none, 0, "none"},
        {OrderCloseReason::guestLeft, 1, "guestLeft"},
        {OrderCloseReason::onTheHouse, 2, "onTheHouse"},
        {OrderCloseReason::waiterMistake, 3, "waiterMistake"},
        {OrderCloseReason::shiftClosed, 4, "shiftClosed"},
        {OrderCloseReason::waste, 5, "waste"},
    }};
};

// There is no value for "not chosen": a stored 0 reads as person and cannot be told from a
// deliberate split by person.
enum class SplitType { person, equal };
template <>
struct EnumInfo<SplitType>
{
    static constexpr std::string_view name = "SplitType";
    static constexpr EnumKind kind = EnumKind::Strict;
    static constexpr std::array<EnumEntry<SplitType>, 2> entries{{
        {SplitType::person, 0, "person"},
        {SplitType::equal, 1, "equal"},
    }};
};

// Codes start at 1, so a code 0 throws, and casting a value to an integer would give a number one
// too low: valueAdded is position 1 but code 2.
enum class TaxType { sales, valueAdded, turnover };
template <>
struct EnumInfo<TaxType>
{
    static constexpr std::string_view name = "TaxType";
    static constexpr EnumKind kind = EnumKind::Strict;
    // With a count of 4 and these three rows, the zeroed fourth row would pair code 0 with sales,
    // and an unset tax type would read as sales instead of throwing.
    static constexpr std::array<EnumEntry<TaxType>, 3> entries{{
        {TaxType::sales, 1, "sales"},
        {TaxType::valueAdded, 2, "valueAdded"},
        {TaxType::turnover, 3, "turnover"},
    }};
};

enum class DiscountType { none, cashback, bonus };
template <>
struct EnumInfo<DiscountType>
{
    static constexpr std::string_view name = "DiscountType";
    static constexpr EnumKind kind = EnumKind::Strict;
    static constexpr std::array<EnumEntry<DiscountType>, 3> entries{{
        {DiscountType::none, 0, "none"},
        {DiscountType::cashback, 1, "cashback"},
        {DiscountType::bonus, 2, "bonus"},
    }};
};

// In PosDeliveryConfig::getRate the value none asks for any courier type, so it acts as a wildcard
// there besides being the initial value of a rate.
enum class CourierType { none, onFoot, bicycle, car, external };
template <>
struct EnumInfo<CourierType>
{
    static constexpr std::string_view name = "CourierType";
    static constexpr EnumKind kind = EnumKind::Strict;
    static constexpr std::array<EnumEntry<CourierType>, 5> entries{{
        {CourierType::none, 0, "none"},
        {CourierType::onFoot, 1, "onFoot"},
        {CourierType::bicycle, 2, "bicycle"},
        {CourierType::car, 3, "car"},
        {CourierType::external, 4, "external"},
    }};
};

enum class DeliveryPrint { duringPayment, withCourier };
template <>
struct EnumInfo<DeliveryPrint>
{
    static constexpr std::string_view name = "DeliveryPrint";
    static constexpr EnumKind kind = EnumKind::Strict;
    static constexpr std::array<EnumEntry<DeliveryPrint>, 2> entries{{
        {DeliveryPrint::duringPayment, 0, "duringPayment"},
        {DeliveryPrint::withCourier, 1, "withCourier"},
    }};
};

// As in TaxType, 0 has no row and throws instead of reading as menuOnly. A caller that may hold 0
// can ask knownCode first.
enum class RestaurantIntegration { menuOnly, menuOrder, onlinePaymentWithPOS };
template <>
struct EnumInfo<RestaurantIntegration>
{
    static constexpr std::string_view name = "RestaurantIntegration";
    static constexpr EnumKind kind = EnumKind::Strict;
    static constexpr std::array<EnumEntry<RestaurantIntegration>, 3> entries{{
        {RestaurantIntegration::menuOnly, 1, "menuOnly"},
        {RestaurantIntegration::menuOrder, 2, "menuOrder"},
        {RestaurantIntegration::onlinePaymentWithPOS, 3, "onlinePaymentWithPOS"},
    }};
};

enum class ReceiptEmail { none, send, done, error };
template <>
struct EnumInfo<ReceiptEmail>
{
    static constexpr std::string_view name = "ReceiptEmail";
    static constexpr EnumKind kind = EnumKind::Strict;
    static constexpr std::array<EnumEntry<ReceiptEmail>, 4> entries{{
        {ReceiptEmail::none, 0, "none"},
        {ReceiptEmail::send, 1, "send"},
        {ReceiptEmail::done, 2, "done"},
        {ReceiptEmail::error, 3, "error"},
    }};
};

// The codes have gaps: 6, 8 and 9 are unknown. A plain cast would turn admin, at position 7, into
// the code of reservation, so codes must come from enumCode or the converter.
enum class Role { user, owner, manager, waiter, courier, kitchen, reservation, admin };
template <>
struct EnumInfo<Role>
{
    static constexpr std::string_view name = "Role";
    static constexpr EnumKind kind = EnumKind::Strict;
    static constexpr std::array<EnumEntry<Role>, 8> entries{{
        {Role::user, 0, "user"},
        {Role::owner, 1, "owner"},
        {Role::manager, 2, "manager"},
        {Role::waiter, 3, "waiter"},
        {Role::courier, 4, "courier"},
        {Role::kitchen, 5, "kitchen"},
        {Role::reservation, 7, "reservation"},
        {Role::admin, 10, "admin"},
    }};
};

// The code of draft is -1, so each position is one above its code: success is position 2 but code
// 1. Codes have to stay signed wherever they are held.
enum class ReservationStatus { draft, isNew, success, failure, canceled, arrived };
template <>
struct EnumInfo<ReservationStatus>
{
    static constexpr std::string_view name = "ReservationStatus";
    static constexpr EnumKind kind = EnumKind::Strict;
    static constexpr std::array<EnumEntry<ReservationStatus>, 6> entries{{
        {ReservationStatus::draft, -1, "draft"},
        {ReservationStatus::isNew, 0, "isNew"},
        {ReservationStatus::success, 1, "success"},
        {ReservationStatus::failure, 2, "failure"},
        {ReservationStatus::canceled, 3, "canceled"},
        {ReservationStatus::arrived, 4, "arrived"},
    }};
};

// The code of draft is 10 while its position is 3, and codes 3 to 9 throw; a cast would write a
// number that cannot be read back.
enum class InvoiceStatus { isNew, paid, removed, draft };
template <>
struct EnumInfo<InvoiceStatus>
{
    static constexpr std::string_view name = "InvoiceStatus";
    static constexpr EnumKind kind = EnumKind::Strict;
    static constexpr std::array<EnumEntry<InvoiceStatus>, 4> entries{{
        {InvoiceStatus::isNew, 0, "isNew"},
        {InvoiceStatus::paid, 1, "paid"},
        {InvoiceStatus::removed, 2, "removed"},
        {InvoiceStatus::draft, 10, "draft"},
    }};
};

enum class PrinterType { bluetooth, wifi, usb, utility };
template <>
struct EnumInfo<PrinterType>
{
    static constexpr std::string_view name = "PrinterType";
    static constexpr EnumKind kind = EnumKind::Strict;
    static constexpr std::array<EnumEntry<PrinterType>, 4> entries{{
        {PrinterType::bluetooth, 0, "bluetooth"},
        {PrinterType::wifi, 1, "wifi"},
        {PrinterType::usb, 2, "usb"},
        {PrinterType::utility, 3, "utility"},
    }};
};

enum class PrinterBluetoothOutType { ble, classic };
template <>
struct EnumInfo<PrinterBluetoothOutType>
{
    static constexpr std::string_view name = "PrinterBluetoothOutType";
    static constexpr EnumKind kind = EnumKind::Strict;
    static constexpr std::array<EnumEntry<PrinterBluetoothOutType>, 2> entries{{
        {PrinterBluetoothOutType::ble, 0, "ble"},
        {PrinterBluetoothOutType::classic, 1, "classic"},
    }};
};

// Being Strict, it throws on a new code such as 5 until a row is added here.
enum class NotificationType { none, userShiftStart, userShiftEnd, onlineReservation, kitchenReady };
template <>
struct EnumInfo<NotificationType>
{
    static constexpr std::string_view name = "NotificationType";
    static constexpr EnumKind kind = EnumKind::Strict;
    static constexpr std::array<EnumEntry<NotificationType>, 5> entries{{
        {NotificationType::none, 0, "none"},
        {NotificationType::userShiftStart, 1, "userShiftStart"},
        {NotificationType::userShiftEnd, 2, "userShiftEnd"},
        {NotificationType::onlineReservation, 3, "onlineReservation"},
        {NotificationType::kitchenReady, 4, "kitchenReady"},
    }};
};

// The movement codes start at 101, apart from none at 0. PosFinanceCategory::choices handles only
// income and expense, so safeDrop gets an empty category list.
enum class ShiftTransactionType { none, income, expense, safeDrop };
template <>
struct EnumInfo<ShiftTransactionType>
{
    static constexpr std::string_view name = "ShiftTransactionType";
    static constexpr EnumKind kind = EnumKind::Strict;
    static constexpr std::array<EnumEntry<ShiftTransactionType>, 4> entries{{
        {ShiftTransactionType::none, 0, "none"},
        {ShiftTransactionType::income, 101, "income"},
        {ShiftTransactionType::expense, 102, "expense"},
        {ShiftTransactionType::safeDrop, 103, "safeDrop"},
    }};
};

// Shares the words income and expense with ShiftTransactionType but not the codes: expense is 0
// here and 102 there. Code 102 throws here, while a 0 read there becomes none without an error.
enum class TransactionType { expense, income, deposit, open, close };
template <>
struct EnumInfo<TransactionType>
{
    static constexpr std::string_view name = "TransactionType";
    static constexpr EnumKind kind = EnumKind::Strict;
    static constexpr std::array<EnumEntry<TransactionType>, 5> entries{{
        {TransactionType::expense, 0, "expense"},
        {TransactionType::income, 1, "income"},
        {TransactionType::deposit, 2, "deposit"},
        {TransactionType::open, 3, "open"},
        {TransactionType::close, 4, "close"},
    }};
};

enum class AccountType { bankAccount, bankCard, cash };
template <>
struct EnumInfo<AccountType>
{
    static constexpr std::string_view name = "AccountType";
    static constexpr EnumKind kind = EnumKind::Strict;
    static constexpr std::array<EnumEntry<AccountType>, 3> entries{{
        {AccountType::bankAccount, 0, "bankAccount"},
        {AccountType::bankCard, 1, "bankCard"},
        {AccountType::cash, 2, "cash"},
    }};
};

enum class UsersQueueStatus { none, isNew, notification, cancelClient, cancelWaiter, invitation, seated, close };
template <>
struct EnumInfo<UsersQueueStatus>
{
    static constexpr std::string_view name = "UsersQueueStatus";
    static constexpr EnumKind kind = EnumKind::Strict;
    static constexpr std::array<EnumEntry<UsersQueueStatus>, 8> entries{{
        {UsersQueueStatus::none, 0, "none"},
        {UsersQueueStatus::isNew, 1, "isNew"},
        {UsersQueueStatus::notification, 2, "notification"},
        {UsersQueueStatus::cancelClient, 3, "cancelClient"},
        {UsersQueueStatus::cancelWaiter, 4, "cancelWaiter"},
        {UsersQueueStatus::invitation, 5, "invitation"},
        {UsersQueueStatus::seated, 6, "seated"},
        {UsersQueueStatus::close, 7, "close"},
    }};
};

// `or` and `and` are C++ keywords; the text form keeps the plain names.
enum class PromotionConditionType { or_, and_ };
template <>
struct EnumInfo<PromotionConditionType>
{
    static constexpr std::string_view name = "PromotionConditionType";
    static constexpr EnumKind kind = EnumKind::Strict;
    // The name column drops the underscore, so enumText gives "PromotionConditionType.or".
    static constexpr std::array<EnumEntry<PromotionConditionType>, 2> entries{{
        {PromotionConditionType::or_, 0, "or"},
        {PromotionConditionType::and_, 1, "and"},
    }};
};

// The enumeration has no value for "not set"; a field shows that with an empty std::optional,
// through the OptionalEnumConverter alias below.
enum class PromotionParticipants { allVisitors, onlyNotRegisteredVisitors, onlyRegisteredCustomers, separateCustomerGroups };
template <>
struct EnumInfo<PromotionParticipants>
{
    static constexpr std::string_view name = "PromotionParticipants";
    static constexpr EnumKind kind = EnumKind::Optional;
    // Code 0 must stay without a row, because it is what an empty value writes; a row for it would
    // turn every empty value into that row on reading.
    static constexpr std::array<EnumEntry<PromotionParticipants>, 4> entries{{
        {PromotionParticipants::allVisitors, 1, "allVisitors"},
        {PromotionParticipants::onlyNotRegisteredVisitors, 2, "onlyNotRegisteredVisitors"},
        {PromotionParticipants::onlyRegisteredCustomers, 3, "onlyRegisteredCustomers"},
        {PromotionParticipants::separateCustomerGroups, 4, "separateCustomerGroups"},
    }};
};

// Each code is one above its position: freeDelivery is position 5 and code 6. An unknown code 7
// reads as no value and is written back as 0, so the received number is not kept.
enum class PromotionCustomerReceive { rewardsForSpecificProducts, fixedDiscountForEachPromotionalProduct, discountRateForPromotionalProducts, fixedPricesForPromotionProducts, buyXGetYFree, freeDelivery };
template <>
struct EnumInfo<PromotionCustomerReceive>
{
    static constexpr std::string_view name = "PromotionCustomerReceive";
    static constexpr EnumKind kind = EnumKind::Optional;
    static constexpr std::array<EnumEntry<PromotionCustomerReceive>, 6> entries{{
        {PromotionCustomerReceive::rewardsForSpecificProducts, 1, "rewardsForSpecificProducts"},
        {PromotionCustomerReceive::fixedDiscountForEachPromotionalProduct, 2, "fixedDiscountForEachPromotionalProduct"},
        {PromotionCustomerReceive::discountRateForPromotionalProducts, 3, "discountRateForPromotionalProducts"},
        {PromotionCustomerReceive::fixedPricesForPromotionProducts, 4, "fixedPricesForPromotionProducts"},
        {PromotionCustomerReceive::buyXGetYFree, 5, "buyXGetYFree"},
        {PromotionCustomerReceive::freeDelivery, 6, "freeDelivery"},
    }};
};

// Follows the same pattern as the two enumerations above: codes from 1, with 0 left for no value.
enum class PromotionRewards { discountRateForBonusProducts, fixedDiscountForBonusProducts, fixedBonusGoodsPrice };
template <>
struct EnumInfo<PromotionRewards>
{
    static constexpr std::string_view name = "PromotionRewards";
    static constexpr EnumKind kind = EnumKind::Optional;
    static constexpr std::array<EnumEntry<PromotionRewards>, 3> entries{{
        {PromotionRewards::discountRateForBonusProducts, 1, "discountRateForBonusProducts"},
        {PromotionRewards::fixedDiscountForBonusProducts, 2, "fixedDiscountForBonusProducts"},
        {PromotionRewards::fixedBonusGoodsPrice, 3, "fixedBonusGoodsPrice"},
    }};
};

// The load state of one cached property of the restaurant cache; never stored.
enum class PropertyState { none, loading, done };

// Whether `code` is one of the enumeration's codes.
template <class E>
bool knownCode(qint64 code)
{
    // Ignores the kind, so it also tells an unknown code from a fallback: for PosPaymentMethod
    // code 8 gives false, although fromJson accepts it as none.
    for (const auto &entry : EnumInfo<E>::entries) {
        if (entry.code == code)
            return true;
    }
    return false;
}

// Searches the table from the front and takes the first match, so codes and values must both be
// unique within a table. The longest table has nine rows, so a plain loop is enough.
template <class E>
struct EnumConverter
{
    static E fromJson(qint64 code)
    {
        for (const auto &entry : EnumInfo<E>::entries) {
            if (entry.code == code)
                return entry.value;
        }
        // The test is made at compile time, so a Strict enumeration contains no fallback at all.
        // Whatever is not Lenient lands in the throwing branch.
        if constexpr (EnumInfo<E>::kind == EnumKind::Lenient) {
            return EnumInfo<E>::entries.front().value;
        } else {
            // The view is passed with its size, since a string_view need not end in a zero byte.
            // The message names the enumeration and the code, as in "TaxType: unknown code 0".
            throw ModelError(QStringLiteral("%1: unknown code %2")
                                 .arg(QString::fromLatin1(EnumInfo<E>::name.data(),
                                                          qsizetype(EnumInfo<E>::name.size())))
                                 .arg(code));
        }
    }

    static qint64 toJson(E value)
    {
        for (const auto &entry : EnumInfo<E>::entries) {
            if (entry.value == value)
                return entry.code;
        }
        // Reached only by a value with no row, such as an enumerator added without one. It is
        // written as 0 with no error, so an enumerator and its row must be added together.
        return 0;
    }
};

// For the fields that may hold no value: no value reads from an unknown code
// and writes as 0.
template <class E>
struct OptionalEnumConverter
{
    // Does not look at the kind and throws no ModelError. A code 0 falls through to the empty
    // result because the three Optional tables have no row for it.
    static std::optional<E> fromJson(qint64 code)
    {
        for (const auto &entry : EnumInfo<E>::entries) {
            if (entry.code == code)
                return entry.value;
        }
        return std::nullopt;
    }

    static qint64 toJson(std::optional<E> value)
    {
        // A held value uses the plain converter, whose toJson does not depend on the kind:
        // freeDelivery gives 6, an empty optional gives 0, and both read back unchanged.
        return value ? EnumConverter<E>::toJson(*value) : 0;
    }
};

// Joins type and value name with a dot: Role::admin gives "Role.admin". A value without a row
// gives an empty string, not an error.
template <class E>
QString enumText(E value)
{
    for (const auto &entry : EnumInfo<E>::entries) {
        if (entry.value == value) {
            const auto &n = EnumInfo<E>::name;
            // Latin-1 is enough as long as the names in the tables are plain ASCII.
            return QString::fromLatin1(n.data(), qsizetype(n.size())) + u'.'
                + QString::fromLatin1(entry.name.data(), qsizetype(entry.name.size()));
        }
    }
    return {};
}

// Deduces the enumeration from the argument: enumCode(InvoiceStatus::draft) gives 10. It takes a
// bare value; a std::optional has no EnumInfo and must go through OptionalEnumConverter.
template <class E>
qint64 enumCode(E value)
{
    return EnumConverter<E>::toJson(value);
}

using OrderStatusConverter = EnumConverter<OrderStatus>;
using OrderStatusKitchenConverter = EnumConverter<OrderStatusKitchen>;
using OrderItemStatusConverter = EnumConverter<OrderItemStatus>;
using OrderItemStatusKitchenConverter = EnumConverter<OrderItemStatusKitchen>;
using PaymentMethodConverter = EnumConverter<PosPaymentMethod>;
using OrderCloseReasonConverter = EnumConverter<OrderCloseReason>;
using SplitTypeConverter = EnumConverter<SplitType>;
using TaxTypeConverter = EnumConverter<TaxType>;
using DiscountTypeConverter = EnumConverter<DiscountType>;
using CourierTypeConverter = EnumConverter<CourierType>;
using DeliveryPrintConverter = EnumConverter<DeliveryPrint>;
using RestaurantIntegrationConverter = EnumConverter<RestaurantIntegration>;
using ReceiptEmailConverter = EnumConverter<ReceiptEmail>;
using RoleConverter = EnumConverter<Role>;
using BookingStatusConverter = EnumConverter<ReservationStatus>;
using InvoiceStatusConverter = EnumConverter<InvoiceStatus>;
using PrinterTypeConverter = EnumConverter<PrinterType>;
using PrinterBluetoothOutTypeConverter = EnumConverter<PrinterBluetoothOutType>;
using NotificationTypeConverter = EnumConverter<NotificationType>;
using ShiftTransactionTypeConverter = EnumConverter<ShiftTransactionType>;
using TransactionTypeConverter = EnumConverter<TransactionType>;
using AccountTypeConverter = EnumConverter<AccountType>;
using UsersQueueStatusConverter = EnumConverter<UsersQueueStatus>;
using PromotionConditionTypeConverter = EnumConverter<PromotionConditionType>;
using PromotionParticipantsConverter = OptionalEnumConverter<PromotionParticipants>;
using PromotionCustomerReceiveConverter = OptionalEnumConverter<PromotionCustomerReceive>;
using PromotionRewardsConverter = OptionalEnumConverter<PromotionRewards>;

} // namespace quelby
