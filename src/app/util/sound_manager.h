#pragma once

#include <QHash>
#include <QPair>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <QCoro/QCoroTask>

#include <chrono>
#include <functional>
#include <memory>

class SoundPreloadRun;
namespace engine {
class SoundEffect;
}

// Key sounds of the numeric keyboard: eleven short sounds ("0".."9", "point"), loaded once into
// one ready player each and restarted on every press. The players come from the sound module,
// opened with the first load; a key pressed before then sounds once its player is ready. Nothing here ever reaches the user: a sound
// that cannot load or play leaves a debug line and the key stays silent.
class SoundManager {
public:
    // Set in automated runs of the program; the sounds are then neither loaded nor played.
    static constexpr const char *kDisableVariable = "MIROLTA_AUTOMATED_RUN";

    static bool enabled();

    // Starts the one load and gives its pending result to every caller. A failed load is logged
    // and forgotten, so the next call loads again; waiting callers are released without an error.
    static QCoro::Task<> preload();

    // "." and "point" play "point"; one digit plays that digit; any other text plays nothing.
    static QCoro::Task<> playNumberSoundFromString(QString text);

    // Tests: where the sound files are looked up (empty: the app's assets), an observer of every
    // restart, and a reset that disposes of the players.
    static void setAssetsFolderForTesting(const QString &folder);
    static void setPlayObserverForTesting(std::function<void(const QString &name)> observer);
    static engine::SoundEffect *playerForTesting(const QString &name);
    static void resetForTesting();

private:
    // How long a sound may load without a word before it is asked for again.
    static constexpr std::chrono::milliseconds kLoadStall{2000};

    static const QStringList &soundNames();
    static QString assetPath(const QString &name);
    // The address a player loads `name` from; `again` > 0 gives another address of the same file.
    static QUrl sourceOf(const QString &name, int again = 0);
    static QCoro::Task<> _doPreload(std::shared_ptr<SoundPreloadRun> run);
    // A player for `name`'s sound, its source not set yet; none (and `error`) when the file is
    // missing or the sound module cannot be opened.
    static engine::SoundEffect *_createPlayer(const QString &name, QString *error);
    static engine::SoundEffect *_recover(const QString &name);
    static bool _replay(engine::SoundEffect *player, QString *error);
    static QCoro::Task<> _play(QString name);

    static engine::SoundEffect *_player(const QString &name);
    static void _dispose(engine::SoundEffect *player);

    // A player's object guards it: a disposed player drops out of the table.
    static QHash<QString, QPair<QPointer<QObject>, engine::SoundEffect *>> _players;
    static QSet<QString> _busy;
    static std::shared_ptr<SoundPreloadRun> _preload;
};
