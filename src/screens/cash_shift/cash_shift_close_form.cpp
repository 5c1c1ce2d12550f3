/*
 * Closes the open cash shift, or sends staff to the orders that still stand in its way. One page
 * value drives two stacks, the body and the footer: page() works it out from `_busy` and the open
 * orders, and refresh() applies it whenever a provider changes or the busy state is set. The open
 * shift is read when the form is first shown and kept in `_shift`, and save() works on a copy.
 * After a stored close the remaining work goes to CashShiftClosing, which is given what it needs
 * without the form.
 */
#include "screens/cash_shift/cash_shift_close_form.h"

#include "helpers/amount_input.h"
#include "helpers/async.h"
#include "helpers/exceptions.h"
#include "providers/orders_provider.h"
#include "providers/provider_tree.h"
#include "providers/restaurant_provider.h"
#include "screens/cash_shift/cash_shift_closing.h"
#include "screens/cash_shift/current_time.h"
#include "screens/cash_shift/shift_form_parts.h"
#include "services/app_context.h"
#include "stores/printer_routing.h"
#include "stores/shift_store.h"
#include "widget/dialogs.h"
#include "widget/follow_language.h"
#include "widget/form_input.h"
#include "widget/navigator.h"
#include "widget/navigator_helper.h"
#include "widget/route_names.h"
#include "widget/small_button.h"
#include "widget/theme.h"

#include <QLabel>
#include <QPointer>
#include <QStackedWidget>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace quelby {

namespace {

QWidget *column(const QList<QWidget *> &parts, bool stretch = true)
{
    auto *page = new QWidget;
    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(20, 20, 20, 10);
    layout->setSpacing(10);
    for (QWidget *part : parts)
        layout->addWidget(part);
    if (stretch)
        layout->addStretch();
    return page;
}

} // namespace

CashShiftCloseForm::CashShiftCloseForm(AppContext &context, ProviderTree &providers, bool isDialog, QWidget *parent)
    : QWidget(parent)
    , _providers(providers)
    , _isDialog(isDialog)
    , _pages(new QStackedWidget)
    , _footers(new QStackedWidget)
    , _openOrders(Theme::label(QString(), 18, Theme::text))
    , _closingTime(Theme::label(QString(), 18, Theme::text))
    , _clock(new CurrentTime(context.clock()))
    , _note(Theme::label(QString(), 16, Theme::darkGrey))
    , _finish(new SmallButton({.action = [this] { fireAndForget(save(), u"CashShiftCloseForm _save"_s); },
          .style = BtnStyle::red,
          .fontSize = 18}))
    , _toOrders(new SmallButton({.action = [this] { toOrders(); }, .style = BtnStyle::red, .fontSize = 18}))
{
    _balance = new FormInput({.label = tr("Cash balance after the safe drop"),
        .hint = u"0"_s,
        .maxLines = 1,
        .keyboardType = KeyboardType::decimal,
        .inputFormatters = {filterAmountInput},
        .onChanged = [this](const QString &text) { _balanceText = text; }});
    _comment = new FormInput({.label = tr("Comment"), .onChanged = [this](const QString &text) { _commentText = text; }});
    _openOrders->setWordWrap(true);
    _note->setWordWrap(true);

    // The pages, and the footers below, must be added in the order of the Page values, because
    // refresh() uses the same number as the index in both stacks. The loader comes with an empty
    // footer, so there is no button to press while the form is busy.
    _pages->addWidget(ShiftFormParts::loaderPage());
    _pages->addWidget(column({_openOrders}));
    _pages->addWidget(column({_balance, ShiftFormParts::clockRow(_closingTime, _clock), _comment, _note}));

    _footers->addWidget(new QWidget);
    _footers->addWidget(_toOrders);
    _footers->addWidget(_finish);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(_pages, 1);
    layout->addWidget(ShiftFormParts::footer(_footers));
    if (_isDialog)
        setMaximumWidth(kDialogWidth);

    // The page follows the closing rule, the open orders and the printers.
    connect(&_providers.restaurant(), &RestaurantProvider::changed, this, &CashShiftCloseForm::refresh);
    // The orders provider may be absent. openOrderCount() then gives 0, and the form goes to the
    // fields.
    if (OrdersProvider *orders = _providers.dependent<OrdersProvider>())
        connect(orders, &OrdersProvider::changed, this, &CashShiftCloseForm::refresh);

    followLanguage(this, [this] { retranslate(); });
    // Busy from the start: the loader is on show and save() returns at once until loadOpenShift()
    // has finished.
    setBusy(true);
    ShiftFormParts::whenFirstShown(
        this, [this] { fireAndForget(loadOpenShift(), u"CashShiftCloseForm _getOpenCashShift"_s); });
}

bool CashShiftCloseForm::closingRule(ProviderTree &providers)
{
    const std::optional<PosConfig> &config = providers.restaurant().posConfig();
    // Without a configuration the rule counts as off, so open orders do not hold up the closing.
    return config && config->usesCashShiftsClosing;
}

QString CashShiftCloseForm::title(ProviderTree &providers)
{
    const OrdersProvider *orders = providers.dependent<OrdersProvider>();
    if (closingRule(providers) && orders && !orders->orders().isEmpty())
        return tr("Failed to close the shift");
    return tr("Finish cash shift");
}

