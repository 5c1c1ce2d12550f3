/*
 * Lists the unsent lines of the open order and sends the chosen ones to the kitchen. load() sorts
 * the lines into maps keyed by line key, build() makes one row of widgets for each listed line,
 * and refresh() copies the state of the maps back into those widgets, so the maps are the truth
 * and the widgets only mirror them. A click changes a map through toggle() or setFeed() and then
 * calls refresh(). save() works on copies of the maps, because the form may be closed while it
 * waits, and _busy blocks changes until it ends.
 */
#include "screens/order/kitchen_form.h"

#include "db/database_exception.h"
#include "helpers/async.h"
#include "helpers/log_helper.h"
#include "orders/order_provider.h"
#include "providers/provider_tree.h"
#include "providers/restaurant_provider.h"
#include "screens/order/order_failure.h"
#include "screens/order/order_printing.h"
#include "stores/kitchen_ticket_journal.h"
#include "widget/dialogs.h"
#include "widget/expandable_item.h"
#include "widget/follow_language.h"
#include "widget/small_button.h"
#include "widget/snack_bar.h"
#include "widget/theme.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QSet>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace quelby {

namespace {

constexpr int kTouch = 44;

// Only lines passing this test enter the form's maps, so a line with any other kitchen status gets
// no row and is not sent from here.
bool notSent(const PosOrderItem &line)
{
    return line.statusKitchen == OrderItemStatusKitchen::none;
}

// An option as the kitchen reads it: name, weight, and the count per unit of
// its line when that is 2 or more.
QString optionText(const PosOrderItem &option, const PosOrderItem &line)
{
    QString text = option.name;
    if (option.weight > 0)
        text += u' ' + QString::number(option.weight) + u'g';
    // Integer division gives the count per unit: 6 of an option on a line of 3 is 2 and adds " x
    // 2", while 5 on a line of 3 is 1 and adds nothing. A line quantity of 0 gives 0 instead of
    // dividing by zero.
    const qint64 perUnit = line.quantity > 0 ? option.quantity / line.quantity : 0;
    if (perUnit >= 2)
        text += u" x "_s + QString::number(perUnit);
    return text;
}

QString optionsText(const QList<PosOrderItem> &options, const PosOrderItem &line)
{
    QStringList parts;
    for (const PosOrderItem &option : options)
        parts.append(optionText(option, line));
    return parts.join(u", "_s);
}

} // namespace

KitchenForm::KitchenForm(ProviderTree &providers, OrderProvider &engine, Options options, QWidget *parent)
    : QWidget(parent)
    , _providers(providers)
    , _engine(engine)
    , _options(std::move(options))
    , _list(new QVBoxLayout)
    , _confirm(new SmallButton({.action = [this] { fireAndForget(save(), u"KitchenForm _save"_s); },
          .style = BtnStyle::red,
          .height = 48}))
{
    setObjectName(u"kitchenForm"_s);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(16, 8, 16, 12);
    column->setSpacing(10);
    auto *scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *host = new QWidget;
    host->setLayout(_list);
    _list->setContentsMargins(0, 0, 0, 0);
    _list->setSpacing(8);
    scroll->setWidget(host);
    column->addWidget(scroll, 1);
    _confirm->setObjectName(u"kitchenConfirm"_s);
    column->addWidget(_confirm);
    followLanguage(_confirm, [this] { _confirm->setText(tr("Confirm")); });

    // The order matters: build() reads the stations and lines that load() collected, refresh()
    // needs the ticks and serving buttons that build() registered, and loadTrouble() returns at
    // once if build() made no trouble labels.
    load();
    build();
    refresh();
    fireAndForget(loadTrouble(), u"KitchenForm loadTrouble"_s);
    // At a bar-mode table with no station to choose from there is nothing
    // to ask: the lines go at once (those of the bar as served).
    if (_barMode && _stations.isEmpty()) {
        // Queued, so that save() starts from the event loop after the constructor has returned; on
        // success it dismisses the dialog, which must not happen while the form is still being
        // made. The guarded pointer covers a form deleted before the call arrives.
        QPointer<KitchenForm> self(this);
        QMetaObject::invokeMethod(
            this,
            [self] {
                if (self)
                    fireAndForget(self->save(), u"KitchenForm _save"_s);
            },
            Qt::QueuedConnection);
    }
}

