// Menu entries, filters and option categories: both forms, localised names,
// the price text of a tile and the order line made from a product.
#include "models/pos_dictionary_category.h"
#include "models/pos_menu.h"
#include "models/pos_menu_filter.h"
#include "record_checks.h"

#include <QTest>

#include <cmath>

using namespace quelby;
using namespace quelby::test;
using namespace Qt::StringLiterals;

namespace {

// Checks how menu entries, filters and option categories are read and written, and how a product
// becomes an order line with the right price, name and taxes. PosMenu tests that need a filled
// entry start from requiredMenu() and change only what the case is about. The line builder is
// tested in three steps: a table of cases using the local Line type, one case with the default
// PosOrderItem, and a sweep over prices and weights that checks rounding to cents.
const QString kMenuColumns
    = u"id restaurant_id parent_id plu num name description name_es description_es name_fr description_fr "
      "name_eu description_eu name_it description_it name_pt description_pt product_type price disabled "
      "delivery "
      "allergens exclude_loyalty with_option option_name option_name_es option_name_fr option_name_eu "
      "option_name_it option_name_pt is_option color file_pdf is_pdf additions_limit is_product tax_id "
      "tax_data "
      "station_id filter_id dictionary_category_id multicomponent is_weight is_custom_price"_s;

// Columns that must hold 0 or 1 in the row. A new flag belongs both here and in the column list
// above, or its stored value goes unchecked.
const char *const kMenuFlags[] = {"disabled", "delivery", "exclude_loyalty", "with_option", "is_option",
    "is_pdf", "is_product", "multicomponent", "is_weight", "is_custom_price"};

// An entry that fromJson accepts with the optional keys left out: no flags, no allergens or taxes,
// no Italian or Portuguese texts and no dictionary category. Basque is the only language with a
// name of its own, which the tests of name fallback rely on.
JsonObject requiredMenu()
{
    return jsonOf(
        "{\"id\":\"m1\",\"restaurant_id\":\"r1\",\"parent_id\":\"00000000-0000-0000-0000-000000000000\","
        "\"plu\":\"100\",\"num\":1,\"name\":\"Pizza\",\"description\":\"\",\"name_es\":\"\","
        "\"description_es\":\"\",\"name_fr\":\"\",\"description_fr\":\"\",\"name_eu\":\"Pizza EU\","
        "\"description_eu\":\"\",\"product_type\":1,\"price\":10,\"option_name\":\"Size\","
        "\"option_name_es\":\"\",\"option_name_fr\":\"\",\"option_name_eu\":\"\",\"color\":\"red\","
        "\"file_pdf\":\"\",\"additions_limit\":3,\"tax_id\":\"t1\",\"station_id\":2,\"filter_id\":4}");
}

PosTaxData menuTax(qint64 id, double percent)
{
    PosTaxData t;
    t.id = id;
    // The number is inserted in its shortest form, so 10 gives "IVA 10" and 21 gives "IVA 21".
    t.name = u"IVA %1"_s.arg(percent);
    t.taxType = TaxType::valueAdded;
    t.percent = percent;
    return t;
}

// The members of an order line that a menu entry fills.
struct Line
{
    // These members have the same names as those checked on PosOrderItem in
    // generateItemMakesAnOrderLine, which lets one template serve both types.
    QString menuId;
    QString name;
    // The amount for the whole line: 250 g at 25.00 per 100 g gives 62.5 here, not 25.
    double price = 0;
    qint64 quantity = 0;
    qint64 split = 0;
    QString menuParentId;
    // The id of the chosen option; empty when the product is sold without one.
    QString menuSubId;
    // Stays 0 when the product isn't sold by weight, even if a weight was passed in.
    qint64 weight = 0;
    QList<PosTaxData> taxData;
};

} // namespace

class TestPosMenu : public QObject
{
    Q_OBJECT
private slots:
    // Absent texts read as empty, absent numbers as 0, absent flags as false and absent lists as
    // empty, none of them causing an error.
    void absentOptionalKeys()
    {
        const PosMenu m = PosMenu::fromJson(requiredMenu());
        QCOMPARE(m.nameIt, QString());
        QCOMPARE(m.optionNamePt, QString());
        QCOMPARE(m.dictionaryCategoryId, 0);
        QCOMPARE(m.price, 10.0);
        QVERIFY(!m.multicomponent && !m.isWeight && !m.isCustomPrice);
        QVERIFY(m.allergens.isEmpty());
        QVERIFY(m.taxData.isEmpty());

        JsonObject o = requiredMenu();
        // A flag may arrive as the number 1 and must then read as true.
        o.insert(u"is_weight"_s, 1);
        QVERIFY(PosMenu::fromJson(o).isWeight);
    }

