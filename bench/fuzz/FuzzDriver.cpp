/*
 * Calls a fuzz case over and over, keeps the state of the running case in one process-wide record,
 * and builds the damaged inputs that the cases feed to their targets. Driver::Run fills the record
 * before each call, the case adds its input through Keep, and Report writes both out when a
 * verdict, the watchdog thread or the exception filter asks for it. The record is a single static
 * object because neither the filter nor the thread is given a Driver. Keep has to be called before
 * the code under test, or a report would not hold the input that caused it.
 */
#include "FuzzDriver.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <mutex>

#include "base/Handles.h"
#include "base/Text.h"

namespace fuzz {
namespace {

// Covers the whole call of a case, its own checks and clean-up included.
constexpr DWORD kCaseDeadlineMs = 15000;

// The running case, for the watchdog and the crash filter.
struct Current {
    std::mutex lock;
    std::string name;
    uint32_t seed = 0;
    int64_t number = -1;
    std::string input;
    std::string extension = "bin";
    // Tick count at the start of the case, or 0 between cases, which tells the watchdog there is
    // nothing to time. Atomic because Run writes it while the watchdog thread reads it.
    std::atomic<ULONGLONG> startedAt{0};
};
Current& Running() {
    static Current current;
    return current;
}

std::string TempFolder() {
    char temp[MAX_PATH] = {};
    ::GetTempPathA(MAX_PATH, temp);
    return temp;
}

// Writes the running case's input out and says how to run it again.
void Report(const char* what) {
    Current& c = Running();
    // Seed 1 and case 42 of skin_fuzz give skin_fuzz_seed1_case42.xml, so reports of different
    // cases do not overwrite each other.
    const std::string path = base::JoinPath(
        TempFolder(), base::Format("%s_seed%u_case%lld.%s", c.name.c_str(), c.seed, static_cast<long long>(c.number),
                                   c.extension.c_str()));
    WriteBytes(path, c.input);
    std::fprintf(stderr, "\n%s: case %lld %s; its input is in %s; run it alone with --seed %u --case %lld\n",
                 c.name.c_str(), static_cast<long long>(c.number), what, path.c_str(), c.seed,
                 static_cast<long long>(c.number));
    std::fflush(stderr);
}

// Reached by exceptions that nothing handled, such as an access violation; a C++ exception thrown
// by a case is caught in Run and becomes a verdict instead. The process ends here without running
// destructors or further cases.
LONG WINAPI OnCrash(EXCEPTION_POINTERS* exception) {
    const DWORD code = exception && exception->ExceptionRecord ? exception->ExceptionRecord->ExceptionCode : 0;
    Report(base::Format("crashed (exception 0x%08lX)", code).c_str());
    ::TerminateProcess(::GetCurrentProcess(), 3);
    return EXCEPTION_EXECUTE_HANDLER;
}

// Polls every 200 ms until the stop event is set. A case started at tick 1000 is reported at the
// first poll after tick 16000, so slightly late. A stuck case cannot be unwound from this thread,
// hence the whole process ends.
DWORD WINAPI Watch(void* stopEvent) {
    while (::WaitForSingleObject(stopEvent, 200) == WAIT_TIMEOUT) {
        const ULONGLONG started = Running().startedAt.load();
        if (started && ::GetTickCount64() - started > kCaseDeadlineMs) {
            Report(base::Format("did not end within %lu ms", kCaseDeadlineMs).c_str());
            ::TerminateProcess(::GetCurrentProcess(), 2);
        }
    }
    return 0;
}

}  // namespace

bool ParseOptions(int argc, char** argv, const char* name, Options& options) {
    for (int i = 1; i < argc; i += 2) {
        const std::string option = argv[i];
        const char* value = i + 1 < argc ? argv[i + 1] : "";
        char* end = nullptr;
        if (option == "--seconds")
            options.seconds = std::strtod(value, &end);
        else if (option == "--seed")
            options.seed = static_cast<uint32_t>(std::strtoul(value, &end, 10));
        else if (option == "--case")
            options.onlyCase = std::strtoll(value, &end, 10);
        // Refuses a missing or empty value, an unknown option (end stays null) and trailing
        // characters: --seed 12x leaves end at the x. A negative --case passes and means a normal
        // timed run.
        if (!*value || !end || *end || options.seconds < 0) {
            std::fprintf(stderr, "usage: %s [--seconds N] [--seed S] [--case K]\n", name);
            return false;
        }
    }
    return true;
}

void Driver::Keep(std::string input, const char* extension) {
    Current& c = Running();
    std::lock_guard<std::mutex> hold(c.lock);
    c.input = std::move(input);
    c.extension = extension;
    // FUZZ_TRACE: every input is written before it runs, for faults no handler sees (an abort).
    if (std::getenv("FUZZ_TRACE"))
        WriteBytes(base::JoinPath(TempFolder(), c.name + "_last." + c.extension), c.input);
}

int Driver::Run(const std::function<Verdict(std::mt19937&, int64_t)>& one) {
    Current& running = Running();
    running.name = name_;
    running.seed = options_.seed;
    ::SetUnhandledExceptionFilter(OnCrash);
    base::UniqueHandle stop(::CreateEventW(nullptr, TRUE, FALSE, nullptr));
    base::UniqueHandle watchdog(::CreateThread(nullptr, 0, Watch, stop.get(), 0, nullptr));

    const auto start = std::chrono::steady_clock::now();
    const auto end = start + std::chrono::duration<double>(options_.seconds);
    int64_t cases = 0, faults = 0;
    const bool trace = std::getenv("FUZZ_TRACE") != nullptr;
    // With --case 7 the loop starts at 7, ignores the time limit and stops once number is 8.
    // Otherwise it counts from 0 until the time is up, which is checked only between cases.
    for (int64_t number = options_.onlyCase >= 0 ? options_.onlyCase : 0;; ++number) {
        if (options_.onlyCase >= 0 ? number > options_.onlyCase : std::chrono::steady_clock::now() >= end) break;
        // Each case's generator depends on the seed and its number alone.
        std::seed_seq sequence{options_.seed, static_cast<uint32_t>(number), static_cast<uint32_t>(number >> 32)};
        std::mt19937 random(sequence);
        // Set before startedAt, so that a timeout report names this case and not the one before.
        running.number = number;
        if (trace) std::fprintf(stderr, "case %lld\n", static_cast<long long>(number));
        running.startedAt = ::GetTickCount64();
        Verdict verdict;
        try {
            verdict = one(random, number);
        } catch (...) {
            verdict = "threw an exception";
        }
        running.startedAt = 0;
        ++cases;
        if (!verdict.empty()) {
            // Every fault counts towards the exit code, but only the first five leave a report and
            // an input file.
            if (++faults <= 5) Report(verdict.c_str());
        }
    }
    ::SetEvent(stop.get());
    // The thread waits on stop, so it has to be gone before the handles are released at the end of
    // Run.
    if (watchdog) ::WaitForSingleObject(watchdog.get(), INFINITE);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("%s: %lld cases in %.1f s (%.0f a second), seed %u", name_, static_cast<long long>(cases), seconds,
                seconds > 0 ? cases / seconds : 0.0, options_.seed);
    for (const auto& [what, count] : counts_) std::printf(", %s %lld", what.c_str(), static_cast<long long>(count));
    std::printf(", %lld faults\n", static_cast<long long>(faults));
    return faults ? 1 : 0;
}

// The length limit is inclusive: a maxLength of 512 gives 0 to 512 bytes. With no alphabet, each
// byte may take any value, NUL included.
std::string RandomBytes(std::mt19937& random, size_t maxLength, std::string_view alphabet) {
    std::string bytes(random() % (maxLength + 1), '\0');
    for (char& c : bytes)
        c = alphabet.empty() ? static_cast<char>(random() & 0xFF) : alphabet[random() % alphabet.size()];
    return bytes;
}

std::string Mutate(std::mt19937& random, std::string bytes, std::string_view special) {
    const int edits = 1 + static_cast<int>(random() % 8);
    // An edit can leave the input empty; the loop then stops, since the modulo below would divide
    // by zero.
    for (int i = 0; i < edits && !bytes.empty(); ++i) {
        const size_t at = random() % bytes.size();
        const char c = !special.empty() && random() % 2 ? special[random() % special.size()]
                                                        : static_cast<char>(random() & 0xFF);
        switch (random() % 6) {
            case 0: bytes[at] = c; break;
            case 1: bytes.insert(at, 1, c); break;
            case 2: bytes.erase(at, 1 + random() % 16); break;
            case 3: bytes.resize(at); break;
            case 4: {  // a run of the bytes at `at` repeated
                // With at 2 and length 3, "abcdef" becomes "abcdecdef". substr makes a copy first
                // and stops at the end of the input.
                const size_t length = 1 + random() % 32;
                bytes.insert(at, bytes.substr(at, length));
                break;
            }
            default: {  // a 32-bit field set to an extreme
                static const uint32_t kExtremes[] = {0, 1, 0x7FFFFFFF, 0x80000000u, 0xFFFFFFFFu, 0xFFFF};
                const uint32_t v = kExtremes[random() % std::size(kExtremes)];
                // Written low byte first, so 0x7FFFFFFF becomes FF FF FF 7F. Near the end of the
                // input only the bytes that fit are overwritten, and the length stays the same.
                for (size_t k = 0; k < 4 && at + k < bytes.size(); ++k) bytes[at + k] = static_cast<char>(v >> (8 * k));
                break;
            }
        }
    }
    return bytes;
}

// The value of most has to be at least 1, as it is the divisor of the count; 40 gives 1 to 40
// fragments.
std::string Fragments(std::mt19937& random, const std::vector<const char*>& fragments, int most) {
    std::string joined;
    const int count = 1 + static_cast<int>(random() % static_cast<unsigned>(most));
    for (int i = 0; i < count; ++i) {
        const char* fragment = fragments[random() % fragments.size()];
        joined += *fragment ? std::string(fragment) : std::string(1, '\0');
    }
    return joined;
}

bool ReadSeeds(const char* program, const std::string& folder, const std::vector<const char*>& names,
               std::vector<std::string>& seeds) {
    for (const char* name : names) {
        seeds.push_back(ReadBytes(base::JoinPath(folder, name)));
        // A file of zero bytes is refused as well, so Mutate gets a seed it can edit.
        if (seeds.back().empty()) {
            std::fprintf(stderr, "%s: %s is missing (the build makes it)\n", program, name);
            return false;
        }
    }
    return true;
}

}  // namespace fuzz
