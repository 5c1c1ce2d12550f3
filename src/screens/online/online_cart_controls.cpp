/*
 * Builds the widgets that draw an online order: the title bar, the cart rows, the swipe wrapper
 * around a row, and the delivery and payment blocks. A line or option row holds its own copy of
 * the order item and reports a tap through a callback, but does not change the count itself. The
 * owner updates the cart and calls the row's show() again, which refreshes the copy, the texts and
 * the pictures together. Captions that depend on the language are set inside followLanguage
 * callbacks, while amounts are formatted once with the currency text given.
 */
#include "screens/online/online_cart_controls.h"

#include "providers/provider_tree.h"
#include "screens/online/online_cart.h"
#include "screens/online/online_controls.h"
#include "widget/assets.h"
#include "widget/bar_back_button.h"
#include "widget/channel_logo.h"
#include "widget/follow_language.h"
#include "widget/navigator.h"
#include "widget/notification_box.h"
#include "widget/shift_status.h"
#include "widget/sync_status_box.h"
#include "widget/theme.h"
#include "widget/touch_target.h"
#include "widget/wide_watcher.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace quelby {

namespace {

const QColor kOptionColor(0x0E, 0x36, 0x40);
const QColor kOptionGrey(0x9A, 0xAC, 0xB0);
// Fixed, so a count growing from 9 to 10 does not shift the plus button or the title.
constexpr int kQuantityWidth = 32;
// Widest the bar shows a table's name and a channel's; longer ones are cut.
constexpr int kTitleRoom = 220;
constexpr int kChannelRoom = 120;
// Minus, count and plus side by side, each button a finger's size.
constexpr int kButtonsWidth = 2 * kTouchTarget + kQuantityWidth;
// The first line of a row's texts stands level with the buttons' middle.
constexpr int kTextTop = (kTouchTarget - 24) / 2;

// The button comes without a parent; the layout it is added to gives it one. It is also the
// context of its own connection, so the callback is dropped when the button is destroyed. With an
// empty picture it still takes its full square.
QToolButton *rowButton(const QString &picture, std::function<void()> onTap)
{
    auto *button = new QToolButton;
    button->setAutoRaise(true);
    button->setFixedSize(kTouchTarget, kTouchTarget);
    button->setIconSize(QSize(24, 24));
    // A tap on a row button leaves the keyboard focus where it was.
    button->setFocusPolicy(Qt::NoFocus);
    if (!picture.isEmpty())
        button->setIcon(Assets::icon(picture, QSize(24, 24)));
    QObject::connect(button, &QToolButton::clicked, button, std::move(onTap));
    return button;
}

// Ignored drops the text's own width from the layout's reckoning, so a long name wraps inside the
// room left over instead of pushing the amount out of the row.
QLabel *wrapped(QLabel *label)
{
    label->setWordWrap(true);
    label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    return label;
}

} // namespace

// QString::number ignores the locale, so the decimal sign is a point in each language: 12.5 with
// "EUR" gives "12.50 EUR".
QString onlineAmount(double value, const QString &currency)
{
    return QString::number(value, 'f', 2) + u" "_s + currency;
}

// ---- TableAppBar

TableAppBar::TableAppBar(ProviderTree &providers, QWidget *parent)
    : QWidget(parent)
    , _title(Theme::label(QString(), 20, Theme::darkGrey))
    , _channelPicture(Theme::plainLabel())
    , _channelName(Theme::label(QString(), 20, Theme::red))
{
    // A plain QWidget subclass does not paint a style sheet background without this attribute. The
    // selector by object name keeps the border off the child widgets.
    setAttribute(Qt::WA_StyledBackground, true);
    setObjectName(u"tableAppBar"_s);
    setStyleSheet(u"#tableAppBar { background: white; border-bottom: 1px solid #E4E4E4; }"_s);
    setFixedHeight(66);
    QPointer<TableAppBar> self(this);
    _back = new BarBackButton(QString(), [self] {
        if (!self)
            return;
        // The navigator is looked up at the tap, not kept from construction; without one the tap
        // does nothing.
        if (Navigator *navigator = Navigator::of(self))
            navigator->pop();
    });
    auto *backRoom = new QWidget;
    auto *backRow = new QHBoxLayout(backRoom);
    backRow->setContentsMargins(0, 0, 0, 0);
    backRow->addWidget(_back);
    auto *wide = new WideWatcher(this);
    // The label never gets cut: a longer "Back" widens its room.
    const auto fit = [backRoom](bool isWide) {
        // Narrow pins the room to exactly 56 pixels; wide makes 105 the least and leaves the top
        // open.
        backRoom->setMinimumWidth(isWide ? 105 : 56);
        backRoom->setMaximumWidth(isWide ? QWIDGETSIZE_MAX : 56);
    };
    connect(wide, &WideWatcher::wideChanged, this, fit);
    // The signal only brings later changes, so the starting width is set here.
    fit(wide->wide());
    _channelPicture->hide();
    _channelName->hide();

    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(4, 0, 8, 0);
    row->setSpacing(0);
    row->addWidget(backRoom);
    // This stretch and the one after the channel name share the free space, which centres the
    // title between the back button and the status widgets rather than in the whole bar.
    row->addStretch();
    row->addWidget(_title);
    row->addSpacing(7);
    row->addWidget(_channelPicture);
    row->addWidget(_channelName);
    row->addStretch();
    row->addWidget(new NotificationBox(providers));
    row->addWidget(new SyncStatusBox(providers));
    row->addWidget(new ShiftStatus(providers));
    followLanguage(this, [this] { _back->setLabel(tr("Back")); });
}

