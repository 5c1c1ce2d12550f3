/*
 * Checks that roundDouble rounds an amount to cents with halves going away from zero, also where
 * the binary double lies slightly beside the decimal it stands for. Values too large for 64-bit
 * cents, infinity and NaN must come back as they are. A last test fixes the text and code of
 * NetworkException.
 */
#include "helpers/exceptions.h"
#include "models/helpers/round_double.h"

#include <QTest>

#include <cmath>
#include <limits>

using namespace quelby;

class TestRoundDouble : public QObject
{
    Q_OBJECT
private slots:
    void cents_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<double>("expected");
        // 0.125 is exact in binary and so a true half cent, unlike 2.675, whose stored double is
        // slightly below it.
        QTest::newRow("half up") << 0.125 << 0.13;
        QTest::newRow("negative half away from zero") << -0.125 << -0.13;
        QTest::newRow("2.675") << 2.675 << 2.68;
        // The amount is the decimal, not the double product 100.49999….
        QTest::newRow("1.005") << 1.005 << 1.01;
        QTest::newRow("-1.005") << -1.005 << -1.01;
        // Products whose double lies a hair below the half cent they stand for.
        QTest::newRow("10 % service charge of 0.35") << 0.35 / 100 * 10 << 0.04;
        // 0.145 has to give 0.15; the row after it stands for 1.025 and has to give 1.03.
        QTest::newRow("10 % of 1.45") << 1.45 * 10 / 100 << 0.15;
        QTest::newRow("250 g at 0.41 per 100 g") << 0.41 * 250 / 100 << 1.03;
        // Limits the correction for inexact products: 0.4999 of a cent is a real amount below the
        // half and must not be lifted to 0.01.
        QTest::newRow("just below a half cent") << 0.004999 << 0.0;
        QTest::newRow("just above a half cent below zero") << -0.0050001 << -0.01;
        QTest::newRow("19.999") << 19.999 << 20.0;
        QTest::newRow("0.001") << 0.001 << 0.0;
        QTest::newRow("-0.001") << -0.001 << 0.0;
        QTest::newRow("whole") << 42.0 << 42.0;
        QTest::newRow("half of a cent below zero") << -2.5 << -2.5;
        QTest::newRow("0.005") << 0.005 << 0.01;
        QTest::newRow("-0.005") << -0.005 << -0.01;
        QTest::newRow("large amount") << 123456789.125 << 123456789.13;
    }
    void cents()
    {
        QFETCH(double, value);
        QFETCH(double, expected);
        // QCOMPARE on doubles allows a relative difference of about one in 10^12; even at
        // 123456789.13 that is far less than a cent.
        QCOMPARE(roundDouble(value), expected);
    }

    // Out of range the rounding hands the value back instead of casting it
    // into a wrapped-around integer; the readers refuse such values first.
    void outOfRangeIsNotTurnedIntoGarbage_data()
    {
        QTest::addColumn<double>("value");
        QTest::newRow("beyond 64-bit cents") << 1e300;
        // -1e20 is -1e22 cents, while a signed 64-bit integer ends near 9.2e18.
        QTest::newRow("negative beyond 64-bit cents") << -1e20;
        QTest::newRow("infinity") << std::numeric_limits<double>::infinity();
    }
    void outOfRangeIsNotTurnedIntoGarbage()
    {
        QFETCH(double, value);
        QVERIFY(!isAmountInRange(value));
        QCOMPARE(roundDouble(value), value);
        // NaN is unequal even to itself, so isnan does the check.
        QVERIFY(std::isnan(roundDouble(std::numeric_limits<double>::quiet_NaN())));
    }

    void networkExceptionText()
    {
        const NetworkException e(404, QStringLiteral("not found"), QStringLiteral("unauthorized"));
        QCOMPARE(
            e.toString(), QStringLiteral("{NetworkException: HTTP 404: not found, message: unauthorized}"));
        QCOMPARE(e.code, 404);
    }
};

QTEST_GUILESS_MAIN(TestRoundDouble)
#include "tst_round_double.moc"
