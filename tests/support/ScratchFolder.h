#pragma once

#include "tests/support/UniqueFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

// A fresh folder per test, removed afterwards.
class CScratchFolderTest : public testing::Test {
protected:
    void SetUp() override {
        m_dir = CreateUniqueFolder("wib2-platform-");
        ASSERT_FALSE(m_dir.empty());
    }
    void TearDown() override { std::filesystem::remove_all(m_dir); }

    // UTF-8, as the platform functions take paths on every system.
    std::string PathOf(const std::string& name) const {
        const std::u8string folder = m_dir.u8string();
        return std::string(folder.begin(), folder.end()) + "/" + name;
    }

    static void WriteText(const std::string& path, const std::string& text) {
        std::ofstream(path, std::ios::binary) << text;
    }
    static std::string ReadText(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    std::filesystem::path m_dir;
};
