#include "screens/order/delivery_address_form.h"

#include "helpers/async.h"
#include "helpers/log_helper.h"
#include "orders/order_provider.h"
#include "providers/provider_tree.h"
#include "providers/restaurant_provider.h"
#include "screens/customers/customer_address_form.h"
#include "screens/order/order_failure.h"
#include "widget/follow_language.h"
#include "widget/small_button.h"
#include "widget/snack_bar.h"
#include "widget/theme.h"
#include "widget/wide_watcher.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QTimer>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace quelby {

namespace {

const QString kId = u"id"_s;
const QString kSyncId = u"sync_id"_s;

// Stores the address through the order engine on the order it was typed
// for: an address known by its id or sync id is updated (only in what differs
// from `opened`, the address as this form found or last stored it), any
// other is added to the order. Answers the sync id the address has afterwards.
QCoro::Task<QString> storeAddress(QPointer<OrderProvider> engine, JsonObject address, QString orderId,
    std::optional<PosClientAddress> opened)
{
    if (!engine)
        throw std::runtime_error("session_expired");
    const qint64 id = address.value(kId).toInteger();
    const QString syncId = address.value(kSyncId).toString();
    const PosClientAddress record = PosClientAddress::fromJson(address);
    if (id != 0 || !syncId.isEmpty()) {
        auto saving = engine->saveClientAddress(record, orderId, std::move(opened));
        co_await std::move(saving);
        co_return syncId;
    }
    auto adding = engine->addClientAddressAndApplyToOrder(record, orderId);
    co_return co_await std::move(adding);
}

// The save of a form that has gone: no widget is left to report to.
QCoro::Task<> storeLeftAddress(QPointer<OrderProvider> engine, JsonObject address, QString orderId,
    std::optional<PosClientAddress> opened)
{
    try {
        auto storing = storeAddress(engine, std::move(address), std::move(orderId), std::move(opened));
        co_await std::move(storing);
    } catch (const std::exception &e) {
        OrderFailure::report(u"DeliveryAddressForm"_s, u"_bkgSave"_s, e);
    }
}

} // namespace

DeliveryAddressForm::DeliveryAddressForm(
    ProviderTree &providers, OrderProvider &engine, Options options, QWidget *parent)
    : QWidget(parent)
    , _providers(providers)
    , _engine(&engine)
    , _options(std::move(options))
    , _orderId(engine.order() ? engine.order()->id : QString())
    , _autosave(new QTimer(this))
{
    setObjectName(u"deliveryAddressForm"_s);
    if (_options.address) {
        _address = _options.address->toJson();
        // Read as a save reads the form, before the default city is filled in.
        _opened = PosClientAddress::fromJson(_address);
    } else {
        PosClientAddress fresh;
        fresh.clientId = _options.clientId;
        _address = fresh.toJson();
    }
    if (_address.value(u"city"_s).toString().isEmpty()) {
        const auto &config = _providers.restaurant().deliveryConfig();
        if (config)
            _address.insert(u"city"_s, config->city);
    }
    _autosave->setSingleShot(true);
    _autosave->setInterval(kAutosaveMs);
    connect(_autosave, &QTimer::timeout, this,
        [this] { fireAndForget(bkgSave(), u"DeliveryAddressForm _bkgSave"_s); });

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    if (!_options.clientId.isEmpty()) {
        _cancel = new SmallButton({.action =
                                       [this] {
                                           if (_options.onCancel)
                                               _options.onCancel();
                                       },
            .style = BtnStyle::white});
        _cancel->setObjectName(u"addressCancel"_s);
        _save = new SmallButton({.action = [this] { fireAndForget(save(), u"DeliveryAddressForm _save"_s); },
            .style = BtnStyle::red});
        _save->setObjectName(u"addressSave"_s);
        auto *buttons = new QHBoxLayout;
        buttons->setSpacing(12);
        auto *wide = new WideWatcher(this);
        const auto place = [buttons, this](bool isWide) {
            while (buttons->count() > 0)
                delete buttons->takeAt(0);
            if (isWide)
                buttons->addStretch(1);
            buttons->addWidget(_cancel);
            buttons->addWidget(_save);
            if (!isWide)
                buttons->addStretch(1);
        };
        place(wide->wide());
        connect(wide, &WideWatcher::wideChanged, this, place);
        column->addLayout(buttons);
        followLanguage(this, [this] {
            _cancel->setText(tr("Cancel"));
            _save->setText(tr("Save"));
        });
    }
    QPointer<DeliveryAddressForm> self(this);
    _fields = new CustomerAddressForm(_providers,
        {.address = _address,
            .onChanged =
                [self](const QString &key, const JsonValue &value) {
                    if (self)
                        self->onAddressFormChanged(key, value);
                },
            .onAddressChanged =
                [self](const JsonObject &values) {
                    if (self)
                        self->onAddressChanged(values);
                },
            .required = true});
    column->addWidget(_fields);
}

