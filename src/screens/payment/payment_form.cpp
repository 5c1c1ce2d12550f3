/*
 * Takes the payment of an order, of one person's share or of a draft invoice. init() reads what is
 * due; from then on the text of the tips, total, discount and method fields is the state, and each
 * change runs a handler that rewrites the linked fields and ends in checkValid(). pay() freezes
 * the entries and goes to the card terminal or straight to payNow(), which records the payment in
 * the engine before receipt, cash drawer and back() follow. buildView() makes the widgets anew,
 * refreshView() updates them. _busy, _terminalOpen and _terminalInvoice keep a card from being
 * charged twice.
 */
#include "screens/payment/payment_form.h"

#include "db/database_exception.h"
#include "helpers/async.h"
#include "helpers/clock.h"
#include "helpers/log_helper.h"
#include "l10n/app_localizations.h"
#include "models/helpers/print_task.h"
#include "models/helpers/round_double.h"
#include "models/helpers/uuid_gen.h"
#include "models/order_money.h"
#include "orders/order_provider.h"
#include "providers/orders_provider.h"
#include "providers/provider_tree.h"
#include "providers/restaurant_provider.h"
#include "providers/session_provider.h"
#include "screens/order/next_bar_order.h"
#include "screens/order/order_printing.h"
#include "screens/payment/payment_discount.h"
#include "screens/payment/payment_dojo.h"
#include "screens/payment/payment_input.h"
#include "screens/payment/payment_print_dropdown.h"
#include "screens/payment/payment_radio.h"
#include "screens/pin/pass_gate.h"
#include "services/app_context.h"
#include "sync/sync_provider.h"
#include "widget/bar_role.h"
#include "widget/dialog_guard.h"
#include "widget/dialogs.h"
#include "widget/follow_language.h"
#include "widget/navigator.h"
#include "widget/navigator_helper.h"
#include "widget/numeric_pad.h"
#include "widget/order_screen_arg.h"
#include "widget/overlay_route.h"
#include "widget/route_names.h"
#include "widget/small_button.h"
#include "widget/snack_bar.h"
#include "widget/tables_screen_arg.h"
#include "widget/text_controller.h"
#include "widget/theme.h"
#include "widget/wide_watcher.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

#include <cmath>

#include <utility>

using namespace Qt::StringLiterals;

namespace quelby {

namespace {

double valueOf(const TextController *field)
{
    if (!field)
        return 0;
    bool ok = false;
    const double v = field->text().toDouble(&ok);
    return ok && std::isfinite(v) ? v : 0;
}

qint64 cents(double amount)
{
    return std::llround(amount * 100.0);
}

QString twoDecimals(double value)
{
    const double rounded = roundDouble(value);
    // A negative zero compares equal to 0 and is replaced, or the field would read "-0.00".
    return QString::number(rounded == 0 ? 0.0 : rounded, 'f', 2);
}

void logFailure(const QString &step, const std::exception &error)
{
    const bool database = dynamic_cast<const DatabaseException *>(&error) != nullptr;
    loge(u"PaymentForm "_s + step + (database ? u" DatabaseException"_s : u" error"_s), error);
}

// The two ways this form writes a zero: the starting text and twoDecimals(0). focusField() and
// focusLinked() empty such a field before typing begins.
bool isZeroText(const QString &text)
{
    return text == u"0"_s || text == u"0.00"_s;
}

} // namespace

// The engine and the providers are used, not owned. The text controllers belong to the form and
// not to the view, which is why entered amounts survive each rebuild of the widgets.
PaymentForm::PaymentForm(AppContext &context, ProviderTree &providers, OrderProvider &engine,
    QString invoiceId, qint64 part, Types paymentTypes, OnPaidWithChange onPaidWithChange, QWidget *parent)
    : QWidget(parent)
    , _context(context)
    , _providers(providers)
    , _engine(engine)
    , _invoiceId(std::move(invoiceId))
    , _part(part)
    , _types(std::move(paymentTypes))
    , _onPaidWithChange(std::move(onPaidWithChange))
    , _tips(new TextController(u"0"_s, this))
    , _total(new TextController(u"0"_s, this))
    , _discount(new TextController(u"0"_s, this))
    , _wide(new WideWatcher(this))
    , _root(new QVBoxLayout(this))
{
    setObjectName(u"paymentForm"_s);
    _root->setContentsMargins(0, 0, 0, 0);
    // Runs before the watcher is connected and needs the controllers and _root from the
    // initialiser list, because it fills the fields and builds the first view.
    init(true);
    connect(_wide, &WideWatcher::wideChanged, this, [this] { buildView(); });
    // init() has just built the view in the language of the moment; only a
    // later switch builds it again.
    followLanguage(this, [this, built = true]() mutable {
        if (!std::exchange(built, false))
            buildView();
    });
    fireAndForget(loadPrinter(), u"PaymentForm _loadPrinter"_s);
}

// The controllers are children, deleted after the form's own members are gone. Disconnected here,
// the method fields can no longer reach a handler that would use those members.
PaymentForm::~PaymentForm()
{
    for (auto &[method, field] : _fields)
        field->disconnect(this);
}

// The first view is built before the form is shown and may carry an autofocus. From the first show
// on, a rebuild finds _autofocused set and leaves the focus where it is.
void PaymentForm::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // The first field shown has taken the focus; later views never take it.
    _autofocused = true;
}

void PaymentForm::update(QString invoiceId, qint64 part, Types paymentTypes)
{
    _invoiceId = std::move(invoiceId);
    _part = part;
    _types = std::move(paymentTypes);
    // The terminal's dialog stands over the form: its card invoice reaches
    // the order engine before the outcome, and the form must not take that
    // invoice as paid while it still decides what to send.
    if (_terminalOpen) {
        // The new ids and types are stored already; just the recalculation is put off. The
        // terminal dialog's failure callback or failed() makes up for it.
        _updateWaiting = true;
        return;
    }
    init(false);
}

TextController *PaymentForm::field(PosPaymentMethod method) const
{
    // Gives nullptr for a method that is not offered, which valueOf() reads as 0.
    const auto it = _fields.find(method);
    return it == _fields.end() ? nullptr : it->second;
}

PaymentInput *PaymentForm::input(PosPaymentMethod method) const
{
    const auto it = _inputs.find(method);
    return it == _inputs.end() ? nullptr : it->second;
}

std::optional<double> PaymentForm::maximum(PosPaymentMethod method) const
{
    // No value means the method has no cap, which differs from a cap of 0.
    const auto it = _maximum.find(method);
    return it == _maximum.end() ? std::nullopt : std::optional(it->second);
}

// ---- amounts ---------------------------------------------------------------

