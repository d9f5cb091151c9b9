/*
 * Turns the nm listing stored beside a fixture program, at its path plus ".nm", into symbols,
 * either as a list in the listing's order or as a map from name to address built from that list.
 */
#pragma once

// The fixture programs built from tests/fixtures/sigprog.c and their symbol tables.
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

inline std::string ReadWholeFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

inline std::string FixturePath(const std::string& file) {
    return std::string(WIB2_FIXTURE_DIR) + "/" + file;
}

inline bool IsPeFixture(const std::string& file) {
    // At least five characters are needed, so "a.exe" passes and ".exe" alone does not; the size
    // test also keeps size() - 4 from wrapping below zero.
    return file.size() > 4 && file.compare(file.size() - 4, 4, ".exe") == 0;
}

struct CFixtureSymbol {
    std::string name;
    char type = 0;
    uint64_t va = 0;
};

// The symbols nm listed for a fixture, in its order.
inline std::vector<CFixtureSymbol> ReadFixtureSymbols(const std::string& fixturePath) {
    std::vector<CFixtureSymbol> symbols;
    std::istringstream in(ReadWholeFile(fixturePath + ".nm"));
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        std::string address;
        CFixtureSymbol symbol;
        // The address is read as hex digits without a prefix: "0000000140001000" becomes
        // 0x140001000.
        if (fields >> address >> symbol.type >> symbol.name)
            symbols.push_back({symbol.name, symbol.type, std::stoull(address, nullptr, 16)});
    }
    return symbols;
}

inline std::map<std::string, uint64_t> ReadSymbols(const std::string& fixturePath) {
    std::map<std::string, uint64_t> byName;
    // When a name is listed twice, emplace keeps the address of the first.
    for (const CFixtureSymbol& symbol : ReadFixtureSymbols(fixturePath))
        byName.emplace(symbol.name, symbol.va);
    return byName;
}
