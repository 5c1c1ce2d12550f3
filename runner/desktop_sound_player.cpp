#include "desktop_sound_player.h"

#include "helpers/log_helper.h"
#include "widget/assets.h"

#include <QSoundEffect>
#include <QUrl>

namespace quelby {

DesktopSoundPlayer::DesktopSoundPlayer(QObject *parent)
    : QObject(parent)
{ }

DesktopSoundPlayer::~DesktopSoundPlayer() = default;

void DesktopSoundPlayer::play(const QString &name)
{
    QSoundEffect *effect = _effects.value(name);
    if (!effect) {
        Assets::ensureRegistered();
        effect = new QSoundEffect(this);
        connect(effect, &QSoundEffect::statusChanged, this, [effect, name] {
            if (effect->status() == QSoundEffect::Error)
                loge(QStringLiteral("DesktopSoundPlayer: cannot play ") + name);
        });
        effect->setSource(QUrl(QStringLiteral("qrc") + SoundPlayer::resourcePath(name)));
        _effects.insert(name, effect);
    }
    // A sound still loading starts as soon as it is ready.
    effect->play();
}

} // namespace quelby
