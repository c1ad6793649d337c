// Walks the window through a repair, a stop question, two saves (the second
// one meeting both conflict dialogs), the about box and the update dialogs,
// and grabs the screen at each with ImageMagick's import. Run on a virtual
// screen by scripts/look/screenshots.sh; the pictures are for looking at,
// never committed.
//
//   dialog_gallery <output folder> <photo>...

#include "app/DocumentFolder.h"
#include "engine/StopRequest.h"
#include "platform/TempFolder.h"
#include "state/GlobalState.h"
#include "ui/AboutDlg.h"
#include "ui/BrowseRepairDlg.h"
#include "ui/ConflictDialogs.h"
#include "ui/FileChooser.h"
#include "ui/ListColumns.h"
#include "ui/RepairRows.h"
#include "update/QShowUpdate.h"
#include "update/UpdateGlobals.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QMessageBox>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include <atomic>
#include <cstdio>
#include <functional>
#include <memory>

namespace {

QString outFolder;
int shotCount = 0;

void pause(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

bool pauseUntil(const std::function<bool()>& done, int guardMs = 120000)
{
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > guardMs)
            return false;
        pause(50);
    }
    return true;
}

void shot(const QString& name)
{
    const QString path = QStringLiteral("%1/%2-%3.png").arg(outFolder).arg(++shotCount, 2, 10, QLatin1Char('0')).arg(name);
    QProcess::execute(QStringLiteral("import"), {QStringLiteral("-window"), QStringLiteral("root"), path});
    std::printf("%s\n", qPrintable(path));
    std::fflush(stdout);
}

// The modal dialogs expected next, in order: each is photographed once it
// has painted, then answered.
struct Expected {
    const char* className;
    QString name;
    std::function<void(QWidget*)> answer;
};
QList<Expected> expected;

std::function<void(QWidget*)> press(const QString& button)
{
    return [button](QWidget* dialog) {
        if (auto* target = dialog->findChild<QPushButton*>(button))
            target->click();
    };
}

std::function<void(QWidget*)> pressStandard(QMessageBox::StandardButton button)
{
    return [button](QWidget* dialog) {
        auto* box = qobject_cast<QMessageBox*>(dialog);
        if (box == nullptr)
            return;
        QAbstractButton* target = box->button(button);
        (target != nullptr ? target : box->buttons().value(0))->click();
    };
}

void watchModalDialogs()
{
    auto* timer = new QTimer(qApp);
    auto* handled = new QPointer<QWidget>;
    QObject::connect(timer, &QTimer::timeout, [handled] {
        QWidget* dialog = QApplication::activeModalWidget();
        if (dialog == nullptr || dialog == handled->data() || expected.isEmpty())
            return;
        *handled = dialog;
        // A message the walk did not plan for is photographed and closed
        // with its first button; the plan waits for its own dialog.
        const bool planned = qstrcmp(dialog->metaObject()->className(), expected.first().className) == 0;
        const Expected next = planned
            ? expected.takeFirst()
            : Expected{"", QStringLiteral("message"), pressStandard(QMessageBox::Ok)};
        QPointer<QWidget> guard(dialog);
        QTimer::singleShot(400, [guard, next] {
            if (guard.isNull())
                return;
            if (!next.name.isEmpty())
                shot(next.name);
            next.answer(guard.data());
        });
    });
    timer->start(50);
}

template <typename T>
T* child(QWidget& window, const char* name)
{
    return window.findChild<T*>(QString::fromLatin1(name));
}

// Select all, as the user's clicks on the box do (it may pass through its
// partly checked state).
void checkAll(QWidget& window)
{
    auto* box = child<QCheckBox>(window, "checkBox1_2");
    for (int i = 0; i < 3 && box->checkState() != Qt::Checked; ++i)
        box->click();
}