void PaymentForm::init(bool first)
{
    // Reads afresh what can be paid and how: the methods offered, the amount due and the caps. The
    // constructor's call, marked by first, also fills the default method and connects the linked
    // fields; later calls come after an update, a refusal or an answered card attempt and fit the
    // existing fields to the new amount.
    RestaurantProvider &restaurant = _providers.restaurant();
    const auto &place = restaurant.restaurant();
    _series = place && place->eInvoicing ? u"FA"_s : QString();

    const qint64 now = _providers.clock().now().toMSecsSinceEpoch();
    const qint64 synced = _engine.lastSync() ? _engine.lastSync()->syncDate : 0;
    // The bonus may be edited if the last sync is less than an hour old, 3,600,000 ms. After 59
    // minutes (3,540,000) it still may, after 60 it may not. Without a sync the time counts from
    // 0, which is far too old.
    _bonusEditable = now - synced < 3'600'000;

    const double balance = _engine.client() ? _engine.client()->bonusAccount : 0;
    QList<PosPaymentMethod> offered;
    for (auto it = _types.cbegin(); it != _types.cend(); ++it) {
        // Without a client or with an empty bonus account the method is left out altogether: no
        // field, no widget and no amount.
        if (it.key() == PosPaymentMethod::bonus && balance <= 0)
            continue;
        offered.append(it.key());
    }
    const bool shapeChanged = offered != _offered;
    _offered = offered;

    // Set on the first run alone, so a later recalculation does not undo what was chosen in the
    // receipt choice since.
    if (first && place && place->experimental && place->experimental->noFinalReceipt)
        _print = InvoicePrint::none;

    for (PosPaymentMethod method : std::as_const(_offered)) {
        // A method that stays offered keeps its controller and with it the text entered.
        if (_fields.contains(method))
            continue;
        auto *controller = new TextController(u"0"_s, this);
        _fields.emplace(method, controller);
        // The bonus has a handler of its own because it has a cap to keep; the other methods are
        // checked for covering the whole total instead.
        if (method == PosPaymentMethod::bonus)
            connect(controller, &TextController::textChanged, this, &PaymentForm::onBonusChanged);
        else
            connect(controller, &TextController::textChanged, this, &PaymentForm::onPayTypeAmountChanged);
    }
    for (auto it = _fields.begin(); it != _fields.end();) {
        if (_offered.contains(it->first)) {
            ++it;
            continue;
        }
        // deleteLater() leaves the controller alive until the event loop runs. It is disconnected
        // so that it cannot start a recalculation meanwhile, and _focused lets go of it so that
        // the next key does not write into it.
        it->second->disconnect(this);
        if (_focused == it->second)
            _focused = nullptr;
        it->second->deleteLater();
        it = _fields.erase(it);
    }

    // A card charge the terminal approved that no payment recorded yet (the
    // cashier left, the program stopped): this payment resumes from it and
    // never charges the card again.
    const bool resumed = !_terminalInvoice
        && (_terminalInvoice = _engine.approvedCardCharge(_invoiceId.isEmpty() ? _part : 0)).has_value();
    // Without a draft invoice the amount comes from the person's share or from the whole order;
    // with one, from the draft alone.
    if (_invoiceId.isEmpty()) {
        const auto &parts = _engine.parts();
        // Until the engine records the payment, the confirmed card payment is
        // still part of this one, whether or not the engine's amounts count it.
        const auto paidBesidesCard = [this](qint64 person) {
            // Adds up the paid invoices of the person, or of everybody for person 0, without the
            // approved card charge. Rounding after each addition keeps fractions of a cent from
            // building up.
            double paid = 0;
            for (const PosInvoice &invoice : _engine.invoices()) {
                if (invoice.status == InvoiceStatus::paid && invoice.id != _terminalInvoice->id
                    && (person == 0 || invoice.person == person))
                    paid = roundDouble(paid + invoice.amount);
            }
            return paid;
        };
        const bool share = _part >= 1 && parts.contains(_part);
        // Take a share of 30.00 of which another invoice paid 10.00, with an approved charge
        // waiting: the payment is for 20.00, whether or not the engine already counts the charge
        // as paid. The lower bound keeps an overpaid share at 0.
        if (share && _terminalInvoice)
            _amount = std::max(0.0, roundDouble(parts.value(_part).total - paidBesidesCard(_part)));
        else if (share && parts.value(_part).status == InvoiceStatus::isNew)
            _amount = roundDouble(parts.value(_part).due);
        else
            _amount = _engine.dueBefore(_terminalInvoice);
    } else {
        const auto &draft = _engine.draftInvoice();
        // A draft that is not the one this form was opened for gives 0, and checkValid() refuses
        // to pay an amount of 0.
        _amount = draft && draft->id == _invoiceId ? draft->amount : 0;
    }

    // On the first run no handler is connected to the total yet and this just sets the text. On
    // later runs the change passes through onTotalChanged(), which works out the tips again.
    _total->setText(twoDecimals(_amount - calcDiscountAmount()));

    if (first) {
        // Without an order there is no default method; no field is filled and the first one
        // offered takes the focus.
        _defaultMethod = _engine.order() ? _engine.order()->paymentMethod : PosPaymentMethod::none;
        // Suggests the whole amount on the order's default method. The field's handler runs
        // already, but with no field in focus and no view built it has nothing to rewrite or draw.
        if (_offered.contains(_defaultMethod))
            field(_defaultMethod)->setText(twoDecimals(_amount));
        connect(_tips, &TextController::textChanged, this, &PaymentForm::onTipsChanged);
        connect(_total, &TextController::textChanged, this, &PaymentForm::onTotalChanged);
        connect(_discount, &TextController::textChanged, this, &PaymentForm::onDiscountChanged);
    } else {
        // Called directly because the amount may have changed while the texts did not: the
        // discount, the bonus cap and the total all depend on it.
        onTotalChanged();
        onDiscountChanged();
    }
    if (resumed && _offered.contains(PosPaymentMethod::card)) {
        // The tips come first, since their change rebalances the method fields. Those are then set
        // to 0 and the card gets the whole charge: 20.00 with 2.00 tips puts 22.00 in the card
        // field.
        _tips->setText(twoDecimals(_terminalInvoice->tips));
        for (PosPaymentMethod method : std::as_const(_offered))
            field(method)->setText(u"0"_s);
        field(PosPaymentMethod::card)
            ->setText(twoDecimals(roundDouble(_terminalInvoice->amount + _terminalInvoice->tips)));
    }

    _maximum.clear();
    if (_offered.contains(PosPaymentMethod::other))
        _maximum[PosPaymentMethod::other] = _amount;
    // Needs the placed discount worked out above, so it follows the calls that go through
    // calcDiscountAmount().
    updateBonusMaximum();

    // A short signature of what decides which widgets exist and which can be used. For a locked
    // order with an editable bonus and no discount it ends in "LBd". While it stays the same, the
    // view is kept and just refreshed, so a reload does not take the focus away.
    QString shape;
    for (PosPaymentMethod method : std::as_const(_offered))
        shape += QString::number(enumCode(method)) + u',';
    shape += (locked() ? u"L"_s : u"l"_s) + (_bonusEditable ? u"B"_s : u"b"_s)
        + (discountShown() ? u"D"_s : u"d"_s);
    if (first || shapeChanged || shape != _shape) {
        _shape = shape;
        buildView();
    }
    // Comes last so that a view built just now also gets its notes and button states.
    checkValid();
}

// Returns the money the discount takes off, and also writes state: _discountAsked and
// _discountPlaced for the warning line and the bonus cap, and the discount field itself when the
// entry is too large.
double PaymentForm::calcDiscountAmount()
{
    // A discount typed before the order was split among persons is no
    // longer shown, and neither counts nor is sent.
    _discountAsked = _discountPlaced = 0;
    if (!discountShown())
        return 0;
    const double d = valueOf(_discount);
    double asked = OrderProvider::specialDiscountAsked(d, _percent, _amount);
    // An entry of 120 percent becomes 100.00 and takes the whole amount; below, 60.00 off an
    // amount of 50.00 becomes 50.00. Rewriting the field runs onDiscountChanged() once more, which
    // finds a permitted value and changes nothing further.
    if (_percent && d > 100) {
        _discount->setText(twoDecimals(100));
        asked = _amount;
    }
    if (!_percent && d > _amount) {
        _discount->setText(twoDecimals(_amount));
        asked = _amount;
    }
    // A discount is kept on the lines paid (the whole order's, or the units
    // of a part payment), and only as much of it counts as they take (never
    // the service or delivery charge): the total asked for is the one the
    // order will show once paid.
    _discountAsked = _discountPlaced = asked;
    // The engine is asked how much fits for the whole order or a draft. For a person's share the
    // discount asked for is taken as it is.
    if (_part < 1 && asked > 0)
        _discountPlaced = _engine.specialDiscountPlaced(asked, _invoiceId);
    return _discountPlaced;
}

// Uses _discountPlaced, so calcDiscountAmount() has to run first. With 50.00 due and a discount of
// 5.00 the cap is worked out on 45.00.
void PaymentForm::updateBonusMaximum()
{
    if (!_offered.contains(PosPaymentMethod::bonus))
        return;
    // The engine lets the bonus settle only its share of what this payment
    // settles after the discount: the form offers exactly that.
    const double balance = _engine.client() ? _engine.client()->bonusAccount : 0;
    _maximum[PosPaymentMethod::bonus] = PosLoyaltyConfig::maxBonus(
        balance, _providers.restaurant().loyaltyConfig(), roundDouble(_amount - _discountPlaced));
}

// This handler and those of total and tips keep one rule: total = amount - discount + tips. With
// 100.00 due, 10 percent off and 5.00 tips the total becomes 95.00. Each one writes only when the
// value differs in cents, which ends the chain of changes they set off in one another.
void PaymentForm::onDiscountChanged()
{
    const double d = calcDiscountAmount();
    if (_offered.contains(PosPaymentMethod::bonus)) {
        // A larger discount lowers the bonus share: an entered bonus above
        // it comes down before the other fields are balanced against it.
        updateBonusMaximum();
        onBonusChanged();
    }
    // The expected total goes through its own text form, so it is rounded exactly as the field's
    // value was and the comparison does not see a difference that is none.
    const double expected = twoDecimals(_amount - d + valueOf(_tips)).toDouble();
    if (cents(valueOf(_total)) != cents(expected)) {
        _total->setText(twoDecimals(_amount - d + valueOf(_tips)));
        checkFilled();
    }
}

// The total was changed, so the difference goes to the tips: 55.00 entered with 50.00 due gives
// 5.00 tips. Writing the tips runs onTipsChanged(), which finds them fitting and stops.
void PaymentForm::onTotalChanged()
{
    const double d = calcDiscountAmount();
    const double expected = twoDecimals(_amount - d + valueOf(_tips)).toDouble();
    if (cents(valueOf(_total)) != cents(expected)) {
        _tips->setText(twoDecimals(OrderMoney::tipsOf(valueOf(_total), _amount - d)));
        checkFilled();
    }
}

// The other direction: 5.00 tips on 50.00 due raise the total to 55.00, and checkFilled() then
// brings the method fields up to it.
void PaymentForm::onTipsChanged()
{
    const double d = calcDiscountAmount();
    const double expected = OrderMoney::tipsOf(valueOf(_total), _amount - d);
    if (cents(valueOf(_tips)) != cents(expected)) {
        _total->setText(twoDecimals(_amount - d + valueOf(_tips)));
        checkFilled();
    }
}

// Makes the method fields add up to the total again by changing one of them, leaving the bonus as
// entered. A field that stands alone takes everything. Otherwise the first filled one that does
// not fit is changed: with a total of 60.00, a bonus of 5.00, cash 20.00 and card 30.00, the rest
// for both is 55.00 and cash becomes 25.00.
void PaymentForm::checkFilled()
{
    const double c = valueOf(_total) - valueOf(field(PosPaymentMethod::bonus));
    for (PosPaymentMethod method : std::as_const(_offered)) {
        if (method == PosPaymentMethod::bonus)
            continue;
        TextController *current = field(method);
        double others = 0;
        for (PosPaymentMethod other : std::as_const(_offered)) {
            if (other != method && other != PosPaymentMethod::bonus)
                others += valueOf(field(other));
        }
        const double s = roundDouble(others);
        // The other fields are empty, so this one takes the whole rest. With no field filled at
        // all, that is the first method offered.
        if (s <= 0) {
            current->setText(twoDecimals(c - s));
            break;
        }
        // Empty fields are passed over while another one holds money, so a changed total does not
        // spread to a method the cashier did not choose.
        if (valueOf(current) <= 0)
            continue;
        if (twoDecimals(valueOf(current)) != twoDecimals(c - s)) {
            current->setText(twoDecimals(c - s));
            break;
        }
    }
    checkValid();
}

