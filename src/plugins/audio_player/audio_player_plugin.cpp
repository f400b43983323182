/*
 * Plays short sounds through one effect object per source URL. A play call checks the path, looks
 * the effect up in a shared map or creates it there, then sets its volume and restarts it; stopAll
 * walks the same map.
 */
#include "plugins/audio_player/audio_player_plugin.h"

#include <QFileInfo>

#include <algorithm>

#include "engine/api/sound_effect.h"

SoundEffectPlayer::SoundEffectPlayer(QObject *parent) : QObject(parent) {}

bool SoundEffectPlayer::play(const QUrl &source, double volume) {
    // "qrc:/a.wav" becomes ":/a.wav", the form QFileInfo reads. Any other scheme but file gives an
    // empty path and is refused below.
    const QString path = source.scheme() == QLatin1String("qrc") ? QLatin1Char(':') + source.path()
                                                                  : source.toLocalFile();
    if (path.isEmpty() || !QFileInfo(path).isReadable())
        return false;
    engine::SoundEffect *&effect = m_effects[source];
    if (!effect) {
        // Kept per sound: loading is the slow part, and keys repeat the same few sounds.
        effect = engine::createSoundEffect(this);
        if (!effect) {
            // The lookup by operator[] has already inserted a null entry; left there, it would be
            // dereferenced by stopAll().
            m_effects.remove(source);
            return false;
        }
        effect->setSource(source);
    }
    effect->setVolume(float(std::clamp(volume, 0.0, 1.0)));
    effect->stop();
    effect->play();
    return true;
}

void SoundEffectPlayer::stopAll() {
    for (engine::SoundEffect *effect : std::as_const(m_effects))
        effect->stop();
}

void AudioPlayerPluginRegisterWithRegistrar(engine::PluginRegistrar *registrar) {
    registrar->addService(QLatin1String(AudioPlayer::kServiceName), new SoundEffectPlayer);
}
