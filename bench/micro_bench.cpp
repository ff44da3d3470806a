// Micro-benchmarks of the work tarnvel does per line and per open: the line
// reader, Normalise, name resolution and the host lookup of a resolved path.
// The whole run is measured against its references by run_bench.sh; these
// show where the time of a run goes.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "dos/files/host_lookup.h"
#include "dos/files/name_resolution.h"
#include "dos/run/run_error.h"
#include "dos/run/shown_names.h"
#include "dos/run/text.h"
#include "dos/run_time.h"
#include "platform/linux_host.h"
#include "testing/memory_host.h"
#include "testing/memory_terminal.h"

namespace tarnvel {
namespace {

// A nodelist of about one megabyte: node lines of the usual shape with a host
// line now and then, CR LF, and the end-of-data mark. line_length stretches
// every line with flags, to show the cost per byte on lines near the limit.
std::string MakeNodelist(std::size_t line_length) {
  std::string text;
  const std::size_t lines = std::max<std::size_t>(30, (1 << 20) / line_length);
  for (std::size_t i = 0; i < lines; ++i) {
    std::string line =
        i % 30 == 0 ? "Host," + std::to_string(100 + i / 30) : "," + std::to_string(i);
    line += ",Lighthouse_BBS,M\x81nchen,J\x81rgen_M\x81ller,49-89-555-1234,9600,CM,XA,V32B,V42B";
    while (line.size() + 5 <= line_length) line += ",UABC";
    text += line + "\r\n";
  }
  return text + '\x1a';
}

// Reports a run error as the benchmark's failure rather than ending the
// program, so that one unfinished service does not hide the other figures.
template <typename Body>
void Measure(benchmark::State& state, Body body) {
  try {
    for (auto _ : state) body();
  } catch (const RunError& error) {
    state.SkipWithError(("run error " + std::to_string(error.number)).c_str());
  }
}

// The in-memory host: drive C: is the root, the nodelist in C:\FIDO\NL.
struct MemoryFixture {
  MemoryHost host;
  explicit MemoryFixture(const std::string& nodelist = {}) {
    host.MapDrive('C', "/");
    host.AddDirectory("/fido");
    host.AddDirectory("/fido/NL");
    host.AddFile("/fido/NL/NODELIST.005", nodelist);
    host.AddFile("/fido/NODES.CFG", "Net\r\nC:\\FIDO\\NL\\NODELIST\r\n all\r\nROUTES.LST\r\n");
    host.SetWorkingDirectory("/fido");
  }
  MemoryTerminal terminal{MemoryTerminal::Console::kNone};
  ShownNames names;
  RunTime run{host, terminal, terminal, terminal, {}};
};

// A real directory under /tmp whose every component is a DOS name in
// capitals, so that the lookup takes the direct path it takes in a run.
struct RealFixture {
  LinuxHost host;
  std::filesystem::path dir;
  std::string dos_dir;
  explicit RealFixture(const std::string& nodelist = {}) {
    const std::string name = "TNM" + std::to_string(getpid() % 100000);
    dir = std::filesystem::path("/tmp") / name;
    dos_dir = "C:\\TMP\\" + name;
    std::filesystem::create_directories(dir);
    std::ofstream(dir / "NODELIST.005", std::ios::binary) << nodelist;
  }
  ~RealFixture() { std::filesystem::remove_all(dir); }
  MemoryTerminal terminal{MemoryTerminal::Console::kNone};
  RunTime run{host, terminal, terminal, terminal, {}};
};

constexpr RaiseSite kBench{"bench"};

void ReadWholeFile(RunTime& run, std::string_view name) {
  const int number = run.open_files.NextFileNumber();
  run.input.OpenForReading(name, number, kBench);
  Text line;
  while (!run.input.AtEndOfFile(number, kBench)) run.input.ReadLine(number, line, kBench);
  benchmark::DoNotOptimize(line);
  run.open_files.CloseFile(number, kBench);
}

void BM_ReadLinesMemory(benchmark::State& state) {
  const std::string nodelist = MakeNodelist(static_cast<std::size_t>(state.range(0)));
  MemoryFixture fixture(nodelist);
  Measure(state, [&] { ReadWholeFile(fixture.run, "C:\\FIDO\\NL\\NODELIST.005"); });
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * nodelist.size()));
}
BENCHMARK(BM_ReadLinesMemory)->Arg(80)->Arg(32000);

