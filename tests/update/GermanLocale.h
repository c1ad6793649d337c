// Runs the process under a German locale for as long as the object lives,
// so that the system's words for an errno (strerror) are German: the locale
// is made at run time with localedef into a folder of its own.
#pragma once

#include <QByteArray>
#include <QProcess>
#include <QTemporaryDir>

#include <clocale>
#include <cstdlib>
#include <string>

namespace updatetest {

class GermanLocale {
public:
    GermanLocale()
    {
        QProcess localedef;
        localedef.start("localedef", {"-i", "de_DE", "-f", "UTF-8", folder.path() + "/de_DE.UTF-8"});
        if (!localedef.waitForFinished(120000) || localedef.exitStatus() != QProcess::NormalExit
            || localedef.exitCode() != 0)
            return;
        saved = std::setlocale(LC_ALL, nullptr);
        savedLocPath = qgetenv("LOCPATH");
        hadLocPath = qEnvironmentVariableIsSet("LOCPATH");
        savedLanguage = qgetenv("LANGUAGE");
        hadLanguage = qEnvironmentVariableIsSet("LANGUAGE");
        qputenv("LOCPATH", folder.path().toLocal8Bit());
        // LANGUAGE would pick the messages' language over the locale's.
        qunsetenv("LANGUAGE");
        made = std::setlocale(LC_ALL, "de_DE.UTF-8") != nullptr;
    }
    ~GermanLocale()
    {
        if (saved.empty())
            return;
        std::setlocale(LC_ALL, saved.c_str());
        if (hadLocPath)
            qputenv("LOCPATH", savedLocPath);
        else
            qunsetenv("LOCPATH");
        if (hadLanguage)
            qputenv("LANGUAGE", savedLanguage);
    }
    GermanLocale(const GermanLocale&) = delete;
    GermanLocale& operator=(const GermanLocale&) = delete;

    bool active() const { return made; }

private:
    QTemporaryDir folder;
    std::string saved;
    QByteArray savedLocPath;
    QByteArray savedLanguage;
    bool hadLocPath = false;
    bool hadLanguage = false;
    bool made = false;
};

} // namespace updatetest
