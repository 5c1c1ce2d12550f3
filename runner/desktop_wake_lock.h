#pragma once

#include "services/wake_lock.h"

#include <QDBusConnection>
#include <QObject>

#include <optional>

namespace quelby {

// Keeps the display awake through the desktop's screen-saver service on the
// session bus (org.freedesktop.ScreenSaver): "Inhibit" while enabled, and
// "UnInhibit" with the cookie it gave once disabled. The calls are not
// awaited; an answer that comes after the state changed again is settled
// then. Without a session bus, or without the service on it, the desktop's
// own power settings decide: that is said once in the log and only the state
// is kept.
class DesktopWakeLock final : public QObject, public WakeLock
{
    Q_OBJECT
public:
    // On the session bus, connected at the first `enable`.
    explicit DesktopWakeLock(QObject *parent = nullptr);
    // On the given bus (tests use a private one).
    explicit DesktopWakeLock(QDBusConnection bus, QObject *parent = nullptr);
    ~DesktopWakeLock() override;

    void enable() override;
    void disable() override;
    bool isEnabled() const override { return _enabled; }
    // The desktop holds the display awake for us.
    bool isHeld() const { return _cookie.has_value(); }
    // An answer of the desktop is awaited.
    bool isAsking() const { return _asking; }

    static inline const QString kService = QStringLiteral("org.freedesktop.ScreenSaver");
    static inline const QString kPath = QStringLiteral("/org/freedesktop/ScreenSaver");

private:
    void inhibit();
    void release();
    void tellUnavailable(const QString &why);
    QDBusConnection &bus();

    std::optional<QDBusConnection> _bus;
    bool _enabled = false;
    bool _asking = false; // an "Inhibit" is on its way
    std::optional<quint32> _cookie;
    bool _told = false;
};

} // namespace quelby
