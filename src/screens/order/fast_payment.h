#pragma once

#include "models/pos_enums.h"

#include <QPointer>
#include <QWidget>

namespace quelby {

class AppContext;
class OrderProvider;
class PrintButton;
class ProviderTree;
class SmallButton;

// The one-tap payment bar along the bottom of the order screen's menu: pay
// the amount due (or the selected person's share) by card or in cash, print
// the pre-bill, or close the order without payment. Each action opens its
// confirmation dialog; the bar itself keeps no state.
class FastPayment : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kHeight = 87;

    FastPayment(
        AppContext &context, ProviderTree &providers, OrderProvider &engine, QWidget *parent = nullptr);

    SmallButton *cardButton() const { return _card; }
    SmallButton *cashButton() const { return _cash; }
    SmallButton *closeButton() const { return _close; }
    PrintButton *printButton() const { return _print; }

    // What the bar derives from the order at each drawing.
    bool payable() const;
    qsizetype products() const;
    qsizetype unsent() const;
    qint64 person() const;

    void startPayment(PosPaymentMethod method);
    void startClose();
    void refresh();

private:
    enum class Kind { card, cash, close };
    // What a confirmation opens with, taken at the tap: it opens for the
    // same order even when the bar was rebuilt while a question or the PIN
    // was up.
    struct Confirm
    {
        AppContext *context = nullptr;
        ProviderTree *providers = nullptr;
        QPointer<OrderProvider> engine;
        QPointer<QWidget> bar;
        QPointer<QWidget> host; // the page's navigator
        Kind kind = Kind::card;
        qint64 person = 0;
    };
    Confirm confirmOf(Kind kind);
    static void openConfirm(const Confirm &confirm);

    AppContext &_context;
    ProviderTree &_providers;
    OrderProvider &_engine;
    SmallButton *_card;
    SmallButton *_cash;
    PrintButton *_print;
    SmallButton *_close;
};

} // namespace quelby
