#include "validate.h"

#include "tool_error.h"
#include "validate_checks.h"
#include "validate_platform.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace
{

// Report lines of a child start with this; anything else a child writes (an effect's own
// prints, on Windows) goes on to stderr.
const std::string kMarker = "@@vsthost";

// How long a check may run before it counts as hanging; a single request has its own limit.
constexpr double kCheckSeconds = 120.0;

// One unit that runs in a child: a check, or one opcode of one of the two probe kinds.
struct Item
{
    std::string name;
    std::function<Verdict(const CheckSettings&)> run;
    double idleSeconds = kCheckSeconds;
    // Of a probe: its kind (0 sane, 1 null); -1 for a check.
    int probeKind = -1;
};

std::vector<Item> allItems(double requestSeconds)
{
    std::vector<Item> items = {
        {"library.load", checkLibraryLoad},
        {"lifecycle.instances", checkSeveralInstances},
        {"lifecycle.close-without-open", checkCloseWithoutOpen},
        {"lifecycle.suspend-resume", checkSuspendResume},
        {"lifecycle.destroy-order", checkDestroyOrder},
        {"instances.independent", checkIndependentInstances},
        {"library.reload", checkReload},
        {"library.unload", checkUnload},
    };
    for (int kind = 0; kind < textKindCount(); ++kind)
        items.push_back({textCheckName(kind), [kind](const CheckSettings& settings)
                         { return checkText(settings, kind); }});
    const std::vector<Item> rest = {
        {"process.sample-rates", checkSampleRates},     {"process.block-sizes", checkBlockSizes},
        {"process.random-blocks", checkRandomBlocks},   {"process.in-place", checkInPlace},
        {"process.fp-state", checkFloatingPointState},  {"process.allocations", checkAllocations},
        {"output.finite", checkFiniteOutput},           {"output.subnormal", checkSubnormalOutput},
        {"parameters.values", checkParameterValues},    {"parameters.output", checkParameterOutput},
        {"programs.own-values", checkProgramValues},    {"programs.own-names", checkProgramNames},
        {"threads.concurrent", checkConcurrentThreads}, {"performance.silence", checkSilenceCost},
    };
    items.insert(items.end(), rest.begin(), rest.end());
    for (int kind = 0; kind < 2; ++kind)
        for (VstInt32 opcode = 0; opcode <= kLastProbedOpcode; ++opcode)
            items.push_back({probeKindName(kind),
                             [kind, opcode](const CheckSettings& settings)
                             { return runOpcodeProbe(settings, kind, opcode); },
                             requestSeconds, kind});
    return items;
}

bool selected(const Item& item, const std::vector<std::string>& only)
{
    // The load is where every other check starts from.
    if (only.empty() || item.name == "library.load") return true;
    for (const std::string& prefix : only)
        if (item.name.compare(0, prefix.size(), prefix) == 0) return true;
    return false;
}

std::vector<size_t> selectedItems(const std::vector<Item>& items, const Options& options)
{
    std::vector<size_t> chosen;
    for (size_t i = 0; i < items.size(); ++i)
        if (selected(items[i], options.validateOnly)) chosen.push_back(i);
    return chosen;
}

CheckSettings settingsOf(const Options& options)
{
    CheckSettings settings;
    settings.pluginPath = options.pluginPath;
    settings.seed = options.seed;
    settings.silenceLimit = options.silenceLimit;
    return settings;
}

// One line of the report, whatever the effect wrote into a text.
std::string oneLine(const std::string& text)
{
    std::string line;
    for (char c : text)
        line += c == '\n' || c == '\r' ? ' ' : c;
    return line;
}

Verdict runGuarded(const Item& item, const CheckSettings& settings)
{
    try
    {
        return item.run(settings);
    }
    catch (const CheckAbort& abort)
    {
        return {Status::fail, abort.what()};
    }
    catch (const std::exception& failure)
    {
        return {Status::fail, std::string("the check stopped: ") + failure.what()};
    }
}

// The child's side: each item announced before it runs and its verdict after, flushed at once
// so that the parent knows which one was running when the child died.
int reportItems(const std::vector<Item>& items, const std::vector<size_t>& which,
                const CheckSettings& settings, std::FILE* report)
{
    for (size_t index : which)
    {
        std::fprintf(report, "%s begin %zu\n", kMarker.c_str(), index);
        std::fflush(report);
        // Each check starts as in a fresh process, whatever the one before left behind.
        resetFloatingPointControl();
        const Verdict verdict = runGuarded(items[index], settings);
        std::fprintf(report, "%s verdict %zu %s %s\n", kMarker.c_str(), index,
                     statusWord(verdict.status), oneLine(verdict.detail).c_str());
        std::fflush(report);
    }
    return 0;
}

Status statusOf(const std::string& word)
{
    for (Status status : {Status::pass, Status::warn, Status::fail, Status::skip})
        if (word == statusWord(status)) return status;
    return Status::fail;
}

class Report
{
public:
    Report(const std::vector<Item>& items, const std::vector<size_t>& order)
        : items(items), order(order)
    {
    }

    void print(Status status, const std::string& name, const std::string& detail)
    {
        std::printf("%s %s%s%s\n", statusWord(status), name.c_str(), detail.empty() ? "" : " ",
                    detail.c_str());
        std::fflush(stdout);
        ++counts[static_cast<int>(status)];
    }

    // Prints what is complete, in the order of the items: a check as soon as its verdict is
    // there, a probe kind once all its probes are.
    void printReady(const std::vector<std::optional<Verdict>>& verdicts)
    {
        while (printed < order.size())
        {
            const size_t index = order[printed];
            const Item& item = items[index];
            if (item.probeKind < 0)
            {
                if (!verdicts[index]) return;
                print(verdicts[index]->status, item.name, verdicts[index]->detail);
                ++printed;
                continue;
            }
            // All probes of the kind, in opcode order.
            std::vector<Verdict> probes;
            size_t end = printed;
            while (end < order.size() && items[order[end]].probeKind == item.probeKind)
            {
                if (!verdicts[order[end]]) return;
                probes.push_back(*verdicts[order[end]]);
                ++end;
            }
            const Verdict summary = summarizeProbes(item.probeKind, probes);
            print(summary.status, item.name, summary.detail);
            printed = end;
        }
    }

    void summary()
    {
        const int total = counts[0] + counts[1] + counts[2] + counts[3];
        std::printf("SUMMARY %d checks: %d passed, %d failed, %d warned, %d skipped\n", total,
                    counts[static_cast<int>(Status::pass)], counts[static_cast<int>(Status::fail)],
                    counts[static_cast<int>(Status::warn)], counts[static_cast<int>(Status::skip)]);
    }

    bool anyFailed() const { return counts[static_cast<int>(Status::fail)] > 0; }

private:
    const std::vector<Item>& items;
    const std::vector<size_t>& order;
    size_t printed = 0;
    int counts[4] = {0, 0, 0, 0};
};

// Runs the items in order, each in a child; fills in a verdict for each, also for those whose
// child crashed or hung, and prints as verdicts come in.
void runIsolated(const std::vector<Item>& items, const std::vector<size_t>& order,
                 const CheckSettings& settings, const Options& options,
                 std::vector<std::optional<Verdict>>& verdicts, Report& report)
{
    size_t next = 0;
    while (next < order.size())
    {
        const std::vector<size_t> batch =
            childRunsOneItem()
                ? std::vector<size_t>{order[next]}
                : std::vector<size_t>(order.begin() + static_cast<long>(next), order.end());

        ChildJob job;
        job.work = [&](std::FILE* out) { return reportItems(items, batch, settings, out); };
        job.arguments = {"--validate-worker",
                         std::to_string(batch.front()) + ":" + std::to_string(batch.back()),
                         "--seed",
                         std::to_string(options.seed),
                         "--silence-limit",
                         std::to_string(options.silenceLimit),
                         "--request-timeout",
                         std::to_string(options.requestTimeout)};
        for (const std::string& prefix : options.validateOnly)
            job.arguments.insert(job.arguments.end(), {"--only", prefix});
        job.arguments.push_back(options.pluginPath);

        // Until the child names the item it started, the first one's limit holds.
        long begun = -1;
        const IdleLimit idleLimit = [&]
        { return items[begun >= 0 ? static_cast<size_t>(begun) : batch.front()].idleSeconds; };
        const ChildEnd end = runChild(
            job,
            [&](const std::string& line)
            {
                std::istringstream words(line);
                std::string marker, what;
                size_t index = 0;
                if (!(words >> marker >> what >> index) || marker != kMarker ||
                    index >= items.size())
                {
                    std::fprintf(stderr, "%s\n", line.c_str());
                    return;
                }
                if (what == "begin")
                {
                    begun = static_cast<long>(index);
                    return;
                }
                std::string word, detail;
                words >> word;
                std::getline(words, detail);
                if (!detail.empty() && detail[0] == ' ') detail.erase(0, 1);
                verdicts[index] = Verdict{statusOf(word), detail};
                report.printReady(verdicts);
            },
            idleLimit);

        // The first item of the batch without a verdict is where the child stopped.
        const size_t batchEnd = next + batch.size();
        while (next < batchEnd && verdicts[order[next]])
            ++next;
        if (next == batchEnd) continue;
        const size_t stopped = order[next];
        if (end.kind == ChildEnd::Kind::notStarted)
            verdicts[stopped] = Verdict{Status::fail, "no child process: " + end.description};
        else if (begun == static_cast<long>(stopped) && end.kind == ChildEnd::Kind::timedOut)
            verdicts[stopped] = Verdict{Status::fail, "hangs: " + end.description};
        else if (begun == static_cast<long>(stopped))
            verdicts[stopped] = Verdict{Status::fail, "crashed: " + end.description};
        else
            verdicts[stopped] =
                Verdict{Status::fail, "the child ended before it (" + end.description + ")"};
        report.printReady(verdicts);
        ++next;
    }
}

} // namespace

