// vsthost --validate against the faulty fake: with no fault every check passes, and each fault
// fails exactly the checks that look for it, for the reason they give.
#include "run_tool.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <ostream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace
{

// One parsed line of vsthost's output: the first word is the status (PASS, FAIL, WARN or SKIP),
// the second the check's name, and detail is everything after the name without its first space.
struct CheckLine
{
    std::string status;
    std::string detail;
};

// Everything one vsthost run left behind: status stays -1 until runTool copies in the exit status,
// out is the raw stdout that every failing expectation prints, and summary is the whole SUMMARY
// line.
struct Validation
{
    int status = -1;
    std::string out;
    // Each check's line by the check's name, and how often a name came.
    std::map<std::string, CheckLine> checks;
    // checks keeps only the last line seen for a name, so a check reported twice is visible only
    // here; the well-behaved test requires 1 for every name.
    std::map<std::string, int> repeats;
    std::string summary;
};

// An empty fault removes the variable on POSIX, so the fake runs without a fault; on Windows the
// empty value is passed to _putenv_s as it is.
void setFault(const std::string& fault)
{
#if defined(_WIN32)
    _putenv_s("BRAMBLE_FAKE_FAULT", fault.c_str());
#else
    if (fault.empty())
        unsetenv("BRAMBLE_FAKE_FAULT");
    else
        setenv("BRAMBLE_FAKE_FAULT", fault.c_str(), 1);
#endif
}

// Runs vsthost with the arguments and the fake's fault in the environment; stdout is read,
// stderr (where the effects' crashes may leave messages) passes through.
Validation runTool(const std::vector<std::string>& arguments, const std::string& fault = "")
{
    setFault(fault);
    const ToolResult result = runProgram(VSTHOST_PATH, arguments);
    // Cleared right after the run so a fault never reaches a later test's run of vsthost.
    setFault("");
    Validation run;
    run.status = result.status;
    run.out = result.out;

    // Every line but the SUMMARY line becomes a check entry, keyed by its second word.
    std::istringstream lines(run.out);
    for (std::string line; std::getline(lines, line);)
    {
        std::istringstream words(line);
        std::string status, name, detail;
        // For "FAIL text.param-name wrote 301 bytes, past a 256-byte buffer" this gives status
        // "FAIL" and name "text.param-name", and the getline below takes " wrote 301 bytes, …"
        // with its leading space.
        words >> status >> name;
        std::getline(words, detail);
        // Only one space is dropped; getline keeps the separator after the name, and the fault
        // reasons are matched against the text that follows it.
        if (!detail.empty() && detail[0] == ' ') detail.erase(0, 1);
        if (status == "SUMMARY")
            run.summary = line;
        else
        {
            // A later line with the same name overwrites the earlier one; the repeat count below
            // still records that both came.
            run.checks[name] = {status, detail};
            ++run.repeats[name];
        }
    }
    return run;
}

// Extra options go between "--validate" and the plugin's path: extra {"--request-timeout", "2"}
// gives {"--validate", "--request-timeout", "2", FAULTY_PLUGIN_PATH}.
Validation validate(const std::string& fault, std::vector<std::string> extra = {})
{
    std::vector<std::string> arguments = {"--validate", FAULTY_PLUGIN_PATH};
    arguments.insert(arguments.begin() + 1, extra.begin(), extra.end());
    return runTool(arguments, fault);
}

// Returns a sorted set, so the tests compare against set literals no matter which order the checks
// were printed in; a run with no lines of that status gives an empty set.
std::set<std::string> withStatus(const Validation& run, const std::string& status)
{
    std::set<std::string> names;
    for (const auto& [name, line] : run.checks)
        if (line.status == status) names.insert(name);
    return names;
}

std::string detailOf(const Validation& run, const std::string& name)
{
    const auto line = run.checks.find(name);
    // A missing line gives a placeholder that contains none of the reasons searched for, so the
    // expectation fails and prints the name instead of the test crashing.
    return line == run.checks.end() ? "(no line " + name + ")" : line->second.detail;
}

int count(const Validation& run, const std::string& status)
{
    return static_cast<int>(withStatus(run, status).size());
}

// COUNTS_ALLOCATIONS is fixed at build time; when it is 0, process.allocations is expected as SKIP
// and is taken out of every fault's failing set.
constexpr bool kCountsAllocations = COUNTS_ALLOCATIONS != 0;

// The checks a well-behaved effect may see skipped: allocations cannot be counted everywhere.
std::set<std::string> expectedSkips()
{
    return kCountsAllocations ? std::set<std::string>{}
                              : std::set<std::string>{"process.allocations"};
}

TEST(ValidateWellBehavedFake, PassesEveryCheckOnceAndSucceeds)
{
    const Validation run = validate("");
    EXPECT_EQ(run.status, 0) << run.out;
    // The message streamed after each expectation is the tool's whole output, so a failure shows
    // every check line.
    EXPECT_EQ(withStatus(run, "FAIL"), std::set<std::string>()) << run.out;
    EXPECT_EQ(withStatus(run, "WARN"), std::set<std::string>()) << run.out;
    EXPECT_EQ(withStatus(run, "SKIP"), expectedSkips()) << run.out;
    // Catches a check printed more than once, which the checks map alone would hide.
    for (const auto& [name, times] : run.repeats)
        EXPECT_EQ(times, 1) << name;
    // Every part of the interface has its checks.
    for (const char* name :
         {"library.load", "library.unload", "lifecycle.close-without-open", "text.vendor",
          "opcodes.sane", "opcodes.null", "process.in-place", "output.subnormal",
          "parameters.values", "programs.own-values", "threads.concurrent", "performance.silence"})
        EXPECT_EQ(run.checks.count(name), 1u) << name;
    // The expected summary is rebuilt from the parsed lines; the failed and warned counts are
    // written as 0 because the expectations above allow no FAIL or WARN line.
    const int total = static_cast<int>(run.checks.size());
    EXPECT_EQ(run.summary, "SUMMARY " + std::to_string(total) +
                               " checks: " + std::to_string(count(run, "PASS")) +
                               " passed, 0 failed, 0 warned, " +
                               std::to_string(count(run, "SKIP")) + " skipped");
}

struct FaultCase
{
    const char* fault;
    // The exact set of checks expected to FAIL, and of checks expected to WARN, for this fault;
    // every other check must pass or be one of the expected skips.
    std::set<std::string> failing;
    std::set<std::string> warning;
    // Part of the detail of each failing (or else warning) check: it fails for this reason.
    const char* reason;
    // Passed on to validate, so they come before the plugin's path.
    std::vector<std::string> extraArguments;
};

// gtest prints a test parameter through this, so a failing case is reported by its fault name
// instead of the struct's raw bytes.
void PrintTo(const FaultCase& value, std::ostream* out)
{
    *out << value.fault;
}

class ValidateFaultyFake : public ::testing::TestWithParam<FaultCase>
{
};

TEST_P(ValidateFaultyFake, FailsExactlyTheChecksThatLookForItsFault)
{
    const FaultCase& fault = GetParam();
    // A copy, because builds that cannot count allocations skip process.allocations instead of
    // failing it.
    std::set<std::string> failing = fault.failing;
    if (!kCountsAllocations) failing.erase("process.allocations");

    const Validation run = validate(fault.fault, fault.extraArguments);
    EXPECT_EQ(withStatus(run, "FAIL"), failing) << run.out;
    EXPECT_EQ(withStatus(run, "WARN"), fault.warning) << run.out;
    EXPECT_EQ(withStatus(run, "SKIP"), expectedSkips()) << run.out;
    // The exit status is 1 only when something fails; a fault that only warns, like text-long,
    // still leaves 0.
    EXPECT_EQ(run.status, failing.empty() ? 0 : 1) << run.out;
    // The reason is looked for in each failing check's detail or, when nothing fails, in each
    // warning check's detail.
    for (const std::string& name : failing.empty() ? fault.warning : failing)
        EXPECT_NE(detailOf(run, name).find(fault.reason), std::string::npos)
            << name << ": " << detailOf(run, name);
    // failing.size() is the adjusted count, so for "allocation" without allocation counting this
    // looks for "0 failed".
    EXPECT_NE(run.summary.find(std::to_string(failing.size()) + " failed"), std::string::npos)
        << run.summary;
}

// Each row names a fault, its failing checks, its warning checks, a piece of the expected detail,
// and extra options; only "hang" passes any, "--request-timeout 2".
const FaultCase kFaults[] = {
    {"text-past-buffer", {"text.param-name"}, {}, "wrote 301 bytes, past a 256-byte buffer", {}},
    {"text-long", {}, {"text.param-name"}, "\"Smoothing time\" has 14 characters", {}},
    {"text-unterminated", {"text.effect-name"}, {}, "no terminator", {}},
    {"null-crash", {"opcodes.null"}, {}, "effGetVendorString (47): crashed", {}},
    {"close-crash", {"lifecycle.close-without-open"}, {}, "crashed", {}},
    {"hang",
     {"opcodes.sane", "opcodes.null"},
     {},
     "effGetTailSize (52): hangs",
     {"--request-timeout", "2"}},
    {"non-finite", {"output.finite"}, {}, "noise at 100", {}},
    {"subnormal", {"output.subnormal"}, {}, "output samples subnormal", {}},
    // Where allocations cannot be counted the check is skipped and nothing fails.
    {"allocation", {"process.allocations"}, {}, "allocations and", {}},
    {"in-place", {"process.in-place"}, {}, "differs from separate buffers", {}},
    {"shared-state", {"instances.independent"}, {}, "output changes when a", {}},
    {"program-forgets", {"programs.own-values"}, {}, "after switching away and back", {}},
    {"slow-silence", {"performance.silence"}, {}, "times loud input", {}},
    {"stays-loaded", {"library.unload"}, {}, "stays in memory", {}},
    {"param-range", {"parameters.values"}, {}, "set to nan reads back nan", {}},
    {"param-output", {"parameters.output"}, {}, "non-finite output samples", {}},
    {"block-split",
     {"process.block-sizes", "process.random-blocks"},
     {},
     "differs from one block",
     {}},
    {"rate-nan", {"process.sample-rates"}, {}, "at 384000 Hz", {}},
    {"fp-state", {"process.fp-state"}, {}, "flush-to-zero", {}},
};

// gtest test names may hold only letters, digits and underscores, so "text-past-buffer" becomes
// the instance name "text_past_buffer".
INSTANTIATE_TEST_SUITE_P(Faults, ValidateFaultyFake, ::testing::ValuesIn(kFaults),
                         [](const ::testing::TestParamInfo<FaultCase>& info)
                         {
                             std::string name = info.param.fault;
                             std::replace(name.begin(), name.end(), '-', '_');
                             return name;
                         });

TEST(ValidateLoad, ALibraryWithoutEntryFailsTheLoadAndSkipsEveryOtherCheck)
{
    // This fake exports neither entry point, so every check after the load has nothing to run
    // against.
    const Validation run = runTool({"--validate", FAKE_NO_ENTRY_PATH});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(withStatus(run, "FAIL"), std::set<std::string>{"library.load"}) << run.out;
    EXPECT_NE(detailOf(run, "library.load").find("neither VSTPluginMain nor main"),
              std::string::npos);
    EXPECT_EQ(count(run, "PASS"), 0) << run.out;
    // Besides library.load failing, more than ten checks must be skipped, each with the same
    // detail, so nothing silently runs against the missing library.
    EXPECT_GT(count(run, "SKIP"), 10) << run.out;
    for (const std::string& name : withStatus(run, "SKIP"))
        EXPECT_EQ(detailOf(run, name), "the library did not load") << name;
}

TEST(ValidateOptions, OnlyRunsTheChecksNamedBesideTheLoad)
{
    // The expected names show that "process.in" selects process.in-place without being the full
    // name, and that library.load runs although it was not named.
    const Validation run = validate("", {"--only", "text.vendor,process.in"});
    EXPECT_EQ(run.status, 0);
    std::set<std::string> names;
    for (const auto& [name, line] : run.checks)
        names.insert(name);
    EXPECT_EQ(names, (std::set<std::string>{"library.load", "text.vendor", "process.in-place"}))
        << run.out;
    // The summary counts only the checks that ran, so all three passed and nothing is skipped.
    EXPECT_EQ(run.summary, "SUMMARY 3 checks: 3 passed, 0 failed, 0 warned, 0 skipped");
}

TEST(ValidateHelp, DescribesEveryCheckTheValidatorReports)
{
    // Help text goes to stdout, where runTool reads it; its lines are also parsed as checks, but
    // only out is used.
    const Validation help = runTool({"--help"});
    ASSERT_EQ(help.status, 0);
    const Validation run = validate("");
    ASSERT_FALSE(run.checks.empty());
    // Each check name a full validation reports must appear somewhere in the help text.
    for (const auto& [name, line] : run.checks)
        EXPECT_NE(help.out.find(name), std::string::npos) << name;
}

} // namespace
