/*
 * Brings files dragged onto the main dialog to the presenter. One event filter watches the dialog
 * and both path boxes, and ZoneOf tells which of them was hit. Accept then only tests the routing
 * while the drag moves, and hands the paths over at the drop.
 */
#include "ui/qt/PathDrop.h"

#include "ui/presenter/SearchPresenter.h"

#include <QDropEvent>
#include <QLineEdit>
#include <QMimeData>

std::vector<std::string> LocalPathsOf(const QList<QUrl>& urls) {
    std::vector<std::string> paths;
    for (const QUrl& url : urls)
        if (url.isLocalFile())
            paths.push_back(url.toLocalFile().toStdString());
    return paths;
}

CPathDrop::CPathDrop(QWidget* dialog, QLineEdit* definitionBox, QLineEdit* targetBox,
                     CSearchPresenter& presenter)
    : QObject(dialog), m_definitionBox(definitionBox), m_targetBox(targetBox),
      m_presenter(presenter) {
    // A plain dialog refuses drops until told otherwise; line edits accept them from the start.
    dialog->setAcceptDrops(true);
    dialog->installEventFilter(this);
    definitionBox->installEventFilter(this);
    targetBox->installEventFilter(this);
}

DropZone CPathDrop::ZoneOf(const QObject* watched) const {
    if (watched == m_definitionBox)
        return DropZone::DefinitionBox;
    if (watched == m_targetBox)
        return DropZone::TargetBox;
    return DropZone::Dialog;
}

bool CPathDrop::Accept(QDropEvent* event, DropZone zone) {
    const std::vector<std::string> paths = LocalPathsOf(event->mimeData()->urls());
    const bool taken = event->type() == QEvent::Drop ? m_presenter.OnFilesDropped(zone, paths)
                                                     : !RouteDroppedFiles(paths, zone).Empty();
    if (!taken) {
        // Refused here; on a box, the dialog around it is asked next.
        event->ignore();
        return false;
    }
    event->acceptProposedAction();
    return true;
}

bool CPathDrop::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop: {
        // Drag-enter and drag-move events derive from QDropEvent, so one cast fits the three
        // types.
        auto* drop = static_cast<QDropEvent*>(event);
        // A box keeps its own handling of dragged text; dragged files are ours, so
        // that a box never receives a file's URL as text.
        if (!drop->mimeData()->hasUrls())
            return false;
        // The result is not needed here: Accept has already marked the event as accepted or
        // ignored.
        Accept(drop, ZoneOf(watched));
        // True even for refused files, so that the widget's own handler does not run after the
        // filter.
        return true;
    }
    default:
        return false;
    }
}
