// Scores the iris rows in turn through four kinds of document that other tools write, each read
// by the model factory and its plug-in, one reused case record set in place by slot index and one
// reused result, as a host that scores a stream does:
// - tree: scikit-learn's iris classification tree (testdata/pmml/tree_iris_sklearn.xml);
// - regression: R's lm of Sepal.Length on the other measures (testdata/pmml/iris_lm_setosa.xml);
// - logistic: scikit-learn's multinomial LogisticRegression of the species on the four measures
//   (a softmax RegressionModel written here with the coefficients of the fit in
//   scoring/parsers/ensemblescorer/tests/data/voting_iris_soft.xml, and the Output fields of the
//   three class probabilities as sklearn2pmml writes them);
// - forest: scikit-learn's 25-tree iris RandomForestClassifier averaged by a MiningModel
//   (scoring/parsers/ensemblescorer/tests/data/forest25_iris_average.xml).
// Prints the time per record of each beside the per-record predict() figures of a public C++
// PMML scorer recorded on documents of these kinds (kRecorded), and their ratio.
//
// Usage: score_kinds_bench [records] [--repeat n] [--kind tree|regression|logistic|forest]
// (--kind scores that kind alone, as a profile of one kind asks)
// Target: each kind at or below its recorded figure (release preset).

#include "ScoringBench.h"

#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr long kDefaultRecords = 1000000;

// One document kind: its label, the document's text, the factory's names list and the recorded
// per-record figure (us) of the other scorer.
struct Kind {
    const char* label;
    std::string document;
    std::vector<std::string> names;
    double recordedMicroseconds;
};

// The softmax logistic regression of scikit-learn's LogisticRegression(max_iter=1000) on iris:
// intercept and the four coefficients of each species.
struct SpeciesTable {
    const char* species;
    double intercept;
    double coefficients[4];
};

constexpr SpeciesTable kLogisticTables[] = {
    {"setosa", 9.848606570112947, {-0.42305431935746224, 0.9671297223529787, -2.5173861532076667, -1.079541177264922}},
    {"versicolor", 2.238043520298953, {0.5340655779895052, -0.32128899396651733, -0.20624041423408926, -0.9442043826194948}},
    {"virginica", -12.086650090412059, {-0.11101125863203942, -0.6458407283864623, 2.7236265674417517, 2.0237455598844214}},
};

constexpr const char* kIrisFeatures[] = {"Sepal.Length", "Sepal.Width", "Petal.Length", "Petal.Width"};

std::string LogisticDocument() {
    std::string text =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<PMML xmlns=\"http://www.dmg.org/PMML-4_1\" version=\"4.1\">\n"
        "  <Header><Application name=\"scikit-learn\" version=\"1.2\"/></Header>\n"
        "  <DataDictionary numberOfFields=\"5\">\n";
    for (const char* name : kIrisFeatures) {
        text += std::string("    <DataField name=\"") + name + "\" optype=\"continuous\" dataType=\"double\"/>\n";
    }
    text += "    <DataField name=\"Species\" optype=\"categorical\" dataType=\"string\">\n";
    for (const SpeciesTable& table : kLogisticTables) text += std::string("      <Value value=\"") + table.species + "\"/>\n";
    text +=
        "    </DataField>\n"
        "  </DataDictionary>\n"
        "  <RegressionModel functionName=\"classification\" normalizationMethod=\"softmax\">\n"
        "    <MiningSchema>\n"
        "      <MiningField name=\"Species\" usageType=\"predicted\"/>\n";
    for (const char* name : kIrisFeatures) text += std::string("      <MiningField name=\"") + name + "\"/>\n";
    text += "    </MiningSchema>\n    <Output>\n";
    for (const SpeciesTable& table : kLogisticTables) {
        text += std::string("      <OutputField name=\"probability(") + table.species +
                ")\" optype=\"continuous\" dataType=\"double\" feature=\"probability\" value=\"" + table.species + "\"/>\n";
    }
    text += "    </Output>\n";
    for (const SpeciesTable& table : kLogisticTables) {
        text += "    <RegressionTable intercept=\"" + akbench::NumberText(table.intercept) + "\" targetCategory=\"" +
                table.species + "\">\n";
        for (int f = 0; f < 4; ++f) {
            text += std::string("      <NumericPredictor name=\"") + kIrisFeatures[f] + "\" coefficient=\"" +
                    akbench::NumberText(table.coefficients[f]) + "\"/>\n";
        }
        text += "    </RegressionTable>\n";
    }
    text += "  </RegressionModel>\n</PMML>\n";
    return text;
}

} // namespace

int main(int argc, char** argv) {
    const std::string source = AK_SOURCE_DIR;
    std::string only;
    std::vector<char*> args;
    for (int i = 0; i < argc; ++i) {
        if (std::string(argv[i]) == "--kind" && i + 1 < argc) {
            only = argv[++i];
        } else {
            args.push_back(argv[i]);
        }
    }
    const akbench::StreamOptions options =
        akbench::ParseStreamOptions(static_cast<int>(args.size()), args.data(), kDefaultRecords);
    akbench::PrintMachine();
    const std::vector<std::array<double, 4>> iris = akbench::ReadIrisRows(source + "/testdata/iris.csv");
    if (iris.empty()) {
        std::printf("cannot read %s/testdata/iris.csv\n", source.c_str());
        return 1;
    }
    // The other scorer's label-and-probability predict() per record, as recorded on documents
    // of these kinds.
    const std::vector<Kind> kinds = {
        {"tree", akbench::ReadText(source + "/testdata/pmml/tree_iris_sklearn.xml"), {"TreeModel"}, 0.374},
        {"regression", akbench::ReadText(source + "/testdata/pmml/iris_lm_setosa.xml"), {"RegressionModel"}, 0.720},
        {"logistic", LogisticDocument(), {"RegressionModel"}, 0.645},
        {"forest",
         akbench::ReadText(source + "/scoring/parsers/ensemblescorer/tests/data/forest25_iris_average.xml"),
         {"MiningModel", "TreeModel", "RegressionModel"},
         5.16},
    };
    const std::array<const char*, 4> features = {kIrisFeatures[0], kIrisFeatures[1], kIrisFeatures[2], kIrisFeatures[3]};
    int failures = 0;
    std::printf("%-11s %12s %14s %8s  %s\n", "kind", "ours us/rec", "recorded us", "ratio", "target");
    for (const Kind& kind : kinds) {
        if (!only.empty() && only != kind.label) continue;
        std::unique_ptr<AkVelmoraScore_820::ScoreModel> model = akbench::BuildScoringModel(kind.document, kind.names);
        if (model == nullptr) {
            std::printf("%-11s not built\n", kind.label);
            ++failures;
            continue;
        }
        // The forest is about twenty times the work of one tree: fewer records keep the runs short.
        akbench::StreamOptions run = options;
        if (std::string(kind.label) == "forest") run.records = std::max(1L, options.records / 10);
        double checksum = 0.0;
        const double seconds = akbench::TimeIrisStream(*model, iris, features, run, checksum);
        const double microseconds = seconds / static_cast<double>(run.records) * 1e6;
        std::printf("%-11s %12.3f %14.3f %7.2fx  %s (%ld records, median of %d, checksum %.6g)\n", kind.label,
                    microseconds, kind.recordedMicroseconds, microseconds / kind.recordedMicroseconds,
                    microseconds <= kind.recordedMicroseconds ? "met" : "not met", run.records, run.repeats, checksum);
    }
    return failures == 0 ? 0 : 1;
}
