/*
 * Builds and runs the editor of one order line. Button taps start coroutines, and runAction frames
 * their engine calls: it holds the busy flag, shows a failure, and then closes or redraws the
 * editor. Edits confirmed in a dialog may come back after the editor is gone, so they travel as
 * functions holding weak pointers and the line's address, and runConfirmed decides where they run.
 * Signals from the engine and the restaurant data lead to refresh, which shows the live line and
 * closes the editor when that line has gone. A typed comment stays flagged as unsaved until its
 * save starts, and the destructor sends what is left.
 */
#include "screens/order/order_item_form.h"

#include "helpers/async.h"
#include "helpers/log_helper.h"
#include "orders/order_provider.h"
#include "providers/provider_tree.h"
#include "providers/restaurant_provider.h"
#include "screens/menu/menu_price_form.h"
#include "screens/menu/menu_weight_form.h"
#include "screens/order/order_failure.h"
#include "screens/order/order_item_modifiers.h"
#include "screens/pin/pass_gate.h"
#include "widget/accented_item.h"
#include "widget/assets.h"
#include "widget/bar_back_button.h"
#include "widget/dialogs.h"
#include "widget/flex_row.h"
#include "widget/follow_language.h"
#include "widget/form_input.h"
#include "widget/navigator.h"
#include "widget/snack_bar.h"
#include "widget/theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace quelby {

namespace {

constexpr int kIcon = 32;
constexpr int kTouch = 48;

QLabel *caption()
{
    return Theme::label({}, 18, Theme::text, QFont::Medium);
}

// The trailing stretch takes the spare width, so the parts stay together at the left. Adding a
// part to the layout makes the row its parent, so the row deletes it.
QWidget *rowOf(const QList<QWidget *> &parts)
{
    auto *row = new QWidget;
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    for (QWidget *part : parts)
        layout->addWidget(part);
    layout->addStretch(1);
    return row;
}

// A comment typed just before the editor went is still saved; the engine
// outlives every editor.
QCoro::Task<> saveLeftComment(QPointer<OrderProvider> engine, PosOrderItem item, QString comment)
{
    // The arguments are held by value in this coroutine's frame because the editor that passed
    // them is being destroyed. Only the engine needs a check, as nothing of the editor is used
    // here.
    if (!engine)
        co_return;
    try {
        auto saving = engine->updateOrderItemComment(std::move(item), std::move(comment));
        co_await std::move(saving);
    } catch (const std::exception &e) {
        // The returned text is dropped: the editor is gone, so there is no widget here to show it
        // on.
        OrderFailure::report(u"OrderItemForm"_s, u"_updateComment"_s, e);
    }
}

// A confirmed edit whose editor went, or was running another action, while
// the dialog was up: the engine makes it all the same.
QCoro::Task<> editWithoutForm(QString name, QPointer<QWidget> where, std::function<QCoro::Task<bool>()> edit)
{
    // The edit's answer, whether the editor should close, is ignored here. `edit` is a by-value
    // parameter, so the function object and its captures stay alive in this frame while the engine
    // writes.
    try {
        auto running = edit();
        co_await std::move(running);
    } catch (const std::exception &e) {
        const QString text = OrderFailure::report(u"OrderItemForm"_s, name, e);
        if (where)
            SnackBar::open(where, text);
    }
}

// Inside each coroutine, so that the refusal reaches the awaiting caller.
void requireEngine(const OrderProvider *engine)
{
    if (!engine)
        throw std::runtime_error("session_expired");
}

QCoro::Task<bool> minusAt(QPointer<OrderProvider> engine, LineAddress at)
{
    requireEngine(engine);
    auto writing = engine->clcMinusAt(std::move(at));
    // The number only decides about the editor: an answer of 0 closes it, an answer of 2 leaves it
    // open.
    const qint64 left = co_await std::move(writing);
    co_return left == 0;
}

QCoro::Task<bool> dismissAt(QPointer<OrderProvider> engine, LineAddress at)
{
    requireEngine(engine);
    auto writing = engine->clcDismissAt(std::move(at));
    // A failure leaves by exception before the true below, so runAction keeps the editor open and
    // shows the reason.
    co_await std::move(writing);
    co_return true;
}

// An entered value's edit: what the engine answers is kept by the editor
// when it is still there; the editor stays open.
template <class T>
QCoro::Task<bool> keptAt(std::function<QCoro::Task<std::optional<T>>()> write, QPointer<OrderItemForm> form,
    std::function<void(OrderItemForm &, T)> keep)
{
    // Called in the coroutine's body, so that an exception thrown by `write` itself, such as the
    // one from requireEngine, is stored in the task and reaches whoever awaits it.
    auto writing = write();
    const std::optional<T> now = co_await std::move(writing);
    // The form is tested after the wait, since it can be destroyed meanwhile. An empty answer
    // leaves the form's copy as it was.
    if (form && now)
        keep(*form, *now);
    co_return false;
}

} // namespace

