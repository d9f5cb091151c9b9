#include "ui/qt/StartPaths.h"

#include "ui/qt/SearchDialog.h"

#include <QFile>

CStartPaths StartPathsFromArguments(const QByteArrayList& arguments) {
    // The file system's bytes become UTF-8 here, as the presenter takes paths.
    std::vector<std::string> texts;
    for (const QByteArray& argument : arguments)
        texts.push_back(QFile::decodeName(argument).toStdString());
    return StartPathsFromArguments(texts);
}

void ApplyStartPaths(const CStartPaths& paths, CSearchDialog& dialog) {
    dialog.Presenter().ApplyStartPaths(paths);
}
