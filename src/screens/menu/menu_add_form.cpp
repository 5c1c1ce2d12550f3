/*
 * Keeps the choices for one menu product in memory as order lines and hands them to the order
 * engine on saving. open() fills _keys with one key per component, or a single key for any other
 * product, and _lines and _extras hold the lines under those keys. Taps in the chooser reach
 * onAdd() and onRemove(), which change these maps and call calcTotal(); that ends in refresh(),
 * which updates the subtotal and the chooser. save() checks the choices, then saveNow() copies
 * them and waits for the engine.
 */
#include "screens/menu/menu_add_form.h"

#include "db/database_exception.h"
#include "helpers/async.h"
#include "helpers/log_helper.h"
#include "l10n/app_localizations.h"
#include "models/helpers/round_double.h"
#include "models/helpers/uuid_gen.h"
#include "orders/order_provider.h"
#include "providers/provider_tree.h"
#include "providers/restaurant_provider.h"
#include "screens/menu/menu_failure.h"
#include "screens/menu/menu_modifiers.h"
#include "screens/menu/menu_price_form.h"
#include "screens/menu/menu_weight_form.h"
#include "widget/dialogs.h"
#include "widget/follow_language.h"
#include "widget/form_dialog_footer.h"
#include "widget/navigator.h"
#include "widget/small_button.h"
#include "widget/snack_bar.h"
#include "widget/theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace quelby {

namespace {
// The key of a product with one line, so that the same maps and loops serve both kinds of product.
const QString kZeroKey = QStringView(kZeroUuid).toString();

// An id of 0 or below means no category, and all such entries form one group: 0 and -1 match, 0
// and 5 do not.
bool sameCategory(const PosMenu &a, const PosMenu &b)
{
    if (a.dictionaryCategoryId <= 0 || b.dictionaryCategoryId <= 0)
        return a.dictionaryCategoryId <= 0 && b.dictionaryCategoryId <= 0;
    return a.dictionaryCategoryId == b.dictionaryCategoryId;
}

qsizetype indexOfMenu(const QList<PosOrderItem> &lines, const QString &menuId)
{
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (lines[i].menuId == menuId)
            return i;
    }
    return -1;
}
} // namespace

// The widgets have to exist before open() at the end, because its calcTotal() writes the subtotal
// label and puts the first chooser into _scroll.
MenuAddForm::MenuAddForm(ProviderTree &providers, MenuAddScreenArg arg, bool isDialog, QWidget *parent)
    : QWidget(parent)
    , _providers(providers)
    , _arg(std::move(arg))
    , _isDialog(isDialog)
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    _scroll = new QScrollArea;
    _scroll->setWidgetResizable(true);
    _scroll->setFrameShape(QFrame::NoFrame);
    _scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    column->addWidget(_scroll, 1);

    _subtotalCaption = Theme::label({}, _isDialog ? 20 : 17, Theme::text);
    _subtotalValue = Theme::label({}, _isDialog ? 20 : 17, Theme::text, QFont::Bold);
    auto *subtotal = new QWidget;
    auto *subtotalRow = new QHBoxLayout(subtotal);
    subtotalRow->setContentsMargins(0, 0, 0, 0);
    subtotalRow->setSpacing(0);
    subtotalRow->addWidget(_subtotalCaption);
    subtotalRow->addWidget(_subtotalValue);
    subtotalRow->addStretch();

    _add = new SmallButton({.action = [this] { fireAndForget(save(), u"MenuAddForm _save"_s); },
        .style = BtnStyle::green,
        .fontSize = 18});
    auto *buttons = new QWidget;
    auto *buttonRow = new QHBoxLayout(buttons);
    buttonRow->setContentsMargins(0, 0, 0, 0);
    buttonRow->setSpacing(12);
    QWidget *footerContent = buttons;
    if (_isDialog) {
        buttonRow->addWidget(subtotal);
        _cancel = new SmallButton({.action = [this] { cancel(); }, .style = BtnStyle::white, .fontSize = 18});
        buttonRow->addWidget(_cancel);
        buttonRow->addWidget(_add, 1);
    } else {
        subtotal->setFixedHeight(48);
        buttonRow->addWidget(_add, 1);
        footerContent = new QWidget;
        auto *stack = new QVBoxLayout(footerContent);
        stack->setContentsMargins(0, 0, 0, 0);
        stack->setSpacing(0);
        stack->addWidget(subtotal);
        stack->addWidget(buttons);
    }
    column->addWidget(new FormDialogFooter(footerContent, _isDialog ? 62 : 110));

    followLanguage(this, [this] {
        _subtotalCaption->setText(tr("Subtotal:"));
        _add->setText(tr("Add to the order"));
        if (_cancel)
            _cancel->setText(tr("Cancel"));
    });

    open();
}

