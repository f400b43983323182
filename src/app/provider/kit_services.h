#pragma once

// Hands the UI kit the app's services it reaches through KitHooks: key sounds, the font scale,
// the open and save dialogs, the image cache and the stored hint flags; and the services their
// notices (the recharge prompt of WeChatUtils).
namespace KitServices {
void install();
}  // namespace KitServices
