// The Discretize reader of the PMML translator base: small documents read through the
// transformation-dictionary reader, compared as a one-line dump of what the derived field
// recorded (bins with bounds and closures in order, bin results, labels, recode settings) or
// refused with their exact message; the intersection rule of the bins; and documents read and
// then evaluated on a case record at every bin end and its neighbouring doubles.
#include "pmmlcore/BaseTranslator.h"
#include "pmmlcore/CaseRecord.h"
#include "pmmlcore/NumericValue.h"
#include "pmmlcore/PMMLModelTags.h"
#include "pmmlcore/PMMLTranslator.h"
#include "pmmlcore/ScoreDictionary.h"
#include "pmmlcore/ScoreValue.h"
#include "pmmlcore/ScoreValueLabel.h"
#include "pmmlcore/ScoreValueLabelSet.h"
#include "pmmlcore/ScoreValueRange.h"
#include "pmmlcore/TransformVar.h"
#include "pmmlcore/TransformationDictionary.h"

#include "ParsedDocument.h"
#include "ThrownMessage.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace discretize_reader_test {

using namespace AkVelmoraScore_820;

const double S = NumericValue::GetSysmisValue();
const double kInf = std::numeric_limits<double>::infinity();

// A document with a data dictionary (numeric x, string s) and one derived field "d" of the
// given data type whose body (Value elements and the expression) is given.
std::string Document(const std::string& body, const std::string& dataType = "string") {
    const std::string optype = dataType == "string" ? "categorical" : "continuous";
    return "<PMML version=\"4.1\"><DataDictionary numberOfFields=\"2\">"
           "<DataField name=\"x\" optype=\"continuous\" dataType=\"double\"/>"
           "<DataField name=\"s\" optype=\"categorical\" dataType=\"string\"/>"
           "</DataDictionary><TransformationDictionary>"
           "<DerivedField name=\"d\" optype=\"" +
           optype + "\" dataType=\"" + dataType + "\">" + body +
           "</DerivedField></TransformationDictionary></PMML>";
}

// A Discretize of x with the given attributes and children.
std::string Discretize(const std::string& children, const std::string& attrs = "") {
    return "<Discretize field=\"x\"" + attrs + ">" + children + "</Discretize>";
}

// An Interval element; an empty closure leaves the attribute out, a margin "-" leaves it out.
std::string Interval(const std::string& closure, const std::string& left, const std::string& right) {
    std::string out = "<Interval";
    if (!closure.empty()) out += " closure=\"" + closure + "\"";
    if (left != "-") out += " leftMargin=\"" + left + "\"";
    if (right != "-") out += " rightMargin=\"" + right + "\"";
    return out + "/>";
}

std::string Bin(const std::string& binValue, const std::string& children) {
    return "<DiscretizeBin binValue=\"" + binValue + "\">" + children + "</DiscretizeBin>";
}

std::string Ext(const std::string& name, const std::string& children = "", const std::string& value = "") {
    std::string out = "<Extension name=\"" + name + "\"";
    if (!value.empty()) out += " value=\"" + value + "\"";
    return out + ">" + children + "</Extension>";
}

// 'text' for a string, S for the system-missing number, copy for no value, "date" for a
// date-time value (its unit is the data model's business), else the number.
std::string ValueText(const ScoreValue* value) {
    if (value == nullptr) return "copy";
    if (value->GetType() == ScoreValue::STRING) return "'" + value->GetString() + "'";
    if (value->GetType() == ScoreValue::DATE_TIME) return "date";
    if (value->IsSystemMissingValue()) return "S";
    std::ostringstream out;
    out << value->GetDouble();
    return out.str();
}

