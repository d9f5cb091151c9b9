#pragma once

#include "definition/ValueEntry.h"

#include <string>
#include <string_view>
#include <unordered_map>

// Finds entries by name without regard to the case of A-Z; the first entry in
// definition order wins among equal names.
class CNameIndex {
public:
    void Build(const CValueEntry* entries, int count);
    // Index of the entry, or -1 when no entry has that name.
    int Find(std::string_view name) const;

private:
    static std::string Fold(std::string_view name);

    std::unordered_map<std::string, int> m_firstByName;
};
