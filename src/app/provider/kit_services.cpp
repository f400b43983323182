/*
 * Connects the UI kit to the app's services by registering callbacks, so the kit can reach sounds,
 * dialogs, images and hint flags without depending on them. install only stores the handlers; the
 * work happens when the kit calls one. The store and the file selector are therefore looked up at
 * each call.
 */
#include "provider/kit_services.h"

#include <stdexcept>

#include "common/app_plugins.h"
#include "common/mo_storage.h"
#include "plugins/file_selector/file_selector.h"
#include "util/desktop_save_dialog.h"
#include "util/font_scale_utils.h"
#include "util/network_image_cache.h"
#include "util/sound_manager.h"
#include "util/wechat_utils.h"
#include "widgets/elastic_dialog.h"
#include "widgets/kit_hooks.h"

namespace {

// These names are the contract with whoever asks for a hint: a different spelling matches neither
// flag.
const QString kTapCardDetail = QStringLiteral("tapCardDetail");
const QString kTapTableRowDetail = QStringLiteral("tapTableRowDetail");

}  // namespace

namespace KitServices {

void install() {
    // Both results are dropped, so the key press does not learn whether the sound played.
    KitHooks::setKeySoundHandlers([] { (void)SoundManager::preload(); },
                                  [](const QString &key) { (void)SoundManager::playNumberSoundFromString(key); });
    KitHooks::setFontScaleHandler([] { return FontScaleUtils::currentScale(); });
    KitHooks::setOpenFilesHandler([](const QStringList &filters) {
        auto *selector = AppPlugins::service<FileSelector>(QLatin1String(FileSelector::kServiceName));
        // Throws instead of returning an empty list, so that a missing selector cannot pass for a
        // choice of no files.
        if (!selector) throw std::runtime_error("no file selector");
        return selector->openFilePaths(filters, false);
    });
    KitHooks::setSaveCopyHandler([](QString source, QString suggested) {
        return DesktopSaveDialog::copyToChosenPath(std::move(source), std::move(suggested));
    });
    WeChatUtils::setNoticePresenter(&KitDialogs::showNotice);
    KitHooks::setNetworkImageHandler([](QString url) { return NetworkImageCache::load(std::move(url)); });
    // Unreadable (store not open) counts as not shown yet.
    KitHooks::setHintStore(
        [](const QString &name) {
            if (!MoStorage::isInitialized()) return false;
            if (name == kTapTableRowDetail) return MoStorage::hasShownTapTableRowDetailHint();
            if (name == kTapCardDetail) return MoStorage::hasShownTapCardDetailHint();
            // An unknown name reads as not shown, and the writer below ignores it, so it never
            // becomes shown.
            return false;
        },
        [](const QString &name) {
            // With the store closed the mark is dropped, and the hint still counts as not shown
            // later.
            if (!MoStorage::isInitialized()) return;
            if (name == kTapTableRowDetail) MoStorage::setHasShownTapTableRowDetailHint();
            else if (name == kTapCardDetail) MoStorage::setHasShownTapCardDetailHint();
        });
}

}  // namespace KitServices
