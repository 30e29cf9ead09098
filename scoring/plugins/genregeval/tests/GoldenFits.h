#ifndef GENREGEVAL_TESTS_GOLDENFITS_H
#define GENREGEVAL_TESTS_GOLDENFITS_H

// Reader of the regression reference file tests/data/genreg_scoring_r.txt (written by
// tools/refgen/genregeval_scoring.R; its format is in tests/data/README.md): the new rows, and
// per model its settings, predictors, parameters, PP cells, betas, covariance and R's
// predictions. Numbers read back to R's doubles exactly. A malformed line throws
// std::runtime_error naming the line.

#include <limits>
#include <cstddef>
#include <fstream>
#include <locale>
#include <map>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace GoldenFits {

struct Predictor {
    int index = 0;
    std::string name;
    bool factor = false;
};

struct Parameter {
    int index = 0;
    std::string name;  // p0, p1, ...
    std::string rName; // R's coefficient name
};

struct PPCell {
    int parameter = 0;
    std::string predictor;
    double value = 0.0; // a factor's level or a covariate's exponent
};

struct CatBeta {
    std::string category;
    int parameter = 0;
    double value = 0.0;
};

struct CatCov {
    std::string categoryI;
    int parameterI = 0;
    std::string categoryJ;
    int parameterJ = 0;
    double value = 0.0;
};

/// glm and glm.nb: eta and its standard error, the mean and the interval (times the trials).
struct Pred {
    int row = 0;
    double eta = 0.0, se = 0.0, mean = 0.0, lower = 0.0, upper = 0.0;
};

/// lm: the fit, its standard error and the interval fit -/+ qt(0.975, df) se.
struct LmPred {
    int row = 0;
    double fit = 0.0, se = 0.0, lower = 0.0, upper = 0.0;
};

struct MlrEta {
    int row = 0;
    std::vector<double> eta; // per category in row order
};

struct MlrProb {
    int row = 0;
    std::string predicted;
    std::vector<double> p; // per category in row order
};

struct Model {
    std::string id;
    std::string kind;
    std::string familyName;
    int familyCode = 0;
    std::string linkName;
    int linkCode = 0;
    double linkParameter = 0.0;
    std::string target;
    std::vector<std::string> categories; // empty for a continuous or events/trials target
    std::string trialsKind = "none";     // none, variable, fixed
    std::string trialsValue;             // the variable's name or the number
    std::string offsetKind = "none";
    std::string offsetValue;
    double df = 0.0;
    double dispersion = 0.0;
    double theta = 0.0, k = 0.0; // glm.nb only
    double tQuantile = 0.0;      // lm only: qt(0.975, df)
    std::vector<Predictor> predictors;
    std::vector<Parameter> parameters;
    std::vector<PPCell> ppCells;
    std::vector<double> betas;             // by parameter index (single-row models)
    std::vector<CatBeta> catBetas;         // multinomial
    std::vector<std::vector<double>> cov;  // by parameter index (single-row models)
    std::vector<CatCov> catCovs;           // multinomial
    std::vector<Pred> preds;
    std::vector<LmPred> lmPreds;
    std::vector<MlrEta> mlrEtas;
    std::vector<MlrProb> mlrProbs;

    /// The PP cells of one parameter, in file order.
    std::vector<PPCell> CellsOf(int parameter) const {
        std::vector<PPCell> out;
        for (const PPCell& c : ppCells) {
            if (c.parameter == parameter) out.push_back(c);
        }
        return out;
    }
};

struct File {
    std::vector<std::string> columns;
    std::vector<std::vector<double>> rows; // values in column order
    std::vector<Model> models;

    /// The model of that id; throws when absent.
    const Model& Get(const std::string& id) const {
        for (const Model& m : models) {
            if (m.id == id) return m;
        }
        throw std::runtime_error("no model " + id + " in the reference file");
    }
    /// The value of a row's named column; throws when the column is absent.
    double Value(size_t row, const std::string& column) const {
        for (size_t c = 0; c < columns.size(); ++c) {
            if (columns[c] == column) return rows.at(row).at(c);
        }
        throw std::runtime_error("no column " + column + " in the reference file");
    }
};

namespace detail {

class Line {
public:
    Line(const std::string& text, int number) : fIn(text), fNumber(number) { fIn.imbue(std::locale::classic()); }
    std::string Word() {
        std::string w;
        if (!(fIn >> w)) Fail();
        return w;
    }
    double Number() {
        const std::string w = Word();
        std::istringstream in(w);
        in.imbue(std::locale::classic());
        double x = 0.0;
        if (!(in >> x)) {
            // inf, -inf and nan as R writes them.
            if (w == "Inf") return std::numeric_limits<double>::infinity();
            if (w == "-Inf") return -std::numeric_limits<double>::infinity();
            if (w == "NaN" || w == "NA") return std::numeric_limits<double>::quiet_NaN();
            Fail();
        }
        return x;
    }
    int Int() { return static_cast<int>(Number()); }
    std::vector<double> Rest() {
        std::vector<double> out;
        std::string w;
        while (fIn >> w) {
            std::istringstream in(w);
            in.imbue(std::locale::classic());
            double x = 0.0;
            if (!(in >> x)) Fail();
            out.push_back(x);
        }
        return out;
    }
    [[noreturn]] void Fail() const {
        throw std::runtime_error("malformed reference line " + std::to_string(fNumber));
    }

private:
    std::istringstream fIn;
    int fNumber;
};

inline void Put(std::vector<double>& v, int at, double x) {
    if (at < 0) throw std::runtime_error("negative index in the reference file");
    if (static_cast<size_t>(at) >= v.size()) v.resize(static_cast<size_t>(at) + 1, 0.0);
    v[static_cast<size_t>(at)] = x;
}

} // namespace detail

