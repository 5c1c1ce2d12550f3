#pragma once

#include "models/pos_client_address.h"
#include "models/pos_enums.h"
#include "widget/rounded_box.h"

#include <QCoroTask>
#include <QPointer>

#include <functional>
#include <optional>

class QLabel;
class QVBoxLayout;

namespace quelby {

class DeliveryAddressForm;
class OrderProvider;
class ProviderTree;
class SmallButton;

// One address of the delivery tab's list: its text (two lines at most),
// and when it is the order's address a check mark, "Edit" and the rate of
// its zone for the order's courier type.
class DeliveryAddressItem : public QWidget
{
    Q_OBJECT
public:
    using Callback = std::function<void(const std::optional<PosClientAddress> &)>;
    struct Options
    {
        std::optional<PosClientAddress> address {};
        bool selected = false;
        QString zoneName {};
        CourierType courierType = CourierType::none;
        bool disabled = false;
        Callback onEdit {};
        Callback onSelect {};
    };

    DeliveryAddressItem(ProviderTree &providers, Options options, QWidget *parent = nullptr);

    const Options &options() const { return _options; }
    // The whole address text, before it is cut to two lines.
    QString text() const { return _text; }
    QLabel *textLabel() const { return _label; }
    SmallButton *editButton() const { return _edit; }
    // The rate line; null when the item shows none.
    QLabel *rateLine() const { return _rate; }
    // "Zone: 30 min(s), 2.50 EUR", or empty when the restaurant has no rate
    // for the zone and courier type.
    static QString rateText(ProviderTree &providers, const QString &zoneName, CourierType courierType);

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void fitText();

    ProviderTree &_providers;
    Options _options;
    QString _text;
    QLabel *_label;
    QLabel *_check = nullptr;
    SmallButton *_edit = nullptr;
    QLabel *_rate = nullptr;
};

// The address panel of the delivery tab. For an order with a customer it
// lists the customer's addresses, marks the order's one, and applies a
// tapped one; "Edit" and "Add address" open the address form in place of
// the list. For an order without a customer it shows the address form at
// once, which saves itself while the waiter types.
class DeliveryAddress : public RoundedBox
{
    Q_OBJECT
public:
    DeliveryAddress(ProviderTree &providers, OrderProvider &engine, QWidget *parent = nullptr);

    bool busy() const { return _busy; }
    bool editing() const { return _editing; }
    // Paid, locked elsewhere, or read-only after a paid part.
    bool closed() const;
    QList<DeliveryAddressItem *> items() const;
    DeliveryAddressForm *form() const;
    SmallButton *addButton() const { return _add; }
    QLabel *title() const { return _title; }

    QCoro::Task<> select(std::optional<PosClientAddress> address);
    void edit(const std::optional<PosClientAddress> &address);
    void add();
    void cancel();

private:
    void refresh();
    void setForm(QString clientId, std::optional<PosClientAddress> address, bool withCallbacks);

    ProviderTree &_providers;
    OrderProvider &_engine;
    bool _busy = false;
    bool _editing = false;
    std::optional<PosClientAddress> _editAddress;
    QLabel *_title;
    QWidget *_header;
    SmallButton *_add;
    QVBoxLayout *_formSlot;
    QVBoxLayout *_list;
    QPointer<DeliveryAddressForm> _form;
    // What the form on show was made for: another customer, or the list
    // state, makes a new one.
    QString _formClient;
    bool _formEditing = false;
};

} // namespace quelby
