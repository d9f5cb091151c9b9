#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QUrl>
#include <optional>

class QDropEvent;
class QLineEdit;
class QWidget;

// Where a drop lands: on one of the path boxes, or anywhere else on the dialog.
enum class DropZone { DefinitionBox, TargetBox, Dialog };

struct CDroppedPaths {
    std::optional<QString> definition;
    std::optional<QString> target;
};

// The paths that dropped URLs give. Only local files count, folders not. A box takes
// the first file; the dialog gives the first .wib file to the definition box and the
// first other file to the target box.
CDroppedPaths RouteDroppedFiles(const QList<QUrl>& urls, DropZone zone);

// Takes files dropped onto the main dialog and puts their paths into the path boxes.
// Other drags (text onto a box) are left to the widgets.
class CPathDrop : public QObject {
public:
    CPathDrop(QWidget* dialog, QLineEdit* definitionBox, QLineEdit* targetBox);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    DropZone ZoneOf(const QObject* watched) const;
    bool Accept(QDropEvent* event, DropZone zone);

    QLineEdit* m_definitionBox;
    QLineEdit* m_targetBox;
};
