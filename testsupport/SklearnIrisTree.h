#ifndef TESTSUPPORT_SKLEARNIRISTREE_H
#define TESTSUPPORT_SKLEARNIRISTREE_H

// scikit-learn's depth-3 decision tree on iris as tools/refgen/pmmlcore_iris_tree.py writes it
// (classes, nodes with thresholds, children and class counts, predict and predict_proba of
// every row), and the four measurements of testdata/iris.csv in file order. Shared by the
// scoring core's and the tree plug-in's tests.

#include <gtest/gtest.h>

#include <array>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace sklearniris {

constexpr int kClasses = 3;
const std::array<std::string, 4> kFeatures = {"Sepal.Length", "Sepal.Width", "Petal.Length", "Petal.Width"};

struct SklearnNode {
    int feature = -1; // -1 for a leaf
    double threshold = 0.0;
    int left = -1;
    int right = -1;
    std::array<double, kClasses> counts{};
};

struct SklearnRow {
    int predicted = -1;
    std::array<double, kClasses> proba{};
};

struct SklearnTree {
    std::vector<std::string> classes;
    std::vector<SklearnNode> nodes;
    std::vector<SklearnRow> rows;
};

inline SklearnTree ReadSklearnTree(const std::string& path) {
    SklearnTree tree;
    std::ifstream in(path);
    EXPECT_TRUE(in.good()) << path;
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        std::string kind;
        fields >> kind;
        if (kind == "classes") {
            std::string name;
            while (fields >> name) tree.classes.push_back(name);
        } else if (kind == "node") {
            int id = 0;
            SklearnNode node;
            fields >> id >> node.feature >> node.threshold >> node.left >> node.right;
            for (double& count : node.counts) fields >> count;
            EXPECT_EQ(id, static_cast<int>(tree.nodes.size()));
            tree.nodes.push_back(node);
        } else if (kind == "row") {
            int index = 0;
            SklearnRow row;
            fields >> index >> row.predicted;
            for (double& p : row.proba) fields >> p;
            EXPECT_EQ(index, static_cast<int>(tree.rows.size()));
            tree.rows.push_back(row);
        }
    }
    return tree;
}

// The four measurements of the iris file (header skipped), in file order.
inline std::vector<std::array<double, 4>> ReadIrisMeasurements(const std::string& path) {
    std::vector<std::array<double, 4>> rows;
    std::ifstream in(path);
    EXPECT_TRUE(in.good()) << path;
    std::string line;
    std::getline(in, line); // header
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        std::array<double, 4> row{};
        for (double& x : row) {
            std::string cell;
            std::getline(fields, cell, ',');
            x = std::stod(cell);
        }
        rows.push_back(row);
    }
    return rows;
}

} // namespace sklearniris

#endif
