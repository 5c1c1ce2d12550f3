// Keeping the display awake on a Linux desktop: the lock against a stand-in
// of the desktop's screen-saver service on a private session bus.
#include <QTest>

#ifdef QUELBY_DESKTOP_WAKE_LOCK

#include "desktop_wake_lock.h"

#include <QDBusConnection>
#include <QProcess>
#include <QStandardPaths>

#include <memory>

using namespace Qt::StringLiterals;
using namespace quelby;

namespace {

// The desktop's service as far as the lock uses it: each "Inhibit" gives a
// new cookie, which "UnInhibit" hands back.
class FakeScreenSaver : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.ScreenSaver")
public:
    QStringList applications; // of each "Inhibit", in order
    QList<uint> held;
    QList<uint> released;

public slots:
    uint Inhibit(const QString &application, const QString &reason)
    {
        Q_UNUSED(reason);
        applications.append(application);
        held.append(_next);
        return _next++;
    }
    void UnInhibit(uint cookie)
    {
        held.removeAll(cookie);
        released.append(cookie);
    }

private:
    uint _next = 7;
};

} // namespace

class TestDesktopWakeLock : public QObject
{
    Q_OBJECT

    QProcess _daemon;
    QString _address;
    std::unique_ptr<FakeScreenSaver> _desktop;

    QDBusConnection connection(const QString &name) { return QDBusConnection::connectToBus(_address, name); }

    // The desktop's service appears on the bus.
    bool offerService()
    {
        QDBusConnection service = connection(u"desktop"_s);
        return service.registerService(DesktopWakeLock::kService)
            && service.registerObject(
                DesktopWakeLock::kPath, _desktop.get(), QDBusConnection::ExportAllSlots);
    }

private slots:
    void initTestCase()
    {
        const QString daemon = QStandardPaths::findExecutable(u"dbus-daemon"_s);
        if (daemon.isEmpty())
            QSKIP("dbus-daemon is not installed (scripts/setup installs it)");
        _daemon.start(daemon, {u"--session"_s, u"--nofork"_s, u"--print-address=1"_s});
        QVERIFY(_daemon.waitForStarted());
        QTRY_VERIFY(_daemon.canReadLine());
        _address = QString::fromUtf8(_daemon.readLine()).trimmed();
        QVERIFY(!_address.isEmpty());
    }

    void cleanupTestCase()
    {
        if (_daemon.state() == QProcess::NotRunning)
            return;
        _daemon.terminate();
        if (!_daemon.waitForFinished(5000))
            _daemon.kill();
    }

    void init() { _desktop = std::make_unique<FakeScreenSaver>(); }

    void cleanup()
    {
        QDBusConnection::disconnectFromBus(u"lock"_s);
        QDBusConnection::disconnectFromBus(u"desktop"_s);
        _desktop.reset();
    }

    void holdsTheDisplayOnceUntilDisabled()
    {
        QVERIFY(offerService());
        DesktopWakeLock lock(connection(u"lock"_s));
        lock.enable();
        lock.enable(); // every build of the root enables it
        QVERIFY(lock.isEnabled());
        QTRY_VERIFY(lock.isHeld());
        lock.enable();
        QCOMPARE(_desktop->held, QList<uint> {7});

        lock.disable();
        QVERIFY(!lock.isEnabled());
        QVERIFY(!lock.isHeld());
        QTRY_COMPARE(_desktop->released, QList<uint> {7});
        QVERIFY(_desktop->held.isEmpty());
        QCOMPARE(_desktop->applications, QStringList {u"QuelbyPOS"_s});
    }

    // Disabled while the desktop's answer is on its way, or gone while it
    // holds: the desktop is told to let the display sleep again.
    void releasedWhateverComesBetween_data()
    {
        QTest::addColumn<bool>("beforeTheAnswer");
        QTest::newRow("disabled before the answer") << true;
        QTest::newRow("lock gone while held") << false;
    }
    void releasedWhateverComesBetween()
    {
        QFETCH(bool, beforeTheAnswer);
        QVERIFY(offerService());
        auto lock = std::make_unique<DesktopWakeLock>(connection(u"lock"_s));
        lock->enable();
        if (beforeTheAnswer) {
            QVERIFY(lock->isAsking());
            lock->disable();
            QTRY_VERIFY(!lock->isAsking());
            QVERIFY(!lock->isHeld());
        } else {
            QTRY_VERIFY(lock->isHeld());
            lock.reset();
        }
        QTRY_COMPARE(_desktop->released, QList<uint> {7});
        QVERIFY(_desktop->held.isEmpty());
    }

    // No service on the bus: the state is kept, and a later build of the
    // root asks again, so a desktop that starts its service later holds it.
    void withoutTheServiceOnlyTheStateIsKept()
    {
        DesktopWakeLock lock(connection(u"lock"_s));
        lock.enable();
        QTRY_VERIFY(!lock.isAsking());
        QVERIFY(lock.isEnabled());
        QVERIFY(!lock.isHeld());

        QVERIFY(offerService());
        lock.enable();
        QTRY_VERIFY(lock.isHeld());
        QCOMPARE(_desktop->held, QList<uint> {7});
    }

    void withoutABusOnlyTheStateIsKept()
    {
        DesktopWakeLock lock(QDBusConnection(u"no-bus"_s));
        lock.enable();
        QVERIFY(lock.isEnabled());
        QVERIFY(!lock.isAsking());
        QVERIFY(!lock.isHeld());
        lock.disable();
        QVERIFY(!lock.isEnabled());
    }
};

QTEST_GUILESS_MAIN(TestDesktopWakeLock)
#include "tst_desktop_wake_lock.moc"

#else

// Where the program keeps the display awake otherwise (macOS), or not at all.
class TestDesktopWakeLock : public QObject
{
    Q_OBJECT
private slots:
    void notBuiltHere() { QSKIP("the desktop wake lock is built on Linux only"); }
};

QTEST_GUILESS_MAIN(TestDesktopWakeLock)
#include "tst_desktop_wake_lock.moc"

#endif
