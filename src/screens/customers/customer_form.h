#pragma once

#include "models/helpers/json.h"
#include "models/pos_client.h"
#include "orders/order_provider.h"
#include "widget/fiscal_regime_dropdown.h"

#include <QCoroTask>
#include <QMap>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;

namespace quelby {

class CustomerAddressForm;
class FlexRow;
class FormDropdown;
class FormInput;
class FormInputDate;
class OrderProvider;
class ProviderTree;
class SmallButton;
class WideWatcher;

// The form of a new or an edited customer, with the delivery addresses and
// the fiscal data, shown in the order screen's customer tab. It edits the
// customer as the server's JSON map and, on Save, hands the customer and its
// addresses to the order engine, which stores them and binds the customer to
// the open order.
class CustomerForm : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kTaxIdDebounceMs = 500;

    struct Options
    {
        // Absent: a new customer.
        std::optional<PosClient> client {};
        std::function<void()> onCancel {};
        // The id the engine returned (empty when no order was open).
        std::function<void(const QString &clientId)> onSave {};
        // The list's search that found nobody; its digits become the phone.
        QString search {};
        // The fiscal-regime look-up; the server's when empty.
        FiscalRegimeDropdown::Fetch fetchRegimes {};
        // The maps proxy of the address search; the load-balanced host's when empty.
        QString placesBaseUrl {};
    };

    // What the fiscal rules say of the customer map: the key of each failing
    // field with its message. `mexico`: the restaurant is in Mexico.
    static QMap<QString, QString> fiscalErrors(const JsonObject &item, bool mexico, bool eInvoicing);

    CustomerForm(ProviderTree &providers, OrderProvider &engine, Options options, QWidget *parent = nullptr);
    ~CustomerForm() override;

    const Options &options() const { return _options; }
    const JsonObject &item() const { return _item; }
    const QList<JsonObject> &addresses() const { return _addresses; }
    bool busy() const { return _busy; }
    const QString &rfc() const { return _rfc; }
    FormInput *input(const QString &key) const { return _inputs.value(key); }
    FormDropdown *dropdown(const QString &key) const { return _dropdowns.value(key); }
    FormInputDate *birthday() const { return _birthday; }
    FiscalRegimeDropdown *regime() const { return _regime; }
    const QList<CustomerAddressForm *> &addressForms() const { return _addressForms; }
    SmallButton *saveButton() const;
    SmallButton *cancelButton() const { return _cancel; }
    bool isShown(const QString &key) const;

    void onFormChanged(const QString &key, const JsonValue &value);
    QCoro::Task<> save();

signals:
    // A Save has ended (stored, refused or failed).
    void saveFinished();

private:
    void refresh();
    bool mexico() const;
    bool roleChoosesGroup() const;
    bool groupRequired() const;
    FormInput *textInput(const QString &key, bool phone = false);
    void setBusy(bool busy);

    ProviderTree &_providers;
    OrderProvider &_engine;
    Options _options;
    JsonObject _item;
    QList<JsonObject> _addresses;
    // An edited customer as the form opened it; none for a new one.
    std::optional<ClientOpened> _opened;
    // The order open when the form opened: the customer is bound to it.
    QString _orderId;
    bool _busy = false;
    bool _eInvoicing = false;
    QString _rfc;
    QTimer _rfcTimer;
    WideWatcher *_wide;
    QMap<QString, FormInput *> _inputs;
    QMap<QString, FormDropdown *> _dropdowns;
    FormInputDate *_birthday;
    FiscalRegimeDropdown *_regime = nullptr;
    QList<CustomerAddressForm *> _addressForms;
    QWidget *_docNumberSpace;
    QWidget *_side;
    QWidget *_saveBar;
    SmallButton *_cancel;
    SmallButton *_saveTop;
    SmallButton *_saveBottom;
    QList<QPair<QLabel *, QString>> _titles;
};

} // namespace quelby