MenuModifiers *MenuAddForm::modifiers() const
{
    return _modifiers;
}

// Each key gets its entries in _lines and _extras here, and no later step adds or drops keys, so
// the other methods can index those maps by any key of _keys.
void MenuAddForm::open()
{
    QList<PosMenu> optionEntries;
    if (_arg.menu.withOption) {
        for (const PosMenu &entry : std::as_const(_arg.options)) {
            if (entry.isOption)
                optionEntries.append(entry);
        }
    }
    // A multi-component product without a single option on offer takes the one-line branch, so
    // front() below always has a key to return.
    _multi = _arg.menu.multicomponent && _arg.menu.withOption && !optionEntries.isEmpty();
    if (_multi) {
        for (const PosMenu &component : std::as_const(optionEntries)) {
            _keys.append(component.id);
            _lines.insert(component.id, _arg.menu.generateItem(&component));
            _extras.insert(component.id, {});
            _full.insert(component.id, 0);
            _free.insert(component.id, 0);
        }
        _currentKey = _keys.front();
    } else {
        const PosMenu *preselected = nullptr;
        if (!_arg.optionId.isEmpty()) {
            for (const PosMenu &entry : std::as_const(optionEntries)) {
                if (entry.id == _arg.optionId) {
                    preselected = &entry;
                    break;
                }
            }
        }
        if (!preselected && !optionEntries.isEmpty())
            preselected = &optionEntries.front();
        _keys.append(kZeroKey);
        _lines.insert(kZeroKey, _arg.menu.generateItem(preselected, _arg.weight, _arg.price));
        _extras.insert(kZeroKey, {});
        _currentKey = kZeroKey;
    }
    calcTotal();
}

// The limit of the extra's modifier category goes before the product's own; the product as passed
// to the form serves only when the menu map no longer has it. onAdd() enforces limits of 1 or
// more.
qint64 MenuAddForm::limitOf(const PosMenu &extra) const
{
    const RestaurantProvider &restaurant = _providers.restaurant();
    if (extra.dictionaryCategoryId > 0 && restaurant.dictionaryCategories().contains(extra.dictionaryCategoryId))
        return restaurant.dictionaryCategories().value(extra.dictionaryCategoryId).additionsLimit;
    // The product's limit as the menu has it now.
    const auto &menuMap = RestaurantProvider::menuMap();
    const auto product = menuMap.constFind(_arg.menu.id);
    return product != menuMap.cend() ? product->additionsLimit : _arg.menu.additionsLimit;
}

