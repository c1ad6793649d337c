// The update-available dialog.
#include "update/QShowUpdate.h"

#include "platform/ProductSettings.h"
#include "update/CenterOnDesktop.h"
#include "update/QDownloadApp.h"
#include "update/UpdateFiles.h"
#include "update/UpdateGlobals.h"

#include <QFont>
#include <QTextCursor>

namespace {

// Adds a paragraph as QTextEdit::append does, as plain text: the version in
// it comes from the server, and markup in it is shown as it stands.
void appendPlain(QTextEdit* edit, const QString& text)
{
    QTextCursor cursor(edit->document());
    cursor.movePosition(QTextCursor::End);
    // A new block is started only when text already exists, so the first paragraph does not begin
    // with an empty line.
    if (!edit->document()->isEmpty())
        cursor.insertBlock();
    cursor.insertText(text);
}

} // namespace

QShowUpdate::QShowUpdate(QWidget* parent)
    : QDialog(parent)
{
    setupUi(this);
    // CustomizeWindowHint with only WindowTitleHint keeps the title bar but drops the default
    // title-bar buttons, so the Update and Cancel buttons are the intended ways out.
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::CustomizeWindowHint);
    setWindowTitle(QStringLiteral("Halvora JPEG Repair"));
    UpdateButton->setEnabled(true);
    connect(UpdateButton, &QPushButton::clicked, this, &QShowUpdate::DownloadApp);
    connect(CancelButton, &QPushButton::clicked, this, &QShowUpdate::CancelDownload);
    fillUpdateMessage();
    centerOnDesktop(this);
}

void QShowUpdate::fillUpdateMessage()
{
    if (g_updateAvailable) {
        // The trailing newline leaves an empty line between this message and the major-release
        // message when both flags are set.
        appendPlain(textEdit, tr("A new update ") + g_newVersionText
            + tr(" is available. Click Update to proceed further.") + QLatin1Char('\n'));
    }
    if (g_majorUpdateAvailable) {
        appendPlain(textEdit, tr("A new major release is available, You need to pay to update to new version. "
                            "To update to major release go to Visit Update Page."));
        showUpdatePageLink();
    }
    // The button is turned off only here, so a major release alone leaves Update disabled; only
    // the update page link leads on.
    if (!g_updateAvailable)
        UpdateButton->setEnabled(false);
}

void QShowUpdate::showUpdatePageLink()
{
    const QString page = platform::productSetting(QStringLiteral("Update"));
    // With no "Update" setting, the link label is hidden rather than left holding an empty link.
    if (page.isEmpty()) {
        label_4->hide();
        return;
    }
    // The address is the deployment's own setting and goes in as it stands.
    label_4->setText(QStringLiteral("<a href=\"") + page + QStringLiteral("\">") + tr("Visit Update Page")
        + QStringLiteral("</a>"));
    label_4->setOpenExternalLinks(true);
    label_4->setFont(QFont(QStringLiteral("Arial"), 11));
}

void QShowUpdate::DownloadApp()
{
    // The download dialog is a child of this one, so it goes away with it; it starts its download
    // as soon as it is built.
    QDownloadApp* download = new QDownloadApp(this);
    close();
    download->setVisible(true);
}

void QShowUpdate::CancelDownload()
{
    // Failure to remove the version text is ignored; the dialog closes either way.
    updatefiles::removeDownload(g_updateTextPath);
    close();
}
