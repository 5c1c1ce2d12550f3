/*
 * One button widget with two roles, fixed at construction: as the receipt button it prints a
 * pre-bill, otherwise it opens the kitchen form. Changes in the engine or the restaurant lead to
 * refresh, which works out whether the button is enabled, and tap relies on that flag. Printing
 * goes through OrderPrinting, with callbacks that hold the engine weakly and do not capture the
 * button, so a job can go on after the button is destroyed.
 */
#include "screens/order/print_button.h"

#include "helpers/async.h"
#include "helpers/log_helper.h"
#include "orders/order_provider.h"
#include "providers/provider_tree.h"
#include "providers/restaurant_provider.h"
#include "screens/order/kitchen_form.h"
#include "screens/order/order_failure.h"
#include "screens/order/order_printing.h"
#include "screens/pin/pass_gate.h"
#include "widget/assets.h"
#include "widget/dialogs.h"
#include "widget/follow_language.h"
#include "widget/small_button.h"
#include "widget/snack_bar.h"
#include "widget/theme.h"
#include "widget/wide_watcher.h"

#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>

using namespace Qt::StringLiterals;

namespace quelby {

namespace {

// A free function so that its address can be handed to the dialog as the title source. The context
// string equals the class's own tr() context and has to follow a rename of the class.
QString kitchenTitle()
{
    return QCoreApplication::translate("quelby::PrintButton", "Send to kitchen");
}

} // namespace

PrintButton::PrintButton(
    AppContext &context, ProviderTree &providers, OrderProvider &engine, bool isReceipt, QWidget *parent)
    : QWidget(parent)
    , _context(context)
    , _providers(providers)
    , _engine(engine)
    , _isReceipt(isReceipt)
    , _button(nullptr)
{
    setObjectName(isReceipt ? u"prebillButton"_s : u"kitchenButton"_s);
    auto *picture = Theme::plainLabel();
    picture->setAlignment(Qt::AlignCenter);
    // Installed once here; refresh looks the effect up through the label and changes its opacity.
    picture->setGraphicsEffect(new QGraphicsOpacityEffect(picture));
    _button = new SmallButton(
        {.action = [this] { tap(); }, .style = BtnStyle::red, .child = picture, .height = 50, .sideSpace = 12});
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(_button);
    auto *wide = new WideWatcher(this);
    // Run once by hand below, because the signal reports later changes and would leave the first
    // picture and height unset.
    const auto applyWide = [this, picture, wide] {
        const QSize size = wide->wide() ? QSize(37, 35) : QSize(34, 32);
        picture->setPixmap(Assets::pixmap(
            _isReceipt ? u"invoice"_s : u"printer"_s, size, devicePixelRatioF(), Qt::white));
        _button->setFixedHeight(wide->wide() ? 60 : 50);
    };
    connect(wide, &WideWatcher::wideChanged, this, applyWide);
    applyWide();
    connect(&engine, &OrderProvider::changed, this, &PrintButton::refresh);
    connect(&providers.restaurant(), &RestaurantProvider::changed, this, &PrintButton::refresh);
    followLanguage(this, [this] {
        _button->setAccessibleName(_isReceipt ? tr("Receipt") : kitchenTitle());
    });
    // Sets the state from what is known now; loadPrinters refreshes again once the printer
    // configuration has arrived, until when a receipt button may find no printers and stay
    // disabled.
    refresh();
    fireAndForget(loadPrinters(), u"PrintButton _loadPrinter"_s);
}

QCoro::Task<> PrintButton::loadPrinters()
{
    // The button may be destroyed while the load is pending, so its members are used after the
    // wait only if this pointer is still set.
    QPointer<PrintButton> self(this);
    try {
        auto loading = _providers.restaurant().getPrinterConfig();
        co_await std::move(loading);
    } catch (const std::exception &e) {
        const QString text = OrderFailure::report(u"PrintButton"_s, u"_loadPrinter"_s, e);
        if (self)
            SnackBar::open(this, text);
        co_return;
    }
    if (self)
        refresh();
}

// Both roles need an unlocked order with at least one line. The receipt role also needs a receipt
// printer; the kitchen role needs a line not yet sent, so of three lines with one still at `none`
// the button is enabled, and with none left it is disabled. Kitchen printers are not required
// here.
void PrintButton::refresh()
{
    const auto &items = _engine.items();
    bool enabled = !_engine.locked() && !items.isEmpty();
    if (_isReceipt) {
        enabled = enabled && !OrderPrinting::receiptPrinters(_providers.restaurant()).isEmpty();
    } else {
        enabled = enabled && std::any_of(items.cbegin(), items.cend(), [](const PosOrderItem &l) {
            return l.statusKitchen == OrderItemStatusKitchen::none;
        });
    }
    _button->setDisabledFlag(!enabled);
    if (auto *picture = _button->findChild<QLabel *>()) {
        if (auto *effect = qobject_cast<QGraphicsOpacityEffect *>(picture->graphicsEffect()))
            effect->setOpacity(enabled ? 1.0 : 0.5);
    }
}

void PrintButton::tap()
{
    // Reads the flag refresh set last, so a tap delivered while the button is disabled does
    // nothing.
    if (_button->options().disabled)
        return;
    if (!_isReceipt) {
        openKitchenForm();
        return;
    }
    const auto &order = _engine.order();
    if (!order)
        return;
    // Without a configuration the setting below is 0, the same value an order not printed yet
    // gets.
    const auto &config = _providers.restaurant().posConfig();
    // Only a reprint asks: the first pre-bill of an order never does.
    const qint64 setting = !order->printed.isEmpty() && config ? config->passPrintReceipt : 0;
    // Printed for the order with the engine, not through this button: the
    // bar may be rebuilt while the PIN is asked.
    ProviderTree *providers = &_providers;
    const QPointer<OrderProvider> engine(&_engine);
    // Copied, since the engine may hold another order by the time the PIN is accepted.
    const QString orderId = order->id;
    PassGate::run(this, _context, _providers, setting, [providers, engine, orderId] {
        fireAndForget(printPrebill(*providers, engine, orderId), u"PrintButton _printReceipt"_s);
    });
}

// Uses no member of the button. The engine pointer and the id are taken by value so that they live
// in the coroutine across the wait; `providers` is a reference and has to outlive it.
QCoro::Task<> PrintButton::printPrebill(
    ProviderTree &providers, QPointer<OrderProvider> engine, QString orderId)
{
    auto loading = OrderPrinting::ensureRestaurant(providers);
    co_await std::move(loading);
    // Only the order it was asked for: another order opened meanwhile is
    // not printed in its place.
    if (engine && engine->order() && engine->order()->id == orderId)
        OrderPrinting::queuePrebill(providers, *engine);
}

// The form opens with or without printers. When there are none, `onPrint` stays empty and
// `hasPrinters` tells the form so.
void PrintButton::openKitchenForm()
{
    const bool hasPrinters = !OrderPrinting::enabledPrinters(_providers.restaurant()).isEmpty();
    KitchenForm::OnPrint onPrint;
    if (hasPrinters) {
        // Bound to what outlives the button: tickets of committed lines are
        // never lost to a closed screen.
        ProviderTree *providers = &_providers;
        QPointer<OrderProvider> engine(&_engine);
        onPrint = [providers, engine](const QList<PosOrderItem> &sent) {
            // The tickets need the engine, so they are skipped if it was destroyed before the form
            // called back.
            if (engine)
                OrderPrinting::queueKitchenTickets(*providers, *engine, sent, false);
        };
    }
    auto *form = new KitchenForm(_providers, _engine, {.onPrint = onPrint, .hasPrinters = hasPrinters});
    // The title is passed twice: as text for now, and as a function from which the dialog can get
    // it again.
    fireAndForget(showFormDialog(this, kitchenTitle(), form, {.titleText = &kitchenTitle, .width = 600}),
        u"PrintButton showFormDialog"_s);
}

} // namespace quelby
