// The 32-bit build's verify names sizes and offsets past 4 GiB as they are, not cut to 32 bits.
#include <gtest/gtest.h>

#include "installer/install_verify.h"
#include "tests/support/recording_host.h"

namespace qlx {
namespace {

// Both values are chosen so that a cut to 32 bits would show: 4294967318 is 2^32 + 22 and would
// become 22, the same as the planned size, and 2^32 + 5 would become 5.
TEST(VerifySizes, FileSizesAndOffsetsPast4GiBAreNotCut) {
    const InstallEnvironment environment{1, L"C", L"E:\\Setup\\", L"C:\\P", L"C:\\D"};
    const auto plan = buildInstallPlan({InstallCmsClient, L"C:\\qlxdvr", L"N"}, environment);
    RecordingInstallHost host;
    runInstallSteps(plan, host);
    using K = FileDifference::Kind;
    // Set after the install steps have run, so only the verify meets these differences.
    host.differences = {{K::Size, L"C:\\qlxdvr\\cms\\big.bin", 4294967318ULL, 22, 0, 0, 0},
                        {K::Content, L"C:\\qlxdvr\\cms\\late.bin", 0, 0, 4294967296ULL + 5, 1, 2}};
    const VerifyReport report = verifyInstall(plan, host);
    std::vector<VerifyFinding> findings;
    // Findings are gathered across the steps in order, so the test does not depend on which step
    // reports them.
    for (const StepVerdict& v : report.steps) findings.insert(findings.end(), v.findings.begin(), v.findings.end());
    ASSERT_EQ(findings.size(), 2u);
    EXPECT_EQ(findings[0].found, L"4294967318");
    EXPECT_EQ(findings[0].planned, L"22");
    EXPECT_EQ(findings[1].offset, 4294967301ULL);
}

}  // namespace
}  // namespace qlx
