// The gtest main of every test program: runs the tests inside one Qt
// application object (offscreen under CI), so image decoding, dialogs and
// event loops behave as in the program.

#include "devsupport/OwnTempFolder.h"
#include "tests/support/ChildStep.h"

#ifdef HALVORA_TEST_WIDGETS
#include <QApplication>
using TestApplication = QApplication;
#else
#include <QGuiApplication>
using TestApplication = QGuiApplication;
#endif
#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Test programs run side by side, each in a temporary folder of its own
    // (when none can be made, in the usual one).
    (void)devsupport::ownTempFolder();
    TestApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    // A copy that a test started runs one of its steps, a test only there.
    if (!testsupport::addRequestedChildStep(argc, argv))
        return 2;
    const int failed = RUN_ALL_TESTS();
    // CTest counts whole programs: one whose every test skipped itself ran
    // nothing, and says so with the code CTest reads as skipped. A failure
    // always wins.
    const ::testing::UnitTest& run = *::testing::UnitTest::GetInstance();
    if (failed == 0 && run.successful_test_count() == 0 && run.skipped_test_count() > 0)
        return HALVORA_TEST_SKIPPED_CODE;
    return failed;
}
