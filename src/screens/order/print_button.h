#pragma once

#include <QCoroTask>
#include <QPointer>
#include <QWidget>

namespace quelby {

class AppContext;
class OrderProvider;
class ProviderTree;
class SmallButton;

// The order's print button. As a pre-bill button it queues the whole order
// as an unpaid receipt on every receipt printer (a waiter reprinting needs an
// approval where the restaurant asks for it); as a kitchen button it opens
// "Send to kitchen" for the lines not sent yet.
class PrintButton : public QWidget
{
    Q_OBJECT
public:
    PrintButton(AppContext &context, ProviderTree &providers, OrderProvider &engine, bool isReceipt,
        QWidget *parent = nullptr);

    SmallButton *button() const { return _button; }
    bool isReceipt() const { return _isReceipt; }
    void refresh();
    void tap();

private:
    QCoro::Task<> loadPrinters();
    static QCoro::Task<> printPrebill(
        ProviderTree &providers, QPointer<OrderProvider> engine, QString orderId);
    void openKitchenForm();

    AppContext &_context;
    ProviderTree &_providers;
    OrderProvider &_engine;
    bool _isReceipt;
    SmallButton *_button;
};

} // namespace quelby
