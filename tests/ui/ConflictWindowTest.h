#pragma once

// A window test whose saves meet the program's own conflict dialogs, with no
// dialog answer left standing behind it.

#include "engine/ConflictQuestions.h"
#include "tests/ui/DialogAnswer.h"
#include "tests/ui/WindowHarness.h"
#include "ui/ConflictDialogs.h"

namespace windowtest {

class ConflictWindowTest : public WindowTest {
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        ConflictQuestions::Install(&dialogs);
    }
    void TearDown() override
    {
        dialoganswer::endWatch();
        ConflictQuestions::Install(nullptr);
        WindowTest::TearDown();
    }

    ConflictDialogs dialogs;
};

} // namespace windowtest
