/*
 * Draws the bottom of the order column: a foldable subtotal breakdown, courier and kitchen
 * buttons, the total, and one main button that either pays or closes. Nothing is computed
 * incrementally: the engine's changed signal, a width change, a language change or a courier
 * choice leads to refresh(), which derives texts, visibility and enabled state from the engine's
 * order anew. Button taps run coroutines through runAction() or close(), which share _busy so that
 * a second one does not start meanwhile. Questions to the staff can outlive the footer, so their
 * answers carry a Confirmed target and fall back to functions that need no footer.
 */
#include "cart_footer.h"

#include "db/database_exception.h"
#include "helpers/async.h"
#include "helpers/log_helper.h"
#include "models/helpers/round_double.h"
#include "orders/order_provider.h"
#include "providers/provider_tree.h"
#include "providers/restaurant_provider.h"
#include "providers/session_provider.h"
#include "screens/network_failure.h"
#include "screens/order/external_order_actions.h"
#include "screens/order/order_actions.h"
#include "screens/order/order_failure.h"
#include "screens/order/print_button.h"
#include "screens/orders/order_action_button.h"
#include "sync/sync_provider.h"
#include "widget/assets.h"
#include "widget/courier_dropdown.h"
#include "widget/dialogs.h"
#include "widget/follow_language.h"
#include "widget/icon_small_button.h"
#include "widget/navigator.h"
#include "widget/navigator_helper.h"
#include "widget/payment_screen_arg.h"
#include "widget/route_names.h"
#include "widget/small_button.h"
#include "widget/snack_bar.h"
#include "widget/theme.h"
#include "widget/wide_watcher.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QToolButton>
#include <QVBoxLayout>

#include <memory>

using namespace Qt::StringLiterals;

namespace quelby {

namespace {

// Fixed two decimals without currency, so 3 gives "3.00"; callers append the currency where they
// want it.
QString money(double v)
{
    return QString::number(v, 'f', 2);
}

// The shortest decimal form with at least one digit after the point.
QString percentText(double v)
{
    // The shortest form drops a trailing ".0", so 12 comes out as "12" and is extended to "12.0",
    // while 7.5 stays "7.5". A result in exponent form is left alone, because appending ".0" after
    // the exponent would make it unreadable.
    QString s = QString::number(v, 'g', QLocale::FloatingPointShortest);
    if (!s.contains(u'.') && !s.contains(u'e'))
        s += u".0"_s;
    return s;
}

// The waiter entry outranks the session: when one is set, its role alone decides and the session's
// role is not looked at. With neither set the answer is false, so waiter restrictions do not
// apply.
bool isWaiterActing()
{
    if (const std::optional<PosUser> &waiter = SessionProvider::waiter())
        return waiter->roleId == Role::waiter;
    if (const std::optional<PosSession> &session = SessionProvider::session())
        return session->roleId == Role::waiter;
    return false;
}

// Starts at the widget itself and climbs the parents to the nearest Navigator, or gives null when
// there is none. Callers look it up at the moment of the tap, since the footer has no parent chain
// to search while it is being built.
Navigator *navigatorOf(QWidget *w)
{
    for (QWidget *p = w; p; p = p->parentWidget()) {
        if (auto *n = qobject_cast<Navigator *>(p))
            return n;
    }
    return nullptr;
}

// A plain widget that acts like a button without a button's look. Qt sends the release to the
// widget that took the press, even if the pointer has left it, so the rect test lets the user
// cancel by dragging off before letting go.
class ClickArea : public QWidget
{
public:
    explicit ClickArea(std::function<void()> tap)
        : _tap(std::move(tap))
    {
        setCursor(Qt::PointingHandCursor);
    }

protected:
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        if (rect().contains(event->position().toPoint()))
            _tap();
    }

private:
    std::function<void()> _tap;
};

// The selected part of a split order, if any.
const PosOrderPart *selectedPart(const OrderProvider &engine)
{
    const auto &order = engine.order();
    // An order split for one person counts as not split, and a person below 1 means that no part
    // is chosen. In both cases callers get null and work with the figures of the whole order.
    if (!order || order->splitPerson <= 1 || engine.person() < 1)
        return nullptr;
    auto it = engine.parts().constFind(engine.person());
    // The pointer leads into the engine's own container, so it is good only until the parts
    // change. Callers look it up again each time and copy what they need before anything
    // asynchronous.
    return it == engine.parts().cend() ? nullptr : &it.value();
}

} // namespace

// --- subtotal ---------------------------------------------------------------

CartSubtotal::CartSubtotal(ProviderTree &providers, OrderProvider &engine, QWidget *parent)
    : QWidget(parent)
    , _providers(providers)
    , _engine(engine)
    , _arrow(Theme::plainLabel())
    , _title(Theme::label(QString(), 15, Theme::text))
    , _body(new QWidget)
    , _rows(new QVBoxLayout(_body))
{
    setObjectName(u"cartSubtotal"_s);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // The whole header is the tap target, not just the arrow, with a minimum height of 44.
    auto *header = new ClickArea([this] { toggle(); });
    header->setMinimumHeight(44);
    auto *row = new QHBoxLayout(header);
    row->setContentsMargins(12, 4, 12, 4);
    row->addWidget(_arrow);
    _title->setWordWrap(true);
    _title->setObjectName(u"subtotalTitle"_s);
    // Lets presses on the text go to the header beneath, which holds the tap handler and sets the
    // hand cursor.
    _title->setAttribute(Qt::WA_TransparentForMouseEvents);
    row->addWidget(_title, 1);
    column->addWidget(header);
    // The left margin indents the rows past the arrow, which takes the header's margin of 12 plus
    // its own 18 pixels.
    _rows->setContentsMargins(40, 0, 12, 4);
    _rows->setSpacing(2);
    column->addWidget(_body);
    followLanguage(this, [this] { refresh(); });
}

