/*
 * Declares the player that keeps its sounds loaded between calls, and the function that registers
 * it as a service.
 */
#pragma once

#include <QHash>
#include <QObject>
#include <QUrl>

#include "engine/api/plugin_registry.h"
#include "plugins/audio_player/audio_player.h"

namespace engine {
class SoundEffect;
}

inline constexpr const char *kAudioPlayerPluginName = "AudioPlayerPlugin";

class SoundEffectPlayer : public QObject, public AudioPlayer {
    Q_OBJECT
    Q_INTERFACES(AudioPlayer)
public:
    explicit SoundEffectPlayer(QObject *parent = nullptr);
    bool play(const QUrl &source, double volume) override;
    void stopAll() override;

private:
    /* One entry per URL, added on its first play and kept for later ones. No null stays here
       between calls. */
    QHash<QUrl, engine::SoundEffect *> m_effects;
};

void AudioPlayerPluginRegisterWithRegistrar(engine::PluginRegistrar *registrar);