void TableAppBar::setTitle(const QString &title, const QString &externalSystem)
{
    Theme::setElidedText(_title, title, kTitleRoom);
    // The picture comes from the program's own list of channels; a name the
    // server sends never becomes a path.
    const QString asset = channelLogoAsset(externalSystem);
    // Picture and name exclude each other: a known channel shows its picture, an unknown one its
    // name, and an empty one neither. Both are set on each call, so nothing of an earlier title
    // stays behind.
    _channelPicture->setVisible(!asset.isEmpty());
    if (!asset.isEmpty())
        _channelPicture->setPixmap(Assets::pixmap(asset, QSize(28, 28), 2.0));
    Theme::setElidedText(_channelName, asset.isEmpty() ? externalSystem : QString(), kChannelRoom);
    _channelName->setVisible(asset.isEmpty() && !externalSystem.isEmpty());
}

QString TableAppBar::title() const
{
    return _title->text();
}

QString TableAppBar::channelText() const
{
    // isVisibleTo asks whether the label would show if the bar did, so the answer also holds
    // before the bar is on screen.
    return _channelName->isVisibleTo(this) ? _channelName->text() : QString();
}

bool TableAppBar::showsChannelPicture() const
{
    return _channelPicture->isVisibleTo(this);
}

// ---- OnlineCartHeader

OnlineCartHeader::OnlineCartHeader(const OrderItem &item, QWidget *parent)
    : QWidget(parent)
    , _title(new ElidedLabel(item.title, Theme::font(16), Theme::violet))
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(55, 3, 0, 3);
    row->addWidget(_title);
}

QString OnlineCartHeader::text() const
{
    return _title->text();
}

// ---- OnlineCartItem

QString OnlineCartItem::quantityOf(const OrderItem &item)
{
    // A split of 0 or less counts as 1, which is not printed: count 3 with split 2 gives "3/2",
    // with split 1 just "3".
    const qint64 split = item.split > 0 ? item.split : 1;
    return QString::number(item.count) + (split != 1 ? u"/"_s + QString::number(split) : QString());
}

