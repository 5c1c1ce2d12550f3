/*
 * Runs isValidEmail over a table of addresses, each with the verdict it must get. Qt Test fills
 * the table through check_data and then calls check once for each row, so a new case needs just
 * one more row.
 */
#include "helpers/email_check.h"

#include <QTest>

using namespace Qt::StringLiterals;
using namespace quelby;

class TestEmailCheck : public QObject
{
    Q_OBJECT
private slots:
    void check_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("valid");
        QTest::newRow("plain") << u"owner@quelby.test"_s << true;
        QTest::newRow("dots, plus and hyphen") << u"ana.maria+pos@casa-quelby.co.uk"_s << true;
        QTest::newRow("upper case") << u"Owner@Quelby.TEST"_s << true;
        QTest::newRow("other alphabets") << u"josé@peña.es"_s << true;
        QTest::newRow("digits in the domain") << u"a@123.example.com"_s << true;
        QTest::newRow("empty") << QString() << false;
        QTest::newRow("no at") << u"owner.quelby.test"_s << false;
        QTest::newRow("two ats") << u"a@b@quelby.test"_s << false;
        QTest::newRow("nothing before the at") << u"@quelby.test"_s << false;
        QTest::newRow("nothing after the at") << u"owner@"_s << false;
        QTest::newRow("one-label domain") << u"owner@localhost"_s << false;
        QTest::newRow("leading dot") << u".owner@quelby.test"_s << false;
        QTest::newRow("trailing dot") << u"owner.@quelby.test"_s << false;
        QTest::newRow("double dot") << u"ow..ner@quelby.test"_s << false;
        QTest::newRow("empty label") << u"owner@quelby..test"_s << false;
        QTest::newRow("trailing dot in the domain") << u"owner@quelby.test."_s << false;
        QTest::newRow("hyphen first in a label") << u"owner@-quelby.test"_s << false;
        QTest::newRow("numeric top-level domain") << u"owner@1.2.3.4"_s << false;
        QTest::newRow("space inside") << u"ow ner@quelby.test"_s << false;
        QTest::newRow("surrounding space") << u" owner@quelby.test"_s << false;
        QTest::newRow("comma") << u"owner,x@quelby.test"_s << false;
        // 65 characters before the at are one too many; the next row shows that 64 still pass.
        QTest::newRow("local part of 65") << QString(65, u'a') + u"@quelby.test"_s << false;
        QTest::newRow("local part of 64") << QString(64, u'a') + u"@quelby.test"_s << true;
        // A DNS label holds at most 63 characters, so 64 is the first length refused.
        QTest::newRow("label of 64") << u"a@"_s + QString(64, u'b') + u".test"_s << false;
        // 2 for a@, four labels of 62, three dots and 5 for .test make 258 characters. The labels
        // and the local part stay within their own limits, so the total length alone decides.
        QTest::newRow("longer than 254") << u"a@"_s + QString(62, u'b') + u"."_s + QString(62, u'c') + u"."_s
                + QString(62, u'd') + u"."_s + QString(62, u'e')
                + u".test"_s << false;
    }
    void check()
    {
        QFETCH(QString, text);
        QFETCH(bool, valid);
        QCOMPARE(isValidEmail(text), valid);
    }
};

QTEST_GUILESS_MAIN(TestEmailCheck)
#include "tst_email_check.moc"