// Builds the comment, promotion, quantity, weight and price rows whatever the product is; refresh
// then only shows, hides and fills them. The language callback stands last because it calls
// refresh, which touches the widgets made before it. The engine and the providers are held by
// reference and must outlive the editor.
OrderItemForm::OrderItemForm(AppContext &context, ProviderTree &providers, OrderProvider &engine,
    PosOrderItem item, bool embedded, std::function<void()> onHide, QWidget *parent)
    : QWidget(parent)
    , _context(context)
    , _providers(providers)
    , _engine(engine)
    , _item(std::move(item))
    , _embedded(embedded)
    , _onHide(std::move(onHide))
    , _comment(_item.comment)
    , _saveTimer(new QTimer(this))
{
    setObjectName(u"orderItemForm"_s);
    // Each key restarts the single shot, so a save starts only after a pause in typing: keys at 0,
    // 200 and 400 ms lead to one save at about 900 ms.
    _saveTimer->setSingleShot(true);
    _saveTimer->setInterval(kCommentDelayMs);
    connect(_saveTimer, &QTimer::timeout, this,
        [this] { fireAndForget(updateComment(), u"OrderItemForm _updateComment"_s); });

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // Looked up here for the parts that are decided once, the header and the modifiers section. A
    // product missing from the menu leaves both out, and refresh then closes the editor.
    const std::optional<PosMenu> menu = product();
    if (_embedded && menu) {
        auto *header = new QWidget;
        header->setObjectName(u"orderItemHeader"_s);
        header->setAttribute(Qt::WA_StyledBackground);
        header->setStyleSheet(u"#orderItemHeader { background: white; }"_s);
        auto *h = new QHBoxLayout(header);
        h->setContentsMargins(8, 4, 8, 4);
        auto *back = new BarBackButton(QString(), [this] { closeEditor(); });
        back->setObjectName(u"orderItemHide"_s);
        h->addWidget(back);
        auto *name = Theme::label(menu->name, 20, Theme::text, QFont::Bold);
        name->setAlignment(Qt::AlignCenter);
        name->setWordWrap(true);
        h->addWidget(name, 1);
        h->addSpacing(back->sizeHint().width());
        followLanguage(back, [back] { back->setLabel(tr("Hide")); });
        column->addWidget(header);
    }

    auto *scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Always there: the extras' cards are a share of the width, and a bar
    // that came and went with their height would lay them out anew each
    // time, ending wider or narrower by chance.
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    auto *body = new QWidget;
    body->setObjectName(u"orderItemBody"_s);
    body->setAttribute(Qt::WA_StyledBackground);
    body->setStyleSheet(u"#orderItemBody { background: %1; }"_s.arg(Theme::paleGreen.name()));
    auto *list = new QVBoxLayout(body);
    list->setContentsMargins(16, 12, 16, 16);
    list->setSpacing(12);
    scroll->setWidget(body);
    column->addWidget(scroll, 1);

    _commentInput
        = new FormInput({.value = _comment, .label = tr("Comment"), .onChanged = [this](const QString &t) {
                             setComment(t);
                         }});
    list->addWidget(new FlexRow({_commentInput}));

    auto *promoBox = new QWidget;
    auto *promoColumn = new QVBoxLayout(promoBox);
    promoColumn->setContentsMargins(0, 0, 0, 0);
    auto *promoCaption = Theme::label({}, 15, Theme::darkGrey);
    promoColumn->addWidget(promoCaption);
    _promoDelete = iconButton(u"promoDelete"_s, u"delete"_s,
        [this] { fireAndForget(clcRemovePromo(), u"OrderItemForm _clcRemovePromo"_s); });
    _promoText = Theme::label({}, 16, Theme::text, QFont::Medium);
    _promoText->setWordWrap(true);
    promoColumn->addWidget(rowOf({_promoDelete, _promoText}));
    _promo = new AccentedItem(promoBox);
    list->addWidget(_promo);

    _sentText = Theme::label({}, 16, Theme::text, QFont::Medium);
    _sent = new AccentedItem(_sentText);
    list->addWidget(_sent);
    _state = Theme::label({}, 16, Theme::text, QFont::Medium);
    _kitchen = new AccentedItem(_state);
    list->addWidget(_kitchen);

    _quantityCaption = caption();
    _quantity = Theme::label({}, 22, Theme::text, QFont::Bold);
    _quantity->setObjectName(u"orderItemQuantity"_s);
    _quantityRow = new QWidget;
    auto *q = new QVBoxLayout(_quantityRow);
    q->setContentsMargins(0, 0, 0, 0);
    q->addWidget(_quantityCaption);
    // Minus and plus serve a line that can still change, delete and copy one that cannot; all four
    // are built here and refresh picks the pair. It finds them in _buttons by these names, so a
    // changed name must change there too, or the lookup gives a null pointer that is then
    // dereferenced.
    q->addWidget(rowOf({iconButton(u"minus"_s, u"remove_circle"_s,
                            [this] { fireAndForget(clcMinus(), u"OrderItemForm _clcMinus"_s); }),
        iconButton(
            u"remove"_s, u"delete"_s, [this] { fireAndForget(clcRemove(), u"OrderItemForm _clcRemove"_s); }),
        _quantity,
        iconButton(
            u"plus"_s, u"add_circle"_s, [this] { fireAndForget(clcPlus(), u"OrderItemForm _clcPlus"_s); }),
        iconButton(
            u"copy"_s, u"copy"_s, [this] { fireAndForget(clcCopy(), u"OrderItemForm _clcCopy"_s); })}));
    list->addWidget(_quantityRow);

    _weightCaption = caption();
    _weight = Theme::label({}, 22, Theme::text, QFont::Bold);
    _weightRow = new QWidget;
    auto *w = new QVBoxLayout(_weightRow);
    w->setContentsMargins(0, 0, 0, 0);
    w->addWidget(_weightCaption);
    // Runs the same clcRemove as the quantity row's delete, but refresh does not hide this one by
    // the line's status, because a weighed line has no minus to offer instead.
    w->addWidget(rowOf({iconButton(u"weightRemove"_s, u"delete"_s,
                            [this] { fireAndForget(clcRemove(), u"OrderItemForm _clcRemove"_s); }),
        _weight, iconButton(u"weightEdit"_s, u"edit"_s, [this] {
            fireAndForget(clcWeight(), u"OrderItemForm _clcWeight"_s);
        })}));
    list->addWidget(_weightRow);

    _priceCaption = caption();
    _price = Theme::label({}, 22, Theme::text, QFont::Bold);
    _priceRow = new QWidget;
    auto *p = new QVBoxLayout(_priceRow);
    p->setContentsMargins(0, 0, 0, 0);
    p->addWidget(_priceCaption);
    p->addWidget(rowOf({_price, iconButton(u"priceEdit"_s, u"edit"_s, [this] {
                            fireAndForget(clcPrice(), u"OrderItemForm _clcPrice"_s);
                        })}));
    list->addWidget(_priceRow);

    _modifiersLabel = caption();
    list->addWidget(_modifiersLabel);
    if (menu) {
        _modifiers = new OrderItemModifiers(*this, providers, engine, *menu, embedded);
        list->addWidget(_modifiers);
    }
    list->addStretch(1);

    // The editor is the receiver, so Qt drops both connections when it is destroyed. The signals
    // can also arrive in the middle of an action, so refresh must not rely on the form being idle.
    connect(&engine, &OrderProvider::changed, this, &OrderItemForm::refresh);
    connect(&providers.restaurant(), &RestaurantProvider::changed, this, &OrderItemForm::refresh);
    followLanguage(this, [this, promoCaption] {
        promoCaption->setText(tr("Promotion: "));
        _sentText->setText(tr("Sent to kitchen (uneditable)"));
        _quantityCaption->setText(tr("Quantity"));
        _weightCaption->setText(tr("Weight"));
        _priceCaption->setText(tr("Custom price"));
        _commentInput->caption()->setText(tr("Comment"));
        refresh();
    });
}

