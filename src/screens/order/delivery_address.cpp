/*
 * Shows the delivery addresses of the order's customer as selectable cards, or a form for entering
 * or editing one. Without a customer the form stands directly in the panel, unless the order
 * belongs to an outside channel or courier. Taps on a card go through callbacks to the panel,
 * which either applies the address to the order through the engine or switches to editing. Nearly
 * all display state is derived again in one refresh, which runs on engine and restaurant changes
 * and after each switch of the editing state.
 */
#include "screens/order/delivery_address.h"

#include "helpers/async.h"
#include "orders/order_provider.h"
#include "providers/provider_tree.h"
#include "providers/restaurant_provider.h"
#include "screens/order/delivery_address_form.h"
#include "screens/order/order_failure.h"
#include "widget/follow_language.h"
#include "widget/small_button.h"
#include "widget/snack_bar.h"
#include "widget/theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QTextLayout>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace quelby {

namespace {

constexpr int kTextLines = 2;
const QColor kSelectedFrame {0x2C, 0x5C, 0x5D};
const QColor kPlainText {0x55, 0x5B, 0x59};

// The text cut to at most `lines` lines of that width, the last one ending
// in an ellipsis when the text goes on.
QString elideToLines(const QString &text, const QFont &font, int width, int lines)
{
    // A label without a width yet cannot be broken into lines, so the text stays whole until a
    // later resize.
    if (width <= 0)
        return text;
    QTextLayout layout(text, font);
    layout.beginLayout();
    QString out;
    for (int n = 0; n < lines; ++n) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(width);
        const QString part = text.mid(line.textStart(), line.textLength());
        // The last permitted line is cut only if text remains after it. With 2 lines, a
        // 60-character text and a second line covering characters 20 to 37, 38 is less than 60, so
        // everything from character 20 is elided to one line's width. Eliding the whole remainder,
        // not just the line's own part, is what makes the ellipsis appear.
        if (n == lines - 1 && line.textStart() + line.textLength() < text.size()) {
            const QFontMetrics metrics(font);
            out += metrics.elidedText(text.mid(line.textStart()), Qt::ElideRight, width);
            break;
        }
        out += part;
    }
    layout.endLayout();
    return out;
}

} // namespace

// ---- DeliveryAddressItem

DeliveryAddressItem::DeliveryAddressItem(ProviderTree &providers, Options options, QWidget *parent)
    : QWidget(parent)
    , _providers(providers)
    , _options(std::move(options))
    , _label(Theme::label(QString(), 16, _options.selected ? Theme::text : kPlainText))
{
    setObjectName(u"deliveryAddressItem"_s);
    setCursor(_options.disabled ? Qt::ArrowCursor : Qt::PointingHandCursor);
    // A card without an address gets a single space as its text.
    _text = _options.address ? _options.address->addressString(true) : u" "_s;
    _label->setTextFormat(Qt::PlainText);
    _label->setWordWrap(true);
    _label->setToolTip(QString());
    // Mouse events pass through the label to the card, whose release handler does the selecting.
    _label->setAttribute(Qt::WA_TransparentForMouseEvents);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(16, 12, 16, 12);
    column->setSpacing(8);
    auto *top = new QHBoxLayout;
    top->setSpacing(8);
    top->addWidget(_label, 1);
    if (_options.selected) {
        _check = Theme::label(u"\u2713"_s, 14, Qt::white, QFont::Bold);
        _check->setAlignment(Qt::AlignCenter);
        _check->setFixedSize(22, 22);
        _check->setStyleSheet(u"background: #2C5C5D; border-radius: 11px;"_s);
        top->addWidget(_check, 0, Qt::AlignTop);
    }
    column->addLayout(top);
    if (_options.selected) {
        _edit = new SmallButton({.action =
                                     [this] {
                                         if (!_options.disabled && _options.onEdit)
                                             _options.onEdit(_options.address);
                                     },
            .style = BtnStyle::red,
            .height = 44,
            .disabled = _options.disabled});
        _edit->setObjectName(u"addressEdit"_s);
        column->addWidget(_edit, 0, Qt::AlignLeft);
        // The rate label exists only if a rate was found at construction. A rate that appears
        // later shows up because the panel builds new cards on a restaurant change; the language
        // handler below only rewrites an existing label.
        const QString rate = rateText(_providers, _options.zoneName, _options.courierType);
        if (!rate.isEmpty()) {
            _rate = Theme::label(rate, 15, Theme::text);
            _rate->setObjectName(u"addressRate"_s);
            _rate->setTextFormat(Qt::PlainText);
            _rate->setWordWrap(true);
            _rate->setContentsMargins(10, 6, 10, 6);
            _rate->setStyleSheet(u"background: #E3F9F2; border-radius: 4px;"_s);
            column->addWidget(_rate);
        }
    }
    followLanguage(this, [this] {
        if (_edit)
            _edit->setText(tr("Edit"));
        if (_rate)
            _rate->setText(rateText(_providers, _options.zoneName, _options.courierType));
    });
    fitText();
}

