// Definitions of the online update's process-wide state.
#include "update/UpdateGlobals.h"

QCheckUpdate* g_checkUpdateDialog = nullptr;
bool g_reportNoUpdate = false;
bool g_updateAvailable = false;
bool g_majorUpdateAvailable = false;
QString g_newVersionText;
QString g_updateTextPath = QStringLiteral("");
QString g_updateExePath = QStringLiteral("");
bool g_installerStarted = false;
