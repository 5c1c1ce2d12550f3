/*
 * Runs the delivery and pick-up detail panels of an order, both on a base that builds the date and
 * time fields, guards saving with a busy flag and stores one changed detail. A pick in a field or
 * in the courier list calls back into the panel, which starts a coroutine that awaits the order
 * engine. In the other direction the engine's changed signal runs refresh, which writes the
 * order's values into the widgets. The panel can be destroyed while a save is suspended, so its
 * coroutines hold a QPointer to it and test that before touching members again.
 */
#include "screens/order/delivery_details.h"

#include "helpers/async.h"
#include "helpers/clock.h"
#include "helpers/exceptions.h"
#include "helpers/log_helper.h"
#include "l10n/app_localizations.h"
#include "orders/order_provider.h"
#include "providers/orders_provider.h"
#include "providers/provider_tree.h"
#include "providers/restaurant_provider.h"
#include "screens/network_failure.h"
#include "screens/order/order_failure.h"
#include "screens/orders/order_action_button.h"
#include "widget/courier_dropdown.h"
#include "widget/dialogs.h"
#include "widget/follow_language.h"
#include "widget/form_dropdown.h"
#include "widget/form_input_date.h"
#include "widget/form_input_time.h"
#include "widget/navigator.h"
#include "widget/points_line.h"
#include "widget/snack_bar.h"
#include "widget/theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace quelby {

namespace {

// The hand-over to the outside courier service confirmed after the panel
// that asked was rebuilt: carried out for the order asked about, its
// failure told on the page.
QCoro::Task<> handOverWithoutPanel(
    ProviderTree *providers, QPointer<OrderProvider> engine, QPointer<QWidget> host, QString orderId)
{
    // sendToExternal takes no order id and works on the engine's own order, so the id noted when
    // the question was asked is compared first. Without this a late "Continue" would hand over
    // whichever order had been opened since.
    if (!engine || !engine->order() || engine->order()->id != orderId) {
        logi(u"DeliveryDetails _toExternal: the order asked about is no longer open"_s);
        co_return;
    }
    // Stays empty on success and also when the request may have arrived; in both cases the order
    // lists are fetched again below. Only a definite failure fills it and ends the function early.
    QString failure;
    try {
        auto sending = engine->sendToExternal();
        co_await std::move(sending);
    } catch (const NetworkException &e) {
        logi(u"DeliveryDetails _toExternal NetworkException"_s
            + (e.mayHaveArrived ? u", may have happened"_s : QString()));
        if (!e.mayHaveArrived)
            failure = AppLocalizations::current().networkError(e.message);
        else if (host)
            NetworkFailure::tellMayHaveHappened(host, &OrderActionButton::handOverUnconfirmedText);
    } catch (const std::exception &e) {
        failure = OrderFailure::report(u"DeliveryDetails"_s, u"_toExternal"_s, e);
    }
    if (!failure.isEmpty()) {
        // The page can close during the await, in which case the message has nowhere to appear and
        // is dropped.
        if (host)
            SnackBar::open(host, failure);
        co_return;
    }
    if (auto *orders = providers->dependent<OrdersProvider>()) {
        orders->startGetOrdersCounts();
        orders->startGetOrders(false);
    }
}

const QString kRowFormat = u"yyyy-MM-dd HH:mm:ss"_s;
// How far ahead a delivery or pick-up may be planned.
constexpr qint64 kPlanAheadSecs = 864'000;
// The preparation time a new pick-up order gets.
constexpr int kStandardTakeoutMinutes = 30;

// Tries the form with seconds first, then the one without: a text ending in "18:30" fails the
// first format and is read by the second as 18:30:00. Empty or other text gives an invalid
// QDateTime, which mergeDeliveryDate replaces with the current time.
QDateTime readDateTime(const QString &text)
{
    for (const QString &format : {kRowFormat, u"yyyy-MM-dd HH:mm"_s}) {
        const QDateTime read = QDateTime::fromString(text, format);
        if (read.isValid())
            return read;
    }
    return {};
}

QLabel *titleLabel()
{
    QLabel *title = Theme::label(QString(), 18, Theme::text, QFont::Bold);
    title->setWordWrap(true);
    return title;
}

// A line of a label, a dotted leader and a value at the right.
QWidget *leaderRow(QLabel *label, QLabel *value)
{
    // Created without a parent: the layout it is later added to takes it over, and the labels
    // become children of the row in turn.
    auto *row = new QWidget;
    auto *line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(6);
    line->addWidget(label);
    // Only the leader has a stretch factor, so it takes the spare width and keeps the value at the
    // right edge.
    line->addWidget(new PointsLine, 1, Qt::AlignBottom);
    line->addWidget(value);
    return row;
}

// A free function has no translation context of its own, so the unit is looked up in that of
// DeliveryDetails, for the pick-up panel as well. 40 gives "40 min(s)" when untranslated.
QString minutesText(qint64 minutes)
{
    return QString::number(minutes) + u' ' + DeliveryDetails::tr("min(s)");
}

} // namespace

