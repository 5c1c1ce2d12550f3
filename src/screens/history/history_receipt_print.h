#pragma once

#include "models/helpers/print_task_type.h"
#include "models/printer_settings.h"
#include "providers/history_provider.h"
#include "widget/popup_frame.h"

#include <QCoroTask>
#include <QPointer>
#include <QWidget>

class QPushButton;

namespace quelby {

class HistoryProvider;
class ProviderTree;
class SmallButton;

// The receipt's print control: without a customer one printer button for a
// plain reprint; with one a menu of "Print the receipt", "Print a detailed
// receipt" (with the customer's fiscal data) and "Send to email". A detailed
// receipt or an e-mail first registers the order's detailed TicketBAI receipt
// when the restaurant uses TicketBAI, and in the e-invoicing mode gives the
// order the invoice series "FA". Receipts go to every receipt printer
// through the print-task queue.
class HistoryReceiptPrint : public QWidget
{
    Q_OBJECT
public:
    HistoryReceiptPrint(ProviderTree &providers, HistoryProvider &history, QWidget *parent = nullptr);

    // The configured printers that print receipts, in list order.
    static QList<PrinterSettings> receiptPrinters(const QList<PrinterSettings> &printers);

    const QString &series() const { return _series; }
    bool isBusy() const { return _busy; }
    bool hasMenu() const;
    SmallButton *button() const { return _button; }
    PopupFrame *menu() const { return _menu; }
    // Opens the menu (a receipt with a customer).
    void openMenu();

    // What the menu offers now.
    struct Entry
    {
        InvoicePrint choice;
        bool enabled;
        QString text;
        QString mark; // asset of the e-mail state, or empty
    };
    QList<Entry> entries() const;

    // Issues the receipt as chosen (the button and the menu entries).
    QCoro::Task<> issue(InvoicePrint choice);

private:
    void refresh();
    bool canPrint() const;
    // One task per receipt printer, carrying `receipt`.
    void queueTasks(InvoicePrint choice, const HistoryProvider::Receipt &receipt);

    ProviderTree &_providers;
    HistoryProvider &_history;
    QString _series;
    bool _busy = false;
    SmallButton *_button;
    QPointer<PopupFrame> _menu;
};

} // namespace quelby
