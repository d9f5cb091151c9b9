#include "ui/qt/FileDialogs.h"

#include "ui/qt/Resources.h"
#include "ui/qt/UiText.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>

namespace {

QString ConvertPatterns(const QString& patterns) {
    QStringList converted;
    for (const QString& pattern : patterns.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const QString trimmed = pattern.trimmed();
        if (trimmed.isEmpty())
            continue;
        // The platform's "*.*" matches names without a dot too.
        converted << (trimmed == QLatin1String("*.*") ? QStringLiteral("*") : trimmed);
    }
    return converted.join(QLatin1Char(' '));
}

// Qt reads the patterns only from a "(...)" at the very end of a filter, so the
// label's own "(...)" goes and the patterns follow the rest of the label.
QString LabelWithPatterns(QString label, const QString& patterns) {
    const int close = label.lastIndexOf(QLatin1Char(')'));
    const int open = close < 0 ? -1 : label.lastIndexOf(QLatin1Char('('), close);
    if (open >= 0)
        label.remove(open, close - open + 1);
    return label.simplified() + QStringLiteral(" (") + patterns + QLatin1Char(')');
}

// A dialog that, like the platform's with its path-must-exist flag, accepts a name
// that does not exist yet but refuses one whose folder does not exist.
class CPathMustExistDialog : public QFileDialog {
public:
    using QFileDialog::QFileDialog;

protected:
    void accept() override {
        const QStringList chosen = selectedFiles();
        if (!chosen.isEmpty()) {
            const QFileInfo file(chosen.front());
            if (!file.isDir() && !QFileInfo(file.absolutePath()).isDir()) {
                QMessageBox::warning(this, windowTitle(),
                                     file.filePath() + QLatin1Char('\n') +
                                         UiText(MessageId::PathMustExist));
                return;
            }
        }
        QFileDialog::accept();
    }
};

std::optional<QString> RunDialog(QWidget* parent, const CFileDialogRequest& request,
                                 QFileDialog::AcceptMode mode) {
    CPathMustExistDialog dialog(parent);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(mode);
    // The chosen name need not exist, only its folder.
    dialog.setFileMode(QFileDialog::AnyFile);
    const QStringList filters = ConvertFilter(request.filter);
    dialog.setNameFilters(filters);
    // Programs here have no extension that a filter could name: a file to open is
    // looked for among all files, where the filters offer that.
    if (mode == QFileDialog::AcceptOpen) {
        for (const QString& filter : filters)
            if (filter.endsWith(QStringLiteral("(*)")))
                dialog.selectNameFilter(filter);
    }
    dialog.setDefaultSuffix(request.defaultExtension);
    dialog.selectFile(request.initialFileName);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    const QStringList chosen = dialog.selectedFiles();
    if (chosen.isEmpty())
        return std::nullopt;
    return chosen.front();
}

} // namespace

QStringList ConvertFilter(const QString& filter) {
    QStringList result;
    const QStringList parts = filter.split(QLatin1Char('|'));
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        if (parts[i].isEmpty())
            break;
        const QString patterns = ConvertPatterns(parts[i + 1]);
        result << LabelWithPatterns(parts[i], patterns.isEmpty() ? QStringLiteral("*") : patterns);
    }
    return result;
}

std::optional<QString> CQtFileDialogs::GetOpenFileName(QWidget* parent,
                                                       const CFileDialogRequest& request) {
    return RunDialog(parent, request, QFileDialog::AcceptOpen);
}

std::optional<QString> CQtFileDialogs::GetSaveFileName(QWidget* parent,
                                                       const CFileDialogRequest& request) {
    return RunDialog(parent, request, QFileDialog::AcceptSave);
}

std::optional<std::string> CFileDialogs::AskPath(QWidget* parent, const CFileRequest& request,
                                                 bool save) {
    const CFileDialogRequest qt{QString::fromStdString(request.defaultExtension),
                                QString::fromStdString(request.initialFileName),
                                QString::fromStdString(request.filter)};
    const std::optional<QString> path =
        save ? GetSaveFileName(parent, qt) : GetOpenFileName(parent, qt);
    if (!path)
        return std::nullopt;
    return path->toStdString();
}
