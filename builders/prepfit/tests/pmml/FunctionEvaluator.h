/*
 * Turns PMML text into a tree of nodes and computes the functions defined in it as plain doubles,
 * so a test can call a written function and check its number. The parser walks the text once with
 * a single cursor and hands its trees to the library, which keeps them and indexes the function
 * definitions by name. A call binds the arguments to parameter names and evaluates the body
 * recursively; a function name that is not built in leads back to the index. Construction does all
 * the parsing, and later calls only read.
 */
#ifndef PREPFIT_TESTS_FUNCTIONEVALUATOR_H
#define PREPFIT_TESTS_FUNCTIONEVALUATOR_H

// Reads back the unformatted XML text the element writer produces (elements, attributes, text;
// the five predefined entities) and evaluates the PMML expressions of DefineFunction elements:
// Apply with the built-ins the function library uses (+ - * / floor ceil sqrt if equal lessThan
// greaterThan) and the library's own functions, FieldRef of a parameter, Constant. A missing
// value is NaN; an if without its third argument gives NaN when the condition fails.

#include <cctype>
#include <cmath>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace adptest {

struct Node {
    std::string name;
    std::map<std::string, std::string> attributes;
    std::string text;
    std::vector<std::unique_ptr<Node>> children;
    // An absent attribute and an empty one both come back as an empty string.
    std::string Attribute(const std::string& key) const {
        const auto it = attributes.find(key);
        return it == attributes.end() ? std::string() : it->second;
    }
};

class MiniXml {
public:
    // The top-level elements of the text.
    static std::vector<std::unique_ptr<Node>> Parse(const std::string& text) {
        MiniXml reader(text);
        std::vector<std::unique_ptr<Node>> nodes;
        reader.SkipBlanks();
        while (reader.fPos < text.size()) {
            nodes.push_back(reader.Element());
            reader.SkipBlanks();
        }
        return nodes;
    }

private:
    explicit MiniXml(const std::string& text) : fText(text) {}
    void SkipBlanks() {
        while (fPos < fText.size() && std::isspace(static_cast<unsigned char>(fText[fPos]))) ++fPos;
    }
    // Works in one pass and does not look again at what it has written, so "&amp;lt;" becomes
    // "&lt;" and not "<". An ampersand that starts none of the five entities is copied as it
    // stands.
    static std::string Unescape(const std::string& s) {
        static const std::pair<const char*, char> kEntities[] = {{"&lt;", '<'}, {"&gt;", '>'}, {"&amp;", '&'}, {"&quot;", '"'}, {"&apos;", '\''}};
        std::string out;
        for (size_t i = 0; i < s.size();) {
            bool done = false;
            for (const auto& [entity, c] : kEntities) {
                const std::string e(entity);
                if (s.compare(i, e.size(), e) == 0) {
                    out += c;
                    i += e.size();
                    done = true;
                    break;
                }
            }
            if (!done) out += s[i++];
        }
        return out;
    }
    std::string Name() {
        const size_t start = fPos;
        while (fPos < fText.size() && !std::isspace(static_cast<unsigned char>(fText[fPos])) && fText[fPos] != '>' && fText[fPos] != '/' &&
               fText[fPos] != '=')
            ++fPos;
        return fText.substr(start, fPos - start);
    }
    // Expects the cursor on '<' and leaves it just behind the element's end, which lets the child
    // loop and Parse continue from there.
    std::unique_ptr<Node> Element() {
        if (fText[fPos] != '<') throw std::runtime_error("element expected at " + std::to_string(fPos));
        ++fPos;
        auto node = std::make_unique<Node>();
        node->name = Name();
        for (;;) {
            SkipBlanks();
            if (fText.compare(fPos, 2, "/>") == 0) {
                fPos += 2;
                return node;
            }
            if (fText[fPos] == '>') {
                ++fPos;
                break;
            }
            const std::string key = Name();
            // Steps over the equals sign and the opening quote, so the attribute must be written
            // as key="value" with double quotes and no blanks around the sign.
            fPos += 2;  // ="
            const size_t end = fText.find('"', fPos);
            node->attributes[key] = Unescape(fText.substr(fPos, end - fPos));
            fPos = end + 1;
        }
        for (;;) {
            if (fText.compare(fPos, 2, "</") == 0) {
                // The name in the closing tag is skipped, not compared with the opening one.
                fPos = fText.find('>', fPos) + 1;
                return node;
            }
            if (fText[fPos] == '<') {
                node->children.push_back(Element());
            } else {
                const size_t end = fText.find('<', fPos);
                // Unescaping comes after the search for '<', so an escaped "&lt;" does not end the
                // text. Pieces between children are joined into one string, blanks included.
                node->text += Unescape(fText.substr(fPos, end - fPos));
                fPos = end;
            }
        }
    }
    // A reference, not a copy: the text must outlive the reader, which holds because the reader is
    // local to Parse.
    const std::string& fText;
    size_t fPos = 0;
};