    void badEntriesFail_data()
    {
        QTest::addColumn<QString>("key");
        // Holds raw JSON text, so a row can supply a value of the wrong type as easily as a
        // missing one.
        QTest::addColumn<QByteArray>("value"); // empty: the key removed
        QTest::newRow("color missing") << u"color"_s << QByteArray();
        QTest::newRow("option_name_eu missing") << u"option_name_eu"_s << QByteArray();
        QTest::newRow("filter_id missing") << u"filter_id"_s << QByteArray();
        QTest::newRow("price as text") << u"price"_s << QByteArray("\"10\"");
        // Integer keys refuse 1.0 although it is whole, while price accepts the integer 10 in
        // requiredMenu().
        QTest::newRow("num as real") << u"num"_s << QByteArray("1.0");
        // One bad element is enough to reject the whole list, and with it the entry.
        QTest::newRow("allergen not text") << u"allergens"_s << QByteArray("[\"gluten\",1]");
        QTest::newRow("tax without percent")
            << u"tax_data"_s << QByteArray("[{\"id\":1,\"name\":\"IVA\",\"tax_type\":2}]");
        QTest::newRow("tax type unknown")
            << u"tax_data"_s << QByteArray("[{\"id\":1,\"name\":\"IVA\",\"tax_type\":0,\"percent\":10}]");
    }
    void badEntriesFail()
    {
        QFETCH(QString, key);
        QFETCH(QByteArray, value);
        QVERIFY_THROWS_EXCEPTION(ModelError, PosMenu::fromJson(withKey(requiredMenu(), key, value)));
    }

    // Fills in optional members first, since a round trip of defaults alone wouldn't notice a key
    // that is never written or read.
    void bothFormsRoundTrip()
    {
        PosMenu m = PosMenu::fromJson(requiredMenu());
        m.nameIt = u"Pizza IT"_s;
        m.descriptionPt = u"Massa"_s;
        m.price = 12.5;
        m.delivery = true;
        m.isProduct = true;
        m.isWeight = true;
        m.allergens = {u"gluten"_s, u"milk"_s};
        m.taxData = {menuTax(1, 10), menuTax(2, 21)};
        m.dictionaryCategoryId = 7;

        QCOMPARE(PosMenu::fromJson(throughText(m.toJson())), m);
        const Row row = m.toJsonDB();
        QVERIFY(rowHasColumns(row, kMenuColumns));
        // Lists are stored in one text column as compact JSON, without spaces after the commas.
        QCOMPARE(row.value(u"allergens"_s), QVariant(u"[\"gluten\",\"milk\"]"_s));
        QCOMPARE(row.value(u"is_weight"_s), QVariant(qint64(1)));
        QCOMPARE(row.value(u"disabled"_s), QVariant(qint64(0)));
        // Passes the key as the failure message, because the loop would otherwise not reveal which
        // flag was wrong.
        for (const char *key : kMenuFlags) {
            const QVariant v = row.value(QString::fromLatin1(key));
            QVERIFY2(v == QVariant(qint64(0)) || v == QVariant(qint64(1)), key);
        }
        QCOMPARE(PosMenu::fromJsonDB(row), m);
    }

    // Empty lists must be stored as "[]" rather than as empty text, and the nil parent id must
    // reach the row unchanged.
    void emptyListsInTheRow()
    {
        const PosMenu m = PosMenu::fromJson(requiredMenu());
        const Row row = m.toJsonDB();
        QCOMPARE(row.value(u"allergens"_s), QVariant(u"[]"_s));
        QCOMPARE(row.value(u"tax_data"_s), QVariant(u"[]"_s));
        QCOMPARE(row.value(u"parent_id"_s), QVariant(u"00000000-0000-0000-0000-000000000000"_s));
        QCOMPARE(PosMenu::fromJsonDB(row), m);
    }

