/*
 * Exercises the low-level file calls on plain host paths, with no DOS drive mapped. Each test
 * works in a temporary folder named after the run's seed and the test, which is removed at the
 * end. Two tests plant a fault first and then make the calls it should strike; TearDown clears
 * such faults, so that one left unused cannot hit a later test.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/file.h"
#include "platform/hosted/dosfs/faults.h"

namespace {

class FileHandles : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = std::filesystem::temp_directory_path() /
               ("file_handles_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
                "_" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(dir_);
    }
    void TearDown() override {
        hosted::ClearInjectedFaults();
        std::filesystem::remove_all(dir_);
    }
    std::string Path(const char* name) const { return (dir_ / name).string(); }
    std::filesystem::path dir_;
};

TEST_F(FileHandles, CreateWriteSeekReadClose) {
    win::HFILE file = win::_lcreat(Path("a.bin").c_str(), 0);
    ASSERT_NE(file, win::HFILE_ERROR);
    EXPECT_EQ(win::_hwrite(file, "hello world", 11), 11);
    EXPECT_EQ(win::_llseek(file, 0, win::FILE_END), 11);
    EXPECT_EQ(win::_llseek(file, 6, win::FILE_BEGIN), 6);
    char buffer[16] = {};
    // Five of the 16 bytes asked for are left after offset 6 of 11. A short count is no error, and
    // the next read returns 0 for the end.
    EXPECT_EQ(win::_hread(file, buffer, 16), 5);
    EXPECT_STREQ(buffer, "world");
    EXPECT_EQ(win::_hread(file, buffer, 16), 0);
    EXPECT_EQ(win::_lclose(file), 0);
    EXPECT_EQ(win::_lclose(file), win::HFILE_ERROR);
}

TEST_F(FileHandles, CreateTruncatesAndOpenOfMissingFileFails) {
    std::ofstream(Path("b.txt")) << "old content";
    win::HFILE file = win::_lcreat(Path("b.txt").c_str(), 0);
    ASSERT_NE(file, win::HFILE_ERROR);
    EXPECT_EQ(win::_llseek(file, 0, win::FILE_END), 0);
    win::_lclose(file);
    EXPECT_EQ(win::_lopen(Path("missing.txt").c_str(), win::OF_READ), win::HFILE_ERROR);
    // A folder exists but cannot be opened as a file.
    EXPECT_EQ(win::_lopen(dir_.string().c_str(), win::OF_READ), win::HFILE_ERROR);
}

TEST_F(FileHandles, InjectedReadFailureStrikesTheChosenCall) {
    std::ofstream(Path("c.txt")) << "abcdef";
    win::HFILE file = win::_lopen(Path("c.txt").c_str(), win::OF_READ);
    ASSERT_NE(file, win::HFILE_ERROR);
    // Reads are counted from here, so the second one fails with -1.
    hosted::InjectReadFailure(2);
    char buffer[4];
    EXPECT_EQ(win::_hread(file, buffer, 2), 2);
    EXPECT_EQ(win::_hread(file, buffer, 2), -1);
    EXPECT_EQ(win::_hread(file, buffer, 2), 2); // the fault strikes once
    win::_lclose(file);
}

TEST_F(FileHandles, InjectedShortWriteKeepsOnlyPartOfTheBlock) {
    // The first write to d.bin keeps 3 bytes. The earlier write to other.bin does not use up the
    // count.
    hosted::InjectShortWrite(1, 3, "d.bin");
    win::HFILE other = win::_lcreat(Path("other.bin").c_str(), 0);
    EXPECT_EQ(win::_hwrite(other, "12345", 5), 5); // another file is not affected
    win::_lclose(other);
    win::HFILE file = win::_lcreat(Path("d.bin").c_str(), 0);
    EXPECT_EQ(win::_hwrite(file, "12345", 5), 3);
    EXPECT_EQ(win::_llseek(file, 0, win::FILE_END), 3);
    win::_lclose(file);
}

} // namespace
