/*
 * Shows the cart of the current order beside the embedded menu and turns taps and swipes on its
 * lines into edits and removals. Signals from the engine, the restaurant's data and the window's
 * width end in refresh(), which sets what is visible, makes or drops the line editor, stacks the
 * layers over the menu and then calls rebuildList(). That one leaves the list's widgets alone
 * while a text key of their content is unchanged, so clearing _listKey forces a new list. Removals
 * and guest changes run as coroutines sharing the _busy flag, and check after waiting that the tab
 * still exists.
 */
#include "tab_receipt.h"

#include "cart_footer.h"
#include "db/database_exception.h"
#include "helpers/async.h"
#include "helpers/log_helper.h"
#include "models/helpers/item_id.h"
#include "orders/order_provider.h"
#include "providers/provider_tree.h"
#include "providers/restaurant_provider.h"
#include "screens/menu/menu_screen.h"
#include "screens/order/fast_payment.h"
#include "screens/order/order_failure.h"
#include "screens/order/order_item_form.h"
#include "screens/order/split_header.h"
#include "screens/order/split_item.h"
#include "screens/pin/pass_gate.h"
#include "widget/assets.h"
#include "widget/dialogs.h"
#include "widget/follow_language.h"
#include "widget/icon_small_button.h"
#include "widget/navigator.h"
#include "widget/route_names.h"
#include "widget/snack_bar.h"
#include "widget/theme.h"
#include "widget/wide_watcher.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedLayout>
#include <QStyle>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <limits>
#include <utility>

using namespace Qt::StringLiterals;

namespace quelby {

namespace {

// Marks the row of the line being edited (named as its holder is), and only
// it, in place.
void markEdited(const QList<CartItemDismissable *> &items, const QString &edited)
{
    for (CartItemDismissable *item : items) {
        // A holder's object name is "ds_" plus its line's key, so the edited name has to carry the
        // same prefix. An empty name clears the mark on all rows.
        if (auto *row = qobject_cast<CartLineRow *>(item->row()))
            row->setEdited(!edited.isEmpty() && item->objectName() == edited);
    }
}

// The least width of the price and subtotal columns, in the header and in the rows alike, so that
// the figures stand under their titles. A longer figure widens the column of its own row only.
constexpr int kMoneyColumn = 70;
// A row is a finger's height at least.
constexpr int kRowHeight = 48;
// The rows below the fold are built this many at a time.
constexpr qsizetype kRowsPerBatch = 20;

QString money(double value)
{
    return QString::number(value, 'f', 2);
}

// The text that stands for a line throughout the tab: in the holder's object name, in the list
// key, and when a line is compared with the edited or the revealed one. These places have to
// agree, or marks and scrolling miss their row.
QString lineKey(const PosOrderItem &line)
{
    return itemIdToString(line.getItemId());
}

// Taps anywhere on it run the action; with no action it takes no taps.
class TapRow : public QWidget
{
public:
    explicit TapRow(std::function<void()> tap, QWidget *parent = nullptr)
        : QWidget(parent)
        , _tap(std::move(tap))
    {
        // A QWidget subclass does not draw a style sheet's background by itself; without this
        // attribute the colour set on a guest's header would not show.
        setAttribute(Qt::WA_StyledBackground);
        if (_tap)
            setCursor(Qt::PointingHandCursor);
    }

protected:
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        // A release outside the row drops the tap, so a finger can slide off to cancel it.
        if (_tap && rect().contains(event->position().toPoint()))
            _tap();
        else
            QWidget::mouseReleaseEvent(event);
    }

private:
    std::function<void()> _tap;
};

// A plain area filled with one colour. It paints the colour itself: a style
// sheet of its own on the cart's column made every widget of the cart (a
// hundred rows on a long order) take a style of its own as it was added.
class Fill : public QWidget
{
public:
    explicit Fill(const QColor &colour, QWidget *parent = nullptr)
        : QWidget(parent)
        , _colour(colour)
    { }

protected:
    // A colour with transparency is blended over what lies beneath, which is how the cover lets
    // the menu shine through.
    void paintEvent(QPaintEvent *) override { QPainter(this).fillRect(rect(), _colour); }

private:
    QColor _colour;
};

// The dark column header.
QWidget *cartHeader(QWidget *parent)
{
    auto *bar = new Fill(Theme::main, parent);
    bar->setObjectName(u"cartHeader"_s);
    bar->setFixedHeight(40);
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(12, 0, 12, 0);
    auto *name = Theme::label(QString(), 14, Qt::white);
    auto *quantity = Theme::label(QString(), 14, Qt::white);
    auto *price = Theme::label(QString(), 14, Qt::white);
    auto *subtotal = Theme::label(QString(), 14, Qt::white);
    quantity->setAlignment(Qt::AlignCenter);
    price->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    subtotal->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    price->setMinimumWidth(kMoneyColumn);
    subtotal->setMinimumWidth(kMoneyColumn);
    // The name takes three parts and the quantity one of what the money columns leave.
    // CartLineRow::partsAt() repeats this split by hand, so the two have to change together.
    row->addWidget(name, 3);
    row->addWidget(quantity, 1);
    row->addWidget(price);
    row->addWidget(subtotal);
    // The labels are made empty and get their words only here, so that a change of language can
    // set them again.
    followLanguage(bar, [=] {
        name->setText(TabReceipt::tr("Name"));
        quantity->setText(TabReceipt::tr("Quantity"));
        price->setText(TabReceipt::tr("Price"));
        subtotal->setText(TabReceipt::tr("Subtotal"));
    });
    return bar;
}

CartLineRow::Mark kitchenMark(const PosOrderItem &line)
{
    // The kitchen's own word comes first: ready, cancelled or delivered win over the print flags.
    // After that a line handed to the printer but not yet printed counts as sending, and a line
    // that was printed or has another kitchen status counts as sent. With sentToPrint set and
    // printed unset, a line is sending even if its kitchen status is already something other than
    // none.
    switch (line.statusKitchen) {
    case OrderItemStatusKitchen::ready:
        return CartLineRow::Mark::ready;
    case OrderItemStatusKitchen::cancelled:
        return CartLineRow::Mark::cancelled;
    case OrderItemStatusKitchen::delivered:
        return CartLineRow::Mark::delivered;
    default:
        break;
    }
    if (line.sentToPrint && !line.printed)
        return CartLineRow::Mark::sending;
    const bool sent = line.sentToPrint || line.printed || line.statusKitchen != OrderItemStatusKitchen::none;
    return sent ? CartLineRow::Mark::sent : CartLineRow::Mark::notSent;
}

// The row's texts and cells as the columns of the header place them.
constexpr int kRowMargin = 12;
constexpr int kRowPadding = 8;
constexpr int kColumnSpacing = 6;
constexpr int kTextFont = 15;
constexpr int kPromoFont = 12;
constexpr int kOptionFont = 13;
constexpr int kBell = 14;

} // namespace