// Empty when there is no delivery configuration or no rate for this zone and courier type. A rate
// named "Center" with time 30, price 5 and currency EUR gives "Center: 30 min(s), 5.00 EUR";
// without a loaded restaurant the currency is left out.
QString DeliveryAddressItem::rateText(
    ProviderTree &providers, const QString &zoneName, CourierType courierType)
{
    const auto &config = providers.restaurant().deliveryConfig();
    if (!config)
        return {};
    const std::optional<PosDeliveryRate> rate = config->getRate(zoneName, courierType);
    if (!rate)
        return {};
    const auto &restaurant = providers.restaurant().restaurant();
    return rate->name + u": "_s + QString::number(rate->deliveryTime) + u' ' + tr("min(s)") + u", "_s
        + QString::number(rate->rate, 'f', 2) + u' ' + (restaurant ? restaurant->currency : QString());
}

// Cuts from the stored full text, not from what the label shows, so words dropped at a narrow
// width return when the card grows.
void DeliveryAddressItem::fitText()
{
    _label->setText(elideToLines(_text, _label->font(), _label->width(), kTextLines));
}

void DeliveryAddressItem::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    fitText();
}

void DeliveryAddressItem::mouseReleaseEvent(QMouseEvent *event)
{
    QWidget::mouseReleaseEvent(event);
    // A release outside the card does not select, so a press can be cancelled by dragging away.
    if (event->button() != Qt::LeftButton || !rect().contains(event->position().toPoint()))
        return;
    if (!_options.disabled && _options.onSelect)
        _options.onSelect(_options.address);
}

void DeliveryAddressItem::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const int frame = _options.selected ? 2 : 1;
    painter.setPen(QPen(_options.selected ? kSelectedFrame : QColor(Qt::white), frame));
    painter.setBrush(Qt::white);
    // The pen is centred on the outline, so the rectangle shrinks by half the pen width: 1 pixel
    // per side for the selected frame of 2, 0.5 for the plain one of 1. Without it the outer half
    // of the frame would be clipped.
    painter.drawRoundedRect(
        QRectF(rect()).adjusted(frame / 2.0, frame / 2.0, -frame / 2.0, -frame / 2.0), 6, 6);
}

// ---- DeliveryAddress