void PaymentForm::onPayTypeAmountChanged()
{
    checkFullAmount();
    checkValid();
}

// With 50.00 to pay and 50.00 in the cash field in focus, nothing is left for the others and they
// go to 0. This lets the cashier switch the whole payment to another method by typing one amount.
void PaymentForm::checkFullAmount()
{
    if (!_focused || cents(valueOf(_focused)) != cents(valueOf(_total)))
        return;
    for (PosPaymentMethod method : std::as_const(_offered)) {
        TextController *other = field(method);
        if (other != _focused)
            other->setText(u"0"_s);
    }
}

void PaymentForm::onBonusChanged()
{
    TextController *bonus = field(PosPaymentMethod::bonus);
    // Without a cap the bonus is held at 0. Writing the cap runs this handler again with a value
    // that is no longer above it.
    const double cap = maximum(PosPaymentMethod::bonus).value_or(0);
    if (bonus && valueOf(bonus) > cap)
        bonus->setText(twoDecimals(cap));
    checkValid();
}

// Adds in whole cents and converts back at the end. A positive result is still to be covered, a
// negative one is too much: 50.00 to pay with 60.00 in cash gives -10.00.
double PaymentForm::getRest() const
{
    qint64 paid = 0;
    for (const auto &[method, controller] : _fields)
        paid += OrderMoney::centsOf(valueOf(controller));
    return double(OrderMoney::centsOf(valueOf(_total)) - paid) / 100.0;
}

void PaymentForm::checkValid()
{
    const double rest = getRest();
    // What the fields hold together is the total less what is left of it.
    _change = OrderMoney::changeOf(valueOf(_total) - rest, valueOf(_total));
    // Change comes out of the cash drawer only: an overpayment that cash
    // does not cover is not a payment the till can make.
    const bool changeFromCash = cents(_change) <= cents(valueOf(field(PosPaymentMethod::cash)));
    // _amount is the sum before the discount. A full discount brings the total to 0 but leaves
    // _amount above 0, so such a payment can still be recorded.
    _valid = rest <= 0 && _amount > 0 && changeFromCash;
    refreshView();
}

// Gives a method the keys and fills in what is missing: with 30.00 of 50.00 on the card, going to
// the empty cash field puts 20.00 there. A field that was overpaid comes down in the same way,
// since the rest is then negative.
void PaymentForm::focusField(PosPaymentMethod method)
{
    TextController *current = field(method);
    if (!current)
        return;
    const bool bonus = method == PosPaymentMethod::bonus;
    if (bonus && !_bonusEditable)
        return;
    _focused = current;
    // Emptying the field counts as 0, so the rest worked out below is not changed by it.
    if (isZeroText(current->text()))
        current->setText(QString());
    // The amount filled in is a suggestion: the first key replaces it instead of being added to
    // its end.
    _replaceNext = true;
    const double rest = getRest();
    // Everything is covered already, so the fields stay as they are. An empty bonus is the
    // exception and goes on, because it may take over part of what another method covers.
    if ((bonus && valueOf(current) > 0 && cents(rest) == 0) || (!bonus && cents(rest) == 0))
        return;
    if (!bonus) {
        const double v = roundDouble(valueOf(current) + rest);
        current->setText(v > 0 ? twoDecimals(v) : u"0"_s);
        return;
    }
    const double maximum = this->maximum(PosPaymentMethod::bonus).value_or(0);
    // With something still open the bonus takes as much of it as its cap allows. Otherwise it
    // takes its full cap and checkFilled() lowers the others: 50.00 in cash and a cap of 10.00
    // become 10.00 bonus and 40.00 cash.
    if (rest > 0) {
        current->setText(twoDecimals(std::min(rest, maximum)));
        checkValid();
    } else {
        current->setText(twoDecimals(maximum));
        checkFilled();
    }
}

// Tips, total and discount share this: they are emptied when zero and replaced by the first key,
// but nothing is suggested, since their values follow from one another.
void PaymentForm::focusLinked(TextController *linked)
{
    _focused = linked;
    if (isZeroText(linked->text()))
        linked->setText(QString());
    _replaceNext = true;
}

void PaymentForm::focusTips()
{
    focusLinked(_tips);
}

void PaymentForm::focusTotal()
{
    focusLinked(_total);
}

void PaymentForm::focusDiscount()
{
    focusLinked(_discount);
}

void PaymentForm::keyPressed(const QString &key)
{
    if (!_focused)
        return;
    // The first key after a field got the focus starts a new amount; those after it are added to
    // the text.
    if (_replaceNext) {
        _replaceNext = false;
        _focused->setText(key);
        return;
    }
    const QString text = _focused->text();
    const qsizetype dot = text.lastIndexOf(u'.');
    // A second dot is ignored, and so is a digit after two decimals: "12.34" has its dot at 2 and
    // a length of 5, so 5 - 2 - 1 gives 2 and the key is dropped, while "12.3" still takes one.
    if (key == u"."_s) {
        if (dot >= 0)
            return;
    } else if (dot >= 0 && text.size() - dot - 1 >= 2) {
        return;
    }
    _focused->setText(text + key);
}

void PaymentForm::backspacePressed()
{
    if (!_focused)
        return;
    // The first backspace after a field got the focus clears the whole amount, as a first digit
    // would have replaced it.
    if (_replaceNext) {
        _replaceNext = false;
        _focused->setText(QString());
        return;
    }
    // Takes off one character; the smaller of 1 and the length keeps an empty text as it is.
    _focused->setText(_focused->text().chopped(std::min<qsizetype>(1, _focused->text().size())));
}

// The number entered stays and gets another meaning: 10 on an amount of 80.00 takes off 8.00 as a
// percentage and 10.00 as money. The total and the bonus cap follow through onDiscountChanged().
void PaymentForm::setDiscountPercent(bool percent)
{
    _percent = percent;
    refreshView();
    onDiscountChanged();
}

// ---- paying ------------------------------------------------------------------

PaymentMethodAmounts PaymentForm::getAmounts(double change) const
{
    // What the till keeps of each method: 60.00 handed over in cash with 10.00 change is recorded
    // as 50.00. checkValid() has made sure the change is not larger than the cash, so the result
    // does not fall below 0.
    PaymentMethodAmounts amounts;
    for (PosPaymentMethod method : _offered) {
        double value = valueOf(field(method));
        if (method == PosPaymentMethod::cash && change > 0)
            value = roundDouble(value - change);
        amounts.set(method, value);
    }
    return amounts;
}

QString PaymentForm::terminalId() const
{
    // An empty id means card payments are recorded without a terminal, either because the
    // restaurant does not have it enabled or because no terminal is set in the parameters.
    RestaurantProvider &restaurant = _providers.restaurant();
    if (!restaurant.restaurant() || !restaurant.restaurant()->dojoEnabled)
        return {};
    const auto &params = restaurant.params();
    const auto it = params.find(u"dojo_terminal"_s);
    return it == params.end() ? QString() : it->value;
}

// Chooses the way of paying in a fixed order: an approved charge is recorded, a card amount with a
// terminal goes to the dialog, and anything else is recorded directly. The conditions of the
// button are tested again here, along with _busy.
void PaymentForm::pay()
{
    if (_busy || !payAllowed())
        return;
    // A copy of the entries as they stand now. The terminal may take minutes, and changes in the
    // fields meanwhile must not alter what is recorded. The discount goes as entered, with its
    // unit beside it.
    Request request {
        getAmounts(_change), _change, discountShown() ? valueOf(_discount) : 0, valueOf(_tips), _percent};
    // The card was charged already: the payment is only recorded again.
    if (_terminalInvoice) {
        fireAndForget(payNow(std::move(request), _terminalInvoice), u"PaymentForm _pay"_s);
        return;
    }
    const QString terminal = terminalId();
    if (!terminal.isEmpty() && request.amounts.value(PosPaymentMethod::card) > 0) {
        // A card payment of the order the terminal has not ended yet is
        // asked about first: the card is never charged beside it.
        if (_engine.unresolvedCardAttempt()) {
            fireAndForget(resolveThenOpenTerminal(std::move(request), terminal), u"PaymentForm _pay"_s);
            return;
        }
        openTerminal(std::move(request), terminal);
        return;
    }
    fireAndForget(payNow(std::move(request), std::nullopt), u"PaymentForm _pay"_s);
}

void PaymentForm::openTerminal(Request request, QString terminal)
{
    // Splits the card amount into goods and tips without changing its sum. With 40.00 by card,
    // 3.00 in cash and 5.00 tips, cash takes 3.00 of the tips and the card is asked for 38.00 plus
    // 2.00.
    const double cash = request.amounts.value(PosPaymentMethod::cash);
    // Cash covers the tips first.
    const double tipsOnCard = cash <= 0 ? request.tips : OrderMoney::tipsOf(request.tips, cash);
    const auto &order = _engine.order();
    const auto &place = _providers.restaurant().restaurant();
    QPointer<PaymentForm> self(this);
    PaymentDojo::Options options {.dojoTerminalID = terminal,
        .payId = {},
        .orderId = order ? order->id : QString(),
        .amount = roundDouble(request.amounts.value(PosPaymentMethod::card) - tipsOnCard),
        .tips = tipsOnCard,
        .currency = place ? place->currency : QString(),
        .person = _part,
        .onSuccess =
            [self, request](std::optional<PosInvoice> invoice) {
                if (!self)
                    return;
                self->_terminalOpen = false;
                // Kept on the form so that, if recording the payment fails, the next press of
                // "Pay" records this charge and does not open the terminal again. Going on without
                // the terminal brings no invoice and leaves nothing to keep.
                if (invoice)
                    self->_terminalInvoice = invoice;
                fireAndForget(self->payNow(request, invoice), u"PaymentForm _pay"_s);
            },
        .onFail =
            [self](std::optional<PosInvoice>) {
                if (!self)
                    return;
                self->_terminalOpen = false;
                // An update that came while the dialog was open was put off and is worked in now.
                if (std::exchange(self->_updateWaiting, false))
                    self->init(false);
            }};
    auto *dojo = new PaymentDojo(std::move(options),
        {.restaurantId = place ? place->id : QString(), .engine = &_engine, .clock = &_providers.clock()});
    // Set before the dialog opens, because the charge starts with its first show and the engine's
    // changes may reach update() soon after.
    _terminalOpen = true;
    PaymentDojo::show(
        this, [] { return tr("Dojo payment"); }, dojo);
}

