// The one way the program runs a modal message box.
#include "update/ModalMessages.h"

namespace modalmessages {

platform::Seam<int(QMessageBox&)> run([](QMessageBox& box) { return box.exec(); });

} // namespace modalmessages
