// Fits linear mixed models with two crossed random intercepts by restricted maximum likelihood
// through the component factory and prints the time of BuildModel (from the factory call to the
// built model with its output statistics and scoring pass), wall clock and processor, and the
// fit's peak memory growth.
//
// With --data-sets <dir>: lme4's InstEval, y ~ service + (1 | s) + (1 | d), in three sizes
// (insteval5k, insteval20k and insteval_full, each a CSV file with its build-settings document
// <name>.csv and <name>_reml.xml in the directory, read as a host reads them), beside lmer's
// figures on the same data (REML criterion, processor time of lmer alone and of lmer with
// lmerTest's Satterthwaite tests and summary, recorded with the data: R 4.2.2, lme4 1.1-31,
// lmerTest 3.1-3), and the fixed effects' standard errors and the Type III tests' Satterthwaite
// df beside lmer's and lmerTest's (ours from the expected information, lmerTest's from the
// deviance's Hessian). Each line gives our processor time over lmer's and over lmerTest's, and the
// goal set from those times: processor time under 5 s, 15 s and 30 s, peak memory growth under
// 400 MB at 20,000 rows and under 600 MB on the whole data set, the REML criterion lmer's to
// 1e-10 relative.
//
// Otherwise generated data shaped like a course-evaluation survey (students each rating a few of
// a pool of 1,128 lecturers, the records of a student together; y ~ 1 + (1 | student) +
// (1 | lecturer)) from an in-memory record source. The same data then go to
// lme4::lmer(y ~ 1 + (1 | s) + (1 | d), REML = TRUE) (tools/bench/glmm_crossed_reference.R,
// Debian r-base-core and r-cran-lme4), skipped with a message when Rscript is not installed; it
// prints both REML criteria, the estimates and lmer's time over ours.
//
// Usage: glmm_crossed_bench [records ...] [--repeat n] [--no-r] [--insteval]
//        glmm_crossed_bench --data-sets <dir> [name ...]
//        glmm_crossed_bench --designs <dir> [design number ...]
//        glmm_crossed_bench --fixed-factor [dir]
//        glmm_crossed_bench --generalized [dir]
// (default 5,000 records; several counts fit one after the other, to show the growth;
// --repeat n, default 1, fits n times on each side and reports the median time; --insteval fits
// the first records of lme4's InstEval instead, written by the R script; after --data-sets the
// names choose among insteval5k, insteval20k and insteval_full, default all three).
//
// With --designs <dir> (the shared repro directory, holding insteval/ and crossed2/): crossed
// designs beyond two random intercepts by REML, each beside lmer's criterion and processor time
// (tools/bench/glmm_crossed_designs.R): mlmRev's egsingle with a child's random slope on year
// (whole, its first 10, 20 and 30 schools, and declared nested in school), InstEval 5,000 and
// 20,000 by maximum likelihood, egsingle's two random intercepts by maximum likelihood, the
// child's block by other structures, a third effect (the pupil's sex) beside them, InstEval
// with the lecturer's block of two, and egsingle's slopes by maximum likelihood and on both
// effects (Designs lists them). The goal: processor time within 3 times lmer's, peak memory growth under 200 MB, the criterion
// lmer's to 1e-10 relative. Numbers after the directory choose designs (1 the first). Each
// design prints the codes of the fit's warnings too.
// With --fixed-factor [dir]: InstEval 5,000 with dept's 14 levels in the fixed part,
// y ~ service + dept + (1 | s) + (1 | d) by REML (bench/data/insteval_dept unless dir is given),
// our processor time over lmer's recorded one.
// With --generalized [dir]: lme4's VerbAgg, r2 ~ Anger + Gender + btype + situ + (1 | id) +
// (1 | item), a crossed binomial target by PQL with the scale fixed at 1 (bench/data/verbagg
// unless dir is given), our processor time over glmer's recorded one (nAGQ = 0), the estimates
// beside the dense road's and an outside PQL's (tools/bench/glmm_crossed_generalized.R).

#include "glmmfit/estimation/GLMMAccumStats.h"
#include "glmmfit/estimation/GLMMAlgorithm.h"
#include "glmmfit/estimation/GLMMDataHandler.h"
#include "glmmfit/estimation/GLMMFactory.h"
#include "glmmfit/estimation/GLMMInference.h"
#include "glmmfit/estimation/GLMMModelBuilder.h"
#include "glmmfit/settings/GLMMConst.h"
#include "glmmfit/settings/GLMMRandomSpec.h"
#include "glmmfit/settings/GLMMSettings.h"
#include "glmmfit/settings/GLMMSettingsGenerator.h"
#include "lsqcore/AkModelEffect.h"
#include "statbase/core/AkMV.h"
#include "statbase/core/AkStatus.h"
#include "statbase/variables/AkVarList.h"
#include "statbase/variables/IAkEncoder.h"

#include "BenchPeers.h"
#include "BuildSettingsDocument.h"
#include "VarListCsvRecords.h"
#include "VectorRecordSource.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <limits>
#include <memory>
#include <random>
#include <string>
#include <vector>

using namespace AkGLMM_800;
using namespace akbench;

