// PosOrderItem and its nested records: the server, copy and row forms, the
// reads that must fail, and the line identity.
#include "models/pos_order_item.h"

#include <QTest>

#include <limits>

using namespace quelby;
using namespace Qt::StringLiterals;

namespace {

// Moves order lines between memory, JSON and database row, and checks that what is written comes
// back and that malformed input throws ModelError. The forms treat nested lists differently: JSON
// keeps parts and tax_data as arrays but promo_related as text, while the row stores all three as
// JSON text. The JSON form also has menu_parent_id, which is not among the 34 columns here, so the
// row round trip restores that member by hand. The last tests cover identity, where a line is
// known by a local text id, a server number or both.
const QStringList kItemColumns {u"id"_s, u"restaurant_id"_s, u"local_id"_s, u"order_id"_s,
    u"item_parent_id"_s, u"local_parent_id"_s, u"price"_s, u"name"_s, u"quantity"_s, u"split"_s, u"parts"_s,
    u"inclusive_tax"_s, u"exclusive_tax"_s, u"tax_data"_s, u"status"_s, u"status_kitchen"_s,
    u"kitchen_start_date"_s, u"kitchen_end_date"_s, u"kitchen_feed"_s, u"printed"_s, u"sent_to_print"_s,
    u"markup"_s, u"discount"_s, u"discount_promo"_s, u"menu_id"_s, u"menu_sub_id"_s, u"promo_id"_s,
    u"promo_bonus"_s, u"promo_related"_s, u"comment"_s, u"grouping"_s, u"component_id"_s, u"weight"_s,
    u"created"_s};

// An unset id is written as this text, and reading turns it back into an empty one.
const QString kZeroUuidText = u"00000000-0000-0000-0000-000000000000"_s;
// A local id that is not zero, for the cases where the local id has to win over the server number.
const QString kLocal = u"8a1d6c1e-1f5e-11ef-8b1a-0242ac120002"_s;

JsonObject objectFromText(const char *text)
{
    return json::parseObject(QByteArray(text));
}

// The two amounts of a tax stay at their defaults: toJson does not write them, so a value set here
// would be lost in a round trip.
PosTaxData itemTax(qint64 id, TaxType type, double percent)
{
    PosTaxData t;
    t.id = id;
    t.name = u"Tax %1"_s.arg(id);
    t.taxType = type;
    t.percent = percent;
    return t;
}

// Fills the members that the written forms carry. Those that no form carries, index and
// isFragment, are left at their defaults so that a line read back can equal this one.
PosOrderItem fullItem()
{
    PosOrderItem item(u"menu-1"_s, u"Menu[nbsp]Soup"_s, 12.5, 3, 2);
    item.id = 501;
    item.restaurantId = u"r1"_s;
    item.localId = kLocal;
    item.localParentId = u"9b2e7d2f-1f5e-11ef-8b1a-0242ac120002"_s;
    item.orderId = u"o1"_s;
    item.itemParentId = 77;
    // Agrees with the quantity 3 and split 2 given above: three halves are one whole unit and one
    // half.
    item.parts = {PosOrderItemPart {{}, 1, 1}, PosOrderItemPart {{}, 1, 2}};
    item.inclusiveTax = 2.6;
    item.exclusiveTax = 0.5;
    item.status = OrderItemStatus::processing;
    item.statusKitchen = OrderItemStatusKitchen::ready;
    item.kitchenStartDate = u"2024-05-01 13:00:00"_s;
    item.kitchenEndDate = u"2024-05-01 13:20:00"_s;
    item.kitchenFeed = 2;
    item.taxData = {itemTax(1, TaxType::valueAdded, 21), itemTax(2, TaxType::sales, 10)};
    item.markup = 0.25;
    item.discount = 1.25;
    item.discountPromo = 2.0;
    item.menuSubId = u"ab3f8e30-1f5e-11ef-8b1a-0242ac120002"_s;
    item.menuParentId = u"bc4f9f41-1f5e-11ef-8b1a-0242ac120002"_s;
    item.promoId = 8;
    item.promoBonus = 0.75;
    item.created = u"2024-05-01 12:59:00"_s;
    item.comment = u"well done"_s;
    item.printed = true;
    item.sentToPrint = true;
    item.grouping = 2;
    item.promoRelated = {PosPromoRelated {{}, 8, 500, u"cd5fa052-1f5e-11ef-8b1a-0242ac120002"_s}};
    item.componentId = u"de60b163-1f5e-11ef-8b1a-0242ac120002"_s;
    item.weight = 250;
    return item;
}

} // namespace