// --- cart line row ------------------------------------------------------------

CartLineRow::CartLineRow(Texts texts, std::function<void()> tap, QWidget *parent)
    : QWidget(parent)
    , _texts(std::move(texts))
    , _name(_texts.name, Theme::font(kTextFont))
    , _promo(_texts.promo, Theme::font(kPromoFont))
    , _options(_texts.options.join(u'\n'), Theme::font(kOptionFont))
    , _tap(std::move(tap))
{
    setObjectName(u"cartItem"_s);
    // The row promises to paint all of its pixels, so Qt does not clear the background first.
    // paintEvent() must therefore go on filling the whole rectangle.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Minimum);
    setAccessibleName(_texts.name);
    if (_tap)
        setCursor(Qt::PointingHandCursor);
    const QFontMetrics text(Theme::font(kTextFont));
    // The width of the mark is measured with the font that paintEvent() draws it in; a font
    // changed in one place only would make the mark run into the name or leave a gap. The texts do
    // not change after construction, so measuring once is enough.
    switch (_texts.mark) {
    case Mark::ready:
        _markWidth = kBell;
        break;
    case Mark::cancelled:
        _markWidth = QFontMetrics(Theme::font(kTextFont, QFont::Bold)).horizontalAdvance(u'!');
        break;
    case Mark::delivered:
        _markWidth = text.horizontalAdvance(QChar(0x2713));
        break;
    default:
        _markWidth = QFontMetrics(Theme::font(9)).horizontalAdvance(QChar(0x25A0));
        break;
    }
    _markWidth += text.horizontalAdvance(u' ');
    // A figure wider than the column gets the room it needs instead of being cut; the name and the
    // quantity share what is left.
    _priceWidth = std::max(kMoneyColumn, text.horizontalAdvance(_texts.price));
    _subtotalWidth = std::max(kMoneyColumn, text.horizontalAdvance(_texts.subtotal));
}

void CartLineRow::setEdited(bool edited)
{
    // The mark changes nothing but the background colour, so a repaint is enough and the layout is
    // left alone.
    if (_edited == edited)
        return;
    _edited = edited;
    update();
}

const CartLineRow::Parts &CartLineRow::partsAt(int width) const
{
    // Layout asks for the height at a width many times and painting asks again, so the last result
    // is kept. The width alone can serve as its key because the texts are fixed for the row's
    // life.
    if (width == _partsWidth)
        return _parts;
    // Worked through for a row 400 wide with both money columns at 70: flexible is 400 - 24 - 140
    // - 18 = 218, the name gets 163 and the quantity 55. The quantity starts at 181, the price at
    // 242 and the subtotal at 318, which ends at 388, the right margin of 12. The lower bounds of
    // 0 and 1 keep a very narrow row from getting negative widths.
    const int lineHeight = QFontMetrics(Theme::font(kTextFont)).height();
    const int flexible
        = std::max(0, width - 2 * kRowMargin - _priceWidth - _subtotalWidth - 3 * kColumnSpacing);
    // The name takes three shares of what the money leaves, the quantity one,
    // as in the header above the rows.
    const int nameWidth = std::max(1, flexible * 3 / 4);
    const int quantityWidth = std::max(1, flexible - nameWidth);
    const int nameLeft = kRowMargin + _markWidth;
    // The mark stands inside the name's share, so the wrapped texts lose its width and the columns
    // to the right stay where they are whichever mark is shown.
    const int textWidth = std::max(1, kRowMargin + nameWidth - nameLeft);
    const auto block = [nameLeft, textWidth](const WrappedText &text, int top) {
        return QRect(nameLeft, top, textWidth, text.heightAt(textWidth));
    };

    Parts parts;
    parts.mark = QRect(kRowMargin, kRowPadding, _markWidth, lineHeight);
    parts.name = block(_name, kRowPadding);
    // QRect::bottom() is the last row of pixels inside the rectangle, hence the added 1 to get the
    // first free one. Name, promotion and options are stacked this way, and an empty promotion or
    // option text takes no height.
    int bottom = std::max(parts.name.bottom() + 1, kRowPadding + lineHeight);
    if (!_promo.isEmpty()) {
        parts.promo = block(_promo, bottom);
        bottom = parts.promo.bottom() + 1;
    }
    if (!_options.isEmpty()) {
        parts.options = block(_options, bottom);
        bottom = parts.options.bottom() + 1;
    }
    int left = kRowMargin + nameWidth + kColumnSpacing;
    parts.quantity = QRect(left, kRowPadding, quantityWidth, lineHeight);
    left += quantityWidth + kColumnSpacing;
    parts.price = QRect(left, kRowPadding, _priceWidth, lineHeight);
    left += _priceWidth + kColumnSpacing;
    parts.subtotal = QRect(left, kRowPadding, _subtotalWidth, lineHeight);
    // The height follows the wrapped texts but does not fall below a finger's height. sizeHint(),
    // heightForWidth() and paintEvent() all read this one result, so what is painted fits what the
    // layout granted.
    parts.height = std::max(kRowHeight, bottom + kRowPadding);
    _parts = parts;
    _partsWidth = width;
    return _parts;
}

QSize CartLineRow::sizeHint() const
{
    // The wrapped height at a tiny width would be huge, so a row that has not been given a real
    // width yet is measured at 320 or more.
    const int width = std::max(this->width(), 320);
    return QSize(width, partsAt(width).height);
}

QSize CartLineRow::minimumSizeHint() const
{
    // Leaves out the name and the quantity, which can shrink: 2 * 12 + 2 * 70 = 164 pixels.
    return QSize(2 * kRowMargin + 2 * kMoneyColumn, kRowHeight);
}

