#include "ui/StartPaths.h"

#include "ui/Resources.h"
#include "ui/SearchDialog.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>

namespace {

std::optional<QString> PathOf(const QByteArrayList& arguments, qsizetype index) {
    if (index >= arguments.size() || arguments[index].isEmpty())
        return std::nullopt;
    // The file system's bytes become text here, and go back through QFile::encodeName
    // when the search opens the file.
    return QDir::cleanPath(QFileInfo(QFile::decodeName(arguments[index])).absoluteFilePath());
}

void SetBoxText(CSearchDialog& dialog, int id, const std::optional<QString>& path) {
    if (!path)
        return;
    if (auto* box = qobject_cast<QLineEdit*>(dialog.GetDlgItem(id)))
        box->setText(*path);
}

} // namespace

CStartPaths StartPathsFromArguments(const QByteArrayList& arguments) {
    return {PathOf(arguments, 0), PathOf(arguments, 1)};
}

void ApplyStartPaths(const CStartPaths& paths, CSearchDialog& dialog) {
    SetBoxText(dialog, IDC_DEFINITION_PATH, paths.definition);
    SetBoxText(dialog, IDC_TARGET_PATH, paths.target);
}
