#pragma once

#include "screens/history/history_receipt_print.h"

#include <QCoroTask>
#include <QHash>
#include <QPointer>
#include <QWidget>

class QLabel;
class QScrollArea;
class QStackedWidget;
class QVBoxLayout;

namespace quelby {

class HistoryProvider;
class HistoryReceiptPaymentRow;
class HistoryReceiptRow;
class HistoryReceiptSummaryRow;
class HistoryReceiptCartItem;
class NoData;
class PosOrder;
class ProviderTree;
class SmallButton;
class WideWatcher;

// The receipt panel of the history: the selected order's receipt with its
// number, print control and cancel button, the order's details, its lines,
// the totals and the payments. The panel loads the receipt each time it is
// built for a selection (a new selection, the restaurant's TicketBAI switch
// or currency, the window's wide or narrow form) and otherwise follows the
// store's receipt in place.
class HistoryReceipt : public QWidget
{
    Q_OBJECT
public:
    HistoryReceipt(ProviderTree &providers, HistoryProvider &history, QWidget *parent = nullptr);

    enum class Shown { nothing, loading, noData, receipt };
    Shown shown() const;
    bool isBusy() const { return _busy; }

    QString titleText() const;
    QList<HistoryReceiptRow *> detailRows() const;
    QList<HistoryReceiptCartItem *> cartItems() const;
    QList<HistoryReceiptSummaryRow *> totalRows() const;
    QList<HistoryReceiptSummaryRow *> paymentHeadRows() const;
    QList<HistoryReceiptPaymentRow *> paymentRows() const;
    HistoryReceiptPrint *printControl() const { return _print; }
    SmallButton *cancelButton() const { return _cancel; }
    NoData *noData() const { return _noData; }

    // The cancel button: asks, then cancels the order with its payments.
    void askCancel();
    // Back to the list (narrow window).
    void goBack();

    // A percentage in the shortest form with at least one decimal (21.0).
    static QString percentText(double percent);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void build();
    QCoro::Task<> load(QString orderId, quint64 build);
    void refresh();
    void refreshDetails();
    void refreshLines();
    void refreshTotals();
    void refreshPayments();
    void refreshHeader();
    static QCoro::Task<> cancel(QPointer<HistoryReceipt> panel, QPointer<HistoryProvider> history,
        QPointer<QWidget> host, PosOrder order);
    QString money(double value) const;

    ProviderTree &_providers;
    HistoryProvider &_history;
    WideWatcher *_wide;
    bool _busy = false;
    QString _builtFor;
    QString _builtKey;
    quint64 _builds = 0;
    bool _loading = false;
    bool _loaded = false;

    QStackedWidget *_stack;
    QWidget *_blank;
    QWidget *_loaderPage;
    QWidget *_noDataPage;
    NoData *_noData;
    SmallButton *_noDataBack;
    QWidget *_receiptPage;
    SmallButton *_back;
    QLabel *_title;
    QWidget *_printHolder;
    QPointer<HistoryReceiptPrint> _print;
    SmallButton *_cancel;
    QScrollArea *_scroll;
    QWidget *_details;
    QWidget *_lines;
    QWidget *_totals;
    QWidget *_payments;
    QHash<QString, HistoryReceiptPaymentRow *> _paymentRows;
};

} // namespace quelby