int CartLineRow::heightForWidth(int width) const
{
    return partsAt(width).height;
}

void CartLineRow::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), _edited ? Theme::paleGreen : QColor(Qt::white));
    p.setPen(QColor(0xE5, 0xE5, 0xE5));
    p.drawLine(0, height() - 1, width(), height() - 1);
    // The same measures that gave the row its height, taken at its present width; usually this is
    // the kept result.
    const Parts &parts = partsAt(width());
    const QColor colour = _texts.paid ? Theme::grey : Theme::text;
    switch (_texts.mark) {
    case Mark::ready: {
        const QRect bell(parts.mark.left(), parts.mark.center().y() - kBell / 2 + 1, kBell, kBell);
        p.drawPixmap(bell, Assets::pixmap(u"bell"_s, bell.size(), devicePixelRatioF()));
        break;
    }
    case Mark::cancelled:
        p.setPen(Theme::red);
        p.setFont(Theme::font(kTextFont, QFont::Bold));
        p.drawText(parts.mark, Qt::AlignLeft | Qt::AlignVCenter, u"!"_s);
        break;
    case Mark::delivered:
        p.setPen(Theme::red);
        p.setFont(Theme::font(kTextFont));
        p.drawText(parts.mark, Qt::AlignLeft | Qt::AlignVCenter, QString(QChar(0x2713)));
        break;
    case Mark::sending:
    case Mark::sent:
    case Mark::notSent:
        p.setPen(_texts.mark == Mark::sending ? Theme::mainLight
                : _texts.mark == Mark::sent   ? Theme::lightGreen
                                              : Theme::main);
        p.setFont(Theme::font(9));
        p.drawText(parts.mark, Qt::AlignLeft | Qt::AlignVCenter, QString(QChar(0x25A0)));
        break;
    }
    // The mark left its own pen and font behind, so both are set again before the texts. A paid
    // line is written in grey, while its mark keeps its colour.
    p.setPen(colour);
    p.setFont(Theme::font(kTextFont));
    const int wrap = Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop;
    p.drawText(parts.name, wrap, _name.text());
    p.drawText(parts.quantity, Qt::AlignHCenter | Qt::AlignTop, _texts.quantity);
    p.drawText(parts.price, Qt::AlignRight | Qt::AlignTop, _texts.price);
    p.drawText(parts.subtotal, Qt::AlignRight | Qt::AlignTop, _texts.subtotal);
    if (!_texts.promo.isEmpty()) {
        p.setFont(Theme::font(kPromoFont));
        p.drawText(parts.promo, wrap, _promo.text());
    }
    if (!_texts.options.isEmpty()) {
        p.setFont(Theme::font(kOptionFont));
        p.drawText(parts.options, wrap, _options.text());
    }
}

void CartLineRow::mouseReleaseEvent(QMouseEvent *event)
{
    if (_tap && rect().contains(event->position().toPoint()))
        _tap();
    else
        QWidget::mouseReleaseEvent(event);
}

// --- swipe wrapper ------------------------------------------------------------

CartItemDismissable::CartItemDismissable(QWidget *row, QString key, Remove remove, QWidget *parent)
    : QWidget(parent)
    , _row(row)
    , _remove(std::move(remove))
{
    setObjectName(u"ds_"_s + key);
    // The holder places the row by hand in setOffset() and has no layout; a layout would put the
    // row back while it is being dragged.
    row->setParent(this);
}

QSize CartItemDismissable::sizeHint() const
{
    // The row decides the size and the holder passes it on, with a finger's height as the floor.
    // The height for a width goes the same way, so that wrapped texts are not cut off.
    return _row->sizeHint().expandedTo(QSize(0, kRowHeight));
}

QSize CartItemDismissable::minimumSizeHint() const
{
    return _row->minimumSizeHint().expandedTo(QSize(0, kRowHeight));
}

bool CartItemDismissable::hasHeightForWidth() const
{
    return _row->hasHeightForWidth();
}

int CartItemDismissable::heightForWidth(int width) const
{
    return std::max(kRowHeight, _row->heightForWidth(width));
}

void CartItemDismissable::resizeEvent(QResizeEvent *)
{
    // The row is placed again at the new size with its present shift, so resizing does not make a
    // row that is slid aside jump back.
    setOffset(_offset);
}

void CartItemDismissable::setOffset(int offset)
{
    _offset = offset;
    // The row keeps its full width and is moved as a whole. A negative offset uncovers the
    // holder's right side, where paintEvent() shows the red field: at -100 the last 100 pixels are
    // free.
    _row->setGeometry(offset, 0, width(), height());
    update();
}

void CartItemDismissable::paintEvent(QPaintEvent *)
{
    // With no shift the row covers the holder completely, and nothing painted here would be seen.
    if (_offset >= 0)
        return;
    QPainter painter(this);
    painter.fillRect(rect(), Theme::red);
    painter.setPen(Qt::white);
    painter.setFont(Theme::font(16, QFont::Medium));
    painter.drawText(
        rect().adjusted(0, 0, -16, 0), Qt::AlignRight | Qt::AlignVCenter, TabReceipt::tr("Delete"));
}

void CartItemDismissable::mousePressEvent(QMouseEvent *event)
{
    // A press is remembered only when the line may be removed. While _pressX is empty the move and
    // release handlers do no swiping, so this one condition switches the gesture off.
    if (_remove)
        _pressX = qRound(event->position().x());
    _moved = false;
    QWidget::mousePressEvent(event);
}

void CartItemDismissable::mouseMoveEvent(QMouseEvent *event)
{
    if (!_pressX)
        return;
    // Capped at 0, so the row follows the finger to the left only. A shift of up to 8 pixels is
    // taken for an unsteady finger and does not set _moved.
    const int dx = std::min(0, qRound(event->position().x()) - *_pressX);
    if (dx < -8)
        _moved = true;
    setOffset(dx);
}

void CartItemDismissable::mouseReleaseEvent(QMouseEvent *event)
{
    if (!_pressX) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    _pressX.reset();
    // The swipe counts once the row has moved more than two fifths of its width. At a width of 400
    // the limit is -160: let go at -161 the removal starts, at -160 the row springs back.
    if (_offset < -width() * 2 / 5) {
        completeSwipe();
        return;
    }
    setOffset(0);
    if (!_moved)
        QWidget::mouseReleaseEvent(event);
}

