// The one way the program runs a modal message box, the window's, the
// update's and the start-up's alike, so that a test stands in for the user
// who answers them all in one place.
#pragma once

#include "platform/Seam.h"

#include <QMessageBox>

namespace modalmessages {

// Runs the box modally and returns the standard button that closed it.
extern platform::Seam<int(QMessageBox&)> run;

} // namespace modalmessages
