// The online update's process-wide state: the current checker, what the
// latest check found and where the downloaded files lie.
#pragma once

#include <QString>

class QCheckUpdate;

// The current update checker, or null.
extern QCheckUpdate* g_checkUpdateDialog;
// A manual check is under way: report when nothing newer exists. Set by the
// first manual check and never cleared.
extern bool g_reportNoUpdate;
// What the latest evaluated reply found.
extern bool g_updateAvailable;
extern bool g_majorUpdateAvailable;
// The seven-character version of the update found.
extern QString g_newVersionText;
// Local paths of the downloaded version text and installer.
extern QString g_updateTextPath;
extern QString g_updateExePath;
// The verified installer has been started: the program is ending for it, and
// the window closes without its exit question.
extern bool g_installerStarted;
