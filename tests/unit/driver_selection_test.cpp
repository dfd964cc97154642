/*
 * Checks selectDriverInstaller against a table that spells out the expected result for both card
 * kinds, six system classes and both wow64 values. A row names a kind of card rather than an
 * index, and the first test runs it for the indexes belonging to that kind. The second test goes
 * beyond the table, with classes below and above its range. Paths are compared after toWide, so
 * the expected values can be wide literals.
 */
#include <gtest/gtest.h>

#include <climits>
#include <span>
#include <string>

#include "launcher/driver_selection.h"
#include "services/strings.h"

namespace qlx {
namespace {

// The whole table, written out: card kind, OsClass 0..5, wow64 -> installer, prepare64.
struct Row {
    // Picks the list of card indexes the row is run with; it is not itself passed to the function.
    bool usb;
    std::int32_t osClass;
    std::int32_t wow64;
    const wchar_t* installer;
    std::int32_t prepare64;
};
// Classes 0 to 3 give the same result for either wow64 value. From class 4 on, wow64 switches win7
// to x64, but prepare64 becomes 1 for the PCI card alone: class 4 with wow64 gives 1 there and 0
// for USB.
constexpr Row kTable[] = {
    {true, 0, 0, L"driver\\xp\\usb\\drvInstall.exe", 0},      {true, 0, 1, L"driver\\xp\\usb\\drvInstall.exe", 0},
    {true, 1, 0, L"driver\\xp\\usb\\drvInstall.exe", 0},      {true, 1, 1, L"driver\\xp\\usb\\drvInstall.exe", 0},
    {true, 2, 0, L"driver\\xp\\usb\\drvInstall.exe", 0},      {true, 2, 1, L"driver\\xp\\usb\\drvInstall.exe", 0},
    {true, 3, 0, L"driver\\win2003\\usb\\drvInstall.exe", 0}, {true, 3, 1, L"driver\\win2003\\usb\\drvInstall.exe", 0},
    {true, 4, 0, L"driver\\win7\\usb\\drvInstall.exe", 0},    {true, 4, 1, L"driver\\x64\\usb\\drvInstall.exe", 0},
    {true, 5, 0, L"driver\\win7\\usb\\drvInstall.exe", 0},    {true, 5, 1, L"driver\\x64\\usb\\drvInstall.exe", 0},
    {false, 0, 0, L"driver\\xp\\qlx_Install.exe", 0},         {false, 0, 1, L"driver\\xp\\qlx_Install.exe", 0},
    {false, 1, 0, L"driver\\xp\\qlx_Install.exe", 0},         {false, 1, 1, L"driver\\xp\\qlx_Install.exe", 0},
    {false, 2, 0, L"driver\\xp\\qlx_Install.exe", 0},         {false, 2, 1, L"driver\\xp\\qlx_Install.exe", 0},
    {false, 3, 0, L"driver\\win2003\\qlx_Install.exe", 0},    {false, 3, 1, L"driver\\win2003\\qlx_Install.exe", 0},
    {false, 4, 0, L"driver\\win7\\qlx_Install.exe", 0},       {false, 4, 1, L"driver\\x64\\qlx_Install.exe", 1},
    {false, 5, 0, L"driver\\win7\\qlx_Install.exe", 0},       {false, 5, 1, L"driver\\x64\\qlx_Install.exe", 1},
};

TEST(DriverSelection, WholeTableForEveryCardIndex) {
    // Only index 0 is the USB box; no selection (-1) and any other index are the PCI card.
    const std::int32_t usbIndexes[] = {0};
    // The two extremes would expose arithmetic or a range check on the index where a plain
    // comparison with 0 is expected.
    const std::int32_t pciIndexes[] = {1, -1, 2, 7, INT32_MAX, INT32_MIN};
    for (const Row& row : kTable) {
        // The arrays differ in length, so both become spans to give the conditional one type.
        // Twelve USB rows with one index and twelve PCI rows with six make 84 calls.
        for (std::int32_t card :
             row.usb ? std::span<const std::int32_t>(usbIndexes) : std::span<const std::int32_t>(pciIndexes)) {
            const DriverPlan plan = selectDriverInstaller(card, row.osClass, row.wow64);
            // Stops the test here, before toWide is handed a null path.
            ASSERT_NE(plan.installerPath, nullptr);
            EXPECT_EQ(toWide(plan.installerPath), row.installer)
                << "card " << card << " os " << row.osClass << " wow64 " << row.wow64;
            EXPECT_EQ(plan.prepare64, row.prepare64)
                << "card " << card << " os " << row.osClass << " wow64 " << row.wow64;
        }
    }
}

TEST(DriverSelection, ClassesOutsideTheTableFollowItsBounds) {
    // Below 4 and not 3 is the XP branch; 4 and above is the Vista/7 branch.
    EXPECT_EQ(toWide(selectDriverInstaller(1, -1, 1).installerPath), L"driver\\xp\\qlx_Install.exe");
    EXPECT_EQ(toWide(selectDriverInstaller(0, 6, 0).installerPath), L"driver\\win7\\usb\\drvInstall.exe");
    const DriverPlan plan = selectDriverInstaller(1, 6, 1);
    EXPECT_EQ(toWide(plan.installerPath), L"driver\\x64\\qlx_Install.exe");
    EXPECT_EQ(plan.prepare64, 1);
}

}  // namespace
}  // namespace qlx