// Asks about the open attempt before charging again. The dialog opens only if the attempt is ended
// and neither the order nor the amount has changed; in the other cases the form stays for the
// cashier to decide.
QCoro::Task<> PaymentForm::resolveThenOpenTerminal(Request request, QString terminal)
{
    QPointer<PaymentForm> self(this);
    const auto &order = _engine.order();
    const QString orderId = order ? order->id : QString();
    // The amount the cashier agreed to, compared after the wait with what is due then.
    const double amount = _amount;
    _busy = true;
    refreshView();
    try {
        QCoro::Task<int> resolving = _engine.resolveCardAttempts(orderId);
        co_await std::move(resolving);
    } catch (const std::exception &e) {
        // A failure is only logged, because the test of the unresolved attempt below decides what
        // happens next.
        logFailure(u"_resolveCardAttempts"_s, e);
    }
    if (!self)
        co_return;
    // Cleared before the dialog can open: payNow() returns at once while _busy is set, and the
    // payment would not be recorded after the charge.
    _busy = false;
    refreshView();
    if (_engine.unresolvedCardAttempt()) {
        SnackBar::open(this, AppLocalizations::current().payError(u"card_attempt_open"_s));
        co_return;
    }
    // The terminal's answer changed what is due: the cashier sees it first.
    if (!_engine.order() || _engine.order()->id != orderId || roundDouble(_amount - amount) != 0)
        co_return;
    openTerminal(std::move(request), std::move(terminal));
}

// What the receipt and the cash drawer after a payment are made from, taken
// when "Pay" is pressed: a recorded payment gets them even when the form is
// rebuilt or gone by the time the engine answers.
struct PaymentForm::FollowUp
{
    ProviderTree *providers = nullptr;
    // Watched, because the engine can be gone by the time the printers have been read;
    // afterPayment() tests it before use.
    QPointer<OrderProvider> engine;
    QString invoiceId;
    qint64 part = 0;
    InvoicePrint print = InvoicePrint::print;
    QString series;
    QList<PrinterSettings> printers;
    // False when payment came before loadPrinter() had its answer. afterPayment() then reads the
    // printers itself and works out the receipt choice anew.
    bool printersKnown = false;
    bool isCash = false;
};

PaymentForm::FollowUp PaymentForm::followUp(bool isCash) const
{
    return {.providers = &_providers,
        .engine = &_engine,
        .invoiceId = _invoiceId,
        .part = _part,
        .print = _print,
        .series = _series,
        .printers = _printers,
        .printersKnown = _printersKnown,
        .isCash = isCash};
}

// Records the payment and starts what follows it. After the wait for the engine the form may be
// gone, so what is needed later is copied first and members are touched only behind a test of
// self.
QCoro::Task<> PaymentForm::payNow(Request request, std::optional<PosInvoice> dojoInvoice)
{
    if (_busy)
        co_return;
    QPointer<PaymentForm> self(this);
    // Where the outcome is told when the form is gone.
    const QPointer<QWidget> host = Navigator::of(this);
    // Taken as locals because reading _providers or _engine after the wait would go through a form
    // that may have been deleted.
    ProviderTree &providers = _providers;
    OrderProvider &engine = _engine;
    const auto &order = _engine.order();
    const QString tableId = order ? order->tableId : QString();
    // Taken from the amount after change; it decides whether the cash drawer opens.
    const bool isCash = request.amounts.value(PosPaymentMethod::cash) > 0;
    const FollowUp follow = followUp(isCash);
    // Refuses further payments and closings. A failure sets it back through failed(); after a
    // success it stays set while the screen is left.
    _busy = true;
    refreshView();

    PaymentExtras extras;
    extras.change = request.change;
    extras.discount = request.discount;
    extras.isDiscountPercent = request.percent;
    if (_print == InvoicePrint::extended) {
        extras.extendedInvoice = _series;
        extras.extendedTbai = _series.isEmpty();
    }
    // The engine weighs the amount the form showed against the order as it
    // stands when the payment has its turn (a reload may bring another
    // till's line meanwhile); a charge the terminal took is recorded
    // whatever the order asks by then.
    if (!dojoInvoice)
        extras.confirmedDue = _amount;
    const QString orderId = order ? order->id : QString();
    const QString invoiceId = _invoiceId;
    const qint64 part = _part;
    auto *orders = _providers.dependent<OrdersProvider>();
    const QString userId = orders && orders->waiter() ? orders->waiter()->id : QString();
    OrderStatus status = OrderStatus::isNew;
    try {
        QCoro::Task<OrderStatus> paying = _engine.payOrder(
            request.amounts, dojoInvoice, _invoiceId, _types, _part, request.tips, userId, extras);
        status = co_await std::move(paying);
    } catch (const std::exception &e) {
        logFailure(u"_pay"_s, e);
        // failed() is a member and needs the form. If that is gone, the message appears on the
        // navigator that held it, so a failed payment is still reported.
        if (self)
            failed(e, true);
        else if (host)
            SnackBar::open(host, failureText(e, true));
        co_return;
    }
    // The payment is recorded: the lists, the lock, the receipt and the
    // drawer follow whether or not the form is still there; only leaving
    // the screen needs it.
    if (self)
        _terminalInvoice.reset();
    refreshOrderLists(providers, true);
    // True when the whole order is settled. A recorded part payment leaves it false, and the
    // screen then goes back instead of leaving the order.
    const bool paid = status == OrderStatus::paid;
    const double change = request.change;
    // Read after the payment was recorded and for the order it was made on, so it tells what that
    // payment did not cover.
    const std::optional<double> left = stillDue(engine, orderId, invoiceId, part);
    if (left)
        logi(u"PaymentForm _pay: the payment recorded left "_s + twoDecimals(*left) + u" due"_s);
    // Handed on as the last step, to run when the printing or the drawer is done with it. It holds
    // copies and watchers, as it may run long after this coroutine has ended.
    const auto leave = [self, host, paid, tableId, change, left] {
        const auto back = [self, paid, tableId, change] {
            if (self)
                fireAndForget(self->back(paid, change, false, tableId), u"PaymentForm _back"_s);
        };
        // What the staff confirmed settled it all: they learn what is still
        // due before the screen moves on.
        QWidget *where = self ? static_cast<QWidget *>(self.data()) : host.data();
        // With nothing left due, or nowhere to show it, the screen moves on at once. When another
        // message dialog is open already, the remaining amount goes into a snack bar; otherwise
        // leaving waits for "OK".
        if (!left || !where || DialogGuard::message().isSet()) {
            if (left && where)
                SnackBar::open(where, stillDueText(*left));
            back();
            return;
        }
        fireAndForget(showMessageDialog(where, stillDueText(*left), tr("OK"), {.ackCallback = back}),
            u"PaymentForm still due"_s);
    };
    if (paid) {
        fireAndForget(engine.clearOrderLock(), u"PaymentForm clearOrderLock"_s);
        // Looked up again, since the provider found before the wait may have been replaced.
        auto *ordersNow = providers.dependent<OrdersProvider>();
        if (!tableId.isEmpty() && ordersNow)
            fireAndForget(ordersNow->getTablesOccupied(), u"PaymentForm getTablesOccupied"_s);
    }
    // Gets the data and the last step by value, so it works whether or not the form is still
    // there.
    QCoro::Task<> following = afterPayment(follow, paid, leave);
    co_await std::move(following);
}

QCoro::Task<> PaymentForm::afterPayment(FollowUp follow, bool paid, std::function<void()> leave)
{
    // A part payment that leaves the order due prints nothing; cash opens
    // the drawer either way.
    const bool whole = follow.part < 1 || paid;
    if (!follow.isCash && !(whole && follow.print != InvoicePrint::none)) {
        leave();
        co_return;
    }
    if (!follow.printersKnown) {
        try {
            QCoro::Task<QList<PrinterSettings>> reading
                = follow.providers->restaurant().getPrinterConfig(true);
            follow.printers = receiptPrinters(co_await std::move(reading));
            follow.printersKnown = true;
            // The receipt choice made on the form did not know the printers, so it is worked out
            // again from those just read.
            const auto &order = follow.engine ? follow.engine->order() : std::optional<PosOrder>();
            follow.print = defaultPrint(*follow.providers, follow.printers, order);
        } catch (const std::exception &e) {
            logFailure(u"_loadPrinter"_s, e);
        }
    }
    // The wait above may have outlasted the engine, and both the receipt and the drawer need its
    // order.
    if (!follow.engine) {
        leave();
        co_return;
    }
    // A receipt comes before the drawer: the separate drawer task below is queued only when no
    // receipt is printed.
    if (whole && follow.print != InvoicePrint::none && !follow.printers.isEmpty()) {
        printReceipt(follow, paid, leave);
        co_return;
    }
    if (follow.isCash && follow.providers->restaurant().getPrinterToOpenCashBox()) {
        const auto &order = follow.engine->order();
        OrderPrinting::queueCashDrawers(
            *follow.providers, follow.printers, order ? order->id : QString(), std::move(leave));
        co_return;
    }
    leave();
}

