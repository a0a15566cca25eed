/*
 * Turns the tool's argument list into an Options record and rejects any command line that cannot
 * be run. parseOptions walks the arguments once: a word that does not start with '-' (or a lone
 * "-") is the plug-in path, anything else is an option whose value follows '=' or is the next
 * argument. Each option goes to a small parser that checks numbers through readRealNumber and
 * readWholeNumber and writes straight into the record. Every error goes through usageError, which
 * throws, so parsing stops at the first bad argument. After the loop, checkCombination checks
 * which modes go together and fills in the deferred dc value, unless help was asked for.
 */
#include "options.h"

#include "number_text.h"
#include "tool_error.h"

#include <cmath>
#include <cstdlib>

// The defaults this text states (block 512, seed 1, level 0.5, silence limit 1.5, request timeout
// 20) are the starting values of the Options fields, and its ranges are the limits checked below,
// so a change to either side means changing the other.
const char* const kUsageText =
    "Usage: vsthost PLUGIN [options]\n"
    "       vsthost --editor [--script FILE] [--window-at X,Y] [--scale S] [--log-callbacks]\n"
    "                PLUGIN\n"
    "       vsthost --validate [--only NAMES] [--silence-limit R] [--seed N]\n"
    "                [--request-timeout S] PLUGIN\n"
    "\n"
    "Loads a VST 2.4 effect library (.so, .dll) and shows what it reports, renders audio\n"
    "through it or measures its speed. Without --input, --signal or --bench it prints the\n"
    "identity as --info does.\n"
    "\n"
    "What to do:\n"
    "  --info               print name, vendor, ids, channels, flags, programs and a table of\n"
    "                       the parameters (index, name, label, value, display text)\n"
    "  --input FILE         render a sound file (WAV or any other type libsndfile reads)\n"
    "  --signal KIND        render a generated signal instead: noise (seeded, uniform),\n"
    "                       sine[:HZ] (default 1000 Hz), impulse, dc[:VALUE]\n"
    "  --bench              process loud noise (uniform, peak 1.0) for a few seconds and print\n"
    "                       the time per channel-sample\n"
    "  --editor             open the effect's editor in a window of the tool's own (Windows,\n"
    "                       or X11 on the display that DISPLAY names) and take commands from\n"
    "                       stdin, one a line (below)\n"
    "  --validate           check the effect the way hosts need it to behave and print one\n"
    "                       line per check (below)\n"
    "\n"
    "Rendering:\n"
    "  --output FILE        write the effect's output as a 32-bit float WAV file\n"
    "  --print-samples N    print the first N output frames on stdout, one frame a line,\n"
    "                       channels separated by spaces (%.9g)\n"
    "  --seconds S          length of a generated signal (default 1); with --bench the wall\n"
    "                       time to run (default 3)\n"
    "  --frames N           process exactly N frames (cuts an input file; with --bench, instead\n"
    "                       of a time)\n"
    "  --level L            peak of noise, sine and impulse, value of dc (default 0.5)\n"
    "  --channels N         channels of a generated signal (default: the effect's inputs)\n"
    "  --seed N             seed of the noise (default 1; with --validate, of its signals)\n"
    "  A file with fewer channels than the effect has inputs is repeated over them (a mono\n"
    "  file feeds every input); of a file with more channels the first ones are used.\n"
    "\n"
    "The effect:\n"
    "  --program N          select program N first\n"
    "  --set NAME=VALUE     set a parameter, named as --info lists it or by its index, to a\n"
    "                       normalised value from 0 to 1; may be repeated\n"
    "  --rate HZ            sample rate (default: the input file's, else 44100)\n"
    "  --block N            frames per processing call (default 512)\n"
    "  --double             process through processDoubleReplacing (default: processReplacing)\n"
    "\n"
    "Editor:\n"
    "  --script FILE        read the commands from FILE instead of stdin; after its last line\n"
    "                       the window stays open until it is closed\n"
    "  --window-at X,Y      screen position of the window's top-left corner (default 0,0)\n"
    "  --scale S            tell each editor the host's scale S (effVendorSpecific 'PreS'\n"
    "                       'AeCs', S in opt) before it opens; the window takes the size the\n"
    "                       editor reports then\n"
    "  Each command gets one reply line on stdout that starts with 'ok' or 'error'. Closing\n"
    "  the window, quit or the end of stdin ends the run. The commands:\n"
    "    rect                 the editor area on the screen: ok X Y WIDTH HEIGHT\n"
    "    idle                 one effEditIdle\n"
    "    pump MS              run the window MS milliseconds (effEditIdle every 50 ms)\n"
    "    busy MS              dispatch nothing for MS milliseconds, as a busy host\n"
    "    idle-timer on|off    start or stop the window's effEditIdle timer (on at first)\n"
    "    set INDEX VALUE      set a parameter\n"
    "    get INDEX            a parameter's value: ok VALUE\n"
    "    display INDEX        a parameter's display text: ok TEXT\n"
    "    key VIRT MOD [CHAR]  effEditKeyDown and effEditKeyUp: ok DOWN UP\n"
    "    wheel DISTANCE       the mouse wheel at the pointer: ok RESULT\n"
    "    knob-mode N          effSetEditKnobMode: ok RESULT\n"
    "    scale S              the host's scale message: ok RESULT WIDTH HEIGHT, the editor's\n"
    "                         size (effEditGetRect) after it; an open editor resizes the\n"
    "                         window through audioMasterSizeWindow, a closed one when it opens\n"
    "    open, close          effEditOpen, effEditClose in the same window\n"
    "    cycle N              close and reopen the editor N times (open and close if closed)\n"
    "    measure WHAT N [INDEX]  the mean cost of N runs on the GUI thread: ok WALL_US CPU_US;\n"
    "                         WHAT is open (effEditOpen, the first idle and the messages\n"
    "                         waiting then, which paint it), idle (nothing to redraw) or\n"
    "                         redraw (an idle after parameter INDEX moved)\n"
    "    pixel X Y            the colour the screen shows at editor coordinates: ok R G B\n"
    "    screenshot FILE      the editor area as a PNG file: ok WIDTH HEIGHT\n"
    "    resources            what the process holds: on Windows live GDI objects (70000\n"
    "                         minus what can still be made) and windows: ok gdi=N windows=M;\n"
    "                         with X11 open file descriptors, the tool's windows with all\n"
    "                         below them, shared-memory attachments: ok fds=N windows=M shm=K\n"
    "    memory               the process's private bytes (or working set; resident anonymous\n"
    "                         memory on Linux): ok BYTES\n"
    "    instance N           direct the commands to effect N; one above the last loads\n"
    "                         another instance in a window of its own: ok N\n"
    "    quit                 close the editors and the effects and end\n"
    "\n"
    "Validation:\n"
    "  Each line reads 'PASS|WARN|FAIL|SKIP NAME DETAIL'; the last one counts them:\n"
    "  'SUMMARY N checks: P passed, F failed, W warned, S skipped'. The exit status is 1 when\n"
    "  any check failed. Each check runs in a child process (natively a fork per check and\n"
    "  per probed request; the Windows build starts itself again with --validate-worker), so\n"
    "  a crash or a hang of the effect fails that check and the run goes on.\n"
    "  --only NAMES         run only the checks whose names start with one of these\n"
    "                       comma-separated prefixes (library.load always runs)\n"
    "  --silence-limit R    the highest cost of silence after loud input, as a multiple of\n"
    "                       the cost of the loud input (default 1.5)\n"
    "  --seed N             seed of the test signals (default 1)\n"
    "  --request-timeout S  seconds one request of the opcode checks may take before it\n"
    "                       counts as hanging (default 20; a whole check may take 120)\n"
    "  The checks:\n"
    "    library.load          the entry returns a record with the magic and processReplacing\n"
    "    lifecycle.instances   four instances open at once, processing in turns\n"
    "    lifecycle.close-without-open\n"
    "                          effClose straight after the entry, without effOpen\n"
    "    lifecycle.suspend-resume\n"
    "                          effMainsChanged off and on (also twice in a row), processing in\n"
    "                          between, rate changes, both precisions: finite output\n"
    "    lifecycle.destroy-order\n"
    "                          three instances closed in five orders; the others keep working\n"
    "    instances.independent two instances processing in turns give, to the bit, what each\n"
    "                          gives alone; their parameters and programs are their own\n"
    "    library.reload        released and loaded again three times: the same output\n"
    "    library.unload        the library is gone from memory once the host released it\n"
    "    text.param-name, text.param-label, text.param-display, text.program-name,\n"
    "    text.program-name-indexed, text.effect-name, text.vendor, text.product\n"
    "                          every text is asked for in a 256-byte buffer of canary bytes\n"
    "                          (display texts also at NaN, infinities and 1e30): writing past\n"
    "                          it or no terminator FAILs; a text longer than its field (8\n"
    "                          bytes for parameter texts, 24 for program names, 32 for the\n"
    "                          effect's name, 64 for vendor and product, terminator included)\n"
    "                          WARNs, since hosts give larger buffers\n"
    "    opcodes.sane, opcodes.null\n"
    "                          every request from 0 to 80, each in a child of its own, with\n"
    "                          sane arguments and with null pointers: a crash or hang FAILs\n"
    "    process.sample-rates  8000 to 768000 Hz, fractional rates too, fresh and changed on\n"
    "                          one instance: finite output\n"
    "    process.block-sizes   blocks of 1, 2, 7, 17, 64, 512, 2027, 4096 and 16384 frames give\n"
    "                          what one block of 16384 gives, to the bit; each render comes\n"
    "                          from a fresh instance told the same largest block, so that only\n"
    "                          the split differs\n"
    "    process.random-blocks random block sizes with empty calls: the same\n"
    "    process.in-place      outputs in the inputs' buffers give, to the bit, what separate\n"
    "                          buffers give (fresh instances)\n"
    "    process.fp-state      every call leaves the SSE control word (flush-to-zero,\n"
    "                          denormals-are-zero, rounding, exception masks) as the host had it\n"
    "    process.allocations   no malloc, free, new or delete on the processing thread inside\n"
    "                          process calls (the tool replaces the allocator to count them);\n"
    "                          SKIP on Windows and in sanitizer builds\n"
    "    output.finite         finite output for loud (peak 100), quiet, constant, alternating\n"
    "                          and subnormal input\n"
    "    output.subnormal      counts subnormal output samples after loud input and silence;\n"
    "                          any FAILs: they show state decaying without being flushed, which\n"
    "                          costs many times the time of normal numbers on x86 unless the\n"
    "                          host switched flush-to-zero on, and they reach the next effect\n"
    "    parameters.values     after setParameter with NaN, infinities, +-1e30, -0, values\n"
    "                          outside 0..1 and random ones, getParameter is finite and in 0..1\n"
    "    parameters.output     the output stays finite at those values\n"
    "    programs.own-values   values set in one program are there again after switching to\n"
    "                          another and back (SKIP with fewer than two programs)\n"
    "    programs.own-names    the same for names given to programs\n"
    "    threads.concurrent    processing while one thread sets parameters and switches\n"
    "                          programs and another reads texts: no crash, finite output\n"
    "    performance.silence   the cost of silence right after loud input against the loud\n"
    "                          input, medians of 11 alternating runs (the thread's processor\n"
    "                          time natively, wall time on Windows); FAIL above the limit\n"
    "  --validate-worker FROM:LAST\n"
    "                       run checks FROM to LAST as the child of a validation (the tool\n"
    "                       uses it itself on Windows)\n"
    "\n"
    "Other:\n"
    "  --log-callbacks      print every call of the effect to the host, and the effClose\n"
    "                       that ends it, on stderr (with --editor on stdout, in order with\n"
    "                       the replies)\n"
    "  --help               print this text\n"
    "\n"
    "Options take their value as the next argument or after '=' (--block=64). The exit status\n"
    "is 0 on success, 1 when the plug-in or a file cannot be used or a check of --validate\n"
    "failed, 2 for a bad command line.\n";

