// The menu catalogue on a private database with the real order engine: the
// product selection (prompts, modifier form, direct addition), the grid's
// filters, the weight and price prompts' keys, the modifier form's limits,
// minimums and multi-component round-up, the chooser's category strip, the
// search delay, the menu pictures from the cache and the stand-in server,
// and the About box.
#include "db/db.h"
#include "fake_clock.h"
#include "l10n/app_localizations.h"
#include "models/helpers/round_double.h"
#include "models/helpers/uuid_gen.h"
#include "models/pos_config.h"
#include "models/pos_dictionary_category.h"
#include "models/pos_invoice.h"
#include "models/pos_order.h"
#include "models/pos_restaurant.h"
#include "navigator_fixture.h"
#include "network/menu_picture_fetch.h"
#include "orders/order_provider.h"
#include "peak_memory.h"
#include "providers/provider_tree.h"
#include "providers/restaurant_provider.h"
#include "providers/session_provider.h"
#include "restaurant_fixture.h"
#include "run_task.h"
#include "screens/about/about_info.h"
#include "screens/menu/card_grid.h"
#include "screens/menu/menu_add_form.h"
#include "screens/menu/menu_add_screen.h"
#include "screens/menu/menu_card.h"
#include "screens/menu/menu_colors.h"
#include "screens/menu/menu_header.h"
#include "screens/menu/menu_item_image.h"
#include "screens/menu/menu_modifiers.h"
#include "screens/menu/menu_option_card.h"
#include "screens/menu/menu_option_categories.h"
#include "screens/menu/menu_price_form.h"
#include "screens/menu/menu_quantities.h"
#include "screens/menu/menu_screen.h"
#include "screens/menu/menu_search_form.h"
#include "screens/menu/menu_search_results.h"
#include "screens/menu/menu_weight_form.h"
#include "screens/menu/promotion_card.h"
#include "screens/menu/promotion_form.h"
#include "screens/menu/promotion_product.h"
#include "screens/menu/promotion_screen.h"
#include "services/standard_app_directories.h"
#include "standin_hosts.h"
#include "standin_server.h"
#include "sync/sync_provider.h"
#include "test_db_env.h"
#include "widget/back_bar.h"
#include "widget/badged_button.h"
#include "widget/bar_back_button.h"
#include "widget/dialog_guard.h"
#include "widget/dialogs.h"
#include "widget/form_dialog_route.h"
#include "widget/form_input.h"
#include "widget/no_data.h"
#include "widget/numeric_pad.h"
#include "widget/numeric_pad_button.h"
#include "widget/picture_decode.h"
#include "widget/route_names.h"
#include "widget/small_button.h"
#include "widget/snack_bar.h"
#include "widget_host.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <QtEndian>

#include <memory>

using namespace quelby;
using namespace quelby::test;
using namespace Qt::StringLiterals;

namespace {

// The restaurant id shared by the stored config, menu, promotions, order and lines. openRestaurant
// also builds the sessions for the restaurant provider and the engine from it, so a fixture record
// with another id would belong to a different restaurant than the one opened.
const QString kMenuRestaurant = u"r-menu"_s;
// The parent id of top-level entries. Nothing in a menu record built here says that it is a
// category: c1 gets that part by having this parent and by being named as the parent of the
// products.
const QString kRoot = QStringView(kZeroUuid).toString();

// Builds the least a menu entry needs. Flags such as isWeight, isCustomPrice, withOption, isOption
// or delivery keep their defaults, and a test sets them on the returned copy before it hands the
// entry to openRestaurant, because the menu is stored and loaded there.
PosMenu entry(const QString &id, const QString &parent, const QString &name, double price, qint64 num = 0)
{
    PosMenu m;
    m.id = id;
    m.restaurantId = kMenuRestaurant;
    m.parentId = parent;
    m.name = name;
    m.price = price;
    m.num = num;
    return m;
}

// A search delay the test runs out itself.
class ManualTimer final : public SearchTimer
{
public:
    // Starting again replaces the callback that was waiting, as restarting a single-shot timer
    // does, so runOut can deliver only the latest one. The requested delay is noted instead of
    // waited for.
    void start(int ms, std::function<void()> onTimeout) override
    {
        delays.append(ms);
        _pending = std::move(onTimeout);
    }
    // Dropping the callback is what makes the timer inactive, since isActive looks at nothing
    // else. A runOut after a stop therefore does nothing.
    void stop() override { _pending = {}; }
    bool isActive() const override { return bool(_pending); }
    // Takes the callback out before calling it, so the timer is already inactive while the
    // callback runs, and a start made from inside the callback survives. With nothing pending it
    // has no effect.
    void runOut()
    {
        auto pending = std::exchange(_pending, {});
        if (pending)
            pending();
    }
    // The delay of each start in order, kept after stop and runOut, so a test can check both how
    // often the delay was restarted and with what length.
    QList<int> delays;

private:
    // Empty means that the timer is not running; there is no separate flag to keep in step with
    // it.
    std::function<void()> _pending;
};

// Presses the keypad keys of a prompt in order.
void press(MenuKeypadPrompt *prompt, const QStringList &keys)
{
    // The sign "<" stands for the backspace key. Only a mouse press is sent, without a release, so
    // these tests rely on the keys acting on the press. The key must exist on the prompt's pad:
    // the weight pad, for one, has no decimal point, and its lookup gives null there.
    for (const QString &key : keys) {
        if (key == u"<")
            QTest::mousePress(prompt->pad()->key(u"backspace"_s), Qt::LeftButton);
        else
            QTest::mousePress(prompt->pad()->key(key), Qt::LeftButton);
    }
}

// Finds the first prompt of the given type that is really on screen. A closed prompt may still
// hang in the widget tree for a while, so mere existence proves nothing. The null result is used
// as well: tests check it to show that a prompt has closed.
template <class T> T *shownPrompt(QWidget *root)
{
    const auto found = root->findChildren<T *>();
    for (T *prompt : found) {
        if (prompt->isVisible())
            return prompt;
    }
    return nullptr;
}

// A promotion open every day at every hour for every visitor, on one
// product's units.
PosPromotion offer(
    qint64 id, const QString &name, PromotionCustomerReceive kind, const QString &menuId, qint64 howMuch = 1)
{
    // The single condition asks for howMuch units of menuId. With the default of 1 one unit is
    // enough; the "Three juices" offer passes 3 and so is not applicable to an order with one
    // juice. The callers change further fields on the returned copy.
    PosPromotion p;
    p.id = id;
    p.restaurantId = kMenuRestaurant;
    p.name = name;
    p.customerReceive = kind;
    PosPromotionCondition condition;
    condition.menuId = menuId;
    condition.howMuch = howMuch;
    p.conditions = {condition};
    p.conditionType = PromotionConditionType::and_;
    p.participants = PromotionParticipants::allVisitors;
    p.dayMon = p.dayTue = p.dayWed = p.dayThu = p.dayFri = p.daySat = p.daySun = true;
    // One default time window keeps the offer open at the fake clock's hour. The list test empties
    // this list to get a promotion that is never in its hours.
    p.promotionTimes = {PosPromotionTime {}};
    p.discountPercentage = 10;
    return p;
}

// One bonus unit of the given products, free, for each unit of "p1".
PosPromotion bonusOffer(const QStringList &products)
{
    PosPromotion p
        = offer(9, u"Coffee on the house"_s, PromotionCustomerReceive::rewardsForSpecificProducts, u"p1"_s);
    // The number of bonus units for one application. It is what the chooser counts down from:
    // "Available bonuses count 1" at first, 0 after one tap.
    p.numberOfProducts = 1;
    p.rewards = PromotionRewards::discountRateForBonusProducts;
    // With the discount-rate reward this is a percentage, so 100 makes the bonus free: an espresso
    // at 2.00 gets a promotional discount of 2.0 and shows the price 0.00 in the chooser.
    p.rewardValue = 100;
    for (const QString &product : products) {
        PosPromotionOption option;
        option.menuId = product;
        p.promotionOptions.append(option);
    }
    return p;
}

// The menu id doubles as the line's name. The parent is fixed to c1, the category under which the
// test menus put their products. The order, restaurant and local ids are left out because the
// order does not exist yet; openRestaurant fills them in when it stores the line.
PosOrderItem menuOrderLine(const QString &menuId, double price, qint64 quantity)
{
    PosOrderItem line(menuId, menuId, price, quantity, 1);
    line.menuParentId = u"c1"_s;
    return line;
}

// Keeps the order of the cards, so a comparison with a list of names checks the sequence as well
// as the set.
QStringList namesOf(const QList<PromotionCard *> &cards)
{
    QStringList names;
    for (const PromotionCard *card : cards)
        names.append(card->nameText());
    return names;
}

// Looks for a label with exactly this text at any depth below the widget. Visibility is not asked
// for, so a hidden label counts too, and the widget itself is not examined. The widget must not be
// null.
bool showsText(QWidget *widget, const QString &text)
{
    const auto labels = widget->findChildren<QLabel *>();
    return std::any_of(labels.cbegin(), labels.cend(), [&](const QLabel *l) { return l->text() == text; });
}

} // namespace

// Lets a list of promotions travel as a column of test data: promotionList_data adds it with
// addColumn and promotionList reads it back with QFETCH.
Q_DECLARE_METATYPE(QList<PosPromotion>)

class TestMenuScreen : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestDbEnv> _env;
    // The local servers that answer picture requests. Tests clear and read the request log of
    // direct(), or plant a faulty answer there.
    std::unique_ptr<StandinHosts> _hosts;
    // The tree is given a bare pointer to this clock, so the clock must outlive the tree. It is
    // declared before the tree, and openRestaurant replaces it only after cleanup has dropped the
    // previous tree.
    std::unique_ptr<FakeClock> _clock;
    // Null in tests that never call openRestaurant, such as the plain prompt tests; cleanup checks
    // for that before it drains loads.
    std::unique_ptr<ProviderTree> _tree;
    // Made anew for each test by init. Its pages hold references into the provider tree, which is
    // why cleanup destroys it first.
    std::unique_ptr<NavigatorFixture> _nav;
    // A borrowed pointer to the engine added to the tree. It is valid only as long as the tree is,
    // and cleanup clears it together with the tree.
    OrderProvider *_engine = nullptr;
    // The order opened by openRestaurant. storedLines reads this order's rows even when a test has
    // since opened another one in the engine.
    QString _orderId;
    // Stored with the next restaurant before its order is opened.
    QList<PosPromotion> _promotions;
    // Lines that the order already holds when the engine first reads it. They must be set before
    // openRestaurant is called.
    QList<PosOrderItem> _lines;
    // Promotion ids the stored order already counts as applied. Repeats matter: the value {1, 1}
    // means that promotion 1 was applied twice, and its card then shows the figure 2.
    QList<qint64> _applied;

    // A restaurant with a menu, loaded by the providers, and one open order.
    void openRestaurant(QList<PosMenu> menu, bool roundUp = false, bool useCategories = false,
        QList<PosDictionaryCategory> categories = {}, qint64 orderType = 0)
    {
        // Only the tests that need them pay for a database and a server.
        _env = std::make_unique<TestDbEnv>();
        _hosts = std::make_unique<StandinHosts>();
        _clock = std::make_unique<FakeClock>();
        // No stored session is loaded: the session comes from sessionFor further down, once the
        // rows are in the database. That keeps the providers from reading a half-filled
        // restaurant.
        _tree = std::make_unique<ProviderTree>(
            ProviderTree::Options {.clock = _clock.get(), .loadSession = false});
        _engine = &OrderProvider::addTo(*_tree, *_clock);
        // The modifiers page is reached by route, so the route has to exist before a product with
        // options is tapped. The builder looks up the tree at the time of the call.
        _nav->get()->addRoute<MenuAddScreenArg>(routes::menuAdd,
            [this](const MenuAddScreenArg &arg) -> QWidget * { return new MenuAddScreen(*_tree, arg); });
        PosRestaurant restaurant;
        restaurant.id = kMenuRestaurant;
        restaurant.name = u"Trattoria"_s;
        restaurant.currency = u"EUR"_s;
        restaurant.multicomponentRoundUp = roundUp;
        restaurant.integration = RestaurantIntegration::menuOrder;
        runTask(DB::insert(u"pos_restaurant"_s, restaurant.toJsonDB()));
        PosConfig config;
        config.id = u"cfg"_s;
        config.restaurantId = kMenuRestaurant;
        config.useOptionCategories = useCategories;
        config.menuShowPrice = true;
        runTask(DB::insert(u"pos_config"_s, config.toJsonDB()));
        // One transaction: a menu of thousands of entries is stored at once.
        QList<Row> menuRows;
        for (const PosMenu &m : std::as_const(menu))
            menuRows.append(m.toJsonDB());
        runTask(DB::insertRows(u"pos_menu"_s, menuRows));
        for (const PosDictionaryCategory &c : std::as_const(categories))
            runTask(DB::insert(u"pos_dictionary_category"_s, c.toJsonDB()));

        // The order is written straight to the database with a fixed creation time and then opened
        // through the engine, as an existing order would be. With orderType 2 it becomes a
        // delivery order, which the grid filter test needs.
        PosOrder order(newTimeUuid());
        order.restaurantId = kMenuRestaurant;
        order.tableId = u"t1"_s;
        order.orderType = orderType;
        order.created = u"2024-05-01 13:00:00"_s;
        order.syncDate = 1700000000000;
        order.promoId = _applied;
        runTask(DB::insert(u"pos_order"_s, order.toJsonDB()));
        _orderId = order.id;
        for (const PosPromotion &p : std::as_const(_promotions))
            runTask(DB::insert(u"pos_promotion"_s, p.toJsonDB()));
        // The loop works on copies, so _lines keeps the lines as the test wrote them. Each copy
        // gets a local id of its own, because lines on the same order must stay distinguishable,
        // and its quantity parts are prepared before it is stored.
        for (PosOrderItem line : std::as_const(_lines)) {
            line.orderId = order.id;
            line.restaurantId = kMenuRestaurant;
            line.localId = newTimeUuid();
            line.prepareQtyParts();
            runTask(DB::insert(u"pos_order_item"_s, line.toJsonDB()));
        }

        // The session update makes the restaurant provider load what was stored above, so it has
        // to come after all the inserts. Tests that change the menu or the config later call
        // update again with a higher mark, 2 and then 3, to cause another load.
        _tree->restaurant().update(sessionFor(kMenuRestaurant), syncMark(1));
        drainLoads();
        _engine->setSession(sessionFor(kMenuRestaurant));
        // The engine opens the order only after it has the session and after the restaurant's
        // loads are drained, so that menu and settings are there when it reads the lines.
        runTask(_engine->getOrder(_orderId, RestaurantIntegration::menuOrder, true));
        // A failed check here leaves only this helper, not the test that called it. The test is
        // recorded as failed but its remaining statements still run.
        QVERIFY(_engine->order());
        QVERIFY(!_tree->restaurant().menu().isEmpty());
    }

    // Reads the lines back from the database and not from the engine, so a test can show that a
    // change was really stored, or that a refused one left no row. Sorting by rowid gives the
    // order of insertion.
    QList<PosOrderItem> storedLines() const
    {
        QList<PosOrderItem> lines;
        const QList<Row> rows = runTask(DB::query(
            u"pos_order_item"_s, {.where = u"order_id = ?"_s, .whereArgs = {_orderId}, .order = u"rowid"_s}));
        for (const Row &row : rows)
            lines.append(PosOrderItem::fromJsonDB(row));
        return lines;
    }

    // Shows the stand-alone menu page, the form with a back bar and ordered quantities on its
    // cards. A test that needs the variant beside the cart builds the screen itself with embedded
    // set. The timer factory is passed on so that the search delay can be controlled.
    MenuScreen *pageMenu(SearchTimerFactory timer = {})
    {
        auto *screen = new MenuScreen(*_tree, {.embedded = false, .timer = std::move(timer)});
        _nav->get()->pushPage(screen);
        settle();
        return screen;
    }

    // A PNG of black pixels, its rows compressed as one stream: a few
    // kilobytes for millions of pixels. Its header may claim another size.
    static QByteArray pngOf(int width, int height, QSize claimed = {})
    {
        // The CRC-32 that PNG prescribes, computed bit by bit: start with all ones, shift right
        // with the reflected polynomial, invert at the end. Without a correct checksum a decoder
        // could reject the picture for that alone, and the size tests would no longer show that
        // the size was the reason.
        const auto crc = [](const QByteArray &bytes) {
            quint32 c = 0xFFFFFFFFu;
            for (const char byte : bytes) {
                c ^= quint8(byte);
                for (int k = 0; k < 8; ++k)
                    c = (c & 1) != 0 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            }
            return c ^ 0xFFFFFFFFu;
        };
        // PNG stores its integers with the most significant byte first, whatever the machine's own
        // order is.
        const auto number = [](quint32 value) {
            QByteArray out(4, Qt::Uninitialized);
            qToBigEndian(value, out.data());
            return out;
        };
        // A chunk is its length, type, body and checksum. The length counts the body only, whereas
        // the checksum covers the type and the body.
        const auto chunk = [&](const QByteArray &type, const QByteArray &body) {
            return number(quint32(body.size())) + type + body + number(crc(type + body));
        };
        // Without a claimed size the header tells the truth. A claimed size changes the header
        // alone: the pixel data below still has the real width and height.
        if (!claimed.isValid())
            claimed = QSize(width, height);
        // 8 bits a channel, RGB, no interlace.
        const QByteArray header = number(quint32(claimed.width())) + number(quint32(claimed.height()))
            + QByteArray::fromHex("0802000000");
        // Each row is its filter byte (none) and its pixels.
        const QByteArray rows(qsizetype(height) * (1 + qsizetype(width) * 3), '\0');
        // qCompress puts a four-byte length of its own before the zlib stream. PNG expects the
        // bare stream, so those four bytes are cut off. For 5600 by 5600 pixels the rows are 5600
        // * (1 + 16800) = 94,085,600 zero bytes, which compress to a tiny fraction of that.
        return QByteArray::fromHex("89504e470d0a1a0a") + chunk("IHDR", header)
            + chunk("IDAT", qCompress(rows, 9).mid(4)) + chunk("IEND", {});
    }

