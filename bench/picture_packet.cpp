// picture_packet.cpp - the site's picture packet as the host writes it and as the editor reads it
// before its window opens, for 1,250 to 20,000 pictures: reading grows with the packet, as
// writing it does (the fitted complexity is printed for both).
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "editor/media/WDDX.h"
#include "webhost/WddxPacket.h"

namespace {

// Four parallel columns are filled in one loop, so index i is the same picture in each. The titles
// hold &, < and >, which are markup characters in XML and so exercise escaping.
std::string Packet(int pictures) {
    std::vector<std::string> titles, locations;
    std::vector<std::int64_t> widths, heights;
    for (int i = 0; i < pictures; ++i) {
        titles.push_back("Harbour & quay <" + std::to_string(i) + "> at dawn");
        // Folders repeat after 40 pictures: i = 41 gives /images/01/1/picture%2041.png.
        locations.push_back("/images/01/" + std::to_string(i % 40) + "/picture%20" + std::to_string(i) + ".png");
        widths.push_back(640 + i % 100);
        heights.push_back(480 + i % 50);
    }
    webhost::WddxRecordset recordset;
    recordset.addStringField("IMAGE_TITLE", std::move(titles));
    recordset.addStringField("IMAGE_LOCATION", std::move(locations));
    recordset.addNumberField("IMAGE_WIDTH", std::move(widths));
    recordset.addNumberField("IMAGE_HEIGHT", std::move(heights));
    return recordset.packet();
}

void ReadPacket(benchmark::State& state) {
    // Built ahead of the loop, so the time measured is parsing alone.
    const std::string packet = Packet(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        scrivane::modWDDX::ParseWDDX(packet);
        benchmark::DoNotOptimize(scrivane::modWDDX::ImageCount());
    }
    // Checks the count left by the last parse; a mismatch marks the run as failed instead of
    // reporting its timing.
    if (scrivane::modWDDX::ImageCount() != state.range(0)) state.SkipWithError("the packet was not read whole");
    state.SetComplexityN(state.range(0));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * packet.size()));
}

void WritePacket(benchmark::State& state) {
    std::size_t bytes = 0;
    for (auto _ : state) {
        // Filling the columns is timed here along with writing the packet.
        const std::string packet = Packet(static_cast<int>(state.range(0)));
        // Kept outside the loop because the packet is destroyed at the end of each iteration.
        bytes = packet.size();
        benchmark::DoNotOptimize(packet);
    }
    state.SetComplexityN(state.range(0));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
}

// Each size is four times the one before; Complexity() fits a curve through the three using the N
// each run sets.
BENCHMARK(ReadPacket)->Arg(1250)->Arg(5000)->Arg(20000)->Unit(benchmark::kMillisecond)->Complexity();
BENCHMARK(WritePacket)->Arg(1250)->Arg(5000)->Arg(20000)->Unit(benchmark::kMillisecond)->Complexity();

}  // namespace

BENCHMARK_MAIN();
