// The savexml restore of every restorable class read from damaged and from contradictory
// documents: each is refused, and a refused restore leaves the object exactly as it was
// (its own saved form is the same before and after).

#include "statbase/random/AkURandom.h"
#include "statbase/variables/AkCatNumEncoder.h"
#include "statbase/variables/AkCatVar.h"
#include "statbase/variables/AkContEncoder.h"
#include "statbase/variables/AkContVar.h"
#include "statbase/variables/AkRoundEncoder.h"
#include "statbase/variables/AkStringEncoder.h"
#include "statbase/variables/AkVarList.h"
#include "statbase/variables/AkWeightVar.h"

#include "SaveXMLSamples.h"
#include "SaveXMLTestFile.h"

#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace save_xml_restore_test {

using namespace savexmlsamples;
using ReVero_820::AkURandom;

// Restores the object from the document (header included); false when the restore failed.
template <typename T>
bool Restore(T& object, const std::string& document) {
    savexmltest::TempFile file;
    file.Write(document);
    std::ifstream in(file.Path(), std::ios::binary);
    if (!ax::ParseStartXML(in)) return false;
    savexmltest::CaptureStream err(std::cerr);
    savexmltest::CaptureStream out(std::cout);
    try {
        object.ReadObjectXML(in);
    } catch (ax::IOException* e) {
        delete e;
        return false;
    }
    return true;
}

// AkURandom answers 0 instead of throwing.
template <>
bool Restore(AkURandom& object, const std::string& document) {
    std::istringstream in(document);
    if (!ax::ParseStartXML(in)) return false;
    savexmltest::CaptureStream err(std::cerr);
    return object.ReadObjectXML(in) != 0;
}

template <typename T>
std::string Document(const T& object) {
    return savexmltest::SaveDocument([&](std::ostream& out) { object.WriteObjectXML(out, 0); });
}

// The document of source cut before each line of its object and with each line of its object
// replaced by a line no reader takes: every one is refused, and the target keeps its saved
// form. The whole document restores and gives the target source's saved form.
template <typename T>
void ExpectFailedRestoresChangeNothing(const char* what, const T& target, const T& source) {
    SCOPED_TRACE(what);
    const std::string document = Document(source);
    const std::vector<std::string> lines = savexmltest::Lines(document);
    const std::string before = Saved(target);
    ASSERT_NE(before, Saved(source)) << "the two objects must differ to show a change";
    // Lines 0 to 2 are the declaration, the document type and the root start tag; the last
    // line is the root end tag.
    for (std::size_t i = 3; i + 1 < lines.size(); ++i) {
        const std::vector<std::string> head(lines.begin(), lines.begin() + static_cast<long>(i));
        const std::string damaged[] = {
            savexmltest::Join(head),
            savexmltest::WithLine(document, i, "\t<Int value=\"x\"/>"),
        };
        for (const std::string& d : damaged) {
            T copy(target);
            EXPECT_FALSE(Restore(copy, d)) << "line " << i << "\n" << d;
            EXPECT_EQ(Saved(copy), before) << "line " << i << "\n" << d;
        }
    }
    T copy(target);
    ASSERT_TRUE(Restore(copy, document)) << document;
    EXPECT_EQ(Saved(copy), Saved(source));
}

TEST(SaveXMLRestore, FailedRestoreLeavesEveryClassAsItWas) {
    ExpectFailedRestoresChangeNothing("AkVarList", ax::AkVarList(), FullList());
    ax::AkVarList small;
    small.AddCatVar("k", "", Texts{"x"}, Var::InputRole);
    small.SetWeightVar("v", "", Var::TruncateWeight);
    ExpectFailedRestoresChangeNothing("AkVarList over a list", small, FullList());

    ExpectFailedRestoresChangeNothing("AkCatVar", NumberVariable(), TextVariable());
    ExpectFailedRestoresChangeNothing("AkCatVar numeric", TextVariable(), NumberVariable());
    ExpectFailedRestoresChangeNothing("AkContVar", ax::AkContVar("z", "", Var::UnusedRole),
                                      Continuous());
    ax::AkContVar noEncoder;
    ExpectFailedRestoresChangeNothing("AkContVar without encoder", Continuous(), noEncoder);

    ExpectFailedRestoresChangeNothing("AkWeightVar", ax::AkWeightVar("v", "", Var::AsIsWeight),
                                      Weight());

    ExpectFailedRestoresChangeNothing("AkCatNumEncoder", ax::AkCatNumEncoder(Reals{4.0}),
                                      NumberCategories());

    ax::AkStringEncoder other(Texts{"z"});
    other.AddDiscreteUserMissing(std::string("?"), "q");
    ExpectFailedRestoresChangeNothing("AkStringEncoder", other, TextCategories());

    ExpectFailedRestoresChangeNothing("AkContEncoder", ax::AkContEncoder(), Bins());

    ax::AkRoundEncoder asIs(Var::AsIsWeight);
    asIs.SetMissingInterval(1.0, 2.0);
    ExpectFailedRestoresChangeNothing("AkRoundEncoder", asIs, Rounding());

    ExpectFailedRestoresChangeNothing("AkURandom", AkURandom(99, true, true, nullptr), Random());
}

