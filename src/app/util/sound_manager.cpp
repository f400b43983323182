#include "util/sound_manager.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QTimer>
#include <QUrl>

#include <QCoro/QCoroSignal>

#include <chrono>

#include "common/asset_locator.h"
#include "engine/api/sound_effect.h"

// The pending result of one load, shared by everyone who asked while it runs.
class SoundPreloadRun : public QObject {
    Q_OBJECT
public:
    bool done = false;
Q_SIGNALS:
    void finished();
};

// Raised when its player's status changes; a child of the player's object.
class SoundStatusSignal : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
Q_SIGNALS:
    void changed();
};

QHash<QString, QPair<QPointer<QObject>, engine::SoundEffect *>> SoundManager::_players;
QSet<QString> SoundManager::_busy;
std::shared_ptr<SoundPreloadRun> SoundManager::_preload;

namespace {
QString s_assetsFolder;
std::function<void(const QString &)> s_playObserver;
}  // namespace

bool SoundManager::enabled() {
    return !qEnvironmentVariableIsSet(kDisableVariable);
}

const QStringList &SoundManager::soundNames() {
    static const QStringList names = {
        QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"),
        QStringLiteral("4"), QStringLiteral("5"), QStringLiteral("6"), QStringLiteral("7"),
        QStringLiteral("8"), QStringLiteral("9"), QStringLiteral("point")};
    return names;
}

QString SoundManager::assetPath(const QString &name) {
    const QString file = name + QStringLiteral(".wav");
    if (!s_assetsFolder.isEmpty()) {
        const QString p = QDir(s_assetsFolder).filePath(file);
        return QFileInfo::exists(p) ? p : QString();
    }
    return AssetLocator::resolve(QStringLiteral("assets/sounds/") + file);
}

QUrl SoundManager::sourceOf(const QString &name, int again) {
    QUrl url = QUrl::fromLocalFile(assetPath(name));
    // The module reads a local file by its path: the query only makes the address another one.
    if (again > 0)
        url.setQuery(QStringLiteral("again=%1").arg(again));
    return url;
}

QCoro::Task<> SoundManager::preload() {
    if (!enabled()) co_return;
    if (!_preload) {
        _preload = std::make_shared<SoundPreloadRun>();
        auto run = _preload;
        // Loading starts from the event loop, so every caller gets the same pending result.
        QTimer::singleShot(0, run.get(), [run] { _doPreload(run); });
    }
    auto run = _preload;
    if (run->done) co_return;
    auto wait = qCoro(run.get(), &SoundPreloadRun::finished);
    co_await std::move(wait);
}

QCoro::Task<> SoundManager::_doPreload(std::shared_ptr<SoundPreloadRun> run) {
    QString error;
    // All eleven files first: a missing one fails the load before any player exists.
    for (const QString &name : soundNames()) {
        if (assetPath(name).isEmpty()) {
            error = QStringLiteral("missing sound asset ") + name + QStringLiteral(".wav");
            break;
        }
    }
    if (error.isEmpty()) {
        QList<engine::SoundEffect *> made;
        for (const QString &name : soundNames()) {
            engine::SoundEffect *player = _createPlayer(name, &error);
            if (!player) break;
            if (engine::SoundEffect *old = _player(name)) _dispose(old);
            _players.insert(name, {QPointer<QObject>(player->object()), player});
            made << player;
        }
        // Every player first, then every load in one go: the sound module loads on a thread of
        // its own that stops when nothing is left to load, and a load asked for while that
        // thread stops is never run (Qt 6.4), so the loads must not trickle in behind slow
        // player set-ups.
        for (qsizetype i = 0; i < made.size(); ++i)
            made[i]->setSource(sourceOf(soundNames()[i]));
    }
    // Ready once every sample is decoded, so the first press sounds at once.
    for (const QString &name : soundNames()) {
        if (!error.isEmpty()) break;
        using Status = engine::SoundEffect::Status;
        int asked = 0;
        while (_player(name) && (_player(name)->status() == Status::loading || _player(name)->status() == Status::null)) {
            auto *signal = _player(name)->object()->findChild<SoundStatusSignal *>();
            if (!signal) break;
            auto changed = qCoro(signal, &SoundStatusSignal::changed, kLoadStall);
            const auto outcome = co_await std::move(changed);
            // A load the sound module dropped (asked for while its loading thread was stopping,
            // Qt 6.4) never ends. Asked again under another address of the same file, it starts
            // that thread again, which then also runs every load it dropped.
            if (!outcome && _player(name))
                _player(name)->setSource(sourceOf(name, ++asked));
        }
        if (!_player(name) || _player(name)->status() == Status::error)
            error = QStringLiteral("cannot decode sound ") + name + QStringLiteral(".wav");
    }

    if (!error.isEmpty()) {
        qDebug().noquote() << QStringLiteral("按键音预加载失败: ") + error;
        if (_preload == run) _preload.reset();
    }
    run->done = true;
    Q_EMIT run->finished();
}

