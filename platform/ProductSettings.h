// Read-only access to the product's settings (support, version and update values).
#pragma once

#include <QString>
#include <QStringList>

namespace platform {

// One value of the product's settings, "" when no settings source holds it.
// Names: "SupportName", "SupportLink", "UpdateLink", "Version", "Update",
// "UpdatePublicKey".
//
// Windows: the machine-wide registry key
// HKEY_LOCAL_MACHINE\Software\Corvane Data Recovery\Halvora JPEG Repair.
// Linux: the INI file "Corvane Data Recovery/Halvora JPEG Repair.conf" in the
// XDG configuration folders (group [General]). The system-wide folders
// ($XDG_CONFIG_DIRS, by default /etc/xdg) are consulted first, in their listed
// order, then the user's ($XDG_CONFIG_HOME, by default ~/.config): a value an
// administrator deployed, such as the update address or its signing key, is
// never overridden by a user's file; the user's file only fills values that
// no system-wide file sets. A file that exists but cannot be read ends the
// search with "": what it may set is never taken from a file below it, the
// user's least of all. The settings are never written.
QString productSetting(const QString& name);

// False when a system-wide settings file exists but cannot be read: the
// deployment's settings are unknown, and the update stays off.
bool systemSettingsReadable();

// The settings files looked at on Linux, most important first (for messages
// and documentation; files that do not exist are listed too).
QStringList productSettingsFiles();

} // namespace platform
