// Speed and memory of the page image at ARCH E size, 720 dpi (25920 x 34560 pixels).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <vector>

#include <ovaq/image.h>
#include <ovaq/memory.h>

namespace {

constexpr int32_t kWidth = 25920;
constexpr int32_t kHeight = 34560;

std::unique_ptr<Ovaq::Image> makePage(int32_t bitsKind, int32_t bitCount) {
  const Ovaq::DataModel model(Ovaq::kDataTypePackedUnsigned, bitsKind, bitCount);
  Ovaq::ImagePixel zero(model.pixelType());
  zero.setToZero();
  return std::make_unique<Ovaq::Image>(Ovaq::Size{kWidth, kHeight}, model, zero, 5);
}

std::unique_ptr<Ovaq::ImageContext> contextOf(Ovaq::Image& image) {
  return std::unique_ptr<Ovaq::ImageContext>(image.createContext(Ovaq::kAccessWrite, Ovaq::kContextRevision));
}

// Positions of one batch of single-pixel writes. Pattern 0: along rows; 1: down columns (a new
// tile every 64 rows); 2: pseudo-random within a 4096 x 4096 area of the page.
std::vector<std::pair<int32_t, int32_t>> positions(int64_t pattern) {
  std::vector<std::pair<int32_t, int32_t>> out;
  out.reserve(1 << 16);
  uint32_t seed = 12345;
  for (int32_t i = 0; i < (1 << 16); ++i) {
    if (pattern == 0) {
      out.emplace_back(1000 + i % 8192, 2000 + i / 8192);
    } else if (pattern == 1) {
      out.emplace_back(1000 + i / 8192, 2000 + i % 8192);
    } else {
      seed = seed * 1664525u + 1013904223u;
      out.emplace_back(5000 + static_cast<int32_t>(seed >> 20), 7000 + static_cast<int32_t>((seed >> 8) & 0xFFF));
    }
  }
  return out;
}

template <typename Put>
void runPuts(benchmark::State& state, int32_t bitsKind, int32_t bitCount, Put put) {
  auto image = makePage(bitsKind, bitCount);
  auto context = contextOf(*image);
  const auto where = positions(state.range(0));
  for (const auto& [x, y] : where) {  // tiles exist before timing starts
    put(*context, x, y, 1u);
  }
  uint32_t value = 0x01020304;
  for (auto _ : state) {
    for (const auto& [x, y] : where) {
      put(*context, x, y, value);
    }
    ++value;
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(where.size()));
}

void BM_Put32(benchmark::State& state) {
  runPuts(state, Ovaq::kBitsKindRgbx, 32,
          [](Ovaq::ImageContext& c, int32_t x, int32_t y, uint32_t v) { benchmark::DoNotOptimize(c.put32(x, y, v)); });
}
void BM_Put8(benchmark::State& state) {
  runPuts(state, Ovaq::kBitsKindByte, 8, [](Ovaq::ImageContext& c, int32_t x, int32_t y, uint32_t v) {
    benchmark::DoNotOptimize(c.put8(x, y, static_cast<uint8_t>(v)));
  });
}
void BM_Put1(benchmark::State& state) {
  runPuts(state, Ovaq::kBitsKindBilevel, 1, [](Ovaq::ImageContext& c, int32_t x, int32_t y, uint32_t v) {
    benchmark::DoNotOptimize(c.put1(x, y, static_cast<int32_t>(v & 1u)));
  });
}
BENCHMARK(BM_Put32)->Arg(0)->Arg(1)->Arg(2);
BENCHMARK(BM_Put8)->Arg(0)->Arg(1)->Arg(2);
BENCHMARK(BM_Put1)->Arg(0)->Arg(1)->Arg(2);

// Full-width 32-bit rows into a band of 512 rows whose tiles exist.
void BM_PutRow32(benchmark::State& state) {
  auto image = makePage(Ovaq::kBitsKindRgbx, 32);
  auto context = contextOf(*image);
  std::vector<uint32_t> row(kWidth, 0x00804020);
  const auto* data = reinterpret_cast<const uint8_t*>(row.data());
  for (int32_t y = 0; y < 512; ++y) {
    context->putRow(y, 0, kWidth, data);
  }
  int32_t y = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(context->putRow(y, 0, kWidth, data));
    y = (y + 1) & 511;
  }
  state.SetBytesProcessed(state.iterations() * int64_t{kWidth} * 4);
}
BENCHMARK(BM_PutRow32);

