#pragma once

#include "messages/Language.h"
#include "platform/Result.h"

#include <string>
#include <string_view>

// Why entries could not be added to a definition.
enum class EntryAppendError {
    Unreadable,     // the definition itself does not read
    BadEntries,     // the entries' text does not read as entries
    NameTaken,      // name: an entry of the definition has the name (ASCII case folded)
    WouldChangeRest // no place for them leaves every other entry and the template as they were
};

struct CEntryAppendFailure {
    EntryAppendError error = EntryAppendError::Unreadable;
    std::string name;

    // The message that reports it, CP932.
    std::string Message(Language language) const;
};

// The definition text with entry sections added, every old byte kept: at the end, or,
// when the text ends inside an open [FORMAT] body, before that section's header. The
// entries take the text's line ends. The result is read again: it holds every old
// entry and the same template, and the new entries after them.
CResult<std::string, CEntryAppendFailure> AppendEntries(std::string_view text,
                                                        std::string_view entries);
