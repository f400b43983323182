#pragma once

#include <QCoreApplication>
#include <QDir>
#include <QLibrary>
#include <QObject>
#include <QUrl>

#include <functional>

namespace engine {

// A short sound from a file. The Qt Multimedia code behind it lives in a module of its own
// (mirolta_sound in the data folder) that is opened on the first sound, so the program starts
// without the audio stack and the libraries it brings.
class SoundEffect {
public:
    enum class Status { null, loading, ready, error };

    virtual ~SoundEffect() = default;
    // The object behind the sound; it ends with the parent given at creation.
    virtual QObject *object() = 0;
    virtual void setSource(const QUrl &source) = 0;
    virtual QUrl source() const = 0;
    virtual Status status() const = 0;
    virtual bool isPlaying() const = 0;
    virtual void setVolume(float volume) = 0;
    virtual void play() = 0;
    virtual void stop() = 0;
    // Called after every change of status().
    virtual void setStatusObserver(std::function<void()> observer) = 0;
};

using CreateSoundEffect = SoundEffect *(*)(QObject *parent);
inline constexpr const char *kCreateSoundEffectSymbol = "mirolta_create_sound_effect";

// The module's factory, looked up once: data/ beside the program or a few folders above it (a
// build tree). Null when the module cannot be opened; nothing sounds then.
inline CreateSoundEffect soundEffectFactory() {
    static CreateSoundEffect factory = nullptr;
    static bool looked = false;
    if (looked || !QCoreApplication::instance())
        return factory;
    looked = true;
    QDir dir(QCoreApplication::applicationDirPath());
    for (int up = 0; up < 4 && !factory; ++up) {
        QLibrary module(dir.filePath(QStringLiteral("data/mirolta_sound")));
        factory = reinterpret_cast<CreateSoundEffect>(module.resolve(kCreateSoundEffectSymbol));
        if (!dir.cdUp())
            break;
    }
    return factory;
}

inline SoundEffect *createSoundEffect(QObject *parent) {
    const CreateSoundEffect create = soundEffectFactory();
    return create ? create(parent) : nullptr;
}

}  // namespace engine
