/*
 * Checks how SemanticVersion reads, orders and prints version texts. Tables of pairs fix the order
 * and the equality that ignores build metadata, one test takes a full version apart and prints it
 * again, and a table of malformed texts must be refused by tryParse and parse alike.
 */
#include "helpers/semantic_version.h"

#include <QTest>

#include <stdexcept>

using namespace Qt::StringLiterals;
using namespace quelby;

class TestSemanticVersion : public QObject
{
    Q_OBJECT
private slots:
    void order_data()
    {
        QTest::addColumn<QString>("lower");
        QTest::addColumn<QString>("higher");
        QTest::newRow("patch") << u"1.0.0"_s << u"1.0.1"_s;
        QTest::newRow("minor beats patch") << u"1.0.9"_s << u"1.1.0"_s;
        QTest::newRow("major beats minor") << u"1.99.0"_s << u"2.0.0"_s;
        // Compared as text, 1.10.0 would come before 1.9.0, because the character 1 sorts below 9.
        QTest::newRow("numbers, not text") << u"1.9.0"_s << u"1.10.0"_s;
        QTest::newRow("pre-release below release") << u"1.0.0-rc.1"_s << u"1.0.0"_s;
        QTest::newRow("pre-release above the previous patch") << u"1.0.0"_s << u"1.0.1-alpha"_s;
        // Both identifiers are numbers, so 2 comes before 11; as text it would be the other way
        // round.
        QTest::newRow("numeric identifiers by value") << u"1.0.0-beta.2"_s << u"1.0.0-beta.11"_s;
        QTest::newRow("numeric below alphanumeric") << u"1.0.0-1"_s << u"1.0.0-alpha"_s;
        QTest::newRow("longer list above its prefix") << u"1.0.0-alpha"_s << u"1.0.0-alpha.1"_s;
        // Upper case letters come before lower case ones in ASCII, so Beta is below alpha despite
        // the alphabet.
        QTest::newRow("alphanumeric in ASCII order") << u"1.0.0-Beta"_s << u"1.0.0-alpha"_s;
        // 4294967296 is 2 to the power of 32, so a part has to be held in more than 32 bits.
        QTest::newRow("beyond 32 bits") << u"1.0.4294967296"_s << u"1.0.4294967297"_s;
    }
    void order()
    {
        QFETCH(QString, lower);
        QFETCH(QString, higher);
        const SemanticVersion a = SemanticVersion::parse(lower);
        const SemanticVersion b = SemanticVersion::parse(higher);
        QVERIFY(a < b);
        QVERIFY(b > a);
        // Besides b > a the reverse must be false, which an operator that answers true for any
        // pair would miss.
        QVERIFY(!(b < a));
        QVERIFY(a != b);
    }

    void equalIgnoringBuild_data()
    {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::newRow("same") << u"2.3.4"_s << u"2.3.4"_s;
        QTest::newRow("build metadata") << u"2.3.4+45"_s << u"2.3.4+build.7"_s;
        QTest::newRow("pre-release with build") << u"2.3.4-rc.1+a"_s << u"2.3.4-rc.1"_s;
    }
    void equalIgnoringBuild()
    {
        QFETCH(QString, a);
        QFETCH(QString, b);
        QVERIFY(SemanticVersion::parse(a) == SemanticVersion::parse(b));
        // Equality and order must agree: versions that differ only in their build are equal, and
        // neither sorts below the other.
        QVERIFY(!(SemanticVersion::parse(a) < SemanticVersion::parse(b)));
    }

    void parts()
    {
        // The first hyphen ends the core and the plus starts the build. The later hyphen belongs
        // to the identifier 1-x, and the dots of the build do not split it.
        const SemanticVersion v = SemanticVersion::parse(u"10.20.30-rc.1-x+exp.sha.5114f85"_s);
        QCOMPARE(v.major(), 10);
        QCOMPARE(v.minor(), 20);
        QCOMPARE(v.patch(), 30);
        QCOMPARE(v.preRelease(), (QStringList {u"rc"_s, u"1-x"_s}));
        QCOMPARE(v.build(), u"exp.sha.5114f85"_s);
        QCOMPARE(v.toString(), u"10.20.30-rc.1-x+exp.sha.5114f85"_s);
    }

    void refused_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("empty") << QString();
        QTest::newRow("two parts") << u"1.0"_s;
        QTest::newRow("four parts") << u"1.0.0.0"_s;
        QTest::newRow("leading zero") << u"01.0.0"_s;
        // A leading zero is refused in a pre-release identifier made of digits alone, just as in
        // the core.
        QTest::newRow("leading zero in a numeric pre-release") << u"1.0.0-01"_s;
        QTest::newRow("empty pre-release") << u"1.0.0-"_s;
        QTest::newRow("empty pre-release identifier") << u"1.0.0-a..b"_s;
        QTest::newRow("empty build") << u"1.0.0+"_s;
        QTest::newRow("letters in the core") << u"1.a.0"_s;
        QTest::newRow("sign") << u"-1.0.0"_s;
        QTest::newRow("prefix v") << u"v1.0.0"_s;
        QTest::newRow("spaces") << u" 1.0.0"_s;
        // The last part is about 1e20 and does not fit into 64 bits; it must be refused, not
        // wrapped to a smaller number.
        QTest::newRow("too large") << u"1.0.99999999999999999999"_s;
        QTest::newRow("underscore") << u"1.0.0-a_b"_s;
    }
    void refused()
    {
        QFETCH(QString, text);
        // The two ways of reading must agree: tryParse reports failure through its result, parse
        // by throwing.
        QVERIFY(!SemanticVersion::tryParse(text));
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument, SemanticVersion::parse(text));
    }
};

QTEST_GUILESS_MAIN(TestSemanticVersion)
#include "tst_semantic_version.moc"