void CartItemDismissable::completeSwipe()
{
    if (!_remove)
        return;
    // The row stays out of sight until the answer comes, which may be after a question or a PIN.
    // The list can be rebuilt in that time, so the callback holds a guarded pointer and does
    // nothing once this holder is gone. After a removal the row is left out of sight; a refusal
    // brings it back.
    setOffset(-width());
    QPointer<CartItemDismissable> self(this);
    _remove([self](bool removed) {
        if (self && !removed)
            self->setOffset(0);
    });
}

// --- tab ----------------------------------------------------------------------

TabReceipt::TabReceipt(AppContext &context, ProviderTree &providers, OrderProvider &engine,
    const OrderCalls &calls, QWidget *parent)
    : QWidget(parent)
    , _context(context)
    , _providers(providers)
    , _engine(engine)
    , _calls(calls)
    , _wide(new WideWatcher(this))
{
    // Every part is made inside its final parent, top down, in the order it
    // is laid out: under the application's style sheet each widget added to
    // a parent after it was built takes its style again with every widget
    // below it, and the menu and the cart hold a few hundred.
    setObjectName(u"tabReceipt"_s);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    _cartColumn = new Fill(Qt::white, this);
    _cartColumn->setObjectName(u"cartColumn"_s);
    auto *column = new QVBoxLayout(_cartColumn);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // A tap here only tells the engine. What the header shows is set in refresh() from the
    // engine's splitMode(), so the engine stays the one place that holds the mode.
    _splitHeader = new SplitHeader(
        engine.splitMode(), [this](bool on) { _engine.setSplitMode(on); }, _cartColumn);
    column->addWidget(_splitHeader);
    _header = cartHeader(_cartColumn);
    column->addWidget(_header);
    _scroll = new QScrollArea(_cartColumn);
    _scroll->setFrameShape(QFrame::NoFrame);
    _scroll->setWidgetResizable(true);
    _scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    column->addWidget(_scroll, 1);
    _addGuest = new IconSmallButton(
        {.prefix = u"+"_s,
            .action =
                [this] {
                    // The tab is passed as a parameter and not captured: a coroutine copies its
                    // parameters into its own frame, while the captures of a lambda die with the
                    // lambda object, which may happen before the coroutine resumes.
                    fireAndForget([](TabReceipt *t) -> QCoro::Task<> { co_await t->addGroup(); }(this),
                        u"TabReceipt _addGroup"_s);
                },
            .style = IconBtnStyle::red},
        _cartColumn);
    _addGuest->setObjectName(u"addGuest"_s);
    column->addWidget(_addGuest);
    _footer = new CartFooter(context, providers, engine, calls, _cartColumn);
    column->addWidget(_footer);
    row->addWidget(_cartColumn, 3);

    // The embedded menu keeps a band free along its bottom edge; the fast
    // payment bar lies over that band.
    _menuArea = new QWidget(this);
    // White at 150 of 255, so the menu stays readable underneath. Lying on top, the cover also
    // takes the taps that would otherwise reach the menu.
    _cover = new Fill(QColor(255, 255, 255, 150), _menuArea);
    auto *menuColumn = new QVBoxLayout(_menuArea);
    menuColumn->setContentsMargins(0, 0, 0, 0);
    menuColumn->setSpacing(0);
    menuColumn->addWidget(new MenuScreen(providers, {.embedded = true}, _menuArea), 1);
    // The payment bar, the cover and the editor are not in menuColumn, since they overlap the
    // menu. placeMenuLayers() gives them their place.
    _fastPayment = new FastPayment(context, providers, engine, _menuArea);
    _cover->setObjectName(u"menuCover"_s);
    _cover->hide();
    // The cart and the menu share the width 3 to 4, about 600 and 800 pixels of 1400. With the
    // menu area hidden the cart takes the whole width.
    row->addWidget(_menuArea, 4);

    followLanguage(_addGuest, [this] { _addGuest->setLabel(tr("Add guest")); });
    connect(&engine, &OrderProvider::changed, this, &TabReceipt::refresh);
    // Guests shown or not, and the promotions' names, come from the
    // restaurant's data, which a settings download replaces.
    connect(&providers.restaurant(), &RestaurantProvider::changed, this, &TabReceipt::refresh);
    // The id is kept for rebuildList(), which scrolls to the new line. The key is cleared because
    // a refresh may already have built a list with this line in it; with an unchanged key nothing
    // would be rebuilt and nothing revealed.
    connect(&engine, &OrderProvider::itemAdded, this, [this](const QString &id) {
        _reveal = id;
        _listKey.clear();
        refresh();
    });
    connect(_wide, &WideWatcher::wideChanged, this, &TabReceipt::applyWide);
    _menuArea->installEventFilter(this);
    // Does the first refresh as well, so it has to come last, when the widgets that refresh()
    // touches exist.
    applyWide();
}

bool TabReceipt::eventFilter(QObject *watched, QEvent *event)
{
    // The layers over the menu are in no layout, so they have to follow each resize of the area
    // from here. The event is not consumed.
    if (watched == _menuArea && event->type() == QEvent::Resize)
        placeMenuLayers();
    return QWidget::eventFilter(watched, event);
}

void TabReceipt::placeMenuLayers()
{
    const QRect area = _menuArea->rect();
    // The order of the raise() calls is the order of the layers: the payment bar over the menu,
    // the editor over both, the cover on top of them.
    _fastPayment->setGeometry(
        0, area.height() - MenuScreen::kFastPayBand, area.width(), MenuScreen::kFastPayBand);
    _fastPayment->raise();
    if (_editor) {
        _editor->setGeometry(area);
        _editor->raise();
    }
    // The cover leaves the lowest 88 pixels free while the payment bar is shown, so that the bar
    // can still be tapped: an area 700 high is covered down to 612. isHidden() is asked and not
    // isVisible(), which would also be false while the whole tab is not on screen.
    const int uncovered = _fastPayment->isHidden() ? 0 : 88;
    _cover->setGeometry(0, 0, area.width(), std::max(0, area.height() - uncovered));
    _cover->raise();
}

