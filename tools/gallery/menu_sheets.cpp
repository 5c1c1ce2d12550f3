/*
 * Builds the gallery's sheets for the menu pages, the dialogs opened from them, the payment
 * controls and the about page. Most menu sheets share one fixture per sheet: a small restaurant
 * written to the database as rows, then read back through a provider tree that is given its
 * session by hand. The rows must be in place before the tree loads them, and the loads must have
 * landed before a screen is built on the tree. A sheet is made of a function that builds its page,
 * an optional step that opens a dialog over it, and in two cases a check that is asked once the
 * page is shown. Nothing is built until a sheet's function is called.
 */
#include "db/db.h"
#include "gallery.h"
#include "helpers/async.h"
#include "models/pos_config.h"
#include "models/pos_dictionary_category.h"
#include "models/pos_menu.h"
#include "models/pos_menu_filter.h"
#include "models/pos_restaurant.h"
#include "models/pos_session.h"
#include "models/pos_sync.h"
#include "providers/provider_tree.h"
#include "providers/restaurant_provider.h"
#include "providers/session_provider.h"
#include "screens/about/about_info.h"
#include "screens/about/about_screen.h"
#include "screens/menu/menu_add_form.h"
#include "screens/menu/menu_add_screen.h"
#include "screens/menu/menu_card.h"
#include "screens/menu/menu_header.h"
#include "screens/menu/menu_price_form.h"
#include "screens/menu/menu_screen.h"
#include "screens/menu/menu_search_form.h"
#include "screens/menu/menu_search_results.h"
#include "screens/menu/menu_weight_form.h"
#include "screens/payment/payment_discount.h"
#include "screens/payment/payment_input.h"
#include "screens/payment/payment_print_dropdown.h"
#include "sheet_setup.h"
#include "widget/dialogs.h"
#include "widget/navigator.h"
#include "widget/numeric_pad.h"
#include "widget/numeric_pad_button.h"
#include "widget/text_controller.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QSignalBlocker>

#include <qcorotask.h>

using namespace Qt::StringLiterals;

namespace quelby::gallery {

namespace {

// The restaurant, its config, filters, menu entries and the session all carry this id; a row with
// another id would not belong to the session's restaurant.
const QString kRestaurant = u"gallery-menu"_s;
// Parent id of the top-level categories; products name a category as parent instead, and options
// and extras name their product.
const QString kRoot = QStringView(kZeroUuid).toString();

// Lets the database-backed loads of the providers land. Each round waits for a trivial query,
// which keeps the event loop turning meanwhile, and then delivers the posted events. Several
// rounds are made because handling one result can start further work. The count is fixed: no
// condition is checked.
void drain()
{
    for (int i = 0; i < 5; ++i) {
        QCoro::waitFor(DB::rawQuery({}, u"SELECT 1"_s));
        QCoreApplication::sendPostedEvents();
    }
}

// Fills only the fields the fixture needs; flags such as isOption, isWeight and withOption keep
// their defaults and are set by the caller on the returned copy.
PosMenu menuEntry(const QString &id, const QString &parent, const QString &name, double price, qint64 num,
    const QString &color = {})
{
    PosMenu m;
    m.id = id;
    m.restaurantId = kRestaurant;
    m.parentId = parent;
    m.name = name;
    m.price = price;
    m.num = num;
    m.color = color;
    m.delivery = true;
    return m;
}

// A restaurant with a menu of two filters, categories in several colours,
// products with options, extras in two modifier categories and a weighed
// product, in a private database; the tree has no order engine, so the
// cards of the page are given their quantities by hand.
struct MenuWorld
{
    // Created with sheetScope() as its parent, so the world does not delete it.
    ProviderTree *tree = nullptr;
    // Copies of the entries also written to the database, kept because the modifier form and page
    // take the product and its children directly.
    PosMenu pizza;
    QList<PosMenu> pizzaChildren;