DeliveryAddress::DeliveryAddress(ProviderTree &providers, OrderProvider &engine, QWidget *parent)
    : RoundedBox(Theme::paleGreen, 8, Corners::all, parent)
    , _providers(providers)
    , _engine(engine)
    , _title(Theme::label(QString(), 18, Theme::text, QFont::Bold))
    , _header(new QWidget)
    , _add(new SmallButton({.action = [this] { add(); }, .style = BtnStyle::green}))
    , _formSlot(new QVBoxLayout)
    , _list(new QVBoxLayout)
{
    setObjectName(u"deliveryAddress"_s);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    _add->setObjectName(u"addAddress"_s);
    auto *header = new QHBoxLayout(_header);
    header->setContentsMargins(0, 0, 0, 0);
    header->addWidget(_title, 1);
    header->addWidget(_add);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(12);
    column->addWidget(_header);
    _formSlot->setContentsMargins(0, 0, 0, 0);
    column->addLayout(_formSlot);
    _list->setContentsMargins(0, 0, 0, 0);
    _list->setSpacing(8);
    column->addLayout(_list);

    // An address without delivery zone opens in the form, to get one.
    if (_engine.isDeliveryZoneMissing()) {
        // Editing starts only if the order really has an address; otherwise the panel opens in its
        // normal state.
        _editAddress = _engine.getDeliveryAddress();
        _editing = _editAddress.has_value();
    }
    connect(&_engine, &OrderProvider::changed, this, &DeliveryAddress::refresh);
    // The rate line of the order's address follows the restaurant's delivery
    // settings, which a sync round may bring anew.
    connect(&providers.restaurant(), &RestaurantProvider::changed, this, &DeliveryAddress::refresh);
    followLanguage(this, [this] {
        _add->setText(tr("Add address"));
        refresh();
    });
}

// A closed order is one that is read-only, locked or paid. Its cards and the add button are
// disabled.
bool DeliveryAddress::closed() const
{
    const auto &order = _engine.order();
    return _engine.readOnly() || _engine.locked() || (order && order->status == OrderStatus::paid);
}

DeliveryAddressForm *DeliveryAddress::form() const
{
    return _form.data();
}

QList<DeliveryAddressItem *> DeliveryAddress::items() const
{
    QList<DeliveryAddressItem *> found;
    for (int i = 0; i < _list->count(); ++i) {
        if (auto *item = qobject_cast<DeliveryAddressItem *>(_list->itemAt(i)->widget()))
            found.append(item);
    }
    return found;
}

// Keeps the present form when client and mode are unchanged, since refresh calls this on every
// engine change and a new form would lose what has been typed. The address is read only when a
// form is created. Callbacks are given when editing for a customer; the form for an order without
// a customer has none, as there is no list to return to.
void DeliveryAddress::setForm(QString clientId, std::optional<PosClientAddress> address, bool withCallbacks)
{
    if (_form && _formClient == clientId && _formEditing == withCallbacks)
        return;
    if (_form) {
        // Hidden at once because the deletion waits for the event loop; the old form would
        // otherwise show beside the new one.
        _form->hide();
        _form->deleteLater();
    }
    _formClient = clientId;
    _formEditing = withCallbacks;
    DeliveryAddressForm::Options options {.clientId = std::move(clientId), .address = std::move(address)};
    if (withCallbacks) {
        QPointer<DeliveryAddress> self(this);
        const auto close = [self] {
            if (self)
                self->cancel();
        };
        options.onCancel = close;
        options.onSaved = close;
    }
    _form = new DeliveryAddressForm(_providers, _engine, std::move(options));
    _formSlot->addWidget(_form);
}