// With the rule on and three orders under the "all" tab this gives 3, and page() picks the open
// orders. With the rule off the same three give 0, and the fields are shown.
int CashShiftCloseForm::openOrderCount() const
{
    if (!closingRule(_providers))
        return 0;
    OrdersProvider *orders = _providers.dependent<OrdersProvider>();
    return orders ? orders->counts().value(OrdersTab::all, 0) : 0;
}

CashShiftCloseForm::Page CashShiftCloseForm::page() const
{
    // Busy comes first, so a provider change during loading or storing cannot bring the fields or
    // a button back.
    if (_busy)
        return Page::busy;
    return openOrderCount() > 0 ? Page::openOrders : Page::fields;
}

void CashShiftCloseForm::refresh()
{
    const Page shown = page();
    _pages->setCurrentIndex(static_cast<int>(shown));
    _footers->setCurrentIndex(static_cast<int>(shown));
}

void CashShiftCloseForm::setBusy(bool busy)
{
    _busy = busy;
    _balance->setReadOnly(busy);
    _comment->setReadOnly(busy);
    // Must follow the change of `_busy`, which page() reads.
    refresh();
}

void CashShiftCloseForm::retranslate()
{
    _openOrders->setText(tr("Before closing the register shift, close open order(s)"));
    _toOrders->setText(tr("Go to orders"));
    _balance->caption()->setText(tr("Cash balance after the safe drop"));
    _closingTime->setText(tr("Closing time"));
    _comment->caption()->setText(tr("Comment"));
    _note->setText(tr("Before closing the register shift, conduct a safe drop of cash and leave small money "
                      "only in the cash register"));
    _finish->setText(tr("Finish"));
}

QCoro::Task<> CashShiftCloseForm::loadOpenShift()
{
    // The form can be destroyed while the read is awaited, so no member may be touched afterwards
    // until this pointer has been checked.
    QPointer<CashShiftCloseForm> shown(this);
    const auto found = co_await ShiftFormParts::read(
        this, u"CashShiftCloseForm _getOpenCashShift"_s, _providers.restaurant().shifts().getOpenCashShift());
    if (!shown)
        co_return;
    // If nothing was read, `_shift` stays empty and the fields still appear; "Finish" then reports
    // that there is no open shift.
    if (found)
        _shift = *found;
    setBusy(false);
}

QCoro::Task<> CashShiftCloseForm::save()
{
    if (_busy)
        co_return;
    _closing = true;
    setBusy(true);
    // Everything the closing needs is taken now: once the close is stored it
    // goes on even if the form is gone.
    ProviderTree &providers = _providers;
    const QList<PrinterSettings> printers = PrinterRouting::receiptPrinters(providers.restaurant().printers());
    // A guarded pointer, because the navigator too may go while the close is being stored.
    const QPointer<QWidget> where = Navigator::of(this);
    QPointer<CashShiftCloseForm> shown(this);
    // The closing time's amount and the comment are written to this copy, so a failed attempt
    // leaves `_shift` as it was loaded and a retry starts from there.
    std::optional<PosCashShift> shift = _shift;
    std::exception_ptr failure;
    try {
        // Thrown inside the try so that it takes the same way out as a failure of the store. Its
        // code is neither of the two known ones, so the handler below passes it on unchanged.
        if (!shift)
            throw HandledException(tr("There is no open cash shift to close."));
        shift->endOfShift = readAmountInput(_balanceText);
        shift->endComm = _commentText;
        co_await providers.restaurant().shifts().closeCashShift(*shift);
    } catch (const HandledException &e) {
        // The store stored nothing: the shift was closed elsewhere, or
        // cannot be told apart from another.
        failure = std::make_exception_ptr(HandledException(e.code == u"row_ambiguous"_s
                ? tr("Several open cash shifts match this one; nothing was closed.")
                : e.code == u"cash_shift_not_found"_s ? tr("There is no open cash shift to close.")
                                                      : e.code));
    } catch (...) {
        // Failures of other kinds are kept as they are. Both handlers just record the failure, and
        // the block below releases the form and reports it in one place.
        failure = std::current_exception();
    }
    if (failure) {
        // Without the form there is nothing to release, but the failure is still handed on, with a
        // null pointer.
        if (shown) {
            _closing = false;
            setBusy(false);
        }
        co_return ShiftFormParts::showFailure(shown, u"CashShiftCloseForm _save"_s, failure);
    }
    // Started and not awaited, so save() ends here. Busy is not lifted after a success, so another
    // press cannot close the shift twice.
    fireAndForget(CashShiftClosing::finish(providers, where, *shift, printers), u"CashShiftCloseForm _save"_s);
}

void CashShiftCloseForm::toOrders()
{
    // Looked up while the form is still in its place, because the dialog is dismissed before the
    // navigation starts.
    QWidget *where = Navigator::of(this);
    if (_isDialog)
        dismissFormDialog(this);
    fireAndForget(NavigatorHelper::clearStackAndGo(where, routes::orders), u"CashShiftCloseForm _toOrders"_s);
}

} // namespace quelby