// Fills the maps once, from the constructor. Each unsent line goes, with its options, into either
// _bar or _selected, starting at serving 1, so everything is ticked when the form opens.
void KitchenForm::load()
{
    RestaurantProvider &restaurant = _providers.restaurant();
    const auto &order = _engine.order();
    bool barMode = false;
    if (order && !order->tableId.isEmpty()) {
        // An order without a table, or with a table the map does not know, is treated as not being
        // in bar mode.
        const auto table = restaurant.tableMap().constFind(order->tableId);
        barMode = table != restaurant.tableMap().cend() && table->enableBarMode;
    }
    _barMode = barMode;
    const QList<PosStation> &stations = restaurant.stations();
    // The first station flagged barmod takes the bar's lines. Outside bar mode this stays empty,
    // so no line goes into _bar and the bar station is listed like the others.
    std::optional<qint64> barStation;
    if (barMode) {
        for (const PosStation &s : stations) {
            if (s.barmod) {
                barStation = s.id;
                break;
            }
        }
    }

    QSet<QString> groupsSeen;
    for (const PosOrderItem &line : _engine.items()) {
        if (!notSent(line))
            continue;
        const QString key = OrderPrinting::lineKey(line);
        const qint64 station = OrderPrinting::stationOf(restaurant, line);
        const bool toBar = barStation && station == *barStation;
        QMap<QString, qint64> &target = toBar ? _bar : _selected;
        target.insert(key, 1);
        _lines.insert(key, line);
        // Only the first unsent member of a component group gets a row; it stands for the whole
        // group. With members A and B sharing a componentId, A is listed and B is not, yet both
        // are in _selected and _lines, and groupOf(A) returns both for ticking and serving.
        const bool furtherComponent = !line.componentId.isEmpty() && groupsSeen.contains(line.componentId);
        auto &listed = _byStation[station];
        if (!furtherComponent) {
            listed.append(line);
            if (!line.componentId.isEmpty()) {
                groupsSeen.insert(line.componentId);
                _members.insert(line.componentId, _engine.getItemMembers(line));
            }
        }
        const QList<PosOrderItem> options = _engine.getItemOptions(line);
        _optionsByLine.insert(key, options);
        // Options carry their own entries beside their line, in the same map, so line and options
        // are sent together with the same serving.
        for (const PosOrderItem &option : options)
            target.insert(OrderPrinting::lineKey(option), 1);
    }

    // Walking the restaurant's list gives the sections its station order rather than the id order
    // of _byStation. Lines of a station skipped here have no row but keep their entry in _selected
    // or _bar, so save() still sends them.
    for (const PosStation &s : stations) {
        if (!_byStation.count(s.id) || (barMode && s.barmod))
            continue;
        _stations.append(s.id);
    }
}

