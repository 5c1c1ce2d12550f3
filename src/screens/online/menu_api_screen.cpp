/*
 * Shows the restaurant's menu as a column of category titles and dish lines, and switches dishes
 * in and out of stock on the server. A load replaces the entries and rebuilds the whole column; a
 * tap on a line's button sends a switch, and its answer changes the entries and their rows in
 * place. Rows are found again by the dish id they carry as a property, since a rebuild deletes the
 * old ones. Two members tie loads and switches together: the set of dishes still waiting, and a
 * count of settled switches that shows a load when its answer may be out of date.
 */
#include "screens/online/menu_api_screen.h"

#include "helpers/async.h"
#include "helpers/exceptions.h"
#include "helpers/log_helper.h"
#include "network/menu_api.h"
#include "providers/provider_tree.h"
#include "providers/restaurant_provider.h"
#include "screens/network_failure.h"
#include "screens/online/online_cart_controls.h"
#include "screens/online/online_navigation.h"
#include "widget/follow_language.h"
#include "widget/no_data.h"
#include "widget/small_button.h"
#include "widget/theme.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace quelby {

// ---- OnlineMenuHeader

OnlineMenuHeader::OnlineMenuHeader(const MenuItemOut &item, QWidget *parent)
    : ElidedLabel(item.name, Theme::font(18, QFont::Medium), Theme::main, parent)
{
    setContentsMargins(0, 16, 0, 6);
}

// ---- MenuLine

MenuLine::MenuLine(
    const MenuItemOut &item, const QString &currency, std::function<void()> onToggle, QWidget *parent)
    : QWidget(parent)
    , _item(item)
    , _currency(currency)
    , _name(Theme::label(QString(), 16, Qt::black, QFont::Light))
    , _price(Theme::label(QString(), 16, Qt::black, QFont::Light))
    , _button(new SmallButton(
          {.action = std::move(onToggle), .fontSize = 16, .height = 48, .radius = 10, .sideSpace = 8}))
{
    // The ignored size hint keeps a long name from widening the row: it takes the width the price
    // and the button leave and wraps within it.
    _name->setWordWrap(true);
    _name->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    auto *buttonRoom = new QWidget;
    // 115 pixels, or what a longer label needs: it is never cut.
    buttonRoom->setMinimumWidth(115);
    auto *buttonRow = new QHBoxLayout(buttonRoom);
    buttonRow->setContentsMargins(0, 3, 0, 3);
    buttonRow->addWidget(_button);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);
    row->addWidget(_name, 1);
    row->addWidget(_price);
    row->addWidget(buttonRoom);
    refresh();
}

// Leaves the waiting state of the button alone; the caller ends that itself.
void MenuLine::setItem(const MenuItemOut &item)
{
    _item = item;
    refresh();
}

void MenuLine::setWaiting(bool waiting)
{
    _button->setDisabledFlag(waiting);
}

// The button names the state the dish is in, not what a tap will do.
void MenuLine::refresh()
{
    _name->setText(_item.name);
    // A price of 7.5 in "EUR" reads "7.50 EUR". A dish with options shows the word instead of a
    // price.
    _price->setText(_item.withOption ? MenuApiScreen::tr("options")
                                     : QString::number(_item.price, 'f', 2) + u" "_s + _currency);
    _button->setText(_item.disabled ? MenuApiScreen::tr("Out of stock") : MenuApiScreen::tr("In stock"));
    _button->setButtonStyle(_item.disabled ? BtnStyle::red : BtnStyle::main);
}

QString MenuLine::priceText() const
{
    return _price->text();
}

// The price word and the button's text are translated in refresh, so it has to run again.
void MenuLine::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange)
        refresh();
}

// ---- MenuApiScreen

MenuApiScreen::MenuApiScreen(ProviderTree &providers, QWidget *parent)
    : QWidget(parent)
    , _providers(providers)
    , _bar(new TableAppBar(providers))
    , _cut(new ListCutNote)
{
    // The column has no rows until the answer arrives; the load itself fills it.
    build();
    fireAndForget(loadMenuItems(), u"MenuApiScreen _loadMenuItems"_s);
}