// What the derived field recorded: the input field, bins in order as interval=result, labels,
// then the recode settings that are set.
std::string Dump(const TransformVar& field) {
    std::ostringstream out;
    out << field.GetFieldName() << " bins{";
    for (const auto& bin : field.GetAllBinningValues()) {
        const ScoreValueRange* r = bin.first;
        out << (r->GetLowEnd() ? "[" : "(") << r->GetMin()->GetDouble() << "," << r->GetMax()->GetDouble()
            << (r->GetHighEnd() ? "]" : ")") << "=" << ValueText(bin.second) << ";";
    }
    out << "}";
    if (const ScoreValueLabelSet* labels = field.GetValueLabels()) {
        out << " labels{";
        for (const ScoreValueLabel* l : labels->GetAllValueLabels()) {
            out << ValueText(l->GetValue()) << "=" << l->GetLabel() << ";";
        }
        out << "}";
    }
    if (field.GetRecodeMissValueRep() != nullptr) out << " missing=" << ValueText(field.GetRecodeMissValueRep());
    if (field.GetRecodeDefaultValue() != nullptr) out << " default=" << ValueText(field.GetRecodeDefaultValue());
    if (field.GetRecodeSysmisValueRep() != nullptr) out << " sysmis=" << ValueText(field.GetRecodeSysmisValueRep());
    if (field.IsRecodeElseCopy()) out << " elseCopy";
    if (field.IsRecodeMissingCopy()) out << " missingCopy";
    return out.str();
}

// A document read by the translator: its data dictionary and transformation dictionary.
class ReadDocument {
public:
    explicit ReadDocument(const std::string& xml) : fDoc(xml) {
        fDataDict.reset(fTranslator.ParseDictionary(
            BaseTranslator::GetChildByTag(fDoc.Root(), PMMLModelTags::XML_ELE_DATADICTIONARY), false));
        fOutcome = thrown::Outcome([&] {
            fDerived.reset(fTranslator.HandleTransformationDictionary(
                BaseTranslator::GetChildByTag(fDoc.Root(), PMMLModelTags::XML_ELE_TRANSFORMATION),
                fDataDict.get()));
        });
    }

    // "ok" and the dump of "d", or the message.
    std::string Result() const {
        if (fOutcome != "ok") return fOutcome;
        const auto* field = dynamic_cast<const TransformVar*>(fDerived->GetVar("d"));
        if (field == nullptr) return "no derived field d";
        EXPECT_EQ(field->GetTransExpression(), TransformationDictionary::TE_DISCRETIZE);
        return Dump(*field);
    }

    ScoreDictionary* DataDict() { return fDataDict.get(); }
    TransformationDictionary* Derived() { return fDerived.get(); }

private:
    ParsedDocument fDoc;
    PMMLTranslator fTranslator{"UTF-8"};
    std::unique_ptr<ScoreDictionary> fDataDict;
    std::unique_ptr<TransformationDictionary> fDerived;
    std::string fOutcome;
};

struct Case {
    const char* what;
    std::string body;
    std::string expected;
    std::string dataType = "string";
};

void RunCases(const std::vector<Case>& cases) {
    for (const Case& c : cases) {
        ReadDocument doc(Document(c.body, c.dataType));
        EXPECT_EQ(doc.Result(), c.expected) << c.what;
    }
}

const std::string kA010 = Bin("A", Interval("closedOpen", "0", "10"));
const std::string kB1020 = Bin("B", Interval("closedOpen", "10", "20"));
const std::string kLabelsAB = " labels{'A'=A;'B'=B;}";