QList<CartItemDismissable *> TabReceipt::rows() const
{
    // Searches the present host, so rows that a later batch added are found too. Before the first
    // list was built there is no host and the result is empty.
    return _listHost ? _listHost->findChildren<CartItemDismissable *>() : QList<CartItemDismissable *> {};
}

void TabReceipt::applyWide()
{
    _menuArea->setVisible(_wide->wide());
    // The editor lies in the menu area, which a narrow window does not show, so the edit ends
    // here. A line tapped in a narrow window opens as a page of its own, see edit().
    if (!_wide->wide())
        _edited.reset();
    _listKey.clear();
    refresh();
}

void TabReceipt::refresh()
{
    const std::optional<PosOrder> &order = _engine.order();
    // Without an order the tab stays as it is. rebuildList() and cartRow() read the order without
    // asking again and rely on this check.
    if (!order)
        return;
    const bool split = order->splitPerson > 1;
    const bool paid = order->status == OrderStatus::paid;
    const bool readOnly = split || _engine.locked() || _engine.isExternal();
    const auto &config = _providers.restaurant().posConfig();
    const bool grouping = config && config->enabledGrouping;
    // The bills of the split view are cards without columns, so the column titles go away with the
    // plain rows.
    _header->setVisible(!(split && _engine.splitMode()));
    _splitHeader->setVisible(split);
    _splitHeader->setSplitView(_engine.splitMode());
    _addGuest->setVisible(grouping && !split && !_engine.locked() && !_engine.isExternal() && !paid);

    // The menu area: the editor over the menu, the cover over all of it.
    const bool newExternal = _engine.isExternal() && order->status == OrderStatus::isNew
        && order->statusKitchen == OrderStatusKitchen::isNew;
    // An order from an outside channel that is still new, both itself and in the kitchen, gets no
    // payment bar.
    _fastPayment->setVisible(!newExternal);
    // Another line chosen while the editor is open gets an editor of its own;
    // the old one saves a typed comment as it goes.
    if (_edited && _editor && _editorKey != lineKey(*_edited)) {
        delete _editor;
        _editor = nullptr;
    }
    if (_edited && !_editor) {
        _editorKey = lineKey(*_edited);
        // The editor gets a copy of the line and reports its end through editCancel(). A child
        // added to a parent that is already on screen stays hidden until show() is called.
        _editor = new OrderItemForm(_context, _providers, _engine, *_edited, true, [this] { editCancel(); });
        _editor->setParent(_menuArea);
        _editor->show();
    } else if (!_edited && _editor) {
        delete _editor;
        _editor = nullptr;
    }
    _cover->setVisible(readOnly || paid);
    // Has to follow the lines above: it reads whether the payment bar is hidden and lifts an
    // editor that was just made.
    placeMenuLayers();
    rebuildList();
}

