/*
 * Draws the payment method tiles and runs the panel that chooses between them. The panel keeps no
 * copy of the choice: refresh reads it from the order engine and sets texts, visibility and tile
 * flags from it. A tap goes through select, which hands the method to the engine, and the engine's
 * changed signal leads back to refresh. While a choice is being stored, _busy holds off further
 * ones.
 */
#include "screens/payment/payment_method.h"

#include "helpers/async.h"
#include "models/helpers/round_double.h"
#include "orders/order_provider.h"
#include "providers/provider_tree.h"
#include "providers/restaurant_provider.h"
#include "screens/order/order_failure.h"
#include "widget/assets.h"
#include "widget/follow_language.h"
#include "widget/points_line.h"
#include "widget/rounded_box.h"
#include "widget/snack_bar.h"
#include "widget/theme.h"

#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace quelby {

namespace {

constexpr int kTileHeight = 56;
constexpr int kIcon = 26;
constexpr int kBadge = 22;

QString money(double amount, const QString &currency)
{
    // Adding 0.0 turns a negative zero into a positive one and leaves other values as they are; a
    // rounded 12.5 with currency "EUR" then reads "12.50 EUR".
    const double rounded = roundDouble(amount) + 0.0; // never "-0.00"
    const QString number = QString::number(rounded, 'f', 2);
    return currency.isEmpty() ? number : number + u' ' + currency;
}

// A label, a dotted leader and a value on one row.
QWidget *leaderRow(QLabel *label, QLabel *value)
{
    // The row has no parent here; it gets one when the caller adds it to a layout.
    auto *row = new QWidget;
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    layout->addWidget(label);
    // The leader has the only stretch, so it takes the spare width and pushes the value to the
    // right edge.
    layout->addWidget(new PointsLine, 1);
    layout->addWidget(value);
    return row;
}

} // namespace

// --- PaymentMethodItem --------------------------------------------------------

PaymentMethodItem::PaymentMethodItem(Options options, QWidget *parent)
    : QAbstractButton(parent)
    , _options(std::move(options))
{
    setText(_options.text);
    setFont(Theme::font(15, QFont::Bold));
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // Clicks pass through tap(), where the disabled flag is checked. That flag is the tile's own
    // and not Qt's enabled state, so a disabled tile still emits clicked.
    connect(this, &QAbstractButton::clicked, this, &PaymentMethodItem::tap);
}

void PaymentMethodItem::tap()
{
    if (!_options.disabled && _options.onTap)
        _options.onTap();
}

void PaymentMethodItem::setSelected(bool selected)
{
    // refresh() calls this on every change of the order, so an unchanged flag must not cause a
    // repaint.
    if (_options.selected == selected)
        return;
    _options.selected = selected;
    update();
}

void PaymentMethodItem::setDisabledFlag(bool disabled)
{
    if (_options.disabled == disabled)
        return;
    _options.disabled = disabled;
    setCursor(disabled ? Qt::ArrowCursor : Qt::PointingHandCursor);
    update();
}

QSize PaymentMethodItem::sizeHint() const
{
    // Room for the badge is counted even when the tile is not selected, so selecting it does not
    // change its size. A text 60 pixels wide gives 16 + 26 + 12 + 60 + 12 + 22 + 16 = 164, and the
    // height is 64.
    const int textWidth = fontMetrics().horizontalAdvance(text());
    // 8 above: the tile stands a little below what is above it.
    return QSize(16 + kIcon + 12 + textWidth + 12 + kBadge + 16, kTileHeight + 8);
}

QSize PaymentMethodItem::minimumSizeHint() const
{
    return sizeHint();
}

