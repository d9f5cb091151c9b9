#pragma once

#include "cli/UsageError.h"
#include "messages/Language.h"
#include "messages/MessageId.h"

#include <initializer_list>
#include <span>
#include <string>
#include <string_view>

// The one writer of text for a person on standard output and standard error: UTF-8
// text meets the console's code page (see ToConsoleText) unless --utf8 asked to keep
// UTF-8. Bytes that are results (a result text, JSON, a definition) go out unchanged.
class CTerminal {
public:
    // Messages in the user's language; progress only when asked for (standard error is
    // a terminal and --quiet was not given).
    explicit CTerminal(bool keepUtf8 = false, bool showsProgress = false)
        : CTerminal(keepUtf8, showsProgress, UserLanguage()) {}
    CTerminal(bool keepUtf8, bool showsProgress, Language language)
        : m_keepUtf8(keepUtf8), m_showsProgress(showsProgress), m_language(language) {}

    bool KeepsUtf8() const { return m_keepUtf8; }
    // Whether long work shows its progress on standard error (CProgressLine).
    bool ShowsProgress() const { return m_showsProgress; }
    // The language of the system's messages.
    Language MessageLanguage() const { return m_language; }
    // UTF-8 text as the terminal should get it.
    std::string Text(std::string_view utf8) const;
    // A message of the system (CP932, CR LF line ends) as the terminal should get it,
    // with a line end.
    std::string SystemMessage(std::string_view cp932) const;
    // A message of the catalog in the terminal's language with its details (UTF-8)
    // filled in: UTF-8 text with LF line ends, no line end added.
    std::string Phrase(MessageId id,
                       std::initializer_list<std::string_view> utf8Details = {}) const;
    std::string Phrase(MessageId id, std::span<const std::string> utf8Details) const;
    std::string Phrase(const CUsageError& error) const { return Phrase(error.id, error.details); }

    // "wib2-cli: " and the text on standard error.
    void Error(std::string_view utf8) const;
    // "wib2-cli: " and a message of the catalog (see Phrase) on standard error.
    void Error(MessageId id, std::initializer_list<std::string_view> utf8Details = {}) const;
    // False when the stream refused the text.
    bool ErrorText(std::string_view utf8) const;
    bool OutputText(std::string_view utf8) const;
    bool OutputBytes(std::string_view bytes) const;
    // Text already made for the terminal (by Text or SystemMessage), unchanged.
    bool ErrorBytes(std::string_view bytes) const;

private:
    bool m_keepUtf8;
    bool m_showsProgress;
    Language m_language;
};
