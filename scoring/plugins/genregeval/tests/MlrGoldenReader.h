#ifndef GENREGEVAL_TESTS_MLRGOLDENREADER_H
#define GENREGEVAL_TESTS_MLRGOLDENREADER_H

// Reads the multinomial models and the new rows of the R reference file
// (tests/data/genreg_scoring_r.txt, written by tools/refgen/genregeval_scoring.R). Only what
// the multinomial tests need: the other models' blocks are skipped.

#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace mlrgolden {

struct Predictor {
    std::string name;
    bool factor = false;
};

struct Parameter {
    std::string name;
    std::string label; // R's name
};

struct PPCell {
    int parameter = 0;
    std::string predictor;
    double value = 0.0;
};

struct CatBeta {
    std::string category; // the category's text as R wrote it
    int parameter = 0;
    double beta = 0.0;
};

struct Prediction {
    std::vector<double> etas;    // per category row, offset included
    std::string predicted;       // the predicted category's text
    std::vector<double> probs;   // per category row
};

struct Model {
    std::string id;
    std::string target;
    std::vector<std::string> categories; // in parameter-table row order; the reference first
    std::string offsetKind;              // none, variable or fixed
    std::string offsetText;
    std::vector<Predictor> predictors;
    std::vector<Parameter> parameters;
    std::vector<PPCell> ppCells;
    std::vector<CatBeta> catBetas;
    std::map<int, Prediction> rows; // by new row
};

struct Golden {
    std::vector<std::string> columns;
    std::vector<std::vector<double>> newRows;
    std::map<std::string, Model> models; // multinomial models by id

    // The value of a column in a new row.
    double Value(size_t row, const std::string& column) const {
        for (size_t i = 0; i < columns.size(); ++i) {
            if (columns[i] == column) return newRows.at(row).at(i);
        }
        return 0.0;
    }
};

inline double ToDouble(const std::string& text) { return std::stod(text); }

// Reads the file; an empty Golden when it cannot be opened.
inline Golden ReadGolden(const std::string& path) {
    Golden golden;
    std::ifstream in(path);
    std::string line;
    Model current;
    bool inModel = false;
    bool multinomial = false;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream words(line);
        std::string key;
        words >> key;
        std::vector<std::string> t;
        for (std::string w; words >> w;) t.push_back(w);
        if (key == "columns") {
            golden.columns.assign(t.begin() + 1, t.end());
        } else if (key == "newrow") {
            std::vector<double> values;
            for (size_t i = 1; i < t.size(); ++i) values.push_back(ToDouble(t[i]));
            golden.newRows.push_back(values);
        } else if (key == "model") {
            current = Model();
            current.id = t.at(0);
            inModel = true;
            multinomial = false;
        } else if (key == "end") {
            if (inModel && multinomial) golden.models[current.id] = current;
            inModel = false;
        } else if (!inModel) {
            continue;
        } else if (key == "kind") {
            multinomial = t.at(0) == "multinom";
        } else if (key == "target") {
            current.target = t.at(0);
        } else if (key == "categories") {
            current.categories.assign(t.begin() + 1, t.end());
        } else if (key == "offset") {
            current.offsetKind = t.at(0);
            current.offsetText = t.at(1);
        } else if (key == "predictor") {
            current.predictors.push_back(Predictor{t.at(1), t.at(2) == "factor"});
        } else if (key == "parameter") {
            current.parameters.push_back(Parameter{t.at(1), t.at(2)});
        } else if (key == "ppcell") {
            current.ppCells.push_back(PPCell{std::stoi(t.at(0)), t.at(1), ToDouble(t.at(2))});
        } else if (key == "catbeta") {
            current.catBetas.push_back(CatBeta{t.at(0), std::stoi(t.at(1)), ToDouble(t.at(2))});
        } else if (key == "mlreta") {
            Prediction& p = current.rows[std::stoi(t.at(0))];
            for (size_t i = 1; i < t.size(); ++i) p.etas.push_back(ToDouble(t[i]));
        } else if (key == "mlrprob") {
            Prediction& p = current.rows[std::stoi(t.at(0))];
            p.predicted = t.at(1);
            for (size_t i = 2; i < t.size(); ++i) p.probs.push_back(ToDouble(t[i]));
        }
    }
    return golden;
}

} // namespace mlrgolden

#endif