namespace {

constexpr long kDefaultRecords = 5000;
constexpr int kLecturers = 1128;
// Record layout: 0 y, 1 the student's number, 2 the lecturer's number.
constexpr int kY = 0;
constexpr int kStudent = 1;
constexpr int kLecturer = 2;

// Students one after the other, each with 1 + Poisson(23.7) ratings of lecturers drawn with
// log-normal popularity (a few lecturers are rated by hundreds, most by a few dozen); the rating
// is 3.2 + the student's effect (sd 0.33) + the lecturer's (sd 0.52) + noise (sd 1.18), rounded
// and clipped to 1 .. 5. The first n records are the same whatever the count.
std::vector<std::vector<double>> Generate(long records, long& students, long& lecturersSeen) {
    std::mt19937_64 rng(20261231);
    std::normal_distribution<double> normal(0.0, 1.0);
    std::poisson_distribution<int> ratings(23.7);
    std::vector<double> popularity(kLecturers), lecturerEffect(kLecturers);
    for (int j = 0; j < kLecturers; ++j) {
        popularity[static_cast<std::size_t>(j)] = std::exp(1.2 * normal(rng));
        lecturerEffect[static_cast<std::size_t>(j)] = 0.52 * normal(rng);
    }
    std::discrete_distribution<int> lecturer(popularity.begin(), popularity.end());
    std::vector<char> seen(kLecturers, 0);
    std::vector<std::vector<double>> rows;
    rows.reserve(static_cast<std::size_t>(records));
    students = 0;
    lecturersSeen = 0;
    while (static_cast<long>(rows.size()) < records) {
        const double studentEffect = 0.33 * normal(rng);
        const int count = 1 + ratings(rng);
        for (int k = 0; k < count && static_cast<long>(rows.size()) < records; ++k) {
            const int d = lecturer(rng);
            if (seen[static_cast<std::size_t>(d)] == 0) {
                seen[static_cast<std::size_t>(d)] = 1;
                ++lecturersSeen;
            }
            const double y = std::clamp(std::round(3.2 + studentEffect + lecturerEffect[static_cast<std::size_t>(d)] +
                                                   1.18 * normal(rng)),
                                        1.0, 5.0);
            rows.push_back({y, static_cast<double>(students), static_cast<double>(d)});
        }
        ++students;
    }
    return rows;
}

// The first records of lme4's InstEval (y, s, d), written by the R script into a temporary file;
// empty when R or the package cannot give them.
std::vector<std::vector<double>> InstEval(long records, long& students, long& lecturers) {
    std::vector<std::vector<double>> rows;
    const std::string rscript = FindOnPath("Rscript");
    if (rscript.empty()) return rows;
    const TempDataFile file({}, "ak_insteval_");
    PeerValues ignored;
    if (!file.Ok() ||
        !RunPeer({rscript, std::string(AK_SOURCE_DIR) + "/tools/bench/glmm_crossed_reference.R", "--write-insteval",
                  file.Path(), std::to_string(records)},
                 ignored))
        return rows;
    FILE* f = std::fopen(file.Path().c_str(), "rb");
    if (f == nullptr) return rows;
    double v[3];
    students = 0;
    lecturers = 0;
    while (std::fread(v, sizeof(double), 3, f) == 3) {
        rows.push_back({v[0], v[1], v[2]});
        students = std::max(students, static_cast<long>(v[1]) + 1);
        lecturers = std::max(lecturers, static_cast<long>(v[2]) + 1);
    }
    std::fclose(f);
    return rows;
}

// y ~ 1, (1 | student) and (1 | lecturer), REML.
GLMMSettings Settings() {
    GLMMSettings s;
    s.SetInterceptUse(true);
    s.SetThetaEstType(GLMMConst_800::THETA_REPL);
    s.SetMemCacheKB(GLMMDataHandler::kSuggestedRecordCacheKB);
    bool ok = s.SetDependent(kY);
    for (int subject : {kStudent, kLecturer}) {
        GLMMRandomSpec block;
        block.AddEffect(ReVero_820::AkModelEffect());
        block.AddSubjectVar(subject);
        block.SetCovarianceType(GLMMConst_800::COVAR_VC);
        ok = s.AddRandomSpec(block) && ok;
    }
    if (!ok) {
        std::fprintf(stderr, "the settings refused the model\n");
        std::exit(1);
    }
    return s;
}

AkXML_820::AkVarList Variables(long students, long lecturers) {
    AkXML_820::AkVarList vars;
    vars.AddContVar("y", "y", AkXML_820::IAkVariable::InputRole);
    vars.AddCatVar("s", "s", static_cast<int>(students), AkXML_820::IAkVariable::NumericCategoricalLevel,
                   AkXML_820::IAkVariable::InputRole);
    vars.AddCatVar("d", "d", static_cast<int>(lecturers), AkXML_820::IAkVariable::NumericCategoricalLevel,
                   AkXML_820::IAkVariable::InputRole);
    return vars;
}

struct OurFit {
    double seconds = 0.0;
    double cpuSeconds = 0.0;
    double peakMB = -1.0;
    int passes = 0;
    double objective = NAN;
    std::vector<double> beta;
    std::vector<double> theta;
    std::vector<double> stdErrors;  // of the fixed effects, missing for a redundant one
    std::vector<double> dfs;        // the Type III tests' denominator degrees of freedom
    std::vector<long> warnings;     // the codes of the fit's warnings
};

// One fit as a host makes it: the component from the factory on copies of the settings and the
// variables, then BuildModel over the source, timed from the factory call to the built model.
OurFit Fit(const GLMMSettings& settings, const AkXML_820::AkVarList& vars, aktest::VectorRecordSource& source) {
    GLMMSettings settingsCopy = settings;
    AkXML_820::AkVarList varsCopy = vars;
    OurFit out;
    source.NewPass();
    const int passesBefore = source.PassCount();
    PeakMemoryProbe memory;
    memory.Start();
    const double cpuStart = CpuSeconds();
    const auto start = std::chrono::steady_clock::now();
    GLMMFactory factory;
    std::unique_ptr<AkCommon_820::IAkAlgorithm> algorithm(factory.CreateAkAlgorithm(settingsCopy, varsCopy));
    if (!algorithm) {
        std::fprintf(stderr, "the factory refused the settings (%ld)\n", factory.GetStatus().GetErrorCode());
        std::exit(1);
    }
    const AkCommon_820::AkStatus status = algorithm->BuildModel(source, nullptr);
    out.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    out.cpuSeconds = CpuSeconds() - cpuStart;
    out.peakMB = memory.GrowthMB();
    const auto* component = dynamic_cast<const GLMMAlgorithm*>(algorithm.get());
    const GLMMModelBuilder* builder = component != nullptr ? component->GetModelBuilder() : nullptr;
    if (status.IsError() || !algorithm->IsModelBuilt() || builder == nullptr) {
        std::fprintf(stderr, "the fit failed (%ld)\n", status.GetErrorCode());
        std::exit(1);
    }
    out.passes = source.PassCount() - passesBefore;
    for (const AkCommon_820::AkStatus& warning : algorithm->GetWarnings()) out.warnings.push_back(warning.GetErrorCode());
    out.objective = builder->GetAccumStats()->GetObjective();
    out.beta = builder->GetBeta();
    out.theta = builder->GetTheta();
    if (const GLMMInference* inference = builder->GetInference()) {
        for (const ReVero_820::AkRegrParameterStats& stats : inference->GetBetaParamStats())
            out.stdErrors.push_back(stats.redundant ? NAN : stats.stdError);
        // The denominator df of the Type III test of each effect, the intercept first.
        if (const ReVero_820::AkModelTestStats* tests = inference->GetTypeIIITestStats()) {
            for (int i = 0; i < tests->GetNTests(); ++i) {
                const ReVero_820::AkTestStats* test = tests->GetTestStats(i);
                out.dfs.push_back(test != nullptr ? test->GetDF2() : NAN);
            }
        }
    }
    return out;
}

void PrintNumbers(const char* label, const std::vector<double>& v) {
    std::printf("  %-28s", label);
    for (double x : v) std::printf(" %.17g", x);
    std::printf("\n");
}

std::vector<double> PeerNumbers(const PeerValues& values, const char* key) {
    std::vector<double> out;
    const auto it = values.find(key);
    if (it == values.end()) return out;
    const char* at = it->second.c_str();
    char* end = nullptr;
    for (double v = std::strtod(at, &end); end != at; v = std::strtod(at, &end)) {
        out.push_back(v);
        at = end;
    }
    return out;
}

double LargestRelativeDifference(const std::vector<double>& a, const std::vector<double>& b) {
    double d = 0.0;
    for (std::size_t k = 0; k < a.size() && k < b.size(); ++k) d = std::max(d, std::fabs(a[k] - b[k]) / std::fabs(a[k]));
    return d;
}

void RunOne(long records, int repeats, bool withR, bool instEval) {
    long students = 0, lecturers = 0;
    aktest::VectorRecordSource source(instEval ? InstEval(records, students, lecturers)
                                               : Generate(records, students, lecturers));
    if (source.Rows().empty()) {
        std::printf("InstEval: not available (install r-base-core and r-cran-lme4)\n");
        return;
    }
    records = static_cast<long>(source.Rows().size());
    std::printf("glmm_crossed_bench: %ld records%s, %ld students, %ld lecturers; y ~ 1 + (1 | s) + (1 | d), REML\n",
                records, instEval ? " of InstEval" : "", students, lecturers);
    const GLMMSettings settings = Settings();
    const AkXML_820::AkVarList vars = Variables(students, instEval ? lecturers : kLecturers);
    std::vector<OurFit> fits;
    for (int r = 0; r < repeats; ++r) fits.push_back(Fit(settings, vars, source));
    std::sort(fits.begin(), fits.end(), [](const OurFit& a, const OurFit& b) { return a.seconds < b.seconds; });
    const OurFit& ours = fits[fits.size() / 2];
    std::printf("ours (GLMMFactory, GLMMAlgorithm::BuildModel; median of %d):\n", repeats);
    std::printf("  %-28s %.3f s, processor %.3f s (%d passes over the records)\n", "seconds:", ours.seconds,
                ours.cpuSeconds, ours.passes);
    std::printf("  %-28s %.1f MB\n", "peak memory growth:", ours.peakMB);
    std::printf("  %-28s %.17g\n", "REML criterion:", ours.objective);
    PrintNumbers("fixed effects:", ours.beta);
    PrintNumbers("covariance parameters:", ours.theta);

    if (!withR) {
        std::printf("R: skipped (--no-r)\n");
        return;
    }
    const std::string rscript = FindOnPath("Rscript");
    if (rscript.empty()) {
        std::printf("R: skipped (Rscript is not on the path; install r-base-core and r-cran-lme4)\n");
        return;
    }
    PeerValues r;
    {
        const TempDataFile data(source.Rows(), "ak_glmmcrossed_");
        if (!data.Ok()) std::exit(1);
        std::printf("R (%s tools/bench/glmm_crossed_reference.R, median of %d):\n", rscript.c_str(), repeats);
        RunPeer({rscript, std::string(AK_SOURCE_DIR) + "/tools/bench/glmm_crossed_reference.R", data.Path(),
                 std::to_string(records), std::to_string(repeats)},
                r);
    }
    const double rCriterion = PeerNumber(r, "lmer REML criterion");
    if (!std::isnan(rCriterion))
        std::printf("REML criterion: ours %.10f, lmer %.10f (lmer - ours %+.3g)\n", ours.objective, rCriterion,
                    rCriterion - ours.objective);
    const std::vector<double> rBeta = PeerNumbers(r, "lmer fixed effects");
    const std::vector<double> rTheta = PeerNumbers(r, "lmer covariance parameters");
    if (rBeta.size() == ours.beta.size() && rTheta.size() == ours.theta.size())
        std::printf("largest relative difference from lmer: fixed effects %.2g, covariance parameters %.2g\n",
                    LargestRelativeDifference(rBeta, ours.beta), LargestRelativeDifference(rTheta, ours.theta));
    std::printf("lmer time / our time (\"-\": lmer skipped or failed):\n");
    PrintRatio("lmer", PeerSeconds(r, "lmer seconds"), "BuildModel", ours.seconds, 0.0);
    PrintRatio("lmer processor", PeerSeconds(r, "lmer processor seconds"), "BuildModel processor", ours.cpuSeconds,
               0.0);
}

// ---- lme4's InstEval from a directory of CSV files and their build-settings documents ----

// One data set: its file stem and lmer's figures on it, with the goal set from them (processor
// seconds; peak memory growth in MB, 0 for none).
struct DataSet {
    const char* stem;
    double lmerCriterion;
    double lmerInterceptSE;  // the intercept's standard error (service = 1 the reference)
    double lmerServiceSE;    // service = 0's
    double lmerTestServiceDF;  // lmerTest's Satterthwaite df of service
    double lmerSeconds;
    double lmerTestSeconds;
    double goalSeconds;
    double goalMB;
};

constexpr DataSet kDataSets[] = {
    {"insteval5k", 16651.546940515484, 0.037994247315, 0.042930720808, 3293.504, 0.28, 0.55, 5.0, 0.0},
    {"insteval20k", 65898.133382625383, 0.026181705179, 0.023834303983, 13057.42, 1.84, 4.03, 15.0, 400.0},
    {"insteval_full", 237743.58311611551, 0.020425106883, 0.013271118858, 54302.49, 7.17, 17.6, 30.0, 600.0},
};

// The REML criterion is lmer's to this relative distance.
constexpr double kCriterionTolerance = 1e-10;

// The records of a CSV file and the settings of a build-settings document read as a host reads
// it, the records kept where keepField (when named) is below keepBelow; false, with a message,
// when either is refused.
bool SettingsAndRecords(const settingsdocument::SettingsDocument& doc, const std::string& csv, const char* stem,
                        const char* keepField, double keepBelow, GLMMSettings& settings, AkXML_820::AkVarList& vars,
                        std::vector<std::vector<double>>& rows) {
    GLMMSettingsGenerator generator(doc.settings);
    std::string error;
    if (generator.ParseRequiredVars(doc.vars).IsError() || !varlistcsv::ReadRecords(csv, doc.vars, rows, error)) {
        std::printf("%s: %s\n", stem, error.empty() ? "the settings generator refused the document" : error.c_str());
        return false;
    }
    if (keepField != nullptr && *keepField != '\0') {
        const int field = doc.vars.FindVariable(keepField);
        if (field < 0) {
            std::printf("%s: no field %s\n", stem, keepField);
            return false;
        }
        rows.erase(std::remove_if(rows.begin(), rows.end(),
                                  [&](const std::vector<double>& row) {
                                      return !(row[static_cast<std::size_t>(field)] < keepBelow);
                                  }),
                   rows.end());
    }
    vars = AkXML_820::AkVarList(doc.vars);
    vars.SetUnWeightedCount(static_cast<double>(rows.size()));
    if (generator.GenerateGLMMSettings(vars).IsError()) {
        std::printf("%s: the settings generator refused the document\n", stem);
        return false;
    }
    settings = generator.GetGLMMSettings();
    return true;
}

// The same with the build-settings document read from its file.
bool ReadDocumentAndRecords(const std::string& csv, const std::string& xml, const char* stem, GLMMSettings& settings,
                            AkXML_820::AkVarList& vars, std::vector<std::vector<double>>& rows) {
    settingsdocument::SettingsDocument doc = settingsdocument::ReadSettingsDocumentFile(xml);
    if (!doc.errors.empty()) {
        std::printf("%s: %s\n", xml.c_str(), doc.errors.front().c_str());
        return false;
    }
    return SettingsAndRecords(doc, csv, stem, nullptr, 0.0, settings, vars, rows);
}

void RunDataSet(const std::string& dir, const DataSet& set) {
    GLMMSettings settings;
    AkXML_820::AkVarList vars;
    std::vector<std::vector<double>> rows;
    if (!ReadDocumentAndRecords(dir + "/" + set.stem + ".csv", dir + "/" + set.stem + "_reml.xml", set.stem, settings,
                                vars, rows))
        return;
    aktest::VectorRecordSource source(std::move(rows));
    std::printf("glmm_crossed_bench: %s, %zu records; %s\n", set.stem, source.Rows().size(),
                "y ~ service + (1 | s) + (1 | d), REML (its build-settings document)");
    const OurFit ours = Fit(settings, vars, source);
    const double relative = std::fabs(ours.objective - set.lmerCriterion) / std::fabs(set.lmerCriterion);
    std::printf("  %-28s %.3f s, processor %.3f s (%d passes over the records)\n", "ours:", ours.seconds,
                ours.cpuSeconds, ours.passes);
    std::printf("  %-28s %.1f MB\n", "peak memory growth:", ours.peakMB);
    std::printf("  %-28s ours %.17g, lmer %.17g, relative difference %.2g (goal <= %.0e: %s)\n",
                "REML criterion:", ours.objective, set.lmerCriterion, relative, kCriterionTolerance,
                relative <= kCriterionTolerance ? "met" : "missed");
    PrintNumbers("fixed effects:", ours.beta);
    PrintNumbers("covariance parameters:", ours.theta);
    PrintNumbers("fixed-effect standard errors:", ours.stdErrors);
    std::printf("  %-28s %.12g %.12g\n", "lmer's standard errors:", set.lmerInterceptSE, set.lmerServiceSE);
    // Ours from the expected information, lmerTest's from the Hessian of the deviance.
    PrintNumbers("Satterthwaite df (Type III):", ours.dfs);
    std::printf("  %-28s %.7g (service; from the deviance's Hessian, ours from the expected information)\n",
                "lmerTest's df:", set.lmerTestServiceDF);
    std::printf("  %-28s lmer %.2f s, lmer with lmerTest %.2f s (recorded with the data)\n", "lmer processor time:",
                set.lmerSeconds, set.lmerTestSeconds);
    std::printf("  %-28s %.1fx lmer, %.1fx lmer with lmerTest\n", "our processor time is:", ours.cpuSeconds / set.lmerSeconds,
                ours.cpuSeconds / set.lmerTestSeconds);
    std::printf("  %-28s processor time under %.0f s: %s", "goal:", set.goalSeconds,
                ours.cpuSeconds < set.goalSeconds ? "met" : "missed");
    if (set.goalMB > 0.0)
        std::printf("; peak memory growth under %.0f MB: %s", set.goalMB, ours.peakMB < set.goalMB ? "met" : "missed");
    std::printf("\n");
}

// ---- The crossed designs off the two intercepts' road: random slopes, maximum likelihood ----

// A design: the data and build-settings document under the shared repro directory, the
// document's text changed by the edits (each text replaced once, where it stands), the records
// kept to those whose keepField is below keepBelow (all with an empty field), and lmer's
// criterion and processor time of one fit on it (tools/bench/glmm_crossed_designs.R). The goal:
// processor time within 3 times lmer's, peak memory growth under 200 MB, the criterion lmer's
// to 1e-10 relative (on the subsets of egsingle lmer's criterion at a tight optimizer tolerance,
// where its default one stops up to 1e-10 above the optimum).
struct DesignEdit {
    const char* from;
    const char* to;
};

struct Design {
    const char* label;
    const char* csv;
    const char* xml;
    std::vector<DesignEdit> edits;
    const char* keepField;
    double keepBelow;
    double lmerCriterion;
    double lmerSeconds;
};

constexpr double kDesignTimeGoal = 3.0;
constexpr double kDesignMemoryGoalMB = 200.0;

const char* const kChildSubject =
    "<Parameter name=\"Fields\" type=\"fieldName\"><ListValue><Value value=\"childid\"/></ListValue></Parameter>\n"
    "              <Parameter name=\"NestingLevels\" type=\"integer\"><ListValue><Value value=\"0\"/></ListValue></Parameter>";
const char* const kChildInSchoolSubject =
    "<Parameter name=\"Fields\" type=\"fieldName\"><ListValue><Value value=\"schoolid\"/><Value value=\"childid\"/></ListValue></Parameter>\n"
    "              <Parameter name=\"NestingLevels\" type=\"integer\"><ListValue><Value value=\"0\"/><Value value=\"0\"/></ListValue></Parameter>";
const char* const kChildSlope =
    "            <ComplexParameter name=\"EffectList\" isList=\"true\">\n"
    "              <ComplexParameter name=\"RandomEffect\">\n"
    "                <Parameter name=\"Fields\" type=\"fieldName\"><ListValue><Value value=\"year\"/></ListValue></Parameter>\n"
    "                <Parameter name=\"NestingLevels\" type=\"integer\"><ListValue><Value value=\"0\"/></ListValue></Parameter>\n"
    "              </ComplexParameter>\n"
    "            </ComplexParameter>\n";
const char* const kSizeTerms =
    "          <ComplexParameter name=\"FixedEffect\">\n"
    "            <Parameter name=\"Fields\" type=\"fieldName\"><ListValue><Value value=\"size\"/></ListValue></Parameter>\n"
    "            <Parameter name=\"NestingLevels\" type=\"integer\"><ListValue><Value value=\"0\"/></ListValue></Parameter>\n"
    "          </ComplexParameter>\n"
    "          <ComplexParameter name=\"FixedEffect\">\n"
    "            <Parameter name=\"Fields\" type=\"fieldName\"><ListValue><Value value=\"year\"/><Value value=\"size\"/></ListValue></Parameter>\n"
    "            <Parameter name=\"NestingLevels\" type=\"integer\"><ListValue><Value value=\"0\"/><Value value=\"0\"/></ListValue></Parameter>\n"
    "          </ComplexParameter>\n";
// A third random intercept, of the pupil's sex (female, two levels), whose variance the fit
// leaves at 0 (lmer's singular fit): the field into the dictionary, its random block beside the
// others.
const DesignEdit kFemaleField = {"<DataDictionary numberOfFields=\"5\">",
                                 "<DataDictionary numberOfFields=\"6\">\n    <DataField name=\"female\" "
                                 "optype=\"categorical\" dataType=\"integer\"><Value value=\"0\"/>"
                                 "<Value value=\"1\"/></DataField>"};
const DesignEdit kFemaleIntercept = {
    "        </ComplexParameter>\n        <ComplexParameter name=\"EstimateMethod\">",
    "          <ComplexParameter name=\"RandomSpec\">\n"
    "            <Parameter name=\"Intercept\" value=\"true\" type=\"boolean\"/>\n"
    "            <ComplexParameter name=\"SubjectSpec\">\n"
    "              <Parameter name=\"Fields\" type=\"fieldName\"><ListValue><Value value=\"female\"/></ListValue></Parameter>\n"
    "              <Parameter name=\"NestingLevels\" type=\"integer\"><ListValue><Value value=\"0\"/></ListValue></Parameter>\n"
    "            </ComplexParameter>\n"
    "            <Parameter name=\"CovarianceType\" value=\"VC\" type=\"enum\"/>\n"
    "          </ComplexParameter>\n"
    "        </ComplexParameter>\n        <ComplexParameter name=\"EstimateMethod\">"};
// The pupil's sex with an intercept and a slope of year, an unstructured block of two, beside
// the child's and the school's (after kFemaleIntercept): lmer ends with the whole block at 0.
const char* const kFemaleBlockEnd =
    "            <Parameter name=\"CovarianceType\" value=\"VC\" type=\"enum\"/>\n"
    "          </ComplexParameter>\n        </ComplexParameter>\n        <ComplexParameter name=\"EstimateMethod\">";
const std::string kFemaleSlopeBlockEnd =
    std::string(kChildSlope) +
    "            <Parameter name=\"CovarianceType\" value=\"UN\" type=\"enum\"/>\n"
    "          </ComplexParameter>\n        </ComplexParameter>\n        <ComplexParameter name=\"EstimateMethod\">";
const DesignEdit kFemaleSlope = {kFemaleBlockEnd, kFemaleSlopeBlockEnd.c_str()};
// The lecturer's intercept and service effect, an unstructured block of two in the indicators of
// service (lmer's (service | d), the same model): a block of two on the effect of fewer levels.
const DesignEdit kLecturerServiceBlock = {
    "            <Parameter name=\"Intercept\" value=\"true\" type=\"boolean\"/>\n"
    "            <ComplexParameter name=\"SubjectSpec\">\n"
    "              <Parameter name=\"Fields\" type=\"fieldName\"><ListValue><Value value=\"d\"/></ListValue></Parameter>\n"
    "              <Parameter name=\"NestingLevels\" type=\"integer\"><ListValue><Value value=\"0\"/></ListValue></Parameter>\n"
    "            </ComplexParameter>\n"
    "            <Parameter name=\"CovarianceType\" value=\"VC\" type=\"enum\"/>",
    "            <Parameter name=\"Intercept\" value=\"false\" type=\"boolean\"/>\n"
    "            <ComplexParameter name=\"SubjectSpec\">\n"
    "              <Parameter name=\"Fields\" type=\"fieldName\"><ListValue><Value value=\"d\"/></ListValue></Parameter>\n"
    "              <Parameter name=\"NestingLevels\" type=\"integer\"><ListValue><Value value=\"0\"/></ListValue></Parameter>\n"
    "            </ComplexParameter>\n"
    "            <ComplexParameter name=\"EffectList\" isList=\"true\">\n"
    "              <ComplexParameter name=\"RandomEffect\">\n"
    "                <Parameter name=\"Fields\" type=\"fieldName\"><ListValue><Value value=\"service\"/></ListValue></Parameter>\n"
    "                <Parameter name=\"NestingLevels\" type=\"integer\"><ListValue><Value value=\"0\"/></ListValue></Parameter>\n"
    "              </ComplexParameter>\n"
    "            </ComplexParameter>\n"
    "            <Parameter name=\"CovarianceType\" value=\"UN\" type=\"enum\"/>"};
// The school's intercept and slope of year, an unstructured block of two (the child's likewise).
const DesignEdit kSchoolSlope = {
    "            </ComplexParameter>\n            <Parameter name=\"CovarianceType\" value=\"VC\" type=\"enum\"/>\n          </ComplexParameter>\n        </ComplexParameter>\n        <ComplexParameter name=\"EstimateMethod\">",
    "            </ComplexParameter>\n"
    "            <ComplexParameter name=\"EffectList\" isList=\"true\">\n"
    "              <ComplexParameter name=\"RandomEffect\">\n"
    "                <Parameter name=\"Fields\" type=\"fieldName\"><ListValue><Value value=\"year\"/></ListValue></Parameter>\n"
    "                <Parameter name=\"NestingLevels\" type=\"integer\"><ListValue><Value value=\"0\"/></ListValue></Parameter>\n"
    "              </ComplexParameter>\n"
    "            </ComplexParameter>\n"
    "            <Parameter name=\"CovarianceType\" value=\"UN\" type=\"enum\"/>\n          </ComplexParameter>\n        </ComplexParameter>\n        <ComplexParameter name=\"EstimateMethod\">"};
const DesignEdit kChildUncorrelated = {"name=\"CovarianceType\" value=\"UN\"", "name=\"CovarianceType\" value=\"DIAG\""};
const DesignEdit kChildByCorrelation = {"name=\"CovarianceType\" value=\"UN\"", "name=\"CovarianceType\" value=\"UNR\""};
const DesignEdit kChildByHeterogeneousSymmetry = {"name=\"CovarianceType\" value=\"UN\"",
                                                  "name=\"CovarianceType\" value=\"CSH\""};
const DesignEdit kToMaximumLikelihood = {"name=\"ObjectiveFunMethod\" value=\"REPL\"", "name=\"ObjectiveFunMethod\" value=\"PL\""};

const std::vector<Design>& Designs() {
    static const std::vector<Design> designs = {
        {"egsingle, math ~ year * size + (year | childid) + (1 | schoolid), REML", "crossed2/egsingle.csv",
         "crossed2/egsingle_reml.xml", {}, "", 0.0, 16542.855162525546, 0.31},
        {"egsingle, the first 10 schools", "crossed2/egsingle.csv", "crossed2/egsingle_reml.xml", {}, "schoolid", 10.0,
         2965.8936366009307, 0.08},
        {"egsingle, the first 20 schools", "crossed2/egsingle.csv", "crossed2/egsingle_reml.xml", {}, "schoolid", 20.0,
         5369.4295538624674, 0.12},
        {"egsingle, the first 30 schools", "crossed2/egsingle.csv", "crossed2/egsingle_reml.xml", {}, "schoolid", 30.0,
         8172.1102045732723, 0.18},
        {"egsingle, declared nested: (year | schoolid:childid)", "crossed2/egsingle.csv", "crossed2/egsingle_reml.xml",
         {{kChildSubject, kChildInSchoolSubject}}, "", 0.0, 16542.855162525546, 0.31},
        {"InstEval 5,000, y ~ service + (1 | s) + (1 | d), ML", "insteval/insteval5k.csv", "crossed2/insteval5k_ml.xml",
         {}, "", 0.0, 16641.691631708789, 0.28},
        {"InstEval 20,000, the same, ML", "insteval/insteval20k.csv", "insteval/insteval20k_reml.xml",
         {kToMaximumLikelihood}, "", 0.0, 65886.607643200608, 2.5},
        {"egsingle, math ~ year + (1 | childid) + (1 | schoolid), ML", "crossed2/egsingle.csv",
         "crossed2/egsingle_reml.xml", {{kSizeTerms, ""}, {kChildSlope, ""}, kToMaximumLikelihood}, "", 0.0,
         16747.043099065697, 0.14},
        // The child's block of two by standard deviations and a correlation, or by heterogeneous
        // compound symmetry: other parameters of the unstructured block's model, so lmer's
        // criterion is the unstructured one's.
        {"egsingle, the child's block by standard deviations and a correlation (UNR)", "crossed2/egsingle.csv",
         "crossed2/egsingle_reml.xml", {kChildByCorrelation}, "", 0.0, 16542.855162525546, 0.31},
        {"egsingle, the child's block by heterogeneous compound symmetry (CSH)", "crossed2/egsingle.csv",
         "crossed2/egsingle_reml.xml", {kChildByHeterogeneousSymmetry}, "", 0.0, 16542.855162525546, 0.31},
        {"egsingle, the child's intercept and slope uncorrelated, (year || childid) (DIAG)", "crossed2/egsingle.csv",
         "crossed2/egsingle_reml.xml", {kChildUncorrelated}, "", 0.0, 16625.556087657016, 0.15},
        {"egsingle with (1 | female), whose variance ends at 0 (a singular fit)", "crossed2/egsingle.csv",
         "crossed2/egsingle_reml.xml", {kFemaleField, kFemaleIntercept}, "", 0.0, 16542.855162568045, 0.33},
        {"egsingle with (1 + year | female), lmer's block of two at 0 (a singular fit)", "crossed2/egsingle.csv",
         "crossed2/egsingle_reml.xml", {kFemaleField, kFemaleIntercept, kFemaleSlope}, "", 0.0, 16542.855162526077, 1.13},
        {"InstEval 5,000, y ~ service + (1 | s) + (service | d), REML", "insteval/insteval5k.csv",
         "insteval/insteval5k_reml.xml", {kLecturerServiceBlock}, "", 0.0, 16642.182961089431, 1.29},
        {"InstEval 20,000, the same, REML", "insteval/insteval20k.csv", "insteval/insteval20k_reml.xml",
         {kLecturerServiceBlock}, "", 0.0, 65834.034305592722, 13.6},
        {"egsingle, (year | childid) + (1 | schoolid), ML", "crossed2/egsingle.csv", "crossed2/egsingle_reml.xml",
         {kToMaximumLikelihood}, "", 0.0, 16495.377348513859, 0.18},
        {"egsingle, (year | childid) + (year | schoolid), REML", "crossed2/egsingle.csv", "crossed2/egsingle_reml.xml",
         {kSchoolSlope}, "", 0.0, 16366.470802366366, 0.35},
        {"InstEval, all 73,421 records, y ~ service + (1 | s) + (service | d), REML", "insteval/insteval_full.csv",
         "insteval/insteval_full_reml.xml", {kLecturerServiceBlock}, "", 0.0, 237342.30278574745, 49.4},
    };
    return designs;
}

bool ReadText(const std::string& path, std::string& text) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return true;
}