// Runs once after load(). The widgets of a row are registered under its line key in _ticks, _feeds
// and _trouble, which is how refresh() and loadTrouble() find them later.
void KitchenForm::build()
{
    const QList<PosStation> &stations = _providers.restaurant().stations();
    for (const qint64 stationId : std::as_const(_stations)) {
        QString name;
        for (const PosStation &s : stations) {
            if (s.id == stationId)
                name = s.name;
        }
        auto *header = Theme::label(name, 18, Theme::main, QFont::Bold);
        header->setMinimumHeight(kTouch);
        auto *body = new QWidget;
        auto *rows = new QVBoxLayout(body);
        rows->setContentsMargins(0, 0, 0, 0);
        rows->setSpacing(4);
        for (const PosOrderItem &line : _byStation[stationId]) {
            const QString key = OrderPrinting::lineKey(line);
            auto *row = new QWidget;
            row->setObjectName(u"kitchenRow_"_s + key);
            auto *r = new QHBoxLayout(row);
            r->setContentsMargins(0, 4, 0, 4);
            auto *texts = new QVBoxLayout;
            texts->setSpacing(2);
            // A group's row shows one detail line per member, with that member's options; a single
            // line shows its own options, and no detail line when it has none.
            const bool multi = !line.componentId.isEmpty() && _members.contains(line.componentId);
            auto *title = Theme::label(line.getName(!multi), 16, Theme::text, QFont::Medium);
            title->setWordWrap(true);
            texts->addWidget(title);
            // Shown once the terminal's journal says this line's last ticket
            // failed or may have printed.
            auto *trouble = Theme::label({}, 14, Theme::red, QFont::Bold);
            trouble->setObjectName(u"kitchenTrouble_"_s + key);
            trouble->setWordWrap(true);
            trouble->hide();
            texts->addWidget(trouble);
            // The journal knows a line by its item id and not by the line key used in the other
            // maps, so both are kept: the key finds the row, the id finds the journal entry.
            _trouble.insert(key, {trouble, itemIdToString(line.getItemId())});
            QStringList details;
            if (multi) {
                for (const PosOrderItem &member : _members.value(line.componentId)) {
                    const QString options = optionsText(_engine.getItemOptions(member), member);
                    details.append(member.getName(true) + u": "_s + options);
                }
            } else {
                const QString options = optionsText(_optionsByLine.value(key), line);
                if (!options.isEmpty())
                    details.append(options);
            }
            for (const QString &d : std::as_const(details)) {
                auto *l = Theme::label(d, 14, Theme::darkGrey);
                l->setWordWrap(true);
                texts->addWidget(l);
            }
            if (!line.comment.isEmpty()) {
                auto *c = Theme::label(line.comment, 13, Theme::darkGrey);
                c->setWordWrap(true);
                texts->addWidget(c);
            }
            r->addLayout(texts, 1);
            QList<QAbstractButton *> feeds;
            for (int n = 1; n <= 3; ++n) {
                auto *b = new QToolButton;
                b->setText(QString::number(n));
                b->setCheckable(true);
                b->setFixedSize(kTouch, kTouch);
                b->setFont(Theme::font(16, QFont::Bold));
                // The two adjacent literals join into one string before arg() runs, so the one
                // colour fills both places marked %1.
                b->setStyleSheet(
                    u"QToolButton { border: 1px solid %1; border-radius: 8px; background: white; }"
                    "QToolButton:checked { background: %1; color: white; }"_s.arg(Theme::main.name()));
                // Connected to clicked, which setChecked() does not emit, so refresh() can set the
                // buttons without coming back here. The click has already flipped the button by
                // itself; refresh() puts it right, for instance checking serving 2 again when it
                // was tapped while already chosen.
                connect(b, &QToolButton::clicked, this, [this, key, n] {
                    setFeed(key, n);
                    refresh();
                });
                r->addWidget(b);
                feeds.append(b);
            }
            _feeds.insert(key, feeds);
            // A weighed line shows its weight in grams in place of its quantity.
            auto *quantity = Theme::label(
                line.weight > 0 ? QString::number(line.weight) + u'g' : QString::number(line.quantity), 16,
                Theme::text, QFont::Bold);
            quantity->setMinimumWidth(56);
            quantity->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
            r->addWidget(quantity);
            auto *tick = new QCheckBox;
            tick->setMinimumSize(kTouch, kTouch);
            tick->setStyleSheet(u"QCheckBox::indicator { width: 28px; height: 28px; }"_s);
            connect(tick, &QCheckBox::clicked, this, [this, key] {
                toggle(key);
                refresh();
            });
            _ticks.insert(key, tick);
            r->addWidget(tick);
            rows->addWidget(row);
        }
        auto *section = new ExpandableItem(header, body);
        section->toggle();
        _list->addWidget(section);
    }
    _list->addStretch(1);
}