OnlineCartItem::OnlineCartItem(const OrderItem &item, const QString &currency, bool editable,
    OnlineRowCall onPlus, OnlineRowCall onMinus, QWidget *parent)
    : QWidget(parent)
    , _item(item)
    , _currency(currency)
    , _quantity(Theme::label(QString(), 16, Theme::navy))
    , _title(wrapped(Theme::label(QString(), 16, Theme::navy)))
    , _amount(Theme::label(QString(), 16, Theme::navy))
{
    QPointer<OnlineCartItem> self(this);
    // Wraps a row callback for a button. The item is read at the tap, so the callback gets the row
    // as last shown, not as constructed; a destroyed row or an empty callback is passed over.
    const auto call = [self](OnlineRowCall action) {
        return [self, action = std::move(action)] {
            if (self && action)
                action(self->_item);
        };
    };
    // Out of edit mode the buttons lose picture and action but keep their place, so quantities and
    // titles stand in the same columns in both modes.
    _minus
        = rowButton(editable ? u"minus"_s : QString(), editable ? call(onMinus) : std::function<void()> {});
    _plus = rowButton(editable ? u"plus"_s : QString(), editable ? call(onPlus) : std::function<void()> {});
    _minus->setObjectName(u"onlineCartMinus"_s);
    _plus->setObjectName(u"onlineCartPlus"_s);
    _minus->setEnabled(editable);
    _plus->setEnabled(editable);
    _quantity->setAlignment(Qt::AlignCenter);
    _quantity->setFixedWidth(kQuantityWidth);
    auto *buttons = new QWidget;
    buttons->setFixedWidth(kButtonsWidth);
    auto *buttonRow = new QHBoxLayout(buttons);
    buttonRow->setContentsMargins(0, 0, 0, 0);
    buttonRow->setSpacing(0);
    buttonRow->addWidget(_minus);
    buttonRow->addWidget(_quantity);
    buttonRow->addWidget(_plus);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 3, 0, 3);
    row->setSpacing(7);
    row->addWidget(buttons, 0, Qt::AlignTop);
    row->addWidget(_title, 1);
    row->addWidget(_amount, 0, Qt::AlignTop);
    _title->setContentsMargins(0, kTextTop, 0, 0);
    _amount->setContentsMargins(0, kTextTop, 0, 0);
    // Must come last, since it writes into the labels built above.
    show(item);
}

// This overload hides QWidget::show() for calls through this class, so making the widget visible
// needs the base class name. The same holds for the option row.
void OnlineCartItem::show(const OrderItem &item)
{
    // The copy has to change with the labels, as the next tap hands it to the callback.
    _item = item;
    _quantity->setText(quantityOf(item));
    _title->setText(item.title);
    _amount->setText(onlineAmount(OnlineCart::amount(item), _currency));
}

QString OnlineCartItem::quantityText() const
{
    return _quantity->text();
}

QString OnlineCartItem::amountText() const
{
    return _amount->text();
}

// ---- CartOption

CartOption::CartOption(const OrderItem &item, const QString &currency, bool editable, OnlineRowCall onPlus,
    OnlineRowCall onMinus, QWidget *parent)
    : QWidget(parent)
    , _item(item)
    , _currency(currency)
    , _editable(editable)
    , _title(Theme::label(QString(), 16, kOptionColor, QFont::Light))
    , _amount(Theme::label(QString(), 16, kOptionColor, QFont::Light))
{
    QPointer<CartOption> self(this);
    // One button serves both ways. At count 1 it shows "delete" and a tap calls onMinus; once the
    // owner shows the row again at count 0 it turns to "return" and a tap calls onPlus. The
    // picture is left empty here because show() sets it.
    _button = rowButton(QString(), [self, onPlus = std::move(onPlus), onMinus = std::move(onMinus)] {
        if (!self || !self->_editable)
            return;
        if (self->_item.count > 0 && onMinus)
            onMinus(self->_item);
        else if (self->_item.count <= 0 && onPlus)
            onPlus(self->_item);
    });
    _button->setEnabled(editable);
    // No word wrap here: a long option name is cut at the edge of its room and the row stays one
    // line high.
    _title->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    auto *buttons = new QWidget;
    buttons->setFixedWidth(kButtonsWidth);
    auto *buttonRow = new QHBoxLayout(buttons);
    buttonRow->setContentsMargins(0, 0, 0, 0);
    // Pushes the single button to the right end of a block as wide as a line's three controls, so
    // option titles start level with line titles.
    buttonRow->addStretch();
    buttonRow->addWidget(_button);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 3, 0, 3);
    row->setSpacing(7);
    row->addWidget(buttons);
    row->addWidget(_title, 1);
    row->addWidget(_amount);
    show(item);
}

void CartOption::show(const OrderItem &item)
{
    _item = item;
    // An option taken off stays in view in grey, so that it can be brought back.
    const QColor color = item.count < 1 ? kOptionGrey : kOptionColor;
    Theme::setLabelColor(_title, color);
    Theme::setLabelColor(_amount, color);
    _title->setText(item.title);
    _amount->setText(onlineAmount(OnlineCart::amount(item), _currency));
    const QString picture = buttonPicture();
    // Out of edit mode an empty icon replaces whatever the button showed.
    _button->setIcon(picture.isEmpty() ? QIcon() : Assets::icon(picture, QSize(24, 24)));
}

QString CartOption::amountText() const
{
    return _amount->text();
}

bool CartOption::isGrey() const
{
    return _item.count < 1;
}

