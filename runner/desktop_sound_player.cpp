#include "desktop_sound_player.h"

#include "helpers/log_helper.h"

#ifdef QUELBY_SOUND_MODULE
#include "sound_module.h"

#include <QCoreApplication>
#include <QLibrary>
#else
#include "multimedia_sound_player.h"
#endif

namespace quelby {

DesktopSoundPlayer::DesktopSoundPlayer(QObject *parent)
    : QObject(parent)
{ }

DesktopSoundPlayer::~DesktopSoundPlayer() = default;

void DesktopSoundPlayer::play(const QString &name)
{
    if (!_tried) {
        _tried = true;
#ifdef QUELBY_SOUND_MODULE
        // Only the program's own folder: never a library search path or the
        // working directory. The module stays loaded for the rest of the run,
        // as the player it makes does.
        QLibrary module(QCoreApplication::applicationDirPath() + QLatin1StringView(kSoundModule));
        const auto create = reinterpret_cast<CreateSoundPlayer>(module.resolve(kCreateSoundPlayer));
        if (create)
            _player.reset(create());
        else
            loge(QStringLiteral("DesktopSoundPlayer: no sound module"), module.errorString());
#else
        _player = std::make_unique<MultimediaSoundPlayer>();
#endif
    }
    if (_player)
        _player->play(name);
}

} // namespace quelby