int runValidation(const Options& options)
{
    const std::vector<Item> items = allItems(options.requestTimeout);
    const std::vector<size_t> order = selectedItems(items, options);
    const CheckSettings settings = settingsOf(options);
    std::vector<std::optional<Verdict>> verdicts(items.size());
    Report report(items, order);

    // Everything else needs an effect to check.
    runIsolated(items, {order.front()}, settings, options, verdicts, report);
    if (verdicts[order.front()]->status == Status::fail)
    {
        for (size_t i = 1; i < order.size(); ++i)
            verdicts[order[i]] = Verdict{Status::skip, "the library did not load"};
        report.printReady(verdicts);
    }
    else
        runIsolated(items, std::vector<size_t>(order.begin() + 1, order.end()), settings, options,
                    verdicts, report);
    report.summary();
    return std::fflush(stdout) == 0 && !report.anyFailed() ? 0 : kFailureStatus;
}

int runValidationWorker(const Options& options)
{
    prepareChildProcess();
    const std::vector<Item> items = allItems(options.requestTimeout);
    std::vector<size_t> which;
    for (size_t index : selectedItems(items, options))
        if (static_cast<long long>(index) >= options.validateWorkerFrom &&
            static_cast<long long>(index) <= options.validateWorkerLast)
            which.push_back(index);
    return reportItems(items, which, settingsOf(options), stdout);
}
