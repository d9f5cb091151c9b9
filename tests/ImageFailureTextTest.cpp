#include "engine/ImageFailureText.h"
#include "platform/TextCodec.h"

#include <gtest/gtest.h>

namespace {

// Each failure of an image or an address reads as one phrase in either language, with
// what it names filled in.
TEST(ImageFailureTextTest, EveryFailureIsPhrasedInBothLanguages) {
    CImageSection bss;
    bss.name = ".bss";
    const CAddress rva{AddressKind::Rva, 0x2004};
    const struct {
        std::string english, japanese, en, ja;
    } cases[] = {
        {AddressFailureMessage({AddressError::NoFileBytes, &bss}, rva, Language::English),
         AddressFailureMessage({AddressError::NoFileBytes, &bss}, rva, Language::Japanese),
         "address rva:0x2004 lies in .bss, which has no bytes in the file",
         "アドレス rva:0x2004 は .bss にあり、ファイル上にバイトがありません"},
        {AddressFailureMessage({AddressError::NoFileBytes, nullptr}, rva, Language::English),
         AddressFailureMessage({AddressError::NoFileBytes, nullptr}, rva, Language::Japanese),
         "address rva:0x2004 lies in memory, which has no bytes in the file",
         "アドレス rva:0x2004 はファイル上にバイトのないメモリにあります"},
        {AddressFailureMessage({AddressError::OutsideFile, nullptr}, {}, Language::English),
         AddressFailureMessage({AddressError::OutsideFile, nullptr}, {}, Language::Japanese),
         "address 0x0 lies outside the file", "アドレス 0x0 はファイルの外にあります"},
        {ImageFailureMessage({ImageError::SectionsOverlap, ".data"}, Language::English),
         ImageFailureMessage({ImageError::SectionsOverlap, ".data"}, Language::Japanese),
         "two sections overlap (.data)", "2つのセクションが重なっています (.data)"},
        {ImageFailureMessage({ImageError::Truncated, ""}, Language::English),
         ImageFailureMessage({ImageError::Truncated, ""}, Language::Japanese),
         "the file ends inside its headers", "ファイルがヘッダーの途中で終わっています"},
        {NotAnImageMessage(0, Language::English), NotAnImageMessage(0, Language::Japanese),
         "an empty file", "空のファイル"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.english, c.en);
        EXPECT_EQ(Cp932ToUtf8(c.japanese), c.ja);
    }
}

} // namespace