OrderItemForm::~OrderItemForm()
{
    // Covers a comment whose timer had not run out and one that updateComment held back because an
    // action was running or the editor was closing. A line no longer in the order has nothing to
    // save to. The item and the text are passed as copies, since the members are gone while the
    // write is under way.
    if (_commentDirty && liveLine())
        fireAndForget(saveLeftComment(QPointer<OrderProvider>(&_engine), _item, _comment),
            u"OrderItemForm _updateComment"_s);
}

// The button stays enabled on a read-only order; the check sits in the click handler and so goes
// by the order's state at the tap. The icon's name is kept as a property so that paintIcons can
// draw it again in another tint. `name` must be unique in the form: a second button with it would
// take the first one's place in _buttons and leave that one unpainted.
QToolButton *OrderItemForm::iconButton(const QString &name, const QString &icon, std::function<void()> tap)
{
    auto *b = new QToolButton;
    b->setObjectName(name);
    b->setProperty("asset", icon);
    b->setAutoRaise(true);
    b->setFixedSize(kTouch, kTouch);
    b->setIconSize(QSize(kIcon, kIcon));
    b->setCursor(Qt::PointingHandCursor);
    connect(b, &QToolButton::clicked, this, [this, tap = std::move(tap)] {
        if (!readOnly())
            tap();
    });
    _buttons.insert(name, b);
    return b;
}