void BM_ReadLinesRealFile(benchmark::State& state) {
  const std::string nodelist = MakeNodelist(static_cast<std::size_t>(state.range(0)));
  RealFixture fixture(nodelist);
  const std::string name = fixture.dos_dir + "\\NODELIST.005";
  Measure(state, [&] { ReadWholeFile(fixture.run, name); });
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * nodelist.size()));
}
BENCHMARK(BM_ReadLinesRealFile)->Arg(80)->Arg(32000);

void BM_Normalise(benchmark::State& state) {
  static const std::string kLines[] = {
      ",123,Lighthouse_BBS,M\x81nchen,J\x81rgen_M\x81ller,49-89-555-1234,9600,CM,XA,V32B,V42B",
      "   Host,100,Net_100,Somewhere,Host_Sysop,000-0001,300,XA   ",
      std::string(32000, 'x'),
  };
  const std::string& line = kLines[state.range(0)];
  for (auto _ : state) benchmark::DoNotOptimize(Normalise(line));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * line.size()));
}
BENCHMARK(BM_Normalise)->DenseRange(0, 2)->ArgName("line");

void BM_ResolveName(benchmark::State& state) {
  static const char* const kNames[] = {
      "C:\\FIDO\\NL\\NODELIST.005",  // as the nodelist is opened
      "routes.lst",                  // relative: the current directory goes in front
      "c:\\fido\\nl\\..\\.\\nodelists\\nodelist.2024",  // dots, long names
  };
  MemoryFixture fixture;
  const char* name = kNames[state.range(0)];
  Measure(state, [&] {
    benchmark::DoNotOptimize(
        ResolveName(fixture.host, fixture.names, name, Wildcards::kRefused, nullptr, kBench));
  });
}
BENCHMARK(BM_ResolveName)->DenseRange(0, 2)->ArgName("name");

void BM_LookUpHostPathMemory(benchmark::State& state) {
  MemoryFixture fixture;
  Measure(state, [&] {
    benchmark::DoNotOptimize(LookUpHostPath(fixture.host, "C:\\FIDO\\NL\\NODELIST.005"));
  });
}
BENCHMARK(BM_LookUpHostPathMemory);

// The lookup as every open of a run makes it: the route list file in a real
// directory, found (state 0) or still to be created (state 1).
void BM_LookUpHostPathRealFile(benchmark::State& state) {
  RealFixture fixture;
  const std::string resolved =
      fixture.dos_dir + (state.range(0) == 0 ? "\\NODELIST.005" : "\\ROUTES.LST");
  Measure(state, [&] { benchmark::DoNotOptimize(LookUpHostPath(fixture.host, resolved)); });
}
BENCHMARK(BM_LookUpHostPathRealFile)->Arg(0)->Arg(1)->ArgName("missing");

// A directory of 500 entries whose host names are neither the DOS form nor
// its small letters: the lookup has to list the directory.
void BM_LookUpHostPathListing(benchmark::State& state) {
  RealFixture fixture;
  std::filesystem::remove(fixture.dir / "NODELIST.005");
  for (int i = 0; i < 500; ++i) std::ofstream(fixture.dir / ("Node" + std::to_string(i) + ".Txt"));
  std::ofstream(fixture.dir / "NodeList.005");
  const std::string resolved = fixture.dos_dir + "\\NODELIST.005";
  Measure(state, [&] { benchmark::DoNotOptimize(LookUpHostPath(fixture.host, resolved)); });
}
BENCHMARK(BM_LookUpHostPathListing);

}  // namespace
}  // namespace tarnvel