// Unchecks the rows of files that could not be repaired: they have nothing
// to save, and a save would name them as such.
void uncheckUnrepaired(QTreeWidget* list)
{
    for (QTreeWidgetItemIterator it(list); *it != nullptr; ++it)
        if (repairrows::kind(*it) == repairrows::RowKind::Invalid || repairrows::isNotRepaired(*it))
            (*it)->setCheckState(0, Qt::Unchecked);
}

// Saves every repaired image, answering the dialogs planned in expected,
// and waits until the last of them has closed.
void saveRepaired(QWidget& window, QTreeWidget* list)
{
    checkAll(window);
    uncheckUnrepaired(list);
    child<QPushButton>(window, "SaveRepairBtn")->click();
    pauseUntil([] { return expected.isEmpty() && QApplication::activeModalWidget() == nullptr; });
}

void clickRow(QTreeWidget* list, QTreeWidgetItem* row)
{
    list->scrollToItem(row);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(row).center());
}

// The steps to take, from HALVORA_LOOK_STEPS ("pass,save,about,update");
// all of them when it is not set. The save needs the pass.
bool step(const char* name)
{
    const QString steps = qEnvironmentVariable("HALVORA_LOOK_STEPS");
    return steps.isEmpty() || steps.split(QLatin1Char(',')).contains(QLatin1String(name));
}

void repairAndSave(BrowseRepairDlg& window);
void about(BrowseRepairDlg& window);
void update(BrowseRepairDlg& window);

void run(const QStringList& photos)
{
    BrowseRepairDlg window;
    window.setVisible(true);
    pause(1500);
    shot(QStringLiteral("file-page"));

    filechooser::openFiles.replace([photos](auto&&...) { return photos; });
    window.AddFilesProcess();
    pause(500);
    shot(QStringLiteral("file-list"));
    // Nothing checked: repair and remove are disabled, and look it.
    child<QCheckBox>(window, "checkBox1")->click();
    pause(300);
    shot(QStringLiteral("file-list-none-checked"));
    child<QCheckBox>(window, "checkBox1")->click();

    // A photo standing in the program's own scratch folder is refused, with why.
    const QString inScratch = platform::systemTempFolder() + QStringLiteral("/Not saved yet.jpg");
    QFile::copy(photos.first(), inScratch);
    expected = {{"QMessageBox", QStringLiteral("file-list-scratch-refused"), pressStandard(QMessageBox::Ok)}};
    filechooser::openFiles.replace([inScratch](auto&&...) { return QStringList{inScratch}; });
    window.AddFilesProcess();
    pauseUntil([] { return expected.isEmpty() && QApplication::activeModalWidget() == nullptr; });

    if (step("pass") || step("save"))
        repairAndSave(window);
    if (step("about"))
        about(window);
    if (step("update"))
        update(window);
}

