#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "app/dll_search.h"
#include "services/paths.h"

// qlxplant.dll lies beside this test program, as a planted DLL would lie beside the setup
// program in a download folder. Each test runs in a process of its own.
namespace qlx {
namespace {

TEST(DllSearch, APlantedDllBesideTheProgramIsFoundWithoutTheDefence) {
    HMODULE planted = LoadLibraryW(L"qlxplant.dll");
    EXPECT_NE(planted, nullptr) << "the plant must be findable, or the next test proves nothing";
    if (planted) FreeLibrary(planted);
}

TEST(DllSearch, TheDefenceKeepsThePlantedDllOut) {
    EXPECT_EQ(hardenDllSearch(), DllSearchDefence::SystemDirectoryOnly);
    EXPECT_EQ(LoadLibraryW(L"qlxplant.dll"), nullptr);
    HMODULE byFullPath = LoadLibraryW((setupProgramFolder() + L"qlxplant.dll").c_str());
    EXPECT_NE(byFullPath, nullptr) << "loading by full path still works";
    if (byFullPath) FreeLibrary(byFullPath);
    HMODULE system = LoadLibraryW(L"version.dll");
    EXPECT_NE(system, nullptr) << "system DLLs are still found";
    if (system) FreeLibrary(system);
}

}  // namespace
}  // namespace qlx
