#pragma once

#include <QObject>
#include <QUrl>

// Short sounds (the on-screen keyboard's key clicks).
class AudioPlayer {
public:
    static constexpr const char *kServiceName = "audio_player";
    virtual ~AudioPlayer() = default;
    // Plays a local or resource WAV file at volume 0..1; playing it again restarts it.
    // False when the source is not a readable local file.
    virtual bool play(const QUrl &source, double volume = 1.0) = 0;
    virtual void stopAll() = 0;
};
Q_DECLARE_INTERFACE(AudioPlayer, "mirolta.plugins.AudioPlayer/1")
