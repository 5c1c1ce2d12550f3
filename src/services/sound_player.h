#pragma once

#include <QString>

namespace quelby {

// Plays one of the application's sounds. A name is a file of the compiled
// sound assets, such as "alert.wav"; playing never blocks the caller.
class SoundPlayer
{
public:
    // The sound of new online orders, new kitchen orders and notifications.
    static QString alert() { return QStringLiteral("alert.wav"); }
    // Where the compiled sound assets live.
    static QString resourcePath(const QString &name) { return QStringLiteral(":/sounds/") + name; }

    virtual ~SoundPlayer() = default;
    virtual void play(const QString &name) = 0;
};

} // namespace quelby
