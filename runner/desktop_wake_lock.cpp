/*
 * Drives one screen-saver inhibition from two pieces of state: what the caller wants (`_enabled`)
 * and what the desktop has granted (`_cookie`). `enable` sends the request and returns at once;
 * the reply handler stores the cookie, or gives it straight back if `disable` came in between.
 */
#include "desktop_wake_lock.h"

#include "helpers/log_helper.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QPointer>

using namespace Qt::StringLiterals;

namespace quelby {

DesktopWakeLock::DesktopWakeLock(QObject *parent)
    : QObject(parent)
{ }

DesktopWakeLock::DesktopWakeLock(QDBusConnection bus, QObject *parent)
    : QObject(parent)
    , _bus(std::move(bus))
{ }

QDBusConnection &DesktopWakeLock::bus()
{
    // The bus is opened on first use, so a lock that is never enabled does not connect.
    if (!_bus)
        _bus = QDBusConnection::sessionBus();
    return *_bus;
}

DesktopWakeLock::~DesktopWakeLock()
{
    // The desktop also drops the inhibition when the program's connection
    // closes; it is released here for a lock that goes before the program.
    release();
}

void DesktopWakeLock::enable()
{
    _enabled = true;
    // One request at a time: a second `enable` while a cookie is held or awaited sends nothing.
    if (!_cookie && !_asking)
        inhibit();
}

void DesktopWakeLock::disable()
{
    // While the answer is still awaited there is no cookie to release; the cleared flag makes the
    // reply handler do it.
    _enabled = false;
    release();
}

void DesktopWakeLock::inhibit()
{
    if (!bus().isConnected()) {
        tellUnavailable(u"no session bus"_s);
        return;
    }
    QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kService, u"Inhibit"_s);
    call << u"QuelbyPOS"_s << u"The point of sale is in use"_s;
    _asking = true;
    auto *watcher = new QDBusPendingCallWatcher(bus().asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher *done) {
        done->deleteLater();
        // Cleared before the error check, so a later `enable` can ask again after a refusal.
        _asking = false;
        const QDBusPendingReply<quint32> reply = *done;
        if (reply.isError()) {
            tellUnavailable(reply.error().name());
            return;
        }
        _cookie = reply.value();
        logd(u"WakeLock: the desktop keeps the display awake"_s);
        // Disabled while the answer was on its way.
        if (!_enabled)
            release();
    });
}

void DesktopWakeLock::release()
{
    if (!_cookie)
        return;
    QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kService, u"UnInhibit"_s);
    call << *_cookie;
    // Forgotten at once, so a second release sends nothing.
    _cookie.reset();
    bus().send(call);
    logd(u"WakeLock: released"_s);
}

void DesktopWakeLock::tellUnavailable(const QString &why)
{
    if (_told)
        return;
    _told = true;
    logd(u"WakeLock enable: the desktop offers no screen-saver service ("_s + why
        + u"), the system's power settings apply"_s);
}

} // namespace quelby
