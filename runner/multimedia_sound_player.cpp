/*
 * Keeps one QSoundEffect per sound name, made on the first play and reused afterwards.
 */
#include "multimedia_sound_player.h"
#include "sound_module.h"

#include "helpers/log_helper.h"
#include "widget/assets.h"

#include <QSoundEffect>
#include <QUrl>

namespace quelby {

MultimediaSoundPlayer::MultimediaSoundPlayer(QObject *parent)
    : QObject(parent)
{ }

MultimediaSoundPlayer::~MultimediaSoundPlayer() = default;

void MultimediaSoundPlayer::play(const QString &name)
{
    QSoundEffect *effect = _effects.value(name);
    if (!effect) {
        Assets::ensureRegistered();
        effect = new QSoundEffect(this);
        // Connected before the source is set, so an error raised while loading is logged too.
        connect(effect, &QSoundEffect::statusChanged, this, [effect, name] {
            if (effect->status() == QSoundEffect::Error)
                loge(QStringLiteral("MultimediaSoundPlayer: cannot play ") + name);
        });
        // QSoundEffect takes a URL: a resource path `:/x` becomes `qrc:/x`.
        effect->setSource(QUrl(QStringLiteral("qrc") + SoundPlayer::resourcePath(name)));
        _effects.insert(name, effect);
    }
    // A sound still loading starts as soon as it is ready.
    effect->play();
}

} // namespace quelby

#ifdef QUELBY_SOUND_MODULE
// The module's entry; its name is kCreateSoundPlayer.
extern "C" Q_DECL_EXPORT quelby::SoundPlayer *quelbyCreateSoundPlayer()
{
    // Made without a parent, as DesktopSoundPlayer holds the result in a unique_ptr.
    return new quelby::MultimediaSoundPlayer;
}
#endif