void PaymentForm::refreshOrderLists(bool reset)
{
    refreshOrderLists(_providers, reset);
}

// Static in effect: it uses nothing of the form, so payNow() can call it after the form is gone.
// The requests run on their own, and a failed one does not hold up leaving the screen.
void PaymentForm::refreshOrderLists(ProviderTree &providers, bool reset)
{
    auto *orders = providers.dependent<OrdersProvider>();
    if (!orders)
        return;
    fireAndForget(orders->getOrders(reset), u"PaymentForm getOrders"_s);
    fireAndForget(orders->getOrdersCounts(), u"PaymentForm getOrdersCounts"_s);
    fireAndForget(orders->getOrdersCountsByType(), u"PaymentForm getOrdersCountsByType"_s);
}

QList<PrinterSettings> PaymentForm::receiptPrinters(const QList<PrinterSettings> &all)
{
    QList<PrinterSettings> out;
    for (const PrinterSettings &printer : all) {
        // Kitchen printers and entries without a printer are left out; canPrint() uses the same
        // rule.
        if (printer.printer && !printer.isKitchen)
            out.append(printer);
    }
    return out;
}

// The first rule that applies wins. Without receipt printers nothing is printed, and with
// enableTbai off neither is an order that has been printed before; the restaurant's setting
// against final receipts comes after these.
InvoicePrint PaymentForm::defaultPrint(
    ProviderTree &providers, const QList<PrinterSettings> &printers, const std::optional<PosOrder> &order)
{
    const auto &place = providers.restaurant().restaurant();
    if (printers.isEmpty())
        return InvoicePrint::none;
    if (place && !place->enableTbai && order && !order->printed.isEmpty())
        return InvoicePrint::none;
    if (place && place->experimental && place->experimental->noFinalReceipt)
        return InvoicePrint::none;
    return InvoicePrint::print;
}

// Runs beside the form from the constructor on. Until it has answered, the receipt choice shows a
// provisional value and _printersKnown stays false.
QCoro::Task<> PaymentForm::loadPrinter()
{
    QPointer<PaymentForm> self(this);
    try {
        QCoro::Task<QList<PrinterSettings>> reading = _providers.restaurant().getPrinterConfig(true);
        const QList<PrinterSettings> all = co_await std::move(reading);
        if (!self)
            co_return;
        _printers = receiptPrinters(all);
        _printersKnown = true;
        const InvoicePrint shown = _print;
        _print = defaultPrint(_providers, _printers, _engine.order());
        // Only the receipt choice shows what was read: it alone is made
        // again, in its place, and only when its value changed.
        if (_print != shown) {
            if (_receipt && _receipt->parentWidget() && _receipt->parentWidget()->layout()) {
                PaymentPrintDropdown *old = _receipt;
                _receipt = printChoice(_wide->wide());
                // replaceWidget() hands back the layout item of the old widget, which the caller
                // has to delete. The widget itself goes by deleteLater(), as an event of its own
                // may still be running.
                delete old->parentWidget()->layout()->replaceWidget(old, _receipt);
                old->deleteLater();
                // The new choice comes with its roomy margins and has to be fitted to the height
                // of the window again.
                applyCompact();
            } else {
                buildView();
            }
        }
    } catch (const std::exception &e) {
        logFailure(u"_loadPrinter"_s, e);
        if (self)
            SnackBar::open(this, failureText(e, false));
    }
}

std::optional<double> PaymentForm::stillDue(
    const OrderProvider &engine, const QString &orderId, const QString &invoiceId, qint64 part)
{
    // The engine may have moved on to another order meanwhile, whose amounts say nothing about
    // this payment.
    if (!engine.order() || engine.order()->id != orderId)
        return std::nullopt;
    // A part payment's draft leaves the rest of the order due by design:
    // only what the engine cut from the draft itself is still due of it.
    if (!invoiceId.isEmpty())
        return engine.draftShortfall(invoiceId);
    if (part >= 1) {
        const auto share = engine.parts().constFind(part);
        // A share that is gone, paid or below one cent has nothing due: 0.004 rounds to 0 cents.
        if (share == engine.parts().cend() || share->status == InvoiceStatus::paid || cents(share->due) <= 0)
            return std::nullopt;
        return roundDouble(share->due);
    }
    if (cents(engine.totalDue()) <= 0)
        return std::nullopt;
    return engine.totalDue();
}

QString PaymentForm::stillDueText(double left)
{
    return tr("The payment is recorded: %1 is still due").arg(twoDecimals(left));
}

// A failed payment or close leaves the form as it was, ready to try again.
// A payment refused because the order or the bonus balance changed shows
// the form as the order stands now.
void PaymentForm::failed(const std::exception &error, bool payment)
{
    // Cleared before init(), whose refresh reads _busy for the buttons of an open card attempt.
    _busy = false;
    const QString code = QString::fromUtf8(error.what());
    const bool changed = payment && (code == u"amount_changed"_s || code == u"bonus_changed"_s);
    // std::exchange() stands first so that the waiting flag is cleared even when the changed order
    // alone would call for init(). A single call covers both.
    if (std::exchange(_updateWaiting, false) || changed)
        init(false);
    refreshView();
    SnackBar::open(this, failureText(error, payment));
}

// Database errors get one general sentence. Errors of a payment or a close carry codes that
// payError() turns into text, and others are shown as they come.
QString PaymentForm::failureText(const std::exception &error, bool payment)
{
    if (dynamic_cast<const DatabaseException *>(&error))
        return tr("An error occured while recieving data");
    const QString text = QString::fromUtf8(error.what());
    return payment ? AppLocalizations::current().payError(text) : text;
}

// Needs a live engine, which afterPayment() has tested. The receipt is made from the order as it
// stands now, or, for a draft while the order is still open, from the task the engine prepared for
// it.
void PaymentForm::printReceipt(const FollowUp &follow, bool paid, std::function<void()> next)
{
    OrderProvider &engine = *follow.engine;
    ProviderTree &providers = *follow.providers;
    RestaurantProvider &restaurant = providers.restaurant();
    const auto &place = restaurant.restaurant();
    const bool tbai = place && place->enableTbai;
    const auto &order = engine.order();
    QList<PrintTaskPtr> tasks;
    if (follow.invoiceId.isEmpty() || paid) {
        const auto &client = engine.client();
        std::optional<FiscalData> fiscal;
        // Fiscal data belongs to the extended receipt and needs a client; without either it stays
        // empty.
        if (follow.print == InvoicePrint::extended && client)
            fiscal = client->getFiscalData(follow.series);
        // The tips and invoices on the receipt come from the money received so far and not from
        // the entries of this one payment.
        const ReceivedMoney received = ReceivedMoney::of(engine.invoices());
        for (const PrinterSettings &printer : std::as_const(follow.printers)) {
            auto task = std::make_shared<PrintTask>(order ? order->id : QString(), PrintTaskType::receipt,
                PrintTaskOptions {.printerNum = printer.id.value_or(0),
                    .address = engine.clientAddress(),
                    .customer = client,
                    .enableTbai = tbai,
                    .fiscalData = fiscal});
            task->order = order;
            task->items = engine.items();
            for (const auto &[key, lines] : engine.members())
                task->members.insert(key, lines);
            for (const auto &[key, lines] : engine.options())
                task->options.insert(key, lines);
            task->total = engine.total();
            task->subtotal = engine.subtotal();
            task->discounts = engine.discounts();
            task->discountsPromo = engine.discountsPromo();
            task->serviceCharge = engine.serviceCharge();
            task->tips = received.tips;
            task->taxData = engine.taxData();
            task->invoices = received.invoices;
            tasks.append(task);
        }
        // These tasks carry no callback: the screen moves on as soon as they are queued, without
        // waiting for the printing.
        if (tbai) {
            for (const PrintTaskPtr &task : std::as_const(tasks))
                providers.sync().addOrderToPrint(task);
            if (next)
                next();
            return;
        }
    } else {
        const std::shared_ptr<PrintTask> &prepared = engine.receiptTask();
        if (!prepared) {
            if (next)
                next();
            return;
        }
        for (const PrinterSettings &printer : std::as_const(follow.printers)) {
            // A copy for each printer. It needs an id and a printer number of its own, and loses
            // the prepared task's callback so that this does not run once per copy.
            auto task = std::make_shared<PrintTask>(*prepared);
            task->id = newTimeUuid();
            task->printerNum = printer.id.value_or(0);
            task->callback = {};
            tasks.append(task);
        }
    }
    // No printer made a task, so nothing would ever call next; it is called here, or the screen
    // would stay where it is.
    if (tasks.isEmpty()) {
        if (next)
            next();
        return;
    }
    // Given to the last task alone so that it runs once, and set before the tasks are queued, as
    // they may be taken up from then on.
    tasks.last()->callback = std::move(next);
    for (const PrintTaskPtr &task : std::as_const(tasks))
        providers.sync().addOrderToPrint(task);
}

