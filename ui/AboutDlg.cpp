#include "ui/AboutDlg.h"

#include "state/GlobalState.h"
#include "platform/ProductSettings.h"
#include "platform/SystemInfo.h"
#include "ui/WindowMessages.h"

#include <QPainter>
#include <QPixmap>

namespace {

// The picture at its own size, centred in the label as the label would show
// it, with the strips it leaves above and below filled in the colour of its
// own top and bottom rows, so no band of the window shows through.
QPixmap framedPicture(const QPixmap& picture, const QSize& area)
{
    if (picture.isNull() || picture.height() >= area.height())
        return picture;
    const QImage image = picture.toImage();
    QPixmap framed(picture.width(), area.height());
    const int top = (area.height() - picture.height()) / 2;
    QPainter painter(&framed);
    painter.fillRect(0, 0, framed.width(), top, image.pixelColor(0, 0));
    painter.fillRect(0, top + picture.height(), framed.width(), framed.height() - top - picture.height(),
                     image.pixelColor(0, image.height() - 1));
    painter.drawPixmap(0, top, picture);
    return framed;
}

} // namespace

AboutDlg::AboutDlg(QWidget* parent)
    : QDialog(parent)
{
    setupUi(this);
    setWindowFlags(Qt::Dialog | Qt::WindowSystemMenuHint);
    label->setPixmap(framedPicture(QPixmap(QStringLiteral(":/images/About small.png")), label->size()));
    fillSystemInformation();
    showSupportLink();
    connect(LicenseButton, &QPushButton::clicked, this, &AboutDlg::OpenLicense);
}

void AboutDlg::fillSystemInformation()
{
    // The size of the other values beside them: smaller, the computer's name
    // and the version sat below the line of their captions.
    const QFont small(QStringLiteral("MS Shell Dlg 2"), 10);
    UserLabel->setText(platform::computerName());
    UserLabel->setFont(small);
    VersionLabel->setFont(small);
    const platform::OsNameVersion os = platform::operatingSystem();
    OSLabel->setText(os.name);
    VersionLabel->setText(os.version);
}

void AboutDlg::showSupportLink()
{
    const QString name = platform::productSetting(QStringLiteral("SupportName"));
    const QString link = platform::productSetting(QStringLiteral("SupportLink"));
    // The values are text, not markup: a quote in the link cannot end the
    // attribute and a tag in the name shows as written.
    SupportBtn->setText(QStringLiteral("<a href=\"") + link.toHtmlEscaped() + QStringLiteral("\">")
                        + name.toHtmlEscaped() + QStringLiteral("</a>"));
    SupportBtn->setOpenExternalLinks(true);
}

void AboutDlg::OpenLicense()
{
    windowmessages::openOrExplain(globalState.appDirPath + QStringLiteral("/Eula.pdf"),
        tr("The user license could not be found:\n%1\n\nPlease reinstall Halvora JPEG Repair."),
        tr("No program was found to show the user license.\nOpen this document yourself:\n%1"));
}
