#pragma once

// Picture buttons drawn by a style sheet have no picture of their own for the
// disabled state, so a click that does nothing would look broken. Such a
// button shows its own picture dimmed while it is disabled.

class QPushButton;

namespace disabledlook {

// From now on button is drawn dimmed whenever it is disabled.
void dimWhenDisabled(QPushButton* button);

} // namespace disabledlook
