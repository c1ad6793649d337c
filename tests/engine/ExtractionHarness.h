#pragma once

// Helpers for the extraction and copy tests of SaveFile: a random source file,
// hand-built segment records with their embedded streams, and a fixture that
// returns what an output file holds after a call.

#include "engine/RunState.h"
#include "engine/SaveFile.h"
#include "state/EngineLists.h"
#include "state/GlobalState.h"
#include "state/SegmentRecord.h"
#include "tests/support/TestSupport.h"

#include <QRandomGenerator>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <utility>
#include <vector>

namespace extractionharness {

inline QByteArray randomBytes(int count, quint32 seed)
{
    QRandomGenerator generator(seed);
    QByteArray bytes(count, 0);
    for (char& b : bytes)
        b = char(generator.bounded(256));
    return bytes;
}

inline SegmentRecord* appendRecord(int code, std::vector<std::pair<int64_t, int64_t>> streams = {}, int beginsStream = 0)
{
    auto* record = new SegmentRecord;
    record->marker[0] = 0xFF;
    record->marker[1] = static_cast<unsigned char>(code);
    for (const auto& [start, length] : streams) {
        record->streamStart.push_back(start);
        record->streamLength.push_back(length);
    }
    record->beginsStream = static_cast<uint16_t>(beginsStream);
    enginelist::append(globalState.segmentHead, globalState.segmentTail, record);
    return record;
}

class Extraction : public ::testing::Test {
protected:
    void SetUp() override
    {
        testsupport::resetRunState();
        ASSERT_TRUE(dir.isValid());
        source = randomBytes(200000, 7);
        globalState.sourcePath = dir.filePath("source.jpg");
        ASSERT_TRUE(testsupport::writeFile(globalState.sourcePath, source));
        outPath = dir.filePath("out.jpg");
    }
    void TearDown() override
    {
        runstate::idle();
    }

    // Runs op on a fresh "wb+" output and returns what it holds afterwards.
    QByteArray written(const std::function<void(FILE*)>& op) { return testsupport::writtenThrough(outPath, op); }

    QTemporaryDir dir;
    QByteArray source;
    QString outPath;
    SaveFile save;
};

} // namespace extractionharness
