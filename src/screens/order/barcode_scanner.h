#pragma once

#include "models/pos_menu.h"
#include "order_calls.h"

#include <QCoroTask>
#include <QDateTime>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <functional>

namespace quelby {

class OrderProvider;
class ProviderTree;

// The invisible layer of the order screen that reads keyboard-wedge barcode
// scanners: a customer card sets the order's customer, a code of seven or
// more letters, digits, underscores or dashes adds the product with that PLU.
// Keys typed into a text field are never taken for a scan.
class BarcodeScanner : public QWidget
{
    Q_OBJECT
public:
    // The longest scan gathered; more characters end the scan unread.
    static constexpr int kMaxScanLength = 128;

    BarcodeScanner(ProviderTree &providers, OrderProvider &engine, const OrderCalls &calls,
        std::function<void()> onClient, std::function<void()> onMenu, QWidget *parent = nullptr);
    ~BarcodeScanner() override;

    bool enabled() const;
    bool busy() const { return _busy; }
    // One finished scan, as the keyboard listener hands it on.
    void onScan(const QString &text);
    // The card number as the log shows it: all but the last three digits hidden.
    static QString masked(const QString &card);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    struct Settings
    {
        bool useKeyDownEvent = false;
        bool useTimer = true;
        int bufferDuration = 700;
    };
    Settings settings() const;
    void finishScan();
    void setBusy(bool busy);
    QCoro::Task<> loadParams();
    QCoro::Task<> clientSearch(QString card);
    QCoro::Task<> menuSearch(QString code, bool wide);
    void menuAdd(const PosMenu &menu, bool wide, const QString &orderId);
    void failed(const QString &operation, const std::exception &e);
    // Logs a failure of one step and gives what the staff are told.
    static QString failureText(const QString &operation, const std::exception &e);

    ProviderTree &_providers;
    OrderProvider &_engine;
    const OrderCalls &_calls;
    std::function<void()> _onClient;
    std::function<void()> _onMenu;
    QWidget *_loader;
    QString _buffer;
    QDateTime _lastKey;
    QTimer _timer;
    bool _busy = false;
    bool _listening = false;
};

} // namespace quelby