// The tests work on lines and rows of their own, so replacing a column or setting a transient
// member in one has no effect on the next.
class TestPosOrderItem : public QObject
{
    Q_OBJECT
private slots:
    // The JSON has 35 keys, the 34 columns and menu_parent_id. The value of promo_related is JSON
    // inside a string, so a reader has to parse it a second time, whereas parts and tax_data are
    // plain arrays.
    void serverFormRoundTrip()
    {
        PosOrderItem item = fullItem();
        const JsonObject json = item.toJson();
        QCOMPARE(json.size(), 35);
        QCOMPARE(json.keys().first().toString(), u"id"_s);
        QCOMPARE(json.keys().last().toString(), u"weight"_s);
        QVERIFY(json.value(u"parts"_s).isArray());
        QVERIFY(json.value(u"tax_data"_s).isArray());
        QVERIFY(json.value(u"promo_related"_s).isString());
        QCOMPARE(json.value(u"promo_related"_s).toString(),
            u"[{\"promoId\":8,\"orderItemId\":500,\"orderItemLocalId\":\"cd5fa052-1f5e-11ef-8b1a-0242ac120002\"}]"_s);
        QCOMPARE(json.value(u"printed"_s), JsonValue(true));

        // The copy form: transient members are not carried.
        item.index = 4;
        item.isFragment = true;
        PosOrderItem copy = PosOrderItem::fromJson(json::parseObject(json::serialize(json)));
        QCOMPARE(copy.index, 0);
        QCOMPARE(copy.isFragment, false);
        // The transient members are set again on the copy so that the last comparison speaks for
        // all the others.
        copy.index = 4;
        copy.isFragment = true;
        QCOMPARE(copy, item);
    }

    // An empty list has two shapes here: promo_related becomes the text "[]" and parts an empty
    // array. Unset ids go out as the zero uuid and must come back empty for the last comparison to
    // hold.
    void emptyListsAndIdsOnTheWire()
    {
        const PosOrderItem item(u"m"_s, u"Tea"_s, 2.0, 1, 1);
        const JsonObject json = item.toJson();
        QCOMPARE(json.value(u"promo_related"_s), JsonValue(u"[]"_s));
        QCOMPARE(json.value(u"parts"_s), JsonValue(JsonArray()));
        QCOMPARE(json.value(u"local_id"_s), JsonValue(kZeroUuidText));
        QCOMPARE(json.value(u"menu_parent_id"_s), JsonValue(kZeroUuidText));
        QCOMPARE(PosOrderItem::fromJson(json), item);
    }

    // The nested lists are compared as exact text because the row stores them in that form.
    void rowHasExactlyTheTableColumns()
    {
        const PosOrderItem item = fullItem();
        const Row row = item.toJsonDB();
        QStringList keys = row.keys();
        QStringList expected = kItemColumns;
        keys.sort();
        expected.sort();
        QCOMPARE(keys, expected);
        QCOMPARE(row.value(u"printed"_s), QVariant(qint64(1)));
        QCOMPARE(row.value(u"sent_to_print"_s), QVariant(qint64(1)));
        QCOMPARE(row.value(u"parts"_s).toString(),
            u"[{\"quantity\":1,\"split\":1},{\"quantity\":1,\"split\":2}]"_s);
        QCOMPARE(
            row.value(u"promo_related"_s).toString(), item.toJson().value(u"promo_related"_s).toString());

        // The row has no menu_parent_id, so that member comes back empty and is restored before
        // the whole line is compared.
        PosOrderItem back = PosOrderItem::fromJsonDB(row);
        QCOMPARE(back.menuParentId, QString());
        back.menuParentId = item.menuParentId;
        QCOMPARE(back, item);
    }

    // Lists without elements are written as "[]", not as NULL or empty text, so the column always
    // holds JSON that can be parsed.
    void emptyLineRow()
    {
        const PosOrderItem item(u"m"_s, u"Tea"_s, 2.0, 1, 1);
        const Row row = item.toJsonDB();
        QCOMPARE(row.value(u"parts"_s), QVariant(u"[]"_s));
        QCOMPARE(row.value(u"tax_data"_s), QVariant(u"[]"_s));
        QCOMPARE(row.value(u"promo_related"_s), QVariant(u"[]"_s));
        QCOMPARE(row.value(u"local_id"_s), QVariant(kZeroUuidText));
        QCOMPARE(row.value(u"printed"_s), QVariant(qint64(0)));
        QCOMPARE(PosOrderItem::fromJsonDB(row), item);
    }