// Must follow each change of _selected or _busy, since nothing else brings the ticks and buttons
// in line with them.
void KitchenForm::refresh()
{
    for (auto it = _ticks.cbegin(); it != _ticks.cend(); ++it) {
        const bool chosen = _selected.contains(it.key());
        it.value()->setChecked(chosen);
        it.value()->setEnabled(!_busy);
        // An unticked line has no entry and yields 0, which matches no button, as button i stands
        // for serving i + 1: serving 2 checks index 1, serving 0 checks none.
        const qint64 feed = _selected.value(it.key(), 0);
        const QList<QAbstractButton *> buttons = _feeds.value(it.key());
        for (int i = 0; i < buttons.size(); ++i) {
            buttons[i]->setChecked(feed == i + 1);
            buttons[i]->setEnabled(chosen && !_busy);
        }
    }
    _confirm->setDisabledFlag(_busy);
}

QCoro::Task<> KitchenForm::loadTrouble()
{
    const auto &order = _engine.order();
    if (!order || _trouble.isEmpty())
        co_return;
    // The form can be closed while the journal is read, so members are touched after the wait only
    // once this pointer has been checked.
    QPointer<KitchenForm> self(this);
    auto reading = KitchenTicketJournal::troubleOf(order->id);
    const QMap<QString, KitchenTicketState> trouble = co_await std::move(reading);
    if (!self)
        co_return;
    for (auto it = _trouble.cbegin(); it != _trouble.cend(); ++it) {
        // A line without a journal entry keeps its label hidden.
        const auto found = trouble.constFind(it->item);
        if (found == trouble.cend())
            continue;
        QLabel *label = it->label;
        const bool uncertain = *found == KitchenTicketState::uncertain;
        // The state is captured as a flag, so a language switch can write the text again without
        // another read of the journal.
        followLanguage(label, [label, uncertain] {
            label->setText(
                uncertain ? tr("The kitchen ticket may have printed") : tr("The kitchen ticket failed"));
        });
        label->show();
    }
}

QStringList KitchenForm::troubleShown() const
{
    QStringList keys;
    for (auto it = _trouble.cbegin(); it != _trouble.cend(); ++it) {
        // isHidden() tells whether the label itself was hidden, whatever its parents do, so a
        // marked row counts even while the form is not on screen.
        if (!it->label->isHidden())
            keys.append(it.key() + u'=' + it->label->text());
    }
    return keys;
}

QAbstractButton *KitchenForm::feedButton(const QString &key, int feed) const
{
    // An unknown key gives an empty list, and with it a null result, as does a serving outside the
    // buttons' range.
    const QList<QAbstractButton *> buttons = _feeds.value(key);
    return feed >= 1 && feed <= buttons.size() ? buttons.at(feed - 1) : nullptr;
}

// toggle() and setFeed() go through this, so the members of a group always change together. An
// unknown key gives an empty list, which makes their loops do nothing. The members are those read
// by load(), not asked for again.
QList<PosOrderItem> KitchenForm::groupOf(const QString &key) const
{
    const auto line = _lines.constFind(key);
    if (line == _lines.cend())
        return {};
    if (!line->componentId.isEmpty() && _members.contains(line->componentId))
        return _members.value(line->componentId);
    return {*line};
}

