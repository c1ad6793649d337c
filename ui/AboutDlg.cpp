#include "ui/AboutDlg.h"

#include "engine/state/GlobalState.h"
#include "platform/DesktopOpen.h"
#include "platform/ProductSettings.h"
#include "platform/SystemInfo.h"

#include <QPixmap>

AboutDlg::AboutDlg(QWidget* parent)
    : QDialog(parent)
{
    setupUi(this);
    setWindowFlags(Qt::Dialog | Qt::WindowSystemMenuHint);
    label->setPixmap(QPixmap(QStringLiteral(":/images/About small.png")));
    fillSystemInformation();
    showSupportLink();
    connect(LicenseButton, &QPushButton::clicked, this, &AboutDlg::OpenLicense);
}

void AboutDlg::fillSystemInformation()
{
    const QFont small(QStringLiteral("MS Shell Dlg 2"), 8);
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
    platform::openLocalPath(globalState.appDirPath + QStringLiteral("/Eula.pdf"));
}