void DeliveryAddress::refresh()
{
    const auto &order = _engine.order();
    const QString clientId = order ? order->clientId : QString();
    // True for an order from an external system or one handed to an external courier. It disables
    // adding addresses and suppresses the form when there is no customer.
    const bool outside
        = order && (!order->externalSystem.isEmpty() || order->courierType == CourierType::external);
    const bool isClosed = closed();
    const bool hasCustomer = !clientId.isEmpty();

    _header->setVisible(!(hasCustomer && _editing));
    _title->setText(hasCustomer ? tr("Client's address") : tr("Delivery address"));
    _add->setVisible(hasCustomer && !_editing);
    _add->setDisabledFlag(isClosed || outside);

    const QList<PosClientAddress> &addresses = _engine.addresses();
    // Three cases: no customer and not outside gives the standing form, filled with the engine's
    // first address if there is one; a customer being edited gives the form with callbacks;
    // anything else removes the form. A missing order counts as the first case.
    if (!hasCustomer && !outside) {
        setForm(QString(), addresses.isEmpty() ? std::nullopt : std::optional(addresses.first()), false);
    } else if (hasCustomer && _editing) {
        setForm(clientId, _editAddress, true);
    } else if (_form) {
        _form->hide();
        _form->deleteLater();
        _form = nullptr;
    }

    // Taking an item out of the layout does not delete its widget, so both are disposed of
    // separately. The card is deleted later, not immediately, because this may run inside its own
    // Edit handler, which leads here through edit().
    while (_list->count() > 0) {
        QLayoutItem *item = _list->takeAt(0);
        if (QWidget *w = item->widget()) {
            w->hide();
            w->deleteLater();
        }
        delete item;
    }
    // The list stays empty while a form is on show and for orders without a customer.
    if (!hasCustomer || _editing)
        return;
    QPointer<DeliveryAddress> self(this);
    const DeliveryAddressItem::Callback onEdit = [self](const std::optional<PosClientAddress> &address) {
        if (self)
            self->edit(address);
    };
    const DeliveryAddressItem::Callback onSelect = [self](const std::optional<PosClientAddress> &address) {
        if (self)
            fireAndForget(self->select(address), u"DeliveryAddress _select"_s);
    };
    const CourierType courierType = order ? order->courierType : CourierType::none;
    // A customer without addresses still gets one selected, blank card. Its Edit button passes no
    // address, so the form opens empty, and its rate comes from the zone stored in the order.
    if (addresses.isEmpty()) {
        _list->addWidget(new DeliveryAddressItem(_providers,
            {.selected = true,
                .zoneName = order ? order->deliveryRate : QString(),
                .courierType = courierType,
                .disabled = isClosed,
                .onEdit = onEdit,
                .onSelect = onSelect}));
        return;
    }
    // The order is known to exist here, since a non-empty client id was read from it. Each card
    // takes the zone of its own address but the courier type of the order, and the selected one is
    // matched by the order's two address ids.
    for (const PosClientAddress &address : addresses) {
        _list->addWidget(new DeliveryAddressItem(_providers,
            {.address = address,
                .selected = order && address.isSame(order->clientAddressId, order->clientAddressSid),
                .zoneName = address.deliveryRate,
                .courierType = courierType,
                .disabled = isClosed,
                .onEdit = onEdit,
                .onSelect = onSelect}));
    }
}

// Taps that arrive while an address is being applied are dropped. The panel may be destroyed
// during the wait, so the flag and the snack bar are touched only if it still exists, while a
// failure is reported either way. Nothing is redrawn here; the cards follow the engine's change
// signal.
QCoro::Task<> DeliveryAddress::select(std::optional<PosClientAddress> address)
{
    if (_busy)
        co_return;
    QPointer<DeliveryAddress> self(this);
    _busy = true;
    try {
        auto applying = _engine.applyClientAddressToOrder(std::move(address));
        co_await std::move(applying);
    } catch (const std::exception &e) {
        const QString text = OrderFailure::report(u"DeliveryAddress"_s, u"_select"_s, e);
        if (self) {
            _busy = false;
            SnackBar::open(this, text);
        }
        co_return;
    }
    if (self)
        _busy = false;
}

// The state must be set before refresh, which reads it to choose between form and list. An empty
// address opens a blank form.
void DeliveryAddress::edit(const std::optional<PosClientAddress> &address)
{
    _editing = true;
    _editAddress = address;
    refresh();
}

void DeliveryAddress::add()
{
    _editing = true;
    _editAddress.reset();
    refresh();
}

// Serves the form's cancel and saved callbacks alike: both drop the edited address and bring the
// list back. The form that called is only scheduled for deletion by refresh, so it can finish its
// handler.
void DeliveryAddress::cancel()
{
    _editing = false;
    _editAddress.reset();
    refresh();
}

} // namespace quelby