    // A name in the requested language wins only if it is filled in; an empty one or an unknown
    // language code falls back to the plain name.
    void names_data()
    {
        QTest::addColumn<QString>("lang");
        QTest::addColumn<QString>("name");
        QTest::newRow("eu") << u"eu"_s << u"Pizza EU"_s;
        QTest::newRow("it empty") << u"it"_s << u"Pizza"_s;
        QTest::newRow("es empty") << u"es"_s << u"Pizza"_s;
        QTest::newRow("de unknown") << u"de"_s << u"Pizza"_s;
        QTest::newRow("en default") << u"en"_s << u"Pizza"_s;
    }
    void names()
    {
        QFETCH(QString, lang);
        QFETCH(QString, name);
        QCOMPARE(PosMenu::fromJson(requiredMenu()).getName(lang), name);
    }

    // Whole prices show no decimals. Others show at most two, with a single trailing zero dropped:
    // 10.10 becomes "10.1", and 12.001 becomes "12.0" because it isn't whole although its first
    // two decimals are zero.
    void truncatePrice_data()
    {
        QTest::addColumn<double>("price");
        QTest::addColumn<QString>("text");
        QTest::newRow("3.0") << 3.0 << u"3"_s;
        QTest::newRow("3.5") << 3.5 << u"3.5"_s;
        QTest::newRow("3.75") << 3.75 << u"3.75"_s;
        QTest::newRow("12.25") << 12.25 << u"12.25"_s;
        QTest::newRow("12.001") << 12.001 << u"12.0"_s;
        QTest::newRow("10.10") << 10.10 << u"10.1"_s;
        QTest::newRow("100") << 100.0 << u"100"_s;
        QTest::newRow("0") << 0.0 << u"0"_s;
    }
    void truncatePrice()
    {
        QFETCH(double, price);
        QFETCH(QString, text);
        PosMenu m;
        m.price = price;
        QCOMPARE(m.truncatePrice(), text);
    }

