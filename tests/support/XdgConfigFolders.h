#pragma once

// Points the product settings at a test's own folders for as long as it
// lives: the user's (XDG_CONFIG_HOME) and the system's (XDG_CONFIG_DIRS).
// What the environment said before comes back when it goes.

#include <QByteArray>
#include <QString>

namespace testsupport {

class XdgConfigFolders {
public:
    // system: one folder, or several joined with ":".
    XdgConfigFolders(const QString& user, const QString& system)
    {
        qputenv("XDG_CONFIG_HOME", user.toUtf8());
        qputenv("XDG_CONFIG_DIRS", system.toUtf8());
    }
    ~XdgConfigFolders()
    {
        home.restore();
        dirs.restore();
    }
    XdgConfigFolders(const XdgConfigFolders&) = delete;
    XdgConfigFolders& operator=(const XdgConfigFolders&) = delete;

private:
    struct Saved {
        explicit Saved(const char* name)
            : name(name)
            , wasSet(qEnvironmentVariableIsSet(name))
            , value(qgetenv(name))
        {
        }
        void restore() const
        {
            if (wasSet)
                qputenv(name, value);
            else
                qunsetenv(name);
        }
        const char* name;
        bool wasSet;
        QByteArray value;
    };
    Saved home{"XDG_CONFIG_HOME"};
    Saved dirs{"XDG_CONFIG_DIRS"};
};

} // namespace testsupport
