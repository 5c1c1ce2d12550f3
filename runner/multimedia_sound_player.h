#pragma once

#include "services/sound_player.h"

#include <QHash>
#include <QObject>

class QSoundEffect;

namespace quelby {

// Plays the compiled sounds through Qt Multimedia. Each sound is loaded on
// its first use, so a run that plays nothing never opens the audio device.
class MultimediaSoundPlayer final : public QObject, public SoundPlayer
{
    Q_OBJECT
public:
    explicit MultimediaSoundPlayer(QObject *parent = nullptr);
    ~MultimediaSoundPlayer() override;

    void play(const QString &name) override;

private:
    QHash<QString, QSoundEffect *> _effects;
};

} // namespace quelby