// ---- DetailsPanel

DetailsPanel::DetailsPanel(
    const QString &name, ProviderTree &providers, OrderProvider &engine, const Clock &clock, QWidget *parent)
    : RoundedBox(Theme::paleGreen, 8, Corners::all, parent)
    , _providers(providers)
    , _engine(engine)
    , _clock(clock)
    , _name(name)
{
    // Maximum makes the size hint the upper limit of the height, so spare room in the surrounding
    // layout does not stretch the panel.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
}

// The stored row format carries no time zone, so the picker limits, the fallback date and the
// forecast time are all worked out in local time from this one clock.
QDateTime DetailsPanel::now() const
{
    return _clock.now().toLocalTime();
}

// Replaces one half of the order's date and time and keeps the other. An order set for 18:30 that
// gets the time "19:15" keeps its day and becomes 19:15:00. If the current text is unreadable, now
// stands in: picking a day at 12:07:42 gives that day with 12:07:42. An invalid value or another
// column gives an empty string, which the caller takes as nothing to save.
QString DetailsPanel::mergeDeliveryDate(
    const QString &current, const QString &column, const QString &value, const QDateTime &now)
{
    QDateTime base = readDateTime(current);
    if (!base.isValid())
        base = now;
    // Writing the parsed value out again, rather than splitting the original text, guarantees a
    // date, one space and a time with seconds, so both sections below exist even if the order's
    // text had no seconds.
    const QString written = base.toString(kRowFormat);
    QString datePart = written.section(u' ', 0, 0);
    QString timePart = written.section(u' ', 1, 1);
    if (column == u"delivery_date") {
        if (!QDate::fromString(value, u"yyyy-MM-dd"_s).isValid())
            return {};
        datePart = value;
    } else if (column == u"delivery_time") {
        if (!QTime::fromString(value, u"HH:mm"_s).isValid())
            return {};
        timePart = value + u":00"_s;
    } else {
        return {};
    }
    return datePart + u' ' + timePart;
}

// Creates the fields that showTime dereferences, so a panel must call this in its constructor
// before anything can run its refresh.
QWidget *DetailsPanel::buildTimeRow()
{
    // Both limits are computed once, when the row is built. The 864,000 seconds are ten days: a
    // row built on the 5th allows days up to the 15th.
    const QDateTime today = now();
    QPointer<DetailsPanel> self(this);
    _date = new FormInputDate({.firstDate = QDate(today.date().year(), 1, 1),
        .lastDate = today.addSecs(kPlanAheadSecs).date(),
        .onChanged =
            [self](const QString &day) {
                if (self)
                    fireAndForget(
                        self->onDetailChanged(u"delivery_date"_s, day), self->_name + u" _onDetailChanged"_s);
            },
        .flex = 2,
        .clock = &_clock});
    _date->setObjectName(u"deliveryDate"_s);
    _time = new FormInputTime({.onChanged =
                                   [self](const QString &time) {
                                       if (self)
                                           fireAndForget(self->onDetailChanged(u"delivery_time"_s, time),
                                               self->_name + u" _onDetailChanged"_s);
                                   },
        .flex = 1,
        .clock = &_clock});
    _time->setObjectName(u"deliveryTime"_s);
    auto *row = new QWidget;
    auto *line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(0);
    line->addWidget(_date, 2);
    line->addWidget(_time, 1);
    return row;
}

// The date field gets only the part before the space, while the time field gets the whole text. An
// empty text reaches both as an empty value.
void DetailsPanel::showTime(const QString &dateTime, bool disabled)
{
    _date->setValue(dateTime.section(u' ', 0, 0));
    _time->setValue(dateTime);
    _date->setPickerDisabled(disabled);
    _time->setPickerDisabled(disabled);
}

void DetailsPanel::refreshOrders()
{
    if (auto *orders = _providers.dependent<OrdersProvider>()) {
        orders->startGetOrdersCounts();
        orders->startGetOrders(false);
    }
}