// Handles a tap and also the answer to a prompt. When a custom price or a weight is still needed,
// it opens a prompt and returns with the lines unchanged; the prompt calls it again and the checks
// run anew. A new extra that needs both takes three passes: no values, then price 4, then price 4
// with weight 150.
void MenuAddForm::onAdd(const PosMenu &tapped, const QString &key, qint64 weight, double price)
{
    if (!_lines.contains(key))
        return;
    // 1. A component's option switches to that component.
    if (_multi && tapped.isOption) {
        if (_lines.contains(tapped.id)) {
            _currentKey = tapped.id;
            refresh();
        }
        return;
    }
    // Prices, limits and choices are the menu's as it is at the tap, never
    // those of the moment the chooser was drawn: a menu download may have
    // come since, and an entry taken off the menu is not added.
    std::optional<PosMenu> current;
    for (const PosMenu &now : _providers.restaurant().menu().value(tapped.parentId)) {
        if (now.id == tapped.id) {
            current = now;
            break;
        }
    }
    if (!current) {
        logi(u"MenuAddForm _onAdd: the entry is no longer on the menu"_s);
        return;
    }
    const PosMenu entry = *current;
    PosOrderItem &keyLine = _lines[key];
    // 2. The option the line carries already.
    if (entry.isOption && keyLine.menuSubId == entry.id)
        return;

    QList<PosOrderItem> &lines = _extras[key];
    qint64 limit = 0;
    qsizetype lineIndex = -1;
    std::optional<QString> replaced; // the menu id of the group's choice under a limit of 1
    if (!entry.isOption) {
        limit = limitOf(entry);
        lineIndex = indexOfMenu(lines, entry.id);
        // An extra sold by weight that is already on the list only gets a new weight, so it adds
        // no unit and skips the limit.
        const bool weighedWithLine = entry.isWeight && lineIndex >= 0;
        if (!weighedWithLine) {
            if (limit == 1 && lineIndex >= 0)
                return;
            // The limit covers the extras under the same parent that share a category. With a
            // limit of 3, lines of 2 and 1 units make 3 and the tap is ignored; with a limit of 1,
            // a different extra takes the place of the one chosen.
            if (limit >= 1) {
                QSet<QString> group;
                for (const PosMenu &other : _providers.restaurant().menu().value(entry.parentId)) {
                    if (!other.isOption && sameCategory(other, entry))
                        group.insert(other.id);
                }
                if (limit > 1) {
                    qint64 units = 0;
                    for (const PosOrderItem &line : std::as_const(lines)) {
                        if (group.contains(line.menuId))
                            units += line.quantity;
                    }
                    if (units >= limit)
                        return;
                } else {
                    for (const PosOrderItem &line : std::as_const(lines)) {
                        if (group.contains(line.menuId)) {
                            replaced = line.menuId;
                            break;
                        }
                    }
                }
            }
        }
    }

    // 4. A custom price is asked for once.
    if (entry.isCustomPrice && !entry.isWeight && lineIndex >= 0)
        price = lines[lineIndex].price;
    const QString lang = AppLocalizations::current().localeName();
    // An extra already on the list brings its price from above and passes this test, so a further
    // tap adds a unit without asking. Weighed extras are kept out of that, since their line price
    // is the amount for all the grams.
    if (entry.isCustomPrice && !(price > 0)) {
        const double initial
            = entry.isOption ? keyLine.price : (lineIndex >= 0 ? lines[lineIndex].price : entry.price);
        const QString title = _arg.menu.name + u" "_s + entry.name + u" - "_s + tr("Custom price");
        // The answer can arrive after the form is gone, hence the QPointer. The callback captures
        // entry and key by value because this call has ended by then.
        QPointer<MenuAddForm> self(this);
        auto *prompt = new MenuPriceForm(
            [self, entry, key, weight](double entered) {
                if (self)
                    self->onAdd(entry, key, weight, entered);
            },
            {}, initial);
        fireAndForget(showPromptDialog(this, title, prompt), u"MenuAddForm price prompt"_s);
        return;
    }
    // 5. A weight is asked for every time.
    if (entry.isWeight && weight <= 0) {
        std::optional<qint64> initial;
        if (entry.isOption)
            initial = keyLine.weight;
        else if (lineIndex >= 0)
            initial = lines[lineIndex].weight;
        const QString title = _arg.menu.name + u" "_s + entry.name + u" - "_s + tr("Weight");
        QPointer<MenuAddForm> self(this);
        auto *prompt = new MenuWeightForm(
            [self, entry, key, price](qint64 grams) {
                if (self)
                    self->onAdd(entry, key, grams, price);
            },
            {}, initial);
        fireAndForget(showPromptDialog(this, title, prompt), u"MenuAddForm weight prompt"_s);
        return;
    }

    // 6. Apply.
    if (entry.isOption) {
        // An option becomes part of the product line and replaces the option there before, while
        // an extra gets a line of its own.
        keyLine.menuSubId = entry.id;
        keyLine.name = _arg.menu.name + u" "_s + entry.name;
        double optionPrice = entry.isCustomPrice ? price : entry.price;
        // For a product sold by weight the option's price counts per 100 g: 3.20 with 250 g gives
        // 3.20 * 250 / 100 = 8.00.
        if (_arg.menu.isWeight)
            optionPrice = roundDouble(optionPrice * double(_arg.weight) / 100.0);
        keyLine.price = optionPrice;
        keyLine.taxData = entry.taxData;
    } else {
        // The former choice is dropped only now, after the prompts, so a dismissed price or weight
        // prompt leaves it in place.
        if (replaced) {
            const qsizetype at = indexOfMenu(lines, *replaced);
            if (at >= 0)
                lines.removeAt(at);
        }
        lineIndex = indexOfMenu(lines, entry.id);
        const qint64 keyQuantity = keyLine.quantity;
        if (lineIndex >= 0) {
            PosOrderItem &line = lines[lineIndex];
            if (entry.isWeight) {
                double per100 = entry.price;
                if (entry.isCustomPrice)
                    per100 = roundDouble(line.price / double(line.weight < 1 ? 100 : line.weight) * 100.0);
                line.weight = weight;
                line.price = roundDouble(per100 * double(weight) / 100.0);
            } else if (keyQuantity > 0) {
                // An extra's quantity stays a multiple of the product line's: with 2 of the
                // product and 4 of the extra, (4 / 2 + 1) * 2 = 6. The test for a quantity above 0
                // keeps the division valid.
                line.quantity = (line.quantity / keyQuantity + 1) * keyQuantity;
            }
        } else {
            double linePrice = entry.isCustomPrice ? price : entry.price;
            // The price is per 100 g and the line keeps the amount for the whole weight: 2.50 at
            // 240 g becomes 6.00.
            if (entry.isWeight)
                linePrice = roundDouble(linePrice * double(weight) / 100.0);
            PosOrderItem line(entry.id, entry.name, linePrice, keyQuantity, 1);
            line.weight = entry.isWeight ? weight : 0;
            line.taxData = entry.taxData;
            lines.append(line);
        }
    }
    calcTotal();
}