    // The reader accepts more than the writer produces. Empty text and NULL both count as an empty
    // list, menu_parent_id is taken when a join supplies it, and a column the line does not know
    // is ignored.
    void rowWithJoinedMenuParentAndEmptyTextLists()
    {
        Row row = PosOrderItem(u"m"_s, u"Tea"_s, 2.0, 1, 1).toJsonDB();
        row.insert(u"parts"_s, QString());
        row.insert(u"tax_data"_s, QVariant());
        row.insert(u"menu_parent_id"_s, u"cat-1"_s);
        row.insert(u"category_name"_s, u"Drinks"_s); // an extra joined column
        const PosOrderItem item = PosOrderItem::fromJsonDB(row);
        QVERIFY(item.parts.isEmpty());
        QVERIFY(item.taxData.isEmpty());
        QCOMPARE(item.menuParentId, u"cat-1"_s);
    }

    // A line's parts are written to the row straight from the parts, not
    // through a JSON value each: the text must be the one the JSON writer
    // gives, which other tills and the upload read, and read back the same.
    void partsRowText_data()
    {
        QTest::addColumn<QList<PosOrderItemPart>>("parts");
        using P = PosOrderItemPart;
        // Lets prepareQtyParts fill the parts from quantity and split, so these cases use lists as
        // the program itself makes them. The quantity counts in units of 1/split: 15 with split 4
        // is three whole units and three quarters.
        const auto units = [](qint64 quantity, qint64 split) {
            PosOrderItem line(u"m"_s, u"Tea"_s, 1, quantity, split);
            line.prepareQtyParts();
            return line.parts;
        };
        QTest::newRow("none") << QList<P> {};
        QTest::newRow("one unit") << units(1, 1);
        QTest::newRow("9,999 units") << units(9'999, 1);
        QTest::newRow("units and the rest of one") << units(3 * 4 + 3, 4);
        QTest::newRow("a half only") << units(1, 2);
        // Here each part differs from its neighbour, while the next case has runs of equal ones. A
        // writer that handles repeated parts in a special way has to get both right.
        QTest::newRow("each part unlike the one before")
            << QList<P> {P {{}, 1, 1}, P {{}, 1, 2}, P {{}, 1, 1}, P {{}, 3, 4}};
        QTest::newRow("a run after another")
            << QList<P> {P {{}, 2, 1}, P {{}, 2, 1}, P {{}, 1, 1}, P {{}, 1, 1}, P {{}, 1, 1}};
        // The largest qint64 has no exact double, so a number that passed through one would come
        // back changed. A negative quantity and a split of 0 are written as they stand.
        QTest::newRow("numbers at their limits") << QList<P> {
            P {{}, std::numeric_limits<qint64>::max(), std::numeric_limits<qint64>::min()}, P {{}, -7, 0}};
    }
    void partsRowText()
    {
        QFETCH(QList<PosOrderItemPart>, parts);
        // The expected text is built the long way, one JSON value per part, and then serves as the
        // measure for listText, the whole row and the single column.
        JsonArray values;
        for (const PosOrderItemPart &part : parts)
            values.append(part.toJson());
        const QString written = QString::fromUtf8(json::serialize(values));
        QCOMPARE(PosOrderItemPart::listText(parts), written);

        // The new parts need not add up to this line's quantity of 3 and split of 2. Neither
        // writing nor reading recomputes them, or the comparisons below would fail.
        PosOrderItem item = fullItem();
        item.parts = parts;
        const Row row = item.toJsonDB();
        QCOMPARE(row.value(u"parts"_s), QVariant(written));
        QCOMPARE(writeColumnOf(item, u"parts"_s), QVariant(written));
        QCOMPARE(PosOrderItem::fromJsonDB(row).parts, parts);
        QCOMPARE(item.toJson().value(u"parts"_s), JsonValue(values));
    }

    // One column of the row, for a statement that writes only it, is the
    // column the whole row holds.
    void oneColumnOfTheRow()
    {
        const PosOrderItem item = fullItem();
        const Row row = item.toJsonDB();
        for (auto it = row.cbegin(); it != row.cend(); ++it)
            QCOMPARE(writeColumnOf(item, it.key()), it.value());
        // An invalid variant is the answer for a key without a column, whether the key is known to
        // the JSON form or not known at all.
        QVERIFY(!writeColumnOf(item, u"menu_parent_id"_s).isValid()); // no column
        QVERIFY(!writeColumnOf(item, u"no_such_key"_s).isValid());
    }

    // The value must be text that holds an array of objects. Absent, null and empty text give no
    // records, and the array of two objects gives two. A real array is refused even though its
    // content would be right, because this key travels as text.
    void promoRelatedServerForm_data()
    {
        QTest::addColumn<JsonValue>("value");
        QTest::addColumn<int>("count"); // -1: the read fails
        QTest::newRow("absent") << JsonValue() << 0;
        QTest::newRow("null") << JsonValue(nullptr) << 0;
        QTest::newRow("empty text") << JsonValue(QString()) << 0;
        QTest::newRow("text of an array") << JsonValue(u"[{\"promoId\":3},{\"promoId\":4}]"_s) << 2;
        QTest::newRow("array, not text") << JsonValue(JsonArray {JsonObject {{u"promoId"_s, 3}}}) << -1;
        QTest::newRow("text of an object") << JsonValue(u"{\"promoId\":3}"_s) << -1;
        QTest::newRow("text that is not JSON") << JsonValue(u"[{oops"_s) << -1;
        QTest::newRow("number") << JsonValue(5) << -1;
        QTest::newRow("element not an object") << JsonValue(u"[3]"_s) << -1;
    }
    void promoRelatedServerForm()
    {
        QFETCH(JsonValue, value);
        QFETCH(int, count);
        JsonObject json {{u"menu_id"_s, u"m"_s}};
        // A default JsonValue is undefined and stands for a key that is left out, which is a
        // different case from a key holding null.
        if (!value.isUndefined())
            json.insert(u"promo_related"_s, value);
        // The return is needed: the read below would throw again, this time outside the macro that
        // expects it.
        if (count < 0) {
            QVERIFY_THROWS_EXCEPTION(ModelError, PosOrderItem::fromJson(json));
            return;
        }
        QCOMPARE(PosOrderItem::fromJson(json).promoRelated.size(), count);
    }

    // A record needs only its promoId; the line it refers to then reads as number 0 and empty
    // text. The keys of this record are in camel case, unlike the keys of the line around it.
    void promoRelatedOnlyPromoId()
    {
        const PosOrderItem item = PosOrderItem::fromJson(
            JsonObject {{u"menu_id"_s, u"m"_s}, {u"promo_related"_s, u"[{\"promoId\":6}]"_s}});
        QCOMPARE(item.promoRelated.size(), 1);
        QCOMPARE(item.promoRelated.first().promoId, 6);
        QCOMPARE(item.promoRelated.first().orderItemId, 0);
        QCOMPARE(item.promoRelated.first().orderItemLocalId, QString());
        QCOMPARE(json::serialize(PosPromoRelated {{}, 1, 2, u"x"_s}.toJson()),
            QByteArray(R"({"promoId":1,"orderItemId":2,"orderItemLocalId":"x"})"));
    }

    // The only required key of a line is menu_id, but its nested records are stricter: a tax
    // without percent or a part without split fails, and the whole line with it. In this form
    // tax_data must be an array, so even the text "[]", which the row form uses, is refused.
    void badLinesFail_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::newRow("no menu_id") << QByteArray(R"({"name": "Tea", "price": 2.0})");
        QTest::newRow("menu_id not text") << QByteArray(R"({"menu_id": 12})");
        QTest::newRow("quantity real") << QByteArray(R"({"menu_id": "m", "quantity": 1.5})");
        QTest::newRow("price text") << QByteArray(R"({"menu_id": "m", "price": "2"})");
        QTest::newRow("tax_data text") << QByteArray(R"({"menu_id": "m", "tax_data": "[]"})");
        QTest::newRow("tax without percent")
            << QByteArray(R"({"menu_id": "m", "tax_data": [{"id": 1, "name": "VAT", "tax_type": 2}]})");
        QTest::newRow("tax with unknown type") << QByteArray(
            R"({"menu_id": "m", "tax_data": [{"id": 1, "name": "VAT", "tax_type": 9, "percent": 21}]})");
        QTest::newRow("part without split") << QByteArray(R"({"menu_id": "m", "parts": [{"quantity": 1}]})");
        QTest::newRow("part not an object") << QByteArray(R"({"menu_id": "m", "parts": [1]})");
        QTest::newRow("unknown kitchen status") << QByteArray(R"({"menu_id": "m", "status_kitchen": 7})");
    }
    void badLinesFail()
    {
        QFETCH(QByteArray, json);
        QVERIFY_THROWS_EXCEPTION(ModelError, PosOrderItem::fromJson(json::parseObject(json)));
    }