MenuApiScreen::MenuApiScreen(ProviderTree &providers, QList<MenuItemOut> items, QWidget *parent)
    : QWidget(parent)
    , _providers(providers)
    , _items(std::move(items))
    , _bar(new TableAppBar(providers))
    , _cut(new ListCutNote)
{
    // Has to come first: build makes the layout that rebuild fills.
    build();
    rebuild();
}

void MenuApiScreen::build()
{
    auto *holder = new QWidget;
    _list = new QVBoxLayout(holder);
    _list->setContentsMargins(20, 0, 20, 12);
    _list->setSpacing(4);
    // This stretch stays the last item and pushes the rows to the top. rebuild counts on it when
    // it empties the column and inserts before it.
    _list->addStretch();
    auto *scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(holder);
    setAttribute(Qt::WA_StyledBackground, true);
    setObjectName(u"menuApiScreen"_s);
    setStyleSheet(u"#menuApiScreen { background: white; }"_s);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(_bar);
    column->addWidget(_cut);
    column->addWidget(scroll, 1);
    followLanguage(this, [this] { _bar->setTitle(tr("Menu")); });
}

// From top to bottom, titles included; the stretch holds no widget and is passed over.
QList<QWidget *> MenuApiScreen::rows() const
{
    QList<QWidget *> shown;
    for (int i = 0; i < _list->count(); ++i) {
        if (QWidget *row = _list->itemAt(i)->widget())
            shown.append(row);
    }
    return shown;
}

// Gives the first row of the dish, or null when there is none; lines() finds the others.
MenuLine *MenuApiScreen::line(const QString &menuId) const
{
    for (QWidget *row : rows()) {
        if (row->property("menuId").toString() == menuId)
            return qobject_cast<MenuLine *>(row);
    }
    return nullptr;
}

// Looks the rows up afresh on each call. Keep no result across a co_await, since a rebuild in
// between deletes the rows.
QList<MenuLine *> MenuApiScreen::lines(const QString &menuId) const
{
    QList<MenuLine *> found;
    for (QWidget *row : rows()) {
        if (row->property("menuId").toString() == menuId) {
            if (auto *shown = qobject_cast<MenuLine *>(row))
                found.append(shown);
        }
    }
    return found;
}

// Deletes the rows and makes new ones from `_items`, so pointers to old rows end here.
void MenuApiScreen::rebuild()
{
    // Stops at the stretch. Taking an item out of the layout frees neither the item nor its
    // widget, hence the two deletes.
    while (_list->count() > 1) {
        QLayoutItem *item = _list->takeAt(0);
        delete item->widget();
        delete item;
    }
    const std::optional<PosRestaurant> &restaurant = _providers.restaurant().restaurant();
    const QString currency = restaurant ? restaurant->currency : QString();
    QPointer<MenuApiScreen> self(this);
    int at = 0;
    for (const MenuItemOut &item : std::as_const(_items)) {
        if (item.isCategory) {
            _list->insertWidget(at++, new OnlineMenuHeader(item));
            continue;
        }
        // Copied for the callback, because `item` refers into a list that the next load replaces.
        const QString id = item.id;
        auto *line = new MenuLine(item, currency, [self, id] {
            if (self)
                fireAndForget(self->changeItemStatus(id), u"MenuApiScreen _changeItemStatus"_s);
        });
        line->setProperty("menuId", id);
        // A menu read may end while a switch is still on its way; the new row then has to wait as
        // the old one did.
        line->setWaiting(_switching.contains(id));
        _list->insertWidget(at++, line);
    }
}