void PaymentMethodItem::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal opacity = _options.disabled ? 0.5 : 1.0;
    // Leaves out the 8 pixels above and 1 more on each side, because the 2-pixel pen is centred on
    // the outline. At a height of 64 the outline runs from 9 to 63 and the painted border from 8
    // to 64, which is kTileHeight.
    const QRectF tile = QRectF(rect()).adjusted(1, 9, -1, -1);
    // An unselected tile gets a white border of the same thickness, so its outer size matches a
    // selected one.
    QColor border = _options.selected ? Theme::main : QColor(Qt::white);
    if (_options.selected)
        border = Theme::withOpacity(Theme::main, opacity);
    p.setPen(QPen(border, 2));
    p.setBrush(Qt::white);
    p.drawRoundedRect(tile, 10, 10);

    const QColor ink = Theme::withOpacity(Qt::black, opacity);
    const QRectF icon(tile.left() + 16, tile.center().y() - kIcon / 2.0, kIcon, kIcon);
    p.drawPixmap(icon.toRect(), Assets::pixmap(_options.icon, QSize(kIcon, kIcon), devicePixelRatioF(), ink));
    p.setPen(ink);
    p.setFont(font());
    // The label ends 46 pixels before the tile's right edge and the badge starts 38 before it,
    // which leaves a gap of 8. In a tile 164 wide the label has 62 pixels for a text of 60.
    const QRectF label(
        icon.right() + 12, tile.top(), tile.right() - icon.right() - 12 - kBadge - 24, tile.height());
    p.drawText(label, Qt::AlignVCenter | Qt::AlignLeft, text());

    if (_options.selected) {
        const QRectF badge(tile.right() - 16 - kBadge, tile.center().y() - kBadge / 2.0, kBadge, kBadge);
        p.setPen(Qt::NoPen);
        p.setBrush(Theme::withOpacity(Theme::main, opacity));
        p.drawEllipse(badge);
        const QRect tick = badge.adjusted(5, 5, -5, -5).toRect();
        p.drawPixmap(tick, Assets::pixmap(u"ok"_s, tick.size(), devicePixelRatioF(), Qt::white));
    }
}

// --- PaymentMethod ------------------------------------------------------------

PaymentMethod::PaymentMethod(ProviderTree &providers, OrderProvider &engine, QWidget *parent)
    : QWidget(parent)
    , _providers(providers)
    , _engine(engine)
    , _heading(Theme::label(QString(), 18, Theme::text))
    , _link(nullptr)
    , _totalLabel(Theme::label(QString(), 15, Theme::text))
    , _totalValue(Theme::label(QString(), 15, Theme::text))
    , _deliveryRow(nullptr)
    , _deliveryLabel(Theme::label(QString(), 15, Theme::text))
    , _deliveryValue(Theme::label(QString(), 15, Theme::text))
    , _cash(nullptr)
    , _card(nullptr)
{
    setObjectName(u"paymentMethod"_s);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    _heading->setFont(Theme::font(18, QFont::Bold));
    _deliveryValue->setFont(Theme::font(15, QFont::Bold));

    auto *link = new QToolButton;
    link->setObjectName(u"paymentMethodLink"_s);
    link->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    link->setIcon(Assets::icon(u"arrow"_s, QSize(14, 14), Theme::red));
    link->setIconSize(QSize(14, 14));
    link->setCursor(Qt::PointingHandCursor);
    link->setFont(Theme::font(15));
    link->setMinimumHeight(44); // finger-sized although it reads as a link
    link->setStyleSheet(
        u"QToolButton { border: none; background: transparent; color: %1; }"_s.arg(Theme::red.name()));
    // The link owns the effect; refresh() finds it again through graphicsEffect() and sets it to
    // half while the panel is closed.
    link->setGraphicsEffect(new QGraphicsOpacityEffect(link));
    connect(link, &QToolButton::clicked, this, [this] {
        // The link stays enabled for Qt even when faded, so the check is made at the click.
        // Choosing none brings both tiles back.
        if (!closed() && !_busy)
            fireAndForget(select(PosPaymentMethod::none), u"PaymentMethod _select"_s);
    });
    _link = link;

    const auto tapOf = [this](PosPaymentMethod method) {
        return [this, method] { fireAndForget(select(method), u"PaymentMethod _select"_s); };
    };
    _cash = new PaymentMethodItem({.icon = u"cash"_s, .onTap = tapOf(PosPaymentMethod::cash)});
    _cash->setObjectName(u"paymentMethodCash"_s);
    _card = new PaymentMethodItem({.icon = u"card"_s, .onTap = tapOf(PosPaymentMethod::card)});
    _card->setObjectName(u"paymentMethodCard"_s);

    auto *box = new RoundedBox(Theme::paleGreen, 12);
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(16, 12, 16, 16);
    column->setSpacing(8);
    column->addWidget(_heading);
    column->addWidget(_link, 0, Qt::AlignLeft);
    column->addWidget(leaderRow(_totalLabel, _totalValue));
    _deliveryRow = leaderRow(_deliveryLabel, _deliveryValue);
    column->addWidget(_deliveryRow);
    column->addWidget(_cash);
    column->addWidget(_card);
    column->addStretch(1);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(box);

    connect(&engine, &OrderProvider::changed, this, &PaymentMethod::refresh);
    connect(&providers.restaurant(), &RestaurantProvider::changed, this, &PaymentMethod::refresh);
    followLanguage(this, [this] {
        _heading->setText(tr("Payment method"));
        _link->setText(tr("Other payment methods"));
        _totalLabel->setText(tr("Order total"));
        _deliveryLabel->setText(tr("Delivery"));
        _cash->setText(tr("Cash"));
        _card->setText(tr("Card"));
        // The width a tile asks for depends on its text, so the layout has to ask again after a
        // change of language.
        _cash->updateGeometry();
        _card->updateGeometry();
    });
    refresh();
}

