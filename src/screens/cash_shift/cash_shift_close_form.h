#pragma once

#include "models/pos_cash_shift.h"
#include "models/printer_settings.h"

#include <QCoroTask>
#include <QWidget>

#include <optional>

class QLabel;
class QStackedWidget;

namespace quelby {

class AppContext;
class CurrentTime;
class FormInput;
class ProviderTree;
class SmallButton;

// Closes the cash register. While the restaurant requires it and open
// orders remain, it only sends staff to the orders; otherwise it takes the
// cash left after the safe drop and a comment, and "Finish" closes the
// shift with every waiter shift. Once the close is stored the rest of the
// closing (the empty bar orders, the report on every receipt printer, the
// way back to the sign-in) runs to its end without the form: the till never
// stays on a page that sells with no open cash shift. Until the sign-in
// replaces it, the form shows its progress and cannot be left.
class CashShiftCloseForm : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kDialogWidth = 650;

    enum class Page { busy, openOrders, fields };

    CashShiftCloseForm(AppContext &context, ProviderTree &providers, bool isDialog, QWidget *parent = nullptr);

    bool isDialog() const { return _isDialog; }
    bool isBusy() const { return _busy; }
    // From "Finish" until the sign-in: leaving now would strand the closing.
    bool isClosing() const { return _closing; }
    Page page() const;
    const std::optional<PosCashShift> &shift() const { return _shift; }

    FormInput *balanceInput() const { return _balance; }
    FormInput *commentInput() const { return _comment; }
    QLabel *openOrdersText() const { return _openOrders; }
    SmallButton *finishButton() const { return _finish; }
    SmallButton *ordersButton() const { return _toOrders; }
    CurrentTime *clock() const { return _clock; }

    // "Finish", with the receipt printers of this moment.
    QCoro::Task<> save();
    // "Go to orders".
    void toOrders();

    // Whether the restaurant refuses to close with open orders.
    static bool closingRule(ProviderTree &providers);
    // The title of the form's page or dialog: it refuses when the rule holds
    // and the orders list has orders.
    static QString title(ProviderTree &providers);

private:
    QCoro::Task<> loadOpenShift();
    void retranslate();
    void setBusy(bool busy);
    void refresh();
    int openOrderCount() const;

    ProviderTree &_providers;
    bool _isDialog;
    bool _busy = false;
    bool _closing = false;
    std::optional<PosCashShift> _shift;
    QString _balanceText;
    QString _commentText;

    QStackedWidget *_pages;
    QStackedWidget *_footers;
    QLabel *_openOrders;
    FormInput *_balance;
    QLabel *_closingTime;
    CurrentTime *_clock;
    FormInput *_comment;
    QLabel *_note;
    SmallButton *_finish;
    SmallButton *_toOrders;
};

} // namespace quelby
