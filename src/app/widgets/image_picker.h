#pragma once

#include <QString>


class FileSelector;

// The photo slot's way to the desktop's file dialogs: the file-selector plugin (AppPlugins).
class ImagePicker {
public:
    enum class Outcome { picked, cancelled, failed };
    struct Result {
        Outcome outcome = Outcome::failed;
        QString path;
    };

    // The registered file selector, or null.
    static FileSelector *fileSelector();

    // One picture from the files (no camera on this platform).
    static Result pickImage();
};