// Null for a name under which no button was registered.
QToolButton *OrderItemForm::button(const QString &name) const
{
    return _buttons.value(name);
}

// Matches by item id among the engine's current lines and returns a copy. The result is a
// snapshot, so it has to be fetched again after an awaited engine call.
std::optional<PosOrderItem> OrderItemForm::liveLine() const
{
    const ItemId id = _item.getItemId();
    for (const PosOrderItem &line : _engine.items()) {
        if (line.getItemId() == id)
            return line;
    }
    return std::nullopt;
}

// Goes by the menu as it is at the call, so the answer can turn to none while the editor is open.
std::optional<PosMenu> OrderItemForm::product() const
{
    const auto &menu = RestaurantProvider::menuMap();
    const auto found = menu.constFind(_item.menuId);
    if (found == menu.cend())
        return std::nullopt;
    return *found;
}

bool OrderItemForm::readOnly() const
{
    const auto &order = _engine.order();
    if (!order)
        return true;
    // A paid order stays editable while something is due: with 5.00 left it can be changed, with 0
    // left it cannot. A splitPerson above 1 or a lock stops edits whatever the status.
    return order->splitPerson > 1 || _engine.locked()
        || (order->status == OrderStatus::paid && !(_engine.totalDue() > 0));
}

void OrderItemForm::paintIcons()
{
    // Icons of a read-only order are dimmed and do nothing.
    QColor tint = Theme::red;
    // 128 of 255 is about half opacity.
    if (readOnly())
        tint.setAlpha(128);
    for (QToolButton *b : std::as_const(_buttons))
        b->setIcon(Assets::icon(b->property("asset").toString(), QSize(kIcon, kIcon), tint));
}

