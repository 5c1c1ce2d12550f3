#pragma once

#include "order_calls.h"

#include <QCoroTask>
#include <QPointer>
#include <QWidget>

class QLabel;
class QVBoxLayout;

namespace quelby {

class AppContext;
class CourierDropdown;
class ExternalOrderActions;
class IconSmallButton;
class OrderProvider;
class ProviderTree;
class SmallButton;
class WideWatcher;

// The collapsible subtotal block: one running line when closed, one row per
// amount when open.
class CartSubtotal : public QWidget
{
    Q_OBJECT
public:
    CartSubtotal(ProviderTree &providers, OrderProvider &engine, QWidget *parent = nullptr);
    void refresh();
    bool isExpanded() const { return _expanded; }
    void toggle();
    QString titleText() const;
    // The open block's rows as "label|value".
    QStringList rowTexts() const;

private:
    ProviderTree &_providers;
    OrderProvider &_engine;
    QLabel *_arrow;
    QLabel *_title;
    QWidget *_body;
    QVBoxLayout *_rows;
    bool _expanded = false;
};

// The lower part of the cart: comment, fulfilment buttons, subtotal block,
// total and the bottom bar with the main button ("Pay" or "Close").
class CartFooter : public QWidget
{
    Q_OBJECT
public:
    CartFooter(AppContext &context, ProviderTree &providers, OrderProvider &engine, const OrderCalls &calls,
        QWidget *parent = nullptr);

    void refresh();

    IconSmallButton *addProductButton() const { return _addProduct; }
    SmallButton *cookedButton() const { return _cooked; }
    SmallButton *deliverButton() const { return _deliver; }
    SmallButton *deliveredButton() const { return _delivered; }
    // The main button on show (the cash picture's in a narrow window's "Pay").
    SmallButton *mainButton() const;
    QWidget *courierRow() const { return _courierRow; }
    CourierDropdown *courierChooser() const { return _courier; }
    // The courier chosen in the row: a staff id, "external" or empty.
    QString selectedCourier() const { return _selectedCourier; }
    QLabel *totalLabel() const { return _total; }
    QLabel *commentLabel() const { return _comment; }
    // Says why "Pay" waits on an outside channel's order.
    QLabel *externalPaidHint() const { return _externalPaidHint; }
    CartSubtotal *subtotal() const { return _subtotal; }
    // Whether the main button is "Close" (else "Pay").
    bool mainIsClose() const { return _isClose; }
    // Whether the main button has a handler now.
    bool mainHasHandler() const { return _mainHandler; }
    bool busy() const { return _busy; }

    QCoro::Task<> close(bool confirmed = false);

private:
    void pay();
    QCoro::Task<> runAction(QString name, std::function<QCoro::Task<>()> call);
    void courierChosen(const QString &value);
    // The hand-over to the outside courier service, once confirmed.
    QCoro::Task<> sendToExternal();
    // The choice goes back to the order's own courier (none when it has none).
    void resetCourier();
    // What a confirmed close or hand-over is carried out with once the
    // footer that asked is gone (the order screen rebuilt it): the order it
    // was for, a copy of the engine's calls, and the page that tells the
    // outcome.
    struct Confirmed
    {
        OrderCalls calls;
        QPointer<OrderProvider> engine;
        QPointer<QWidget> host;
        QString orderId;
    };
    Confirmed confirmedTarget() const;
    static QCoro::Task<bool> runConfirmed(
        Confirmed target, QString name, std::function<QCoro::Task<>()> call);
    static QCoro::Task<> closeConfirmed(Confirmed target);
    static QCoro::Task<> sendConfirmed(Confirmed target);

    AppContext &_context;
    ProviderTree &_providers;
    OrderProvider &_engine;
    const OrderCalls &_calls;
    WideWatcher *_wide;
    IconSmallButton *_addProduct;
    QLabel *_comment;
    SmallButton *_cooked;
    QWidget *_courierRow;
    CourierDropdown *_courier;
    SmallButton *_deliver;
    SmallButton *_delivered;
    // Holds the outside channel's actions, made the first time the order on
    // show is one of that channel's (the panel asks the channel once).
    QWidget *_externalActions;
    QPointer<ExternalOrderActions> _externalPanel;
    CartSubtotal *_subtotal;
    QLabel *_total;
    QLabel *_externalPaidHint;
    QWidget *_bottom;
    QWidget *_prebill;
    SmallButton *_main;
    SmallButton *_mainCash;
    QString _selectedCourier;
    bool _isClose = false;
    bool _mainHandler = false;
    bool _busy = false;
};

} // namespace quelby