    // Columns come in three groups: five flags, then three inputs (product price, weight, custom
    // price), then the expected price, weight and name. The values in a row must follow that
    // order.
    void generateItem_data()
    {
        QTest::addColumn<bool>("weighed");
        QTest::addColumn<bool>("customPriced");
        QTest::addColumn<bool>("multicomponent");
        QTest::addColumn<bool>("withOption");
        QTest::addColumn<bool>("customPricedOption");
        QTest::addColumn<double>("productPrice");
        QTest::addColumn<qint64>("weight");
        QTest::addColumn<double>("customPrice");
        QTest::addColumn<double>("price");
        QTest::addColumn<qint64>("lineWeight");
        QTest::addColumn<QString>("name");

        QTest::newRow("plain product") << false << false << false << false << false << 10.0 << qint64(0)
                                       << 0.0 << 10.0 << qint64(0) << u"Pizza"_s;
        QTest::newRow("weighed 25.00 per 100 g x 250 g")
            << true << false << false << false << false << 25.0 << qint64(250) << 0.0 << 62.5 << qint64(250)
            << u"Pizza"_s;
        // Without a weight the line costs 0; it doesn't fall back to the price per 100 g.
        QTest::newRow("weighed without weight") << true << false << false << false << false << 25.0
                                                << qint64(0) << 0.0 << 0.0 << qint64(0) << u"Pizza"_s;
        // 3.33 x 125 / 100 is 4.1625, which is brought to 4.16.
        QTest::newRow("weighed rounds to cents") << true << false << false << false << false << 3.33
                                                 << qint64(125) << 0.0 << 4.16 << qint64(125) << u"Pizza"_s;
        // The weight is ignored for a product that isn't weighed: the price stays 10 and the line
        // records weight 0.
        QTest::newRow("weight of a product not weighed")
            << false << false << false << false << false << 10.0 << qint64(250) << 0.0 << 10.0 << qint64(0)
            << u"Pizza"_s;
        QTest::newRow("custom price") << false << true << false << false << false << 10.0 << qint64(0) << 4.2
                                      << 4.2 << qint64(0) << u"Pizza"_s;
        // A custom price counts only if the product allows one, so 4.2 is dropped and 10 is kept.
        QTest::newRow("custom price of a fixed-price product")
            << false << false << false << false << false << 10.0 << qint64(0) << 4.2 << 10.0 << qint64(0)
            << u"Pizza"_s;
        // The option's price of 2 takes the place of the product's 10 and isn't added to it. The
        // two names are joined.
        QTest::newRow("option replaces the price")
            << false << false << false << true << false << 10.0 << qint64(0) << 0.0 << 2.0 << qint64(0)
            << u"Pizza Small"_s;
        // Priced like the row above, but the names are joined with a different separator, which
        // sets components apart from ordinary options.
        QTest::newRow("component of a multi-component product")
            << false << false << true << true << false << 10.0 << qint64(0) << 0.0 << 2.0 << qint64(0)
            << u"Pizza[nbsp]Small"_s;
        // The option's own flag decides here: the product has a fixed price, yet 3.0 is used in
        // place of the option's 2.
        QTest::newRow("custom-priced option") << false << false << false << true << true << 10.0 << qint64(0)
                                              << 3.0 << 3.0 << qint64(0) << u"Pizza Small"_s;
        // The weight applies to the option's price, not the product's: 2 x 150 / 100 gives 3.0,
        // and the 25 plays no part.
        QTest::newRow("weighed product with an option")
            << true << false << false << true << false << 25.0 << qint64(150) << 0.0 << 3.0 << qint64(150)
            << u"Pizza Small"_s;
    }
    void generateItem()
    {
        QFETCH(bool, weighed);
        QFETCH(bool, customPriced);
        QFETCH(bool, multicomponent);
        QFETCH(bool, withOption);
        QFETCH(bool, customPricedOption);
        QFETCH(double, productPrice);
        QFETCH(qint64, weight);
        QFETCH(double, customPrice);

        PosMenu product = PosMenu::fromJson(requiredMenu());
        product.parentId = u"cat-1"_s;
        product.price = productPrice;
        product.isWeight = weighed;
        product.isCustomPrice = customPriced;
        product.multicomponent = multicomponent;
        product.taxData = {menuTax(1, 10)};

        // Differs from the product in id, name, price and tax, so each assertion can tell which of
        // the two a value came from.
        PosMenu option = PosMenu::fromJson(requiredMenu());
        option.id = u"m2"_s;
        option.name = u"Small"_s;
        option.price = 2;
        option.isOption = true;
        option.isCustomPrice = customPricedOption;
        option.taxData = {menuTax(2, 21)};

        const Line line = product.generateItem<Line>(withOption ? &option : nullptr, weight, customPrice);
        // QTEST compares with the data column named in its second argument, so these strings must
        // match the addColumn names.
        QTEST(line.price, "price");
        QTEST(line.weight, "lineWeight");
        QTEST(line.name, "name");
        QCOMPARE(line.menuId, u"m1"_s);
        QCOMPARE(line.menuParentId, u"cat-1"_s);
        QCOMPARE(line.quantity, 1);
        QCOMPARE(line.split, 1);
        QCOMPARE(line.menuSubId, withOption ? u"m2"_s : QString());
        // Taxes follow the option when there is one; the product's taxes are replaced, not merged.
        QCOMPARE(line.taxData, withOption ? option.taxData : product.taxData);
    }

    // The default line type is the stored order line: everything the menu
    // does not fill keeps the line's defaults.
    void generateItemMakesAnOrderLine()
    {
        PosMenu product = PosMenu::fromJson(requiredMenu());
        product.parentId = u"cat-1"_s;
        product.price = 25.0;
        product.isWeight = true;
        product.taxData = {menuTax(1, 10)};

        // With no template argument the result is a PosOrderItem, and the custom price is left to
        // its default argument.
        const PosOrderItem line = product.generateItem(nullptr, 250);
        QCOMPARE(line.price, 62.5);
        QCOMPARE(line.weight, 250);
        QCOMPARE(line.quantity, 1);
        QCOMPARE(line.split, 1);
        QCOMPARE(line.menuId, u"m1"_s);
        QCOMPARE(line.menuParentId, u"cat-1"_s);
        QCOMPARE(line.menuSubId, QString());
        QCOMPARE(line.name, u"Pizza"_s);
        QCOMPARE(line.taxData, product.taxData);
        QCOMPARE(line.localId, QString());
        QCOMPARE(line.orderId, QString());
        QCOMPARE(line.status, OrderItemStatus::isNew);
        QCOMPARE(line.id, 0);
    }

