// win::FileHandle, the owner of an open file handle: the handle is closed exactly once, when
// its owner goes, is given a new one, or closes it itself.
#include <gtest/gtest.h>

#include <utility>

#include "drive_fixture.h"
#include "platform/dos.h"
#include "platform/file_handle.h"

namespace {

class FileHandleOwner : public dosfs_test::DriveTest {
  protected:
    // A handle of C:\FILE.TXT, open for reading.
    win::HFILE OpenFile(win::FileHandle& owner) {
        EXPECT_EQ(win::DosOpen("C:\\FILE.TXT", win::DOS_OPEN_READ, owner.Receive()), win::DOS_OK);
        return owner.Handle();
    }
    void SetUp() override {
        DriveTest::SetUp();
        WriteHostFile("C/FILE.TXT", "text");
    }
};

// A handle that is still open can be closed once more by hand; one that is closed cannot.
bool StillOpen(win::HFILE handle) {
    char byte = 0;
    return win::_llseek(handle, 0, win::FILE_BEGIN) == 0 && win::_lread(handle, &byte, 1) == 1;
}

TEST_F(FileHandleOwner, ClosesTheHandleOnceWhenItGoes) {
    win::HFILE handle = win::HFILE_ERROR;
    {
        win::FileHandle owner;
        EXPECT_FALSE(owner.IsOpen());
        handle = OpenFile(owner);
        ASSERT_TRUE(owner.IsOpen());
        EXPECT_TRUE(StillOpen(handle));
    }
    EXPECT_FALSE(StillOpen(handle));
    EXPECT_EQ(win::_lclose(handle), win::HFILE_ERROR) << "the owner closed it already";
}

TEST_F(FileHandleOwner, CloseReceiveAndMoveHandOverTheHandle) {
    win::FileHandle owner;
    EXPECT_EQ(owner.Close(), 0) << "nothing open, nothing to close";
    win::HFILE first = OpenFile(owner);
    win::HFILE* place = owner.Receive();
    EXPECT_EQ(*place, win::HFILE_ERROR);
    EXPECT_FALSE(StillOpen(first)) << "Receive closes the handle held before";
    ASSERT_EQ(win::DosOpen("C:\\FILE.TXT", win::DOS_OPEN_READ, place), win::DOS_OK);
    win::HFILE second = owner.Handle();
    EXPECT_TRUE(StillOpen(second));

    win::FileHandle taker(std::move(owner));
    EXPECT_FALSE(owner.IsOpen());
    EXPECT_EQ(taker.Handle(), second);
    EXPECT_EQ(taker.Close(), 0);
    EXPECT_FALSE(taker.IsOpen());
    EXPECT_FALSE(StillOpen(second));
    EXPECT_EQ(taker.Close(), 0) << "closing twice closes once";
}

} // namespace
