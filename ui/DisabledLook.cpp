// Dims a picture button while it is disabled, from its own picture.

#include "ui/DisabledLook.h"

#include <QEvent>
#include <QGraphicsOpacityEffect>
#include <QPushButton>

namespace disabledlook {

namespace {

// Lives as the button's child and turns the dimming on and off as the
// button's enabled state changes.
class DimFollower : public QObject {
public:
    explicit DimFollower(QPushButton* button)
        : QObject(button)
        , dim(new QGraphicsOpacityEffect(button))
    {
        dim->setOpacity(0.35);
        button->setGraphicsEffect(dim);
        follow(button);
        button->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::EnabledChange)
            follow(static_cast<QWidget*>(watched));
        return false;
    }

private:
    void follow(const QWidget* button) { dim->setEnabled(!button->isEnabled()); }

    QGraphicsOpacityEffect* dim;
};

} // namespace

void dimWhenDisabled(QPushButton* button)
{
    new DimFollower(button);
}

} // namespace disabledlook
