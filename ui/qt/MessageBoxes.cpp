/*
 * Shows CP932 messages and questions as modal boxes, or hands them to a callback set in their
 * place. ShowMessage and AskYesNo look at a program-wide slot first and build a box only when it
 * is empty. The two setters swap a slot's content and return the old one, so that a caller can put
 * it back.
 */
#include "ui/qt/MessageBoxes.h"

#include "platform/TextCodec.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QMessageBox>

QString ApplicationTitle() {
    // Only the last extension goes: a program file a.b.exe gives the title a.b.
    const QString title = QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName();
    return title.isEmpty() ? QStringLiteral("wib2") : title;
}

namespace {

int ShowBox(QWidget* parent, QMessageBox::Icon icon, const std::string& cp932Text,
            QMessageBox::StandardButtons buttons, QMessageBox::StandardButton byDefault) {
    QString text = QString::fromStdString(Cp932ToUtf8(cp932Text));
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    QMessageBox box(icon, ApplicationTitle(), text, buttons, parent);
    box.setDefaultButton(byDefault);
    // Messages quote definition lines and paths: never take them for rich text.
    box.setTextFormat(Qt::PlainText);
    box.setWindowModality(Qt::ApplicationModal);
    return box.exec();
}

QuestionAnswerer& Answerer() {
    // Built on first use, so the order in which other files set up their statics does not matter.
    static QuestionAnswerer answerer;
    return answerer;
}

} // namespace

void ShowMessageBox(QWidget* parent, const std::string& cp932Text) {
    ShowBox(parent, QMessageBox::Warning, cp932Text, QMessageBox::Ok, QMessageBox::Ok);
}

bool AskYesNo(QWidget* parent, const std::string& cp932Text) {
    if (Answerer())
        return Answerer()(cp932Text);
    // Escape gives No as well, since a Yes/No box takes its No button for that key.
    return ShowBox(parent, QMessageBox::Question, cp932Text, QMessageBox::Yes | QMessageBox::No,
                   QMessageBox::No) == QMessageBox::Yes;
}

QuestionAnswerer SetQuestionAnswerer(QuestionAnswerer answerer) {
    QuestionAnswerer previous = std::move(Answerer());
    Answerer() = std::move(answerer);
    return previous;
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