// For a paid order the first paid invoice decides, ahead of the order's own method: an order
// marked cash whose paid invoice says card gives card. A paid order with no paid invoice falls
// back to the order's method.
std::optional<PosPaymentMethod> PaymentMethod::chosenMethod() const
{
    const auto &order = _engine.order();
    if (!order)
        return std::nullopt;
    if (order->status == OrderStatus::paid) {
        for (const PosInvoice &invoice : _engine.invoices()) {
            if (invoice.status == InvoiceStatus::paid)
                return invoice.paymentMethod;
        }
    }
    return order->paymentMethod;
}

bool PaymentMethod::closed() const
{
    // These two hold even with no order open; the conditions below need one, so without an order
    // and with neither flag set the result is false.
    if (_engine.readOnly() || _engine.locked())
        return true;
    const auto &order = _engine.order();
    return order
        && (order->status == OrderStatus::paid || !order->externalSystem.isEmpty()
            || order->courierType == CourierType::external);
}

void PaymentMethod::refresh()
{
    const auto &order = _engine.order();
    const auto &restaurant = _providers.restaurant().restaurant();
    const QString currency = restaurant ? restaurant->currency : QString();
    const std::optional<PosPaymentMethod> chosen = chosenMethod();
    const bool none = !chosen || *chosen == PosPaymentMethod::none;
    const bool isClosed = closed();

    // Heading and link take turns: the heading asks for a choice, the link takes one back.
    _heading->setVisible(none);
    _link->setVisible(!none);
    if (auto *effect = qobject_cast<QGraphicsOpacityEffect *>(_link->graphicsEffect()))
        effect->setOpacity(isClosed ? 0.5 : 1.0);
    _totalValue->setText(money(_engine.subtotal(), currency));
    _deliveryRow->setVisible(order && order->orderType == 2);
    _deliveryValue->setText(money(order ? order->deliveryPrice : 0, currency));

    // An empty optional equals neither method. With cash chosen the card tile is hidden and the
    // cash tile selected; with no choice, or a method other than these two, both tiles show
    // unselected.
    const bool cash = chosen == PosPaymentMethod::cash;
    const bool card = chosen == PosPaymentMethod::card;
    _cash->setVisible(!card);
    _card->setVisible(!cash);
    _cash->setSelected(cash);
    _card->setSelected(card);
    _cash->setDisabledFlag(isClosed || _busy);
    _card->setDisabledFlag(isClosed || _busy);
}

QCoro::Task<> PaymentMethod::select(PosPaymentMethod method)
{
    if (_busy)
        co_return;
    // Set before the first suspension, so a second tap finds it already true; the refresh then
    // fades the tiles.
    _busy = true;
    refresh();
    // The panel can be destroyed while the engine is storing, so members may be touched after the
    // wait only if this pointer still holds.
    QPointer<PaymentMethod> self(this);
    try {
        auto storing = _engine.applyPaymentMethodToOrder(method);
        co_await std::move(storing);
    } catch (const std::exception &e) {
        // Uses nothing of the panel, so the failure is reported even when the panel is gone; only
        // the snack bar needs it.
        const QString text = OrderFailure::report(u"PaymentMethod"_s, u"_select"_s, e);
        if (self) {
            _busy = false;
            refresh();
            SnackBar::open(this, text);
        }
        co_return;
    }
    if (!self)
        co_return;
    _busy = false;
    // A refresh during the wait still saw _busy set and drew the tiles disabled, so one more is
    // needed to free them.
    refresh();
}

} // namespace quelby
