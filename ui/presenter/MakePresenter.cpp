#include "ui/presenter/MakePresenter.h"

#include "definition/EntryAppend.h"
#include "engine/ImageFailureText.h"
#include "image/Address.h"
#include "messages/MessageCatalog.h"
#include "platform/File.h"
#include "platform/ReplaceFileContents.h"
#include "platform/TextCodec.h"
#include "signature/BuildLoadText.h"
#include "signature/MakeRun.h"
#include "signature/MakeRunText.h"
#include "ui/presenter/CommandGuard.h"

#include <memory>

namespace {

// The wildcard levels in the order the window offers them.
constexpr WildcardLevel LEVELS[] = {WildcardLevel::Tight, WildcardLevel::Balanced,
                                    WildcardLevel::Loose};
constexpr MessageId LEVEL_TEXTS[] = {MessageId::WildcardsTight, MessageId::WildcardsBalanced,
                                     MessageId::WildcardsLoose};

// The builds of a list separated by semicolons, blanks around each dropped.
std::vector<std::string> BuildList(const std::string& text) {
    std::vector<std::string> builds;
    size_t pos = 0;
    while (pos <= text.size()) {
        size_t end = text.find(';', pos);
        if (end == std::string::npos)
            end = text.size();
        std::string build = text.substr(pos, end - pos);
        const size_t first = build.find_first_not_of(" \t");
        const size_t last = build.find_last_not_of(" \t");
        if (first != std::string::npos)
            builds.push_back(build.substr(first, last - first + 1));
        pos = end + 1;
    }
    return builds;
}

// Why no entry was made, CP932; the paths in the failure are UTF-8.
std::string MakeFailureText(const CMakeRunFailure& failure, const CAddress& address,
                            const std::string& target, Language language) {
    switch (failure.error) {
    case MakeRunError::BuildNotLoaded: {
        CBuildLoadFailure load = failure.load;
        load.path = Utf8ToCp932(load.path);
        return BuildLoadMessage(load, language);
    }
    case MakeRunError::AddressNotMapped: {
        CAddressFailure where = failure.where;
        if (failure.whereSection)
            where.section = &*failure.whereSection;
        return FormatMessage(
            MessageId::FileAndReason, language,
            {Utf8ToCp932(target), AddressFailureMessage(where, address, language)});
    }
    case MakeRunError::NotX86:
        return FormatMessage(MessageId::MakeNotX86, language, {Utf8ToCp932(target)});
    case MakeRunError::Fragile:
    case MakeRunError::NoEntries:
    case MakeRunError::NoPattern:
    case MakeRunError::NameTooLong:
    case MakeRunError::BuildsTooLarge:
    case MakeRunError::NotGivenBack:
    case MakeRunError::NameTaken:
    case MakeRunError::TooManyEntries:
        break;
    }
    std::string text;
    for (const CMakeWarning& warning : failure.warnings)
        text += MakeWarningLine(warning, language) + "\r\n";
    return text + MakeRunFailureMessage(failure, language);
}

} // namespace

CToolLayout CMakePresenter::Layout() const {
    std::vector<std::string> levels;
    for (const MessageId text : LEVEL_TEXTS)
        levels.push_back(Text(text));
    return {MessageId::MakeCaption,
            {{ToolField::Address, ToolFieldKind::Text, MessageId::AddressLabel, {}},
             {ToolField::Name, ToolFieldKind::Text, MessageId::EntryNameLabel, {}},
             {ToolField::Level, ToolFieldKind::Choice, MessageId::WildcardsLabel, levels},
             {ToolField::AlsoBuilds, ToolFieldKind::Path, MessageId::AlsoBuildsLabel, {}}},
            false,
            {{ToolCommand::Run, MessageId::MakeButton},
             {ToolCommand::Copy, MessageId::CopyButton},
             {ToolCommand::Append, MessageId::AppendButton}}};
}

void CMakePresenter::OnOpen() {
    m_view.SetField(ToolField::Level, "1"); // balanced, as the command line's default
    EnableCommand(ToolCommand::Copy, false);
    EnableCommand(ToolCommand::Append, false);
}

void CMakePresenter::Command(ToolCommand command) {
    if (command == ToolCommand::Run)
        Make();
    else if (command == ToolCommand::Append)
        Append();
}

void CMakePresenter::Make() {
    const std::string addressText = m_view.GetField(ToolField::Address);
    const CResult<CAddress, CMakeAddressFailure> address = ReadMakeAddress(addressText);
    if (!address) {
        m_view.ShowMessage(MakeAddressMessage(address.Error(), m_language));
        return;
    }
    MakeRunRequest request;
    request.targetPath = m_files.target;
    request.alsoPaths = BuildList(m_view.GetField(ToolField::AlsoBuilds));
    request.address = *address;
    request.name = Utf8ToCp932(m_view.GetField(ToolField::Name));
    const size_t level = size_t(std::atoi(m_view.GetField(ToolField::Level).c_str()));
    request.make.level = LEVELS[level < std::size(LEVELS) ? level : 1];
    auto made = std::make_shared<CResult<CMakeRun, CMakeRunFailure>>(Failure(CMakeRunFailure{}));
    StartWork([request, made](CSearchControl&) { *made = RunMake(request); },
              [this, made, request] {
                  if (!*made) {
                      // Nothing made is shown, copied or appended.
                      m_entry.clear();
                      SetDetail(std::string());
                      EnableCommand(ToolCommand::Copy, false);
                      EnableCommand(ToolCommand::Append, false);
                      m_view.ShowMessage(MakeFailureText(made->Error(), request.address,
                                                         request.targetPath, m_language));
                      return;
                  }
                  m_entry = (*made)->text;
                  // Shown and copied with the line ends of the window's text.
                  std::string text;
                  for (const char c : Cp932ToUtf8(m_entry))
                      if (c != '\r')
                          text += c;
                  for (const CMakeWarning& warning : (*made)->warnings)
                      text += "\n" + Cp932ToUtf8(MakeWarningLine(warning, m_language));
                  SetDetail(text);
                  EnableCommand(ToolCommand::Copy, true);
                  EnableCommand(ToolCommand::Append, !m_files.definition.empty());
              });
}

void CMakePresenter::Append() {
    if (m_entry.empty() || m_files.definition.empty())
        return;
    if (!m_view.AskYesNo(FormatMessage(MessageId::AppendQuestion, m_language,
                                       {Utf8ToCp932(m_files.definition)})))
        return;
    CFile file;
    if (!file.Open(m_files.definition, CFile::modeRead | CFile::shareDenyNone)) {
        m_view.ShowMessage(FormatMessage(MessageId::DefinitionNotOpenedNamed, m_language,
                                         {Utf8ToCp932(m_files.definition)}));
        return;
    }
    const std::vector<unsigned char> bytes = file.ReadWhole();
    file.Close();
    const CResult<std::string, CEntryAppendFailure> appended =
        AppendEntries(std::string(bytes.begin(), bytes.end()), m_entry);
    if (!appended) {
        m_view.ShowMessage(appended.Error().Message(m_language));
        return;
    }
    // Replaced whole or not at all.
    if (const CFileWriteResult saved = ReplaceFileContents(m_files.definition, *appended); !saved)
        m_view.ShowMessage(SaveFailedMessage(m_files.definition, m_language));
}
