#pragma once

#include "models/pos_delivery_rate.h"
#include "models/pos_user.h"
#include "widget/rounded_box.h"

#include <QCoroTask>
#include <QDateTime>

#include <optional>

class QLabel;

namespace quelby {

class Clock;
class FormDropdown;
class FormInputDate;
class FormInputTime;
class OrderProvider;
class ProviderTree;

// What the delivery and the pick-up details share: the pale green panel,
// the planned date and time fields over the order's delivery_date, and the
// one stored change at a time (a change made while one runs is dropped).
class DetailsPanel : public RoundedBox
{
    Q_OBJECT
public:
    bool busy() const { return _busy; }
    FormInputDate *dateField() const { return _date; }
    FormInputTime *timeField() const { return _time; }

    // The order's delivery date-time with one part replaced: "delivery_date"
    // takes a day "yyyy-MM-dd", "delivery_time" a time "HH:mm" (seconds
    // 00). An empty or unreadable current value starts from `now`. Answers
    // "yyyy-MM-dd HH:mm:ss"; empty when the value is not of its form.
    static QString mergeDeliveryDate(
        const QString &current, const QString &column, const QString &value, const QDateTime &now);

    // Stores one detail: "delivery_date" or "delivery_time" merged into the
    // order's delivery_date, or "courier_id" with the minutes to delivery.
    QCoro::Task<> onDetailChanged(
        QString column, QString value, std::optional<qint64> minutes = std::nullopt);

protected:
    DetailsPanel(const QString &name, ProviderTree &providers, OrderProvider &engine, const Clock &clock,
        QWidget *parent);

    // The date and time fields side by side (two shares and one).
    QWidget *buildTimeRow();
    void showTime(const QString &dateTime, bool disabled);
    // Refreshes the open-order list and its counters, not awaited.
    void refreshOrders();
    // Reports a failure of one of the panel's operations.
    void fail(const QString &operation, const std::exception &error);
    QDateTime now() const;

    ProviderTree &_providers;
    OrderProvider &_engine;
    const Clock &_clock;
    QString _name;
    bool _busy = false;

private:
    FormInputDate *_date = nullptr;
    FormInputTime *_time = nullptr;
};

// The delivery details of the delivery tab: the rate and time of the
// order's zone, the planned delivery date and time, and the courier, one of
// the restaurant's or the outside courier service, to which the order is
// then handed over.
class DeliveryDetails : public DetailsPanel
{
    Q_OBJECT
public:
    DeliveryDetails(
        ProviderTree &providers, OrderProvider &engine, const Clock &clock, QWidget *parent = nullptr);

    static inline const QString kExternal = QStringLiteral("external");

    bool externalChosen() const { return _externalChosen; }
    FormDropdown *courierField() const { return _courier; }
    QLabel *rateLine() const { return _rateText; }
    // What the courier chooser stands on: "external", a user id or empty.
    QString courierValue() const;
    std::optional<PosDeliveryRate> rate() const;

    // A pick in the courier chooser.
    void courierPicked(const QString &value);
    QCoro::Task<> onCourierChanged(PosUser courier);
    QCoro::Task<> toExternal(bool confirmed = false);

private:
    void refresh();
    bool outsideChannel() const;

    bool _externalChosen = false;
    QLabel *_title;
    QWidget *_details;
    QLabel *_rateType;
    QLabel *_rateText;
    QLabel *_timeLabel;
    FormDropdown *_courier;
};

// The pick-up details of the pick-up tab: the standard preparation time and
// the planned pick-up date and time, never closed to changes here (the
// order engine refuses a locked order).
class TakeoutDetails : public DetailsPanel
{
    Q_OBJECT
public:
    TakeoutDetails(
        ProviderTree &providers, OrderProvider &engine, const Clock &clock, QWidget *parent = nullptr);

private:
    void refresh();
};

} // namespace quelby