void repairAndSave(BrowseRepairDlg& window)
{
    // A pass over every photo: the stop question is refused, the pass ends
    // with its message, and the one naming the photos it could not repair
    // opens over it.
    expected = {{"QMessageBox", QStringLiteral("stop-question"), pressStandard(QMessageBox::No)},
        {"QMessageBox", QStringLiteral("thumbnails-note"), pressStandard(QMessageBox::Ok)},
        {"QMessageBox", QStringLiteral("pass-not-repaired"), pressStandard(QMessageBox::Ok)}};
    child<QPushButton>(window, "StartRepairFilesBtnN")->click();
    auto* bar = child<QProgressBar>(window, "progressBar");
    pauseUntil([bar] { return bar->value() >= 1; });
    pause(200);
    shot(QStringLiteral("repair-progress"));
    child<QPushButton>(window, "StopRepairProcessBtn")->click();
    pauseUntil([] { return expected.isEmpty() && QApplication::activeModalWidget() == nullptr; });
    pause(500);

    auto* list = child<QWidget>(window, "frame2")->findChild<QTreeWidget*>();
    // The preview of a photo, of one of its thumbnails and of a file that
    // could not be repaired.
    QTreeWidgetItem* photo = nullptr;
    QTreeWidgetItem* thumbnail = nullptr;
    QTreeWidgetItem* invalid = nullptr;
    for (int i = 0; i < list->topLevelItemCount(); ++i) {
        QTreeWidgetItem* row = list->topLevelItem(i);
        if (row->childCount() > 0 && thumbnail == nullptr) {
            photo = row;
            thumbnail = row->child(0);
        }
        if (repairrows::kind(row) == repairrows::RowKind::Invalid && invalid == nullptr)
            invalid = row;
    }
    if (photo == nullptr)
        photo = list->topLevelItem(0);
    clickRow(list, photo);
    pause(700);
    shot(QStringLiteral("repair-page-preview"));
    if (thumbnail != nullptr) {
        clickRow(list, thumbnail);
        pause(700);
        shot(QStringLiteral("repair-page-thumbnail"));
    }
    if (invalid != nullptr) {
        clickRow(list, invalid);
        pause(700);
        shot(QStringLiteral("repair-page-invalid"));
    }

    // The first save goes into a new folder; the second meets the folder
    // and then a file that are already there.
    const QString saves = outFolder + QStringLiteral("/saves");
    QDir(saves).removeRecursively();
    QDir().mkpath(saves);
    filechooser::existingFolder.replace([saves](auto&&...) { return saves; });
    if (!step("save"))
        return;
    checkAll(window);
    // Select All checks the files that could not be repaired too: they have
    // nothing to save, so the save is a partial one, named in a message and
    // counted in the finished dialog. "Click here" first: on a virtual
    // screen the desktop has nothing to show the folder with, and says so.
    expected = {{"QMessageBox", QStringLiteral("save-nothing-to-save"), pressStandard(QMessageBox::Ok)},
        {"SavingFinishDlg", QStringLiteral("saving-finished-partly"), press(QStringLiteral("ViewSavedFiles"))},
        {"QMessageBox", QStringLiteral("open-folder-failed"), pressStandard(QMessageBox::Ok)},
        {"SavingFinishDlg", QString(), press(QStringLiteral("OkButton"))}};
    child<QPushButton>(window, "SaveRepairBtn")->click();
    pauseUntil([] { return expected.isEmpty() && QApplication::activeModalWidget() == nullptr; });
    expected = {{"FolderExist", QStringLiteral("folder-exists"), press(QStringLiteral("OverwriteBtn"))},
        {"AlreadyExistFileDlg", QStringLiteral("file-exists"), press(QStringLiteral("OverwriteAllBtn"))},
        {"SavingFinishDlg", QStringLiteral("saving-finished"), press(QStringLiteral("OkButton"))}};
    saveRepaired(window, list);
    pause(300);
    // After a save the save button is disabled, and looks it.
    shot(QStringLiteral("repair-page-after-save"));

    // A third save that skips every file writes nothing and says so; a
    // fourth cancelled at the folder question says that.
    expected = {{"FolderExist", QString(), press(QStringLiteral("OverwriteBtn"))},
        {"AlreadyExistFileDlg", QString(), press(QStringLiteral("SkipAllBtn"))},
        {"SavingFinishDlg", QStringLiteral("nothing-saved"), press(QStringLiteral("OkButton"))}};
    saveRepaired(window, list);
    expected = {{"FolderExist", QString(), press(QStringLiteral("CancelBtn"))},
        {"QMessageBox", QStringLiteral("saving-cancelled"), pressStandard(QMessageBox::Ok)}};
    checkAll(window);
    child<QPushButton>(window, "SaveRepairBtn")->click();
    pauseUntil([] { return expected.isEmpty() && QApplication::activeModalWidget() == nullptr; });

    // A fifth save where a file stands in the save folder's place: every
    // copy fails, and the long list is cut to fit the screen.
    const QString blocked = outFolder + QStringLiteral("/blocked");
    QDir(blocked).removeRecursively();
    QDir().mkpath(blocked);
    QFile(blocked + QLatin1Char('/') + globalState.workFolderName).open(QIODevice::WriteOnly);
    filechooser::existingFolder.replace([blocked](auto&&...) { return blocked; });
    expected = {{"QMessageBox", QStringLiteral("save-failures"), pressStandard(QMessageBox::Ok)},
        {"SavingFinishDlg", QStringLiteral("save-failures-finished"), press(QStringLiteral("OkButton"))}};
    checkAll(window);
    child<QPushButton>(window, "SaveRepairBtn")->click();
    pauseUntil([] { return expected.isEmpty() && QApplication::activeModalWidget() == nullptr; });
    pause(300);

    // A sixth save into the first folder, where a link pointing nowhere
    // stands under the first photo's name: the user is asked, and Rename All
    // saves each image already there under a new name.
    const QString first = list->topLevelItem(0)->text(0);
    const QString saved = saves + QLatin1Char('/') + globalState.workFolderName + QLatin1Char('/');
    QFile::remove(saved + first);
    QFile::link(outFolder + QStringLiteral("/nowhere.jpg"), saved + first);
    filechooser::existingFolder.replace([saves](auto&&...) { return saves; });
    expected = {{"FolderExist", QString(), press(QStringLiteral("OverwriteBtn"))},
        {"AlreadyExistFileDlg", QStringLiteral("file-exists-link"), press(QStringLiteral("RenameAllBtn"))},
        {"SavingFinishDlg", QStringLiteral("saving-finished-renamed"), press(QStringLiteral("OkButton"))}};
    saveRepaired(window, list);
    pause(300);

    // A second pass, stopped while it works on a large photo: that photo
    // reads "Not repaired" (the message after the pass says it was stopped),
    // the photos it had not taken up are hidden, and no row stands for an
    // image the stop left unfinished.
    // The engine's first look at the stop request during the sixth photo
    // waits there for the user's answer, so the stop always cuts that photo.
    const QString cut = list->topLevelItem(5)->text(repairlist::SourcePath);
    child<QPushButton>(window, "BackBtn")->click();
    pause(300);
    auto reached = std::make_shared<std::atomic<bool>>(false);
    stoprequest::seen.replace([cut, reached] {
        if (globalState.sourcePath == cut && !reached->exchange(true)) {
            while (globalState.stopRequested == 0)
                QThread::msleep(1);
        }
        return globalState.stopRequested != 0;
    });
    expected = {{"QMessageBox", QStringLiteral("stop-question-yes"), pressStandard(QMessageBox::Yes)},
        {"QMessageBox", QString(), pressStandard(QMessageBox::Ok)},
        {"QMessageBox", QStringLiteral("stopped-not-repaired"), pressStandard(QMessageBox::Ok)}};
    child<QPushButton>(window, "StartRepairFilesBtnN")->click();
    pauseUntil([reached] { return reached->load(); });
    child<QPushButton>(window, "StopRepairProcessBtn")->click();
    pauseUntil([] { return expected.isEmpty() && QApplication::activeModalWidget() == nullptr; });
    stoprequest::seen.replace({});
    pause(500);
    shot(QStringLiteral("repair-page-after-stop"));

    // A save of what the stopped pass kept into a folder that fills up (a
    // small file system the caller mounted): the message names each image
    // not saved and the finished window counts only those saved.
    const QString full = qEnvironmentVariable("HALVORA_LOOK_FULL_FOLDER");
    if (!full.isEmpty()) {
        filechooser::existingFolder.replace([full](auto&&...) { return full; });
        expected = {{"QMessageBox", QStringLiteral("save-full-failures"), pressStandard(QMessageBox::Ok)},
            {"SavingFinishDlg", QStringLiteral("save-full-finished"), press(QStringLiteral("OkButton"))}};
        saveRepaired(window, list);
        pause(300);
        shot(QStringLiteral("repair-page-after-full-save"));
    }

    // Help whose pages are not installed: the message names the page.
    const QString installed = globalState.appDirPath;
    globalState.appDirPath = outFolder + QStringLiteral("/not installed");
    expected = {{"QMessageBox", QStringLiteral("help-missing"), pressStandard(QMessageBox::Ok)}};
    window.OnHelp();
    pauseUntil([] { return expected.isEmpty() && QApplication::activeModalWidget() == nullptr; });
    globalState.appDirPath = installed;
}

