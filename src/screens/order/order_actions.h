#pragma once

#include "order_calls.h"
#include "widget/popup_frame.h"

#include <QCoroTask>
#include <QPointer>
#include <QWidget>

#include <functional>

class QScrollArea;
class QToolButton;

namespace quelby {

class AppContext;
class OrderProvider;
class ProviderTree;
class WideWatcher;

// The three-dot menu of the order cart: the open order's secondary actions.
// Four items turn the open menu into a list of choices (order types, guest
// counts, the two kinds of split, waiters) whose choice then acts; closing
// the menu in any way brings back the normal items.
class OrderActions : public QWidget
{
    Q_OBJECT
public:
    enum class Item {
        comment,
        changeTable,
        orderType,
        guestCount,
        waiter,
        split,
        deleteSplit,
        partPayment,
        printAll,
        receipt,
        waste,
        clear
    };
    enum class Mode { items, orderType, guestCount, split, waiter };

    // One row of the menu; a title row has no action.
    struct Entry
    {
        QString text;
        bool enabled = true;
        bool title = false;
        std::function<void()> action {};
        bool keepsOpen = false;
        std::optional<Item> item {};
    };

    OrderActions(AppContext &context, ProviderTree &providers, OrderProvider &engine, const OrderCalls &calls,
        QWidget *parent = nullptr);
    ~OrderActions() override;

    QToolButton *button() const { return _button; }
    Mode mode() const { return _mode; }
    bool isOpen() const { return _popup != nullptr; }
    // The rows the menu shows now.
    QList<Entry> entries() const;
    void open();
    void close();
    // Presses a row as a finger would (nothing when it is disabled or a title).
    void press(const Entry &entry);
    void setMode(Mode mode);
    // The menu's rows as a control of their own (the popup's content).
    QWidget *buildList();

    QCoro::Task<> setOrderType(QString orderId, qint64 orderType);
    QCoro::Task<> setGuestCount(QString orderId, qint64 count);
    QCoro::Task<> setWaiter(QString orderId, QString userId, bool skipPin = false);
    QCoro::Task<> cancelOrderSplit();
    QCoro::Task<> printAll();
    QCoro::Task<> wasteOrder(bool skipPin = false);
    QCoro::Task<> clearOrder(QString orderId, bool skipPin = false);

private:
    QList<Entry> normalEntries() const;
    void fillList(QScrollArea *scroll);
    void rebuild();
    void openComment();
    void changeTable(const QString &orderId, const QString &tableId, qint64 orderType);
    void openSplit(bool equally);
    void partPayment(bool warn, bool confirmed = false);
    void printReceipt();
    // Runs a write of the menu with its failure shown in a message dialog.
    QCoro::Task<bool> guarded(QString action, std::function<QCoro::Task<>()> write);
    // What an approved action is carried out with: the menu only shows its
    // outcome while it exists.
    struct Target
    {
        QPointer<QWidget> menu;
        QPointer<OrderProvider> engine;
        ProviderTree *providers = nullptr;
        QPointer<QWidget> host; // the page's navigator
    };
    static QCoro::Task<> wasteNow(Target target, QString orderId);
    static QCoro::Task<> clearNow(Target target, QString orderId);
    // The same for an action that outlives the menu: a failure is told on
    // `opener` while it exists, else on `host`.
    static QCoro::Task<bool> guardedAt(QPointer<QWidget> opener, QPointer<QWidget> host, QString action,
        std::function<QCoro::Task<>()> write);

    AppContext &_context;
    ProviderTree &_providers;
    OrderProvider &_engine;
    const OrderCalls &_calls;
    WideWatcher *_wide;
    QToolButton *_button;
    QPointer<PopupFrame> _popup;
    Mode _mode = Mode::items;
};

} // namespace quelby
