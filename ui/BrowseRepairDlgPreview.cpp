// A click on a repair-list row: the select-all box and the save button
// follow the rows' check boxes, and the row's repaired image is previewed.

#include "state/GlobalState.h"
#include "ui/BrowseRepairDlg.h"
#include "ui/ImageProbe.h"
#include "ui/RepairRows.h"
#include "ui/TreeRows.h"

#include <QGraphicsPixmapItem>
#include <QGraphicsScene>

void BrowseRepairDlg::OnItemClicked(QTreeWidgetItem* pItem, int)
{
    // The save button follows the state this returns: it is enabled unless the click leaves the
    // list's boxes unchecked.
    const Qt::CheckState state = treerows::followRowClick(pRepairList, pItem, checkBox1_2);
    SaveRepairBtn->setEnabled(state != Qt::Unchecked);

    Preview_Label->hide();
    const QString& workFolder = globalState.workFolder;
    // With no work folder or no row there is nothing to preview, and the preview label stays
    // hidden.
    if (workFolder.isEmpty() || pItem == nullptr)
        return;
    // A row without an image gets an empty path; if loading then gives a null image, the built-in
    // placeholder is shown instead.
    const QString path = repairrows::hasImage(pItem) ? repairrows::imagePath(workFolder, pItem) : QString();

    const QRectF area(0, 0, 407, 290);
    QImage image = imageprobe::loadToFit(path, area.size().toSize());
    if (image.isNull())
        image.load(QStringLiteral(":/images/preview.png"));
    const QPixmap picture = QPixmap::fromImage(image.convertToFormat(QImage::Format_RGB16));

    graphicsView->setFixedSize(407, 290);
    auto* scene = new QGraphicsScene(area, this);
    if (!picture.isNull())
        scene->addPixmap(picture.scaled(area.size().toSize(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
    graphicsView->setCacheMode(QGraphicsView::CacheBackground);
    graphicsView->setAlignment(Qt::AlignCenter);
    graphicsView->setContentsMargins(5, 5, 5, 5);
    graphicsView->setScene(scene);
    // The old scene is deleted only after the view holds the new one, so the view never shows a
    // deleted scene; on the first click this deletes a null pointer, which does nothing.
    delete previewScene;
    previewScene = scene;
    graphicsView->fitInView(area, Qt::KeepAspectRatio);
    graphicsView->show();
}
