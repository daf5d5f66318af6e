// The shared main of every benchmark program: Google Benchmark's own run,
// with a reporter in front of the usual one that notes each case that ended
// with an error. Any such case makes the program exit 1, after a list of the
// failed cases and their messages on stderr.
#include "bench_main.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

namespace ostelin_bench {

bool ShortForm()
{
    const char *value = std::getenv("OSTELIN_BENCH_SHORT");
    return value != nullptr && value[0] != '\0' && std::strcmp(value, "0") != 0;
}

} // namespace ostelin_bench

namespace {

// Passes everything on to the display reporter the flags ask for, noting errors.
class CFailureReporter : public benchmark::BenchmarkReporter {
public:
    explicit CFailureReporter(std::unique_ptr<benchmark::BenchmarkReporter> shown) : m_Shown(std::move(shown)) {}

    bool ReportContext(const Context &context) override { return m_Shown->ReportContext(context); }

    void ReportRuns(const std::vector<Run> &runs) override
    {
        for (const Run &run : runs)
            if (run.error_occurred)
                m_Failed.push_back(run.benchmark_name() + ": " + run.error_message);
        m_Shown->ReportRuns(runs);
    }

    void Finalize() override { m_Shown->Finalize(); }

    const std::vector<std::string> &Failed() const { return m_Failed; }

private:
    std::unique_ptr<benchmark::BenchmarkReporter> m_Shown;
    std::vector<std::string> m_Failed;
};

// The display format the command line asks for: json, or the console table.
std::unique_ptr<benchmark::BenchmarkReporter> ShownReporter(int argc, char **argv)
{
    std::string format = "console";
    bool color = isatty(STDOUT_FILENO) != 0;
    for (int i = 1; i < argc; i++) {
        const std::string arg = argv[i];
        if (arg.rfind("--benchmark_format=", 0) == 0)
            format = arg.substr(std::strlen("--benchmark_format="));
        else if (arg == "--benchmark_color=false" || arg == "--benchmark_color=no")
            color = false;
    }
    if (format == "json")
        return std::make_unique<benchmark::JSONReporter>();
    const int options = benchmark::ConsoleReporter::OO_Tabular | (color ? benchmark::ConsoleReporter::OO_Color : 0);
    return std::make_unique<benchmark::ConsoleReporter>(static_cast<benchmark::ConsoleReporter::OutputOptions>(options));
}

} // namespace

int main(int argc, char **argv)
{
    CFailureReporter reporter(ShownReporter(argc, argv));
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    if (reporter.Failed().empty())
        return 0;
    std::fprintf(stderr, "%zu benchmark case(s) failed:\n", reporter.Failed().size());
    for (const std::string &failed : reporter.Failed())
        std::fprintf(stderr, "  %s\n", failed.c_str());
    return 1;
}
