#pragma once

#include "services/sound_player.h"

#include <QObject>

#include <memory>

namespace quelby {

// Plays the compiled sounds through Qt Multimedia (MultimediaSoundPlayer),
// made on the first sound. On Linux that player lives in the module beside
// the program, loaded then: Qt Multimedia and the audio libraries under it
// are never loaded by a start that plays nothing. A module that cannot be
// loaded is logged once, and the program goes on without sound.
class DesktopSoundPlayer final : public QObject, public SoundPlayer
{
    Q_OBJECT
public:
    explicit DesktopSoundPlayer(QObject *parent = nullptr);
    ~DesktopSoundPlayer() override;

    void play(const QString &name) override;

private:
    bool _tried = false;
    std::unique_ptr<SoundPlayer> _player;
};

} // namespace quelby
