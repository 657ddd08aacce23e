#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "platform/dos.h"
#include "platform/hosted/dosfs/faults.h"
#include "platform/hosted/machine/diskettes.h"
#include "platform/kernel.h"
#include "tests/setup/install/copier_fixture.h"

namespace {

using copier_test::CopierTest;
using copier_test::DosDate;
using copier_test::DosTime;
using copier_test::SetStamp;
using copier_test::Stamp;
using copier_test::StampOf;

constexpr const char* kLibraryPath = "C:\\WINDOWS\\SYSTEM\\MOPAK2.DLL";

// Text with repeats and variety, so that the packed form differs from the plain one.
std::string SampleContents() {
    std::string text;
    for (int line = 0; line < 300; ++line)
        text += "Line " + std::to_string(line * 7919 % 1000) + " of the Kivoshow sample.\r\n";
    return text;
}

class PackedFileTest : public CopierTest {
  protected:
    void SetUp() override {
        CopierTest::SetUp();
        // The module file must exist under its DOS path for LoadLibrary to find it.
        pc.WriteFile(kLibraryPath, "MZ");
    }

    // The packed form of the contents, made with the library's own entry.
    std::string Packed(const std::string& contents) {
        pc.WriteFile("C:\\PLAIN.TMP", contents);
        win::HINSTANCE library = win::LoadLibrary(kLibraryPath);
        EXPECT_GT(library, 32u);
        auto entry = reinterpret_cast<setup::LzhEntryProc>(win::GetProcAddress(library, "LZH"));
        EXPECT_NE(entry, nullptr);
        if (entry == nullptr) return {};
        std::int32_t status = 0, inSize = 0, outSize = 0;
        entry("C:\\PLAIN.TMP", "C:\\PACKED.TMP", "E", &status, &inSize, &outSize);
        win::FreeLibrary(library);
        EXPECT_EQ(status, -1);
        std::string packed = pc.ReadFile("C:\\PACKED.TMP");
        EXPECT_NE(packed, contents);
        win::DosDelete("C:\\PLAIN.TMP");
        win::DosDelete("C:\\PACKED.TMP");
        return packed;
    }
};

TEST_F(PackedFileTest, IsExpandedAndStampedWithTheSourcesDate) {
    const std::string contents = SampleContents();
    pc.WriteFile("A:\\KIVO.EX_", Packed(contents));
    const Stamp packedStamp{DosDate(1995, 10, 30), DosTime(18, 30, 12)};
    SetStamp("A:\\KIVO.EX_", packedStamp);

    EXPECT_FALSE(Install("KIVO.EX_", "%PROG%KIVO.EXE"));

    EXPECT_TRUE(hosted::MessageBoxesShown().empty());
    EXPECT_EQ(pc.ReadFile("C:\\KIVO\\KIVO.EXE"), contents);
    EXPECT_EQ(StampOf("C:\\KIVO\\KIVO.EXE"), packedStamp);
    EXPECT_EQ(setup::Session().BytesInstalled, static_cast<win::LONG>(contents.size()));
    EXPECT_EQ(setup::Session().LzhLibrary, 0u);
    EXPECT_EQ(setup::Session().LzhEntry, nullptr);
}

TEST_F(PackedFileTest, EachRetryLoadsTheLibraryAgain) {
    const std::string contents = SampleContents();
    std::string error;
    ASSERT_TRUE(hosted::SetDiskettes({pc.DisketteFolder(1), pc.DisketteFolder(2)}, &error));
    test_support::VirtualPc::WriteHostFile(pc.DisketteFolder(2) + "/KIVO.EX_", Packed(contents));

    // First attempt: the packed file is not on diskette 1. The user swaps the diskette, but
    // meanwhile the library file is gone, so the second attempt, which loads the library
    // anew, cannot expand; the third, with the library back, can.
    int boxes = 0;
    hosted::SetMessageBoxHandler([&](const hosted::MessageBoxEvent& box) {
        ++boxes;
        EXPECT_EQ(setup::Session().LzhLibrary, 0u) << "the library stays loaded between attempts";
        EXPECT_EQ(setup::Session().LzhEntry, nullptr);
        std::string swapError;
        if (boxes == 1) {
            EXPECT_EQ(box.text, "Please insert disk 2 and click on OK, or select Cancel to quit.");
            EXPECT_TRUE(hosted::InsertDiskette(2, &swapError)) << swapError;
            EXPECT_EQ(win::DosDelete(kLibraryPath), win::DOS_OK);
        } else if (boxes == 2) {
            EXPECT_EQ(box.text, "An error occurred while attempting to copy files  to the "
                                "destination drive.");
            // Neither attempt touched the target: the first found no source on the diskette
            // and so did not call the expansion, the second found no library.
            EXPECT_FALSE(pc.Exists("C:\\KIVO\\KIVO.EXE"));
            pc.WriteFile(kLibraryPath, "MZ");
        }
        return win::IDOK;
    });

    EXPECT_FALSE(Install("KIVO.EX_", "%PROG%KIVO.EXE", 2));

    EXPECT_EQ(boxes, 2);
    EXPECT_EQ(pc.ReadFile("C:\\KIVO\\KIVO.EXE"), contents);
    EXPECT_EQ(setup::Session().BytesInstalled, static_cast<win::LONG>(contents.size()));
    EXPECT_EQ(setup::Session().LzhLibrary, 0u);
}

// A reinstallation with the wrong diskette in the drive: the user agrees to replace the file,
// the packed source cannot be read, and the user cancels at the diskette prompt. The expansion
// is not called while its source cannot be read, so the installed file keeps its bytes and its
// date (the expansion would have emptied it before finding out).
TEST_F(PackedFileTest, AnInstalledFileKeepsItsBytesUntilItsReplacementCanBeRead) {
    struct Case {
        const char* what;
        bool onDiskette;
        bool empty;
        bool readFails;
    };
    const Case cases[] = {
        {"the source is not on the diskette in the drive", false, false, false},
        {"the source is empty", true, true, false},
        {"the source's first read fails", true, false, true},
    };
    const std::string packed = Packed(SampleContents());
    const Stamp earlierStamp{DosDate(1994, 4, 1), DosTime(9, 0, 0)};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::size_t earlierBoxes = hosted::MessageBoxesShown().size();
        win::DosDelete("A:\\KIVO.EX_");
        if (c.onDiskette) pc.WriteFile("A:\\KIVO.EX_", c.empty ? std::string() : packed);
        pc.WriteFile("C:\\KIVO\\KIVO.EXE", "the program installed before");
        SetStamp("C:\\KIVO\\KIVO.EXE", earlierStamp);
        if (c.readFails) hosted::InjectReadFailure(1, "KIVO.EX_");
        hosted::QueueMessageBoxAnswer(win::IDYES);
        hosted::QueueMessageBoxAnswer(win::IDCANCEL);

        EXPECT_TRUE(Install("KIVO.EX_", "%PROG%KIVO.EXE", 2));
        hosted::ClearInjectedFaults();

        const auto& boxes = hosted::MessageBoxesShown();
        ASSERT_EQ(boxes.size(), earlierBoxes + 2);
        EXPECT_EQ(boxes[earlierBoxes].text.rfind("The file C:\\KIVO\\KIVO.EXE", 0), 0u);
        EXPECT_EQ(boxes[earlierBoxes + 1].text,
                  "Please insert disk 2 and click on OK, or select Cancel to quit.");
        EXPECT_EQ(pc.ReadFile("C:\\KIVO\\KIVO.EXE"), "the program installed before");
        EXPECT_EQ(StampOf("C:\\KIVO\\KIVO.EXE"), earlierStamp);
        EXPECT_EQ(setup::Session().BytesInstalled, 0);
    }
}

TEST_F(PackedFileTest, AMissingLibraryLeadsToTheGeneralPromptAndCancelStops) {
    pc.WriteFile("A:\\KIVO.EX_", Packed(SampleContents()));
    ASSERT_EQ(win::DosDelete(kLibraryPath), win::DOS_OK);
    hosted::QueueMessageBoxAnswer(win::IDCANCEL);

    EXPECT_TRUE(Install("KIVO.EX_", "%PROG%KIVO.EXE"));

    ASSERT_EQ(hosted::MessageBoxesShown().size(), 1u);
    EXPECT_EQ(hosted::MessageBoxesShown()[0].text,
              "An error occurred while attempting to copy files  to the destination drive.");
    EXPECT_FALSE(pc.Exists("C:\\KIVO\\KIVO.EXE"));
    EXPECT_EQ(setup::Session().BytesInstalled, 0);
    EXPECT_EQ(setup::Session().LzhLibrary, 0u);
}

} // namespace
