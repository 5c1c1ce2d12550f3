#pragma once

#include "models/helpers/json.h"
#include "models/pos_client_address.h"

#include <QCoroTask>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class QTimer;

namespace quelby {

class CustomerAddressForm;
class OrderProvider;
class ProviderTree;
class SmallButton;

// The delivery address form of the delivery tab: the customer address
// fields over one address. With a customer it has "Cancel" and "Save";
// without one (an order without customer) it has no buttons and saves the
// address by itself 500 milliseconds after the last change, adding it to the
// order the first time and updating that same address afterwards.
class DeliveryAddressForm : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kAutosaveMs = 500;

    struct Options
    {
        QString clientId {}; // empty: an order without customer
        std::optional<PosClientAddress> address {}; // none: a new address
        std::function<void()> onCancel {};
        std::function<void()> onSaved {};
    };

    DeliveryAddressForm(
        ProviderTree &providers, OrderProvider &engine, Options options, QWidget *parent = nullptr);
    // A background save still pending runs now: leaving the tab right
    // after typing keeps the address; while a save is running, the last
    // text is stored once that save has ended.
    ~DeliveryAddressForm() override;

    // The address being edited, with the server's keys.
    const JsonObject &address() const { return _address; }
    bool busy() const { return _busy; }
    bool savePending() const;
    SmallButton *saveButton() const { return _save; }
    SmallButton *cancelButton() const { return _cancel; }
    CustomerAddressForm *fields() const { return _fields; }

    // One field changed, by its key ("city", "address1", "delivery_rate" ...).
    void onAddressFormChanged(const QString &key, const JsonValue &value);
    // Several fields at once (a picked place or street).
    void onAddressChanged(const JsonObject &fields);
    QCoro::Task<> bkgSave();
    QCoro::Task<> save();

    // Whether the address has what a delivery needs: city, first address
    // line and delivery area.
    static bool isComplete(const JsonObject &address);

private:
    void changed();
    bool validate();
    QCoro::Task<bool> store(QString operation);

    ProviderTree &_providers;
    QPointer<OrderProvider> _engine;
    Options _options;
    // The order open when the form was made: every save of it is for that
    // order, whichever is open by the time the engine writes.
    QString _orderId;
    JsonObject _address;
    // The stored address as the form found it, or as its last save stored
    // it: a save writes only what was typed since. None before a new
    // address is first stored.
    std::optional<PosClientAddress> _opened;
    bool _busy = false;
    QTimer *_autosave;
    // The text of a form left while its save ran, for that save to store
    // after its own: shared, as the save outlives the form.
    std::shared_ptr<std::optional<JsonObject>> _leftBehind = std::make_shared<std::optional<JsonObject>>();
    CustomerAddressForm *_fields = nullptr;
    SmallButton *_save = nullptr;
    SmallButton *_cancel = nullptr;
};

} // namespace quelby