    // Empty text in a list column means no elements, but text that does not parse is an error and
    // is not quietly read as an empty list.
    void badRowColumnsFail()
    {
        Row row = PosOrderItem(u"m"_s, u"Tea"_s, 2.0, 1, 1).toJsonDB();
        row.insert(u"tax_data"_s, u"not json"_s);
        QVERIFY_THROWS_EXCEPTION(ModelError, PosOrderItem::fromJsonDB(row));
    }

    // An absent quantity reads as 0, not as 1, so a caller must not take a missing value for a
    // single unit. The printed flag is read from true in JSON and from 1 in a row.
    void absentQuantityAndPrintedForms()
    {
        QCOMPARE(PosOrderItem::fromJson(objectFromText(R"({"menu_id": "m"})")).quantity, 0);
        QVERIFY(PosOrderItem::fromJson(objectFromText(R"({"menu_id": "m", "printed": true})")).printed);
        Row row = PosOrderItem(u"m"_s, u"Tea"_s, 2.0, 1, 1).toJsonDB();
        row.insert(u"printed"_s, qint64(1));
        QVERIFY(PosOrderItem::fromJsonDB(row).printed);
    }

    // Both amounts are read but not written back. The percent arrives as the integer 21 and leaves
    // as 21.0, so an integer is accepted where a real number is expected, though text is not.
    void taxDataForms()
    {
        const PosTaxData t = PosTaxData::fromJson(objectFromText(
            R"({"id": 3, "name": "IVA", "tax_type": 2, "percent": 21, "amount": 4.5, "amountTotal": 30})"));
        QCOMPARE(t.percent, 21.0);
        QCOMPARE(t.amount, 4.5);
        QCOMPARE(t.amountTotal, 30.0);
        QCOMPARE(
            json::serialize(t.toJson()), QByteArray(R"({"id":3,"name":"IVA","tax_type":2,"percent":21.0})"));
    }