TEST(DiscretizeReader, DocumentsReadIntoBins) {
    RunCases({
        {"two bins, labels of themselves", Discretize(kA010 + kB1020),
         "x bins{[0,10)='A';[10,20)='B';}" + kLabelsAB},
        {"bins kept in document order", Discretize(kB1020 + kA010),
         "x bins{[10,20)='B';[0,10)='A';} labels{'B'=B;'A'=A;}"},
        {"every closure",
         Discretize(Bin("a", Interval("openOpen", "0", "1")) + Bin("b", Interval("closedClosed", "2", "3")) +
                    Bin("c", Interval("closedOpen", "4", "5")) + Bin("d", Interval("openClosed", "6", "7"))),
         "x bins{(0,1)='a';[2,3]='b';[4,5)='c';(6,7]='d';} labels{'a'=a;'b'=b;'c'=c;'d'=d;}"},
        {"absent margins are infinite",
         Discretize(Bin("lo", Interval("openOpen", "-", "0")) + Bin("hi", Interval("closedOpen", "0", "-"))),
         "x bins{(-inf,0)='lo';[0,inf)='hi';} labels{'lo'=lo;'hi'=hi;}"},
        {"empty margins read as absent",
         Discretize(Bin("lo", Interval("openClosed", "", "0")) + Bin("hi", Interval("openOpen", "0", ""))),
         "x bins{(-inf,0]='lo';(0,inf)='hi';} labels{'lo'=lo;'hi'=hi;}"},
        {"first bin without margins covers every number", Discretize(Bin("all", Interval("openOpen", "-", "-"))),
         "x bins{(-inf,inf)='all';} labels{'all'=all;}"},
        {"first bin with both margins empty", Discretize(Bin("all", Interval("closedClosed", "", ""))),
         "x bins{[-inf,inf]='all';} labels{'all'=all;}"},
        {"second bin without margins may be read; it meets the first",
         Discretize(kA010 + Bin("all", Interval("openOpen", "-", "-"))), "E260293(x)"},
        {"third bin without margins", Discretize(kA010 + kB1020 + Bin("C", Interval("openOpen", "-", "-"))),
         "E260175(rightMargin;leftMargin)"},
        {"third bin with both margins empty", Discretize(kA010 + kB1020 + Bin("C", Interval("openOpen", "", ""))),
         "E260175(rightMargin;leftMargin)"},
        {"third bin with one empty margin",
         Discretize(kA010 + kB1020 + Bin("C", Interval("closedOpen", "20", ""))),
         "x bins{[0,10)='A';[10,20)='B';[20,inf)='C';} labels{'A'=A;'B'=B;'C'=C;}"},
        {"the index counts recorded bins only: after a settings-only bin",
         Discretize(Bin("m", Ext("mapSysmisTo", "", "9") + Interval("openOpen", "-", "-")) + kA010 + kB1020 +
                    Bin("C", Interval("openOpen", "-", "-"))),
         "E260175(rightMargin;leftMargin)"},
        {"a settings-only bin reads no interval (no 260175 as third element)",
         Discretize(kA010 + kB1020 + Bin("m", Ext("mapSysmisTo", "", "9") + Interval("openOpen", "-", "-"))),
         "x bins{[0,10)='A';[10,20)='B';} labels{'A'=A;'B'=B;'m'=m;} sysmis='9'"},
        {"settings-only bin with recodeMissingCopy, then a bin of its own",
         Discretize(Bin("m", Ext("recodeMissingCopy") + Interval("openOpen", "5", "7")) + kA010),
         "x bins{[0,10)='A';} labels{'m'=m;'A'=A;} missingCopy"},
        {"mapSysmisTo after the interval: the bin has no result",
         Discretize(Bin("m", Interval("openOpen", "5", "7") + Ext("mapSysmisTo", "", "z")) + kB1020),
         "x bins{[10,20)='B';} labels{'m'=m;'B'=B;} sysmis='z'"},
        {"bin of system-missing results ignores its binValue",
         Discretize(Bin("A", Ext("recodeTargetSysmis") + Interval("closedOpen", "0", "10")) + kB1020),
         "x bins{[0,10)=S;[10,20)='B';}" + kLabelsAB},
        {"copying bins: recodeIntervalCopy, and recodeElseCopy inside a bin",
         Discretize(Bin("A", Interval("closedOpen", "0", "10") + Ext("recodeIntervalCopy")) +
                    Bin("B", Ext("recodeElseCopy") + Interval("closedOpen", "10", "20"))),
         "x bins{[0,10)=copy;[10,20)=copy;}" + kLabelsAB},
        {"system-missing wins over copy in one bin",
         Discretize(Bin("A", Ext("recodeIntervalCopy") + Ext("recodeTargetSysmis") +
                                 Interval("closedOpen", "0", "10"))),
         "x bins{[0,10)=S;} labels{'A'=A;}"},
        {"an extension of another name: no result, no bin",
         Discretize(Bin("A", Ext("other") + Interval("closedOpen", "0", "10")) + kB1020),
         "x bins{[10,20)='B';}" + kLabelsAB},
        {"bin-making extensions of Discretize read their first child, whatever its name",
         Discretize(Ext("recodeTargetSysmis", "<Range closure=\"openOpen\" leftMargin=\"-5\" rightMargin=\"0\"/>"
                                              "<Interval closure=\"bad\"/>") +
                    kA010 + Ext("recodeIntervalCopy", Interval("closedClosed", "20", "30"))),
         "x bins{(-5,0)=S;[0,10)='A';[20,30]=copy;} labels{'A'=A;}"},
        {"bin-making extension of Discretize without a child", Discretize(Ext("recodeIntervalCopy") + kA010),
         "E260115(Interval;DiscretizeBin)"},
        {"bin-making extension of Discretize counts for the margin rule",
         Discretize(Ext("recodeIntervalCopy", Interval("openOpen", "-", "0")) + kA010 +
                    Bin("C", Interval("openOpen", "-", "-"))),
         "E260175(rightMargin;leftMargin)"},
        {"field-wide extensions of Discretize",
         Discretize(Ext("recodeElseCopy") + Ext("recodeMissingCopy") + Ext("mapSysmisTo", "", "q") + kA010),
         "x bins{[0,10)='A';} labels{'A'=A;} sysmis='q' elseCopy missingCopy"},
        {"missing replacement and default value",
         Discretize(kA010, " mapMissingTo=\"M\" defaultValue=\"D\""),
         "x bins{[0,10)='A';} labels{'A'=A;} missing='M' default='D'"},
        {"empty missing replacement and default value are not set",
         Discretize(kA010, " mapMissingTo=\"\" defaultValue=\"\""),
         "x bins{[0,10)='A';} labels{'A'=A;}"},
        {"default value then copy on else conflict", Discretize(Ext("recodeElseCopy") + kA010, " defaultValue=\"D\""),
         "E260216(defaultValue;recodeElseCopy)"},
        {"string storage keeps a leading zero", Discretize(Bin("01", Interval("closedOpen", "0", "10"))),
         "x bins{[0,10)='01';} labels{'01'=01;}"},
        {"numeric storage reads the number", Discretize(Bin("01", Interval("closedOpen", "0", "10"))),
         "x bins{[0,10)=1;} labels{1=01;}", "double"},
        {"numeric storage: a binValue that is no number", Discretize(Bin("low", Interval("closedOpen", "0", "10"))),
         "E260151(low;double)", "double"},
        {"numeric storage: an empty binValue", Discretize(Bin("", Interval("closedOpen", "0", "10"))),
         "E260151(;double)", "double"},
        {"numeric storage: system-missing bin does not check its binValue",
         Discretize(Bin("low", Ext("recodeTargetSysmis") + Interval("closedOpen", "0", "10")) +
                    Bin("2", Interval("closedOpen", "10", "20"))),
         "x bins{[0,10)=S;[10,20)=2;} labels{2=2;}", "double"},
        {"numeric storage: numbers for the missing replacement and default",
         Discretize(Bin("1", Interval("closedOpen", "0", "10")), " mapMissingTo=\"-1\" defaultValue=\"0\""),
         "x bins{[0,10)=1;} labels{1=1;} missing=-1 default=0", "double"},
        {"numeric storage: a missing replacement that is no number", Discretize(kA010, " mapMissingTo=\"none\""),
         "E260151(none;double)", "double"},
        {"date-time storage: bin results are texts", Discretize(Bin("5", Interval("closedOpen", "0", "10"))),
         "x bins{[0,10)='5';} labels{date=5;}", "date"},
        {"a field with labels gains none from its bins",
         "<Value value=\"A\" displayValue=\"Alpha\"/>" + Discretize(kA010 + kB1020),
         "x bins{[0,10)='A';[10,20)='B';} labels{'A'=Alpha;}"},
        {"a DiscretizeBin below an extension satisfies the presence check only",
         Discretize(Ext("other", kA010)), "x bins{}"},
    });
}