void OrderItemForm::refresh()
{
    // Signals can still arrive between the start of closing and the deletion, when there is
    // nothing left to redraw.
    if (_closing)
        return;
    const std::optional<PosOrderItem> live = liveLine();
    const std::optional<PosMenu> menu = product();
    if (!live || live->status == OrderItemStatus::paid || !menu) {
        // The line left the order (or the menu): the editor goes, after this
        // redraw.
        QPointer<OrderItemForm> self(this);
        // Refresh can be running inside a signal of the engine, so the close waits for the event
        // loop. Several redraws may each queue a close before the first one runs; the flag in
        // closeEditor lets only one through.
        QTimer::singleShot(0, this, [self] {
            if (self)
                self->closeEditor();
        });
        return;
    }
    RestaurantProvider &restaurant = _providers.restaurant();
    const PosOrderItem &line = *live;
    QString promoName;
    bool autoApplied = false;
    // An id below 1 means no promotion. A name that cannot be found leaves promoName empty, which
    // hides the whole box. A promotion that applies automatically keeps its name, marked as such,
    // but loses the delete button.
    if (line.promoId >= 1) {
        promoName = restaurant.promoNames().value(line.promoId);
        for (const PosPromotion &promotion : _engine.promo()) {
            if (promotion.id == line.promoId)
                autoApplied = promotion.automaticallyApply;
        }
    }
    _promo->setVisible(!promoName.isEmpty());
    _promoDelete->setVisible(!autoApplied);
    _promoText->setText(autoApplied ? promoName + u" (auto)"_s : promoName);

    const bool sent = line.printed || line.sentToPrint;
    const bool finished = line.isFinal();
    const bool inKitchen = line.isKitchenActive();
    // Decides only between the two pairs of buttons. Whether a tap on them does anything is
    // settled by readOnly.
    const bool editable = !sent && !finished;
    // One notice at a time: while the line is active in the kitchen, the kitchen's status stands
    // in for the plain sent notice.
    _sent->setVisible(sent && !inKitchen);
    _kitchen->setVisible(inKitchen);
    if (inKitchen) {
        const QString code = line.getItemStatusKitchenString();
        // Stays for a code other than the four below.
        QString status = tr("None");
        if (code == u"2"_s)
            status = tr("The dish is being cooked");
        else if (code == u"3"_s)
            status = tr("The dish is ready");
        else if (code == u"4"_s)
            status = tr("The dish is delivered");
        else if (code == u"5"_s)
            status = tr("The dish is canceled by the kitchen");
        _state->setText(status + u' ' + tr("(Uneditable)"));
    }

    // A weighed product shows the weight row in place of the whole quantity row, so the visibility
    // of the four buttons below matters only for a counted one.
    _quantityRow->setVisible(!menu->isWeight);
    _buttons.value(u"minus"_s)->setVisible(editable);
    _buttons.value(u"plus"_s)->setVisible(editable);
    _buttons.value(u"remove"_s)->setVisible(!editable);
    _buttons.value(u"copy"_s)->setVisible(!editable);
    QString quantity = QString::number(line.quantity);
    // A split below 2 is a whole line (0 is what a line without split holds).
    if (line.split > 1)
        quantity += u'/' + QString::number(line.split);
    _quantity->setText(quantity);
    _weightRow->setVisible(menu->isWeight);
    _weight->setText(QString::number(line.weight));
    _priceRow->setVisible(menu->isCustomPrice);
    _price->setText(QString::number(line.price, 'f', 2));

    // The restaurant's menu is keyed by parent id, so the product's own id gives the entries
    // offered under it.
    const bool hasEntries = !restaurant.menu().value(menu->id).isEmpty();
    const bool modifiersShown = menu->withOption || hasEntries;
    _modifiersLabel->setVisible(modifiersShown);
    QString modifiers = tr("Modifiers");
    if (sent || finished || line.promoId >= 1)
        modifiers += u' ' + tr("(Uneditable)");
    _modifiersLabel->setText(modifiers);
    if (_modifiers) {
        _modifiers->setVisible(modifiersShown);
        _modifiers->refresh();
    }
    // Drawn at each full redraw because the read-only state can change with the order, for
    // instance when it gets locked.
    paintIcons();
}