// Leaves the screen after a recorded payment or close. An order still due goes one step back; a
// settled one goes to a new bar order, the tables or the orders. When there is change, the
// callback is told where to go afterwards, so that the change is shown first.
QCoro::Task<> PaymentForm::back(bool paid, double change, bool isFinal, QString tableId)
{
    QPointer<PaymentForm> self(this);
    if (!paid) {
        if (change > 0) {
            if (_onPaidWithChange)
                _onPaidWithChange(change, {.isBack = true});
        } else if (Navigator *navigator = Navigator::of(this)) {
            navigator->pop();
        }
        co_return;
    }
    RestaurantProvider &restaurant = _providers.restaurant();
    // Whether the table uses bar mode is known only from the table map, so it is read here if it
    // is still empty.
    if (!tableId.isEmpty() && restaurant.tableMap().isEmpty()) {
        // The payment or close is recorded whatever happens here: tables
        // that cannot be read leave the screen as for a table without bar
        // mode, and say so, rather than keep the form busy for good.
        std::optional<QString> unread;
        try {
            QCoro::Task<> loading = restaurant.getTables();
            co_await std::move(loading);
        } catch (const std::exception &e) {
            logFailure(u"_back"_s, e);
            unread = failureText(e, false);
        }
        if (!self)
            co_return;
        if (unread)
            SnackBar::open(this, *unread);
    }
    if (!self)
        co_return;
    const auto table = restaurant.tableMap().constFind(tableId);
    // A table that is not in the map counts as one without bar mode.
    const bool barMode
        = !tableId.isEmpty() && table != restaurant.tableMap().constEnd() && table->enableBarMode;
    QString newOrder;
    // A close at the end of the shift is final and opens no next order for the table.
    if (!isFinal && barMode) {
        QCoro::Task<NextBarOrder> opening
            = openNextBarOrder(_providers, _engine, tableId, u"PaymentForm"_s, this);
        const NextBarOrder next = co_await std::move(opening);
        if (!self)
            co_return;
        newOrder = next.id;
        // The payment or close is recorded: the screen leaves as for a table
        // without a next order, and says that none could be created.
        if (next.failed)
            SnackBar::open(this, nextBarOrderFailedText());
    }
    const auto &config = restaurant.posConfig();
    // Going back to the tables needs the floor plan to be shown as well; the redirect setting
    // alone is not enough.
    const bool tableRedirect = config && config->showFloorPlan && config->tableRedirect;
    // Also the way taken when the next order could not be created, since its id is then empty.
    if (newOrder.isEmpty()) {
        if (change > 0 && _onPaidWithChange) {
            _onPaidWithChange(change, {.tableRedirect = tableRedirect});
        } else if (tableRedirect) {
            fireAndForget(NavigatorHelper::clearStackAndGo(this, routes::tables, TablesScreenArg {}),
                u"PaymentForm _back"_s);
        } else {
            fireAndForget(NavigatorHelper::clearStackAndGo(this, routes::orders), u"PaymentForm _back"_s);
        }
        co_return;
    }
    if (change > 0 && _onPaidWithChange) {
        _onPaidWithChange(change, {.orderId = newOrder, .tableId = tableId, .tableRedirect = tableRedirect});
        co_return;
    }
    fireAndForget(NavigatorHelper::clearStackAndGo(
                      this, routes::order, OrderScreenArg {.id = newOrder, .tableId = tableId}),
        u"PaymentForm _back"_s);
}

// ---- closing without payment ---------------------------------------------------

void PaymentForm::askToggleClose()
{
    if (locked())
        return;
    const auto &config = _providers.restaurant().posConfig();
    QPointer<PaymentForm> self(this);
    // Without a configuration the pass value is 0. The answer can come after the form is gone,
    // hence the watched pointer.
    PassGate::run(this, _context, _providers, config ? config->passCloseOrder : 0, [self] {
        if (self)
            self->toggleClose();
    });
}

// Switches between paying and closing. "Cancel" in the closing view calls it directly, so a pass
// is asked on the way in but not on the way back.
void PaymentForm::toggleClose()
{
    _closeMode = !_closeMode;
    buildView();
}

void PaymentForm::setCloseReason(OrderCloseReason reason)
{
    _closeReason = reason;
    // A radio button learns the chosen reason when it is made, so the view is built again to move
    // the mark.
    buildView();
}

void PaymentForm::closeWithoutPayment()
{
    if (_busy || locked())
        return;
    fireAndForget(closeNow(), u"PaymentForm _close"_s);
}

QCoro::Task<> PaymentForm::closeNow()
{
    QPointer<PaymentForm> self(this);
    _busy = true;
    refreshView();
    // Copied because another reason can be chosen while the engine works; leaving the screen must
    // go by the one that was stored.
    const OrderCloseReason reason = _closeReason;
    try {
        QCoro::Task<std::optional<OrderStatus>> closing = _engine.closeOrderWithoutPayment(reason);
        co_await std::move(closing);
    } catch (const std::exception &e) {
        logFailure(u"_close"_s, e);
        if (self)
            failed(e, true);
        co_return;
    }
    // The remaining steps use members, so they are left out when the form is gone; the close
    // itself is recorded by then.
    if (!self)
        co_return;
    const QString tableId = _engine.order() ? _engine.order()->tableId : QString();
    fireAndForget(_engine.clearOrderLock(), u"PaymentForm clearOrderLock"_s);
    refreshOrderLists(true);
    if (auto *orders = _providers.dependent<OrdersProvider>())
        fireAndForget(orders->getTablesOccupied(), u"PaymentForm getTablesOccupied"_s);
    // A closed order leaves like a paid one without change. For the end of the shift the third
    // argument is true, which keeps back() from opening a next bar order.
    QCoro::Task<> leaving = back(true, 0, reason == OrderCloseReason::shiftClosed, tableId);
    co_await std::move(leaving);
}

// ---- the view ------------------------------------------------------------------

bool PaymentForm::locked() const
{
    return _engine.locked();
}

bool PaymentForm::payAllowed() const
{
    // A waiter can be forbidden to take payments by the configuration. pay() asks this too, so the
    // rule holds even if the button has not been refreshed yet.
    const auto &config = _providers.restaurant().cachedPosConfig();
    const bool forbidden = barRole() == Role::waiter && config && config->forbidWaiterPay;
    return _valid && !locked() && !forbidden;
}

bool PaymentForm::discountShown() const
{
    // The discount is offered when the restaurant has it enabled and the order is not split among
    // persons. Where it is hidden, calcDiscountAmount() counts it as 0 and pay() sends 0.
    const auto &order = _engine.order();
    const auto &place = _providers.restaurant().restaurant();
    return (!order || order->splitPerson <= 1) && place && place->experimental
        && place->experimental->specialDiscount;
}

bool PaymentForm::canPrint() const
{
    const QList<PrinterSettings> &printers = _providers.restaurant().printers();
    return std::any_of(printers.cbegin(), printers.cend(),
        [](const PrinterSettings &p) { return p.printer && !p.isKitchen; });
}

// Makes all widgets anew from the present state. The old view stays alive until the event loop
// runs, so a button inside it may ask for the rebuild from its own handler.
void PaymentForm::buildView()
{
    if (_view) {
        // Gone from sight at once; deleted once the event that asked for the
        // new view (a tap inside the old one, maybe) is over.
        _root->removeWidget(_view);
        _view->hide();
        _view->deleteLater();
    }
    // The widgets these point to go with the old view. refreshView() and applyCompact() test for
    // null, which also covers the fields that the closing view does not have.
    _pad = nullptr;
    _tipsInput = _totalInput = nullptr;
    _discountInput = nullptr;
    _inputs.clear();
    _payButton = _closeButton = nullptr;
    _header = _overpaidLine = _discountLine = nullptr;
    _attemptBox = nullptr;
    _attemptLine = nullptr;
    _attemptCharged = _attemptNotCharged = _attemptCancel = nullptr;

    const bool wide = _wide->wide();
    auto *view = new QWidget;
    auto *row = new QHBoxLayout(view);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    if (wide) {
        auto *padSide = new QWidget;
        padSide->setAutoFillBackground(true);
        padSide->setStyleSheet(u"background: white;"_s);
        auto *padColumn = new QVBoxLayout(padSide);
        padColumn->setContentsMargins(20, 20, 20, 20);
        QPointer<PaymentForm> self(this);
        // Just the wide layout has a pad. Its keys go to whichever field is in _focused, so the
        // inputs beside it are read-only; in a narrow window they are typed into directly.
        _pad = new NumericPad({.onKey =
                                   [self](const QString &key) {
                                       if (self)
                                           self->keyPressed(key);
                                   },
            .onBackspace =
                [self] {
                    if (self)
                        self->backspacePressed();
                },
            .disabled = _closeMode || locked(),
            .hideDot = false});
        padColumn->addWidget(_pad, 1);
        row->addWidget(padSide, 3);
    }
    auto *column = new QWidget;
    auto *columnLayout = new QVBoxLayout(column);
    columnLayout->setContentsMargins(0, 0, 0, 0);
    columnLayout->setSpacing(0);
    const auto &place = _providers.restaurant().restaurant();
    _header = Theme::label(
        tr("Subtotal:") + u' ' + twoDecimals(_amount) + u' ' + (place ? place->currency : QString()), 20,
        Theme::text);
    _header->setAlignment(Qt::AlignCenter);
    _header->setContentsMargins(12, 16, 12, 0);
    columnLayout->addWidget(_header);
    // Money received above the order's total (a charge approved after the
    // order was paid or made smaller, two tills paying at once).
    _overpaidLine = Theme::label(QString(), 16, Theme::red);
    _overpaidLine->setObjectName(u"overpaidLine"_s);
    _overpaidLine->setAlignment(Qt::AlignCenter);
    _overpaidLine->setWordWrap(true);
    _overpaidLine->setContentsMargins(12, 4, 12, 0);
    columnLayout->addWidget(_overpaidLine);
    _discountLine = Theme::label(QString(), 16, Theme::red);
    _discountLine->setObjectName(u"discountLine"_s);
    _discountLine->setAlignment(Qt::AlignCenter);
    _discountLine->setWordWrap(true);
    _discountLine->setContentsMargins(12, 4, 12, 0);
    columnLayout->addWidget(_discountLine);
    // A card payment of the order the terminal has not ended: nothing else
    // is paid beside it, and the cashier sees which one it is.
    _attemptBox = new QWidget;
    _attemptBox->setObjectName(u"cardAttemptBox"_s);
    auto *attemptLayout = new QVBoxLayout(_attemptBox);
    attemptLayout->setContentsMargins(12, 4, 12, 4);
    _attemptLine = Theme::label(QString(), 16, Theme::red);
    _attemptLine->setObjectName(u"cardAttemptLine"_s);
    _attemptLine->setAlignment(Qt::AlignCenter);
    _attemptLine->setWordWrap(true);
    attemptLayout->addWidget(_attemptLine);
    auto *attemptButtons = new QHBoxLayout;
    attemptButtons->setSpacing(16);
    _attemptNotCharged = new SmallButton({.text = tr("No"), .style = BtnStyle::white});
    _attemptNotCharged->setObjectName(u"cardAttemptNotCharged"_s);
    _attemptCharged = new SmallButton({.text = tr("Yes, charged"), .style = BtnStyle::red});
    _attemptCharged->setObjectName(u"cardAttemptCharged"_s);
    _attemptCancel = new SmallButton({.text = tr("Cancel it at the terminal"), .style = BtnStyle::white});
    _attemptCancel->setObjectName(u"cardAttemptCancel"_s);
    for (SmallButton *button : {_attemptNotCharged, _attemptCharged, _attemptCancel})
        attemptButtons->addWidget(button, 1);
    attemptLayout->addLayout(attemptButtons);
    columnLayout->addWidget(_attemptBox);
    // Both views share the header and the warning lines above, so these are visible while closing
    // too.
    columnLayout->addWidget(_closeMode ? buildCloseView(wide) : buildPaymentView(wide), 1);
    row->addWidget(column, 4);

    _root->addWidget(view);
    // Set before the calls below, because refreshView() does nothing without a view.
    _view = view;
    applyCompact();
    refreshView();
}

