/*
 * Draws one order as a clickable row of labels and passes a click on to the history provider.
 * setOrder stores the order and the selection flag, then refresh rebuilds the label texts from
 * them and from the restaurant's tables, areas and order types. The dish names are kept whole in
 * _dishes and cut to the label's width again when that label is resized. Selection is painted
 * behind the labels, so it needs a repaint as well as new texts.
 */
#include "screens/history/history_list_item.h"

#include "providers/history_provider.h"
#include "providers/provider_tree.h"
#include "providers/restaurant_provider.h"
#include "widget/assets.h"
#include "widget/channel_logo.h"
#include "widget/theme.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace quelby {

namespace {

const QColor kSelectedDishes {0x84, 0xAA, 0x9F};
const QColor kDishes {0xB9, 0xBE, 0xBD};
constexpr qint64 kPickup = 1;
constexpr qint64 kDelivery = 2;
// Widest a channel's name is shown; a longer one is cut.
constexpr int kChannelRoom = 160;

} // namespace

HistoryListItem::HistoryListItem(ProviderTree &providers, HistoryProvider &history, QWidget *parent)
    : QAbstractButton(parent)
    , _providers(providers)
    , _head(Theme::plainLabel(this))
    , _channel(Theme::plainLabel(this))
    , _status(Theme::plainLabel(this))
    , _total(Theme::plainLabel(this))
    , _dishLine(Theme::plainLabel(this))
{
    setCursor(Qt::PointingHandCursor);
    setMinimumHeight(kMinHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Minimum);
    // Lets presses on the labels go straight to the button beneath them, so the whole row acts as
    // one click target.
    for (QLabel *label : {_head, _channel, _status, _total, _dishLine})
        label->setAttribute(Qt::WA_TransparentForMouseEvents);
    _head->setWordWrap(true);
    _head->setTextFormat(Qt::RichText);
    _head->setFont(Theme::font(16));
    _status->setFont(Theme::font(13));
    _status->setAlignment(Qt::AlignRight);
    _total->setFont(Theme::font(16, QFont::DemiBold));
    _total->setAlignment(Qt::AlignRight);
    _dishLine->setFont(Theme::font(13));
    // With the width ignored, a long dish line cannot stretch the row; the layout sets the width
    // and elideDishes fits the text to it.
    _dishLine->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    _dishLine->installEventFilter(this);
    for (QLabel *label : {_head, _status, _total})
        Theme::setLabelColor(label, Theme::text);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(12, 8, 12, 8);
    column->setSpacing(2);
    auto *top = new QHBoxLayout;
    top->setSpacing(8);
    top->addWidget(_head, 1);
    top->addWidget(_channel, 0, Qt::AlignTop);
    auto *right = new QVBoxLayout;
    right->setSpacing(0);
    right->addWidget(_status);
    right->addWidget(_total);
    top->addLayout(right);
    column->addLayout(top);
    column->addWidget(_dishLine);
    // The id is read at the time of the click, so a row given another order by setOrder selects
    // that newer one. The history provider is held by reference and has to outlive the row.
    connect(this, &QAbstractButton::clicked, this, [this, &history] { history.setSelected(_order.id); });
}

QString HistoryListItem::statusText(OrderStatus status)
{
    switch (status) {
    case OrderStatus::paid:
        return tr("Paid");
    case OrderStatus::removed:
        return tr("Closed without payment");
    case OrderStatus::canceled:
        return tr("Canceled");
    default:
        return {};
    }
}

void HistoryListItem::setOrder(const PosOrder &order, bool selected)
{
    _order = order;
    _selected = selected;
    refresh();
    // The background depends on _selected, and a change of label texts alone does not promise that
    // the row itself is painted again.
    update();
}

