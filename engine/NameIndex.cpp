/*
 * Finds an entry's position by name regardless of ASCII case, folding names alike when the map is
 * filled and when it is searched.
 */
#include "engine/internal/NameIndex.h"

#include "definition/TextRules.h"

std::string CNameIndex::Fold(std::string_view name) {
    std::string folded(name);
    for (char& c : folded)
        c = FoldAsciiCase(c);
    return folded;
}

void CNameIndex::Build(const CValueEntry* entries, int count) {
    m_firstByName.clear();
    m_firstByName.reserve(static_cast<size_t>(count));
    // emplace keeps an existing key, so the first of equal names wins.
    for (int i = 0; i < count; ++i)
        m_firstByName.emplace(Fold(entries[i].GetName()), i);
}

int CNameIndex::Find(std::string_view name) const {
    auto it = m_firstByName.find(Fold(name));
    return it == m_firstByName.end() ? -1 : it->second;
}