// Uses the panel as the parent of the message, so callers must first make sure it still exists.
// Clearing the flag lets the panel accept the next change.
void DetailsPanel::fail(const QString &operation, const std::exception &error)
{
    _busy = false;
    SnackBar::open(this, OrderFailure::report(_name, operation, error));
}

// The strings are taken by value because the coroutine outlives the callback that started it;
// references to the caller's text could dangle after the first suspension.
QCoro::Task<> DetailsPanel::onDetailChanged(QString column, QString value, std::optional<qint64> minutes)
{
    // A change made while another save runs is dropped, not queued.
    if (_busy)
        co_return;
    // Day and time share one column, so either edit is merged with the order's other half and
    // saved as "delivery_date".
    if (column == u"delivery_date" || column == u"delivery_time") {
        const auto &order = _engine.order();
        value = mergeDeliveryDate(order ? order->deliveryDate : QString(), column, value, now());
        if (value.isEmpty())
            co_return;
        column = u"delivery_date"_s;
    }
    QPointer<DetailsPanel> self(this);
    _busy = true;
    try {
        auto saving = _engine.saveOrderDeliveryDetails(column, value, minutes);
        co_await std::move(saving);
    } catch (const std::exception &e) {
        if (self)
            fail(u"_onDetailChanged"_s, e);
        co_return;
    }
    // The save itself has succeeded, but without the panel its flag and its provider reference can
    // no longer be reached.
    if (!self)
        co_return;
    _busy = false;
    refreshOrders();
}

// ---- DeliveryDetails

DeliveryDetails::DeliveryDetails(
    ProviderTree &providers, OrderProvider &engine, const Clock &clock, QWidget *parent)
    : DetailsPanel(u"DeliveryDetails"_s, providers, engine, clock, parent)
    , _title(titleLabel())
    , _details(new QWidget)
    , _rateType(Theme::label(QString(), 16, Theme::text))
    , _rateText(Theme::label(QString(), 16, Theme::text))
    , _timeLabel(Theme::label(QString(), 16, Theme::text))
    , _courier(nullptr)
{
    setObjectName(u"deliveryDetails"_s);
    QPointer<DeliveryDetails> self(this);
    _courier = new FormDropdown({.label = tr("Courier"), .onChanged = [self](const QVariant &picked) {
                                     if (self)
                                         self->courierPicked(picked.toString());
                                 }});
    _courier->setObjectName(u"deliveryCourier"_s);
    _rateText->setObjectName(u"deliveryRateTime"_s);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(12);
    column->addWidget(_title);
    auto *details = new QVBoxLayout(_details);
    details->setContentsMargins(0, 0, 0, 0);
    details->setSpacing(8);
    details->addWidget(leaderRow(_rateType, _rateText));
    details->addWidget(_timeLabel);
    details->addWidget(buildTimeRow());
    details->addWidget(_courier);
    column->addWidget(_details);
    connect(&_engine, &OrderProvider::changed, this, &DeliveryDetails::refresh);
    // The rate, the couriers and the outside courier switch come from the
    // restaurant's settings, which a sync round may bring anew.
    connect(&providers.restaurant(), &RestaurantProvider::changed, this, &DeliveryDetails::refresh);
    // refresh belongs here too: the courier type name, the minutes and the fixed dropdown entries
    // are translated at the moment it builds them.
    followLanguage(this, [this] {
        _title->setText(tr("Delivery details"));
        _timeLabel->setText(tr("Delivery time"));
        _courier->caption()->setText(tr("Courier"));
        refresh();
    });
}

// Either sign is enough: the order carries an external system, or its courier type is external.
// Such an order shows the outside courier as its value and has its time pickers disabled.
bool DeliveryDetails::outsideChannel() const
{
    const auto &order = _engine.order();
    return order && (!order->externalSystem.isEmpty() || order->courierType == CourierType::external);
}

// The pending choice outranks the order's own courier, so the dropdown shows the outside service
// while the staff are being asked and the request runs. An empty result means no courier is chosen
// yet.
QString DeliveryDetails::courierValue() const
{
    if (outsideChannel() || _externalChosen)
        return kExternal;
    const auto &order = _engine.order();
    return order ? order->courierId : QString();
}

std::optional<PosDeliveryRate> DeliveryDetails::rate() const
{
    const auto &order = _engine.order();
    const auto &config = _providers.restaurant().deliveryConfig();
    if (!config || !order)
        return std::nullopt;
    return config->getRate(order->deliveryRate, order->courierType);
}