// The design's build-settings document with its edits, in a temporary file (mkstemp) read as a
// host reads a document; false when an edit's text is not in the document.
bool ReadDesignDocument(const std::string& path, const std::vector<DesignEdit>& edits,
                        settingsdocument::SettingsDocument& doc) {
    std::string text;
    if (!ReadText(path, text)) return false;
    for (const DesignEdit& edit : edits) {
        const std::size_t at = text.find(edit.from);
        if (at == std::string::npos) return false;
        text.replace(at, std::strlen(edit.from), edit.to);
    }
    const char* dir = std::getenv("TMPDIR");
    std::string name = std::string(dir != nullptr && *dir != '\0' ? dir : "/tmp") + "/glmm_design_XXXXXX";
    const int fd = mkstemp(name.data());
    if (fd < 0) return false;
    FILE* out = fdopen(fd, "wb");
    const bool written = out != nullptr && std::fwrite(text.data(), 1, text.size(), out) == text.size();
    if (out != nullptr) std::fclose(out);
    if (written) doc = settingsdocument::ReadSettingsDocumentFile(name);
    std::remove(name.c_str());
    return written;
}

void RunDesign(const std::string& repro, const Design& design) {
    settingsdocument::SettingsDocument doc;
    const std::string xml = repro + "/" + design.xml;
    if (!ReadDesignDocument(xml, design.edits, doc) || !doc.errors.empty()) {
        std::printf("%s: %s\n", design.label, doc.errors.empty() ? "the document or its edits do not read" : doc.errors.front().c_str());
        return;
    }
    GLMMSettings settings;
    AkXML_820::AkVarList vars;
    std::vector<std::vector<double>> rows;
    if (!SettingsAndRecords(doc, repro + "/" + design.csv, design.label, design.keepField, design.keepBelow, settings,
                            vars, rows))
        return;
    aktest::VectorRecordSource source(std::move(rows));
    std::printf("glmm_crossed_bench: %s, %zu records\n", design.label, source.Rows().size());
    const OurFit ours = Fit(settings, vars, source);
    const double relative = std::fabs(ours.objective - design.lmerCriterion) / std::fabs(design.lmerCriterion);
    const double ratio = ours.cpuSeconds / design.lmerSeconds;
    std::printf("  %-28s processor %.3f s, lmer %.2f s: %.1fx lmer (goal <= %.0fx: %s)\n", "time:", ours.cpuSeconds,
                design.lmerSeconds, ratio, kDesignTimeGoal, ratio <= kDesignTimeGoal ? "met" : "missed");
    std::printf("  %-28s %.1f MB (goal < %.0f MB: %s)\n", "peak memory growth:", ours.peakMB, kDesignMemoryGoalMB,
                ours.peakMB < kDesignMemoryGoalMB ? "met" : "missed");
    std::printf("  %-28s ours %.17g, lmer %.17g, relative difference %.2g (goal <= %.0e: %s)\n", "criterion:",
                ours.objective, design.lmerCriterion, relative, kCriterionTolerance,
                relative <= kCriterionTolerance ? "met" : "missed");
    PrintNumbers("fixed effects:", ours.beta);
    PrintNumbers("fixed-effect standard errors:", ours.stdErrors);
    PrintNumbers("covariance parameters:", ours.theta);
    std::printf("  %-28s", "warnings:");
    for (long code : ours.warnings) std::printf(" %ld", code);
    std::printf("%s\n", ours.warnings.empty() ? " none" : "");
}