    // The order is fixed: all rows first, then the tree, then the session, and last the calls that
    // load config and menu. Each insert is run to its end before the next begins.
    MenuWorld()
    {
        PosRestaurant restaurant;
        restaurant.id = kRestaurant;
        restaurant.name = u"Trattoria"_s;
        restaurant.currency = u"EUR"_s;
        runToEnd(DB::insertRows(u"pos_restaurant"_s, {restaurant.toJsonDB()}));
        PosConfig config;
        config.id = u"cfg"_s;
        config.restaurantId = kRestaurant;
        config.menuShowPrice = true;
        config.useOptionCategories = true;
        runToEnd(DB::insertRows(u"pos_config"_s, {config.toJsonDB()}));
        QList<Row> filters;
        // Each tuple holds the id, the name and its Spanish and Italian forms, so the sheets have
        // a text for each language of the gallery. The id also serves as num.
        for (const auto &[id, name, es, it] : {std::tuple {1, u"Food"_s, u"Comida"_s, u"Cibo"_s},
                 std::tuple {2, u"Drinks"_s, u"Bebidas"_s, u"Bevande"_s}}) {
            PosMenuFilter filter;
            filter.id = id;
            filter.restaurantId = kRestaurant;
            filter.name = name;
            filter.nameEs = es;
            filter.nameIt = it;
            filter.num = id;
            filters.append(filter.toJsonDB());
        }
        runToEnd(DB::insertRows(u"pos_menu_filter"_s, filters));

        QList<PosMenu> menu {menuEntry(u"c1"_s, kRoot, u"Pizzas"_s, 0, 1, u"red"_s),
            menuEntry(u"c2"_s, kRoot, u"Starters"_s, 0, 2, u"orange"_s),
            menuEntry(u"c3"_s, kRoot, u"Salads and bowls"_s, 0, 3, u"green"_s),
            menuEntry(u"c4"_s, kRoot, u"Desserts"_s, 0, 4, u"violet"_s),
            menuEntry(u"c5"_s, kRoot, u"Soft drinks"_s, 0, 5, u"blue"_s),
            menuEntry(u"c6"_s, kRoot, u"Wines"_s, 0, 6, u"white"_s)};
        // The top level lists the categories of the chosen filter only.
        for (PosMenu &category : menu)
            category.filterId = category.id == u"c5"_s || category.id == u"c6"_s ? 2 : 1;
        // Products join the list after the filter loop above, so their filterId stays at its
        // default; they are reached through their parent c1.
        pizza = menuEntry(u"p1"_s, u"c1"_s, u"Pizza Margherita"_s, 9.5, 1, u"yellow"_s);
        pizza.withOption = true;
        pizza.optionName = u"Size"_s;
        pizza.additionsLimit = 3;
        menu << pizza << menuEntry(u"p2"_s, u"c1"_s, u"Quattro formaggi"_s, 11, 2, u"white"_s)
             << menuEntry(u"p3"_s, u"c1"_s, u"Grilled chicken salad wrap"_s, 8.25, 3, u"teal"_s)
             << menuEntry(u"p4"_s, u"c1"_s, u"Diavola"_s, 10.5, 4)
             // Names a waiter must read whole beside the cart.
             << menuEntry(u"p6"_s, u"c1"_s, u"Iberian ham (100 g)"_s, 14.5, 6, u"orange"_s)
             << menuEntry(u"p7"_s, u"c1"_s, u"Hake in green sauce"_s, 16, 7, u"green"_s);
        // The only product sold by weight in this menu, and so the one that isWeight is set on.
        PosMenu prawns = menuEntry(u"p5"_s, u"c1"_s, u"Prawns"_s, 4.2, 5, u"pink"_s);
        prawns.isWeight = true;
        menu << prawns;
        for (const auto &[id, name, price] : {std::tuple {u"o1"_s, u"Small"_s, 8.0},
                 std::tuple {u"o2"_s, u"Medium"_s, 9.5}, std::tuple {u"o3"_s, u"Large"_s, 12.0}}) {
            // Options and extras are both children of p1. An option is told apart by isOption, an
            // extra by its dictionaryCategoryId. "Medium" costs 9.5, the same as the pizza itself.
            PosMenu option = menuEntry(id, u"p1"_s, name, price, 0);
            option.isOption = true;
            pizzaChildren.append(option);
        }
        // Extras are numbered 10 to 14, after the products' 1 to 7, while the options stay at 0.
        int n = 10;
        for (const auto &[id, name, price, category] :
            {std::tuple {u"x1"_s, u"Extra cheese"_s, 1.5, 1}, std::tuple {u"x2"_s, u"Olives"_s, 0.8, 1},
                std::tuple {u"x3"_s, u"Mushrooms"_s, 1.0, 1}, std::tuple {u"x4"_s, u"Chili oil"_s, 0.5, 2},
                std::tuple {u"x5"_s, u"Garlic sauce"_s, 0.5, 2}}) {
            PosMenu extra = menuEntry(id, u"p1"_s, name, price, n++);
            extra.dictionaryCategoryId = category;
            // Extras follow the three options, so pizzaChildren[0] to [2] are the sizes and [3] to
            // [7] the extras: [3] is Extra cheese, [4] Olives, [5] Mushrooms. The sheets below
            // pick extras by these positions, so a new option or a changed order shifts what they
            // add.
            pizzaChildren.append(extra);
        }
        // Children go into the same table as their product: 6 categories, 7 products and 8
        // children make 21 rows.
        menu << pizzaChildren;
        QList<Row> rows;
        for (const PosMenu &m : std::as_const(menu))
            rows.append(m.toJsonDB());
        runToEnd(DB::insertRows(u"pos_menu"_s, rows));
        QList<Row> categories;
        for (const auto &[id, name, es, it] :
            {std::tuple {1, u"Toppings"_s, u"Ingredientes"_s, u"Condimenti"_s},
                std::tuple {2, u"Sauces"_s, u"Salsas"_s, u"Salse"_s}}) {
            PosDictionaryCategory category;
            // Ids 1 and 2 are the numbers the extras carry in dictionaryCategoryId: cheese, olives
            // and mushrooms fall under 1, the oil and the sauce under 2.
            category.id = id;
            category.name = name;
            category.nameEs = es;
            category.nameIt = it;
            category.additionsLimit = 2;
            categories.append(category.toJsonDB());
        }
        runToEnd(DB::insertRows(u"pos_dictionary_category"_s, categories));

        PosSession session;
        session.id = u"u-manager"_s;
        session.roleId = Role::manager;
        session.token = u"gallery"_s;
        session.expires = 4'000'000'000;
        session.restaurantId = kRestaurant;
        session.deviceId = u"8f14e45f-ceea-467f-a0e6-2c3f1d5b9a7e"_s;
        ProviderTree::Options options;
        // No stored session is loaded, as the one above is handed over by hand.
        options.loadSession = false;
        // One hour in milliseconds, far longer than a sheet is on show, so the interval does not
        // come round while it is drawn.
        options.syncIntervalMs = 3'600'000;
        tree = new ProviderTree(options, sheetScope());
        // Cut before any session is set, so that a session change does not reach updateSync() and
        // start syncing behind the picture.
        QObject::disconnect(&tree->session(), &SessionProvider::changed, tree, &ProviderTree::updateSync);
        PosSync mark;
        mark.syncDate = 1;
        mark.syncType = PosSync::kSettings;
        tree->restaurant().setSession(session);
        tree->restaurant().setLastSync(mark);
        drain();
        // Both results are dropped: the calls are made to set the loading going, and the drain()
        // after them lets it finish before a screen asks for the same data.
        tree->restaurant().posConfig();
        tree->restaurant().menu();
        drain();
    }
};

// Calls made within one sheet get the same world, so its screen and its dialog work on the same
// tree.
MenuWorld &world()
{
    return perSheet<MenuWorld>();
}

// A blank page for sheets whose subject is a dialog; the dialog is opened over it by the sheet's
// second function.
QWidget *background()
{
    return new QWidget;
}

MenuScreen *menuInCategory(bool embedded)
{
    MenuWorld &w = world();
    auto *screen = new MenuScreen(*w.tree, {.embedded = embedded});
    // The entry is built again with the values of the c1 row in MenuWorld; the id must stay the
    // same, since the products point to it as their parent.
    screen->select(menuEntry(u"c1"_s, kRoot, u"Pizzas"_s, 0, 1, u"red"_s));
    return screen;
}

// Ordered quantities on two of the page's cards, as an open order would put
// them; the cards are made once the page is shown at its size.
bool markOrdered(QWidget *page)
{
    // The cast is unchecked and holds only because this function is paired with a sheet whose
    // builder returns a MenuScreen.
    auto *screen = static_cast<MenuScreen *>(page);
    MenuCard *two = screen->card(u"p2"_s);
    MenuCard *one = screen->card(u"p3"_s);
    // With either card still absent nothing is changed and false is returned, so a later call
    // starts from a clean page and can mark both.
    if (!two || !one)
        return false;
    two->setQuantity({2, 1});
    one->setQuantity({1, 0});
    return true;
}

// Starts with the option o2, Medium, chosen, then adds Extra cheese twice and Olives once, so the
// form shows a repeated extra beside a single one. The key is asked for again before each
// addition, so each goes to whatever is current then.
MenuAddForm *modifierForm(bool isDialog)
{
    MenuWorld &w = world();
    auto *form = new MenuAddForm(*w.tree, {w.pizza, w.pizzaChildren, 0, 0, u"o2"_s}, isDialog);
    form->onAdd(w.pizzaChildren[3], form->currentKey());
    form->onAdd(w.pizzaChildren[3], form->currentKey());
    form->onAdd(w.pizzaChildren[4], form->currentKey());
    return form;
}

QWidget *paymentControls()
{
    // The controllers go with the sheet.
    auto &tips = *new TextController(u"2.50"_s, sheetScope());
    auto &cash = *new TextController(u"20"_s, sheetScope());
    auto &card = *new TextController(u"0"_s, sheetScope());
    auto &discount = *new TextController(u"10"_s, sheetScope());
    auto *pad = new NumericPad({.onKey = [](const QString &) {}, .onBackspace = [] {}});
    pad->setMinimumHeight(420);
    auto *tiles = new QWidget;
    auto *tileRow = new QHBoxLayout(tiles);
    for (int i = 1; i <= 4; ++i) {
        // Four tiles show three states: 2 is selected, 4 is disabled, 1 and 3 are plain.
        auto *tile = new NumericPadButton(
            {.text = QString::number(i), .onTap = [] {}, .disabled = i == 4, .selected = i == 2});
        tile->setFixedSize(64, 64);
        tileRow->addWidget(tile);
    }
    tileRow->addStretch();
    return column(u"Payment inputs"_s,
        {new PaymentInput({.label = u"Tip"_s, .position = PaymentInputPosition::top, .controller = &tips}),
            new PaymentInput({.label = u"Cash payment"_s,
                .note = u"(max 1000)"_s,
                .position = PaymentInputPosition::middle,
                .controller = &cash,
                .changeNote = u"Change: 5.00"_s}),
            new PaymentInput({.label = u"Card payment"_s,
                .readOnly = true,
                .inactive = true,
                .position = PaymentInputPosition::bottom,
                .controller = &card}),
            new PaymentDiscount({.label = u"Deduction"_s,
                .isPercent = true,
                .currency = u"EUR"_s,
                .controller = &discount,
                .onPercentChanged = [](bool) {}}),
            new PaymentPrintDropdown({.value = InvoicePrint::print,
                .canPrint = true,
                .canPrintDetailed = false,
                .onChanged = [](InvoicePrint) {}}),
            pad, tiles});
}

} // namespace

// Builders are stored as functions, so world() is first called when a sheet is being made, not
// while this list is put together.
QList<Sheet> menuSheets()
{
    return {
        Sheet {u"payment_inputs"_s, paymentControls, {}},
        Sheet {u"menu_page_top"_s, [] { return new MenuScreen(*world().tree, {.embedded = false}); }, {}},
        Sheet {u"menu_page_category"_s, [] { return menuInCategory(false); }, {}, markOrdered},
        alsoSmall(Sheet {u"menu_embedded_category"_s, [] { return menuInCategory(true); }, {}}),
        Sheet {u"menu_page_search"_s,
            [] {
                auto *screen = new MenuScreen(*world().tree, {.embedded = false});
                {
                    // The field shows what was searched for, as if typed.
                    QLineEdit *field = screen->header()->searchForm()->field();
                    // The field's signals are blocked while its text is set, so listeners do not
                    // take it for input; the search is started once, by searchChange() below. The
                    // inner block ends the silence before that call.
                    const QSignalBlocker quiet(field);
                    field->setText(u"pizza"_s);
                }
                screen->searchChange(u"pizza"_s);
                return screen;
            },
            {},
            [](QWidget *page) { return !static_cast<MenuScreen *>(page)->searchResults()->isSearching(); }},
        Sheet {u"menu_weight_prompt"_s, background,
            [](Navigator *n) {
                // The dialog's task is not waited for: nobody answers the prompt, and the step has
                // to return with the dialog still open for the picture.
                fireAndForget(showPromptDialog(n, u"Prawns - "_s + MenuScreen::tr("Weight"),
                                  new MenuWeightForm([](qint64) {})),
                    u"gallery"_s);
            }},
        Sheet {u"menu_price_prompt"_s, background,
            [](Navigator *n) {
                // The form is opened with a price of 12.5 already given, unlike the weight form,
                // which gets only its callback.
                fireAndForget(showPromptDialog(n, u"Market fish - "_s + MenuScreen::tr("Custom price"),
                                  new MenuPriceForm([](double) {}, {}, 12.5)),
                    u"gallery"_s);
            }},
        alsoSmall(Sheet {u"menu_modifiers_dialog"_s, background,
            [](Navigator *n) {
                // Takes the navigator's full height, so the form fills the window from top to
                // bottom at each size, small one included.
                fireAndForget(
                    showFormDialog(n, u"Pizza Margherita - "_s + MenuScreen::tr("Modifiers"),
                        modifierForm(true),
                        {.titleText = [] { return u"Pizza Margherita - "_s + MenuScreen::tr("Modifiers"); },
                            .height = n->height(),
                            .width = 750}),
                    u"gallery"_s);
            }}),
        Sheet {u"menu_modifiers_page"_s,
            [] {
                // The page counterpart of the dialog: no option is passed where modifierForm()
                // passes o2, and a single extra, Mushrooms, is added.
                MenuWorld &w = world();
                auto *screen = new MenuAddScreen(*w.tree, {w.pizza, w.pizzaChildren, 0, 0, {}});
                screen->form()->onAdd(w.pizzaChildren[5], screen->form()->currentKey());
                return screen;
            },
            {}},
        Sheet {u"about_page"_s, [] { return new AboutScreen; }, {}},
        Sheet {u"about_dialog"_s, background,
            [](Navigator *n) {
                fireAndForget(
                    showFormDialog(n, AboutScreen::title(), new AboutInfo(true),
                        {.titleText = [] { return AboutScreen::title(); }, .height = 350, .width = 650}),
                    u"gallery"_s);
            }},
    };
}

} // namespace quelby::gallery