void DeliveryDetails::refresh()
{
    const auto &order = _engine.order();
    const std::optional<PosDeliveryRate> found = rate();
    // Without a rate for the order's zone and courier type only the title stays visible, and the
    // widgets below keep their old contents.
    _details->setVisible(found.has_value());
    if (!found || !order)
        return;
    _rateType->setText(CourierDropdown::courierTypeText(found->courierType));
    _rateText->setText(minutesText(found->deliveryTime));

    const QString value = courierValue();
    const bool blocked = _engine.locked() || outsideChannel();
    // With no courier chosen the time is a forecast: at 12:00 a rate of 40 minutes shows 12:40,
    // with the pickers disabled. Once there is a courier, the order's stored time is shown
    // instead.
    const QString shown = value.isEmpty()
        ? now().addSecs(60 * found->deliveryTime).toString(u"yyyy-MM-dd HH:mm"_s)
        : order->deliveryDate;
    showTime(shown, blocked || value.isEmpty());

    const auto &restaurant = _providers.restaurant().restaurant();
    const CourierDropdown::RestaurantData data {.waiters = _providers.restaurant().waiters(),
        .deliveryConfig = _providers.restaurant().deliveryConfig(),
        .restaurantId = restaurant ? restaurant->id : order->restaurantId};
    // On a paid order couriers of another type than the order's are drawn at 0.6 opacity; they
    // remain in the list.
    const bool paid = order->status == OrderStatus::paid;
    QList<DropdownEntry> entries {{.value = QString(), .text = tr("Choose a courier")}};
    for (const PosUser &courier : CourierDropdown::couriers(data, order->deliveryRate)) {
        entries.append({.value = courier.id,
            .text = courier.name,
            .subtitle = CourierDropdown::courierTypeText(courier.courierType),
            .opacity = paid && courier.courierType != order->courierType ? 0.6 : 1.0});
    }
    // An order already with the outside service keeps this entry even if the restaurant has the
    // option switched off, since the value set below refers to it.
    if (outsideChannel() || (restaurant && restaurant->enableExternalCourier))
        entries.append({.value = kExternal, .text = tr("External Courier")});
    _courier->setItems(entries);
    _courier->setValue(value);
}

// Splits a pick three ways: the outside service asks for confirmation first, an empty pick or a
// paid order saves just the courier id, and otherwise the whole user record goes to the engine.
void DeliveryDetails::courierPicked(const QString &value)
{
    const auto &order = _engine.order();
    if (!order)
        return;
    if (value == kExternal) {
        // Already with the outside service, or on its way there: the order
        // goes over at most once.
        if (courierValue() == kExternal)
            return;
        // Set before the question is asked, so that picking the entry again meanwhile stops at the
        // check above.
        _externalChosen = true;
        refresh();
        fireAndForget(toExternal(false), u"DeliveryDetails _toExternal"_s);
        return;
    }
    const std::optional<PosDeliveryRate> found = rate();
    if (value.isEmpty() || order->status == OrderStatus::paid) {
        // The rate's delivery minutes go along with the courier id, or 0 when no rate is found.
        fireAndForget(onDetailChanged(u"courier_id"_s, value, found ? found->deliveryTime : 0),
            u"DeliveryDetails _onDetailChanged"_s);
        return;
    }
    for (const PosUser &user : _providers.restaurant().waiters()) {
        if (user.id == value) {
            fireAndForget(onCourierChanged(user), u"DeliveryDetails _onCourierChanged"_s);
            return;
        }
    }
}

QCoro::Task<> DeliveryDetails::onCourierChanged(PosUser courier)
{
    if (_busy)
        co_return;
    QPointer<DeliveryDetails> self(this);
    _busy = true;
    try {
        auto saving = _engine.saveOrderCourier(std::move(courier));
        co_await std::move(saving);
    } catch (const std::exception &e) {
        if (self) {
            fail(u"_onCourierChanged"_s, e);
            // Puts the dropdown back to the courier the order still has.
            refresh();
        }
        co_return;
    }
    if (!self)
        co_return;
    _busy = false;
    refreshOrders();
}