void TabReceipt::rebuildList()
{
    const std::optional<PosOrder> &order = _engine.order();
    const bool split = order->splitPerson > 1;
    const bool splitList = split && _engine.splitMode();
    const auto &config = _providers.restaurant().posConfig();
    // Left empty when the restaurant does not use guests, which selects the plain list further
    // down.
    const QList<qint64> guests = config && config->enabledGrouping ? _engine.groups() : QList<qint64> {};

    // The list is rebuilt only when what it shows changed.
    QString key = QString::number(_wide->wide()) + u'|' + QString::number(splitList) + u'|'
        + QString::number(_engine.person()) + u'|' + QString::number(_engine.groupNum()) + u'|'
        + QString::number(_engine.locked()) + u'|' + QString::number(static_cast<int>(order->status)) + u'|'
        + QString::number(order->splitPerson) + u'|'
        + QString::number(_providers.restaurant().promoNames().size());
    // The letters before the values keep the sections of the key apart, so a guest's number cannot
    // be read as part of the figure before it.
    for (qint64 g : guests)
        key += u'g' + QString::number(g);
    // A bill by its figures and the units it lists: units may move between
    // bills whose totals stay the same.
    key += u's' + QString::number(static_cast<int>(order->splitType));
    if (const auto &place = _providers.restaurant().restaurant())
        key += u'|' + place->currency;
    QList<PosOrderPart> bills = _engine.parts().values();
    // The units no bill lists close the list, as a card of their own.
    if (_engine.unassigned().items && !_engine.unassigned().items->isEmpty())
        bills.append(_engine.unassigned());
    // The key has to hold whatever the cards show. A value shown by a card but left out here would
    // stay old on the screen until something else changed.
    for (const PosOrderPart &part : std::as_const(bills)) {
        key += u'p' + QString::number(part.person) + u':' + QString::number(part.total) + u':'
            + QString::number(static_cast<int>(part.status));
        for (const PosOrderItem &unit : part.items.value_or(QList<PosOrderItem> {}))
            key += u'u' + lineKey(unit) + u':' + unit.getName(false, true) + u':'
                + QString::number(unit.quantity) + u':' + QString::number(unit.split) + u':'
                + QString::number(unit.weight) + u':' + QString::number(unit.price) + u':'
                + QString::number(unit.discount + unit.discountPromo);
    }
    // Each line by what its row shows, so that a change of any of it (a print
    // mark, a share, an option's quantity or discount) redraws the row.
    for (const PosOrderItem &l : _engine.items()) {
        // Fragments get no row of their own. The loops that build rows skip them by the same test,
        // so key and list cover the same lines.
        if (l.isFragment)
            continue;
        const CartLineRow::Texts texts = rowTexts(l);
        // The key is made from the same texts the row will draw, so the two cannot drift apart.
        // The control characters between options and at the end of a line keep neighbouring texts
        // from running together: the options "a" and "b" differ from a single option "ab".
        key += lineKey(l) + u':' + QString::number(l.grouping) + u':'
            + QString::number(static_cast<int>(texts.mark)) + u':' + texts.name + u':' + texts.promo + u':'
            + texts.options.join(u'\x1f') + u':' + texts.quantity + u':' + texts.price + u':' + texts.subtotal
            + u':' + QString::number(texts.paid) + u'\x1e';
    }
    // Choosing a line to edit does not change the key, so it ends here: the marks are set in
    // place, and the scroll position and batches still to come are kept.
    if (key == _listKey && _listHost) {
        markEdited(rows(), _edited ? u"ds_"_s + lineKey(*_edited) : QString());
        return;
    }
    _listKey = key;

    // Read before the new list goes in, because exchanging the widget of the scroll area loses the
    // position.
    const int scrolled = _scroll->verticalScrollBar()->value();
    _listHost = new QWidget;
    _listHost->setObjectName(u"cartList"_s);
    auto *column = new QVBoxLayout(_listHost);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    QWidget *toReveal = nullptr;

    // A guest's lines are guarded as the plain list's: nothing is swiped
    // away from a split, paid or outside-channel order.
    const bool orderPaid = order->status == OrderStatus::paid;
    const auto swipeAllowed = [&](const PosOrderItem &l) {
        return !split && l.status != OrderItemStatus::paid && !orderPaid && !_engine.isExternal();
    };
    if (splitList) {
        for (const PosOrderPart &part : std::as_const(bills)) {
            const qint64 person = part.person;
            const auto &place = _providers.restaurant().restaurant();
            // The unassigned units are no bill to choose.
            auto *bill = new SplitItem({.split = part,
                .selected = person > 0 && person == _engine.person(),
                .onTap = person > 0 ? std::function<void(qint64)>([this](qint64 p) { _engine.setPerson(p); })
                                    : std::function<void(qint64)>(),
                .currency = place ? place->currency : QString(),
                .showUnits = order->splitType == SplitType::person});
            // The cards stand in the order of bills, so the card of the unassigned units comes
            // last.
            column->addWidget(bill);
        }
    } else if (!guests.isEmpty()) {
        // Each guest's lines in one pass over the order, in the order's
        // order: a lookup per guest would walk every line once per guest.
        QHash<qint64, QList<PosOrderItem>> byGuest;
        byGuest.reserve(guests.size());
        for (const PosOrderItem &l : _engine.items()) {
            if (!l.isFragment)
                byGuest[l.grouping].append(l);
        }
        for (qint64 guest : guests) {
            const bool current = guest == _engine.groupNum();
            // A guest without lines gets an empty list here, and still has a header.
            const QList<PosOrderItem> lines = byGuest.value(guest);
            auto *header = new TapRow([this, guest] { setGroupNum(guest); });
            header->setObjectName(u"guest_%1"_s.arg(guest));
            header->setMinimumHeight(48);
            header->setStyleSheet(
                u"background: %1;"_s.arg(current ? Theme::paleGreen.name() : QStringLiteral("white")));
            auto *r = new QHBoxLayout(header);
            r->setContentsMargins(12, 0, 4, 0);
            auto *title = Theme::label(tr("Guest #") + u' ' + QString::number(guest), 16,
                current ? Theme::red : Theme::text, QFont::Medium);
            title->setObjectName(u"guestTitle"_s);
            r->addWidget(title, 1);
            // Only a guest without lines can be removed, so no line loses its guest.
            if (lines.isEmpty()) {
                auto *remove = new QToolButton;
                remove->setObjectName(u"removeGuest"_s);
                remove->setAutoRaise(true);
                remove->setCursor(Qt::PointingHandCursor);
                remove->setIcon(Assets::icon(u"delete"_s, QSize(24, 24)));
                remove->setIconSize(QSize(24, 24));
                remove->setFixedSize(48, 48);
                connect(remove, &QToolButton::clicked, this, [this, guest] {
                    // Tab and guest go in as parameters for the same reason as with the button
                    // that adds a guest: they have to outlive this lambda.
                    fireAndForget([](TabReceipt *t,
                                      qint64 g) -> QCoro::Task<> { co_await t->removeGroup(g); }(this, guest),
                        u"TabReceipt _removeGroup"_s);
                });
                r->addWidget(remove);
            }
            column->addWidget(header);
            for (const PosOrderItem &l : std::as_const(lines)) {
                QWidget *row = cartRow(l, swipeAllowed(l));
                // The id announced for a new line may be its key or its local id, so both are
                // compared.
                if (lineKey(l) == _reveal || l.localId == _reveal)
                    toReveal = row;
                column->addWidget(row);
            }
        }
    } else {
        // A list that opens at its top builds before the first frame only the
        // rows the window can show (a row is a finger high at least); the
        // rest follow below the fold in small batches right after. A list
        // kept scrolled, or one that reveals a new line, is built whole.
        const bool defer = scrolled == 0 && _reveal.isEmpty();
        // With a window 1080 high, 1080 / 48 + 2 = 24 rows are built at once. Of an order of 100
        // lines the other 76 follow in batches of 20, 20, 20 and 16.
        const int atOnce = defer ? window()->height() / kRowHeight + 2 : std::numeric_limits<int>::max();
        QList<std::pair<PosOrderItem, bool>> later;
        int built = 0;
        for (const PosOrderItem &l : _engine.items()) {
            if (l.isFragment)
                continue;
            if (built >= atOnce) {
                // The permission to swipe is settled now and kept with the copy of the line, so
                // that late rows follow the same state of the order as the first ones.
                later.append({l, swipeAllowed(l)});
                continue;
            }
            QWidget *row = cartRow(l, swipeAllowed(l));
            ++built;
            if (lineKey(l) == _reveal || l.localId == _reveal)
                toReveal = row;
            column->addWidget(row);
        }
        // Only starts a timer, so the first batch comes after this function has finished and the
        // list is in its place.
        if (!later.isEmpty())
            appendRowsLater(std::move(later));
    }
    // Keeps a short list at the top. appendRowsLater() counts on this stretch being the last entry
    // of the column.
    column->addStretch();
    // The scroll area takes ownership of the new host and deletes the old one with its rows.
    // Pointers to rows therefore do not outlive a rebuild, which is why callbacks hold them
    // guarded.
    _scroll->setWidget(_listHost);
    _scroll->verticalScrollBar()->setValue(scrolled);
    if (toReveal) {
        QPointer<QWidget> target(toReveal);
        // The new rows have no final geometry until the layout has run, so scrolling waits for the
        // next turn of the event loop. If the list is rebuilt before that, the row is gone and
        // only the id is cleared.
        QTimer::singleShot(0, this, [this, target] {
            if (target)
                _scroll->ensureWidgetVisible(target);
            _reveal.clear();
        });
    }
}