void MenuAddForm::onRemove(const PosMenu &entry, const QString &key)
{
    if (entry.isOption || !_lines.contains(key))
        return;
    QList<PosOrderItem> &lines = _extras[key];
    const qsizetype at = indexOfMenu(lines, entry.id);
    if (at < 0)
        return;
    const qint64 keyQuantity = _lines.value(key).quantity;
    PosOrderItem &line = lines[at];
    if (line.quantity > 0 && keyQuantity > 0) {
        // The reverse of the step in onAdd(): with 2 of the product, 4 become (4 / 2 - 1) * 2 = 2,
        // and the next call gives 0 and drops the line.
        line.quantity = (line.quantity / keyQuantity - 1) * keyQuantity;
        if (line.quantity < 1)
            lines.removeAt(at);
    }
    calcTotal();
}

void MenuAddForm::calcTotal()
{
    QHash<QString, double> amounts;
    for (const QString &key : std::as_const(_keys)) {
        const PosOrderItem &line = _lines[key];
        double amount = line.price * double(line.quantity);
        for (const PosOrderItem &extra : _extras.value(key))
            amount += extra.price * double(extra.quantity);
        amounts.insert(key, amount);
    }
    const std::optional<PosRestaurant> &restaurant = _providers.restaurant().restaurant();
    // With this setting a multi-component product costs as much as its dearest component: amounts
    // of 8, 10 and 6 give waived amounts of 8, 0 and 6 and a subtotal of 10.
    if (_multi && restaurant && restaurant->multicomponentRoundUp) {
        std::optional<QString> dearest;
        for (const QString &key : std::as_const(_keys)) {
            _full[key] = amounts[key];
            // The strict comparison lets the first component win a tie, so one of two equal
            // amounts stays charged.
            if (amounts[key] > 0 && (!dearest || amounts[key] > amounts[*dearest]))
                dearest = key;
        }
        for (const QString &key : std::as_const(_keys))
            _free[key] = (dearest && key == *dearest) ? 0 : _full[key];
    }
    double sum = 0;
    for (const QString &key : std::as_const(_keys))
        sum += amounts[key];
    for (const QString &key : std::as_const(_keys))
        sum -= _free.value(key);
    _subtotal = sum;
    refresh();
}

QString MenuAddForm::subtotalText() const
{
    QString currency;
    if (const auto &restaurant = _providers.restaurant().restaurant())
        currency = restaurant->currency;
    return QString::number(_subtotal, 'f', 2) + u" "_s + currency;
}

// While the key is the same the chooser is kept and only gets the new line; another key gets a new
// chooser. Either way _modifiers is set before it is marked below.
void MenuAddForm::refresh()
{
    _subtotalValue->setText(subtotalText());
    if (_modifiers && _modifiersKey == _currentKey)
        _modifiers->setLine(_lines.value(_currentKey), _extras.value(_currentKey));
    else
        showChooser();
    // The components the last "Add to the order" found without an extra.
    _modifiers->setMarked(_missing);
}

void MenuAddForm::showChooser()
{
    // A new chooser for each component, so that its category starts afresh.
    QPointer<MenuAddForm> self(this);
    auto *chooser = new MenuModifiers(&_providers.restaurant(),
        {.menu = _arg.menu,
            .item = _lines.value(_currentKey),
            .additions = _extras.value(_currentKey),
            .lineKey = _currentKey,
            .onAdd = [self](const PosMenu &entry, const QString &key) {
                if (self)
                    self->onAdd(entry, key);
            },
            .onRemove = [self](const PosMenu &entry, const QString &key) {
                if (self)
                    self->onRemove(entry, key);
            },
            .isDialog = _isDialog});
    auto *holder = new QWidget;
    auto *column = new QVBoxLayout(holder);
    column->setContentsMargins(16, 12, 16, 12);
    column->addWidget(chooser);
    // setWidget() deletes the widget it replaces, and the tap being handled may come from that
    // very chooser. Taking the widget out first and using deleteLater() lets its handler return
    // before it is destroyed.
    QWidget *old = _scroll->takeWidget();
    _scroll->setWidget(holder);
    if (old)
        old->deleteLater();
    _modifiers = chooser;
    _modifiersKey = _currentKey;
}

