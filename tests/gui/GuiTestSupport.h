#pragma once

#include "platform/TextCodec.h"
#include "ui/qt/FileDialogs.h"
#include "ui/qt/MessageBoxes.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

// CP932 bytes of a UTF-8 text, as the core expects them.
inline std::string Cp932(const QString& text) {
    return Utf8ToCp932(text.toStdString());
}

inline QString FromCp932(const std::string& bytes) {
    return QString::fromStdString(Cp932ToUtf8(bytes));
}

inline void WriteBytes(const QString& path, const std::string& bytes) {
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(bytes.data(), static_cast<qint64>(bytes.size()));
}

inline std::optional<std::string> ReadBytes(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return file.readAll().toStdString();
}

// Collects every message box text while alive, instead of showing it.
class CMessageCapture {
public:
    CMessageCapture()
        : m_previous(
              SetMessagePresenter([this](const std::string& text) { m_texts.push_back(text); })) {}
    ~CMessageCapture() { SetMessagePresenter(m_previous); }
    CMessageCapture(const CMessageCapture&) = delete;
    CMessageCapture& operator=(const CMessageCapture&) = delete;

    // The texts in UTF-8, line ends as "\n".
    QStringList Texts() const {
        QStringList texts;
        for (const std::string& text : m_texts)
            texts << FromCp932(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        return texts;
    }
    void Clear() { m_texts.clear(); }

private:
    MessagePresenter m_previous;
    std::vector<std::string> m_texts;
};

// File dialogs that answer from a queue and remember what they were asked.
class CFakeFileDialogs : public CFileDialogs {
public:
    struct Call {
        bool save;
        CFileDialogRequest request;
    };

    std::optional<QString> GetOpenFileName(QWidget*, const CFileDialogRequest& request) override {
        return Answer(false, request);
    }
    std::optional<QString> GetSaveFileName(QWidget*, const CFileDialogRequest& request) override {
        return Answer(true, request);
    }

    std::deque<std::optional<QString>> answers;
    std::vector<Call> calls;
    std::function<void()> beforeAnswer; // may throw, to stand for a failing dialog

private:
    std::optional<QString> Answer(bool save, const CFileDialogRequest& request) {
        calls.push_back({save, request});
        if (beforeAnswer)
            beforeAnswer();
        if (answers.empty())
            return std::nullopt;
        std::optional<QString> answer = answers.front();
        answers.pop_front();
        return answer;
    }
};

// Runs check on the first modal widget of type T once it shows up (the caller
// then starts the modal loop); check must close it. Gives up after five seconds.
template <typename T> void WhenModal(std::function<void(T*)> check) {
    auto* timer = new QTimer;
    auto* waited = new int(0);
    QObject::connect(timer, &QTimer::timeout, [timer, waited, check] {
        if (T* widget = qobject_cast<T*>(QApplication::activeModalWidget())) {
            timer->stop();
            timer->deleteLater();
            delete waited;
            check(widget);
        } else if (++*waited > 500) {
            timer->stop();
            timer->deleteLater();
            delete waited;
        }
    });
    timer->start(10);
}
