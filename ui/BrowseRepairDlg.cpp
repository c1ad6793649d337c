/*
 * Builds the main window. The constructor creates the two tree lists and a large add button inside
 * the file list, and gives the picture buttons their disabled look. It then runs Init to put the
 * window in its start state and wires the buttons and the dialog's own signals to slots. Those
 * self-connections let the repair pass in the worker thread have its progress and rows shown in
 * the GUI thread. The frameless window is dragged by a left press and release, and minimised or
 * closed through its own buttons.
 */
#include "ui/BrowseRepairDlg.h"

#include "ui/DisabledLook.h"
#include "ui/ListLook.h"

#include <QMouseEvent>
#include <QPushButton>

bool g_fileListHeaderBuilt = false;
bool g_repairRowsListed = false;

BrowseRepairDlg::BrowseRepairDlg(QWidget* parent)
    : QDialog(parent)
{
    setupUi(this);
    setWindowFlags(Qt::FramelessWindowHint);

    // The file list has a fixed place in the first frame and no columns until the first add builds
    // its header.
    pFileList = new MyTreeWidget(frame);
    pFileList->setGeometry(24, 226, 750, 250);
    pFileList->setColumnCount(0);
    pRepairList = new MyTreeWidget(frame2);

    // Parented to the file list, so the large add button sits inside the list's area; Init shows
    // it and hides the small add, remove and start buttons.
    pBigAddFileBtn = new QPushButton(pFileList);
    pBigAddFileBtn->setFlat(true);
    pBigAddFileBtn->setGeometry(280, 80, 137, 120);
    // One picture per state: enabled, hover and pressed.
    pBigAddFileBtn->setStyleSheet(QStringLiteral(
        "QPushButton:enabled {border-image: url(:/images/Add file 1.png);}"
        "QPushButton:hover { border-image: url(:/images/Add file 2.png)}"
        "QPushButton:pressed { border-image: url(:/images/Add file 3.png);}"));

    // The picture buttons the window disables; the update buttons have a
    // disabled picture of their own.
    for (QPushButton* button : {StartRepairFilesBtnN, RemovFileBtnN, SaveRepairBtn, BackBtn, StopRepairProcessBtn,
             AbutBtn_2, HelpBtn_2})
        disabledlook::dimWhenDisabled(button);

    checkBox1_2->setStyleSheet(QLatin1String(listlook::kIndicators));
    ThumbChkbx->setStyleSheet(QLatin1String(listlook::kIndicators));
    checkBox1->setStyleSheet(QLatin1String(listlook::kIndicators));

    // Init must run after the lists and the big button exist, since it shows and hides them. The
    // lines after it leave the thumbnail check box ticked but inactive, with its labels inactive,
    // at start.
    Init();

    label_2->setEnabled(false);
    ShowLabl->show();
    ShowLabl->setEnabled(false);
    ThumbChkbx->setCheckState(Qt::Checked);
    ThumbChkbx->setEnabled(false);
    SelectAll_labl->setEnabled(false);

    connect(pBigAddFileBtn, &QPushButton::clicked, this, &BrowseRepairDlg::AddFilesProcess);
    connect(AddFilesBtnN, &QPushButton::clicked, this, &BrowseRepairDlg::AddFilesProcess);
    connect(StartRepairFilesBtnN, &QPushButton::clicked, this, &BrowseRepairDlg::OnSaveWindow);
    connect(RemovFileBtnN, &QPushButton::clicked, this, &BrowseRepairDlg::RemoveFrmListProcess);
    // With the default connection type, a signal the worker thread emits runs its slot later in
    // the GUI thread, where the widgets may be touched.
    connect(this, &BrowseRepairDlg::ShowProgressLabel, this, &BrowseRepairDlg::OnShowProgresslabel);
    connect(this, &BrowseRepairDlg::ShowProgress, this, &BrowseRepairDlg::OnShowProgress);
    connect(this, &BrowseRepairDlg::SetProgressBarValue, this, &BrowseRepairDlg::OnSetProgressBarValue);
    connect(this, &BrowseRepairDlg::SetOverAllProgress, this, &BrowseRepairDlg::OnSetOverAllProgress);
    connect(this, &BrowseRepairDlg::SetOverAllProgressOne, this, &BrowseRepairDlg::OnSetOverAllProgressOne);
    connect(this, &BrowseRepairDlg::EnableProgressBar, this, &BrowseRepairDlg::OnEnableProgressBar);
    connect(this, &BrowseRepairDlg::displayItem, this, &BrowseRepairDlg::DisplaySavedItems);
    connect(StopRepairProcessBtn, &QPushButton::clicked, this, &BrowseRepairDlg::StopProcess);
    connect(this, &BrowseRepairDlg::SetCheckBoxEnabled, this, &BrowseRepairDlg::OnSetCheckBoxEnabled);
    connect(ThumbChkbx, &QCheckBox::clicked, this, &BrowseRepairDlg::OnThumbnailHideChkBox);
    connect(this, &BrowseRepairDlg::SelectAllLable, this, &BrowseRepairDlg::OnSelectAllLable);
    connect(this, &BrowseRepairDlg::ShowThumblabl, this, &BrowseRepairDlg::OnShowThumblabl);
    connect(this, &BrowseRepairDlg::ThumbChbox, this, &BrowseRepairDlg::OnThumbChbox);
    connect(this, &BrowseRepairDlg::CompletionMsgBox, this, &BrowseRepairDlg::OnCompletionMsgBox);
    connect(SaveRepairBtn, &QPushButton::clicked, this, &BrowseRepairDlg::SaveImage);
    connect(BackBtn, &QPushButton::clicked, this, &BrowseRepairDlg::OnClickedBackBtn);
    connect(AbutBtn, &QPushButton::clicked, this, &BrowseRepairDlg::onAbtDlg);
    connect(UpdateBtn, &QPushButton::clicked, this, &BrowseRepairDlg::onUpdateWizard);
    connect(HelpBtn, &QPushButton::clicked, this, &BrowseRepairDlg::OnHelp);
    connect(CloseBtn, &QPushButton::clicked, this, &BrowseRepairDlg::CloseProcess);
    connect(MinimiseBtn, &QPushButton::clicked, this, &BrowseRepairDlg::MinimiseWin);
    connect(checkBox1, &QCheckBox::clicked, this, &BrowseRepairDlg::OnCheckBoxbtnClicked);
    connect(MenuBtn, &QPushButton::clicked, this, &BrowseRepairDlg::OnMenuProduct);
    connect(pFileList, &QTreeWidget::itemClicked, this, &BrowseRepairDlg::OnRepairItemClicked);
    connect(AbutBtn_2, &QPushButton::clicked, this, &BrowseRepairDlg::onAbtDlg);
    connect(UpdateBtn_2, &QPushButton::clicked, this, &BrowseRepairDlg::onUpdateWizard);
    connect(HelpBtn_2, &QPushButton::clicked, this, &BrowseRepairDlg::OnHelp);
    connect(CloseBtn_2, &QPushButton::clicked, this, &BrowseRepairDlg::CloseProcess);
    connect(MinimiseBtn_2, &QPushButton::clicked, this, &BrowseRepairDlg::MinimiseWin);
    connect(checkBox1_2, &QCheckBox::clicked, this, &BrowseRepairDlg::OnSaveCheckBoxbtnClicked);
    connect(MenuBtn_2, &QPushButton::clicked, this, &BrowseRepairDlg::OnSecondMenuProduct);
    connect(pRepairList, &QTreeWidget::itemClicked, this, &BrowseRepairDlg::OnItemClicked);
    connect(this, &BrowseRepairDlg::SetRowResolution, this, &BrowseRepairDlg::OnSetRowResolution);
    connect(this, &BrowseRepairDlg::MainImageWrittenAs, this, &BrowseRepairDlg::OnMainImageWrittenAs);
    connect(this, &BrowseRepairDlg::AddThumbnailRow, this, &BrowseRepairDlg::OnAddThumbnailRow);
    connect(this, &BrowseRepairDlg::FinishRepairRow, this, &BrowseRepairDlg::OnFinishRepairRow);
    connect(this, &BrowseRepairDlg::RowNotRepaired, this, &BrowseRepairDlg::OnRowNotRepaired);
    connect(this, &BrowseRepairDlg::WriteFailuresMsgBox, this, &BrowseRepairDlg::OnWriteFailuresMsgBox);
    connect(this, &BrowseRepairDlg::CheckListedRows, this, &BrowseRepairDlg::OnCheckListedRows);
}