void PaymentForm::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    applyCompact();
}

void PaymentForm::applyCompact()
{
    // Below this the payment view of a wide window (fields, receipt choice
    // and "Pay") no longer stands whole with the fields at their full height.
    constexpr int kRoomyHeight = 680;
    const bool wide = _wide->wide();
    // A wide window 679 pixels high is compact, one of 680 is not. A narrow one is not made
    // compact, since its whole content scrolls, buttons included.
    const bool compact = wide && height() < kRoomyHeight;
    if (_header)
        _header->setContentsMargins(12, compact ? 6 : 16, 12, 0);
    if (_tipsInput)
        _tipsInput->setCompact(compact);
    if (_discountInput)
        _discountInput->setCompact(compact);
    if (_totalInput)
        _totalInput->setCompact(compact);
    for (const auto &[method, input] : _inputs)
        input->setCompact(compact);
    // In a narrow window the choice keeps the side margins of 47 that printChoice() gave it.
    if (_receipt && wide)
        _receipt->setContentsMargins(40, compact ? 4 : 12, 40, compact ? 4 : 12);
}

// Lays out the fields in a scrolling list. In a narrow window the receipt choice and the buttons
// scroll along; in a wide one they stand below the list and stay in sight.
QWidget *PaymentForm::buildPaymentView(bool wide)
{
    QPointer<PaymentForm> self(this);
    const bool isLocked = locked();
    const auto &place = _providers.restaurant().restaurant();
    auto *holder = new QWidget;
    auto *holderLayout = new QVBoxLayout(holder);
    holderLayout->setContentsMargins(0, 0, 0, 0);
    holderLayout->setSpacing(0);

    auto *scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *list = new QWidget;
    auto *listLayout = new QVBoxLayout(list);
    listLayout->setContentsMargins(0, 0, 0, 12);
    listLayout->setSpacing(0);

    _tipsInput = new PaymentInput({.label = tr("Tips"),
        .readOnly = wide,
        .inactive = isLocked,
        .autofocus = false,
        .position = PaymentInputPosition::top,
        .controller = _tips,
        .onFocus = [self] {
            if (self)
                self->focusTips();
        }});
    listLayout->addWidget(_tipsInput);
    // When the discount is not offered, _discountInput stays null. A change of that is part of the
    // signature in init(), which then builds the view again.
    if (discountShown()) {
        _discountInput = new PaymentDiscount({.label = tr("Discount"),
            .isPercent = _percent,
            .readOnly = wide,
            .inactive = isLocked,
            .currency = place ? place->currency : QString(),
            .controller = _discount,
            .onFocus =
                [self] {
                    if (self)
                        self->focusDiscount();
                },
            .onPercentChanged =
                [self](bool percent) {
                    if (self)
                        self->setDiscountPercent(percent);
                }});
        listLayout->addWidget(_discountInput);
    }
    _totalInput = new PaymentInput({.label = tr("Total"),
        .readOnly = wide,
        .inactive = isLocked,
        .autofocus = false,
        .position = PaymentInputPosition::bottom,
        .controller = _total,
        .onFocus = [self] {
            if (self)
                self->focusTotal();
        }});
    listLayout->addWidget(_totalInput);

    // True until the form has been shown for the first time.
    const bool autofocus = !_autofocused;
    for (qsizetype i = 0; i < _offered.size(); ++i) {
        const PosPaymentMethod method = _offered.at(i);
        // The position says where a field stands in its group: a lone method is single, and three
        // give top, middle and bottom.
        PaymentInputPosition position = PaymentInputPosition::middle;
        if (_offered.size() == 1)
            position = PaymentInputPosition::single;
        else if (i == 0)
            position = PaymentInputPosition::top;
        else if (i == _offered.size() - 1)
            position = PaymentInputPosition::bottom;
        // The order's default method takes the focus, or the first field if there is no default. A
        // default that is not offered leaves the focus to no field.
        const bool focusHere
            = autofocus && (_defaultMethod == PosPaymentMethod::none ? i == 0 : method == _defaultMethod);
        auto *in = new PaymentInput({.label = _types.value(method).name,
            .readOnly = wide,
            .inactive = isLocked || (method == PosPaymentMethod::bonus && !_bonusEditable),
            .autofocus = focusHere,
            .position = position,
            .controller = field(method),
            .onFocus = [self, method] {
                if (self)
                    self->focusField(method);
            }});
        _inputs.emplace(method, in);
        listLayout->addWidget(in);
    }

    // Made for both layouts here and placed by width: into the list now, or under it further down.
    _receipt = printChoice(wide);
    // In a wide window it stands under the fields, above "Pay", out of the
    // scrolling list: a short window scrolls the fields, never the choice.
    if (!wide)
        listLayout->addWidget(_receipt);

    _payButton = new SmallButton({.text = tr("Pay"),
        .action =
            [self] {
                if (self)
                    self->pay();
            },
        .style = BtnStyle::payRed,
        .fontSize = 18,
        .height = 56});
    if (!wide) {
        _closeButton = new SmallButton({.text = tr("Close without payment"),
            .action =
                [self] {
                    if (self)
                        self->askToggleClose();
                },
            .style = BtnStyle::white,
            .height = 56});
        auto *buttons = new QVBoxLayout;
        buttons->setContentsMargins(47, 12, 47, 12);
        buttons->setSpacing(12);
        buttons->addWidget(_payButton);
        buttons->addWidget(_closeButton);
        listLayout->addLayout(buttons);
    }
    listLayout->addStretch(1);
    scroll->setWidget(list);
    holderLayout->addWidget(scroll, 1);

    if (wide) {
        holderLayout->addWidget(_receipt);
        _closeButton = new SmallButton({.text = tr("X"),
            .action =
                [self] {
                    if (self)
                        self->askToggleClose();
                },
            .style = BtnStyle::white,
            .fontSize = 18,
            .width = 72,
            .height = 56});
        auto *bar = new QHBoxLayout;
        bar->setContentsMargins(40, 12, 40, 16);
        bar->setSpacing(16);
        bar->addWidget(_payButton, 1);
        bar->addWidget(_closeButton);
        holderLayout->addLayout(bar);
    }
    return holder;
}

PaymentPrintDropdown *PaymentForm::printChoice(bool wide)
{
    QPointer<PaymentForm> self(this);
    // Without a receipt printer, or on a locked order, no handler is given and the choice just
    // shows its value.
    const bool printable = canPrint();
    const auto &client = _engine.client();
    // The whole order: what is due, or while an approved card charge waits
    // to be recorded, what this payment is for with the charge in it.
    const double whole = _terminalInvoice ? _engine.dueBefore(_terminalInvoice) : _engine.totalDue();
    // The detailed receipt is for one payment of the whole order by a client with fiscal data. A
    // share of 40.00 in an order of 80.00 does not qualify. Comparing the texts ignores
    // differences below a cent.
    const bool detailed = twoDecimals(_amount) == twoDecimals(whole) && client && client->hasFiscal(_series);
    std::function<void(InvoicePrint)> onChanged;
    if (!locked() && printable)
        onChanged = [self](InvoicePrint choice) {
            // The rebuild removes the dropdown that is calling; buildView() deletes it later, so
            // the handler can still return into it.
            if (!self)
                return;
            self->_print = choice;
            self->buildView();
        };
    auto *receipt = new PaymentPrintDropdown({.value = _print,
        .canPrint = printable,
        .canPrintDetailed = detailed,
        .onChanged = std::move(onChanged)});
    receipt->setContentsMargins(wide ? 40 : 47, 12, wide ? 40 : 47, 12);
    return receipt;
}

