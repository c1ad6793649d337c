#pragma once

// The program's main window: a frameless 800 by 560 dialog with two pages,
// the file list (frame) and the repair list with its preview (frame2). It
// runs the repair pass in its worker thread and the save pass itself.

#include <QDialog>
#include <QPoint>
#include <QPointer>
#include <QStringList>

#include <atomic>

#include "engine/QRepairThread.h"
#include "engine/RepairPassHost.h"
#include "platform/TempFolder.h"
#include "ui/ListedFiles.h"
#include "ui/MyTreeWidget.h"
#include "ui_BrowseRepairDlg.h"

class QCloseEvent;
class QGraphicsScene;
class QMessageBox;
class QMouseEvent;
class QPushButton;
class QTreeWidgetItem;

// The file list's columns have been set up (by the first add that returned
// paths); never cleared.
extern bool g_fileListHeaderBuilt;
// The last repair pass left at least one checked row; GUI thread only.
extern bool g_repairRowsListed;

class BrowseRepairDlg : public QDialog, public RepairPassHost, private Ui::Q_Dialog {
    Q_OBJECT
public:
    explicit BrowseRepairDlg(QWidget* parent = nullptr);
    ~BrowseRepairDlg() override;

    // The repair pass, run by the worker thread; it touches no widget.
    void repairCheckedFiles() override;

    // Save pass steps.
    void saveRepairedFiles();
    int copyRepairedFiles(QString sourceFolder);
    int prepareDestinationFolder();

    // File list helpers.
    bool isFileAlreadyAdded(const ListedFiles::Entry& entry);
    bool isInScratchFolder(const QString& path, const platform::PrivateFolders& scratch);
    QString formatSizeKb(qint64 bytes);

signals:
    void ShowProgressLabel(QString, QString);
    void displayItem();
    void ShowProgress();
    void SetProgressBarValue(uint);
    void SetOverAllProgress(uint);
    void SetOverAllProgressOne(uint);
    void EnableProgressBar();
    void SetCheckBoxEnabled();
    void ShowThumblabl();
    void ThumbChbox();
    void SelectAllLable();
    void CompletionMsgBox();
    void SetRowResolution(int, QString);
    void MainImageWrittenAs(int, QString);
    void AddThumbnailRow(int, QString, QString);
    void FinishRepairRow(int, bool);
    void RowNotRepaired(int);
    void WriteFailuresMsgBox(QStringList, QStringList);
    void CheckListedRows();

public slots:
    void AddFilesProcess();
    void Init();
    void onUpdateWizard();
    void DisplaySavedItems();
    void OnHelp();
    void OnCheckBoxbtnClicked(bool state);
    void MinimiseWin();
    void CloseProcess();
    void OnClickedBackBtn();
    void onAbtDlg();
    void StopProcess();
    void OnMenuProduct();
    void OnSecondMenuProduct();
    void RepairFilesProcess();
    void OnSaveWindow();
    void OnItemClicked(QTreeWidgetItem* pItem, int nCol);
    void OnRepairItemClicked(QTreeWidgetItem*, int);
    void OnShowProgresslabel(QString progressFile, QString Percent);
    void OnShowProgress();
    void OnSetProgressBarValue(uint TotalItems);
    void OnSetOverAllProgress(uint one);
    void OnSetOverAllProgressOne(uint value);
    void OnEnableProgressBar();
    void SaveImage();
    void OnSaveCheckBoxbtnClicked(bool state);
    void RemoveFrmListProcess();
    void OnSetCheckBoxEnabled();
    void OnThumbnailHideChkBox(bool);
    void OnShowThumblabl();
    void OnThumbChbox();
    void OnSelectAllLable();
    void OnCompletionMsgBox();
    // Escape would reject the dialog past its close handling; every way of
    // closing the window goes through closeEvent.
    void reject() override;

private slots:
    void SwitchToOriginalState();
    void OnSetRowResolution(int row, QString resolution);
    void OnMainImageWrittenAs(int row, QString name);
    void OnAddThumbnailRow(int row, QString name, QString resolution);
    void OnFinishRepairRow(int row, bool invalidFile);
    void OnRowNotRepaired(int row);
    void OnWriteFailuresMsgBox(QStringList failures, QStringList unflushedFolders);
    void OnCheckListedRows();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    int nFilesAdded = 0;
    QStringList lstSelectedFiles;
    bool bMousePressed = false;
    QPoint ptMousePress;
    QRepairThread repairThread;
    MyTreeWidget* pRepairList = nullptr;
    MyTreeWidget* pFileList = nullptr;
    QPushButton* pBigAddFileBtn = nullptr;
    int nNextFileID = 0;
    int nFilesToRepair = 0;
    QStringList lstQueuedSources;
    // Every photo of the file list as the pass started: the pass's clearing
    // of its work folder leaves each of them alone.
    QStringList lstListedPhotos;
    // What the file list holds: the duplicate check looks here instead of
    // walking the list.
    ListedFiles listedFiles;
    // The preview's scene; a new row click replaces it.
    QGraphicsScene* previewScene = nullptr;
    // Rows the running pass has taken up (reached their resolution). A stop
    // hides the rows after them; their own queued signals may not have
    // arrived yet when it looks.
    std::atomic<int> nRowsTakenUp{0};
    // ProcessCompleted is connected to SwitchToOriginalState once.
    bool completionConnected = false;
    // Checked rows whose image the last copy run did not save, each with
    // why; the save pass names them to the user.
    QStringList lstRowsNotSaved;
    // Staging files an interrupted save left in the save's folders that the
    // last copy run could not clear away, each with its reason.
    QStringList lstStagingNotCleared;
    // The checked, shown rows the last copy run handled, saved or not.
    int nRowsHandled = 0;
    // The stop question and the refusal to exit while they are open; the end
    // of the pass closes them.
    QPointer<QMessageBox> openStopQuestion;
    QPointer<QMessageBox> openExitRefusal;
    // While the end-of-pass message is open, the pass's list of failures
    // (and of folders it could not put on the disk) waits here and is shown
    // once it closes, never on top of it.
    bool completionMessageOpen = false;
    QStringList lstPassFailuresWaiting;
    QStringList lstUnflushedFoldersWaiting;

    // The path of every photo of the file list: a wipe of the work folder
    // leaves each of them alone, one the user added from there included.
    QStringList listedPhotoPaths() const;

    // The first step of Init: the silent update check.
    void startUpdateCheck();

    friend class BrowseRepairDlgTest;
};
