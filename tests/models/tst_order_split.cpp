// Bill splits: the stored split row and the in-memory part summary.
#include "models/pos_order_part.h"
#include "models/pos_order_split.h"

#include <QTest>

using namespace quelby;
using namespace Qt::StringLiterals;

namespace {

// Pins how a bill split is stored and how one person's share of a bill is worked out.
// PosOrderSplit goes to JSON and to a database row and must come back equal from both.
// PosOrderPart gets its sums from calc(), which has to run before total, due, status or toString()
// are read. The part built here gives 30.0 - 3.0 + 2.7 + 1.5 = 31.2; the tests take it, set what
// was paid and call calc().
PosOrderPart example()
{
    PosOrderPart part;
    part.person = 1;
    part.amount = 30.0;
    part.discount = 3.0;
    part.inclusiveTax = 5.0; // contained in the amount, never added
    part.exclusiveTax = 2.7;
    part.serviceCharge = 1.5;
    return part;
}

} // namespace

class TestOrderSplit : public QObject
{
    Q_OBJECT
private slots:
    void splitRowForms()
    {
        PosOrderSplit s;
        s.id = 3;
        s.restaurantId = u"r1"_s;
        s.orderId = u"o1"_s;
        s.person = 2;
        s.localId = u"36f717c9-1f5f-11ef-8b1a-0242ac120002"_s;
        s.itemId = 501;
        s.localItemId = u"470828da-1f5f-11ef-8b1a-0242ac120002"_s;
        s.itemIndex = 4;
        s.created = u"2024-05-01 13:00:00"_s;
        s.isDeleted = true;

        const JsonObject json = s.toJson();
        QCOMPARE(json.size(), 10);
        QCOMPARE(json.value(u"is_deleted"_s), JsonValue(true));
        // Goes through serialized text, so a value that is lost or changes its type in writing
        // shows up as a difference.
        QCOMPARE(PosOrderSplit::fromJson(json::parseObject(json::serialize(json))), s);

        const Row row = s.toJsonDB();
        QStringList keys = row.keys();
        // Both lists are sorted because the check is about which columns exist, not about their
        // order.
        keys.sort();
        QStringList expected {u"id"_s, u"restaurant_id"_s, u"local_id"_s, u"order_id"_s, u"person"_s,
            u"item_id"_s, u"local_item_id"_s, u"item_index"_s, u"created"_s, u"is_deleted"_s};
        expected.sort();
        QCOMPARE(keys, expected);
        QCOMPARE(row.value(u"is_deleted"_s), QVariant(qint64(1)));
        QCOMPARE(PosOrderSplit::fromJsonDB(row), s);
    }

    // A split without a local id still gets a text in local_id, and reading the row turns it back
    // into an empty string.
    void splitRowWithoutLocalIds()
    {
        PosOrderSplit s;
        s.itemId = 9;
        const Row row = s.toJsonDB();
        QCOMPARE(row.value(u"local_id"_s), QVariant(u"00000000-0000-0000-0000-000000000000"_s));
        QCOMPARE(row.value(u"is_deleted"_s), QVariant(qint64(0)));
        const PosOrderSplit back = PosOrderSplit::fromJsonDB(row);
        QCOMPARE(back.localId, QString());
        QCOMPARE(back.isDeleted, false);
        QVERIFY(back.getItemId() == ItemId(qint64(9)));
        // itemId is still 9 here, so this shows that a local item id wins over the numeric one.
        s.localItemId = u"581939eb-1f5f-11ef-8b1a-0242ac120002"_s;
        QVERIFY(s.getItemId() == ItemId(s.localItemId));
    }

    // Types are not converted: the text "2" is refused for person, and the real 1.0 is refused for
    // the whole number item_index.
    void splitRowWithWrongTypeFails()
    {
        QVERIFY_THROWS_EXCEPTION(
            ModelError, PosOrderSplit::fromJson(json::parseObject(R"({"person": "2"})")));
        QVERIFY_THROWS_EXCEPTION(
            ModelError, PosOrderSplit::fromJson(json::parseObject(R"({"item_index": 1.0})")));
    }

    void partCalc_data()
    {
        QTest::addColumn<double>("paid");
        QTest::addColumn<InvoiceStatus>("statusBefore");
        QTest::addColumn<double>("due");
        QTest::addColumn<InvoiceStatus>("status");
        QTest::newRow("nothing paid") << 0.0 << InvoiceStatus::isNew << 31.2 << InvoiceStatus::isNew;
        // QCOMPARE tolerates tiny differences between doubles, but against 0.0 it needs an exact
        // zero, so calc() may leave no rounding remainder in due.
        QTest::newRow("paid exactly") << 31.2 << InvoiceStatus::isNew << 0.0 << InvoiceStatus::paid;
        QTest::newRow("paid more") << 40.0 << InvoiceStatus::isNew << -8.8 << InvoiceStatus::paid;
        // Paying 10.0 leaves 31.2 - 10.0 = 21.2 open, yet the status stays paid: calc() can set it
        // to paid but does not take it back.
        QTest::newRow("once paid stays paid") << 10.0 << InvoiceStatus::paid << 21.2 << InvoiceStatus::paid;
    }
    void partCalc()
    {
        QFETCH(double, paid);
        QFETCH(InvoiceStatus, statusBefore);
        QFETCH(double, due);
        QFETCH(InvoiceStatus, status);
        PosOrderPart part = example();
        part.paid = paid;
        part.status = statusBefore;
        part.calc();
        QCOMPARE(part.total, 31.2);
        QCOMPARE(part.due, due);
        QCOMPARE(part.status, status);
    }

    void partToString()
    {
        PosOrderPart part = example();
        part.person = 2;
        part.inclusiveTax = 0;
        // Whole numbers land in double fields, so the text shows them with one decimal: 40.0 here
        // and 0.0 for the inclusive tax.
        part.paid = 40;
        part.calc();
        QCOMPARE(part.toString(),
            u"person: 2, amount: 30.0, discount: 3.0, discountPromo: 0.0, inclusiveTax: 0.0, exclusiveTax: "
            u"2.7, "
            u"serviceCharge: 1.5, total: 31.2, paid: 40.0, due: -8.8, status: InvoiceStatus.paid"_s);
    }
};

QTEST_GUILESS_MAIN(TestOrderSplit)
#include "tst_order_split.moc"