// The DefineFunction elements of a transformation dictionary, callable by name.
class FunctionLibrary {
public:
    explicit FunctionLibrary(const std::string& dictionaryText) {
        fNodes = MiniXml::Parse(dictionaryText);
        for (const auto& top : fNodes) Collect(*top);
    }
    bool Has(const std::string& name) const { return fDefinitions.count(name) != 0; }
    double Call(const std::string& name, const std::vector<double>& arguments) const {
        const Node* definition = fDefinitions.at(name);
        std::map<std::string, double> scope;
        size_t k = 0;
        const Node* expression = nullptr;
        for (const auto& child : definition->children) {
            // Parameters take arguments by position: with two parameters and one argument, the
            // second is NaN. The other child is the body.
            if (child->name == "ParameterField") scope[child->Attribute("name")] = k < arguments.size() ? arguments[k++] : NAN;
            else expression = child.get();
        }
        return Evaluate(*expression, scope);
    }
    // Texts compare by their constant: the outlier method is a text argument, given as a code.
    static constexpr double kAsExtremeValues = 1e300;

private:
    // Searches at every depth, so the definitions may sit inside an enclosing element. A repeated
    // name keeps the later definition.
    void Collect(const Node& node) {
        if (node.name == "DefineFunction") fDefinitions[node.Attribute("name")] = &node;
        for (const auto& child : node.children) Collect(*child);
    }
    double Evaluate(const Node& node, const std::map<std::string, double>& scope) const {
        if (node.name == "FieldRef") return scope.at(node.Attribute("field"));
        if (node.name == "Constant") return node.text == "asExtremeValues" ? kAsExtremeValues : std::stod(node.text);
        if (node.name != "Apply") throw std::runtime_error("unexpected " + node.name);
        const std::string f = node.Attribute("function");
        if (f == "if") {
            const double condition = Evaluate(*node.children[0], scope);
            // Tested before the comparison with 0, because NaN != 0 is true and would select the
            // first branch. Only the chosen branch is evaluated.
            if (std::isnan(condition)) return NAN;
            if (condition != 0) return Evaluate(*node.children[1], scope);
            return node.children.size() > 2 ? Evaluate(*node.children[2], scope) : NAN;
        }
        std::vector<double> a;
        for (const auto& child : node.children) a.push_back(Evaluate(*child, scope));
        if (f == "+") return a[0] + a[1];
        if (f == "-") return a[0] - a[1];
        if (f == "*") return a[0] * a[1];
        if (f == "/") return a[0] / a[1];
        if (f == "floor") return std::floor(a[0]);
        if (f == "ceil") return std::ceil(a[0]);
        if (f == "sqrt") return std::sqrt(a[0]);
        if (f == "equal") return a[0] == a[1] ? 1 : 0;
        if (f == "lessThan") return a[0] < a[1] ? 1 : 0;
        if (f == "greaterThan") return a[0] > a[1] ? 1 : 0;
        // The callee gets a fresh scope holding just its own parameters. An unknown name throws
        // std::out_of_range from the lookup.
        return Call(f, a);
    }
    // Owns the trees that the pointers in fDefinitions refer to, so it must stay unchanged while
    // they are in use.
    std::vector<std::unique_ptr<Node>> fNodes;
    std::map<std::string, const Node*> fDefinitions;
};

} // namespace adptest

#endif
