#include "ui/qt/MessageBoxes.h"

#include "platform/TextCodec.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QMessageBox>

QString ApplicationTitle() {
    const QString title = QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName();
    return title.isEmpty() ? QStringLiteral("wib2") : title;
}

void ShowMessageBox(QWidget* parent, const std::string& cp932Text) {
    QString text = QString::fromStdString(Cp932ToUtf8(cp932Text));
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    QMessageBox box(QMessageBox::Warning, ApplicationTitle(), text, QMessageBox::Ok, parent);
    // Messages quote definition lines and paths: never take them for rich text.
    box.setTextFormat(Qt::PlainText);
    box.setWindowModality(Qt::ApplicationModal);
    box.exec();
}

namespace {

MessagePresenter& Presenter() {
    static MessagePresenter presenter;
    return presenter;
}

} // namespace

void ShowMessage(QWidget* parent, const std::string& cp932Text) {
    if (Presenter())
        Presenter()(cp932Text);
    else
        ShowMessageBox(parent, cp932Text);
}

MessagePresenter SetMessagePresenter(MessagePresenter presenter) {
    MessagePresenter previous = std::move(Presenter());
    Presenter() = std::move(presenter);
    return previous;
}
