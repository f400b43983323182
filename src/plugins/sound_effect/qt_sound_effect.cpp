// The module behind engine::SoundEffect: a QSoundEffect, opened by the program on its first sound.
#include <QSoundEffect>

#include "engine/api/sound_effect.h"

namespace {

// Forwards the engine's sound interface to a QSoundEffect, and is itself a QObject so that a
// parent can own it.
class QtSoundEffect final : public QObject, public engine::SoundEffect {
public:
    // The QSoundEffect is a child of this object and is deleted with it. The observer is read at
    // each status change, so one set later is still called, and an empty one is skipped.
    explicit QtSoundEffect(QObject *parent) : QObject(parent), m_effect(new QSoundEffect(this)) {
        connect(m_effect, &QSoundEffect::statusChanged, this, [this] {
            if (m_observer)
                m_observer();
        });
    }
    QObject *object() override { return this; }
    void setSource(const QUrl &source) override { m_effect->setSource(source); }
    QUrl source() const override { return m_effect->source(); }
    Status status() const override {
        switch (m_effect->status()) {
        case QSoundEffect::Null:
            return Status::null;
        case QSoundEffect::Loading:
            return Status::loading;
        case QSoundEffect::Ready:
            return Status::ready;
        case QSoundEffect::Error:
            break;
        }
        // Reached for Error and for any value the switch does not list.
        return Status::error;
    }
    bool isPlaying() const override { return m_effect->isPlaying(); }
    void setVolume(float volume) override { m_effect->setVolume(volume); }
    void play() override { m_effect->play(); }
    void stop() override { m_effect->stop(); }
    // Holds one observer at a time: a new one replaces the last, and an empty function turns the
    // calls off.
    void setStatusObserver(std::function<void()> observer) override { m_observer = std::move(observer); }

private:
    QSoundEffect *m_effect;
    std::function<void()> m_observer;
};

}  // namespace

// C linkage keeps the exported name unmangled, so it can be looked up by name. With a null parent
// the caller must delete the result.
extern "C" Q_DECL_EXPORT engine::SoundEffect *mirolta_create_sound_effect(QObject *parent) {
    return new QtSoundEffect(parent);
}
