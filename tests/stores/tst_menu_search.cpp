// The menu as the restaurant cache builds it (tree, index, stations, filters,
// dictionary categories), the two menu searches, the table and area lists and
// the server's table list.
#include "db/db.h"
#include "helpers/exceptions.h"
#include "providers/restaurant_provider.h"
#include "restaurant_fixture.h"
#include "run_task.h"
#include "test_db_env.h"

#include <QTest>

#include <memory>

using namespace quelby;
using namespace quelby::test;
using namespace Qt::StringLiterals;

namespace {

// Text form of the root parent id. row() stores it for entries without a parent, and the tests
// look up the top level of menu() under the same text, so both sides must use this constant.
const QString kRoot = RestaurantProvider::kMenuRoot.toString();

// A pos_menu row in short form. Entries are filled by position, so a new member belongs at the end
// with a default; inserting one earlier would silently shift the values of the rows in fillMenu().
struct Entry
{
    const char *id;
    const char *parent;
    const char *name;
    qint64 num = 0;
    qint64 category = 0; // dictionary category
    bool option = false;
    bool delivery = false;
    const char *plu = "";
    qint64 station = 0;
    const char *restaurant = "r1";
};

// Turns an Entry into a database row. Names go through fromUtf8 because some have accented
// letters, while ids and PLU codes are plain Latin-1. A null parent becomes kRoot, which is how an
// entry is made a top-level category.
Row row(const Entry &e)
{
    return {{u"id"_s, QString::fromLatin1(e.id)}, {u"restaurant_id"_s, QString::fromLatin1(e.restaurant)},
        {u"parent_id"_s, e.parent ? QString::fromLatin1(e.parent) : kRoot},
        {u"name"_s, QString::fromUtf8(e.name)}, {u"num"_s, e.num}, {u"dictionary_category_id"_s, e.category},
        {u"is_option"_s, e.option ? 1 : 0}, {u"delivery"_s, e.delivery ? 1 : 0},
        {u"plu"_s, QString::fromLatin1(e.plu)}, {u"station_id"_s, e.station}};
}

// r1: two categories (Drinks offered for delivery, Food not), their products,
// options, a product below a product, and an entry whose parent is missing.
void fillMenu()
{
    // The list order differs from the num order on purpose of the checks: drinks (num 2) stands
    // before food (num 1), and drinks2 stands after its own child. A cache that kept the insertion
    // order would fail menuTree().
    const QList<Entry> entries {
        {"drinks", nullptr, "Drinks", 2, 0, false, true, "", 3},
        {"food", nullptr, "Food", 1, 0, false, false, "", 4},
        {"cola", "drinks", "Cola", 1, 5, false, true},
        {"zero", "drinks", "Cola Zero", 2, 5, false, true, "111"},
        {"juice", "drinks", "Orange juice", 3, 9},
        {"pizza", "food", "Pizza cola", 1, 0, false, true, "222"},
        {"zumo", "food", "Zumo", 2, 0, false, false, "666"},
        {"ice", "zero", "Extra ice", 1, 0, true, true, "333"},
        {"lemon", "cola", "Lemon", 1, 0, true, false, "666"},
        {"mini", "zero", "Cola mini", 2, 0, false, true, "444"},
        {"ghost", "gone", "Ghost cola", 1},
        {"cafe", "drinks", "café", 4},
        {"creme", "food", "Crème brûlée", 3},
        {"other", "drinks2", "Cola", 1, 0, false, true, "111", 0, "r2"},
        {"drinks2", nullptr, "Drinks", 1, 0, false, true, "", 0, "r2"},
    };
    QList<Row> rows;
    for (const Entry &entry : entries)
        rows.append(row(entry));
    insertRows(u"pos_menu"_s, rows);
    // Category 9 is inserted before 5, and no menu entry uses 77, so the tests can see both the
    // order of the result and that unused categories are dropped.
    insertRows(u"pos_dictionary_category"_s,
        {{{u"id"_s, 9}, {u"name"_s, u"Syrups"_s}}, {{u"id"_s, 5}, {u"name"_s, u"Ice"_s}},
            {{u"id"_s, 77}, {u"name"_s, u"Unused"_s}}});
    // Option categories are switched on for r1 and off for r2, which gives the category tests one
    // restaurant of each kind.
    insertRows(u"pos_config"_s,
        {{{u"id"_s, u"c1"_s}, {u"restaurant_id"_s, u"r1"_s}, {u"use_option_categories"_s, 1}},
            {{u"id"_s, u"c2"_s}, {u"restaurant_id"_s, u"r2"_s}, {u"use_option_categories"_s, 0}}});
}

void fillFilters()
{
    // The filter with the higher num comes first, both in the list and by id. The first filter by
    // num is therefore 12, and picking by id or by insertion would give 11 instead.
    insertRows(u"pos_menu_filter"_s,
        {{{u"id"_s, 11}, {u"restaurant_id"_s, u"r1"_s}, {u"num"_s, 2}, {u"name"_s, u"Cold"_s}},
            {{u"id"_s, 12}, {u"restaurant_id"_s, u"r1"_s}, {u"num"_s, 1}, {u"name"_s, u"Hot"_s}}});
}

// Keeps the order of the entries, so every comparison made with it checks the sorting as well as
// the content.
QStringList menuIds(const QList<PosMenu> &entries)
{
    QStringList out;
    for (const PosMenu &entry : entries)
        out.append(entry.id);
    return out;
}

// Sorts the ids, so the table and area tests check which records come back and leave their order
// open. It works for any record type with a string id.
template <class T> QStringList tableIds(const QList<T> &records)
{
    QStringList out;
    for (const T &record : records)
        out.append(record.id);
    out.sort();
    return out;
}

// Stands in for the server. The restaurant id goes into each table name, so a test can tell which
// restaurant a load was made for. The counter is held by pointer and must outlive the task.
QCoro::Task<QList<TableInfo>> listServerTables(QString restaurantId, int *calls)
{
    ++*calls;
    TableInfo one;
    one.id = u"s1"_s;
    one.name = restaurantId + u" one"_s;
    TableInfo two;
    two.id = u"s2"_s;
    two.name = restaurantId + u" two"_s;
    co_return QList<TableInfo> {one, two};
}

QCoro::Task<QList<TableInfo>> failingServer(QString)
{
    throw NetworkException(500, u"timeout"_s, u"connection_error"_s);
    // Never reached, but the co_return is what makes this function a coroutine. Without it the
    // exception would leave the plain call itself instead of coming out of the awaited task.
    co_return QList<TableInfo> {};
}

} // namespace