TEST(DiscretizeReader, RefusedDocuments) {
    RunCases({
        {"no field", "<Discretize>" + kA010 + "</Discretize>", "E260120(field;Discretize)"},
        {"unknown input field", "<Discretize field=\"z\">" + kA010 + "</Discretize>",
         "E260125(z;DataDictionary;TransformationDictionary)"},
        {"no DiscretizeBin", Discretize(Ext("recodeElseCopy")), "E260115(DiscretizeBin;DerivedField)"},
        {"no binValue", Discretize("<DiscretizeBin>" + Interval("closedOpen", "0", "1") + "</DiscretizeBin>"),
         "E260120(binValue;DiscretizeBin)"},
        {"no closure", Discretize(Bin("A", Interval("", "0", "1"))), "E260120(closure;Interval)"},
        {"empty closure", Discretize(Bin("A", "<Interval closure=\"\" leftMargin=\"0\"/>")),
         "E260153(;closure;Interval)"},
        {"unknown closure", Discretize(Bin("A", Interval("halfOpen", "0", "1"))),
         "E260153(halfOpen;closure;Interval)"},
        {"closure differing in case", Discretize(Bin("A", Interval("OpenOpen", "0", "1"))),
         "E260153(OpenOpen;closure;Interval)"},
        {"closure checked before the margin rule", Discretize(kA010 + kB1020 + Bin("C", Interval("odd", "-", "-"))),
         "E260153(odd;closure;Interval)"},
        {"left margin no number", Discretize(Bin("A", Interval("openOpen", "a", "1"))), "E260151(a;double)"},
        {"right margin no number", Discretize(Bin("A", Interval("openOpen", "0", "1x"))), "E260151(1x;double)"},
        {"two intervals in a bin",
         Discretize(Bin("A", Interval("openOpen", "0", "1") + Interval("openOpen", "2", "3"))),
         "E260272(Interval;DiscretizeBin)"},
        {"two intervals after a settings extension still counted",
         Discretize(Bin("A", Ext("mapSysmisTo", "", "1") + Interval("openOpen", "0", "1") +
                                 Interval("openOpen", "2", "3"))),
         "E260272(Interval;DiscretizeBin)"},
        {"bin without interval", Discretize(Bin("A", "")), "E260115(Interval;DiscretizeBin)"},
        {"settings-only bin without interval", Discretize(Bin("A", Ext("mapSysmisTo", "", "1"))),
         "E260115(Interval;DiscretizeBin)"},
        {"unexpected child of Discretize", Discretize(kA010 + "<Value value=\"1\"/>"),
         "E260178(Value;Extension, DiscretizeBin;Discretize)"},
        {"unexpected child of DiscretizeBin", Discretize(Bin("A", Interval("openOpen", "0", "1") + "<Array/>")),
         "E260178(Array;Extension, Interval;DiscretizeBin)"},
        {"intersection names the input field", Discretize(kA010 + kA010), "E260293(x)"},
        {"failure after bins were recorded", Discretize(kA010 + kB1020 + Bin("C", Interval("openOpen", "q", "-"))),
         "E260151(q;double)"},
        {"recodeMissingSysmis on a string field", Discretize(Ext("recodeMissingSysmis") + kA010),
         "E260244(recodeMissingSysmis;d)"},
    });
}