// A table order reads like "Terrace Table 5", from the area's name and the table's number. Pick-up
// and delivery orders, and table orders whose table is unknown, fall back to the name of their
// order type, or to nothing when no type matches.
QString HistoryListItem::placeText() const
{
    const RestaurantProvider &restaurant = _providers.restaurant();
    const bool dineIn = _order.orderType != kPickup && _order.orderType != kDelivery;
    const auto table = restaurant.tableMap().constFind(_order.tableId);
    if (dineIn && table != restaurant.tableMap().constEnd()) {
        const auto area = restaurant.areaMap().constFind(table->areaId);
        const QString areaName = area != restaurant.areaMap().constEnd() ? area->name : QString();
        return areaName + u' ' + tr("Table") + u' ' + QString::number(table->num);
    }
    for (const PosOrderType &type : _providers.restaurant().orderTypes()) {
        if (type.orderType == _order.orderType)
            return type.name;
    }
    return {};
}

void HistoryListItem::refresh()
{
    // The label takes HTML for the bold part, so the rest is escaped: a code such as "A<1" shows
    // as text and is not read as a tag.
    _head->setText(u"<b>#"_s + _order.code.toHtmlEscaped() + u" </b>"_s + placeText().toHtmlEscaped());
    const bool channel = !_order.externalSystem.isEmpty();
    _channel->setVisible(channel);
    if (channel) {
        // The logo comes from the program's own pictures by a fixed list of
        // channel names; any other name shows as red text.
        const QString asset = channelLogoAsset(_order.externalSystem);
        if (!asset.isEmpty()) {
            // A pixmap clears the label's text, so channelText returns an empty string for a
            // channel shown by its logo.
            _channel->setPixmap(Assets::pixmap(asset, QSize(48, 24), devicePixelRatioF()));
        } else {
            _channel->setFont(Theme::font(14, QFont::DemiBold));
            Theme::setElidedText(_channel, _order.externalSystem, kChannelRoom);
            Theme::setLabelColor(_channel, Theme::red);
        }
    }
    const QString status = statusText(_order.status);
    _status->setText(status);
    _status->setVisible(!status.isEmpty());
    const auto &place = _providers.restaurant().restaurant();
    _total->setText(QString::number(_order.total, 'f', 2) + u' ' + (place ? place->currency : QString()));
    _dishes = _order.dishes.isEmpty() ? QString() : _order.getDishes();
    _dishLine->setVisible(!_dishes.isEmpty());
    Theme::setLabelColor(_dishLine, _selected ? kSelectedDishes : kDishes);
    elideDishes();
}

void HistoryListItem::elideDishes()
{
    _dishLine->setText(_dishLine->fontMetrics().elidedText(_dishes, Qt::ElideRight, qMax(0, _dishLine->width())));
}

QString HistoryListItem::headText() const
{
    return u'#' + _order.code + u' ' + placeText();
}

QString HistoryListItem::channelText() const
{
    // isHidden tells whether the label itself was hidden; isVisible would also be false while the
    // row's window is not shown yet.
    return _channel->isHidden() ? QString() : _channel->text();
}

QString HistoryListItem::statusShown() const
{
    return _status->isHidden() ? QString() : _status->text();
}

QString HistoryListItem::totalText() const
{
    return _total->text();
}

QSize HistoryListItem::sizeHint() const
{
    return layout() ? layout()->sizeHint().expandedTo(QSize(0, kMinHeight)) : QSize(200, kMinHeight);
}

void HistoryListItem::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    if (_selected)
        painter.fillRect(rect(), Theme::lightGreen);
    painter.setPen(Theme::withOpacity(Theme::greenBorder, 0.4));
    painter.drawLine(rect().bottomLeft(), rect().bottomRight());
}

bool HistoryListItem::eventFilter(QObject *watched, QEvent *event)
{
    // The label's width changes when the layout places it, so the cut is redone on its own Resize
    // event. The event still goes on to the base class.
    if (watched == _dishLine && event->type() == QEvent::Resize)
        elideDishes();
    return QAbstractButton::eventFilter(watched, event);
}

void HistoryListItem::changeEvent(QEvent *event)
{
    QAbstractButton::changeEvent(event);
    if (event->type() == QEvent::LanguageChange)
        refresh();
}

} // namespace quelby
