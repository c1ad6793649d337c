#pragma once

// Fixtures for the tests of the save steps, whoever answers their conflict
// questions: a save root whose destination folder is Holiday_Repaired for
// SaveFile::MakeDestFolder, and a destination folder for
// SaveFile::ResolveSavePath.

#include "engine/RunState.h"
#include "engine/SaveFile.h"
#include "state/GlobalState.h"
#include "tests/support/TestSupport.h"

#include <QDir>
#include <QString>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace testsupport {

// No conflict answer stands: neither a folder nor a file answer, nor a typed name.
inline void clearConflictAnswers()
{
    // The last save's end cleared the folder's "Overwrite", a save's start
    // the other answers.
    runstate::afterSave();
    runstate::beforeSave();
    globalState.renameFileName.clear();
}

class DestFolderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        clearConflictAnswers();
        globalState.destFolderName = QStringLiteral("Holiday_Repaired");
        useRoot(dir.path());
    }
    // Saves below path from now on, into its folder Holiday_Repaired.
    void useRoot(const QString& path)
    {
        root = path;
        globalState.saveRootFolder = root;
        globalState.destFolder = root + "/Holiday_Repaired/";
    }
    void makeDestination(const QString& relative) { QDir().mkpath(root + "/" + relative); }
    void runMakeDestFolder()
    {
        SaveFile save;
        save.MakeDestFolder(globalState.destFolder.toLocal8Bit().constData());
    }

    QTemporaryDir dir;
    QString root;
};

class SavePathTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        clearConflictAnswers();
        useDest(dir.path() + "/");
    }
    // Saves into path from now on; it gets the thumbnails' folder.
    void useDest(const QString& path)
    {
        dest = path;
        globalState.destFolder = dest;
        globalState.destFileFolder = dest;
        QDir().mkpath(dest + "Thumbnail Repaired");
    }
    void put(const QString& relative) { ASSERT_TRUE(writeFile(dest + relative, "jpeg")); }
    // What the save pass does for one output file.
    QString resolve(const QString& name, const QString& folder = QString())
    {
        globalState.destFilePath = name;
        SaveFile save;
        return save.ResolveSavePath((dest + folder + name).toLocal8Bit().constData());
    }

    QTemporaryDir dir;
    QString dest;
};

} // namespace testsupport