    // By default the local id wins and the server number is the fallback; with false it is the
    // other way round. With both set the answers are kLocal and 17. The zero uuid counts as no
    // local id. With neither set, each call returns its fallback although that is empty: the
    // number 0 by default, empty text with false. The column name matches the default call only,
    // so pairing it with getItemId(false) would look up 17 in local_id.
    void identity_data()
    {
        QTest::addColumn<QString>("localId");
        QTest::addColumn<qint64>("id");
        QTest::addColumn<ItemId>("preferLocal");
        QTest::addColumn<ItemId>("preferServer");
        QTest::addColumn<QString>("column");
        QTest::newRow("server id only")
            << QString() << qint64(17) << ItemId(qint64(17)) << ItemId(qint64(17)) << u"id"_s;
        QTest::newRow("nothing") << QString() << qint64(0) << ItemId(qint64(0)) << ItemId(QString())
                                 << u"id"_s;
        QTest::newRow("zero uuid") << kZeroUuidText << qint64(5) << ItemId(qint64(5)) << ItemId(qint64(5))
                                   << u"id"_s;
        QTest::newRow("both") << kLocal << qint64(17) << ItemId(kLocal) << ItemId(qint64(17))
                              << u"local_id"_s;
        QTest::newRow("local only") << kLocal << qint64(0) << ItemId(kLocal) << ItemId(kLocal)
                                    << u"local_id"_s;
    }
    void identity()
    {
        QFETCH(QString, localId);
        QFETCH(qint64, id);
        QFETCH(ItemId, preferLocal);
        QFETCH(ItemId, preferServer);
        QFETCH(QString, column);
        PosOrderItem item(u"m"_s, u"Tea"_s, 1, 1, 1);
        item.localId = localId;
        item.id = id;
        QVERIFY(item.getItemId() == preferLocal);
        QVERIFY(item.getItemId(false) == preferServer);
        QCOMPARE(item.getItemIdName(), column);

        // An option points to its parent line through two members of the same kinds, so the same
        // cases and the same order of preference apply to them.
        PosOrderItem option(u"o"_s, u"Milk"_s, 0.5, 1, 1);
        option.localParentId = localId;
        option.itemParentId = id;
        QVERIFY(option.getItemParentId() == preferLocal);
        QVERIFY(option.getItemParentId(false) == preferServer);
    }

    // Line a has no server number, so its answer falls back to the text "17", while b answers with
    // the number 17. If the two kinds compared equal, one line could be taken for the other.
    void textIdNeverEqualsIntegerId()
    {
        PosOrderItem a(u"m"_s, u"Tea"_s, 1, 1, 1);
        PosOrderItem b = a;
        a.localId = u"17"_s; // a text that reads like the other line's number
        a.id = 0;
        b.id = 17;
        QVERIFY(a.getItemId(false) != b.getItemId(false));
    }
};

// The exit code is the number of failed tests, so 0 means that all of them passed.
QTEST_GUILESS_MAIN(TestPosOrderItem)
#include "tst_pos_order_item.moc"
