// The staging file an output is written to: made only where nothing stands,
// so that nothing under its name is written through or taken over.

#include "engine/StagingFile.h"
#include "tests/support/TestSupport.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstdio>
#include <functional>

#include <gtest/gtest.h>

namespace {

using testsupport::readFile;
using testsupport::writeFile;

// What stands under the next staging name when a write begins: a link to a
// file outside the folder, a link to nothing, or another writer's file. Each
// stays as it was; the write goes to a name of its own and arrives whole.
TEST(StagingFile, WhatStandsUnderTheNextNameIsNeverWrittenThroughNorTaken)
{
    QTemporaryDir folder;
    QTemporaryDir outside;
    const QByteArray plantedName = "~staging-planted.part";
    const QString planted = folder.path() + "/" + QString::fromLatin1(plantedName);
    const QString outsideFile = outside.path() + "/photo.jpg";
    const QByteArray standing = "what stood there before";
    const struct {
        const char* what;
        std::function<bool()> plant;
        std::function<bool()> untouched;
    } cases[] = {
        {"a link to a file outside",
            [&] { return writeFile(outsideFile, standing) && QFile::link(outsideFile, planted); },
            [&] { return QFileInfo(planted).isSymLink() && readFile(outsideFile) == standing; }},
        {"a link to nothing", [&] { return QFile::link(outsideFile, planted); },
            [&] { return QFileInfo(planted).isSymLink() && !QFileInfo::exists(outsideFile); }},
        {"another writer's file", [&] { return writeFile(planted, standing); },
            [&] { return !QFileInfo(planted).isSymLink() && readFile(planted) == standing; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QFile::remove(planted);
        QFile::remove(outsideFile);
        ASSERT_TRUE(c.plant());
        // The planted name comes first, then names nobody holds.
        int tries = 0;
        const platform::StandIn<QByteArray()> nextName(staging::freshName,
            [&] { return ++tries == 1 ? plantedName : "~staging-" + QByteArray::number(tries) + ".part"; });
        const QString result = folder.path() + "/result.jpg";
        {
            staging::File file(folder.path());
            ASSERT_TRUE(file.created().succeeded());
            const platform::OpenedStream opened = file.openStream();
            ASSERT_NE(opened.file, nullptr);
            ASSERT_EQ(std::fwrite("new bytes", 1, 9, opened.file), 9u);
            ASSERT_EQ(std::fclose(opened.file), 0);
            EXPECT_TRUE(file.moveTo(result).succeeded());
        }
        EXPECT_GE(tries, 2);
        EXPECT_TRUE(c.untouched());
        EXPECT_FALSE(QFileInfo(result).isSymLink());
        EXPECT_EQ(readFile(result), "new bytes");
        QFile::remove(result);
    }
}

} // namespace