void about(BrowseRepairDlg& window)
{
    child<QPushButton>(window, "AbutBtn_2")->click();
    pause(900);
    shot(QStringLiteral("about"));
    if (auto* about = window.findChild<AboutDlg*>()) {
        // A licence that is not there: the message names it.
        const QString installed = globalState.appDirPath;
        globalState.appDirPath = outFolder + QStringLiteral("/not installed");
        expected = {{"QMessageBox", QStringLiteral("about-licence-missing"), pressStandard(QMessageBox::Ok)}};
        about->LicenseButton->click();
        globalState.appDirPath = installed;
        about->close();
    }
}

// The offer's Update button pressed where the download refuses to start at
// once: the download dialog's message is grabbed, then it is closed.
void refusedDownload(BrowseRepairDlg& window, const QString& name)
{
    auto* offer = new QShowUpdate(&window);
    offer->show();
    pause(500);
    offer->UpdateButton->click();
    pause(900);
    shot(name);
    if (auto* download = offer->findChild<QDialog*>())
        download->close();
    offer->deleteLater();
}

void update(BrowseRepairDlg& window)
{
    g_updateAvailable = true;
    g_majorUpdateAvailable = true;
    g_newVersionText = QStringLiteral("4.5.0.1");
    auto* update = new QShowUpdate(&window);
    update->show();
    pause(900);
    shot(QStringLiteral("update-available"));
    QElapsedTimer clicked;
    clicked.start();
    update->UpdateButton->click();
    pause(2500);
    shot(QStringLiteral("download-progress"));
    // A long download is grabbed again late, with its larger figures.
    const qint64 lateMs = qEnvironmentVariableIntValue("HALVORA_LOOK_LATE_SHOT") * qint64(1000);
    if (lateMs > 0) {
        pause(int(qMax(qint64(0), lateMs - clicked.elapsed())));
        shot(QStringLiteral("download-progress-late"));
    }
    pauseUntil([update] {
        auto* download = update->findChild<QDialog*>();
        return download == nullptr || download->findChild<QProgressBar*>()->isHidden();
    }, 30000 + 3 * int(lateMs));
    pause(500);
    shot(QStringLiteral("download-end"));
    update->deleteLater();

    // An old installer that cannot be removed (a folder under its name):
    // the download says why it cannot start.
    QDir().mkpath(g_updateExePath + QStringLiteral("/in the way"));
    refusedDownload(window, QStringLiteral("download-name-taken"));
    QDir(g_updateExePath).removeRecursively();

    // The same offer where no update key is set: the Update button's dialog
    // says so at once.
    const QByteArray savedConfig = qgetenv("XDG_CONFIG_HOME");
    qputenv("XDG_CONFIG_HOME", QDir::tempPath().toUtf8() + "/halvora-look-no-key");
    refusedDownload(window, QStringLiteral("download-no-key"));
    qputenv("XDG_CONFIG_HOME", savedConfig);
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 3) {
        std::fprintf(stderr, "usage: dialog_gallery <output folder> <photo>...\n");
        return 2;
    }
    outFolder = args.at(1);
    QDir().mkpath(outFolder);
    globalState.appDirPath = startup::documentFolder(QCoreApplication::applicationDirPath(), QString());
    ConflictDialogs conflictDialogs;
    ConflictQuestions::Install(&conflictDialogs);
    QApplication::setQuitOnLastWindowClosed(false);
    watchModalDialogs();
    QTimer::singleShot(0, [&] {
        run(args.mid(2));
        QApplication::quit();
    });
    return app.exec();
}