DeliveryAddressForm::~DeliveryAddressForm()
{
    if (!_autosave->isActive())
        return;
    _autosave->stop();
    if (!isComplete(_address))
        return;
    if (_busy) {
        // The running save stores the text it started with; what was typed
        // since is stored after it, on the address that save leaves.
        *_leftBehind = _address;
        return;
    }
    // After the widgets around this form have gone too: the engine's
    // notice of the change must not reach a panel halfway destroyed.
    if (OrderProvider *engine = _engine.data()) {
        QTimer::singleShot(
            0, engine, [engine = _engine, address = _address, orderId = _orderId, opened = _opened] {
                fireAndForget(
                    storeLeftAddress(engine, address, orderId, opened), u"DeliveryAddressForm _bkgSave"_s);
            });
    }
}

bool DeliveryAddressForm::savePending() const
{
    return _autosave->isActive();
}

bool DeliveryAddressForm::isComplete(const JsonObject &address)
{
    for (const QString &key : {u"city"_s, u"address1"_s, u"delivery_rate"_s}) {
        if (address.value(key).toString().trimmed().isEmpty())
            return false;
    }
    return true;
}

void DeliveryAddressForm::onAddressFormChanged(const QString &key, const JsonValue &value)
{
    _address.insert(key, value);
    changed();
}

void DeliveryAddressForm::onAddressChanged(const JsonObject &fields)
{
    JsonObject merged = _address;
    for (auto it = fields.cbegin(); it != fields.cend(); ++it)
        merged.insert(it.key(), it.value());
    _address = merged;
    changed();
}

void DeliveryAddressForm::changed()
{
    _fields->setAddress(_address);
    // Only an order without customer saves by itself; a burst of changes
    // saves once, after the last one.
    if (_options.clientId.isEmpty())
        _autosave->start();
}

bool DeliveryAddressForm::validate()
{
    // The fields show their own messages; the address itself decides.
    const bool fieldsValid = _fields->validate();
    return fieldsValid && isComplete(_address);
}

QCoro::Task<> DeliveryAddressForm::bkgSave()
{
    if (!validate())
        co_return;
    if (_busy) {
        // Two saves of one form never overlap: this one comes after.
        _autosave->start();
        co_return;
    }
    auto storing = store(u"_bkgSave"_s);
    co_await std::move(storing);
}

QCoro::Task<> DeliveryAddressForm::save()
{
    if (_busy)
        co_return;
    if (!validate()) {
        SnackBar::open(this, tr("The form is invalid"));
        co_return;
    }
    auto storing = store(u"_save"_s);
    co_await std::move(storing);
}

QCoro::Task<bool> DeliveryAddressForm::store(QString operation)
{
    QPointer<DeliveryAddressForm> self(this);
    const QPointer<OrderProvider> engine = _engine;
    const QString orderId = _orderId;
    const auto leftBehind = _leftBehind;
    _busy = true;
    const qint64 id = _address.value(kId).toInteger();
    QString syncId = _address.value(kSyncId).toString();
    JsonObject sent = _address;
    const std::optional<PosClientAddress> openedBefore = _opened;
    bool stored = true;
    try {
        auto storing = storeAddress(_engine, _address, orderId, _opened);
        syncId = co_await std::move(storing);
    } catch (const std::exception &e) {
        const QString text = OrderFailure::report(u"DeliveryAddressForm"_s, operation, e);
        if (self) {
            _busy = false;
            SnackBar::open(this, text);
            co_return false;
        }
        stored = false;
    }
    if (!self) {
        // The form was left while this save ran: the last text follows it,
        // updating the address this save added rather than adding another.
        if (*leftBehind) {
            JsonObject last = **leftBehind;
            leftBehind->reset();
            last.insert(kId, id);
            last.insert(kSyncId, syncId);
            sent.insert(kId, id);
            sent.insert(kSyncId, syncId);
            const std::optional<PosClientAddress> opened
                = stored ? std::optional(PosClientAddress::fromJson(sent)) : openedBefore;
            auto following = storeLeftAddress(engine, std::move(last), orderId, std::move(opened));
            co_await std::move(following);
        }
        co_return stored;
    }
    // Later saves of this form update the address the first one added, in
    // what was typed since.
    _address.insert(kId, id);
    _address.insert(kSyncId, syncId);
    sent.insert(kId, id);
    sent.insert(kSyncId, syncId);
    _opened = PosClientAddress::fromJson(sent);
    _busy = false;
    if (_options.onSaved)
        _options.onSaved();
    co_return true;
}

} // namespace quelby
