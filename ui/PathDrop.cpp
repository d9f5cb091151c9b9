#include "ui/PathDrop.h"

#include <QDropEvent>
#include <QFileInfo>
#include <QLineEdit>
#include <QMimeData>

namespace {

bool IsDefinitionName(const QString& path) {
    return path.endsWith(QStringLiteral(".wib"), Qt::CaseInsensitive);
}

} // namespace

CDroppedPaths RouteDroppedFiles(const QList<QUrl>& urls, DropZone zone) {
    CDroppedPaths paths;
    for (const QUrl& url : urls) {
        if (!url.isLocalFile())
            continue;
        const QString path = url.toLocalFile();
        if (path.isEmpty() || QFileInfo(path).isDir())
            continue;
        std::optional<QString>& slot = zone == DropZone::DefinitionBox ? paths.definition
                                       : zone == DropZone::TargetBox   ? paths.target
                                       : IsDefinitionName(path)        ? paths.definition
                                                                       : paths.target;
        if (!slot)
            slot = path;
    }
    return paths;
}

CPathDrop::CPathDrop(QWidget* dialog, QLineEdit* definitionBox, QLineEdit* targetBox)
    : QObject(dialog), m_definitionBox(definitionBox), m_targetBox(targetBox) {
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
    const CDroppedPaths paths = RouteDroppedFiles(event->mimeData()->urls(), zone);
    if (!paths.definition && !paths.target) {
        // Refused here; on a box, the dialog around it is asked next.
        event->ignore();
        return false;
    }
    event->acceptProposedAction();
    if (event->type() == QEvent::Drop) {
        if (paths.definition)
            m_definitionBox->setText(*paths.definition);
        if (paths.target)
            m_targetBox->setText(*paths.target);
    }
    return true;
}

bool CPathDrop::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop: {
        // Drag-enter and drag-move events derive from QDropEvent, so one cast serves all three.
        auto* drop = static_cast<QDropEvent*>(event);
        // A box keeps its own handling of dragged text; dragged files are ours, so
        // that a box never receives a file's URL as text.
        if (!drop->mimeData()->hasUrls())
            return false;
        Accept(drop, ZoneOf(watched));
        // Filtered even when refused, so the box itself never handles the files.
        return true;
    }
    default:
        return false;
    }
}
