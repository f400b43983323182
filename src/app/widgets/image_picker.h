#pragma once

#include <QString>

// The photo slot's way to the desktop's open dialog (KitHooks::openFilePaths).
class ImagePicker {
public:
    enum class Outcome { picked, cancelled, failed };
    struct Result {
        Outcome outcome = Outcome::failed;
        QString path;
    };

    // One picture from the files (no camera on this platform).
    static Result pickImage();
};
