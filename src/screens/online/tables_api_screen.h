#pragma once

#include "helpers/exceptions.h"
#include "models/api/order_action.h"
#include "models/printer_settings.h"
#include "screens/online/online_cart.h"
#include "screens/online/online_print.h"
#include "screens/online/tables_api_screen_arg.h"

#include <QCoroTask>
#include <QPointer>
#include <QWidget>

class QCheckBox;
class QLabel;
class QVBoxLayout;

namespace quelby {

class ColorLine;
class OnlineExternalOrderActions;
class OnlineSmallButton;
class ProviderTree;
class RestaurantProvider;
class TableAppBar;
class TimeExtLine;
class TimeLine;

// The order detail of the online waiter mode ("/tables-api"): one server
// order, or every open order of a table in one cart, with its time, status
// colour, payment state, comment and delivery data, and the actions on it:
// edit and save quantities, confirm (which prints the kitchen tickets and
// receipts), cancel with refund, the outside channel's actions, or "Print".
// It keeps nothing locally and never polls; the lists that opened it poll
// again when it closes.
class TablesApiScreen : public QWidget
{
    Q_OBJECT
public:
    TablesApiScreen(ProviderTree &providers, TablesApiScreenArg arg, QWidget *parent = nullptr);
    // With the detail and printers already at hand (the picture gallery):
    // nothing is loaded; an outside order's actions are the ones given.
    TablesApiScreen(ProviderTree &providers, TablesApiScreenArg arg, OnlineDetail detail,
        QList<PrinterSettings> printers, std::optional<QList<OrderAction>> channelActions = {},
        QWidget *parent = nullptr);
    ~TablesApiScreen() override;

    const OnlineDetail &detail() const { return _d; }
    const QList<PrinterSettings> &printers() const { return _printers; }
    bool isBusy() const { return _busy; }
    // A post's answer was lost and the order has not yet been read again.
    bool isUnsure() const { return _unsure.has_value(); }

    // The actions, as the buttons run them.
    void edit();
    void plus(const OrderItem &row);
    void minus(const OrderItem &row);
    void dismiss(const OrderItem &row);
    QCoro::Task<> save();
    QCoro::Task<> confirm();
    void cancel();
    QCoro::Task<> cancelRequest();
    // Queues the cart's tickets and receipts; true when a ticket carries
    // the callback.
    bool print(const OnlineMerge &merge = {}, PrintTaskCallback callback = {});
    QCoro::Task<> externalDone(OrderAction action);
    void setNoReceipt(bool noReceipt);

    QCoro::Task<> loadTableOrders(QString tableId);
    QCoro::Task<> loadOrderItems(QString orderId);
    QCoro::Task<> loadPrinter();

    // What is on show, for the checks.
    TableAppBar *appBar() const { return _bar; }
    QList<QWidget *> cartRows() const;
    OnlineSmallButton *editButton() const { return _edit; }
    OnlineSmallButton *cancelButton() const { return _cancel; }
    OnlineSmallButton *saveButton() const { return _save; }
    OnlineSmallButton *confirmButton() const { return _confirm; }
    OnlineSmallButton *printButton() const { return _print; }
    QCheckBox *receiptBox() const { return _receipt; }
    OnlineExternalOrderActions *externalActions() const { return _external; }
    TimeLine *timeLine() const { return _timeLine; }
    TimeExtLine *timeExtLine() const { return _timeExtLine; }
    ColorLine *colorLine() const { return _colorLine; }
    QWidget *paymentBlock() const;
    QWidget *pendingPaymentBlock() const;
    QWidget *deliveryInfo() const;
    QString commentText() const;

protected:
    void changeEvent(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    struct Built
    {
    };
    // The controls, without any load.
    TablesApiScreen(ProviderTree &providers, TablesApiScreenArg arg, QWidget *parent, Built);
    void build();
    std::optional<RestaurantIntegration> integration() const;
    QString restaurantId() const;
    QString currency() const;
    void refresh();
    void rebuildRows();
    void refreshRows();
    void refreshActions();
    void fitActionButtons();
    void closeScreen();
    void failed(const NetworkException &error, std::function<void()> retry);
    // Runs one server action with the buttons disabled meanwhile: a second
    // tap would confirm (and print the tickets) or cancel a second time.
    bool begin();
    void end();
    // The post whose answer may have been lost.
    enum class Post { save, confirm, cancel };
    // A post whose answer was lost may have been carried out: the screen
    // stays busy and reads the order (or table) again; that read decides
    // what is offered. A confirm or cancel took place when the read finds
    // the orders' statuses changed to what it asked; the screen then does
    // what the server's answer would have made it do (the kitchen tickets
    // of a confirm, once; the close of a cancel).
    void lostAnswer(Post post);
    // Whether the read shows the confirm or cancel carried out.
    bool carriedOut(Post post, const QMap<QString, qint64> &before) const;
    void finishConfirmed();
    void reread();
    // After a read: a reread's detail starts from nothing.
    void beforeRead();
    void afterRead();
    QMap<QString, qint64> orderStatuses() const;
    QCoro::Task<> confirmRequest();
    // The order a cancel was confirmed for.
    struct CancelAsked
    {
        QString restaurantId;
        QString orderId;
        QString tableId;
    };
    // Asks the server to remove the order; the screen, while it exists, is
    // busy meanwhile and closes on success; `host` shows a failure once the
    // screen is gone.
    static QCoro::Task<> cancelOrder(
        QPointer<TablesApiScreen> screen, QPointer<QWidget> host, CancelAsked asked);
    static OnlinePrintContext printContext(RestaurantProvider &restaurants, const TablesApiScreenArg &arg);
    // The kitchen tickets of an order the channel accepted after its detail
    // was gone: the order is read again from the server and printed as the
    // detail prints it; `host` tells a failure, with a retry.
    static QCoro::Task<> printAccepted(
        QPointer<ProviderTree> providers, QPointer<QWidget> host, TablesApiScreenArg arg);
    void replaceBlock(QWidget *holder, QWidget *block, int spaceBelow);

    ProviderTree &_providers;
    const TablesApiScreenArg _arg;
    OnlineDetail _d;
    QList<PrinterSettings> _printers;
    bool _busy = false;
    bool _closing = false;
    struct Unsure
    {
        Post post = Post::save;
        QMap<QString, qint64> statuses;
    };
    std::optional<Unsure> _unsure;
    std::optional<QList<OrderAction>> _channelActions;

    TableAppBar *_bar;
    TimeLine *_timeLine;
    TimeExtLine *_timeExtLine;
    ColorLine *_colorLine;
    QVBoxLayout *_top;
    QWidget *_payment;
    QWidget *_pending;
    QWidget *_comment;
    QLabel *_commentCaption;
    QLabel *_commentText;
    QWidget *_delivery;
    QVBoxLayout *_rows;
    QCheckBox *_receipt;
    QWidget *_receiptLine;
    QWidget *_actionRow;
    OnlineSmallButton *_edit;
    OnlineSmallButton *_cancel;
    OnlineSmallButton *_save;
    OnlineSmallButton *_confirm;
    OnlineSmallButton *_print;
    QWidget *_cancelSpace;
    OnlineExternalOrderActions *_external = nullptr;
    QVBoxLayout *_actions;
};

} // namespace quelby
