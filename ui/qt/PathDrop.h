#pragma once

#include "ui/presenter/PathsFromOutside.h"

#include <QList>
#include <QObject>
#include <QUrl>

class CSearchPresenter;
class QDropEvent;
class QLineEdit;
class QWidget;

// The local files among dropped URLs, as UTF-8 paths; web addresses are no files.
std::vector<std::string> LocalPathsOf(const QList<QUrl>& urls);

// Takes files dropped onto the main dialog to the presenter, which fills the path
// boxes. Other drags (text onto a box) are left to the widgets.
class CPathDrop : public QObject {
public:
    CPathDrop(QWidget* dialog, QLineEdit* definitionBox, QLineEdit* targetBox,
              CSearchPresenter& presenter);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    DropZone ZoneOf(const QObject* watched) const;
    bool Accept(QDropEvent* event, DropZone zone);

    QLineEdit* m_definitionBox;
    QLineEdit* m_targetBox;
    CSearchPresenter& m_presenter;
};