// Lists the reasons for closing without payment, with the buttons placed by width as in the
// payment view.
QWidget *PaymentForm::buildCloseView(bool wide)
{
    QPointer<PaymentForm> self(this);
    auto *holder = new QWidget;
    auto *layout = new QVBoxLayout(holder);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    QLabel *title = Theme::label(tr("Close without payment"), 18, Theme::text);
    title->setAlignment(Qt::AlignCenter);
    title->setContentsMargins(12, 16, 12, 0);
    layout->addWidget(title);

    const auto &order = _engine.order();
    const auto &tables = _providers.restaurant().tableMap();
    // Without an order the end of the same map stands for "no table", so the test below works for
    // both cases.
    const auto table = order ? tables.constFind(order->tableId) : tables.constEnd();
    const bool barMode = table != tables.constEnd() && table->enableBarMode;
    struct Reason
    {
        QString label;
        OrderCloseReason value;
    };
    QList<Reason> reasons {{tr("Guest left"), OrderCloseReason::guestLeft},
        {tr("On the house"), OrderCloseReason::onTheHouse},
        {tr("Waiter's mistake"), OrderCloseReason::waiterMistake}};
    // Only a table in bar mode offers the end of the shift; closeNow() treats this reason as
    // final.
    if (barMode)
        reasons.append({tr("Cash shift closed"), OrderCloseReason::shiftClosed});
    auto *scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *list = new QWidget;
    auto *listLayout = new QVBoxLayout(list);
    listLayout->setContentsMargins(0, 0, 0, 0);
    listLayout->setSpacing(0);
    for (qsizetype i = 0; i < reasons.size(); ++i) {
        const PaymentRadioPosition position = i == 0 ? PaymentRadioPosition::top
            : i == reasons.size() - 1                ? PaymentRadioPosition::bottom
                                                     : PaymentRadioPosition::middle;
        auto *radio = new PaymentRadio({.label = reasons.at(i).label,
                                           .value = reasons.at(i).value,
                                           .groupValue = _closeReason,
                                           .onChanged =
                                               [self](OrderCloseReason r) {
                                                   if (self)
                                                       self->setCloseReason(r);
                                               },
                                           .position = position},
            wide);
        radio->setObjectName(u"closeReason"_s);
        listLayout->addWidget(radio);
    }
    const bool isLocked = locked();
    auto *confirm = new SmallButton({.text = tr("Close without payment"),
        .action =
            [self] {
                if (self)
                    self->closeWithoutPayment();
            },
        .style = BtnStyle::payRed,
        .height = 56,
        .disabled = isLocked});
    confirm->setObjectName(u"confirmClose"_s);
    // On a locked order "Cancel" still works in a wide window and leads back to the payment view.
    auto *cancel = new SmallButton({.text = tr("Cancel"),
        .action =
            [self] {
                if (self)
                    self->toggleClose();
            },
        .style = BtnStyle::white,
        .height = 56,
        .disabled = isLocked && !wide});
    cancel->setObjectName(u"cancelClose"_s);
    if (!wide) {
        auto *buttons = new QVBoxLayout;
        buttons->setContentsMargins(47, 12, 47, 12);
        buttons->setSpacing(12);
        buttons->addWidget(confirm);
        buttons->addWidget(cancel);
        listLayout->addLayout(buttons);
    }
    listLayout->addStretch(1);
    scroll->setWidget(list);
    layout->addWidget(scroll, 1);
    if (wide) {
        auto *bar = new QHBoxLayout;
        bar->setContentsMargins(40, 12, 40, 16);
        bar->setSpacing(16);
        bar->addWidget(confirm, 2);
        bar->addWidget(cancel, 1);
        layout->addLayout(bar);
    }
    return holder;
}

// Brings texts, notes and button states up to date without making widgets, so it can run on each
// key without disturbing the focus.
void PaymentForm::refreshView()
{
    // init() gets here through the field handlers before the first view exists.
    if (!_view)
        return;
    const auto &place = _providers.restaurant().restaurant();
    if (_header)
        _header->setText(
            tr("Subtotal:") + u' ' + twoDecimals(_amount) + u' ' + (place ? place->currency : QString()));
    if (_overpaidLine) {
        const double overpaid = _engine.overpaid();
        _overpaidLine->setText(tr("Overpaid:") + u' ' + twoDecimals(overpaid) + u' '
            + (place ? place->currency : QString()) + u". "_s
            + tr("Refund the surplus from the receipt history."));
        _overpaidLine->setVisible(overpaid > 0);
    }
    if (_discountLine) {
        // Appears when less of the discount fits than was asked for, such as 15.00 of 20.00. The
        // comparison in cents keeps rounding from raising it.
        const bool capped = cents(_discountPlaced) < cents(_discountAsked);
        _discountLine->setText(capped
                ? tr("Only %1 of the discount can be taken off: a discount comes off the "
                     "items, not off the service or delivery charge.")
                      .arg(twoDecimals(_discountPlaced))
                : QString());
        _discountLine->setVisible(capped);
    }
    refreshCardAttempt();
    for (const auto &[method, in] : _inputs) {
        const auto max = maximum(method);
        in->setNote(max ? u" ("_s + tr("max.") + u' ' + twoDecimals(*max) + u')' : QString());
        // The change is shown at the cash field, since it is paid out of the drawer.
        in->setChangeNote(method == PosPaymentMethod::cash && _change > 0
                ? u" ("_s + tr("Change") + u' ' + twoDecimals(_change) + u')'
                : QString());
    }
    if (_discountInput)
        _discountInput->setPercent(_percent);
    if (_pad)
        _pad->setDisabledFlag(_closeMode || locked());
    if (_payButton)
        _payButton->setDisabledFlag(!payAllowed());
    // Closing takes no part or draft and so concerns the whole order. In a wide window it is
    // therefore off while a draft or a person's share is being paid.
    if (_closeButton)
        _closeButton->setDisabledFlag(locked() || (_wide->wide() && (!_invoiceId.isEmpty() || _part > 0)));
}

void PaymentForm::refreshCardAttempt()
{
    if (!_attemptBox)
        return;
    // While this form's own dialog is open the attempt is the dialog's business and is not shown
    // here.
    const std::optional<PosInvoice> attempt = _terminalOpen ? std::nullopt : _engine.unresolvedCardAttempt();
    _attemptBox->setVisible(attempt.has_value());
    if (!attempt)
        return;
    // The terminal is read once for each attempt. readAttemptTerminal() refreshes the view when it
    // is done, and the id stored here keeps that refresh from starting another read.
    if (attempt->id != _attemptId) {
        _attemptId = attempt->id;
        _attemptTerminal.clear();
        fireAndForget(readAttemptTerminal(attempt->id), u"PaymentForm _readAttemptTerminal"_s);
    }
    const QDateTime started = QDateTime::fromString(attempt->created, u"yyyy-MM-dd HH:mm:ss"_s);
    // A time that cannot be parsed is shown as it was stored.
    const QString at = started.isValid() ? started.toString(u"HH:mm"_s) : attempt->created;
    const QString amount = twoDecimals(roundDouble(attempt->amount + attempt->tips));
    // Without a transaction id, and with a code that does not begin with "Dojo_", there is nothing
    // to ask the terminal about, so the cashier has to say whether the card was charged. In the
    // other cases the form waits and offers to cancel.
    const bool lost = attempt->txId.isEmpty() && !attempt->code.startsWith(u"Dojo_"_s);
    _attemptLine->setText(lost
            ? tr("A card payment of %1 was started at terminal %2 at %3 and its answer was "
                 "lost. Check the terminal: was it charged?")
                  .arg(amount, _attemptTerminal, at)
            : tr("Waiting for the card payment of %1 started at terminal %2 at %3.")
                  .arg(amount, _attemptTerminal, at));
    const QString id = attempt->id;
    QPointer<PaymentForm> self(this);
    // The numbers go to actOnCardAttempt(): 1 for charged, 0 for not charged, 2 for cancelling.
    // The id is captured, so a press acts on the attempt that was on screen.
    const auto act = [self, id](int answer) {
        return [self, id, answer] {
            if (self)
                fireAndForget(self->actOnCardAttempt(id, answer), u"PaymentForm _actOnCardAttempt"_s);
        };
    };
    _attemptCharged->setAction(act(1));
    _attemptNotCharged->setAction(act(0));
    _attemptCancel->setAction(act(2));
    _attemptCharged->setVisible(lost);
    _attemptNotCharged->setVisible(lost);
    _attemptCancel->setVisible(!lost);
    for (SmallButton *button : {_attemptNotCharged, _attemptCharged, _attemptCancel})
        button->setDisabledFlag(_busy);
}

QCoro::Task<> PaymentForm::readAttemptTerminal(QString invoiceId)
{
    QPointer<PaymentForm> self(this);
    QString terminal;
    try {
        auto reading = OrderProvider::cardAttemptTerminal(invoiceId);
        terminal = co_await std::move(reading);
    } catch (const std::exception &e) {
        logFailure(u"_readAttemptTerminal"_s, e);
    }
    // The answer is dropped if another attempt has taken the place of this one meanwhile. After a
    // failed read the name stays empty and the line is shown without it.
    if (!self || _attemptId != invoiceId)
        co_return;
    _attemptTerminal = terminal;
    refreshView();
}

QCoro::Task<> PaymentForm::actOnCardAttempt(QString invoiceId, int answer)
{
    if (_busy)
        co_return;
    QPointer<PaymentForm> self(this);
    _busy = true;
    refreshView();
    try {
        // Cancelling goes by the terminal; the two other answers are the cashier's word on a
        // charge whose answer was lost.
        if (answer == 2) {
            auto cancelling = _engine.cancelCardAttempt(invoiceId);
            co_await std::move(cancelling);
        } else {
            auto answering = _engine.answerLostCardAttempt(invoiceId, answer == 1);
            co_await std::move(answering);
        }
    } catch (const std::exception &e) {
        logFailure(u"_actOnCardAttempt"_s, e);
        // Tells the cashier and goes on to the steps below, so the attempt is shown again as it
        // stands.
        if (self)
            failed(e, false);
    }
    if (!self)
        co_return;
    _busy = false;
    // The answer may have turned the attempt into an approved charge or freed the amount. init()
    // picks up such a charge and fills the card field with it, ready to be recorded.
    init(false);
}

} // namespace quelby
