// The resampler's block layout for rates with a short period (44.1, 48, 96 kHz and the like).
//
// When rate / 11025 = inputs / outputs in lowest terms, output j + outputs sits `inputs` input
// samples after output j, normally with the same fraction and therefore the same weights. A block
// takes LANES such outputs at once (j, j + classes, j + 2·classes, ..., for every class j of the
// block) and copies the input they read into a lane-interleaved table of doubles, so that the
// LANES samples that one tap reads for the LANES outputs lie side by side. The inner loop then
// adds weight × sample to LANES accumulators at once (one per output, each in tap order), which
// the compiler turns into vector arithmetic without changing any output's order of operations.
// A class whose outputs do not share their fraction and spacing exactly, or that reaches past
// either end of the signal, is computed output by output instead.

#include <array>
#include <cstring>
#include <vector>

#include "resample_job.hpp"

namespace lumoq::detail {
namespace {

constexpr std::size_t LANES = 16;
// Eight lanes per vector: one AVX-512 operation where the processor has it, two AVX2 or four SSE2
// operations (or scalar ones on a target without vectors) elsewhere.
using Octet = double __attribute__((vector_size(64)));
constexpr std::size_t OCTETS = LANES / 8;

// The x86-64 build carries AVX-512 and AVX2 copies of the tap loop, one chosen when the program
// starts. Neither brings a fused multiply-add into this loop, since -ffp-contract=off forbids
// forming one, so every copy runs the same IEEE operations in the same order.
#if defined(__x86_64__) && !defined(__clang__)
#define LUMOQ_WITH_VECTOR_CLONES __attribute__((target_clones("avx512f", "avx2", "default")))
#else
#define LUMOQ_WITH_VECTOR_CLONES
#endif

// acc[m] = acc[m] + weights[k] × column[k × LANES + m] for k = 0 .. taps - 1, lane by lane.
LUMOQ_WITH_VECTOR_CLONES
void sum_lanes(const double* weights, std::size_t taps, const double* column, double* out) {
  Octet acc[OCTETS] = {};
  for (std::size_t k = 0; k < taps; ++k) {
    const double w = weights[k];
    const Octet weight = {w, w, w, w, w, w, w, w};
    const double* samples = column + k * LANES;
    for (std::size_t v = 0; v < OCTETS; ++v) {
      Octet octet;
      std::memcpy(&octet, samples + 8 * v, sizeof octet);
      acc[v] = acc[v] + weight * octet;
    }
  }
  std::memcpy(out, acc, sizeof acc);
}
// At least this many classes per block, so that copying the input stays cheap beside the taps.
constexpr std::size_t MIN_CLASSES = 64;
// Longer spans between lanes (rates with no short period) use the output-by-output loop.
constexpr std::size_t MAX_SPAN = 4096;

struct Layout {
  std::size_t classes;  // outputs from one lane to the next
  std::size_t span;     // input samples from one lane to the next
};

Layout block_layout(const ResampleJob& job) {
  const std::size_t scale = (MIN_CLASSES + job.period_outputs - 1) / job.period_outputs;
  const Layout layout{job.period_outputs * scale, job.period_inputs * scale};
  if (layout.span > MAX_SPAN) return {0, 0};
  return layout;
}

class BlockResampler {
 public:
  BlockResampler(const ResampleJob& job, WeightCache& cache, double* scratch, Layout layout)
      : job_(job),
        cache_(cache),
        scratch_(scratch),
        layout_(layout),
        rows_(layout.span + static_cast<std::size_t>(2 * job.filter.k) + 2),
        table_(rows_ * LANES) {}

  std::size_t block_size() const { return LANES * layout_.classes; }

  void run(std::size_t start) {
    base_ = position(job_.filter, start).b - job_.filter.k;
    fill_table();
    for (std::size_t c = 0; c < layout_.classes; ++c) run_class(start + c);
  }

 private:
  // table_[p × LANES + m] = sample base_ + p + m × span (0.0 outside the window, never read).
  // Row by row when the window holds every sample, so that the table is written in order.
  void fill_table() {
    const auto span = static_cast<std::int64_t>(layout_.span);
    const std::int64_t last =
        base_ + static_cast<std::int64_t>(LANES - 1) * span + static_cast<std::int64_t>(rows_) - 1;
    if (job_.holds(base_) && job_.holds(last)) {
      const float* const lane0 = job_.samples.data() + (base_ - job_.first);
      for (std::size_t p = 0; p < rows_; ++p) {
        double* const row = table_.data() + p * LANES;
        for (std::size_t m = 0; m < LANES; ++m) {
          row[m] = static_cast<double>(lane0[p + m * layout_.span]);
        }
      }
      return;
    }
    for (std::size_t m = 0; m < LANES; ++m) {
      const std::int64_t lane = base_ + static_cast<std::int64_t>(m * layout_.span);
      for (std::size_t p = 0; p < rows_; ++p) {
        const std::int64_t w = lane + static_cast<std::int64_t>(p);
        table_[p * LANES + m] = job_.holds(w) ? job_.sample(w) : 0.0;
      }
    }
  }

  // The LANES outputs j, j + classes, ...: together when they share fraction and spacing.
  void run_class(std::size_t j) {
    const Position first = position(job_.filter, j);
    TapRow row{};
    if (!shared_row(j, first, row)) {
      for (std::size_t m = 0; m < LANES; ++m) {
        const std::size_t jm = j + m * layout_.classes;
        job_.put(jm, single_output(job_, cache_, scratch_, jm));
      }
      return;
    }
    const double* column =
        table_.data() + static_cast<std::size_t>(first.b + row.first - base_) * LANES;
    std::array<double, LANES> acc{};
    sum_lanes(row.weights, row.taps, column, acc.data());
    for (std::size_t m = 0; m < LANES; ++m) {
      job_.put(j + m * layout_.classes, finish(acc[m], row.wsum));
    }
  }

  bool shared_row(std::size_t j, const Position& first, TapRow& row) {
    if (!cache_.find(first.f, row)) return false;
    const auto span = static_cast<std::int64_t>(layout_.span);
    const auto taps = static_cast<std::int64_t>(row.taps);
    const std::int64_t offset = first.b + row.first - base_;
    const std::int64_t last_lane = static_cast<std::int64_t>(LANES - 1) * span;
    if (first.b + row.first < job_.first || first.b + row.first + taps + last_lane > job_.end() ||
        offset < 0 || offset + taps > static_cast<std::int64_t>(rows_)) {
      return false;
    }
    for (std::size_t m = 1; m < LANES; ++m) {
      const Position p = position(job_.filter, j + m * layout_.classes);
      if (p.f != first.f || p.b != first.b + static_cast<std::int64_t>(m) * span) return false;
    }
    return true;
  }

  const ResampleJob& job_;
  WeightCache& cache_;
  double* scratch_;
  Layout layout_;
  std::size_t rows_;
  std::vector<double> table_;
  std::int64_t base_ = 0;
};

}  // namespace

std::size_t block_outputs(const ResampleJob& job) { return LANES * block_layout(job).classes; }

std::size_t resample_blocks(const ResampleJob& job, WeightCache& cache, double* scratch,
                            std::size_t begin, std::size_t end) {
  const Layout layout = block_layout(job);
  if (layout.classes == 0 || end - begin < LANES * layout.classes) return begin;
  BlockResampler blocks(job, cache, scratch, layout);
  std::size_t j = begin;
  for (; end - j >= blocks.block_size(); j += blocks.block_size()) blocks.run(j);
  return j;
}

}  // namespace lumoq::detail
