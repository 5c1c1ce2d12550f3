/*
 * Lists the engine's promotions as cards and applies or removes the one tapped. refresh() keeps
 * the cards in step with the engine; add() either asks the engine at once or first opens a second
 * grid where the staff choose bonus products. _bonus holds the promotion whose products are being
 * chosen and _chosen the units per option, and OK sends them through add() again. Applications and
 * removals both end in ask(), which blocks further ones through _busy and closes the form on
 * success.
 */
#include "screens/menu/promotion_form.h"

#include "db/database_exception.h"
#include "helpers/async.h"
#include "helpers/log_helper.h"
#include "l10n/app_localizations.h"
#include "orders/order_provider.h"
#include "providers/provider_tree.h"
#include "providers/restaurant_provider.h"
#include "screens/menu/card_grid.h"
#include "screens/menu/menu_failure.h"
#include "screens/menu/promotion_card.h"
#include "screens/menu/promotion_product.h"
#include "widget/dialogs.h"
#include "widget/follow_language.h"
#include "widget/form_dialog_footer.h"
#include "widget/navigator.h"
#include "widget/no_data.h"
#include "widget/small_button.h"
#include "widget/snack_bar.h"
#include "widget/theme.h"
#include "widget/wide_watcher.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <stdexcept>

using namespace Qt::StringLiterals;