void OrderItemForm::closeEditor()
{
    if (_closing)
        return;
    // Set once and never cleared. From here on refresh, runAction and updateComment do nothing,
    // and an unsaved comment is left to the destructor.
    _closing = true;
    if (_embedded) {
        // The caller deletes the editor: never from inside one of its own
        // controls' handlers.
        QPointer<OrderItemForm> self(this);
        QMetaObject::invokeMethod(
            this,
            [self] {
                if (self && self->_onHide)
                    self->_onHide();
            },
            Qt::QueuedConnection);
        return;
    }
    if (Navigator *navigator = Navigator::of(this))
        navigator->pop();
}

// Runs the edit directly when no approval is needed or one was given before. Otherwise this
// coroutine ends once the dialog has been asked for, and the dialog's callback starts the edit
// later; so the end of this task does not mean that the edit was made.
QCoro::Task<> OrderItemForm::approvedEdit(QString name, LineEdit edit)
{
    if (_busy)
        co_return;
    const auto &config = _providers.restaurant().posConfig();
    // Without a loaded configuration the setting counts as 0.
    const qint64 setting = config ? config->passRemoveProduct : 0;
    if (_pinConfirmed || !PassGate::needsApproval(setting)) {
        auto running = runAction(std::move(name), std::move(edit));
        co_await std::move(running);
        co_return;
    }
    QPointer<OrderItemForm> self(this);
    // Looked up now, because the callback may run when this editor, and with it the way to its
    // navigator, is gone.
    const QPointer<QWidget> host = Navigator::of(this);
    PassGate::ask(this, _context, _providers, [self, host, name, edit] {
        // The approval is remembered even when the edit it was given for fails afterwards.
        if (self)
            self->_pinConfirmed = true;
        fireAndForget(runConfirmed(self, host, name, edit), u"OrderItemForm "_s + name);
    });
}

// Static, so that it can run with the editor destroyed. A busy editor's runAction would drop an
// edit the user has already confirmed, so that edit goes through editWithoutForm, alongside the
// running action. The wish to close is lost on that path, but refresh closes the editor anyway
// once the line has left the order.
QCoro::Task<> OrderItemForm::runConfirmed(QPointer<OrderItemForm> self, QPointer<QWidget> host, QString name,
    std::function<QCoro::Task<bool>()> edit)
{
    if (self && !self->_busy && !self->_closing) {
        auto running = self->runAction(std::move(name), std::move(edit));
        co_await std::move(running);
        co_return;
    }
    // A failure is shown on the editor if it still exists, otherwise on the widget the caller
    // looked up beforehand.
    const QPointer<QWidget> where = self ? QPointer<QWidget>(self.data()) : host;
    auto running = editWithoutForm(std::move(name), where, std::move(edit));
    co_await std::move(running);
}

// Only packs the write; nothing runs until the returned function is called, which may be after a
// prompt. It therefore captures weak pointers and the address by value. The engine's answer, not
// the value sent, goes into _item.weight, where the next weight prompt takes its starting value.
OrderItemForm::LineEdit OrderItemForm::weightEdit(
    QPointer<OrderProvider> engine, LineAddress at, QPointer<OrderItemForm> self, qint64 weight)
{
    return [engine, at, weight, self] {
        return keptAt<qint64>(
            [engine, at, weight] {
                requireEngine(engine);
                return engine->clcWeightAt(at, weight);
            },
            self, [](OrderItemForm &form, qint64 now) { form._item.weight = now; });
    };
}

