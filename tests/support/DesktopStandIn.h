#pragma once

// Stands in for the desktop's opener for as long as it lives: every URL
// handed to the desktop is kept, and the desktop answers as the test says.

#include "platform/DesktopOpen.h"
#include "platform/Seam.h"

#include <QList>
#include <QUrl>

namespace testsupport {

class DesktopStandIn {
public:
    // Every URL handed over, in order.
    QList<QUrl> opened;
    // What the desktop says of each.
    platform::OpenOutcome answer = platform::OpenOutcome::Opened;

private:
    const platform::StandIn<void(const QUrl&, platform::OpenDone)> standIn_ {platform::openUrl,
        [this](const QUrl& url, const platform::OpenDone& done) {
            opened << url;
            done(answer);
        }};
};

} // namespace testsupport