/// Reads a reference file; throws std::runtime_error when it cannot be opened or a line is
/// malformed.
inline File Read(const std::string& path) {
    std::ifstream in(path);
    if (!in) throw std::runtime_error("cannot open " + path);
    File file;
    Model* model = nullptr;
    std::string text;
    int number = 0;
    while (std::getline(in, text)) {
        ++number;
        if (text.empty() || text[0] == '#') continue;
        detail::Line line(text, number);
        const std::string key = line.Word();
        if (key == "columns") {
            const int n = line.Int();
            for (int i = 0; i < n; ++i) file.columns.push_back(line.Word());
        } else if (key == "newrow") {
            const int row = line.Int();
            if (row != static_cast<int>(file.rows.size())) line.Fail();
            file.rows.push_back(line.Rest());
        } else if (key == "model") {
            file.models.emplace_back();
            model = &file.models.back();
            model->id = line.Word();
        } else if (model == nullptr) {
            line.Fail();
        } else if (key == "end") {
            model = nullptr;
        } else if (key == "kind") {
            model->kind = line.Word();
        } else if (key == "family") {
            model->familyName = line.Word();
            model->familyCode = line.Int();
        } else if (key == "link") {
            model->linkName = line.Word();
            model->linkCode = line.Int();
            model->linkParameter = line.Number();
        } else if (key == "target") {
            model->target = line.Word();
        } else if (key == "categories") {
            const int n = line.Int();
            for (int i = 0; i < n; ++i) model->categories.push_back(line.Word());
        } else if (key == "trials") {
            model->trialsKind = line.Word();
            model->trialsValue = line.Word();
        } else if (key == "offset") {
            model->offsetKind = line.Word();
            model->offsetValue = line.Word();
        } else if (key == "df") {
            model->df = line.Number();
        } else if (key == "dispersion") {
            model->dispersion = line.Number();
        } else if (key == "theta") {
            model->theta = line.Number();
            model->k = line.Number();
        } else if (key == "tquantile") {
            model->tQuantile = line.Number();
        } else if (key == "predictor") {
            Predictor p;
            p.index = line.Int();
            p.name = line.Word();
            p.factor = line.Word() == "factor";
            model->predictors.push_back(p);
        } else if (key == "parameter") {
            Parameter p;
            p.index = line.Int();
            p.name = line.Word();
            p.rName = line.Word();
            model->parameters.push_back(p);
        } else if (key == "ppcell") {
            PPCell c;
            c.parameter = line.Int();
            c.predictor = line.Word();
            c.value = line.Number();
            model->ppCells.push_back(c);
        } else if (key == "beta") {
            const int j = line.Int();
            detail::Put(model->betas, j, line.Number());
        } else if (key == "catbeta") {
            CatBeta b;
            b.category = line.Word();
            b.parameter = line.Int();
            b.value = line.Number();
            model->catBetas.push_back(b);
        } else if (key == "cov") {
            const int i = line.Int();
            const int j = line.Int();
            const double x = line.Number();
            if (static_cast<size_t>(i) >= model->cov.size()) model->cov.resize(static_cast<size_t>(i) + 1);
            detail::Put(model->cov[static_cast<size_t>(i)], j, x);
        } else if (key == "catcov") {
            CatCov c;
            c.categoryI = line.Word();
            c.parameterI = line.Int();
            c.categoryJ = line.Word();
            c.parameterJ = line.Int();
            c.value = line.Number();
            model->catCovs.push_back(c);
        } else if (key == "pred") {
            Pred p;
            p.row = line.Int();
            p.eta = line.Number();
            p.se = line.Number();
            p.mean = line.Number();
            p.lower = line.Number();
            p.upper = line.Number();
            model->preds.push_back(p);
        } else if (key == "lmpred") {
            LmPred p;
            p.row = line.Int();
            p.fit = line.Number();
            p.se = line.Number();
            p.lower = line.Number();
            p.upper = line.Number();
            model->lmPreds.push_back(p);
        } else if (key == "mlreta") {
            MlrEta e;
            e.row = line.Int();
            e.eta = line.Rest();
            model->mlrEtas.push_back(e);
        } else if (key == "mlrprob") {
            MlrProb p;
            p.row = line.Int();
            p.predicted = line.Word();
            p.p = line.Rest();
            model->mlrProbs.push_back(p);
        } else {
            line.Fail();
        }
    }
    return file;
}

/// The regression reference file of this library's tests, read once.
inline const File& Scoring() {
    static const File file = Read(AK_SOURCE_TESTS_DIR "/data/genreg_scoring_r.txt");
    return file;
}

} // namespace GoldenFits

#endif
