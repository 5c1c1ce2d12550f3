#include "standin_server.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;

class TestStandin : public QObject
{
    Q_OBJECT
private slots:
    void answersAppDataOnLoopback()
    {
        quelby::standin::StandinServer server;
        QVERIFY(server.start());
        QVERIFY(server.baseUrl().startsWith(u"http://127.0.0.1:"_s));

        QNetworkAccessManager manager;
        QNetworkReply *reply = manager.get(QNetworkRequest(QUrl(server.baseUrl() + u"/app-data"_s)));
        QSignalSpy done(reply, &QNetworkReply::finished);
        QVERIFY(done.wait(5000));
        QCOMPARE(reply->error(), QNetworkReply::NoError);
        const QJsonObject data = QJsonDocument::fromJson(reply->readAll()).object().value(u"data"_s).toObject();
        QCOMPARE(data.value(u"minVersion"_s).toString(), u"1.0.0"_s);
        QCOMPARE(data.size(), 11);
        reply->deleteLater();
    }
};

QTEST_GUILESS_MAIN(TestStandin)
#include "tst_standin.moc"
