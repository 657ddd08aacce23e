// LoadLibrary, GetProcAddress and FreeLibrary with the built-in module MOPAK2.DLL.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "platform/kernel.h"
#include "tests/support/virtual_pc.h"

namespace {

using test_support::VirtualPcTest;

using LzhEntry = void (*)(const char*, const char*, const char*, std::int32_t*, std::int32_t*,
                          std::int32_t*);

constexpr const char* kLibrary = "C:\\WINDOWS\\SYSTEM\\MOPAK2.DLL";

// The compiler cannot check this cast: LzhEntry has to match the real signature of the export.
LzhEntry AsLzh(win::FARPROC entry) {
    return reinterpret_cast<LzhEntry>(entry);
}

// A load needs a file under the given path: the same name on A:, where none is written, is refused
// in the last test.
class ModulesTest : public VirtualPcTest {
  protected:
    // What lies on the disk under the module's name is never run: any bytes will do.
    void SetUp() override { pc.WriteFile(kLibrary, "not a program of this machine"); }
};

TEST_F(ModulesTest, LoadFindAndFreeTwiceInARow) {
    pc.WriteFile("C:\\DATA.TXT", std::string(5000, 'k') + "the rest of the text");
    for (int round = 1; round <= 2; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        win::HINSTANCE module = win::LoadLibrary(kLibrary);
        // LoadLibrary reports errors as values up to 32, so a test against zero would take an
        // error code for a handle.
        ASSERT_GT(module, 32u);
        LzhEntry lzh = AsLzh(win::GetProcAddress(module, "LZH"));
        ASSERT_NE(lzh, nullptr);
        // The status starts at 0, so the -1 that means success after the first call must have been
        // written by it.
        std::int32_t status = 0, sourceSize = 0, targetSize = 0;
        lzh("C:\\DATA.TXT", "C:\\DATA.TX_", "E", &status, &sourceSize, &targetSize);
        EXPECT_EQ(status, -1);
        lzh("C:\\DATA.TX_", "C:\\BACK.TXT", "D", &status, &sourceSize, &targetSize);
        EXPECT_EQ(status, -1);
        // Compared inside EXPECT_TRUE, so that a failure does not print two texts of over 5000
        // characters.
        EXPECT_TRUE(pc.ReadFile("C:\\BACK.TXT") == pc.ReadFile("C:\\DATA.TXT"))
            << "the expanded file differs";
        win::FreeLibrary(module);
        EXPECT_EQ(win::GetProcAddress(module, "LZH"), nullptr) << "freed: the handle is gone";
    }
}

TEST_F(ModulesTest, ModuleStaysLoadedUntilTheLastFree) {
    win::HINSTANCE first = win::LoadLibrary(kLibrary);
    // The path differs only in case and must still find the module already loaded.
    win::HINSTANCE second = win::LoadLibrary("c:\\windows\\system\\mopak2.dll");
    ASSERT_GT(first, 32u);
    EXPECT_EQ(second, first) << "one module, loaded twice";
    char name[80];
    EXPECT_EQ(win::GetModuleFileName(first, name, sizeof name), 28);
    EXPECT_STREQ(name, kLibrary);
    win::FreeLibrary(first);
    // Two loads need two frees. Both variables hold the same handle, so it does not matter which
    // is freed first.
    EXPECT_NE(win::GetProcAddress(first, "LZH"), nullptr);
    win::FreeLibrary(second);
    EXPECT_EQ(win::GetProcAddress(first, "LZH"), nullptr);
}

// The module's state (MOPAK2 keeps the host string factory it was given) lasts while it is
// loaded, and a load after the last free finds the module as first loaded.
std::uint32_t MakeNoString(const char*, std::uint16_t) {
    // The test never calls this function; it only compares its address with what the setter
    // returns.
    return 0;
}
using Factory = std::uint32_t (*)(const char*, std::uint16_t);
using SetFactory = Factory (*)(Factory);

// The setter hands back the factory that was set before, which is how the test reads the module's
// state.
SetFactory SetFactoryOf(win::HINSTANCE module) {
    return reinterpret_cast<SetFactory>(win::GetProcAddress(module, "MOPAK2_SetHostStringFactory"));
}

TEST_F(ModulesTest, AModuleLoadedAgainAfterItsLastFreeStartsAfresh) {
    // The first round finds no factory in any case. Rounds 2 and 3 show that the pointer left by
    // the round before is gone.
    for (int round = 1; round <= 3; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        win::HINSTANCE module = win::LoadLibrary(kLibrary);
        ASSERT_GT(module, 32u);
        SetFactory set = SetFactoryOf(module);
        ASSERT_NE(set, nullptr);
        EXPECT_EQ(set(&MakeNoString), nullptr) << "a fresh module has no factory";
        win::HINSTANCE again = win::LoadLibrary(kLibrary);
        EXPECT_EQ(SetFactoryOf(again)(&MakeNoString), &MakeNoString)
            << "loaded once more while loaded: the same module, its state kept";
        win::FreeLibrary(again);
        win::FreeLibrary(module);
        EXPECT_EQ(win::GetProcAddress(module, "LZH"), nullptr) << "freed: the handle is gone";
    }
}

TEST_F(ModulesTest, ExportsAreFoundByNameOnly) {
    win::HINSTANCE module = win::LoadLibrary(kLibrary);
    ASSERT_GT(module, 32u);
    EXPECT_NE(win::GetProcAddress(module, "WEP"), nullptr);
    EXPECT_EQ(win::GetProcAddress(module, "NOSUCHEXPORT"), nullptr);
    // Names the module does not export itself, though the libraries under it do.
    for (const char* borrowed : {"malloc", "GetProcAddress", "AnsiToOem"}) {
        SCOPED_TRACE(borrowed);
        EXPECT_EQ(win::GetProcAddress(module, borrowed), nullptr);
    }
    // By the Windows convention a pointer value this small is an ordinal, so it must not be read
    // as the address of a string.
    EXPECT_EQ(win::GetProcAddress(module, reinterpret_cast<const char*>(std::uintptr_t{2})),
              nullptr)
        << "ordinals find nothing";
    // A value next to a real handle, which no load has returned.
    EXPECT_EQ(win::GetProcAddress(module + 1, "LZH"), nullptr);
    win::FreeLibrary(module);
}

TEST_F(ModulesTest, MissingFileOrUnknownModuleGivesFileNotFound) {
    pc.WriteFile("A:\\OTHER.DLL", "a module of the diskette");
    pc.WriteFile("A:\\MOPAK2.EXE", "right name, wrong extension");
    // In turn: no such file, a file that is no known module, the wrong extension, a drive without
    // the file, a directory, and an empty path. Each gives 2, an error code since it is not above
    // 32.
    const char* refused[] = {"A:\\MOPAK2.DLL", "A:\\OTHER.DLL",       "A:\\MOPAK2.EXE",
                             "Z:\\MOPAK2.DLL", "C:\\WINDOWS\\SYSTEM", ""};
    for (const char* path : refused) {
        SCOPED_TRACE(path);
        EXPECT_EQ(win::LoadLibrary(path), 2u);
    }
    EXPECT_EQ(win::LoadLibrary(nullptr), 2u);
}

} // namespace