namespace
{

// Every command-line error ends here. The pointer to --help is appended, and the ToolError carries
// kUsageStatus so the caller can tell a bad command line from a plug-in or file that cannot be
// used. Because the function is [[noreturn]], callers need no return after calling it.
[[noreturn]] void usageError(const std::string& message)
{
    throw ToolError(message + " (see vsthost --help)", kUsageStatus);
}

// Accepts the text only when readRealNumber consumes all of it and the result is finite. For
// example, "1e3" gives 1000, while "12ms", "inf", "1e400" and the empty text fail with a message
// that names the option.
double parseNumber(const std::string& option, const std::string& text)
{
    double value = 0.0;
    if (!readRealNumber(text, value)) usageError(option + " wants a number, not '" + text + "'");
    return value;
}

// Both bounds are inclusive. For example, "--channels 65" checked against 1..kMaxChannels fails
// with "--channels wants a whole number from 1 to 64, not '65'". "3.5" also fails, because strtoll
// stops at the point and the whole text must be read.
int64_t parseCount(const std::string& option, const std::string& text, int64_t lowest,
                   int64_t highest)
{
    long long value = 0;
    if (!readWholeNumber(text, lowest, highest, value))
        usageError(option + " wants a whole number from " + std::to_string(lowest) + " to " +
                   std::to_string(highest) + ", not '" + text + "'");
    return value;
}

void parseSignal(const std::string& text, Options& options)
{
    // Splits at the first colon. "sine:440" gives kind "sine" and value "440", while plain "sine"
    // gives no value.
    const size_t colon = text.find(':');
    const std::string kind = text.substr(0, colon);
    const bool hasValue = colon != std::string::npos;
    const std::string value = hasValue ? text.substr(colon + 1) : std::string();
    // noise and impulse accept no value at all. "noise:" still has a (blank) value, so it fails
    // every branch and reaches the unknown-signal error.
    if (kind == "noise" && !hasValue)
        options.signal = SignalKind::noise;
    else if (kind == "impulse" && !hasValue)
        options.signal = SignalKind::impulse;
    else if (kind == "sine")
    {
        options.signal = SignalKind::sine;
        options.signalValue = hasValue ? parseNumber("--signal sine:", value) : 1000.0;
        // 0 Hz is allowed and only negative frequencies are refused. An empty value such as
        // "sine:" has already failed in parseNumber.
        if (options.signalValue < 0.0) usageError("a sine wants a frequency of 0 Hz or more");
    }
    else if (kind == "dc")
    {
        // NaN stands for "no value". parseNumber never returns NaN, so the mark cannot clash with
        // a real value. checkCombination replaces it with the level only after every argument has
        // been read, so --level counts whether it comes before or after --signal.
        options.signal = SignalKind::dc;
        // Without a value the constant is the level.
        options.signalValue = hasValue ? parseNumber("--signal dc:", value) : NAN;
    }
    else
        usageError("unknown signal '" + text + "': noise, sine[:HZ], impulse or dc[:VALUE]");
}

// "X,Y" in screen coordinates.
void parseWindowAt(const std::string& text, Options& options)
{
    // Splits at the first comma, so "-100,200" gives X -100 and Y 200. A second comma stays in the
    // Y text and fails parseCount there.
    const size_t comma = text.find(',');
    if (comma == std::string::npos) usageError("--window-at wants X,Y, not '" + text + "'");
    // Both coordinates must lie in -30000..30000, so the casts to int below cannot overflow.
    constexpr int64_t kLimit = 30000;
    options.windowX =
        static_cast<int>(parseCount("--window-at", text.substr(0, comma), -kLimit, kLimit));
    options.windowY =
        static_cast<int>(parseCount("--window-at", text.substr(comma + 1), -kLimit, kLimit));
    // Kept apart from the coordinates because 0,0 is both the default and a valid position.
    // checkEditorCombination needs it to refuse --window-at without --editor.
    options.windowAtGiven = true;
}

// Appends to validateOnly, so repeated --only options add up. For example, "text.,process" gives
// the prefixes "text." and "process".
void parseOnly(const std::string& text, Options& options)
{
    size_t start = 0;
    for (;;)
    {
        const size_t comma = text.find(',', start);
        // On the last piece comma is npos, and the huge count that comma - start gives is clamped
        // by substr to the rest of the text.
        const std::string prefix = text.substr(start, comma - start);
        // An empty piece, as in "a,,b", "a," or an empty value, refuses the whole option.
        if (prefix.empty()) usageError("--only wants check names separated by commas");
        options.validateOnly.push_back(prefix);
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
}

// "FROM:LAST", the indexes of the first and the last check a child runs.
void parseWorkerRange(const std::string& text, Options& options)
{
    const size_t colon = text.find(':');
    if (colon == std::string::npos) usageError("--validate-worker wants FROM:LAST");
    constexpr int64_t kLimit = 1000000;
    options.validateWorkerFrom = parseCount("--validate-worker", text.substr(0, colon), 0, kLimit);
    options.validateWorkerLast = parseCount("--validate-worker", text.substr(colon + 1), 0, kLimit);
    // Setting validate here lets a child started with --validate-worker run without also being
    // given --validate.
    options.validate = true;
}

// validateTuned exists because silenceLimit and requestTimeout start at non-zero defaults, so
// their fields cannot show whether the option was given. --seed is left out of this check because
// rendering uses it too.
void checkValidateCombination(const Options& options)
{
    if (!options.validate)
    {
        if (options.validateTuned)
            usageError("--only, --silence-limit and --request-timeout need --validate");
        return;
    }
    const bool wantsOutput = !options.outputPath.empty() || options.printSamples > 0;
    // --log-callbacks is refused with --validate but allowed with --editor. Because this check
    // runs before checkEditorCombination, --validate together with --editor is reported here.
    if (options.editor || options.info || options.bench || options.renders() || wantsOutput ||
        options.logCallbacks)
        usageError("--validate runs on its own: no --editor, --info, --input, --signal, --bench, "
                   "--output, --print-samples or --log-callbacks with it");
}

void checkEditorCombination(const Options& options)
{
    const bool wantsOutput = !options.outputPath.empty() || options.printSamples > 0;
    if (!options.editor)
    {
        // editorScale above 0 works as "given" because --scale refuses values at or below 0 and
        // the field starts at 0. An empty scriptPath means no --script.
        if (!options.scriptPath.empty() || options.windowAtGiven || options.editorScale > 0.0)
            usageError("--script, --window-at and --scale need --editor");
        return;
    }
    // Unlike --validate, --editor allows --log-callbacks.
    if (options.info || options.bench || options.renders() || wantsOutput)
        usageError("--editor runs on its own: no --info, --input, --signal, --bench, --output or "
                   "--print-samples with it");
}

void checkCombination(Options& options)
{
    // The plug-in is checked first, so "vsthost --info" with no path reports the missing plug-in
    // before any other conflict.
    if (options.pluginPath.empty()) usageError("no plug-in given");
    checkValidateCombination(options);
    checkEditorCombination(options);
    if (!options.inputPath.empty() && options.signal != SignalKind::none)
        usageError("--input and --signal exclude each other");
    const bool wantsOutput = !options.outputPath.empty() || options.printSamples > 0;
    // printSamples of 0 counts as not wanted, so "--print-samples 0" alone passes this check.
    if (wantsOutput && !options.renders())
        usageError("--output and --print-samples need --input or --signal");
    if (options.bench && (options.renders() || wantsOutput))
        usageError("--bench renders noise of its own: no --input, --signal, --output or "
                   "--print-samples with it");
    // Resolves the NaN left by a dc signal without a value. With "--signal dc --level 0.2" the
    // constant becomes 0.2.
    if (options.signal == SignalKind::dc && std::isnan(options.signalValue))
        options.signalValue = options.level;
}

} // namespace

// Options that take a value keep the last one when repeated, flags only set true again, and --only
// and --set add up in the order given.
Options parseOptions(const std::vector<std::string>& arguments)
{
    Options options;
    for (size_t i = 0; i < arguments.size(); ++i)
    {
        const std::string& argument = arguments[i];
        // A lone "-" is shorter than 2 characters, so it is taken as a plug-in path. A file whose
        // name starts with '-' has to be given with a directory, for example "./-fx.so".
        if (argument.size() < 2 || argument[0] != '-')
        {
            if (!options.pluginPath.empty())
                usageError("one plug-in at a time: '" + options.pluginPath + "' and '" + argument +
                           "'");
            options.pluginPath = argument;
            continue;
        }
        // Only the first '=' splits, so "--set=gain=0.5" gives the name "--set" and the value
        // "gain=0.5".
        const size_t equals = argument.find('=');
        const std::string name = argument.substr(0, equals);
        const bool inlineValue = equals != std::string::npos;
        // Without '=', the value is the next argument, and advancing i makes the loop skip it.
        // That argument is taken as it is even when it starts with '-', so "--output --info"
        // writes to a file named "--info".
        auto value = [&]() -> std::string
        {
            if (inlineValue) return argument.substr(equals + 1);
            if (i + 1 >= arguments.size()) usageError(name + " wants a value");
            return arguments[++i];
        };
        auto flag = [&]() -> bool
        {
            // "--info=1" and similar forms are refused, so a flag never takes a value.
            if (inlineValue) usageError(name + " takes no value");
            return true;
        };

        if (name == "--help" || name == "-h")
            options.help = flag();
        else if (name == "--info")
            options.info = flag();
        else if (name == "--bench")
            options.bench = flag();
        else if (name == "--double")
            options.doublePrecision = flag();
        else if (name == "--log-callbacks")
            options.logCallbacks = flag();
        else if (name == "--editor")
            options.editor = flag();
        else if (name == "--validate")
            options.validate = flag();
        else if (name == "--only")
        {
            parseOnly(value(), options);
            // validateTuned is set only after parseOnly has succeeded. If parseOnly fails it
            // throws, so the order has no effect on the result.
            options.validateTuned = true;
        }
        else if (name == "--silence-limit")
        {
            options.validateTuned = true;
            options.silenceLimit = parseNumber(name, value());
            // A ratio below 1 would allow silence less time than the loud input itself. The limit
            // is refused at any value under 1.
            if (options.silenceLimit < 1.0)
                usageError("--silence-limit wants a ratio of 1 or more");
        }
        else if (name == "--request-timeout")
        {
            options.validateTuned = true;
            options.requestTimeout = parseNumber(name, value());
            // The timeout must be above 0 seconds. Any larger finite value is accepted.
            if (options.requestTimeout <= 0.0)
                usageError("--request-timeout wants seconds above 0");
        }
        else if (name == "--validate-worker")
            parseWorkerRange(value(), options);
        else if (name == "--script")
            options.scriptPath = value();
        else if (name == "--window-at")
            parseWindowAt(value(), options);
        else if (name == "--scale")
        {
            options.editorScale = parseNumber(name, value());
            if (options.editorScale <= 0.0) usageError("--scale wants a scale above 0");
        }
        else if (name == "--input")
            options.inputPath = value();
        else if (name == "--signal")
            parseSignal(value(), options);
        else if (name == "--output")
            options.outputPath = value();
        else if (name == "--print-samples")
            options.printSamples = parseCount(name, value(), 0, INT64_MAX);
        else if (name == "--seconds")
        {
            options.seconds = parseNumber(name, value());
            // --seconds keeps -1 (not given) as its starting value, so 0 and negatives are refused
            // to keep that mark unambiguous.
            if (options.seconds <= 0.0) usageError("--seconds wants a time above 0");
        }
        else if (name == "--frames")
            options.frames = parseCount(name, value(), 1, INT64_MAX);
        else if (name == "--level")
            options.level = parseNumber(name, value());
        else if (name == "--channels")
            options.channels = static_cast<int>(parseCount(name, value(), 1, kMaxChannels));
        else if (name == "--seed")
            options.seed = static_cast<uint64_t>(parseCount(name, value(), 0, INT64_MAX));
        else if (name == "--program")
            options.program = static_cast<int>(parseCount(name, value(), 0, INT32_MAX));
        else if (name == "--set")
        {
            // The setting is kept as text, in order. Only the presence of '=' is checked here, so
            // "gain=" passes.
            const std::string setting = value();
            if (setting.find('=') == std::string::npos)
                usageError("--set wants NAME=VALUE, not '" + setting + "'");
            options.settings.push_back(setting);
        }
        else if (name == "--rate")
        {
            options.sampleRate = parseNumber(name, value());
            // The rate must be above 0, because 0 is the field's starting value and means the
            // input file's rate or kDefaultSampleRate.
            if (options.sampleRate <= 0.0) usageError("--rate wants a rate above 0");
        }
        else if (name == "--block")
            options.blockSize = static_cast<int>(parseCount(name, value(), 1, kMaxBlockSize));
        else
            usageError("unknown option '" + name + "'");
    }
    // With --help the combination checks are skipped, so "vsthost --help" needs no plug-in.
    // Unknown options and bad values have still thrown inside the loop.
    if (!options.help) checkCombination(options);
    return options;
}