namespace quelby {

namespace {
constexpr qreal kCellAspect = 4.0 / 3.0;
constexpr int kSpacing = 10;
constexpr int kMargin = 12;

// Only this kind can hand out products and so need order lines; add() applies the other kinds with
// an empty list.
bool isBonusKind(const PosPromotion &p)
{
    return p.customerReceive == PromotionCustomerReceive::rewardsForSpecificProducts;
}

// Decides whether a card is shown. An unusable promotion keeps its hidden card, so the positions
// of cards and promotions still agree.
bool usable(const PosPromotion &p)
{
    return !p.unavailable && !p.outsideHours;
}
} // namespace

PromotionForm::PromotionForm(ProviderTree &providers, bool isDialog, QWidget *parent)
    : QWidget(parent)
    , _providers(providers)
    , _engine(providers.dependent<OrderProvider>())
    , _isDialog(isDialog)
{
    _wide = new WideWatcher(this);
    _pages = new QStackedWidget;
    _noData = new NoData({.text = tr("No promotions available"), .icon = u"receipt"_s});

    auto *content = new QWidget;
    _title = Theme::label({}, 22, Theme::navy, QFont::Bold);
    _title->setWordWrap(true);
    _title->setContentsMargins(kMargin, kMargin, kMargin, 0);
    _grid = new CardGrid;
    _productGrid = new CardGrid;
    _productGrid->hide();
    auto *grids = new QWidget;
    grids->setAutoFillBackground(true);
    QPalette ground = grids->palette();
    ground.setColor(QPalette::Window, Theme::background);
    grids->setPalette(ground);
    auto *gridColumn = new QVBoxLayout(grids);
    gridColumn->setContentsMargins(0, 0, 0, 0);
    gridColumn->setSpacing(0);
    gridColumn->addWidget(_grid);
    gridColumn->addWidget(_productGrid);
    gridColumn->addStretch();
    _scroll = new QScrollArea;
    _scroll->setWidgetResizable(true);
    _scroll->setFrameShape(QFrame::NoFrame);
    _scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _scroll->setWidget(grids);

    _left = Theme::label({}, 18, Theme::text, QFont::Bold);
    _left->setWordWrap(true);
    _back = new SmallButton({.action = [this] { back(); }, .style = BtnStyle::white, .fontSize = 18});
    _ok = new SmallButton({.action =
                               [this] {
                                   // Without an open bonus view there is nothing to confirm.
                                   if (!_bonus)
                                       return;
                                   // The engine's marks as they are now.
                                   const PosPromotion *live = loaded(_bonus->id);
                                   // _bonus was copied when the view opened, and that copy serves
                                   // if the engine no longer lists the promotion.
                                   add(live ? *live : *_bonus, true);
                               },
        .style = BtnStyle::green,
        .fontSize = 18,
        .width = 120});
    auto *row = new QWidget;
    auto *buttons = new QHBoxLayout(row);
    buttons->setContentsMargins(0, 0, 0, 0);
    buttons->setSpacing(12);
    buttons->addWidget(_left, 1);
    buttons->addWidget(_back);
    buttons->addWidget(_ok);
    _footer = new FormDialogFooter(row, 72);
    _footer->hide();

    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    column->addWidget(_title);
    column->addWidget(_scroll, 1);
    column->addWidget(_footer);
    // The order matters: refresh() reaches the content page as widget 1.
    _pages->addWidget(_noData);
    _pages->addWidget(content);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(_pages);

    arrange();
    connect(_wide, &WideWatcher::wideChanged, this, [this] { arrange(); });
    if (_engine)
        connect(_engine, &OrderProvider::changed, this, [this] { refresh(); });
    followLanguage(this, [this] { applyTexts(); });
    refresh();
}

// Identifies an option in _chosen. Product "12" with variant "3" gives "12_3", and without a
// variant "12_", so the two are counted apart.
QString PromotionForm::keyOf(const QString &menuId, const QString &menuSubId)
{
    return menuId + u'_' + menuSubId;
}

std::optional<qint64> PromotionForm::bonusPromotion() const
{
    if (!_bonus)
        return std::nullopt;
    return _bonus->id;
}

// Adds up units, not options: two of one product and one of another make 3.
qint64 PromotionForm::chosenCount() const
{
    qint64 sum = 0;
    for (const auto &[key, count] : _chosen)
        sum += count;
    return sum;
}

bool PromotionForm::showsNoData() const
{
    return _pages->currentWidget() == _noData;
}

QList<PromotionCard *> PromotionForm::cards() const
{
    QList<PromotionCard *> found;
    // The cast holds because rebuildCards() is what fills this grid, and it makes only
    // PromotionCard objects.
    for (QWidget *card : _grid->cards())
        found.append(static_cast<PromotionCard *>(card));
    return found;
}

QList<PromotionCard *> PromotionForm::shownCards() const
{
    QList<PromotionCard *> shown;
    for (PromotionCard *card : cards()) {
        // isHidden() reads the card's own flag, so the answer does not depend on whether the form
        // itself is on screen.
        if (!card->isHidden())
            shown.append(card);
    }
    return shown;
}

QList<PromotionProduct *> PromotionForm::products() const
{
    QList<PromotionProduct *> found;
    // showBonusView() puts only PromotionProduct objects into this grid, which makes the cast
    // valid.
    for (QWidget *card : _productGrid->cards())
        found.append(static_cast<PromotionProduct *>(card));
    return found;
}

// The result points into the engine's list, so it is for immediate use; whatever must last longer
// has to be copied. Null means there is no engine or no promotion with this id.
const PosPromotion *PromotionForm::loaded(qint64 id) const
{
    if (!_engine)
        return nullptr;
    for (const PosPromotion &p : _engine->promo()) {
        if (p.id == id)
            return &p;
    }
    return nullptr;
}

qint64 PromotionForm::timesApplied(qint64 id) const
{
    if (!_engine || !_engine->order())
        return 0;
    // The order lists a promotion's id once per application: with 7, 7 and 9 the answer for 7 is
    // 2.
    return _engine->order()->promoId.count(id);
}

// --- what is shown -----------------------------------------------------------------

void PromotionForm::arrange()
{
    // Both grids get the same shape, so switching between promotions and bonus products keeps the
    // column count.
    const int columns = _wide->wide() ? 4 : 2;
    _grid->setShape(columns, kCellAspect, kSpacing, kMargin);
    _productGrid->setShape(columns, kCellAspect, kSpacing, kMargin);
}

void PromotionForm::applyTexts()
{
    _noData->setText(tr("No promotions available"));
    _back->setText(tr("Back"));
    _ok->setText(tr("OK"));
    // In the bonus view the title is the promotion's name and the footer holds a count, so that
    // view redraws its own texts.
    if (_bonus)
        refreshBonusView();
    else
        _title->setText(tr("Promotions"));
}

// Needs an engine: refresh() calls this only after finding a non-empty list, which rules out a
// null one. _cardIds records the order of the cards for the next comparison.
void PromotionForm::rebuildCards()
{
    QList<QWidget *> made;
    _cardIds.clear();
    for (const PosPromotion &p : _engine->promo()) {
        _cardIds.append(p.id);
        made.append(new PromotionCard(
            p, [this](const PosPromotion &chosen) { add(chosen); },
            [this](const PosPromotion &chosen) { remove(chosen); }));
    }
    _grid->setCards(made);
}

void PromotionForm::refresh()
{
    // A named empty list gives the reference below something to bind to when there is no engine.
    const QList<PosPromotion> none;
    const QList<PosPromotion> &promo = _engine ? _engine->promo() : none;
    if (promo.isEmpty()) {
        _pages->setCurrentWidget(_noData);
        // Forgetting the ids as well makes the next non-empty list differ from _cardIds, so its
        // cards are built anew.
        if (!_cardIds.isEmpty()) {
            _grid->setCards({});
            _cardIds.clear();
        }
        return;
    }
    _pages->setCurrentWidget(_pages->widget(1));
    QList<qint64> ids;
    for (const PosPromotion &p : promo)
        ids.append(p.id);
    // The list is replaced as a whole by a reload; the cards follow it then
    // and are only refreshed in place otherwise.
    if (ids != _cardIds)
        rebuildCards();
    // The ids now match in number and order, so card i belongs to promotion i.
    const QList<PromotionCard *> all = cards();
    for (qsizetype i = 0; i < all.size() && i < promo.size(); ++i) {
        all.at(i)->setState(promo.at(i), timesApplied(promo.at(i).id));
        all.at(i)->setHidden(!usable(promo.at(i)));
    }
    // Runs after the loop because the loop may have hidden or shown cards.
    _grid->relayout();
}

// Expects _chosen to be set already, since the counts drawn at the end come from it.
void PromotionForm::showBonusView(const PosPromotion &promotion)
{
    _bonus = promotion;
    QList<QWidget *> made;
    RestaurantProvider *restaurant = &_providers.restaurant();
    // One tile per option, in the options' order; refreshBonusView() pairs them by position.
    for (const PosPromotionOption &option : promotion.promotionOptions) {
        made.append(new PromotionProduct(restaurant, promotion, 0, option.menuId, option.menuSubId,
            [this](const QString &menuId, const QString &menuSubId) { addPromoProduct(menuId, menuSubId); }));
    }
    _productGrid->setCards(made);
    _grid->hide();
    _productGrid->show();
    _footer->show();
    refreshBonusView();
}

void PromotionForm::refreshBonusView()
{
    if (!_bonus)
        return;
    _title->setText(_bonus->name);
    const QList<PromotionProduct *> shown = products();
    for (qsizetype i = 0; i < shown.size() && i < _bonus->promotionOptions.size(); ++i) {
        const PosPromotionOption &option = _bonus->promotionOptions.at(i);
        const QString key = keyOf(option.menuId, option.menuSubId);
        // An option absent from _chosen shows 0.
        qint64 count = 0;
        for (const auto &[chosenKey, n] : std::as_const(_chosen)) {
            if (chosenKey == key)
                count = n;
        }
        shown.at(i)->setCount(count);
        shown.at(i)->update();
    }
    // With 3 products to give and 2 chosen, the footer shows 1 left.
    _left->setText(
        tr("Available bonuses count") + u' ' + QString::number(_bonus->numberOfProducts - chosenCount()));
    // OK stays disabled until at least one unit is chosen.
    _ok->setDisabledFlag(chosenCount() <= 0);
}

// Leaves the bonus view and drops the choice made there. _chosen has to be emptied because add()
// offers a choice only while nothing is chosen.
void PromotionForm::back()
{
    _bonus.reset();
    _chosen.clear();
    _productGrid->setCards({});
    _productGrid->hide();
    _footer->hide();
    _grid->show();
    _title->setText(tr("Promotions"));
    // Brings the promotion cards up to date as they come back into view.
    refresh();
}

// --- choosing ---------------------------------------------------------------------

PromotionForm::Chosen PromotionForm::preselection(const PosPromotion &promotion) const
{
    // Proposes bonus units from what the order already contains. With rewardQty 3 and qtyToGive 2,
    // n starts at 2; a line with one unit of the first option takes 1, and a line with five of the
    // second takes the remaining 1.
    Chosen chosen;
    if (!_engine || promotion.rewardQty <= 0 || promotion.qtyToGive <= 0)
        return chosen;
    qint64 n = std::min(promotion.rewardQty, promotion.qtyToGive);
    for (const PosPromotionOption &option : promotion.promotionOptions) {
        for (const PosOrderItem &line : _engine->items()) {
            // Returning from the inner loop ends both loops once the units are used up.
            if (n <= 0)
                return chosen;
            // Lines that already belong to a promotion and paid lines are passed over, as are
            // other products.
            if (line.promoId != 0 || line.status == OrderItemStatus::paid || line.menuId != option.menuId)
                continue;
            // An option without a variant accepts any variant of its product.
            if (!option.menuSubId.isEmpty() && line.menuSubId != option.menuSubId)
                continue;
            const qint64 taken = std::min(n, line.quantity);
            if (taken <= 0)
                continue;
            const QString key = keyOf(option.menuId, option.menuSubId);
            // Several lines can match one option; their units are summed under a single key, so
            // _chosen has one entry per option.
            auto it = std::find_if(
                chosen.begin(), chosen.end(), [&key](const auto &e) { return e.first == key; });
            if (it == chosen.end())
                chosen.append({key, taken});
            else
                it->second += taken;
            n -= taken;
        }
    }
    return chosen;
}

// Turns the chosen units into order lines. A choice whose option or product cannot be found is
// left out, so the result can be shorter than the choice, or empty.
QList<PosOrderItem> PromotionForm::bonusLines(const PosPromotion &promotion, const Chosen &chosen)
{
    QList<PosOrderItem> lines;
    const QHash<QString, PosMenu> &menu = RestaurantProvider::menuMap();
    const QString lang = AppLocalizations::current().localeName();
    for (const auto &[key, count] : chosen) {
        const PosPromotionOption *option = nullptr;
        for (const PosPromotionOption &o : promotion.promotionOptions) {
            if (keyOf(o.menuId, o.menuSubId) == key)
                option = &o;
        }
        if (!option)
            continue;
        const auto product = menu.constFind(option->menuId);
        if (product == menu.constEnd())
            continue;
        // The variant counts only if the product has options and the entry found is an option
        // under that very product; otherwise the product's own name and price are used.
        const PosMenu *sub = nullptr;
        if (product->withOption && !option->menuSubId.isEmpty()) {
            const auto found = menu.constFind(option->menuSubId);
            if (found != menu.constEnd() && found->isOption && found->parentId == product->id)
                sub = &*found;
        }
        // With a variant the line joins both names and takes the variant's price in place of the
        // product's.
        PosOrderItem line(product->id, product->getName(lang) + (sub ? u' ' + sub->getName(lang) : QString()),
            sub ? sub->price : product->price, count, 1);
        line.menuParentId = product->parentId;
        line.menuSubId = option->menuSubId;
        line.taxData = product->taxData;
        lines.append(line);
    }
    return lines;
}

void PromotionForm::add(const PosPromotion &promotion, bool fromOk)
{
    // A tap during a running call is ignored, not queued.
    if (_busy)
        return;
    // These need no products. The empty list still means an application, because ask() treats only
    // a missing list as a removal.
    if (!isBonusKind(promotion) || promotion.addCashBack) {
        fireAndForget(ask(promotion, QList<PosOrderItem> {}), u"PromotionForm _add"_s);
        return;
    }
    // A bonus promotion without options has nothing to give, so the engine is not asked.
    if (promotion.promotionOptions.isEmpty())
        return;
    // When OK was pressed, _chosen holds the staff's own choice and must not be replaced by the
    // proposal.
    if (!fromOk) {
        const Chosen pre = preselection(promotion);
        // One option with rewardQty 2 and numberOfProducts 2 leaves nothing to decide and is
        // applied directly; with rewardQty 1 the staff are asked.
        const bool offersChoice
            = promotion.promotionOptions.size() > 1 || promotion.rewardQty < promotion.numberOfProducts;
        if (offersChoice && chosenCount() <= 0) {
            // The proposal becomes the starting point of the choice, and the call ends here until
            // OK calls add() again.
            _chosen = pre;
            showBonusView(promotion);
            return;
        }
        _chosen = pre;
    }
    const QList<PosOrderItem> lines = bonusLines(promotion, _chosen);
    fireAndForget(ask(promotion, lines), u"PromotionForm _add"_s);
}

void PromotionForm::addPromoProduct(const QString &menuId, const QString &menuSubId)
{
    if (!_bonus)
        return;
    const bool offered = std::any_of(_bonus->promotionOptions.cbegin(), _bonus->promotionOptions.cend(),
        [&](const PosPromotionOption &o) { return o.menuId == menuId && o.menuSubId == menuSubId; });
    // The tap is dropped when the pair is not among the options or the limit is reached: with
    // numberOfProducts 2, a third unit is refused.
    if (!offered || chosenCount() >= _bonus->numberOfProducts)
        return;
    const QString key = keyOf(menuId, menuSubId);
    auto it = std::find_if(_chosen.begin(), _chosen.end(), [&key](const auto &e) { return e.first == key; });
    if (it == _chosen.end())
        _chosen.append({key, 1});
    else
        ++it->second;
    refreshBonusView();
}

void PromotionForm::remove(const PosPromotion &promotion)
{
    if (_busy)
        return;
    // The missing list is what marks this call as a removal.
    fireAndForget(ask(promotion, std::nullopt), u"PromotionForm _remove"_s);
}

// --- asking the engine --------------------------------------------------------------

// One call to the engine while the form is busy: an application with the
// bonus lines (none for most kinds), or without them a removal. A failure is
// logged under the step's name and shown, and the form stays open; after
// anything else it closes.
QCoro::Task<> PromotionForm::ask(PosPromotion promotion, std::optional<QList<PosOrderItem>> lines)
{
    // Both the form and the engine can be destroyed during the wait, so they are held through
    // pointers that turn null. The promotion and the lines are parameters by value, which keeps
    // them alive in the coroutine.
    QPointer<PromotionForm> self(this);
    QPointer<OrderProvider> engine = _engine;
    const QString step = lines ? u"PromotionForm _add"_s : u"PromotionForm _remove"_s;
    // Set before the first wait, so that add() and remove() refuse a second tap while this call
    // runs.
    _busy = true;
    std::optional<QString> failure;
    try {
        if (lines && engine) {
            // A refused application is no failure: the order stays as it was.
            auto applying = engine->applyPromocode(std::move(promotion), std::move(*lines));
            co_await std::move(applying);
        } else if (!lines) {
            // A refused removal is a failure without a message.
            if (!engine)
                throw std::runtime_error("");
            auto removing = engine->removePromocode(std::move(promotion));
            // A false answer is thrown so that it takes the same path of logging and message as a
            // real error.
            if (!co_await std::move(removing))
                throw std::runtime_error("");
        }
    } catch (const DatabaseException &e) {
        loge(step + u" DatabaseException"_s, e);
        failure = menuDatabaseFailureText();
    } catch (const std::exception &e) {
        loge(step + u" error"_s, e);
        failure = menuFailureText(e);
    }
    // Up to here only local values are used after the wait; members may be touched only once the
    // form is known to exist.
    if (!self)
        co_return;
    // Cleared before the failure is looked at, so the staff can try again in the form that stays
    // open.
    self->_busy = false;
    if (failure) {
        SnackBar::open(self, *failure);
        co_return;
    }
    self->closeForm();
}

// Closes the form in the way it was opened: as a dialog through the dialog helper, as a page
// through the navigator.
void PromotionForm::closeForm()
{
    if (_isDialog) {
        dismissFormDialog(this);
        return;
    }
    // pop() takes no page to remove, so it is called only while isOnPage() confirms this form.
    if (Navigator::isOnPage(this)) {
        if (Navigator *navigator = Navigator::of(this))
            navigator->pop();
    }
}

} // namespace quelby