// Folding changes the title as well as the rows, hence a full refresh() rather than only showing
// or hiding the body.
void CartSubtotal::toggle()
{
    _expanded = !_expanded;
    refresh();
}

QString CartSubtotal::titleText() const
{
    return _title->text();
}

// Gives each row as "label|value", for instance "Delivery|3.00 EUR" when the currency is EUR. It
// relies on refresh() putting exactly two labels in a row, label first: value() gives null for a
// missing one. The rows exist while folded too, so the result does not depend on _expanded.
QStringList CartSubtotal::rowTexts() const
{
    QStringList out;
    for (QWidget *w : _body->findChildren<QWidget *>(u"subtotalRow"_s, Qt::FindDirectChildrenOnly)) {
        const auto labels = w->findChildren<QLabel *>();
        out.append(labels.value(0)->text() + u'|' + labels.value(1)->text());
    }
    return out;
}

// Rebuilds the breakdown from the engine. Two lists are filled side by side: fragments for the
// one-line folded title and rows for the unfolded table. With a part of a split order selected,
// the amounts come from that part where it has its own.
void CartSubtotal::refresh()
{
    const auto &order = _engine.order();
    _arrow->setPixmap(Assets::pixmap(u"dropdown"_s, QSize(18, 18), devicePixelRatioF()).transformed(
        QTransform().rotate(_expanded ? 0 : -90)));
    // takeAt() hands over the layout item but does not delete its widget, so both are deleted
    // here. Deleting at once, not later, keeps old rows out of rowTexts(), which searches the
    // children of _body. It happens before the order check, so no rows of an earlier order stay
    // behind.
    while (QLayoutItem *item = _rows->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    if (!order)
        return;
    const auto &restaurant = _providers.restaurant().restaurant();
    const QString cur = restaurant ? u' ' + restaurant->currency : QString();
    const PosOrderPart *part = selectedPart(_engine);
    const bool delivery = order->orderType == 2;
    const auto &group = _engine.clientGroup();
    const bool bonusGroup = group && group->discountType == DiscountType::bonus;
    const bool cashbackGroup = group && group->discountType == DiscountType::cashback;
    const double servicePercent = RestaurantProvider::serviceCharge();

    const double subtotal = part ? part->amount : _engine.subtotal();
    QStringList fragments;
    QList<std::pair<QString, QString>> rows;
    // For the whole order the promotional discount stands alone here and the other discount is
    // handled further down. A part shows both as one sum, so a part with discount 2 and promo 1
    // gets a single line of 3.00.
    if (!part) {
        if (_engine.discountsPromo() > 0) {
            fragments << tr("Discount") + u' ' + money(_engine.discountsPromo());
            rows.append({tr("Discount"), money(_engine.discountsPromo()) + cur});
        }
    } else if (part->discount + part->discountPromo > 0) {
        fragments << tr("Discount") + u' ' + money(part->discount + part->discountPromo);
        rows.append({tr("Discount"), money(roundDouble(part->discount + part->discountPromo)) + cur});
    }
    if (delivery) {
        fragments << tr("Delivery") + u' ' + money(order->deliveryPrice);
        rows.append({tr("Delivery"), money(order->deliveryPrice) + cur});
    }
    // The whole order lists each tax with its name and rate; a part carries only one exclusive tax
    // sum and so gets one line without a rate.
    if (!part) {
        for (const PosTaxData &t : _engine.taxData()) {
            fragments << t.name + u' ' + percentText(t.percent) + u'%';
            rows.append({t.name + u", "_s + percentText(t.percent) + u'%', money(t.amount) + cur});
        }
    } else if (part->exclusiveTax > 0) {
        fragments << tr("Taxes");
        rows.append({tr("Taxes"), money(part->exclusiveTax) + cur});
    }
    // The amount belongs to the selected part if there is one, while the percentage shown beside
    // it is the restaurant's rate in both cases.
    const double service = part ? part->serviceCharge : _engine.serviceCharge();
    if ((!part && _engine.serviceCharge() > 0) || (part && _engine.serviceCharge() > 0))
        fragments << tr("Service charge") + u' ' + percentText(servicePercent) + u'%';
    if (service > 0)
        rows.append({tr("Service charge") + u", "_s + percentText(servicePercent) + u'%', money(service) + cur});
    if (bonusGroup) {
        fragments << tr("Discount") + u' ' + percentText(_engine.discountPercent()) + u'%';
        rows.append({tr("Discount") + u", "_s + money(_engine.discountPercent()) + u'%',
            money(part ? part->discount : _engine.discounts()) + cur});
    }
    // Cashback is shown as a percentage only, with no amount, and just for the whole order.
    if (cashbackGroup && !part) {
        fragments << tr("Bonuses") + u' ' + percentText(_engine.cashbackPercent()) + u'%';
        rows.append({tr("Bonuses"), money(_engine.cashbackPercent()) + u" %"_s});
    }
    // The bonus group is left out because its discount already has a line above; without this test
    // it would be listed twice.
    if ((!group || cashbackGroup) && !part && _engine.discounts() > 0) {
        fragments << tr("Discount") + u' ' + money(_engine.discounts());
        rows.append({tr("Discount"), money(_engine.discounts()) + cur});
    }

    // Unfolded, the title holds only the sum, as in "Subtotal: 40.00 EUR". Folded, it carries the
    // fragments and no currency: a subtotal of 40 with delivery of 3 reads "Subtotal 40.00 *
    // Delivery 3.00".
    if (_expanded) {
        _title->setText(tr("Subtotal") + u": "_s + money(subtotal) + cur);
    } else {
        QString title = tr("Subtotal") + u' ' + money(subtotal);
        for (const QString &f : std::as_const(fragments))
            title += u" * "_s + f;
        _title->setText(title);
    }
    _body->setVisible(_expanded);
    // The rows are made even while the body is hidden, and as direct children of _body, which is
    // where rowTexts() looks for them.
    for (const auto &[label, value] : std::as_const(rows)) {
        auto *row = new QWidget(_body);
        row->setObjectName(u"subtotalRow"_s);
        auto *r = new QHBoxLayout(row);
        r->setContentsMargins(0, 0, 0, 0);
        auto *l = Theme::label(label, 15, Theme::text);
        l->setWordWrap(true);
        r->addWidget(l, 1);
        r->addWidget(Theme::label(value, 15, Theme::text), 0, Qt::AlignRight);
        _rows->addWidget(row);
    }
}

// --- footer -----------------------------------------------------------------

// The parts are made inside the footer, in the order they are laid out: a
// part given its parent once built takes its style again with everything in
// it. The pre-bill and pay buttons join the bottom bar after the others.
CartFooter::CartFooter(AppContext &context, ProviderTree &providers, OrderProvider &engine,
    const OrderCalls &calls, QWidget *parent)
    : QWidget(parent)
    , _context(context)
    , _providers(providers)
    , _engine(engine)
    , _calls(calls)
    , _wide(new WideWatcher(this))
    , _addProduct(new IconSmallButton({.prefix = u"+"_s,
                                          .action =
                                              [this] {
                                                  // Looked up on each tap; outside a Navigator the tap
                                                  // does nothing.
                                                  if (Navigator *n = navigatorOf(this))
                                                      n->push(routes::menu);
                                              },
                                          .fontSize = 22,
                                          .height = 50,
                                          .style = IconBtnStyle::red},
          this))
    , _comment(Theme::label(QString(), 15, Theme::text, QFont::Normal, this))
    , _cooked(new SmallButton({.action =
                                      [this] {
                                          // The call may be unset, so it is tested before it is
                                          // handed to runAction(), which would otherwise invoke an
                                          // empty function.
                                          if (_calls.readyOrder)
                                              fireAndForget(runAction(u"_ready"_s, _calls.readyOrder),
                                                  u"CartFooter _ready"_s);
                                      },
                                  .style = BtnStyle::green},
          this))
    , _courierRow(new QWidget(this))
    , _courier(new CourierDropdown(
          {.onChanged = [this](const QString &value) { courierChosen(value); }}, _courierRow))
    , _deliver(new SmallButton({.style = BtnStyle::green}, _courierRow))
    , _delivered(
          new SmallButton({.action =
                                  [this] {
                                      if (_calls.deliveredOrder)
                                          fireAndForget(runAction(u"_delivered"_s, _calls.deliveredOrder),
                                              u"CartFooter _delivered"_s);
                                  },
                              .style = BtnStyle::green},
              this))
    , _externalActions(new QWidget(this))
    , _subtotal(new CartSubtotal(providers, engine, this))
    , _total(Theme::label(QString(), 20, Theme::text, QFont::Medium, this))
    , _externalPaidHint(Theme::label(QString(), 14, Theme::darkGrey, QFont::Normal, this))
    , _bottom(new QWidget(this))
    , _prebill(new PrintButton(context, providers, engine, true))
    // The amount due stays whole beside the other buttons of a narrow column
    // (800 pixels wide): the label shrinks before it loses its end.
    , _main(new SmallButton({.style = BtnStyle::payRed, .smallestFontSize = 16}))
    , _mainCash(nullptr)
{
    // The cash button needs its picture first, so it is made here in the body after being set to
    // null in the initialiser list. It and _main sit side by side in the bar, and refresh() shows
    // one of the two.
    auto *cash = Theme::plainLabel();
    cash->setPixmap(Assets::pixmap(u"cash"_s, QSize(49, 30), devicePixelRatioF(), Qt::white));
    _mainCash = new SmallButton({.style = BtnStyle::payRed, .child = cash, .height = 50});
    _mainCash->setObjectName(u"mainCashButton"_s);
    setObjectName(u"cartFooter"_s);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(8, 4, 8, 0);
    column->setSpacing(6);
    _addProduct->setObjectName(u"addProduct"_s);
    column->addWidget(_addProduct);
    _comment->setObjectName(u"orderComment"_s);
    _comment->setWordWrap(true);
    column->addWidget(_comment);
    _cooked->setObjectName(u"cooked"_s);
    column->addWidget(_cooked);
    auto *courierRow = new QHBoxLayout(_courierRow);
    courierRow->setContentsMargins(0, 0, 0, 0);
    courierRow->addWidget(_courier, 1);
    _deliver->setObjectName(u"deliver"_s);
    courierRow->addWidget(_deliver, 0, Qt::AlignBottom);
    column->addWidget(_courierRow);
    _delivered->setObjectName(u"delivered"_s);
    column->addWidget(_delivered);
    // Left empty here; refresh() finds this layout through layout() and puts the panel of an
    // externally placed order into it.
    auto *externalColumn = new QVBoxLayout(_externalActions);
    externalColumn->setContentsMargins(0, 0, 0, 0);
    column->addWidget(_externalActions);
    column->addWidget(_subtotal);
    _total->setObjectName(u"orderTotal"_s);
    _total->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    column->addWidget(_total);
    _externalPaidHint->setObjectName(u"externalPaidHint"_s);
    _externalPaidHint->setWordWrap(true);
    _externalPaidHint->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    column->addWidget(_externalPaidHint);

    _bottom->setObjectName(u"footerBar"_s);
    auto *bar = new QHBoxLayout(_bottom);
    bar->setContentsMargins(0, 0, 0, 0);
    bar->addWidget(new OrderActions(context, providers, engine, calls, _bottom));
    bar->addWidget(new PrintButton(context, providers, engine, false, _bottom));
    bar->addWidget(_prebill);
    bar->addStretch(1);
    _main->setObjectName(u"mainButton"_s);
    bar->addWidget(_main);
    bar->addWidget(_mainCash);
    column->addWidget(_bottom);

    // Resolves the chosen id to a waiter at the moment of the click. An id that matches no waiter
    // in the current list starts nothing.
    connect(_deliver, &QAbstractButton::clicked, this, [this] {
        if (_busy || _selectedCourier.isEmpty() || !_calls.deliverOrder)
            return;
        for (const PosUser &u : _providers.restaurant().waiters()) {
            if (u.id == _selectedCourier) {
                // Copied because the hand-over runs asynchronously and the waiters' list may be
                // replaced before it has finished.
                const PosUser courier = u;
                fireAndForget(runAction(u"_deliver"_s, [this, courier] { return _calls.deliverOrder(courier); }),
                    u"CartFooter _deliver"_s);
                return;
            }
        }
    });
    // The order's courier is only the starting value. Afterwards the choice changes in
    // courierChosen() and resetCourier(), not in refresh(), so an engine change does not wipe a
    // courier picked but not yet sent off.
    const auto &order = engine.order();
    if (order)
        _selectedCourier = order->courierType == CourierType::external ? CourierDropdown::kExternal : order->courierId;
    connect(&engine, &OrderProvider::changed, this, &CartFooter::refresh);
    connect(_wide, &WideWatcher::wideChanged, this, &CartFooter::refresh);
    // Only the fixed labels are set here; texts that mix words with amounts are written by
    // refresh(), so it has to follow for the language to change everywhere.
    followLanguage(this, [this] {
        _addProduct->setLabel(tr("Add product"));
        _cooked->setText(tr("Cooked"));
        _deliver->setText(tr("Deliver"));
        _delivered->setText(tr("Delivered"));
        refresh();
    });
}

// Sets the state of each control from the engine in one pass, so it can be called at any time and
// repeatedly. Without an order it returns at once and leaves the controls as they are.
void CartFooter::refresh()
{
    const auto &order = _engine.order();
    if (!order)
        return;
    const bool wide = _wide->wide();
    const bool external = _engine.isExternal();
    // An external order falls into one of two kinds: with a named outside system it gets the
    // action panel, and without one it is an order given to an external courier, which keeps the
    // courier row visible.
    const bool outsideSystem = external && !order->externalSystem.isEmpty();
    const bool externalCourier = external && order->externalSystem.isEmpty();
    // Such an order is new both as an order and in the kitchen, so the whole bottom bar and the
    // paid-online hint stay hidden until one of these changes.
    const bool awaiting = external && order->status == OrderStatus::isNew
        && order->statusKitchen == OrderStatusKitchen::isNew;
    const bool split = order->splitPerson > 1;
    const PosOrderPart *part = selectedPart(_engine);
    // Only a part that is still unpaid in this sense can be paid by itself; for a split order with
    // no part chosen this is false too.
    const bool openPart = part && part->status == InvoiceStatus::isNew;
    // The status alone is not enough: a paid order with an amount still due can take more
    // products, as far as the other conditions on that button allow.
    const bool paidInFull = order->status == OrderStatus::paid && _engine.totalDue() <= 0;
    const bool locked = _engine.locked();
    const bool statusPaid = order->status == OrderStatus::paid;

    qsizetype lineCount = 0;
    qsizetype unfinished = 0;
    qsizetype unsent = 0;
    QSet<QString> components;
    for (const PosOrderItem &l : _engine.items()) {
        if (l.statusKitchen == OrderItemStatusKitchen::none)
            ++unsent;
        // Lines that share a component id count as one, with the first of them standing for the
        // group's kitchen status. Three lines of which two have the same id give a lineCount of 2.
        // Lines without an id count one by one.
        if (!l.componentId.isEmpty()) {
            if (components.contains(l.componentId))
                continue;
            components.insert(l.componentId);
        }
        ++lineCount;
        // These four states hold back the "Cooked" button, which needs unfinished to be 0; a line
        // in another state does not.
        switch (l.statusKitchen) {
        case OrderItemStatusKitchen::none:
        case OrderItemStatusKitchen::isNew:
        case OrderItemStatusKitchen::processing:
        case OrderItemStatusKitchen::ready:
            ++unfinished;
            break;
        default:
            break;
        }
    }
    const bool waiter = isWaiterActing();
    const auto &config = _providers.restaurant().posConfig();
    // The ban applies to waiters only, and without a loaded configuration nobody is held back by
    // it.
    const bool payForbidden = waiter && config && config->forbidWaiterPay;
    const auto &delivery = _providers.restaurant().deliveryConfig();
    const bool statusReady = delivery && delivery->statusReady;
    const bool statusDelivered = delivery && delivery->statusDelivered;
    const auto &restaurant = _providers.restaurant().restaurant();
    const bool enableExternalCourier = restaurant && restaurant->enableExternalCourier;
    const QString currency = restaurant ? restaurant->currency : QString();
    const bool isDelivery = order->orderType == 2;

    _addProduct->setVisible(!wide && !external);
    _addProduct->setEnabled(!(_engine.readOnly() || paidInFull || locked || split));
    _comment->setVisible(!order->comment.isEmpty());
    _comment->setText(tr("Comment") + u' ' + order->comment);
    _cooked->setVisible(order->actionReady(statusReady, false) && lineCount > 0 && !external && unfinished == 0);
    _cooked->setDisabledFlag(locked);
    // The row may show before the order can be handed over, namely while the kitchen is processing
    // and external couriers are enabled. Then a courier can be picked, but "Deliver" stays
    // disabled because deliverAction is false.
    const bool deliverAction = order->actionDeliver(statusReady);
    const bool courierShown = isDelivery
        && (deliverAction || (enableExternalCourier && order->statusKitchen == OrderStatusKitchen::processing))
        && lineCount > 0 && (!external || externalCourier);
    _courierRow->setVisible(courierShown);
    if (courierShown) {
        _courier->setRestaurantData({.waiters = _providers.restaurant().waiters(),
            .deliveryConfig = delivery,
            .restaurantId = order->restaurantId,
            .enableExternalCourier = enableExternalCourier});
        // An order already with an external courier shows that choice whatever was picked here;
        // otherwise the staff's pending choice is shown.
        _courier->setValue(externalCourier ? CourierDropdown::kExternal : _selectedCourier);
    }
    _deliver->setVisible(courierShown && !external);
    _deliver->setDisabledFlag(locked || _selectedCourier.isEmpty() || !deliverAction);
    _delivered->setVisible(isDelivery && statusDelivered && order->statusKitchen == OrderStatusKitchen::delivery
        && lineCount > 0 && !external);
    _delivered->setDisabledFlag(locked);
    // The panel is kept across refreshes and replaced only when the order's id differs, so its
    // loaded state is not lost on each engine change.
    if (outsideSystem && (!_externalPanel || _externalPanel->orderId() != order->id)) {
        // The deletion is deferred because this refresh may have been started by the panel's own
        // loadChanged signal, and deleting the sender inside its signal would crash.
        if (_externalPanel)
            _externalPanel->deleteLater();
        _externalPanel = new ExternalOrderActions(_providers, _engine, _calls);
        connect(_externalPanel, &ExternalOrderActions::loadChanged, this, &CartFooter::refresh);
        _externalActions->layout()->addWidget(_externalPanel);
    }
    _externalActions->setVisible(outsideSystem);
    _subtotal->refresh();
    const double total = part ? part->due : _engine.total();
    _total->setText(tr("Total") + u": "_s + money(total) + u' ' + currency);

    _bottom->setVisible(!awaiting);
    _bottom->setFixedHeight(wide ? 87 : 75);
    _prebill->setVisible(!wide);
    // Decides the meaning of the main button. A paid order is closed; so is an unsplit delivery
    // order that is read-only, even if unpaid. In the remaining cases the button takes payment.
    _isClose = statusPaid || (_engine.readOnly() && isDelivery && !split);
    // Paid online, or not known yet: the channel's answer decides.
    const bool externalBlocked = _engine.externalPaymentBlocked();
    // A failed answer is not waited for: the panel above offers to ask again.
    const bool externalFailed = _externalPanel && _externalPanel->loadError();
    _externalPaidHint->setText(externalFailed
            ? tr("Unable to learn from the channel whether the order was paid online")
            : tr("Waiting for the channel to confirm whether the order was paid online"));
    // The hint concerns only orders from an outside system whose online payment is still
    // undecided; its wording above depends on whether the question failed or is still running.
    _externalPaidHint->setVisible(outsideSystem && !_engine.externalPaidKnown() && !statusPaid && !awaiting);
    bool disabled = false;
    if (_isClose) {
        _mainHandler = !split || openPart || statusPaid;
        disabled = locked || lineCount == 0 || (split && !openPart && !statusPaid) || externalBlocked;
        _main->setText(tr("Close"));
    } else {
        // A split order has no single bill to pay, so paying needs an open part to be selected.
        // The handler is withheld as well as the button disabled.
        _mainHandler = !payForbidden && !(split && !openPart);
        disabled = payForbidden || locked || lineCount == 0 || (split && !openPart) || externalBlocked;
        // With a part selected the button names that part's due, matching the bill that pay()
        // passes on: if part 2 owes 15, it shows "Pay 15.00" and the currency.
        const double due = part ? part->due : _engine.totalDue();
        _main->setText(tr("Pay") + u' ' + money(due) + u' ' + currency);
    }
    // In a narrow window "Pay" shows only the cash picture.
    const bool cashOnly = !wide && !_isClose;
    // The disabled flag is set on the visible button only. When the width changes the other one
    // appears, and the refresh tied to wideChanged sets its flag.
    SmallButton *shown = cashOnly ? _mainCash : _main;
    _main->setVisible(!cashOnly);
    _mainCash->setVisible(cashOnly);
    // The cash button has only a picture, so it borrows the text of the hidden button for screen
    // readers.
    _mainCash->setAccessibleName(_main->text());
    shown->setDisabledFlag(disabled);
    // The choice between closing and paying is read from _isClose at the tap. An empty function
    // stands for no action.
    const std::function<void()> action = _mainHandler ? std::function<void()>([this] {
        if (_isClose)
            fireAndForget(close(false), u"CartFooter _close"_s);
        else
            pay();
    })
                                                      : std::function<void()>();
    _main->setAction(action);
    _mainCash->setAction(action);
    _main->setFixedHeight(wide ? 60 : 50);
    _mainCash->setFixedHeight(50);
    _main->setFont(Theme::font(wide ? 26 : 24));
    _main->setSizePolicy(wide ? QSizePolicy::Expanding : QSizePolicy::Preferred, QSizePolicy::Fixed);
}

// Uses isHidden(), which tells whether the button itself was hidden, so the answer is right even
// while the footer or its window is not on screen.
SmallButton *CartFooter::mainButton() const
{
    return _mainCash->isHidden() ? _main : _mainCash;
}

// Only opens the payment screen; no payment is made here. A waiter is first warned about unsent
// lines if the configuration asks for it, and the screen opens once the question is confirmed.
void CartFooter::pay()
{
    const auto &order = _engine.order();
    if (!order)
        return;
    const auto &config = _providers.restaurant().posConfig();
    const bool warn = isWaiterActing() && config && config->paymentWarnings;
    const auto &items = _engine.items();
    const bool unsent = std::any_of(items.cbegin(), items.cend(),
        [](const PosOrderItem &l) { return l.statusKitchen == OrderItemStatusKitchen::none; });
    // The bill chosen in the split view is the one paid, not the whole order.
    const PosOrderPart *part = selectedPart(_engine);
    // The values are copied at the tap, so the bill stays the same while the warning is open.
    // Person 0 stands for the whole order.
    const PaymentScreenArg arg {.orderId = order->id, .tableId = order->tableId, .part = part ? part->person : 0};
    // The warning may be answered after the footer has been destroyed; the callback then does
    // nothing.
    QPointer<CartFooter> self(this);
    const auto open = [self, arg] {
        if (!self)
            return;
        if (Navigator *n = navigatorOf(self))
            n->push(routes::payment, arg);
    };
    if (warn && unsent) {
        confirmDialog(this, tr("Order has not been sent to the kitchen yet"), open,
            {.cancelButtonText = tr("Cancel"), .confirmButtonText = tr("Continue")});
        return;
    }
    open();
}

// Runs twice when a question is needed: the first call with false only asks and ends, and the
// answer starts a second with true, which does the closing. Both calls go through the _busy and
// order checks.
QCoro::Task<> CartFooter::close(bool confirmed)
{
    if (_busy)
        co_return;
    const auto &order = _engine.order();
    if (!order)
        co_return;
    qsizetype unfinished = 0;
    for (const PosOrderItem &l : _engine.items()) {
        if (l.statusKitchen == OrderItemStatusKitchen::none || l.statusKitchen == OrderItemStatusKitchen::isNew
            || l.statusKitchen == OrderItemStatusKitchen::processing
            || l.statusKitchen == OrderItemStatusKitchen::ready)
            ++unfinished;
    }
    // Asks only for a paid delivery order that is not external and is either not finished in the
    // kitchen or has no courier. A fully cooked one with an empty courier id still asks.
    const bool ask = order->orderType == 2 && order->status == OrderStatus::paid && !_engine.isExternal()
        && (unfinished > 0 || order->courierId.isEmpty());
    QPointer<CartFooter> self(this);
    if (ask && !confirmed) {
        // Confirmed, the close is carried out for this order with the
        // engine's calls, whether or not the footer was rebuilt meanwhile.
        const Confirmed target = confirmedTarget();
        confirmDialog(this, tr("Are you sure you want to close this order? It will be removed from the list of orders."),
            [self, target] {
                if (self)
                    fireAndForget(self->close(true), u"CartFooter _close"_s);
                else
                    fireAndForget(closeConfirmed(target), u"CartFooter _close"_s);
            },
            {.cancelButtonText = tr("Cancel"), .confirmButtonText = tr("Continue")});
        co_return;
    }
    if (!_calls.closeOrder) {
        logi(u"CartFooter _close: closing orders is not available"_s);
        co_return;
    }
    // Reset only on failure, so that the staff can try again. After success it stays set while the
    // footer is being navigated away from, and a further tap cannot close twice.
    _busy = true;
    try {
        QCoro::Task<> closing = _calls.closeOrder();
        co_await closing;
    } catch (const DatabaseException &e) {
        loge(u"CartFooter _close DatabaseException"_s, e);
        if (self) {
            _busy = false;
            SnackBar::open(this, tr("An error occured while recieving data"));
        }
        co_return;
    } catch (const std::exception &e) {
        // The report is made before the check on self, so the failure is logged even if the footer
        // went away during the call.
        const QString text = OrderFailure::report(u"CartFooter"_s, u"_close"_s, e);
        if (self) {
            _busy = false;
            SnackBar::open(this, text);
        }
        co_return;
    }
    // The footer may have been destroyed while the call was suspended, so no member may be touched
    // before this check.
    if (!self)
        co_return;
    // The navigation comes last because the steps before it still use the footer's engine and
    // calls.
    fireAndForget(_engine.clearOrderLock(), u"CartFooter clearOrderLock"_s);
    if (_calls.refreshOrders)
        _calls.refreshOrders(OrderListRefresh::closing);
    fireAndForget(NavigatorHelper::clearStackAndGo(this, routes::orders), u"CartFooter _close"_s);
}

// Picking a waiter only records the choice, and the "Deliver" button does the sending. Picking the
// external service goes straight to a question, and cancelling it puts the order's own courier
// back.
void CartFooter::courierChosen(const QString &value)
{
    _selectedCourier = value;
    refresh();
    if (value != CourierDropdown::kExternal)
        return;
    // Handing the order to the outside service sends it away: asked first.
    QPointer<CartFooter> self(this);
    // Taken before the question is shown, so the answer is tied to the order that was open then
    // and not to whatever the engine holds later.
    const Confirmed target = confirmedTarget();
    confirmDialog(this, tr("Are you sure you want to send the order to an external courier provider?"),
        [self, target] {
            if (self)
                fireAndForget(self->sendToExternal(), u"CartFooter _sendToExternal"_s);
            else
                fireAndForget(sendConfirmed(target), u"CartFooter _sendToExternal"_s);
        },
        {.cancelButtonText = tr("Cancel"),
            .cancelCallback =
                [self] {
                    if (self)
                        self->resetCourier();
                },
            .confirmButtonText = tr("Continue")});
}

// Gathers what is needed to act without the footer. With no order open the id is empty, and
// runConfirmed() then refuses to act unless the engine holds an order with that same id.
CartFooter::Confirmed CartFooter::confirmedTarget() const
{
    const auto &order = _engine.order();
    return {.calls = _calls,
        .engine = &_engine,
        .host = Navigator::of(this),
        .orderId = order ? order->id : QString()};
}

// Does for a vanished footer what runAction() does for a living one, but without _busy and with a
// result: true only if the call ran and threw nothing. The arguments are taken by value because
// the coroutine can outlive its caller.
QCoro::Task<bool> CartFooter::runConfirmed(
    Confirmed target, QString name, std::function<QCoro::Task<>()> call)
{
    // The engine's calls act on the order it holds: only the order the
    // question was about is acted on.
    if (!target.engine || !target.engine->order() || target.engine->order()->id != target.orderId || !call) {
        // An unset call ends here too, for instance when sendConfirmed() has no hand-over function
        // to wrap.
        logi(u"CartFooter "_s + name + u": the order asked about is no longer open"_s);
        co_return false;
    }
    QString failure;
    try {
        QCoro::Task<> running = call();
        co_await running;
    } catch (const DatabaseException &e) {
        loge(u"CartFooter "_s + name + u" DatabaseException"_s, e);
        failure = tr("An error occured while recieving data");
    } catch (const std::exception &e) {
        failure = OrderFailure::report(u"CartFooter"_s, name, e);
    }
    // The text doubles as the mark of failure, so a handler that leaves it empty would have the
    // call count as successful.
    if (failure.isEmpty())
        co_return true;
    if (target.host)
        SnackBar::open(target.host, failure);
    co_return false;
}

// The ending of close() for a footer that is gone: lock, order list, then navigation, and none of
// them if the call failed or was refused. The engine and host are tested again because they too
// may disappear during the wait.
QCoro::Task<> CartFooter::closeConfirmed(Confirmed target)
{
    QCoro::Task<bool> running = runConfirmed(target, u"_close"_s, target.calls.closeOrder);
    if (!co_await std::move(running))
        co_return;
    if (target.engine)
        fireAndForget(target.engine->clearOrderLock(), u"CartFooter clearOrderLock"_s);
    if (target.calls.refreshOrders)
        target.calls.refreshOrders(OrderListRefresh::closing);
    if (target.host)
        fireAndForget(NavigatorHelper::clearStackAndGo(target.host, routes::orders), u"CartFooter _close"_s);
}

namespace {

// The hand-over, kept for the footer: whether the order was handed over,
// and whether that is unconfirmed. One without a readable answer may have
// booked the service's courier: the engine keeps the order as handed over
// and it is no failure here; the caller tells the staff so. Takes what it
// uses by value.
QCoro::Task<> sendAndNote(
    std::function<QCoro::Task<bool>()> send, std::shared_ptr<bool> sent, std::shared_ptr<bool> unconfirmed)
{
    bool mayHaveHappened = false;
    try {
        // An answer without an exception is stored as it is, so false means the service replied
        // but did not take the order.
        auto sending = send();
        *sent = co_await std::move(sending);
    } catch (const std::exception &e) {
        // Failures that cannot have reached the service go on with their type intact, so the
        // caller's separate handler for DatabaseException still matches. *sent then stays false.
        if (!NetworkFailure::mayHaveArrived(e))
            throw;
        mayHaveHappened = true;
    }
    if (mayHaveHappened) {
        logi(u"CartFooter _sendToExternal: the hand-over may have happened"_s);
        *sent = true;
        *unconfirmed = true;
    }
}

} // namespace

// The hand-over for a footer that is gone. There is no courier choice to put back here, so only
// the order list and the notice to the staff remain.
QCoro::Task<> CartFooter::sendConfirmed(Confirmed target)
{
    std::function<QCoro::Task<>()> send;
    // runConfirmed() takes a call without a result, so the outcome travels through these shared
    // flags. Sharing keeps them alive for as long as the coroutine that writes them or this one
    // needs them.
    auto sent = std::make_shared<bool>(false);
    auto unconfirmed = std::make_shared<bool>(false);
    if (target.calls.sendToExternal) {
        send = [sendToExternal = target.calls.sendToExternal, sent, unconfirmed] {
            return sendAndNote(sendToExternal, sent, unconfirmed);
        };
    }
    QCoro::Task<bool> running = runConfirmed(target, u"_sendToExternal"_s, send);
    // An unconfirmed hand-over counts as success here, since sendAndNote() swallows that
    // exception. The list is therefore refreshed and the notice below is shown as well.
    if (co_await std::move(running) && target.calls.refreshOrders)
        target.calls.refreshOrders(OrderListRefresh::afterChange);
    if (*unconfirmed && target.host)
        NetworkFailure::tellMayHaveHappened(target.host, &OrderActionButton::handOverUnconfirmedText);
}

// Drops the staff's unsent choice in favour of the courier stored with the order, and refreshes so
// that the dropdown and the "Deliver" button follow.
void CartFooter::resetCourier()
{
    const auto &order = _engine.order();
    _selectedCourier = order ? order->courierId : QString();
    refresh();
}

QCoro::Task<> CartFooter::sendToExternal()
{
    if (_busy)
        co_return;
    if (!_calls.sendToExternal) {
        logi(u"CartFooter _sendToExternal: the hand-over is not available"_s);
        resetCourier();
        co_return;
    }
    QPointer<CartFooter> self(this);
    // Fetched before the wait, while the footer surely exists, so that the notice below has
    // somewhere to appear if the footer is gone by then.
    const QPointer<QWidget> host = Navigator::of(this);
    auto sent = std::make_shared<bool>(false);
    auto unconfirmed = std::make_shared<bool>(false);
    // The lambda holds copies and no pointer to the footer, so the hand-over can finish without
    // it. runAction() deals with _busy and error messages but returns nothing, which is why the
    // flags are needed.
    auto running = runAction(u"_sendToExternal"_s,
        [send = _calls.sendToExternal, sent, unconfirmed] { return sendAndNote(send, sent, unconfirmed); });
    co_await std::move(running);
    // Without a connection nothing was handed over: the order keeps its courier.
    if (self && !*sent)
        resetCourier();
    // Either the footer or, failing that, its former navigator shows the notice; if both are gone
    // it is dropped.
    if (*unconfirmed) {
        if (QWidget *where = self ? static_cast<QWidget *>(self) : host.data())
            NetworkFailure::tellMayHaveHappened(where, &OrderActionButton::handOverUnconfirmedText);
    }
}

// Common path of the cooked, deliver, delivered and external hand-over actions. While one runs,
// further ones are ignored silently. The arguments are taken by value because they must survive
// the suspension.
QCoro::Task<> CartFooter::runAction(QString name, std::function<QCoro::Task<>()> call)
{
    if (_busy)
        co_return;
    QPointer<CartFooter> self(this);
    _busy = true;
    try {
        QCoro::Task<> running = call();
        co_await running;
    } catch (const DatabaseException &e) {
        // Logging comes before the check on self, so a failure leaves a trace even when nobody is
        // left to be told.
        loge(u"CartFooter "_s + name + u" DatabaseException"_s, e);
        if (self) {
            _busy = false;
            SnackBar::open(this, tr("An error occured while recieving data"));
        }
        co_return;
    } catch (const std::exception &e) {
        const QString text = OrderFailure::report(u"CartFooter"_s, name, e);
        if (self) {
            _busy = false;
            SnackBar::open(this, text);
        }
        co_return;
    }
    // When the footer is gone the result is not followed up here; _busy and the calls belong to it
    // and must not be touched.
    if (!self)
        co_return;
    _busy = false;
    if (_calls.refreshOrders)
        _calls.refreshOrders(OrderListRefresh::afterChange);
    refresh();
}

} // namespace quelby