void TabReceipt::appendRowsLater(QList<std::pair<PosOrderItem, bool>> lines)
{
    // Remembers which list the lines belong to. The check in the timer covers both a deleted host
    // and one that was replaced, and ends the chain of batches.
    QPointer<QWidget> host(_listHost);
    QTimer::singleShot(0, this, [this, host, lines]() mutable {
        // A list rebuilt meanwhile has rows of its own.
        if (!host || host != _listHost)
            return;
        auto *column = static_cast<QVBoxLayout *>(host->layout());
        const qsizetype batch = std::min<qsizetype>(lines.size(), kRowsPerBatch);
        // Inserted before the closing stretch, so the rows keep the order of the lines: in a
        // column of 24 rows and the stretch, the next row goes in at index 24.
        for (qsizetype i = 0; i < batch; ++i)
            column->insertWidget(column->count() - 1, cartRow(lines.at(i).first, lines.at(i).second));
        // What is left goes to another timer, which lets the event loop paint and take input
        // between two batches.
        lines.remove(0, batch);
        if (!lines.isEmpty())
            appendRowsLater(std::move(lines));
    });
}

CartLineRow::Texts TabReceipt::rowTexts(const PosOrderItem &line) const
{
    const bool linePaid = line.status == OrderItemStatus::paid;
    // A line with a component id stands for several members, and the row shows their sum. Another
    // line is its own single member, so one calculation serves both.
    const QList<PosOrderItem> members
        = line.componentId.isEmpty() ? QList<PosOrderItem> {line} : _engine.getItemMembers(line);
    const QList<PosOrderItem> options = _engine.getItemOptionsAll(line);
    // A quantity below 1 counts as 1 here, so that the divisions below do not divide by zero.
    const double q = line.quantity < 1 ? 1 : static_cast<double>(line.quantity);

    double unit = 0;
    double subtotal = 0;
    // Discounts are for the whole quantity, so the price of one takes its share. Price 10,
    // quantity 2 and a discount of 2 give a unit of 10 - 2 / 2 = 9 and a subtotal of 10 * 2 - 2 =
    // 18.
    for (const PosOrderItem &m : members) {
        const double mq = m.quantity == 0 ? 1 : static_cast<double>(m.quantity);
        unit += m.price - (m.discount + m.discountPromo) / mq;
        subtotal += m.price * m.quantity - m.discount - m.discountPromo;
    }
    double optionsUnit = 0;
    // An option's quantity is the total over the line, so it is brought down to one unit first. An
    // option at 1.50 with quantity 4 on a line of 2 adds 1.50 * 4 / 2 = 3 to the unit and 3 * 2 =
    // 6 to the subtotal.
    for (const PosOrderItem &o : options)
        optionsUnit += o.price * o.quantity / q - (o.discount + o.discountPromo) / q;
    unit += optionsUnit;
    subtotal += optionsUnit * line.quantity;
    const double shownUnit = unit / (line.split > 0 ? line.split : 1);

    // A line sold by weight shows its grams in place of the count: a weight of 250 gives "250g".
    CartLineRow::Texts texts {.mark = kitchenMark(line),
        .name = line.getName(),
        .promo = {},
        .options = {},
        .quantity = line.weight >= 1 ? QString::number(line.weight) + u'g' : QString::number(line.quantity),
        .price = money(shownUnit),
        .subtotal = money(subtotal),
        .paid = linePaid};
    if (line.promoId >= 1)
        texts.promo = _providers.restaurant().promoNames().value(line.promoId);
    const auto optionText = [&](const PosOrderItem &o) {
        QString t = o.getName();
        if (o.weight >= 1)
            t += u' ' + QString::number(o.weight) + u'g';
        // How many of the option come with one unit of the line, rounded down. Four on a line of 2
        // show as " x 2"; two on a line of 2 are one each and get no suffix.
        const qint64 n = o.quantity / (line.quantity < 1 ? 1 : line.quantity);
        if (n >= 2)
            t += u" x "_s + QString::number(n);
        return t;
    };
    // For a line with members the options are listed by member, one text line for each, so it can
    // be told whose they are. Otherwise there is one line for each option.
    if (!line.componentId.isEmpty()) {
        for (const PosOrderItem &m : members) {
            QStringList parts;
            for (const PosOrderItem &o : _engine.getItemOptions(m))
                parts.append(optionText(o));
            texts.options.append(m.getName(true) + u": "_s + parts.join(u", "_s));
        }
    } else {
        for (const PosOrderItem &o : options)
            texts.options.append(optionText(o));
    }
    return texts;
}

QWidget *TabReceipt::cartRow(const PosOrderItem &line, bool swipeAllowed)
{
    const std::optional<PosOrder> &order = _engine.order();
    const bool split = order->splitPerson > 1;
    const bool orderPaid = order->status == OrderStatus::paid;
    const bool linePaid = line.status == OrderItemStatus::paid;
    // Decides whether the row gets a tap action at all; without one it also shows no hand cursor.
    const bool tappable = !linePaid && !split && !_engine.locked() && !orderPaid && !_engine.isExternal();
    const bool edited = _edited && lineKey(*_edited) == lineKey(line);

    // The callbacks keep a copy, because the reference points into a list that may have changed by
    // the time the row is tapped or swiped.
    const PosOrderItem copy = line;
    auto *row = new CartLineRow(rowTexts(line),
        tappable ? std::function<void()>([this, copy] { edit(copy); }) : std::function<void()>());
    row->setEdited(edited);

    CartItemDismissable::Remove remove;
    if (swipeAllowed) {
        remove = [this, copy](std::function<void(bool)> done) { swipeRemove(copy, std::move(done)); };
    }
    // The holder becomes the row's parent and later deletes it. An empty remove function turns
    // swiping off for this line.
    return new CartItemDismissable(row, lineKey(line), std::move(remove));
}

void TabReceipt::edit(const PosOrderItem &line)
{
    if (_wide->wide()) {
        // The list stays; only the rows' marks follow the chosen line.
        _edited = line;
        refresh();
        return;
    }
    // In a narrow window the line opens as a page: the nearest navigator among the parents shows
    // it. Without a navigator the tap has no effect.
    for (QWidget *p = this; p; p = p->parentWidget()) {
        if (auto *navigator = qobject_cast<Navigator *>(p)) {
            navigator->push(routes::orderItem, line);
            return;
        }
    }
}