// Works as weightEdit does. The engine's answer goes into _item.price, which clcPrice offers when
// its prompt opens again.
OrderItemForm::LineEdit OrderItemForm::priceEdit(
    QPointer<OrderProvider> engine, LineAddress at, QPointer<OrderItemForm> self, double price)
{
    return [engine, at, price, self] {
        return keptAt<double>(
            [engine, at, price] {
                requireEngine(engine);
                return engine->clcPriceAt(at, price);
            },
            self, [](OrderItemForm &form, double now) { form._item.price = now; });
    };
}

// This frame holds `call` by value for as long as the engine works. Some of the functions passed
// in are coroutines themselves and read their captures through the function object, so it must not
// go before they end.
QCoro::Task<> OrderItemForm::runAction(QString name, std::function<QCoro::Task<bool>()> call)
{
    if (_busy || _closing)
        co_return;
    // Set before the call, so that a tap or a timer event handled while the engine writes finds
    // the form taken.
    _busy = true;
    QPointer<OrderItemForm> self(this);
    bool closes = false;
    try {
        auto running = call();
        closes = co_await std::move(running);
    } catch (const std::exception &e) {
        const QString text = OrderFailure::report(u"OrderItemForm"_s, name, e);
        if (self)
            SnackBar::open(self, text);
    }
    // The editor can be destroyed during the wait, so members may be touched only past this check.
    // Until then only `self`, `name` and other locals of the frame are used.
    if (!self)
        co_return;
    // Busy stays set on this way out, so no other action starts while the editor waits to be
    // deleted. A failed call leaves `closes` false and takes the other way, with the editor open
    // and free again.
    if (closes) {
        closeEditor();
        co_return;
    }
    _busy = false;
    refresh();
    // A comment whose save fell on this action goes now.
    if (_commentDirty && !_saveTimer->isActive())
        fireAndForget(updateComment(), u"OrderItemForm _updateComment"_s);
}

QCoro::Task<> OrderItemForm::clcPlus()
{
    OrderProvider *engine = &_engine;
    const PosOrderItem item = _item;
    // Adding asks for no approval, unlike minus and delete, so the edit goes straight to
    // runAction.
    auto running = runAction(u"_clcPlus"_s, [engine, item]() -> QCoro::Task<bool> {
        auto writing = engine->clcPlus(item);
        co_await std::move(writing);
        co_return false;
    });
    co_await std::move(running);
}

QCoro::Task<> OrderItemForm::clcMinus()
{
    const QPointer<OrderProvider> engine(&_engine);
    // Taken at the tap, before an approval dialog can come up, so that the edit goes to the line
    // the user meant even when the editor and its _item are gone by the time of the approval.
    const LineAddress at = _engine.addressOf(_item);
    auto running = approvedEdit(u"_clcMinus"_s, [engine, at] { return minusAt(engine, at); });
    co_await std::move(running);
}

QCoro::Task<> OrderItemForm::clcRemove()
{
    const QPointer<OrderProvider> engine(&_engine);
    const LineAddress at = _engine.addressOf(_item);
    // A successful removal closes the editor, since dismissAt answers true, while minus closes it
    // only at 0.
    auto running = approvedEdit(u"_clcRemove"_s, [engine, at] { return dismissAt(engine, at); });
    co_await std::move(running);
}

QCoro::Task<> OrderItemForm::clcCopy()
{
    OrderProvider *engine = &_engine;
    const PosOrderItem item = _item;
    auto running = runAction(u"_clcCopy"_s, [engine, item]() -> QCoro::Task<bool> {
        auto writing = engine->clcCopy(item);
        co_await std::move(writing);
        // The editor is bound to the line that was copied, not to the copy, and closes after a
        // success.
        co_return true;
    });
    co_await std::move(running);
}

