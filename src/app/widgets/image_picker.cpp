/*
 * Asks the open-file hook for an image and folds its endings into one result: a thrown
 * std::exception is failed, an empty list or first path is cancelled, otherwise the first path is
 * picked.
 */
#include "widgets/image_picker.h"

#include <QStringList>

#include <stdexcept>

#include "widgets/kit_hooks.h"

ImagePicker::Result ImagePicker::pickImage() {
    QStringList chosen;
    try {
        chosen = KitHooks::openFilePaths({QStringLiteral("图片 (*.png *.jpg *.jpeg *.gif *.webp *.bmp)")});
    } catch (const std::exception &) {
        return {Outcome::failed, {}};
    }
    if (chosen.isEmpty() || chosen.first().isEmpty()) return {Outcome::cancelled, {}};
    return {Outcome::picked, chosen.first()};
}