// Runs in two passes: unconfirmed, it only opens the question and returns; "Continue" calls it
// again with true, and that pass sends. The busy flag is not held while the question is open, so
// the second pass checks it afresh.
QCoro::Task<> DeliveryDetails::toExternal(bool confirmed)
{
    if (_busy) {
        // Another save is running, so the choice is withdrawn and the dropdown returns to the
        // order's courier.
        _externalChosen = false;
        refresh();
        co_return;
    }
    QPointer<DeliveryDetails> self(this);
    if (!confirmed) {
        // Noted now because the panel may be gone by the time the question is answered;
        // handOverWithoutPanel then works from these values alone.
        ProviderTree *providers = &_providers;
        const QPointer<OrderProvider> engine(&_engine);
        const QPointer<QWidget> host = Navigator::of(this);
        const QString orderId = _engine.order() ? _engine.order()->id : QString();
        confirmDialog(this, tr("Are you sure you want to send the order to an external courier provider?"),
            [self, providers, engine, host, orderId] {
                if (self)
                    fireAndForget(self->toExternal(true), u"DeliveryDetails _toExternal"_s);
                else
                    fireAndForget(handOverWithoutPanel(providers, engine, host, orderId),
                        u"DeliveryDetails _toExternal"_s);
            },
            {.cancelButtonText = tr("Cancel"),
                .cancelCallback =
                    [self] {
                        if (!self)
                            return;
                        self->_externalChosen = false;
                        self->refresh();
                    },
                .confirmButtonText = tr("Continue")});
        co_return;
    }
    _busy = true;
    bool handed = false;
    try {
        auto sending = _engine.sendToExternal();
        handed = co_await std::move(sending);
    } catch (const NetworkException &e) {
        logi(u"DeliveryDetails _toExternal NetworkException"_s
            + (e.mayHaveArrived ? u", may have happened"_s : QString()));
        if (!self)
            co_return;
        _busy = false;
        if (e.mayHaveArrived) {
            // The service may have booked its courier: the engine keeps the
            // order as handed over, the staff are told until they close the
            // message, and nothing is sent again.
            refreshOrders();
            // _externalChosen deliberately stays set here: courierValue keeps answering with the
            // outside service, and courierPicked therefore refuses to start a second hand-over.
            refresh();
            NetworkFailure::tellMayHaveHappened(this, &OrderActionButton::handOverUnconfirmedText);
            co_return;
        }
        // The request did not arrive, so the choice is withdrawn and the staff can pick again. The
        // flag has to be cleared before refresh, which reads it through courierValue.
        _externalChosen = false;
        refresh();
        SnackBar::open(this, AppLocalizations::current().networkError(e.message));
        co_return;
    } catch (const std::exception &e) {
        if (self) {
            fail(u"_toExternal"_s, e);
            _externalChosen = false;
            refresh();
        }
        co_return;
    }
    if (!self)
        co_return;
    _busy = false;
    refreshOrders();
    // The engine can also answer false without throwing; the choice is then withdrawn without a
    // message.
    if (!handed) {
        _externalChosen = false;
        refresh();
    }
}

// ---- TakeoutDetails

TakeoutDetails::TakeoutDetails(
    ProviderTree &providers, OrderProvider &engine, const Clock &clock, QWidget *parent)
    : DetailsPanel(u"TakeoutDetails"_s, providers, engine, clock, parent)
{
    setObjectName(u"takeoutDetails"_s);
    QLabel *title = titleLabel();
    QLabel *standard = Theme::label(QString(), 16, Theme::text);
    QLabel *minutes = Theme::label(QString(), 16, Theme::text);
    minutes->setObjectName(u"takeoutMinutes"_s);
    QLabel *timeLabel = Theme::label(QString(), 16, Theme::text);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(8);
    column->addWidget(title);
    column->addSpacing(4);
    column->addWidget(leaderRow(standard, minutes));
    column->addWidget(timeLabel);
    column->addWidget(buildTimeRow());
    connect(&_engine, &OrderProvider::changed, this, &TakeoutDetails::refresh);
    followLanguage(this, [title, standard, minutes, timeLabel] {
        title->setText(tr("Pick-up details"));
        standard->setText(tr("Standard"));
        // A fixed text built from the constant, not from the order, so only a change of language
        // has to rewrite it.
        minutes->setText(minutesText(kStandardTakeoutMinutes));
        timeLabel->setText(tr("Pick-up time"));
    });
    // Fills the fields for the order already open; later changes arrive through the signal.
    refresh();
}

void TakeoutDetails::refresh()
{
    const auto &order = _engine.order();
    // With no order open both fields are given an empty value.
    showTime(order ? order->deliveryDate : QString(), false);
}

} // namespace quelby
