#ifndef GENREGEVAL_TESTS_GZLRGOLDENREADER_H
#define GENREGEVAL_TESTS_GZLRGOLDENREADER_H

// Reads the R reference file of the regression models (tests/data/genreg_scoring_r.txt, format
// in tests/data/README.md) into plain structures: the new rows and, per model, its settings,
// predictors, parameters, PP cells, betas, covariance and R's predictions. Only the records the
// generalized linear tests use are kept; the multinomial and lm-only records are skipped.

#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace gzlrgolden {

struct PPCell {
    int parameter = 0;
    std::string predictor;
    double value = 0.0;
};

struct Prediction {
    int row = 0;
    double eta = 0.0, se = 0.0, mean = 0.0, lower = 0.0, upper = 0.0;
};

struct Model {
    std::string id;
    std::string kind;      // lm, glm, negbin, multinom
    int family = 0;        // distribution code
    int link = 0;          // link code
    double linkParameter = 0.0;
    std::string target;
    std::vector<std::string> categories;
    std::string trialsKind;  // none, variable, fixed
    std::string trials;      // the variable's name or the fixed number
    std::string offsetKind;  // none, variable, fixed
    std::string offset;
    std::vector<std::pair<std::string, bool>> predictors;  // name, is factor; in index order
    std::vector<std::string> parameters;                   // p0, p1, ... in index order
    std::vector<PPCell> cells;
    std::map<int, double> betas;
    std::map<std::pair<int, int>, double> cov;
    std::vector<Prediction> predictions;
};

struct Golden {
    std::vector<std::string> columns;
    std::vector<std::vector<double>> rows;  // by row number, values in column order
    std::vector<Model> models;

    const Model* Find(const std::string& id) const {
        for (const Model& m : models) {
            if (m.id == id) return &m;
        }
        return nullptr;
    }
    // The value of a column in a new row; 0 for an unknown column.
    double Value(int row, const std::string& column) const {
        for (size_t c = 0; c < columns.size(); ++c) {
            if (columns[c] == column) return rows.at(static_cast<size_t>(row)).at(c);
        }
        return 0.0;
    }
};

// Numbers are read with the classic locale's stream conversion, which gives R's doubles back
// from their 17-digit texts.
inline double ToDouble(const std::string& text) {
    std::istringstream in(text);
    in.imbue(std::locale::classic());
    double x = 0.0;
    in >> x;
    return x;
}

// False when the file cannot be opened or holds no model.
inline bool ReadGolden(const std::string& path, Golden& golden) {
    std::ifstream in(path);
    if (!in) return false;
    std::string line;
    Model* model = nullptr;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream words(line);
        std::vector<std::string> t;
        for (std::string w; words >> w;) t.push_back(w);
        if (t.empty()) continue;
        const std::string& key = t[0];
        if (key == "columns") {
            golden.columns.assign(t.begin() + 2, t.end());
        } else if (key == "newrow") {
            const size_t row = static_cast<size_t>(std::stoi(t[1]));
            if (golden.rows.size() <= row) golden.rows.resize(row + 1);
            for (size_t i = 2; i < t.size(); ++i) golden.rows[row].push_back(ToDouble(t[i]));
        } else if (key == "model") {
            golden.models.emplace_back();
            model = &golden.models.back();
            model->id = t[1];
        } else if (model == nullptr) {
            continue;
        } else if (key == "kind") {
            model->kind = t[1];
        } else if (key == "family") {
            model->family = std::stoi(t[2]);
        } else if (key == "link") {
            model->link = std::stoi(t[2]);
            model->linkParameter = ToDouble(t[3]);
        } else if (key == "target") {
            model->target = t[1];
        } else if (key == "categories") {
            model->categories.assign(t.begin() + 2, t.end());
        } else if (key == "trials") {
            model->trialsKind = t[1];
            model->trials = t[2];
        } else if (key == "offset") {
            model->offsetKind = t[1];
            model->offset = t[2];
        } else if (key == "predictor") {
            model->predictors.emplace_back(t[2], t[3] == "factor");
        } else if (key == "parameter") {
            model->parameters.push_back(t[2]);
        } else if (key == "ppcell") {
            model->cells.push_back(PPCell{std::stoi(t[1]), t[2], ToDouble(t[3])});
        } else if (key == "beta") {
            model->betas[std::stoi(t[1])] = ToDouble(t[2]);
        } else if (key == "cov") {
            model->cov[{std::stoi(t[1]), std::stoi(t[2])}] = ToDouble(t[3]);
        } else if (key == "pred") {
            model->predictions.push_back(Prediction{std::stoi(t[1]), ToDouble(t[2]), ToDouble(t[3]), ToDouble(t[4]),
                                                    ToDouble(t[5]), ToDouble(t[6])});
        } else if (key == "end") {
            model = nullptr;
        }
    }
    return !golden.models.empty();
}

} // namespace gzlrgolden

#endif