// The figures recorded beside a data set: "quantity,value" lines (none when the file does not
// open).
PeerValues ReadFigures(const std::string& path) {
    std::ifstream file(path);
    PeerValues figures;
    std::string line;
    while (std::getline(file, line)) {
        const std::size_t comma = line.find(',');
        if (comma != std::string::npos) figures[line.substr(0, comma)] = line.substr(comma + 1);
    }
    return figures;
}

// ---- InstEval 5,000 with a fixed factor of 14 levels beside the crossed intercepts ----

// y ~ service + dept + (1 | s) + (1 | d) by REML on the InstEval 5,000-row subset with the
// lecture's department (bench/data/insteval_dept, written with lmer's figures by
// tools/refgen/glmmfit_insteval_dept.R), beside lmer's criterion and processor time; the goal:
// within 3 times lmer's processor time, the criterion lmer's to 1e-10 relative.
void RunFixedFactorCase(const std::string& dir) {
    const char* stem = "insteval5k_dept";
    const PeerValues figures = ReadFigures(dir + "/" + stem + "_lmer.csv");
    const double lmerCriterion = PeerNumber(figures, "REMLcrit");
    const double lmerSeconds = PeerNumber(figures, "lmer_seconds");
    GLMMSettings settings;
    AkXML_820::AkVarList vars;
    std::vector<std::vector<double>> rows;
    if (!std::isfinite(lmerCriterion) || !std::isfinite(lmerSeconds)) {
        std::printf("%s: lmer's figures not found in %s\n", stem, dir.c_str());
        return;
    }
    if (!ReadDocumentAndRecords(dir + "/" + stem + ".csv", dir + "/" + stem + "_reml.xml", stem, settings, vars, rows))
        return;
    aktest::VectorRecordSource source(std::move(rows));
    std::printf("glmm_crossed_bench: %s, %zu records; %s\n", stem, source.Rows().size(),
                "y ~ service + dept + (1 | s) + (1 | d), REML (its build-settings document)");
    const OurFit ours = Fit(settings, vars, source);
    const double relative = std::fabs(ours.objective - lmerCriterion) / std::fabs(lmerCriterion);
    const double ratio = ours.cpuSeconds / lmerSeconds;
    std::printf("  %-28s %.3f s, processor %.3f s (%d passes over the records)\n", "ours:", ours.seconds,
                ours.cpuSeconds, ours.passes);
    std::printf("  %-28s %.1f MB\n", "peak memory growth:", ours.peakMB);
    std::printf("  %-28s ours %.17g, lmer %.17g, relative difference %.2g (goal <= %.0e: %s)\n",
                "REML criterion:", ours.objective, lmerCriterion, relative, kCriterionTolerance,
                relative <= kCriterionTolerance ? "met" : "missed");
    PrintNumbers("covariance parameters:", ours.theta);
    std::printf("  %-28s %.17g %.17g %.17g\n", "lmer's:", PeerNumber(figures, "var_s"), PeerNumber(figures, "var_d"),
                PeerNumber(figures, "sigma2"));
    std::printf("  %-28s lmer %.2f s (recorded with the data); ours %.1fx lmer (goal <= 3x: %s)\n",
                "processor time:", lmerSeconds, ratio, ratio <= 3.0 ? "met" : "missed");
}