// Reading every row of a 32-bit page: arg 0 an untouched page (block writes only), arg 1 a band of
// 2048 fully drawn rows (copies from tiles).
void BM_ReadRows32(benchmark::State& state) {
  auto image = makePage(Ovaq::kBitsKindRgbx, 32);
  auto context = contextOf(*image);
  const int32_t rows = state.range(0) == 0 ? kHeight : 2048;
  if (state.range(0) == 1) {
    std::vector<uint32_t> row(kWidth, 0x00804020);
    for (int32_t y = 0; y < rows; ++y) {
      context->putRow(y, 0, kWidth, reinterpret_cast<const uint8_t*>(row.data()));
    }
  }
  Ovaq::DataBuffer buffer;
  buffer.setSize(size_t{kWidth} * 4);
  for (auto _ : state) {
    std::unique_ptr<Ovaq::RowReader> reader(image->createRowReader({kWidth, rows}, {0, 0}, 0));
    while (reader->rowsRemaining() > 0) {
      benchmark::DoNotOptimize(reader->nextRow(buffer));
    }
  }
  state.SetBytesProcessed(state.iterations() * int64_t{kWidth} * 4 * rows);
}
BENCHMARK(BM_ReadRows32)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// Making and clearing an ARCH E page, as begin_picture does for every page.
void BM_CreateClearArchE(benchmark::State& state) {
  int64_t memory = 0;
  for (auto _ : state) {
    auto image = makePage(Ovaq::kBitsKindRgbx, 32);
    image->clear();
    memory = image->memoryBytes();
  }
  state.counters["page_bytes"] = static_cast<double>(memory);
}
BENCHMARK(BM_CreateClearArchE)->Unit(benchmark::kMicrosecond);

// A one-pixel frame round an ARCH E page: the page costs the tiles the frame crosses. The first
// iteration takes fresh memory; later ones reuse the tiles the previous page gave back.
void BM_ThinFrameArchE(benchmark::State& state) {
  Ovaq::TilePool::resetPeak();
  const int64_t base = Ovaq::TilePool::statistics().peakBytesInUse;
  int64_t tiles = 0, tileBytes = 0;
  for (auto _ : state) {
    auto image = makePage(Ovaq::kBitsKindRgbx, 32);
    auto context = contextOf(*image);
    for (int32_t x = 0; x < kWidth; ++x) {
      context->put32(x, 0, 0xFF);
      context->put32(x, kHeight - 1, 0xFF);
    }
    for (int32_t y = 0; y < kHeight; ++y) {
      context->put32(0, y, 0xFF);
      context->put32(kWidth - 1, y, 0xFF);
    }
    tiles = image->tileCount();
    tileBytes = image->tileBytes();
  }
  const Ovaq::MemoryStatistics stats = Ovaq::TilePool::statistics();
  state.counters["tiles"] = static_cast<double>(tiles);
  state.counters["tile_bytes"] = static_cast<double>(tileBytes);
  state.counters["peak_bytes"] = static_cast<double>(stats.peakBytesInUse - base);  // tiles + table
  state.counters["huge_page_blocks"] = static_cast<double>(stats.blocksHugePages);
  state.counters["blocks"] = static_cast<double>(stats.blocksReserved);
}
BENCHMARK(BM_ThinFrameArchE)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