// Replaces the entries only when the answer is current; a failure or an outdated answer leaves the
// rows as they are.
QCoro::Task<> MenuApiScreen::loadMenuItems()
{
    QPointer<MenuApiScreen> self(this);
    const std::optional<PosRestaurant> &restaurant = _providers.restaurant().restaurant();
    // Noted before the request goes out. If it is 3 here and a switch settles meanwhile, the count
    // is 4 when the menu arrives; that menu may hold the state from before the switch, so it is
    // dropped and read again.
    const quint64 settled = _switchesSettled;
    try {
        auto loading = MenuApi::getMenu(restaurant ? restaurant->id : QString());
        api_reply::Taken<MenuItemOut> answer = co_await std::move(loading);
        if (!self)
            co_return;
        if (settled != _switchesSettled) {
            fireAndForget(loadMenuItems(), u"MenuApiScreen reload"_s);
            co_return;
        }
        _items = std::move(answer.items);
        // Counted from `_items`, as the answer's own list has just been moved away.
        _cut->setCut(_items.size(), answer.leftOut);
        rebuild();
    } catch (const std::exception &e) {
        // An unreadable menu is a failure of the server too: the page keeps
        // what it showed and the staff can ask again.
        if (!self)
            co_return;
        loge(u"MenuApiScreen _loadMenuItems"_s, e);
        showOnlineFailure(this, NetworkFailure::of(e), [self] {
            if (self)
                fireAndForget(self->loadMenuItems(), u"MenuApiScreen retry"_s);
        });
    }
}

// The id is taken by value: the caller's copy belongs to a row's callback, which a rebuild can
// delete while this coroutine waits.
QCoro::Task<> MenuApiScreen::changeItemStatus(QString menuId)
{
    // One switch of a dish at a time, so the button always ends on the state
    // the server accepted last.
    if (_switching.contains(menuId))
        co_return;
    // The first entry with this id decides for the dish. An id no longer in the menu ends the
    // switch here.
    const auto found = std::find_if(
        _items.cbegin(), _items.cend(), [&menuId](const MenuItemOut &item) { return item.id == menuId; });
    if (found == _items.cend())
        co_return;
    // Copied before the wait, since a load can replace `_items` and leave `found` pointing at
    // nothing.
    const bool disabled = found->disabled;
    QPointer<MenuApiScreen> self(this);
    // Set before the first await, so a second tap meets the check above, and rows rebuilt
    // meanwhile start out waiting.
    _switching.insert(menuId);
    for (MenuLine *shown : lines(menuId))
        shown->setWaiting(true);
    try {
        // The server is asked for the opposite of the state on show.
        auto sending = MenuApi::changeStatus(menuId, disabled);
        const QString status = co_await std::move(sending);
        if (!self)
            co_return;
        logd(u"Status: "_s + status);
        // Counts an answer other than "ok" as well, so a menu read under way during it is repeated
        // too.
        ++_switchesSettled;
        _switching.remove(menuId);
        // The rows of the dish stand in the order of its entries.
        const QList<MenuLine *> shown = lines(menuId);
        qsizetype row = 0;
        // Walks entries and rows in step: for a dish listed at entries 2 and 5, entry 2 takes row
        // 0 and entry 5 takes row 1. Categories are skipped because their titles carry no dish id
        // and are not among `shown`.
        for (MenuItemOut &item : _items) {
            if (item.id != menuId || item.isCategory)
                continue;
            // With another status the entry keeps its state, and the row is set from it and
            // released all the same.
            if (status == u"ok")
                item.disabled = !disabled;
            if (row < shown.size()) {
                shown.at(row)->setItem(item);
                shown.at(row)->setWaiting(false);
            }
            ++row;
        }
    } catch (const std::exception &e) {
        // Whatever went wrong (no answer, a refusal, an answer without a
        // readable status), the dish is free to be switched again, and the
        // menu is read again at once: a switch whose answer was lost or
        // unreadable may have happened, so only the server knows the state.
        if (!self)
            co_return;
        loge(u"MenuApiScreen _changeItemStatus"_s, e);
        // Raised before the reload below starts, so that load begins with the new count and does
        // not discard its own answer, while a read already under way is repeated.
        ++_switchesSettled;
        _switching.remove(menuId);
        for (MenuLine *shown : lines(menuId))
            shown->setWaiting(false);
        showOnlineFailure(this, NetworkFailure::of(e), [self] {
            if (self)
                fireAndForget(self->loadMenuItems(), u"MenuApiScreen retry"_s);
        });
        fireAndForget(loadMenuItems(), u"MenuApiScreen reload"_s);
    }
}

} // namespace quelby
