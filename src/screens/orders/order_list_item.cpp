#include "screens/orders/order_list_item.h"

#include "providers/provider_tree.h"
#include "providers/restaurant_provider.h"
#include "screens/orders/order_action_button.h"
#include "screens/orders/order_delivery_time.h"
#include "screens/orders/order_list_header.h"
#include "screens/orders/order_status_box.h"
#include "screens/orders/order_time.h"
#include "widget/assets.h"
#include "widget/channel_logo.h"
#include "widget/follow_language.h"
#include "widget/theme.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QSpacerItem>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace quelby {

namespace {

constexpr qint64 kPickup = 1;
constexpr qint64 kDelivery = 2;
constexpr int kIconSize = 22;
// Widest a channel's name is shown; a longer one is cut.
constexpr int kChannelRoom = 120;
// Longest a table's or a customer's name is shown in a row.
constexpr qsizetype kMaxName = 100;

// An order of an outside channel: its channel, not this till, says when it
// is ready to pay. An order of this restaurant handed to the outside courier
// service is still this restaurant's and keeps its own ready-to-pay flag.
bool fromOutside(const PosOrder &order)
{
    return !order.externalSystem.isEmpty();
}

QWidget *cellBox(QWidget *parent)
{
    auto *box = new QWidget(parent);
    auto *layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setAlignment(Qt::AlignVCenter);
    box->setAttribute(Qt::WA_TransparentForMouseEvents, false);
    return box;
}

} // namespace

OrderListItem::OrderListItem(ProviderTree &providers, OrderSteps *steps, const Clock &clock,
    const PosOrder &order, OnOpen onOpen, QWidget *parent)
    : QAbstractButton(parent)
    , _providers(providers)
    , _steps(steps)
    , _clock(clock)
    , _order(order)
    , _onOpen(std::move(onOpen))
    , _row(new QHBoxLayout(this))
    , _createdBox(cellBox(this))
    , _deliveryBox(cellBox(this))
    , _statusBox(cellBox(this))
    , _actionBox(cellBox(this))
    , _marker(Theme::plainLabel(this))
    , _channel(Theme::plainLabel(this))
    , _place(Theme::plainLabel(this))
    , _dishLine(Theme::plainLabel(this))
    , _total(Theme::plainLabel(this))
{
    setCursor(Qt::PointingHandCursor);
    setMinimumHeight(kMinHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Minimum);
    _row->setContentsMargins(16, 8, 16, 8);
    _row->setSpacing(12);

    auto *orderCell = new QWidget(this);
    auto *orderColumn = new QVBoxLayout(orderCell);
    orderColumn->setContentsMargins(0, 0, 0, 0);
    orderColumn->setSpacing(2);
    auto *firstLine = new QHBoxLayout;
    firstLine->setSpacing(8);
    _marker->setFixedSize(kIconSize, kIconSize);
    firstLine->addWidget(_marker, 0, Qt::AlignTop);
    // A channel without a picture of ours shows its name in red and bold;
    // set here, with the other labels, so that it holds once the row is
    // shown and styled.
    _channel->setFont(Theme::font(16, QFont::DemiBold));
    Theme::setLabelColor(_channel, Theme::red);
    firstLine->addWidget(_channel, 0, Qt::AlignTop);
    _place->setWordWrap(true);
    _place->setMinimumWidth(1); // a word longer than the cell is cut; it never widens the row
    _place->setTextFormat(Qt::PlainText);
    _place->setFont(Theme::font(16, QFont::DemiBold));
    Theme::setLabelColor(_place, Theme::text);
    firstLine->addWidget(_place, 1);
    orderColumn->addLayout(firstLine);
    _dishLine->setTextFormat(Qt::PlainText);
    _dishLine->setFont(Theme::font(13));
    Theme::setLabelColor(_dishLine, Theme::darkGrey);
    _dishLine->setMinimumWidth(40);
    _dishLine->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    _dishLine->installEventFilter(this);
    orderColumn->addWidget(_dishLine);
    orderColumn->setAlignment(Qt::AlignVCenter);

    _total->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    _total->setFont(Theme::font(16, QFont::DemiBold));
    Theme::setLabelColor(_total, Theme::text);

    _row->addWidget(_createdBox, 1);
    _row->addWidget(_deliveryBox, 1);
    _row->addWidget(orderCell, 4);
    _row->addWidget(_statusBox, 1);
    _row->addWidget(_actionBox, 2);
    _row->addWidget(_total, 1);

    // The status and action columns are as wide as their widest texts need
    // (and as the header's titles), in every row alike: their labels are
    // never cut, and the order cell gives way. A strut holds the width
    // without overriding what the cell's own content needs. The time
    // columns keep their own least widths: a wider window gives the header's
    // titles their room, a narrower one the row's cells.
    QList<QSpacerItem *> struts;
    for (QWidget *box : {_statusBox, _actionBox}) {
        struts.append(new QSpacerItem(0, 0, QSizePolicy::Fixed, QSizePolicy::Minimum));
        box->layout()->addItem(struts.last());
    }
    followLanguage(this, [this, struts] {
        const QList<int> rooms = OrderListHeader::columnRooms();
        struts[0]->changeSize(rooms[3], 0, QSizePolicy::Fixed, QSizePolicy::Minimum);
        struts[1]->changeSize(rooms[4], 0, QSizePolicy::Fixed, QSizePolicy::Minimum);
        _statusBox->layout()->invalidate();
        _actionBox->layout()->invalidate();
    });

    connect(this, &QAbstractButton::clicked, this, &OrderListItem::open);
    // The table and area names, the order types and the currency are the
    // restaurant's: a settings download renames them under a row on screen.
    connect(&providers.restaurant(), &RestaurantProvider::changed, this, &OrderListItem::refreshTexts);
    _wide = true;
    buildWideCells();
    refreshTexts();
    refreshMarker();
}