// Each test runs against its own database and provider. Tests of the cached menu add their extra
// rows first and then call loaded(); the search tests call static functions that get the
// restaurant id as an argument and need no session.
class TestMenuSearch : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<TestDbEnv> _env;
    std::unique_ptr<RestaurantProvider> _provider;

    // Starts the session and drains the loads before handing out the provider, because callers
    // read the cache straight away. Rows inserted or deleted after this call are not part of what
    // the tests read.
    RestaurantProvider &loaded(const QString &restaurant)
    {
        _provider->setSession(sessionFor(restaurant));
        drainLoads();
        return *_provider;
    }

private slots:
    void init()
    {
        // The environment has to exist before fillMenu(), which already writes to its tables.
        _env = std::make_unique<TestDbEnv>();
        fillMenu();
        for (const QString &id : {u"r1"_s, u"r2"_s}) {
            PosRestaurant restaurant;
            restaurant.id = id;
            insertRows(u"pos_restaurant"_s, {restaurant.toJsonDB()});
        }
        // Created once the menu and restaurant rows are in place, and without a session, so
        // serverTables() can look at the state before a restaurant is loaded.
        _provider = std::make_unique<RestaurantProvider>();
    }
    void cleanup()
    {
        // The reverse of init(): pending loads finish while the provider and the database still
        // exist, then the provider goes, then the database it reads.
        drainLoads();
        _provider.reset();
        _env.reset();
    }

    void menuTree()
    {
        fillFilters();
        RestaurantProvider &p = loaded(u"r1"_s);
        const auto &menu = p.menu();
        // Sorted by num: food has 1 and drinks has 2.
        QCOMPARE(menuIds(menu.value(kRoot)), (QStringList {u"food"_s, u"drinks"_s}));
        QCOMPARE(
            menuIds(menu.value(u"drinks"_s)), (QStringList {u"cola"_s, u"zero"_s, u"juice"_s, u"cafe"_s}));
        // Options and products below the same product share one list; ice is an option and mini is
        // not.
        QCOMPARE(menuIds(menu.value(u"zero"_s)), (QStringList {u"ice"_s, u"mini"_s}));
        // An entry whose parent is missing stays in the tree under the id of that parent, so it is
        // reachable by key though no path from the root leads to it.
        QCOMPARE(menuIds(menu.value(u"gone"_s)), QStringList {u"ghost"_s});
        // Stations are collected from the top-level categories only, here 3 and 4; the products
        // have station 0.
        QCOMPARE(p.categoryStations(), (QHash<QString, qint64> {{u"drinks"_s, 3}, {u"food"_s, 4}}));

        QStringList indexed = RestaurantProvider::menuMap().keys();
        indexed.sort();
        // The index holds products and options, including ghost, but neither the top-level
        // categories nor entries of r2. The keys are sorted first so that the check does not
        // depend on the order of the map.
        QCOMPARE(indexed,
            (QStringList {u"cafe"_s, u"cola"_s, u"creme"_s, u"ghost"_s, u"ice"_s, u"juice"_s, u"lemon"_s,
                u"mini"_s, u"pizza"_s, u"zero"_s, u"zumo"_s}));
        QCOMPARE(p.dictionaryCategories().keys(), (QList<qint64> {5, 9}));
        QCOMPARE(p.menuFilters().size(), 2);
        QCOMPARE(p.menuFilters().first().id, qint64(12));
        // Nothing was selected before the load, so the first filter by num became the selected
        // one.
        QCOMPARE(p.filterId(), qint64(12));
    }

    void menuWithoutCategories()
    {
        // Without its only category, r2 keeps just the entry "other", whose parent is now missing.
        // The tree then has no root key at all, while the index still holds the entry.
        runTask(DB::rawDelete(u"DELETE FROM pos_menu WHERE id = 'drinks2'"_s));
        RestaurantProvider &p = loaded(u"r2"_s);
        QVERIFY(!p.menu().contains(kRoot));
        QVERIFY(p.categoryStations().isEmpty());
        QVERIFY(p.dictionaryCategories().isEmpty());
        QCOMPARE(RestaurantProvider::menuMap().keys(), QStringList {u"other"_s});
    }

    void filterSelection_data()
    {
        QTest::addColumn<bool>("withFilters");
        QTest::addColumn<qint64>("selected");
        QTest::addColumn<qint64>("expected");

        // A selection of 11 is reset to 0 when the restaurant has no filters.
        QTest::newRow("no filters") << false << qint64(11) << qint64(0);
        QTest::newRow("none selected") << true << qint64(0) << qint64(12);
        QTest::newRow("selected one stays") << true << qint64(11) << qint64(11);
        // A filter the restaurant no longer has would leave the menu's top
        // level empty: the first one is chosen instead.
        QTest::newRow("vanished one falls back") << true << qint64(99) << qint64(12);
    }

    void filterSelection()
    {
        QFETCH(bool, withFilters);
        QFETCH(qint64, selected);
        QFETCH(qint64, expected);

        if (withFilters)
            fillFilters();
        // Set before the session starts, because it is the load that checks the selection against
        // the filters of the restaurant.
        _provider->setFilterId(selected);
        QCOMPARE(loaded(u"r1"_s).filterId(), expected);
    }

    void firstCategory_data()
    {
        QTest::addColumn<QString>("restaurant");
        QTest::addColumn<QString>("parent");
        QTest::addColumn<qint64>("expected"); // -1: none

        // The entry without a category is cafe. One such product under the parent is enough for
        // the result to be none, though its siblings have categories.
        QTest::newRow("categories 5, 5, 9 and one without") << u"r1"_s << u"drinks"_s << qint64(-1);
        QTest::newRow("no entries") << u"r1"_s << u"nothing"_s << qint64(-1);
        QTest::newRow("option categories off") << u"r2"_s << u"drinks"_s << qint64(-1);
        // Not a real parent id but a mark for the test body, which deletes cafe and then asks for
        // drinks. That leaves categories 5, 5 and 9, so the answer is 5.
        QTest::newRow("first of several") << u"r1"_s << u"drinks-no-cafe"_s << qint64(5);
        // The only child of cola is lemon, an option, so no product is left to give a category.
        QTest::newRow("options only count when not options") << u"r1"_s << u"cola"_s << qint64(-1);
    }

    void firstCategory()
    {
        // QFETCH makes local copies, so the parent can be replaced below without changing the data
        // row.
        QFETCH(QString, restaurant);
        QFETCH(QString, parent);
        QFETCH(qint64, expected);

        if (parent == u"drinks-no-cafe"_s) {
            runTask(DB::rawDelete(u"DELETE FROM pos_menu WHERE id = 'cafe'"_s));
            parent = u"drinks"_s;
        }
        RestaurantProvider &p = loaded(restaurant);
        // The r2 session reads r2's menu; the r1 categories are looked up on it.
        const std::optional<qint64> found = p.getFirstCategoryId(parent);
        // No category in the test data is negative, so -1 can stand for "none" without hiding a
        // real id.
        QCOMPARE(found.value_or(-1), expected);
    }

    void searchMenu_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<bool>("delivery");
        QTest::addColumn<QStringList>("expected");

        QTest::newRow("empty") << u""_s << false << QStringList {};
        // The results come in name order with capitals before small letters, which puts "café"
        // after "Zumo". Missing are the options ice and lemon, mini below a product, and ghost,
        // whose parent does not exist.
        QTest::newRow("only spaces: every product under a category")
            << u"   "_s << false
            << QStringList {u"cola"_s, u"zero"_s, u"creme"_s, u"juice"_s, u"pizza"_s, u"zumo"_s, u"cafe"_s};
        // "Cola mini" and "Ghost cola" contain the word too, but neither sits directly under a
        // category. The "Cola" of r2 belongs to another restaurant.
        QTest::newRow("one word, any case")
            << u"cOLa"_s << false << QStringList {u"cola"_s, u"zero"_s, u"pizza"_s};
        // The words may come in any order: "zero cola" finds "Cola Zero".
        QTest::newRow("every word") << u"zero cola"_s << false << QStringList {u"zero"_s};
        QTest::newRow("double space") << u"cola  zero"_s << false << QStringList {u"zero"_s};
        // "ice" is found inside "Orange juice", while "Extra ice" is left out because it is an
        // option.
        QTest::newRow("part of a word") << u"ice"_s << false << QStringList {u"juice"_s};
        // Pizza is itself offered for delivery, but its category food is not, so it drops out.
        QTest::newRow("delivery drops product or category not offered")
            << u"cola"_s << true << QStringList {u"cola"_s, u"zero"_s};
        // The other way round: drinks is offered for delivery and the juice is not.
        QTest::newRow("delivery, not offered") << u"juice"_s << true << QStringList {};
        QTest::newRow("nothing") << u"tea"_s << false << QStringList {};
        // Accented letters meet in any case, typed as one letter or with a
        // combining mark; a letter without its accent is another letter.
        QTest::newRow("accented letter") << u"café"_s << false << QStringList {u"cafe"_s};
        QTest::newRow("accented letter in capitals") << u"CAFÉ"_s << false << QStringList {u"cafe"_s};
        QTest::newRow("unaccented part") << u"CAF"_s << false << QStringList {u"cafe"_s};
        QTest::newRow("a dish with accents, as written") << u"crème"_s << false << QStringList {u"creme"_s};
        QTest::newRow("a dish with accents, in capitals")
            << u"CRÈME BRÛLÉE"_s << false << QStringList {u"creme"_s};
        QTest::newRow("an accent typed as a combining mark")
            << u"cre\u0300me"_s << false << QStringList {u"creme"_s};
        QTest::newRow("a dish without its accents") << u"creme"_s << false << QStringList {};
        QTest::newRow("quote in the words") << u"o'clock"_s << false << QStringList {};
        // Typed "%" and "_" are letters to find, not wildcards.
        QTest::newRow("a typed percent sign") << u"%"_s << false << QStringList {};
        // Read as a pattern, "c_la" would match "Cola", "Cola Zero" and "Pizza cola"; read as text
        // it matches nothing.
        QTest::newRow("a typed underscore") << u"c_la"_s << false << QStringList {};
    }

    void searchMenu()
    {
        QFETCH(QString, query);
        QFETCH(bool, delivery);
        QFETCH(QStringList, expected);

        const QList<PosMenu> found = runTask(RestaurantProvider::searchMenu(query, u"r1"_s, delivery));
        QCOMPARE(menuIds(found), expected);
    }

    void searchMenuByPlu_data()
    {
        QTest::addColumn<QString>("plu");
        QTest::addColumn<QString>("restaurant");
        QTest::addColumn<bool>("delivery");
        QTest::addColumn<QString>("expected");

        // The same PLU exists in r2 as well, so this row and the one for the other restaurant show
        // that the search stays within the given restaurant.
        QTest::newRow("product") << u"111"_s << u"r1"_s << false << u"zero"_s;
        QTest::newRow("option under a product") << u"333"_s << u"r1"_s << false << u"ice"_s;
        // Mini sits below the product zero like ice does, but it is not an option, so its PLU is
        // not found.
        QTest::newRow("product below a product") << u"444"_s << u"r1"_s << false << QString();
        QTest::newRow("delivery, category not offered") << u"222"_s << u"r1"_s << true << QString();
        QTest::newRow("not for delivery") << u"222"_s << u"r1"_s << false << u"pizza"_s;
        // Lemon and Zumo share PLU 666. Zumo is inserted first, yet Lemon wins by name.
        QTest::newRow("first by name") << u"666"_s << u"r1"_s << false << u"lemon"_s;
        QTest::newRow("other restaurant") << u"111"_s << u"r2"_s << false << u"other"_s;
        // Most test entries have an empty PLU, so an empty search must give nothing rather than
        // the first of them.
        QTest::newRow("empty") << u""_s << u"r1"_s << false << QString();
        QTest::newRow("unknown") << u"999"_s << u"r1"_s << false << QString();
    }

    void searchMenuByPlu()
    {
        QFETCH(QString, plu);
        QFETCH(QString, restaurant);
        QFETCH(bool, delivery);
        QFETCH(QString, expected);

        const std::optional<PosMenu> found
            = runTask(RestaurantProvider::searchMenuByPlu(plu, restaurant, delivery));
        QCOMPARE(found ? found->id : QString(), expected);
    }

    void tableAndAreaLists()
    {
        // t1 and t3 share area a1 in different restaurants, so a query that checked only the area
        // would return both.
        insertRows(u"pos_table"_s,
            {{{u"id"_s, u"t1"_s}, {u"restaurant_id"_s, u"r1"_s}, {u"area_id"_s, u"a1"_s}},
                {{u"id"_s, u"t2"_s}, {u"restaurant_id"_s, u"r1"_s}, {u"area_id"_s, u"a2"_s}},
                {{u"id"_s, u"t3"_s}, {u"restaurant_id"_s, u"r2"_s}, {u"area_id"_s, u"a1"_s}}});
        insertRows(u"pos_area"_s,
            {{{u"id"_s, u"a1"_s}, {u"restaurant_id"_s, u"r1"_s}},
                {{u"id"_s, u"a2"_s}, {u"restaurant_id"_s, u"r1"_s}},
                {{u"id"_s, u"a3"_s}, {u"restaurant_id"_s, u"r2"_s}}});

        // An empty area id means the tables of all areas of the restaurant.
        QCOMPARE(tableIds(runTask(RestaurantProvider::getTableList(u"r1"_s, u""_s))),
            (QStringList {u"t1"_s, u"t2"_s}));
        QCOMPARE(
            tableIds(runTask(RestaurantProvider::getTableList(u"r1"_s, u"a1"_s))), QStringList {u"t1"_s});
        QCOMPARE(tableIds(runTask(RestaurantProvider::getTableList(u"r1"_s, u"a3"_s))), QStringList {});
        QCOMPARE(tableIds(runTask(RestaurantProvider::getAreaList(u"r2"_s))), QStringList {u"a3"_s});
    }

    void serverTables()
    {
        RestaurantProvider &p = *_provider;
        int calls = 0;
        // The lambda only passes the call on and is no coroutine itself, so the running task
        // depends on the counter and on its own copy of the id, not on the captures of the lambda.
        p.setTableSource([&calls](QString restaurantId) { return listServerTables(restaurantId, &calls); });

        // Before a restaurant is loaded: an empty map, without a call.
        QVERIFY(runTask(p.loadTablesApi()).isEmpty());
        QCOMPARE(calls, 0);
        QVERIFY(!p.tablesApi());

        loaded(u"r1"_s);
        const QMap<QString, TableInfo> tables = runTask(p.loadTablesApi());
        QCOMPARE(calls, 1);
        // The map is keyed by table id, and exactly one call to the server was made for it.
        QCOMPARE(tables.keys(), (QStringList {u"s1"_s, u"s2"_s}));
        QCOMPARE(tables.value(u"s2"_s).name, u"r1 two"_s);
        QCOMPARE(p.tablesApi(), tables);

        // A failure reaches the caller and keeps the last list.
        p.setTableSource(&failingServer);
        QVERIFY_THROWS_EXCEPTION(NetworkException, runTask(p.loadTablesApi()));
        QCOMPARE(p.tablesApi(), tables);

        // Signed in to another restaurant: the former list is gone, and the
        // next load is of the new restaurant.
        p.setTableSource([&calls](QString restaurantId) { return listServerTables(restaurantId, &calls); });
        loaded(u"r2"_s);
        // Changing the restaurant clears the list by itself, before any new load is asked for.
        QVERIFY(!p.tablesApi());
        QCOMPARE(runTask(p.loadTablesApi()).value(u"s2"_s).name, u"r2 two"_s);
        QCOMPARE(p.tablesApi()->value(u"s2"_s).name, u"r2 two"_s);
    }
};

QTEST_GUILESS_MAIN(TestMenuSearch)
#include "tst_menu_search.moc"