// The seven intersection tests on pairs of bins (the first recorded before the second),
// infinite bounds included.
TEST(DiscretizeReader, IntersectingBinsAreRefused) {
    struct Pair {
        std::string first;
        std::string second;
        bool intersect;
    };
    auto iv = [](const char* closure, const char* left, const char* right) { return Interval(closure, left, right); };
    const std::vector<Pair> pairs = {
        {iv("closedOpen", "0", "10"), iv("closedOpen", "10", "20"), false},
        {iv("closedClosed", "0", "10"), iv("closedOpen", "10", "20"), true},
        {iv("closedClosed", "0", "10"), iv("openOpen", "10", "20"), false},
        {iv("closedOpen", "10", "20"), iv("closedClosed", "0", "10"), true},
        {iv("openOpen", "10", "20"), iv("closedClosed", "0", "10"), false},
        {iv("closedOpen", "0", "10"), iv("closedOpen", "0", "5"), true},
        {iv("closedOpen", "0", "5"), iv("closedOpen", "0", "10"), true},
        {iv("closedClosed", "0", "10"), iv("closedClosed", "2", "3"), true},
        {iv("closedClosed", "2", "3"), iv("closedClosed", "0", "10"), true},
        {iv("closedClosed", "0", "10"), iv("closedClosed", "5", "15"), true},
        {iv("closedClosed", "5", "15"), iv("closedClosed", "0", "10"), true},
        {iv("closedOpen", "0", "5"), iv("closedClosed", "5", "5"), false},
        {iv("openOpen", "-", "0"), iv("closedOpen", "0", "-"), false},
        {iv("openClosed", "-", "0"), iv("closedOpen", "0", "-"), true},
        {iv("openOpen", "-", "5"), iv("openOpen", "-", "3"), true},
        {iv("closedOpen", "5", "-"), iv("closedOpen", "7", "-"), true},
        {iv("openOpen", "-", "-"), iv("closedClosed", "0", "1"), true},
        {iv("openOpen", "-", ""), iv("openOpen", "", "-"), true},
        {iv("closedClosed", "0", "1"), iv("closedClosed", "1e300", "-"), false},
    };
    for (const Pair& p : pairs) {
        ReadDocument doc(Document(Discretize(Bin("A", p.first) + Bin("B", p.second))));
        const std::string result = doc.Result();
        if (p.intersect) {
            EXPECT_EQ(result, "E260293(x)") << p.first << " " << p.second;
        } else {
            EXPECT_EQ(result.rfind("x bins{", 0), 0u) << p.first << " " << p.second << ": " << result;
        }
    }

    // Equal bounds intersect whatever the closures.
    const char* closures[] = {"closedClosed", "closedOpen", "openClosed", "openOpen"};
    for (const char* a : closures) {
        for (const char* b : closures) {
            for (const auto& bounds : {std::pair<const char*, const char*>{"0", "10"}, {"-", "10"}, {"0", "-"}}) {
                ReadDocument doc(Document(Discretize(Bin("A", iv(a, bounds.first, bounds.second)) +
                                                     Bin("B", iv(b, bounds.first, bounds.second)))));
                EXPECT_EQ(doc.Result(), "E260293(x)") << a << " " << b << " " << bounds.first << bounds.second;
            }
        }
    }

    // A pair that is not adjacent in the list.
    ReadDocument apart(Document(Discretize(kA010 + Bin("B", iv("closedOpen", "20", "30")) +
                                           Bin("C", iv("closedOpen", "5", "6")))));
    EXPECT_EQ(apart.Result(), "E260293(x)");
}

