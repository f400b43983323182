#pragma once

// Hands the UI kit the app's services it reaches through KitHooks: key sounds, the font scale,
// the open and save dialogs, the image cache and the stored hint flags.
namespace KitServices {
void install();
}  // namespace KitServices
