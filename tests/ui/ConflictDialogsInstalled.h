#pragma once

// The conflict dialogs' tests: the program's answerer (ConflictDialogs)
// installed for every test of the including program, and the text of a
// dialog's named line edit.

#include "engine/ConflictQuestions.h"
#include "ui/ConflictDialogs.h"

#include <QDialog>
#include <QLineEdit>

#include <gtest/gtest.h>

namespace conflictdialogstest {

inline QString lineText(QDialog* dialog, const char* name)
{
    auto* edit = dialog->findChild<QLineEdit*>(name);
    return edit ? edit->text() : QStringLiteral("<missing>");
}

class DialogAnswers : public ::testing::Environment {
public:
    void SetUp() override { ConflictQuestions::Install(&dialogs); }
    void TearDown() override { ConflictQuestions::Install(nullptr); }

private:
    ConflictDialogs dialogs;
};
inline ::testing::Environment* const dialogAnswers = ::testing::AddGlobalTestEnvironment(new DialogAnswers);

} // namespace conflictdialogstest