// A read document evaluated on a record holding x.
class Evaluated {
public:
    explicit Evaluated(const std::string& xml) : fDoc(xml) {
        EXPECT_NE(fDoc.Derived(), nullptr) << fDoc.Result();
        if (fDoc.Derived() != nullptr) fDoc.Derived()->SetUpDerivedCaseRecord();
        fRecord.Add("x", new NumericValue(0));
    }

    const ScoreValue* At(double x) {
        EXPECT_TRUE(fRecord.SetValue("x", x));
        if (fDoc.Derived() == nullptr) return nullptr;
        fDoc.Derived()->GetValuesForDerivedVars(&fRecord, fDoc.DataDict());
        return fDoc.Derived()->GetVarValue("d");
    }

    double Number(double x) {
        const ScoreValue* value = At(x);
        return value != nullptr ? value->GetDouble() : -999;
    }

private:
    ReadDocument fDoc;
    CaseRecord fRecord;
};

double Below(double x) { return std::nextafter(x, -kInf); }
double Above(double x) { return std::nextafter(x, kInf); }

// Every closure at its two ends and at the neighbouring doubles. A closed end compares with the
// values' tolerant equality (relative 2.2e-14), so the neighbour just outside a closed end is
// still in its bin; an open end admits only the inside.
TEST(DiscretizeReader, EvaluatesEveryClosureAtItsEnds) {
    Evaluated field(Document(
        Discretize(Bin("1", Interval("openOpen", "0", "1")) + Bin("2", Interval("closedClosed", "2", "3")) +
                       Bin("3", Interval("closedOpen", "4", "5")) + Bin("4", Interval("openClosed", "6", "7")) +
                       Bin("5", Interval("openClosed", "-", "-10")) + Bin("6", Interval("closedOpen", "100", "")),
                   " mapMissingTo=\"-1\" defaultValue=\"0\""),
        "double"));
    struct Point {
        double x;
        double expected;
    };
    const Point points[] = {
        // (0,1): both ends open.
        {Below(0), 0}, {0, 0}, {Above(0), 1}, {0.5, 1}, {Below(1), 1}, {1, 0}, {Above(1), 0},
        // [2,3]: both ends closed.
        {Below(2), 2}, {2, 2}, {Above(2), 2}, {Below(3), 2}, {3, 2}, {Above(3), 2}, {2 - 1e-9, 0}, {3 + 1e-9, 0},
        // [4,5): closed below, open above.
        {Below(4), 3}, {4, 3}, {Above(4), 3}, {4 - 1e-9, 0}, {Below(5), 3}, {5, 0}, {Above(5), 0},
        // (6,7]: open below, closed above.
        {Below(6), 0}, {6, 0}, {Above(6), 4}, {Below(7), 4}, {7, 4}, {Above(7), 4}, {7 + 1e-9, 0},
        // (-inf,-10] and [100,inf).
        {-1e300, 5}, {Below(-10), 5}, {-10, 5}, {-10 + 1e-9, 0}, {100, 6}, {1e300, 6}, {100 - 1e-9, 0},
        // In no bin: the default; missing: the replacement.
        {50, 0}, {S, -1},
    };
    for (const Point& p : points) EXPECT_EQ(field.Number(p.x), p.expected) << p.x;
}

