#ifndef GLMMFIT_TESTS_SETTINGSDOCUMENT_H
#define GLMMFIT_TESTS_SETTINGSDOCUMENT_H

// A build-settings document (testdata/settings/*.xml) read as a host reads it before it drives the
// settings generator (BuildSettingsDocument.h); a document that does not read whole is a test
// failure.

#include "BuildSettingsDocument.h"

#include "statbase/variables/AkVarList.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

namespace settingsdocument {

// testdata/settings/<name>.
inline SettingsDocument ReadSettingsDocument(const std::string& name) {
    SettingsDocument doc = ReadSettingsDocumentFile(std::string(AK_TESTDATA_DIR) + "/settings/" + name);
    for (const std::string& error : doc.errors) ADD_FAILURE() << name << ": " << error;
    return doc;
}

// The host's model list after ParseRequiredVars: the full list, then for each renamed pair
// (new name, source name) a numeric categorical field under the new name whose categories are
// the distinct values of the source field's column in the rows, ascending; the record count is
// the number of rows. The columns of the rows follow the full list.
inline AkVarList ModelVarList(const AkVarList& full, const std::vector<std::pair<std::string, std::string>>& renamed,
                              const std::vector<std::vector<double>>& rows) {
    AkVarList vars(full);
    for (const auto& [newName, source] : renamed) {
        const int column = full.FindVariable(source);
        EXPECT_GE(column, 0) << source;
        if (column < 0) continue;
        std::vector<double> values;
        for (const std::vector<double>& row : rows) values.push_back(row[static_cast<std::size_t>(column)]);
        std::sort(values.begin(), values.end());
        values.erase(std::unique(values.begin(), values.end()), values.end());
        vars.AddCatVar(newName, newName, values, AkXML_820::IAkVariable::InputRole);
    }
    vars.SetUnWeightedCount(static_cast<double>(rows.size()));
    return vars;
}

} // namespace settingsdocument

#endif