QSize OrderListItem::sizeHint() const
{
    const QSize hint = QAbstractButton::sizeHint();
    return {hint.width(), qMax(hint.height(), kMinHeight)};
}

void OrderListItem::buildWideCells()
{
    if (_created)
        return;
    _created = new OrderTime(_clock, _order.created, _createdBox);
    _createdBox->layout()->addWidget(_created);
    if (_order.orderType == kPickup || (_order.orderType == kDelivery && !_order.courierId.isEmpty())) {
        _delivery = new OrderDeliveryTime(_clock, _order.deliveryDate, _deliveryBox);
        _deliveryBox->layout()->addWidget(_delivery);
    }
    const bool outside = fromOutside(_order);
    const bool readyToPayTime = _order.status == OrderStatus::isNew && !outside && _order.readyToPay;
    _status = new OrderStatusBox(_clock, _order.status, _order.statusKitchen,
        readyToPayTime ? _order.readyToPayDate : _order.updated, _order.readyToPay && !outside, _statusBox);
    _statusBox->layout()->addWidget(_status);
    _action = new OrderActionButton(_providers, _steps, _order, _actionBox);
    _actionBox->layout()->addWidget(_action);
    _actionBox->layout()->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
}

void OrderListItem::setWide(bool wide)
{
    if (wide == _wide)
        return;
    _wide = wide;
    for (QWidget *w : {_createdBox, _deliveryBox, _statusBox, _actionBox})
        w->setVisible(wide);
    refreshTexts();
}

void OrderListItem::setOrder(const PosOrder &order)
{
    _order = order;
    if (_status)
        _status->setStatus(order.status, order.statusKitchen, order.readyToPay && !fromOutside(order));
    if (_action)
        _action->setOrder(order);
    refreshTexts();
    refreshMarker();
}

void OrderListItem::setAlert(std::optional<OrderItemStatusKitchen> alert)
{
    if (alert == _alert)
        return;
    _alert = alert;
    refreshMarker();
}

void OrderListItem::open()
{
    if (_onOpen)
        _onOpen(_order.id, _order.tableId);
}

QString OrderListItem::shortComment(const QString &comment)
{
    if (comment.size() > 12)
        return comment.left(10) + u"..."_s;
    return comment;
}