private slots:
    void initTestCase() { NavigatorFixture themed; }

    void init()
    {
        // The language is global to the process, and several tests leave it on Spanish or Italian.
        // Setting English before each test keeps the expected texts independent of the order in
        // which tests run.
        AppLocalizations::setCurrent(QLocale(u"en"_s));
        _nav = std::make_unique<NavigatorFixture>();
    }

    void cleanup()
    {
        // The two guards are shared by the whole process and outlive the navigator. A dialog that
        // a test leaves open is dismissed here, while its window still exists, so that the next
        // test finds both guards free.
        for (DialogGuard *guard : {&DialogGuard::prompt(), &DialogGuard::form()}) {
            if (guard->isSet())
                guard->dismiss();
        }
        settle();
        // The teardown runs from users to what they use: first the pages, then the providers they
        // refer to, then the servers and the database. Loads still under way are drained before
        // the tree goes, because they work on its providers.
        _nav.reset();
        if (_tree)
            drainLoads();
        _tree.reset();
        _engine = nullptr;
        // The seeds are members, so without this the promotions, lines and applied ids of one test
        // would be stored again by the next call of openRestaurant.
        _promotions.clear();
        _lines.clear();
        _applied.clear();
        _hosts.reset();
        _env.reset();
    }

    // --- prompts ------------------------------------------------------------------

    void weightPromptKeys_data()
    {
        QTest::addColumn<QStringList>("keys");
        QTest::addColumn<QString>("shown");
        // The prompt opens on 100, and the first digit starts a new number instead of extending
        // the old one: 2, 5, 0 gives 250 and not 100250. A backspace as the first key counts as
        // that first edit and empties the field; later on it removes one digit.
        QTest::newRow("first key replaces 100") << QStringList {u"2"_s, u"5"_s, u"0"_s} << u"250"_s;
        QTest::newRow("backspace first clears") << QStringList {u"<"_s, u"7"_s} << u"7"_s;
        QTest::newRow("backspace later drops one") << QStringList {u"3"_s, u"4"_s, u"<"_s} << u"3"_s;
    }
    // Types into a bare prompt without navigator or database. The shown text and the value handed
    // to the callback are checked separately, because continuing converts the text to grams.
    void weightPromptKeys()
    {
        QFETCH(QStringList, keys);
        QList<qint64> continued;
        auto *prompt = new MenuWeightForm([&](qint64 grams) { continued.append(grams); });
        WidgetHost host(prompt);
        QCOMPARE(prompt->text(), u"100"_s);
        // Weights are whole grams, so the pad offers no decimal point at all; the price prompt has
        // one.
        QVERIFY(!prompt->pad()->key(u"."_s));
        press(prompt, keys);
        QTEST(prompt->text(), "shown");
        prompt->pressContinue();
        // Exactly one call is expected, with the number read from the text: after the keys 2, 5, 0
        // the list is {250}. A second call or a missing one would change the list's length.
        QCOMPARE(continued, QList<qint64> {MenuWeightForm::read(prompt->text())});
    }

    void pricePromptKeys_data()
    {
        QTest::addColumn<std::optional<double>>("initial");
        QTest::addColumn<QStringList>("keys");
        QTest::addColumn<QString>("shown");
        // Keys that would break the format are ignored and do not alter the text. For 1 . 2 5 9
        // the last key would make a third decimal, so 1.25 stays. The 7.555 row shows the same for
        // a digit that rounding would have raised: the result is 7.55 and not 7.56.
        QTest::newRow("third decimal refused")
            << std::optional<double>() << QStringList {u"1"_s, u"."_s, u"2"_s, u"5"_s, u"9"_s} << u"1.25"_s;
        QTest::newRow("7.555") << std::optional<double>()
                               << QStringList {u"7"_s, u"."_s, u"5"_s, u"5"_s, u"5"_s} << u"7.55"_s;
        QTest::newRow("second point refused")
            << std::optional<double>() << QStringList {u"3"_s, u"."_s, u"."_s, u"5"_s} << u"3.5"_s;
        QTest::newRow("point first") << std::optional<double>() << QStringList {u"."_s, u"5"_s} << u".5"_s;
        // The backspace is the first key here, so it empties the whole preset price 12.5 instead
        // of leaving "12.".
        QTest::newRow("backspace clears 12.5")
            << std::optional<double>(12.5) << QStringList {u"<"_s} << QString();
    }
    void pricePromptKeys()
    {
        QFETCH(std::optional<double>, initial);
        QFETCH(QStringList, keys);
        auto *prompt = new MenuPriceForm([](double) {}, {}, initial);
        WidgetHost host(prompt);
        // Without a preset price the prompt starts from 0, which priceText writes as "0.0".
        QCOMPARE(prompt->text(), MenuPriceForm::priceText(initial.value_or(0)));
        press(prompt, keys);
        QTEST(prompt->text(), "shown");
    }

    // A prompt's error on show is shown again in the language switched to.
    void promptErrorFollowsTheLanguage_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("error");
        QTest::newRow("en") << u"en"_s << u"Fill in the field"_s;
        QTest::newRow("es") << u"es"_s << u"El campo no puede estar vacío"_s;
        QTest::newRow("it") << u"it"_s << u"Compila il campo"_s;
    }
    // The error is produced in English first and the language switched afterwards. The comparison
    // with the English text in between matters: it proves that the message on show is translated
    // anew and was not created in the new language to begin with.
    void promptErrorFollowsTheLanguage()
    {
        QFETCH(QString, language);
        auto *prompt = new MenuPriceForm([](double) {}, {}, 12.5);
        WidgetHost host(prompt);
        press(prompt, {u"<"_s});
        // The field's check, as its form makes it: the emptied price is refused.
        QVERIFY(!prompt->input()->validate());
        prompt->pressContinue();
        QCOMPARE(prompt->input()->error(), u"Fill in the field"_s);
        AppLocalizations::setCurrent(QLocale(language));
        // Gives changes that the switch has queued in the event loop the chance to reach the field
        // before its text is compared.
        QCoreApplication::processEvents();
        QTEST(prompt->input()->error(), "error");
    }

    void priceTexts_data()
    {
        QTest::addColumn<double>("price");
        QTest::addColumn<QString>("text");
        QTest::newRow("0") << 0.0 << u"0.0"_s;
        QTest::newRow("10") << 10.0 << u"10.0"_s;
        QTest::newRow("12.5") << 12.5 << u"12.5"_s;
        QTest::newRow("0.1") << 0.1 << u"0.1"_s;
    }
    // A price in the prompt has at least one decimal and no padding beyond it: 10 is written
    // "10.0" and 12.5 stays "12.5". This differs from the two fixed decimals of the subtotal in
    // the modifier form.
    void priceTexts()
    {
        QFETCH(double, price);
        QTEST(MenuPriceForm::priceText(price), "text");
    }

    void continueNeedsAValueAboveZero_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("read");
        // Texts that are empty or unfinished must still convert: nothing and a lone point count as
        // 0, "12." as 12 and ".5" as 0.5. Only the last two are above zero and may be confirmed.
        QTest::newRow("0") << u"0"_s << 0.0;
        QTest::newRow("0.0") << u"0.0"_s << 0.0;
        QTest::newRow("empty") << QString() << 0.0;
        QTest::newRow("lone point") << u"."_s << 0.0;
        QTest::newRow("12.") << u"12."_s << 12.0;
        QTest::newRow(".5") << u".5"_s << 0.5;
    }
    // Checks the conversion by itself and then the whole path through a shown dialog. A value
    // above zero calls the callback once and closes the prompt; otherwise no callback comes and
    // the very same prompt stays open for correction.
    void continueNeedsAValueAboveZero()
    {
        QFETCH(QString, text);
        QFETCH(double, read);
        QCOMPARE(MenuPriceForm::read(text), read);
        QList<double> continued;
        auto *prompt = new MenuPriceForm([&](double price) { continued.append(price); });
        [[maybe_unused]] auto shown = showPromptDialog(_nav->page(), u"Fish - Custom price"_s, prompt);
        settle();
        // The first key replaces the shown value; then type the rest.
        prompt->pressBackspace();
        // The text is typed key by key after the initial backspace has emptied the field. For the
        // row "12." these are three keys, and the point stays at the end of the text when the
        // prompt is confirmed.
        for (const QChar c : text)
            prompt->pressKey(QString(c));
        prompt->pressContinue();
        settle();
        if (read > 0) {
            QCOMPARE(continued, QList<double> {read});
            QVERIFY(!shownPrompt<MenuPriceForm>(_nav->get()));
        } else {
            QVERIFY(continued.isEmpty());
            QCOMPARE(shownPrompt<MenuPriceForm>(_nav->get()), prompt);
        }
    }

    void narrowPromptTypesThroughTheFilter()
    {
        // A window 600 pixels wide makes the prompt hide its keypad and open the text field for
        // direct typing. The resize comes before the prompt is shown, so the prompt meets the
        // narrow layout from the start.
        _nav->get()->resize(600, 800);
        settle();
        auto *prompt = new MenuPriceForm([](double) {});
        [[maybe_unused]] auto shown = showPromptDialog(_nav->page(), u"Fish - Custom price"_s, prompt);
        settle();
        QVERIFY(!prompt->pad()->isVisible());
        auto *edit = prompt->input()->findChild<QLineEdit *>();
        QVERIFY(!edit->isReadOnly());
        // Selecting and inserting puts the whole string in at once, as a paste would, so the
        // filter has to deal with several characters together. From "12,345" it takes the comma as
        // the decimal point and drops the third decimal, which gives 12.34.
        edit->selectAll();
        edit->insert(u"12,345"_s);
        QCOMPARE(prompt->text(), u"12.34"_s);
        // The weight filter keeps digits only: the unit in "250g" is dropped.
        QCOMPARE(MenuWeightForm::filter(u"250g"_s), u"250"_s);
    }

    void cancelClosesAndCallsBack()
    {
        // Counting the calls shows that cancelling reports once and not a second time when the
        // closing dialog is torn down.
        int cancelled = 0;
        auto *prompt = new MenuWeightForm([](qint64) {}, [&] { ++cancelled; });
        [[maybe_unused]] auto shown = showPromptDialog(_nav->page(), u"Prawns - Weight"_s, prompt);
        settle();
        QTest::mouseClick(prompt->cancelButton(), Qt::LeftButton);
        settle();
        QCOMPARE(cancelled, 1);
        QVERIFY(!shownPrompt<MenuWeightForm>(_nav->get()));
    }

    // --- the menu screen with the order engine ---------------------------------

    void weighedProductAsksForItsWeight()
    {
        // The price of a weighed product is per 100 grams. 250 grams at 12.00 therefore cost 12.00
        // * 2.5 = 30.00, and the line has quantity 1, because the weight goes into the price and
        // not into the quantity.
        PosMenu prawns = entry(u"w1"_s, u"c1"_s, u"Prawns"_s, 12.0);
        prawns.isWeight = true;
        openRestaurant({entry(u"c1"_s, kRoot, u"Seafood"_s, 0), prawns});
        MenuScreen *screen = pageMenu();
        // The category is opened by calling select with the card's entry. The product's card
        // exists only after that, since the grid shows one level at a time.
        screen->select(screen->card(u"c1"_s)->entry());
        QCOMPARE(screen->currentCategory()->id, u"c1"_s);
        QTest::mouseClick(screen->card(u"w1"_s), Qt::LeftButton);
        settle();
        MenuWeightForm *prompt = shownPrompt<MenuWeightForm>(_nav->get());
        QVERIFY(prompt);
        press(prompt, {u"2"_s, u"5"_s, u"0"_s});
        QTest::mouseClick(prompt->continueButton(), Qt::LeftButton);
        // Adding runs asynchronously after the button is pressed, so the line is awaited. The busy
        // state is awaited too, before the database is read.
        QTRY_COMPARE(_engine->items().size(), 1);
        QTRY_VERIFY(!screen->isBusy());
        const PosOrderItem line = _engine->items().first();
        QCOMPARE(line.weight, 250);
        QCOMPARE(line.quantity, 1);
        QCOMPARE(line.price, roundDouble(12.0 * 2.5));
        const QList<PosOrderItem> stored = storedLines();
        QCOMPARE(stored.size(), 1);
        QCOMPARE(stored.first().weight, 250);
        QCOMPARE(stored.first().price, 30.0);
        // The page shows the ordered quantity with a minus (open unit).
        QTRY_VERIFY(screen->card(u"w1"_s)->showsOrdered());
        QVERIFY(screen->card(u"w1"_s)->showsMinus());
    }

    void customPriceProducts()
    {
        // Two products with the same flag differ only in their menu price. That price decides
        // whether the prompt comes up: 4.50 is taken as it stands, while 0 has to be replaced by a
        // typed price.
        PosMenu fish = entry(u"f0"_s, u"c1"_s, u"Market fish"_s, 0);
        fish.isCustomPrice = true;
        PosMenu set = entry(u"f1"_s, u"c1"_s, u"Daily set"_s, 4.5);
        set.isCustomPrice = true;
        openRestaurant({entry(u"c1"_s, kRoot, u"Food"_s, 0), fish, set});
        MenuScreen *screen = pageMenu();
        screen->select(screen->card(u"c1"_s)->entry());
        // A price of its own: added at once.
        QTest::mouseClick(screen->card(u"f1"_s), Qt::LeftButton);
        QTRY_COMPARE(_engine->items().size(), 1);
        QCOMPARE(_engine->items().first().price, 4.5);
        // The next tap has to wait for this: while the screen is busy a tap on a card is dropped,
        // as twoQuickTapsAddOneUnit shows.
        QTRY_VERIFY(!screen->isBusy());
        QVERIFY(!shownPrompt<MenuPriceForm>(_nav->get()));
        // None: the price prompt first.
        QTest::mouseClick(screen->card(u"f0"_s), Qt::LeftButton);
        settle();
        MenuPriceForm *prompt = shownPrompt<MenuPriceForm>(_nav->get());
        QVERIFY(prompt);
        press(prompt, {u"8"_s, u"."_s, u"7"_s, u"5"_s});
        prompt->pressContinue();
        QTRY_COMPARE(_engine->items().size(), 2);
        QCOMPARE(_engine->items().last().price, 8.75);
    }

    // The menu is rebuilt under a prompt it opened (the order screen read
    // again after a settings download): what the staff confirm goes on
    // without it, to the order the tap was for and to no other.
    void aConfirmedPromptOutlivesTheMenu_data()
    {
        QTest::addColumn<QString>("tapped");
        QTest::addColumn<bool>("embedded");
        QTest::addColumn<bool>("rebuilt");
        QTest::addColumn<bool>("elsewhere"); // another order opened under the prompt
        QTest::addColumn<QStringList>("typed"); // into the first prompt
        QTest::addColumn<QStringList>("second"); // into a price prompt after the weight's
        QTest::addColumn<QString>("then"); // "line", "page", "dialog", "nothing" or a refusal's text
        QTest::addColumn<qint64>("weight");
        QTest::addColumn<double>("price");
        const QStringList none;
        const QStringList grams {u"2"_s, u"5"_s, u"0"_s};
        const QStringList euros {u"8"_s, u"."_s, u"7"_s, u"5"_s};
        QTest::newRow("weight, menu rebuilt")
            << u"w1"_s << false << true << false << grams << none << u"line"_s << qint64(250) << 30.0;
        QTest::newRow("price, menu rebuilt")
            << u"f0"_s << true << true << false << euros << none << u"line"_s << qint64(0) << 8.75;
        // The product asks for both values, one prompt after the other: 250 grams, then 20 as the
        // price per 100 grams. The line ends at 20 * 2.5 = 50.00.
        QTest::newRow("weight, then the price prompt over the window")
            << u"wf"_s << true << true << false << grams << QStringList {u"2"_s, u"0"_s} << u"line"_s
            << qint64(250) << 50.0;
        // For a product with modifiers the weight alone adds nothing to the order. The weight has
        // to arrive in the modifier form, which opens as a page for the stand-alone menu and, in
        // the next row, as a dialog beside the cart.
        QTest::newRow("weight, then the modifiers page")
            << u"wm"_s << false << true << false << grams << none << u"page"_s << qint64(250) << 0.0;
        QTest::newRow("weight, then the modifiers dialog")
            << u"wm"_s << true << true << false << grams << none << u"dialog"_s << qint64(250) << 0.0;
        // Here the menu stays alive and only the engine's order changes. The next row removes the
        // menu as well, so the check for the right order must not depend on the screen that opened
        // the prompt.
        QTest::newRow("another order opened under the prompt")
            << u"w1"_s << true << false << true << grams << none << u"nothing"_s << qint64(0) << 0.0;
        QTest::newRow("another order opened, menu rebuilt")
            << u"w1"_s << true << true << true << grams << none << u"nothing"_s << qint64(0) << 0.0;
        // A refusal once the menu is gone is told on the page then shown.
        QTest::newRow("a refused weight, menu rebuilt")
            << u"w1"_s << true << true << false
            << QStringList {u"2"_s, u"0"_s, u"0"_s, u"0"_s, u"0"_s, u"0"_s, u"0"_s} << none
            << u"The weight must be from 1 to 1000000 grams"_s << qint64(0) << 0.0;
    }

    // Each row goes through the same steps: tap a product, disturb what lies beneath the prompt,
    // then confirm. The disturbance comes strictly between the tap and the typing, which is the
    // moment at which the prompt's callback could still point at a deleted screen or at the wrong
    // order.
    void aConfirmedPromptOutlivesTheMenu()
    {
        QFETCH(QString, tapped);
        QFETCH(bool, embedded);
        QFETCH(bool, rebuilt);
        QFETCH(bool, elsewhere);
        QFETCH(QStringList, typed);
        QFETCH(QStringList, second);
        QFETCH(QString, then);
        QFETCH(qint64, weight);
        QFETCH(double, price);
        PosMenu prawns = entry(u"w1"_s, u"c1"_s, u"Prawns"_s, 12.0);
        prawns.isWeight = true;
        PosMenu fish = entry(u"f0"_s, u"c1"_s, u"Market fish"_s, 0);
        fish.isCustomPrice = true;
        // Weight and custom price together with a menu price of 0 lead to two prompts in sequence.
        PosMenu catchOfTheDay = entry(u"wf"_s, u"c1"_s, u"Catch"_s, 0);
        catchOfTheDay.isWeight = true;
        catchOfTheDay.isCustomPrice = true;
        PosMenu cheese = entry(u"wm"_s, u"c1"_s, u"Cheese board"_s, 6.0);
        cheese.isWeight = true;
        cheese.withOption = true;
        PosMenu aged = entry(u"o1"_s, u"wm"_s, u"Aged"_s, 8.0);
        aged.isOption = true;
        openRestaurant({entry(u"c1"_s, kRoot, u"Seafood"_s, 0), prawns, fish, catchOfTheDay, cheese, aged});
        // The guarded pointer becomes null when the screen is deleted further down, and the later
        // check of the busy state depends on that.
        QPointer<MenuScreen> screen = new MenuScreen(*_tree, {.embedded = embedded});
        _nav->get()->pushPage(screen);
        settle();
        screen->select(screen->card(u"c1"_s)->entry());
        QTest::mouseClick(screen->card(tapped), Qt::LeftButton);
        const bool weighed = tapped != u"f0"_s;
        // The cast gives both branches of the conditional expression a common pointer type; the
        // two prompt classes are not convertible to each other.
        QTRY_VERIFY(weighed ? static_cast<QWidget *>(shownPrompt<MenuWeightForm>(_nav->get()))
                            : shownPrompt<MenuPriceForm>(_nav->get()));
        if (rebuilt) {
            // Deleting the page stands for the rebuild. The prompt lives in its own dialog and
            // must remain on screen, which the lookups below confirm.
            delete screen;
            settle();
        }
        QString other;
        if (elsewhere) {
            PosOrder next(newTimeUuid());
            next.restaurantId = kMenuRestaurant;
            next.tableId = u"t2"_s;
            next.created = u"2024-05-01 13:30:00"_s;
            runTask(DB::insert(u"pos_order"_s, next.toJsonDB()));
            other = next.id;
            // The engine now holds the second order, while the prompt on screen still belongs to
            // the first.
            runTask(_engine->getOrder(other, RestaurantIntegration::menuOrder, true));
            QCOMPARE(_engine->orderId(), other);
        }

        if (weighed) {
            MenuWeightForm *prompt = shownPrompt<MenuWeightForm>(_nav->get());
            QVERIFY(prompt);
            press(prompt, typed);
            prompt->pressContinue();
        } else {
            MenuPriceForm *prompt = shownPrompt<MenuPriceForm>(_nav->get());
            QVERIFY(prompt);
            press(prompt, typed);
            prompt->pressContinue();
        }
        if (!second.isEmpty()) {
            QTRY_VERIFY(shownPrompt<MenuPriceForm>(_nav->get()));
            MenuPriceForm *prompt = shownPrompt<MenuPriceForm>(_nav->get());
            press(prompt, second);
            prompt->pressContinue();
        }

        // The column holds either one of four keywords or the exact text of a refusal, so whatever
        // is not a keyword is treated as the expected message.
        const bool refused = then != u"line" && then != u"page" && then != u"dialog" && then != u"nothing";
        if (refused) {
            QTRY_VERIFY(SnackBar::current(_nav->get()));
            QCOMPARE(SnackBar::current(_nav->get())->text(), then);
        }
        if (then == u"nothing" || refused) {
            // The absence of a line cannot be awaited like its arrival. Events and loads are
            // therefore run down first, so that a late addition would have happened by the time
            // the engine and the table are checked.
            settle();
            drainLoads();
            settle();
            QVERIFY(_engine->items().isEmpty());
            QVERIFY(storedLines().isEmpty());
            // The second order is looked at as well: the confirmed dish must appear neither on the
            // order it was tapped for nor on the one opened since.
            QVERIFY(
                runTask(DB::query(u"pos_order_item"_s, {.where = u"order_id = ?"_s, .whereArgs = {other}}))
                    .isEmpty());
            QVERIFY(!shownPrompt<MenuPriceForm>(_nav->get()));
            if (screen)
                QTRY_VERIFY(!screen->isBusy());
            return;
        }
        // The form holds the new line on its own until it is saved. It must already carry the 250
        // grams and the preselected option o1, while the engine and the table are still empty.
        if (then == u"page" || then == u"dialog") {
            MenuAddForm *form = nullptr;
            if (then == u"page") {
                QTRY_VERIFY(qobject_cast<MenuAddScreen *>(_nav->get()->currentPage()));
                form = qobject_cast<MenuAddScreen *>(_nav->get()->currentPage())->form();
            } else {
                QTRY_COMPARE(_nav->get()->overlays().size(), 1);
                auto *route = qobject_cast<FormDialogRoute *>(_nav->get()->overlays().first());
                QVERIFY(route);
                QCOMPARE(route->title(), u"Cheese board - Modifiers"_s);
                form = route->findChild<MenuAddForm *>();
            }
            QVERIFY(form);
            QCOMPARE(form->line(form->currentKey()).weight, weight);
            QCOMPARE(form->line(form->currentKey()).menuSubId, u"o1"_s);
            QVERIFY(_engine->items().isEmpty());
            QVERIFY(storedLines().isEmpty());
            return;
        }
        // Menu id, weight and price are compared in the engine and again in the stored row,
        // because the price is worked out from the prompt's value after the screen may have gone.
        QTRY_COMPARE(_engine->items().size(), 1);
        QCOMPARE(_engine->items().first().menuId, tapped);
        QCOMPARE(_engine->items().first().weight, weight);
        QCOMPARE(_engine->items().first().price, price);
        QTRY_COMPARE(storedLines().size(), 1);
        QCOMPARE(storedLines().first().weight, weight);
        QCOMPARE(storedLines().first().price, price);
        QCOMPARE(storedLines().first().quantity, 1);
        QCOMPARE(_engine->total(), price);
        QCOMPARE(_engine->orderId(), _orderId);
    }

    void twoQuickTapsAddOneUnit()
    {
        openRestaurant({entry(u"c1"_s, kRoot, u"Drinks"_s, 0), entry(u"p1"_s, u"c1"_s, u"Cola"_s, 2.5)});
        MenuScreen *screen = pageMenu();
        screen->select(screen->card(u"c1"_s)->entry());
        QTest::mouseClick(screen->card(u"p1"_s), Qt::LeftButton);
        // Checked right after the click, with no event processing in between: the screen must turn
        // busy within the click itself, or the second tap would still get through.
        QVERIFY(screen->isBusy());
        QTest::mouseClick(screen->card(u"p1"_s), Qt::LeftButton);
        QTRY_VERIFY(!screen->isBusy());
        QCOMPARE(_engine->items().size(), 1);
        QCOMPARE(_engine->items().first().quantity, 1);
        // The third tap comes after the first addition has finished, so it counts. It raises the
        // quantity of the existing line to 2 instead of adding a second line.
        QTest::mouseClick(screen->card(u"p1"_s), Qt::LeftButton);
        QTRY_VERIFY(!screen->isBusy());
        QCOMPARE(_engine->items().first().quantity, 2);
        QCOMPARE(screen->card(u"p1"_s)->quantity().ordered, 2);
    }

    // A settings round that keeps every id but changes a price and a name:
    // the open category's cards show the new ones and a tap adds the line at
    // the new price.
    void aMenuReloadReachesTheOpenCards()
    {
        openRestaurant({entry(u"c1"_s, kRoot, u"Drinks"_s, 0), entry(u"p1"_s, u"c1"_s, u"Cola"_s, 2.5)});
        MenuScreen *screen = pageMenu();
        screen->select(screen->card(u"c1"_s)->entry());
        QCOMPARE(screen->card(u"p1"_s)->nameText(), u"Cola"_s);
        // What a search row found before the reload holds.
        const PosMenu found = screen->card(u"p1"_s)->entry();
        // Storing the entry under the same id replaces the old row, as a download would. The
        // update with a new mark below then makes the provider read it.
        runTask(DB::insert(u"pos_menu"_s, entry(u"p1"_s, u"c1"_s, u"Cola Zero"_s, 3.5).toJsonDB()));
        _tree->restaurant().update(sessionFor(kMenuRestaurant), syncMark(2));
        drainLoads();
        QTRY_COMPARE(screen->card(u"p1"_s)->nameText(), u"Cola Zero"_s);
        QCOMPARE(screen->card(u"p1"_s)->priceText(), u"3.5 \u20ac"_s);
        // The old copy is selected, yet the line has to carry the new price 3.50 and the new name.
        // The tap on the refreshed card afterwards joins the same line, which leaves one line of
        // quantity 2.
        screen->select(found);
        QTRY_COMPARE(_engine->items().size(), 1);
        QTRY_VERIFY(!screen->isBusy());
        QCOMPARE(_engine->items().first().price, 3.5);
        QCOMPARE(_engine->items().first().name, u"Cola Zero"_s);
        QTest::mouseClick(screen->card(u"p1"_s), Qt::LeftButton);
        QTRY_COMPARE(_engine->items().first().quantity, 2);
        QCOMPARE(_engine->items().size(), 1);

        // Settings that change what a card draws reach the cards too.
        QCOMPARE(screen->card(u"p1"_s)->image()->shown(), MenuItemImage::Shown::initials);
        // Only the config row changes here, no menu entry. The open card must still switch from
        // initials to the full name after the next load, so a card has to follow the settings and
        // not only its own entry.
        runTask(DB::rawUpdate(
            u"UPDATE pos_config SET show_full_name_on_pos_products_cards = 1 WHERE id = ?"_s, {u"cfg"_s}));
        _tree->restaurant().update(sessionFor(kMenuRestaurant), syncMark(3));
        drainLoads();
        QTRY_COMPARE(screen->card(u"p1"_s)->image()->shown(), MenuItemImage::Shown::fullName);
    }

    // Beside the cart no card shows the minus, and none builds it: a button
    // with a style sheet of its own on each of some forty cards was a good
    // part of opening an order.
    void cardsBesideTheCartCarryNoStyleSheetOfTheirOwn()
    {
        openRestaurant({entry(u"c1"_s, kRoot, u"Drinks"_s, 0), entry(u"p1"_s, u"c1"_s, u"Cola"_s, 2.5)});
        // Built directly and not through pageMenu, because that helper always makes the
        // stand-alone variant, whose cards do have a minus.
        auto *screen = new MenuScreen(*_tree, {.embedded = true});
        _nav->get()->pushPage(screen);
        settle();
        QVERIFY(screen->card(u"c1"_s));
        screen->select(screen->card(u"c1"_s)->entry());
        settle();
        const QList<MenuCard *> cards = screen->cards();
        QCOMPARE(cards.size(), 1);
        for (MenuCard *card : cards) {
            // The button must not exist at all, which is more than being hidden. The loop below
            // then checks each child widget of the card for a style sheet and names the class of
            // one that has it.
            QVERIFY(!card->minusButton());
            const QList<QWidget *> parts = card->findChildren<QWidget *>();
            for (const QWidget *part : parts)
                QVERIFY2(part->styleSheet().isEmpty(), part->metaObject()->className());
        }
    }

    // The card's minus takes one unit off the open order through the engine.
    void theMinusTakesOneUnitOff()
    {
        openRestaurant({entry(u"c1"_s, kRoot, u"Drinks"_s, 0), entry(u"p1"_s, u"c1"_s, u"Cola"_s, 2.5)});
        MenuScreen *screen = pageMenu();
        screen->select(screen->card(u"c1"_s)->entry());
        // The wait inside the loop is needed, since a second tap during the first addition would
        // be ignored and the quantity would stay at 1.
        for (int i = 0; i < 2; ++i) {
            QTest::mouseClick(screen->card(u"p1"_s), Qt::LeftButton);
            QTRY_VERIFY(!screen->isBusy());
        }
        QTRY_COMPARE(screen->card(u"p1"_s)->quantity().ordered, 2);
        QVERIFY(screen->card(u"p1"_s)->showsMinus());
        // The click goes to the button and not to the card, whose own tap would add a unit. The
        // engine's line changes first, and the card's figure follows from it.
        QTest::mouseClick(screen->card(u"p1"_s)->minusButton(), Qt::LeftButton);
        QTRY_COMPARE(_engine->items().first().quantity, 1);
        QTRY_COMPARE(screen->card(u"p1"_s)->quantity().ordered, 1);
    }

    // A line above the quantity bound, as another till can send one, is not
    // lowered: the minus says why and the line stays as it came.
    void theMinusOnALineBeyondTheBoundSaysWhy()
    {
        openRestaurant({entry(u"c1"_s, kRoot, u"Drinks"_s, 0), entry(u"p1"_s, u"c1"_s, u"Cola"_s, 2.5)});
        // The line is written directly to the table, since the quantity is far above the bound of
        // 9999 that the refusal names. The order is then read again so that the engine holds the
        // line as stored.
        PosOrderItem huge(u"p1"_s, u"Cola"_s, 2.5, 1'000'000, 1);
        huge.orderId = _orderId;
        huge.restaurantId = kMenuRestaurant;
        huge.localId = newTimeUuid();
        runTask(DB::insert(u"pos_order_item"_s, huge.toJsonDB()));
        runTask(_engine->getOrder(_orderId, RestaurantIntegration::menuOrder, true));
        MenuScreen *screen = pageMenu();
        screen->select(screen->card(u"c1"_s)->entry());
        QTRY_COMPARE(screen->card(u"p1"_s)->quantity().ordered, 1'000'000);
        QVERIFY(screen->card(u"p1"_s)->showsMinus());
        QTest::mouseClick(screen->card(u"p1"_s)->minusButton(), Qt::LeftButton);
        QTRY_VERIFY(SnackBar::current(screen));
        QCOMPARE(SnackBar::current(screen)->text(), u"The quantity must be from 1 to 9999"_s);
        // The refusal must leave both copies alone: neither the engine nor the table may show
        // 999,999 or a quantity cut down to the bound.
        QCOMPARE(_engine->items().first().quantity, 1'000'000);
        QCOMPARE(storedLines().first().quantity, 1'000'000);
    }

    // Buy two, get one free on one line of six beers: the order holds a
    // free line of two and a line of the four bought, all bound in deals.
    // The card's minus takes off one beer as the order screen's minus does,
    // giving back one deal only: five beers, 40.00, the promotion kept.
    void theMinusOnUnitsBoundInADealTakesOneUnit()
    {
        // Two units to buy and one free make a group of three. Six beers at 10.00 form two groups:
        // two are free and four are paid, which gives 40.00.
        PosPromotion deal = offer(1, u"Two plus one"_s, PromotionCustomerReceive::buyXGetYFree, u"p1"_s, 2);
        deal.numberOfProducts = 1;
        _promotions = {deal};
        _lines = {menuOrderLine(u"p1"_s, 10, 6)};
        openRestaurant({entry(u"c1"_s, kRoot, u"Drinks"_s, 0), entry(u"p1"_s, u"c1"_s, u"Beer"_s, 10)});
        QVERIFY(runTask(_engine->applyPromocode(_engine->promo().first())));
        QCOMPARE(_engine->total(), 40.0);
        MenuScreen *screen = pageMenu();
        screen->select(screen->card(u"c1"_s)->entry());
        QPointer<MenuCard> card = screen->card(u"p1"_s);
        QTRY_COMPARE(card->quantity().ordered, 6);
        QVERIFY(card->showsMinus());

        QTest::mouseClick(card->minusButton(), Qt::LeftButton);
        // Five beers still hold one full group of three, so one is free and four are paid: again
        // 40.00. The unchanged total is therefore the correct result and no sign that the tap was
        // lost; the quantity shows that a unit has gone.
        QTRY_COMPARE(card->quantity().ordered, 5);
        drainLoads();
        QCOMPARE(_engine->total(), 40.0);
        qint64 stored = 0;
        // The units are summed over the lines because the promotion splits the product into a free
        // and a paid line. How many lines there are afterwards is left open.
        for (const PosOrderItem &l : storedLines())
            stored += l.quantity;
        QCOMPARE(stored, 5);
        QVERIFY(std::any_of(_engine->items().cbegin(), _engine->items().cend(),
            [](const PosOrderItem &l) { return l.promoId == 1; }));
    }

    // A dish sent to the kitchen, printed or given a promotion while
    // another page covers the stand-alone menu: back on the menu its card
    // shows the ordered quantity without the minus, and a tap on the minus
    // as it stood before takes nothing off the bill.
    void theMinusGoesWithTheOpenUnitsUnderAnotherPage_data()
    {
        QTest::addColumn<QString>("change");
        QTest::newRow("sent to the kitchen") << u"sent"_s;
        QTest::newRow("printed") << u"printed"_s;
        QTest::newRow("given a promotion") << u"promotion"_s;
    }

    // Uses one line of two colas at 2.50 and takes away its open units in three different ways.
    // The card is followed through a guarded pointer, since the point is that the same card,
    // hidden under another page, is brought up to date.
    void theMinusGoesWithTheOpenUnitsUnderAnotherPage()
    {
        QFETCH(QString, change);
        _promotions = {
            offer(1, u"Cola deal"_s, PromotionCustomerReceive::discountRateForPromotionalProducts, u"p1"_s)};
        _lines = {menuOrderLine(u"p1"_s, 2.5, 2)};
        openRestaurant({entry(u"c1"_s, kRoot, u"Drinks"_s, 0), entry(u"p1"_s, u"c1"_s, u"Cola"_s, 2.5)});
        MenuScreen *screen = pageMenu();
        screen->select(screen->card(u"c1"_s)->entry());
        QPointer<MenuCard> card = screen->card(u"p1"_s);
        QTRY_VERIFY(card->showsMinus());
        QVERIFY(card->minusButton()->isVisible());

        // An empty page is enough to cover the menu. The card is then no longer visible but still
        // alive.
        _nav->get()->pushPage(new QWidget);
        settle();
        QVERIFY(!card->isVisible());
        if (change == u"sent")
            runTask(_engine->sentToPrint(_orderId, _engine->items(), {}, true));
        else if (change == u"printed")
            runTask(_engine->printed(_orderId, _engine->items(), {}));
        else
            QVERIFY(runTask(_engine->applyPromocode(_engine->promo().first())));
        // Checked while the card is hidden: both units remain ordered and none is open. The card
        // must not wait until it is shown again to take over the order's state.
        QTRY_COMPARE(card->quantity(), (MenuQuantity {.ordered = 2, .open = 0}));

        QVERIFY(_nav->get()->pop());
        settle();
        QCOMPARE(_nav->get()->currentPage(), screen);
        QVERIFY(card);
        QVERIFY(card->showsOrdered());
        // A tap on the minus as it stood: whether it is still there or not,
        // the bill keeps the dish.
        card->minusButton()->click();
        // A removal would run asynchronously, so events and loads are run down before the bill is
        // checked.
        settle();
        drainLoads();
        settle();
        QCOMPARE(_engine->items().size(), 1);
        QCOMPARE(_engine->items().first().quantity, 2);
        const QList<PosOrderItem> stored = storedLines();
        QCOMPARE(stored.size(), 1);
        QCOMPARE(stored.first().quantity, 2);
        QCOMPARE(stored.first().menuId, u"p1"_s);
        // Two colas cost 5.00. Taking off the stored promotional discount lets one check serve all
        // three rows, whether a discount was given or not.
        QCOMPARE(_engine->total(), 5.0 - stored.first().discountPromo);
        QVERIFY(!card->minusButton()->isVisible());
        QVERIFY(card->showsOrdered());
    }

    void productWithOptionsOpensTheModifierPage()
    {
        // The flag alone opens the modifiers page; no option is stored in this menu. The form
        // still has one key, for the product itself.
        PosMenu pizza = entry(u"p1"_s, u"c1"_s, u"Pizza"_s, 9);
        pizza.withOption = true;
        openRestaurant({entry(u"c1"_s, kRoot, u"Food"_s, 0), pizza});
        MenuScreen *screen = pageMenu();
        screen->select(screen->card(u"c1"_s)->entry());
        QTest::mouseClick(screen->card(u"p1"_s), Qt::LeftButton);
        settle();
        auto *page = qobject_cast<MenuAddScreen *>(_nav->get()->currentPage());
        QVERIFY(page);
        QCOMPARE(page->backBar()->titleLabel()->text(), u"Pizza - Modifiers"_s);
        QVERIFY(page->form()->keys().size() == 1);
        // Opening the page adds nothing. The order gets its line only when the form is saved.
        QVERIFY(_engine->items().isEmpty());
    }

    void pageBackLeavesACategoryFirst()
    {
        openRestaurant({entry(u"c1"_s, kRoot, u"Drinks"_s, 0), entry(u"p1"_s, u"c1"_s, u"Cola"_s, 2.5)});
        // Taken before the menu is pushed. The first back press must leave this number plus one,
        // the menu page at its root level, and only the second press may remove the page.
        const int pages = _nav->get()->pageCount();
        MenuScreen *screen = pageMenu();
        QCOMPARE(screen->backBar()->titleLabel()->text(), u"All products"_s);
        screen->select(screen->card(u"c1"_s)->entry());
        QCOMPARE(screen->backBar()->titleLabel()->text(), u"Drinks"_s);
        QTest::mouseClick(screen->backBar()->backButton(), Qt::LeftButton);
        settle();
        QVERIFY(!screen->currentCategory());
        QCOMPARE(_nav->get()->pageCount(), pages + 1);
        QTest::mouseClick(screen->backBar()->backButton(), Qt::LeftButton);
        settle();
        QCOMPARE(_nav->get()->pageCount(), pages);
    }

    void filtersAndDeliveryNarrowTheGrid()
    {
        PosMenu drinks = entry(u"c1"_s, kRoot, u"Drinks"_s, 0, 1);
        // Drinks pass the delivery rule but not the filter 2 set at the end, and Food passes the
        // filter but not the delivery rule. With both in force the top level is therefore empty,
        // which shows that the two conditions are combined.
        drinks.filterId = 1;
        drinks.delivery = true;
        PosMenu food = entry(u"c2"_s, kRoot, u"Food"_s, 0, 2);
        food.filterId = 2;
        PosMenu cola = entry(u"p1"_s, u"c1"_s, u"Cola"_s, 2.5, 1);
        cola.filterId = 2; // inside a category the filter does not apply
        cola.delivery = true;
        PosMenu water = entry(u"p2"_s, u"c1"_s, u"Water"_s, 1.5, 2);
        // Offered again after one that is not: the entries after the first
        // left out are weighed one by one.
        PosMenu juice = entry(u"p3"_s, u"c1"_s, u"Juice"_s, 3, 3);
        juice.delivery = true;
        // The last argument makes the order a delivery order. That alone hides Food and Water
        // before any filter is set.
        openRestaurant({drinks, food, cola, water, juice}, false, false, {}, 2);
        MenuScreen *screen = pageMenu();
        const auto shownIds = [screen] {
            QStringList ids;
            for (const PosMenu &e : screen->gridEntries())
                ids << e.id;
            return ids;
        };
        // A delivery order: only what is offered for delivery.
        QCOMPARE(shownIds(), QStringList {u"c1"_s});
        // Inside Drinks the products with the delivery mark remain: Cola and Juice, with Water
        // between them left out.
        screen->select(screen->card(u"c1"_s)->entry());
        QCOMPARE(shownIds(), (QStringList {u"p1"_s, u"p3"_s}));
        // Back to the top level, because the filter applies to categories there and not to the
        // products within one.
        screen->select(std::nullopt);
        _tree->restaurant().setFilterId(2);
        QTRY_VERIFY(screen->gridEntries().isEmpty());
    }

    // A category of thousands of products: the grid has a cell for each, but
    // cards only for what it shows and a margin around it, the same few
    // screens wherever the staff scroll; the last product is reached by
    // scrolling, a tap on it adds it, and a card made again after scrolling
    // away and back still shows what the order holds of it.
    void aLargeCategoryMakesTheCardsItShows_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("embedded");
        QTest::newRow("page, wide") << 1280 << false;
        QTest::newRow("page, narrow") << 600 << false;
        QTest::newRow("beside the cart, wide") << 1280 << true;
    }
    void aLargeCategoryMakesTheCardsItShows()
    {
        QFETCH(int, width);
        QFETCH(bool, embedded);
        constexpr int kProducts = 5000;
        QList<PosMenu> menu {entry(u"c1"_s, kRoot, u"Everything"_s, 0)};
        // The running number serves as sort number and as part of the id and name, so the position
        // of a dish in the grid can be told from its id: the last one is p4999.
        for (int i = 0; i < kProducts; ++i)
            menu.append(entry(u"p%1"_s.arg(i), u"c1"_s, u"Dish %1"_s.arg(i), 2 + i % 7, i));
        openRestaurant(menu);
        // The width is set before the screen is made, and it decides the number of columns. The
        // height of 800 leaves most of the rows outside the view.
        _nav->get()->resize(width, 800);
        auto *screen = new MenuScreen(*_tree, {.embedded = embedded});
        _nav->get()->pushPage(screen);
        settle();
        screen->select(screen->card(u"c1"_s)->entry());
        QCOMPARE(screen->gridEntries().size(), kProducts);
        QScrollBar *bar = screen->gridScroll()->verticalScrollBar();
        QTRY_VERIFY(bar->maximum() > 0);

        // The cards held are those of the cells in view and of half a view
        // above and below, whole rows, each in its own cell.
        const auto checkHeld = [screen] {
            const QWidget *view = screen->gridScroll()->viewport();
            const CardGrid *grid = screen->grid();
            const QList<MenuCard *> cards = screen->cards();
            const int columns = grid->columns();
            // The 10 is the gap between rows, so this is the distance from the top of one row to
            // the top of the next.
            const int rowHeight = grid->cardSize().height() + 10;
            // One view plus half a view above and half below makes two view heights. The 3 leaves
            // room for rows cut at the edges. With a view of 700 and rows of 150 this allows 1400
            // / 150 + 3 = 12 rows.
            const int rows = view->height() * 2 / rowHeight + 3;
            QVERIFY2(cards.size() <= rows * columns, qPrintable(QString::number(cards.size())));
            QVERIFY(!cards.isEmpty());
            const QList<PosMenu> entries = screen->gridEntries();
            for (qsizetype k = 0; k < cards.size(); ++k) {
                // The cards are a window into the list of entries: the card at index k belongs to
                // the entry at firstHeld() + k. Comparing the ids finds a gap, a swap or a card
                // left over from an earlier position.
                QCOMPARE(cards.at(k)->entry().id, entries.at(grid->firstHeld() + k).id);
                QVERIFY(cards.at(k)->isVisibleTo(grid));
            }
            // Every cell in view has its card there.
            const QRect shown(grid->mapFrom(view, QPoint(0, 0)), view->size());
            int inView = 0;
            for (MenuCard *card : cards) {
                if (card->geometry().intersects(shown))
                    ++inView;
            }
            const int rowsInView = view->height() / rowHeight + 1;
            // The expected number is limited by the entries that remain from the first held one,
            // so that a short last row at the end of the list is not counted as missing cards.
            QVERIFY2(inView >= qMin(qsizetype(rowsInView * columns), entries.size() - grid->firstHeld()),
                qPrintable(QString::number(inView)));
        };
        checkHeld();
        // A failing check inside the lambda leaves only the lambda. Without this test the function
        // would go on with cards that may not exist.
        if (QTest::currentTestFailed())
            return;
        QVERIFY(screen->card(u"p0"_s));

        const QString last = u"p%1"_s.arg(kProducts - 1);
        QVERIFY(!screen->card(last));
        // Jumps over thousands of rows in one step, so the cards for the end have to be made
        // without those in between. The first product's card must be gone afterwards.
        bar->setValue(bar->maximum());
        QTRY_VERIFY(screen->card(last));
        checkHeld();
        if (QTest::currentTestFailed())
            return;
        MenuCard *card = screen->card(last);
        QVERIFY(
            QRect(QPoint(0, 0), screen->gridScroll()->viewport()->size())
                .contains(QRect(card->mapTo(screen->gridScroll()->viewport(), QPoint(0, 0)), card->size())));
        QVERIFY(!screen->card(u"p0"_s));
        QTest::mouseClick(card, Qt::LeftButton);
        QTRY_COMPARE(_engine->items().size(), 1);
        QTRY_VERIFY(!screen->isBusy());
        QCOMPARE(_engine->items().first().menuId, last);
        QCOMPARE(storedLines().size(), 1);

        // Away and back: the last card is made again, with the order's marks.
        bar->setValue(0);
        // Both conditions are awaited: the first card is back and the last one has been dropped.
        // Only then does scrolling down again prove that a newly made card takes over the order's
        // quantity.
        QTRY_VERIFY(screen->card(u"p0"_s));
        QTRY_VERIFY(!screen->card(last));
        checkHeld();
        if (QTest::currentTestFailed())
            return;
        bar->setValue(bar->maximum());
        QTRY_VERIFY(screen->card(last));
        // The marks are expected on the menu's own page only. Beside the cart the cards show
        // neither the ordered quantity nor a minus, so there the same product must stay unmarked.
        QCOMPARE(screen->card(last)->showsOrdered(), !embedded);
        QCOMPARE(screen->card(last)->showsMinus(), !embedded);
        QCOMPARE(screen->card(last)->nameText(), u"Dish %1"_s.arg(kProducts - 1));

        // A much taller window shows more rows at the top: their cards are
        // made too, though the grid itself keeps its size.
        bar->setValue(0);
        const int before = screen->gridScroll()->viewport()->height();
        // The window grows by 1600 pixels in height while the width, and with it the number of
        // columns, stays. New cards can thus be triggered by the view's height alone.
        _nav->get()->resize(width, 2400);
        QTRY_VERIFY(screen->gridScroll()->viewport()->height() > before + 1200);
        checkHeld();
    }

    void cardColours_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QColor>("colour");
        QTest::newRow("red") << u"red"_s << QColor(0xED, 0x43, 0x21);
        // Colour names are compared with their case: "Red" is as unknown as "purple" and gets the
        // fallback colour.
        QTest::newRow("capitalised") << u"Red"_s << QColor(0xF2, 0xF0, 0xF0);
        QTest::newRow("unknown") << u"purple"_s << QColor(0xF2, 0xF0, 0xF0);
        QTest::newRow("empty") << QString() << QColor(0xF2, 0xF0, 0xF0);
        QTest::newRow("white") << u"white"_s << QColor(Qt::white);
    }
    void cardColours()
    {
        QFETCH(QString, name);
        QTEST(menuCardColor(name), "colour");
        // The caller may supply a fallback of its own, which then takes the place of the light
        // grey used by default.
        QCOMPARE(menuCardColor(u"nope"_s, QColor(0xB9, 0xBE, 0xBD)), QColor(0xB9, 0xBE, 0xBD));
    }

    // The initials stand out from their card: white on a coloured one, grey
    // on a white one and on the light card of an entry without a known
    // colour (white there would not show).
    void initialsShowOnTheirCard_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QColor>("text");
        QTest::newRow("red") << u"red"_s << QColor(Qt::white);
        QTest::newRow("white") << u"white"_s << QColor(0xAD, 0xAD, 0xAD);
        QTest::newRow("empty") << QString() << QColor(0xAD, 0xAD, 0xAD);
        QTest::newRow("unknown") << u"purple"_s << QColor(0xAD, 0xAD, 0xAD);
    }
    void initialsShowOnTheirCard()
    {
        QFETCH(QString, name);
        // The entry's colour name is the only thing that differs between the rows. The card picks
        // its background from it, and the colour of the initials has to follow.
        PosMenu dish = entry(u"d1"_s, u"c1"_s, u"Diavola"_s, 10);
        dish.color = name;
        openRestaurant({entry(u"c1"_s, kRoot, u"Food"_s, 0), dish});
        MenuCard card(&_tree->restaurant(), {.entry = dish});
        QCOMPARE(card.image()->shown(), MenuItemImage::Shown::initials);
        QTEST(card.image()->textColor(), "text");
    }

    void orderedAndOpenQuantities()
    {
        PosOrderItem sent(u"p1"_s, u"Cola"_s, 2.5, 1, 1);
        sent.sentToPrint = true;
        PosOrderItem open(u"p1"_s, u"Cola"_s, 2.5, 1, 1);
        PosOrderItem fragment(u"p1"_s, u"Cola"_s, 0, 5, 1);
        fragment.isFragment = true;
        // The sent and the open cola together are 2 ordered, of which 1 is open. The fragment with
        // its quantity of 5 is counted in neither figure. Once the open line is printed as well,
        // nothing is left for the minus to take; a promoted line of three likewise counts 3
        // ordered and 0 open.
        QCOMPARE(menuQuantities({sent, open, fragment}).value(u"p1"_s), (MenuQuantity {2, 1}));
        open.printed = true;
        QCOMPARE(menuQuantities({sent, open}).value(u"p1"_s), (MenuQuantity {2, 0}));
        PosOrderItem promoted(u"p2"_s, u"Tea"_s, 2, 3, 1);
        promoted.promoId = 7;
        QCOMPARE(menuQuantities({promoted}).value(u"p2"_s), (MenuQuantity {3, 0}));
    }

    // --- the search ------------------------------------------------------------------

    void searchReportsOnlyTheLastTextAfterTheDelay()
    {
        // The form owns the timer its factory makes; this pointer only lets the test reach it. It
        // is set when the form builds its timer and is valid only while the form lives.
        ManualTimer *timer = nullptr;
        QStringList reported;
        auto *form = new MenuSearchForm({.onChange = [&](const QString &text) { reported.append(text); },
            .open = true,
            .timer =
                [&timer](QObject *) {
                    auto made = std::make_unique<ManualTimer>();
                    timer = made.get();
                    return made;
                }});
        WidgetHost host(form);
        // Typed in two parts without the delay running out in between. Each key starts the delay
        // again, so a single report with the whole word "pizza" is expected and none for "piz".
        QTest::keyClicks(form->field(), u"piz"_s);
        QVERIFY(timer->isActive());
        QTest::keyClicks(form->field(), u"za"_s);
        QVERIFY(reported.isEmpty());
        timer->runOut();
        QCOMPARE(reported, QStringList {u"pizza"_s});
        // At least two starts show that the delay was begun again while typing, and the last one
        // must use the form's own constant.
        QVERIFY(timer->delays.size() >= 2);
        QCOMPARE(timer->delays.last(), MenuSearchForm::kDelayMs);
        // Clearing reports the empty text at once and forgets the delay.
        QTest::keyClicks(form->field(), u"x"_s);
        // The letter typed just before has started a delay. If clearing did not cancel it, a late
        // report of an outdated text would follow the empty one.
        QTest::mouseClick(form->clearButton(), Qt::LeftButton);
        QCOMPARE(reported, (QStringList {u"pizza"_s, QString()}));
        QVERIFY(!timer->isActive());
        QVERIFY(form->field()->text().isEmpty());
    }

    void searchShowsTheFoundProducts()
    {
        openRestaurant({entry(u"c1"_s, kRoot, u"Food"_s, 0),
            entry(u"p1"_s, u"c1"_s, u"Pizza Margherita"_s, 9), entry(u"p2"_s, u"c1"_s, u"Pasta"_s, 8)});
        ManualTimer *timer = nullptr;
        MenuScreen *screen = pageMenu([&timer](QObject *) {
            auto made = std::make_unique<ManualTimer>();
            timer = made.get();
            return made;
        });
        QVERIFY(screen->isGridShown());
        // Calls the screen's handler directly with the text, so the manual timer never has to run
        // out here. "piz" matches Pizza Margherita and not Pasta, hence one result.
        screen->searchChange(u"piz"_s);
        QVERIFY(!screen->isGridShown());
        QTRY_COMPARE(screen->searchResults()->items().size(), 1);
        // An empty search text ends the search and brings the grid back.
        screen->searchChange({});
        QVERIFY(screen->isGridShown());
    }

    // --- the modifier form ---------------------------------------------------------

    void optionPreselection_data()
    {
        QTest::addColumn<QString>("optionId");
        QTest::addColumn<QString>("chosen");
        // Without an option id, or with one that is not among the options, the first option is
        // chosen, so a product with options is never left without one in this form.
        QTest::newRow("none given") << QString() << u"oa"_s;
        QTest::newRow("C") << u"oc"_s << u"oc"_s;
        QTest::newRow("unknown") << u"zz"_s << u"oa"_s;
    }
    void optionPreselection()
    {
        QFETCH(QString, optionId);
        PosMenu pizza = entry(u"p1"_s, u"c1"_s, u"Pizza"_s, 9);
        pizza.withOption = true;
        QList<PosMenu> options;
        for (const auto &[id, name, price] : {std::tuple {u"oa"_s, u"Small"_s, 8.0},
                 std::tuple {u"ob"_s, u"Medium"_s, 10.0}, std::tuple {u"oc"_s, u"Large"_s, 12.0}}) {
            PosMenu o = entry(id, u"p1"_s, name, price);
            o.isOption = true;
            options.append(o);
        }
        openRestaurant(QList<PosMenu> {entry(u"c1"_s, kRoot, u"Food"_s, 0), pizza} + options);
        // The form is built on its own, without a page around it, since only its data is examined.
        // The last field of the argument is the option to preselect.
        MenuAddForm form(*_tree, {pizza, options, 0, 0, optionId}, true);
        QTEST(form.line(form.currentKey()).menuSubId, "chosen");
        form.onAdd(options[1], form.currentKey());
        QCOMPARE(form.line(form.currentKey()).menuSubId, u"ob"_s);
        QCOMPARE(form.line(form.currentKey()).name, u"Pizza Medium"_s);
        // The option's price takes the place of the product's and is not added to it: 10.00 for
        // Medium, not 9.00 plus 10.00. The subtotal confirms this.
        QCOMPARE(form.line(form.currentKey()).price, 10.0);
        QCOMPARE(form.subtotalText(), u"10.00 EUR"_s);
    }

    void extrasLimits()
    {
        PosMenu burger = entry(u"b1"_s, u"c1"_s, u"Burger"_s, 10);
        // The product's own limit. It governs only the extras without a category; those in a
        // category follow the limit of that category.
        burger.additionsLimit = 2;
        auto extra = [](const QString &id, qint64 category, double price) {
            PosMenu e = entry(id, u"b1"_s, id, price);
            e.dictionaryCategoryId = category;
            return e;
        };
        // Sauces: one of them; toppings: three units; sides: no limit;
        // uncategorised: the burger's own two.
        const QList<PosMenu> extras {extra(u"ketchup"_s, 1, 0), extra(u"mayo"_s, 1, 0),
            extra(u"cheese"_s, 2, 1), extra(u"bacon"_s, 2, 1.5), extra(u"fries"_s, 3, 2),
            extra(u"egg"_s, 0, 1), extra(u"onion"_s, 0, 0.5)};
        PosDictionaryCategory sauces;
        sauces.id = 1;
        sauces.name = u"Sauces"_s;
        sauces.additionsLimit = 1;
        PosDictionaryCategory toppings;
        toppings.id = 2;
        toppings.name = u"Toppings"_s;
        toppings.additionsLimit = 3;
        PosDictionaryCategory sides;
        sides.id = 3;
        sides.name = u"Sides"_s;
        sides.additionsLimit = 0;
        openRestaurant(QList<PosMenu> {entry(u"c1"_s, kRoot, u"Food"_s, 0), burger} + extras, false, false,
            {sauces, toppings, sides});
        MenuAddForm form(*_tree, {burger, extras, 0, 0, {}}, true);
        const QString key = form.currentKey();
        // Reads the chosen units of one extra from the form. An extra that is not held gives 0, so
        // the checks need not tell a missing line from an empty one.
        const auto units = [&](const QString &id) {
            for (const PosOrderItem &l : form.extras(key)) {
                if (l.menuId == id)
                    return l.quantity;
            }
            return qint64(0);
        };
        // Limit 1: the second choice replaces the first; a repeat changes nothing.
        form.onAdd(extras[0], key);
        // At a limit of one the category works like a radio button. With a higher limit a further
        // extra is refused instead, as bacon is below.
        form.onAdd(extras[1], key);
        QCOMPARE(units(u"ketchup"_s), 0);
        QCOMPARE(units(u"mayo"_s), 1);
        form.onAdd(extras[1], key);
        QCOMPARE(units(u"mayo"_s), 1);
        // Limit 3: capped for the whole category.
        for (int i = 0; i < 4; ++i)
            form.onAdd(extras[2], key);
        QCOMPARE(units(u"cheese"_s), 3);
        // Three units of cheese have used up the toppings, so another extra of the same category
        // is refused too. The limit counts units across the category and not per extra.
        form.onAdd(extras[3], key);
        QCOMPARE(units(u"bacon"_s), 0);
        form.onRemove(extras[2], key);
        QCOMPARE(units(u"cheese"_s), 2);
        form.onRemove(extras[2], key);
        form.onRemove(extras[2], key);
        QCOMPARE(units(u"cheese"_s), 0);
        // At zero units the cheese line disappears instead of staying with quantity 0. What is
        // left is the mayo.
        QCOMPARE(form.extras(key).size(), 1);
        // Limit 0 of its category: unlimited, whatever the product's own limit.
        for (int i = 0; i < 5; ++i)
            form.onAdd(extras[4], key);
        QCOMPARE(units(u"fries"_s), 5);
        // Uncategorised extras share the product's own limit of 2.
        form.onAdd(extras[5], key);
        form.onAdd(extras[6], key);
        form.onAdd(extras[6], key);
        // Egg takes one of the two units and the first onion the other; the second onion is
        // refused.
        QCOMPARE(units(u"egg"_s) + units(u"onion"_s), 2);
        // Burger 10, mayo 0, five fries at 2.00, one egg at 1.00 and one onion at 0.50 make 21.50.
        // Cheese and bacon are no longer held and must not count.
        QCOMPARE(form.subtotal(), 10 + 0 + 5 * 2.0 + 1 + 0.5);
    }

    // A menu download while the form is open: an extra tapped from the
    // chooser as it was drawn takes the price and the limits of the menu at
    // the tap, and one taken off the menu is not added.
    void extrasComeFromTheMenuOfTheTap_data()
    {
        QTest::addColumn<QString>("tap");
        QTest::addColumn<QStringList>("after"); // "menu id:price"
        QTest::addColumn<double>("subtotal");
        QTest::newRow("price raised") << u"e1"_s << QStringList {u"e1:0.80"_s} << 7.8;
        QTest::newRow("taken off") << u"e2"_s << QStringList {} << 7.0;
        // Under the old limit of three, two taps would give two units for 1.00. With the limit
        // lowered to one the second tap changes nothing, so one unit at 0.50 remains and the
        // subtotal is 7.50.
        QTest::newRow("product's limit lowered to one") << u"e3"_s << QStringList {u"e3:0.50"_s} << 7.5;
    }

    void extrasComeFromTheMenuOfTheTap()
    {
        QFETCH(QString, tap);
        QFETCH(QStringList, after);
        QFETCH(double, subtotal);
        PosMenu pizza = entry(u"p9"_s, u"c1"_s, u"Pizza"_s, 7);
        pizza.additionsLimit = 3;
        QList<PosMenu> extras;
        for (const QString &id : {u"e1"_s, u"e2"_s, u"e3"_s})
            extras.append(entry(id, u"p9"_s, id, 0.5));
        openRestaurant(QList<PosMenu> {entry(u"c1"_s, kRoot, u"Food"_s, 0), pizza} + extras);
        // The form receives the product and the extras as they were before the change. It keeps
        // them for drawing, which is what makes the later taps outdated.
        auto *form = new MenuAddForm(*_tree, {pizza, extras, 0, 0, {}}, false);
        _nav->get()->pushPage(form);
        settle();
        const QString key = form->currentKey();

        // The next menu download: e1 costs 0.80, e2 is gone, the pizza
        // takes one extra only.
        runTask(DB::rawUpdate(u"UPDATE pos_menu SET price = 0.8 WHERE id = 'e1'"_s));
        runTask(DB::rawUpdate(u"DELETE FROM pos_menu WHERE id = 'e2'"_s));
        runTask(DB::rawUpdate(u"UPDATE pos_menu SET additions_limit = 1 WHERE id = 'p9'"_s));
        // Reloads the menu alone, after the three statements, so that the form meets all the
        // changes at once.
        runTask(_tree->restaurant().getMenu());
        settle();

        // The digit in the id gives the position in the list: e1 is at index 0. The entry passed
        // on is the old copy with the price 0.50.
        const PosMenu drawn = extras.at(tap.mid(1).toInt() - 1);
        QCOMPARE(drawn.id, tap);
        form->onAdd(drawn, key);
        // The second tap tests the lowered limit in each row. For e1 it also explains why the
        // result is 0.80 and not 1.60.
        form->onAdd(drawn, key);
        QStringList held;
        for (const PosOrderItem &l : form->extras(key))
            held.append(l.menuId + u':' + QString::number(l.price * double(l.quantity), 'f', 2));
        QCOMPARE(held, after);
        QCOMPARE(form->subtotal(), subtotal);

        runTask(form->save());
        QTRY_COMPARE(_engine->items().size(), 1);
        QStringList stored;
        // The stored rows must agree with what the form held, so the price and the limit of the
        // new menu also survive the save. The pizza's own line is left out by its id.
        for (const Row &row : runTask(DB::query(u"pos_order_item"_s, {.where = u"menu_id <> 'p9'"_s})))
            stored.append(row.value(u"menu_id"_s).toString() + u':'
                + QString::number(
                    row.value(u"price"_s).toDouble() * row.value(u"quantity"_s).toDouble(), 'f', 2));
        QCOMPARE(stored, after);
    }

    void categoryMinimumRefusesWithItsMessage()
    {
        PosMenu salad = entry(u"s1"_s, u"c1"_s, u"Salad"_s, 7);
        PosMenu olives = entry(u"olives"_s, u"s1"_s, u"Olives"_s, 0.5);
        olives.dictionaryCategoryId = 4;
        PosMenu nuts = entry(u"nuts"_s, u"s1"_s, u"Nuts"_s, 0.7);
        nuts.dictionaryCategoryId = 4;
        PosDictionaryCategory dressings;
        dressings.id = 4;
        dressings.name = u"Toppings"_s;
        dressings.nameEs = u"Coberturas"_s;
        // A minimum of two asks for two different extras: two taps on olives do not meet it, while
        // olives together with nuts do.
        dressings.additionsLimitMin = 2;
        openRestaurant({entry(u"c1"_s, kRoot, u"Food"_s, 0), salad, olives, nuts}, false, false, {dressings});
        auto *form = new MenuAddForm(*_tree, {salad, {olives, nuts}, 0, 0, {}}, false);
        _nav->get()->pushPage(form);
        settle();
        const QString key = form->currentKey();
        form->onAdd(olives, key);
        form->onAdd(olives, key);
        runTask(form->save());
        // The refusal leaves three traces: the line is marked as missing something, a message
        // names the category and the number, and the order stays empty.
        QVERIFY(form->isMissing(key));
        QCOMPARE(SnackBar::current(form)->text(), u"Toppings category must have 2 option(s) selected."_s);
        QVERIFY(_engine->items().isEmpty());
        AppLocalizations::setCurrent(QLocale(u"es"_s));
        // Saving again repeats the refusal in the language now set. The category's name changes
        // along with the sentence, from Toppings to its Spanish name.
        runTask(form->save());
        QCOMPARE(SnackBar::current(form)->text(),
            u"La categoría Coberturas debe tener 2 opción(es) seleccionada(s)."_s);
        form->onAdd(nuts, key);
        runTask(form->save());
        QVERIFY(!form->isMissing(key));
        QTRY_COMPARE(_engine->items().size(), 1);
    }

    void multiComponentRoundUp_data()
    {
        QTest::addColumn<bool>("roundUp");
        QTest::addColumn<double>("subtotal");
        QTest::addColumn<QList<double>>("stored");
        // With rounding up the dearest of 8, 12 and 9 sets the price. The line of that component
        // keeps 12 and the other two are stored at 0, so the sum of the lines is still the 12
        // shown. Without it each part keeps its own price and they add up to 29.
        QTest::newRow("round-up") << true << 12.0 << QList<double> {0, 12, 0};
        QTest::newRow("sum") << false << 29.0 << QList<double> {8, 12, 9};
    }
    void multiComponentRoundUp()
    {
        QFETCH(bool, roundUp);
        PosMenu menu = entry(u"m1"_s, u"c1"_s, u"Lunch"_s, 0);
        menu.withOption = true;
        menu.multicomponent = true;
        QList<PosMenu> children;
        const QList<std::pair<QString, double>> components {{u"k1"_s, 8}, {u"k2"_s, 12}, {u"k3"_s, 9}};
        for (const auto &[id, price] : components) {
            PosMenu c = entry(id, u"m1"_s, u"Part "_s + id, price);
            c.isOption = true;
            children.append(c);
        }
        // Unlike the components, bread is not flagged as an option, so it is an extra. It is free,
        // which keeps it out of the price comparison, and each component needs one before the form
        // can be saved.
        PosMenu bread = entry(u"x1"_s, u"m1"_s, u"Bread"_s, 0);
        children.append(bread);
        openRestaurant(QList<PosMenu> {entry(u"c1"_s, kRoot, u"Menus"_s, 0), menu} + children, roundUp);
        auto *form = new MenuAddForm(*_tree, {menu, children, 0, 0, {}}, false);
        _nav->get()->pushPage(form);
        settle();
        QVERIFY(form->isMultiComponent());
        // A product of several components has one line per component, keyed by the component's id.
        // An ordinary product has a single line, whatever option is chosen.
        QCOMPARE(form->keys(), (QStringList {u"k1"_s, u"k2"_s, u"k3"_s}));
        // A component without an extra refuses the save without a message.
        form->onAdd(bread, u"k1"_s);
        runTask(form->save());
        QVERIFY(form->isMissing(u"k2"_s));
        QVERIFY(_engine->items().isEmpty());
        // The components still empty are framed on screen, the filled one not.
        const auto marked = [form] {
            QStringList ids;
            for (const MenuOptionCard *card : form->modifiers()->optionCards()) {
                if (card->marked())
                    ids.append(card->options().entry.id);
            }
            return ids;
        };
        QCOMPARE(marked(), (QStringList {u"k2"_s, u"k3"_s}));
        for (const QString &key : {u"k2"_s, u"k3"_s}) {
            // The component is passed with the key of the first line. Because it is a component
            // and not an extra, the call only changes which line is current; the bread added next
            // then goes to that line.
            form->onAdd(children[key == u"k2" ? 1 : 2], u"k1"_s); // switches the component
            QCOMPARE(form->currentKey(), key);
            form->onAdd(bread, key);
        }
        QTEST(form->subtotal(), "subtotal");
        runTask(form->save());
        QTRY_COMPARE(_engine->items().size(), 3);
        QList<double> prices;
        // The prices are gathered by component id and not in the engine's order, so the comparison
        // does not depend on the sequence in which the lines were added.
        for (const QString &id : {u"k1"_s, u"k2"_s, u"k3"_s}) {
            for (const PosOrderItem &line : _engine->items()) {
                if (line.menuSubId == id)
                    prices.append(line.price);
            }
        }
        QTEST(prices, "stored");
    }

    void weighedExtraAsksForItsWeightEachTime()
    {
        // The limit of three would allow more units, but a weighed extra is not counted up. Adding
        // it again opens the prompt and changes the weight of the one line.
        PosMenu dish = entry(u"d1"_s, u"c1"_s, u"Platter"_s, 10);
        dish.additionsLimit = 3;
        PosMenu ham = entry(u"ham"_s, u"d1"_s, u"Ham"_s, 4);
        ham.isWeight = true;
        openRestaurant({entry(u"c1"_s, kRoot, u"Food"_s, 0), dish, ham});
        auto *form = new MenuAddForm(*_tree, {dish, {ham}, 0, 0, {}}, false);
        _nav->get()->pushPage(form);
        settle();
        const QString key = form->currentKey();
        form->onAdd(ham, key);
        settle();
        MenuWeightForm *prompt = shownPrompt<MenuWeightForm>(_nav->get());
        QVERIFY(prompt);
        press(prompt, {u"2"_s, u"5"_s, u"0"_s});
        prompt->pressContinue();
        settle();
        QCOMPARE(form->extras(key).size(), 1);
        QCOMPARE(form->extras(key).first().weight, 250);
        // The price of 4.00 is per 100 grams, so 250 grams cost 10.00. After the second prompt 100
        // grams cost 4.00: the new weight replaces the old one and is not added to it.
        QCOMPARE(form->extras(key).first().price, 10.0);
        QCOMPARE(form->modifiers()->card(u"ham"_s)->layerText(), u"250g"_s);
        form->onAdd(ham, key);
        settle();
        prompt = shownPrompt<MenuWeightForm>(_nav->get());
        QVERIFY(prompt);
        // The second prompt starts from the weight chosen before and not from the usual 100.
        QCOMPARE(prompt->text(), u"250"_s);
        press(prompt, {u"1"_s, u"0"_s, u"0"_s});
        prompt->pressContinue();
        settle();
        QCOMPARE(form->extras(key).first().weight, 100);
        QCOMPARE(form->extras(key).first().price, 4.0);
    }

    // --- the chooser's category strip --------------------------------------------

    void categoryStrip_data()
    {
        QTest::addColumn<bool>("useCategories");
        QTest::addColumn<QList<qint64>>("categories");
        QTest::addColumn<QList<qint64>>("buttons");
        QTest::addColumn<std::optional<qint64>>("selected");
        QTest::newRow("off") << false << QList<qint64> {5, 7} << QList<qint64> {} << std::optional<qint64>();
        QTest::newRow("5 and 7") << true << QList<qint64> {5, 7} << QList<qint64> {5, 7}
                                 << std::optional<qint64>(5);
        // One extra without a category is enough to leave nothing selected at first: with category
        // 5 preselected that extra would be hidden. The category still gets its button.
        QTest::newRow("5 and none") << true << QList<qint64> {5, 0} << QList<qint64> {5}
                                    << std::optional<qint64>();
        QTest::newRow("only 5") << true << QList<qint64> {5, 5} << QList<qint64> {5}
                                << std::optional<qint64>(5);
        QTest::newRow("none") << true << QList<qint64> {0, 0} << QList<qint64> {} << std::optional<qint64>();
    }
    void categoryStrip()
    {
        QFETCH(bool, useCategories);
        QFETCH(QList<qint64>, categories);
        QFETCH(QList<qint64>, buttons);
        QFETCH(std::optional<qint64>, selected);
        PosMenu dish = entry(u"d1"_s, u"c1"_s, u"Dish"_s, 10);
        QList<PosMenu> extras;
        for (int i = 0; i < categories.size(); ++i) {
            PosMenu e = entry(u"e%1"_s.arg(i), u"d1"_s, u"Extra %1"_s.arg(i), 1, i);
            e.dictionaryCategoryId = categories[i];
            extras.append(e);
        }
        // Both categories are stored in every row, also when the extras use only one of them. A
        // button for 7 in the row "only 5" would thus show that the strip lists the known
        // categories instead of those in use.
        QList<PosDictionaryCategory> known;
        for (qint64 id : {5, 7}) {
            PosDictionaryCategory c;
            c.id = id;
            c.name = u"Cat %1"_s.arg(id);
            known.append(c);
        }
        openRestaurant(
            QList<PosMenu> {entry(u"c1"_s, kRoot, u"Food"_s, 0), dish} + extras, false, useCategories, known);
        MenuModifiers chooser(&_tree->restaurant(), {.menu = dish, .lineKey = u"k"_s});
        QCOMPARE(chooser.selectedCategory(), selected);
        QList<qint64> shown;
        for (qint64 id : {5, 7}) {
            // The strip may be absent altogether, as when the setting is off, so its pointer is
            // checked before a button is asked for.
            if (chooser.categories() && chooser.categories()->button(id))
                shown.append(id);
        }
        QCOMPARE(shown, buttons);
        if (!selected) {
            QCOMPARE(chooser.shownExtraCards().size(), extras.size());
            return;
        }
        // Pressing the selected category again shows every extra, none red.
        QTest::mouseClick(chooser.categories()->button(*selected), Qt::LeftButton);
        QVERIFY(!chooser.selectedCategory());
        QCOMPARE(chooser.shownExtraCards().size(), extras.size());
        QCOMPARE(chooser.categories()->button(*selected)->buttonStyle(), BtnStyle::main);
    }

    void extraCountsPerProductUnit()
    {
        PosMenu dish = entry(u"d1"_s, u"c1"_s, u"Dish"_s, 10);
        dish.additionsLimit = 5;
        PosMenu extra = entry(u"e1"_s, u"d1"_s, u"Cheese"_s, 1);
        extra.dictionaryCategoryId = 5;
        PosDictionaryCategory cat;
        cat.id = 5;
        cat.name = u"Cheeses"_s;
        openRestaurant({entry(u"c1"_s, kRoot, u"Food"_s, 0), dish, extra}, false, true, {cat});
        // Three dishes with six units of cheese are two units per dish, and that is the figure on
        // the card and on the category button. The line of the extra itself stores the total for
        // the whole order line.
        PosOrderItem line(u"d1"_s, u"Dish"_s, 10, 3, 1);
        PosOrderItem cheese(u"e1"_s, u"Cheese"_s, 1, 6, 1);
        MenuModifiers chooser(&_tree->restaurant(), {.menu = dish, .item = line, .additions = {cheese}});
        QCOMPARE(chooser.card(u"e1"_s)->layerText(), u"2"_s);
        QCOMPARE(chooser.categories()->count(5), 2);
        // A printed line: cards not tappable, minus dead.
        line.printed = true;
        chooser.setLine(line, {cheese});
        // A card without these callbacks ignores taps. The chooser takes them away as soon as the
        // line it is given is printed.
        QVERIFY(!chooser.card(u"e1"_s)->options().onAdd);
        QVERIFY(!chooser.card(u"e1"_s)->options().onRemove);
    }

    // The figure of a chosen extra and the picture's initials share the room
    // above the name bar at every card size the chooser uses: the 4:3 cards
    // of a wide window (from a 700-pixel window's dialog up) and the squares
    // of a narrow one, under the taller bar that shows prices.
    void theCountNeverCoversTheInitials_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QString>("count");
        // The sizes go from the smallest card to the largest, in both shapes, each with a short
        // and a long figure. The longer "250g" needs the most width and is hardest to place on the
        // narrowest card.
        for (const QSize size :
            {QSize(120, 90), QSize(139, 104), QSize(240, 180), QSize(140, 140), QSize(270, 270)}) {
            QTest::addRow("%dx%d", size.width(), size.height()) << size << u"2"_s;
            QTest::addRow("%dx%d weighed", size.width(), size.height()) << size << u"250g"_s;
        }
    }
    void theCountNeverCoversTheInitials()
    {
        QFETCH(QSize, size);
        QFETCH(QString, count);
        PosMenu dish = entry(u"d1"_s, u"c1"_s, u"Dish"_s, 10);
        dish.additionsLimit = 5;
        PosMenu extra = entry(u"e1"_s, u"d1"_s, u"Extra cheese"_s, 1);
        // The expected text decides which kind of extra is made. The card always receives both a
        // count of 2 and a weight of 250, and the flag chooses which of them is shown.
        extra.isWeight = count.endsWith(u'g');
        openRestaurant({entry(u"c1"_s, kRoot, u"Food"_s, 0), dish, extra});
        MenuOptionCard card(&_tree->restaurant(), {.entry = extra, .count = 2, .weight = 250, .limit = 5});
        card.resize(size);
        card.show();
        // The rectangles are measured on a window that is really on screen, so that size and
        // layout have been applied.
        QVERIFY(QTest::qWaitForWindowExposed(&card));
        QCOMPARE(card.image()->size(), size);
        QVERIFY(card.layered());
        QCOMPARE(card.layerText(), count);
        QVERIFY(!card.priceText().isEmpty());
        const QRectF figure = card.layerTextRect();
        const QRectF initials = card.image()->initialsRect();
        const auto text = [](const QRectF &r) {
            return u"%1,%2 %3x%4"_s.arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
        };
        QVERIFY(!initials.isEmpty());
        QVERIFY2(!figure.intersects(initials), qPrintable(text(figure) + u" over "_s + text(initials)));
        // The figure must end above the name bar. Together with the next check it is kept inside
        // the card on all sides.
        QVERIFY2(figure.bottom() <= size.height() - card.barHeight(), qPrintable(text(figure)));
        QVERIFY2(QRectF(QPointF(), QSizeF(size)).contains(figure), qPrintable(text(figure)));
        // Both stay readable.
        QVERIFY(card.layerFont().pixelSize() >= 12);
        QVERIFY2(initials.height() >= 12, qPrintable(text(initials)));
        // Without units nothing is pushed down: the initials use the whole room.
        card.setState(0, 0, 0, {}, {});
        QVERIFY(card.layerTextRect().isEmpty());
        QVERIFY(card.image()->initialsRect().height() > initials.height());
    }

    void extrasHeadingTexts_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("heading");
        QTest::addColumn<QString>("maximum");
        QTest::newRow("en") << u"en"_s << u"Extra"_s << u"Maximum:  3"_s;
        QTest::newRow("es") << u"es"_s << u"Extras"_s << u"Máximo:  3"_s;
        QTest::newRow("it") << u"it"_s << u"Extra"_s << u"Massimo:  3"_s;
    }
    void extrasHeadingTexts()
    {
        QFETCH(QString, language);
        PosMenu dish = entry(u"d1"_s, u"c1"_s, u"Dish"_s, 10);
        dish.additionsLimit = 3;
        openRestaurant({entry(u"c1"_s, kRoot, u"Food"_s, 0), dish, entry(u"e1"_s, u"d1"_s, u"Cheese"_s, 1)});
        MenuModifiers chooser(&_tree->restaurant(), {.menu = dish});
        // The language changes after the chooser has been built, so the labels must be translated
        // in place.
        AppLocalizations::setCurrent(QLocale(language));
        QCoreApplication::processEvents();
        QTEST(chooser.extrasHeading()->text(), "heading");
        QTEST(chooser.maximumLabel()->text(), "maximum");
    }

    // --- the promotions form ------------------------------------------------------

    PromotionScreen *promotionPage()
    {
        // Needs openRestaurant to have run, since the screen takes the provider tree by reference.
        // The page is pushed and settled before its form is handed out.
        auto *page = new PromotionScreen(*_tree);
        _nav->get()->pushPage(page);
        settle();
        return page;
    }

    QList<PosMenu> promotionMenu() const
    {
        // The only product of several components. It can be sold from the menu, but as a bonus it
        // gives an empty card.
        PosMenu combo = entry(u"p3"_s, u"c1"_s, u"Combo"_s, 12);
        combo.multicomponent = true;
        return {entry(u"c1"_s, kRoot, u"Bar"_s, 0), entry(u"p1"_s, u"c1"_s, u"Croissant"_s, 3),
            entry(u"p2"_s, u"c1"_s, u"Espresso"_s, 2), combo, entry(u"p4"_s, u"c1"_s, u"Juice"_s, 4)};
    }

    // The list: the notice without promotions, the title over an empty grid
    // when none is on offer now, else a card for each promotion on offer.
    void promotionList_data()
    {
        QTest::addColumn<QList<PosPromotion>>("promotions");
        QTest::addColumn<bool>("notice");
        QTest::addColumn<QStringList>("cards");
        PosPromotion closed
            = offer(1, u"Brunch"_s, PromotionCustomerReceive::discountRateForPromotionalProducts, u"p1"_s);
        closed.promotionTimes = {}; // no window: never in its hours
        PosPromotion open
            = offer(2, u"Breakfast"_s, PromotionCustomerReceive::discountRateForPromotionalProducts, u"p1"_s);
        PosPromotion delivery = offer(3, u"Free delivery"_s, PromotionCustomerReceive::freeDelivery, u"p1"_s);
        // The order made by openRestaurant is a table order unless told otherwise, so this offer
        // drops out although its hours and its product fit.
        delivery.conditionDelivery = true; // not for a table order
        QTest::newRow("none") << QList<PosPromotion> {} << true << QStringList {};
        QTest::newRow("none in its hours") << QList<PosPromotion> {closed} << false << QStringList {};
        QTest::newRow("only those on offer")
            << QList<PosPromotion> {closed, open, delivery} << false << QStringList {u"Breakfast"_s};
    }
    void promotionList()
    {
        QFETCH(QList<PosPromotion>, promotions);
        QFETCH(bool, notice);
        QFETCH(QStringList, cards);
        _promotions = promotions;
        // One croissant meets the condition of each offer, so what is missing from the list was
        // left out for its hours or its kind of order.
        _lines = {menuOrderLine(u"p1"_s, 3, 1)};
        openRestaurant(promotionMenu());
        PromotionForm *form = promotionPage()->form();
        QCOMPARE(form->showsNoData(), notice);
        QCOMPARE(showsText(form->noData(), u"No promotions available"_s), true);
        if (!notice)
            QCOMPARE(form->titleLabel()->text(), u"Promotions"_s);
        QCOMPARE(namesOf(form->shownCards()), cards);
    }

    // A card: how often the order holds the promotion between a minus (for
    // one applied by hand) and a plus (while applicable); a promotion neither
    // applicable nor applied is dimmed. The marks follow the engine.
    void promotionCardMarks()
    {
        const auto rate = PromotionCustomerReceive::discountRateForPromotionalProducts;
        // Applied by the engine itself. Its card therefore shows no usable minus, while the same
        // count on an offer applied by hand could be taken back.
        PosPromotion automatic = offer(2, u"Espresso hour"_s, rate, u"p2"_s);
        automatic.automaticallyApply = true;
        _promotions = {offer(1, u"Croissants"_s, rate, u"p1"_s), automatic,
            offer(3, u"Three juices"_s, rate, u"p4"_s, 3)};
        _lines = {menuOrderLine(u"p1"_s, 3, 2), menuOrderLine(u"p2"_s, 2, 1), menuOrderLine(u"p4"_s, 4, 1)};
        _applied = {1, 1};
        openRestaurant(promotionMenu());
        // The automatic promotion is applied after the order is opened. The page is built only
        // once that is done, so that the first reading of the marks is already final.
        QTRY_COMPARE(_engine->order()->promoId.count(2), 1);
        PromotionForm *form = promotionPage()->form();
        const QList<PromotionCard *> cards = form->shownCards();
        QCOMPARE(namesOf(cards), (QStringList {u"Croissants"_s, u"Espresso hour"_s, u"Three juices"_s}));
        QStringList marks;
        for (const PromotionCard *card : cards)
            marks.append(u"%1 minus=%2 plus=%3 dimmed=%4"_s.arg(card->countText())
                             .arg(card->minusButton()->isEnabled())
                             .arg(card->plusButton()->isEnabled())
                             .arg(card->isDimmed()));
        // Croissants were applied twice on two units: they can be taken back but not applied
        // again. The espresso offer was applied automatically, so neither button works. One juice
        // of the three required leaves the last card dimmed.
        QCOMPARE(marks,
            (QStringList {u"2 minus=1 plus=0 dimmed=0"_s, u"1 minus=0 plus=0 dimmed=0"_s,
                u"0 minus=0 plus=0 dimmed=1"_s}));

        // Two more juices meet the third promotion: its card wakes up.
        PosOrderItem more = menuOrderLine(u"p4"_s, 4, 2);
        more.orderId = _orderId;
        // The change goes through the engine, and the cards already held in the list have to
        // react. One juice and two more make the three the offer asks for.
        QVERIFY(runTask(_engine->addItemWithOptions({{kRoot, more}}, {})));
        QTRY_VERIFY(cards.at(2)->plusButton()->isEnabled());
        QVERIFY(!cards.at(2)->isDimmed());
    }

    // One bonus unit of one product that the order holds unpromoted: that
    // unit is given at once, without a choice, and the page closes.
    void aSingleBonusIsGivenAtOnce()
    {
        _promotions = {bonusOffer({u"p2"_s})};
        _lines = {menuOrderLine(u"p1"_s, 3, 1), menuOrderLine(u"p2"_s, 2, 1)};
        openRestaurant(promotionMenu());
        const int pages = _nav->get()->pageCount();
        PromotionForm *form = promotionPage()->form();
        QTest::mouseClick(form->shownCards().first()->plusButton(), Qt::LeftButton);
        // There is only one unit that can receive the bonus, so the form must not enter its
        // choosing state even for a moment. This is checked right after the click.
        QVERIFY(!form->bonusPromotion());
        QTRY_COMPARE(_nav->get()->pageCount(), pages);
        QCOMPARE(_engine->order()->promoId, QList<qint64> {9});
        QCOMPARE(_engine->items().size(), 2);
        // No line is added: the espresso already on the order gets the promotion, and its full
        // price of 2.00 becomes the discount.
        QCOMPARE(_engine->items().at(1).promoId, 9);
        QCOMPARE(_engine->items().at(1).discountPromo, 2.0);
    }

    // Without the bonus product on the order the bonus products are chosen,
    // one tap a unit, up to the promotion's number; "Back" forgets the
    // choice, "OK" gives what was chosen. A product missing from the menu or
    // of several components leaves an empty card.
    void bonusProductsAreChosen()
    {
        // Three products are offered but only one can be chosen: "gone" is not on the menu and the
        // combo has several components. Their cards keep their places empty, so the positions
        // still match the promotion's list.
        _promotions = {bonusOffer({u"p2"_s, u"gone"_s, u"p3"_s})};
        _lines = {menuOrderLine(u"p1"_s, 3, 1)};
        openRestaurant(promotionMenu());
        const int pages = _nav->get()->pageCount();
        PromotionForm *form = promotionPage()->form();
        PromotionCard *card = form->shownCards().first();
        QTest::mouseClick(card->plusButton(), Qt::LeftButton);
        QCOMPARE(form->bonusPromotion(), std::optional<qint64>(9));
        QCOMPARE(form->titleLabel()->text(), u"Coffee on the house"_s);
        QList<PromotionProduct *> products = form->products();
        QCOMPARE(products.size(), 3);
        QCOMPARE(products.at(0)->nameText(), u"Espresso"_s);
        QCOMPARE(products.at(0)->priceText(), u"0.00 \u20ac"_s);
        QVERIFY(products.at(1)->isEmptyCard());
        QVERIFY(products.at(2)->isEmptyCard());
        QCOMPARE(form->leftLabel()->text(), u"Available bonuses count 1"_s);
        // Nothing can be confirmed until at least one unit is chosen. The first tap on a product
        // enables the button.
        QVERIFY(form->okButton()->options().disabled);

        QTest::mouseClick(products.at(0), Qt::LeftButton);
        QCOMPARE(products.at(0)->count(), 1);
        QCOMPARE(form->leftLabel()->text(), u"Available bonuses count 0"_s);
        QVERIFY(!form->okButton()->options().disabled);
        // The promotion gives one unit, and it is already taken. A further tap must not raise the
        // count.
        QTest::mouseClick(products.at(0), Qt::LeftButton);
        QCOMPARE(products.at(0)->count(), 1);

        QTest::mouseClick(form->backButton(), Qt::LeftButton);
        QVERIFY(!form->bonusPromotion());
        QCOMPARE(form->chosenCount(), 0);
        QCOMPARE(form->titleLabel()->text(), u"Promotions"_s);

        QTest::mouseClick(card->plusButton(), Qt::LeftButton);
        products = form->products();
        // Choosing again after "Back" starts from zero. The remaining count and the products must
        // not remember the earlier tap.
        QCOMPARE(products.at(0)->count(), 0);
        QTest::mouseClick(products.at(0), Qt::LeftButton);
        QTest::mouseClick(form->okButton(), Qt::LeftButton);
        QTRY_COMPARE(_nav->get()->pageCount(), pages);
        QCOMPARE(_engine->order()->promoId, QList<qint64> {9});
        // The chosen espresso was not on the order before, so it is added as a new last line that
        // carries the promotion's id.
        const PosOrderItem &given = _engine->items().last();
        QCOMPARE(given.menuId, u"p2"_s);
        QCOMPARE(given.quantity, 1);
        QCOMPARE(given.promoId, 9);
    }

    // A refusal of the engine the staff can meet on the menu and the
    // promotions page reads as a sentence in the interface language, never
    // as its code: a weight or a price past the line's bound, a promotion
    // removal on an order with a paid bill. Nothing changes on the order.
    void refusalsReadAsSentences_data()
    {
        QTest::addColumn<QString>("refusal");
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("text");
        const struct
        {
            const char *refusal;
            const char *language;
            QString text;
        } rows[] = {
            {"weight", "en", u"The weight must be from 1 to 1000000 grams"_s},
            {"weight", "es", u"El peso debe estar entre 1 y 1000000 gramos"_s},
            {"weight", "it", u"Il peso deve essere tra 1 e 1000000 grammi"_s},
            {"price", "en", u"The price must be from 0 to 1000000"_s},
            {"price", "es", u"El precio debe estar entre 0 y 1000000"_s},
            {"price", "it", u"Il prezzo deve essere tra 0 e 1000000"_s},
            {"promotion removal", "en",
                u"A bill of this order is paid: its items can no longer be changed"_s},
            {"promotion removal", "es",
                u"Una cuenta de este pedido está pagada: sus productos ya no se pueden cambiar"_s},
            {"promotion removal", "it",
                u"Un conto di questo ordine è pagato: i suoi prodotti non si possono più modificare"_s},
        };
        // The row names are put together from the refusal and the language, so a failure tells
        // which of the nine combinations it belongs to.
        for (const auto &row : rows)
            QTest::addRow("%s, %s", row.refusal, row.language)
                << QString::fromLatin1(row.refusal) << QString::fromLatin1(row.language) << row.text;
    }

    void refusalsReadAsSentences()
    {
        QFETCH(QString, refusal);
        QFETCH(QString, language);
        QFETCH(QString, text);
        // These seven keys give 2000000, twice the upper bound of both the weight and the price.
        // The first key replaces the value shown when the prompt opens.
        const QStringList tooMuch {u"2"_s, u"0"_s, u"0"_s, u"0"_s, u"0"_s, u"0"_s, u"0"_s};
        if (refusal == u"promotion removal") {
            _promotions = {offer(
                1, u"Croissants"_s, PromotionCustomerReceive::discountRateForPromotionalProducts, u"p1"_s)};
            _lines = {menuOrderLine(u"p1"_s, 3, 2)};
            openRestaurant(promotionMenu());
            // The promotion has to be applied before the bill is paid, because the engine refuses
            // changes to the order afterwards.
            QVERIFY(runTask(_engine->applyPromocode(_engine->promo().first())));
            // One bill of the order split in two is paid.
            runTask(DB::rawUpdate(u"UPDATE pos_order SET split_person = 2 WHERE id = ?"_s, {_orderId}));
            PosInvoice bill = PosInvoice::makeNew(
                kMenuRestaurant, u"t1"_s, _orderId, u"u-owner"_s, 1, u"2024-05-01 13:30:00"_s);
            bill.status = InvoiceStatus::paid;
            runTask(DB::insert(u"pos_invoice"_s, bill.toJsonDB()));
            runTask(_engine->getOrder(_orderId, RestaurantIntegration::menuOrder, true));
            QVERIFY(_engine->readOnly());
            AppLocalizations::setCurrent(QLocale(language));
            PromotionForm *form = promotionPage()->form();
            PromotionCard *card = form->shownCards().first();
            QCOMPARE(card->countText(), u"1"_s);
            // The minus stays enabled on the read-only order, so the refusal is really reached by
            // a tap and has to be explained to the staff.
            QVERIFY(card->minusButton()->isEnabled());
            QTest::mouseClick(card->minusButton(), Qt::LeftButton);
            QTRY_VERIFY(SnackBar::current(form));
            QCOMPARE(SnackBar::current(form)->text(), text);
            QVERIFY(!form->isBusy());
            // After the refusal the promotion is still counted on the order and still set on the
            // stored line.
            QCOMPARE(_engine->order()->promoId, QList<qint64> {1});
            QCOMPARE(storedLines().first().promoId, 1);
            return;
        }
        PosMenu prawns = entry(u"w1"_s, u"c1"_s, u"Prawns"_s, 12.0);
        prawns.isWeight = true;
        PosMenu fish = entry(u"f0"_s, u"c1"_s, u"Market fish"_s, 0);
        fish.isCustomPrice = true;
        openRestaurant({entry(u"c1"_s, kRoot, u"Seafood"_s, 0), prawns, fish});
        AppLocalizations::setCurrent(QLocale(language));
        MenuScreen *screen = pageMenu();
        screen->select(screen->card(u"c1"_s)->entry());
        const bool weighed = refusal == u"weight";
        QTest::mouseClick(screen->card(weighed ? u"w1"_s : u"f0"_s), Qt::LeftButton);
        // Both prompts share this base class, so the typing and confirming below need no
        // distinction between them.
        MenuKeypadPrompt *prompt = nullptr;
        if (weighed) {
            QTRY_VERIFY(shownPrompt<MenuWeightForm>(_nav->get()));
            prompt = shownPrompt<MenuWeightForm>(_nav->get());
        } else {
            QTRY_VERIFY(shownPrompt<MenuPriceForm>(_nav->get()));
            prompt = shownPrompt<MenuPriceForm>(_nav->get());
        }
        press(prompt, tooMuch);
        prompt->pressContinue();
        QTRY_VERIFY(SnackBar::current(_nav->get()));
        QCOMPARE(SnackBar::current(_nav->get())->text(), text);
        // A refusal must also end the busy state. Otherwise the screen would ignore the next taps.
        QTRY_VERIFY(!screen->isBusy());
        QVERIFY(_engine->items().isEmpty());
        QVERIFY(storedLines().isEmpty());
    }

    // A removal the engine refuses leaves the form open with the failure's
    // text; one it makes closes the page.
    void removingAPromotion()
    {
        _promotions = {
            offer(1, u"Croissants"_s, PromotionCustomerReceive::discountRateForPromotionalProducts, u"p1"_s)};
        _lines = {menuOrderLine(u"p1"_s, 3, 2)};
        openRestaurant(promotionMenu());
        const int pages = _nav->get()->pageCount();
        PromotionScreen *page = promotionPage();
        PromotionForm *form = page->form();
        // Called directly with a promotion that has not been applied. The card could not trigger
        // this, since its minus is disabled at a count of 0.
        form->remove(_engine->promo().first());
        QTRY_VERIFY(!form->isBusy());
        QVERIFY(SnackBar::current(form));
        QCOMPARE(SnackBar::current(form)->text(), u"Exception"_s);
        QCOMPARE(_nav->get()->currentPage(), page);

        // Now the promotion is really on the order. The same open form has to pick up the change
        // and enable its minus, after which the removal succeeds and closes the page.
        QVERIFY(runTask(_engine->applyPromocode(_engine->promo().first())));
        QTRY_COMPARE(form->shownCards().first()->countText(), u"1"_s);
        QTest::mouseClick(form->shownCards().first()->minusButton(), Qt::LeftButton);
        QTRY_COMPARE(_nav->get()->pageCount(), pages);
        QVERIFY(_engine->order()->promoId.isEmpty());
    }

    // The menu header opens the form beside the cart as a dialog, on the
    // menu's own page as the page of "/promo".
    void promotionsOpenFromTheMenu_data()
    {
        QTest::addColumn<bool>("embedded");
        QTest::newRow("beside the cart") << true;
        QTest::newRow("on the menu page") << false;
    }
    void promotionsOpenFromTheMenu()
    {
        QFETCH(bool, embedded);
        openRestaurant(promotionMenu());
        // Registered for both rows, though only the menu page uses it: beside the cart the form
        // has to open as a dialog even when the route exists.
        _nav->get()->addRoute(routes::promo, [this]() -> QWidget * { return new PromotionScreen(*_tree); });
        auto *screen = new MenuScreen(*_tree, {.embedded = embedded});
        _nav->get()->pushPage(screen);
        settle();
        QTest::mouseClick(screen->header()->promotionsButton(), Qt::LeftButton);
        settle();
        if (embedded) {
            // The dialog occupies the shared guard for forms. It is still open when the test ends,
            // and cleanup dismisses it.
            QTRY_VERIFY(DialogGuard::form().isSet());
            auto *form = _nav->get()->findChild<PromotionForm *>();
            QVERIFY(form);
            QVERIFY(form->isDialog());
            QVERIFY(showsText(_nav->get(), u"Promotions and bonuses"_s));
        } else {
            auto *page = qobject_cast<PromotionScreen *>(_nav->get()->currentPage());
            QVERIFY(page);
            QVERIFY(!page->form()->isDialog());
            QCOMPARE(page->backBar()->titleLabel()->text(), u"Promotions and bonuses"_s);
        }
    }

    void promotionTexts_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QStringList>("texts");
        QTest::newRow("en") << u"en"_s
                            << QStringList {u"Promotions and bonuses"_s, u"Available bonuses count 1"_s,
                                   u"Back"_s, u"OK"_s, u"Promotions"_s};
        QTest::newRow("es") << u"es"_s
                            << QStringList {u"Promociones y bonos"_s, u"Cuenta de bonos disponibles 1"_s,
                                   u"Atras"_s, u"OK"_s, u"Promociones"_s};
        QTest::newRow("it") << u"it"_s
                            << QStringList {u"Promozioni e bonus"_s, u"Bonus disponibili 1"_s, u"Indietro"_s,
                                   u"OK"_s, u"Promozioni"_s};
    }
    // Every text of the page follows a language switch.
    void promotionTexts()
    {
        QFETCH(QString, language);
        QFETCH(QStringList, texts);
        _promotions = {bonusOffer({u"p2"_s})};
        _lines = {menuOrderLine(u"p1"_s, 3, 1)};
        openRestaurant(promotionMenu());
        PromotionScreen *page = promotionPage();
        PromotionForm *form = page->form();
        // The plus opens the choice of bonus products, because only in that state does the form
        // show the remaining count together with "Back" and "OK".
        QTest::mouseClick(form->shownCards().first()->plusButton(), Qt::LeftButton);
        AppLocalizations::setCurrent(QLocale(language));
        QCoreApplication::processEvents();
        const QStringList shown {page->backBar()->titleLabel()->text(), form->leftLabel()->text(),
            form->backButton()->text(), form->okButton()->text()};
        // The first four texts are read in the choosing state. The fifth, the list's title, has to
        // wait until "Back" is pressed, because during the choice the title is the name of the
        // promotion.
        QCOMPARE(shown, texts.mid(0, 4));
        QTest::mouseClick(form->backButton(), Qt::LeftButton);
        QCOMPARE(form->titleLabel()->text(), texts.at(4));
    }

    // --- pictures -----------------------------------------------------------------

    void initials_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("initials");
        // The first letters of at most three words are used, so "wrap" is left out. A single word
        // gives its first two letters instead, or one if it has no more. Surplus blanks do not
        // count as words.
        QTest::newRow("four words") << u"grilled chicken salad wrap"_s << u"GCS"_s;
        QTest::newRow("one word") << u"pizza"_s << u"PI"_s;
        QTest::newRow("short word") << u"tea x"_s << u"TX"_s;
        QTest::newRow("one letter") << u"x"_s << u"X"_s;
        QTest::newRow("extra blanks") << u"  ice   tea "_s << u"IT"_s;
        QTest::newRow("empty") << QString() << QString();
    }
    void initials()
    {
        QFETCH(QString, name);
        QTEST(MenuItemImage::initials(name), "initials");
        // No restaurant provider is needed as long as no picture name is given. A name without any
        // letters to show falls back to the icon.
        MenuItemImage image(nullptr, {.name = name});
        QCOMPARE(image.shown(),
            name.trimmed().isEmpty() ? MenuItemImage::Shown::icon : MenuItemImage::Shown::initials);
    }

    void pictureFromCacheOrServer()
    {
        openRestaurant({entry(u"c1"_s, kRoot, u"Food"_s, 0)});
        // The directory is an optional value, and it is set once the restaurant has been opened.
        // The pictures are looked up there.
        const QString directory = *_tree->restaurant().appDir();
        QVERIFY(!directory.isEmpty());
        // The synchronisation caches the stand-in's picture under its name.
        PosMenu cake = entry(u"id 1"_s, u"c1"_s, u"Cheesecake"_s, 5);
        cake.filePdf = u"cheesecake.png"_s;
        runTask(SyncProvider::saveMenuPictures({cake}));
        // The copy on disk is named after the picture with the size put in front. The server is
        // asked for a file of the same name.
        QVERIFY(QFile::exists(QDir(directory).filePath(u"360_360_cheesecake.png"_s)));
        MenuItemImage cached(
            &_tree->restaurant(), {.menuId = cake.id, .filePdf = cake.filePdf, .name = cake.name});
        // Read from the copy on disk off the GUI thread.
        QTRY_COMPARE(cached.shown(), MenuItemImage::Shown::cached);

        // Not cached: fetched from the direct host, the id as one encoded segment.
        _hosts->direct().clearRequests();
        MenuItemImage fetched(
            &_tree->restaurant(), {.menuId = cake.id, .filePdf = u"croquettes.png"_s, .name = cake.name});
        // The picture starts to load at once when it is built. The spy can still be attached
        // afterwards, because the answer arrives only when events are processed.
        QCOMPARE(fetched.shown(), MenuItemImage::Shown::loading);
        QSignalSpy settled(&fetched, &MenuItemImage::settled);
        QVERIFY(settled.wait(5000));
        QCOMPARE(fetched.shown(), MenuItemImage::Shown::fetched);
        QStringList targets;
        // The blank in the id has to arrive encoded as %20, within one path segment. The full
        // target is compared, so an id cut off at the blank would be noticed.
        for (const auto &request : _hosts->direct().requests())
            targets.append(request.target);
        QVERIFY2(targets.contains(u"/auth/menu/id%201/i/360_360_croquettes.png"_s),
            qPrintable(targets.join(u' ')));

        // Neither cached nor served: the generic icon.
        MenuItemImage missing(
            &_tree->restaurant(), {.menuId = u"m9"_s, .filePdf = u"nothing.png"_s, .name = u"Tart"_s});
        QSignalSpy missed(&missing, &MenuItemImage::settled);
        QVERIFY(missed.wait(5000));
        QCOMPARE(missing.shown(), MenuItemImage::Shown::icon);
    }

    // A picture from outside is decoded within its bound: its size is read
    // from its header first; one larger than shown is decoded down to it;
    // one of more pixels than the bound (a few kilobytes that decode to
    // 120 MB) is refused before a pixel is decoded.
    void picturesAreDecodedWithinTheirBound_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QSize>("decoded"); // invalid: refused
        QTest::newRow("small, kept") << pngOf(100, 80) << QSize(100, 80);
        QTest::newRow("larger than shown, decoded down") << pngOf(3000, 1500) << QSize(720, 360);
        // 5600 by 5600 are 31,360,000 pixels, at four bytes each about 125 million bytes. The
        // header tells the truth here, in contrast to the next row, where 16 real pixels claim to
        // be 100000 by 100000.
        QTest::newRow("decompression bomb") << pngOf(5600, 5600) << QSize();
        QTest::newRow("header past every bound") << pngOf(4, 4, QSize(100000, 100000)) << QSize();
        QTest::newRow("not a picture") << QByteArray("<html>Not found</html>") << QSize();
    }
    void picturesAreDecodedWithinTheirBound()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QSize, decoded);
        // Created just before the decoding, so the measured rise leaves out the building of the
        // test picture, which needs a large buffer of its own.
        const test::PeakMemory memory;
        // The second argument is the largest size at which a picture is shown. The picture of 3000
        // by 1500 is brought down to 720 by 360, keeping its proportion of two to one.
        const QImage image = runTask(PictureDecode::fromData(bytes, MenuItemImage::kLargestShown));
        if (decoded.isValid())
            QCOMPARE(image.size(), decoded);
        else
            QVERIFY(image.isNull());
        QVERIFY2(memory.riseMb() < test::memoryBoundMb(40), qPrintable(QString::number(memory.riseMb())));
    }

    // A decompression bomb as a menu picture, fetched or as the copy on
    // disk, ends as the generic icon with bounded memory.
    void aPictureBombEndsAsTheIcon_data()
    {
        QTest::addColumn<bool>("onDisk");
        QTest::newRow("fetched") << false;
        QTest::newRow("copy on disk") << true;
    }
    void aPictureBombEndsAsTheIcon()
    {
        QFETCH(bool, onDisk);
        openRestaurant({entry(u"c1"_s, kRoot, u"Food"_s, 0)});
        const QString name = onDisk ? u"bomb-kept.png"_s : u"bomb.png"_s;
        const QByteArray bomb = pngOf(5600, 5600);
        if (onDisk) {
            // The file is placed where a synchronised picture would lie and under the name it
            // would have, so it is found as the cached copy and no request is needed.
            QFile copy(QDir(*_tree->restaurant().appDir()).filePath(MenuPictureFetch::cachedName(name)));
            QVERIFY(copy.open(QIODevice::WriteOnly));
            QCOMPARE(copy.write(bomb), bomb.size());
        } else {
            // The server answers with success and an image type, so nothing but the picture's size
            // can lead to the refusal.
            _hosts->direct().setFault(u"/auth/menu/m7/i/"_s + MenuPictureFetch::cachedName(name),
                standin::Fault::answer(200, bomb, "image/png"));
        }
        const test::PeakMemory memory;
        MenuItemImage image(&_tree->restaurant(), {.menuId = u"m7"_s, .filePdf = name, .name = u"Tart"_s});
        QSignalSpy settled(&image, &MenuItemImage::settled);
        // Waits longer than the other picture tests do. The signal must also come when the picture
        // is refused, or the image would stay in its loading state.
        QVERIFY(settled.wait(30000));
        QCOMPARE(image.shown(), MenuItemImage::Shown::icon);
        QVERIFY2(memory.riseMb() < test::memoryBoundMb(60), qPrintable(QString::number(memory.riseMb())));
    }

    void pictureNameMustBeAPlainBaseName()
    {
        openRestaurant({entry(u"c1"_s, kRoot, u"Food"_s, 0)});
        _hosts->direct().clearRequests();
        MenuItemImage image(
            &_tree->restaurant(), {.menuId = u"m1"_s, .filePdf = u"../quelby.db"_s, .name = u"Tart"_s});
        QCOMPARE(image.shown(), MenuItemImage::Shown::icon);
        // The fetch itself refuses a name with a path separator, independently of the check in the
        // image widget. The request log must still be empty after both attempts, so neither name
        // has reached the server.
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, runTask(MenuPictureFetch::fetch(u"m1"_s, u"a/b.png"_s)));
        QCOMPARE(_hosts->direct().requests().size(), 0);
        // Without a known directory: the waiting picture.
        MenuItemImage waiting(nullptr, {.menuId = u"m1"_s, .filePdf = u"cake.png"_s, .name = u"Tart"_s});
        QCOMPARE(waiting.shown(), MenuItemImage::Shown::waiting);
    }

    // --- about ----------------------------------------------------------------------

    void aboutTexts_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("heading");
        QTest::addColumn<QString>("company");
        QTest::addColumn<QString>("taxLabel");
        QTest::addColumn<QString>("deviceLabel");
        QTest::newRow("en") << u"en"_s << u"Entidad desarrolladora del software de facturación:"_s
                            << u"TECNOLOGIAS QUELBY SL"_s << u"NIF:"_s << u"Device ID:"_s;
        QTest::newRow("es") << u"es"_s << u"Entidad desarrolladora del software de facturación:"_s
                            << u"TECNOLOGIAS QUELBY SL"_s << u"NIF:"_s << u"ID del dispositivo:"_s;
        QTest::newRow("it") << u"it"_s << u"Entità sviluppatrice del software di fatturazione:"_s
                            << u"TECNOLOGIE QUELBY SL"_s << u"P.IVA:"_s << u"ID Dispositivo:"_s;
    }
    void aboutTexts()
    {
        QFETCH(QString, language);
        // Built in English and switched afterwards, so the labels have to be translated on the
        // existing widget.
        AboutInfo info(true);
        AppLocalizations::setCurrent(QLocale(language));
        QCoreApplication::processEvents();
        QTEST(info.heading()->text(), "heading");
        // The rows are pairs of label and value in a fixed order, and the indexes here depend on
        // it: the company comes first, then the tax number, the version at index 3 and the device
        // at index 4.
        QTEST(info.rows()[0].second->text(), "company");
        QTEST(info.rows()[1].first->text(), "taxLabel");
        QTEST(info.rows()[4].first->text(), "deviceLabel");
        QCOMPARE(info.rows()[3].second->text(), u"1.0.83"_s);
        // Before any session the device row is empty.
        QCOMPARE(info.rows()[4].second->text(), QString());
    }
};

// Supplies main with an application object and runs the private slots as tests, with init and
// cleanup around each data row. The moc file has to be included after it because the test class is
// declared in this source file and not in a header.
QTEST_MAIN(TestMenuScreen)
#include "tst_menu_screen.moc"