void TabReceipt::editCancel()
{
    // With no edited line, refresh() drops the editor and takes the mark off the row.
    _edited.reset();
    refresh();
}

bool TabReceipt::failed(const QString &action, const std::exception &e)
{
    // The shared end of the three coroutines' failures. It releases _busy, without which later
    // removals and guest changes would be refused, so callers must have checked that the tab still
    // exists.
    _busy = false;
    // A database failure is logged in detail, while the user reads a general message.
    if (dynamic_cast<const DatabaseException *>(&e)) {
        loge(u"TabReceipt "_s + action + u" DatabaseException"_s, e);
        SnackBar::open(this, tr("An error occured while recieving data"));
    } else {
        // A refusal of the engine reads as its message.
        SnackBar::open(this, OrderFailure::report(u"TabReceipt"_s, action, e));
    }
    return false;
}

void TabReceipt::swipeRemove(const PosOrderItem &line, std::function<void(bool)> done)
{
    QPointer<TabReceipt> self(this);
    // A tab rebuilt while the question or the PIN is up (a reload of the
    // order) leaves the removal to the engine's call, which outlives it; a
    // refusal is then told on the page.
    const auto dismiss = _calls.clcDismiss;
    // The page is looked up now, while the tab certainly has its parents; it serves for messages
    // if the tab is gone later.
    const QPointer<QWidget> host = Navigator::of(this);
    const auto run = [self, line, done, dismiss, host] {
        fireAndForget(
            [](QPointer<TabReceipt> tab, PosOrderItem l, std::function<void(bool)> finish,
                std::function<QCoro::Task<bool>(PosOrderItem)> remove,
                QPointer<QWidget> page) -> QCoro::Task<> {
                // While the tab lives, the removal goes through clcRemove(), with its _busy guard
                // and its refresh.
                if (tab) {
                    QCoro::Task<bool> removing = tab->clcRemove(l);
                    finish(co_await removing);
                    co_return;
                }
                bool removed = false;
                // There is no tab left to call failed() on, so this branch reports errors itself,
                // and on the page only if that still exists.
                try {
                    if (remove) {
                        QCoro::Task<bool> removing = remove(l);
                        removed = co_await removing;
                    }
                } catch (const DatabaseException &e) {
                    loge(u"TabReceipt _clcRemove DatabaseException"_s, e);
                    if (page)
                        SnackBar::open(page, tr("An error occured while recieving data"));
                } catch (const std::exception &e) {
                    const QString text = OrderFailure::report(u"TabReceipt"_s, u"_clcRemove"_s, e);
                    if (page)
                        SnackBar::open(page, text);
                }
                // Called after a failure too, with false, so that a row waiting out of sight comes
                // back.
                finish(removed);
            }(self, line, done, dismiss, host),
            u"TabReceipt _clcRemove"_s);
    };
    const auto &config = _providers.restaurant().posConfig();
    // Without a configuration the setting counts as 0. When approval is needed, run is handed to
    // the gate and the yes or no question is left out.
    if (PassGate::needsApproval(config ? config->passRemoveProduct : 0)) {
        PassGate::ask(this, _context, _providers, run);
        // The row springs back; it vanishes when the engine drops the line.
        done(false);
        return;
    }
    // The row stays slid out while the question is up. No brings it back through done(false); Yes
    // starts the removal, which calls done itself.
    confirmDialog(this, tr("Are you sure you wish to delete order item?"), run,
        {.cancelButtonText = tr("No"),
            .cancelCallback = [done] { done(false); },
            .confirmButtonText = tr("Yes")});
}

// The line is taken by value, since the coroutine outlives the caller's reference while it waits.
QCoro::Task<bool> TabReceipt::clcRemove(PosOrderItem line)
{
    // One removal or guest change at a time. A second one is answered with false, and a swiped row
    // then springs back.
    if (_busy)
        co_return false;
    if (!_calls.clcDismiss) {
        logi(u"TabReceipt _clcRemove: removing lines is not available"_s);
        co_return false;
    }
    QPointer<TabReceipt> self(this);
    _busy = true;
    try {
        QCoro::Task<bool> removing = _calls.clcDismiss(line);
        const bool removed = co_await removing;
        // The tab may have been destroyed during the wait, so no member may be touched before this
        // check.
        if (!self)
            co_return false;
        _busy = false;
        // A removal also ends the editing, whichever line was open.
        if (removed)
            _edited.reset();
        // Forces a new list even after a refusal, so the rows are made afresh from what the engine
        // holds now.
        _listKey.clear();
        refresh();
        co_return removed;
    } catch (const std::exception &e) {
        if (self)
            failed(u"_clcRemove"_s, e);
        co_return false;
    }
}

QCoro::Task<bool> TabReceipt::addGroup()
{
    if (_busy)
        co_return false;
    QPointer<TabReceipt> self(this);
    _busy = true;
    try {
        // The list is not refreshed from here; it follows when the engine signals a change,
        // through the connection made in the constructor.
        QCoro::Task<> adding = _engine.addGroup();
        co_await adding;
    } catch (const std::exception &e) {
        if (self)
            failed(u"_addGroup"_s, e);
        co_return false;
    }
    // On failure failed() has released the flag already; this is the release after success, if the
    // tab is still there.
    if (self)
        _busy = false;
    co_return true;
}

QCoro::Task<bool> TabReceipt::removeGroup(qint64 guest)
{
    if (_busy)
        co_return false;
    QPointer<TabReceipt> self(this);
    _busy = true;
    try {
        QCoro::Task<> removing = _engine.removeGroup(guest);
        co_await removing;
    } catch (const std::exception &e) {
        // A refusal, for example by the engine, is shown to the user by failed(), and the guest's
        // header stays as the engine's list of guests has it.
        if (self)
            failed(u"_removeGroup"_s, e);
        co_return false;
    }
    if (self)
        _busy = false;
    co_return true;
}

void TabReceipt::setGroupNum(qint64 guest)
{
    _engine.setGroupNum(guest);
    // Makes sure the list is built again, so that the highlight moves from the old guest's header
    // to the new one.
    _listKey.clear();
    refresh();
}

} // namespace quelby
