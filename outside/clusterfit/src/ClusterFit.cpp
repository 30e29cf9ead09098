/*
 * Condenses a stream of records into a bounded set of sub-clusters and then clusters those instead
 * of the records. PreCluster has to succeed first; Cluster and AutoCluster can then be called
 * repeatedly, since they read the sub-clusters without changing them. Both go through RunKMeans,
 * which replaces the result clusters and scores them with ComputeBIC. Sub-clusters and results are
 * owned by the model through raw pointers, so result pointers handed out earlier end with the next
 * clustering or pre-clustering that gets past its checks.
 */
#include "clusterfit/ClusterFit.h"

#include "clusterfit/ClusterStatus.h"

#include <atomic>
#include <cfloat>
#include <cmath>
#include <map>

using AkCommon_820::AkStatus;

namespace AkCluster_820 {

namespace {

constexpr double kTwoPi = 6.283185307179586476925286766559;
// A variance below this share of the variable's overall variance is raised to it, so that a
// cluster of identical records has a finite likelihood.
constexpr double kVarianceFloorShare = 1e-9;
// Absolute floor for a variable that is constant over all records: its overall variance is 0, so
// the relative share would be 0 as well and the logarithm infinite.
constexpr double kVarianceFloor = 1e-300;

// The recorder a test installed; null on a host's path.
std::atomic<ClusterCallRecorder*> gRecorder{nullptr};

// Records the call when a test recorder is installed; the error it asks for, else OK.
AkStatus Enter(const char* name, const std::string& arguments) {
    // The acquire load pairs with the exchange in Install, so a recorder seen here is seen fully
    // built.
    ClusterCallRecorder* recorder = gRecorder.load(std::memory_order_acquire);
    if (recorder == nullptr) return AkStatus();
    // The call is logged before the failure is looked up, so a call made to fail still appears in
    // the list.
    recorder->calls.push_back(name + arguments);
    // Failures are looked up by the bare name: an entry "Cluster" fails Cluster(3) and Cluster(5)
    // alike.
    const auto failure = recorder->failures.find(name);
    if (failure != recorder->failures.end()) return ClusterStatus::Error(failure->second);
    return AkStatus();
}

// SplitMix64: a portable generator for the k-means++ draws.
class Generator {
public:
    explicit Generator(std::uint64_t seed) : fState(seed) {}
    // Keeps the top 53 bits and scales them by 2^-53, which gives a value from 0 up to but not
    // including 1. The state moves on with each call, so the order of draws is part of the result.
    double Uniform() {
        std::uint64_t z = (fState += 0x9E3779B97F4A7C15ULL);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
        z ^= z >> 31;
        return static_cast<double>(z >> 11) * (1.0 / 9007199254740992.0);
    }

private:
    std::uint64_t fState;
};

} // namespace

namespace ClusterTestHooks {
ClusterCallRecorder* Install(ClusterCallRecorder* recorder) {
    // Swapping in one step answers exactly the recorder that was replaced, which ScopedRecorder
    // needs to put it back.
    return gRecorder.exchange(recorder, std::memory_order_acq_rel);
}
} // namespace ClusterTestHooks

ClusterVarList::ClusterVarList(int) : fNumCat(0), fNumCont(0) {}

void ClusterVarList::AddContVar(double low, double high) {
    fVars.emplace_back(ClusterVar::Continuous, 0, low, high);
    ++fNumCont;
}

// The level argument is ignored and the variable is stored as categorical. A negative n becomes 0
// and takes no centroid coordinate.
void ClusterVarList::AddCatVar(int n, ClusterVar::MeasureLevel) {
    fVars.emplace_back(ClusterVar::Categorical, n > 0 ? n : 0, 0.0, 0.0);
    ++fNumCat;
}

// The three arrays are all indexed by the position in the variable list. A continuous variable has
// an empty count vector and a categorical one keeps zero sums, so code that adds statistics up
// needs no check of the level.
ClusterStats::ClusterStats(int id, const ClusterVarList& vars) : fId(id), fCount(0) {
    fSums.assign(static_cast<std::size_t>(vars.Size()), 0.0);
    fSumSquares.assign(static_cast<std::size_t>(vars.Size()), 0.0);
    fCatCounts.resize(static_cast<std::size_t>(vars.Size()));
    for (int i = 0; i < vars.Size(); ++i) {
        if (vars.GetVar(i).GetLevel() == ClusterVar::Categorical) {
            fCatCounts[static_cast<std::size_t>(i)].assign(static_cast<std::size_t>(vars.GetVar(i).GetNumCategories()), 0);
        }
    }
}

double ClusterStats::GetMeanOfContVar(int position) const {
    if (position < 0 || position >= static_cast<int>(fSums.size()) || fCount <= 0) return 0.0;
    return fSums[static_cast<std::size_t>(position)] / static_cast<double>(fCount);
}

// Mean of the squares minus square of the mean: the values 1 and 3 give 10 / 2 - 2 * 2 = 1.
// Rounding can push the difference slightly below 0 for nearly equal values, hence the clamp.
double ClusterStats::GetVarianceOfContVar(int position) const {
    if (position < 0 || position >= static_cast<int>(fSums.size()) || fCount <= 0) return 0.0;
    const double n = static_cast<double>(fCount);
    const double mean = fSums[static_cast<std::size_t>(position)] / n;
    const double v = fSumSquares[static_cast<std::size_t>(position)] / n - mean * mean;
    return v > 0.0 ? v : 0.0;
}

const std::vector<int>& ClusterStats::GetCountsOfCatVar(int position) const {
    // Static, so that the reference answered for a position out of range stays valid after the
    // return.
    static const std::vector<int> none;
    if (position < 0 || position >= static_cast<int>(fCatCounts.size())) return none;
    return fCatCounts[static_cast<std::size_t>(position)];
}

// The sufficient statistics of a group of records, with its centroid (continuous means, then
// per categorical variable the category shares) and its nearest neighbour among the others.
struct ClusterModel::SubCluster {
    std::int64_t count = 0;
    std::vector<double> sums;
    std::vector<double> sumSquares;
    std::vector<std::vector<int>> catCounts;
    std::vector<double> centroid;
    // Index into fSubClusters, or -1 without a neighbour. MergeClosest has to renumber it whenever
    // a slot is removed.
    int nearest = -1;
    // A squared distance, as Distance answers it; it must change together with nearest.
    double nearestDistance = DBL_MAX;
};

// The variable list is copied, so variables the caller adds later do not reach the model and
// fWidth stays right.
ClusterModel::ClusterModel(ClusterSettings settings, ClusterVarList& vars)
    : fSettings(settings), fVars(vars), fWidth(0), fNRecords(0), fPreClustered(false), fBIC(0.0) {
    for (int i = 0; i < fVars.Size(); ++i) {
        const ClusterVar& v = fVars.GetVar(i);
        // Two continuous variables and one of 3 categories give a width of 5.
        fWidth += v.GetLevel() == ClusterVar::Categorical ? v.GetNumCategories() : 1;
    }
}

ClusterModel::~ClusterModel() {
    ClearResults();
    for (SubCluster* s : fSubClusters) delete s;
}

void ClusterModel::ClearResults() {
    for (ClusterStats* c : fResults) delete c;
    fResults.clear();
}

// Coordinates follow the variable list. A record with a missing category still counts in n, so the
// shares can add up to less than 1: categories 1, 1, 2 and one missing give 0.5 and 0.25.
void ClusterModel::Centroid(const SubCluster& s, std::vector<double>& out) const {
    out.assign(static_cast<std::size_t>(fWidth), 0.0);
    const double n = s.count > 0 ? static_cast<double>(s.count) : 1.0;
    std::size_t a = 0;
    for (int i = 0; i < fVars.Size(); ++i) {
        const std::size_t k = static_cast<std::size_t>(i);
        if (fVars.GetVar(i).GetLevel() == ClusterVar::Categorical) {
            for (int c : s.catCounts[k]) out[a++] = c / n;
        } else {
            out[a++] = s.sums[k] / n;
        }
    }
}

// Squared Euclidean distance between the stored centroids, so a centroid must be refreshed after
// its sums change. Coordinates enter unscaled: a continuous variable with a wide range outweighs
// category shares, which stay between 0 and 1.
double ClusterModel::Distance(const SubCluster& a, const SubCluster& b) const {
    double d = 0.0;
    for (int i = 0; i < fWidth; ++i) {
        const double e = a.centroid[static_cast<std::size_t>(i)] - b.centroid[static_cast<std::size_t>(i)];
        d += e * e;
    }
    return d;
}

// Finds the closest pair from the cached neighbours instead of comparing all pairs, merges it into
// the lower slot and then repairs the caches. On return each cached neighbour must again be
// correct, because the next merge relies on them.
void ClusterModel::MergeClosest() {
    const int m = static_cast<int>(fSubClusters.size());
    int i = -1;
    double best = DBL_MAX;
    for (int s = 0; s < m; ++s) {
        if (fSubClusters[static_cast<std::size_t>(s)]->nearestDistance < best) {
            best = fSubClusters[static_cast<std::size_t>(s)]->nearestDistance;
            i = s;
        }
    }
    // No neighbour is recorded, as with a single sub-cluster, so there is nothing to merge.
    if (i < 0) return;
    int j = fSubClusters[static_cast<std::size_t>(i)]->nearest;
    // The lower slot survives, so removing slot j does not move slot i.
    if (j < i) std::swap(i, j);
    SubCluster& into = *fSubClusters[static_cast<std::size_t>(i)];
    SubCluster* from = fSubClusters[static_cast<std::size_t>(j)];
    into.count += from->count;
    for (std::size_t k = 0; k < into.sums.size(); ++k) {
        into.sums[k] += from->sums[k];
        into.sumSquares[k] += from->sumSquares[k];
        for (std::size_t c = 0; c < into.catCounts[k].size(); ++c) into.catCounts[k][c] += from->catCounts[k][c];
    }
    // Has to come before the distances below, which read this centroid.
    Centroid(into, into.centroid);
    delete from;
    fSubClusters.erase(fSubClusters.begin() + j);
    // Nearest neighbours that pointed at the merged pair or past the removed slot are renewed.
    const int n = static_cast<int>(fSubClusters.size());
    for (int s = 0; s < n; ++s) {
        SubCluster& c = *fSubClusters[static_cast<std::size_t>(s)];
        // The cached indices still follow the numbering before the removal. Those naming i or j
        // are searched again, since the merged centroid has moved and may no longer be the
        // nearest. With j = 4, a neighbour 6 just becomes 5. Each slot is visited once, so a
        // renewed index is not lowered again.
        if (s == i || c.nearest == i || c.nearest == j) {
            c.nearest = -1;
            c.nearestDistance = DBL_MAX;
            for (int t = 0; t < n; ++t) {
                if (t == s) continue;
                const double d = Distance(c, *fSubClusters[static_cast<std::size_t>(t)]);
                if (d < c.nearestDistance) {
                    c.nearestDistance = d;
                    c.nearest = t;
                }
            }
        } else if (c.nearest > j) {
            --c.nearest;
        }
    }
    // The merged sub-cluster may now be the nearest of others.
    for (int s = 0; s < n; ++s) {
        // Slot i has just been searched in full. The others kept a neighbour outside the pair, and
        // the merged centroid may have come closer than that.
        if (s == i) continue;
        SubCluster& c = *fSubClusters[static_cast<std::size_t>(s)];
        const double d = Distance(c, into);
        if (d < c.nearestDistance) {
            c.nearestDistance = d;
            c.nearest = i;
        }
    }
}

AkStatus ClusterModel::PreCluster(RecordIterator& records) {
    const AkStatus hooked = Enter("PreCluster", "");
    if (!hooked.IsOK()) return hooked;
    for (SubCluster* s : fSubClusters) delete s;
    fSubClusters.clear();
    ClearResults();
    fNRecords = 0;
    // Set again only after a complete read, so after an error below the clusterings answer
    // kNotPreClustered.
    fPreClustered = false;
    const int nVars = fVars.Size();
    while (records.HasMore()) {
        const Record* record = records.Next();
        if (record == nullptr) break;
        // Longer records are accepted and their extra values ignored.
        if (record->Size() < nVars) return ClusterStatus::Error(ClusterStatus::kBadRecord);
        SubCluster* s = new SubCluster();
        s->count = 1;
        s->sums.assign(static_cast<std::size_t>(nVars), 0.0);
        s->sumSquares.assign(static_cast<std::size_t>(nVars), 0.0);
        s->catCounts.resize(static_cast<std::size_t>(nVars));
        for (int i = 0; i < nVars; ++i) {
            const ClusterVar& v = fVars.GetVar(i);
            const double x = (*record)[i];
            const std::size_t k = static_cast<std::size_t>(i);
            if (v.GetLevel() == ClusterVar::Categorical) {
                s->catCounts[k].assign(static_cast<std::size_t>(v.GetNumCategories()), 0);
                // Category -1 (or any value outside 1 to n) is missing and counts nowhere.
                if (x >= 1.0 && x <= v.GetNumCategories()) ++s->catCounts[k][static_cast<std::size_t>(x) - 1];
            } else {
                s->sums[k] = x;
                s->sumSquares[k] = x * x;
            }
        }
        // The distances to the existing sub-clusters need this centroid.
        Centroid(*s, s->centroid);
        // The slot the new sub-cluster gets from push_back below; existing ones may already name
        // it as their nearest.
        const int index = static_cast<int>(fSubClusters.size());
        for (int t = 0; t < index; ++t) {
            SubCluster& other = *fSubClusters[static_cast<std::size_t>(t)];
            // One distance serves both sides: the new sub-cluster looks for its nearest, and each
            // existing one checks whether the new one is closer.
            const double d = Distance(*s, other);
            if (d < s->nearestDistance) {
                s->nearestDistance = d;
                s->nearest = t;
            }
            if (d < other.nearestDistance) {
                other.nearestDistance = d;
                other.nearest = index;
            }
        }
        fSubClusters.push_back(s);
        ++fNRecords;
        // One record adds one sub-cluster, so one merge restores the limit: with 1000 allowed, the
        // 1001st record triggers the first merge. Up to then each record keeps its own
        // sub-cluster, duplicates included.
        if (static_cast<int>(fSubClusters.size()) > fSettings.fMaxSubClusters) MergeClosest();
    }
    if (fNRecords == 0) return ClusterStatus::Error(ClusterStatus::kNoRecords);
    fPreClustered = true;
    return AkStatus();
}

// Expects k of at least 1 and at least one sub-cluster, which Cluster and AutoCluster ensure
// before calling.
AkStatus ClusterModel::RunKMeans(int k) {
    ClearResults();
    const int m = static_cast<int>(fSubClusters.size());
    if (k > m) k = m;
    // A new generator from the same seed for each run makes the result depend just on the
    // sub-clusters and k. AutoCluster relies on this when it repeats its best run.
    Generator generator(fSettings.fSeed);
    std::vector<double> weights(static_cast<std::size_t>(m));
    double total = 0.0;
    for (int s = 0; s < m; ++s) {
        // A sub-cluster of 40 records pulls a centre 40 times as strongly as a single record.
        weights[static_cast<std::size_t>(s)] = static_cast<double>(fSubClusters[static_cast<std::size_t>(s)]->count);
        total += weights[static_cast<std::size_t>(s)];
    }
    auto point = [&](int s) -> const std::vector<double>& { return fSubClusters[static_cast<std::size_t>(s)]->centroid; };
    auto distance = [&](const std::vector<double>& a, const std::vector<double>& b) {
        double d = 0.0;
        for (int i = 0; i < fWidth; ++i) {
            const double e = a[static_cast<std::size_t>(i)] - b[static_cast<std::size_t>(i)];
            d += e * e;
        }
        return d;
    };
    // k-means++ seeding: the first centre drawn by weight, each next one by weight x squared
    // distance to the nearest centre so far.
    std::vector<std::vector<double>> centres;
    std::vector<double> nearest(static_cast<std::size_t>(m), DBL_MAX);
    // Picks an index with a probability proportional to its mass. For the masses 2, 0, 3 and a sum
    // of 5, u = 1.9 picks 0 and u = 2.0 picks 2; the 0 in the middle cannot be hit because it does
    // not raise the cumulative sum.
    auto draw = [&](const std::vector<double>& mass, double sum) {
        const double u = generator.Uniform() * sum;
        double cumulative = 0.0;
        for (int s = 0; s < m; ++s) {
            cumulative += mass[static_cast<std::size_t>(s)];
            if (u < cumulative) return s;
        }
        // Reached when rounding leaves u at or above the final cumulative sum; takes the last
        // index that has any mass.
        for (int s = m - 1; s >= 0; --s)
            if (mass[static_cast<std::size_t>(s)] > 0.0) return s;
        return 0;
    };
    centres.push_back(point(draw(weights, total)));
    std::vector<double> mass(static_cast<std::size_t>(m));
    while (static_cast<int>(centres.size()) < k) {
        double sum = 0.0;
        for (int s = 0; s < m; ++s) {
            // Comparing with the newest centre is enough, since nearest already holds the minimum
            // over the earlier ones. A sub-cluster chosen as a centre gets distance 0 and so mass
            // 0, and is not drawn again.
            const double d = distance(point(s), centres.back());
            if (d < nearest[static_cast<std::size_t>(s)]) nearest[static_cast<std::size_t>(s)] = d;
            mass[static_cast<std::size_t>(s)] = weights[static_cast<std::size_t>(s)] * nearest[static_cast<std::size_t>(s)];
            sum += mass[static_cast<std::size_t>(s)];
        }
        if (!(sum > 0.0)) break;  // every sub-cluster sits on a centre: fewer clusters exist
        centres.push_back(point(draw(mass, sum)));
    }
    // Lloyd iterations until no assignment changes.
    std::vector<int> assignment(static_cast<std::size_t>(m), -1);
    for (int iteration = 0; iteration < fSettings.fMaxIterations; ++iteration) {
        bool changed = false;
        for (int s = 0; s < m; ++s) {
            int best = 0;
            double bestDistance = DBL_MAX;
            for (int c = 0; c < static_cast<int>(centres.size()); ++c) {
                const double d = distance(point(s), centres[static_cast<std::size_t>(c)]);
                if (d < bestDistance) {
                    bestDistance = d;
                    best = c;
                }
            }
            if (assignment[static_cast<std::size_t>(s)] != best) {
                assignment[static_cast<std::size_t>(s)] = best;
                changed = true;
            }
        }
        // Leaves before the centres are recomputed, because an unchanged assignment would give the
        // same centres again.
        if (!changed && iteration > 0) break;
        std::vector<std::vector<double>> sums(centres.size(), std::vector<double>(static_cast<std::size_t>(fWidth), 0.0));
        std::vector<double> counts(centres.size(), 0.0);
        for (int s = 0; s < m; ++s) {
            const std::size_t c = static_cast<std::size_t>(assignment[static_cast<std::size_t>(s)]);
            const double w = weights[static_cast<std::size_t>(s)];
            // Weighting the centroids by their record counts makes the new centre the mean over
            // the records and not over the sub-clusters.
            for (int i = 0; i < fWidth; ++i) sums[c][static_cast<std::size_t>(i)] += w * point(s)[static_cast<std::size_t>(i)];
            counts[c] += w;
        }
        for (std::size_t c = 0; c < centres.size(); ++c) {
            // A centre that lost all its sub-clusters stays where it was, which avoids a division
            // by 0 and lets it win some back in a later iteration.
            if (counts[c] <= 0.0) continue;
            for (int i = 0; i < fWidth; ++i) centres[c][static_cast<std::size_t>(i)] = sums[c][static_cast<std::size_t>(i)] / counts[c];
        }
    }
    // The result clusters: the sufficient statistics of their sub-clusters; empty ones dropped.
    std::vector<ClusterStats*> built(centres.size(), nullptr);
    for (int s = 0; s < m; ++s) {
        const std::size_t c = static_cast<std::size_t>(assignment[static_cast<std::size_t>(s)]);
        // Created on first use, so a centre without sub-clusters stays null and is skipped below.
        if (built[c] == nullptr) built[c] = new ClusterStats(0, fVars);
        ClusterStats& stats = *built[c];
        const SubCluster& sub = *fSubClusters[static_cast<std::size_t>(s)];
        stats.fCount += sub.count;
        for (std::size_t i = 0; i < sub.sums.size(); ++i) {
            // Adding the stored sums and not the centroids keeps the spread inside each
            // sub-cluster, so means and variances are those of the underlying records.
            stats.fSums[i] += sub.sums[i];
            stats.fSumSquares[i] += sub.sumSquares[i];
            for (std::size_t j = 0; j < sub.catCounts[i].size(); ++j) stats.fCatCounts[i][j] += sub.catCounts[i][j];
        }
    }
    for (ClusterStats* stats : built) {
        if (stats == nullptr) continue;
        // Numbers the clusters from 1 without gaps, even when an empty centre was dropped. From
        // here fResults owns them.
        stats->fId = static_cast<int>(fResults.size()) + 1;
        fResults.push_back(stats);
    }
    // Has to follow the filling of fResults, which ComputeBIC reads.
    fBIC = ComputeBIC();
    return AkStatus();
}

double ClusterModel::ComputeBIC() const {
    const double n = static_cast<double>(fNRecords);
    const int k = static_cast<int>(fResults.size());
    // The largest double, so that a model without clusters cannot win a comparison.
    if (k == 0 || n <= 0.0) return DBL_MAX;
    // Overall variances give the floor of the cluster variances.
    std::vector<double> floors(static_cast<std::size_t>(fVars.Size()), kVarianceFloor);
    for (int i = 0; i < fVars.Size(); ++i) {
        if (fVars.GetVar(i).GetLevel() == ClusterVar::Categorical) continue;
        double sum = 0.0, squares = 0.0;
        for (const ClusterStats* c : fResults) {
            // The clusters together hold all records, so their sums give the overall mean and
            // variance without another pass over the data.
            sum += c->fSums[static_cast<std::size_t>(i)];
            squares += c->fSumSquares[static_cast<std::size_t>(i)];
        }
        const double v = squares / n - (sum / n) * (sum / n);
        // An overall variance of 4 gives a floor of 4e-9; a constant variable keeps the absolute
        // floor.
        if (v * kVarianceFloorShare > kVarianceFloor) floors[static_cast<std::size_t>(i)] = v * kVarianceFloorShare;
    }
    double logLikelihood = 0.0;
    // The cluster shares add up to 1, so k - 1 of them are free. With 3 clusters, one continuous
    // variable and one of 4 categories the total becomes 2 + 3 * (2 + 3) = 17.
    double parameters = k - 1;
    for (const ClusterStats* c : fResults) {
        const double nj = static_cast<double>(c->fCount);
        logLikelihood += nj * std::log(nj / n);
        for (int i = 0; i < fVars.Size(); ++i) {
            const ClusterVar& v = fVars.GetVar(i);
            if (v.GetLevel() == ClusterVar::Categorical) {
                const std::vector<int>& counts = c->fCatCounts[static_cast<std::size_t>(i)];
                // Leaves out records whose category is missing, so the shares are taken over the
                // known ones. Categories with a count of 0 are skipped below, as log(0) is
                // infinite.
                double seen = 0.0;
                for (int x : counts) seen += x;
                for (int x : counts)
                    if (x > 0) logLikelihood += x * std::log(x / seen);
                parameters += v.GetNumCategories() - 1;
            } else {
                const double variance = std::max(c->GetVarianceOfContVar(i), floors[static_cast<std::size_t>(i)]);
                // The Gaussian log-likelihood at the cluster's own mean and variance: the squared
                // deviations divided by the variance add up to nj, which is where the + 1 comes
                // from.
                logLikelihood -= 0.5 * nj * (std::log(kTwoPi * variance) + 1.0);
                parameters += 2;
            }
        }
    }
    return -2.0 * logLikelihood + parameters * std::log(n);
}

AkStatus ClusterModel::Cluster(int k) {
    // Runs before the checks, so a test recorder also sees calls that are then refused.
    const AkStatus hooked = Enter("Cluster", "(" + std::to_string(k) + ")");
    if (!hooked.IsOK()) return hooked;
    if (!fPreClustered) return ClusterStatus::Error(ClusterStatus::kNotPreClustered);
    if (k < 1) return ClusterStatus::Error(ClusterStatus::kBadClusterCount);
    return RunKMeans(k);
}

AkStatus ClusterModel::AutoCluster(int lo, int hi) {
    const AkStatus hooked = Enter("AutoCluster", "(" + std::to_string(lo) + "," + std::to_string(hi) + ")");
    if (!hooked.IsOK()) return hooked;
    if (!fPreClustered) return ClusterStatus::Error(ClusterStatus::kNotPreClustered);
    if (lo < 1) lo = 1;
    // Tested after lo was raised to 1, so a range of 0 to 0 is refused.
    if (hi < lo) return ClusterStatus::Error(ClusterStatus::kBadClusterCount);
    const int m = static_cast<int>(fSubClusters.size());
    if (hi > m) hi = m;
    // More clusters than sub-clusters cannot be built. With 3 sub-clusters a range of 5 to 10
    // shrinks to the single candidate 3.
    if (lo > hi) lo = hi;
    int best = lo;
    double bestBIC = DBL_MAX;
    for (int k = lo; k <= hi; ++k) {
        // Each run deletes the clusters of the one before and overwrites fBIC, so only the best k
        // is remembered.
        RunKMeans(k);
        // Only a strictly smaller criterion wins: ties keep the fewer clusters.
        if (fBIC < bestBIC) {
            bestBIC = fBIC;
            best = k;
        }
    }
    // Builds the winner again, since the results now belong to the last k tried. The fixed seed
    // makes it the same clustering that won.
    return RunKMeans(best);
}

} // namespace AkCluster_820