QCoro::Task<> MenuAddForm::save()
{
    if (_busy)
        co_return;
    // This is the only place that empties the set, so marks from a failed attempt stay through
    // later taps until the next one.
    _missing.clear();
    if (_multi) {
        for (const QString &key : std::as_const(_keys)) {
            if (_extras.value(key).isEmpty())
                _missing.insert(key);
        }
    }
    // Category minimums: different extras of a category, counted per key.
    const RestaurantProvider &restaurant = _providers.restaurant();
    // Maps a category id to the ids of its extras, read from the menu as it is now and limited to
    // categories with a minimum above 0.
    QMap<qint64, QSet<QString>> byCategory;
    for (const PosMenu &entry : _providers.restaurant().menu().value(_arg.menu.id)) {
        if (entry.isOption || entry.dictionaryCategoryId < 1)
            continue;
        const auto category = restaurant.dictionaryCategories().constFind(entry.dictionaryCategoryId);
        if (category == restaurant.dictionaryCategories().cend() || category->additionsLimitMin <= 0)
            continue;
        byCategory[entry.dictionaryCategoryId].insert(entry.id);
    }
    const QString lang = AppLocalizations::current().localeName();
    for (auto it = byCategory.cbegin(); it != byCategory.cend(); ++it) {
        const PosDictionaryCategory category = restaurant.dictionaryCategories().value(it.key());
        for (const QString &key : std::as_const(_keys)) {
            // Lines are counted, not units: with a minimum of 2, three units of one extra count as
            // 1 and fall short, while one unit each of two extras is enough.
            qint64 count = 0;
            for (const PosOrderItem &line : _extras.value(key)) {
                if (it.value().contains(line.menuId))
                    ++count;
            }
            if (count < category.additionsLimitMin) {
                SnackBar::open(this,
                    tr("%1 category must have %2 option(s) selected.")
                        .arg(category.getName(lang))
                        .arg(category.additionsLimitMin));
                _missing.insert(key);
            }
        }
    }
    if (!_missing.isEmpty()) {
        refresh();
        co_return;
    }
    // Nothing suspends between the test of _busy and this line, so two quick clicks cannot both
    // get through. After success it stays set, as the form is closing; only a failure clears it.
    _busy = true;
    auto saving = saveNow();
    co_await std::move(saving);
}

QCoro::Task<> MenuAddForm::saveNow()
{
    QPointer<MenuAddForm> self(this);
    QList<std::pair<QString, PosOrderItem>> lines;
    QMap<QString, QList<PosOrderItem>> options;
    QMap<QString, double> waived;
    // The list follows _keys and so keeps the order of the components, which the hashes would not.
    for (const QString &key : std::as_const(_keys)) {
        lines.append({key, _lines.value(key)});
        options.insert(key, _extras.value(key));
        if (_free.contains(key))
            waived.insert(key, _free.value(key));
    }
    OrderProvider *engine = _providers.dependent<OrderProvider>();
    // Kept as text and shown only after the check of self, because the form may be destroyed
    // during the wait; members are used again only past that check.
    std::optional<QString> failure;
    try {
        if (!engine)
            throw std::runtime_error("order_invalid");
        auto adding = engine->addItemWithOptions(std::move(lines), std::move(options), std::move(waived));
        co_await std::move(adding);
    } catch (const DatabaseException &e) {
        loge(u"MenuAddForm _save DatabaseException"_s, e);
        failure = menuDatabaseFailureText();
    } catch (const std::exception &e) {
        loge(u"MenuAddForm _save error"_s, e);
        failure = menuFailureText(e);
    }
    if (!self)
        co_return;
    if (failure) {
        self->_busy = false;
        SnackBar::open(self, *failure);
        co_return;
    }
    self->closeForm();
}

void MenuAddForm::cancel()
{
    dismissFormDialog(this);
}

void MenuAddForm::closeForm()
{
    if (_isDialog) {
        dismissFormDialog(this);
        return;
    }
    // The save may end after the user has moved on, so the pop is made only if Navigator still
    // finds the form on its page.
    if (Navigator::isOnPage(this)) {
        if (Navigator *navigator = Navigator::of(this))
            navigator->pop();
    }
}

} // namespace quelby
