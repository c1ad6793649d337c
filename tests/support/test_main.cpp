// The gtest main of every test program: runs the tests inside one Qt
// application object (offscreen under CI), so image decoding, dialogs and
// event loops behave as in the program.

#ifdef HALVORA_TEST_WIDGETS
#include <QApplication>
using TestApplication = QApplication;
#else
#include <QGuiApplication>
using TestApplication = QGuiApplication;
#endif
#include <QTemporaryDir>
#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The engine's scratch and work folders sit below the temporary folder,
    // one per user. Test programs run side by side, so each gets a temporary
    // folder of its own and never wipes another's scratch files.
    QTemporaryDir ownTemporaryFolder;
    if (ownTemporaryFolder.isValid())
        qputenv("TMPDIR", ownTemporaryFolder.path().toUtf8());
    TestApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