void OrderListItem::refreshMarker()
{
    QString icon;
    QColor tint = Theme::grey;
    if (_alert == OrderItemStatusKitchen::ready) {
        icon = u"bell"_s;
        tint = Theme::red;
    } else if (_alert == OrderItemStatusKitchen::cancelled) {
        icon = u"exclamation"_s;
        tint = Theme::red;
    } else if (_order.orderType == kDelivery) {
        icon = u"scooter"_s;
    } else if (_order.orderType == kPickup) {
        icon = u"bag"_s;
    } else {
        icon = u"dine_in"_s;
    }
    if (icon == _markerIcon)
        return;
    _markerIcon = icon;
    _marker->setPixmap(Assets::pixmap(icon, QSize(kIconSize, kIconSize), devicePixelRatioF(), tint));
}

void OrderListItem::refreshTexts()
{
    RestaurantProvider &restaurant = _providers.restaurant();
    // The channel's logo (narrow windows only).
    const bool channel = !_wide && !_order.externalSystem.isEmpty();
    _channel->setVisible(channel);
    if (channel) {
        const QString asset = channelLogoAsset(_order.externalSystem);
        if (!asset.isEmpty()) {
            _channel->setPixmap(Assets::pixmap(asset, QSize(kIconSize * 2, kIconSize), devicePixelRatioF()));
        } else {
            Theme::setElidedText(_channel, _order.externalSystem + u' ', kChannelRoom);
        }
    }

    QStringList parts;
    const bool dineIn = _order.orderType != kPickup && _order.orderType != kDelivery;
    const auto table = restaurant.tableMap().constFind(_order.tableId);
    if (dineIn && !_order.tableId.isEmpty() && table != restaurant.tableMap().constEnd()) {
        const auto area = restaurant.areaMap().constFind(table->areaId);
        parts << Theme::shortText(
            (area != restaurant.areaMap().constEnd() ? area->name + u" - "_s : QString()) + table->name,
            kMaxName);
    } else {
        QString typeName;
        for (const PosOrderType &type : restaurant.orderTypes()) {
            if (type.orderType == _order.orderType) {
                typeName = type.name;
                break;
            }
        }
        if (_order.orderNumber >= 1)
            typeName += u' ' + _order.getNumber();
        parts << typeName.trimmed();
        if (!dineIn && !_order.clientName.isEmpty())
            parts << Theme::shortText(_order.clientName, kMaxName);
    }
    if (!_order.comment.isEmpty())
        parts << shortComment(_order.comment);
    parts.removeAll(QString());
    _place->setText(parts.join(u"  "_s));

    const QString dishes = _order.dishes.isEmpty() ? QString() : _order.getDishes();
    _dishLine->setVisible(!dishes.isEmpty());
    if (dishes != _dishes) {
        _dishes = dishes;
        elideDishes();
    }
    const QString currency = restaurant.restaurant() ? restaurant.restaurant()->currency : QString();
    _total->setText(QString::number(_order.total, 'f', 2) + u' ' + currency);
}

void OrderListItem::elideDishes()
{
    _dishLine->setText(
        _dishLine->fontMetrics().elidedText(_dishes, Qt::ElideRight, qMax(0, _dishLine->width())));
    Theme::setPlainToolTip(_dishLine, _dishes);
}

QString OrderListItem::placeText() const
{
    return _place->text();
}

QString OrderListItem::dishesText() const
{
    return _dishes;
}

QString OrderListItem::totalText() const
{
    return _total->text();
}

QString OrderListItem::channelText() const
{
    return _channel->isHidden() ? QString() : _channel->text();
}

bool OrderListItem::eventFilter(QObject *watched, QEvent *event)
{
    // The dish line is cut to its own width once the layout has set it.
    if (watched == _dishLine && event->type() == QEvent::Resize)
        elideDishes();
    return QAbstractButton::eventFilter(watched, event);
}

void OrderListItem::enterEvent(QEnterEvent *event)
{
    QAbstractButton::enterEvent(event);
    _hover = true;
    update();
}

void OrderListItem::leaveEvent(QEvent *event)
{
    QAbstractButton::leaveEvent(event);
    _hover = false;
    update();
}

void OrderListItem::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), _hover || isDown() ? Theme::paleGreen : QColor(Qt::white));
    painter.fillRect(QRect(0, height() - 1, width(), 1), Theme::background);
}

} // namespace quelby