QCoro::Task<> OrderItemForm::clcWeight(qint64 weight)
{
    // Also keeps a prompt from opening while an action runs.
    if (_busy)
        co_return;
    // The default of 0 asks for the weight: clcWeight() opens the prompt and ends, and the write
    // starts from the prompt's callback. clcWeight(250) writes 250 directly, and its task lasts
    // until the engine is done.
    if (weight < 1) {
        // The weight entered is stored whether or not this editor is still
        // there by then.
        QPointer<OrderItemForm> self(this);
        const QPointer<QWidget> host = Navigator::of(this);
        const QPointer<OrderProvider> engine(&_engine);
        const LineAddress at = _engine.addressOf(_item);
        auto *prompt = new MenuWeightForm(
            [self, host, engine, at](qint64 grams) {
                // By now the form may be busy with another action or gone, which is why the
                // entered value takes runConfirmed and not runAction.
                fireAndForget(runConfirmed(self, host, u"_clcWeight"_s, weightEdit(engine, at, self, grams)),
                    u"OrderItemForm _clcWeight"_s);
            },
            {}, _item.weight);
        fireAndForget(showPromptDialog(this, _item.getName() + u" - "_s + tr("Weight"), prompt),
            u"OrderItemForm weight prompt"_s);
        co_return;
    }
    auto running = runAction(u"_clcWeight"_s,
        weightEdit(QPointer<OrderProvider>(&_engine), _engine.addressOf(_item), this, weight));
    co_await std::move(running);
}

QCoro::Task<> OrderItemForm::clcPrice(double price)
{
    if (_busy)
        co_return;
    // Written as a negation so that NaN, too, leads to the prompt instead of being sent as a
    // price.
    if (!(price > 0)) {
        // The price entered is stored whether or not this editor is still
        // there by then.
        QPointer<OrderItemForm> self(this);
        const QPointer<QWidget> host = Navigator::of(this);
        const QPointer<OrderProvider> engine(&_engine);
        const LineAddress at = _engine.addressOf(_item);
        // The prompt starts at the price the line had when the editor opened, or at the last one
        // the engine answered to an edit made here.
        auto *prompt = new MenuPriceForm(
            [self, host, engine, at](double entered) {
                fireAndForget(runConfirmed(self, host, u"_clcPrice"_s, priceEdit(engine, at, self, entered)),
                    u"OrderItemForm _clcPrice"_s);
            },
            {}, _item.price);
        fireAndForget(showPromptDialog(this, _item.getName() + u" - "_s + tr("Custom price"), prompt),
            u"OrderItemForm price prompt"_s);
        co_return;
    }
    auto running = runAction(
        u"_clcPrice"_s, priceEdit(QPointer<OrderProvider>(&_engine), _engine.addressOf(_item), this, price));
    co_await std::move(running);
}

QCoro::Task<> OrderItemForm::clcRemovePromo()
{
    OrderProvider *engine = &_engine;
    const PosOrderItem item = _item;
    auto running = runAction(u"_clcRemovePromo"_s, [engine, item]() -> QCoro::Task<bool> {
        auto writing = engine->removePromocodeItem(item);
        co_await std::move(writing);
        // The editor stays open, and the redraw hides the promotion box if the line no longer has
        // one.
        co_return false;
    });
    co_await std::move(running);
}

void OrderItemForm::setComment(const QString &text)
{
    // Only notes the text. A later change overwrites it, so the save sends the latest wording
    // alone.
    _comment = text;
    _commentDirty = true;
    _saveTimer->start();
}

QCoro::Task<> OrderItemForm::updateComment()
{
    // Backing off leaves the flag set, so the comment is not lost. If the timer fires at 500 ms
    // while an action runs until 800 ms, nothing is sent at 500 and the end of runAction starts
    // the save at 800.
    if (!_commentDirty || _busy || _closing)
        co_return;
    OrderProvider *engine = &_engine;
    const PosOrderItem item = _item;
    const QString comment = _comment;
    // Cleared before the save, not after it: a key typed meanwhile sets the flag again and gets
    // its own save. A flag still set after a failed save would make the end of runAction start the
    // same save over and over.
    _commentDirty = false;
    auto running = runAction(u"_updateComment"_s, [engine, item, comment]() -> QCoro::Task<bool> {
        auto writing = engine->updateOrderItemComment(item, comment);
        co_await std::move(writing);
        co_return false;
    });
    co_await std::move(running);
}

} // namespace quelby