QString CartOption::buttonPicture() const
{
    if (!_editable)
        return {};
    // Tests the count just as the button's callback does; the two must change together, or the
    // picture would promise the wrong action.
    return _item.count > 0 ? u"delete"_s : u"return"_s;
}

// ---- CartInfo

CartInfo::CartInfo(const OrderItem &item, const QString &currency, QWidget *parent)
    : QWidget(parent)
    , _amount(Theme::label(onlineAmount(item.price, currency), 16, Theme::navy, QFont::Medium))
{
    // The title is the row's text as given and is not kept in a field, so a change of language
    // needs a new widget. The amount is the bare price: count and split play no part.
    QLabel *title = wrapped(Theme::label(item.title, 16, Theme::navy, QFont::Medium));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(kButtonsWidth, 7, 0, 3);
    row->setSpacing(7);
    row->addWidget(title, 1);
    row->addWidget(_amount, 0, Qt::AlignTop);
}

QString CartInfo::amountText() const
{
    return _amount->text();
}

// ---- DismissibleItem

DismissibleItem::DismissibleItem(QWidget *child, std::function<void()> onDismissed, QWidget *parent)
    : QWidget(parent)
    , _child(child)
    , _onDismissed(std::move(onDismissed))
{
    // The row covers the red "Delete" until it is swiped aside.
    child->setAutoFillBackground(true);
    // Auto fill paints with the palette's Window colour, so this is what makes the cover white.
    QPalette palette = child->palette();
    palette.setColor(QPalette::Window, Qt::white);
    child->setPalette(palette);
    auto *label = Theme::label(QString(), 16, Qt::white, QFont::Medium);
    label->setObjectName(u"dismissLabel"_s);
    // The label is a direct child but in no layout: the mouse handlers find it by its object name
    // and place it by hand.
    label->setParent(this);
    label->hide();
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(child);
    followLanguage(this, [label] {
        label->setText(tr("Delete"));
        // No layout sizes the label, and its width is needed to align it at the right, so it is
        // measured anew after each change of text.
        label->adjustSize();
    });
}

void DismissibleItem::dismiss()
{
    if (_onDismissed)
        _onDismissed();
}

void DismissibleItem::mousePressEvent(QMouseEvent *event)
{
    // Only a press the child leaves unhandled arrives here, as on a plain label; an enabled button
    // keeps its press, so no swipe starts there.
    _pressX = int(event->position().x());
}

void DismissibleItem::mouseMoveEvent(QMouseEvent *event)
{
    if (!_pressX)
        return;
    // Only leftward movement counts: pressed at 300, a move to 180 gives -120, and a move to 340
    // gives 0.
    _offset = qMin(0, int(event->position().x()) - *_pressX);
    // Moves the child past its layout, which still holds its place at 0.
    _child->move(_offset, 0);
    if (auto *label = findChild<QLabel *>(u"dismissLabel"_s, Qt::FindDirectChildrenOnly)) {
        label->move(width() - 20 - label->width(), (height() - label->height()) / 2);
        label->setVisible(_offset != 0);
        // Keeps the label beneath the child, so it comes into view only where the row has moved
        // away.
        label->lower();
    }
    update();
}

void DismissibleItem::mouseReleaseEvent(QMouseEvent *)
{
    // Taken before the offset is reset. In a row 600 wide the swipe must pass 200 pixels; at
    // exactly 200 the row springs back.
    const bool far = -_offset > width() / 3;
    _pressX.reset();
    _offset = 0;
    _child->move(0, 0);
    if (auto *label = findChild<QLabel *>(u"dismissLabel"_s, Qt::FindDirectChildrenOnly))
        label->hide();
    update();
    // Comes last, with the row already back in its resting state, because the callback may take
    // this widget out of the cart; nothing here touches the row afterwards.
    if (far)
        dismiss();
}

void DismissibleItem::paintEvent(QPaintEvent *)
{
    // At rest nothing red is painted, so none shows around the child.
    if (_offset == 0)
        return;
    QPainter painter(this);
    painter.fillRect(rect(), Theme::red);
}

// ---- DeliveryInfo

