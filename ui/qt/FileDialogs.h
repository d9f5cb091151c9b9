#pragma once

#include "ui/presenter/SearchView.h"

#include <QString>
#include <QStringList>
#include <optional>
#include <string>

class QWidget;

// What a browse or save dialog is opened with. Texts are UTF-8; the filter is in
// the platform's "label|pattern|...||" form.
struct CFileDialogRequest {
    QString defaultExtension; // given even when empty
    QString initialFileName;
    QString filter;
};

// The Open and Save dialogs of the main dialog, replaceable so that tests can
// answer them. Each returns the chosen full path, or nothing when cancelled.
class CFileDialogs {
public:
    virtual ~CFileDialogs() = default;
    virtual std::optional<QString> GetOpenFileName(QWidget* parent,
                                                   const CFileDialogRequest& request) = 0;
    virtual std::optional<QString> GetSaveFileName(QWidget* parent,
                                                   const CFileDialogRequest& request) = 0;

    // The same for a presenter's request, the path UTF-8.
    std::optional<std::string> AskPath(QWidget* parent, const CFileRequest& request, bool save);
};

// Qt's own dialogs (never the desktop's native ones, so they can be driven in tests).
class CQtFileDialogs : public CFileDialogs {
public:
    std::optional<QString> GetOpenFileName(QWidget* parent,
                                           const CFileDialogRequest& request) override;
    std::optional<QString> GetSaveFileName(QWidget* parent,
                                           const CFileDialogRequest& request) override;
};

// "label (x)|*.a;*.b|all (*.*)|*.*||" -> {"label (*.a *.b)", "all (*)"}: the pairs up
// to the empty label, each label's own "(...)" replaced by the patterns Qt reads.
QStringList ConvertFilter(const QString& filter);