// ---- A crossed binomial target by PQL: lme4's VerbAgg ----

// r2 ~ Anger + Gender + btype + situ + (1 | id) + (1 | item), binomial logit, by PQL with maximum
// likelihood inside and the scale fixed at 1 (bench/data/verbagg, written with glmer's figures by
// tools/bench/glmm_crossed_generalized.R). PQL's estimates are not glmer's: the processor time is
// set beside glmer's with nAGQ = 0 (and its Laplace fit), the estimates beside the dense road's
// (the same fit with no random effect eliminated) and beside the script's PQL (the fixed point of
// the same linearization, its linear mixed models fitted in R). The goal: within 3 times glmer's
// nAGQ = 0 processor time, the estimates the dense road's and the outside PQL's to 1e-6 relative.
constexpr double kGeneralizedEstimateTolerance = 1e-6;

// The fixed effects the design keeps: the aliased last levels of the factors are 0.
std::vector<double> KeptFixedEffects(const std::vector<double>& beta) {
    std::vector<double> kept;
    for (double b : beta)
        if (b != 0.0) kept.push_back(b);
    return kept;
}

void RunGeneralizedCase(const std::string& dir) {
    const char* stem = "verbagg";
    const PeerValues figures = ReadFigures(dir + "/" + stem + "_glmer.csv");
    const double glmerSeconds = PeerNumber(figures, "glmer_nagq0_seconds");
    const double laplaceSeconds = PeerNumber(figures, "glmer_laplace_seconds");
    if (!std::isfinite(glmerSeconds) || !std::isfinite(laplaceSeconds)) {
        std::printf("%s: glmer's figures not found in %s\n", stem, dir.c_str());
        return;
    }
    // The script's PQL: the variances of id and item, and the fixed effects over the columns the
    // design keeps (intercept, Anger, Gender F, btype curse, btype scold, situ other).
    const std::vector<double> pqlTheta = {PeerNumber(figures, "pql_var_id"), PeerNumber(figures, "pql_var_item")};
    std::vector<double> pqlBeta;
    for (int k = 1; k <= 6; ++k) pqlBeta.push_back(PeerNumber(figures, ("pql_beta_" + std::to_string(k)).c_str()));
    GLMMSettings settings;
    AkXML_820::AkVarList vars;
    std::vector<std::vector<double>> rows;
    if (!ReadDocumentAndRecords(dir + "/" + stem + ".csv", dir + "/" + stem + "_pl.xml", stem, settings, vars, rows))
        return;
    aktest::VectorRecordSource source(std::move(rows));
    std::printf("glmm_crossed_bench: %s, %zu records; %s\n", stem, source.Rows().size(),
                "r2 ~ Anger + Gender + btype + situ + (1 | id) + (1 | item), binomial logit, PQL (ML inside), scale 1");
    const OurFit ours = Fit(settings, vars, source);
    // The same fit with no random effect eliminated.
    const int kept = GLMMAccumStats::GetDefaultEliminationMinLevels();
    GLMMAccumStats::SetDefaultEliminationMinLevels(std::numeric_limits<int>::max());
    const OurFit dense = Fit(settings, vars, source);
    GLMMAccumStats::SetDefaultEliminationMinLevels(kept);
    const std::vector<double> keptBeta = KeptFixedEffects(ours.beta);
    const std::vector<double> keptDense = KeptFixedEffects(dense.beta);
    const std::vector<double> objectives = {ours.objective};
    // Every list of the same length as its reference, else the goal is missed.
    const bool comparable = keptBeta.size() == pqlBeta.size() && keptDense.size() == keptBeta.size() &&
                            ours.theta.size() == pqlTheta.size() && dense.theta.size() == pqlTheta.size();
    const double fromDense = std::max({LargestRelativeDifference(dense.theta, ours.theta),
                                       LargestRelativeDifference(keptDense, keptBeta),
                                       LargestRelativeDifference({dense.objective}, objectives)});
    const double fromPql = std::max({LargestRelativeDifference(pqlTheta, ours.theta),
                                     LargestRelativeDifference(pqlBeta, keptBeta),
                                     LargestRelativeDifference({PeerNumber(figures, "pql_objective")}, objectives)});
    const double ratio = ours.cpuSeconds / glmerSeconds;
    std::printf("  %-28s %.3f s, processor %.3f s (%d passes over the records)\n", "ours:", ours.seconds,
                ours.cpuSeconds, ours.passes);
    std::printf("  %-28s processor %.3f s (%.1fx ours)\n", "the dense road:", dense.cpuSeconds,
                dense.cpuSeconds / ours.cpuSeconds);
    std::printf("  %-28s %.1f MB (the dense road %.1f MB)\n", "peak memory growth:", ours.peakMB, dense.peakMB);
    std::printf("  %-28s %.17g\n", "-2 log likelihood:", ours.objective);
    PrintNumbers("covariance parameters:", ours.theta);
    PrintNumbers("the script's PQL:", pqlTheta);
    PrintNumbers("fixed effects:", keptBeta);
    PrintNumbers("the script's PQL:", pqlBeta);
    PrintNumbers("fixed-effect standard errors:", ours.stdErrors);
    std::printf("  %-28s %.2g from the dense road, %.2g from the script's PQL (goal <= %.0e: %s)\n",
                "largest relative difference:", fromDense, fromPql, kGeneralizedEstimateTolerance,
                comparable && fromDense <= kGeneralizedEstimateTolerance && fromPql <= kGeneralizedEstimateTolerance
                    ? "met"
                    : "missed");
    std::printf("  %-28s glmer nAGQ = 0 %.2f s, Laplace %.2f s (recorded with the data); ours %.1fx glmer nAGQ = 0, "
                "%.2fx Laplace (goal <= %.0fx nAGQ = 0: %s)\n",
                "processor time:", glmerSeconds, laplaceSeconds, ratio, ours.cpuSeconds / laplaceSeconds,
                kDesignTimeGoal, ratio <= kDesignTimeGoal ? "met" : "missed");
}

} // namespace