// The document with the first occurrence of a text replaced.
std::string Replaced(std::string document, const std::string& what, const std::string& by) {
    const std::size_t at = document.find(what);
    EXPECT_NE(at, std::string::npos) << what;
    if (at != std::string::npos) document.replace(at, what.size(), by);
    return document;
}

struct Contradiction {
    const char* what;
    std::string document;
};

template <typename T>
void ExpectRefused(const T& target, const std::vector<Contradiction>& cases) {
    const std::string before = Saved(target);
    for (const Contradiction& c : cases) {
        T copy(target);
        EXPECT_FALSE(Restore(copy, c.document)) << c.what << "\n" << c.document;
        EXPECT_EQ(Saved(copy), before) << c.what;
    }
}

TEST(SaveXMLRestore, ContradictoryStatesAreRefused) {
    // The variable's lines: Obj, name, label, role, storage, categories, level, ordinal,
    // binary flag, true index, replacement set, ...
    ax::AkCatVar cat = TextVariable();
    cat.SetNumberOfCategories(4242);
    const std::string catDoc = Document(cat);
    const std::size_t catObj = 3;
    ExpectRefused(NumberVariable(), {
        {"negative category count",
         Replaced(catDoc, "<Int value=\"4242\"/>", "<Int value=\"-3\"/>")},
        {"true index 2", savexmltest::WithLine(catDoc, catObj + 9, "\t<Int value=\"2\"/>")},
        {"true index -2", savexmltest::WithLine(catDoc, catObj + 9, "\t<Int value=\"-2\"/>")},
        {"binary flag without true index",
         savexmltest::WithLine(catDoc, catObj + 9, "\t<Int value=\"-1\"/>")},
    });
    // A category count of zero is a state a variable can be in.
    {
        ax::AkCatVar copy = NumberVariable();
        EXPECT_TRUE(Restore(copy, Replaced(catDoc, "<Int value=\"4242\"/>", "<Int value=\"0\"/>")));
        EXPECT_EQ(copy.GetNumberOfCategories(), 0);
    }

    // The list's last lines: ..., continuous count, categorical count, target, first
    // response, </Obj>, </AkXMLRoot>. FullList has 2 continuous and 2 categorical fields, the
    // target at 2 and the weight at 3.
    const std::string listDoc = Document(FullList());
    const std::size_t n = savexmltest::Lines(listDoc).size();
    const auto line = [&](std::size_t fromEnd, int value) {
        return savexmltest::WithLine(listDoc, n - fromEnd,
                                     "\t<Int value=\"" + std::to_string(value) + "\"/>");
    };
    ExpectRefused(ax::AkVarList(), {
        {"target is the weight variable", line(4, 3)},
        {"one continuous field too many", line(6, 3)},
        {"one continuous field too few", line(6, 1)},
        {"weight counted as categorical", line(5, 3)},
        {"no categorical field", line(5, 0)},
    });
    {
        ax::AkVarList copy;
        ASSERT_TRUE(Restore(copy, listDoc));
        EXPECT_EQ(copy.GetNumContVar(), 2);
        EXPECT_EQ(copy.GetNumCatVar(), 2);
        EXPECT_EQ(copy.GetTargetVarIndex(), 2);
        EXPECT_EQ(copy.GetWeightVarIndex(), 3);
    }

    // A missing-value interval holds only low < high; a bin count is not negative.
    ax::AkContEncoder bins(0.0, 10.0, 5);
    bins.SetMissingInterval(100.0, 200.0);
    const std::string binsDoc = Document(bins);
    ExpectRefused(ax::AkContEncoder(), {
        {"empty interval", Replaced(binsDoc, "<Double value=\"200\"/>", "<Double value=\"100\"/>")},
        {"reversed interval", Replaced(binsDoc, "<Double value=\"200\"/>", "<Double value=\"50\"/>")},
        {"interval with nan", Replaced(binsDoc, "<Double value=\"200\"/>", "<Double value=\"nan\"/>")},
        {"negative bin count", Replaced(binsDoc, "<Int value=\"5\"/>", "<Int value=\"-5\"/>")},
    });
}

}  // namespace save_xml_restore_test