engine::SoundEffect *SoundManager::_player(const QString &name) {
    const auto it = _players.constFind(name);
    return it != _players.constEnd() && it->first ? it->second : nullptr;
}

void SoundManager::_dispose(engine::SoundEffect *player) {
    if (player) player->object()->deleteLater();
}

engine::SoundEffect *SoundManager::_createPlayer(const QString &name, QString *error) {
    const QString path = assetPath(name);
    if (path.isEmpty()) {
        *error = QStringLiteral("missing sound asset ") + name + QStringLiteral(".wav");
        return nullptr;
    }
    // Parented to the application so the players end with it, not after it.
    engine::SoundEffect *player = engine::createSoundEffect(QCoreApplication::instance());
    if (!player) {
        *error = QStringLiteral("the sound module cannot be opened");
        return nullptr;
    }
    auto *signal = new SoundStatusSignal(player->object());
    player->setStatusObserver([signal] { Q_EMIT signal->changed(); });
    return player;
}

engine::SoundEffect *SoundManager::_recover(const QString &name) {
    if (engine::SoundEffect *old = _player(name)) _dispose(old);
    _players.remove(name);
    QString error;
    engine::SoundEffect *player = _createPlayer(name, &error);
    if (!player) {
        qDebug().noquote() << QStringLiteral("重建按键音播放器失败: ") + error;
        return nullptr;
    }
    player->setSource(sourceOf(name));
    _players.insert(name, {QPointer<QObject>(player->object()), player});
    return player;
}

bool SoundManager::_replay(engine::SoundEffect *player, QString *error) {
    if (player->status() == engine::SoundEffect::Status::error) {
        *error = QStringLiteral("cannot play ") + player->source().fileName();
        return false;
    }
    // A sound still playing starts again from its beginning.
    if (player->isPlaying()) player->stop();
    player->play();
    if (s_playObserver) {
        for (auto it = _players.constBegin(); it != _players.constEnd(); ++it)
            if (it->second == player && it->first) s_playObserver(it.key());
    }
    return true;
}

QCoro::Task<> SoundManager::_play(QString name) {
    if (!enabled() || _busy.contains(name)) co_return;
    _busy.insert(name);
    QString error;
    {
        auto loading = preload();
        co_await std::move(loading);
    }
    engine::SoundEffect *player = _player(name);
    if (!player) player = _recover(name);
    if (player && !_replay(player, &error)) {
        qDebug().noquote() << QStringLiteral("播放音频失败: ") + error;
        engine::SoundEffect *fresh = _recover(name);
        QString again;
        if (fresh && !_replay(fresh, &again)) qDebug().noquote() << QStringLiteral("播放音频失败: ") + again;
    }
    _busy.remove(name);
}

QCoro::Task<> SoundManager::playNumberSoundFromString(QString text) {
    QString name;
    if (text == QLatin1String(".") || text == QLatin1String("point"))
        name = QStringLiteral("point");
    else if (text.size() == 1 && text[0] >= QLatin1Char('0') && text[0] <= QLatin1Char('9'))
        name = text;
    if (name.isEmpty()) co_return;
    auto play = _play(name);
    co_await std::move(play);
}

void SoundManager::setAssetsFolderForTesting(const QString &folder) {
    s_assetsFolder = folder;
}

void SoundManager::setPlayObserverForTesting(std::function<void(const QString &)> observer) {
    s_playObserver = std::move(observer);
}

engine::SoundEffect *SoundManager::playerForTesting(const QString &name) {
    return _player(name);
}

void SoundManager::resetForTesting() {
    for (const auto &p : std::as_const(_players))
        if (p.first) _dispose(p.second);
    _players.clear();
    _busy.clear();
    _preload.reset();
}

#include "sound_manager.moc"