DeliveryInfo::DeliveryInfo(const std::optional<PosClient> &client, const QString &address,
    const QString &title, const QString &deliveryRate, const QString &courierType, QWidget *parent)
    : QWidget(parent)
{
    setAttribute(Qt::WA_StyledBackground, true);
    setObjectName(u"deliveryInfo"_s);
    setStyleSheet(u"#deliveryInfo { background: white; border: 1px solid black; border-radius: 10px; }"_s);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(20, 10, 20, 10);
    column->setSpacing(4);
    // Adds one wrapped line to the column and records its label, so lines() returns the texts in
    // the order shown.
    const auto line = [&](const QString &text, const QColor &color, QFont::Weight weight) {
        QLabel *label = wrapped(Theme::label(text, 16, color, weight));
        column->addWidget(label);
        _lines.append(label);
    };
    line(title + u" "_s, Qt::black, QFont::Medium);
    if (!address.isEmpty())
        line(address, Theme::navy, QFont::Normal);
    // The rate decides for both: without one the courier type is left out too.
    if (!deliveryRate.isEmpty())
        line(deliveryRate + u", "_s + courierType, Qt::black, QFont::Normal);
    if (client) {
        line(client->fullNameWithPhone(), Qt::black, QFont::Normal);
        if (!client->email.isEmpty())
            line(client->email, Qt::black, QFont::Normal);
    }
}

QStringList DeliveryInfo::lines() const
{
    QStringList texts;
    for (const QLabel *label : _lines)
        texts.append(label->text());
    return texts;
}

// ---- PendingPaymentBlock

PendingPaymentBlock::PendingPaymentBlock(double paid, double due, const QString &currency, QWidget *parent)
    : QWidget(parent)
    , _paid(paid)
    , _due(due)
    , _currency(currency)
    , _sentence(wrapped(Theme::label(QString(), 16, Theme::navy)))
    , _paidCaption(Theme::label(QString(), 16, Theme::navy))
    , _paidAmount(Theme::label(onlineAmount(paid, currency), 16, Theme::navy, QFont::Bold))
    , _dueCaption(Theme::label(QString(), 16, Theme::navy))
    , _dueAmount(Theme::label(onlineAmount(due, currency), 16, Theme::navy, QFont::Bold))
{
    auto *left = new QVBoxLayout;
    left->addWidget(_paidCaption);
    left->addWidget(_paidAmount);
    auto *right = new QVBoxLayout;
    right->addWidget(_dueCaption);
    right->addWidget(_dueAmount);
    auto *halves = new QHBoxLayout;
    // Equal stretch gives the paid and the due amount half the width each.
    halves->addLayout(left, 1);
    halves->addLayout(right, 1);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 10, 0, 10);
    column->setSpacing(10);
    column->addWidget(_sentence);
    column->addLayout(halves);
    // Only the captions follow the language; the amounts were set at construction and stay as they
    // are.
    followLanguage(this, [this] {
        _sentence->setText(tr("There is a pending amount in this order to be payed in order to confirm it."));
        _paidCaption->setText(tr("Payed") + u":"_s);
        _dueCaption->setText(tr("Pending amount") + u":"_s);
    });
}

QStringList PendingPaymentBlock::texts() const
{
    return {_sentence->text(), _paidCaption->text(), _paidAmount->text(), _dueCaption->text(),
        _dueAmount->text()};
}

// ---- PaymentBlock

QString PaymentBlock::paymentLabel(PosPaymentMethod method)
{
    // Each method other than cash reads as "Card".
    return PaymentBlock::tr("Payment") + u" ("_s
        + (method == PosPaymentMethod::cash ? PaymentBlock::tr("Cash") : PaymentBlock::tr("Card")) + u")"_s;
}

PaymentBlock::PaymentBlock(OrderStatus status, PosPaymentMethod paymentMethod, QWidget *parent)
    : QWidget(parent)
    , _caption(Theme::label(QString(), 16, Theme::navy))
    , _payment(Theme::label(QString(), 16, Theme::navy, QFont::Bold))
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(14, 10, 50, 10);
    row->setSpacing(16);
    row->addWidget(new OnlineOrderStatusBox(status, false));
    row->addWidget(_caption);
    row->addStretch();
    row->addWidget(_payment);
    // The method is captured by value because no field holds it, and the label is composed again
    // from it when the language changes.
    followLanguage(this, [this, paymentMethod] {
        _caption->setText(tr("Bill request"));
        _payment->setText(paymentLabel(paymentMethod));
    });
}

QString PaymentBlock::paymentText() const
{
    return _payment->text();
}

void PaymentBlock::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Without a pen the rounded background gets no outline; the child widgets are drawn on top of
    // it.
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0xEA, 0xE3, 0xFA));
    painter.drawRoundedRect(QRectF(rect()), 10, 10);
}

} // namespace quelby