    // A weighed dish's price per 100 weight units times the weight, brought
    // to cents on the exact amount for every price from 0.01 to 30.00 and
    // every weight to 1000: 250 g at 0.41 is 1.025 and costs 1.03, although
    // the double product holds 1.02499….
    void everyWeighedPriceRoundsItsExactAmount()
    {
        PosMenu product = PosMenu::fromJson(requiredMenu());
        product.isWeight = true;
        product.price = 0.41;
        QCOMPARE(product.generateItem(nullptr, 250).price, 1.03);
        int wrong = 0;
        QString first;
        // Counts in whole cents so that the expected amount can be worked out in integers, free of
        // floating-point error. The two loops cover three million combinations, which is why
        // failures are counted and only the first is described.
        for (qint64 cents = 1; cents <= 3000; ++cents) {
            product.price = double(cents) / 100;
            for (qint64 weight = 1; weight <= 1000; ++weight) {
                const double price = product.generateItem(nullptr, weight).price;
                // The right side rounds half a cent up in integer arithmetic: for 41 cents and 250
                // g, 41 x 250 + 50 is 10300, and dividing by 100 gives 103. The && makes wrong
                // grow only on a mismatch, and its old value of 0 marks the first one.
                if (std::llround(price * 100) != (cents * weight + 50) / 100 && wrong++ == 0)
                    first = u"%1 g at %2: %3"_s.arg(weight).arg(product.price).arg(price);
            }
        }
        QVERIFY2(wrong == 0, qPrintable(u"%1 prices a cent off, first: "_s.arg(wrong) + first));
    }

    // Italian and Portuguese names may be absent and read as empty, and the empty French name
    // falls back to "Drinks". An entry with only an id and a restaurant is refused.
    void filterForms()
    {
        const PosMenuFilter f = PosMenuFilter::fromJson(
            jsonOf("{\"id\":4,\"restaurant_id\":\"r1\",\"name\":\"Drinks\",\"name_es\":\"Bebidas\","
                   "\"name_fr\":\"\",\"name_eu\":\"\",\"num\":2}"));
        QCOMPARE(f.nameIt, QString());
        QCOMPARE(f.getName(u"es"_s), u"Bebidas"_s);
        QCOMPARE(f.getName(u"fr"_s), u"Drinks"_s);
        const Row row = f.toJsonDB();
        QVERIFY(rowHasColumns(row, u"id restaurant_id name name_es name_fr name_eu name_it name_pt num"_s));
        QCOMPARE(PosMenuFilter::fromJsonDB(row), f);
        QCOMPARE(PosMenuFilter::fromJson(throughText(f.toJson())), f);
        QVERIFY_THROWS_EXCEPTION(
            ModelError, PosMenuFilter::fromJson(jsonOf("{\"id\":4,\"restaurant_id\":\"r1\"}")));
    }

    void categoryForms()
    {
        PosDictionaryCategory c = PosDictionaryCategory::fromJson(
            jsonOf("{\"id\":7,\"company_id\":\"c1\",\"dtype\":1,\"name\":\"Extras\",\"name_es\":\"\","
                   "\"name_fr\":\"\",\"name_eu\":\"\",\"additions_limit\":2}"));
        // The lower limit is optional and defaults to 0, unlike additions_limit, whose absence is
        // the only fault in the document rejected at the end of this test.
        QCOMPARE(c.additionsLimitMin, 0);
        QCOMPARE(c.namePt, QString());
        // Set after reading, so the row round trip below carries a Portuguese name that the JSON
        // never had.
        c.namePt = u"Extras PT"_s;
        QCOMPARE(c.getName(u"pt"_s), u"Extras PT"_s);
        const Row row = c.toJsonDB();
        QVERIFY(rowHasColumns(row,
            u"id company_id dtype name name_es name_fr name_eu name_it name_pt "
            "additions_limit additions_limit_min"_s));
        QCOMPARE(PosDictionaryCategory::fromJsonDB(row), c);
        QVERIFY_THROWS_EXCEPTION(ModelError,
            PosDictionaryCategory::fromJson(
                jsonOf("{\"id\":7,\"company_id\":\"c1\",\"dtype\":1,\"name\":\"E\","
                       "\"name_es\":\"\",\"name_fr\":\"\",\"name_eu\":\"\"}")));
    }
};

// Defines a main of its own, so this test must be built as a separate program from any other that
// does the same.
QTEST_GUILESS_MAIN(TestPosMenu)
#include "tst_pos_menu.moc"