int main(int argc, char** argv) {
    if (argc >= 3 && std::strcmp(argv[1], "--designs") == 0) {
        PrintMachine();
        const std::vector<Design>& designs = Designs();
        for (std::size_t d = 0; d < designs.size(); ++d) {
            bool chosen = argc == 3;
            for (int i = 3; i < argc; ++i) chosen = chosen || std::atoi(argv[i]) == static_cast<int>(d) + 1;
            if (chosen) RunDesign(argv[2], designs[d]);
        }
        return 0;
    }
    if (argc >= 2 && std::strcmp(argv[1], "--fixed-factor") == 0) {
        PrintMachine();
        RunFixedFactorCase(argc >= 3 ? argv[2] : std::string(AK_SOURCE_DIR) + "/bench/data/insteval_dept");
        return 0;
    }
    if (argc >= 2 && std::strcmp(argv[1], "--generalized") == 0) {
        PrintMachine();
        RunGeneralizedCase(argc >= 3 ? argv[2] : std::string(AK_SOURCE_DIR) + "/bench/data/verbagg");
        return 0;
    }
    if (argc >= 3 && std::strcmp(argv[1], "--data-sets") == 0) {
        PrintMachine();
        for (const DataSet& set : kDataSets) {
            bool chosen = argc == 3;
            for (int i = 3; i < argc; ++i) chosen = chosen || std::strcmp(argv[i], set.stem) == 0;
            if (chosen) RunDataSet(argv[2], set);
        }
        return 0;
    }
    std::vector<long> counts;
    int repeats = 1;
    bool withR = true;
    bool instEval = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--no-r") == 0) {
            withR = false;
        } else if (std::strcmp(argv[i], "--insteval") == 0) {
            instEval = true;
        } else if (std::strcmp(argv[i], "--repeat") == 0 && i + 1 < argc) {
            repeats = std::max(1, std::atoi(argv[++i]));
        } else if (argv[i][0] >= '1' && argv[i][0] <= '9') {
            counts.push_back(std::max(10L, std::atol(argv[i])));
        } else {
            std::fprintf(stderr,
                         "usage: %s [records ...] [--repeat n] [--no-r] [--insteval]\n"
                         "       %s --data-sets <dir> [insteval5k | insteval20k | insteval_full ...]\n"
                         "       %s --designs <shared repro dir> [design number ...]\n"
                         "       %s --fixed-factor [dir]\n"
                         "       %s --generalized [dir]\n",
                         argv[0], argv[0], argv[0], argv[0], argv[0]);
            return 2;
        }
    }
    if (counts.empty()) counts.push_back(kDefaultRecords);
    PrintMachine();
    for (long records : counts) RunOne(records, repeats, withR, instEval);
    return 0;
}
