// DOS attributes on host files: the user.DOSATTRIB value, its versions, and the execute-bit
// fallback.
#include <sys/stat.h>
#include <sys/xattr.h>

#include "drive_fixture.h"
#include "platform/dos.h"
#include "platform/hosted/dosfs/host_attributes.h"

namespace {

using dosfs_test::DriveTest;

std::string Bytes(std::initializer_list<int> bytes) {
    std::string value;
    for (int b : bytes)
        value += static_cast<char>(b);
    return value;
}

TEST(DosAttribValue, NewValueIsVersionThreeWithTheAttributeText) {
    std::string value = hosted::EncodeDosAttrib("", 0x22);
    // "0x22", zero, padding to 2; version 3 and level 3; padding to 4; valid flags 1; the word;
    // EA size, size, allocation size, creation and change time, all 0.
    std::string expected =
        Bytes({'0', 'x', '2', '2', 0, 0, 3, 0, 3, 0, 0, 0, 1, 0, 0, 0, 0x22, 0, 0, 0});
    expected += std::string(36, '\0');
    EXPECT_EQ(value, expected);
    EXPECT_EQ(hosted::DecodeDosAttrib(value), 0x22u);
}

TEST(DosAttribValue, EveryVersionIsReadAndNewerOnesKeepTheirFields) {
    // Version 5 as newer writers store it: an empty text, version 5, level 5, padding, valid
    // flags (attribute and creation time), the word, and a creation time.
    std::string v5 =
        Bytes({0, 0, 5, 0, 5, 0, 0, 0, 0x11, 0, 0, 0, 0x20, 0, 0, 0, 1, 2, 3, 4, 5, 6, 7, 8});
    EXPECT_EQ(hosted::DecodeDosAttrib(v5), 0x20u);
    std::string rewritten = hosted::EncodeDosAttrib(v5, 0x02);
    EXPECT_EQ(rewritten, Bytes({0,    0, 5, 0, 5, 0, 0, 0, 0x11, 0, 0, 0,
                                0x02, 0, 0, 0, 1, 2, 3, 4, 5,    6, 7, 8}));
    // Version 4: an itime and a creation time after the word.
    std::string v4 =
        Bytes({0, 0, 4, 0, 4, 0, 0, 0, 0x01, 0, 0, 0, 0x26, 0, 0, 0}) + std::string(16, '\x7');
    EXPECT_EQ(hosted::DecodeDosAttrib(v4), 0x26u);
    // Version 3 without the attribute among its valid fields holds no word.
    std::string v3 = hosted::EncodeDosAttrib("", 0x20);
    v3[12] = 0;
    EXPECT_EQ(hosted::DecodeDosAttrib(v3), std::nullopt);
    // Version 1: the word right after the header.
    EXPECT_EQ(hosted::DecodeDosAttrib(Bytes({'0', 'x', '4', 0, 1, 0, 1, 0, 4, 0, 0, 0}) +
                                      std::string(36, '\0')),
              4u);
    // The oldest form, the text alone, with or without its zero.
    EXPECT_EQ(hosted::DecodeDosAttrib(std::string("0x22\0", 5)), 0x22u);
    EXPECT_EQ(hosted::DecodeDosAttrib("0x6"), 6u);
    // Damaged values hold nothing.
    EXPECT_EQ(hosted::DecodeDosAttrib(""), std::nullopt);
    EXPECT_EQ(hosted::DecodeDosAttrib("junk"), std::nullopt);
    EXPECT_EQ(hosted::DecodeDosAttrib(Bytes({0, 0, 5, 0, 4, 0})), std::nullopt);
    EXPECT_EQ(hosted::DecodeDosAttrib(Bytes({0, 0, 5, 0, 5, 0, 0, 0, 1})), std::nullopt);
}

class HostAttributes : public DriveTest {
  protected:
    void TearDown() override {
        hosted::UseModeBitsForAttributes(false);
        DriveTest::TearDown();
    }
    bool XattrsWork() {
        WriteHostFile("C/probe", "");
        return ::setxattr(Host("C/probe").c_str(), "user.test", "1", 1, 0) == 0;
    }
    mode_t Mode(std::string_view relative) {
        struct stat info {};
        ::stat(Host(relative).c_str(), &info);
        return info.st_mode & 07777;
    }
};

TEST_F(HostAttributes, StoredAsSambaDoes) {
    if (!XattrsWork())
        GTEST_SKIP() << "the temporary folder's file system keeps no extended attributes";
    WriteHostFile("C/FILE.TXT", "x");
    win::WORD attributes = 0xFF;
    ASSERT_EQ(win::DosGetAttributes("C:\\FILE.TXT", &attributes), 0);
    EXPECT_EQ(attributes, 0); // a plain host file is normal
    char value[128];
    EXPECT_LT(::getxattr(Host("C/FILE.TXT").c_str(), "user.DOSATTRIB", value, sizeof value), 0);

    ASSERT_EQ(win::DosSetAttributes("C:\\FILE.TXT", 0x27), 0);
    ASSERT_EQ(win::DosGetAttributes("C:\\FILE.TXT", &attributes), 0);
    EXPECT_EQ(attributes, 0x27);
    ssize_t got = ::getxattr(Host("C/FILE.TXT").c_str(), "user.DOSATTRIB", value, sizeof value);
    ASSERT_GT(got, 0);
    EXPECT_EQ(hosted::DecodeDosAttrib(std::string(value, static_cast<std::size_t>(got))), 0x27u);
    EXPECT_EQ(Mode("C/FILE.TXT") & 0222, 0u); // read-only is the permission bits
    EXPECT_EQ(Mode("C/FILE.TXT") & 0111, 0u); // and not the execute bits

    ASSERT_EQ(win::DosSetAttributes("C:\\FILE.TXT", 0x20), 0);
    ASSERT_EQ(win::DosGetAttributes("C:\\FILE.TXT", &attributes), 0);
    EXPECT_EQ(attributes, 0x20);
    EXPECT_NE(Mode("C/FILE.TXT") & 0200, 0u);

    // A value that another program wrote is read.
    std::string stored = hosted::EncodeDosAttrib("", 0x02);
    ASSERT_EQ(
        ::setxattr(Host("C/FILE.TXT").c_str(), "user.DOSATTRIB", stored.data(), stored.size(), 0),
        0);
    ASSERT_EQ(win::DosGetAttributes("C:\\FILE.TXT", &attributes), 0);
    EXPECT_EQ(attributes, 0x02);
}

TEST_F(HostAttributes, AReadOnlyFileTakesNewAttributesAndStaysReadOnly) {
    if (!XattrsWork())
        GTEST_SKIP() << "the temporary folder's file system keeps no extended attributes";
    WriteHostFile("C/FILE.TXT", "x");
    for (win::WORD value : {0x01, 0x03, 0x21, 0x01, 0x00}) {
        SCOPED_TRACE(value);
        ASSERT_EQ(win::DosSetAttributes("C:\\FILE.TXT", value), 0);
        win::WORD attributes = 0xFF;
        ASSERT_EQ(win::DosGetAttributes("C:\\FILE.TXT", &attributes), 0);
        EXPECT_EQ(attributes, value);
    }
}

TEST_F(HostAttributes, DirectoriesReportTheDirectoryBit) {
    MakeHostFolder("C/DIR");
    win::WORD attributes = 0;
    ASSERT_EQ(win::DosGetAttributes("C:\\DIR", &attributes), 0);
    EXPECT_EQ(attributes, win::DOS_ATTR_DIRECTORY);
    ASSERT_EQ(win::DosGetAttributes("C:\\", &attributes), 0);
    EXPECT_EQ(attributes, win::DOS_ATTR_DIRECTORY);
    EXPECT_EQ(win::DosSetAttributes("C:\\DIR", 0x10), 0);
    WriteHostFile("C/FILE.TXT", "x");
    EXPECT_EQ(win::DosSetAttributes("C:\\FILE.TXT", 0x10), win::DOS_ACCESS_DENIED);
    EXPECT_EQ(win::DosSetAttributes("C:\\FILE.TXT", 0x08), win::DOS_ACCESS_DENIED);
}

TEST_F(HostAttributes, WithoutExtendedAttributesTheExecuteBitsKeepThem) {
    hosted::UseModeBitsForAttributes(true);
    WriteHostFile("C/FILE.TXT", "x");
    ::chmod(Host("C/FILE.TXT").c_str(), 0644);
    struct Case {
        win::WORD attributes;
        mode_t mode;
    } cases[] = {
        {0x00, 0644}, {0x20, 0744}, {0x04, 0654}, {0x02, 0645}, {0x26, 0755}, {0x21, 0544},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.attributes);
        ASSERT_EQ(win::DosSetAttributes("C:\\FILE.TXT", c.attributes), 0);
        EXPECT_EQ(Mode("C/FILE.TXT"), c.mode);
        win::WORD attributes = 0xFF;
        ASSERT_EQ(win::DosGetAttributes("C:\\FILE.TXT", &attributes), 0);
        EXPECT_EQ(attributes, c.attributes);
    }
    MakeHostFolder("C/DIR");
    EXPECT_EQ(win::DosSetAttributes("C:\\DIR", 0x02), win::DOS_ACCESS_DENIED);
}

} // namespace