void KitchenForm::toggle(const QString &key)
{
    if (_busy)
        return;
    const auto line = _lines.constFind(key);
    // Lines that hang under a parent are not switched on their own; their state comes from the
    // line they belong to.
    if (line == _lines.cend() || !line->localParentId.isEmpty() || line->itemParentId != 0)
        return;
    // The tapped line alone decides the direction, and the whole group with its options follows,
    // so the group ends up uniform. Ticking again starts from serving 1: a line at serving 3 that
    // is unticked and ticked comes back with 1.
    const bool select = !_selected.contains(key);
    for (const PosOrderItem &member : groupOf(key)) {
        QStringList keys {OrderPrinting::lineKey(member)};
        for (const PosOrderItem &option : _engine.getItemOptions(member))
            keys.append(OrderPrinting::lineKey(option));
        for (const QString &k : std::as_const(keys)) {
            if (select)
                _selected.insert(k, 1);
            else
                _selected.remove(k);
        }
    }
}

void KitchenForm::setFeed(const QString &key, qint64 feed)
{
    // A serving can be set only on a ticked line. Without that check the insert below would tick
    // it, because being in _selected is what counts as ticked.
    if (_busy || feed < 1 || feed > 3 || !_selected.contains(key))
        return;
    for (const PosOrderItem &member : groupOf(key)) {
        _selected.insert(OrderPrinting::lineKey(member), feed);
        for (const PosOrderItem &option : _engine.getItemOptions(member))
            _selected.insert(OrderPrinting::lineKey(option), feed);
    }
}

QCoro::Task<> KitchenForm::save()
{
    if (_busy)
        co_return;
    // Set before the first wait, so a second "Confirm" returns at the top and the order is not
    // dispatched twice. refresh() then disables the controls.
    _busy = true;
    refresh();
    QPointer<KitchenForm> self(this);
    // What the dispatch needs outlives the form: the tickets of committed
    // lines are queued whether or not the form is still open.
    ProviderTree *providers = &_providers;
    OrderProvider *engine = &_engine;
    const OnPrint onPrint = _options.onPrint;
    const bool hasPrinters = _options.hasPrinters;
    // This reference into the restaurant's data is read only here, before the first wait; the flag
    // is kept instead. Without printers or a configuration no duplicate is asked for.
    const auto &config = providers->restaurant().posConfig();
    const bool duplicateReceipt = hasPrinters && config && config->duplicateReceipt;
    // Copies, because the form's own maps may be gone when the dispatch needs them.
    const QMap<QString, qint64> selected = _selected;
    const QMap<QString, qint64> bar = _bar;
    try {
        // Tickets need the restaurant's data, so it is loaded before anything is dispatched; if
        // that fails, no line has been sent. Without a print callback the step is skipped.
        if (onPrint) {
            auto loading = OrderPrinting::ensureRestaurant(*providers);
            co_await std::move(loading);
        }
        auto sending = engine->dispatchToKitchen(selected, bar, duplicateReceipt, static_cast<bool>(onPrint));
        const std::optional<QList<PosOrderItem>> sent = co_await std::move(sending);
        // Without a result nothing is printed, but the form still closes below.
        if (sent && onPrint)
            onPrint(*sent);
    } catch (const std::exception &e) {
        const bool database = dynamic_cast<const DatabaseException *>(&e) != nullptr;
        // Reported before the check of the form, so a failure is not lost when the form has gone;
        // only the message on screen needs the form.
        QString text = OrderFailure::report(u"KitchenForm"_s, u"_save"_s, e);
        if (!self)
            co_return;
        // A database failure keeps the text that the report returned. Other exceptions get a text
        // of their own, with "item_not_found" told apart by its message.
        if (!database)
            text = QString::fromUtf8(e.what()) == u"item_not_found"_s
                ? tr("The order item not found, try to repeat the action")
                : tr("Unexpected error ocurred");
        // The form stays open with its ticks and servings unchanged, so the person can confirm
        // again.
        _busy = false;
        refresh();
        SnackBar::open(this, text);
        co_return;
    }
    // _busy stays set after a success, so the closing form takes no further input.
    if (self)
        dismissFormDialog(self);
}

} // namespace quelby
