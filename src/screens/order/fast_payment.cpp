/*
 * Draws the one-tap payment bar and decides, from the order the engine holds, which of its buttons
 * react. A change of the order or of the restaurant's settings runs refresh(), which sets the look
 * of the card, cash and close buttons; a tap first checks that look. The tap then packs what the
 * confirmation needs into a Confirm value and reaches openConfirm() directly, after the question
 * about unsent lines, or through the PIN gate. The callbacks capture that value and not the bar,
 * so the order of the tap is kept while a question is up.
 */
#include "screens/order/fast_payment.h"

#include "helpers/async.h"
#include "orders/order_provider.h"
#include "providers/provider_tree.h"
#include "providers/restaurant_provider.h"
#include "screens/order/fast_payment_confirm.h"
#include "screens/order/print_button.h"
#include "screens/pin/pass_gate.h"
#include "widget/assets.h"
#include "widget/dialogs.h"
#include "widget/navigator.h"
#include "widget/small_button.h"
#include "widget/theme.h"

#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>

using namespace Qt::StringLiterals;

namespace quelby {

namespace {

// The three title functions are handed to the dialog as functions, so it can ask for the text
// again; as free functions they name their translation context themselves.
QString cardTitle()
{
    return QCoreApplication::translate("quelby::FastPayment", "Pay with card");
}

QString cashTitle()
{
    return QCoreApplication::translate("quelby::FastPayment", "Pay with cash");
}

QString closeTitle()
{
    return QCoreApplication::translate("quelby::FastPayment", "Close without payment");
}

// Whether the acting user (the waiter signed in by PIN, else the session's
// account) is a waiter: the same test as the PIN approval's.
bool waiterActing()
{
    return PassGate::needsApproval(PassGate::kAsk);
}

SmallButton *pictureButton(const QString &picture, std::function<void()> action)
{
    auto *label = Theme::plainLabel();
    label->setAlignment(Qt::AlignCenter);
    label->setPixmap(Assets::pixmap(picture, QSize(40, 32), 1.0, Qt::white));
    // The effect starts at Qt's default opacity of 0.7, so the picture gets its real look only
    // from the first refresh().
    label->setGraphicsEffect(new QGraphicsOpacityEffect(label));
    return new SmallButton(
        {.action = std::move(action), .style = BtnStyle::red, .child = label, .width = 96, .height = 60});
}

void setEnabledLook(SmallButton *button, bool enabled)
{
    button->setDisabledFlag(!enabled);
    // The close button carries text and no opacity effect of this file's making, so for it the
    // flag alone may change.
    if (auto *child = button->findChild<QLabel *>()) {
        if (auto *effect = qobject_cast<QGraphicsOpacityEffect *>(child->graphicsEffect()))
            effect->setOpacity(enabled ? 1.0 : 0.5);
    }
}

} // namespace

FastPayment::FastPayment(AppContext &context, ProviderTree &providers, OrderProvider &engine, QWidget *parent)
    : QWidget(parent)
    , _context(context)
    , _providers(providers)
    , _engine(engine)
    , _card(pictureButton(u"card"_s, [this] { startPayment(PosPaymentMethod::card); }))
    , _cash(pictureButton(u"cash"_s, [this] { startPayment(PosPaymentMethod::cash); }))
    , _print(new PrintButton(context, providers, engine, true))
    , _close(new SmallButton({.text = u"X"_s,
          .action = [this] { startClose(); },
          .style = BtnStyle::red,
          .fontSize = 22,
          .width = 96,
          .height = 60}))
{
    setObjectName(u"fastPayment"_s);
    // A plain QWidget subclass paints a style sheet background only with this attribute; the name
    // selector keeps the colour off the child widgets.
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(u"#fastPayment { background: %1; }"_s.arg(Theme::background.name()));
    setFixedHeight(kHeight);
    _card->setObjectName(u"fastPayCard"_s);
    _cash->setObjectName(u"fastPayCash"_s);
    _close->setObjectName(u"fastPayClose"_s);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(12, 8, 12, 8);
    row->setSpacing(10);
    row->addWidget(_card);
    row->addWidget(_cash);
    row->addWidget(_print);
    row->addStretch(1);
    row->addWidget(_close);
    connect(&engine, &OrderProvider::changed, this, &FastPayment::refresh);
    connect(&providers.restaurant(), &RestaurantProvider::changed, this, &FastPayment::refresh);
    // The signals tell only of later changes, so the state already held is drawn once here.
    refresh();
}

bool FastPayment::payable() const
{
    const auto &order = _engine.order();
    if (!order || order->status == OrderStatus::paid)
        return false;
    if (_engine.externalPaymentBlocked())
        return false;
    if (_engine.readOnly() && order->orderType == 2)
        return false;
    // A split order is paid share by share: one must be selected (0 is none) and its part still be
    // new. With splitPerson 3 and person 2 already settled this gives false, though persons 1 and
    // 3 may still owe.
    if (order->splitPerson > 1) {
        const auto part = _engine.parts().constFind(_engine.person());
        if (_engine.person() == 0 || part == _engine.parts().cend() || part->status != InvoiceStatus::isNew)
            return false;
    }
    return true;
}

qsizetype FastPayment::products() const
{
    const auto &items = _engine.items();
    // Fragment lines do not count, so an order holding nothing else gives 0 and cannot be paid
    // from the bar.
    return std::count_if(items.cbegin(), items.cend(), [](const PosOrderItem &l) { return !l.isFragment; });
}

qsizetype FastPayment::unsent() const
{
    const auto &config = _providers.restaurant().posConfig();
    // Giving 0 where the warning does not apply lets startPayment() decide with one test of the
    // count.
    if (!(config && config->paymentWarnings && waiterActing()))
        return 0;
    const auto &items = _engine.items();
    return std::count_if(items.cbegin(), items.cend(),
        [](const PosOrderItem &l) { return l.statusKitchen == OrderItemStatusKitchen::none; });
}

qint64 FastPayment::person() const
{
    const auto &order = _engine.order();
    return order && order->splitPerson > 1 ? _engine.person() : 0;
}

void FastPayment::refresh()
{
    const auto &config = _providers.restaurant().posConfig();
    const bool forbidden = config && config->forbidWaiterPay && waiterActing();
    const bool open = !_engine.locked() && payable();
    const bool pay = open && products() >= 1 && !forbidden;
    setEnabledLook(_card, pay);
    setEnabledLook(_cash, pay);
    // Closing asks neither for a product nor for the waiter's right to take payment, so an empty
    // order can be closed here; an external one cannot.
    setEnabledLook(_close, open && !_engine.isExternal());
}

void FastPayment::startPayment(PosPaymentMethod method)
{
    // The button's flag holds the outcome of all the rules in refresh(), so they are not worked
    // out a second time here.
    if (_card->options().disabled)
        return;
    Confirm confirm = confirmOf(method == PosPaymentMethod::card ? Kind::card : Kind::cash);
    if (unsent() >= 1) {
        confirmDialog(this, tr("Order has not been sent to the kitchen yet"),
            [confirm] { openConfirm(confirm); },
            {.cancelButtonText = tr("Cancel"), .confirmButtonText = tr("Continue")});
        return;
    }
    openConfirm(confirm);
}

void FastPayment::startClose()
{
    if (_close->options().disabled)
        return;
    const auto &config = _providers.restaurant().posConfig();
    const Confirm confirm = confirmOf(Kind::close);
    PassGate::run(
        this, _context, _providers, config ? config->passCloseOrder : 0, [confirm] { openConfirm(confirm); });
}

FastPayment::Confirm FastPayment::confirmOf(Kind kind)
{
    // A close concerns the whole order, so it carries person 0 even while a share is selected.
    return {.context = &_context,
        .providers = &_providers,
        .engine = &_engine,
        .bar = this,
        .host = Navigator::of(this),
        .kind = kind,
        .person = kind == Kind::close ? 0 : person()};
}

void FastPayment::openConfirm(const Confirm &confirm)
{
    // The bar may have been rebuilt while the question or the PIN was up:
    // the confirmation then opens on the page, for the same order.
    QWidget *where = confirm.bar ? static_cast<QWidget *>(confirm.bar) : confirm.host.data();
    // Only the widgets and the engine are guarded; the context and the provider tree are plain
    // pointers and have to outlive an open question.
    if (!where || !confirm.engine)
        return;
    const bool close = confirm.kind == Kind::close;
    const PosPaymentMethod method = close ? PosPaymentMethod::none
        : confirm.kind == Kind::card      ? PosPaymentMethod::card
                                          : PosPaymentMethod::cash;
    auto *body = new FastPaymentConfirm(
        *confirm.context, *confirm.providers, *confirm.engine, method, close, confirm.person);
    const auto title = close ? &closeTitle : confirm.kind == Kind::card ? &cardTitle : &cashTitle;
    fireAndForget(showFormDialog(where, title(), body, {.titleText = title, .height = close ? 280 : 150}),
        u"FastPayment showFormDialog"_s);
}

} // namespace quelby