BrowseRepairDlg::~BrowseRepairDlg()
{
    // A pass still running reads the queued paths: wait for it here, while
    // every member is alive, not only when the thread member goes.
    repairThread.wait();
}

// Start state: the file page shows only the large add button and an inactive select box, and the
// repair page is hidden. The unsuffixed about, help and update buttons and the separator are
// hidden, while their _2 counterparts stay.
void BrowseRepairDlg::Init()
{
    startUpdateCheck();
    UpdateBtn->setEnabled(true);
    UpdateBtn_2->setEnabled(true);

    pBigAddFileBtn->show();
    AddFilesBtnN->hide();
    RemovFileBtnN->hide();
    StartRepairFilesBtnN->hide();
    checkBox1->setEnabled(false);

    frame2->hide();

    AbutBtn->hide();
    HelpBtn->hide();
    UpdateBtn->hide();
    SeperateLbl->hide();

    // The tooltips go through tr so that a translation can replace them.
    AbutBtn->setToolTip(tr("About"));
    AbutBtn_2->setToolTip(tr("About"));
    HelpBtn->setToolTip(tr("Help"));
    HelpBtn_2->setToolTip(tr("Help"));
    UpdateBtn->setToolTip(tr("Update"));
    UpdateBtn_2->setToolTip(tr("Update"));
    BackBtn->setToolTip(tr("Back"));
}

// The frameless window moves by the pointer's travel between a left press
// and its release, once, on the release.
void BrowseRepairDlg::mousePressEvent(QMouseEvent* event)
{
    // The press point is in window coordinates.
    if (event->button() == Qt::LeftButton) {
        bMousePressed = true;
        ptMousePress = event->pos();
    }
}

void BrowseRepairDlg::mouseReleaseEvent(QMouseEvent* event)
{
    // A release of another button, or one with no recorded left press, leaves the window where it
    // is.
    if (event->button() != Qt::LeftButton || !bMousePressed)
        return;
    // For example, a press at (100, 20) and a release at (160, 50) move the window by (60, 30).
    // Both points are relative to the window, which has not moved between the two events.
    move(pos() + event->pos() - ptMousePress);
    ptMousePress = event->pos();
    // Cleared so that a further release without a new press does not move the window again.
    bMousePressed = false;
}

// Left empty, so the window does not follow the pointer during a drag and jumps only once, on
// release.
void BrowseRepairDlg::mouseMoveEvent(QMouseEvent*)
{
}

void BrowseRepairDlg::MinimiseWin()
{
    showMinimized();
}

void BrowseRepairDlg::CloseProcess()
{
    close();
}