// Copying bins give the input itself, a system-missing bin S; inputs in no bin take the
// default value (the copy inside a bin does not turn on the field-wide copy on else), missing
// inputs the replacement.
TEST(DiscretizeReader, EvaluatesCopyingAndSystemMissingBins) {
    Evaluated field(Document(
        Discretize(Ext("recodeIntervalCopy", Interval("closedOpen", "10", "20")) +
                       Bin("7", Ext("recodeElseCopy") + Interval("closedClosed", "20", "30")) +
                       Bin("8", Ext("recodeTargetSysmis") + Interval("openOpen", "30", "40")) +
                       Bin("9", Interval("closedClosed", "40", "50")),
                   " mapMissingTo=\"-1\" defaultValue=\"0\""),
        "double"));
    const double copied = 12.25;
    EXPECT_EQ(field.Number(copied), copied);
    EXPECT_EQ(field.Number(10), 10);
    EXPECT_EQ(field.Number(25.5), 25.5);
    EXPECT_EQ(field.Number(35), S);
    EXPECT_EQ(field.Number(40), 9);
    EXPECT_EQ(field.Number(60), 0);
    EXPECT_EQ(field.Number(5), 0);
    EXPECT_EQ(field.Number(S), -1);
}

// A field of string storage: bin texts, the default and the missing replacement as texts.
TEST(DiscretizeReader, EvaluatesStringBins) {
    Evaluated field(Document(Discretize(Bin("01", Interval("closedOpen", "", "10")) +
                                            Bin("high", Interval("closedOpen", "10", "")),
                                        " mapMissingTo=\"none\" defaultValue=\"other\""),
                             "string"));
    const struct {
        double x;
        const char* expected;
    } points[] = {{-5, "01"}, {Below(10), "01"}, {10, "high"}, {1e12, "high"}, {S, "none"}};
    for (const auto& p : points) {
        const ScoreValue* value = field.At(p.x);
        ASSERT_NE(value, nullptr);
        EXPECT_EQ(value->GetType(), ScoreValue::STRING) << p.x;
        EXPECT_EQ(value->GetString(), p.expected) << p.x;
    }
}

}  // namespace discretize_reader_test
