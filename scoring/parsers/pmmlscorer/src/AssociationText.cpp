/*
 * Turns association settings and items into display text. Setting words become one-digit codes,
 * with "0" for a word that is not known. An item such as "age=3" passes through up to three
 * optional rewrites in a fixed order: Text swaps a binned value for its original interval, cuts
 * the field name away, then puts a label and the original name in place of the name. Each rewrite
 * works on the result of the one before it, and Join strings several items together.
 */
#include "pmmlscorer/AssociationText.h"

#include "pmmlcore/TransformVar.h"
#include "pmmlcore/TransformationDictionary.h"

namespace AkScoring_820 {

using AkVelmoraScore_820::TransformVar;

namespace {

// Splits at the first "=": the whole text is the name when there is none.
void SplitItem(const std::string& item, std::string& name, std::string& value) {
    const size_t eq = item.find('=');
    if (eq == std::string::npos) {
        name = item;
        value.clear();
    } else {
        name = item.substr(0, eq);
        value = item.substr(eq + 1);
    }
}

} // namespace

std::string SortCriterionText(const std::string& setting) {
    if (setting == "rulesupport") return "1";
    if (setting == "lift") return "2";
    if (setting == "support") return "3";
    if (setting == "deployability") return "4";
    return "0";
}

std::string CheckBasketText(const std::string& setting) {
    if (setting == "isInsideBasket") return "1";
    if (setting == "notCheckBasket") return "2";
    return "0";
}

bool AssociationDisplay::IsDerived(const std::string& name) const {
    // The cast of a null pointer is null too, so a null answer from GetVar counts as not derived.
    return componentDict != nullptr && dynamic_cast<const TransformVar*>(componentDict->GetVar(name)) != nullptr;
}

std::string AssociationDisplay::Text(const std::string& item) const {
    std::string c = item;
    std::string name, value;
    if (outputOrigInterval) {
        SplitItem(c, name, value);
        if (componentDict != nullptr)
            if (const auto* field = dynamic_cast<const TransformVar*>(componentDict->GetVar(name)))
                c = field->GetOrigIntervalForBinningValue(value, !onlyOutputValue);
    }
    if (onlyOutputValue) {
        const size_t eq = c.find('=');
        // An "=" that ends "<=" or ">=" belongs to a comparison, which stays whole: in "age<=30"
        // it is at 4, with "<" at 3. A plain "age=30" is cut to "30".
        const bool comparison = eq != std::string::npos && eq > 0 && (c[eq - 1] == '<' || c[eq - 1] == '>');
        if (eq != std::string::npos && !comparison && !IsDerived(c.substr(0, eq))) {
            const size_t start = c.find_first_not_of(' ', eq + 1);
            c = start == std::string::npos ? std::string() : c.substr(start);
        }
    }
    if (nameTable != nullptr && !nameTable->empty()) {
        SplitItem(c, name, value);
        const auto entry = nameTable->find(name);
        if (entry != nameTable->end()) {
            const std::string& original = entry->second.first;
            std::string label = entry->second.second;
            if (resources != nullptr) {
                const auto text = resources->find(label);
                if (text != resources->end()) label = text->second;
            }
            c.clear();
            if (!label.empty()) c = label + " ";
            c += original;
            if (!value.empty()) c += "=" + value;
        }
    }
    return c;
}

std::string AssociationDisplay::Join(const std::vector<std::string>& items) const {
    std::string text;
    for (const std::string& item : items) {
        // Tests the text so far and not the position, so an empty first item brings no leading
        // separator.
        if (!text.empty()) text += " & ";
        text += Text(item);
    }
    return text;
}

} // namespace AkScoring_820
