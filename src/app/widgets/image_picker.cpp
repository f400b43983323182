#include "widgets/image_picker.h"

#include <QStringList>

#include <stdexcept>

#include "common/app_plugins.h"
#include "plugins/file_selector/file_selector.h"

FileSelector *ImagePicker::fileSelector() {
    return AppPlugins::service<FileSelector>(QLatin1String(FileSelector::kServiceName));
}

ImagePicker::Result ImagePicker::pickImage() {
    FileSelector *selector = fileSelector();
    if (!selector) return {Outcome::failed, {}};
    QStringList chosen;
    try {
        chosen = selector->openFilePaths({QStringLiteral("图片 (*.png *.jpg *.jpeg *.gif *.webp *.bmp)")}, false);
    } catch (const std::exception &) {
        return {Outcome::failed, {}};
    }
    if (chosen.isEmpty() || chosen.first().isEmpty()) return {Outcome::cancelled, {}};
    return {Outcome::picked, chosen.first()};
}
